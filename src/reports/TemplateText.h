#pragma once
// The text templates the letters and statements are merged from (Windows-1252 text files in the
// data folder that users edit).
#include <string>
#include <vector>

namespace reports {

// The template's lines (CR LF, LF or CR line ends); raises with the file error message when it
// cannot be read.
std::vector<std::string> ReadTemplateLines(const std::string& path);

} // namespace reports
