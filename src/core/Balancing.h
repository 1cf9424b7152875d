#pragma once
// The balancing comparison of a checkbook against its bank statement, shared by the servicing
// account and the trust accounts.
#include "base/Currency.h"

#include <optional>
#include <string>

class QLineEdit;

namespace core {

struct BalanceComparison {
    base::Currency ours;          // cleared deposits less cleared checks
    base::Currency bank;          // the statement's ending balance
    base::Currency difference;    // bank less ours
    std::string message;          // what the difference calls for
};

BalanceComparison CompareBalance(base::Currency clearedDeposits, base::Currency clearedChecks, base::Currency bank);

// The statement balance edit of a balancing window on leaving it: a hidden edit or an amount is
// accepted; any other text keeps the focus there so the user corrects it.
bool AcceptStatementEdit(QLineEdit& edit);

// The typed statement compared with the cleared figures; nothing (the focus kept in the edit) when
// the text is no amount.
std::optional<BalanceComparison> CompareStatementEdit(QLineEdit& edit, base::Currency clearedDeposits,
                                                      base::Currency clearedChecks);

} // namespace core
