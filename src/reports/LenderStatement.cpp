/*
 * Works out what the chosen investors hold, were paid and earned, and hands the result to a
 * printed report through a per-user DBF work table. LenderStatementRuns drives it: it turns the
 * dialog values into options, creates the empty table, has BuildStatementRows collect the rows in
 * memory, writes them, closes the table and returns a report request rather than running the
 * report itself. BuildStatementRows walks tables shared through TData, so it first holds them,
 * records their positions and sets the index tags its small readers rely on. Those readers narrow
 * a table to one account and lift the range again before returning. InvestorPaymentRule is plain
 * arithmetic with a twin in report formula text, and the two must change together.
 */
#include "reports/LenderStatement.h"

#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "core/Main.h"
#include "core/UserNames.h"
#include "core/Vem32.h"
#include "reports/BalanceReports.h"
#include "xbase/Table.h"
#include "base/Trim.h"
#include "core/Installation.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

namespace reports {

namespace fs = std::filesystem;
using base::Currency;
using base::Date;

namespace {

// Cuts or blank-fills a key to its field's width, so that it matches the fixed-width form of the
// index: "A12" at width 10 becomes "A12" and seven blanks.
std::string Padded(const std::string& s, std::size_t width)
{
    std::string k = s.substr(0, width);
    k.resize(width, ' ');
    return k;
}

Currency Real(long double v) { return Currency::fromReal(v); }

// Positions a table on the ACCOUNT tag at the account's first row; false without one.
bool FindAccount(xbase::Table& t, const std::string& account)
{
    // The range is still set on return, whether or not a row was found, because the caller reads
    // the row next. Callers must cancel it themselves.
    t.setRange(Padded(account, 10), Padded(account, 10));
    t.first();
    return !t.eof();
}

} // namespace

// ---- the investor's payment

InvestorPayment InvestorPaymentRule(Currency loanPayment, Currency balance, long double fraction, double loanRate,
                                    const ShareFees& fees, bool net)
{
    // Worked example for "%": payment 1,000, fraction 0.25, balance 100,000, loan rate 9, fee 0.5,
    // differential 0.25, invested 25,000. The part is 250, the differential 0.25 x 25,000 / 1200 =
    // 5.21 and the percent fee 0.5 x 25,000 / 1200 = 10.42. With a minimum of 15 the payment is
    // 250 - 15 - 5.21 = 229.79; with a minimum of 10 it is 250 - 0.75 x 25,000 / 1200 = 234.38.
    // The rate is 8.25 in both cases.
    InvestorPayment out;
    const long double part = loanPayment.real() * fraction;
    out.rate = loanRate;
    if (!net) {
        out.payment = Real(part);
        return out;
    }
    // Dividing by 1200 turns a yearly percent into a monthly amount: 100 for the percent and 12
    // for the months.
    const long double differential = fees.srvcDiff * balance.real() * fraction / 1200.0L;
    if (fees.kind == "%") {
        const Currency percentFee = Real(fees.srvcFee * fees.amtInvest.real() / 1200.0L);
        // The minimum replaces the fee only when there is a percent fee at all, so a share with a
        // zero fee is not charged the minimum. The test uses the money invested, while the
        // deduction below uses the investor's part of the balance; the formula text makes the same
        // distinction.
        if (percentFee > Currency() && fees.srvcMin > percentFee)
            out.payment = Real(part - fees.srvcMin.real() - differential);
        else
            out.payment = Real(part - (fees.srvcDiff + fees.srvcFee) * balance.real() * fraction / 1200.0L);
        out.rate = loanRate - fees.srvcFee - fees.srvcDiff;
    } else {
        // Kinds other than "%" take the fee as a flat amount per payment. It cannot be expressed
        // as a percent, so it leaves the rate alone; a "$" share still gives up the differential.
        out.payment = Real(part - fees.srvcFee - differential);
        if (fees.kind == "$")
            out.rate = loanRate - fees.srvcDiff;
    }
    return out;
}

// Formula text of InvestorPaymentRule, in which each line refers only to formulas defined above
// it, so the order matters. LoanPayment holds the interest-only payment of an incremental loan,
// which on the C++ side the caller works out before it calls the rule.
const char* const kInvestorPaymentFormulas =
    "formula Net = {@Net_or_Gross} = 'N'\n"
    "formula LoanPayment = IIF({Loan.INCR_LOAN}, {Loan.REM_BAL} * {Loan.RATE} / 1200, {Loan.PAYMENT})\n"
    "formula PaymentPart = {@LoanPayment} * {Share.PRCT_SHARE}\n"
    "formula Differential = {Share.SRVC_DIFF} * {Loan.REM_BAL} * {Share.PRCT_SHARE} / 1200\n"
    "formula PercentFee = Round({Share.SRVC_FEE} * {Share.AMT_INVEST} / 1200, 4)\n"
    "formula InvPayment = Round(IIF(not {@Net}, {@PaymentPart}, IIF({Share.SRVC_D_P} = '%', IIF({@PercentFee} > 0 and {Share.SRVC_MIN} > {@PercentFee}, {@PaymentPart} - {Share.SRVC_MIN} - {@Differential}, {@PaymentPart} - ({Share.SRVC_DIFF} + {Share.SRVC_FEE}) * {Loan.REM_BAL} * {Share.PRCT_SHARE} / 1200), {@PaymentPart} - {Share.SRVC_FEE} - {@Differential})), 2)\n"
    "formula InvRate = IIF(not {@Net}, {Loan.RATE}, IIF({Share.SRVC_D_P} = '%', {Loan.RATE} - {Share.SRVC_FEE} - {Share.SRVC_DIFF}, IIF({Share.SRVC_D_P} = '$', {Loan.RATE} - {Share.SRVC_DIFF}, {Loan.RATE})))\n"
    "formula InvBalance = Round({Loan.REM_BAL} * {Share.PRCT_SHARE}, 2)\n";

ShareFees ShareFeesOf(const xbase::Table& share)
{
    ShareFees f;
    f.srvcFee = share.asFloat("SRVC_FEE");
    // Trimmed because the kind is compared whole with "%" and "$"; trailing blanks from the field
    // would send the share down the flat-fee branch.
    f.kind = base::trimRight(share.asString("SRVC_D_P"));
    f.srvcDiff = share.asFloat("SRVC_DIFF");
    f.srvcMin = share.asCurrency("SRVC_MIN");
    f.amtInvest = share.asCurrency("AMT_INVEST");
    return f;
}

// ---- the statement rows

namespace {

// One SHARE row copied out of the table, so that the holdings can be grouped by account after the
// range on SHARE is lifted.
struct ShareLine {
    std::string account, note;
    Date in, out;
    ShareFees fees;
};

// What the statement needs of one loan.
struct LoanFacts {
    bool found = false, incremental = false;
    Currency remBal, payment, loanAmt;
    double rate = 0;
    Date paidTo, funded, maturity;
    std::string status;
    long long term = 0;
};

LoanFacts LoanFactsOf(const core::LoanRow& loan)
{
    LoanFacts f;
    f.found = true;
    f.incremental = loan.INCR_LOAN;
    f.remBal = loan.REM_BAL;
    f.payment = loan.PAYMENT;
    f.loanAmt = loan.LOANAMT;
    f.rate = loan.RATE;
    f.paidTo = loan.INT_PAID_2;
    f.funded = loan.DATE_FUND;
    f.maturity = loan.BALLON_DAY;
    f.status = loan.LOAN_STAT;
    f.term = loan.TERM;
    return f;
}

// An account without a loan row gives default facts. Its loan amount is then zero, the fraction
// stays zero, and BuildStatementRows drops the holding instead of dividing by zero.
LoanFacts ReadLoan(xbase::Table& loan, const std::string& account)
{
    LoanFacts f;
    if (FindAccount(loan, account))
        f = LoanFactsOf(core::ReadLoanRow(loan));
    // Cancelled whether or not the row was found, since FindAccount leaves its range set in both
    // cases.
    loan.cancelRange();
    return f;
}

struct Funding {
    Date date;
    Currency amount;
};

// Collects the advances of an incremental loan in table order. They are kept in full, without a
// date limit, because BalanceAt cuts them at the end date while the unpaid interest cuts them at
// the statement date.
std::vector<Funding> ReadFundings(xbase::Table& ifund, const std::string& account)
{
    std::vector<Funding> out;
    ifund.setRange(Padded(account, 10), Padded(account, 10));
    for (ifund.first(); !ifund.eof(); ifund.next())
        if (base::trimRight(ifund.asString("ACCOUNT")) == account)
            out.push_back({ifund.asDate("FUND_DATE"), ifund.asCurrency("FUND_AMT")});
    ifund.cancelRange();
    return out;
}

// The loan's balance as of the end date: the fundings up to it for an incremental loan, else the
// new balance of its last payment row received by then.
Currency BalanceAt(TData& data, const LoanFacts& loan, const std::vector<Funding>& fundings,
                   const std::string& account, Date end)
{
    // Advances of 40,000 in March and 20,000 in June give 40,000 for an end date in April and
    // 60,000 for one in July. An advance dated on the end date itself counts.
    if (loan.incremental) {
        Currency sum;
        for (const Funding& f : fundings)
            if (f.date <= end)
                sum += f.amount;
        return sum;
    }
    xbase::Table& pay = data.tblServFile;
    // Relies on the ACCOUNT tag that BuildStatementRows sets on this table; under another tag the
    // padded account would not be a matching key.
    pay.setRange(Padded(account, 10), Padded(account, 10));
    const BalanceAsOf b = LoanBalanceAsOf(pay, "DATE_REC", end, loan.remBal);
    pay.cancelRange();
    return b.balance;
}

struct Borrower {
    std::string name;
    bool foreclosed = false, inactive = false;
};

// A missing borrower gives an empty name with both flags false, so the holding is still listed.
// The name is cut to 20 characters, the width of BORR_LNAME in the work table.
Borrower ReadBorrower(xbase::Table& borr, const std::string& account)
{
    Borrower b;
    if (FindAccount(borr, account)) {
        b.name = base::trimRight(borr.asString("L_NAME")).substr(0, 20);
        b.foreclosed = borr.asBoolean("FORECLOSE");
        b.inactive = borr.asBoolean("INACTIVE");
    }
    borr.cancelRange();
    return b;
}

int ThirtyDays(Date a, Date b) { return vem32::DayCount(true, a, b); }

} // namespace

std::vector<LenderRow> BuildStatementRows(TData& data, const LenderOptions& o, const BuildSteps& steps)
{
    std::vector<LenderRow> rows;
    HeldTable investors(data, data.tblInvestors), shares(data, data.tblShare), pays(data, data.tblServFile),
        loans(data, data.tblLoans), hist(data, data.tblChkHist), funds(data, data.tblIFund),
        borrowers(data, data.tblBorrowers);
    // Must come before the SetIndexName calls, as it records the tags they replace. Being declared
    // after the holds, it is also destroyed before them, so the positions are restored while the
    // tables are still held.
    KeepPositions keep(data, {&data.tblInvestors, &data.tblShare, &data.tblServFile, &data.tblLoans,
                              &data.tblChkHist, &data.tblIFund, &data.tblBorrowers});
    xbase::Table& inv = data.tblInvestors;
    xbase::Table& s = data.tblShare;
    xbase::Table& h = data.tblChkHist;
    data.SetIndexName(inv, "INV_NUM");
    data.SetIndexName(s, "INV_NUM");
    data.SetIndexName(data.tblServFile, "ACCOUNT");
    data.SetIndexName(data.tblLoans, "ACCOUNT");
    data.SetIndexName(h, "CHK_DATE");
    data.SetIndexName(data.tblIFund, "ACCOUNT");
    data.SetIndexName(data.tblBorrowers, "ACCOUNT");

    // Counts both end months: January to March gives an index of 2 and so 3 months. Without the
    // chart the count is 0, which switches off the monthly totals and the group C rows together.
    const int months = o.chart ? MonthIndex(o.start, o.end) + 1 : 0;
    // A blank upper bound means the single investor startInv, not an open range; the open end is
    // the separate value kOpenEnd, which InRange recognises.
    const std::string endInv = o.endInv.empty() ? o.startInv : o.endInv;
    // The numbers are gathered before any work starts, because the progress steps need the total
    // first and the main loop then no longer depends on where the investors table stands.
    std::vector<std::string> chosen;
    for (inv.first(); !inv.eof(); inv.next()) {
        const std::string num = base::trimRight(inv.asString("INV_NUM"));
        if (!inv.asBoolean("INACTIVE") && InRange(num, o.startInv, endInv))
            chosen.push_back(num);
    }
    steps.start(static_cast<int>(chosen.size()));

    for (const std::string& investor : chosen) {
        steps.next(investor);
        // The count can be negative when the end date lies in a month before the start; clamping
        // keeps it from turning into a huge unsigned vector size.
        std::vector<Currency> invested(std::max(months, 0)), income(std::max(months, 0));

        // ---- group A: the holdings, in account order
        std::vector<ShareLine> lines;
        const std::string key = Padded(investor, 8);
        s.setRange(key, key);
        for (s.first(); !s.eof(); s.next()) {
            // A part bought after the end date was not yet held. Parts already sold are dropped
            // later, in the loop over the account's lines.
            if (s.asDate("DATE_IN") > o.end)
                continue;
            lines.push_back({base::trimRight(s.asString("ACCOUNT")), base::trimRight(s.asString("NOTE")).substr(0, 30),
                             s.asDate("DATE_IN"), s.asDate("DATE_OUT"), ShareFeesOf(s)});
        }
        s.cancelRange();

        // Handles one account per pass. i marks its first line and runEnd the line after its last,
        // so the loan, balance and borrower are read once however many holdings the investor has
        // in it. Runs are found by comparing neighbours, so this depends on equal accounts lying
        // next to each other.
        for (std::size_t i = 0; i < lines.size();) {
            const std::string account = lines[i].account;
            std::size_t runEnd = i;
            while (runEnd < lines.size() && lines[runEnd].account == account)
                ++runEnd;
            const LoanFacts loan = ReadLoan(data.tblLoans, account);
            const std::vector<Funding> fundings = loan.incremental ? ReadFundings(data.tblIFund, account)
                                                                   : std::vector<Funding>{};
            const Currency balance = BalanceAt(data, loan, fundings, account, o.end);
            const Borrower borrower = ReadBorrower(data.tblBorrowers, account);
            // An inactive borrower is skipped whatever the options say; one in foreclosure is
            // skipped unless non-performing loans were asked for.
            const bool borrowerSkipped = borrower.inactive || (borrower.foreclosed && !o.nonPerforming);

            // The interest due and unpaid belong to the investor's whole part of the loan: they go
            // on its first holding row, over the fractions of all its holding rows.
            std::size_t firstRow = rows.size();
            long double fractions = 0;
            for (std::size_t j = i; j < runEnd; ++j) {
                const ShareLine& line = lines[j];
                // A part sold by the end date is no longer held.
                if (!line.out.isBlank() && line.out <= o.end)
                    continue;
                // An incremental loan is shared over its balance as of the end date and pays
                // interest only: 60,000 at 8 percent pays 60,000 x 8 / 1200 = 400. Other loans are
                // shared over the original loan amount: 25,000 of 100,000 is 0.25, which on a
                // balance of 80,000 is worth 20,000. The zero tests protect the divisions and
                // leave the fraction at zero.
                Currency payment = loan.payment;
                long double fraction = 0;
                if (loan.incremental && balance != Currency()) {
                    fraction = line.fees.amtInvest.real() / balance.real();
                    payment = Real(balance.real() * loan.rate / 1200.0L);
                } else if (!loan.incremental && loan.loanAmt != Currency()) {
                    fraction = line.fees.amtInvest.real() / loan.loanAmt.real();
                }
                const Currency invBal = Real(balance.real() * fraction);
                // Leaving here also keeps the holding out of fractions and invested, so the
                // interest and the chart cover just the holdings that are listed.
                if (invBal == Currency() || borrowerSkipped)
                    continue;
                const InvestorPayment ip = InvestorPaymentRule(payment, balance, fraction, loan.rate, line.fees, o.net);
                LenderRow r;
                r.group = 'A';
                r.invNum = investor;
                r.account = account;
                r.borrName = borrower.name;
                r.rate = ip.rate;
                r.iPaidTo = loan.paidTo;
                r.loanAmt = loan.loanAmt;
                r.loanStat = loan.status;
                r.amtInvest = line.fees.amtInvest;
                r.term = loan.term;
                r.payment = ip.payment;
                r.maturity = loan.maturity;
                r.remBal = balance;
                r.prctShare = fraction;
                r.invBal = invBal;
                // In group A this field carries days, not a yield: the span from the paid-to date
                // to the end date, or zero when the loan is paid beyond it or has no paid-to date.
                r.yield = (loan.paidTo.isBlank() || loan.paidTo > o.end) ? 0 : double(o.end - loan.paidTo);
                // The note is filled for one installation alone; elsewhere the column stays empty.
                if (core::IsInstallation(data.CompanyAccount, "VELMARK"))
                    r.note = line.note;
                rows.push_back(r);
                fractions += fraction;
                if (months > 0) {
                    // Money put in before the period counts from the first chart month, as it was
                    // already invested then. The index cannot pass the last month, because lines
                    // dated after the end date were left out above.
                    const int at = MonthIndex(o.start, line.in);
                    invested[at < 0 ? 0 : at] += line.fees.amtInvest;
                }
            }
            // Without a listed holding there is no row to carry the interest. The reference taken
            // below points into the vector, so nothing may be appended to rows while it is in use.
            if (rows.size() > firstRow) {
                LenderRow& r = rows[firstRow];
                // Taken from the first listed row, so with net figures it is the rate after that
                // holding's fees, and it is applied to the fractions of all the account's listed
                // holdings.
                const long double rate = r.rate;
                const int funded = ThirtyDays(loan.funded, o.statementDate);
                // A loan funded less than 30 days before the statement owes interest by the day,
                // otherwise a full month. At 9 percent on 100,000, 15 days give 100,000 x 9 /
                // 36000 x 15 = 375 and a month gives 750; fractions totalling 0.5 halve either.
                // The divisor 36000 is 360 days times 100 percent.
                if (funded < 30)
                    r.intDue = Real(Real(rate * balance.real() / 36000.0L * funded).real() * fractions);
                else
                    r.intDue = Real(Real(rate * balance.real() / 1200.0L).real() * fractions);
                // Without a paid-to date there is no day to count unpaid interest from.
                if (!loan.paidTo.isBlank() && loan.paidTo <= o.statementDate) {
                    Currency unpaid;
                    if (loan.incremental) {
                        for (const Funding& f : fundings) {
                            if (f.date > o.statementDate)
                                continue;
                            // Each advance earns from its own date or from the paid-to date,
                            // whichever is later. An advance of 20,000 at 9 percent made after the
                            // paid-to date and 20 counted days before the statement adds 20,000 x
                            // 9 / 36000 x 20 = 100.
                            const Date from = f.date > loan.paidTo ? f.date : loan.paidTo;
                            unpaid = Real(unpaid.real() + f.amount.real() * rate / 36000.0L *
                                                              ThirtyDays(from, o.statementDate));
                        }
                    } else {
                        unpaid = Real(rate * balance.real() / 36000.0L * ThirtyDays(loan.paidTo, o.statementDate));
                    }
                    r.intUnpaid = Real(unpaid.real() * fractions);
                }
            }
            i = runEnd;
        }

        // ---- group B: every check up to the end date, when one lies in the period
        h.setRange(key, key);
        bool inPeriod = false;
        // A first pass that only looks for a check dated inside the period and stops at the first
        // one. Without one the investor gets no group B rows at all, not even for earlier checks.
        for (h.first(); !h.eof() && !inPeriod; h.next()) {
            const Date d = h.asDate("CHK_DATE");
            inPeriod = !d.isBlank() && d >= o.start && d <= o.end;
        }
        if (inPeriod) {
            for (h.first(); !h.eof(); h.next()) {
                const Date d = h.asDate("CHK_DATE");
                // Stopping instead of skipping relies on the checks of one investor coming in date
                // order under the CHK_DATE tag.
                if (d > o.end)
                    break;
                LenderRow r;
                r.group = 'B';
                r.invNum = investor;
                r.account = base::trimRight(h.asString("ACCOUNT"));
                r.chkNum = h.asInteger("CHK_NUM");
                r.chkDate = d;
                r.principal = h.asCurrency("PRINCIPAL");
                r.interest = h.asCurrency("INTEREST");
                r.srvcFee = h.asCurrency("SRVC_FEE");
                r.lateFee = h.asCurrency("LATE_FEE");
                r.invPpp = h.asCurrency("INV_PPP");
                r.otherFees = h.asCurrency("OTHER_FEES");
                r.svcdifFee = h.asCurrency("SVCDIF_FEE");
                r.totalChk = h.asCurrency("TOTAL_CHK");
                // Only the name is used here: checks of inactive or foreclosed borrowers are
                // listed even though their holdings are not. The lookup moves the borrowers table
                // and leaves the check range alone.
                r.borrName = ReadBorrower(data.tblBorrowers, r.account).name;
                rows.push_back(r);
                if (months > 0) {
                    const int at = MonthIndex(o.start, d);
                    // Checks from months before the period are listed but add nothing to the
                    // chart, unlike earlier investments, which carry into its first month.
                    if (at >= 0 && at < months)
                        income[at] += r.interest + r.lateFee + r.invPpp;
                }
            }
        }
        h.cancelRange();

        // ---- group C: the chart months
        Currency cumulative;
        const Date firstMonth = FirstOfMonth(o.start);
        // Group C borrows columns meant for other groups: I_PAID_TO holds the month, PRINCIPAL the
        // money invested so far, INTEREST the month's income and SRVC_FEE the month's number from
        // 0.
        for (int m = 0; m < months; ++m) {
            cumulative += invested[m];
            LenderRow r;
            r.group = 'C';
            r.invNum = investor;
            r.iPaidTo = firstMonth.addMonths(m);
            r.principal = cumulative;
            r.interest = income[m];
            r.srvcFee = Currency::fromInt(m);
            // The month's income taken twelve times over the money invested: 500 on 60,000 gives
            // 500 x 12 / 60,000 = 0.10, a ratio and not a percent. Months before anything is
            // invested give zero rather than a division by zero.
            r.yield = cumulative == Currency() ? 0.0
                                               : static_cast<double>(income[m].real() * 12.0L / cumulative.real());
            rows.push_back(r);
        }
    }
    return rows;
}

// ---- the work table

std::string LenderStatementFields()
{
    // Each entry is name, type, width and, for numbers, decimals. The names must match those
    // WriteStatementRows sets, and the widths of BORR_LNAME and NOTE match the cuts to 20 and 30
    // characters made while building the rows.
    return "GROUP,Char,1;INV_NUM,Char,8;ACCOUNT,Char,10;BORR_LNAME,Char,20;AMT_INVEST,Numeric,13,2;"
           "CHK_NUM,Numeric,10,0;CHK_DATE,Date,8;I_PAID_TO,Date,8;INT_DUE,Numeric,13,2;INT_UNPAID,Numeric,13,2;"
           "LOANAMT,Numeric,13,2;LOAN_STAT,Char,1;NOTE,Char,30;PAYMENT,Numeric,11,2;MATURITY,Date,8;"
           "PRCT_SHARE,Numeric,14,8;INV_BAL,Numeric,13,2;PRINCIPAL,Numeric,13,2;INTEREST,Numeric,11,2;"
           "TERM,Numeric,3,0;LATE_FEE,Numeric,10,2;INV_PPP,Numeric,10,2;OTHER_FEES,Numeric,9,2;"
           "RATE,Numeric,7,3;REM_BAL,Numeric,13,2;SRVC_FEE,Numeric,9,2;SVCDIF_FEE,Numeric,9,2;"
           "TOTAL_CHK,Numeric,13,2;YIELD,Numeric,13,3;";
}

bool CreateLenderStatementTable(TData& data, const std::string& fileName)
{
    try {
        const fs::path path = fs::path(data.ConnectionPath()) / fileName;
        std::error_code ec;
        // The error code is ignored on purpose: removing a file that is not there is fine, and one
        // that could not be removed is caught by the exists test that follows.
        fs::remove(path, ec);
        if (fs::exists(path))
            return false;
        xbase::createTable(path.string(), LenderStatementFields());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void WriteStatementRows(xbase::Table& t, const std::vector<LenderRow>& rows)
{
    for (const LenderRow& r : rows) {
        t.append();
        t.setString("GROUP", std::string(1, r.group));
        t.setString("INV_NUM", r.invNum);
        // A chart row belongs to no single loan, so it is posted here without an account or
        // borrower name, which the other two groups share.
        if (r.group == 'C') {
            t.setDate("I_PAID_TO", r.iPaidTo);
            t.setCurrency("PRINCIPAL", r.principal.cents());
            t.setCurrency("INTEREST", r.interest.cents());
            // Holds the month's number, not money, and is already whole, so it is written without
            // the step to cents used for the amounts.
            t.setCurrency("SRVC_FEE", r.srvcFee);
            t.setFloat("YIELD", r.yield);
            t.post();
            continue;
        }
        t.setString("ACCOUNT", r.account);
        t.setString("BORR_LNAME", r.borrName);
        if (r.group == 'A') {
            t.setCurrency("AMT_INVEST", r.amtInvest.cents());
            t.setDate("I_PAID_TO", r.iPaidTo);
            t.setCurrency("INT_DUE", r.intDue.cents());
            t.setCurrency("INT_UNPAID", r.intUnpaid.cents());
            t.setCurrency("LOANAMT", r.loanAmt.cents());
            t.setString("LOAN_STAT", r.loanStat);
            t.setString("NOTE", r.note);
            t.setCurrency("PAYMENT", r.payment.cents());
            t.setDate("MATURITY", r.maturity);
            t.setFloat("PRCT_SHARE", static_cast<double>(r.prctShare));
            t.setCurrency("INV_BAL", r.invBal.cents());
            t.setFloat("TERM", static_cast<double>(r.term));
            t.setFloat("RATE", r.rate);
            t.setCurrency("REM_BAL", r.remBal.cents());
            t.setFloat("YIELD", r.yield);
        } else {
            t.setFloat("CHK_NUM", static_cast<double>(r.chkNum));
            t.setDate("CHK_DATE", r.chkDate);
            t.setCurrency("PRINCIPAL", r.principal.cents());
            t.setCurrency("INTEREST", r.interest.cents());
            t.setCurrency("SRVC_FEE", r.srvcFee.cents());
            t.setCurrency("LATE_FEE", r.lateFee.cents());
            t.setCurrency("INV_PPP", r.invPpp.cents());
            t.setCurrency("OTHER_FEES", r.otherFees.cents());
            t.setCurrency("SVCDIF_FEE", r.svcdifFee.cents());
            t.setCurrency("TOTAL_CHK", r.totalChk.cents());
        }
        t.post();
    }
}

Formulas LenderStatementFormulas(const LenderOptions& o, const CompanyRow& company, bool withMessage,
                                 const std::string& message)
{
    Formulas f;
    f.add("StartInv", TextFormula(o.startInv));
    // Repeats the rule of BuildStatementRows for a blank upper bound, so the range printed is the
    // range selected.
    f.add("EndInv", TextFormula(o.endInv.empty() ? o.startInv : o.endInv));
    f.add("CoName", TextFormula(company.name));
    f.add("CoStreet", TextFormula(company.street));
    f.add("CoCityStZip", TextFormula(company.city + " " + company.state));
    f.add("CoPhone", TextFormula(company.phone));
    f.add("StartDate", DateFormula(o.start, DateForm::One));
    f.add("EndDate", DateFormula(o.end, DateForm::One));
    f.add("lShowNet", LogicalFormula(o.net));
    f.add("StatementDate", DateFormula(o.statementDate, DateForm::One));
    // Without a message the formula still needs a value, so it gets an empty quoted text instead
    // of nothing.
    f.add("MessageBox", withMessage ? TextFormula(StatementMessage(message)) : std::string("''"));
    return f;
}

Outcome LenderStatementRuns(TData& data, const DialogValues& v, const BuildSteps& steps)
{
    Outcome o;
    LenderOptions opt;
    opt.startInv = v.startInv;
    opt.endInv = v.endInv.empty() ? v.startInv : v.endInv;
    opt.start = v.startDate;
    opt.end = v.endDate;
    opt.statementDate = v.asOfDate;
    opt.net = v.check("rbNet");
    opt.chart = v.check("ckbxIncludeChart");
    opt.nonPerforming = v.check("ckbxIncludeNonPerforming");
    const std::string fileName = core::TempTableName(data.UserName) + ".DBF";
    // Created before any row is built, so that a folder or file that cannot be written refuses the
    // run before the long work starts.
    if (!CreateLenderStatementTable(data, fileName)) {
        o.refusal = std::string(kErrorCreatingTemp) + fileName;
        return o;
    }
    const std::string path = (fs::path(data.ConnectionPath()) / fileName).string();
    {
        // The inner block ends the work table's life before the copy and the report. It is opened
        // exclusively for writing, and closing it explicitly completes the file that CopyToT then
        // reads.
        const std::vector<LenderRow> rows = BuildStatementRows(data, opt, steps);
        xbase::Table t(path);
        try {
            t.open(xbase::OpenMode::Exclusive);
        } catch (const std::exception&) {
            o.refusal = std::string(kErrorCreatingTemp) + fileName;
            return o;
        }
        WriteStatementRows(t, rows);
        t.close();
    }
    // Another workstation may hold T.DBF: the report reads the user's own table, so the copy
    // is a courtesy that does not stop the run.
    try {
        CopyToT(data.ConnectionPath(), path);
    } catch (const std::exception&) {
    }
    const bool withMessage = v.check("chkMessage");
    core::ReportRequest r =
        Request("Investor Portfolio Report", ReportFile(opt.chart ? "IStmtC.RPT" : "IStmt.RPT"), TfrmMain::DataPath(),
                "", "",
                LenderStatementFormulas(opt, ReadCompany(data), withMessage,
                                        withMessage ? ReadStatementNote(data) : std::string()));
    // Tells the request which table to read, since the name differs from user to user and Request
    // does not set it.
    r.tableNames = {fileName};
    o.runs.push_back(std::move(r));
    return o;
}

} // namespace reports
