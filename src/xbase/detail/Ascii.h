#pragma once
#include <string>
#include <string_view>

namespace xbase::detail {

// Field, tag and table names are ASCII and compared without regard to case.
inline std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace xbase::detail
