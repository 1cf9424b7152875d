#include "core/OptionFile.h"

#include "base/Text1252.h"
#include "core/DataFolder.h"

#include <fstream>

namespace core {

std::string ReadOptionFile(const std::string& dataFolder)
{
    const std::string path = FileInFolder(dataFolder, OptionFileName);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string joined;
    std::string line;
    while (std::getline(in, line)) {
        for (char c : line)
            if (c != '\r')
                joined += c;
    }
    return base::cp1252::upper(joined);
}

bool IniSwitch(const std::string& dataFolder, std::string_view switchText)
{
    const std::string wanted = base::cp1252::upper(switchText);
    if (wanted.empty())
        return false;
    return ReadOptionFile(dataFolder).find(wanted) != std::string::npos;
}

} // namespace core
