/*
 * Puts the incremental funding, credit-line and yield dialogs on the screen and turns what the
 * user entered into report runs. A run copies the controls into a DialogValues, passes it to a
 * function that answers an Outcome, and then either shows the refusal or starts the requests in
 * it. The three plain dialogs are table rows whose function pointers lead to the small adapters at
 * the top. The statement's template may first be edited and written back; it is then read from
 * disk again and converted to line formulas. The funding dialog holds the borrowers table until
 * FormClose.
 */
#include "reports/IncrDialogs.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "core/MessageDlg.h"
#include "core/Vem32.h"
#include "records/InveNote.h"
#include "reports/IncrFunding.h"
#include "reports/YieldReport.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QDynamicPropertyChangeEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>

namespace reports {

namespace {

using D = DateDefault;

bool HelocListing() { return frmMain && frmMain->HelocListing; }

// These three give the report functions the signature that DialogSpec::runs expects. The TData
// goes unused because the requests are made from the dialog's values and the listing flag, which
// is read anew at each run.
Outcome NewFundings(TData&, const DialogValues& v) { return NewFundingRuns(v, HelocListing()); }
Outcome IncrList(TData&, const DialogValues& v) { return IncrListRuns(v, HelocListing()); }
Outcome Distribution(TData&, const DialogValues& v) { return FundingDistributionRuns(v); }

std::string TemplatePath(const std::string& fileName)
{
    return (std::filesystem::path(TfrmMain::DataPath()) / fileName).string();
}

// Reading and writing have a try of their own, each showing its error and giving false; a false
// answer makes Run stop before anything is printed.
bool EditTemplate(const std::string& fileName, const char* caption)
{
    const std::string path = TemplatePath(fileName);
    std::vector<std::string> lines;
    try {
        lines = ReadTemplateLines(path);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
    std::string text;
    // Each line gets a CR LF, the last one too, so a file of "A" and "B" is shown as A CR LF B CR
    // LF. If that ending stays, WriteTemplateText finds the line feed and adds nothing.
    for (const std::string& l : lines)
        text += l + "\r\n";
    TfrmInveNote note(frmMain);
    note.setWindowTitle(QString::fromLatin1(caption));
    note.PrintBtn->hide();
    note.MemoField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    note.MemoField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    note.SetMemoText(text);
    core::NotifyWindowCreated(note);
    // The result of the modal call is not looked at: however the window is closed, its text is
    // written back. The note is a local object, so MemoText can still be read after it has closed.
    core::ShowModalWindow(note);
    try {
        // Written back also when nothing changed.
        WriteTemplateText(path, note.MemoText());
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
    return true;
}

// Has no try of its own, so a template that cannot be read raises through to RunReport, which
// shows the error and prints nothing.
std::vector<std::string> Convert(const std::string& fileName, bool heloc)
{
    const std::vector<std::string> lines = ReadTemplateLines(TemplatePath(fileName));
    return ConvertStatementTemplate(lines, ReadCompany(*Data), heloc);
}

// The label in the grid cell beside a control (the same row, another column).
QLabel* LabelBeside(QWidget* owner, QWidget* control, int column)
{
    for (QGridLayout* grid : owner->findChildren<QGridLayout*>()) {
        const int i = grid->indexOf(control);
        if (i < 0)
            continue;
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(i, &row, &col, &rs, &cs);
        // An empty cell sends the search on to the next grid, and a cell that holds something
        // other than a label gives null through qobject_cast. Callers must therefore test the
        // result.
        if (QLayoutItem* item = grid->itemAtPosition(row, column))
            return qobject_cast<QLabel*>(item->widget());
    }
    return nullptr;
}

} // namespace

const std::vector<DialogSpec>& IncrementalDialogSpecs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The listing takes one as-of day instead of a range, matching what IncrListRuns reads.
    static const std::vector<DialogSpec> specs = {
        {.className = "TDlgNewIncFund",
         .caption = "New Incremental Fundings ",
         .inputs = DialogInputs{.accounts = true, .dateRange = true, .startDefault = D::MonthStart,
                                .endDefault = D::MonthEnd},
         .controls = {},
         .holdsBorrowers = true,
         .runs = &NewFundings},
        {.className = "TfrmIncrList",
         .caption = "Incremental Listing",
         .inputs = DialogInputs{.asOfDate = true},
         .controls = {},
         .runs = &IncrList},
        {.className = "TDlgIncFundDist",
         .caption = "Incremental Fundings Distribution",
         .inputs = DialogInputs{.accounts = true, .dateRange = true, .startDefault = D::MonthStart,
                                .endDefault = D::MonthEnd},
         .controls = {},
         .runs = &Distribution},
    };
    return specs;
}

bool EditStatementTemplate(const std::string& fileName)
{
    return EditTemplate(fileName, "Edit Incremental Statement Template");
}

bool EditHelocTemplate(const std::string& fileName) { return EditTemplate(fileName, "Edit HELOC Statement Template"); }

std::vector<std::string> ConvertStatementTemplate(const std::string& fileName) { return Convert(fileName, false); }

std::vector<std::string> ExpandHelocTemplate(const std::string& fileName) { return Convert(fileName, true); }

// ---- interest due and statement

TDlgBorrIncFund::TDlgBorrIncFund(bool heloc, QWidget* parent)
    : TReportDialog(DialogInputs{.accounts = true, .dateRange = true, .startDefault = D::MonthStart},
                    heloc ? QStringLiteral("HELOC Fundings ") : QStringLiteral("Incremental Fundings "), parent),
      heloc_(heloc)
{
    setObjectName(heloc ? QStringLiteral("DlgBorrHelocFund") : QStringLiteral("DlgBorrIncFund"));
    if (QLabel* to = LabelBeside(this, EndDate, 2))
        to->setText(QStringLiteral("As of "));
    auto* group = new QGroupBox(this);
    auto* lay = new QVBoxLayout(group);
    rbReport = new QRadioButton(QStringLiteral("Report"), group);
    rbReport->setObjectName(QStringLiteral("rbReport"));
    rbStatement = new QRadioButton(QStringLiteral("Statement"), group);
    rbStatement->setObjectName(QStringLiteral("rbStatement"));
    lay->addWidget(rbReport);
    lay->addWidget(rbStatement);
    body()->addWidget(group);
    ckbxInclDetail = new QCheckBox(QStringLiteral("Include Detail "), this);
    ckbxInclDetail->setObjectName(QStringLiteral("ckbxInclDetail"));
    body()->addWidget(ckbxInclDetail);
    if (!heloc) {
        ckbxTotalDue = new QCheckBox(QStringLiteral("Total Due (vs one month)"), this);
        ckbxTotalDue->setObjectName(QStringLiteral("ckbxTotalDue"));
        body()->addWidget(ckbxTotalDue);
    }
    body()->addWidget(new QLabel(QStringLiteral("Payment Due Date must match as-of day"), this));
    pgBar = new QProgressBar(this);
    pgBar->setObjectName(QStringLiteral("pgBar"));
    pgBar->setVisible(false);
    body()->addWidget(pgBar);
    rbReport->setChecked(true);
    // Comes last because FormCreate needs the controls to exist. A virtual call from a constructor
    // reaches this class's version, not a derived one.
    FormCreate();
}

TDlgBorrIncFund::~TDlgBorrIncFund()
{
    if (!formClosed())
        TDlgBorrIncFund::FormClose();
}

void TDlgBorrIncFund::FormCreate()
{
    TData& d = *Data;
    try {
        d.AcquireTable(d.tblBorrowers);
        // Set before the index is chosen, so that if SetIndexName raises, FormClose still releases
        // the table.
        acquired_ = true;
        d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    TReportDialog::FormCreate();
    // The statement falls due on the first of next month.
    const base::Date today = base::Date::today();
    // Done after the base's FormCreate so that this date is the one that stands. On 17 May it
    // gives 1 June; on 31 December, 1 January of the next year.
    EndDate->setDate(base::Date::fromYmd(today.year(), today.month(), 1).addMonths(1));
}

void TDlgBorrIncFund::FormClose()
{
    TReportDialog::FormClose();
    if (!acquired_ || !Data)
        return;
    // Cleared before the release, so a release that raises is not tried again by a later call.
    acquired_ = false;
    try {
        Data->ReleaseTable(Data->tblBorrowers);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

bool TDlgBorrIncFund::event(QEvent* e)
{
    // The menu commands set the dialog up through properties.
    if (e->type() == QEvent::DynamicPropertyChange) {
        // Qt sends this event after the change, so the new value can be read back by name.
        // "Choice" selects the report for whatever is not exactly "Statement", and
        // "IncludeDetailVisible" hides the box only for "False", in any letter case.
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
        const QString value = property(name.constData()).toString();
        if (name == "Caption") {
            setWindowTitle(value);
        } else if (name == "Choice") {
            (value == QStringLiteral("Statement") ? rbStatement : rbReport)->setChecked(true);
        } else if (name == "IncludeDetailVisible") {
            ckbxInclDetail->setVisible(value.compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0);
        }
    }
    return TReportDialog::event(e);
}

void TDlgBorrIncFund::Run()
{
    if (rbReport->isChecked()) {
        RunReport(1);
        return;
    }
    const std::string file = heloc_ ? kHelocTemplate : kIncrTemplate;
    if (vem32::MessageDlgWithDefault(kEditTemplateQuestion, vem32::MsgDlgType::Confirmation,
                                     vem32::MsgDlgButtons::YesNo, ui::Answer::No) == ui::Answer::Yes) {
        const bool edited = heloc_ ? EditHelocTemplate(file) : EditStatementTemplate(file);
        if (!edited)
            return;
    }
    // LOAN.NOTEUPI is left as it stands: it holds the accrued unpaid interest that the payoff
    // figures show, and the statement prints the account's unapplied funds from UNAPPLI itself.
    RunReport(2);
}

void TDlgBorrIncFund::RunReport(int kind)
{
    try {
        DialogValues v;
        v.startAcct = startAcct();
        v.endAcct = endAcct();
        v.startDate = StartDate->date();
        v.endDate = EndDate->date();
        v.companyName = Data->CompanyName;
        IncrFundingChoice c;
        c.heloc = heloc_;
        c.kind = kind;
        c.includeDetail = ckbxInclDetail->isChecked();
        c.totalDue = ckbxTotalDue && ckbxTotalDue->isChecked();
        c.option16 = Data->Options.OptIncrementalOnLoanAmount();
        std::vector<std::string> lines;
        // Only the statement has line formulas; the interest report passes an empty list. The file
        // is read here, after Run's edit, so text just saved is what gets converted.
        if (kind == 2) {
            const std::string file = heloc_ ? kHelocTemplate : kIncrTemplate;
            lines = heloc_ ? ExpandHelocTemplate(file) : ConvertStatementTemplate(file);
        }
        const Outcome o = IncrFundingRuns(v, c, lines);
        if (!o.refusal.empty()) {
            ui::prompt().warning(o.refusal);
            return;
        }
        // The qualified name is needed: inside this class a plain RunReport means the member that
        // takes a kind.
        for (const core::ReportRequest& r : o.runs)
            reports::RunReport(r);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// ---- yield

TdlgYieldRpt::TdlgYieldRpt(QWidget* parent)
    : TReportDialog(DialogInputs{.accounts = true, .dateRange = true, .startDefault = D::YearStart,
                                 .endDefault = D::Today, .checkDateOrder = false},
                    QStringLiteral("Yield Report"), parent)
{
    setObjectName(QStringLiteral("dlgYieldRpt"));
    ckbxExisting = new QCheckBox(QStringLiteral("Use Existing Note Amounts"), this);
    ckbxExisting->setObjectName(QStringLiteral("ckbxExisting"));
    ckbxExisting->setToolTip(QStringLiteral("Show loan amount, payment or share balance, total payments"));
    body()->addWidget(ckbxExisting);
    ckbxActualYield = new QCheckBox(QStringLiteral("Include Actual Yield"), this);
    ckbxActualYield->setObjectName(QStringLiteral("ckbxActualYield"));
    body()->addWidget(ckbxActualYield);
    connect(ckbxActualYield, &QCheckBox::toggled, this, [this] { ckbxActualYieldClick(); });
    FormCreate();
}

TdlgYieldRpt::~TdlgYieldRpt() = default;

void TdlgYieldRpt::FormCreate()
{
    TReportDialog::FormCreate();
    // The check box starts unchecked and toggled fires only on a change, so the handler is called
    // once by hand to grey the dates from the start.
    ckbxActualYieldClick();
}

void TdlgYieldRpt::ckbxActualYieldClick()
{
    const bool on = ckbxActualYield->isChecked();
    // The casts give the list one element type. The start date's label is looked for in column 0
    // and the end date's in column 2 of the same row, and each is switched together with its
    // picker.
    for (QWidget* w : {static_cast<QWidget*>(StartDate), static_cast<QWidget*>(EndDate)}) {
        w->setEnabled(on);
        if (QLabel* label = LabelBeside(this, w, w == StartDate ? 0 : 2))
            label->setEnabled(on);
    }
}

// Leaving OK does the same as entering it; eventFilter below makes the call when the button loses
// the focus.
void TdlgYieldRpt::OKBtnExit() { OKBtnEnter(); }

bool TdlgYieldRpt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OKBtn && event->type() == QEvent::FocusOut)
        OKBtnExit();
    return TReportDialog::eventFilter(watched, event);
}

void TdlgYieldRpt::Run()
{
    try {
        DialogValues v;
        v.startAcct = startAcct();
        v.endAcct = endAcct();
        v.startDate = StartDate->date();
        v.endDate = EndDate->date();
        v.companyName = Data->CompanyName;
        v.companyAccount = Data->CompanyAccount;
        Outcome o;
        {
            ui::BusyCursor busy;
            o = YieldRuns(*Data, v, ckbxExisting->isChecked(), ckbxActualYield->isChecked());
        }
        if (!o.refusal.empty()) {
            ui::prompt().error(o.refusal);
            return;
        }
        for (const core::ReportRequest& r : o.runs)
            reports::RunReport(r);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

} // namespace reports
