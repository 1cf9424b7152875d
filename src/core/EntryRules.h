#pragma once
// What a typed field must hold for the work that later reads it (the company tax id in the ACH
// file, a routing number in the MICR line and the ACH file, a MICR bank code on the check face).
// Each rule may put the text into its stored form and gives the refusal, which names the field,
// of a text that work could not use; nullopt when the text is taken.
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Digits only: dashes and blanks are taken out ("94-1234567" is stored as "941234567").
std::optional<std::string> TaxIdEntry(std::string& text, const std::string& caption);
// A US routing number (Canadian features off): 8 digits, or 9 whose last is the check digit;
// blanks are taken out. With Canadian features on, a transit number keeps its dashes (digits,
// dashes and blanks).
// The ninth digit of a US routing number from its first eight; none when fewer than eight digits
// lead the text. The one rule the entry checks and the ACH files use.
std::optional<char> RoutingCheckDigit(std::string_view digits);

std::optional<std::string> RoutingEntry(std::string& text, const std::string& caption, bool canadian);
// What the MICR line can print: digits, blanks and the dash.
std::optional<std::string> MicrEntry(std::string& text, const std::string& caption);
// A bank account number of an ACH entry: letters, digits, blanks and dashes.
std::optional<std::string> BankAccountEntry(std::string& text, const std::string& caption);

} // namespace core
