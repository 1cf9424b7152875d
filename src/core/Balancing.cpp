#include "core/Balancing.h"

#include <QLineEdit>

namespace core {

BalanceComparison CompareBalance(base::Currency clearedDeposits, base::Currency clearedChecks, base::Currency bank)
{
    BalanceComparison r;
    r.ours = clearedDeposits - clearedChecks;
    r.bank = bank;
    r.difference = bank - r.ours;
    if (r.difference > base::Currency())
        r.message = "Check For Uncleared Checks or Payments Not Entered !";
    else if (r.difference.isZero())
        r.message = "Congratulations, You are in Balance !";
    else
        r.message = "Check For Uncleared Payments or Checks Not Posted !";
    return r;
}

namespace {

std::optional<base::Currency> TypedAmount(const QLineEdit& edit)
{
    try {
        return base::Currency::parse(edit.text().trimmed().toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

bool AcceptStatementEdit(QLineEdit& edit)
{
    if (edit.isHidden() || TypedAmount(edit))
        return true;
    edit.setFocus();
    return false;
}

std::optional<BalanceComparison> CompareStatementEdit(QLineEdit& edit, base::Currency clearedDeposits,
                                                      base::Currency clearedChecks)
{
    const std::optional<base::Currency> bank = TypedAmount(edit);
    if (!bank) {
        edit.setFocus();
        return std::nullopt;
    }
    return CompareBalance(clearedDeposits, clearedChecks, *bank);
}

} // namespace core
