/*
 * Builds the rows for borrower statements and for a single cash receipt, writes them to a work
 * table and runs the report over it. Each row draws on the borrower, loan, payment and
 * unapplied-funds tables, which are shared with open windows, so their positions are kept and
 * given back around the walk. A row is complete in memory before it is written, and the work table
 * is closed again before the report reads it. Both dialogs go through the same steps: fill the
 * table, remember its path, then send the report that path and a set of formulas. A failed fill
 * shows its message and stops the report.
 */
#include "reports/Statements.h"

#include "base/Format.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "core/ServRow.h"
#include "core/Vem32.h"
#include "records/Notes.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "base/Trim.h"
#include "records/NewAccount.h"

#include <QCheckBox>
#include <QDialog>
#include <QVBoxLayout>

#include <exception>
#include <memory>

using base::Currency;
using base::Date;

namespace reports {

namespace {

std::string Text(const xbase::Table& t, const char* field) { return base::trim(t.asString(field)); }

// The sum of the account's unapplied funds; UNAPPLI.DBF acquired for the summing.
Currency UnappliedSum(TData& data, const std::string& account)
{
    // Released when the function returns, also on an exception. The index and range set here are
    // shared state, so the row builders list this table in their KeepPositions.
    HeldTable held(data, data.tblUnApplied);
    xbase::Table& u = data.tblUnApplied;
    data.SetIndexName(u, "ACCOUNT");
    // The same key at both ends narrows the walk to one account's rows; an account without any
    // gives a zero sum.
    u.setRange(records::AccountKey(account), records::AccountKey(account));
    Currency sum;
    for (u.first(); !u.eof(); u.next())
        sum += u.asCurrency("AMOUNT");
    u.cancelRange();
    return sum;
}

// What the account's payment rows give: the last one (in index order) and the interest of the
// rows received in a year.
struct PaymentWalk {
    // False means the account has no payment rows; the payment table then stands on no row and
    // must not be read for this account.
    bool found = false;
    Currency yearInterest;
};

// Leaves the range set and the table on the account's last payment row. Callers depend on that:
// they read NEXT_DUE and the whole row from the table afterwards, and cancel the range themselves
// once done.
PaymentWalk WalkPayments(xbase::Table& sf, const std::string& account, int year)
{
    PaymentWalk w;
    sf.setRange(records::AccountKey(account), records::AccountKey(account));
    for (sf.first(); !sf.eof(); sf.next()) {
        w.found = true;
        const Date rec = sf.asDate("DATE_REC");
        // Only the year is compared: for an as-of date of 5 March 2024, a row received in December
        // 2024 counts too. A year of 0 turns the sum off and leaves it at zero.
        if (year > 0 && !rec.isBlank() && rec.year() == year)
            w.yearInterest += sf.asCurrency("INTEREST");
    }
    // The loop has run past the end of the range, so the table has to step back onto the last row
    // before a caller can read it.
    if (w.found)
        sf.last();
    return w;
}

// The fields the last payment row gives the statement and the receipt.
void LastPaymentFields(StatementRow& r, const core::ServRow& sf)
{
    // Fills only what comes from the payment row. Due dates, impounds and the payment due are set
    // by the callers, which apply different rules to them.
    r.paymentNumber = sf.PMT_NUM;
    r.balance = sf.NEW_BAL.toString(2);
    r.lateFees = sf.LATE_FEES.toString(2);
    r.otherBorrower = sf.OTHER_B.toString(2);
    r.otherInvestor = sf.OTHER_I.toString(2);
    // Blanks at both ends do not count in the code and the bank number here.
    const std::string code = base::trim(sf.PAST_CODE);
    // For these three codes the amount is printed with its sign turned, so a stored -50.00 becomes
    // "50.00". With another code the text stays empty, which is not the same as a printed zero.
    if (code == "UNA" || code == "APL" || code == "PAY")
        r.otherOwed = (-sf.OTHER_OWED).toString(2);
    else
        r.otherOwed.clear();
    r.pastDue = sf.PAST_DUE.toString(2);
    r.bankNumber = base::trim(sf.BANK_NUM);
    // A second number of 2 gives "Part 2"; zero or less leaves the text as it was.
    if (sf.PMT_NUM_2 > 0)
        r.part = "Part " + std::to_string(sf.PMT_NUM_2);
    r.lastPaid = sf.DATE_REC;
    r.received = sf.AMT_REC;
    r.interest = sf.INTEREST;
    r.principal = sf.PRINCIPAL;
}

// A loan without a balloon date has no last day to stop at.
bool BeforeBalloon(const xbase::Table& loan, Date due)
{
    const Date balloon = loan.asDate("BALLON_DAY");
    // A due date that falls on the balloon date itself still counts; the first one after it does
    // not.
    return balloon.isBlank() || balloon >= due;
}

// Searches the steps from the fourth down to the first and takes the first one dated on or before
// the due date, so the step dates have to ascend with their numbers. With step 1 on 1 January
// 2023, step 2 on 1 January 2024 and the others blank, a due date of 5 March 2024 gives STEP2PMT,
// and one of 5 March 2023 gives STEP1PMT.
Currency PaymentDue(const xbase::Table& loan, Date due)
{
    if (loan.asBoolean("STEPRT_YN")) {
        for (int step = 4; step >= 1; --step) {
            const std::string n = std::to_string(step);
            const Date at = loan.asDate("STEP" + n + "DATE");
            if (!at.isBlank() && at <= due)
                return loan.asCurrency("STEP" + n + "PMT");
        }
    }
    // A step-rate loan before its first step pays the loan's own payment.
    return loan.asCurrency("PAYMENT");
}

} // namespace

// Only code D reads differently on a receipt. A code not listed here comes back trimmed, as it is
// stored, and a blank one as an empty text.
std::string StatementStatus(const std::string& loanStat, bool receipt)
{
    const std::string code = base::trim(loanStat);
    if (code == "C")
        return "Current";
    if (code == "N")
        return "NSF";
    if (code == "R")
        return "Repay NSF";
    if (code == "P")
        return "Past Due";
    if (code == "D")
        return receipt ? "Default" : "Daily Interest Amount";
    if (code == "B")
        return "BK";
    if (code == "Y")
        return "Paid Off";
    return code;
}

// Tabs and line breaks become one space per character, so a CR LF pair gives two, and quotes of
// both kinds are dropped. With no quotes left, TextFormula has nothing to double and no piece
// grows past its 250 characters. A cleaned text of 600 characters gives pieces of 250, 250, 100
// and an empty one; whatever lies beyond 1000 is cut off.
std::array<std::string, 4> CouponNotePieces(const std::string& message)
{
    std::string clean;
    clean.reserve(message.size());
    for (char c : message) {
        if (c == '\t' || c == '\n' || c == '\r')
            clean += ' ';
        else if (c != '"' && c != '\'')
            clean += c;
    }
    std::array<std::string, 4> pieces;
    for (std::size_t i = 0; i < 4; ++i)
        if (clean.size() > i * 250)
            pieces[i] = clean.substr(i * 250, 250);
    return pieces;
}

// Gives an empty text when no note is stored, so callers need no case of their own for it.
std::string ReadCouponMessage(TData& data)
{
    HeldTable held(data, data.tblNotes);
    data.SetIndexName(data.tblNotes, "ACCOUNT");
    return records::LoadNote(data.tblNotes, records::NoteKey{"COUPNOTE", "COUPNOTE", false}).value_or(std::string());
}

std::vector<StatementRow> BuildStatementTable(TData& data, const StatementOptions& o)
{
    HeldTable borrowers(data, data.tblBorrowers), loans(data, data.tblLoans), payments(data, data.tblServFile);
    // Declared after the held tables and therefore destroyed before them: the positions are put
    // back while the tables are still acquired.
    KeepPositions keep(data, {&data.tblBorrowers, &data.tblLoans, &data.tblServFile, &data.tblUnApplied});
    xbase::Table& b = data.tblBorrowers;
    xbase::Table& loan = data.tblLoans;
    xbase::Table& sf = data.tblServFile;
    data.SetIndexName(b, "ACCOUNT");
    data.SetIndexName(loan, "ACCOUNT");
    data.SetIndexName(sf, "ACCOUNT");
    // A range left by an open window would hide borrowers outside it from the walk.
    if (b.range())
        b.cancelRange();

    std::vector<StatementRow> rows;
    // Starts at the nearest account to the lower bound, so the bound need not be an existing
    // account.
    for (b.findNearest(o.startAcct); !b.eof(); b.next()) {
        const std::string account = Text(b, "ACCOUNT");
        if (!InRange(account, o.startAcct, o.endAcct)) {
            // The walk is in account order, so the first account past the upper bound ends it:
            // with "1001" to "1005", "1006" stops the loop. An account out of range at the lower
            // end is just passed over. With the open end there is no upper bound to stop at.
            if (o.endAcct != kOpenEnd && account > o.endAcct)
                break;
            continue;
        }
        if (!loan.findKey(records::AccountKey(account)))
            continue;
        // These tests need only the borrower and loan rows, so the payments of an excluded account
        // are not walked.
        const std::string pipe = Text(loan, "PIPESTAT");
        if (pipe == "P" || pipe == "I" || Text(loan, "TYPE_LOAN") == "S" || Text(loan, "AGT_PRIN") == "F" ||
            b.asBoolean("FORECLOSE"))
            continue;
        // Reported before the due-date tests below, so an account can show in the status and still
        // get no row.
        if (o.status)
            o.status(account);
        StatementRow r;
        r.account = account;
        r.status = StatementStatus(loan.asString("LOAN_STAT"), false);

        const PaymentWalk walk = WalkPayments(sf, account, o.asOf.isBlank() ? 0 : o.asOf.year());
        // Relies on WalkPayments having left the table on the last payment; a loan without
        // payments takes the due date from its own row.
        const Date due = walk.found ? sf.asDate("NEXT_DUE") : loan.asDate("NEXT_PMT");
        const bool monthlyOrLess = vem32::MonthsPerPeriod(base::trim(loan.asString("PER_PERIOD"))) <= Currency::fromInt(1);
        // A loan paid monthly or more often gets its row even before the due date. One with a
        // longer period waits for it: with three months per period and a due date of 1 June, an
        // as-of date of 5 March gives no row and 1 June gives one. A due date past the balloon
        // date rules out both kinds.
        if (!(monthlyOrLess || o.asOf >= due) || !BeforeBalloon(loan, due)) {
            sf.cancelRange();
            continue;
        }
        r.dueDate = due;
        r.coupon = Currency::fromInt(-1);
        // Set to zero here so that a loan without an impound still carries amounts; ReceiptRow
        // assigns them only when there is an impound.
        r.impound = Currency();
        r.impoundPaid = Currency();
        const Currency impound = loan.asCurrency("DRE_IMP_MO");
        if (walk.found) {
            // Copies the row out of the table, which has to happen before the range is cancelled
            // below.
            const core::ServRow last = core::ReadServRow(sf);
            LastPaymentFields(r, last);
            r.nextDue = due;
            if (!impound.isZero())
                r.impoundPaid = last.OTHER_VAMT;
        }
        sf.cancelRange();
        if (!impound.isZero())
            r.impound = impound;
        r.paymentDue = PaymentDue(loan, due);
        const Date first = loan.asDate("DATE_PMT_1");
        // Before the first payment date nothing is due yet, unless next month's payment was asked
        // for. With a first payment on 1 April and an as-of date of 5 March the amount is zero, or
        // the loan's payment when that option is on.
        if (!first.isBlank() && o.asOf < first && !o.nextMonth)
            r.paymentDue = Currency();
        r.yearInterest = base::formatCurrency("$####,###,##0.00", walk.yearInterest);
        r.unapplied = UnappliedSum(data, account);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Returns no row when the loan is not found, has PIPESTAT "P", or is due after its balloon date.
// Unlike the statement walk it does not look at the other exclusions or at the payment period, and
// it leaves the year's interest, the coupon and the payment due unset.
std::optional<StatementRow> ReceiptRow(TData& data, const std::string& account)
{
    HeldTable loans(data, data.tblLoans), payments(data, data.tblServFile);
    KeepPositions keep(data, {&data.tblLoans, &data.tblServFile, &data.tblUnApplied});
    xbase::Table& loan = data.tblLoans;
    xbase::Table& sf = data.tblServFile;
    data.SetIndexName(loan, "ACCOUNT");
    data.SetIndexName(sf, "ACCOUNT");
    // findKey has to see the whole table, not the range an open window may have set.
    if (loan.range())
        loan.cancelRange();
    if (sf.range())
        sf.cancelRange();
    if (!loan.findKey(records::AccountKey(account)) || Text(loan, "PIPESTAT") == "P")
        return std::nullopt;
    StatementRow r;
    r.account = base::trim(account);
    r.status = StatementStatus(loan.asString("LOAN_STAT"), true);
    // Year 0: a receipt shows no interest for the year, so the walk only finds the last payment.
    const PaymentWalk walk = WalkPayments(sf, account, 0);
    const Date due = walk.found ? sf.asDate("NEXT_DUE") : loan.asDate("NEXT_PMT");
    if (!BeforeBalloon(loan, due)) {
        sf.cancelRange();
        return std::nullopt;
    }
    r.dueDate = due;
    const Currency impound = loan.asCurrency("DRE_IMP_MO");
    // Held as a copy, because the impound below needs the last payment as well and the table's
    // position is not to be relied on after cancelRange.
    const std::optional<core::ServRow> last = walk.found ? std::optional(core::ReadServRow(sf)) : std::nullopt;
    if (last) {
        LastPaymentFields(r, *last);
        r.nextDue = due;
    }
    if (!impound.isZero()) {
        r.impound = impound;
        if (last)
            r.impoundPaid = last->OTHER_VAMT;
    }
    sf.cancelRange();
    r.unapplied = UnappliedSum(data, account);
    return r;
}

// Acquires nothing, sets no index and keeps no position: the caller must have the payment table
// open on its ACCOUNT index and restore it afterwards. Without payments the row stays as it was
// passed in.
void CouponLastPayment(TData& data, const std::string& account, const xbase::Table& loan, StatementRow& r)
{
    xbase::Table& sf = data.tblServFile;
    const PaymentWalk walk = WalkPayments(sf, account, 0);
    if (walk.found) {
        const core::ServRow last = core::ReadServRow(sf);
        LastPaymentFields(r, last);
        // Replaces what LastPaymentFields just set, so these lines must follow it: here the amount
        // owed keeps its stored sign whatever the code, the part text is dropped, and the next due
        // date comes from the loan. The impound is the amount in the last payment, not the loan's
        // monthly figure.
        r.otherOwed = last.OTHER_OWED.toString(2);
        r.part.clear();
        r.nextDue = loan.asDate("NEXT_PMT");
        if (!loan.asCurrency("DRE_IMP_MO").isZero())
            r.impound = last.OTHER_VAMT;
    }
    sf.cancelRange();
}

void WriteStatementRows(xbase::Table& t, const std::vector<StatementRow>& rows)
{
    // A missing amount leaves the field as the append made it, while a zero amount is written as
    // zero. Blank dates are skipped in the same way.
    auto money = [&t](const char* field, const std::optional<Currency>& v) {
        if (v)
            t.setCurrency(field, *v);
    };
    auto date = [&t](const char* field, Date d) {
        if (!d.isBlank())
            t.setDate(field, d);
    };
    for (const StatementRow& r : rows) {
        t.append();
        try {
            t.setString("C_FLD1", r.account);
            t.setString("C_FLD2", r.status);
            t.setString("C_FLD3", r.balance);
            t.setString("C_FLD4", r.lateFees);
            t.setString("C_FLD5", r.otherBorrower);
            t.setString("C_FLD6", r.otherInvestor);
            t.setString("C_FLD7", r.otherOwed);
            t.setString("C_FLD8", r.pastDue);
            t.setString("C_FLD9", r.bankNumber);
            t.setString("C_FLD10", r.part);
            t.setString("C_FLD11", r.yearInterest);
            date("D_FLD1", r.dueDate);
            date("D_FLD2", r.lastPaid);
            date("D_FLD3", r.nextDue);
            money("N_FLD1", r.coupon);
            t.setInteger("N_FLD2", r.paymentNumber);
            money("N_FLD3", r.received);
            money("N_FLD4", r.interest);
            money("N_FLD5", r.principal);
            money("N_FLD6", r.impound);
            money("N_FLD7", r.impoundPaid);
            money("N_FLD8", r.unapplied);
            money("N_FLD9", r.paymentDue);
            t.post();
        } catch (...) {
            // Drops the half-filled row so the table is not left in the middle of an append, then
            // passes the error on. Rows posted earlier stay in the table.
            t.cancel();
            throw;
        }
    }
}

// The user's own folder when there is one, otherwise the data folder, where the exclusive opening
// of the work table lets one user build at a time.
std::string StatementFolder(const TData& data)
{
    return data.UserFolder.empty() ? data.ConnectionPath() : data.UserFolder;
}

namespace {

// Takes the company formulas by position, so it depends on their order in CompanyFormulas; the
// fifth, Co_Oper, is left out. All four note formulas are added even when their text is empty.
Formulas CommonFormulas(const CompanyRow& company, char collectionFee, const std::array<std::string, 4>& notes)
{
    const Formulas co = CompanyFormulas(company);
    Formulas f;
    for (std::size_t i = 0; i < 4; ++i)  // Co_Name, Co_Street, Co_CityStZip, Co_Phone
        f.add(co.names[i], co.values[i]);
    f.add("mmisc23", LetterFormula(collectionFee));
    for (std::size_t i = 0; i < 4; ++i)
        f.add("Note" + std::to_string(i + 1), TextFormula(notes[i]));
    return f;
}

} // namespace

// Without the message the notes are replaced by empty texts rather than left out, so the report
// gets the same set of formula names either way.
Formulas StatementFormulas(const CompanyRow& company, char collectionFee, const std::array<std::string, 4>& notes,
                           const StatementChoice& c)
{
    Formulas f = CommonFormulas(company, collectionFee, c.includeMessage ? notes : std::array<std::string, 4>{});
    f.add("StartAcct", TextFormula(c.startAcct));
    f.add("EndAcct", TextFormula(c.endAcct));
    f.add("dAsOfDate", DateFormula(c.asOf, DateForm::One));
    f.add("xNextMo", LetterFormula(c.nextMonth ? 'X' : ' '));
    f.add("xNoIfLate", LetterFormula(c.noIfLate ? 'X' : ' '));
    f.add("lReceipt", LogicalFormula(false));
    return f;
}

// Must supply the same formula names as StatementFormulas, since both feed STATEMENT.RPT. The one
// account is both ends of the range, and lReceipt tells the report which of the two it prints.
Formulas ReceiptFormulas(const CompanyRow& company, char collectionFee, const std::array<std::string, 4>& notes,
                         const std::string& account, Date today)
{
    Formulas f = CommonFormulas(company, collectionFee, notes);
    f.add("StartAcct", TextFormula(account));
    f.add("EndAcct", TextFormula(account));
    f.add("dAsOfDate", DateFormula(today, DateForm::One));
    f.add("xNextMo", LetterFormula(' '));
    f.add("xNoIfLate", LetterFormula(' '));
    f.add("lReceipt", LogicalFormula(true));
    return f;
}

// Selection and sort field stay empty: the work table already holds just the rows to print, in the
// order they were built.
core::ReportRequest StatementRequest(const std::string& reportFile, const std::string& genPath, const Formulas& formulas)
{
    // The work table is the user's own; the joined tables are read from the data folder.
    core::ReportRequest r = Request(kStatementTitle, reportFile, ".", "", "", formulas);
    r.tableNames = {genPath};
    return r;
}

} // namespace reports

namespace {

void ShowStatus(const std::string& text)
{
    if (frmMain) {
        frmMain->SetPanelText(0, text);
        // Lets the main window repaint during a long build, which would otherwise keep the event
        // loop waiting.
        ui::processEvents();
    }
}

std::string PopulateText(const std::string& account) { return "Populate temporary file with " + account + "."; }

// The rows into the user's TRPT_GEN.DBF; false, with the engine's message shown, when the build
// failed (the work table is reset and every table given back either way).
bool FillWorkTable(const std::function<std::vector<reports::StatementRow>()>& rows, std::string& genPath)
{
    TData& d = *Data;
    bool built = false;
    try {
        // Opened before the rows are collected, so a table held by another user fails at once. It
        // closes at the end of this block, before the caller starts the report.
        reports::GenTable gen(d, reports::StatementFolder(d));
        // The rows are collected completely before the first is written, so a failure while
        // reading leaves nothing half written. An empty list still counts as built.
        reports::WriteStatementRows(gen.table(), rows());
        genPath = gen.path();
        built = true;
    } catch (const std::exception& e) {
        ShowStatus("");
        ui::prompt().error(e.what());
        return false;
    }
    ShowStatus("");
    return built;
}

char CollectionFeeLetter()
{
    const std::string& o = Data->AdvancedOptions();
    // The letter is the 23rd character of the option string, at index 22; a shorter string gives a
    // blank, which LetterFormula prints as ' '.
    return o.size() >= 23 ? o[22] : ' ';
}

} // namespace

// ---- statements

TfrmStatements::TfrmStatements(QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.accounts = true, .asOfDate = true},
                             QStringLiteral("Borrower Statements"), parent)
{
    setObjectName(QStringLiteral("frmStatements"));
    auto check = [this](const char* name, const char* caption, const char* hint) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        if (hint)
            c->setToolTip(QString::fromLatin1(hint));
        body()->addWidget(c);
        return c;
    };
    ckbxNotes = check("ckbxNotes", "Include Message", "Add note to all borrowers");
    cbxPastDue = check("cbxPastDue", "Include Past Due", "Totals all payments due on As-Of Date");
    ckboxNextMo = check("ckboxNextMo", "Include next month's payment", nullptr);
    ckboxNoIfLate = check("ckboxNoIfLate", "Suppress Total Due if Late", "Hide Total Due if Late from coupon");
    connect(cbxPastDue, &QCheckBox::clicked, this, [this] { cbxPastDueClick(); });
    // Called here because the base constructor cannot reach this class's override; by now the
    // check boxes exist.
    FormCreate();
}

TfrmStatements::~TfrmStatements()
{
    // Covers a dialog destroyed without having been closed, which would otherwise keep its tables
    // acquired.
    if (!formClosed())
        FormClose();
}

void TfrmStatements::FormCreate()
{
    TData& d = *Data;
    // Recorded before the index and the acquisitions below change anything, so that FormClose can
    // give back the state from before the dialog.
    kept_ = std::make_unique<reports::KeepPositions>(
        d, std::vector<xbase::Table*>{&d.tblBorrowers, &d.tblLoans, &d.tblServFile});
    for (xbase::Table* t : {&d.tblBorrowers, &d.tblLoans, &d.tblServFile})
        d.SetIndexName(*t, "ACCOUNT");
    for (xbase::Table* t : {&d.tblBorrowers, &d.tblLoans, &d.tblServFile, &d.tblCompany})
        d.AcquireTable(*t);
    acquired_ = true;
    reports::TReportDialog::FormCreate();
}

void TfrmStatements::FormClose()
{
    reports::TReportDialog::FormClose();
    // Nothing to give back when the tables were not all acquired, have been released already, or
    // the data module is gone. The flag is cleared first, so a second call does nothing.
    if (!acquired_ || !Data)
        return;
    acquired_ = false;
    TData& d = *Data;
    try {
        // A window that had the tables open gets them back as it left them; for the others the
        // borrower table stands on the current account.
        const bool wasOpen = d.UseCount(d.tblBorrowers) > 1;
        // Puts the positions back while the tables are still open, so it must come before the
        // first release.
        kept_.reset();
        d.ReleaseTable(d.tblLoans);
        if (!wasOpen && !d.CurAccount.empty() && d.tblBorrowers.isOpen()) {
            d.tblBorrowers.findKey(records::AccountKey(d.CurAccount));
        }
        d.ReleaseTable(d.tblBorrowers);
        d.ReleaseTable(d.tblServFile);
        d.ReleaseTable(d.tblCompany);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmStatements::cbxPastDueClick() {}

void TfrmStatements::Run()
{
    if (ckbxNotes->isChecked()) {
        // The note window is modal and comes first, so a message changed there is already stored
        // when RunReport reads it. The busy cursor starts only after it has closed.
        std::unique_ptr<QWidget> note(
            core::CreateWindowOf("TfrmInveNote", this, true, {{"Caption", "Borrower Coupon Notes"}}));
        note->setWindowTitle(QStringLiteral("Borrower Coupon Notes"));
        core::NotifyWindowCreated(*note);
        if (auto* dialog = qobject_cast<QDialog*>(note.get()))
            core::ShowModalWindow(*dialog);
    }
    ui::BusyCursor busy;
    if (BuildStatementTable())
        RunReport();
}

bool TfrmStatements::BuildStatementTable()
{
    reports::StatementOptions o;
    o.startAcct = startAcct();
    o.endAcct = endAcct();
    o.asOf = AsofDate->date();
    o.nextMonth = ckboxNextMo->isChecked();
    o.status = [](const std::string& account) { ShowStatus(PopulateText(account)); };
    // The options can be captured by reference because FillWorkTable calls the function before it
    // returns.
    return FillWorkTable([&o] { return reports::BuildStatementTable(*Data, o); }, genPath_);
}

void TfrmStatements::RunReport()
{
    try {
        reports::StatementChoice c;
        c.startAcct = startAcct();
        c.endAcct = endAcct();
        c.asOf = AsofDate->date();
        c.includeMessage = ckbxNotes->isChecked();
        c.nextMonth = ckboxNextMo->isChecked();
        c.noIfLate = ckboxNoIfLate->isChecked();
        // The note is read only when it will be printed; otherwise an empty text passes through
        // CouponNotePieces as four empty pieces.
        const std::string notes = c.includeMessage ? reports::ReadCouponMessage(*Data) : std::string();
        const reports::Formulas f = reports::StatementFormulas(reports::ReadCompany(*Data), CollectionFeeLetter(),
                                                               reports::CouponNotePieces(notes), c);
        // Both report files take the same work table and formulas; the past-due choice changes
        // only which one runs.
        const std::string file = reports::ReportFile(cbxPastDue->isChecked() ? "STATEMENT2.RPT" : "STATEMENT.RPT");
        reports::RunReport(reports::StatementRequest(file, genPath_, f));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// ---- the cash receipt

TfrmReceipt::TfrmReceipt(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmReceipt"));
    setWindowTitle(QStringLiteral("Cash Receipt"));
}

void TfrmReceipt::PrintReceipt(const QString& account) { PrintReceipt(ui::fromQ(account)); }

void TfrmReceipt::PrintReceipt(const std::string& account)
{
    ui::BusyCursor busy;
    if (FillStatementTable(account))
        PrintStatementCoupon(account);
}

bool TfrmReceipt::FillStatementTable(const std::string& account)
{
    // Shown here because ReceiptRow, unlike the statement walk, has no status callback.
    ShowStatus(PopulateText(account));
    return FillWorkTable(
        [&account] {
            std::vector<reports::StatementRow> rows;
            // An account without a receipt row gives an empty list, not an error.
            if (auto row = reports::ReceiptRow(*Data, account))
                rows.push_back(std::move(*row));
            return rows;
        },
        genPath_);
}

void TfrmReceipt::PrintStatementCoupon(const std::string& account)
{
    try {
        // The receipt has no option for the message, so the stored one is passed every time, and
        // today stands in for the as-of date.
        const reports::Formulas f =
            reports::ReceiptFormulas(reports::ReadCompany(*Data), CollectionFeeLetter(),
                                     reports::CouponNotePieces(reports::ReadCouponMessage(*Data)), account,
                                     base::Date::today());
        reports::RunReport(reports::StatementRequest(reports::ReportFile("STATEMENT.RPT"), genPath_, f));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
