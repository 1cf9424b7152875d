#include "documents/Templates.h"
#include "base/Trim.h"

#include <cctype>

namespace documents {

namespace {
} // namespace

std::optional<std::string> TemplateTypeText(std::string_view typed)
{
    std::string t = base::trim(typed);
    if (t.empty())
        return std::string();
    if (t.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
        if (c == 'B' || c == 'L')
            return std::string(1, c);
    }
    return std::nullopt;
}

std::string TemplateGroupText(std::string_view typed)
{
    std::string g(typed);
    for (char& c : g)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return g;
}

std::string HideSecretsFormula(int userLevel)
{
    return userLevel < 4 ? "'Y'" : "'N'";
}

} // namespace documents
