/*
 * Converts between numbers or dates and the text that stands for them, writing plain decimals with
 * no exponent. normalizeNumber reduces loosely written text to a sign, digits and a point, which
 * is the form fitNumberInto expects before it rounds and right-aligns the number in a fixed width.
 * A second route avoids floating point: plainScaledNumber reads text into an integer count of
 * ten-thousandths, and fitScaledInto lays that integer out by the same rules. The functions ending
 * in Into fill a buffer the caller must size and add no terminating NUL. No state is kept between
 * calls.
 */
#include "xbase/detail/Numeric.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/Date.h"

namespace xbase::detail {
namespace {

// NUL pads a field just as a space does. A tab is not blank here, so it stays in the text and the
// strict parsers refuse it.
bool isBlank(char c) { return c == ' ' || c == '\0'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

// Lenient reading: the number at the front counts and what follows it is ignored, so "12abc" gives
// 12. Text with no number gives 0, as blank text does; the optional blank flag is what tells an
// empty field from a stored zero.
double parseFieldNumber(std::string_view bytes, bool* blank) {
    std::string_view s = trimBlanks(bytes);
    if (blank) *blank = s.empty();
    if (s.empty()) return 0;
    // from_chars takes a leading minus but not a plus.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    // Covers both text that is no number and a number outside the range of a double.
    if (ec != std::errc()) return 0;
    (void)p;
    // A negative zero compares equal to 0, so this turns "-0" into a plain 0.0.
    return v == 0 ? 0.0 : v;
}

// Returns the length written, or 0 for NaN, an infinity or a failed conversion. The buffer must
// hold kPlainDecimalSize characters.
std::size_t plainDecimalInto(double value, char* out) {
    if (!std::isfinite(value)) return 0;
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    // A whole number well inside a double's exact integers has its digits as the text: the
    // integer conversion is a fraction of the cost of the shortest-double one.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        auto [p, ec] = std::to_chars(out, out + kPlainDecimalSize, static_cast<std::int64_t>(value));
        return ec == std::errc() ? static_cast<std::size_t>(p - out) : 0;
    }
    // Gives the fewest digits that read back as the same double, so 0.1 comes out as "0.1" and not
    // as its long binary expansion.
    auto [p, ec] = std::to_chars(out, out + kPlainDecimalSize, value, std::chars_format::fixed);
    if (ec != std::errc()) return 0;
    return static_cast<std::size_t>(p - out);
}

// The length goes to the string constructor because buf has no terminator; NaN and the infinities
// become an empty string.
std::string plainDecimal(double value) {
    char buf[kPlainDecimalSize];
    return std::string(buf, plainDecimalInto(value, buf));
}

std::string plainDecimal(std::int64_t value) { return std::to_string(value); }

// Writes raw divided by ten to the power scaleDigits, keeping trailing zeros. For raw -5 and two
// decimals, rev starts as "5", is padded to "500", and is read backwards as "-0.05".
std::size_t plainDecimalScaledInto(std::int64_t raw, int scaleDigits, char* out) {
    // These bounds protect rev: with 19 decimals the padding stops at 20 digits, inside its 24.
    if (scaleDigits < 0) scaleDigits = 0;
    if (scaleDigits > 19) scaleDigits = 19;
    const bool neg = raw < 0;
    // Work in unsigned so the most negative value keeps its digits.
    std::uint64_t u = neg ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    // The digits from the last, at least one before the point.
    char rev[24];
    int n = 0;
    do {
        rev[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (n <= scaleDigits) rev[n++] = '0';
    char* p = out;
    if (neg) *p++ = '-';
    for (int k = n - 1; k >= scaleDigits; --k) *p++ = rev[k];
    if (scaleDigits > 0) {
        *p++ = '.';
        for (int k = scaleDigits - 1; k >= 0; --k) *p++ = rev[k];
    }
    return static_cast<std::size_t>(p - out);
}

std::string plainDecimalScaled(std::int64_t raw, int scaleDigits) {
    char buf[kScaledTextSize];
    return std::string(buf, plainDecimalScaledInto(raw, scaleDigits, buf));
}

// Reads text exactly into ten-thousandths. For "-12.5", whole is 12 and frac is 5 with one digit,
// so 12 * 10000 + 5 * 1000 gives -125000. Blank text counts as 0. On false, raw is left untouched,
// and that includes a leading plus, an exponent or a fifth decimal, even a zero.
bool plainScaledNumber(std::string_view bytes, std::int64_t& raw) {
    std::string_view s = trimBlanks(bytes);
    if (s.empty()) {
        raw = 0;
        return true;
    }
    std::size_t i = 0;
    const bool neg = s[0] == '-';
    if (neg) i = 1;
    std::int64_t whole = 0, frac = 0;
    int wholeDigits = 0, fracDigits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (point) {
                if (++fracDigits > 4) return false;
                frac = frac * 10 + (c - '0');
            } else {
                // Fourteen whole digits times 10000 stay below 10^18, which fits an int64. Leading
                // zeros count towards the limit too.
                if (++wholeDigits > 14) return false;
                whole = whole * 10 + (c - '0');
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Refuses a lone "-" or "." that passed the loop without a digit.
    if (wholeDigits + fracDigits == 0) return false;
    static constexpr std::int64_t kPow10[] = {10000, 1000, 100, 10, 1};
    const std::int64_t v = whole * 10000 + frac * kPow10[fracDigits];
    raw = neg ? -v : v;
    return true;
}

// Accepts a leading sign, parentheses as a minus, and commas between whole digits, so "(1,234.5)"
// gives "-1234.5". Comma grouping is not checked: "1,2" gives "12". Blank text has no digit and
// gives nullopt.
std::optional<std::string> normalizeNumber(std::string_view text) {
    std::string_view s = trimBlanks(text);
    bool neg = false;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        neg = true;
        s = trimBlanks(s.substr(1, s.size() - 2));
    }
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        // Parentheses already mean minus, so a sign inside them, as in "(-5)", is refused.
        if (neg) return std::nullopt;
        neg = s.front() == '-';
        s = trimBlanks(s.substr(1));
    }
    std::string out;
    bool digits = false, point = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') { out += c; digits = true; }
        else if (c == '.' && !point) { out += c; point = true; }
        else if (c == ',' && !point && digits) continue;
        else return std::nullopt;
    }
    if (!digits) return std::nullopt;
    if (out.front() == '.') out.insert(0, "0");
    if (neg) out.insert(0, "-");
    return out;
}

// Expects plain as an optional minus, digits and at most one point, and does not check it. It
// rounds the decimal text itself, half away from zero, so binary error plays no part. Nothing is
// written to out until the result is known to fit; then exactly width characters are.
bool fitNumberInto(std::string_view plain, int width, int dec, char* out) {
    if (width < 1 || dec < 0) return false;
    bool neg = !plain.empty() && plain.front() == '-';
    if (neg) plain.remove_prefix(1);
    auto dot = plain.find('.');
    std::string_view ip = plain.substr(0, dot);
    std::string_view fp = dot == std::string_view::npos ? std::string_view{} : plain.substr(dot + 1);
    while (!ip.empty() && ip.front() == '0') ip.remove_prefix(1);
    // Whatever does not fit the width cannot be stored: no need to look at more digits.
    if (static_cast<int>(ip.size()) > width) return false;

    // digits: the integer digits and dec decimals, with one place in front for a carry.
    char small[128];
    std::string big;
    std::size_t n = ip.size() + static_cast<std::size_t>(dec) + 1;
    char* d = small;
    if (n > sizeof small) {
        big.resize(n);
        d = big.data();
    }
    // The leading '0' takes the last carry and so ends the rounding loop. "9.995" at two decimals
    // is held as "0999" and becomes "1000", which is laid out as "10.00".
    d[0] = '0';
    std::memcpy(d + 1, ip.data(), ip.size());
    for (int k = 0; k < dec; ++k)
        d[1 + ip.size() + static_cast<std::size_t>(k)] = static_cast<std::size_t>(k) < fp.size() ? fp[static_cast<std::size_t>(k)] : '0';
    // The first dropped digit alone decides; later ones cannot change a half-up result.
    if (fp.size() > static_cast<std::size_t>(dec) && fp[static_cast<std::size_t>(dec)] >= '5') {
        std::size_t i = n;
        while (i-- > 0) {
            if (d[i] == '9') d[i] = '0';
            else { ++d[i]; break; }
        }
    }
    // Integer digits without leading zeros.
    std::size_t intStart = 0, intEnd = n - static_cast<std::size_t>(dec);
    while (intStart < intEnd && d[intStart] == '0') ++intStart;
    std::size_t intLen = intEnd - intStart;
    // A value that rounds to zero loses its minus: "-0.004" at two decimals gives "0.00".
    bool zero = intLen == 0;
    for (std::size_t i = intEnd; zero && i < n; ++i) zero = d[i] == '0';
    if (zero) neg = false;

    bool leadingZero = intLen == 0;  // "0.50", or ".50" when that is what fits
    std::size_t len = (neg ? 1 : 0) + (leadingZero ? 1 : intLen) + (dec > 0 ? 1 + static_cast<std::size_t>(dec) : 0);
    if (len > static_cast<std::size_t>(width) && leadingZero && dec > 0) {
        leadingZero = false;
        --len;
    }
    // A number that is too wide is refused, never cut.
    if (len > static_cast<std::size_t>(width)) return false;
    char* p = out;
    for (std::size_t i = len; i < static_cast<std::size_t>(width); ++i) *p++ = ' ';
    if (neg) *p++ = '-';
    if (intLen) {
        std::memcpy(p, d + intStart, intLen);
        p += intLen;
    } else if (leadingZero) {
        *p++ = '0';
    }
    if (dec > 0) {
        *p++ = '.';
        std::memcpy(p, d + intEnd, static_cast<std::size_t>(dec));
    }
    return true;
}

// Integer counterpart of fitNumberInto, with raw in ten-thousandths and the same width rules. For
// raw 12355 and two decimals, 12355 / 100 gives 123, the first dropped digit is 5, so m becomes
// 124 and the text "1.24".
bool fitScaledInto(std::int64_t raw, int width, int dec, char* out) {
    if (width < 1 || dec < 0) return false;
    static constexpr std::uint64_t kPow10[] = {1, 10, 100, 1000, 10000};
    bool neg = raw < 0;
    const std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    // The magnitude in units of the last decimal kept (at most the four held), rounded up at a
    // dropped digit of 5 or more, as fitNumberInto rounds the plain text.
    const int kept = dec < 4 ? dec : 4;
    std::uint64_t m = mag;
    if (kept < 4) {
        // kept is below 4 here, so unit is at least 10 and unit / 10 never becomes a zero divisor.
        const std::uint64_t unit = kPow10[4 - kept];
        m = mag / unit;
        if ((mag / (unit / 10)) % 10 >= 5) ++m;
    }
    const std::uint64_t whole = m / kPow10[kept];
    const std::uint64_t frac = m % kPow10[kept];
    if (m == 0) neg = false;
    char wholeDigits[24];
    int intLen = 0;
    for (std::uint64_t w = whole; w != 0; w /= 10) wholeDigits[intLen++] = static_cast<char>('0' + w % 10);
    bool leadingZero = intLen == 0;
    std::size_t len = (neg ? 1 : 0) + (leadingZero ? 1 : static_cast<std::size_t>(intLen)) +
                      (dec > 0 ? 1 + static_cast<std::size_t>(dec) : 0);
    if (len > static_cast<std::size_t>(width) && leadingZero && dec > 0) {
        leadingZero = false;
        --len;
    }
    if (len > static_cast<std::size_t>(width)) return false;
    char* p = out;
    for (std::size_t i = len; i < static_cast<std::size_t>(width); ++i) *p++ = ' ';
    if (neg) *p++ = '-';
    for (int k = intLen - 1; k >= 0; --k) *p++ = wholeDigits[k];
    if (leadingZero) *p++ = '0';
    if (dec > 0) {
        *p++ = '.';
        for (int k = kept - 1; k >= 0; --k) *p++ = static_cast<char>('0' + frac / kPow10[k] % 10);
        // raw holds four decimals, so places beyond them are zeros.
        for (int k = kept; k < dec; ++k) *p++ = '0';
    }
    return true;
}

std::optional<std::string> fitNumber(std::string_view plain, int width, int dec) {
    // A width of zero or less gives an empty buffer, which fitNumberInto refuses before writing.
    std::string out(static_cast<std::size_t>(width > 0 ? width : 0), ' ');
    if (!fitNumberInto(plain, width, dec, out.data())) return std::nullopt;
    return out;
}

// Returns 0 for a blank date and nullopt for text that is no date, so callers must keep the two
// apart. Eight bare digits are read as year, month, day; otherwise the order is month, day, year,
// with '/', '-' or '.' between.
std::optional<std::int32_t> parseDateText(std::string_view text) {
    std::string_view s = trimBlanks(text);
    if (s.empty() || s == "/  /" || s == "  /  /") return 0;
    auto valid = [](int y, int m, int d) -> std::optional<std::int32_t> {
        if (!base::Date::isValid(y, m, d)) return std::nullopt;
        return base::Date::fromYmd(y, m, d).julian();
    };
    if (s.size() == 8 && s.find_first_not_of("0123456789") == std::string_view::npos) {
        auto n = [&](std::size_t at, std::size_t len) {
            int v = 0;
            for (std::size_t i = at; i < at + len; ++i) v = v * 10 + (s[i] - '0');
            return v;
        };
        return valid(n(0, 4), n(4, 2), n(6, 2));
    }
    int part[3] = {0, 0, 0}, digits[3] = {0, 0, 0}, k = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            // Four digits at most per part also keeps the int from overflowing.
            if (digits[k] >= 4) return std::nullopt;
            part[k] = part[k] * 10 + (c - '0');
            ++digits[k];
        } else if (c == '/' || c == '-' || c == '.') {
            if (++k > 2) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (k != 2 || !digits[0] || !digits[1] || !digits[2] || digits[0] > 2 || digits[1] > 2) return std::nullopt;
    int y = part[2];
    // Short years fall between 1950 and 2049: 49 gives 2049 and 50 gives 1950. Three-digit years
    // are refused.
    if (digits[2] <= 2) y += y < 50 ? 2000 : 1900;
    else if (digits[2] != 4) return std::nullopt;
    return valid(y, part[0], part[1]);
}

// Shortest form of a number: "007.50" loses its last zero, then its leading ones, and gives "7.5".
// Text that normalizeNumber refuses falls back to the lenient parseFieldNumber.
std::string generalNumber(std::string_view bytes) {
    std::string_view s = trimBlanks(bytes);
    if (s.empty()) return {};
    auto plain = normalizeNumber(s);
    if (!plain) return plainDecimal(parseFieldNumber(s));
    std::string out = *plain;
    // Without a point the final zeros are part of the value, so "100" must keep them.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    bool neg = out.front() == '-';
    std::string digits = neg ? out.substr(1) : out;
    auto nz = digits.find_first_not_of('0');
    if (nz == std::string::npos) return "0";
    // Steps back to keep one zero before the point, so "00.5" gives "0.5". normalizeNumber
    // guarantees that a digit stands there.
    if (digits[nz] == '.') --nz;
    digits = digits.substr(nz);
    return (neg ? "-" : "") + digits;
}

} // namespace xbase::detail
