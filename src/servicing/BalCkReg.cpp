/*
 * Balances a servicing account against a bank statement, marks deposits and checks as cleared, and
 * collects the choices for a printed deposit slip. The balancing window has two modes. In the
 * first it totals the cleared entries, asks for the bank's figure, and shows and prints the
 * comparison. In marking mode it puts one table in a grid, where rows are marked one at a time or
 * all together and can be narrowed by a filter. Marking acquires both tables and changes their
 * filters and indexes, so it has to be left through the closing path that posts, restores and
 * releases them. The deposit slip dialog is separate and hands its dates, order and user to the
 * report runner.
 */
#include "servicing/BalCkReg.h"

#include "core/Balancing.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/MainCommands.h"
#include "core/ReportRunner.h"
#include "records/PrimePlus.h"
#include "servicing/DailyCash.h"
#include "ui/DatePicker.h"
#include "ui/DbGrid.h"
#include "ui/Dataset.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Builds a push button with an object name, a caption and an optional tooltip. The parent owns the
// button, so callers keep plain pointers.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Qt makes push buttons in a dialog auto-default, which lets Enter press whichever has the
    // focus. With that off, Enter is left to the button a dialog names through setDefaultButton.
    b->setAutoDefault(false);
    if (hint)
        b->setToolTip(QString::fromLatin1(hint));
    return b;
}

// Shares the window width equally among the grid's columns, keeping 60 pixels back and giving no
// column less than 40. With five columns, a width of 860 gives (860 - 60) / 5 = 160 each, while a
// width of 200 gives 28, which is raised to 40.
void SetColumnWidths(ui::DbGrid* grid, int width)
{
    const int n = static_cast<int>(grid->datasetModel()->columns().size());
    // A grid without columns would make the division below divide by zero.
    if (n == 0)
        return;
    const int w = std::max(40, (width - 60) / n);
    for (int i = 0; i < n; ++i)
        grid->setColumnWidth(i, w);
}

// The Cleared column holds "X" or nothing, the mark the payment window's Cleared box shows; a
// lower-case x is taken as "X", any other text refused.
ui::GridColumn ClearedColumn(const char* markWhat)
{
    ui::GridColumn c{"CLEARED", "Cleared"};
    const std::string message = std::string("Enter X for Cleared ") + markWhat;
    // The message is captured by value because the function outlives this call. Returning false
    // refuses the typed text and leaves the field as it was.
    c.store = [message](ui::Dataset& ds, int field, const std::string& typed) {
        // Only blanks at the two ends are dropped, so " x " becomes "x" and then "X", while "x x"
        // is refused. Text made only of blanks ends up empty and removes the mark.
        std::string t = typed;
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        while (!t.empty() && t.front() == ' ')
            t.erase(t.begin());
        if (t == "x")
            t = "X";
        if (!t.empty() && t != "X") {
            ui::prompt().warning(message);
            return false;
        }
        ds.setString(field, t);
        return true;
    };
    return c;
}

} // namespace

// ---- sort dialog

TdlgSortOption::TdlgSortOption(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("dlgSortOption"));
    setWindowTitle(QStringLiteral("Sort Option Dialog"));
    auto* box = new QVBoxLayout(this);
    auto* g = new QGroupBox(QStringLiteral(" Sort By "), this);
    auto* gl = new QVBoxLayout(g);
    rbCheckNumber = new QRadioButton(QStringLiteral("Check Number"), g);
    rbCheckNumber->setObjectName(QStringLiteral("rbCheckNumber"));
    rbCheckDate = new QRadioButton(QStringLiteral("Check Date"), g);
    rbCheckDate->setObjectName(QStringLiteral("rbCheckDate"));
    gl->addWidget(rbCheckNumber);
    gl->addWidget(rbCheckDate);
    // One button is checked from the start, so the caller can read the order from rbCheckDate
    // alone.
    rbCheckNumber->setChecked(true);
    box->addWidget(g);
    OKBtn = Button(this, "OKBtn", "OK");
    box->addWidget(OKBtn);
    setDefaultButton(OKBtn);
    setButtonResult(OKBtn, ui::mrOk);
}

// ---- balancing window

TfrmBalCkReg::TfrmBalCkReg(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmBalCkReg"));
    setWindowTitle(QStringLiteral("Balance Servicing Account"));
    auto* box = new QVBoxLayout(this);

    // The amounts part is built by a shared helper. The pointers copied below refer to the same
    // widgets, so changes made through amounts_ and through these members act on one panel.
    amounts_ = core::BuildBalanceAmounts(this);
    MainPanel = amounts_.MainPanel;
    lblBankBal = amounts_.lblBankBal;
    edtBankBal = amounts_.edtBankBal;
    lblOurBal = amounts_.lblOurBal;
    lblDifference = amounts_.lblDifference;
    box->addWidget(MainPanel);

    dbgDeposits = new ui::DbGrid(QStringLiteral("dbgDeposits"), this);
    // Cleared is the one column with its own store function, so marks typed here pass the X check
    // before they reach the record.
    dbgDeposits->setColumns({ClearedColumn("Deposits"),
                             {"DEP_DATE", "Deposit Date", 0, true},
                             {"BORR_LNAME", "From", 0, true},
                             {"AMT_REC", "Amount", 0, true}});
    // Both grids and the two panels below start hidden. MarkEntries shows the grid that matches
    // the chosen table, and QuitBtnClick hides everything again.
    dbgDeposits->hide();
    box->addWidget(dbgDeposits);
    dbgChecks = new ui::DbGrid(QStringLiteral("dbgChecks"), this);
    dbgChecks->setColumns({ClearedColumn("Checks"),
                           {"CHK_NUM", "Check #", 0, true},
                           {"CHK_DATE", "Check Date", 0, true},
                           {"TOTAL_CHK", "Check Amount", 0, true},
                           {"DIRECT_DEP", "Direct Deposit", 0, true}});
    dbgChecks->hide();
    box->addWidget(dbgChecks);

    FilterPanel = new QWidget(this);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    auto* fl = new QHBoxLayout(FilterPanel);
    fl->addWidget(new QLabel(QStringLiteral("Filter By:"), FilterPanel));
    fl->addWidget(new QLabel(QStringLiteral("Check#"), FilterPanel));
    edtChkNum = new QLineEdit(FilterPanel);
    edtChkNum->setObjectName(QStringLiteral("edtChkNum"));
    fl->addWidget(edtChkNum);
    fl->addWidget(new QLabel(QStringLiteral("Date"), FilterPanel));
    dtpDate = new ui::DatePicker(QStringLiteral("dtpDate"), FilterPanel);
    fl->addWidget(dtpDate);
    fl->addWidget(new QLabel(QStringLiteral("Amount"), FilterPanel));
    edtAmount = new QLineEdit(FilterPanel);
    edtAmount->setObjectName(QStringLiteral("edtAmount"));
    fl->addWidget(edtAmount);
    btnClearFltr = Button(FilterPanel, "btnClearFltr", "&Reset");
    btnOkFilter = Button(FilterPanel, "btnOkFilter", "Find");
    fl->addWidget(btnClearFltr);
    fl->addWidget(btnOkFilter);
    FilterPanel->hide();
    box->addWidget(FilterPanel);

    MarkPanel = new QWidget(this);
    MarkPanel->setObjectName(QStringLiteral("MarkPanel"));
    auto* ml = new QHBoxLayout(MarkPanel);
    MarkAllBtn = Button(MarkPanel, "MarkAllBtn", "&All");
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), MarkPanel);
    DBNavigator1->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next,
                                     ui::NavButton::Last});
    ContinueBtn = Button(MarkPanel, "ContinueBtn", "Continue");
    ml->addWidget(MarkAllBtn);
    ml->addWidget(DBNavigator1);
    ml->addStretch();
    ml->addWidget(ContinueBtn);
    MarkPanel->hide();
    box->addWidget(MarkPanel);

    auto* row = new QHBoxLayout;
    BalanceBtn = Button(this, "BalanceBtn", "&Balance", "Compare Cleared Balance To Bank Balance");
    MarkDepBtn = Button(this, "MarkDepBtn", "Mark &Deposit");
    MarkChkBtn = Button(this, "MarkChkBtn", "Mark Chec&k");
    CalcBtn = Button(this, "CalcBtn", "&Calculate");
    // Calculate stays hidden until Balance has produced totals to compare with, and is hidden
    // again once a comparison succeeds.
    CalcBtn->hide();
    PrintBtn = Button(this, "PrintBtn", "&Print", "Print Balance");
    QuitBtn = Button(this, "QuitBtn", "&Close", "Close This Window");
    for (QPushButton* b : {BalanceBtn, MarkDepBtn, MarkChkBtn, CalcBtn, PrintBtn, QuitBtn})
        row->addWidget(b);
    box->addLayout(row);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    box->addWidget(lblMessage);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    box->addWidget(ProgressBar1);

    connect(BalanceBtn, &QPushButton::clicked, this, [this] { BalanceBtnClick(); });
    connect(CalcBtn, &QPushButton::clicked, this, [this] { CalcBtnClick(); });
    connect(edtBankBal, &QLineEdit::editingFinished, this, [this] { edtBankBalExit(); });
    connect(MarkDepBtn, &QPushButton::clicked, this, [this] { MarkEntries(false); });
    connect(MarkChkBtn, &QPushButton::clicked, this, [this] { MarkEntries(true); });
    connect(MarkAllBtn, &QPushButton::clicked, this, [this] { MarkAllBtnClick(); });
    connect(QuitBtn, &QPushButton::clicked, this, [this] { QuitBtnClick(); });
    // Continue shares the handler of Close. It is only visible while marking, when that handler
    // returns to the main panel and leaves the window open.
    connect(ContinueBtn, &QPushButton::clicked, this, [this] { QuitBtnClick(); });
    connect(btnClearFltr, &QPushButton::clicked, this, [this] { btnClearFltrClick(); });
    connect(btnOkFilter, &QPushButton::clicked, this, [this] { btnOkFilterClick(); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    // Has to come last, since it writes to the amount labels and the filter fields created above.
    FormCreate();
}

// Covers a window destroyed without going through done(). FormClose does its work once, so
// reaching it by both ways is harmless.
TfrmBalCkReg::~TfrmBalCkReg() { FormClose(); }

// Starts with zero for all amounts. Until Balance and Calculate have been used, these zeros are
// also what PrintReport passes on.
void TfrmBalCkReg::FormCreate()
{
    ClearedDeposits = ClearedChecks = BankBalance = OurBalance = Difference = base::Currency();
    amounts_.show(BankBalance, OurBalance, Difference);
    btnClearFltrClick();
}

// Switches the main row together. CalcBtn is left out because it appears when the others are
// hidden, and marking mode shows QuitBtn again by itself after hiding the row.
void TfrmBalCkReg::showMainButtons(bool on)
{
    for (QPushButton* b : {BalanceBtn, MarkDepBtn, MarkChkBtn, QuitBtn, PrintBtn})
        b->setVisible(on);
}

void TfrmBalCkReg::resizeEvent(QResizeEvent* e)
{
    ui::ModalWindow::resizeEvent(e);
    SetColumnWidths(dbgDeposits, e->size().width());
    SetColumnWidths(dbgChecks, e->size().width());
}

// First half of balancing: totals the cleared entries, then swaps the main buttons for Calculate
// and asks for the statement balance. The second half is CalcBtnClick.
void TfrmBalCkReg::BalanceBtnClick()
{
    // Collected in a local first, so a failure part way leaves the amounts of the previous balance
    // untouched.
    servicing::ClearedTotals t;
    try {
        // Lives inside the try block, so the busy cursor is gone before an error message is shown.
        ui::BusyCursor busy;
        t = servicing::ClearedTotalsOf(*Data, [this](const char* text) {
            lblMessage->setText(QString::fromLatin1(text));
            // The totals are computed on the interface thread. Without this the label would not
            // repaint until the work was over.
            ui::processEvents();
        });
    } catch (const std::exception& e) {
        lblMessage->clear();
        ui::prompt().error(e.what());
        return;
    }
    ClearedDeposits = t.deposits;
    ClearedChecks = t.checks;
    OurBalance = t.balance();
    // Close is hidden along with the rest, leaving Calculate as the way on from here.
    showMainButtons(false);
    CalcBtn->show();
    amounts_.askStatement(OurBalance);
}

bool TfrmBalCkReg::edtBankBalExit()
{
    return core::AcceptStatementEdit(*edtBankBal);
}

// Second half of balancing: compares the entered statement balance with the cleared totals kept by
// BalanceBtnClick. Without a comparison the amounts stay as they are and Calculate remains visible
// for another try.
void TfrmBalCkReg::CalcBtnClick()
{
    const std::optional<core::BalanceComparison> cmp = core::CompareStatementEdit(*edtBankBal, ClearedDeposits, ClearedChecks);
    if (!cmp)
        return;
    BankBalance = cmp->bank;
    OurBalance = cmp->ours;
    Difference = cmp->difference;
    amounts_.showComparison(*cmp);
    ui::prompt().information(cmp->message);
    CalcBtn->hide();
    showMainButtons(true);
}

// Asks for the check order and returns the index tag for it. The dialog's result is not consulted,
// so however it is closed the radio button checked at that moment counts, which is Check Number if
// nothing was touched.
std::string TfrmBalCkReg::pSortBy()
{
    TdlgSortOption dialog(this);
    core::ShowModalWindow(dialog);
    return servicing::CheckMarkingTag(dialog.rbCheckDate->isChecked());
}

// Enters marking mode for checks (true) or deposits (false). It acquires the tables, sets index
// and filter, swaps the panels and then connects the matching grid and navigator. QuitBtnClick
// undoes all of this.
void TfrmBalCkReg::MarkEntries(bool checks)
{
    // A second entry would acquire the tables again, while QuitBtnClick releases them once.
    if (Marking)
        return;
    xbase::Table& serv = Data->tblServFile;
    xbase::Table& hist = Data->tblChkHist;
    // Both tables are taken whichever one is marked, and QuitBtnClick releases both as well.
    Data->AcquireTable(serv);
    Data->AcquireTable(hist);
    // Set before the index and filter calls, which may throw. From here on Close means leaving
    // marking mode, so the tables just acquired do get released.
    Marking = true;
    // Chooses the table for markedTable(), and with it what Mark All and Find work on.
    MarkingChecks = checks;
    try {
        Data->SetIndexName(serv, "dep_date");
        Data->SetIndexName(hist, "chk_num");
        serv.setFilter("");
        hist.setFilter(servicing::kCheckBaseFilter);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    MainPanel->hide();
    showMainButtons(false);
    // showMainButtons(false) has just hidden Close together with the others, but marking mode
    // needs it as a way back.
    QuitBtn->show();
    QuitBtn->setToolTip(QStringLiteral("Back To Main Panel"));
    MarkPanel->show();
    FilterPanel->show();
    // Empties fields left from an earlier search, so they agree with the filters just set.
    btnClearFltrClick();
    if (checks) {
        // Asked before the grid is connected, so the rows first appear in the chosen order. It
        // replaces the chk_num index set above.
        const std::string tag = pSortBy();
        try {
            Data->SetIndexName(hist, tag);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
        dbgChecks->setDataSource(&Data->srcChkHist);
        DBNavigator1->setDataSource(&Data->srcChkHist);
        dbgChecks->show();
        lblMessage->setText(QStringLiteral("Enter X for Cleared Checks"));
        // Starts at the end of the chosen order, for example at the latest date when sorted by
        // check date. Deposits likewise open on their last row by dep_date.
        hist.last();
    } else {
        dbgDeposits->setDataSource(&Data->srcServFile);
        DBNavigator1->setDataSource(&Data->srcServFile);
        dbgDeposits->show();
        lblMessage->setText(QStringLiteral("Enter X for Cleared Deposits"));
        serv.last();
    }
    SetColumnWidths(dbgDeposits, width());
    SetColumnWidths(dbgChecks, width());
}

// Meaningful only while Marking is true, because MarkingChecks keeps its last value after marking
// ends.
xbase::Table& TfrmBalCkReg::markedTable() const
{
    return MarkingChecks ? Data->tblChkHist : Data->tblServFile;
}

// Finishes a pending edit before the rows are filtered or changed in bulk. The grid's text goes
// into the record first, then the record is posted. False means the edit was not accepted, and the
// caller must stop with the row still current.
bool TfrmBalCkReg::settleMarking()
{
    xbase::Table& t = markedTable();
    if (!(MarkingChecks ? Data->srcChkHist : Data->srcServFile).updateRecord())
        return false;
    // Posting belongs to a record being edited or inserted; a table that is just browsing has
    // nothing to write.
    if (t.state() != xbase::State::Browse)
        t.post();
    return true;
}

void TfrmBalCkReg::MarkAllBtnClick()
{
    if (!Marking)
        return;
    if (ui::prompt().okCancel("Mark All Entries as Cleared?") != ui::Answer::Ok)
        return;
    xbase::Table& t = markedTable();
    try {
        // Comes before the rows are counted and marked, so a half-typed entry is either saved or
        // stops the run.
        if (!settleMarking())
            return;
        ui::Progress progress(ProgressBar1, records::CountPresentedRows(t));
        // Keeps the grid and navigator from following each row during the run. Its scope ends with
        // the try block, so they are live again before the closing message.
        ui::ControlsDisabled quiet(t);
        servicing::MarkAllCleared(t, [&progress] { progress.step(); });
        progress.setPosition(0);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    ui::prompt().information("All Entries Are Marked!");
}

// Builds a filter from the three fields and applies it to the table being marked. When no filter
// can be made of the entries, the user is warned and the current filter stays.
void TfrmBalCkReg::btnOkFilterClick()
{
    if (!Marking)
        return;
    const std::optional<std::string> filter = servicing::MarkingFilter(
        MarkingChecks, ui::fromQ(edtChkNum->text()), dtpDate->date(), ui::fromQ(edtAmount->text()));
    if (!filter) {
        ui::prompt().warning("Please enter a valid number!");
        return;
    }
    xbase::Table& t = markedTable();
    try {
        // Must precede setFilter, since changing the filter may move away from the row that is
        // still being edited.
        if (!settleMarking())
            return;
        t.setFilter(*filter);
        t.first();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// Resets only the entry fields. The table keeps its present filter until Find is used or marking
// ends. The date picker is given the agreed blank date, which stands for no date entered.
void TfrmBalCkReg::btnClearFltrClick()
{
    edtChkNum->clear();
    edtAmount->clear();
    dtpDate->setDate(servicing::FilterBlankDate());
}

// Serves two purposes. Outside marking mode it closes the window; inside it saves the pending
// edit, returns to the main panel and gives the tables back.
void TfrmBalCkReg::QuitBtnClick()
{
    if (!Marking) {
        setModalResult(ui::mrCancel);
        return;
    }
    xbase::Table& serv = Data->tblServFile;
    xbase::Table& hist = Data->tblChkHist;
    try {
        // Edits are written while the grids are still connected. If this fails, the error is shown
        // and the rest still runs, so the tables are not left acquired.
        Data->srcServFile.updateRecord();
        Data->srcChkHist.updateRecord();
        for (xbase::Table* t : {&serv, &hist})
            if (t->isOpen() && t->state() != xbase::State::Browse)
                t->post();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    dbgDeposits->hide();
    dbgChecks->hide();
    // The grids and the navigator are disconnected before filters and indexes change, so they do
    // not follow those changes.
    dbgDeposits->setDataSource(nullptr);
    dbgChecks->setDataSource(nullptr);
    DBNavigator1->setDataSource(nullptr);
    FilterPanel->hide();
    MarkPanel->hide();
    MainPanel->show();
    showMainButtons(true);
    btnClearFltrClick();
    lblMessage->clear();
    QuitBtn->setToolTip(QStringLiteral("Close This Window"));
    // A filter that cannot be cleared is passed over silently, because the release below has to
    // happen in any case.
    try {
        serv.setFilter("");
        hist.setFilter("");
    } catch (const std::exception&) {
    }
    Data->ReleaseTable(serv);
    Data->ReleaseTable(hist);
    Marking = false;
    try {
        // Other code finds the tables on their ACCOUNT and INV_NUM order again. A table may no
        // longer be open after the release, hence the check on each.
        if (serv.isOpen())
            Data->SetIndexName(serv, "ACCOUNT");
        if (hist.isOpen())
            Data->SetIndexName(hist, "INV_NUM");
    } catch (const std::exception&) {
    }
}

// Leaves marking mode if the window closes in the middle of it. The flag makes it run once,
// although both done() and the destructor call it.
void TfrmBalCkReg::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    if (Marking)
        QuitBtnClick();
}

void TfrmBalCkReg::done(int r)
{
    // The base class goes first, and the clean-up follows only if a modal result is set
    // afterwards. Otherwise marking carries on undisturbed.
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

void TfrmBalCkReg::btnPrintClick() { PrintReport(); }

// Prints the amounts held in the window's fields and calculates nothing itself, so the report
// shows the last balance made. Without a report window it does nothing.
void TfrmBalCkReg::PrintReport()
{
    if (!frmCRpt)
        return;
    const servicing::ReportFormulas f =
        servicing::BalanceFormulas(Data->CompanyName, ClearedDeposits, ClearedChecks, OurBalance, BankBalance);
    frmCRpt->ExecuteReport("Payment Journal", "", core::ChooseReportFile("QV_BkBal.Rpt", "QX_BkBal.Rpt"), ".", "",
                           -1, "", {}, f.names, f.values, {}, {}, {}, {}, 1);
}

// ---- deposit slip

TDlgDepoSlip::TDlgDepoSlip(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("DlgDepoSlip"));
    setWindowTitle(QStringLiteral("Deposit Slip"));
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    FromDate = new ui::DatePicker(QStringLiteral("FromDate"), this);
    ToDate = new ui::DatePicker(QStringLiteral("ToDate"), this);
    grid->addWidget(new QLabel(QStringLiteral("From Date"), this), 0, 0);
    grid->addWidget(FromDate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), this), 0, 2);
    grid->addWidget(ToDate, 0, 3);
    box->addLayout(grid);
    auto* g = new QGroupBox(QStringLiteral("Sort By"), this);
    auto* gl = new QHBoxLayout(g);
    rbDepositDate = new QRadioButton(QStringLiteral("Deposit Date"), g);
    rbDepositDate->setObjectName(QStringLiteral("rbDepositDate"));
    rbReceivedDate = new QRadioButton(QStringLiteral("Received Date"), g);
    rbReceivedDate->setObjectName(QStringLiteral("rbReceivedDate"));
    gl->addWidget(rbDepositDate);
    gl->addWidget(rbReceivedDate);
    box->addWidget(g);
    auto* ug = new QGroupBox(QStringLiteral("Filter by User"), this);
    auto* ul = new QHBoxLayout(ug);
    cbUser = new QComboBox(ug);
    cbUser->setObjectName(QStringLiteral("cbUser"));
    cbUser->setEditable(false);
    ul->addWidget(cbUser);
    box->addWidget(ug);
    OKBtn = Button(this, "OKBtn", "OK");
    CancelBtn = Button(this, "CancelBtn", "Cancel");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    box->addLayout(row);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
    // Only Cancel gets a fixed result. OK goes through OKBtnClick, which must be able to keep the
    // dialog open when the dates are the wrong way round.
    setButtonResult(CancelBtn, ui::mrCancel);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    FormCreate();
}

// Presets a range of today to today, sorted by deposit date, for all users.
void TDlgDepoSlip::FormCreate()
{
    FromDate->setDate(base::Date::today());
    ToDate->setDate(base::Date::today());
    rbDepositDate->setChecked(true);
    cbUser->clear();
    try {
        for (const std::string& name : servicing::DepositSlipUsers(*Data))
            cbUser->addItem(ui::toQ(name));
    } catch (const std::exception& e) {
        // The list is fetched before the first name is added, so on failure this is the only
        // entry. The dialog stays usable for a slip covering all users.
        cbUser->addItem(QString::fromLatin1(servicing::kAllUsers));
        ui::prompt().error(e.what());
    }
    cbUser->setCurrentIndex(0);
}

// Reads the controls into one value for the title and the selection. The user is left at its
// default when the first entry, or none, is selected.
servicing::DepositSlipChoice TDlgDepoSlip::choice() const
{
    servicing::DepositSlipChoice c;
    c.from = FromDate->date();
    c.to = ToDate->date();
    c.byDepositDate = rbDepositDate->isChecked();
    // The name comes only from the list: the first entry means every user.
    if (cbUser->currentIndex() > 0)
        c.user = ui::fromQ(cbUser->currentText());
    return c;
}

void TDlgDepoSlip::OKBtnClick()
{
    // Only a start after the end is refused. Equal dates pass, so the preset one-day range is
    // valid.
    if (FromDate->date().toDbf() > ToDate->date().toDbf()) {
        ui::prompt().error(kDateRangeError);
        return;
    }
    RunReport(rbDepositDate->isChecked());
    setModalResult(ui::mrOk);
}

// Runs the slip with the current choices, except that the argument decides the date order and
// overrides the radio button read by choice().
void TDlgDepoSlip::RunReport(bool byDepositDate)
{
    servicing::DepositSlipChoice c = choice();
    c.byDepositDate = byDepositDate;
    servicing::ReportFormulas f;
    try {
        // Fetched before the report starts, so an error here is shown and nothing is printed.
        f = servicing::DepositSlipFormulas(*Data);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    if (!frmCRpt)
        return;
    // Title and selection are both made from the same choice, so the heading matches the rows that
    // are printed.
    frmCRpt->ExecuteReport("Deposit Slip", servicing::DepositSlipTitle(c),
                           core::ChooseReportFile("QV_DSlip.Rpt", "QX_DSlip.Rpt"), ".",
                           servicing::DepositSlipSelection(c), -1, "", {}, f.names, f.values, {}, {}, {}, {}, 1);
}
