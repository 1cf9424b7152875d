#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// Fixed-point money: a signed count of 1/10000. Sums are exact; a product or quotient of two
// currencies is rounded to four decimals half to even, so that stored amounts repeat exactly from run to run.
// Arithmetic with a real number (a rate, a share fraction) happens in long double through
// real(); storing such a result goes through fromReal(), which rounds half to even.
// Every operation that leaves the 64-bit range raises ValueError.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t units) { Currency c; c.v_ = units; return c; }
    static Currency fromInt(std::int64_t whole);
    // Rounds half to even at four decimals.
    static Currency fromReal(long double value);
    static Currency fromDouble(double value) { return fromReal(value); }
    // "1234.56", "-0.5", "1,234.5678", " 12 ", "(12.50)"; more than four decimals round half to even.
    // Raises ValueError on anything else.
    static Currency parse(std::string_view text);

    constexpr std::int64_t raw() const { return v_; }
    long double real() const { return static_cast<long double>(v_) / Scale; }
    double toDouble() const { return static_cast<double>(real()); }
    bool isZero() const { return v_ == 0; }

    // The value rounded to two decimals, halves away from zero.
    Currency cents() const;
    // Rounded to n decimals (0..4), halves away from zero.
    Currency roundedAway(int decimals) const;
    // Plain text with the given decimals (0..4), halves away from zero, no grouping: "-1234.50".
    std::string toString(int decimals = 2) const;

    Currency operator-() const;
    Currency& operator+=(Currency o);
    Currency& operator-=(Currency o);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    // Currency x Currency and Currency / Currency, rounded half to even at four decimals.
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator/(Currency a, Currency b);
    // Scaling by a whole number is exact (or rounds half to even for the quotient).
    friend Currency operator*(Currency a, std::int64_t k);
    friend Currency operator*(std::int64_t k, Currency a) { return a * k; }
    friend Currency operator/(Currency a, std::int64_t k);

    friend constexpr auto operator<=>(Currency, Currency) = default;
    friend constexpr bool operator==(Currency, Currency) = default;

private:
    std::int64_t v_ = 0;
};

} // namespace base
