#pragma once
// Small text rules of the loan window's aids.
#include <string>

namespace records {

// The text without its soft line breaks (the byte 0x8D before a line feed; the line feed stays).
std::string WithoutSoftBreaks(const std::string& text);

} // namespace records
