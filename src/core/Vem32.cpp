#include "core/Vem32.h"
#include "base/Rounding.h"

#include "base/Text1252.h"
#include "base/DayCount.h"
#include "base/Words.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace vem32 {

// ---- Text ----------------------------------------------------------------------------------

std::string RepeatText(std::string_view text, int n) {
    std::string r;
    if (n <= 0 || text.empty()) return r;
    r.reserve(text.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) r.append(text);
    return r;
}

std::string SpaceText(int n) { return n <= 0 ? std::string() : std::string(static_cast<std::size_t>(n), ' '); }

std::string RightText(std::string_view text, int n) {
    if (n <= 0) return {};
    if (text.size() <= static_cast<std::size_t>(n)) return std::string(text);
    return std::string(text.substr(text.size() - static_cast<std::size_t>(n)));
}

void ReplaceAllText(std::string& text, std::string_view search, std::string_view replacement) {
    if (search.empty()) return;
    const bool selfFeeding = replacement.find(search) != std::string_view::npos;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(search, from);
        if (at == std::string::npos) return;
        text.replace(at, search.size(), replacement);
        if (selfFeeding) {
            from = at + replacement.size();
        } else {
            // Everything before `at` held no occurrence, so a new one must overlap the
            // replacement: starting a little before it is the same as starting at the beginning.
            from = at >= search.size() - 1 ? at - (search.size() - 1) : 0;
        }
    }
}

int LastTextPos(std::string_view search, std::string_view text) {
    if (search.empty()) return static_cast<int>(text.size()) + 1;
    if (search.size() > text.size()) return 0;
    std::size_t at = text.rfind(search);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// ---- Money ---------------------------------------------------------------------------------

double RoundDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const long double p = std::pow(10.0L, decimals);
    const long double scaled = static_cast<long double>(value) * p;
    // 1e-10 carries a half that arithmetic left a hair short (1,010.00 x 9 / 1200 = 7.575).
    // Where a double cannot hold the scaled value that closely, the nudge is two units in the
    // last place of the scaled value as a double: enough for a half the decimal text could not
    // give exactly (1000000.005), never so much that 123,456,789.0149999 reaches a half.
    const double magnitude = std::fabs(static_cast<double>(scaled));
    const long double ulp =
        static_cast<long double>(std::nextafter(magnitude, std::numeric_limits<double>::infinity())) - magnitude;
    long double e = std::max(1e-10L, 2 * ulp);
    if (!(value > 0)) e = -e;
    long double r = std::nearbyint(scaled + e) / p;
    double out = static_cast<double>(r);
    return out == 0 ? 0.0 : out;
}

base::Currency RoundDecimals(base::Currency value, int decimals) {
    return decimals == 2 ? base::Cents(value) : value.roundedAway(decimals);
}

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

base::Currency MonthlyAmount(std::string_view frequency, base::Currency amount) {
    base::Currency months = MonthsPerPeriod(frequency);
    if (months.isZero()) return {};
    return base::Cents(amount.real() / months.real());
}

// The words live below the report engine, which prints them on checks too.
std::string HundredsInWords(int x) { return base::HundredsInWords(x); }

std::string AmountInWords(base::Currency amount) { return base::AmountInWords(amount); }

// ---- Dates ---------------------------------------------------------------------------------

base::Date MonthStart(base::Date d) {
    if (d.isBlank()) return d;
    return base::Date::fromYmd(d.year(), d.month(), 1);
}

base::Date MonthEnd(base::Date d) {
    if (d.isBlank()) return d;
    int y = d.year(), m = d.month();
    return base::Date::fromYmd(y, m, base::Date::daysInMonth(y, m));
}

base::Date QuarterEnd(base::Date d) {
    if (d.isBlank()) return d;
    int y = d.year(), m = (d.month() + 2) / 3 * 3;
    return base::Date::fromYmd(y, m, base::Date::daysInMonth(y, m));
}

base::Date SameDayPrevMonth(base::Date d) { return d.addMonths(-1); }
base::Date SameDayNextMonth(base::Date d) { return d.addMonths(1); }
int MonthOfDate(base::Date d) { return d.month(); }

namespace {
// What an empty date counts as: day 0 of the serial count (December 30, 1899).
base::Date CountedDate(base::Date d) { return d.isBlank() ? base::Date::fromSerial(0) : d; }
} // namespace

int DayCount(bool thirty360, base::Date a, base::Date b) {
    a = CountedDate(a);
    b = CountedDate(b);
    if (b < a) std::swap(a, b);
    if (!thirty360) return b - a;
    // The count lives below the report engine, which offers it to report files too.
    return base::Days360(a, b);
}

std::optional<int> DayCountChecked(bool thirty360, base::Date a, base::Date b) {
    if (a.isBlank() || b.isBlank()) return std::nullopt;
    return DayCount(thirty360, a, b);
}

DateCheck CheckDate(const std::string& what, base::Date date, base::Date today) {
    if (date.isBlank())
        return {-1, what + " is not set. Please verify"};
    int months = 12 * (date.year() - today.year()) + (date.month() - today.month()) +
                 (today.day() < date.day() ? 1 : 0) - 1;
    if (months >= 12)
        return {1, what + " is over a year from now. Please verify"};
    if (months <= -12)
        return {-1, what + " is less than a year from now. Please verify"};
    return {};
}

// ---- Account import parsers ----------------------------------------------------------------

namespace {

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) if (c < '0' || c > '9') return false;
    return true;
}

// Month/day/year with one- or two-digit month and day and a four-digit year, the short date form
// of this program.
bool isShortDate(std::string_view s) {
    auto p1 = s.find('/');
    if (p1 == std::string_view::npos) return false;
    auto p2 = s.find('/', p1 + 1);
    if (p2 == std::string_view::npos) return false;
    auto m = s.substr(0, p1), d = s.substr(p1 + 1, p2 - p1 - 1), y = s.substr(p2 + 1);
    if (!allDigits(m) || !allDigits(d) || !allDigits(y) || m.size() > 2 || d.size() > 2 || y.size() != 4)
        return false;
    return base::Date::isValid(std::atoi(std::string(y).c_str()), std::atoi(std::string(m).c_str()),
                               std::atoi(std::string(d).c_str()));
}

} // namespace

std::string ParseMonthNameDate(std::string_view text) {
    std::string s = base::cp1252::upper(text);
    static const char* const names[][2] = {
        {"JANUARY", "01"}, {"JAN", "01"}, {"FEBRUARY", "02"}, {"FEB", "02"},  {"MARCH", "03"},
        {"MAR", "03"},     {"APRIL", "04"}, {"APR", "04"},    {"MAY", "05"},  {"JUNE", "06"},
        {"JUN", "06"},     {"JULY", "07"}, {"JUL", "07"},     {"AUGUST", "08"}, {"AUG", "08"},
        {"SEPTEMBER", "09"}, {"SEP", "09"}, {"OCTOBER", "10"}, {"OCT", "10"}, {"NOVEMBER", "11"},
        {"NOV", "11"},     {"DECEMBER", "12"}, {"DEC", "12"}};
    for (auto& n : names) ReplaceAllText(s, n[0], n[1]);
    ReplaceAllText(s, " ", "/");
    ReplaceAllText(s, ",", "");
    return isShortDate(s) ? s : std::string();
}

double ParseMoneyText(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != '$' && c != ',' && c != '%') s += c;
    auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return 0;
    s = s.substr(b, s.find_last_not_of(' ') - b + 1);
    // A decimal number only: strtod alone would also take "inf", "nan" and hexadecimal.
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    std::size_t mant = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mant;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++mant;
    }
    if (mant == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t ex = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++ex;
        if (ex == 0) return 0;
    }
    if (i != s.size()) return 0;
    // from_chars reads the C form whatever locale the process runs in.
    double v = 0;
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    auto res = std::from_chars(first, s.data() + s.size(), v);
    if (res.ec != std::errc() || !std::isfinite(v)) return 0;
    return v;
}

} // namespace vem32
