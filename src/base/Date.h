#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// A calendar date held as its Julian day number (2024-01-31 is 2460341); 0 is the blank date,
// which every xBase date field can hold. Proleptic Gregorian calendar, years 1 to 9999.
class Date {
public:
    constexpr Date() = default;
    static constexpr Date fromJulian(std::int32_t jdn) { Date d; d.jdn_ = jdn; return d; }
    // Raises ValueError for a date that does not exist.
    static Date fromYmd(int year, int month, int day);
    static bool isValid(int year, int month, int day);
    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);
    static Date today();  // from the program's clock (base/Clock.h)

    // "YYYYMMDD"; eight blanks (or an empty text) give the blank date; anything else that is not a
    // valid date raises ValueError.
    static Date fromDbf(std::string_view text);
    // "MM/DD/YYYY" (one-digit month and day allowed); blank text gives the blank date.
    static Date fromMdy(std::string_view text);
    // Days since 1899-12-30, the serial day count that stored figures and
    // day-count formulas of the program use.
    static Date fromSerial(std::int32_t serial);

    constexpr bool isBlank() const { return jdn_ == 0; }
    constexpr std::int32_t julian() const { return jdn_; }
    std::int32_t serial() const;
    int year() const;
    int month() const;
    int day() const;
    // 0 = Sunday .. 6 = Saturday.
    int dayOfWeek() const;

    std::string toDbf() const;   // "YYYYMMDD", eight blanks when blank
    std::string toMdy() const;   // "MM/DD/YYYY", empty when blank

    Date addDays(std::int32_t n) const;
    // Keeps the day, clamped to the last day of the target month.
    Date addMonths(int n) const;
    Date addYears(int n) const { return addMonths(12 * n); }
    // Days from other to this.
    std::int32_t operator-(Date other) const { return jdn_ - other.jdn_; }

    friend constexpr auto operator<=>(Date, Date) = default;
    friend constexpr bool operator==(Date, Date) = default;

private:
    void ymd(int& y, int& m, int& d) const;
    std::int32_t jdn_ = 0;
};

// A point in time to the millisecond, for the rows that store "now".
struct DateTime {
    Date date;
    std::int32_t msecs = 0;  // milliseconds since midnight

    static DateTime now();  // from the program's clock (base/Clock.h)
    int hour() const { return msecs / 3600000; }
    int minute() const { return msecs / 60000 % 60; }
    int second() const { return msecs / 1000 % 60; }
    // The serial form: days since 1899-12-30 plus the fraction of the day.
    double serial() const;
    std::string toString() const;  // "MM/DD/YYYY hh:nn:ss"

    friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
};

} // namespace base
