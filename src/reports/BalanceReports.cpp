/*
 * Builds the borrower balance, bank portfolio and ledger card work tables, computes lateness and
 * aging, and turns dialog values into report requests. Each build holds its tables, walks the
 * borrowers or loans within the account range, sums the ledger and check rows under a per-account
 * range, and appends result rows. The functions ending in Runs fill the options, start the build
 * where one is needed, and return an Outcome with the requests or an error text. The builds set
 * data.CurAccount as they go, and the outstanding balance build also corrects ledger and loan rows
 * when the user may write.
 */
#include "reports/BalanceReports.h"

#include "core/DataMod.h"
#include "core/UserNames.h"
#include "reports/ReportDialog.h"
#include "base/Text1252.h"
#include "xbase/Table.h"
#include "base/Trim.h"
#include "records/NewAccount.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

namespace reports {

namespace {

using base::Currency;
using base::Date;

// Removes blanks at both ends, so "  1024 " becomes "1024". A text of blanks only gives an empty
// string.
std::string Stripped(const std::string& s)
{
    const auto a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : base::trimRight(s.substr(a));
}

// Dates compared as "yyyymmdd" texts: a blank date is before every date.
std::string Ymd(Date d) { return d.isBlank() ? std::string() : d.toDbf(); }
// Year-first texts of equal length sort like the dates, as "20240229" before "20240301". A row
// with a blank date therefore counts for every as-of date.
bool OnOrBefore(Date d, Date asOf) { return Ymd(d) <= Ymd(asOf); }

// An empty end account means the start account alone: "1001" with an empty end becomes the range
// 1001 to 1001.
std::string CompletedTo(const std::string& from, const std::string& to) { return to.empty() ? from : to; }

// On success the table stands on the account's row, and callers read its fields from there. The
// account must come without trailing blanks, because it is compared with the trimmed field.
bool FindAccount(xbase::Table& t, const std::string& account)
{
    return t.findKey(records::AccountKey(account)) && base::trimRight(t.asString("ACCOUNT")) == account;
}

std::string FullName(xbase::Table& borrower)
{
    std::string s = base::trimRight(borrower.asString("F_NAME")) + " " + base::trimRight(borrower.asString("L_NAME"));
    // An empty first name leaves only the joining blank in front, so " Smith" becomes "Smith".
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    return base::trimRight(s);
}

// What one check row takes out of the account: the check plus the fees kept back with it. A check
// of 900 with fees of 50 and 10 and a differential of 5 counts as 965.
Currency CheckAmounts(xbase::Table& chk, bool withDifferential)
{
    Currency c = chk.asCurrency("TOTAL_CHK") + chk.asCurrency("SRVC_FEE") + chk.asCurrency("OTHER_FEES");
    if (withDifferential)
        c += chk.asCurrency("SVCDIF_FEE");
    return c;
}

} // namespace

// Expects the payments table to be limited to one loan already, with its rows in ledger order. The
// last row that qualifies in that order decides, not the one with the highest date. Without any
// rows the current balance is returned.
BalanceAsOf LoanBalanceAsOf(xbase::Table& payments, const char* dateField, Date asOf, Currency current)
{
    BalanceAsOf out;
    out.balance = current;
    bool first = true;
    for (payments.first(); !payments.eof(); payments.next()) {
        // When the first row is already later than the as-of date, the balance before that payment
        // applies. Take a first payment on 10 January from 100,000 to 90,000 and a second on 10
        // February to 80,000: 31 December gives 100,000, and 31 January gives 90,000.
        if (first && !OnOrBefore(payments.asDate(dateField), asOf))
            out.balance = payments.asCurrency("OLD_BAL");
        first = false;
        if (!OnOrBefore(payments.asDate(dateField), asOf))
            continue;
        // Tells the caller that due and dated come from a payment row. While it is false, both are
        // unset and the caller must use its own dates.
        out.counted = true;
        out.balance = payments.asCurrency("NEW_BAL");
        out.due = payments.asDate("DATE_DUE");
        out.dated = payments.asDate(dateField);
    }
    return out;
}

// ---- outstanding balance

std::string OutBalAsOfLabel(OutBalDate by, Date asOf)
{
    const char* what = by == OutBalDate::Hold ? "Hold Date" : by == OutBalDate::Due ? "Payment Due Date" : "Deposit Date";
    return std::string("\"By ") + what + ".  As of: " + asOf.toMdy() + "\"";
}

// Outstanding is what was received from the borrower less what was paid out for the account, both
// up to the as-of date. Along the way the LAST_REC flags and the loan's paid-to fields are brought
// in line with the newest ledger row.
void BuildOutstandingBalance(TData& data, const OutBalOptions& o, const std::function<void()>& step)
{
    GenTable gen(data, data.UserFolder);
    xbase::Table& pay = data.tblServFile;
    xbase::Table& chk = data.tblChkHist;
    xbase::Table& loan = data.tblLoans;
    xbase::Table& borr = data.tblBorrowers;
    for (xbase::Table* t : {&pay, &chk, &loan, &data.tblShare, &borr})
        gen.acquire(*t);
    // Declared after gen, so the positions are restored before gen is destroyed.
    KeepPositions keep(data, {&pay, &chk, &loan, &borr});
    data.SetIndexName(pay, "ACCOUNT");
    data.SetIndexName(chk, "ACCOUNT");
    data.SetIndexName(loan, "ACCOUNT");
    data.SetIndexName(borr, "ACCOUNT");
    xbase::Table& out = gen.table();
    const std::string to = CompletedTo(o.from, o.to);
    const bool debug = data.DebugMode();
    const bool mayWrite = !data.ReadOnlyUser;
    const char* payDate = o.by == OutBalDate::Hold ? "HOLD_DATE" : o.by == OutBalDate::Due ? "DATE_DUE" : "DEP_DATE";
    // Checks are dated by CHK_DATE for both the due date and the deposit date choice. Only the
    // hold date choice reads the same field in both tables.
    const char* chkDate = o.by == OutBalDate::Hold ? "HOLD_DATE" : "CHK_DATE";

    // Driven by the borrowers rather than the loans, so that an account without a loan can be
    // reported as well.
    for (borr.first(); !borr.eof(); borr.next()) {
        // Called before the range test, once for every borrower row, which matches the count
        // OutBalRuns passes to progressStart.
        if (step)
            step();
        const std::string account = base::trimRight(borr.asString("ACCOUNT"));
        if (!InRange(account, o.from, to))
            continue;
        data.CurAccount = account;
        const bool hasLoan = FindAccount(loan, account);
        // An account without a loan is treated like one with no remaining balance: both are left
        // out unless paid-off accounts are wanted.
        if ((!hasLoan || loan.asCurrency("REM_BAL").isZero()) && !o.paidOff)
            continue;

        Currency received;
        pay.setRange(records::AccountKey(account), records::AccountKey(account));
        xbase::Bookmark lastRow;
        bool any = false;
        for (pay.first(); !pay.eof(); pay.next()) {
            if (OnOrBefore(pay.asDate(payDate), o.asOf))
                received += pay.asCurrency("AMT_REC");
            // Taken for every row whatever its date, so it ends on the last ledger row. The as-of
            // date limits the sums but not the corrections below.
            lastRow = pay.bookmark();
            any = true;
        }
        if (any && mayWrite) {
            // Only the newest row keeps the flag; a ledger already in line is left untouched.
            for (pay.first(); !pay.eof(); pay.next()) {
                const bool newest = pay.recNo() == lastRow.recNo;
                // Rows are edited only when the flag differs, which spares needless writes.
                if (pay.asBoolean("LAST_REC") != newest) {
                    pay.edit();
                    pay.setBoolean("LAST_REC", newest);
                    pay.post();
                }
            }
        }
        if (any) {
            // The loops above end past the last row, so the table must be moved back before the
            // newest row's dates and past-due amount are read.
            pay.gotoBookmark(lastRow);
            if (hasLoan && mayWrite) {
                // With status "D" the interest counts as paid up to the next due date, otherwise
                // up to the due date of the newest payment.
                const Date paidTo = base::trimRight(loan.asString("PIPESTAT")) == "D" ? pay.asDate("NEXT_DUE") : pay.asDate("DATE_DUE");
                const Date next = pay.asDate("NEXT_DUE");
                const Currency pastDue = pay.asCurrency("PAST_DUE");
                // The loan table still stands on this account's row from FindAccount. It is
                // written only if one of the three values differs.
                if (loan.asDate("INT_PAID_2") != paidTo || loan.asDate("NEXT_PMT") != next ||
                    loan.asCurrency("PAST_DUE") != pastDue) {
                    loan.edit();
                    loan.setDate("INT_PAID_2", paidTo);
                    loan.setDate("NEXT_PMT", next);
                    loan.setCurrency("PAST_DUE", pastDue);
                    loan.post();
                }
            }
        }
        pay.cancelRange();

        Currency paid;
        chk.setRange(records::AccountKey(account), records::AccountKey(account));
        for (chk.first(); !chk.eof(); chk.next())
            if (OnOrBefore(chk.asDate(chkDate), o.asOf))
                paid += CheckAmounts(chk, true);
        chk.cancelRange();

        const Currency outstanding = received - paid;
        // A balance of zero gives no row, except in debug mode, where the row shows how the zero
        // came about.
        if (outstanding.isZero() && !debug)
            continue;
        out.append();
        out.setString("C_FLD1", account);
        if (hasLoan && o.paidOff && base::trimRight(loan.asString("PIPESTAT")) == "P")
            out.setString("C_FLD2", "P");
        out.setString("C_FLD4", FullName(borr));
        // The missing loan takes precedence over the debug text, which spells out the sum, as in
        // "500.00 -450.00 =50.00".
        if (!hasLoan)
            out.setString("C_FLD5", "No Loan File");
        else if (debug)
            out.setString("C_FLD5", received.toString(2) + " -" + paid.toString(2) + " =" + outstanding.toString(2));
        // Read after the correction above, so the row shows the updated paid-to date when the user
        // may write.
        if (hasLoan)
            out.setDate("D_FLD1", loan.asDate("INT_PAID_2"));
        out.setCurrency("N_FLD1", outstanding);
        out.post();
    }

    // Only a range with the open end also collects the checks that carry no account. They have no
    // receipts to set against them, so a check of 200 with fees of 15 gives a total of -215.
    if (to == kOpenEnd) {
        Currency total;
        chk.setRange(records::AccountKey(""), records::AccountKey(""));
        for (chk.first(); !chk.eof(); chk.next())
            if (OnOrBefore(chk.asDate(chkDate), o.asOf))
                total -= CheckAmounts(chk, true);
        chk.cancelRange();
        if (!total.isZero()) {
            out.append();
            out.setString("C_FLD1", kNoAccount);
            out.setString("C_FLD4", kNoAccountName);
            out.setCurrency("N_FLD1", total);
            out.post();
        }
    }
}

// ---- loan balance

void BuildLoanBalance(TData& data, const LoanBalOptions& o)
{
    // Writes one row per loan with its balance on the as-of date. The walk goes over the loans, so
    // a borrower without a loan does not appear, and a loan without a borrower row appears without
    // a name.
    GenTable gen(data, data.UserFolder);
    xbase::Table& loan = data.tblLoans;
    xbase::Table& fund = data.tblIFund;
    xbase::Table& borr = data.tblBorrowers;
    xbase::Table& pay = data.tblServFile;
    for (xbase::Table* t : {&loan, &fund, &borr, &pay})
        gen.acquire(*t);
    KeepPositions keep(data, {&loan, &fund, &borr, &pay});
    for (xbase::Table* t : {&loan, &fund, &borr, &pay})
        data.SetIndexName(*t, "ACCOUNT");
    xbase::Table& out = gen.table();
    const std::string to = CompletedTo(o.from, o.to);

    for (loan.first(); !loan.eof(); loan.next()) {
        const std::string account = base::trimRight(loan.asString("ACCOUNT"));
        if (!InRange(account, o.from, to))
            continue;
        const Date firstPayment = loan.asDate("DATE_PMT_1");
        // A loan whose first payment date lies after the as-of date is left out, while a blank
        // first payment date passes.
        if (!OnOrBefore(firstPayment, o.asOf))
            continue;
        data.CurAccount = account;
        // Both dates start at the first payment date and keep it for a loan with INCR_LOAN set or
        // without a payment up to the as-of date.
        Date due = firstPayment, deposited = firstPayment;
        Currency balance;
        // For these loans the balance is the sum of the fundings up to the as-of date, and the
        // payment ledger is not read. Fundings of 20,000 and 15,000 before the date and 10,000
        // after it give 35,000.
        if (loan.asBoolean("INCR_LOAN")) {
            fund.setRange(records::AccountKey(account), records::AccountKey(account));
            for (fund.first(); !fund.eof(); fund.next())
                if (OnOrBefore(fund.asDate("FUND_DATE"), o.asOf))
                    balance += fund.asCurrency("FUND_AMT");
            fund.cancelRange();
        } else {
            pay.setRange(records::AccountKey(account), records::AccountKey(account));
            // The range must be set before this call and lifted after it, since LoanBalanceAsOf
            // reads whatever rows the table shows.
            const BalanceAsOf b = LoanBalanceAsOf(pay, "DEP_DATE", o.asOf, loan.asCurrency("REM_BAL"));
            pay.cancelRange();
            balance = b.balance;
            if (b.counted) {
                due = b.due;
                deposited = b.dated;
            }
        }
        // Without the paid-off choice negative balances are left out together with zero ones.
        if (!o.paidOff && !(balance > Currency()))
            continue;
        const bool hasBorrower = FindAccount(borr, account);
        out.append();
        out.setString("C_FLD1", account);
        if (hasBorrower)
            out.setString("C_FLD4", base::trimRight(borr.asString("L_NAME")));
        out.setDate("D_FLD1", due);
        out.setDate("D_FLD2", deposited);
        out.setCurrency("N_FLD1", balance);
        out.post();
    }
}

// ---- bank portfolio

bool CreatePortfolioTable(TData& data, const std::string& fileName)
{
    // Every failure to create the table becomes false, so the caller learns that it failed but not
    // why.
    try {
        xbase::createTable((std::filesystem::path(data.ConnectionPath()) / fileName).string(), kPortfolioFields);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool BuildBankPortfolio(TData& data, const std::string& from, const std::string& toIn, Date asOf,
                        const std::function<void()>& step)
{
    // BankPortRuns forms the same name for the report's table and the error text, so the two
    // expressions must stay alike.
    const std::string fileName = core::TempTableName(data.UserName) + ".DBF";
    // A table that cannot be made is another run's: printing its rows as this run's would mislead.
    if (!CreatePortfolioTable(data, fileName))
        return false;
    xbase::Table out;
    out.setPath((std::filesystem::path(data.ConnectionPath()) / fileName).string());
    out.open(xbase::OpenMode::Exclusive);
    // Closes the table on every way out, including exceptions. Errors from close are swallowed
    // because an exception leaving a destructor during unwinding would end the program.
    struct Closer {
        xbase::Table& t;
        ~Closer()
        {
            try {
                t.close();
            } catch (const std::exception&) {
            }
        }
    } closer{out};

    xbase::Table& pay = data.tblServFile;
    xbase::Table& loan = data.tblLoans;
    xbase::Table& borr = data.tblBorrowers;
    HeldTable h1(data, pay), h2(data, loan), h3(data, borr);
    KeepPositions keep(data, {&pay, &loan, &borr});
    for (xbase::Table* t : {&pay, &loan, &borr})
        data.SetIndexName(*t, "ACCOUNT");
    const std::string to = CompletedTo(from, toIn);
    for (borr.first(); !borr.eof(); borr.next()) {
        if (step)
            step();
        const std::string account = base::trimRight(borr.asString("ACCOUNT"));
        if (!InRange(account, from, to))
            continue;
        data.CurAccount = account;
        // The order matters: the loan's fields belong to this account only once FindAccount has
        // succeeded. REM_BAL is the loan's current balance, so a loan that is paid off now is left
        // out even for an earlier as-of date.
        if (!FindAccount(loan, account) || loan.asCurrency("REM_BAL").isZero() ||
            !OnOrBefore(loan.asDate("DATE_FUND"), asOf))
            continue;
        // Starting values for a loan with no payment received by the as-of date: the full loan
        // amount, no past-due amount and no fee, with the dates from the loan row.
        Date paidTo = loan.asDate("DATE_PMT_1"), lastPayment = loan.asDate("INT_PAID_2");
        Currency balance = loan.asCurrency("LOANAMT"), pastDue, fee;
        pay.setRange(records::AccountKey(account), records::AccountKey(account));
        for (pay.first(); !pay.eof(); pay.next()) {
            if (!OnOrBefore(pay.asDate("DATE_REC"), asOf))
                continue;
            // Each qualifying row overwrites the values before it, so the last one in ledger order
            // remains. Nothing is added up here, and the fee is that one payment's fee.
            paidTo = pay.asDate("DATE_DUE");
            lastPayment = pay.asDate("DATE_REC");
            balance = pay.asCurrency("NEW_BAL");
            pastDue = pay.asCurrency("PAST_DUE");
            fee = pay.asCurrency("SRVC_FEE");
        }
        pay.cancelRange();
        out.append();
        out.setString("ACCOUNT", account);
        // The name is cut to twelve characters after trimming. A shorter one is taken whole.
        out.setString("BORR_LNAME", base::trimRight(borr.asString("L_NAME")).substr(0, 12));
        out.setCurrency("LOANAMT", loan.asCurrency("LOANAMT"));
        out.setFloat("TERM", loan.asFloat("TERM"));
        out.setFloat("RATE", loan.asFloat("RATE"));
        out.setDate("I_PAID_TO", paidTo);
        out.setCurrency("REM_BAL", balance);
        out.setDate("MATURITY", loan.asDate("BALLON_DAY"));
        out.setCurrency("PAYMENT", loan.asCurrency("PAYMENT"));
        out.setCurrency("PAST_DUE", pastDue);
        out.setCurrency("COLL_FEE", loan.asCurrency("BORR_FEE"));
        out.setCurrency("SRVC_FEE", fee);
        out.setDate("LAST_PMT_D", lastPayment);
        out.post();
    }
    return true;
}

// ---- ledger card

void BuildLedgerCard(TData& data, const LedgerOptions& o, const std::function<void(const std::string&)>& status,
                     const std::function<void()>& step)
{
    // Writes up to four kinds of row per account, told apart by C_FLD7: "1" a payment received,
    // "2" a check, "3" the fees of a check, "0" the beginning balance. Receipts go into N_FLD5 and
    // amounts paid out into N_FLD4.
    GenTable gen(data, data.UserFolder);
    xbase::Table& pay = data.tblServFile;
    xbase::Table& chk = data.tblChkHist;
    xbase::Table& loan = data.tblLoans;
    xbase::Table& borr = data.tblBorrowers;
    xbase::Table& inv = data.tblInvestors;
    for (xbase::Table* t : {&pay, &chk, &loan, &borr, &inv})
        gen.acquire(*t);
    KeepPositions keep(data, {&pay, &chk, &loan, &borr, &inv});
    for (xbase::Table* t : {&pay, &chk, &loan, &borr})
        data.SetIndexName(*t, "ACCOUNT");
    data.SetIndexName(inv, "INV_NUM");
    xbase::Table& out = gen.table();
    const std::string to = CompletedTo(o.from, o.to);

    for (borr.first(); !borr.eof(); borr.next()) {
        const std::string account = base::trimRight(borr.asString("ACCOUNT"));
        if (!InRange(account, o.from, to))
            continue;
        // Called after the range test, so it counts only the borrowers in the range, as
        // LedgerCardRuns does for the progress bar.
        if (step)
            step();
        data.CurAccount = account;
        const std::string name = FullName(borr);
        const bool hasLoan = FindAccount(loan, account);
        const Currency loanAmt = hasLoan ? loan.asCurrency("LOANAMT") : Currency();
        const Currency remBal = hasLoan ? loan.asCurrency("REM_BAL") : Currency();
        const Currency payment = hasLoan ? loan.asCurrency("PAYMENT") : Currency();
        // Appends a row and fills the fields common to all kinds, but does not post it. The caller
        // adds its own fields, may overwrite C_FLD1, and must then call out.post().
        auto row = [&](const char* type) {
            out.append();
            out.setString("C_FLD1", account);
            out.setString("C_FLD7", type);
            out.setString("C_FLD9", name);
            out.setCurrency("N_FLD1", loanAmt);
            out.setCurrency("N_FLD2", remBal);
            out.setCurrency("N_FLD3", payment);
        };
        Currency receivedBefore, paidBefore;
        bool activity = false;
        // Accounts without a loan, or paid off when those are not wanted, have no rows read. They
        // can still get a beginning balance of zero through noActivity.
        const bool worked = hasLoan && (o.paidOff || !remBal.isZero());
        if (worked) {
            if (status)
                status("Populating temporary file with " + account + ".");
            pay.setRange(records::AccountKey(account), records::AccountKey(account));
            for (pay.first(); !pay.eof(); pay.next()) {
                const Date received = pay.asDate("DATE_REC");
                // Receipts before the start date go into the beginning balance, those from start
                // to end inclusive become rows, and later ones are ignored. A blank date counts as
                // before the start.
                if (Ymd(received) < Ymd(o.start)) {
                    receivedBefore += pay.asCurrency("AMT_REC");
                } else if (Ymd(received) <= Ymd(o.end)) {
                    activity = true;
                    row("1");
                    out.setString("C_FLD1", base::trimRight(pay.asString("ACCOUNT")));
                    out.setString("C_FLD4", base::trimRight(pay.asString("BORR_LNAME")));
                    const std::string comments = base::trimRight(pay.asString("COMMENTS"));
                    // A payment without a comment is described by its due date followed by "
                    // Payment".
                    out.setString("C_FLD5", comments.empty() ? pay.asDate("DATE_DUE").toMdy() + " Payment" : comments);
                    out.setCurrency("N_FLD5", pay.asCurrency("AMT_REC"));
                    out.setDate("D_FLD1", received);
                    out.setDate("D_FLD3", pay.asDate("DEP_DATE"));
                    out.post();
                }
            }
            pay.cancelRange();
            if (status)
                status("Populate temporary file with " + account + "..");
            chk.setRange(records::AccountKey(account), records::AccountKey(account));
            for (chk.first(); !chk.eof(); chk.next()) {
                const Date dated = chk.asDate("CHK_DATE");
                if (Ymd(dated) < Ymd(o.start)) {
                    // The differential fee leaves the account with the others, as on the fee
                    // lines and in the outstanding balance, so that one card meets the next.
                    paidBefore += CheckAmounts(chk, true);
                    continue;
                }
                // Checks after the end date affect neither the rows nor the beginning balance.
                if (Ymd(dated) > Ymd(o.end))
                    continue;
                activity = true;
                const Currency total = chk.asCurrency("TOTAL_CHK");
                const std::string invNum = base::trimRight(chk.asString("INV_NUM"));
                std::string refName;
                // The name is taken only when the row found carries the check's own investor
                // number. Otherwise the reference name stays empty.
                if (!invNum.empty() && inv.findKey(chk.asString("INV_NUM")) && base::trimRight(inv.asString("INV_NUM")) == invNum)
                    refName = base::trimRight(inv.asString("REF_NAME"));
                const std::string cleared = base::trimRight(chk.asString("CLEARED"));
                row("2");
                out.setString("C_FLD1", base::trimRight(chk.asString("ACCOUNT")));
                out.setString("C_FLD2", invNum);
                out.setString("C_FLD3", Stripped(chk.asString("CHK_NUM")));
                out.setString("C_FLD4", refName);
                // A check row with a zero total is marked as void and gets no amount. Its fees, if
                // any, still produce a row of their own below.
                if (total.isZero())
                    out.setString("C_FLD5", "VOID");
                out.setString("C_FLD6", cleared);
                if (!total.isZero())
                    out.setCurrency("N_FLD4", total);
                out.setDate("D_FLD1", dated);
                out.setDate("D_FLD2", dated);
                out.post();
                // The fees get a separate row, so this check's total and fees together equal what
                // CheckAmounts takes off when the same check falls before the start date.
                const Currency fees = chk.asCurrency("SRVC_FEE") + chk.asCurrency("SVCDIF_FEE") + chk.asCurrency("OTHER_FEES");
                if (!fees.isZero()) {
                    // rfind with position 0 can match only at the very start, so this tests
                    // whether the name begins with "Y.E.".
                    const bool yearEnd = chk.asString("BORR_LNAME").rfind("Y.E.", 0) == 0;
                    row("3");
                    out.setString("C_FLD1", base::trimRight(chk.asString("ACCOUNT")));
                    out.setString("C_FLD2", "BROKER");
                    // The fee's check number and date are read only if the table has these
                    // columns. Without SRVC_FEE_C the number is left empty, and without SRVC_FEE_D
                    // the date is not set.
                    out.setString("C_FLD3", chk.hasField("SRVC_FEE_C") ? Stripped(chk.asString("SRVC_FEE_C")) : "");
                    out.setString("C_FLD4", yearEnd ? "Bal Forwrd Fees" : "Serv/Other Fees");
                    out.setString("C_FLD6", cleared);
                    out.setCurrency("N_FLD4", fees);
                    out.setDate("D_FLD1", dated);
                    if (chk.hasField("SRVC_FEE_D"))
                        out.setDate("D_FLD2", chk.asDate("SRVC_FEE_D"));
                    out.post();
                }
            }
            chk.cancelRange();
        }
        // Comes after both loops because the sums are complete only then. Receipts of 5,000 and
        // payouts of 4,200 before the start date give a beginning balance of 800. An account
        // without activity gets this row only if asked for.
        if (activity || o.noActivity) {
            row("0");
            out.setString("C_FLD4", "Beginning Balance");
            out.setCurrency("N_FLD5", receivedBefore - paidBefore);
            out.setDate("D_FLD1", o.start);
            out.post();
        }
    }
}

// ---- delinquency and aging

Delinquency DelinquencyOf(Date asOf, Date nextDue, Currency payment, Currency pastDue, Currency lateCharge,
                          int graceDays)
{
    // Every 30 days started count as a month owed. With 10 days of grace, 45 days late is 45 / 30
    // + 1 = 2 months and, as 15 days of the second have passed, 2 late charges. At 65 days it is 3
    // months but 2 charges, since only 5 days of the third have passed.
    Delinquency d;
    // A blank date on either side or a due date still ahead gives zero days, never a negative
    // number.
    d.daysLate = nextDue.isBlank() || asOf.isBlank() ? 0 : std::max(0, asOf - nextDue);
    d.months = d.daysLate / 30 + 1;
    d.charges = d.daysLate % 30 < graceDays ? d.months - 1 : d.months;
    // Within the grace period only the amount already past due is owed. After it, the payments for
    // all started months and the late charges are added.
    d.totalDue = d.daysLate < graceDays ? pastDue : payment * d.months + pastDue + lateCharge * d.charges;
    return d;
}

bool PassesDelinquencyChoice(char choice, const Delinquency& d, Currency pastDue, int graceDays)
{
    const bool past = pastDue > Currency();
    // Strictly more than the grace period: with 10 days of grace, day 10 is not yet late here and
    // day 11 is.
    const bool late = d.daysLate > graceDays;
    switch (choice) {
    case 'P':
        return past;
    case 'L':
        return late;
    // Any letter other than 'P' and 'L' selects loans that meet either test, including the 'B'
    // that the dialogs send.
    default:
        return past || late;
    }
}

// Column 0 is not late, and the upper bounds belong to the lower column: 30 days is column 1, 31
// days column 2, 90 days column 3, and 91 days or more column 4.
int AgingColumn(int daysLate)
{
    if (daysLate <= 0)
        return 0;
    if (daysLate <= 30)
        return 1;
    if (daysLate <= 60)
        return 2;
    if (daysLate <= 90)
        return 3;
    return 4;
}

// ---- the dialogs' runs

namespace {

// The account range as the dialogs complete it.
std::pair<std::string, std::string> Accounts(const DialogValues& v)
{
    return {v.startAcct, CompletedTo(v.startAcct, v.endAcct)};
}

// The late-only box sends 'L' whatever the hidden filter choice holds.
std::string ChoiceFormula(const DialogValues& v)
{
    if (v.check("ckbxLateOnly"))
        return LetterFormula('L');
    const std::string filter = v.choice("cbxFilterBy");
    // Only the first letter of the filter text is sent, and an empty choice becomes 'B'.
    return LetterFormula(filter.empty() ? 'B' : filter[0]);
}

// The borrowers a build will step through (every row, or those of the account range), for the
// dialog's progress bar; the table's position is kept.
int BorrowerSteps(TData& data, const std::string& from, const std::string& to, bool rangeOnly)
{
    xbase::Table& borr = data.tblBorrowers;
    data.AcquireTable(borr);
    int n = 0;
    try {
        // Lives inside the try block, so the position is restored before the table is released,
        // both on success and when an exception passes through.
        KeepPositions keep(data, {&borr});
        const std::string end = CompletedTo(from, to);
        for (borr.first(); !borr.eof(); borr.next())
            if (!rangeOnly || InRange(base::trimRight(borr.asString("ACCOUNT")), from, end))
                ++n;
    } catch (...) {
        data.ReleaseTable(borr);
        throw;
    }
    data.ReleaseTable(borr);
    return n;
}

} // namespace

// Runs in a fixed order: count the borrowers for the progress bar, fill the work table in the
// user's folder, then return the request that reads it.
Outcome OutBalRuns(TData& data, const DialogValues& v)
{
    OutBalOptions o;
    std::tie(o.from, o.to) = Accounts(v);
    o.asOf = v.asOfDate;
    o.paidOff = v.check("ckbxPaidOff");
    // The deposit date is the fallback when neither the hold date nor the due date button is set.
    o.by = v.check("rbHoldDate") ? OutBalDate::Hold : v.check("rbDueDate") ? OutBalDate::Due : OutBalDate::Deposit;
    // Counts every borrower, because the build steps before it tests the account range.
    if (v.progressStart)
        v.progressStart(BorrowerSteps(data, o.from, o.to, false));
    BuildOutstandingBalance(data, o, v.progressStep);
    Formulas f;
    f.add("CompanyName", TextFormula(base::cp1252::upper(v.companyName)));
    f.add("lblAsOfDate", OutBalAsOfLabel(o.by, o.asOf));
    const bool byName = v.choice("cbxSortBy") == "Borrower Name";
    // The sort choice selects a different report file. The rows in the work table are the same for
    // both.
    return Outcome{{Request("Borrower Outstanding Balance Report", ReportFile(byName ? "BOut2.Rpt" : "BOut1.Rpt"),
                            data.UserFolder, "", "", f)},
                   {}};
}

Outcome LoanBalRuns(TData& data, const DialogValues& v)
{
    // This build takes no progress callback, so no borrowers are counted beforehand.
    LoanBalOptions o;
    std::tie(o.from, o.to) = Accounts(v);
    o.asOf = v.asOfDate;
    o.paidOff = v.check("ckbxPaidOff");
    BuildLoanBalance(data, o);
    Formulas f;
    f.add("AsofDate", DateFormula(o.asOf, DateForm::One));
    f.add("CompanyName", TextFormula(v.companyName));
    return Outcome{{Request("Loan Balance Report", ReportFile("LNBAL.RPT"), data.UserFolder, "", "", f)}, {}};
}

Outcome BankPortRuns(TData& data, const DialogValues& v)
{
    const auto [from, to] = Accounts(v);
    const std::string fileName = core::TempTableName(data.UserName) + ".DBF";
    if (v.progressStart)
        v.progressStart(BorrowerSteps(data, from, to, false));
    // A table that could not be created gives an Outcome without requests, whose error text ends
    // with the file name.
    if (!BuildBankPortfolio(data, from, to, v.asOfDate, v.progressStep))
        return Outcome{{}, kPortfolioCreateError + fileName};
    Formulas f;
    f.add("AsOfDate", DateFormula(v.asOfDate, DateForm::Three));
    f.add("CompanyName", TextFormula(v.companyName));
    core::ReportRequest r =
        Request("Borrower Outstanding Balance Report", ReportFile("BPort.Rpt"), ".", "", "", f);
    // The request names the table by file name alone, while the build created it in the folder
    // given by ConnectionPath().
    r.tableNames = {fileName};
    return Outcome{{r}, {}};
}

Outcome LedgerCardRuns(TData& data, const DialogValues& v)
{
    // Refused before any table is touched. Equal dates pass and give a card for one day.
    if (v.endDate < v.startDate)
        return Outcome{{}, kDateOrderError};
    LedgerOptions o;
    std::tie(o.from, o.to) = Accounts(v);
    o.start = v.startDate;
    o.end = v.endDate;
    o.paidOff = v.check("ckbxPaidOff");
    o.noActivity = v.check("ckbxNoActivity");
    // Counts only the borrowers in the range, because BuildLedgerCard steps after its range test.
    if (v.progressStart)
        v.progressStart(BorrowerSteps(data, o.from, o.to, true));
    BuildLedgerCard(data, o, {}, v.progressStep);
    Formulas f;
    f.add("FromDate", DateFormula(o.start, DateForm::Two));
    f.add("ToDate", DateFormula(o.end, DateForm::Two));
    // Compared after Accounts has completed the range, so a start account with an empty end counts
    // as a single account and shows its zero balance even with the box unchecked.
    f.add("lShowZeroBal", LogicalFormula(v.check("ckbxZeroBal") || o.from == o.to));
    f.add("Co_Name", TextFormula(v.companyName));
    return Outcome{{Request("Borrower Ledger Card Report", ReportFile("BLedg.Rpt"), data.UserFolder, "", "", f)},
                   {}};
}

Outcome DelinquentRuns(const DialogValues& v)
{
    // No work table is built here: the account range, the as-of date and the filter letter go to
    // the report as formulas.
    const auto [from, to] = Accounts(v);
    const std::string sortBy = v.choice("cbxSortBy");
    // Any other choice gives an empty sort, so no sort formula is sent with the request.
    const std::string sort = sortBy == "Days Delinquent"     ? FormulaRef("DaysLateSort")
                             : sortBy == "Status + Account#" ? FormulaRef("StatusAcctSort")
                                                             : std::string();
    Formulas f;
    f.add("dAsOfDate", DateFormula(v.asOfDate, DateForm::One));
    f.add("StartAcct", TextFormula(from));
    f.add("EndAcct", TextFormula(to));
    f.add("cChoice", ChoiceFormula(v));
    f.add("Co_Name", TextFormula(v.companyName));
    return Outcome{{Request("Borrower Delinquency Report", ReportFile("BDEL2.RPT"), ".", "", sort, f)}, {}};
}

Outcome AgingRuns(const DialogValues& v)
{
    // Sort and filter are fixed: account order, both past due and late.
    Formulas f;
    f.add("dAsOfDate", DateFormula(v.asOfDate, DateForm::One));
    f.add("cChoice", LetterFormula(v.check("ckbxLateOnly") ? 'L' : 'B'));
    f.add("Co_Name", TextFormula(v.companyName));
    // The loan amount box wins over the chart box when both are checked. Its file is named
    // directly, while the other two names go through ReportFile.
    const std::string file = v.check("ckbxShowLoanAmount") ? std::string("QX_BAgngAMT.RPT")
                             : v.check("ckbxIncludeChart") ? ReportFile("BAgngC.RPT")
                                                           : ReportFile("BAgng.RPT");
    return Outcome{{Request("Borrower Aging Report", file, ".", "", "", f)}, {}};
}

} // namespace reports
