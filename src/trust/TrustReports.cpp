/*
 * Asks for the inputs of the trust reports and starts them. The functions at the top turn dates,
 * choices and account data into named formula texts; the dialogs below collect those inputs, and
 * their Run methods pass the formulas on with a report file. The dialogs over one account share
 * TTrustReportDialog, which holds the bank table from FormCreate to FormClose and, in TakeAccount,
 * moves it to the chosen row and makes that account current. Data->TrustAccount doubles as the
 * search value for ToCurrentTrustAccount, so methods that search save it first. TfrmEscBal has no
 * account choice: it builds a work table and prints that.
 */
#include "trust/TrustReports.h"
#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/UpperComboBox.h"
#include "core/ReportRunner.h"
#include "trust/BankAccounts.h"
#include "trust/Register.h"
#include "trust/TrustFigures.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Query.h"
#include "xbase/Table.h"
#include "base/Trim.h"
#include "ui/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace trust {

using reports::DateForm;
using reports::DateFormula;
using reports::DoubleTextFormula;
using reports::Formulas;
using reports::LogicalFormula;
using reports::TextFormula;

namespace {

// The formula sets below send their dates through here, so the date form is chosen in one place.
std::string Date1(base::Date d) { return DateFormula(d, DateForm::One); }
std::string Upper(const std::string& s) { return base::cp1252::upper(s); }

// The reports' own choice of the pool code: every pool code of the account.
const std::string kAnyPool = TextFormula("");

} // namespace

std::string TrustNotFound(const std::string& typed) { return "Trust " + typed + " not found!"; }

// The names passed to add belong to the report and differ between reports: the definition is
// TrstAcctName here but TrustAcctName in the general ledger, and the company is CO_Name, Co_Name
// or Company_Name. BegBalance goes in as bare digits, not as a text formula, so that the report
// can reckon with it.
Formulas DailyCashFormulas(base::Date start, base::Date end, base::Currency begBalance, bool includeTransfer,
                           const ReportAccount& account, const std::string& companyName)
{
    Formulas f;
    f.add("StartDate", Date1(start));
    f.add("EndDate", Date1(end));
    f.add("BegBalance", PlainNumber(begBalance));
    f.add("IncludeTransfer", LogicalFormula(includeTransfer));
    f.add("TrstAcctName", TextFormula(account.definition));
    f.add("PoolNum", kAnyPool);
    f.add("TrustAcct", TextFormula(account.name));
    f.add("CO_Name", TextFormula(companyName));
    return f;
}

// The two switches are passed as the plain words TRUE and FALSE, unlike the other formula sets,
// which use LogicalFormula.
Formulas BankRecFormulas(base::Date start, base::Date end, bool includeTransfer, bool unclearedOnly,
                         const ReportAccount& account, const std::string& companyName)
{
    Formulas f;
    f.add("StartDate", Date1(start));
    f.add("EndDate", Date1(end));
    f.add("InclTransfer", includeTransfer ? "TRUE" : "FALSE");
    f.add("lVariation", unclearedOnly ? "TRUE" : "FALSE");
    // The parts are trimmed before they are joined, so an account MAIN with definition Escrow and
    // number 123 reads "MAIN - Escrow - 123". A blank part still leaves its dashes.
    f.add("AcctInfo", TextFormula(base::trim(account.name, base::kBlanksAndTabs) + " - " + base::trim(account.definition, base::kBlanksAndTabs) + " - " +
                                  base::trim(account.number, base::kBlanksAndTabs)));
    f.add("PoolNum", kAnyPool);
    f.add("TrustAcct", TextFormula(account.name));
    f.add("CO_Name", TextFormula(companyName));
    return f;
}

// The four switches are plain bools, so a caller that swaps two of them still compiles. The
// account bounds go through DoubleTextFormula while the trust account goes through TextFormula; a
// new formula has to pick the helper its report expects.
Formulas BorrLedgerFormulas(base::Date start, base::Date end, bool showBlank, bool showZeroBalance,
                            const std::string& startAcct, const std::string& endAcct, bool inclPaidOff,
                            const std::string& trustAccount, const std::string& companyName)
{
    Formulas f;
    f.add("StartDate", Date1(start));
    f.add("EndDate", Date1(end));
    f.add("lShowBlank", LogicalFormula(showBlank));
    f.add("lShowNoBalance", LogicalFormula(showZeroBalance));
    f.add("StartAcct", DoubleTextFormula(startAcct));
    f.add("EndAcct", DoubleTextFormula(endAcct));
    f.add("lInclPaidOff", LogicalFormula(inclPaidOff));
    f.add("PoolNum", kAnyPool);
    f.add("TrustAcct", TextFormula(trustAccount));
    f.add("Co_Name", TextFormula(companyName));
    return f;
}

Formulas BorrBalanceFormulas(base::Date asOf, bool showZeroBalance, const std::string& startAcct,
                             const std::string& endAcct, const std::string& companyRowName,
                             const std::string& companyTrustAccount, bool inclPaidOff,
                             const std::string& trustAccount, const std::string& companyName)
{
    Formulas f;
    f.add("dAsOfDate", Date1(asOf));
    f.add("lShowZeroBalance", LogicalFormula(showZeroBalance));
    f.add("StartAcct", DoubleTextFormula(startAcct));
    f.add("EndAcct", DoubleTextFormula(endAcct));
    // This add has to stay ahead of the other Co_Name, which carries companyName; in the reverse
    // order the report would get the name from the company row.
    f.add("Co_Name", DoubleTextFormula(base::trim(companyRowName, base::kBlanksAndTabs)));
    f.add("Co_TrAcct", DoubleTextFormula(base::trim(companyTrustAccount, base::kBlanksAndTabs)));
    f.add("lInclPaidOff", LogicalFormula(inclPaidOff));
    f.add("PoolNum", kAnyPool);
    f.add("TrustAcct", TextFormula(trustAccount));
    // Passed a second time: the runner keeps the last value of a name.
    f.add("Co_Name", TextFormula(companyName));
    return f;
}

// The investor bounds travel under the names StartAcct and EndAcct, the same ones the borrower
// ledger uses for loan accounts.
Formulas InvLedgerFormulas(base::Date start, base::Date end, bool showBlank, bool showZeroBalance,
                           const std::string& startInv, const std::string& endInv, const std::string& trustAccount,
                           const std::string& companyName)
{
    Formulas f;
    f.add("StartDate", Date1(start));
    f.add("EndDate", Date1(end));
    f.add("lShowBlank", LogicalFormula(showBlank));
    f.add("lShowNoBalance", LogicalFormula(showZeroBalance));
    f.add("StartAcct", DoubleTextFormula(startInv));
    f.add("EndAcct", DoubleTextFormula(endInv));
    f.add("PoolNum", kAnyPool);
    f.add("TrustAcct", TextFormula(trustAccount));
    f.add("Co_Name", TextFormula(companyName));
    return f;
}

// The zero balance switch is called lShowNoBalance here and lShowZeroBalance in the borrower
// balance, though both are fed from a box of the same caption. The names cannot be made alike
// without changing the report.
Formulas InvBalanceFormulas(base::Date asOf, bool showZeroBalance, const std::string& startInv,
                            const std::string& endInv, const std::string& trustAccount,
                            const std::string& companyName)
{
    Formulas f;
    f.add("dAsOfDate", Date1(asOf));
    f.add("lShowNoBalance", LogicalFormula(showZeroBalance));
    f.add("StartAcct", DoubleTextFormula(startInv));
    f.add("EndAcct", DoubleTextFormula(endInv));
    f.add("PoolNum", kAnyPool);
    f.add("TrustAcct", TextFormula(trustAccount));
    f.add("Co_Name", TextFormula(companyName));
    return f;
}

// No trust account or pool code is passed, because the rows of the work table already hold the
// figures per account.
Formulas AccountBalanceFormulas(base::Date start, base::Date end, const std::string& companyName)
{
    Formulas f;
    f.add("StartDate", Date1(start));
    f.add("EndDate", Date1(end));
    f.add("Co_Name", TextFormula(companyName));
    return f;
}

// The ledger bounds are upper-cased here, so "4010a" is passed as "4010A" whatever the caller
// sends; trimming is left to the caller.
Formulas GenLedgerFormulas(base::Date start, base::Date end, bool includeTransfer, const ReportAccount& account,
                           const std::string& companyName, const std::string& startGL, const std::string& endGL)
{
    Formulas f;
    f.add("StartDate", Date1(start));
    f.add("EndDate", Date1(end));
    f.add("lInclTransfer", LogicalFormula(includeTransfer));
    f.add("TrustAcctName", TextFormula(account.definition));
    f.add("PoolNum", kAnyPool);
    f.add("TrustAcct", TextFormula(account.name));
    f.add("Company_Name", TextFormula(companyName));
    f.add("StartGL", TextFormula(Upper(startGL)));
    f.add("EndGL", TextFormula(Upper(endGL)));
    return f;
}

// begBalance must have been summed for the same vendor, account and start date as the other
// arguments, since nothing here ties them together.
Formulas VendorTransFormulas(base::Date start, base::Date end, base::Currency begBalance, bool includeTransfer,
                             const ReportAccount& account, const std::string& companyName,
                             const std::string& vendor)
{
    Formulas f;
    f.add("StartDate", Date1(start));
    f.add("EndDate", Date1(end));
    f.add("BegBalance", PlainNumber(begBalance));
    f.add("IncludeTransfer", LogicalFormula(includeTransfer));
    f.add("TrstAcctName", TextFormula(account.definition));
    f.add("PoolNum", kAnyPool);
    f.add("TrustAcct", TextFormula(account.name));
    f.add("CO_Name", TextFormula(companyName));
    f.add("cVendor", TextFormula(vendor));
    return f;
}

// ---- the dialog over one trust account ------------------------------------------------------

TTrustReportDialog::TTrustReportDialog(const reports::DialogInputs& inputs, const QString& caption, QWidget* parent)
    : reports::TReportDialog(inputs, caption, parent)
{
    // FormCreate is not called here: during a base constructor the overrides of the derived
    // dialogs are not yet in reach, and their controls do not exist. The constructor of each
    // concrete dialog calls it as its last step.
    auto* row = new QGridLayout;
    row->addWidget(new QLabel(QStringLiteral("Select Trust"), this), 0, 0);
    cbxTrust = new QComboBox(this);
    cbxTrust->setObjectName(QStringLiteral("cbxTrust"));
    cbxTrust->setEditable(true);
    // The box can be typed in, but typed text must not become a list entry, since the list stands
    // for the rows of the bank table.
    cbxTrust->setInsertPolicy(QComboBox::NoInsert);
    row->addWidget(cbxTrust, 0, 1);
    body()->addLayout(row);
}

TTrustReportDialog::~TTrustReportDialog()
{
    // Covers a dialog destroyed without having been closed. The derived part is already gone at
    // this point, so the call names this class; a derived dialog with its own closing work needs
    // its own destructor.
    if (!formClosed())
        TTrustReportDialog::FormClose();
}

// The account the dialog opens with. The vendor dialog replaces it with the impound account.
std::string TTrustReportDialog::startTrust() const { return Data->TrustAccount; }

// Fills the account list and puts the bank table on the starting account. That row matters later:
// TakeAccount falls back to the row the table stands on when the typed name is not found. An error
// is shown, and the base class is still set up.
void TTrustReportDialog::FormCreate()
{
    TData& d = *Data;
    try {
        d.AcquireTable(d.tblBankTrust);
        // Set only after the acquire has succeeded, so FormClose does not give back a table that
        // was never taken.
        acquired_ = true;
        d.SetIndexName(d.tblBankTrust, "TRUST_NAME");
        xbase::Table& b = d.tblBankTrust;
        // The list shows each account with its definition.
        for (b.first(); !b.eof(); b.next())
            cbxTrust->addItem(ui::toQ(base::trim(b.asString("TRUST_NAME"), base::kBlanksAndTabs)),
                              ui::toQ(base::trim(b.asString("ACCT_DEF"), base::kBlanksAndTabs)));
        const std::string start = startTrust();
        // The search reads its name from TrustAccount, so the starting account is lent to it and
        // the old value put back. Opening the dialog thus moves the table without changing the
        // current account.
        const std::string saved = d.TrustAccount;
        d.TrustAccount = start;
        ToCurrentTrustAccount(d);
        d.TrustAccount = saved;
        // Comes after the list is filled, because Qt selects the first item added to an empty box
        // and would overwrite the text.
        cbxTrust->setCurrentText(ui::toQ(base::trim(start, base::kBlanksAndTabs)));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    reports::TReportDialog::FormCreate();
}

// Can run twice, on closing and from the destructor; acquired_ is cleared before the release, so
// the table is given back once even when the release throws.
void TTrustReportDialog::FormClose()
{
    reports::TReportDialog::FormClose();
    if (!acquired_ || !Data)
        return;
    acquired_ = false;
    try {
        Data->ReleaseTable(Data->tblBankTrust);
    } catch (const std::exception&) {
    }
}

std::string TTrustReportDialog::chosenTrust() const { return base::trim(ui::fromQ(cbxTrust->currentText()), base::kBlanksAndTabs); }

// Settles which account a report runs for and returns its trimmed data; nothing is returned when
// the table is closed or has no current row. With the table on MAIN, a typed "MIAN" matches no row
// and the report runs for MAIN. Dialogs that must refuse such a name call CheckTypedTrust first.
std::optional<ReportAccount> TTrustReportDialog::TakeAccount()
{
    TData& d = *Data;
    xbase::Table& b = d.tblBankTrust;
    if (!b.isOpen())
        return std::nullopt;
    // The chosen account when it is one; else the table stays on the row it stands on.
    const std::string saved = d.TrustAccount;
    d.TrustAccount = chosenTrust();
    if (!ToCurrentTrustAccount(d))
        d.TrustAccount = saved;
    // At this point an unsuccessful search has already put the old TrustAccount back, so leaving
    // here does not change the current account.
    if (b.eof() || b.isEmpty())
        return std::nullopt;
    ReportAccount a{base::trim(b.asString("TRUST_NAME"), base::kBlanksAndTabs), base::trim(b.asString("ACCT_DEF"), base::kBlanksAndTabs),
                    base::trim(b.asString("TRCKG_ACCT"), base::kBlanksAndTabs)};
    // Taken from the row and not from the box, so the current account has the table's spelling and
    // agrees with the returned data.
    d.TrustAccount = a.name;
    // The main window may not exist, in which case there is no panel to update.
    if (frmMain)
        frmMain->SetPanelText(4, d.TrustAccount);
    return a;
}

// Tells whether the typed account exists and moves the bank table to it. When the check fails as
// OK takes the focus, the message is shown and refusedOnFocus_ is set; the check from Run that
// follows the same click then fails quietly, so the user sees one message. That second check
// clears the flag, so a further attempt from Run reports again.
bool TTrustReportDialog::CheckTypedTrust(bool setCurrent, bool onFocus)
{
    const bool refusedJustNow = refusedOnFocus_ && !onFocus;
    refusedOnFocus_ = false;
    TData& d = *Data;
    const std::string typed = chosenTrust();
    const std::string saved = d.TrustAccount;
    d.TrustAccount = typed;
    const bool found = d.tblBankTrust.isOpen() && ToCurrentTrustAccount(d);
    // With setCurrent the account becomes current in the table's own spelling. Without it, or when
    // nothing was found, the old value returns, though a successful search has still moved the
    // table.
    if (found && setCurrent)
        d.TrustAccount = base::trim(d.tblBankTrust.asString("TRUST_NAME"), base::kBlanksAndTabs);
    else
        d.TrustAccount = saved;
    if (!found) {
        if (!refusedJustNow)
            ui::prompt().error(TrustNotFound(typed));
        refusedOnFocus_ = onFocus;
        cbxTrust->setFocus();
    }
    return found;
}

void TTrustReportDialog::runReport(const std::string& windowTitle, const std::string& file,
                                   const std::string& dataPath, const Formulas& formulas)
{
    reports::RunReport(reports::Request(windowTitle, file, dataPath, "", "", formulas));
}

// Boxes appear in the order of these calls, as each is added at the end of the dialog body.
QCheckBox* TTrustReportDialog::addCheck(const char* name, const char* caption, bool checked)
{
    auto* c = new QCheckBox(QString::fromLatin1(caption), this);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    body()->addWidget(c);
    return c;
}

// Finds labels by their exact text, so it depends on the caption the base dialog gave them; when
// no label matches, nothing changes.
void TTrustReportDialog::relabel(const char* from, const char* to)
{
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QString::fromLatin1(from))
            l->setText(QString::fromLatin1(to));
}

namespace {

// For dialogs with a date range ending today. The general ledger writes out its own inputs because
// its range ends with the month.
reports::DialogInputs RangeOf(reports::DateDefault start, bool accounts = false, bool investors = false)
{
    return reports::DialogInputs{.accounts = accounts,
                                 .investors = investors,
                                 .dateRange = true,
                                 .startDefault = start,
                                 .endDefault = reports::DateDefault::Today};
}

} // namespace

// ---- daily cash

TDlgDailyCash::TDlgDailyCash(QWidget* parent)
    : TTrustReportDialog(RangeOf(reports::DateDefault::MonthStart), QStringLiteral("Daily Cash Report"), parent)
{
    setObjectName(QStringLiteral("DlgDailyCash"));
    cbxTransfer = addCheck("cbxTransfer", "Include Fund Transfer", true);
    // Last in the constructor, so that the controls added above exist when the form is set up.
    FormCreate();
}

void TDlgDailyCash::Run()
{
    ui::guarded([this] {
        const auto a = TakeAccount();
        if (!a)
        {
            ui::prompt().error(kChooseBankAccountFirst);
            return;
        }
        ui::BusyCursor busy;
        // Summed for the name TakeAccount returned, so the balance and the TrustAcct formula speak
        // of one account. It holds what lies before the start date: with deposits of 900 and
        // checks of 250 before it, the report gets "650". Transfers are part of it whether or not
        // the box is checked.
        const base::Currency begin = BeginningBalance(*Data, a->name, StartDate->date());
        runReport("Daily Cash Report", core::ChooseReportFile("QV_TRSTR.RPT", "QY_TRSTR.RPT"), ".",
                  DailyCashFormulas(StartDate->date(), EndDate->date(), begin, cbxTransfer->isChecked(), *a,
                                    Data->CompanyName));
    });
}

// ---- bank reconciliation

TDlgBankRec::TDlgBankRec(QWidget* parent)
    : TTrustReportDialog(RangeOf(reports::DateDefault::MonthStart), QStringLiteral("Bank Reconciliation Report"),
                         parent)
{
    setObjectName(QStringLiteral("DlgBankRec"));
    rbAll = new QRadioButton(QStringLiteral("Show All"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbUncleared = new QRadioButton(QStringLiteral("Show Uncleared Only"), this);
    rbUncleared->setObjectName(QStringLiteral("rbUncleared"));
    // Radio buttons with one parent exclude each other, so it is enough for Run to read
    // rbUncleared.
    rbAll->setChecked(true);
    body()->addWidget(rbAll);
    body()->addWidget(rbUncleared);
    cbxTransfer = addCheck("cbxTransfer", "Include Fund Transfers", true);
    FormCreate();
}

void TDlgBankRec::Run()
{
    ui::guarded([this] {
        const auto a = TakeAccount();
        if (!a)
        {
            ui::prompt().error(kChooseBankAccountFirst);
            return;
        }
        // Unlike the daily cash report, no beginning balance is summed or passed here.
        runReport("Bank Reconciliation Report", reports::EscrowReportFile("TBNK.RPT"), ".",
                  BankRecFormulas(StartDate->date(), EndDate->date(), cbxTransfer->isChecked(),
                                  rbUncleared->isChecked(), *a, Data->CompanyName));
    });
}

// ---- borrower ledger and balance

TDlgBorrLedger::TDlgBorrLedger(QWidget* parent)
    : TTrustReportDialog(RangeOf(reports::DateDefault::YearStart, true), QStringLiteral("Borrower Ledger"), parent)
{
    setObjectName(QStringLiteral("DlgBorrLedger"));
    cbxPaidOff = addCheck("cbxPaidOff", "Include Paid Off Loans", true);
    cbxNoActivity = addCheck("cbxNoActivity", "List Account With No Activity", true);
    cbxZeroBalance = addCheck("cbxZeroBalance", "List Accounts With Zero Balance", false);
    FormCreate();
}

void TDlgBorrLedger::Run()
{
    ui::guarded([this] {
        const auto a = TakeAccount();
        if (!a)
        {
            ui::prompt().error(kChooseBankAccountFirst);
            return;
        }
        // The no activity box feeds lShowBlank and the zero balance box lShowNoBalance; they are
        // neighbouring bools, so their order here has to follow the parameter list.
        runReport("Borrower Ledger Report", reports::EscrowReportFile("TBORL.RPT"), ".",
                  BorrLedgerFormulas(StartDate->date(), EndDate->date(), cbxNoActivity->isChecked(),
                                     cbxZeroBalance->isChecked(), startAcct(), endAcct(), cbxPaidOff->isChecked(),
                                     a->name, Data->CompanyName));
    });
}

TDlgBorrBalance::TDlgBorrBalance(QWidget* parent)
    : TTrustReportDialog(reports::DialogInputs{.accounts = true, .asOfDate = true}, QStringLiteral("Borrower Balance"),
                         parent)
{
    setObjectName(QStringLiteral("DlgBorrBalance"));
    // Must name the caption exactly as the base dialog writes it, or the old label stays.
    relabel("As Of Date", "Run Report As Of");
    cbxPaidOff = addCheck("cbxPaidOff", "Include Paid Off Loans", true);
    cbxZeroBalance = addCheck("cbxZeroBalance", "List Accounts With Zero Balance", false);
    FormCreate();
}

// The base class does its own work on entry first; then the typed account is checked and, when
// found, made current.
void TDlgBorrBalance::OKBtnEnter()
{
    reports::TReportDialog::OKBtnEnter();
    CheckTypedTrust(true, true);
}

// Checks the account as soon as OK takes the focus, ahead of Run. The event is passed on in either
// case, so the check can warn and move the focus but does not swallow the event.
bool TDlgBorrBalance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OKBtn && event->type() == QEvent::FocusIn)
        CheckTypedTrust(true, true);
    return TTrustReportDialog::eventFilter(watched, event);
}

void TDlgBorrBalance::Run()
{
    ui::guarded([this] {
        // Needed besides the check on focus, which cannot stop a click from reaching Run. If that
        // one has just refused the name, this one returns without a second message.
        if (!CheckTypedTrust(true))
            return;
        const auto a = TakeAccount();
        // No message here, unlike the dialogs that skip the name check: an unknown account has
        // been reported by CheckTypedTrust above.
        if (!a)
            return;
        std::string coName, coTrust;
        {
            // Held just for the two reads; the block ends before the report starts, so the company
            // table is already given back by then.
            HeldTable company(*Data, Data->tblCompany);
            Data->tblCompany.first();
            coName = Data->tblCompany.asString("CO_NAME");
            coTrust = Data->tblCompany.asString("TRUST_ACCT");
        }
        runReport("Borrower Balance Report", core::ChooseReportFile("QV_TBORB.RPT", "QY_TBORB.RPT"), ".",
                  BorrBalanceFormulas(AsofDate->date(), cbxZeroBalance->isChecked(), startAcct(), endAcct(), coName,
                                      coTrust, cbxPaidOff->isChecked(), a->name, Data->CompanyName));
    });
}

// ---- investor ledger and balance

TDlgInvLedger::TDlgInvLedger(QWidget* parent)
    : TTrustReportDialog(RangeOf(reports::DateDefault::YearStart, false, true), QStringLiteral("Member Ledger"),
                         parent)
{
    setObjectName(QStringLiteral("DlgInvLedger"));
    cbxNoActivity = addCheck("cbxNoActivity", "List Account With No Activity", true);
    cbxZeroBalance = addCheck("cbxZeroBalance", "List Accounts With Zero Balance", false);
    FormCreate();
}

// Passes false, so entering OK checks the name without changing the current account. That change
// waits until TakeAccount in Run.
void TDlgInvLedger::OKBtnEnter() { CheckTypedTrust(false, true); }

bool TDlgInvLedger::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OKBtn && event->type() == QEvent::FocusIn)
        CheckTypedTrust(false, true);
    return TTrustReportDialog::eventFilter(watched, event);
}

void TDlgInvLedger::Run()
{
    ui::guarded([this] {
        // Even without setCurrent a successful check leaves the bank table on the typed account,
        // and TakeAccount then finds the same row.
        if (!CheckTypedTrust(false))
            return;
        const auto a = TakeAccount();
        if (!a)
            return;
        // The investor bounds come from startInv and endInv, which go with the investors input
        // requested in the constructor; the borrower dialogs use startAcct and endAcct.
        runReport("Investor Ledger Report", core::ChooseReportFile("QV_TINVL.RPT", "QY_TINVL.RPT"), ".",
                  InvLedgerFormulas(StartDate->date(), EndDate->date(), cbxNoActivity->isChecked(),
                                    cbxZeroBalance->isChecked(), startInv(), endInv(), a->name, Data->CompanyName));
    });
}

TDlgInvBalance::TDlgInvBalance(QWidget* parent)
    : TTrustReportDialog(reports::DialogInputs{.investors = true, .asOfDate = true},
                         QStringLiteral("Investor Balance "), parent)
{
    setObjectName(QStringLiteral("DlgInvBalance"));
    relabel("As Of Date", "Run Report As Of");
    cbxZeroBalance = addCheck("cbxZeroBalance", "List Accounts With Zero Balance", false);
    FormCreate();
}

void TDlgInvBalance::Run()
{
    ui::guarded([this] {
        // The typed name is not checked beforehand, so an unknown one gives the report for the row
        // the bank table stands on; the message appears only when there is no row at all.
        const auto a = TakeAccount();
        if (!a)
        {
            ui::prompt().error(kChooseBankAccountFirst);
            return;
        }
        runReport("Investor Balance Report", core::ChooseReportFile("QV_TINVB.RPT", "QY_TINVB.RPT"), ".",
                  InvBalanceFormulas(AsofDate->date(), cbxZeroBalance->isChecked(), startInv(), endInv(), a->name,
                                     Data->CompanyName));
    });
}

// ---- general ledger

TfrmGenLedger::TfrmGenLedger(QWidget* parent)
    : TTrustReportDialog(reports::DialogInputs{.dateRange = true,
                                               .startDefault = reports::DateDefault::MonthStart,
                                               .endDefault = reports::DateDefault::MonthEnd},
                         QStringLiteral("General Ledger Report"), parent)
{
    setObjectName(QStringLiteral("frmGenLedger"));
    auto* row = new QGridLayout;
    StartGL = core::UpperComboBox(this, "StartGL");
    EndGL = core::UpperComboBox(this, "EndGL");
    row->addWidget(new QLabel(QStringLiteral("From GL"), this), 0, 0);
    row->addWidget(StartGL, 0, 1);
    row->addWidget(new QLabel(QStringLiteral("To"), this), 0, 2);
    row->addWidget(EndGL, 0, 3);
    body()->addLayout(row);
    // The bounds start out blank and at the open end, so a user who leaves them alone does not
    // narrow the report to certain ledger numbers.
    StartGL->setCurrentText(QString());
    EndGL->setCurrentText(QString::fromLatin1(reports::kOpenEnd));
    cbxTransfer = addCheck("cbxTransfer", "Include Fund Transfer", true);
    FormCreate();
}

void TfrmGenLedger::Run()
{
    ui::guarded([this] {
        const auto a = TakeAccount();
        if (!a)
        {
            ui::prompt().error(kChooseBankAccountFirst);
            return;
        }
        // The bounds are trimmed here and upper-cased in GenLedgerFormulas, so typed text reaches
        // the report in one form.
        runReport("General Ledger Report", reports::EscrowReportFile("GenLedger.RPT"), ".",
                  GenLedgerFormulas(StartDate->date(), EndDate->date(), cbxTransfer->isChecked(), *a,
                                    Data->CompanyName, base::trim(ui::fromQ(StartGL->currentText()), base::kBlanksAndTabs),
                                    base::trim(ui::fromQ(EndGL->currentText()), base::kBlanksAndTabs)));
    });
}

// ---- vendor transactions

TDlgVendorTrans::TDlgVendorTrans(QWidget* parent)
    : TTrustReportDialog(RangeOf(reports::DateDefault::MonthStart), QStringLiteral("Vendor Transaction Report"),
                         parent)
{
    setObjectName(QStringLiteral("DlgVendorTrans"));
    auto* row = new QGridLayout;
    row->addWidget(new QLabel(QStringLiteral("Impound Payee"), this), 0, 0);
    cbxVendor = core::UpperComboBox(this, "cbxVendor");
    row->addWidget(cbxVendor, 0, 1);
    body()->addLayout(row);
    // Starts unchecked, unlike the transfer boxes of the other dialogs.
    cbxTransfer = addCheck("cbxTransfer", "Include Fund Transfer", false);
    FormCreate();
}

TDlgVendorTrans::~TDlgVendorTrans()
{
    // The base destructor would run just the base FormClose and leave the vendor query open, so
    // this class closes itself while its own part still exists.
    if (!formClosed())
        TDlgVendorTrans::FormClose();
}

// Valid only after FormCreate has read the company row; the base FormCreate asks for it, which is
// why that call comes last there.
std::string TDlgVendorTrans::startTrust() const { return impoundAccount_; }

// Reads the impound account and vendor first, because the base FormCreate at the end asks
// startTrust for the account. The two try blocks are separate, so a failure with the company row
// still lets the vendor list be filled, and the other way round.
void TDlgVendorTrans::FormCreate()
{
    TData& d = *Data;
    try {
        HeldTable company(d, d.tblCompany);
        d.tblCompany.first();
        impoundAccount_ = base::trim(d.tblCompany.asString("IMP_ACCT"), base::kBlanksAndTabs);
        impoundVendor_ = base::trim(d.tblCompany.asString("IMP_VENDOR"), base::kBlanksAndTabs);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    try {
        xbase::Query& q = d.qryActiveV;
        if (!q.isOpen())
            q.open();
        // The item text is the vendor number and the name is attached as item data, so
        // chosenVendor gets the number by reading the text.
        for (q.first(); !q.eof(); q.next())
            cbxVendor->addItem(ui::toQ(base::trim(q.asString("VEND_NUM"), base::kBlanksAndTabs)), ui::toQ(base::trim(q.asString("VEND_NAME"), base::kBlanksAndTabs)));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    // Set after the items are added, since the first item added to an empty box becomes its text.
    cbxVendor->setCurrentText(ui::toQ(impoundVendor_));
    TTrustReportDialog::FormCreate();
}

void TDlgVendorTrans::FormClose()
{
    // The closed state is tested before the base FormClose runs, so a dialog that is already
    // closed does not close the query again.
    if (!formClosed() && Data)
        Data->qryActiveV.close();
    TTrustReportDialog::FormClose();
}

std::string TDlgVendorTrans::chosenVendor() const { return base::trim(ui::fromQ(cbxVendor->currentText()), base::kBlanksAndTabs); }

void TDlgVendorTrans::Run()
{
    ui::guarded([this] {
        const auto a = TakeAccount();
        if (!a)
        {
            ui::prompt().error(kChooseBankAccountFirst);
            return;
        }
        ui::BusyCursor busy;
        const std::string vendor = chosenVendor();
        // The same vendor text goes into the sum and into cVendor, so the opening figure matches
        // the rows the report picks. A blank box is still passed as a vendor and sums the rows
        // that have none.
        const base::Currency begin = BeginningBalance(*Data, a->name, StartDate->date(), vendor);
        runReport("Vendor Transaction Report", reports::EscrowReportFile("VTRAN.RPT"), ".",
                  VendorTransFormulas(StartDate->date(), EndDate->date(), begin, cbxTransfer->isChecked(), *a,
                                      Data->CompanyName, vendor));
    });
}

} // namespace trust

// ---- account balances

TfrmEscBal::TfrmEscBal(QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.dateRange = true}, QStringLiteral("Account Balances"), parent)
{
    setObjectName(QStringLiteral("frmEscBal"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The summing reports one step at the start, one per trust account and two for the servicing
    // account. Two trust accounts and SERVACCT make 1 + 2 + 2 = 5 and just fill the bar.
    ProgressBar1->setRange(0, 5);
    ProgressBar1->setVisible(false);
    body()->addWidget(ProgressBar1);
    FormCreate();
}

// Fills the work table while moving the bar. An error is shown here and turned into false, so that
// Run does not print rows left from an earlier run.
bool TfrmEscBal::BuildAccountBalances()
{
    try {
        ui::BusyCursor busy;
        ProgressBar1->setValue(0);
        ProgressBar1->setVisible(true);
        // The namespace has to be written out, because the method of the same name hides the
        // function and would call itself.
        trust::BuildAccountBalances(*Data, StartDate->date(), EndDate->date(), [this] {
            // Five steps on the bar; more accounts than that keep it full.
            ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
            // The summing runs in the window's own thread, so events are handled between steps to
            // let the bar repaint.
            ui::processEvents();
        });
        return true;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
}

void TfrmEscBal::Run()
{
    if (!BuildAccountBalances())
        return;
    ui::guarded([this] {
        // The data path is the user's folder, where the work table was just written; the dialogs
        // over one account pass "." instead. The dates come from the same boxes the figures were
        // summed for.
        reports::RunReport(reports::Request("Account Balances Report", reports::ReportFile("EscBal.RPT"),
                                            Data->UserFolder, "", "",
                                            trust::AccountBalanceFormulas(StartDate->date(), EndDate->date(),
                                                                          Data->CompanyName)));
    });
}
