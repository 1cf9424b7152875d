#include "core/Vem32.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vem32 {

double RoundDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    if (decimals < 0) decimals = 0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return value;
    std::string s(buf, res.ptr);
    bool neg = !s.empty() && s[0] == '-';
    if (neg) s.erase(0, 1);
    auto dot = s.find('.');
    std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    if (static_cast<int>(frac.size()) <= decimals) return value;
    bool up = frac[static_cast<std::size_t>(decimals)] >= '5';
    std::string digits = intPart + frac.substr(0, static_cast<std::size_t>(decimals));
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) digits.insert(digits.begin(), '1');
        else ++digits[static_cast<std::size_t>(i)];
    }
    if (decimals > 0) digits.insert(digits.end() - decimals, '.');
    double r = std::strtod(digits.c_str(), nullptr);
    return neg ? -r : r;
}

base::Currency RoundDecimals(base::Currency value, int decimals) { return value.roundedAway(decimals); }

base::Currency MonthsPerPeriod(std::string_view f) {
    using base::Currency;
    if (f == "Quarterly") return Currency::fromInt(3);
    if (f == "Semi Annual") return Currency::fromInt(6);
    if (f == "Annual") return Currency::fromInt(12);
    if (f == "Bi Monthly") return Currency::fromRaw(5000);
    if (f == "No") return Currency();
    return Currency::fromInt(1);
}

base::Currency PeriodsPerYear(std::string_view f) {
    using base::Currency;
    if (f == "Quarterly") return Currency::fromInt(4);
    if (f == "Semi Annual") return Currency::fromInt(2);
    if (f == "Annual") return Currency::fromInt(1);
    if (f == "Bi Monthly") return Currency::fromInt(24);
    if (f == "No") return Currency();
    return Currency::fromInt(12);
}

int DayCount(bool thirty360, base::Date a, base::Date b) {
    if (b < a) std::swap(a, b);
    if (!thirty360) return b - a;
    return (b.year() - a.year()) * 360 + (b.month() - a.month()) * 30 + (b.day() - a.day());
}

} // namespace vem32
