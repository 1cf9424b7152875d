#pragma once
// Unapplied funds of an account (UNAPPLI.DBF) and the categories a payment files its broker and
// investor amounts under. No window here: the payment window and the unapplied editor call these.
#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Table;
}

namespace servicing {

// The over/under amount of a payment as an unapplied entry.
struct UnappliedEntry {
    std::string account;
    base::Date date;
    base::Currency amount;  // the payment's OTHER_OWED: negative = money not applied, positive = still owed
    std::string code;       // the payment's PAST_CODE
    std::string desc;       // the payment's COMMENTS
    std::string user;
};

// Appends the entry and posts it; nothing when its amount is 0. Whether a row was written.
bool WriteUnappliedEntry(xbase::Table& unappli, const UnappliedEntry& entry);

// A row being added in the editor without an account belongs to the loan shown.
void TakeLoanAccount(xbase::Table& unappli, std::string_view loanAccount);

// The items a category dialog offers and the one it starts on.
struct CategoryChoice {
    std::vector<std::string> items;
    int preselected = 0;
};

// The amount paid to the broker (OTHER_B), by its code PRIN_OWED: 1 "Commission", 2 "Advance",
// 3 "Other".
CategoryChoice BrokerCategories(int prinOwed);
int BrokerCategoryCode(int chosenIndex);
// The amount paid to the investors (OTHER_I), by its code LATE_OWED: 0 "Regular",
// 1 "Pre-payment Penalty", 2 "Advance".
CategoryChoice InvestorCategories(int lateOwed);
int InvestorCategoryCode(int chosenIndex);
// Where a late fee of a loan paid in advance goes: "Pay to Broker" (first) or "Split Normally".
CategoryChoice LateFeeCategories();

// A payment number as typed: a whole number, blanks around it allowed.
std::optional<int> ReadPaymentNumber(std::string_view text);

} // namespace servicing
