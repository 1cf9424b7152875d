#include "base/Rounding.h"
#include "base/Error.h"

#include <cmath>
#include <limits>

namespace base {
namespace {

std::int64_t checked(Int128 v)
{
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        throw ValueError("currency overflow in rounding");
    return static_cast<std::int64_t>(v);
}

// n / d to a whole number, halves away from zero or to even.
Int128 divide(Int128 n, Int128 d, bool halfEven)
{
    if (d == 0)
        throw ValueError("currency division by zero");
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const bool negative = n < 0;
    if (negative)
        n = -n;
    Int128 q = n / d;
    const Int128 twice = (n % d) * 2;
    if (twice > d || (twice == d && (!halfEven || (q % 2) != 0)))
        ++q;
    return negative ? -q : q;
}

constexpr Int128 kCentUnits = Currency::Scale / 100;

} // namespace

Currency Cents(Currency held) { return held.roundedAway(2); }

Currency Cents(long double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 9.2e14L)
        throw ValueError("an amount too large to round");
    const long double scaled = value * 100;
    const long double whole = std::floor(std::fabs(scaled));
    const long double rest = std::fabs(scaled) - whole;
    // The error a double carried into the value, or the long double's own: within it, a half is
    // a half.
    const long double slack = std::max(1e-10L, std::fabs(scaled) * 1e-15L);
    long double r = whole + (rest >= 0.5L - slack ? 1 : 0);
    if (scaled < 0)
        r = -r;
    return Currency::fromRaw(checked(static_cast<Int128>(r) * kCentUnits));
}

Currency CentsOf(Int128 num, Int128 den) { return Currency::fromRaw(checked(divide(num, den * kCentUnits, false) * kCentUnits)); }

Currency Four(long double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 9.2e14L)
        throw ValueError("an amount too large to round");
    const long double scaled = value * Currency::Scale;
    const long double whole = std::floor(scaled);
    const long double rest = scaled - whole;
    const long double slack = std::max(1e-10L, std::fabs(scaled) * 1e-15L);
    long double r = whole;
    if (std::fabs(rest - 0.5L) <= slack)
        r = std::fmod(whole, 2.0L) == 0 ? whole : whole + 1;  // a half: to the even unit
    else if (rest > 0.5L)
        r = whole + 1;
    return Currency::fromRaw(checked(static_cast<Int128>(r)));
}

Currency FourOf(Int128 num, Int128 den) { return Currency::fromRaw(checked(divide(num, den, true))); }

Currency FourThenCents(long double value) { return Cents(Four(value)); }

std::int64_t RateThousandths(double percent) { return std::llround(static_cast<long double>(percent) * 1000); }

} // namespace base
