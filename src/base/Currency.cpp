#include "base/Currency.h"
#include "base/Error.h"

#include <cmath>
#include <cstdint>
#include <cfenv>
#include <limits>

namespace base {
namespace {

using i128 = __int128;

std::int64_t checked(i128 v, const char* op) {
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        throw ValueError(std::string("currency overflow in ") + op);
    return static_cast<std::int64_t>(v);
}

// n / d rounded half to even (d != 0).
i128 divHalfEven(i128 n, i128 d) {
    if (d < 0) { n = -n; d = -d; }
    i128 q = n / d, r = n % d;
    if (r < 0) { r += d; q -= 1; }          // floor division: 0 <= r < d
    i128 twice = 2 * r;
    if (twice > d || (twice == d && (q & 1) != 0)) q += 1;
    return q;
}

// n / d rounded half away from zero (d > 0).
i128 divHalfAway(i128 n, i128 d) {
    bool neg = n < 0;
    if (neg) n = -n;
    i128 q = (n + d / 2) / d;
    return neg ? -q : q;
}

i128 pow10(int n) { i128 p = 1; while (n-- > 0) p *= 10; return p; }

} // namespace

Currency Currency::fromInt(std::int64_t whole) { return fromRaw(checked(i128(whole) * Scale, "fromInt")); }

Currency Currency::fromReal(long double value) {
    if (!std::isfinite(value)) throw ValueError("currency from a value that is not a number");
    long double scaled = value * Scale;
    if (scaled >= 9.2233720368547758e18L || scaled <= -9.2233720368547758e18L)
        throw ValueError("currency overflow converting a real number");
    // Round to nearest, ties to even, whatever the current rounding mode.
    long double fl = std::floor(scaled);
    long double diff = scaled - fl;
    long double r = fl;
    if (diff > 0.5L || (diff == 0.5L && std::fmod(fl, 2.0L) != 0)) r = fl + 1;
    return fromRaw(static_cast<std::int64_t>(r));
}

Currency Currency::parse(std::string_view text) {
    auto fail = [&]() -> Currency { throw ValueError("not an amount: '" + std::string(text) + "'"); };
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    std::string_view t = text.substr(b, e - b);
    bool neg = false;
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') { neg = true; t = t.substr(1, t.size() - 2); }
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) { neg = neg != (t.front() == '-'); t.remove_prefix(1); }
    if (!t.empty() && t.front() == '$') t.remove_prefix(1);
    if (t.empty()) return fail();
    i128 whole = 0, frac = 0;
    int fracDigits = 0;
    bool sawDigit = false, inFrac = false;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            sawDigit = true;
            if (inFrac) { frac = frac * 10 + (c - '0'); ++fracDigits; if (fracDigits > 30) return fail(); }
            else { whole = whole * 10 + (c - '0'); if (whole > (i128(1) << 80)) return fail(); }
        } else if (c == '.' && !inFrac) {
            inFrac = true;
        } else if (c == ',' && !inFrac) {
        } else {
            return fail();
        }
    }
    if (!sawDigit) return fail();
    i128 units = whole * Scale;
    if (fracDigits <= 4) units += frac * pow10(4 - fracDigits);
    else units += divHalfEven(frac, pow10(fracDigits - 4));
    if (neg) units = -units;
    return fromRaw(checked(units, "parse"));
}

Currency Currency::roundedAway(int decimals) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    i128 unit = pow10(4 - decimals);
    return fromRaw(checked(divHalfAway(v_, unit) * unit, "round"));
}

Currency Currency::cents() const { return roundedAway(2); }

std::string Currency::toString(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    i128 unit = pow10(4 - decimals);
    i128 q = unit == 1 ? i128(v_) : divHalfAway(v_, unit);
    bool neg = q < 0;
    if (neg) q = -q;
    // The digits from the last, in a 64-bit word (the size of q is at most that of v_): a
    // 128-bit division for each digit costs several times as much.
    auto u = static_cast<std::uint64_t>(q);
    char rev[24];
    int n = 0;
    do { rev[n++] = char('0' + int(u % 10)); u /= 10; } while (u > 0);
    while (n <= decimals) rev[n++] = '0';
    std::string out;
    out.reserve(static_cast<std::size_t>(n) + 2);
    if (neg) out += '-';
    for (int k = n - 1; k >= decimals; --k) out += rev[k];
    if (decimals > 0) {
        out += '.';
        for (int k = decimals - 1; k >= 0; --k) out += rev[k];
    }
    return out;
}

Currency Currency::operator-() const { return fromRaw(checked(-i128(v_), "negation")); }
Currency& Currency::operator+=(Currency o) { v_ = checked(i128(v_) + o.v_, "addition"); return *this; }
Currency& Currency::operator-=(Currency o) { v_ = checked(i128(v_) - o.v_, "subtraction"); return *this; }

Currency operator*(Currency a, Currency b) {
    return Currency::fromRaw(checked(divHalfEven(i128(a.v_) * b.v_, Currency::Scale), "multiplication"));
}
Currency operator/(Currency a, Currency b) {
    if (b.v_ == 0) throw ValueError("currency division by zero");
    return Currency::fromRaw(checked(divHalfEven(i128(a.v_) * Currency::Scale, b.v_), "division"));
}
Currency operator*(Currency a, std::int64_t k) {
    return Currency::fromRaw(checked(i128(a.v_) * k, "multiplication"));
}
Currency operator/(Currency a, std::int64_t k) {
    if (k == 0) throw ValueError("currency division by zero");
    return Currency::fromRaw(checked(divHalfEven(a.v_, k), "division"));
}

} // namespace base
