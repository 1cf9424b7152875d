/*
 * Edits the rows of the trust register through controls bound to one shared data source,
 * Data->srcTrust1, over Data->tblTrust1. Handlers that write a field first call toEdit, and the
 * written row stays pending until settleRow posts or cancels it. That happens on leaving a
 * non-zero amount, before printing, before most navigator actions on a new row, and on closing.
 * The lookup tables are acquired in FormCreate and released once in FormClose, so the lookups and
 * the notepad can rely on them while the window is open.
 */
#include "trust/EditCheck.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/FormCRpt.h"
#include "core/MainCommands.h"
#include "core/MainMenu.h"
#include "core/ReportRunner.h"
#include "records/InveNote.h"
#include "trust/TrustChecks.h"
#include "ui/DataSource.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// A key of a lookup table padded to its field, so a shorter key finds no longer one.
std::string FullKey(const xbase::Table& t, const char* field, std::string key)
{
    // An unknown field leaves the key unpadded, and a key already longer than the field is not
    // cut.
    const int i = t.fieldIndex(field);
    if (i >= 0)
        key.resize(std::max(key.size(), static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(i)].width)), ' ');
    return key;
}

// Finds key on tag in a table of the data module; false when it is not there.
bool FindRow(xbase::Table& t, const char* tag, const char* field, const std::string& key)
{
    // A closed table or an empty key is answered before the tag changes. Past this point the table
    // keeps the new tag even when nothing is found.
    if (!t.isOpen() || key.empty())
        return false;
    t.setIndexTag(tag);
    return t.findKey(FullKey(t, field, key));
}

} // namespace

// Builds the controls in tab and grid order, binds each field control to the register's data
// source, connects the handlers and only then calls FormCreate. The account is kept because every
// row started later with Insert is filled from it.
TfrmEditCheck::TfrmEditCheck(trust::TrustAccountRow account, QWidget* parent)
    : ui::ModalWindow(parent), account_(std::move(account))
{
    setObjectName(QStringLiteral("frmEditCheck"));
    setWindowTitle(QStringLiteral("Add or Edit Trust Account Entries"));
    ui::DataSource* src = &Data->srcTrust1;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    using ui::NavButton;
    DBNavigator1->setVisibleButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last,
                                     NavButton::Insert, NavButton::Delete, NavButton::Edit, NavButton::Post,
                                     NavButton::Cancel});
    DBNavigator1->setDataSource(src);
    // This hook can stop a navigator action by returning false, whereas the clicked signal below
    // is used for work that follows the action.
    DBNavigator1->beforeAction = [this](NavButton b) { return DBNavigator1BeforeAction(b); };
    connect(DBNavigator1, &ui::DbNavigator::clicked, this, [this](NavButton b) { DBNavigator1Click(b); });
    top->addWidget(DBNavigator1);
    lblTrustName = new QLabel(ui::toQ(account_.name), this);
    lblTrustName->setObjectName(QStringLiteral("lblTrustName"));
    top->addWidget(lblTrustName);
    top->addStretch(1);
    layout->addLayout(top);

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one grid row: caption, control and an optional button beside it. The row counter moves
    // on here, so the order of the calls is the order on screen.
    auto place = [&](const char* caption, QWidget* w, const char* hint = "", QWidget* extra = nullptr) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setBuddy(w);
        if (*hint) {
            label->setToolTip(QString::fromLatin1(hint));
            w->setToolTip(QString::fromLatin1(hint));
        }
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    auto edit = [&](const char* field, bool upper = false) {
        auto* e = new ui::DbEdit(QStringLiteral("Edit") + QString::fromLatin1(field), this);
        e->setDataSource(src);
        e->setDataField(field);
        e->setUpperCase(upper);
        return e;
    };
    auto picker = [&](const char* name, const char* field) {
        auto* p = new ui::DatePicker(QString::fromLatin1(name), this);
        p->setDataSource(src);
        p->setDataField(field);
        // The filter lets eventFilter see F8 before the picker handles the key itself.
        p->installEventFilter(this);
        return p;
    };
    // Stores the new button in the member passed by reference and also returns it, so that one
    // call can both create the button and place it.
    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // In a Qt dialog an auto-default button can be pressed by Enter, so Enter in a field could
        // otherwise open a lookup or start a print.
        b->setAutoDefault(false);
        return b;
    };
    DateREC_DATE = picker("DateREC_DATE", "REC_DATE");
    DateCHK_DATE = picker("DateCHK_DATE", "CHK_DATE");
    DateDEP_DATE = picker("DateDEP_DATE", "DEP_DATE");
    // These two are bound to their fields but never placed in the grid. Hidden and disabled, they
    // take neither space nor focus.
    for (ui::DatePicker* hidden : {DateCHK_DATE, DateDEP_DATE}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    place("Date", DateREC_DATE, "Check or Deposit Date");
    EditCHK_AMOUNT = edit("CHK_AMOUNT");
    place("Check Amount", EditCHK_AMOUNT);
    EditDEP_AMOUNT = edit("DEP_AMOUNT");
    place("Deposit Amount", EditDEP_AMOUNT);
    EditPAID_TO = edit("PAID_TO");
    place("Paid To / From", EditPAID_TO);
    EditADDRESS = edit("ADDRESS");
    place("Address", EditADDRESS);
    EditADDRESS2 = edit("ADDRESS2");
    place("Add'l Address", EditADDRESS2);
    EditCITY_ST = edit("CITY_ST");
    place("City, State Zip", EditCITY_ST);
    EditDESC = edit("DESC");
    place("Description", EditDESC, "", button(BtnMoreDesc, "BtnMoreDesc", "More Description"));
    EditCHK_NUM = edit("CHK_NUM");
    place("Check#", EditCHK_NUM, "Leave blank to print in batch");
    EditACCOUNT = edit("ACCOUNT", true);
    place("Loan#", EditACCOUNT, "", button(BtnLoan, "BtnLoan", "..."));
    EditINV_NUM = edit("INV_NUM", true);
    place("Investor#", EditINV_NUM, "", button(BtnInvestor, "BtnInvestor", "..."));
    EditVENDOR_NUM = edit("VENDOR_NUM", true);
    place("Vendor#", EditVENDOR_NUM, "", button(BtnVendor, "BtnVendor", "..."));
    ComboCODE = new ui::DbComboBox(QStringLiteral("ComboCODE"), this);
    ComboCODE->setEditable(true);
    ComboCODE->setUpperCase(true);
    ComboCODE->setDataSource(src);
    ComboCODE->setDataField("CODE");
    // The field keeps the first two characters of the item.
    ComboCODE->addValue("9  = 1099", "9");
    ComboCODE->addValue("I = Impounds", "I");
    ComboCODE->addValue("TR = Transfer", "TR");
    place("Transaction Type", ComboCODE, "Special case payments");
    EditCLEARED = edit("CLEARED", true);
    place("Cleared", EditCLEARED);
    EditGL_ACCT2 = edit("GL_ACCT2", true);
    place("GL Account", EditGL_ACCT2, "For balancing with accounting");
    // Replaces the hint that place() has just set on the control; the label keeps the earlier one.
    EditGL_ACCT2->setToolTip(QStringLiteral("For reconciling with Accounting"));
    CheckTO_PRINT = new ui::DbCheckBox(this);
    CheckTO_PRINT->setObjectName(QStringLiteral("CheckTO_PRINT"));
    CheckTO_PRINT->setText(QStringLiteral("Batch Print"));
    CheckTO_PRINT->setToolTip(QStringLiteral("Click to include this enty in batch check run"));
    CheckTO_PRINT->setDataSource(src);
    CheckTO_PRINT->setDataField("TO_PRINT");
    // The check box carries its own text, so it goes into the grid directly and has to advance the
    // row counter itself.
    grid->addWidget(CheckTO_PRINT, row++, 1);
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(button(BtnChkPrint, "BtnChkPrint", "Print Checks"));
    bottom->addWidget(button(CloseBtn, "CloseBtn", "&Close"));
    layout->addLayout(bottom);
    setButtonResult(CloseBtn, ui::mrOk);
    setCancelButton(CloseBtn);

    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(BtnChkPrint, &QPushButton::clicked, this, [this] { BtnChkPrintClick(); });
    connect(BtnMoreDesc, &QPushButton::clicked, this, [this] { MoreDescClick(); });
    connect(BtnLoan, &QPushButton::clicked, this, [this] { LoanLookupClick(); });
    connect(BtnInvestor, &QPushButton::clicked, this, [this] { InvestorLookupClick(); });
    connect(BtnVendor, &QPushButton::clicked, this, [this] { VendorLookupClick(); });
    connect(EditCHK_AMOUNT, &ui::DbEdit::exited, this, [this] { EditCHK_AMOUNTExit(); });
    connect(EditDEP_AMOUNT, &ui::DbEdit::exited, this, [this] { EditDEP_AMOUNTExit(); });
    connect(CheckTO_PRINT, &ui::DbCheckBox::exited, this, [this] { CheckTO_PRINTExit(); });
    connect(ComboCODE, &ui::DbComboBox::exited, this, [this] { ComboCODEExit(); });
    // The size is fixed only after the layout is complete, since sizeHint depends on the controls
    // in it.
    setFixedSize(sizeHint());
    FormCreate();
    DateREC_DATE->setFocus();
}

TfrmEditCheck::~TfrmEditCheck()
{
    // Covers a window destroyed without passing through done(); after a normal close this call
    // returns at once.
    FormClose();
}

void TfrmEditCheck::FormCreate()
{
    // FormClose does nothing while this is false, so it has to be set for the tables acquired
    // below to be released.
    created_ = true;
    TData& d = *Data;
    for (xbase::Table* t : {&d.tblVendors, &d.tblBorrowers, &d.tblInvestors, &d.tblNotes})
        d.AcquireTable(*t);
    // A tag that cannot be set is reported, but the window still opens. FindRow sets the tag it
    // needs again before each search.
    try {
        if (d.tblVendors.isOpen())
            d.SetIndexName(d.tblVendors, "VEND_NUM");
        if (d.tblBorrowers.isOpen())
            d.SetIndexName(d.tblBorrowers, "ACCOUNT");
        if (d.tblInvestors.isOpen())
            d.SetIndexName(d.tblInvestors, "INV_NUM");
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmEditCheck::FormClose()
{
    // Both done() and the destructor call this. Without the flag the second call would release
    // tables that this window no longer holds.
    if (closed_ || !created_ || !Data)
        return;
    closed_ = true;
    TData& d = *Data;
    // Errors are swallowed because this can run from the destructor, where an escaping exception
    // would end the program.
    try {
        settleRow();
    } catch (const std::exception&) {
    }
    for (xbase::Table* t : {&d.tblVendors, &d.tblBorrowers, &d.tblInvestors, &d.tblNotes}) {
        // Each table has its own try, so a failure on one does not leave the remaining ones held.
        try {
            d.ReleaseTable(*t);
        } catch (const std::exception&) {
        }
    }
}

bool TfrmEditCheck::canClose()
{
    return postRow();
}

void TfrmEditCheck::done(int r)
{
    ui::ModalWindow::done(r);
    // The tables are released only when the base class leaves a result set. A window that stays
    // open with mrNone still needs them for its lookups.
    if (modalResult() != ui::mrNone)
        FormClose();
}

bool TfrmEditCheck::toEdit()
{
    xbase::Table& t = Data->tblTrust1;
    if (!t.isOpen())
        return false;
    // A row already being inserted or edited is used as it stands, which keeps the values not yet
    // posted.
    if (t.editing())
        return true;
    if (t.isEmpty() || t.recNo() == 0)
        return false;
    t.edit();
    return true;
}

bool TfrmEditCheck::settleRow()
{
    xbase::Table& t = Data->tblTrust1;
    if (!t.editing())
        return true;
    ui::DataSource& src = Data->srcTrust1;
    // Text still in the controls has to reach the row first; otherwise the tests below would judge
    // the row without the latest typing.
    if (!src.updateRecord())
        return false;
    ui::Dataset* ds = src.dataset();
    // The two states need different tests. A new row already carries starting values, so it counts
    // only if BlankEntry says it holds more; an existing row counts if something was modified.
    // Insert followed by Close with nothing typed therefore cancels the row.
    const bool keep = t.state() == xbase::State::Insert ? !trust::BlankEntry(t) : src.modified();
    if (keep)
        ds ? ds->post() : t.post();
    else
        ds ? ds->cancel() : t.cancel();
    return true;
}

// Turns an exception from settleRow into a message and false, so event handlers can simply stop.
// When the controls refuse their text the result is also false, but no message is shown from here.
bool TfrmEditCheck::postRow()
{
    try {
        return settleRow();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
}

bool TfrmEditCheck::DBNavigator1BeforeAction(ui::NavButton button)
{
    if (button == ui::NavButton::Post || button == ui::NavButton::Cancel)
        return true;
    // A new row is settled first, so that its starting fields alone never make an entry.
    xbase::Table& t = Data->tblTrust1;
    if (!t.isOpen() || t.state() != xbase::State::Insert)
        return true;
    // Delete on a new row that holds nothing discards it, and only it.
    const bool discard = button == ui::NavButton::Delete && Data->srcTrust1.updateRecord() && trust::BlankEntry(t);
    if (!postRow())
        return false;
    // After a discard the navigator must not go on, or its Delete would hit the row the table
    // falls back to. A new row that does hold something is posted by postRow first, and Delete
    // then continues on that stored row.
    return !discard;
}

void TfrmEditCheck::DBNavigator1Click(ui::NavButton button)
{
    // The other buttons need no follow-up. After Insert the fresh row receives its starting fields
    // for this account, dated today.
    if (button != ui::NavButton::Insert)
        return;
    try {
        trust::StartEntry(Data->tblTrust1, account_, base::Date::today());
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    DateREC_DATE->setFocus();
}

bool TfrmEditCheck::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        for (ui::DatePicker* p : {DateREC_DATE, DateCHK_DATE, DateDEP_DATE})
            if (watched == p && StuffDate(p, static_cast<QKeyEvent*>(event)->key()))
                return true;
    }
    return ui::ModalWindow::eventFilter(watched, event);
}

bool TfrmEditCheck::StuffDate(ui::DatePicker* picker, int key)
{
    if (key != Qt::Key_F8)
        return false;
    try {
        // F8 counts as taken even when there is no row to write to, so the picker never acts on
        // it.
        if (!toEdit())
            return true;
        // The field name comes from the picker, so one handler serves all three dates.
        Data->tblTrust1.setDate(picker->dataField(), base::Date::today());
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    return true;
}

bool TfrmEditCheck::askPayee()
{
    return ui::prompt().yesNo("Insert name and address in Paid To?", ui::Answer::No) == ui::Answer::Yes;
}

void TfrmEditCheck::VendorLookupClick()
{
    TData& d = *Data;
    const std::string before = d.CurVendor;
    // SelectVendor hands its choice back through CurVendor. It is emptied before the call and gets
    // its former value back when the choice is cancelled.
    d.CurVendor.clear();
    if (!frmMain || !frmMain->SelectVendor(true)) {
        d.CurVendor = before;
        return;
    }
    try {
        if (!toEdit())
            return;
        xbase::Table& t = d.tblTrust1;
        // The number is stored whatever the answer to the payee question; a No only leaves name,
        // address and code alone.
        t.setString("VENDOR_NUM", d.CurVendor);
        if (!askPayee())
            return;
        if (FindRow(d.tblVendors, "VEND_NUM", "VEND_NUM", d.CurVendor)) {
            trust::WritePayee(t, trust::VendorPayee(d.tblVendors));
            // Choosing a vendor as payee also sets the code to "9", the 1099 item of the combo
            // box. This happens only when the vendor's row is found, and it replaces any code
            // entered before.
            t.setString("CODE", "9");
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmEditCheck::LoanLookupClick()
{
    TData& d = *Data;
    const std::string before = d.CurAccount;
    d.CurAccount.clear();
    // A cancelled choice leaves the entry and the program's current account as they were.
    if (!frmMain || !frmMain->SelectBorrower(false)) {
        d.CurAccount = before;
        return;
    }
    try {
        if (!toEdit())
            return;
        xbase::Table& t = d.tblTrust1;
        t.setString("ACCOUNT", d.CurAccount);
        if (!askPayee())
            return;
        // Unlike the vendor lookup, this fills only the payee and leaves the transaction code as
        // it was. If the loan is not found, the entry keeps its number and its old payee.
        if (FindRow(d.tblBorrowers, "ACCOUNT", "ACCOUNT", d.CurAccount))
            trust::WritePayee(t, trust::BorrowerPayee(d.tblBorrowers));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmEditCheck::InvestorLookupClick()
{
    TData& d = *Data;
    // Follows the same pattern as the vendor lookup: empty the shared value, let the user choose,
    // and restore it on cancel.
    const std::string before = d.CurInvestor;
    d.CurInvestor.clear();
    if (!frmMain || !frmMain->SelectInvestor(true)) {
        d.CurInvestor = before;
        return;
    }
    try {
        if (!toEdit())
            return;
        xbase::Table& t = d.tblTrust1;
        t.setString("INV_NUM", d.CurInvestor);
        if (!askPayee())
            return;
        if (FindRow(d.tblInvestors, "INV_NUM", "INV_NUM", d.CurInvestor))
            trust::WritePayee(t, trust::InvestorPayee(d.tblInvestors));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmEditCheck::EditCHK_AMOUNTExit()
{
    const xbase::Table& t = Data->tblTrust1;
    // A zero amount leaves the row in edit, so tabbing through the field on a new deposit stores
    // nothing yet.
    if (t.editing() && !t.asCurrency("CHK_AMOUNT").isZero())
        postRow();
}

void TfrmEditCheck::EditDEP_AMOUNTExit()
{
    xbase::Table& t = Data->tblTrust1;
    if (t.editing() && !t.asCurrency("DEP_AMOUNT").isZero()) {
        if (!postRow())
            return;
        try {
            // The post has ended editing, so the row is opened again for the deposit date. That
            // date then stays pending until the row is next settled.
            if (toEdit())
                trust::StampDepositDate(t);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
    // Reached for a zero deposit too; only a failed post above skips the test.
    TransCheck();
}

void TfrmEditCheck::TransCheck()
{
    const xbase::Table& t = Data->tblTrust1;
    // A row being inserted counts even in an empty table, while a table that is merely open needs
    // a current record before its fields are read.
    if (!t.isOpen() || (!t.editing() && (t.isEmpty() || t.recNo() == 0)))
        return;
    if (trust::IncompleteTransfer(t))
        ui::prompt().warning(trust::kIncompleteTransfer);
}

void TfrmEditCheck::CheckTO_PRINTExit()
{
    const xbase::Table& t = Data->tblTrust1;
    if (!t.isOpen() || (!t.editing() && (t.isEmpty() || t.recNo() == 0)))
        return;
    // This only warns and moves the focus back; the mark itself stays. BtnChkPrintClick lists
    // marked entries without an amount again after a run.
    if (t.asBoolean("TO_PRINT") && t.asCurrency("CHK_AMOUNT").isZero()) {
        EditCHK_AMOUNT->setFocus();
        ui::prompt().warning("Check amount should not be Zero");
    }
}

void TfrmEditCheck::MoreDescClick()
{
    TData& d = *Data;
    xbase::Table& t = d.tblTrust1;
    // Brings a loan number that was just typed into the row, so the test for an empty account sees
    // it.
    if (!d.srcTrust1.updateRecord())
        return;
    if (!t.isOpen() || (!t.editing() && (t.isEmpty() || t.recNo() == 0)))
        return;
    const std::string account = t.asString("ACCOUNT");
    if (account.empty()) {
        ui::prompt().warning("Please select the loan account#!");
        EditACCOUNT->setFocus();
        return;
    }
    try {
        // The key linking the entry to its note is made once and then reused. A read-only user
        // gets no new key, but the notepad still opens. If making the key fails, the notepad does
        // not open.
        if (t.asString("NOTE_CTR").empty() && !d.ReadOnlyUser) {
            if (!toEdit())
                return;
            t.setString("NOTE_CTR", trust::NewTrustNoteKey(d, d.tblNotes, account));
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    TfrmInveNote note(this);
    note.setWindowTitle(QStringLiteral("Escrow Check Notepad"));
    core::NotifyWindowCreated(note);
    core::ShowModalWindow(note);
}

void TfrmEditCheck::ComboCODEExit()
{
    // Nothing: the code is taken as chosen or typed.
}

void TfrmEditCheck::BtnChkPrintClick()
{
    TData& d = *Data;
    // Checks draw on clients' money: the level that prints any check.
    if (d.UserLevel < 3) {
        ui::prompt().warning(std::string(core::NotAuthorizedText));
        return;
    }
    xbase::Table& t = d.tblTrust1;
    // The pending row is stored before anything is checked, so the tests and the print run work on
    // what is on file.
    if (!postRow())
        return;
    if (!t.isOpen() || t.isEmpty() || t.recNo() == 0)
        return;
    if (t.asString("CODE") == "TR") {
        ui::prompt().warning(trust::kTransferNoCheck);
        return;
    }
    // A deposit, or an entry without an amount, is no check and takes no number.
    if (t.asCurrency("CHK_AMOUNT").isZero()) {
        ui::prompt().warning(trust::kZeroCheck);
        return;
    }
    trust::TrustCheckResult result;
    try {
        // The run prints marked entries, so the current one is marked and posted before it starts.
        // Other entries marked earlier can print in the same run.
        if (!t.asBoolean("TO_PRINT")) {
            t.edit();
            t.setBoolean("TO_PRINT", true);
            ui::Dataset* ds = d.srcTrust1.dataset();
            ds ? ds->post() : t.post();
        }
        // The controls stay frozen and the bank table held until this try block is left, so both
        // have ended before the messages below appear.
        ui::ControlsDisabled frozen(d.srcTrust1);
        HeldTable bank(d, d.tblBankTrust);
        trust::TrustCheckHooks hooks;
        hooks.renumber = [] {
            // No is the preselected answer, and only an explicit Yes lets the run use a new
            // number.
            return ui::prompt().yesNo(trust::kUseNewCheckNumber, ui::Answer::No) == ui::Answer::Yes;
        };
        hooks.print = [](const std::string& file) {
            // Without the report form nothing can be printed, and false tells the run so.
            if (!frmCRpt)
                return false;
            core::ReportRequest r;
            r.windowTitle = "Print Check";
            r.reportFile = file;
            r.dataPath = TfrmMain::DataPath();
            r.copies = 1;
            r.waitForPreview = true;
            return frmCRpt->ExecuteReport(r);
        };
        result = trust::PrintTrustChecks(d, TfrmMain::DataPath(), base::Date::today(), hooks);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    // Skipped entries are reported separately from the outcome, so one click can show this warning
    // and then one of the messages below.
    if (!result.zeroChecks.empty()) {
        std::string names;
        for (const std::string& n : result.zeroChecks)
            names += "\n" + n;
        ui::prompt().warning("These entries are marked To Print but have no check amount; they were not printed:" +
                             names);
    }
    if (result.outcome == trust::TrustCheckOutcome::NoWorkTable)
        ui::prompt().error(trust::kNoCheckWorkTable);
    else if (result.outcome == trust::TrustCheckOutcome::NothingMarked)
        ui::prompt().information(trust::kNothingMarked);
}

void TfrmEditCheck::CloseBtnClick()
{
    // Puts typed text into the row so that the transfer test sees it. Storing the row is left to
    // canClose.
    Data->srcTrust1.updateRecord();
    TransCheck();
}
