#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text form of numbers in the fixed-width numeric fields of a record.
namespace xbase::detail {

// The number a numeric field's bytes hold: blanks around it ignored; blank gives 0 with
// *blank set; bytes that are no number (asterisks another program wrote) give 0.
double parseFieldNumber(std::string_view bytes, bool* blank = nullptr);

// The shortest plain decimal text that reads back as the value: "12.5", "-0.001", "100".
// Empty for NaN and infinities.
std::string plainDecimal(double value);
std::string plainDecimal(std::int64_t value);
// plainDecimal(double) written into out, which holds kPlainDecimalSize characters; returns the
// length (0 where plainDecimal gives the empty text).
inline constexpr std::size_t kPlainDecimalSize = 512;
std::size_t plainDecimalInto(double value, char* out);
// A Currency's raw count of 1/10000 as plain decimal text.
std::string plainDecimalScaled(std::int64_t raw, int scaleDigits);
// The same written into out, which holds kScaledTextSize characters; returns the length.
inline constexpr std::size_t kScaledTextSize = 48;
std::size_t plainDecimalScaledInto(std::int64_t raw, int scaleDigits, char* out);

// A typed number ("1,234.50", " -12 ", "(3.5)", "+7") as plain decimal text; nullopt when the
// text is not a number.
std::optional<std::string> normalizeNumber(std::string_view text);

// The count of 1/10000 that a field's bytes hold when they are in the plain form a field is
// written in: blanks around an optional minus and digits with at most one point, at most 14
// digits before it and at most 4 after it (blank: 0). False for any other text, which the caller
// reads the general way (normalizeNumber); where both read the text they give the same count.
bool plainScaledNumber(std::string_view bytes, std::int64_t& raw);

// Plain decimal text rounded to dec decimals (halves away from zero) and right-aligned in
// width characters; nullopt when the integer part does not fit.
std::optional<std::string> fitNumber(std::string_view plain, int width, int dec);
// The same written into out[0, width); false (out unspecified) when it does not fit.
bool fitNumberInto(std::string_view plain, int width, int dec, char* out);
// fitNumberInto of a Currency's raw count of 1/10000 (plainDecimalScaled(raw, 4)), from the
// count itself without the text.
bool fitScaledInto(std::int64_t raw, int width, int dec, char* out);

// A typed date: MM/DD/YYYY, M/D/YY (a two-digit year is 1950-2049) or YYYYMMDD. 0 (the blank
// date's day number) for an empty or blank text; nullopt when the text is not a date.
std::optional<std::int32_t> parseDateText(std::string_view text);

// The general number form of a numeric field for reading as text: no grouping, no trailing
// zeros, "0" for zero; empty for a blank field.
std::string generalNumber(std::string_view bytes);

} // namespace xbase::detail
