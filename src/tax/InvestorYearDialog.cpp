/*
 * Gives the year-end dialogs for investors their common inputs and holds the investor table while
 * one is open. A derived constructor calls addYearInputs first and FormCreate after it, because
 * FormCreate fills those inputs.
 */
#include "tax/InvestorYearDialog.h"

#include "core/DataMod.h"
#include "ui/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace tax {

TInvestorYearDialog::TInvestorYearDialog(const QString& caption, QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.investors = true}, caption, parent)
{
}

TInvestorYearDialog::~TInvestorYearDialog()
{
    // Covers a dialog destroyed without being closed, so the table is still released.
    if (!formClosed())
        FormClose();
}

void TInvestorYearDialog::addYearInputs(const QStringList& choices)
{
    auto* form = new QFormLayout;
    RptYear = new QLineEdit(this);
    RptYear->setObjectName(QStringLiteral("RptYear"));
    RptYear->setMaxLength(4);
    cbxSelection = new QComboBox(this);
    cbxSelection->setObjectName(QStringLiteral("cbxSelection"));
    cbxSelection->addItems(choices);
    cbxReportType = new QComboBox(this);
    cbxReportType->setObjectName(QStringLiteral("cbxReportType"));
    cbxReportType->addItems({QStringLiteral("Net Income"), QStringLiteral("Gross Income")});
    form->addRow(QStringLiteral("Calendar Year"), RptYear);
    form->addRow(QStringLiteral("Create"), cbxSelection);
    form->addRow(QStringLiteral("Report Type"), cbxReportType);
    body()->addLayout(form);
}

void TInvestorYearDialog::FormCreate()
{
    TData& d = *Data;
    d.SetIndexName(d.tblInvestors, "INV_NUM");
    d.AcquireTable(d.tblInvestors);
    // Set only after the table was acquired, so FormClose never releases one it does not hold.
    acquired_ = true;
    reports::TReportDialog::FormCreate();
    // On 15 March 2025 this gives 20 March 2024, hence 2024; in the last days of December it
    // already gives the current year.
    RptYear->setText(QString::number(base::Date::today().addDays(-360).year()));
    cbxSelection->setCurrentIndex(0);
    cbxReportType->setCurrentIndex(0);
}

void TInvestorYearDialog::FormClose()
{
    reports::TReportDialog::FormClose();
    if (acquired_ && Data) {
        // Cleared before the release, so a failure is not followed by a second attempt.
        acquired_ = false;
        try {
            Data->ReleaseTable(Data->tblInvestors);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
}

bool TInvestorYearDialog::gross() const { return cbxReportType->currentText().startsWith(QLatin1Char('G')); }

} // namespace tax
