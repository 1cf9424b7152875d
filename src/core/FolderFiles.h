#pragma once
// Files of the data folder are named in mixed case by the program and matched without regard
// to case.
#include <string>
#include <string_view>

namespace core {

// The existing file of that name in folder, whatever its case, or folder + "/" + name.
std::string FileInFolder(const std::string& folder, std::string_view name);
// Deletes that file when present; false when it exists and cannot be deleted.
bool DeleteFileInFolder(const std::string& folder, std::string_view name);

} // namespace core
