#pragma once
#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <string_view>

// Text, date and money routines shared by every subsystem. They keep no state; texts are
// Windows-1252 bytes. The main window's own routines (MonthsPerPeriod, AmountInWords, VerifyDate,
// ...) are free functions here too, so that they run without a window; the window forwards to them.
namespace vem32 {

// ---- Text ----------------------------------------------------------------------------------

// text repeated n times; empty for n <= 0.
std::string RepeatText(std::string_view text, int n);
// n blanks; empty for n <= 0.
std::string SpaceText(int n);
// The last n characters; the whole text when it is not longer than n; empty for n <= 0.
std::string RightText(std::string_view text, int n);
// While text contains search, its first occurrence is replaced (an empty replacement deletes it)
// and the search starts again at the beginning, so "aabb" with "ab" -> "" ends empty. An empty
// search changes nothing. A replacement that itself contains the search text would never end;
// then each occurrence is replaced once, left to right.
void ReplaceAllText(std::string& text, std::string_view search, std::string_view replacement);
// 1-based start of the last occurrence of search in text; 0 when absent or longer than text;
// text's length + 1 for an empty search.
int LastTextPos(std::string_view search, std::string_view text);

// The routines that show a message box (MessageDlgWithDefault, VerifyDate) are in
// core/MessageDlg.h; these ones never ask or show anything.

// ---- Money ---------------------------------------------------------------------------------

// value rounded to `decimals` places: round(value * 10^decimals + e) / 10^decimals with halves
// to even, where the nudge e (away from zero) makes exact halves go away from zero: 2.345 -> 2.35,
// -2.345 -> -2.35, and 1.15 * 3 (a hair below 3.45 in binary) -> 3.5 at one decimal. The nudge is
// 1e-10, or two units in the last place of the scaled value as a double where that is more, so
// that a half binary cannot hold exactly (1000000.005) still rounds away while a value just below
// a half (123,456,789.0149999) never does. A zero result is +0.
double RoundDecimals(double value, int decimals);
// Exact on the four-decimal value: halves away from zero.
base::Currency RoundDecimals(base::Currency value, int decimals);

// Months in one period of a payment frequency word: "Quarterly" 3, "Semi Annual" 6, "Annual" 12,
// "Bi Monthly" 0.5, "No" 0, any other word (compared exactly, so "Monthly" and "monthly") 1.
base::Currency MonthsPerPeriod(std::string_view frequency);
// Periods in a year: "Quarterly" 4, "Semi Annual" 2, "Annual" 1, "Bi Monthly" 24, "No" 0, else 12.
base::Currency PeriodsPerYear(std::string_view frequency);
// The monthly equivalent of a periodic amount, rounded to cents; 0 for "No".
// "Bi Monthly" (twice a month) 100.00 gives 200.00.
base::Currency MonthlyAmount(std::string_view frequency, base::Currency amount);

// Words of 0 to 999 as checks print them: "Two hundred Thirty-Four"; empty for 0.
std::string HundredsInWords(int x);
// The amount in words for checks and documents: 1,234.56 -> "One thousand Two hundred Thirty-Four
// and 56/100ths", 1,000.00 -> "One thousand exactly", 0.50 -> "and 50/100ths", 0 -> " exactly".
// The amount is first rounded to cents (halves away from zero) so the words agree with the figure
// printed beside them. Billions and trillions continue the groups; a negative amount is "Minus "
// followed by the words of its size.
std::string AmountInWords(base::Currency amount);

// ---- Dates ---------------------------------------------------------------------------------
// The blank date gives the blank date (and MonthOfDate 0). A caller holding a DateTime passes
// its date: these routines never look at a time of day.

base::Date MonthStart(base::Date date);
base::Date MonthEnd(base::Date date);
// The last day of the date's calendar quarter (March 31, June 30, September 30, December 31).
base::Date QuarterEnd(base::Date date);
// The same day in the previous / next month, clamped to that month's last day
// (March 31 -> February 28 or 29; January 31 -> February 28 or 29).
base::Date SameDayPrevMonth(base::Date date);
base::Date SameDayNextMonth(base::Date date);
int MonthOfDate(base::Date date);

// Days between two dates in either order, never negative: actual days, or 30/360 as
// (y2-y1)*360 + (m2-m1)*30 + (d2-d1) with no end-of-month rule (January 31 to March 1 is 30).
// A blank date counts as day 0 of the serial count, December 30, 1899: a date
// long past, as an empty DATE_IN of a share row is taken.
int DayCount(bool thirty360, base::Date date1, base::Date date2);
// The same for a caller to whom a blank date means nothing: empty when either date is blank.
std::optional<int> DayCountChecked(bool thirty360, base::Date date1, base::Date date2);

// Plausibility of a payment's received, deposit or hold date: -1 with "<what> is not set. Please
// verify" for a blank date; with months = 12(y - yt) + (m - mt) + (1 when dt < d) - 1 against today,
// 1 with "<what> is over a year from now. Please verify" when months >= 12, -1 with "<what> is less
// than a year from now. Please verify" when months <= -12, else 0 and no message. VerifyDate
// (core/MessageDlg.h) shows the message.
struct DateCheck {
    int result = 0;
    std::string message;  // empty when there is nothing to say
};
DateCheck CheckDate(const std::string& what, base::Date date, base::Date today = base::Date::today());

// ---- Account import parsers ----------------------------------------------------------------

// The text upper-cased, English month names and their three-letter forms turned into two-digit
// month numbers, blanks into "/" and commas removed, when that gives a month/day/year date
// ("January 5, 2010" -> "01/5/2010"); otherwise an empty text.
std::string ParseMonthNameDate(std::string_view text);
// The number in text once "$", "," and "%" are removed ("$1,234.50" -> 1234.5); 0 when it is none.
double ParseMoneyText(std::string_view text);

} // namespace vem32
