/*
 * Lets the user correct an investor's check history entries, reprint a check from them and look up
 * checks, in three windows that work on one shared table, the history behind srcChkHist.
 * Data->CurInvestor says whose entries are shown: the editor narrows the history to that investor
 * when it is created and again on activation, and the search for any check may switch it. The two
 * find windows hand no row back, they move the shared table and the editor shows where it stands.
 * Tables are acquired in FormCreate and released once in FormClose, after which released_ keeps
 * activation from touching them. Anything that moves the cursor or changes the range first settles
 * a pending edit.
 */
#include "servicing/Adjust.h"

#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/PassDlg.h"
#include "core/PassMDlg.h"
#include "core/ReportRunner.h"
#include "core/WorkTables.h"
#include "records/Investors.h"
#include "records/NewAccount.h"
#include "servicing/CheckHistory.h"
#include "servicing/CheckRun.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "xbase/Transaction.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "ui/Guard.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <tuple>

const char* const TfrmAdjustment::NewNumberQuestion = "Use New Check Number and Date?";
const char* const TfrmAdjustment::PrintedQuestion = "Did Checks Print Properly?";
const char* const TfrmAdjustment::TempChkMessage =
    "Cannot create temporary file. Please make sure no other user printing checks!";
const char* const TfrmAdvFind::InvalidNumberMessage = "Please enter a valid Check# !";

namespace {

// Reads Data afresh on each call, so callers need Data to be set; that is why the destructor tests
// it before it calls FormClose.
xbase::Table& History()
{
    return Data->tblChkHist;
}

const char* const kAmountHint = "Enter $ PAID are positive, $ RECEIVED as negative";

} // namespace

// ---- TfrmAdjustment ---------------------------------------------------------------------------

TfrmAdjustment::TfrmAdjustment(QWidget* parent) : ui::MdiChild(parent)
{
    // Builds all controls first and calls FormCreate last, because FormCreate ends in
    // showRowMarks, which uses the labels and edits made here.
    setObjectName(QStringLiteral("frmAdjustment"));
    setWindowTitle(QStringLiteral("Account Adjustment"));
    ui::DataSource* src = &Data->srcChkHist;
    auto* layout = new QVBoxLayout(this);

    Panel1 = new QLabel(QStringLiteral("Use this function to MODIFY an Investor`s Account. Be careful to balance $ "
                                       "changes to other accounts."),
                        this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setWordWrap(true);
    layout->addWidget(Panel1);

    // Creates the edit, stores it in the member passed by reference and binds it to the history,
    // then returns it so that the call can stand inside addWidget.
    auto edit = [&](ui::DbEdit*& e, const char* field, const char* hint = nullptr) {
        e = new ui::DbEdit(QStringLiteral("Edit") + QString::fromLatin1(field), this);
        e->setDataSource(src);
        e->setDataField(field);
        if (hint)
            e->setToolTip(QString::fromLatin1(hint));
        return e;
    };
    auto date = [&](ui::DatePicker*& d, const QString& name, const char* field) {
        d = new ui::DatePicker(name, this);
        d->setDataSource(src);
        d->setDataField(field);
        return d;
    };

    auto* grid = new QGridLayout;
    // The last control placed on a line advances row with row++, so a control added to the end of
    // a line has to take the increment over.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("From Borrower"), this), row, 0);
    grid->addWidget(edit(EditACCOUNT, "ACCOUNT", "Enter Borrower's Loan Number That Contributed The Funds"), row, 1);
    SelectBorrBtn = new QPushButton(QStringLiteral("..."), this);
    SelectBorrBtn->setObjectName(QStringLiteral("SelectBorrBtn"));
    // Stays off until the navigator starts an insert or an edit, or the Alt+F10 shortcut opens the
    // row, since a chosen borrower is written into the history row.
    SelectBorrBtn->setEnabled(false);
    grid->addWidget(SelectBorrBtn, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Last Name"), this), row, 0);
    grid->addWidget(edit(EditBORR_LNAME, "BORR_LNAME", "Enter Borrower's Last Name (Not Required)"), row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Comment"), this), row, 0);
    grid->addWidget(edit(EditCOMMENTS, "COMMENTS", "Enter P: Before Comment To Print On Check"), row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Date Paid"), this), row, 0);
    grid->addWidget(date(wwDBDateTimePicker1, QStringLiteral("wwDBDateTimePicker1"), "CHK_DATE"), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Check#"), this), row, 2);
    grid->addWidget(edit(EditCHK_NUM, "CHK_NUM"), row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Amount Received"), this), row, 0);
    grid->addWidget(edit(EditTOTAL_CHK, "TOTAL_CHK", kAmountHint), row++, 1);

    auto* forBox = new QGroupBox(QStringLiteral(" For "), this);
    auto* forGrid = new QGridLayout(forBox);
    int f = 0;
    // Each tuple carries the address of the member pointer, so edit(*e, ...) fills the member
    // itself and not a copy of it.
    for (auto [caption, e, field] : {std::tuple{"Principal", &EditPRINCIPAL, "PRINCIPAL"},
                                     std::tuple{"Interest", &EditINTEREST, "INTEREST"},
                                     std::tuple{"Late Fee", &EditLATE_FEE, "LATE_FEE"},
                                     std::tuple{"Investor PPP", &EditINV_PPP, "INV_PPP"},
                                     std::tuple{"Advanced", &EditADVANCE, "ADVANCE"}}) {
        forGrid->addWidget(new QLabel(QString::fromLatin1(caption), forBox), f, 0);
        forGrid->addWidget(edit(*e, field, kAmountHint), f++, 1);
    }
    auto* lessBox = new QGroupBox(QStringLiteral(" Less "), this);
    auto* lessGrid = new QGridLayout(lessBox);
    lessGrid->addWidget(new QLabel(QStringLiteral("Servicing"), lessBox), 0, 0);
    lessGrid->addWidget(edit(EditSRVC_FEE, "SRVC_FEE", kAmountHint), 0, 1);
    lessGrid->addWidget(new QLabel(QStringLiteral("Broker"), lessBox), 1, 0);
    lessGrid->addWidget(edit(EditOTHER_FEES, "OTHER_FEES", kAmountHint), 1, 1);
    lblSVCDIF_FEE = new QLabel(QStringLiteral("Difference"), lessBox);
    lblSVCDIF_FEE->setObjectName(QStringLiteral("lblSVCDIF_FEE"));
    lessGrid->addWidget(lblSVCDIF_FEE, 2, 0);
    lessGrid->addWidget(edit(EditSVCDIF_FEE, "SVCDIF_FEE", "Servicing Fee Differenetal"), 2, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(forBox);
    boxes->addWidget(lessBox);
    grid->addLayout(boxes, row++, 0, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("Servicing Fee Date"), this), row, 0);
    grid->addWidget(date(EditSRVC_FEE_D, QStringLiteral("EditSRVC_FEE_D"), "SRVC_FEE_D"), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Servicing Check#"), this), row, 2);
    grid->addWidget(edit(EditSRVC_FEE_C, "SRVC_FEE_C"), row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Cleared"), this), row, 0);
    grid->addWidget(edit(EditCLEARED, "CLEARED", "Mark X If Entry Has Cleared The Bank"), row, 1);
    EditCLEARED->setUpperCase(true);
    grid->addWidget(new QLabel(QStringLiteral("Hold Date"), this), row, 2);
    grid->addWidget(date(EditHOLD_DATE, QStringLiteral("EditHOLD_DATE"), "HOLD_DATE"), row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Investor Balance"), this), row, 0);
    grid->addWidget(edit(EditREM_BAL, "REM_BAL"), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("ACH Status"), this), row, 2);
    ComboDIRECT_ACH = new ui::DbComboBox(QStringLiteral("ComboDIRECT_ACH"), this);
    ComboDIRECT_ACH->setDataSource(src);
    // The stored letter matters beyond this window: the ACH export reads "A" here as already
    // exported. Choosing "ACH" stores "A" and so marks the row just as MarkAchExported does, while
    // "Wire" stores "W" and does not.
    ComboDIRECT_ACH->setDataField("DIRECT_ACH");
    // The one-character field keeps the first letter of the choice.
    for (const char* item : {"", "ACH", "Deposit", "Journal Adjustment", "Rollover", "Transfer", "Wire"})
        ComboDIRECT_ACH->addValue(item, std::string(item).substr(0, 1));
    ComboDIRECT_ACH->setToolTip(QStringLiteral("This is for Bank Reconciliation Purposes"));
    grid->addWidget(ComboDIRECT_ACH, row++, 3);
    lblExported = new QLabel(QStringLiteral("Exported"), this);
    lblExported->setObjectName(QStringLiteral("lblExported"));
    grid->addWidget(lblExported, row++, 3);
    layout->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Investor# "), this));
    DBTextINV_NUM = new ui::DbLabel(QStringLiteral("DBTextINV_NUM"), this);
    DBTextINV_NUM->setDataSource(src);
    DBTextINV_NUM->setDataField("INV_NUM");
    bottom->addWidget(DBTextINV_NUM);
    DBTextREF_NAME = new ui::DbLabel(QStringLiteral("DBTextREF_NAME"), this);
    DBTextREF_NAME->setDataSource(&Data->srcInvestors);
    DBTextREF_NAME->setDataField("REF_NAME");
    bottom->addWidget(DBTextREF_NAME, 1);
    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        bottom->addWidget(b);
    };
    button(CloseBtn, "CloseBtn", "&Close");
    button(BitBtn1, "BitBtn1", "&List");
    button(PrintCheckBtn, "PrintCheckBtn", "&Print");
    button(BitBtn3, "BitBtn3", "&Select");
    layout->addLayout(bottom);
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    DBNavigator1->setDataSource(src);
    layout->addWidget(DBNavigator1);

    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(PrintCheckBtn, &QPushButton::clicked, this, [this] { PrintCheckBtnClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(SelectBorrBtn, &QPushButton::clicked, this, [this] { SelectBorrBtnClick(); });
    connect(wwDBDateTimePicker1, &ui::DatePicker::exited, this, [this] { wwDBDateTimePicker1Exit(); });
    DBNavigator1->beforeAction = [this](ui::NavButton b) { return DBNavigator1BeforeAction(b); };
    connect(DBNavigator1, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) { DBNavigator1Click(b); });
    // FormKeyDown tests for the same four fields; a field added to only one of the two lists gets
    // no Alt+F10.
    for (QWidget* w : std::initializer_list<QWidget*>{EditOTHER_FEES, EditSRVC_FEE, EditSVCDIF_FEE, EditSRVC_FEE_C})
        w->installEventFilter(this);
    FormCreate();
}

// Covers a window destroyed without going through canClose. Nothing may be thrown out of a
// destructor, so a failure here is dropped.
TfrmAdjustment::~TfrmAdjustment()
{
    if (!released_ && Data) {
        try {
            FormClose();
        } catch (const std::exception&) {
        }
    }
}

void TfrmAdjustment::FormCreate()
{
    // Raised while the editor lives; FormClose clears the flag again.
    setOpenFlag(&Data->AdjustmentEditorOpen);
    // Each table acquired here is released in FormClose, so the two lists have to name the same
    // tables.
    for (xbase::Table* t : {&Data->tblInvestors, &Data->tblBankTrust, &Data->tblCompany, &Data->tblChkHist})
        Data->AcquireTable(*t);
    // Typing changes nothing until Insert or Edit is pressed.
    Data->srcChkHist.setAutoEdit(false);
    // Finds the investor's row for the name label and narrows the history to the same investor,
    // each only if its table is open.
    ui::guarded([] {
        xbase::Table& inv = Data->tblInvestors;
        if (inv.isOpen()) {
            inv.setIndexTag("INV_NUM");
            inv.findKey(records::InvestorKey(Data->CurInvestor));
        }
        // Never another investor's entries, not even before the first activation.
        if (History().isOpen())
            servicing::ShowInvestorHistory(History(), Data->CurInvestor);
    });
    showRowMarks();
}

void TfrmAdjustment::showEvent(QShowEvent* e)
{
    ui::MdiChild::showEvent(e);
    // Once the window has let go of its tables, activation brings nothing back.
    hookActivation([this] {
        if (!released_)
            FormActivate();
    }, OutsideArea::ActivatedOnce);
}

// Runs on activation and after a new investor is selected, and brings both tables back to
// Data->CurInvestor, which other code may have changed in the meantime.
void TfrmAdjustment::FormActivate()
{
    if (released_ || !History().isOpen())
        return;
    ui::BusyCursor busy;
    ui::guarded([] {
        // Must come before the history is narrowed again, as an edit still open belongs to the row
        // the table is about to leave.
        ui::DataSource::settleEdit(History());
        xbase::Table& inv = Data->tblInvestors;
        if (inv.isOpen()) {
            inv.setIndexTag("INV_NUM");
            inv.findKey(records::InvestorKey(Data->CurInvestor));
        }
        servicing::ShowInvestorHistory(History(), Data->CurInvestor);
    });
    showRowMarks();
}

// Shows the marks that depend on the current row; it has to be called after whatever moves the
// cursor, as nothing here follows the table by itself.
void TfrmAdjustment::showRowMarks()
{
    const xbase::Table& t = History();
    const bool row = t.onRow();
    // The row test comes first, so no field is read when the table stands on no row. The
    // difference shows only when it is not zero: 0.00 hides label and edit, -1.50 shows them.
    const bool difference = row && !t.asCurrency("SVCDIF_FEE").isZero();
    lblSVCDIF_FEE->setVisible(difference);
    EditSVCDIF_FEE->setVisible(difference);
    // Follows the EXPORTED field, which is separate from the "A" in DIRECT_ACH that the ACH export
    // sets.
    lblExported->setVisible(row && t.asBoolean("EXPORTED"));
}

// Never refuses. The tables are let go here, before the window is gone, so later events can still
// reach it with released_ set.
bool TfrmAdjustment::canClose()
{
    FormClose();
    return true;
}

// Undoes FormCreate. It is reached from canClose and from the destructor, and the second call does
// nothing.
void TfrmAdjustment::FormClose()
{
    if (released_)
        return;
    // Set before the steps that can fail, so that a failure cannot lead to the tables being
    // released twice.
    released_ = true;
    Data->AdjustmentEditorOpen = false;
    // The source is shared and outlives this window, so the setting FormCreate turned off has to
    // be turned on again.
    Data->srcChkHist.setAutoEdit(true);
    // A failure to settle or to widen the history must not keep the releases below from running.
    try {
        ui::DataSource::settleEdit(History());
        servicing::ShowWholeHistory(History());
    } catch (const std::exception&) {
    }
    for (xbase::Table* t : {&Data->tblChkHist, &Data->tblInvestors, &Data->tblBankTrust, &Data->tblCompany}) {
        // Caught table by table, so one failing release does not leave the remaining tables held.
        try {
            Data->ReleaseTable(*t);
        } catch (const std::exception&) {
        }
    }
}

void TfrmAdjustment::CloseBtnClick()
{
    // Inside the MDI area the frame around the window is what has to close; without a frame the
    // window closes itself.
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void TfrmAdjustment::BitBtn3Click()
{
    // The number is cleared before the selection so that a non-empty value afterwards means a
    // choice was made. When nothing is chosen the previous investor comes back and the history
    // stays as it was.
    const std::string previous = Data->CurInvestor;
    Data->CurInvestor.clear();
    if (frmMain && frmMain->SelectInvestor(true) && !Data->CurInvestor.empty()) {
        FormActivate();
        return;
    }
    Data->CurInvestor = previous;
}

// Opens the list of checks. The row the user leaves it on is already the editor's row, so only the
// investor row and the marks need to catch up.
void TfrmAdjustment::BitBtn1Click()
{
    {
        TfrmFindCheck find(this);
        core::NotifyWindowCreated(find);
        core::ShowModalWindow(find);
    }
    // "Search for any check" may have switched the investor.
    ui::guarded([] {
        xbase::Table& inv = Data->tblInvestors;
        // Relies on the INV_NUM tag that FormCreate and FormActivate set on the investors table.
        if (inv.isOpen())
            inv.findKey(records::InvestorKey(Data->CurInvestor));
    });
    showRowMarks();
}

// Deleting and editing an existing entry need the master password; adding an entry and moving
// about do not.
bool TfrmAdjustment::DBNavigator1BeforeAction(ui::NavButton b)
{
    if (b == ui::NavButton::Delete || b == ui::NavButton::Edit)
        return AskMasterPassword();
    return true;
}

void TfrmAdjustment::DBNavigator1Click(ui::NavButton b)
{
    // Any other button, a move included, turns the borrower choice off again.
    SelectBorrBtn->setEnabled(b == ui::NavButton::Insert || b == ui::NavButton::Edit);
    switch (b) {
    case ui::NavButton::First:
    case ui::NavButton::Prior:
    case ui::NavButton::Next:
    case ui::NavButton::Last:
        showRowMarks();
        break;
    case ui::NavButton::Insert:
        ui::guarded([] {
            xbase::Table& t = History();
            // If the insert did not take place the table is in another state, and writing these
            // defaults would hit whatever row it stands on.
            if (t.state() != xbase::State::Insert)
                return;
            const base::Date today = base::Date::today();
            // Ties the new entry to the investor on show; without it the row would not belong to
            // the history the window is limited to.
            t.setString("INV_NUM", Data->CurInvestor);
            t.setDate("CHK_DATE", today);
            t.setDate("HOLD_DATE", today);
        });
        showRowMarks();
        EditACCOUNT->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

// Returning true consumes the key, so the edit itself never sees a handled Alt+F10.
bool TfrmAdjustment::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (FormKeyDown(qobject_cast<QWidget*>(watched), k->key(), k->modifiers()))
            return true;
    }
    return ui::MdiChild::eventFilter(watched, e);
}

// Alt+F10 in one of the fee fields opens the current row for editing and brings up the difference
// field, after the master password. False lets the key go on to the field.
bool TfrmAdjustment::FormKeyDown(QWidget* field, int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_F10 || !(modifiers & Qt::AltModifier))
        return false;
    if (field != EditOTHER_FEES && field != EditSRVC_FEE && field != EditSVCDIF_FEE && field != EditSRVC_FEE_C)
        return false;
    // A refused password still counts as handled, so the key does not go on to the field.
    if (!AskMasterPassword())
        return true;
    // Shown even when the difference is zero, so that one can be entered; the next showRowMarks
    // goes by the row's value again.
    lblSVCDIF_FEE->setVisible(true);
    EditSVCDIF_FEE->setVisible(true);
    ui::guarded([] {
        xbase::Table& t = History();
        // Only a row being browsed is put into edit; an insert or edit already under way goes on
        // untouched.
        if (t.onRow() && t.state() == xbase::State::Browse)
            t.edit();
    });
    // Asks the table rather than assuming success, since the edit above may have been skipped or
    // may have failed.
    SelectBorrBtn->setEnabled(History().editing());
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

void TfrmAdjustment::SelectBorrBtnClick()
{
    // Cleared first, so that an account found afterwards comes from this selection and not from an
    // earlier one.
    Data->CurAccount.clear();
    if (!frmMain || !frmMain->SelectBorrower(false) || Data->CurAccount.empty())
        return;
    ui::guarded([] {
        // Stays empty when the account has no borrower row, and BORR_LNAME is then blanked, so the
        // name of another loan cannot remain beside the new account.
        std::string lastName;
        {
            // The inner block ends the hold on the borrowers table before the history is written.
            // The tag is put back because other windows may use the same table.
            HeldTable borrowers(*Data, Data->tblBorrowers);
            xbase::Table& b = Data->tblBorrowers;
            if (b.isOpen()) {
                const std::string tag = b.indexTag();
                b.setIndexTag("ACCOUNT");
                if (b.findKey(records::AccountKey(Data->CurAccount)))
                    lastName = b.asString("L_NAME");
                b.setIndexTag(tag);
            }
        }
        xbase::Table& t = History();
        // An insert or edit under way is written into directly. From browsing, the row is first
        // put into edit, which an empty history has no row for.
        if (t.state() == xbase::State::Browse) {
            if (t.isEmpty())
                return;
            t.edit();
        }
        t.setString("ACCOUNT", Data->CurAccount);
        t.setString("BORR_LNAME", lastName);
    });
}

// Takes the paid date over as the servicing fee date when that is blank. With CHK_DATE 03/15 a
// blank SRVC_FEE_D becomes 03/15, while one already holding 03/10 stays.
void TfrmAdjustment::wwDBDateTimePicker1Exit()
{
    xbase::Table& t = History();
    if (!t.editing())
        return;
    ui::guarded([&t] {
        if (t.asDate("SRVC_FEE_D").isBlank())
            t.setDate("SRVC_FEE_D", t.asDate("CHK_DATE"));
    });
}

// Gets the entry into a settled state, then runs reprint with the history's place remembered, so
// that the user comes back to where he was whatever the outcome.
void TfrmAdjustment::PrintCheckBtnClick()
{
    if (!AskCheckPrintingPassword())
        return;
    xbase::Table& t = History();
    if (!t.isOpen())
        return;
    try {
        // Text still in a control is moved into the record first; otherwise the check would be
        // printed without the last thing typed.
        if (!Data->srcChkHist.updateRecord())
            return;
        ui::DataSource::settleEdit(t);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    if (!t.onRow())
        return;
    // Taken after the edit is settled and before reprint, whose copying and renumbering work on
    // this same table.
    servicing::HistoryPlace place(t);
    try {
        // Outlives both restore calls below, so the bound controls do not follow the table until
        // it is back in its place.
        ui::ControlsDisabled quiet(t);
        try {
            reprint();
        } catch (...) {
            place.restore();
            throw;
        }
        place.restore();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    showRowMarks();
}

// Copies the check's entries to TEMPCHK.DBF, prints them from there and, if a new number was asked
// for and the user confirms the printout, stores that number. Until the confirmation neither the
// history nor the company row is changed.
void TfrmAdjustment::reprint()
{
    xbase::Table& t = History();
    const std::string folder = TfrmMain::DataPath();
    const bool renumber =
        ui::prompt().yesNo(NewNumberQuestion, ui::Answer::No) == ui::Answer::Yes;
    if (!core::CreateTempChk(folder)) {
        ui::prompt().error(TempChkMessage);
        return;
    }
    xbase::Table temp;
    try {
        // Opened exclusively, so a station already using the file makes this fail, and the user
        // gets the same message as when it cannot be created.
        temp.setPath(core::FileInFolder(folder, "TEMPCHK.DBF"));
        temp.open(xbase::OpenMode::Exclusive);
    } catch (const std::exception&) {
        ui::prompt().error(TempChkMessage);
        return;
    }
    // Kept in variables because the table may stand elsewhere, or the row may carry another
    // number, by the time RenumberCheck needs them.
    const std::string investor = t.asString("INV_NUM");
    const long oldNumber = static_cast<long>(t.asInteger("CHK_NUM"));
    xbase::Table& inv = Data->tblInvestors;
    if (inv.isOpen())
        inv.findKey(records::InvestorKey(investor));
    const servicing::ServicingBank bank = servicing::ReadServicingBank(Data->tblBankTrust);
    // Empty means the check keeps its number and date, and then nothing is stored after printing.
    std::optional<long> n;
    if (renumber) {
        xbase::Table& co = Data->tblCompany;
        co.first();
        n = static_cast<long>(co.asInteger("CHK_NUM"));
    }
    const base::Date today = base::Date::today();
    // Used both for the copied amounts and for the report's lNoLateFeeVer formula, so the two
    // agree on how the fee is treated.
    const bool netOfFee = Data->Options.OptNetOfServicingFee() == 'F';
    servicing::CopyCheckToTempChk(t, investor, oldNumber, bank, netOfFee, temp, n, today);
    // Closed before the report runs, because an exclusive open shuts other readers out.
    temp.close();

    // Remains false when there is no report form, so a number is never used up without a printout.
    bool shown = false;
    if (frmCRpt) {
        const std::string base = Data->Options.OptCanadianFeatures() == 'Y' ? "CkLStCA.Rpt" : "CkLSt.Rpt";
        core::ReportRequest r;
        r.windowTitle = "Print Check";
        // Offers two names for the same layout, for example QV_CkLSt.Rpt and QX_CkLSt.Rpt, for
        // ChooseReportFile to pick from in the folder.
        r.reportFile = core::ChooseReportFile(folder, "QV_" + base, "QX_" + base);
        r.dataPath = folder;
        r.formulaNames = {"lShowInvested", "lNoLateFeeVer"};
        r.formulaValues = {Data->Options.OptTotalInvestedOnChecks() == 'I' ? "True" : "False",
                           netOfFee ? "True" : "False"};
        r.copies = 1;
        // The question whether the checks printed properly follows this call, so it must not
        // return before the user has seen the preview.
        r.waitForPreview = true;
        shown = frmCRpt->ExecuteReport(r);
    }
    // A check that never reached a preview was not printed: its number stays.
    if (!n || !shown)
        return;
    if (ui::prompt().yesNo(PrintedQuestion, ui::Answer::No) != ui::Answer::Yes)
        return;
    // The company's next number and the check's entries move together.
    xbase::Transaction tx;
    xbase::Table& co = Data->tblCompany;
    co.first();
    co.edit();
    // If the company row held 5001, the reprinted check becomes 5001 and 5002 is stored for the
    // next one.
    co.setInteger("CHK_NUM", *n + 1);
    co.post();
    servicing::RenumberCheck(t, investor, oldNumber, *n, today);
    tx.commit();
}

// ---- TfrmFindCheck ----------------------------------------------------------------------------

TfrmFindCheck::TfrmFindCheck(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmFindCheck"));
    setWindowTitle(QStringLiteral("Find Check"));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new ui::DbGrid(QStringLiteral("DBGrid1"), this);
    DBGrid1->setColumns({{"CHK_DATE", "Check Date"},
                         {"CHK_NUM", "Check#"},
                         {"TOTAL_CHK", "Amount"},
                         {"ACCOUNT", "Loan#"},
                         {"BORR_LNAME", "Borrower Last Name"}});
    DBGrid1->setReadOnly(true);
    // Uses the same source as the editor, so choosing a row here moves the editor as well and no
    // result has to be carried back.
    DBGrid1->setDataSource(&Data->srcChkHist);
    layout->addWidget(DBGrid1, 1);
    auto* bottom = new QHBoxLayout;
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    // Only the moves are offered; changes have to go through the editor, where the password is
    // asked.
    DBNavigator1->setVisibleButtons(
        {ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next, ui::NavButton::Last});
    DBNavigator1->setDataSource(&Data->srcChkHist);
    bottom->addWidget(DBNavigator1);
    bottom->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    btnAdv = new QPushButton(QStringLiteral("&Advanced"), this);
    btnAdv->setObjectName(QStringLiteral("btnAdv"));
    btnAdv->setToolTip(QStringLiteral("Search for Particular Check Record"));
    bottom->addWidget(OKBtn);
    bottom->addWidget(btnAdv);
    layout->addLayout(bottom);
    setDefaultButton(OKBtn);
    setButtonResult(OKBtn, ui::mrOk);
    connect(btnAdv, &QPushButton::clicked, this, [this] { btnAdvClick(); });
    connect(DBGrid1, &ui::DbGrid::dblClick, this, [this] { DBGrid1DblClick(); });
    resize(560, 360);
    FormCreate();
}

TfrmFindCheck::~TfrmFindCheck()
{
    // The source belongs to Data and outlives this window, so grid and navigator are detached
    // before they are destroyed.
    DBGrid1->setDataSource(nullptr);
    DBNavigator1->setDataSource(nullptr);
}

void TfrmFindCheck::FormCreate()
{
    move(10, 10);
}

// A check found in there moves the shared history, so this list then shows the entries of that
// check's investor.
void TfrmFindCheck::btnAdvClick()
{
    TfrmAdvFind find(this);
    core::NotifyWindowCreated(find);
    core::ShowModalWindow(find);
}

void TfrmFindCheck::DBGrid1DblClick()
{
    // Same result as OK. Setting it is relied on to end a modal run; shown without one, the window
    // has to close itself.
    setModalResult(ui::mrOk);
    if (!isModal())
        close();
}

// ---- TfrmAdvFind ------------------------------------------------------------------------------

std::string TfrmAdvFind::NotFoundMessage(const std::string& number)
{
    return "Check# " + number + " not found!";
}

TfrmAdvFind::TfrmAdvFind(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmAdvFind"));
    setWindowTitle(QStringLiteral("Search for any check"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Check Number (any investor)"), this));
    edtCheckNum = new QLineEdit(this);
    edtCheckNum->setObjectName(QStringLiteral("edtCheckNum"));
    layout->addWidget(edtCheckNum);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSearch = new QPushButton(QStringLiteral("Find"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setDefaultButton(btnSearch);
    setCancelButton(btnCancel);
    setButtonResult(btnCancel, ui::mrCancel);
    // Lets eventFilter notice the focus arriving on Find.
    btnSearch->installEventFilter(this);
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    FormCreate();
}

void TfrmAdvFind::FormCreate()
{
    edtCheckNum->clear();
    // Makes the first arrival of the focus on Find pass without a check.
    entered_ = false;
}

// Checks the number when the focus comes to Find, except the first time. The event is passed on in
// either case, so the button still gets it.
bool TfrmAdvFind::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == btnSearch && e->type() == QEvent::FocusIn) {
        if (entered_)
            btnSearchEnter();
        entered_ = true;
    }
    return ui::ModalWindow::eventFilter(watched, e);
}

void TfrmAdvFind::btnSearchEnter()
{
    if (!servicing::CheckNumberOf(ui::fromQ(edtCheckNum->text()))) {
        ui::prompt().error(InvalidNumberMessage);
        edtCheckNum->setFocus(Qt::OtherFocusReason);
    }
}

// Looks for the number among the checks of every investor and, when found, makes that investor
// current and leaves the history on the check. An invalid number keeps the window open; a number
// that is not found is reported and the window then closes.
void TfrmAdvFind::btnSearchClick()
{
    const std::string typed = ui::fromQ(edtCheckNum->text().trimmed());
    const std::optional<long> number = servicing::CheckNumberOf(typed);
    // Checked again here because a click can come without the focus check, as on the first arrival
    // at the button.
    if (!number) {
        ui::prompt().error(InvalidNumberMessage);
        edtCheckNum->setFocus(Qt::OtherFocusReason);
        return;
    }
    xbase::Table& t = History();
    if (t.isOpen()) {
        ui::guarded([&] {
            // Comes before the place is remembered and the search moves the table, so no edit is
            // pending on a row being left.
            ui::DataSource::settleEdit(t);
            ui::ControlsDisabled quiet(t);
            servicing::HistoryPlace place(t);
            try {
                if (const auto found = servicing::FindAnyCheck(t, *number)) {
                    // The found check redirects the remembered place, and restore below carries
                    // the table there. With investor 12 on show and check 5001 belonging to 34,
                    // the history ends up limited to 34 on the row of 5001; when nothing is found,
                    // restore returns to 12.
                    Data->CurInvestor = found->investor;
                    place.limitTo(found->investor);
                    place.moveTo(found->recNo);
                } else {
                    ui::prompt().error(NotFoundMessage(typed));
                }
            } catch (...) {
                place.restore();
                throw;
            }
            place.restore();
        });
    }
    setModalResult(ui::mrOk);
    if (!isModal())
        close();
}
