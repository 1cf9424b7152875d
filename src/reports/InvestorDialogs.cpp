#include "reports/InvestorDialogs.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "ui/Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace reports {

namespace {

DialogInputs DatesOnly() { return DialogInputs{.dateRange = true}; }

base::Date YearEnd(base::Date today) { return base::Date::fromYmd(today.year(), 12, 31); }

// Runs what a dialog's OK asks for: a refusal is shown, and so is any failure on the way.
void Perform(Outcome (*runs)(TData&, const DialogValues&), const DialogValues& v)
{
    try {
        Outcome o;
        {
            ui::BusyCursor busy;
            o = runs(*Data, v);
        }
        if (!o.refusal.empty()) {
            ui::prompt().error(o.refusal);
            return;
        }
        for (const core::ReportRequest& r : o.runs)
            RunReport(r);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

} // namespace

// ---- payment journal

TDlgPmtJournal::TDlgPmtJournal(QWidget* parent) : TReportDialog(DatesOnly(), QStringLiteral("Payment Journal"), parent)
{
    setObjectName(QStringLiteral("DlgPmtJournal"));
    setProperty("qvWindowClass", QStringLiteral("TDlgPmtJournal"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Filter by User"), this));
    cbxUser = new QComboBox(this);
    cbxUser->setObjectName(QStringLiteral("cbxUser"));
    row->addWidget(cbxUser);
    body()->addLayout(row);
    auto* sort = new QGroupBox(this);
    auto* sortLayout = new QVBoxLayout(sort);
    rbSortbyAcct = new QRadioButton(QStringLiteral("Sort by Account"), sort);
    rbSortbyAcct->setObjectName(QStringLiteral("rbSortbyAcct"));
    rbSortbyDepDate = new QRadioButton(QStringLiteral("Sort by Deposit Date"), sort);
    rbSortbyDepDate->setObjectName(QStringLiteral("rbSortbyDepDate"));
    sortLayout->addWidget(rbSortbyAcct);
    sortLayout->addWidget(rbSortbyDepDate);
    rbSortbyAcct->setChecked(true);
    body()->addWidget(sort);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);
    body()->addWidget(ProgressBar);
    FormCreate();
}

void TDlgPmtJournal::FormCreate()
{
    TReportDialog::FormCreate();
    const base::Date today = base::Date::today();
    StartDate->setDate(base::Date::fromYmd(2000, 1, 1));
    EndDate->setDate(YearEnd(today));
    cbxUser->clear();
    cbxUser->addItem(QString::fromLatin1(kAllUsers));
    try {
        TData& d = *Data;
        HeldTable users(d, d.tblUsers);
        for (d.tblUsers.first(); !d.tblUsers.eof(); d.tblUsers.next())
            cbxUser->addItem(ui::toQ(d.tblUsers.asString("NAME")).trimmed());
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    cbxUser->setCurrentIndex(0);
}

DialogValues TDlgPmtJournal::values() const
{
    DialogValues v;
    v.startDate = StartDate->date();
    v.endDate = EndDate->date();
    v.today = base::Date::today();
    v.choices["cbxUser"] = ui::fromQ(cbxUser->currentText());
    v.checks["rbSortbyAcct"] = rbSortbyAcct->isChecked();
    return v;
}

void TDlgPmtJournal::Run() { Perform(&PaymentJournalRuns, values()); }

// ---- investment breakdown

TDlgInveBrkD::TDlgInveBrkD(QWidget* parent)
    : TReportDialog(DatesOnly(), QStringLiteral("Investor Breakdown"), parent)
{
    setObjectName(QStringLiteral("DlgInveBrkD"));
    setProperty("qvWindowClass", QStringLiteral("TDlgInveBrkD"));
    ckbxInclPaidOff = new QCheckBox(QStringLiteral("Include Paid Off Loans"), this);
    ckbxInclPaidOff->setObjectName(QStringLiteral("ckbxInclPaidOff"));
    body()->addWidget(ckbxInclPaidOff);
    pgBar = new QProgressBar(this);
    pgBar->setObjectName(QStringLiteral("pgBar"));
    pgBar->setVisible(false);
    body()->addWidget(pgBar);
    FormCreate();
}

void TDlgInveBrkD::FormCreate()
{
    TReportDialog::FormCreate();
    const base::Date today = base::Date::today();
    StartDate->setDate(base::Date::fromYmd(today.year(), 1, 1));
    EndDate->setDate(YearEnd(today));
}

DialogValues TDlgInveBrkD::values() const
{
    DialogValues v;
    v.startDate = StartDate->date();
    v.endDate = EndDate->date();
    v.today = base::Date::today();
    v.checks["ckbxInclPaidOff"] = ckbxInclPaidOff->isChecked();
    return v;
}

void TDlgInveBrkD::Run() { Perform(&InvestmentBreakdownRuns, values()); }

} // namespace reports
