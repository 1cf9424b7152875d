#include "base/Date.h"
#include "base/Clock.h"
#include "base/Error.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace base {
namespace {

constexpr std::int32_t SerialEpochJdn = 2415019;  // 1899-12-30

std::int32_t toJdn(int y, int m, int d) {
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

bool digits(std::string_view s) {
    for (char c : s) if (c < '0' || c > '9') return false;
    return !s.empty();
}

int num(std::string_view s) { int v = 0; for (char c : s) v = v * 10 + (c - '0'); return v; }

bool allBlank(std::string_view s) {
    for (char c : s) if (c != ' ' && c != '\0') return false;
    return true;
}

} // namespace

bool Date::isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int Date::daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

bool Date::isValid(int y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

Date Date::fromYmd(int y, int m, int d) {
    if (!isValid(y, m, d)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "not a date: %04d-%02d-%02d", y, m, d);
        throw ValueError(buf);
    }
    return fromJulian(toJdn(y, m, d));
}

Date Date::today() {
    if (const auto at = clock::fixed()) return at->date;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

Date Date::fromDbf(std::string_view s) {
    if (allBlank(s)) return {};
    if (s.size() != 8 || !digits(s)) throw ValueError("not a date: '" + std::string(s) + "'");
    return fromYmd(num(s.substr(0, 4)), num(s.substr(4, 2)), num(s.substr(6, 2)));
}

Date Date::fromMdy(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty() || s == "/  /" || s == "  /  /") return {};
    auto p1 = s.find('/');
    auto p2 = p1 == std::string_view::npos ? p1 : s.find('/', p1 + 1);
    if (p2 == std::string_view::npos) throw ValueError("not a date: '" + std::string(s) + "'");
    auto m = s.substr(0, p1), d = s.substr(p1 + 1, p2 - p1 - 1), y = s.substr(p2 + 1);
    if (!digits(m) || !digits(d) || !digits(y) || m.size() > 2 || d.size() > 2 || y.size() != 4)
        throw ValueError("not a date: '" + std::string(s) + "'");
    return fromYmd(num(y), num(m), num(d));
}

Date Date::fromSerial(std::int32_t serial) { return fromJulian(serial + SerialEpochJdn); }
std::int32_t Date::serial() const { return jdn_ - SerialEpochJdn; }

void Date::ymd(int& y, int& m, int& d) const {
    std::int32_t a = jdn_ + 32044;
    std::int32_t b = (4 * a + 3) / 146097;
    std::int32_t c = a - 146097 * b / 4;
    std::int32_t dd = (4 * c + 3) / 1461;
    std::int32_t e = c - 1461 * dd / 4;
    std::int32_t mm = (5 * e + 2) / 153;
    d = e - (153 * mm + 2) / 5 + 1;
    m = mm + 3 - 12 * (mm / 10);
    y = 100 * b + dd - 4800 + mm / 10;
}

int Date::year() const { if (isBlank()) return 0; int y, m, d; ymd(y, m, d); return y; }
int Date::month() const { if (isBlank()) return 0; int y, m, d; ymd(y, m, d); return m; }
int Date::day() const { if (isBlank()) return 0; int y, m, d; ymd(y, m, d); return d; }
int Date::dayOfWeek() const { return static_cast<int>((jdn_ + 1) % 7); }

std::string Date::toDbf() const {
    if (isBlank()) return std::string(8, ' ');
    int y, m, d; ymd(y, m, d);
    if (y < 0 || y > 9999) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
        return buf;
    }
    // Every index key over a date is made here: digits by hand, not through the formatter.
    std::string out(8, '0');
    for (int i = 3; i >= 0; --i, y /= 10) out[static_cast<std::size_t>(i)] = static_cast<char>('0' + y % 10);
    out[4] = static_cast<char>('0' + m / 10);
    out[5] = static_cast<char>('0' + m % 10);
    out[6] = static_cast<char>('0' + d / 10);
    out[7] = static_cast<char>('0' + d % 10);
    return out;
}

std::string Date::toMdy() const {
    if (isBlank()) return {};
    int y, m, d; ymd(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
    return buf;
}

Date Date::addDays(std::int32_t n) const {
    if (isBlank()) return *this;
    return fromJulian(jdn_ + n);
}

Date Date::addMonths(int n) const {
    if (isBlank()) return *this;
    int y, m, d; ymd(y, m, d);
    int total = y * 12 + (m - 1) + n;
    int ny = total / 12, nm = total % 12 + 1;
    int last = daysInMonth(ny, nm);
    return fromYmd(ny, nm, d > last ? last : d);
}

DateTime DateTime::now() {
    if (const auto at = clock::fixed()) return *at;
    auto tp = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&t, &tm);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count() % 1000;
    DateTime r;
    r.date = Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    r.msecs = ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000 + static_cast<int>(ms);
    return r;
}

double DateTime::serial() const { return date.serial() + msecs / 86400000.0; }

std::string DateTime::toString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", hour(), minute(), second());
    return date.toMdy() + buf;
}

} // namespace base
