#include "base/Trim.h"

namespace base {

std::string trim(std::string_view text, std::string_view strip)
{
    const auto first = text.find_first_not_of(strip);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(strip) - first + 1));
}

std::string trimRight(std::string_view text, std::string_view strip)
{
    const auto last = text.find_last_not_of(strip);
    if (last == std::string_view::npos)
        return {};
    return std::string(text.substr(0, last + 1));
}

} // namespace base
