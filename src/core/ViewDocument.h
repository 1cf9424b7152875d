#pragma once
// "View Documents" / "View Images" of the editors: a file chosen in a record's folder opened
// with its program.
#include <string>

namespace core {

// Asks for a file starting in folder (image files or all files) and opens the chosen one with
// the desktop; a file that does not exist or does not open is reported. A cancel does nothing.
void ViewDocumentFile(const std::string& folder);

} // namespace core
