/*
 * Runs the entry of a loan's payments: it shows the payment rows of one account, takes a new or
 * changed row through status, number, amounts, breakdown and fee, and posts it together with its
 * distribution to the investors. The rules are in the servicing functions; the handlers here read
 * the current row, call a rule, write back what changed and put its questions and notices to the
 * user. State carries the facts of the payment in progress from one handler to the next, so much
 * depends on the order in which fields are entered and left. The tables belong to the data module;
 * they are taken when the window is made and given back once, on closing or destruction.
 */
#include "servicing/ServPaym.h"

#include "base/Format.h"
#include "core/LoanRow.h"
#include "core/ServRow.h"
#include "core/DataMod.h"
#include "core/AuditLog.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/PassMDlg.h"
#include "core/Placeholders.h"
#include "core/MessageDlg.h"
#include "core/Vem32.h"
#include "platform/Shell.h"
#include "records/Incremental.h"
#include "records/InveNote.h"
#include "records/NewAccount.h"
#include "records/Sources.h"
#include "servicing/Breakdown.h"
#include "servicing/DistributionNotes.h"
#include "servicing/PaymentRows.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/LookupCombo.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "servicing/PostingUndo.h"
#include "xbase/Transaction.h"

#include "servicing/PaymentDialogs.h"
#include "servicing/PaymentPosting.h"
#include "servicing/ReviewCheckEntry.h"
#include "core/DataFolder.h"
#include "servicing/PaymentQuestions.h"
#include "servicing/PaymentStatus.h"
#include "servicing/PaymentSteps.h"
#include "servicing/Unapplied.h"
#include "servicing/UnappliedEditor.h"
#include "ui/Guard.h"
#include "core/Installation.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

constexpr const char* kMoney = "$###,###,##0.00";

// Does nothing on a row that is merely being browsed, so callers need not know whether an earlier
// step has posted already.
void PostNow(xbase::Table& t)
{
    if (t.editing())
        t.post();
}

// Harmless when there is no main window.
void MainPanel(const std::string& text)
{
    if (frmMain)
        frmMain->SetPanelText(0, text);
}

// True for the installation that restricts payments of earlier months: the answer feeds the
// deletion checks, stops Edit and adds a warning on the deposit date.
bool Pirn()
{
    return core::IsInstallation(Data->CompanyAccount, "PIRN");
}

// The caption goes into the given column and the value one to its right, so two pairs share a row
// at columns 0 and 2. With an empty caption the first cell stays free for a label that the caller
// places itself, as the collection fee does.
QLabel* AddLabel(QGridLayout* grid, int row, int col, const QString& caption, const char* name, QWidget* parent)
{
    if (!caption.isEmpty())
        grid->addWidget(new QLabel(caption, parent), row, col);
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    grid->addWidget(l, row, col + 1);
    return l;
}

ui::DbEdit* AddEdit(QGridLayout* grid, int row, int col, const QString& caption, const char* name,
                    ui::DataSource* src, const char* field, QWidget* parent)
{
    grid->addWidget(new QLabel(caption, parent), row, col);
    auto* e = new ui::DbEdit(QString::fromLatin1(name), parent);
    e->setDataSource(src);
    e->setDataField(field);
    grid->addWidget(e, row, col + 1);
    return e;
}

// Takes the caption as a label and not as text, so that the caller can keep it: loadHeader renames
// two of these captions according to the loan type.
ui::DatePicker* AddDate(QGridLayout* grid, int row, int col, QLabel* caption, const char* name,
                        ui::DataSource* src, const char* field, QWidget* parent)
{
    grid->addWidget(caption, row, col);
    auto* p = new ui::DatePicker(QString::fromLatin1(name), parent);
    p->setDataSource(src);
    p->setDataField(field);
    grid->addWidget(p, row, col + 1);
    return p;
}

} // namespace

// The controls are built and bound and the handlers connected before FormCreate runs at the end,
// because FormCreate finishes with steps that already use them (TotPay and setBrowsing).
TfrmServPaym::TfrmServPaym(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmServPaym"));
    setWindowTitle(QStringLiteral("Loan Servicing Payments"));
    TData& d = *Data;
    srcServFile = records::MakeDataSource(d.tblServFile, this);
    srcServFile->setObjectName(QStringLiteral("srcServFile"));
    // Only the navigator and the window's own steps put a payment row into edit mode.
    srcServFile->setAutoEdit(false);

    auto* layout = new QVBoxLayout(this);

    // ---- loan header
    auto* header = new QWidget(this);
    auto* hg = new QGridLayout(header);
    lblBorrName = AddLabel(hg, 0, 0, QStringLiteral("Borrower"), "lblBorrName", header);
    lblLoanNumber = AddLabel(hg, 0, 2, QStringLiteral("Loan #"), "lblLoanNumber", header);
    lblLoanAmount = AddLabel(hg, 1, 0, QStringLiteral("Loan Amount"), "lblLoanAmount", header);
    lblPayment = AddLabel(hg, 1, 2, QStringLiteral("Payment"), "lblPayment", header);
    lblLateCharge = AddLabel(hg, 2, 0, QStringLiteral("Late Charge"), "lblLateCharge", header);
    lblBalloonDate = AddLabel(hg, 2, 2, QStringLiteral("Balloon Date"), "lblBalloonDate", header);
    lblLoanType = AddLabel(hg, 3, 0, QStringLiteral("Loan Type"), "lblLoanType", header);
    lblInterestIn = AddLabel(hg, 3, 2, QStringLiteral("Interest"), "lblInterestIn", header);
    lblBorrCollFee = new QLabel(QStringLiteral("Collection Fee"), header);
    lblBorrCollFee->setObjectName(QStringLiteral("lblBorrCollFee"));
    hg->addWidget(lblBorrCollFee, 4, 0);
    dspBorrCollFee = AddLabel(hg, 4, 0, {}, "dspBorrCollFee", header);
    lblForeclosure = new QLabel(QStringLiteral("NON-PERFORMING"), header);
    lblForeclosure->setObjectName(QStringLiteral("lblForeclosure"));
    lblForeclosure->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblForeclosure->setVisible(false);
    hg->addWidget(lblForeclosure, 4, 2);
    layout->addWidget(header);

    // ---- rows, navigators and the entry area
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    DueDateGrid = new ui::DbGrid(QStringLiteral("DueDateGrid"), this);
    DueDateGrid->setColumns({{"DATE_DUE", "Date Due"}});
    // The grid serves to choose the current row; values are changed in the entry area.
    DueDateGrid->setReadOnly(true);
    DueDateGrid->setRowSelect(true);
    DueDateGrid->setDataSource(srcServFile);
    left->addWidget(DueDateGrid, 1);
    // Two navigators share one source: this one moves between rows and PaymentNav changes them.
    // setBrowsing can therefore lock movement during entry while Cancel stays within reach.
    NavigatorBtn = new ui::DbNavigator(QStringLiteral("NavigatorBtn"), this);
    NavigatorBtn->setDataSource(srcServFile);
    NavigatorBtn->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next,
                                     ui::NavButton::Last});
    left->addWidget(NavigatorBtn);
    PaymentNav = new ui::DbNavigator(QStringLiteral("PaymentNav"), this);
    PaymentNav->setDataSource(srcServFile);
    // There is no Post button among these, and PaymentNavBeforeAction turns a Post down as well: a
    // payment is posted through PostBtn, which runs the checks first.
    PaymentNav->setVisibleButtons({ui::NavButton::Insert, ui::NavButton::Delete, ui::NavButton::Edit,
                                   ui::NavButton::Cancel});
    // PaymentNavBeforeAction asks for confirmation itself, after its own checks; the navigator's
    // question would come on top of that.
    PaymentNav->setConfirmDelete(false);
    left->addWidget(PaymentNav);
    middle->addLayout(left);

    // The entry controls are children of this one widget, so setBrowsing can lock them together
    // and the focus handler can tell by ancestry whether the user is inside the entry area.
    ScrollBox = new QWidget(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    auto* g = new QGridLayout(ScrollBox);
    QWidget* sb = ScrollBox;
    g->addWidget(new QLabel(QStringLiteral("Payment Status"), sb), 0, 0);
    PymtStatus = new ui::LookupCombo(QStringLiteral("PymtStatus"), sb);
    PymtStatus->setLookupSource(&d.srcLupPStat);
    // The row stores VALUE in LOAN_STAT while the list shows MEANING.
    PymtStatus->setLookupField("VALUE");
    PymtStatus->setListFields({"MEANING"});
    PymtStatus->setDataSource(srcServFile);
    PymtStatus->setDataField("LOAN_STAT");
    PymtStatus->setToolTip(QStringLiteral("Different from Loan Status\r(in borrower input)"));
    g->addWidget(PymtStatus, 0, 1);
    EditPMT_NUM = AddEdit(g, 1, 0, QStringLiteral("Payment #"), "EditPMT_NUM", srcServFile, "PMT_NUM", sb);
    EditPMT_NUM->setToolTip(QStringLiteral("Enter the last payment number to create a \"Part 2\" entry"));
    EditPMT_NUM_2 = AddEdit(g, 1, 2, QStringLiteral("Part"), "EditPMT_NUM_2", srcServFile, "PMT_NUM_2", sb);
    wwDBDateTimePicker1 = AddDate(g, 2, 0, new QLabel(QStringLiteral("Date Due"), sb), "wwDBDateTimePicker1",
                                  srcServFile, "DATE_DUE", sb);
    lblDateRec = new QLabel(QStringLiteral("Date Received"), sb);
    lblDateRec->setObjectName(QStringLiteral("lblDateRec"));
    wwDBDateTimePicker2 = AddDate(g, 2, 2, lblDateRec, "wwDBDateTimePicker2", srcServFile, "DATE_REC", sb);
    wwDBDateTimePicker3 = AddDate(g, 3, 0, new QLabel(QStringLiteral("Deposit Date"), sb), "wwDBDateTimePicker3",
                                  srcServFile, "DEP_DATE", sb);
    wwDBDateTimePicker4 = AddDate(g, 3, 2, new QLabel(QStringLiteral("Hold Date"), sb), "wwDBDateTimePicker4",
                                  srcServFile, "HOLD_DATE", sb);
    wwDBDateTimePicker5 = AddDate(g, 4, 0, new QLabel(QStringLiteral("Next Due"), sb), "wwDBDateTimePicker5",
                                  srcServFile, "NEXT_DUE", sb);
    lblIntPaid2 = new QLabel(QStringLiteral("Int. Paid To Date"), sb);
    lblIntPaid2->setObjectName(QStringLiteral("lblIntPaid2"));
    dtIntPaid2 = AddDate(g, 4, 2, lblIntPaid2, "dtIntPaid2", srcServFile, "INT_PAID_2", sb);
    EditAMT_DUE = AddEdit(g, 5, 0, QStringLiteral("Amount Due"), "EditAMT_DUE", srcServFile, "AMT_DUE", sb);
    EditAMT_REC = AddEdit(g, 5, 2, QStringLiteral("Amount Received"), "EditAMT_REC", srcServFile, "AMT_REC", sb);
    EditBANK_NUM = AddEdit(g, 6, 0, QStringLiteral("Check #"), "EditBANK_NUM", srcServFile, "BANK_NUM", sb);
    EditBANK_NUM->setToolTip(QStringLiteral("Or Cash, ACH, Credit Card, etc."));
    EditCOMMENTS = AddEdit(g, 6, 2, QStringLiteral("Comments"), "EditCOMMENTS", srcServFile, "COMMENTS", sb);
    EditINTEREST = AddEdit(g, 7, 0, QStringLiteral("Interest"), "EditINTEREST", srcServFile, "INTEREST", sb);
    EditPRINCIPAL = AddEdit(g, 7, 2, QStringLiteral("Principal"), "EditPRINCIPAL", srcServFile, "PRINCIPAL", sb);
    EditLATE_FEES = AddEdit(g, 8, 0, QStringLiteral("Late Fees"), "EditLATE_FEES", srcServFile, "LATE_FEES", sb);
    EditOTHER_B = AddEdit(g, 8, 2, QStringLiteral("To Broker"), "EditOTHER_B", srcServFile, "OTHER_B", sb);
    EditOTHER_I = AddEdit(g, 9, 0, QStringLiteral("To Investors"), "EditOTHER_I", srcServFile, "OTHER_I", sb);
    EditOTHER_VAMT = AddEdit(g, 9, 2, QStringLiteral("Impound"), "EditOTHER_VAMT", srcServFile, "OTHER_VAMT", sb);
    EditOTHER_V = AddEdit(g, 10, 0, QStringLiteral("Impound Vendor"), "EditOTHER_V", srcServFile, "OTHER_V", sb);
    btnSelectVendor = new QPushButton(QStringLiteral("..."), sb);
    btnSelectVendor->setObjectName(QStringLiteral("btnSelectVendor"));
    g->addWidget(btnSelectVendor, 10, 2);
    EditSRVC_FEE = AddEdit(g, 11, 0, QStringLiteral("Servicing Fee"), "EditSRVC_FEE", srcServFile, "SRVC_FEE", sb);
    EditNEW_BAL = AddEdit(g, 11, 2, QStringLiteral("New Balance"), "EditNEW_BAL", srcServFile, "NEW_BAL", sb);
    EditPAST_DUE = AddEdit(g, 12, 0, QStringLiteral("Past Due"), "EditPAST_DUE", srcServFile, "PAST_DUE", sb);
    edtOther_owed = AddEdit(g, 12, 2, QStringLiteral("Over/Under"), "edtOther_owed", srcServFile, "OTHER_OWED", sb);
    edtINT_OWED = AddEdit(g, 13, 0, QStringLiteral("Interest Owed"), "edtINT_OWED", srcServFile, "INT_OWED", sb);
    edtPRINC_OWED =
        AddEdit(g, 13, 2, QStringLiteral("Principal Owed"), "edtPRINC_OWED", srcServFile, "PRINC_OWED", sb);
    g->addWidget(new QLabel(QStringLiteral("Past Due Code"), sb), 14, 0);
    DBComboBox1 = new ui::DbComboBox(QStringLiteral("DBComboBox1"), sb);
    // The list shows code and meaning together; the second argument, the bare code, is the value
    // for PAST_CODE.
    for (const servicing::PastDueCode& c : servicing::PastDueCodes())
        DBComboBox1->addValue(std::string(c.code) + " = " + c.meaning, c.code);
    DBComboBox1->setDataSource(srcServFile);
    DBComboBox1->setDataField("PAST_CODE");
    g->addWidget(DBComboBox1, 14, 1);
    lblBalDue = new QLabel(QStringLiteral("Balance Due"), sb);
    lblBalDue->setObjectName(QStringLiteral("lblBalDue"));
    g->addWidget(lblBalDue, 14, 2);
    ckbxPosted = new ui::DbCheckBox(QStringLiteral("ckbxPosted"), QStringLiteral("Posted"), sb);
    ckbxPosted->setDataSource(srcServFile);
    ckbxPosted->setDataField("POSTED");
    ckbxPrinted = new ui::DbCheckBox(QStringLiteral("ckbxPrinted"), QStringLiteral("Printed"), sb);
    ckbxPrinted->setDataSource(srcServFile);
    ckbxPrinted->setDataField("PRINTED");
    DBCheckBox1 = new ui::DbCheckBox(QStringLiteral("DBCheckBox1"), QStringLiteral("last"), sb);
    DBCheckBox1->setDataSource(srcServFile);
    DBCheckBox1->setDataField("LAST_REC");
    // A plain check box, not a bound one: the field holds "X" or an empty text, so syncCleared and
    // ckbxClearedClick carry the value across by hand.
    ckbxCleared = new QCheckBox(QStringLiteral("Cleared"), sb);
    ckbxCleared->setObjectName(QStringLiteral("ckbxCleared"));
    auto* flags = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(ckbxPosted), static_cast<QWidget*>(ckbxPrinted),
                       static_cast<QWidget*>(DBCheckBox1), static_cast<QWidget*>(ckbxCleared)})
        flags->addWidget(w);
    g->addLayout(flags, 15, 0, 1, 4);
    TotalAmount = AddLabel(g, 16, 0, QStringLiteral("Total"), "TotalAmount", sb);
    lbl_oInt_owed = AddLabel(g, 16, 2, {}, "lbl_oInt_owed", sb);
    lbl_oInt_owed->setVisible(false);
    lblExported = new QLabel(QStringLiteral("Exported"), sb);
    lblExported->setObjectName(QStringLiteral("lblExported"));
    lblExported->setVisible(false);
    g->addWidget(lblExported, 16, 3);
    middle->addWidget(ScrollBox, 1);
    layout->addLayout(middle, 1);

    // ---- buttons
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const QString& text, const QString& hint) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            b->setToolTip(hint);
        buttons->addWidget(b);
    };
    button(AddPmtBtn, "AddPmtBtn", QStringLiteral("&Add Payment"), QStringLiteral("Start here"));
    button(EdtUnaBtn, "EdtUnaBtn", QStringLiteral("&Edit Unapplied"), QStringLiteral("Over and Under payments"));
    button(PostBtn, "PostBtn", QStringLiteral("&Post Payment"), QStringLiteral("Add or Edit payment first"));
    button(BorrNotesBtn, "BorrNotesBtn", QStringLiteral("Notes"), QStringLiteral("Notes about this loan"));
    button(BtnReceipt, "BtnReceipt", QStringLiteral("Receipt"), QStringLiteral("Print a Reciept For the Last Payment"));
    button(CalculatorButton, "CalculatorButton", QStringLiteral("Calculator"), QStringLiteral("Open Calculator"));
    button(SelectBtn, "SelectBtn", QStringLiteral("&Select"), {});
    button(CloseBtn, "CloseBtn", QStringLiteral("&Close"), {});
    layout->addLayout(buttons);
    PmtStatusBar = new QStatusBar(this);
    PmtStatusBar->setObjectName(QStringLiteral("PmtStatusBar"));
    PmtStatusBar->setSizeGripEnabled(false);
    layout->addWidget(PmtStatusBar);

    // ---- events
    connectStatusHandlers();
    // The navigator asks here first and goes on only when the answer is true; clicked then runs
    // the window's part in PaymentNavClick.
    PaymentNav->beforeAction = [this](ui::NavButton b) { return PaymentNavBeforeAction(b); };
    connect(PaymentNav, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) { PaymentNavClick(b); });
    connect(NavigatorBtn, &ui::DbNavigator::clicked, this, [this] { NavigatorBtnClick(); });
    connect(DueDateGrid, &QAbstractItemView::clicked, this, [this] { DueDateGridCellClick(); });
    DueDateGrid->installEventFilter(this);
    connect(AddPmtBtn, &QPushButton::clicked, this, [this] { AddPmtBtnClick(); });
    AddPmtBtn->installEventFilter(this);
    connect(EdtUnaBtn, &QPushButton::clicked, this, [this] { EdtUnaBtnClick(); });
    // Gaining the focus normally runs PostBtnEnter before the click arrives, and postEnterRan_
    // records that. A second press while the button still has the focus brings no new focus event,
    // so the checks run here instead. Clearing the flag on each click keeps an old result from
    // letting a later press through.
    connect(PostBtn, &QPushButton::clicked, this, [this] {
        if (!postEnterRan_)
            postEnterPassed_ = PostBtnEnter();
        postEnterRan_ = false;
        if (postEnterPassed_)
            PostBtnClick();
    });
    PostBtn->installEventFilter(this);
    connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(BorrNotesBtn, &QPushButton::clicked, this, [this] { BorrNotesBtnClick(); });
    connect(BtnReceipt, &QPushButton::clicked, this, [this] { BtnReceiptClick(); });
    connect(CalculatorButton, &QPushButton::clicked, this, [this] { CalculatorButtonClick(); });
    connect(btnSelectVendor, &QPushButton::clicked, this, [this] { btnSelectVendorClick(); });
    // Uses clicked and not toggled: syncCleared sets the box by program, which would send toggled
    // and write to the row merely because another record was shown.
    connect(ckbxCleared, &QCheckBox::clicked, this, [this] { ckbxClearedClick(); });
    connect(EditCOMMENTS, &ui::DbEdit::entered, this, [this] { EditCOMMENTSEnter(); });
    connect(EditCOMMENTS, &ui::DbEdit::exited, this, [this] { EditCOMMENTSExit(); });
    connect(EditNEW_BAL, &ui::DbEdit::entered, this, [this] { EditNEW_BALEnter(); });
    // The late fee, broker and investor amounts are missing from this list because their own exit
    // handlers, connected in connectStatusHandlers, end in TotPay themselves.
    for (ui::DbEdit* e : {EditINTEREST, EditPRINCIPAL, edtOther_owed, EditOTHER_VAMT})
        connect(e, &ui::DbEdit::exited, this, [this] { ExitTotPay(); });
    connect(EditPAST_DUE, &ui::DbEdit::exited, this, [this] { EditPAST_DUEExit(); });
    connect(EditAMT_REC, &ui::DbEdit::exited, this, [this] { AMT_REC_Exit_INTEREST_Enter(EditAMT_REC); });
    // The field is passed on as the sender, so that the shared handler can tell these entries from
    // leaving Amount Received.
    for (ui::DbEdit* e : {EditINTEREST, edtINT_OWED, edtPRINC_OWED})
        connect(e, &ui::DbEdit::entered, this, [this, e] { AMT_REC_Exit_INTEREST_Enter(e); });
    connect(EditPMT_NUM, &ui::DbEdit::exited, this, [this] { EditPMT_NUMExit(); });
    connect(EditSRVC_FEE, &ui::DbEdit::entered, this, [this] { EditSRVC_FEEEnter(); });
    connect(EditSRVC_FEE, &ui::DbEdit::exited, this, [this] { EditSRVC_FEEExit(); });
    connect(PymtStatus, &ui::LookupCombo::entered, this, [this] { PymtStatusEnter(); });
    connect(wwDBDateTimePicker3, &ui::DatePicker::exited, this, [this] { wwDBDateTimePicker3Exit(); });
    // The filter gives these date fields the F8 key, which puts in today's date.
    for (ui::DatePicker* p : {wwDBDateTimePicker1, wwDBDateTimePicker2, wwDBDateTimePicker3, wwDBDateTimePicker4,
                              wwDBDateTimePicker5, dtIntPaid2})
        p->installEventFilter(this);
    connect(srcServFile, &ui::DataSource::recordChanged, this, [this] { syncCleared(); });
    // Compares where the focus was with where it is now, so moving from one field to another
    // inside the area counts neither as entering nor as leaving. With the window as context
    // object, the connection ends when the window does.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const bool wasIn = old && ScrollBox->isAncestorOf(old);
        const bool isIn = now && ScrollBox->isAncestorOf(now);
        if (isIn && !wasIn)
            ScrollBoxEnter();
        else if (wasIn && !isIn)
            ScrollBoxExit();
    });

    FormCreate();
}

// Covers a window destroyed without having been closed; after a normal close released_ is set and
// nothing is left to do. The guard keeps a failing release from throwing out of the destructor.
TfrmServPaym::~TfrmServPaym()
{
    if (!released_ && Data)
        ui::guarded([this] { releaseTables(); });
}

// ---- creation, activation, closing ------------------------------------------------------------

void TfrmServPaym::FormCreate()
{
    TData& d = *Data;
    // Cleared again in releaseTables.
    d.PaymentWindowOpen = true;
    // The twelve tables taken from here on are the ones releaseTables gives back; a table added to
    // one list must be added to the other, or takes and releases no longer match.
    d.AcquireTable(d.tblCompany);
    d.AcquireTable(d.tblBorrowers);
    d.AcquireTable(d.tblLoans);
    d.AcquireTable(d.tblShare);
    d.AcquireTable(d.tblServFile);
    d.AcquireTable(d.tblLupAmort);
    d.AcquireTable(d.tblLupPStat);
    d.SetIndexName(d.tblChkFile, "inv_num");
    d.AcquireTable(d.tblChkFile);
    d.AcquireTable(d.tblIFund);
    d.AcquireTable(d.tblProperties);
    d.AcquireTable(d.tblTrust1);
    d.AcquireTable(d.tblVendors);
    // Guarded on its own, so that a failure to set the vendor index does not stop the rest of the
    // set-up.
    ui::guarded([&] { d.SetIndexName(d.tblVendors, "VEND_NUM"); });
    State.BreakdownComputed = false;
    State.AmountReceivedLeft = false;
    State.DayBasis = 36000;
    TotPay();
    PostBtn->setEnabled(false);
    // The starting answer; EditPMT_NUMExit replaces it when the user is asked, and it goes back to
    // true after a payment has been posted or distributed.
    State.FeeOnInitialPayment = true;
    setBrowsing(true);
}

void TfrmServPaym::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    // A window can be shown repeatedly, for example after being hidden. Activation moves the
    // tables and resets the entry state, so it runs for the first showing alone; SelectBtnClick
    // calls it directly for another loan.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

// Reads the current records of the borrower and loan tables, so both must already stand on the
// account; FormActivate finds them first.
void TfrmServPaym::loadHeader()
{
    TData& d = *Data;
    const xbase::Table& b = d.tblBorrowers;
    const xbase::Table& l = d.tblLoans;
    auto money = [](base::Currency c) { return ui::toQ(base::formatCurrency(kMoney, c)); };
    lblBorrName->setText(ui::toQ(b.asString("F_NAME") + " " + b.asString("L_NAME")));
    lblLoanNumber->setText(ui::toQ(l.asString("ACCOUNT")));
    lblLoanAmount->setText(money(l.asCurrency("LOANAMT")));
    // The payment shown is the sum of three fields: 1,000.00 in PAYMENT, 25.00 in BORR_FEE and
    // 100.00 in DRE_IMP_MO give $1,125.00.
    lblPayment->setText(money(l.asCurrency("PAYMENT") + l.asCurrency("BORR_FEE") + l.asCurrency("DRE_IMP_MO")));
    lblLateCharge->setText(money(l.asCurrency("LATE_CHRG")));
    dspBorrCollFee->setText(money(l.asCurrency("BORR_FEE")));
    lblBalloonDate->setText(ui::toQ(l.asDate("BALLON_DAY").toMdy()));
    const std::string type = l.asString("TYPE_LOAN");
    std::string meaning;
    xbase::Table& amort = d.tblLupAmort;
    // Without an open lookup table, or without a matching VALUE, the meaning stays empty and the
    // label is blank. The controls are held still because the search moves the table's current
    // record.
    if (amort.isOpen()) {
        ui::ControlsDisabled quiet(amort);
        for (amort.first(); !amort.eof(); amort.next())
            if (amort.asString("VALUE") == type) {
                meaning = amort.asString("MEANING");
                break;
            }
    }
    lblLoanType->setText(ui::toQ(meaning));
    // The order decides when several cases apply: "D" in PIPESTAT comes before the loan type, and
    // type "H" before the incremental flag. A loan of type "H" with INCR_LOAN set therefore shows
    // HELOC.
    if (l.asString("PIPESTAT") == "D")
        lblInterestIn->setText(QStringLiteral("In Advance"));
    else if (type == "H")
        lblInterestIn->setText(QStringLiteral("HELOC"));
    else if (l.asBoolean("INCR_LOAN"))
        lblInterestIn->setText(QStringLiteral("Incremental"));
    else
        lblInterestIn->setText(QStringLiteral("In Arrears"));
    // Captions alone change; the pickers stay bound to DATE_REC and INT_PAID_2. The other branch
    // restores texts and colour explicitly, because Select can bring a loan of another type into
    // the same window.
    if (type == "T" || type == "Y" || type == "X") {
        lblIntPaid2->setText(QStringLiteral("Pmt to Pmt Due"));
        lblDateRec->setText(QStringLiteral("Interest Paid To"));
        lblDateRec->setStyleSheet(QStringLiteral("color: red"));
    } else {
        lblIntPaid2->setText(QStringLiteral("Int. Paid To Date"));
        lblDateRec->setText(QStringLiteral("Date Received"));
        lblDateRec->setStyleSheet({});
    }
    const bool collFee = d.Options.OptBorrowerCollectionFee() == 'B';
    lblBorrCollFee->setVisible(collFee);
    dspBorrCollFee->setVisible(collFee);
}

// Brings the window to the account in CurAccount, on the first showing and again after Select. It
// finds the borrower and the loan, limits the payment, share and funding tables to that account,
// and then sets which buttons the user may use.
void TfrmServPaym::FormActivate()
{
    TData& d = *Data;
    const std::string account = d.CurAccount;
    const std::string key = records::AccountKey(account);
    bool found = true;
    ui::guarded([&] {
        d.SetIndexName(d.tblBorrowers, "account");
        d.SetIndexName(d.tblLoans, "ACCOUNT");
        found = d.tblBorrowers.findKey(key) && d.tblLoans.findKey(key);
    });
    if (!found) {
        ui::prompt().warning("Unable to find Borrower " + account);
        return;
    }
    // The repairs below delete rows, so a read-only user goes without them.
    const bool repairs = !d.ReadOnlyUser;
    ui::guarded([&] {
        xbase::Table& sf = d.tblServFile;
        d.SetIndexName(sf, "ACCOUNT");
        // Has to come before the range is set: a row with a blank account lies outside this
        // account's range and could not be reached afterwards.
        if (repairs && servicing::DeleteBlankAccountRow(sf))
            ui::prompt().information("Blank ServFile record deleted");
        // The same key at both ends limits the table to one account. The move to the last row then
        // stays within that account.
        sf.setRange(key, key);
        sf.last();
        xbase::Table& share = d.tblShare;
        d.SetIndexName(share, "ACCOUNT");
        if (repairs && servicing::DeleteBlankAccountRow(share))
            ui::prompt().information("Blank Share record deleted");
        // Later steps rely on this range to meet the shares of this loan alone.
        share.setRange(key, key);
        xbase::Table& ifund = d.tblIFund;
        if (ifund.indexTag().empty())
            d.SetIndexName(ifund, "ACCOUNT");
        ifund.setRange(key, key);
        d.SetIndexName(d.tblProperties, "ACCOUNT");
        d.tblProperties.findKey(key);
    });
    ui::guarded([&] { loadHeader(); });
    TotPay();
    // ValidateAll writes to the payment rows, so it is not run for a read-only user; mayAdd then
    // stays false and adding, editing and the unapplied editor remain locked.
    bool mayAdd = false;
    if (!d.ReadOnlyUser)
        mayAdd = ValidateAll();
    PaymentNav->setEnabled(mayAdd);
    AddPmtBtn->setEnabled(mayAdd);
    EdtUnaBtn->setEnabled(mayAdd);
    // Has to be reset before setBrowsing, which reads it to decide whether the Posted and Printed
    // boxes are locked.
    State.AddingPayment = false;
    setBrowsing(true);
    SelectBtn->setFocus();
    lblForeclosure->setVisible(d.tblBorrowers.asBoolean("FORECLOSE"));
    syncCleared();
}

// Returns false when PIPESTAT is "P", and the caller then allows no payment work. Otherwise it
// returns true, even for a loan without payment rows. Besides checking, it renews the mark on the
// newest row, sets NoPaymentRows and fills a missing status, which is why Select and Close call it
// and ignore the result.
bool TfrmServPaym::ValidateAll()
{
    TData& d = *Data;
    xbase::Table& loan = d.tblLoans;
    if (loan.asString("PIPESTAT") == "P") {
        ui::prompt().information("This Loan is marked Paid Off. Status can be changed in Borrower Input.");
        return false;
    }
    MainPanel("Loading...");
    ui::guarded([&] {
        xbase::Table& sf = d.tblServFile;
        bool rows = false;
        {
            // The scope ends before the status is looked at, so the bound controls are working
            // again by the time the row may be edited.
            ui::ControlsDisabled quiet(sf);
            rows = servicing::MarkNewestRow(sf);
        }
        State.NoPaymentRows = !rows;
        if (rows) {
            std::string status = sf.asString("LOAN_STAT");
            // A row without a status takes the loan's, saved at once: an empty row status with "N"
            // on the loan becomes "N" on the row and 'N' in State. When both are empty, State
            // holds a blank and not the first letter of an empty text.
            if (status.empty()) {
                status = loan.asString("LOAN_STAT");
                sf.edit();
                sf.setString("LOAN_STAT", status);
                sf.post();
            }
            State.PaymentStatus = status.empty() ? ' ' : status[0];
        }
    });
    MainPanel("");
    lbl_oInt_owed->setVisible(false);
    return true;
}

// Both tests are needed. Several steps post the row in the middle of an entry, so the table can be
// out of edit mode while a new payment is still unfinished.
bool TfrmServPaym::RowInProgress() const
{
    return Data->tblServFile.editing() || State.AddingPayment;
}

// A false result keeps the window open; canClose passes it on. The tables are released on the way
// out, so the method must not return true and leave the window in use.
bool TfrmServPaym::FormClose()
{
    if (RowInProgress()) {
        ui::prompt().warning(
            "You Are In The Process of Entering Payment. Please Cancel or Post Payment Button To Exit Gracefully!");
        return false;
    }
    // Zero is a real payment number, used for odd days interest, so "none" is a negative value. It
    // is reset after the warning so that the same payment is not reported twice.
    if (movedPmtNum_ >= 0) {
        // The loan already shows this payment; without its second press it has no entries.
        ui::prompt().warning("Payment #" + std::to_string(movedPmtNum_) + "." + std::to_string(movedPmtNum2_) +
                             " updated the loan but was not posted. Post it or check the loan and its investors.");
        movedPmtNum_ = -1;
    }
    ui::guarded([this] { releaseTables(); });
    return true;
}

bool TfrmServPaym::canClose()
{
    return FormClose();
}

// Detaches the controls first, then cancels the ranges, then gives the tables back. The flag at
// the top makes a second call harmless, since both FormClose and the destructor come here.
void TfrmServPaym::releaseTables()
{
    if (released_)
        return;
    released_ = true;
    TData& d = *Data;
    d.PaymentWindowOpen = false;
    DueDateGrid->setDataSource(nullptr);
    srcServFile->setTable(nullptr);
    // A table that is still held elsewhere would otherwise go on showing this account alone. A
    // table that could not be opened has no range to cancel.
    for (xbase::Table* t : {&d.tblServFile, &d.tblIFund, &d.tblShare})
        if (t->isOpen())
            t->cancelRange();
    for (xbase::Table* t : {&d.tblCompany, &d.tblBorrowers, &d.tblLoans, &d.tblShare, &d.tblServFile,
                            &d.tblLupAmort, &d.tblLupPStat, &d.tblChkFile, &d.tblIFund, &d.tblProperties,
                            &d.tblTrust1, &d.tblVendors})
        d.ReleaseTable(*t);
    d.SetIndexName(d.tblChkFile, "INV_NUM");
}

void TfrmServPaym::SelectBtnClick()
{
    TData& d = *Data;
    ui::guarded([&] {
        // The activation that follows a new choice moves both tables, so a pending edit is settled
        // while its record is still current.
        ui::DataSource::settleEdit(d.tblServFile);
        ui::DataSource::settleEdit(d.tblLoans);
    });
    ValidateAll();
    d.CurAccount.clear();
    // Activation follows a completed choice; when the selection is given up, the window keeps the
    // rows it shows.
    if (frmMain && frmMain->SelectBorrower(false))
        FormActivate();
}

void TfrmServPaym::CloseBtnClick()
{
    // Run once more for its effect on the rows, so that the newest row is marked properly when the
    // loan is left; the result does not matter here.
    ValidateAll();
    setModalResult(ui::mrOk);
    if (!isModal())
        close();
}

// ---- the navigator -----------------------------------------------------------------------------

bool TfrmServPaym::PaymentNavBeforeAction(ui::NavButton b)
{
    using ui::NavButton;
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    // One row at a time: starting another action would move the table off the unfinished row.
    // Cancel is missing from the test, so the user can still get out.
    if ((b == NavButton::Insert || b == NavButton::Delete || b == NavButton::Edit) && RowInProgress()) {
        ui::prompt().warning("You must post or cancel the payment first!");
        return false;
    }
    bool go = true;
    switch (b) {
    case NavButton::Insert:
        // The guarded call stands before go on purpose. Its body may set go to false while it
        // runs, and && reads go afterwards. The other way round, the old true would be read first
        // and a refusal would be lost.
        go = ui::guarded([&] {
            std::string refusal;
            {
                ui::ControlsDisabled quiet(sf);
                // An empty text means that the new payment may go ahead.
                refusal = servicing::BeginNewPayment(d, State);
            }
            if (!refusal.empty()) {
                ui::prompt().warning(refusal);
                go = false;
            }
        }) && go;
        break;
    case NavButton::Delete:
        go = ui::guarded([&] {
            // Everything that can stop the deletion comes before the first write: the refusal, the
            // warnings, the master password and the question, which has Cancel as its default
            // answer.
            const servicing::PaymentDeletion checks = servicing::PaymentDeletionChecks(d, Pirn(), base::Date::today());
            if (!checks.refusal.empty()) {
                QApplication::beep();
                ui::prompt().warning(checks.refusal);
                go = false;
                return;
            }
            servicing::ShowNotices(checks.warnings);
            if (checks.masterPassword && !AskMasterPassword()) {
                go = false;
                return;
            }
            if (vem32::MessageDlgWithDefault(servicing::QuestionDeletePayment, vem32::MsgDlgType::Confirmation,
                                             vem32::MsgDlgButtons::YesCancel, ui::Answer::Cancel) != ui::Answer::Yes) {
                go = false;
                return;
            }
            // The undo as one transaction: the loan put back, the entries, the audit row and the
            // payment row itself go together; its warnings come after.
            servicing::UndoOutcome undo;
            {
                ui::ControlsDisabled quietEntries(d.tblChkFile);
                ui::ControlsDisabled quiet(sf);
                undo = servicing::UndoPayment(d, TfrmMain::IniSwitch("EXCALC=TRUE"));
            }
            // After the last payment has been deleted, the next Insert has to know that the loan
            // has no rows to continue from.
            State.NoPaymentRows = undo.noneLeft;
            if (undo.loan.previousRow)
                servicing::ShowNotices(checks.afterUndo);
            MainPanel("Payment Deleted...");
            // The row is gone already: the navigator has nothing left to do but the window's part.
            PaymentNavClick(NavButton::Delete);
            // False although the deletion succeeded: true would let the navigator delete the row
            // that has since become current.
            go = false;
        }) && go;
        break;
    case NavButton::Edit:
        // A printed payment has checks behind it, so changing it takes the master password.
        // PaymentNavClick warns again once the row is open.
        if (sf.asBoolean("PRINTED") && !AskMasterPassword())
            return false;
        // Goes by the deposit date on the row as it stands, before any change is made to it.
        if (Pirn() && servicing::EarlierMonth(sf.asDate("DEP_DATE"), base::Date::today())) {
            ui::prompt().warning("Entries in previous months not allowed");
            return false;
        }
        break;
    case NavButton::Post:
        QApplication::beep();
        ui::prompt().warning("Use Post Payment Button To Post!");
        return false;
    default:
        break;
    }
    return go;
}

// Switches between two states: while browsing, the grid, the movement buttons, Select and Close
// work; during entry the entry area works instead. AddingPayment must have its new value before
// the call, because the lock on the flag boxes is read from it.
void TfrmServPaym::setBrowsing(bool browsing)
{
    DueDateGrid->setEnabled(browsing);
    NavigatorBtn->setEnabled(browsing);
    // Select also waits for the borrower editor to be closed.
    SelectBtn->setEnabled(browsing && !Data->BorrowerEditorOpen);
    CloseBtn->setEnabled(browsing);
    ScrollBox->setEnabled(!browsing);
    // A new row's flags are the posting's to set.
    const bool flagsLocked = State.AddingPayment;
    for (ui::DbCheckBox* c : {ckbxPosted, ckbxPrinted}) {
        c->setEnabled(!flagsLocked);
        c->setFocusPolicy(flagsLocked ? Qt::NoFocus : Qt::StrongFocus);
    }
}

// The window's part after a navigator action. It is also called directly: by the Delete case
// above, once the row is gone, and by InitNewPmt with Cancel when the user declines a question.
void TfrmServPaym::PaymentNavClick(ui::NavButton b)
{
    using ui::NavButton;
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    xbase::Table& loan = d.tblLoans;
    State.AmountReceivedLeft = false;
    PostBtn->setEnabled(true);
    switch (b) {
    case NavButton::Insert:
        // When a question was declined, InitNewPmt has already been through the Cancel case below,
        // which disabled Post and returned the window to browsing.
        if (!InitNewPmt())
            return;
        // The account range is laid over this field, so the new row belongs to the loan on view
        // only once it is filled.
        ui::guarded([&] { sf.setString("ACCOUNT", loan.asString("ACCOUNT")); });
        // Set before setBrowsing, which then locks the Posted and Printed boxes for the new row.
        State.AddingPayment = true;
        setBrowsing(false);
        PymtStatus->setFocus();
        // Makes the first press on Post work out the breakdown and stop, so that the user sees the
        // amounts before they count.
        State.BreakdownComputed = false;
        setStatusText(" ");
        break;
    case NavButton::Delete:
        // The undo's writes (the loan's balance when no payment is left among them) were made
        // with the row's deletion, before this.
        PostBtn->setEnabled(false);
        setBrowsing(true);
        break;
    case NavButton::Edit:
        if (sf.asBoolean("PRINTED")) {
            QApplication::beep();
            ui::prompt().warning("WARNING...Checks have already been PAID. Investor files may need adjustment.");
        }
        setBrowsing(false);
        PymtStatus->setFocus();
        // An existing row already has its amounts; marking the breakdown as done keeps Post from
        // replacing them with computed ones.
        State.BreakdownComputed = true;
        break;
    case NavButton::Cancel:
        ui::guarded([&] {
            ui::ControlsDisabled quiet(sf);
            // The fee step may already have moved the loan on for this payment (MoveLoanForward in
            // EditSRVC_FEEEnter), so a cancel concerns the loan as well as the row.
            servicing::PutNextPaymentBack(sf, loan);
        });
        PostBtn->setEnabled(false);
        State.AddingPayment = false;
        setBrowsing(true);
        TotPay();
        break;
    default:
        break;
    }
}

// Prepares the inserted row: questions, due dates, then the row's fields. It runs for a new
// payment and again from RecalcAmtDue when a typed date changes the days of an incremental loan.
// The result is false when a question is declined or the preparation fails.
bool TfrmServPaym::InitNewPmt()
{
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    // Drops the table's edit first and then runs the window's Cancel case; it returns false so
    // that the caller can leave in one statement.
    auto giveUp = [&] {
        ui::guarded([&] {
            if (sf.editing())
                sf.cancel();
        });
        PaymentNavClick(ui::NavButton::Cancel);
        return false;
    };
    // An answer other than Yes gives up the whole payment, and Cancel is the default, so pressing
    // Enter by habit does not accept one.
    for (const std::string& question : servicing::AcceptPaymentQuestions(d.tblBorrowers, d.tblLoans))
        if (vem32::MessageDlgWithDefault(question, vem32::MsgDlgType::Confirmation, vem32::MsgDlgButtons::YesCancel,
                                         ui::Answer::Cancel) != ui::Answer::Yes)
            return giveUp();
    // Works on State before PrepareNewPaymentRow is handed the same State to fill the row.
    servicing::ShowNotices(servicing::NewPaymentDueDates(State, core::ReadLoanRow(d.tblLoans), base::Date::today()));
    return ui::guarded([&] {
        // The object that holds the controls still can be made on an open table alone, so it sits
        // in an optional. Declared outside the if, it lasts until the row has been prepared.
        std::optional<ui::ControlsDisabled> quiet;
        if (d.tblIFund.isOpen())
            quiet.emplace(d.tblIFund);
        servicing::PrepareNewPaymentRow(d, State);
    });
}

// ---- payment status, amount due and unapplied funds ---------------------------------------------

namespace {

// Collects the options and the installation afresh on each call, so the status rules get their
// settings as arguments and do not reach for the data module.
servicing::StatusContext StatusContextNow()
{
    const TData& d = *Data;
    servicing::StatusContext c;
    c.incrementalOnLoanAmount = d.Options.OptIncrementalOnLoanAmount();
    c.borrowerCollectionFee = d.Options.OptBorrowerCollectionFee();
    c.companyAccount = d.CompanyAccount;
    c.debug = d.DebugMode();
    return c;
}

// Writes what a rule changed into the current payment row.
void WriteBack(xbase::Table& sf, const servicing::PaymentRow& before, const servicing::PaymentRow& after)
{
    // An unchanged row is not put into edit mode; otherwise passing through a field would start an
    // edit that the user then had to cancel.
    if (before == after)
        return;
    if (!sf.editing())
        sf.edit();
    servicing::WritePaymentRow(sf, before, after);
}

// Saves the row in progress (pending changes posted) and keeps it open for the next fields.
void SaveRow(xbase::Table& sf)
{
    if (!sf.editing())
        return;
    // Text typed into a bound control may not have reached the record yet; without this the post
    // would save the old value.
    ui::DataSource::commitControlsOf(sf);
    sf.post();
    sf.edit();
}

} // namespace

void TfrmServPaym::connectStatusHandlers()
{
    connect(PymtStatus, &ui::LookupCombo::exited, this, [this] { PymtStatusCloseUp(); });
    connect(EditPMT_NUM, &ui::DbEdit::entered, this, [this] { EditPMT_NUMEnter(); });
    connect(dtIntPaid2, &ui::DatePicker::exited, this, [this] { RecalcAmtDue(); });
    connect(EditLATE_FEES, &ui::DbEdit::exited, this, [this] { EditLATE_FEESExit(); });
    connect(EditOTHER_B, &ui::DbEdit::exited, this, [this] { FlagInvBrk(EditOTHER_B); });
    connect(EditOTHER_I, &ui::DbEdit::exited, this, [this] { FlagInvBrk(EditOTHER_I); });
}

// The rule runs even when no row is in progress, because it also works on State; the row itself is
// written back during an entry alone.
void TfrmServPaym::PymtStatusEnter()
{
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    ui::guarded([&] {
        if (!sf.onRowOrNew() || !d.tblLoans.isOpen())
            return;
        const servicing::PaymentRow before = servicing::ReadPaymentRow(sf);
        servicing::PaymentRow row = before;
        const bool inProgress = RowInProgress();
        servicing::EnterPaymentStatus(State, row, servicing::StatusLoanFromRow(d.tblLoans), inProgress);
        if (inProgress)
            WriteBack(sf, before, row);
    });
}

void TfrmServPaym::PymtStatusCloseUp()
{
    // The status rules shape a new payment. When an existing row is edited, leaving the field
    // changes nothing else, so amounts already recorded stand.
    if (!State.AddingPayment)
        return;
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    servicing::StatusStepResult result;
    ui::guarded([&] {
        if (!sf.onRowOrNew())
            return;
        const servicing::PaymentRow before = servicing::ReadPaymentRow(sf);
        servicing::PaymentRow row = before;
        const servicing::StatusLoan loan = servicing::StatusLoanFromRow(d.tblLoans);
        const servicing::StatusContext context = StatusContextNow();
        // The questions are put first and their answers handed over, so the rule itself can run
        // through without opening a window.
        const servicing::StatusAnswers answers =
            servicing::AskStatusQuestions(servicing::PaymentStatusQuestions(State, row, loan, context));
        result = servicing::ApplyPaymentStatus(State, row, loan, context, answers);
        WriteBack(sf, before, row);
    });
    // Done after the row has been written, because moving the focus runs EditNEW_BALEnter, which
    // works out the balance and the fee from that row.
    if (result.focusNewBalance && ScrollBox->isEnabled())
        EditNEW_BAL->setFocus();
}

void TfrmServPaym::EditPMT_NUMEnter()
{
    setStatusText("For Additional Payments to Past Month, Use Last Month #. Enter 0 for Odd Days Interest");
    const xbase::Table& sf = Data->tblServFile;
    // Remembers the number for the comparison on exit; -1 stands for no current row.
    pmtNumOnEnter_ = sf.onRowOrNew() ? static_cast<int>(sf.asInteger("PMT_NUM")) : -1;
}

void TfrmServPaym::EditPMT_NUMExit()
{
    setStatusText("");
    if (!RowInProgress())
        return;
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    servicing::PaymentNumberResult result = servicing::PaymentNumberResult::Regular;
    const bool ok = ui::guarded([&] {
        if (!sf.onRowOrNew())
            return;
        const servicing::PaymentRow before = servicing::ReadPaymentRow(sf);
        // Leaving the field again with the same number must not move the dates once more.
        if (before.PMT_NUM == pmtNumOnEnter_)
            return;
        servicing::PaymentRow row = before;
        const servicing::PaymentNumberStep step =
            servicing::ApplyPaymentNumber(State, row, servicing::StatusLoanFromRow(d.tblLoans));
        result = step.result;
        servicing::ShowNotices(step.notices);
        // The answer stays in State until the payment has been distributed, where distContext
        // passes it on.
        if (step.askFeeOnInitialPayment)
            State.FeeOnInitialPayment = servicing::AskFeeOnInitialPayment();
        // Returning from here still counts as success for the guard, so a refusal has to be tested
        // separately below. Neither the changed fields nor the row are saved in that case.
        if (result == servicing::PaymentNumberResult::Refused)
            return;
        WriteBack(sf, before, row);
        SaveRow(sf);
        // Entered with 12 and left with 13, the step runs once; if the rule keeps the 13, leaving
        // again with 13 finds the numbers equal and moves no dates.
        pmtNumOnEnter_ = row.PMT_NUM;
    });
    // Refused or failed, the user is put back into the field to type another number.
    if (!ok || result == servicing::PaymentNumberResult::Refused) {
        EditPMT_NUM->setFocus();
        return;
    }
    if (result == servicing::PaymentNumberResult::AdditionalPart)
        EditPMT_NUM_2->setFocus();
}

// Runs when the interest paid to date is left during an entry. The rule decides whether the amount
// due changes, whether an incremental loan must be prepared anew, and whether the focus returns to
// the date.
void TfrmServPaym::RecalcAmtDue()
{
    if (!RowInProgress())
        return;
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    servicing::RecalcResult result;
    const servicing::StatusContext context = StatusContextNow();
    ui::guarded([&] {
        if (!sf.onRowOrNew())
            return;
        const servicing::PaymentRow before = servicing::ReadPaymentRow(sf);
        servicing::PaymentRow row = before;
        result = servicing::RecalcAmountDue(State, row, servicing::StatusLoanFromRow(d.tblLoans), context,
                                            State.AddingPayment);
        servicing::ShowNotices(result.notices);
        WriteBack(sf, before, row);
    });
    if (result.rerunIncremental) {
        // The fundings' days now run to the typed date.
        ui::guarded([&] {
            // Preparing the row writes its fields, so it must be open for editing before
            // InitNewPmt.
            if (!sf.editing())
                sf.edit();
        });
        if (!InitNewPmt())
            return;
        ui::guarded([&] {
            // Read again here because InitNewPmt has just refilled the row; the copy taken at the
            // top is out of date.
            const servicing::PaymentRow before = servicing::ReadPaymentRow(sf);
            servicing::PaymentRow row = before;
            servicing::IncrementalAmountDue(State, row, context);
            WriteBack(sf, before, row);
        });
    }
    if (result.focusBack)
        dtIntPaid2->setFocus();
}

void TfrmServPaym::EditLATE_FEESExit()
{
    TData& d = *Data;
    const xbase::Table& sf = d.tblServFile;
    bool offer = false;
    ui::guarded([&] {
        // The tests are ordered so that the row and the loan are read only once both are known to
        // be there.
        offer = sf.onRowOrNew() && d.tblLoans.isOpen() &&
                servicing::OffersLateFeeToBroker(d.CompanyAccount, servicing::ReadPaymentRow(sf),
                                                 servicing::StatusLoanFromRow(d.tblLoans));
    });
    if (offer) {
        const servicing::CategoryChoice choice = servicing::LateFeeCategories();
        TdlgCategory dlg(this);
        dlg.setItems(choice.items);
        dlg.setItemIndex(choice.preselected);
        core::NotifyWindowCreated(dlg);
        // The first item stands for the broker. Closing the dialog without OK leaves the flag as
        // it was.
        if (core::ShowModalWindow(dlg) == ui::mrOk)
            State.LateFeesToBroker = dlg.itemIndex() == 0;
    }
    TotPay();
}

// Serves the broker and the investor amount. A non-zero amount needs a category, which is asked
// for here; whatever the sender, the total is refreshed at the end.
void TfrmServPaym::FlagInvBrk(QWidget* sender)
{
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    const bool broker = sender == EditOTHER_B;
    if ((broker || sender == EditOTHER_I) && RowInProgress() && sf.onRowOrNew()) {
        ui::guarded([&] {
            const servicing::PaymentRow before = servicing::ReadPaymentRow(sf);
            servicing::PaymentRow row = before;
            // The category code is kept in PRIN_OWED for the broker's amount and in LATE_OWED for
            // the investors', whatever those names suggest. Being a reference, it changes the row
            // copy directly, and WriteBack sees the difference.
            int& code = broker ? row.PRIN_OWED : row.LATE_OWED;
            // No amount, no category: a code left from an earlier amount is cleared without a
            // question.
            if ((broker ? row.OTHER_B : row.OTHER_I).isZero()) {
                code = 0;
            } else {
                const servicing::CategoryChoice choice =
                    broker ? servicing::BrokerCategories(code) : servicing::InvestorCategories(code);
                TdlgCategory dlg(this);
                dlg.setItems(choice.items);
                dlg.setItemIndex(choice.preselected);
                core::NotifyWindowCreated(dlg);
                // A cancelled dialog, or one without a selection, keeps the code that the row had.
                if (core::ShowModalWindow(dlg) == ui::mrOk && dlg.itemIndex() >= 0)
                    code = broker ? servicing::BrokerCategoryCode(dlg.itemIndex())
                                  : servicing::InvestorCategoryCode(dlg.itemIndex());
            }
            WriteBack(sf, before, row);
        });
    }
    TotPay();
}

void TfrmServPaym::EdtUnaBtnClick()
{
    Unappli(false);
}

// Opens the editor on the account's unapplied entries. With WriteEntry, an entry is first made
// from the current payment row: its over or under amount, past due code and comment.
void TfrmServPaym::Unappli(bool WriteEntry)
{
    TData& d = *Data;
    xbase::Table& una = d.tblUnApplied;
    // Taken for the length of this call alone; the release at the end also runs when the table did
    // not open or the preparation failed.
    d.AcquireTable(una);
    if (una.isOpen()) {
        const bool ready = ui::guarded([&] {
            d.SetIndexName(una, "ACCOUNT");
            const std::string key = records::AccountKey(d.CurAccount);
            una.setRange(key, key);
            una.last();
            const xbase::Table& sf = d.tblServFile;
            if (WriteEntry && sf.onRowOrNew()) {
                servicing::UnappliedEntry e;
                e.account = d.CurAccount;
                e.date = base::Date::today();
                const core::ServRow row = core::ReadServRow(sf);
                e.amount = row.OTHER_OWED;
                e.code = row.PAST_CODE;
                e.desc = row.COMMENTS;
                e.user = d.UserName;
                xbase::Transaction tx;
                servicing::WriteUnappliedEntry(una, e);
                tx.commit();
            }
        });
        // Without the range the editor would not be limited to this account, so it stays closed
        // when the preparation failed.
        if (ready) {
            TfrmUnapplied editor(this);
            core::NotifyWindowCreated(editor);
            core::ShowModalWindow(editor);
        }
        ui::guarded([&] { una.cancelRange(); });
    }
    d.ReleaseTable(una);
}

// ---- other handlers ----------------------------------------------------------------------------

void TfrmServPaym::AddPmtBtnClick()
{
    // Goes through the navigator, so that the checks before the action and the window's part after
    // it run just as for the navigator's own button.
    PaymentNav->click(ui::NavButton::Insert);
}

void TfrmServPaym::AddPmtBtnEnter()
{
    const xbase::Table& loan = Data->tblLoans;
    if (!loan.isOpen() || loan.recNo() == 0)
        return;
    // Asks when the first payment date of a type "S" loan is still ahead: with that date on 1
    // June, 31 May asks and 1 June does not. An answer other than Yes sends the focus to Select,
    // away from the button that was about to be pressed.
    if (loan.asString("TYPE_LOAN") == "S" && loan.asDate("DATE_PMT_1") > base::Date::today() &&
        vem32::MessageDlgWithDefault("     This is a Straight Note Loan. There is no monthly payments due\r\r"
                                    "     Are you sure you want to enter a payment?",
                                    vem32::MsgDlgType::Confirmation, vem32::MsgDlgButtons::YesCancel,
                                    ui::Answer::Cancel) != ui::Answer::Yes)
        SelectBtn->setFocus();
}

void TfrmServPaym::NavigatorBtnClick()
{
    ui::guarded([] { ui::DataSource::settleEdit(Data->tblServFile); });
    TotPay();
    // The number of days belongs to the breakdown just worked out, not to the row moved to.
    lbl_oInt_owed->setVisible(false);
}

void TfrmServPaym::DueDateGridCellClick()
{
    TotPay();
}

void TfrmServPaym::DueDateGridKeyUp()
{
    TotPay();
}

// Fills today's date into whichever field the picker is bound to, so one handler serves the six
// pickers.
void TfrmServPaym::StuffDate(ui::DatePicker* picker)
{
    if (!picker)
        return;
    ui::guarded([&] {
        // The date is written only into a row that is in edit mode or can be put into it through
        // the source.
        if (!srcServFile->canChange() && !Data->tblServFile.editing())
            return;
        if (!Data->tblServFile.editing() && !srcServFile->startEditing())
            return;
        Data->tblServFile.setDate(picker->dataField(), base::Date::today());
    });
}

void TfrmServPaym::setStatusText(const std::string& text)
{
    PmtStatusBar->showMessage(ui::toQ(text));
}

void TfrmServPaym::EditCOMMENTSEnter()
{
    setStatusText("Before Comment, Enter \"P:\" To Print Comment on Check, \"R:\" To Hold Comment for Next Payment");
}

void TfrmServPaym::EditCOMMENTSExit()
{
    setStatusText("");
}

void TfrmServPaym::ScrollBoxEnter()
{
    setStatusText("");
    // The choice holds for one stay in the entry area; a new stay starts without it, so the answer
    // for one payment is not carried over to the next.
    State.LateFeesToBroker = false;
}

void TfrmServPaym::ScrollBoxExit()
{
    setStatusText("");
}

void TfrmServPaym::BorrNotesBtnClick()
{
    TfrmInveNote note(this);
    note.setWindowTitle(QStringLiteral("Borrower Notepad"));
    core::NotifyWindowCreated(note);
    core::ShowModalWindow(note);
}

void TfrmServPaym::BtnReceiptClick()
{
    // The pointer deletes the form when the handler ends. A deleted child leaves its parent's
    // list, so the window does not delete it a second time.
    std::unique_ptr<QWidget> receipt(core::CreateWindowOf("TfrmReceipt", this, true));
    core::NotifyWindowCreated(*receipt);
    // The receipt form prints the account it is given; a stand-in without that is shown.
    if (QMetaObject::invokeMethod(receipt.get(), "PrintReceipt", Qt::DirectConnection,
                                  Q_ARG(QString, ui::toQ(Data->CurAccount))))
        return;
    if (auto* dialog = qobject_cast<QDialog*>(receipt.get()))
        core::ShowModalWindow(*dialog);
}

void TfrmServPaym::CalculatorButtonClick()
{
    const int r = platform::startProgram("CALC.EXE");
    // Windows program starts report success with a value above 32, so 32 is still an error and 33
    // is not.
    if (r < 33)
        ui::prompt().error("Error Starting Calculator. Error #" + std::to_string(r));
}

void TfrmServPaym::btnSelectVendorClick()
{
    TData& d = *Data;
    // Emptied first, so that a vendor chosen earlier elsewhere cannot be taken for the new choice.
    d.CurVendor.clear();
    if (!frmMain || !frmMain->SelectVendor(true))
        return;
    ui::guarded([&] {
        xbase::Table& sf = d.tblServFile;
        if (!sf.editing())
            sf.edit();
        sf.setString("OTHER_V", d.CurVendor);
    });
}

void TfrmServPaym::ckbxClearedClick()
{
    if (!RowInProgress()) {
        // The click has already changed the box on screen; outside an entry it is set back to what
        // the row holds.
        syncCleared();
        return;
    }
    ui::guarded([&] {
        xbase::Table& sf = Data->tblServFile;
        if (!sf.editing())
            sf.edit();
        sf.setString("CLEARED", ckbxCleared->isChecked() ? "X" : "");
    });
}

// Carries the row's state to the screen and writes nothing. A closed table or a missing row clears
// both marks, so nothing is left standing from the row shown before.
void TfrmServPaym::syncCleared()
{
    const xbase::Table& sf = Data->tblServFile;
    const bool cleared = sf.isOpen() && sf.recNo() != 0 && sf.asString("CLEARED") == "X";
    ckbxCleared->setChecked(cleared);
    const bool exported = sf.isOpen() && sf.recNo() != 0 && sf.asBoolean("EXPORTED");
    lblExported->setVisible(exported);
}

void TfrmServPaym::wwDBDateTimePicker3Exit()
{
    const xbase::Table& sf = Data->tblServFile;
    // A warning alone: the date is kept, whereas starting an edit on a row with such a date is
    // refused in PaymentNavBeforeAction.
    if (Pirn() && sf.isOpen() && servicing::EarlierMonth(sf.asDate("DEP_DATE"), base::Date::today()))
        ui::prompt().warning("Warning - previous month entry");
}

void TfrmServPaym::EditNEW_BALEnter()
{
    // The balance goes into the row first, because the fee step that follows may move the loan
    // forward from this row and then posts it.
    RecalcLoanBalance();
    EditSRVC_FEEEnter();
}

void TfrmServPaym::ExitTotPay()
{
    TotPay();
}

void TfrmServPaym::EditPAST_DUEExit()
{
    TotPay();
}

// ---- the breakdown -----------------------------------------------------------------------------

void TfrmServPaym::fRecomputePPalInt()
{
    // Splits the amount received into its parts by the breakdown rule and writes them to the row.
    // Messages and the total follow once the row has been written; a failure leaves
    // BreakdownComputed as it was, so Post will not take the breakdown as done.
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    xbase::Table& loan = d.tblLoans;
    servicing::BreakdownResult r;
    const bool done = ui::guarded([&] {
        // Posting first puts the typed values into the record that the rule reads; the row is then
        // opened again for the result.
        if (sf.editing()) {
            ui::DataSource::commitControlsOf(sf);
            sf.post();
        }
        sf.edit();
        servicing::BreakdownOptions o;
        // The options are letters, and the one that means "on" differs: 'Y' for most, 'B' for the
        // collection fee.
        o.canadianFeatures = d.Options.OptCanadianFeatures() == 'Y';
        o.incrementalOnLoanAmount = d.Options.OptIncrementalOnLoanAmount() == 'Y';
        o.feesFirst = d.Options.OptFeesFirst() == 'Y';
        o.borrowerCollectionFee = d.Options.OptBorrowerCollectionFee() == 'B';
        o.kestravin = core::IsInstallation(d.CompanyAccount, "KESTRAVIN");
        // Handed to the rule, which calls it when money is left over, so the user's answer can
        // steer the calculation while it runs. Yes is the default.
        auto ask = [](base::Currency leftOver) {
            return vem32::MessageDlgWithDefault(servicing::AddToPrincipalQuestion(leftOver),
                                                vem32::MsgDlgType::Confirmation, vem32::MsgDlgButtons::YesNo,
                                                ui::Answer::Yes) == ui::Answer::Yes;
        };
        r = servicing::BreakDownPayment(servicing::ReadBreakdownRow(sf), State, servicing::ReadBreakdownLoan(loan),
                                        o, ask);
        servicing::WriteBreakdownRow(sf, r.row);
    });
    if (!done)
        return;
    // Shown after the guarded part, so no message box stands open while the row is half written.
    for (const servicing::BreakdownMessage& m : r.messages) {
        if (m.beep)
            QApplication::beep();
        if (m.kind == servicing::BreakdownMessage::Kind::Warning)
            ui::prompt().warning(m.text);
        else
            ui::prompt().information(m.text);
    }
    if (r.showInterestDays) {
        lbl_oInt_owed->setText(ui::toQ(base::formatFloat("####", State.InterestDays) + " Days"));
        lbl_oInt_owed->setVisible(true);
    }
    setStatusText(r.panel);
    if (d.DebugMode())
        ui::prompt().information(r.diagnostic);
    // The total is taken while the row is still in edit mode; previousPastDue then has no reason
    // to move the table.
    TotPay();
    State.BreakdownComputed = true;
    // The row ends up posted. Steps that follow and need to write, such as RecalcLoanBalance, open
    // it again themselves.
    ui::guarded([&] { PostNow(sf); });
}

void TfrmServPaym::RecalcLoanBalance()
{
    xbase::Table& sf = Data->tblServFile;
    ui::guarded([&] {
        // An inserted row may have no record number yet, so number 0 means "no row" only while
        // nothing is being edited.
        if (!sf.isOpen() || (sf.recNo() == 0 && !sf.editing()))
            return;
        // An existing row keeps its recorded balance, except one with status "I", which is worked
        // out like a new payment.
        if (!State.AddingPayment && sf.asString("LOAN_STAT") != "I")
            return;
        if (!sf.editing())
            sf.edit();
        // Starts from the balance before the payment and not from NEW_BAL on the row, so running
        // the step several times does not take the principal off more than once.
        sf.setCurrency("NEW_BAL", servicing::LoanBalanceAfter(State.PriorBalance, sf.asCurrency("PRINCIPAL")));
    });
}

void TfrmServPaym::AMT_REC_Exit_INTEREST_Enter(QWidget* sender)
{
    xbase::Table& sf = Data->tblServFile;
    if (!sf.isOpen() || (sf.recNo() == 0 && !sf.editing()))
        return;
    const bool imported = sf.asString("LOAN_STAT") == "I";
    // For a new payment the breakdown runs until Amount Received has been left once. After that,
    // entering Interest or an owed field no longer recomputes, so amounts corrected by hand stay.
    // A row with status "I" is recomputed on each pass.
    if ((State.AddingPayment && !State.AmountReceivedLeft) || imported) {
        // The order matters: the breakdown fixes the principal, the balance is worked out from the
        // principal, and the fee step then posts the finished row.
        fRecomputePPalInt();
        RecalcLoanBalance();
        EditSRVC_FEEEnter();
    }
    if (sender == EditAMT_REC) {
        // Set after the calculation above; set before it, the first exit from the field would skip
        // the breakdown.
        State.AmountReceivedLeft = true;
        vem32::VerifyDate("Date Received", sf.asDate("DATE_REC"));
        vem32::VerifyDate("Deposit Date", sf.asDate("DEP_DATE"));
        vem32::VerifyDate("Hold To Date", sf.asDate("HOLD_DATE"));
    }
}

// Gives the past due amount of the row before the current one. A new payment has it in State; a
// row being edited uses the value kept from browsing, because stepping to another row would
// disturb the edit; otherwise the table is moved back one row and returned.
base::Currency TfrmServPaym::previousPastDue()
{
    xbase::Table& sf = Data->tblServFile;
    if (State.AddingPayment)
        return State.PriorRow.PAST_DUE;
    if (sf.editing())
        return previousPastDue_;
    // Cleared first, so that the first row of an account, which has none before it, gives zero and
    // not the value of a row visited earlier.
    previousPastDue_ = {};
    ui::ControlsDisabled quiet(sf);
    // The caller's row must be current again afterwards, and with the controls held still the
    // screen does not follow the detour. With past due amounts 0, 50 and 0 on three rows, the
    // third gets 50.
    const xbase::Bookmark here = sf.bookmark();
    sf.prior();
    if (!sf.bof())
        previousPastDue_ = sf.asCurrency("PAST_DUE");
    sf.gotoBookmark(here);
    return previousPastDue_;
}

// Refreshes what depends on the current row: the total in State and on screen, the balance due
// fields and the cleared mark. Without a row the total is zero.
void TfrmServPaym::TotPay()
{
    const xbase::Table& sf = Data->tblServFile;
    const bool row = sf.isOpen() && (sf.recNo() != 0 || sf.editing());
    ui::guarded([&] {
        servicing::BreakdownRow b;
        if (row) {
            b = servicing::ReadBreakdownRow(sf);
            State.BreakdownTotal = servicing::PaymentTotal(b, previousPastDue());
        } else {
            State.BreakdownTotal = {};
        }
        TotalAmount->setText(ui::toQ(base::formatCurrency(kMoney, State.BreakdownTotal)));
        // The balance due fields belong to rows with status "P" and are hidden for others.
        const bool owing = row && b.LOAN_STAT == "P";
        for (QWidget* w : {static_cast<QWidget*>(lblBalDue), static_cast<QWidget*>(edtINT_OWED),
                           static_cast<QWidget*>(edtPRINC_OWED)})
            w->setVisible(owing);
    });
    syncCleared();
    update();
}

bool TfrmServPaym::eventFilter(QObject* watched, QEvent* e)
{
    // Returning true consumes the key, so the picker does not handle F8 as well.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F8) {
        if (auto* picker = qobject_cast<ui::DatePicker*>(watched)) {
            StuffDate(picker);
            return true;
        }
    }
    // Waits for the release of the key: the grid moves on the press, so the total is now taken
    // from the new row.
    if (watched == DueDateGrid && e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            DueDateGridKeyUp();
    }
    if (watched == AddPmtBtn && e->type() == QEvent::FocusIn)
        AddPmtBtnEnter();
    if (watched == PostBtn && e->type() == QEvent::FocusIn && PostBtn->isEnabled()) {
        // Set before the call: when PostBtnEnter moves the focus elsewhere, the FocusOut case
        // below clears the flag, and setting it afterwards would undo that.
        postEnterRan_ = true;
        postEnterPassed_ = PostBtnEnter();
    }
    if (watched == PostBtn && e->type() == QEvent::FocusOut)
        postEnterRan_ = false;
    return ui::ModalWindow::eventFilter(watched, e);
}

// ---- servicing fee and posting -----------------------------------------------------------------

void TfrmServPaym::EditSRVC_FEEEnter()
{
    // Despite its name this runs from several places: the fee field, New Balance, the amount
    // fields and Post. It can therefore run more than once for one payment.
    State.FeeEntered = true;
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    xbase::Table& loan = d.tblLoans;
    if (!sf.onRowOrNew() || !loan.isOpen() || loan.recNo() == 0)
        return;
    servicing::PaymentFee fee;
    const bool done = ui::guarded([&] {
        if (sf.editing())
            ui::DataSource::commitControlsOf(sf);
        // Only the newest row moves the loan forward; correcting an older payment leaves the
        // loan's next payment alone.
        if (sf.asBoolean("LAST_REC")) {
            servicing::MoveLoanForward(sf, loan);
            // Kept so that FormClose can warn when the loan already shows a payment that was not
            // posted; a successful post resets it.
            movedPmtNum_ = static_cast<int>(sf.asInteger("PMT_NUM"));
            movedPmtNum2_ = static_cast<int>(sf.asInteger("PMT_NUM_2"));
        }
        // Renews BreakdownTotal in State, which is handed to the fee calculation next.
        TotPay();
        fee = servicing::ComputePaymentFee(d, State);
        // The post and the step to the row before both end edit mode, so the former state is noted
        // here and restored at the end.
        const bool wasEditing = sf.editing();
        PostNow(sf);
        {
            // The row before loses the newest mark; the first row of an account has none before it.
            ui::ControlsDisabled quiet(sf);
            const xbase::Bookmark here = sf.bookmark();
            const std::uint32_t rec = sf.recNo();
            sf.prior();
            // Without a row before, the table may stay where it is; comparing record numbers makes
            // sure the current row does not lose its own mark.
            if (!sf.bof() && sf.recNo() != 0 && sf.recNo() != rec && sf.asBoolean("LAST_REC")) {
                sf.edit();
                sf.setBoolean("LAST_REC", false);
                sf.post();
            }
            sf.gotoBookmark(here);
        }
        if (State.AddingPayment) {
            sf.edit();
            // Fee and owed fee start equal, so a later difference shows that the user changed the
            // fee. With 20.00 plus a differential of 5.00 both hold 25.00; typing 30.00 brings the
            // irregular fee warning, and PostBtnEnter then does not compute the fee again.
            sf.setCurrency("SRVC_FEE", fee.fee + fee.differential);
            sf.setCurrency("SRVC_OWED", fee.fee + fee.differential);
            sf.post();
            if (!fee.differential.isZero())
                setStatusText("Differential Fee $" + base::formatCurrency("##,###,##0.00", fee.differential));
        }
        if (wasEditing)
            sf.edit();
    });
    // A file of this name in the current folder turns the fee diagnostic on.
    if (done && core::FileExistsInFolder(".", "xxdebug.txt"))
        ui::prompt().information(servicing::FeeDiagnostic(State, fee));
}

void TfrmServPaym::EditSRVC_FEEExit()
{
    setStatusText("");
    xbase::Table& sf = Data->tblServFile;
    if (!sf.onRowOrNew())
        return;
    base::Currency fee, owed, interest;
    ui::guarded([&] {
        if (sf.editing())
            ui::DataSource::commitControlsOf(sf);
        fee = sf.asCurrency("SRVC_FEE");
        owed = sf.asCurrency("SRVC_OWED");
        interest = sf.asCurrency("INTEREST");
    });
    if (fee != owed)
        ui::prompt().warning(servicing::MsgIrregularFee);
    // The first test lets a zero fee pass even when the interest is negative. A fee of 30.00
    // against interest of 25.00 beeps, warns and returns to the field.
    if (fee > base::Currency() && fee > interest) {
        QApplication::beep();
        ui::prompt().warning(servicing::MsgFeeAboveInterest);
        EditSRVC_FEE->setFocus();
    }
}

// The checks that must pass before PostBtnClick may run. A false result stops the press; where the
// user has something to look at or correct, the focus goes to Interest.
bool TfrmServPaym::PostBtnEnter()
{
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    if (!sf.onRowOrNew())
        return false;
    // The first press works out breakdown, balance and fee, asks the user to look at them and
    // stops. BreakdownComputed is then set, so the next press gets past this point.
    if (!State.BreakdownComputed) {
        fRecomputePPalInt();
        RecalcLoanBalance();
        EditSRVC_FEEEnter();
        ui::prompt().information(servicing::MsgConfirmBreakdown);
        EditINTEREST->setFocus();
        return false;
    }
    bool refuse = false;
    ui::guarded([&] {
        if (sf.editing())
            ui::DataSource::commitControlsOf(sf);
        // Equal amounts mean the fee was not changed by hand and may be worked out again; a fee
        // typed by the user is left alone.
        if (sf.asCurrency("SRVC_FEE") == sf.asCurrency("SRVC_OWED"))
            EditSRVC_FEEEnter();
        // On an incremental loan without the loan amount option, principal and interest may not
        // come in one payment: 500.00 of principal with no interest passes, both together are
        // refused.
        refuse = d.tblLoans.asBoolean("INCR_LOAN") && d.Options.OptIncrementalOnLoanAmount() != 'Y' &&
                 !sf.asCurrency("PRINCIPAL").isZero() && !sf.asCurrency("INTEREST").isZero();
    });
    if (refuse) {
        ui::prompt().warning(servicing::MsgPaydownSeparately);
        EditINTEREST->setFocus();
        return false;
    }
    return true;
}

// Posts in a fixed order: refusals, saving the typed row, questions, a plan that holds the
// answers, the write, and then the windows that follow. A failure before or during the write
// returns early and leaves the payment in progress, so Post can be pressed again.
void TfrmServPaym::PostBtnClick()
{
    TData& d = *Data;
    xbase::Table& sf = d.tblServFile;
    xbase::Table& loan = d.tblLoans;
    if (!sf.onRowOrNew())
        return;
    {
        // An investor left out of the period would be paid nothing: nothing is written, and Post
        // stays enabled for when the Date In is corrected.
        std::string refusal;
        servicing::FeePeriod period;
        period.start = State.FeePeriodStart;
        period.end = State.FeePeriodEnd;
        // A failed check counts like a refusal: without a result nothing may be posted.
        if (!ui::guarded([&] { refusal = servicing::DateInRefusal(d, sf.asString("ACCOUNT"), period); }))
            return;
        if (!refusal.empty()) {
            ui::prompt().warning(refusal);
            return;
        }
    }
    // Gives a blank for an empty text, whose first letter could not be relied on as a status.
    auto letter = [](const std::string& s) { return s.empty() ? ' ' : s[0]; };
    std::string account;
    int pmtNum = 0;
    // The row as typed is saved first, as a field exit saves it; the post itself comes after the
    // questions, in one transaction.
    bool ok = ui::guarded([&] {
        const std::string rowStatus = sf.asString("LOAN_STAT");
        // The row's own status wins; the loan's stands in when the row has none.
        State.PaymentStatus = letter(rowStatus.empty() ? loan.asString("LOAN_STAT") : rowStatus);
        if (sf.editing()) {
            ui::DataSource::commitControlsOf(sf);
            sf.post();
        }
        // Noted now for the hold date step at the end, which comes after other windows have been
        // open.
        account = sf.asString("ACCOUNT");
        pmtNum = static_cast<int>(sf.asInteger("PMT_NUM"));
    });
    if (!ok)
        return;
    TotPay();

    // The questions and warnings, before anything is written.
    servicing::PostQuestions questions;
    if (!ui::guarded([&] { questions = servicing::PostPaymentQuestions(d, State); }))
        return;
    if (!questions.mismatch.empty()) {
        QApplication::beep();
        ui::prompt().warning(questions.mismatch);
    }
    // The user is asked only when the rule calls for it; otherwise the loan is not marked as paid
    // off.
    const bool markPaidOff =
        questions.askPaidOff && ui::prompt().yesNo(servicing::QuestionPaidOff, ui::Answer::Yes) == ui::Answer::Yes;
    if (questions.verifyPaydown) {
        // Set before the plan is made, because the plan is built from State. It is cleared again
        // after a failure, after a distribution and when there is none.
        State.AddPaydownShares = true;
        ui::prompt().information(servicing::MsgVerifyPaydown);
    }
    const bool distribute = questions.distributes && servicing::AskToDistribute(sf);
    // The answers, the fee period and the earlier past due amount are gathered here, so that
    // PostPayment receives them ready and the user is not kept in a question during the write.
    const servicing::PostPlan plan =
        servicing::MakePostPlan(d, State, questions, markPaidOff, distribute, distContext(), previousPastDue());

    servicing::PostOutcome out;
    {
        // Posting works through the entries, shares and trust rows; bound controls must not follow
        // each step.
        ui::ControlsDisabled quiet(d.tblChkFile);
        ui::ControlsDisabled quietShares(d.tblShare);
        ui::ControlsDisabled quietTrust(d.tblTrust1);
        ok = ui::guarded([&] { out = servicing::PostPayment(d, plan); });
    }
    MainPanel("");
    if (!ok) {
        // Nothing of the post stands: the row stays open to Post again.
        State.AddPaydownShares = false;
        return;
    }
    // The post hands back the payment's status, which decides below whether a hold date is
    // offered.
    State.PaymentStatus = out.paymentStatus;
    // The payment is posted, so FormClose has nothing to warn about.
    movedPmtNum_ = -1;

    // After the transaction: the unapplied editor, the distribution's messages and review.
    if (questions.unapplied)
        Unappli(false);
    if (questions.distributes && plan.distribute)
        afterDistribution(out.distribution);
    else {
        // afterDistribution resets these two itself; without a distribution it has to happen here,
        // or the next payment would start with this one's answers.
        State.FeeOnInitialPayment = true;
        State.AddPaydownShares = false;
    }

    bool bouncedPaid = false;
    // For an additional part, the question is whether part 0 of the same payment has already been
    // printed. If it has, no hold date is offered.
    if (EditPMT_NUM_2->text().trimmed() != QStringLiteral("0"))
        ui::guarded([&] {
            ui::ControlsDisabled quiet(sf);
            bouncedPaid = servicing::IsPaymentPrinted(sf, account, pmtNum, 0);
        });
    if (State.AddingPayment && !bouncedPaid && (State.PaymentStatus == 'N' || State.PaymentStatus == 'R')) {
        TdlgPmtHold dlg(this);
        dlg.edtPmt1->setText(QString::number(pmtNum));
        dlg.edtPmt2->setText(QStringLiteral("0"));
        // Status 'N' suggests the first day of next month, other cases today: on 10 March the
        // month ends on the 31st, and one day more gives 1 April.
        dlg.edtHoldDate->setDate(State.PaymentStatus == 'N' ? vem32::MonthEnd(base::Date::today()).addDays(1)
                                                            : base::Date::today());
        core::NotifyWindowCreated(dlg);
        if (core::ShowModalWindow(dlg) == ui::mrOk)
            ui::guarded([&] {
                ui::ControlsDisabled quiet(sf);
                // The numbers are read back from the dialog, so the user can hold another payment
                // than the one just posted.
                servicing::SetPaymentHoldDate(sf, d.tblChkFile, account, dlg.edtPmt1->text().toInt(),
                                              dlg.edtPmt2->text().toInt(), dlg.edtHoldDate->date());
            });
    }
    // Cleared before setBrowsing, which would otherwise keep the flag boxes locked.
    State.AddingPayment = false;
    setBrowsing(true);
    EdtUnaBtn->setEnabled(true);
    PaymentNav->setEnabled(true);
    PostBtn->setEnabled(false);
    TotPay();
}

// Copies the fee period, the options and the facts of the payment out of State into one value, so
// that the distribution does not depend on the window. It has to be taken after the entry steps
// have filled State.
servicing::DistContext TfrmServPaym::distContext() const
{
    TData& d = *Data;
    servicing::DistContext c;
    c.period.start = State.FeePeriodStart;
    c.period.end = State.FeePeriodEnd;
    c.period.days = State.FeePeriodDays;
    c.period.basis = State.DayBasis;
    // The options are letters; here '5' alone switches to 365 days, while the next option is
    // switched on by 'Y'.
    c.options.days365OnInitialPayment = d.Options.Opt365DayInterest() == '5';
    c.options.feeOnLoanAmount = d.Options.OptServicingFeeOnLoanAmount() == 'Y';
    c.incrementalOnLoanAmount = d.Options.OptIncrementalOnLoanAmount();
    c.paymentStatus = State.PaymentStatus;
    c.InterestDays = State.InterestDays;
    c.IncrPeriodInterest = State.IncrPeriodInterest;
    c.IncrFundedBalance = State.IncrFundedBalance;
    c.IncrUnusedLineInterest = State.IncrUnusedLineInterest;
    c.FeeOnInitialPayment = State.FeeOnInitialPayment;
    c.companyAccount = d.CompanyAccount;
    c.noteSaleRecalc = TfrmMain::IniSwitch("EXCALC=TRUE");
    return c;
}

// Distributes the current payment without posting the row. When the user declines or the
// distribution fails, nothing follows it, but the two answers in State are reset just the same.
void TfrmServPaym::ServPost()
{
    TData& d = *Data;
    servicing::DistributionOutcome out;
    bool ok = false;
    if (servicing::AskToDistribute(d.tblServFile)) {
        const servicing::DistContext c = distContext();
        // Fetched before the distribution starts, because it may step to the row before and back.
        const base::Currency previous = previousPastDue();
        ui::ControlsDisabled quiet(d.tblChkFile);
        ui::ControlsDisabled quietShares(d.tblShare);
        ui::ControlsDisabled quietTrust(d.tblTrust1);
        ok = ui::guarded([&] {
            out = servicing::DistributePayment(d, c, State.AddPaydownShares, State.LateFeesToBroker, previous);
        });
        MainPanel("");
    }
    if (ok)
        afterDistribution(out);
    State.FeeOnInitialPayment = true;
    State.AddPaydownShares = false;
}

// Shows the outcome of a distribution: its notices, then the review of the new entries where one
// is due, then the question about a note sale balance. It runs once the writes are done.
void TfrmServPaym::afterDistribution(const servicing::DistributionOutcome& out)
{
    TData& d = *Data;
    if (out.beep)
        QApplication::beep();
    servicing::ShowNotices(out.notices);
    for (const std::string& text : out.diagnostics)
        ui::prompt().information(text);
    if (out.review) {
        xbase::Table& chk = d.tblChkFile;
        const xbase::Table& sf = d.tblServFile;
        ui::guarded([&] {
            // The range key is an account, so the table has to be on the account index before the
            // range is set.
            d.SetIndexName(chk, "account");
            const std::string key = records::AccountKey(sf.asString("ACCOUNT"));
            chk.setRange(key, key);
            // Whole numbers only: the payment's numbers as the file holds them.
            chk.setFilter("PMT_NUM = " + std::to_string(sf.asInteger("PMT_NUM")) +
                          " .AND. PMT_NUM_2 = " + std::to_string(sf.asInteger("PMT_NUM_2")));
            chk.first();
        });
        {
            // Its own scope destroys the review window before the filter and range are removed, so
            // its last edit is settled and its hold on the table released while its entries are
            // still in view.
            TfrmReviewCheckEntry review(this);
            review.setStatusText(out.caption);
            core::NotifyWindowCreated(review);
            core::ShowModalWindow(review);
        }
        ui::guarded([&] {
            // Filter, range and index go back before AfterReview, which then works on the file
            // without the limits made for the review.
            chk.setFilter("");
            chk.cancelRange();
            d.SetIndexName(chk, "inv_num");
            ui::ControlsDisabled quiet(chk);
            servicing::AfterReview(d);
        });
        CloseBtn->setText(QStringLiteral("&Done"));
    }
    // Asked only after an actual distribution, and after the review, when the user has seen the
    // entries.
    if (out.distributed)
        ui::guarded([&] { servicing::AskNoteSaleBalance(d, distContext().noteSaleRecalc); });
    // The answers belonged to this payment; the next one starts from the usual values.
    State.FeeOnInitialPayment = true;
    State.AddPaydownShares = false;
}
