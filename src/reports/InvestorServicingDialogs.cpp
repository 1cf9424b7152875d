/*
 * Describes the investor and servicing dialogs as a table of specs: captions, inputs, controls,
 * the function that makes the report runs and the hooks called around them. A caller finds a spec
 * by class name, and the control names in it are the keys the run functions use to read their
 * values. The hooks adjust a dialog once its controls exist, and some hold a shared table from
 * opening to closing. That hold is recorded in a property of the dialog, so opening and closing
 * hooks must come in pairs.
 */
#include "reports/InvestorServicingDialogs.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>
#include <filesystem>

namespace reports {

namespace {

using C = ControlSpec;
using D = DateDefault;

// Gives a run function that needs no TData the signature the spec table expects. The function is a
// template argument, so each use is an ordinary function whose address can be stored in a spec.
template <Outcome (*F)(const DialogValues&)>
Outcome Plain(TData&, const DialogValues& v)
{
    return F(v);
}

// Stands in as the run of a dialog that has no report to make: the outcome is a refusal with no
// runs, whatever was entered.
Outcome NotConfigured(TData&, const DialogValues&)
{
    Outcome o;
    o.refusal = kIncompleteConfiguration;
    return o;
}

// The order check is on unless a caller turns it off, as the sub servicing dialog does.
DialogInputs Dates(D start, D end, bool checkOrder = true)
{
    return DialogInputs{.dateRange = true, .startDefault = start, .endDefault = end, .checkDateOrder = checkOrder};
}

// A table the dialog holds while it is open, counted once however often the hooks run.
void Hold(TBorrowerReportDialog& d, xbase::Table& table, const char* tag)
{
    // One flag serves the whole dialog, whatever the table: a second call for another table would
    // do nothing. A dialog can therefore hold a single table this way. A property not yet set
    // reads as false.
    if (d.property("qvHolds").toBool())
        return;
    try {
        Data->AcquireTable(table);
        if (tag)
            Data->SetIndexName(table, tag);
        // Set after the acquire, so when that throws the flag stays off and Release does not give
        // back a table that was not taken.
        d.setProperty("qvHolds", true);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void Release(TBorrowerReportDialog& d, xbase::Table& table)
{
    if (!d.property("qvHolds").toBool() || !Data)
        return;
    // Cleared before the release, so a closing hook that runs twice gives the table back once.
    d.setProperty("qvHolds", false);
    Data->ReleaseTable(table);
}

// ---- share report: INVESTOR held while open

void ShareOpened(TBorrowerReportDialog& d) { Hold(d, Data->tblInvestors, "INV_NUM"); }
void ShareClosed(TBorrowerReportDialog& d) { Release(d, Data->tblInvestors); }

// ---- investor listing: the counselor range follows its box

void ListingOpened(TBorrowerReportDialog& d)
{
    auto* box = d.findChild<QCheckBox*>(QStringLiteral("ckbxBreak"));
    auto* from = d.findChild<QLineEdit*>(QStringLiteral("StartCouns"));
    auto* to = d.findChild<QLineEdit*>(QStringLiteral("EndCouns"));
    auto* fromLabel = d.findChild<QLabel*>(QStringLiteral("lblStartCouns"));
    auto* toLabel = d.findChild<QLabel*>(QStringLiteral("lblEndCouns"));
    // The box and both edits are required. The labels may be missing, which is why the loop below
    // tests its pointers.
    if (!box || !from || !to)
        return;
    // The pointers are captured by value because the function is called long after this hook has
    // returned.
    auto follow = [=] {
        for (QWidget* w : std::initializer_list<QWidget*>{from, to, fromLabel, toLabel})
            if (w)
                w->setEnabled(box->isChecked());
    };
    // The dialog is the context object, so the connection ends with it.
    QObject::connect(box, &QCheckBox::toggled, &d, follow);
    // The signal comes only when the box changes, so the first state has to be applied by hand.
    follow();
    // Shows on screen what the run does with a blank end: "AB" and blank become "AB" to "AB". The
    // run repeats the rule for itself.
    QObject::connect(to, &QLineEdit::editingFinished, &d, [=] {
        if (to->text().trimmed().isEmpty())
            to->setText(from->text());
    });
}

// ---- escrow deposit slip: the trust accounts, the current one shown after a run

void SlipOpened(TBorrowerReportDialog& d)
{
    Hold(d, Data->tblBankTrust, "TRUST_NAME");
    auto* box = d.findChild<QComboBox*>(QStringLiteral("cbxTrust"));
    if (!box)
        return;
    // Being editable lets the box show a current trust account that is not in the list, and lets a
    // name be typed. The run looks the name up again and refuses an unknown one.
    box->setEditable(true);
    // Emptied first, so the names are not doubled if the hook runs again.
    box->clear();
    // The names are read completely before the first is added, so a failed read leaves the list
    // empty. The dialog stays usable with a typed name.
    try {
        for (const std::string& name : TrustBankNames(*Data))
            box->addItem(ui::toQ(name));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    // Trimmed because the names in the list are trimmed too.
    const QString current = ui::toQ(Data->TrustAccount).trimmed();
    // This match ignores case, as the lookup at run time does.
    const int at = box->findText(current, Qt::MatchFixedString);
    if (at >= 0)
        box->setCurrentIndex(at);
    else
        box->setCurrentText(current);
}

// Reads the name the run stored in TData, so the panel shows the account as spelled in its row and
// not as typed.
void SlipRan(TBorrowerReportDialog&)
{
    if (frmMain)
        frmMain->SetPanelText(4, Data->TrustAccount);
}

void SlipClosed(TBorrowerReportDialog& d)
{
    if (Data)
        RemoveTrustWorkFiles(Data->ConnectionPath());
    Release(d, Data->tblBankTrust);
}

// ---- sub servicing: "Report" and "Create File" are not configured; "..." picks the file name

void SubServOpened(TBorrowerReportDialog& d)
{
    d.OKBtn->setText(QStringLiteral("Report"));
    auto* edit = d.findChild<QLineEdit*>(QStringLiteral("edtFileName"));
    if (!edit)
        return;
    // The edit was placed by the dialog's own layout code, so its grid is found by asking the
    // grids in turn; indexOf gives -1 for one that does not contain it.
    for (QGridLayout* grid : d.findChildren<QGridLayout*>()) {
        const int i = grid->indexOf(edit);
        if (i < 0)
            continue;
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(i, &row, &col, &rs, &cs);
        auto* browse = new QPushButton(QStringLiteral("..."), &d);
        browse->setObjectName(QStringLiteral("btnBrowse"));
        // The browse button goes into column 2 of the edit's row, and the create button below goes
        // one row down in column 1. Both cells must be left free by the dialog's layout.
        grid->addWidget(browse, row, 2);
        QObject::connect(browse, &QPushButton::clicked, &d, [edit] {
            const std::optional<std::string> file =
                ui::prompt().openFile("Export File Name", {}, kSubServFileFilter);
            // Only the file name is kept: "exports/loans.csv" becomes "loans.csv". A cancelled
            // prompt gives no value and leaves the edit as it was.
            if (file)
                edit->setText(ui::toQ(std::filesystem::path(*file).filename().string()));
        });
        auto* create = new QPushButton(QStringLiteral("Create File"), &d);
        create->setObjectName(QStringLiteral("btnCreateFile"));
        grid->addWidget(create, row + 1, 1);
        // Gives the same text as the run's refusal, so both buttons answer alike.
        QObject::connect(create, &QPushButton::clicked, &d,
                         [] { ui::prompt().warning(kIncompleteConfiguration); });
        break;
    }
}

} // namespace

const std::vector<DialogSpec>& InvestorServicingDialogSpecs()
{
    // Built once, on the first call, and kept, so pointers to its entries stay valid. Designated
    // initializers must follow the order in which the fields are declared. Item texts are compared
    // literally by the run functions: renaming "Received Date" here alone would make the slip
    // select by deposit date. The dialogs whose run can refuse stay open on a refusal, so the
    // input can be corrected.
    static const std::vector<DialogSpec> specs = {
        // The options change nothing in the run.
        {.className = "TDlgDirectDeposit",
         .caption = "Direct Deposit Letter",
         .inputs = Dates(D::Today, D::Today),
         .controls = {{.kind = C::Radio, .name = "Choice", .caption = " Options ", .items = {"Print All", "Edit"}}},
         .runs = &DirectDepositRuns},
        {.className = "TDlgFeesColl",
         .caption = "Fees Collected Report",
         .inputs = Dates(D::MonthStart, D::Today),
         .controls = {{.kind = C::Radio, .name = "RadioSelection", .caption = "Sort By", .items = {"Check", "Borrower"}},
                      {.kind = C::Check, .name = "ckbxGrandTotal", .caption = "Show Grand Totals only"}},
         .runs = &Plain<FeesCollectedRuns>},
        {.className = "TDlgInvePort",
         .caption = "Investor Portfolio",
         .inputs = {},
         .controls = {{.kind = C::Check, .name = "ckbxPaidOff", .caption = "Include Paid Off Loans"},
                      {.kind = C::Combo, .name = "cbxPrint", .caption = "What To Print",
                       .items = {"Net Payment", "Gross Payment"}}},
         .runs = &PortfolioRuns},
        {.className = "TDlgShareRpt",
         .caption = "Investor Share Report",
         .inputs = DialogInputs{.investors = true},
         .controls = {{.kind = C::Combo, .name = "cbxSortBy", .caption = "Sort By",
                       .items = {"Investor Account", "Investor Name", "Counselor"}},
                      {.kind = C::Combo, .name = "cbxPrint", .caption = "What To Print",
                       .items = {"Net Payment", "Gross Payment"}},
                      {.kind = C::Check, .name = "ckbxPaidOff", .caption = "Include Paid Off Loans"},
                      {.kind = C::Check, .name = "ckbxInclZeroShare", .caption = "Include Zero Share Balance"}},
         .runs = &Plain<ShareReportRuns>,
         .showsInvestors = true,
         .opened = &ShareOpened,
         .closed = &ShareClosed},
        {.className = "TDlgInvList",
         .caption = "Investor Listing",
         .inputs = {},
         .controls = {{.kind = C::Combo, .name = "cbxSortBy", .caption = "Sort By", .items = {"Account", "Name"}},
                      {.kind = C::Check, .name = "ckbxDetail", .caption = "Show Complete Information"},
                      {.kind = C::Check, .name = "ckbxInclInactive", .caption = "Include Inactive Investors"},
                      {.kind = C::Check, .name = "ckbxBreak", .caption = "Break By Counselor"},
                      {.kind = C::Edit, .name = "StartCouns", .caption = "From Counselor", .text = ""},
                      {.kind = C::Edit, .name = "EndCouns", .caption = "To Counselor", .text = "ZZZ"}},
         .runs = &Plain<InvestorListingRuns>,
         .opened = &ListingOpened},
        {.className = "TDlgEscDepoSlip",
         .caption = "Escrow Check Deposit Slip",
         .inputs = Dates(D::Today, D::Today),
         .controls = {{.kind = C::Combo, .name = "cbxTrust", .caption = "Select Trust"},
                      {.kind = C::Radio, .name = "SortBy", .caption = "Sort By",
                       .items = {"Deposit Date", "Received Date"}}},
         .runs = &DepositSlipRuns,
         .keepsOpenOnRefusal = true,
         .opened = &SlipOpened,
         .closed = &SlipClosed,
         .ran = &SlipRan},
        {.className = "TfrmBorrAssessment",
         .caption = "Investor Assessments",
         .inputs = {},
         .controls = {{.kind = C::Edit, .name = "edtAssessAmount", .caption = "Assessment Amount $", .text = "0"},
                      {.kind = C::Memo, .name = "memoDesc", .caption = "Description"}},
         .notes = {"This utility will break down an amount by investors based on ownership."},
         .onAccount = true,
         .runs = &Plain<AssessmentRuns>,
         .keepsOpenOnRefusal = true},
        {.className = "TfrmSubServ",
         .caption = "Sub Servicing Reports",
         .inputs = Dates(D::YearStart, D::Today, false),
         .controls = {{.kind = C::Combo, .name = "comboAgency", .caption = "Agency",
                       .items = {"CDFI", "Fannie Mae", "Freddie Mac", "Ginnie Mae", ""}, .defaultIndex = 1},
                      {.kind = C::Edit, .name = "edtFileName", .caption = "Export File Name"}},
         .runs = &NotConfigured,
         .keepsOpenOnRefusal = true,
         .opened = &SubServOpened},
    };
    return specs;
}

const DialogSpec* FindInvestorServicingDialog(std::string_view className)
{
    // The comparison is exact, case included. Null means the class name belongs to no dialog of
    // this table, so the caller must test the result.
    for (const DialogSpec& s : InvestorServicingDialogSpecs())
        if (className == s.className)
            return &s;
    return nullptr;
}

} // namespace reports
