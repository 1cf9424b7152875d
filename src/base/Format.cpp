#include "base/Format.h"
#include "base/Trim.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace base {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A quoted run starting at pattern[i] (a ' or "): appends its text and returns the index after
// the closing quote (or the end when it is not closed).
std::size_t copyQuoted(std::string_view pattern, std::size_t i, std::string* out) {
    char q = pattern[i++];
    while (i < pattern.size() && pattern[i] != q) {
        if (out) out->push_back(pattern[i]);
        ++i;
    }
    return i < pattern.size() ? i + 1 : i;
}

// ---------------------------------------------------------------------------------------------
// Numbers

// A non-negative decimal: the value is digits x 10^-scale (digits without a sign).
struct Decimal {
    bool negative = false;
    std::string digits;  // may carry leading zeros
    int scale = 0;

    bool isZero() const {
        for (char c : digits) if (c != '0') return false;
        return true;
    }
};

// Binary floating point carries noise below its 15th significant digit (1.005 is stored as
// 1.00499999...). Reading the value at 15 significant digits first makes the rounding at the
// shown digit act on the decimal the user typed or the computation meant.
constexpr int RealDigits = 15;

Decimal decimalOf(long double value) {
    Decimal d;
    d.negative = std::signbit(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Le", RealDigits - 1, std::fabs(value));
    // "d.ddddddddddddddde+XX"
    std::string_view s(buf);
    auto e = s.find('e');
    for (char c : s.substr(0, e)) if (isDigit(c)) d.digits.push_back(c);
    int exp = std::atoi(buf + e + 1);
    d.scale = RealDigits - 1 - exp;
    if (d.scale < 0) { d.digits.append(static_cast<std::size_t>(-d.scale), '0'); d.scale = 0; }
    return d;
}

Decimal decimalOf(Currency value) {
    Decimal d;
    std::int64_t raw = value.raw();
    d.negative = raw < 0;
    // The magnitude of the most negative raw value does not fit an int64; build it unsigned.
    std::uint64_t mag = raw < 0 ? ~static_cast<std::uint64_t>(raw) + 1 : static_cast<std::uint64_t>(raw);
    d.digits = std::to_string(mag);
    d.scale = 4;
    return d;
}

// Rounds to `decimals` fraction digits, halves away from zero, and pads to exactly that many.
void roundTo(Decimal& d, int decimals) {
    if (d.scale > decimals) {
        int drop = d.scale - decimals;
        std::size_t keep = d.digits.size() > static_cast<std::size_t>(drop) ? d.digits.size() - drop : 0;
        bool up = false;
        if (d.digits.size() >= static_cast<std::size_t>(drop)) up = d.digits[keep] >= '5';
        d.digits.resize(keep);
        d.scale = decimals;
        if (up) {
            int i = static_cast<int>(d.digits.size()) - 1;
            while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
            if (i >= 0) ++d.digits[i];
            else d.digits.insert(d.digits.begin(), '1');
        }
    }
    if (d.scale < decimals) {
        d.digits.append(static_cast<std::size_t>(decimals - d.scale), '0');
        d.scale = decimals;
    }
    if (d.digits.size() < static_cast<std::size_t>(d.scale))
        d.digits.insert(0, static_cast<std::size_t>(d.scale) - d.digits.size(), '0');
}

std::vector<std::string_view> sections(std::string_view pattern) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'' || c == '"') { i = copyQuoted(pattern, i, nullptr); continue; }
        if (c == ';') { out.push_back(pattern.substr(start, i - start)); start = i + 1; }
        ++i;
    }
    out.push_back(pattern.substr(start));
    return out;
}

struct NumberLayout {
    int intPlaces = 0;       // digit placeholders before the decimal point
    int firstZero = -1;      // index of the first '0' among them (-1: none)
    int fracPlaces = 0;      // placeholders after the point
    int lastFracZero = 0;    // fraction digits always shown (up to the last '0')
    bool grouping = false;
};

NumberLayout layoutOf(std::string_view sec) {
    NumberLayout l;
    bool afterPoint = false;
    for (std::size_t i = 0; i < sec.size();) {
        char c = sec[i];
        if (c == '\'' || c == '"') { i = copyQuoted(sec, i, nullptr); continue; }
        if (c == '0' || c == '#') {
            if (afterPoint) {
                ++l.fracPlaces;
                if (c == '0') l.lastFracZero = l.fracPlaces;
            } else {
                if (c == '0' && l.firstZero < 0) l.firstZero = l.intPlaces;
                ++l.intPlaces;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            l.grouping = true;
        }
        ++i;
    }
    return l;
}

// The general number form of the display formats: up to 15 significant digits, no trailing zeros, scientific
// notation for very large or small magnitudes.
std::string generalForm(long double value) {
    if (value == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Le", RealDigits - 1, value);
    std::string_view s(buf);
    auto e = s.find('e');
    int exp = std::atoi(buf + e + 1);
    bool neg = s.front() == '-';
    std::string digits;
    for (char c : s.substr(0, e)) if (isDigit(c)) digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = neg ? "-" : "";
    if (exp >= RealDigits || exp < -5) {
        out += digits[0];
        if (digits.size() > 1) { out += '.'; out += digits.substr(1); }
        out += 'E';
        out += std::to_string(exp);
        return out;
    }
    if (exp < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exp - 1), '0');
        out += digits;
        return out;
    }
    std::size_t intLen = static_cast<std::size_t>(exp) + 1;
    if (digits.size() <= intLen) {
        out += digits;
        out.append(intLen - digits.size(), '0');
    } else {
        out += digits.substr(0, intLen);
        out += '.';
        out += digits.substr(intLen);
    }
    return out;
}

std::string applySection(std::string_view sec, const Decimal& value, bool withMinus) {
    NumberLayout l = layoutOf(sec);
    Decimal d = value;
    roundTo(d, l.fracPlaces);
    std::string whole = d.digits.substr(0, d.digits.size() - static_cast<std::size_t>(d.scale));
    std::string frac = d.digits.substr(d.digits.size() - static_cast<std::size_t>(d.scale));
    auto nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
    while (static_cast<int>(frac.size()) > l.lastFracZero && frac.back() == '0') frac.pop_back();

    std::string out;
    const int n = l.intPlaces;
    const int len = static_cast<int>(whole.size());
    bool started = false;  // a digit of the whole part has been written
    auto putDigit = [&](int pos, char digit) {
        out.push_back(digit);
        started = true;
        if (l.grouping && pos > 0 && pos % 3 == 0) out.push_back(',');
    };
    int place = 0, fracIndex = 0;
    bool afterPoint = false;
    auto flushWholeWithoutPlaces = [&]() {
        // A pattern without whole-part placeholders still shows the whole part.
        if (n == 0 && !started) for (int p = len - 1; p >= 0; --p) putDigit(p, whole[len - 1 - p]);
        started = true;
    };
    for (std::size_t i = 0; i < sec.size();) {
        char c = sec[i];
        if (c == '\'' || c == '"') { i = copyQuoted(sec, i, &out); continue; }
        if ((c == '0' || c == '#') && !afterPoint) {
            int pos = n - 1 - place;
            if (place == 0)
                for (int p = len - 1; p > pos; --p) putDigit(p, whole[len - 1 - p]);
            if (pos < len) putDigit(pos, whole[len - 1 - pos]);
            else if (l.firstZero >= 0 && place >= l.firstZero) putDigit(pos, '0');
            ++place;
        } else if (c == '0' || c == '#') {
            flushWholeWithoutPlaces();
            if (fracIndex < static_cast<int>(frac.size())) out.push_back(frac[fracIndex]);
            ++fracIndex;
        } else if (c == '.') {
            if (!afterPoint) {
                afterPoint = true;
                flushWholeWithoutPlaces();
                if (!frac.empty()) out.push_back('.');
            }
        } else if (c != ',') {
            out.push_back(c);
        }
        ++i;
    }
    if (withMinus) out.insert(out.begin(), '-');
    return out;
}

std::string formatDecimal(std::string_view pattern, const Decimal& value) {
    auto secs = sections(pattern);
    std::string_view sec = secs[0];
    bool withMinus = value.negative;
    int chosen = 0;
    if (value.negative && secs.size() >= 2 && !secs[1].empty()) {
        sec = secs[1];
        withMinus = false;
        chosen = 1;
    }
    // Zero is judged after rounding at the chosen section's last digit: -0.001 shown as "0.00"
    // takes the zero section, and never carries a minus sign.
    Decimal probe = value;
    roundTo(probe, layoutOf(sec).fracPlaces);
    if (probe.isZero()) {
        withMinus = false;
        if (secs.size() >= 3 && !secs[2].empty()) sec = secs[2];
        else if (chosen == 1) sec = secs[0];
    }
    return applySection(sec, value, withMinus);
}

// ---------------------------------------------------------------------------------------------
// Dates

constexpr std::array<const char*, 12> LongMonths = {"January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December"};
constexpr std::array<const char*, 7> LongDays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
    "Friday", "Saturday"};

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

struct Parts {
    int year = 0, month = 0, day = 0, dow = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

std::string formatParts(std::string_view pattern, const Parts& p) {
    std::string out;
    bool afterHour = false;  // "m" right after an hour means minutes, as in "hh:mm"
    bool twelveHour = false;
    {
        std::string low;
        for (char c : pattern) low.push_back(lowerAscii(c));
        twelveHour = low.find("am/pm") != std::string::npos;
    }
    auto run = [&](std::size_t i, char letter) {
        std::size_t j = i;
        while (j < pattern.size() && lowerAscii(pattern[j]) == letter) ++j;
        return j - i;
    };
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        char lc = lowerAscii(c);
        if (c == '\'' || c == '"') { i = copyQuoted(pattern, i, &out); continue; }
        std::size_t n = run(i, lc);
        switch (lc) {
        case 'd':
            if (n == 1) out += std::to_string(p.day);
            else if (n == 2) out += twoDigits(p.day);
            else if (n == 3) out += std::string(LongDays[p.dow]).substr(0, 3);
            else if (n == 4) out += LongDays[p.dow];
            else if (n == 5) out += formatParts("m/d/yyyy", p);
            else out += formatParts("dddd, mmmm d, yyyy", p);
            afterHour = false;
            break;
        case 'm':
            if (afterHour && n <= 2) {
                out += n == 1 ? std::to_string(p.minute) : twoDigits(p.minute);
            } else if (n == 1) out += std::to_string(p.month);
            else if (n == 2) out += twoDigits(p.month);
            else if (n == 3) out += std::string(LongMonths[p.month - 1]).substr(0, 3);
            else out += LongMonths[p.month - 1];
            afterHour = false;
            break;
        case 'y':
            if (n <= 2) out += twoDigits(p.year % 100);
            else { char buf[8]; std::snprintf(buf, sizeof buf, "%04d", p.year); out += buf; }
            afterHour = false;
            break;
        case 'h': {
            int h = p.hour;
            if (twelveHour) { h %= 12; if (h == 0) h = 12; }
            out += n == 1 ? std::to_string(h) : twoDigits(h);
            afterHour = true;
            break;
        }
        case 'n':
            out += n == 1 ? std::to_string(p.minute) : twoDigits(p.minute);
            afterHour = false;
            break;
        case 's':
            out += n == 1 ? std::to_string(p.second) : twoDigits(p.second);
            afterHour = false;
            break;
        case 'z': {
            char buf[8];
            std::snprintf(buf, sizeof buf, n >= 3 ? "%03d" : "%d", p.msec);
            out += buf;
            afterHour = false;
            break;
        }
        case 'a':
            if (pattern.size() - i >= 5 && lowerAscii(pattern[i + 1]) == 'm' && pattern[i + 2] == '/' &&
                lowerAscii(pattern[i + 3]) == 'p' && lowerAscii(pattern[i + 4]) == 'm') {
                bool pm = p.hour >= 12;
                bool upper = c == 'A';
                out += pm ? (upper ? "PM" : "pm") : (upper ? "AM" : "am");
                i += 5;
                continue;
            }
            out.append(n, c);
            break;
        default:
            out.append(pattern.substr(i, n));
            break;
        }
        i += n;
    }
    return out;
}

Parts partsOf(Date d) {
    Parts p;
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    p.dow = d.dayOfWeek();
    return p;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) if (!isDigit(c)) return false;
    return true;
}

int toInt(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

} // namespace

std::string formatFloat(std::string_view pattern, long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (pattern.empty()) return generalForm(value);
    auto secs = sections(pattern);
    if (secs[0].empty() && !(value < 0 && secs.size() >= 2 && !secs[1].empty())) return generalForm(value);
    return formatDecimal(pattern, decimalOf(value));
}

std::string formatCurrency(std::string_view pattern, Currency value) {
    if (pattern.empty()) return generalForm(value.real());
    return formatDecimal(pattern, decimalOf(value));
}

std::string formatDate(std::string_view pattern, Date value) {
    if (value.isBlank()) return {};
    return formatParts(pattern, partsOf(value));
}

std::string formatDateTime(std::string_view pattern, const DateTime& value) {
    if (value.date.isBlank() && value.msecs == 0) return {};
    // A time without a date stands on the serial day 0, as the program's time values always have.
    Parts p = partsOf(value.date.isBlank() ? Date::fromSerial(0) : value.date);
    p.hour = value.hour();
    p.minute = value.minute();
    p.second = value.second();
    p.msec = value.msecs % 1000;
    return formatParts(pattern, p);
}

std::optional<long double> parseNumber(std::string_view text) {
    std::string s = base::trim(text, base::kBlanksAndTabs);
    bool negative = false;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = base::trim(s.substr(1, s.size() - 2), base::kBlanksAndTabs);
    }
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        if (negative) return std::nullopt;
        negative = s.front() == '-';
        s = base::trim(s.substr(1), base::kBlanksAndTabs);
    }
    if (!s.empty() && s.front() == '$') s = base::trim(s.substr(1), base::kBlanksAndTabs);
    std::string clean;
    bool point = false, digit = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (isDigit(c)) { clean.push_back(c); digit = true; }
        else if (c == '.' && !point) { clean.push_back(c); point = true; }
        else if (c == ',' && !point && digit) continue;
        else return std::nullopt;
    }
    if (!digit) return std::nullopt;
    long double v = 0;
    auto r = std::from_chars(clean.data(), clean.data() + clean.size(), v);
    if (r.ec != std::errc() || r.ptr != clean.data() + clean.size()) return std::nullopt;
    return negative ? -v : v;
}

std::optional<Date> parseDate(std::string_view text) {
    std::string s = base::trim(text, base::kBlanksAndTabs);
    // An empty edit mask ("__/__/____") is a blank date too.
    bool blank = true;
    for (char c : s) if (c != ' ' && c != '_' && c != '/' && c != '-') { blank = false; break; }
    if (blank) return Date();

    std::array<std::string, 3> part;
    std::size_t count = 0, start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '/' || s[i] == '-') {
            if (count == 3) return std::nullopt;
            part[count++] = base::trim(s.substr(start, i - start), base::kBlanksAndTabs);
            start = i + 1;
        }
    }
    if (count != 3) return std::nullopt;
    for (auto p : part) if (!allDigits(p)) return std::nullopt;
    if (part[0].size() > 2 || part[1].size() > 2) return std::nullopt;
    int year = toInt(part[2]);
    if (part[2].size() <= 2) year += year >= 50 ? 1900 : 2000;
    else if (part[2].size() != 4) return std::nullopt;
    int month = toInt(part[0]), day = toInt(part[1]);
    if (!Date::isValid(year, month, day)) return std::nullopt;
    return Date::fromYmd(year, month, day);
}

} // namespace base
