/*
 * Figures what a borrower owes to pay a loan off on a chosen date and lays it out as the lines of
 * a demand. FigurePayoff takes the paid-to and due dates from the newest payment, or from the loan
 * when there is none, and derives days, rate, interest and late charges from them. An incremental
 * loan has its interest summed funding by funding through IncrFundInterest instead. These
 * functions work on plain copies and write to no table.
 */
#include "servicing/Payoff.h"

#include "base/Format.h"
#include "core/LoanRow.h"
#include "core/Vem32.h"
#include "servicing/InterestRates.h"
#include "xbase/Table.h"

#include <algorithm>
#include <tuple>

namespace servicing {

using base::Currency;
using base::Date;

namespace {

constexpr const char* kAmountPattern = "###,###,##0.00";

std::string Amount(Currency value)
{
    return base::formatCurrency(kAmountPattern, value);
}

// Days that earn interest from start to the as-of date: none from a blank start or from a start
// that is not before the as-of date (the day count itself ignores the order of its dates).
int EarningDays(bool thirty360, Date start, Date asOf)
{
    if (start.isBlank() || asOf.isBlank() || !(start < asOf))
        return 0;
    return vem32::DayCount(thirty360, start, asOf);
}

} // namespace

// The text must match exactly; any other text, including an empty one, gives Blank.
PayoffAddress PayoffAddressOf(const std::string& text)
{
    if (text == "Title Company")
        return PayoffAddress::TitleCompany;
    if (text == "Borrower Mailing Address")
        return PayoffAddress::BorrowerMailing;
    return PayoffAddress::Blank;
}

PayoffLoan PayoffLoanOf(const core::LoanRow& t)
{
    PayoffLoan l;
    l.REM_BAL = t.REM_BAL;
    l.RATE = t.RATE;
    l.DEFRATE = t.DEFRATE;
    l.DEFRDAYS = t.DEFRDAYS;
    l.INT_PAID_2 = t.INT_PAID_2;
    l.NEXT_PMT = t.NEXT_PMT;
    l.DATE_PMT_1 = t.DATE_PMT_1;
    l.GRACE_DAYS = t.GRACE_DAYS;
    l.LATE_CHRG = t.LATE_CHRG;
    l.INCR_LOAN = t.INCR_LOAN;
    l.TYPE_LOAN = t.TYPE_LOAN;
    l.NOTEUPI = t.NOTEUPI;
    return l;
}

PayoffLoan PayoffLoanFromRow(const xbase::Table& t)
{
    // With no row to read, the result is a default PayoffLoan rather than the fields of a missing
    // record.
    if (!t.isOpen() || t.isEmpty() || t.eof())
        return {};
    return PayoffLoanOf(core::ReadLoanRow(t));
}

// RATE is a percentage, so the divisors are 100 times the days in the year: 36,500.00 at 10 earns
// 10.00 a day on 365 days, or 300.00 over 30 days. The sum goes back to Currency after each
// funding, so the total is built from currency amounts.
Currency IncrFundInterest(const PayoffLoan& loan, const std::vector<PayoffFunding>& fundings, Date asOf,
                          bool perDiem365)
{
    Currency sum;
    const bool heloc = loan.TYPE_LOAN == "H";
    for (const PayoffFunding& f : fundings) {
        // Money funded on or after the as-of date has earned nothing yet.
        if (!(f.FUND_DATE.toDbf() < asOf.toDbf()))
            continue;
        long double added = 0;
        if (heloc) {
            // Type "H" counts from the funding date itself on a 365-day year, whatever perDiem365
            // says and without looking at INT_PAID_2.
            const int days = EarningDays(false, f.FUND_DATE, asOf);
            added = static_cast<long double>(loan.RATE) * f.FUND_AMT.real() / 36500 * days;
        } else {
            // Interest already paid is not charged twice: a funding older than the paid-to date
            // starts earning there, a later one on its own date.
            const Date start = f.FUND_DATE.toDbf() > loan.INT_PAID_2.toDbf() ? f.FUND_DATE : loan.INT_PAID_2;
            const int days = EarningDays(!perDiem365, start, asOf);
            added = static_cast<long double>(loan.RATE) * f.FUND_AMT.real() / (perDiem365 ? 36500 : 36000) * days;
        }
        sum = Currency::fromReal(sum.real() + added);
    }
    return sum;
}

PayoffFigures FigurePayoff(const PayoffChoice& choice, const PayoffInput& in)
{
    const PayoffLoan& loan = in.loan;
    PayoffFigures f;

    // Interest starts where the newest payment left it.
    if (!in.ledger.empty()) {
        // The ledger need not be sorted. The part number breaks ties, so payment 12 part 1 is
        // newer than payment 12 part 0.
        const auto newest = std::max_element(in.ledger.begin(), in.ledger.end(), [](const auto& a, const auto& b) {
            return std::tie(a.PMT_NUM, a.PMT_NUM_2) < std::tie(b.PMT_NUM, b.PMT_NUM_2);
        });
        f.paidTo = newest->INT_PAID_2;
        f.nextDue = newest->NEXT_DUE;
    } else {
        f.paidTo = loan.INT_PAID_2;
        f.nextDue = loan.NEXT_PMT;
    }
    if (f.paidTo.isBlank())
        f.paidTo = loan.DATE_PMT_1;
    if (f.nextDue.isBlank())
        f.nextDue = loan.DATE_PMT_1;

    f.interestDays = EarningDays(!choice.perDiem365, f.paidTo, choice.asOf);
    // The rate depends on the days just counted, so interestDays must be set first.
    f.rate = DefaultRateApplies(loan.DEFRATE, loan.DEFRDAYS, f.interestDays) ? loan.DEFRATE : loan.RATE;
    if (f.interestDays >= 1) {
        f.perDiem = PerDiem(loan.REM_BAL, f.rate, choice.perDiem365);
        f.interest = f.perDiem * f.interestDays;
    }

    // Late charges: one for the first late day, one more for each further 30 days. Without a
    // paid-to or due date there is nothing to be late from.
    if (!f.paidTo.isBlank() && !f.nextDue.isBlank() && !choice.asOf.isBlank())
        f.lateDays = std::max(0, (choice.asOf - f.nextDue) - loan.GRACE_DAYS);
    // With 10 grace days and a due date of June 1, June 12 gives 11 - 10 = 1 late day and one
    // charge; July 11 gives 40 - 10 = 30 and 30 / 30 + 1 = two.
    f.lateCharges = f.lateDays < 1 ? 0 : f.lateDays / 30 + 1;

    // Replaces the interest figured on the balance; rate and perDiem keep the values set above.
    if (loan.INCR_LOAN)
        f.interest = IncrFundInterest(loan, in.fundings, choice.asOf, choice.perDiem365);

    f.lines[0] = {"PRINCIPAL OWED", Amount(loan.REM_BAL)};
    f.lines[1] = {"INTEREST OWED TO DATE", Amount(f.interest)};
    f.lines[2] = {"UNPAID LATE CHARGES", Amount(loan.LATE_CHRG * f.lateCharges)};
    f.lines[3] = {"OTHER UNPAID FUNDS", Amount({})};
    f.lines[4] = {"PREPAYMENT PENALTY", Amount(in.penalty)};
    f.lines[5] = {"DEMAND FEE", "0.00"};
    // Accrued unpaid interest and the first demand item share this line, and a non-zero NOTEUPI
    // takes it.
    if (!loan.NOTEUPI.isZero())
        f.lines[6] = {"ACCRUED UNPAID INTEREST", Amount(loan.NOTEUPI)};
    else
        f.lines[6] = {in.demandItems[0].title, Amount(in.demandItems[0].amount)};
    f.lines[7] = {in.demandItems[1].title, Amount(in.demandItems[1].amount)};
    f.lines[8] = {in.demandItems[2].title, Amount(in.demandItems[2].amount)};
    for (std::size_t i = 9; i < 12; ++i)
        f.lines[i] = {"", "0.00"};
    return f;
}

std::array<std::string, 4> SendToLines(PayoffAddress address, const SendToSource& s)
{
    switch (address) {
    case PayoffAddress::TitleCompany:
        return {s.TITLE_AGT, s.TITLE_CO, s.TITLE_STR, s.TITLE_CITY};
    case PayoffAddress::BorrowerMailing:
        return {s.MR_MRS + " " + s.F_NAME + " " + s.L_NAME, s.PRES_STRET, s.PRES_ADD2,
                s.PRES_CITY + ", " + s.PRES_ST + " " + s.PRES_ZIP};
    case PayoffAddress::Blank:
        break;
    }
    // Blank ends here with four empty lines.
    return {};
}

} // namespace servicing
