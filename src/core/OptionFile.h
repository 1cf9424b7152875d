#pragma once
// The option file "QUORVANE.INI" of the data folder. It is not parsed into keys: its lines are
// joined and upper-cased, and a switch is on when that text holds the switch text anywhere
// ("EXCALC=TRUE", "COPYDAT=FALSE", ...).
#include <string>
#include <string_view>

namespace core {

inline constexpr std::string_view OptionFileName = "QUORVANE.INI";

// The option file's lines joined without separators and upper-cased; empty when the file is
// missing. A read that fails part way keeps what was read before.
std::string ReadOptionFile(const std::string& dataFolder);

// Whether the switch (compared in upper case) is on in the data folder's option file.
bool IniSwitch(const std::string& dataFolder, std::string_view switchText);

} // namespace core
