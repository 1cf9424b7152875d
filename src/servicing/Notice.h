#pragma once
// A message for the user that a computation found, handed back as data: the window shows it
// at the point the computation says (before or after its writes), never the computation itself.
#include <string>

namespace servicing {

struct Notice {
    enum class Kind { Information, Warning, Error } kind = Kind::Warning;
    std::string text;
    bool beep = false;  // the box comes with a beep

    friend bool operator==(const Notice&, const Notice&) = default;
};

} // namespace servicing
