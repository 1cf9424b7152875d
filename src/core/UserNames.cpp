#include "core/UserNames.h"

namespace core {

namespace {

bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::string UserFileName(std::string_view userName)
{
    while (!userName.empty() && userName.back() == ' ')
        userName.remove_suffix(1);
    std::string name(userName);
    for (char& c : name)
        if (!IsNameCharacter(c))
            c = '_';
    return name;
}

bool IsValidNewUserName(std::string_view userName)
{
    if (userName.empty())
        return false;
    for (char c : userName)
        if (!IsNameCharacter(c))
            return false;
    return true;
}

std::string TempTableName(std::string_view userName)
{
    return "TEMP" + UserFileName(userName);
}

} // namespace core
