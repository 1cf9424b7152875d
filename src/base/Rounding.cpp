#include "base/Rounding.h"
#include "base/Error.h"

#include <algorithm>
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
constexpr std::int64_t kCentUnits64 = Currency::Scale / 100;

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

std::vector<Currency> LargestRemainderCents(const std::vector<Currency>& shares)
{
    Int128 sum = 0;
    for (const Currency& c : shares)
        sum += c.raw();
    return LargestRemainderCents(shares, Currency::fromRaw(checked(divide(sum, kCentUnits, false) * kCentUnits)));
}

std::vector<Currency> LargestRemainderCents(const std::vector<Currency>& shares, Currency totalCents)
{
    const std::size_t n = shares.size();
    const Int128 total = divide(totalCents.raw(), kCentUnits, false);  // in cents
    const int sign = total < 0 ? -1 : 1;
    // The few shares of one payment's investors are worked on the stack; more take the heap.
    constexpr std::size_t kFew = 16;
    Int128 wholeFew[kFew], restFew[kFew];
    std::size_t orderFew[kFew];
    std::vector<Int128> wholeMany, restMany;
    std::vector<std::size_t> orderMany;
    Int128* whole = wholeFew;
    Int128* rest = restFew;
    std::size_t* order = orderFew;
    if (n > kFew) {
        wholeMany.resize(n);
        restMany.resize(n);
        orderMany.resize(n);
        whole = wholeMany.data();
        rest = restMany.data();
        order = orderMany.data();
    }
    // Whole cents toward minus infinity of each share on the total's side, and what is left: in
    // 64 bits where the share's magnitude fits them (a 128-bit division is a call each).
    Int128 given = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t raw = shares[i].raw();
        if (raw != std::numeric_limits<std::int64_t>::min()) {
            const std::int64_t units = sign < 0 ? -raw : raw;
            std::int64_t q = units / kCentUnits64, r = units % kCentUnits64;
            if (r < 0) {
                --q;
                r += kCentUnits64;
            }
            whole[i] = q;
            rest[i] = r;
        } else {
            const Int128 units = static_cast<Int128>(raw) * sign;
            Int128 q = units / kCentUnits;
            if (units % kCentUnits < 0)
                --q;
            whole[i] = q;
            rest[i] = units - q * kCentUnits;
        }
        given += whole[i];
    }
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    auto before = [&](std::size_t a, std::size_t b) {
        if (rest[a] != rest[b])
            return rest[a] > rest[b];
        return static_cast<Int128>(shares[a].raw()) * sign > static_cast<Int128>(shares[b].raw()) * sign;
    };
    if (n <= kFew) {
        // Insertion keeps equal shares in the order given, as the stable sort does.
        for (std::size_t i = 1; i < n; ++i) {
            const std::size_t x = order[i];
            std::size_t j = i;
            for (; j > 0 && before(x, order[j - 1]); --j)
                order[j] = order[j - 1];
            order[j] = x;
        }
    } else {
        std::stable_sort(order, order + n, before);
    }
    Int128 left = total * sign - given;  // 0 <= left <= n when the total is the cents of the sum
    for (std::size_t k = 0; n > 0 && left > 0; k = (k + 1) % n, --left)
        ++whole[order[k]];
    for (std::size_t k = 0; n > 0 && left < 0; k = (k + 1) % n, ++left)
        --whole[order[n - 1 - k]];
    std::vector<Currency> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Currency::fromRaw(checked(whole[i] * sign * kCentUnits));
    return out;
}

} // namespace base
