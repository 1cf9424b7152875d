/*
 * A table of dialog specifications drives one dialog class, which builds its widgets from an
 * entry, fills in the defaults and runs the entry's report function. The control names in the
 * table tie the stages together: the constructor gives them to the widgets, and FormCreate and
 * values() find the widgets again by them. Run gathers the input, passes it with the shared data
 * to the report function, and sends each report request that comes back to RunReport. A dialog
 * that works on the borrowers table holds it from FormCreate to FormClose, with acquired_
 * recording whether there is something to release.
 */
#include "reports/BorrowerDialogs.h"

#include "core/DataMod.h"
#include "reports/BalanceReports.h"
#include "core/Main.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "ui/Window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDynamicPropertyChangeEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace reports {

namespace {

using C = ControlSpec;
using D = DateDefault;

// Adapts a report function that wants the company data to the signature the table stores. The
// company is read anew at each run, not when the dialog opens.
Outcome FirstLetter(TData& data, const DialogValues& v) { return FirstLetterRuns(v, ReadCompany(data)); }
Outcome Unapplied(TData& data, const DialogValues& v) { return UnappliedRuns(v, ReadCompany(data)); }

// Wraps a report function that needs no TData. F is a template argument and not a captured value,
// so each instantiation is an ordinary function whose address fits the same runs field as
// OutBalRuns and the others that take TData.
template <Outcome (*F)(const DialogValues&)>
Outcome Plain(TData&, const DialogValues& v)
{
    return F(v);
}

// Shorthand for inputs with a date range; whatever is not named here keeps the DialogInputs
// default. Ranges(true, D::MonthStart, D::MonthEnd), for instance, asks for an account range and
// the dates of a month.
DialogInputs Ranges(bool accounts, D start, D end, bool investors = false)
{
    return DialogInputs{.accounts = accounts, .investors = investors, .dateRange = true, .startDefault = start,
                        .endDefault = end};
}

} // namespace

const std::vector<DialogSpec>& BorrowerDialogSpecs()
{
    // Built once, on the first call, and constant from then on, so the pointers FindBorrowerDialog
    // returns into it stay valid. The designated initializers must follow the order of the fields
    // in DialogSpec. Item texts are more than labels: values() passes the selected text itself to
    // the report function, so rewording an item changes what that function receives.
    static const std::vector<DialogSpec> specs = {
        {.className = "TDlgActList",
         .caption = "Borrower Listing",
         .inputs = {},
         .controls = {{.kind = C::Combo, .name = "cbxSortBy", .caption = "Sort By",
                       .items = {"Account", "Name", "Status"}},
                      {.kind = C::Check, .name = "ckbxPaidOff", .caption = "Include Paid Off Loans"},
                      {.kind = C::Check, .name = "ckbxInclAmount", .caption = "Include Amounts",
                       .hint = "Show loan amount, payment or share balance, total payments"},
                      {.kind = C::Check, .name = "ckbxInclInactive", .caption = "Include Inactive Borrowers"}},
         .runs = &Plain<ListingRuns>},
        {.className = "TDlgPipeLine",
         .caption = "Pipeline Report Dialog",
         .inputs = Ranges(true, D::YearStart, D::Today),
         .controls = {},
         .startDate = base::Date::fromYmd(2000, 1, 1),
         .endDate = base::Date::fromYmd(2099, 12, 31),
         .runs = &Plain<PipelineRuns>},
        {.className = "TDlgTickler",
         .caption = "Monthly Tickler Report ",
         .inputs = Ranges(false, D::YearStart, D::Today),
         .controls = {{.kind = C::Radio, .name = "RadioSelection", .caption = "",
                       .items = {"Print ALL", "Balloon", "Rate Adjustment", "Insurance Due"}}},
         .runs = &Plain<TicklerRuns>},
        {.className = "TDlgLabelPrint",
         .caption = "Label Print",
         .inputs = DialogInputs{.accounts = true, .investors = true},
         .controls = {{.kind = C::Check, .name = "ckbxActiveOnly", .caption = "Active Loans Only"}},
         .notes = {"For 1\" x 4\" labels - 20 per sheet "},
         .runs = &Plain<LabelRuns>},
        {.className = "TDlgBorrPmtHis",
         .caption = "Borrower Payment History ",
         .inputs = Ranges(true, D::YearStart, D::Today),
         .controls = {{.kind = C::Check, .name = "ckbxPaidOff", .caption = "Include Paid Off Loans"},
                      {.kind = C::Radio, .name = "rgReportType", .caption = "",
                       .items = {"Detail", "Summary"}, .itemNames = {"rbDetail", "rbSummary"}}},
         .holdsBorrowers = true,
         .runs = &PaymentHistoryRuns},
        {.className = "TDlgBalloon",
         .caption = "Borrower Balloon Letter",
         .inputs = Ranges(true, D::MonthStart, D::MonthEnd),
         .controls = {},
         .notes = {"Verify Balloon Amounts before proceeding.", "Includes past due amounts."},
         .holdsBorrowers = true,
         .runs = &Plain<BalloonRuns>},
        {.className = "TDlgInitLetter",
         .caption = "Borrower First Payment Letter",
         .inputs = {},
         .controls = {{.kind = C::Combo, .name = "cbxSelection", .caption = "Will You Send",
                       .items = {"Coupon", "Payment"}},
                      {.kind = C::Combo, .name = "cbxPrintOn", .caption = "Print on",
                       .items = {"Letter Head", "Plain Paper"}}},
         .onAccount = true,
         .runs = &FirstLetter},
        {.className = "TdlgPaymDue",
         .caption = "Expected Payments Due",
         .inputs = {},
         .controls = {{.kind = C::DateBox, .name = "ExpDate", .caption = "Expected As Of"}},
         .runs = &Plain<PaymentDueRuns>},
        {.className = "TDlgSignPage",
         .caption = "Signature Page",
         .inputs = {},
         .controls = {},
         .onAccount = true,
         .printsOnCreate = true,
         .runs = &Plain<SignPageRuns>},
        // A reversed range prints an empty report: this dialog has never refused one.
        {.className = "TDlgUnapplied",
         .caption = "Unapplied Report",
         .inputs = DialogInputs{.accounts = true, .dateRange = true, .checkDateOrder = false},
         .controls = {},
         .holdsBorrowers = true,
         .listsAllBorrowers = true,
         .runs = &Unapplied},
        {.className = "TDlgBorrOutBal",
         .caption = "Borrower Outstanding Balance",
         .inputs = DialogInputs{.accounts = true, .asOfDate = true},
         .controls = {{.kind = C::Check, .name = "ckbxPaidOff", .caption = "Include Paid Off Loans"},
                      {.kind = C::Combo, .name = "cbxSortBy", .caption = "Sort By",
                       .items = {"Borrower Account", "Borrower Name"}},
                      {.kind = C::Radio, .name = "rgFilterBy", .caption = "Filter By",
                       .items = {"Hold Date", "Deposit Date", "Payment Due Date"},
                       .itemNames = {"rbHoldDate", "rbDepDate", "rbDueDate"}, .defaultIndex = 1}},
         .holdsBorrowers = true,
         .progressBar = true,
         .runs = &OutBalRuns},
        {.className = "TDlgLoanBal",
         .caption = "Borrower Loan Balance",
         .inputs = DialogInputs{.accounts = true, .asOfDate = true},
         .controls = {{.kind = C::Check, .name = "ckbxPaidOff", .caption = "Include Paid Off Loans"}},
         .holdsBorrowers = true,
         .runs = &LoanBalRuns},
        {.className = "TDlgBankPort",
         .caption = "Bank Portfolio Report",
         .inputs = DialogInputs{.accounts = true, .asOfDate = true},
         .controls = {},
         .holdsBorrowers = true,
         .progressBar = true,
         .runs = &BankPortRuns},
        {.className = "TDlgBorrLedgerCard",
         .caption = "Borrower Ledger Card",
         .inputs = Ranges(true, D::YearStart, D::Today),
         .controls = {{.kind = C::Check, .name = "ckbxPaidOff", .caption = "Include Paid Off Loans"},
                      {.kind = C::Check, .name = "ckbxNoActivity", .caption = "List Accounts With No Activity"},
                      {.kind = C::Check, .name = "ckbxZeroBal", .caption = "List Accounts With Zero Balance"}},
         .holdsBorrowers = true,
         .progressBar = true,
         .runs = &LedgerCardRuns},
        {.className = "TDlgDelinquent",
         .caption = "Borrower Delinquency Report ",
         .inputs = DialogInputs{.accounts = true, .asOfDate = true},
         .controls = {{.kind = C::Combo, .name = "cbxSortBy", .caption = "Sort By",
                       .items = {"Borrower Account", "Days Delinquent", "Status + Account#"}},
                      {.kind = C::Check, .name = "ckbxLateOnly", .caption = "Late Payment Only"},
                      {.kind = C::Combo, .name = "cbxFilterBy", .caption = "Filter By",
                       .items = {"Past Due", "Late Payment", "Both"}, .defaultIndex = 2, .hidden = true}},
         .holdsBorrowers = true,
         .runs = &Plain<DelinquentRuns>},
        {.className = "TDlgAging",
         .caption = "Aging Report ",
         .inputs = DialogInputs{.asOfDate = true},
         .controls = {{.kind = C::Check, .name = "ckbxLateOnly", .caption = "Late Payment Only"},
                      {.kind = C::Check, .name = "ckbxIncludeChart", .caption = "Include Chart"},
                      {.kind = C::Check, .name = "ckbxShowLoanAmount", .caption = "Show Loan Amounts"}},
         .holdsBorrowers = true,
         .runs = &Plain<AgingRuns>},
    };
    return specs;
}

// The match is exact and case-sensitive: "TdlgPaymDue" is spelled with a small d in the table, and
// asking for "TDlgPaymDue" gives null. Callers must be ready for null on an unknown class.
const DialogSpec* FindBorrowerDialog(std::string_view className)
{
    for (const DialogSpec& s : BorrowerDialogSpecs())
        if (className == s.className)
            return &s;
    return nullptr;
}

// ---- the dialog

TBorrowerReportDialog::TBorrowerReportDialog(const DialogSpec& spec, QWidget* parent)
    : TReportDialog(spec.inputs, QString::fromLatin1(spec.caption), parent), spec_(spec)
{
    // Skips the first letter of the class name, so "TDlgAging" becomes the object name "DlgAging";
    // the full name goes into the property below.
    setObjectName(QString::fromLatin1(spec.className + 1));
    // The class the commands know the dialog by.
    setProperty("qvWindowClass", QString::fromLatin1(spec.className));
    auto* grid = new QGridLayout;
    // The next free grid row. A label and its field share a row, so only the last widget placed in
    // a row advances it.
    int row = 0;
    if (spec.onAccount) {
        grid->addWidget(new QLabel(QStringLiteral("Borrower Account"), this), row, 0);
        // Stays empty here; FormCreate writes the current account into it.
        lblAccount = new QLabel(this);
        lblAccount->setObjectName(QStringLiteral("lblAccount"));
        grid->addWidget(lblAccount, row++, 1);
    }
    for (const ControlSpec& c : spec.controls) {
        const QString name = QString::fromLatin1(c.name);
        switch (c.kind) {
        case ControlSpec::Check: {
            auto* box = new QCheckBox(QString::fromLatin1(c.caption), this);
            box->setObjectName(name);
            // The check state is set here and nowhere else: FormCreate sets the defaults of the
            // other kinds but has no branch for check boxes.
            box->setChecked(c.checked);
            if (c.hint)
                box->setToolTip(QString::fromLatin1(c.hint));
            grid->addWidget(box, row++, 0, 1, 2);
            break;
        }
        case ControlSpec::Combo: {
            auto* box = new QComboBox(this);
            box->setObjectName(name);
            for (const char* item : c.items)
                box->addItem(QString::fromLatin1(item));
            auto* label = new QLabel(QString::fromLatin1(c.caption), this);
            grid->addWidget(label, row, 0);
            grid->addWidget(box, row++, 1);
            // A hidden combo still has its items and its default, so it still counts in values().
            // In the delinquency dialog the hidden cbxFilterBy has index 2 and reports "Both"
            // unless something changes it.
            if (c.hidden) {
                label->setVisible(false);
                box->setVisible(false);
            }
            break;
        }
        case ControlSpec::Radio: {
            // The control's name goes to the group box, and the buttons become its children, which
            // is how FormCreate and values() reach them from that one name.
            auto* group = new QGroupBox(QString::fromLatin1(c.caption), this);
            group->setObjectName(name);
            auto* lay = new QVBoxLayout(group);
            auto* buttons = new QButtonGroup(group);
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                auto* b = new QRadioButton(QString::fromLatin1(c.items[i]), group);
                // itemNames may be shorter than items. A button without a name is reported only as
                // the group's choice, not as a check of its own.
                if (i < c.itemNames.size())
                    b->setObjectName(QString::fromLatin1(c.itemNames[i]));
                buttons->addButton(b);
                lay->addWidget(b);
            }
            grid->addWidget(group, row++, 0, 1, 2);
            break;
        }
        case ControlSpec::DateBox: {
            auto* date = new ui::DatePicker(name, this);
            grid->addWidget(new QLabel(QString::fromLatin1(c.caption), this), row, 0);
            grid->addWidget(date, row++, 1);
            break;
        }
        case ControlSpec::Edit: {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(name);
            auto* label = new QLabel(QString::fromLatin1(c.caption), this);
            // The label gets a name too, "lbl" plus the control's name, so it can be looked up on
            // its own.
            label->setObjectName(QStringLiteral("lbl") + name);
            grid->addWidget(label, row, 0);
            grid->addWidget(edit, row++, 1);
            break;
        }
        case ControlSpec::Memo: {
            auto* memo = new QPlainTextEdit(this);
            memo->setObjectName(name);
            // A memo takes two rows, the caption above and the editor below, both across the two
            // columns.
            grid->addWidget(new QLabel(QString::fromLatin1(c.caption), this), row++, 0, 1, 2);
            grid->addWidget(memo, row++, 0, 1, 2);
            break;
        }
        }
    }
    body()->addLayout(grid);
    for (const char* note : spec.notes)
        body()->addWidget(new QLabel(QString::fromLatin1(note), this));
    if (spec.progressBar) {
        pgBar = new QProgressBar(this);
        pgBar->setObjectName(QStringLiteral("pgBar"));
        // Shown only once a report function calls progressStart; Run hides it again.
        pgBar->setVisible(false);
        body()->addWidget(pgBar);
    }
    // An investor range starts out hidden unless the specification shows it. setInvestorMode or
    // the InvestorRangeVisible property can bring it back.
    if (StartInv && !spec.showsInvestors)
        setRowVisible(StartInv, false);
    // Has to follow the building of the widgets, because it finds them by name to set their
    // defaults. The opened hook comes after it and can therefore override those defaults, and a
    // dialog that prints on creation runs last, with everything in place.
    FormCreate();
    if (spec.opened)
        spec.opened(*this);
    if (spec.printsOnCreate)
        Run();
}

// Covers a dialog destroyed without having been closed, which would otherwise leave the borrowers
// table acquired. The call names the class because parts of a derived class are already gone at
// this point.
TBorrowerReportDialog::~TBorrowerReportDialog()
{
    if (!formClosed())
        TBorrowerReportDialog::FormClose();
}

void TBorrowerReportDialog::FormCreate()
{
    // Data must be set before a dialog is constructed, as it is dereferenced here without a test.
    TData& d = *Data;
    if (spec_.holdsBorrowers) {
        try {
            d.AcquireTable(d.tblBorrowers);
            // Set straight after the table is acquired and before the index is chosen: if
            // SetIndexName throws, the table is held all the same and FormClose must release it.
            // The error is shown and the dialog still opens.
            acquired_ = true;
            d.SetIndexName(d.tblBorrowers, "ACCOUNT");
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
    TReportDialog::FormCreate();
    // Replaces the lists of both account boxes with the accounts of all rows in the borrowers
    // table. It needs the table acquired above, and it moves the table's position while reading.
    if (spec_.listsAllBorrowers && acquired_ && StartAcct && EndAcct) {
        // Unapplied funds stay with an account that has become inactive.
        QStringList keys;
        xbase::Table& b = d.tblBorrowers;
        try {
            for (b.first(); !b.eof(); b.next())
                keys << ui::toQ(b.asString("ACCOUNT")).trimmed();
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
        for (QComboBox* box : {StartAcct, EndAcct}) {
            // Clearing and refilling a combo box changes its current text, so the text already
            // there is kept and put back afterwards.
            const QString typed = box->currentText();
            box->clear();
            box->addItems(keys);
            box->setCurrentText(typed);
        }
    }
    // Fixed dates of the specification are applied after the base class's FormCreate and so win
    // over the range defaults. The pipeline dialog asks for year start to today, yet opens with
    // 01/01/2000 to 12/31/2099.
    if (!spec_.startDate.isBlank() && StartDate)
        StartDate->setDate(spec_.startDate);
    if (!spec_.endDate.isBlank() && EndDate)
        EndDate->setDate(spec_.endDate);
    const base::Date today = base::Date::today();
    for (const ControlSpec& c : spec_.controls) {
        const QString name = QString::fromLatin1(c.name);
        if (c.kind == ControlSpec::Combo) {
            if (auto* box = findChild<QComboBox*>(name))
                box->setCurrentIndex(c.defaultIndex);
        } else if (c.kind == ControlSpec::Radio) {
            if (auto* group = findChild<QGroupBox*>(name)) {
                // The buttons come in the order they were created, which is the order of the
                // items. An index past the last button checks none, and values() then reports no
                // choice for the group.
                const auto buttons = group->findChildren<QRadioButton*>();
                if (c.defaultIndex < buttons.size())
                    buttons[c.defaultIndex]->setChecked(true);
            }
        } else if (c.kind == ControlSpec::DateBox) {
            if (auto* date = findChild<ui::DatePicker*>(name))
                date->setDate(today);
        } else if (c.kind == ControlSpec::Edit) {
            if (auto* edit = findChild<QLineEdit*>(name))
                edit->setText(QString::fromLatin1(c.text));
        } else if (c.kind == ControlSpec::Memo) {
            if (auto* memo = findChild<QPlainTextEdit*>(name))
                memo->setPlainText(QString::fromLatin1(c.text));
        }
    }
    if (lblAccount)
        lblAccount->setText(ui::toQ(d.CurAccount));
}

void TBorrowerReportDialog::FormClose()
{
    TReportDialog::FormClose();
    // The closed hook runs while the borrowers table is still held. An exception from it is shown
    // and does not keep the table from being released below.
    if (spec_.closed) {
        try {
            spec_.closed(*this);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
    if (!acquired_ || !Data)
        return;
    // Cleared before the release, so a second call, or one after a failed release, does not
    // release the table again.
    acquired_ = false;
    try {
        Data->ReleaseTable(Data->tblBorrowers);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// Takes a snapshot of the input for one run. Check boxes go into checks and texts into choices,
// both under the control's name; a widget that does not exist leaves no entry or the default
// value.
DialogValues TBorrowerReportDialog::values() const
{
    DialogValues v;
    v.startAcct = startAcct();
    v.endAcct = endAcct();
    v.startInv = startInv();
    v.endInv = endInv();
    if (StartDate)
        v.startDate = StartDate->date();
    if (EndDate)
        v.endDate = EndDate->date();
    if (AsofDate)
        v.asOfDate = AsofDate->date();
    v.today = base::Date::today();
    for (const ControlSpec& c : spec_.controls) {
        const std::string name = c.name;
        switch (c.kind) {
        case ControlSpec::Check:
            if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(c.name)))
                v.checks[name] = box->isChecked();
            break;
        case ControlSpec::Combo:
            if (auto* box = findChild<QComboBox*>(QString::fromLatin1(c.name)))
                v.choices[name] = ui::fromQ(box->currentText());
            break;
        case ControlSpec::Radio:
            // A radio group is reported twice. With "Deposit Date" selected in the outstanding
            // balance dialog, choices["rgFilterBy"] is "Deposit Date", checks["rbDepDate"] is
            // true, and checks["rbHoldDate"] and checks["rbDueDate"] are false.
            if (auto* group = findChild<QGroupBox*>(QString::fromLatin1(c.name)))
                for (QRadioButton* b : group->findChildren<QRadioButton*>()) {
                    if (!b->objectName().isEmpty())
                        v.checks[ui::fromQ(b->objectName())] = b->isChecked();
                    if (b->isChecked())
                        v.choices[name] = ui::fromQ(b->text());
                }
            break;
        case ControlSpec::DateBox:
            // The one date of the dialog is its as-of date.
            if (auto* date = findChild<ui::DatePicker*>(QString::fromLatin1(c.name)))
                v.asOfDate = date->date();
            break;
        case ControlSpec::Edit:
            if (auto* edit = findChild<QLineEdit*>(QString::fromLatin1(c.name)))
                v.choices[name] = ui::fromQ(edit->text());
            break;
        case ControlSpec::Memo:
            if (auto* memo = findChild<QPlainTextEdit*>(QString::fromLatin1(c.name)))
                v.choices[name] = ui::fromQ(memo->toPlainText());
            break;
        }
    }
    if (Data) {
        v.account = Data->CurAccount;
        v.companyName = Data->CompanyName;
        v.companyAccount = Data->CompanyAccount;
    }
    // The name as the main window displays it; without that window or its label, the company name
    // taken from Data.
    v.mainCompanyText = frmMain && frmMain->CompanyNameLabel ? ui::fromQ(frmMain->CompanyNameLabel->text())
                                                             : v.companyName;
    v.investors = investors_;
    return v;
}

void TBorrowerReportDialog::Run()
{
    // Declared before v because the callbacks stored in v refer to it; it must outlive them.
    ui::Progress progress(pgBar);
    DialogValues v = values();
    // Without a bar both callbacks stay empty, so a report function has to test them before
    // calling.
    if (pgBar) {
        v.progressStart = [this, &progress](int steps) {
            progress.reset();
            progress.setMaximum(steps);
            pgBar->setVisible(true);
        };
        v.progressStep = [&progress] { progress.step(); };
    }
    // The bar is hidden again however the run ends.
    struct HideBar {
        QProgressBar* bar;
        ~HideBar()
        {
            if (bar)
                bar->setVisible(false);
        }
    };
    try {
        // The inner block ends the busy cursor and hides the bar before a warning or a report
        // appears. If the report function throws, both are undone before the handler shows its
        // message.
        Outcome o;
        {
            HideBar hide{pgBar};
            ui::BusyCursor busy;
            o = spec_.runs(*Data, v);
        }
        // A refusal text means that nothing is printed: the ran hook and the report requests are
        // skipped. The dialog is told to stay open only where the specification asks for it.
        if (!o.refusal.empty()) {
            ui::prompt().warning(o.refusal);
            if (spec_.keepsOpenOnRefusal)
                keepOpen();
            return;
        }
        if (spec_.ran)
            spec_.ran(*this);
        // The reports run in the order given. If one throws, those after it are dropped and a
        // single error is shown.
        for (const core::ReportRequest& r : o.runs)
            RunReport(r);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// Shows or hides a whole grid row, labels included, given one widget in it. The widget must sit
// directly in a grid: indexOf gives -1 for one inside a nested layout, and if no grid holds it
// nothing happens.
void TBorrowerReportDialog::setRowVisible(QWidget* rowWidget, bool visible)
{
    for (QGridLayout* grid : findChildren<QGridLayout*>()) {
        const int i = grid->indexOf(rowWidget);
        if (i < 0)
            continue;
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(i, &row, &col, &rs, &cs);
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QLayoutItem* item = grid->itemAtPosition(row, c))
                if (QWidget* w = item->widget())
                    w->setVisible(visible);
        return;
    }
}

// Shows one range and hides the other. The flag is kept even when the dialog lacks a range, and
// values() hands it to the report function.
void TBorrowerReportDialog::setInvestorMode(bool on)
{
    investors_ = on;
    if (StartAcct)
        setRowVisible(StartAcct, !on);
    if (StartInv)
        setRowVisible(StartInv, on);
}

bool TBorrowerReportDialog::event(QEvent* e)
{
    // The investor command creates the label dialog by its class and sets it up through
    // properties.
    if (e->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
        // Qt sends this event after the property has changed, so property() already gives the new
        // value. Comparing without case lets both the text "True" and a bool, which converts to
        // "true", count as yes.
        const QString value = property(name.constData()).toString();
        const bool yes = value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
        if (name == "ActiveOnlyCaption") {
            if (auto* box = findChild<QCheckBox*>(QStringLiteral("ckbxActiveOnly")))
                box->setText(value);
        } else if (name == "ListChoice") {
            // Only this property changes the investor flag as well as the rows. The two range
            // properties below change visibility alone, so for the rows the property set last
            // wins.
            setInvestorMode(value == QStringLiteral("1"));
        } else if (name == "AccountRangeVisible" && StartAcct) {
            setRowVisible(StartAcct, yes);
        } else if (name == "InvestorRangeVisible" && StartInv) {
            setRowVisible(StartInv, yes);
        }
    }
    return TReportDialog::event(e);
}

} // namespace reports
