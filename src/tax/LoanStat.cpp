/*
 * Runs the two statistics dialogs, the 881 and the 852, on one shared base that owns the controls,
 * the abort key and the order of a run. OKBtnClick checks the dates, then either lets SummaryRpt
 * compute the figures and write them to T.DBF for the report of SummaryRequest, or loops through
 * ChooseBreakdown and BreakdownRequest. While a summary is computed, a Running object locks the
 * dialog and its Step keeps messages flowing. That is how a key press can reach FormKeyDown and
 * set AbortRequested, the flag that Step and OKBtnClick read.
 */
#include "tax/LoanStat.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "tax/Dre852.h"
#include "tax/Dre881.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr const char* kAbortQuestion = "Do you want to abort report generation?";

// A radio group of items in a group box, `columns` across.
QButtonGroup* Items(QGroupBox* box, const std::vector<const char*>& items, int columns)
{
    auto* group = new QButtonGroup(box);
    auto* grid = new QGridLayout(box);
    // Rounds up, so that a last, partly filled column still has room. Cells fill down a column
    // before going across: two items in two columns give (2 + 2 - 1) / 2 = 1 row and sit side by
    // side, while seven in one column give 7 rows.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(items[static_cast<std::size_t>(i)]), box);
        // The button's id is its position in the list, which is what checkedId later returns as
        // the item index.
        group->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    // Checking the first button means checkedId has an answer before the user clicks. The list
    // must not be empty, since button(0) would then be null.
    group->button(0)->setChecked(true);
    return group;
}

} // namespace

// ---- the breakdown selectors

TLoanStatSelector::TLoanStatSelector(const QString& objectName, const QString& caption,
                                     const std::vector<const char*>& items, QWidget* parent)
    : ui::ModalWindow(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* box = new QVBoxLayout(this);
    rbgOption = new QGroupBox(this);
    rbgOption->setObjectName(QStringLiteral("rbgOption"));
    options = Items(rbgOption, items, 1);
    box->addWidget(rbgOption, 1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    box->addLayout(row);
    // ChooseBreakdown compares the modal result with mrOk, so any other way out of the selector
    // counts as a cancel.
    setButtonResult(OKBtn, ui::mrOk);
    setButtonResult(CancelBtn, ui::mrCancel);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
}

int TLoanStatSelector::itemIndex() const { return options->checkedId(); }

// An index without a button is ignored and the present choice stays.
void TLoanStatSelector::setItemIndex(int i)
{
    if (QAbstractButton* b = options->button(i))
        b->setChecked(true);
}

// The order of the captions is a contract with TDlgLoanStat::BreakdownRequest, which gets only the
// position. The position is not the section number: the list has no IV, so item 3 is "V.  SALES OF
// NOTES AS AGENT".
Tfrm881Selector::Tfrm881Selector(QWidget* parent)
    : TLoanStatSelector(QStringLiteral("frm881Selector"), QStringLiteral("881 Breakdown Selector"),
                        {"I.   LOANS ORIGINATED AS AGENT", "II.  LOANS ORIGINATED AS PRINCIPAL",
                         "III.  COSTS AND EXPENSES CHARGED TO BORROWERS IN ORIGINATED LOANS",
                         "V.  SALES OF NOTES AS AGENT", "VI.  RESALES AS PRINCIPAL OF NOTES PURCHASED BY BROKER",
                         "VII.  SALES OF REAL PROPERTY SALES (RPS)", "VIII.  NOTE AND RPS CONTRACT SERVICING"},
                        parent)
{
}

// The position goes unchanged into tax::Dre852BreakdownRequest: 0 for the loans being serviced, 1
// for the aggregate payments due.
Tfrm852Selector::Tfrm852Selector(QWidget* parent)
    : TLoanStatSelector(QStringLiteral("frm852Selector"), QStringLiteral("852 Breakdown Selector"),
                        {"1.  LOANS BEING SERVICED", "2.  AGGREGATE PAYMENTS DUE"}, parent)
{
    connect(options, &QButtonGroup::idClicked, this, [this](int) { rbgOptionClick(); });
}

// ---- the dialog both reports share

TDlgLoanStatBase::TDlgLoanStatBase(const QString& objectName, const QString& caption, const QString& label1,
                                   const QString& label2, QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.dateRange = true}, caption, parent)
{
    setObjectName(objectName);
    Label1 = new QLabel(label1, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(label2, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Both labels go in at position 0, so Label2 must be inserted first for Label1 to end up above
    // it.
    if (auto* top = qobject_cast<QVBoxLayout*>(layout())) {
        top->insertWidget(0, Label2);
        top->insertWidget(0, Label1);
    }
    rbgpSelection = new QGroupBox(QStringLiteral(" Selection "), this);
    rbgpSelection->setObjectName(QStringLiteral("rbgpSelection"));
    selectionGroup = Items(rbgpSelection, {"Summary", "Breakdown Detail"}, 2);
    body()->addWidget(rbgpSelection);
    ckbxInclDOC = new QCheckBox(QStringLiteral("Include DOC Loans"), this);
    ckbxInclDOC->setObjectName(QStringLiteral("ckbxInclDOC"));
    body()->addWidget(ckbxInclDOC);
    pgBar = new QProgressBar(this);
    pgBar->setObjectName(QStringLiteral("pgBar"));
    pgBar->setVisible(false);
    body()->addWidget(pgBar);

    // OK keeps this dialog open, so the user may run it again with other choices.
    disconnect(OKBtn, &QPushButton::clicked, this, nullptr);
    // The base's own click connection to this dialog was removed just before, so a click reaches
    // OKBtnClick alone and does not also take the base's route.
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // The form sees the keys before its controls.
    qApp->installEventFilter(this);
    // Comes last because FormCreate sets controls made above. Called from this constructor it runs
    // the version of this class, so an override in a derived dialog would not be reached from
    // here.
    FormCreate();
}

// Undoes the application-wide filter set by the constructor, since the application object outlives
// the dialog.
TDlgLoanStatBase::~TDlgLoanStatBase() { qApp->removeEventFilter(this); }

void TDlgLoanStatBase::FormCreate()
{
    reports::TReportDialog::FormCreate();
    setSelection(0);
    ckbxInclDOC->setChecked(false);
}

int TDlgLoanStatBase::selection() const { return selectionGroup->checkedId(); }

void TDlgLoanStatBase::setSelection(int i)
{
    if (QAbstractButton* b = selectionGroup->button(i))
        b->setChecked(true);
}

// During a run the click is ignored; canClose refuses to close then as well, because SummaryRpt is
// still on the stack and uses the dialog.
void TDlgLoanStatBase::CancelBtnClick()
{
    if (!running_)
        setModalResult(ui::mrCancel);
}

// The filter sits on the application and so sees the events of other windows too. isAncestorOf is
// true only within the same window, so keys typed in a selector or in the abort question are left
// alone.
bool TDlgLoanStatBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w)) && FormKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return reports::TReportDialog::eventFilter(watched, event);
}

bool TDlgLoanStatBase::FormKeyDown(QKeyEvent* key)
{
    // Keeps just the three modifiers that matter, so that a keypad flag, for example, does not
    // spoil the exact comparison with Ctrl.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrlBreak =
        (key->key() == Qt::Key_Pause || key->key() == Qt::Key_Cancel) && mods == Qt::ControlModifier;
    // Escape stops a run too, for keyboards without a Break key.
    const bool escape = running_ && key->key() == Qt::Key_Escape;
    if (!ctrlBreak && !escape)
        return false;
    // This only raises a flag; the computation stops when Step next reports it. A flag set while
    // nothing runs has no lasting effect, because OKBtnClick clears it before each run.
    if (ui::prompt().yesNo(kAbortQuestion) == ui::Answer::Yes)
        AbortRequested = true;
    // The key is taken also when the answer is No, so Escape does not go on to the dialog and act
    // as Cancel.
    return true;
}

// The label texts are copied in the initializer list, before the body overwrites them, so the
// destructor can put back the wording of either dialog.
TDlgLoanStatBase::Running::Running(TDlgLoanStatBase& dlg) : dlg_(dlg), l1_(dlg.Label1->text()), l2_(dlg.Label2->text())
{
    dlg_.Label1->setText(QStringLiteral("Press Ctrl + Break to abort report"));
    dlg_.Label2->clear();
    // Set before the events are processed, so that a click or close request handled there already
    // finds the dialog locked.
    dlg_.running_ = true;
    dlg_.OKBtn->setEnabled(false);
    dlg_.CancelBtn->setEnabled(false);
    ui::processEvents();
}

// Runs on normal return and on an exception alike. In OKBtnClick the dialog is therefore usable
// again before the error message appears.
TDlgLoanStatBase::Running::~Running()
{
    dlg_.pgBar->setVisible(false);
    dlg_.Label1->setText(l1_);
    dlg_.Label2->setText(l2_);
    dlg_.OKBtn->setEnabled(true);
    dlg_.CancelBtn->setEnabled(true);
    dlg_.running_ = false;
}

bool TDlgLoanStatBase::Running::Step(std::size_t done, std::size_t total)
{
    // The maximum is taken from the first call only, and a computation that never calls Step never
    // shows the bar.
    if (!started_) {
        started_ = true;
        dlg_.pgBar->setMaximum(static_cast<int>(std::min<std::size_t>(total, 0x7fffffff)));
        dlg_.pgBar->setValue(0);
        dlg_.pgBar->setVisible(true);
    }
    // Counts the current row as done: with 200 rows, done 0 shows 1 and done 199 shows 200. The
    // limit keeps the value within the int that the progress bar takes.
    dlg_.pgBar->setValue(static_cast<int>(std::min<std::size_t>(done + 1, 0x7fffffff)));
    // Without this the window would not repaint and no abort key would be delivered during the
    // computation.
    ui::processEvents();
    return !dlg_.AbortRequested;
}

void TDlgLoanStatBase::OKBtnClick()
{
    // Step processes events in the middle of a run, so a second call could arrive before the first
    // has returned.
    if (running_)
        return;
    // Equal dates pass and give a period of one day.
    if (EndDate->date() < StartDate->date()) {
        ui::prompt().error(reports::kDateOrderError);
        return;
    }
    AbortRequested = false;
    if (selection() == 0) {
        try {
            SummaryRpt();
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
            return;
        }
        // An aborted computation ends here, before any report is run over its T.DBF. The abort was
        // the user's own choice, so there is no message.
        if (AbortRequested)
            return;
        try {
            // Declared inside the try, so the busy cursor is gone before the catch shows its
            // message.
            ui::BusyCursor busy;
            reports::RunReport(SummaryRequest());
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
        return;
    }
    runBreakdowns();
}

// Lines the selector up with the selection box and the first label. With the dialog at (200, 100),
// the box at x 12 and the label at y 10, it goes to (212, 110).
void TDlgLoanStatBase::PlaceSelector(QWidget& selector) { selector.move(x() + rbgpSelection->x(), y() + Label1->y()); }

void TDlgLoanStatBase::runBreakdowns()
{
    // The selector returns after each report, so several sections can be printed in a row. It is
    // built anew each time and starts at its first item; a cancel or a failed report ends the
    // loop.
    for (;;) {
        const int item = ChooseBreakdown();
        if (item < 0)
            return;
        try {
            ui::BusyCursor busy;
            reports::RunReport(BreakdownRequest(item));
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
            return;
        }
    }
}

// ---- the 881

TDlgLoanStat::TDlgLoanStat(QWidget* parent)
    : TDlgLoanStatBase(QStringLiteral("DlgLoanStat"), QStringLiteral("Loan Status / 881 Report"),
                       QStringLiteral("This will prepare DRE form 881 information as well as"),
                       QStringLiteral("Quarterly and Statistical data sorted by FUNDING DATE."), parent)
{
}

// The locals are destroyed in reverse order, so keep ends while held is still in force.
base::Currency TDlgLoanStat::IncrPoints(const std::string& account, base::Date first, base::Date last)
{
    TData& d = *Data;
    HeldTable held(d, d.tblIFund);
    reports::KeepPositions keep(d, {&d.tblIFund});
    return tax::IncrementalPoints(d.tblIFund, account, first, last);
}

void TDlgLoanStat::SummaryRpt()
{
    TData& d = *Data;
    ui::BusyCursor busy;
    Running run(*this);
    tax::Dre881Options o;
    o.start = StartDate->date();
    o.end = EndDate->date();
    o.inclDoc = ckbxInclDOC->isChecked();
    // This switch and the customer code are set the same way in BreakdownRequest. Change both
    // places together, or summary and breakdown may treat the points differently.
    o.incrPointsSwitch = TfrmMain::IniSwitch("INCRPOINTS=TRUE");
    o.customerCode = d.CompanyAccount;
    const tax::Dre881Figures f =
        tax::ComputeDre881(d, o, [&run](std::size_t done, std::size_t total) { return run.Step(done, total); });
    const reports::CompanyRow company = reports::ReadCompany(d);
    // SummaryRequest asks for the same ReportTextFolder, so the report looks where this file was
    // written. The 852 dialog uses the same file name.
    tax::WriteReportText(tax::ReportTextFolder(d) + "/T.DBF",
                         tax::Dre881Lines(f, company, o.start, o.end, base::Date::today()));
}

core::ReportRequest TDlgLoanStat::SummaryRequest() { return tax::Dre881SummaryRequest(tax::ReportTextFolder(*Data)); }

int TDlgLoanStat::ChooseBreakdown()
{
    Tfrm881Selector selector(this);
    PlaceSelector(selector);
    return core::ShowModalWindow(selector) == ui::mrOk ? selector.itemIndex() : -1;
}

core::ReportRequest TDlgLoanStat::BreakdownRequest(int item)
{
    // These options serve only to decide whether incremental points apply, so period and DOC
    // choice stay unset here and go to the request directly. When they do not apply, the formula
    // is an empty string.
    tax::Dre881Options o;
    o.incrPointsSwitch = TfrmMain::IniSwitch("INCRPOINTS=TRUE");
    o.customerCode = Data->CompanyAccount;
    const std::string points = tax::UsesIncrementalPoints(o)
                                   ? tax::IncrementalPointsFormula(*Data, StartDate->date(), EndDate->date())
                                   : std::string();
    return tax::Dre881BreakdownRequest(tax::Dre881Section(item), StartDate->date(), EndDate->date(),
                                       ckbxInclDOC->isChecked(), points);
}

// ---- the 852

TDlgLStat852::TDlgLStat852(QWidget* parent)
    : TDlgLoanStatBase(QStringLiteral("DlgLStat852"), QStringLiteral("Multi-lender / 852 Report"),
                       QStringLiteral("This will prepare DRE form 852 information"),
                       QStringLiteral("(Multi Lenders Transactions)"), parent)
{
}

// Works as the 881 summary does, but leaves the points switch and customer code at their defaults
// and passes on only the company's name.
void TDlgLStat852::SummaryRpt()
{
    TData& d = *Data;
    ui::BusyCursor busy;
    Running run(*this);
    tax::Dre881Options o;
    o.start = StartDate->date();
    o.end = EndDate->date();
    o.inclDoc = ckbxInclDOC->isChecked();
    const tax::Dre852Figures f =
        tax::ComputeDre852(d, o, [&run](std::size_t done, std::size_t total) { return run.Step(done, total); });
    const reports::CompanyRow company = reports::ReadCompany(d);
    tax::WriteReportText(tax::ReportTextFolder(d) + "/T.DBF",
                         tax::Dre852Lines(f, company.name, o.start, o.end, base::Date::today()));
}

core::ReportRequest TDlgLStat852::SummaryRequest() { return tax::Dre852SummaryRequest(tax::ReportTextFolder(*Data)); }

int TDlgLStat852::ChooseBreakdown()
{
    Tfrm852Selector selector(this);
    PlaceSelector(selector);
    return core::ShowModalWindow(selector) == ui::mrOk ? selector.itemIndex() : -1;
}

core::ReportRequest TDlgLStat852::BreakdownRequest(int item)
{
    return tax::Dre852BreakdownRequest(item, StartDate->date(), EndDate->date(), ckbxInclDOC->isChecked(),
                                       reports::ReadCompany(*Data).name);
}
