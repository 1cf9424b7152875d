#pragma once
#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <string_view>

// Display patterns, one notation for windows, reports and documents: numbers "0" (a digit
// always shown), "#" (a digit shown only when significant), "," (thousands grouping), "."
// (decimal point), ";" separating the sections for positive;negative;zero values, text in '...'
// or "..." copied, other characters copied; dates "d"/"dd", "m"/"mm", "mmm"/"mmmm", "yy"/"yyyy",
// times "hh", "nn", "ss", letters in either case ("MMMM dd, yyyy"). Text is Windows-1252.
namespace base {

// "###,###,##0.00" of 1234.5 is "1,234.50"; of 0 is "0.00"; "##0.000" of 12.3456 is "12.346".
// The value is rounded at the last shown digit, halves away from zero.
std::string formatFloat(std::string_view pattern, long double value);
std::string formatCurrency(std::string_view pattern, Currency value);
// A blank date gives an empty text.
std::string formatDate(std::string_view pattern, Date value);
std::string formatDateTime(std::string_view pattern, const DateTime& value);

// A typed number: blanks, grouping commas, a leading sign or parentheses allowed; nullopt when
// the text is not a number.
std::optional<long double> parseNumber(std::string_view text);
// A typed date "m/d/yyyy", "mm/dd/yy", ...: a two-digit year is read as 1950-1999 for 50-99 and
// 2000-2049 for 00-49. An empty or blank text gives the blank date; nullopt when not a date.
std::optional<Date> parseDate(std::string_view text);

} // namespace base
