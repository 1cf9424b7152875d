/*
 * Checks the text a user typed into a field and, where a rule calls for it, rewrites that text
 * into the form to be stored. Each entry rule strips separators into a local copy or tests the
 * text as typed, and it assigns to the caller's string only once the text has passed, so a refusal
 * can quote what was typed and leaves it unchanged. Empty text passes all four entry rules. The
 * check digit arithmetic is public because it also serves callers that have only the first eight
 * digits.
 */
#include "core/EntryRules.h"

#include <algorithm>

namespace core {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string without(const std::string& text, const std::string& drop)
{
    std::string out;
    for (char c : text)
        if (drop.find(c) == std::string::npos)
            out += c;
    return out;
}

// True for empty text as well, because all_of finds no character to reject; the entry rules rely
// on this to let a blank field through. The predicate is a plain function pointer, so a lambda
// passed here must not capture anything.
bool onlyOf(const std::string& text, bool (*allowed)(char))
{
    return std::all_of(text.begin(), text.end(), allowed);
}

// Dereferences the optional unchecked, so the caller must already know that the text starts with
// eight digits; otherwise the behaviour is undefined.
char routingCheckDigit(const std::string& digits) { return *RoutingCheckDigit(digits); }

} // namespace

// Weights 3, 7, 1 over the first eight digits give the ninth.
std::optional<char> RoutingCheckDigit(std::string_view digits)
{
    if (digits.size() < 8)
        return std::nullopt;
    static const int weights[] = {3, 7, 1, 3, 7, 1, 3, 7};
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = digits[static_cast<std::size_t>(i)];
        if (c < '0' || c > '9')
            return std::nullopt;
        sum += (c - '0') * weights[i];
    }
    // For 12345678 the sum is 3+14+3+12+35+6+21+56 = 150, so 10 - 0 gives 10 and the outer % 10
    // turns it into 0. Without it the result would be the character after '9'.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::optional<std::string> TaxIdEntry(std::string& text, const std::string& caption)
{
    // Text of nothing but dashes and blanks becomes empty here and is then stored as an empty tax
    // id.
    const std::string digits = without(text, "- ");
    if (!onlyOf(digits, isDigit))
        return caption + ": '" + text + "' is not a tax id. Type its digits only.";
    text = digits;
    return std::nullopt;
}

std::optional<std::string> RoutingEntry(std::string& text, const std::string& caption, bool canadian)
{
    if (canadian) {
        // A transit number is tested for its characters only, not its length, and stays exactly as
        // typed.
        if (!onlyOf(text, [](char c) { return isDigit(c) || c == '-' || c == ' '; }))
            return caption + ": '" + text + "' is not a transit number. Type digits and dashes only.";
        return std::nullopt;
    }
    const std::string digits = without(text, " ");
    if (digits.empty()) {
        text.clear();
        return std::nullopt;
    }
    if (!onlyOf(digits, isDigit) || (digits.size() != 8 && digits.size() != 9))
        return caption + ": '" + text + "' is not a routing number. Type its 9 digits (or the first 8).";
    // Nine zeros have to be refused by name: their weighted sum is 0, which gives check digit 0,
    // so the test below would accept them.
    if (digits.find_first_not_of('0') == std::string::npos)
        return caption + ": '" + text + "' is not a routing number.";
    // Runs after the digit and length tests, which routingCheckDigit needs. Eight digits skip this
    // test, having no ninth digit to compare.
    if (digits.size() == 9 && digits[8] != routingCheckDigit(digits))
        return caption + ": the check digit of routing number " + digits + " is wrong. Check the number.";
    text = digits;
    return std::nullopt;
}

std::optional<std::string> MicrEntry(std::string& text, const std::string& caption)
{
    if (!onlyOf(text, [](char c) { return isDigit(c) || c == '-' || c == ' '; }))
        return caption + ": '" + text + "' cannot be printed in the MICR line. Type digits, blanks and dashes only.";
    return std::nullopt;
}

std::optional<std::string> BankAccountEntry(std::string& text, const std::string& caption)
{
    auto allowed = [](char c) {
        return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == ' ';
    };
    if (!onlyOf(text, allowed))
        return caption + ": '" + text + "' is not a bank account number. Type letters, digits and dashes only.";
    return std::nullopt;
}

} // namespace core
