#pragma once
#include <stdexcept>
#include <string>

namespace base {

// Raised when a value cannot be represented (a currency beyond its range, a bad date text).
class ValueError : public std::runtime_error {
public:
    explicit ValueError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace base
