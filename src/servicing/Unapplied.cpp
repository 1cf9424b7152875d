/*
 * Writes unapplied entries, gives new ones their account, translates between stored category codes
 * and dialog positions, and parses typed payment numbers. The table functions work on a table the
 * caller has already opened.
 */
#include "servicing/Unapplied.h"

#include "xbase/Table.h"

#include <cctype>
#include <charconv>

namespace servicing {

bool WriteUnappliedEntry(xbase::Table& t, const UnappliedEntry& e)
{
    // Checked before the append, so a zero amount leaves no empty row behind.
    if (e.amount.isZero())
        return false;
    t.append();
    t.setString("ACCOUNT", e.account);
    t.setDate("DATE", e.date);
    t.setCurrency("AMOUNT", e.amount);
    t.setString("CODE", e.code);
    t.setString("DESC", e.desc);
    t.setString("USER", e.user);
    t.post();
    return true;
}

void TakeLoanAccount(xbase::Table& t, std::string_view loanAccount)
{
    // Rows that already exist keep their account, even a blank one.
    if (t.state() != xbase::State::Insert)
        return;
    const std::string account = t.asString("ACCOUNT");
    if (account.find_first_not_of(' ') == std::string::npos)
        t.setString("ACCOUNT", std::string(loanAccount));
}

CategoryChoice BrokerCategories(int prinOwed)
{
    CategoryChoice c{{"Commission", "Advance", "Other"}, 0};
    // Codes start at 1 and positions at 0: code 2 preselects position 1, "Advance". A code outside
    // 1 to 3 starts on the first item.
    if (prinOwed >= 1 && prinOwed <= 3)
        c.preselected = prinOwed - 1;
    return c;
}

int BrokerCategoryCode(int chosenIndex)
{
    return chosenIndex + 1;
}

CategoryChoice InvestorCategories(int lateOwed)
{
    CategoryChoice c{{"Regular", "Pre-payment Penalty", "Advance"}, 0};
    if (lateOwed >= 0 && lateOwed <= 2)
        c.preselected = lateOwed;
    return c;
}

int InvestorCategoryCode(int chosenIndex)
{
    return chosenIndex;
}

CategoryChoice LateFeeCategories()
{
    return {{"Pay to Broker", "Split Normally"}, 0};
}

std::optional<int> ReadPaymentNumber(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    // Requiring the parse to reach the end rejects "12a" and "1.5"; a number too large for int
    // fails through ec.
    if (text.empty() || r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    return value;
}

} // namespace servicing
