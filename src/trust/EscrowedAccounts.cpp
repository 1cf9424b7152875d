/*
 * Lets the user pick an account range, and for the statement also a date range, and runs the
 * matching report with them as formulas. Both dialogs acquire their tables in FormCreate, called
 * at the end of the constructor, and give them back in FormClose, which the destructor calls if it
 * has not run yet. The flag acquired_ ties the two together, so that a table is released only
 * after it was acquired, and once.
 */
#include "trust/EscrowedAccounts.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "trust/EscrowReports.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The borrower table on its account index for the range lists, acquired for the dialog's life.
void AcquireBorrowers(TData& d)
{
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    d.AcquireTable(d.tblBorrowers);
}

} // namespace

// ---- Escrowed Accounts ----------------------------------------------------------------------

TfrmEscrowedAccounts::TfrmEscrowedAccounts(QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.accounts = true}, QStringLiteral("Escrowed Accounts"), parent)
{
    setObjectName(QStringLiteral("frmEscrowedAccounts"));
    EndAcct->setToolTip(QStringLiteral("Leave blank for one account"));
    FormCreate();
}

TfrmEscrowedAccounts::~TfrmEscrowedAccounts()
{
    // A virtual call in a destructor reaches this class's own FormClose, so the tables are
    // released here even when the dialog was never closed.
    if (!formClosed())
        FormClose();
}

void TfrmEscrowedAccounts::FormCreate()
{
    // The borrower table has to be ready before the base class sets up the dialog, as the range
    // lists depend on it.
    AcquireBorrowers(*Data);
    acquired_ = true;
    reports::TReportDialog::FormCreate();
}

void TfrmEscrowedAccounts::FormClose()
{
    reports::TReportDialog::FormClose();
    if (!acquired_ || !Data)
        return;
    // Cleared before the release, so that a second call, or a release that throws, does not lead
    // to another attempt.
    acquired_ = false;
    try {
        Data->ReleaseTable(Data->tblBorrowers);
    } catch (const std::exception&) {
    }
}

void TfrmEscrowedAccounts::Run()
{
    try {
        const std::string file = reports::ReportFile("EscrowedAccounts.rpt");
        const auto f = trust::EscrowedAccountsFormulas(Data->CompanyName, startAcct(), endAcct());
        reports::RunReport(reports::Request("Escrowed Accounts Report", file, TfrmMain::DataPath(), "", "", f));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// ---- Escrow Statement -----------------------------------------------------------------------

TfrmEscrowedDetails::TfrmEscrowedDetails(QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.accounts = true}, QStringLiteral("Escrow Statement"), parent)
{
    setObjectName(QStringLiteral("frmEscrowedDetails"));
    EndAcct->setToolTip(QStringLiteral("Leave blank for one account"));
    // The dates are the dialog's own: the statements take the range as it is typed.
    auto* grid = new QGridLayout;
    FromDate = new ui::DatePicker(QStringLiteral("FromDate"), this);
    ToDate = new ui::DatePicker(QStringLiteral("ToDate"), this);
    grid->addWidget(new QLabel(QStringLiteral("From Date"), this), 0, 0);
    grid->addWidget(FromDate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), this), 0, 2);
    grid->addWidget(ToDate, 0, 3);
    body()->addLayout(grid);
    // This comes last because FormCreate writes the default dates into the two pickers, which must
    // exist by then.
    FormCreate();
}

TfrmEscrowedDetails::~TfrmEscrowedDetails()
{
    if (!formClosed())
        FormClose();
}

void TfrmEscrowedDetails::FormCreate()
{
    TData& d = *Data;
    AcquireBorrowers(d);
    d.AcquireTable(d.tblCompany);
    acquired_ = true;
    reports::TReportDialog::FormCreate();
    const auto [from, to] = trust::EscrowStatementYear(base::Date::today());
    FromDate->setDate(from);
    ToDate->setDate(to);
}

void TfrmEscrowedDetails::FormClose()
{
    reports::TReportDialog::FormClose();
    if (!acquired_ || !Data)
        return;
    acquired_ = false;
    // Each table has its own try, so a failure with the company table does not keep the borrower
    // table held.
    for (xbase::Table* t : {&Data->tblCompany, &Data->tblBorrowers}) {
        try {
            Data->ReleaseTable(*t);
        } catch (const std::exception&) {
        }
    }
}

void TfrmEscrowedDetails::Run()
{
    try {
        const std::string file = reports::ReportFile("EscrowedDetails.rpt");
        // The dates are read when the report runs, so changes made after the defaults were set
        // count.
        const auto f = trust::EscrowedDetailsFormulas(trust::ReadEscrowCompany(*Data), startAcct(), endAcct(),
                                                      FromDate->date(), ToDate->date());
        reports::RunReport(reports::Request("Escrow Statement", file, TfrmMain::DataPath(), "", "", f));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
