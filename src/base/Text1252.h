#pragma once
#include <string>
#include <string_view>

// The program's text is std::string holding Windows-1252 bytes, the code page its tables, report
// files and stored texts are written in. These helpers convert at the edges (UTF-8 for Qt and files of our own) and give the
// case mapping of that code page.
namespace base::cp1252 {

// The Unicode code point of a Windows-1252 byte (0 for the five unassigned bytes).
char32_t toUnicode(unsigned char c);
// The Windows-1252 byte of a code point, or -1 when the code page has none.
int fromUnicode(char32_t cp);

std::string toUtf8(std::string_view text);
// Characters the code page cannot hold become '?'; *lossless (when given) tells whether any did.
std::string fromUtf8(std::string_view utf8, bool* lossless = nullptr);

char upper(char c);
char lower(char c);
std::string upper(std::string_view text);
std::string lower(std::string_view text);
bool isLetter(char c);

} // namespace base::cp1252
