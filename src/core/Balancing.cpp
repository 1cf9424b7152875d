#include "core/Balancing.h"

#include "base/Format.h"
#include "ui/Text.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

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

QString Money(base::Currency c) { return ui::toQ(base::formatCurrency("$###,###,##0.00", c)); }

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

BalanceAmounts BuildBalanceAmounts(QWidget* parent)
{
    BalanceAmounts a;
    a.MainPanel = new QWidget(parent);
    a.MainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto* grid = new QGridLayout(a.MainPanel);
    auto amount = [&](int row, const char* caption, const char* name) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), a.MainPanel), row, 0);
        auto* l = new QLabel(a.MainPanel);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 1);
        return l;
    };
    a.lblBankBal = amount(0, "Bank's Ending Statement Balance", "lblBankBal");
    a.edtBankBal = new QLineEdit(a.MainPanel);
    a.edtBankBal->setObjectName(QStringLiteral("edtBankBal"));
    a.edtBankBal->hide();
    grid->addWidget(a.edtBankBal, 0, 2);
    a.lblOurBal = amount(1, "Your Cleared Balance", "lblOurBal");
    a.lblDifference = amount(2, "Difference", "lblDifference");
    return a;
}

void BalanceAmounts::show(base::Currency bank, base::Currency ours, base::Currency difference) const
{
    lblBankBal->setText(Money(bank));
    lblOurBal->setText(Money(ours));
    lblDifference->setText(Money(difference));
}

void BalanceAmounts::askStatement(base::Currency ours) const
{
    lblOurBal->setText(Money(ours));
    lblBankBal->hide();
    edtBankBal->setText(QStringLiteral("0.00"));
    edtBankBal->show();
    edtBankBal->setFocus();
}

void BalanceAmounts::showComparison(const BalanceComparison& c) const
{
    edtBankBal->hide();
    lblBankBal->show();
    show(c.bank, c.ours, c.difference);
}

} // namespace core
