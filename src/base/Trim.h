#pragma once
#include <string>
#include <string_view>

namespace base {

// Blanks, the padding of character fields and typed entries.
inline constexpr std::string_view kBlanks = " ";
// Blanks and tabs, for text that comes from files (ACH records, bank names pasted in).
inline constexpr std::string_view kBlanksAndTabs = " \t";
// Every kind of white space a line of an imported text file may carry.
inline constexpr std::string_view kWhiteSpace = " \t\r\n";
// The blank and every control character below it (NUL included), for fields of exported files.
inline constexpr std::string_view kBlanksAndControls{"\0\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f"
                                                    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f ",
                                                    33};

// `text` without the characters of `strip` at both ends.
std::string trim(std::string_view text, std::string_view strip = kBlanks);
// `text` without the characters of `strip` at its right end: a character field without its padding.
std::string trimRight(std::string_view text, std::string_view strip = kBlanks);

} // namespace base
