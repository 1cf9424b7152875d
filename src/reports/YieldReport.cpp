/*
 * Computes the yield figures of a range of loans over a period and turns them into a report run.
 * YieldRuns drives the work: ReadYieldLoans copies loans and payments out of the shared tables,
 * ComputeYieldTable works on those copies without touching a table, and the rows go into a work
 * table that the report reads. The averages over all loans travel as formulas instead of rows. A
 * run that needs no computed figures skips all this and passes only the account and date range.
 */
#include "reports/YieldReport.h"

#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "core/ServRow.h"
#include "core/UserNames.h"
#include "records/NewAccount.h"
#include "core/Installation.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace reports {

// Fields are separated by semicolons, each as name, type, width and, for some, decimals.
// FillYieldTable sets them by these names, so a change here must be made there too.
const char* const kYieldTableFields =
    "ACCOUNT,Char,10;DISCOUNT,Numeric,13,2;LATE_FEES,Numeric,13,2;NSF_FEES,Numeric,13,2;REM_BAL,Numeric,13,2;"
    "NOTE_PUR,Numeric,13,2;PIPESTAT,Char,1;PIPESTAT_D,Date,8;INTEREST,Numeric,13,2;AVG_BAL,Numeric,13,2;"
    "AVG_PUR,Numeric,13,2";

namespace {

bool PaidOff(const YieldLoan& l) { return l.PIPESTAT == "P"; }

// A blank date is the empty yyyymmdd text, which sorts before every date: a blank funding or
// deposit date is on or before every day, as the text comparisons take it.
bool OnOrBefore(base::Date a, base::Date b) { return a <= b; }

// The divisor is the length of the whole period, not the days the loan counted: 1000.00 held for
// 10 days of a 30 day period adds up to 10000.00 and averages 333.33. An empty period gives zero
// instead of a division by zero.
base::Currency Average(base::Currency total, int days)
{
    return days > 0 ? total / days : base::Currency();
}

// The loan's balances and prices summed over the days of the period on which it counts.
struct LoanSums {
    // Amounts multiplied by days; they become averages only when Average divides them.
    base::Currency balances, purchases;
};

// Counts both end days. Inactive loans, loans funded after the period and loans paid off on or
// before its first counted day give zero sums.
LoanSums DailySums(const YieldLoan& l, base::Date start, base::Date end)
{
    LoanSums s;
    if (l.inactive)
        return s;
    base::Date first = std::max(start, l.DATE_FUND);
    base::Date last = end;
    // A paid-off loan counts up to the day before it was paid off.
    if (PaidOff(l))
        last = l.PIPESTAT_D.isBlank() ? base::Date() : std::min(last, l.PIPESTAT_D.addDays(-1));
    // A paid-off loan without a payoff date has a blank last day and so counts on no day. One paid
    // off on March 11 in a period from March 15 ends on March 10, before its first day, and is
    // dropped as well.
    if (last.isBlank() || last < first)
        return s;
    const int counted = last - first + 1;
    // Incremental loans, and loans with no purchase price, count at their loan amount.
    base::Currency purchase = l.INCR_LOAN ? base::Currency() : l.NOTEPUR;
    if (purchase.isZero())
        purchase = l.LOANAMT;
    s.purchases = purchase * counted;

    // The rows that change the balance, by deposit date; on a day the last of them in ledger
    // order among those deposited by then stands.
    struct Change {
        base::Date date;
        // Position in l.payments, which decides between rows once both are deposited.
        std::size_t ledger;
    };
    std::vector<Change> changes;
    for (std::size_t i = 0; i < l.payments.size(); ++i)
        if (!l.payments[i].NEW_BAL.isZero())
            changes.push_back({l.payments[i].DEP_DATE, i});
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.date < b.date; });
    // next walks the changes by date, while standing is the highest ledger position taken so far,
    // with -1 meaning that the loan amount still applies.
    std::size_t next = 0;
    std::ptrdiff_t standing = -1;
    auto balance = [&] { return standing < 0 ? l.LOANAMT : l.payments[static_cast<std::size_t>(standing)].NEW_BAL; };
    auto take = [&](base::Date upTo) {
        // Taking the maximum keeps a later ledger row in force when an earlier one is deposited
        // after it: if row 1 is deposited on the 5th and row 0 on the 10th, row 1 still stands on
        // the 10th.
        for (; next < changes.size() && OnOrBefore(changes[next].date, upTo); ++next)
            standing = std::max(standing, static_cast<std::ptrdiff_t>(changes[next].ledger));
    };
    // Deposits up to the first counted day, blank dates included, set the opening balance.
    take(first);
    base::Date from = first;
    while (next < changes.size() && OnOrBefore(changes[next].date, last)) {
        const base::Date at = changes[next].date;
        // The old balance covers the days before the deposit, and the deposit day already has the
        // new one. With 1000.00 from the 1st and 900.00 from the 11th to the 30th, this adds 10
        // days of 1000.00 and the line after the loop 20 days of 900.00, 28000.00 in all.
        s.balances += balance() * (at - from);
        // Takes all changes of that day together, which also moves next forward and lets the loop
        // end.
        take(at);
        from = at;
    }
    s.balances += balance() * (last - from + 1);
    return s;
}

} // namespace

// Rows follow the order of the loans given. A loan funded after the end date gets no row, and its
// sums are zero, so adding them to the totals first changes nothing. An inactive loan keeps its
// row, with zero averages and no discount.
YieldTable ComputeYieldTable(const std::vector<YieldLoan>& loans, const std::string& startAcct,
                             const std::string& endAcct, base::Date start, base::Date end)
{
    YieldTable t;
    t.days = end < start ? 0 : end - start + 1;
    base::Currency balances, purchases;
    for (const YieldLoan& l : loans) {
        if (!InRange(l.ACCOUNT, startAcct, endAcct))
            continue;
        const LoanSums sums = t.days > 0 ? DailySums(l, start, end) : LoanSums{};
        balances += sums.balances;
        purchases += sums.purchases;
        if (!OnOrBefore(l.DATE_FUND, end))
            continue;
        YieldRow r;
        r.ACCOUNT = l.ACCOUNT;
        if (l.EXNOTE && !l.INCR_LOAN) {
            r.NOTE_PUR = l.NOTEPUR;
            const bool paidInPeriod =
                PaidOff(l) && !l.PIPESTAT_D.isBlank() && start <= l.PIPESTAT_D && l.PIPESTAT_D <= end;
            // The discount is earned when the note is paid off within the period: a note of
            // 100000.00 bought for 92000.00 shows 8000.00.
            if (paidInPeriod && !l.inactive)
                r.DISCOUNT = l.NOTESEL_L - l.NOTEPUR;
        }
        // Every loan starts from its loan amount, as in the daily pass.
        r.REM_BAL = l.LOANAMT;
        for (const YieldPayment& p : l.payments) {
            if (!OnOrBefore(p.DEP_DATE, end))
                continue;
            // The last row in ledger order deposited by the end date wins, even with a zero
            // balance, which the daily pass leaves out.
            r.REM_BAL = p.NEW_BAL;
            // Rows deposited before the period, or without a date, set the balance but add nothing
            // to the period's interest and fees.
            if (p.DEP_DATE.isBlank() || p.DEP_DATE < start)
                continue;
            r.INTEREST += p.INTEREST;
            r.LATE_FEES += p.LATE_FEES;
            if (p.COMMENTS == "Repay NSF")
                r.NSF_FEES += p.OTHER_B;
        }
        r.PIPESTAT = l.PIPESTAT;
        r.PIPESTAT_D = l.PIPESTAT_D;
        r.AVG_BAL = Average(sums.balances, t.days);
        r.AVG_PUR = Average(sums.purchases, t.days);
        t.rows.push_back(std::move(r));
    }
    t.AvgPrinBal = Average(balances, t.days);
    t.AvgTotNotePur = Average(purchases, t.days);
    return t;
}

// Leaves inactive and payments to ReadYieldLoans, since they come from other tables.
YieldLoan YieldLoanOf(const core::LoanRow& loan)
{
    YieldLoan l;
    l.ACCOUNT = loan.ACCOUNT;
    l.DATE_FUND = loan.DATE_FUND;
    l.PIPESTAT = loan.PIPESTAT;
    l.PIPESTAT_D = loan.PIPESTAT_D;
    l.LOANAMT = loan.LOANAMT;
    l.INCR_LOAN = loan.INCR_LOAN;
    l.NOTEPUR = loan.NOTEPUR;
    l.REM_BAL = loan.REM_BAL;
    l.EXNOTE = loan.EXNOTE;
    l.NOTESEL_L = loan.NOTESEL_L;
    return l;
}

YieldPayment YieldPaymentOf(const core::ServRow& pay)
{
    // Filled by position, so the order must match the fields of YieldPayment; two amounts swapped
    // would still compile.
    return {pay.DEP_DATE, pay.NEW_BAL, pay.INTEREST, pay.LATE_FEES, pay.OTHER_B, pay.COMMENTS};
}

std::vector<YieldLoan> ReadYieldLoans(TData& data, const std::string& startAcct, const std::string& endAcct)
{
    std::vector<YieldLoan> loans;
    HeldTable heldLoans(data, data.tblLoans), heldBorrowers(data, data.tblBorrowers), heldPay(data, data.tblServFile);
    // Declared after the held tables and therefore destroyed before them.
    KeepPositions keep(data, {&data.tblLoans, &data.tblBorrowers, &data.tblServFile});
    xbase::Table& loan = data.tblLoans;
    xbase::Table& borrower = data.tblBorrowers;
    xbase::Table& pay = data.tblServFile;
    data.SetIndexName(loan, "ACCOUNT");
    data.SetIndexName(borrower, "ACCOUNT");
    data.SetIndexName(pay, "ACCOUNT");
    for (loan.first(); !loan.eof(); loan.next()) {
        if (!InRange(loan.asString("ACCOUNT"), startAcct, endAcct))
            continue;
        YieldLoan l = YieldLoanOf(core::ReadLoanRow(loan));
        const std::string key = records::AccountKey(l.ACCOUNT);
        // A loan without a borrower row counts as active. The search must come first, as it puts
        // the cursor on the row that is read.
        l.inactive = borrower.findKey(key) && borrower.asBoolean("INACTIVE");
        pay.setRange(key, key);
        for (pay.first(); !pay.eof(); pay.next())
            l.payments.push_back(YieldPaymentOf(core::ReadServRow(pay)));
        pay.cancelRange();
        loans.push_back(std::move(l));
    }
    return loans;
}

void FillYieldTable(xbase::Table& t, const YieldTable& yield)
{
    for (const YieldRow& r : yield.rows) {
        t.append();
        t.setString("ACCOUNT", r.ACCOUNT);
        t.setCurrency("DISCOUNT", r.DISCOUNT);
        t.setCurrency("LATE_FEES", r.LATE_FEES);
        t.setCurrency("NSF_FEES", r.NSF_FEES);
        t.setCurrency("REM_BAL", r.REM_BAL);
        t.setCurrency("NOTE_PUR", r.NOTE_PUR);
        t.setString("PIPESTAT", r.PIPESTAT);
        t.setDate("PIPESTAT_D", r.PIPESTAT_D);
        t.setCurrency("INTEREST", r.INTEREST);
        t.setCurrency("AVG_BAL", r.AVG_BAL);
        t.setCurrency("AVG_PUR", r.AVG_PUR);
        t.post();
    }
}

void CreateYieldTable(const std::string& path, const std::string& name)
{
    try {
        std::error_code ec;
        // The error code keeps a failed removal from throwing, so trouble with an old file shows
        // up only if creating the table fails.
        std::filesystem::remove(path, ec);
        xbase::createTable(path, kYieldTableFields);
    } catch (const std::exception&) {
        throw std::runtime_error(kYieldTableError + name);
    }
}

std::string YieldReportFile(bool existingNotes, bool actualYield)
{
    if (existingNotes)
        return ReportFile(actualYield ? "YieldExVsActual.Rpt" : "BListEX.Rpt");
    return ReportFile(actualYield ? "YieldVsActual.Rpt" : "TYiel.Rpt");
}

// An empty end account means the start account alone; YieldRuns applies the same rule to the loans
// it reads, so the printed range matches the rows.
Formulas YieldFormulas(const DialogValues& v)
{
    Formulas f;
    f.add("CO_Name", TextFormula(v.companyName));
    f.add("StartAcct", TextFormula(v.startAcct));
    f.add("EndAcct", TextFormula(v.endAcct.empty() ? v.startAcct : v.endAcct));
    f.add("StartDate", DateFormula(v.startDate, DateForm::Three));
    f.add("EndDate", DateFormula(v.endDate, DateForm::Three));
    return f;
}

Outcome YieldRuns(TData& data, const DialogValues& v, bool existingNotes, bool actualYield)
{
    Outcome o;
    const bool customer = core::IsInstallation(v.companyAccount, kYieldCustomer);
    // Dates are checked just for the runs that compute the table; the plain listing below goes out
    // with the dates as entered.
    if ((customer || actualYield) && v.endDate < v.startDate) {
        o.refusal = kDateOrderError;
        return o;
    }
    Formulas f = YieldFormulas(v);
    const std::string endAcct = v.endAcct.empty() ? v.startAcct : v.endAcct;
    if (!customer && !actualYield) {
        o.runs.push_back(Request("", YieldReportFile(existingNotes, false), ".", "", "", f));
        return o;
    }
    const YieldTable yield = ComputeYieldTable(ReadYieldLoans(data, v.startAcct, endAcct), v.startAcct, endAcct,
                                               v.startDate, v.endDate);
    const std::string name = core::TempTableName(data.UserName) + ".DBF";
    const std::string path = (std::filesystem::path(data.ConnectionPath()) / name).string();
    CreateYieldTable(path, name);
    {
        xbase::Table t;
        t.setPath(path);
        t.open(xbase::OpenMode::Exclusive);
        FillYieldTable(t, yield);
        // Closed before the run is handed on, because the table was opened exclusively.
        t.close();
    }
    // Added before Request is given the formulas, and only for runs that have computed averages.
    f.add("AvgTotNotePur", NumberFormula(yield.AvgTotNotePur, 4));
    f.add("AvgPrinBal", NumberFormula(yield.AvgPrinBal, 4));
    core::ReportRequest r =
        Request("", customer ? "CR_BYield.Rpt" : YieldReportFile(existingNotes, true), ".", "", "", f);
    r.tableNames = {name};
    if (customer)
        CopyToT(data.ConnectionPath(), path);
    o.runs.push_back(std::move(r));
    return o;
}

} // namespace reports
