#pragma once
#include "base/Currency.h"
#include "base/Date.h"

#include <string_view>

// Text, date and money routines shared by every subsystem.
namespace vem32 {

// value rounded to `decimals` places with exact halves away from zero. The half is judged on the
// shortest decimal text that reads back as the same double, so binary representation error cannot
// move it (100000.125 -> 100000.13, -2.675 -> -2.68, 2.3449999 -> 2.34).
double RoundDecimals(double value, int decimals);
base::Currency RoundDecimals(base::Currency value, int decimals);

// Months in one period of a payment frequency word: "Quarterly" 3, "Semi Annual" 6, "Annual" 12,
// "Bi Monthly" 0.5, "No" 0, any other word (compared exactly) 1.
base::Currency MonthsPerPeriod(std::string_view frequency);
// Periods in a year: "Quarterly" 4, "Semi Annual" 2, "Annual" 1, "Bi Monthly" 24, "No" 0, else 12.
base::Currency PeriodsPerYear(std::string_view frequency);

// Days between two dates in either order, never negative: actual days, or 30/360 as
// (y2-y1)*360 + (m2-m1)*30 + (d2-d1) with no end-of-month rule.
int DayCount(bool thirty360, base::Date date1, base::Date date2);

} // namespace vem32
