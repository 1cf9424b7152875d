#pragma once
// The text templates the letters and statements are merged from (Windows-1252 text files in the
// data folder that users edit).
#include <string>
#include <vector>

namespace reports {

// The template's lines (CR LF, LF or CR line ends); raises with the file error message when it
// cannot be read.
std::vector<std::string> ReadTemplateLines(const std::string& path);

// Puts text (as it is) in the file in one step: it is written beside the file under a temporary
// name and renamed over it, so that a write that fails (a full disk, a folder the user may not
// write, the program stopped half way) leaves the template as it was. The file keeps its
// permissions. Raises with a message that names the file and says it was kept when the text
// cannot be saved.
void SaveTemplateText(const std::string& path, const std::string& text);

} // namespace reports
