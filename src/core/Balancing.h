#pragma once
// The balancing comparison of a checkbook against its bank statement, shared by the servicing
// account and the trust accounts.
#include "base/Currency.h"

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QWidget;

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

// The amounts panel of a balancing window (MainPanel): the bank's statement balance, shown as a
// label or typed into the edit beside it, the cleared balance and the difference, each amount
// as "$###,###,##0.00".
struct BalanceAmounts {
    QWidget* MainPanel = nullptr;
    QLabel* lblBankBal = nullptr;
    QLineEdit* edtBankBal = nullptr;  // hidden until the statement balance is asked for
    QLabel* lblOurBal = nullptr;
    QLabel* lblDifference = nullptr;

    void show(base::Currency bank, base::Currency ours, base::Currency difference) const;
    // The cleared balance shown and the statement balance asked for: the edit, starting at
    // "0.00", takes the label's place and the focus.
    void askStatement(base::Currency ours) const;
    // The typed statement compared: the label back in the edit's place, the three amounts shown.
    void showComparison(const BalanceComparison& comparison) const;
};

// Builds the panel as a child of parent; the caller places MainPanel in its layout.
BalanceAmounts BuildBalanceAmounts(QWidget* parent);

} // namespace core
