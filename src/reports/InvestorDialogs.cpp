/*
 * Runs the payment journal, investor breakdown, investor payment history and lender statement
 * dialogs. Each dialog's constructor builds its controls and ends with FormCreate, which sets the
 * starting values. On OK, Run takes a snapshot of the controls with values() and gives Perform a
 * function that builds the Outcome; Perform shows a refusal or an error, or starts the reports.
 * The lender statement can first open a modal notepad, which loads the stored message when shown
 * and saves it on closing, before the statements are built.
 */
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace reports {

namespace {

DialogInputs DatesOnly() { return DialogInputs{.dateRange = true}; }

base::Date YearEnd(base::Date today) { return base::Date::fromYmd(today.year(), 12, 31); }

// The steps of a build moving a dialog's progress bar, shown while the build runs.
BuildSteps BarSteps(QProgressBar* bar, ui::Progress& progress)
{
    // The lambdas hold the progress by reference, so these steps must not be used after the
    // ui::Progress they were made with is gone; Perform keeps both in one scope. The text passed
    // to step is ignored here.
    BuildSteps steps;
    steps.begin = [bar, &progress](int count) {
        bar->setVisible(true);
        progress.setMaximum(count);
    };
    steps.step = [&progress](const std::string&) { progress.step(); };
    return steps;
}

// Runs what a dialog's OK asks for: a refusal is shown, and so is any failure on the way.
void Perform(const std::function<Outcome(const BuildSteps&)>& runs, QProgressBar* bar = nullptr,
             BuildSteps steps = {})
{
    ui::Progress progress(bar);
    // The bar may be null, as for the payment history, and then the steps are passed on as they
    // came. Steps that already have a begin are also left as given.
    if (bar && !steps.begin)
        steps = BarSteps(bar, progress);
    try {
        Outcome o;
        {
            // The busy cursor lasts only for the build, so it is gone before a message or a report
            // appears.
            ui::BusyCursor busy;
            o = runs(steps);
        }
        if (bar)
            bar->setVisible(false);
        if (!o.refusal.empty()) {
            ui::prompt().error(o.refusal);
            return;
        }
        for (const core::ReportRequest& r : o.runs)
            RunReport(r);
    } catch (const std::exception& e) {
        // The build may have failed after begin had shown the bar, so it is hidden on this way out
        // too.
        if (bar)
            bar->setVisible(false);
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
    // The period reaches back to a fixed day and forward to the end of the current year: opened on
    // 17 May 2024 it is 2000-01-01 to 2024-12-31.
    StartDate->setDate(base::Date::fromYmd(2000, 1, 1));
    EndDate->setDate(YearEnd(today));
    cbxUser->clear();
    // Added before the table is read, so the list has its first entry, and index 0 can be
    // selected, even if the reading fails.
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
    // The keys are the control names, and the user is passed as the text shown, so the first entry
    // arrives as kAllUsers.
    v.choices["cbxUser"] = ui::fromQ(cbxUser->currentText());
    // One flag is enough for two buttons: in the same group box one excludes the other, so false
    // means the deposit date.
    v.checks["rbSortbyAcct"] = rbSortbyAcct->isChecked();
    return v;
}

void TDlgPmtJournal::Run()
{
    const DialogValues v = values();
    Perform([&](const BuildSteps& steps) { return PaymentJournalRuns(*Data, v, steps); }, ProgressBar);
}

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
    // Set after the base's FormCreate so that these dates stand. On a day in 2024 the range is 1
    // January to 31 December 2024.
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

void TDlgInveBrkD::Run()
{
    const DialogValues v = values();
    Perform([&](const BuildSteps& steps) { return InvestmentBreakdownRuns(*Data, v, steps); }, pgBar);
}

// ---- investor payment history

namespace {

// The first item added to an empty combo box becomes current, so the box does not start blank. The
// parent widget owns the label and the box; the layouts only place them.
QComboBox* LabelledCombo(QWidget* parent, QVBoxLayout* body, const char* name, const char* caption,
                         const QStringList& items)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromLatin1(caption), parent));
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    row->addWidget(box);
    body->addLayout(row);
    return box;
}

QCheckBox* Check(QWidget* parent, QVBoxLayout* body, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    body->addWidget(box);
    return box;
}

} // namespace

TDlgInvPmtHis::TDlgInvPmtHis(QWidget* parent)
    : TReportDialog(DialogInputs{.accounts = true, .investors = true, .dateRange = true},
                    QStringLiteral("Investor Payment History"), parent)
{
    setObjectName(QStringLiteral("DlgInvPmtHis"));
    setProperty("qvWindowClass", QStringLiteral("TDlgInvPmtHis"));
    cbx1099 = LabelledCombo(this, body(), "cbx1099", "Show 1099 Totals",
                            {QStringLiteral("None"), QStringLiteral("Gross"), QStringLiteral("Net")});
    cbxSubTotal = LabelledCombo(this, body(), "cbxSubTotal", "Subtotal By",
                                {QStringLiteral("None"), QStringLiteral("Check #"), QStringLiteral("Loan #")});
    ckbxExcludeZero = Check(this, body(), "ckbxExcludeZero", "Exclude Investor with $0 Balance");
    ckbxInclBorrName = Check(this, body(), "ckbxInclBorrName", "Include Borrower Name");
    ckbxInclBroker = Check(this, body(), "ckbxInclBroker", "Include Broker and Other Fees");
    // Connected after the items were added, so filling the box does not call the handler before
    // the dialog is complete.
    connect(cbxSubTotal, &QComboBox::currentIndexChanged, this, [this] { cbxSubTotalChange(); });
    FormCreate();
}

void TDlgInvPmtHis::FormCreate()
{
    TReportDialog::FormCreate();
    cbx1099->setCurrentIndex(0);
    cbxSubTotal->setCurrentIndex(0);
    // On a new dialog the index is already 0, so setCurrentIndex emits nothing and the handler has
    // to be called directly.
    cbxSubTotalChange();
}

void TDlgInvPmtHis::cbxSubTotalChange()
{
    const bool byLoan = cbxSubTotal->currentText() == QStringLiteral("Loan #");
    // Unless subtotals go by loan, the account range is reset to an empty start and kOpenEnd, and
    // locked. Choosing "Loan #" again unlocks the boxes with those values still in them.
    if (!byLoan) {
        StartAcct->setCurrentText(QString());
        EndAcct->setCurrentText(QString::fromLatin1(kOpenEnd));
    }
    StartAcct->setEnabled(byLoan);
    EndAcct->setEnabled(byLoan);
}

DialogValues TDlgInvPmtHis::values() const
{
    DialogValues v;
    v.startAcct = startAcct();
    v.endAcct = endAcct();
    v.startInv = startInv();
    v.endInv = endInv();
    v.startDate = StartDate->date();
    v.endDate = EndDate->date();
    v.today = base::Date::today();
    v.companyName = Data->CompanyName;
    v.choices["cbx1099"] = ui::fromQ(cbx1099->currentText());
    v.choices["cbxSubTotal"] = ui::fromQ(cbxSubTotal->currentText());
    v.checks["ckbxExcludeZero"] = ckbxExcludeZero->isChecked();
    v.checks["ckbxInclBorrName"] = ckbxInclBorrName->isChecked();
    v.checks["ckbxInclBroker"] = ckbxInclBroker->isChecked();
    return v;
}

void TDlgInvPmtHis::Run()
{
    const DialogValues v = values();
    // No bar is passed and the steps stay unnamed, because InvestorHistoryRuns takes none; only
    // the busy cursor shows that it is working.
    Perform([&](const BuildSteps&) { return InvestorHistoryRuns(*Data, v); });
}

// ---- lender statement

namespace {

// More than a title: FormShow compares the window's caption with it, and only a match makes the
// notepad load and save the statement message.
inline constexpr const char* kNotepadCaption = "Investor Statement Notepad";

} // namespace

TDlgInveStmt::TDlgInveStmt(QWidget* parent)
    : TReportDialog(DialogInputs{.investors = true, .dateRange = true}, QStringLiteral("Lender Statement"), parent)
{
    setObjectName(QStringLiteral("DlgInveStmt"));
    setProperty("qvWindowClass", QStringLiteral("TDlgInveStmt"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Statement Date"), this));
    StatementDate = new ui::DatePicker(this);
    StatementDate->setObjectName(QStringLiteral("StatementDate"));
    dateRow->addWidget(StatementDate);
    body()->addLayout(dateRow);
    auto* kind = new QGroupBox(this);
    auto* kindLayout = new QHBoxLayout(kind);
    rbGross = new QRadioButton(QStringLiteral("Gross"), kind);
    rbGross->setObjectName(QStringLiteral("rbGross"));
    rbNet = new QRadioButton(QStringLiteral("Net"), kind);
    rbNet->setObjectName(QStringLiteral("rbNet"));
    kindLayout->addWidget(rbGross);
    kindLayout->addWidget(rbNet);
    rbGross->setChecked(true);
    body()->addWidget(kind);
    ckbxIncludeChart = Check(this, body(), "ckbxIncludeChart", "Include Chart");
    chkMessage = Check(this, body(), "chkMessage", "Include Message");
    ckbxIncludeNonPerforming = Check(this, body(), "ckbxIncludeNonPerforming", "Include Non-performing");
    txt_cInv = new QLabel(this);
    txt_cInv->setObjectName(QStringLiteral("txt_cInv"));
    body()->addWidget(txt_cInv);
    pgBar = new QProgressBar(this);
    pgBar->setObjectName(QStringLiteral("pgBar"));
    pgBar->setVisible(false);
    body()->addWidget(pgBar);
    FormCreate();
}

void TDlgInveStmt::FormCreate()
{
    TReportDialog::FormCreate();
    const base::Date today = base::Date::today();
    StartDate->setDate(base::Date::fromYmd(today.year(), 1, 1));
    EndDate->setDate(today);
    StatementDate->setDate(today);
}

DialogValues TDlgInveStmt::values() const
{
    DialogValues v;
    v.startInv = startInv();
    v.endInv = endInv();
    v.startDate = StartDate->date();
    v.endDate = EndDate->date();
    v.asOfDate = StatementDate->date();
    v.today = base::Date::today();
    v.checks["rbNet"] = rbNet->isChecked();
    v.checks["ckbxIncludeChart"] = ckbxIncludeChart->isChecked();
    v.checks["chkMessage"] = chkMessage->isChecked();
    v.checks["ckbxIncludeNonPerforming"] = ckbxIncludeNonPerforming->isChecked();
    return v;
}

void TDlgInveStmt::Run()
{
    // The notepad is modal and saves on closing, so the message is dealt with before the
    // statements are built. The caption has to be set before showModal, because FormShow reads it
    // when the window appears.
    if (chkMessage->isChecked()) {
        TfrmInveStmtNote note(this);
        note.setWindowTitle(QString::fromLatin1(kNotepadCaption));
        note.showModal();
    }
    const DialogValues v = values();
    Perform(
        [&](const BuildSteps& steps) {
            // Begin and step are replaced in a copy of the steps, so that each investor's number
            // is also shown as the build reaches it. The lambdas refer to this local progress, so
            // shown is good only until this function returns.
            ui::Progress progress(pgBar);
            BuildSteps shown = steps;
            shown.begin = [&](int count) {
                pgBar->setVisible(true);
                progress.setMaximum(count);
            };
            shown.step = [&](const std::string& investor) {
                progress.step();
                if (frmMain)
                    frmMain->SetPanelText(0, "Investor# " + investor);
                txt_cInv->setText(ui::toQ(investor));
            };
            return LenderStatementRuns(*Data, v, shown);
        },
        pgBar);
}

// ---- the statement notepad

TfrmInveStmtNote::TfrmInveStmtNote(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmInveStmtNote"));
    setProperty("qvWindowClass", QStringLiteral("TfrmInveStmtNote"));
    auto* layout = new QVBoxLayout(this);
    MemoField = new QPlainTextEdit(this);
    MemoField->setObjectName(QStringLiteral("MemoField"));
    MemoField->setToolTip(QStringLiteral("Add comments that will show on ALL statements"));
    layout->addWidget(MemoField);
    OkBtn = new QPushButton(QStringLiteral("Close"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    layout->addWidget(OkBtn);
    setButtonResult(OkBtn, ui::mrOk);
    setCancelButton(OkBtn);
    FormCreate();
}

// A destructor must not let an exception out, as that would end the program, so one from FormClose
// is dropped. MemoField can still be read here: Qt deletes child widgets later, in the base
// destructor.
TfrmInveStmtNote::~TfrmInveStmtNote()
{
    if (!closed_) {
        try {
            FormClose();
        } catch (const std::exception&) {
        }
    }
}

void TfrmInveStmtNote::FormCreate()
{
    try {
        Data->SetIndexName(Data->tblNotes, "ACCOUNT");
        Data->AcquireTable(Data->tblNotes);
        acquired_ = true;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmInveStmtNote::FormShow()
{
    keyed_ = windowTitle() == QString::fromLatin1(kNotepadCaption);
    if (!keyed_)
        return;
    MemoField->clear();
    try {
        shown_ = ReadStatementNote(*Data);
    } catch (const std::exception& e) {
        // After a failed read the box and shown_ are both empty. Closing without typing then finds
        // them equal, and the stored message is not overwritten with nothing.
        shown_.clear();
        ui::prompt().error(e.what());
    }
    MemoField->setPlainText(ui::toQ(shown_));
}

void TfrmInveStmtNote::SaveMemo()
{
    // keyed_ is set only when FormShow has found the caption, so a notepad with another title
    // saves nothing. A read-only user's typing is dropped without a message.
    if (!keyed_ || Data->ReadOnlyUser)
        return;
    const std::string text = ui::fromQ(MemoField->toPlainText());
    if (text == shown_)
        return;
    try {
        if (SaveStatementNote(*Data, text))
            shown_ = text;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmInveStmtNote::FormClose()
{
    // Set first, so that done and the destructor do not close a second time even if something
    // below raises. SaveMemo shows its own errors, so a failed save does not keep the table from
    // being released.
    closed_ = true;
    SaveMemo();
    if (acquired_) {
        acquired_ = false;
        Data->ReleaseTable(Data->tblNotes);
    }
}

void TfrmInveStmtNote::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    FormShow();
}

void TfrmInveStmtNote::done(int r)
{
    // The closing work comes before the base ends the window and does not depend on r, so no
    // result code skips SaveMemo.
    if (!closed_)
        FormClose();
    ui::ModalWindow::done(r);
}

} // namespace reports
