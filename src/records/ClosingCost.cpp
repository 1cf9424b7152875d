#include "records/ClosingCost.h"

#include "core/LoanRow.h"
#include "core/Vem32.h"
#include "records/Apr.h"
#include "records/InpuBorrPages.h"
#include "records/LoanPayment.h"
#include "records/NewAccount.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <algorithm>
#include <cmath>

namespace records {
namespace {

using base::Currency;
using base::Date;

// Whole payment periods in a number of months; 0 for a loan without payments.
int periodsIn(int months, std::string_view frequency)
{
    const Currency per = vem32::MonthsPerPeriod(frequency);
    if (per <= Currency())
        return 0;
    return static_cast<int>((Currency::fromInt(months) / per).raw() / Currency::Scale);
}

} // namespace

bool UsesNoteAmount(bool incrLoan, bool incrementalOnLoanAmount, Currency notePur)
{
    return incrLoan && !incrementalOnLoanAmount && !notePur.isZero();
}

ClosingCost ComputeClosingCost(const ClosingCostInput& in)
{
    ClosingCost c;
    for (int n = 0; n < kFeeCount; ++n) {
        const Currency fee = in.fees[static_cast<std::size_t>(n)];
        c.total += fee;
        if (in.inApr[static_cast<std::size_t>(n)])
            c.prepaidFinanceCharge += fee;
        // The points always go to the broker, whatever their box says.
        if (n == 0 || in.toBroker[static_cast<std::size_t>(n)])
            c.toBroker += fee;
    }
    c.toOthers = c.total - c.toBroker;

    const Currency monthly = Currency::fromReal(in.LOANAMT.real() * in.RATE / 1200);
    c.perDiem = Currency::fromReal(monthly.real() * 12 / (in.perDiem365 ? 365 : 360));

    c.baseAmount = UsesNoteAmount(in.INCR_LOAN, in.incrementalOnLoanAmount, in.NOTEPUR) ? in.NOTEPUR : in.LOANAMT;
    c.amountFinanced = c.baseAmount - c.prepaidFinanceCharge;

    const std::string freq = base::trim(in.PER_PERIOD);
    const bool noPayments = vem32::MonthsPerPeriod(freq) <= Currency();
    if (noPayments) {
        c.totalOfPayments = in.BALLON_AMT;
    } else if (in.STEPRT_YN) {
        c.totalOfPayments = in.BALLON_AMT;
        for (std::size_t s = 0; s < 4; ++s)
            c.totalOfPayments += in.STEPPMT[s] * periodsIn(in.STEPTERM[s], freq);
    } else {
        c.totalOfPayments = in.PAYMENT * (periodsIn(in.BALLON_MOS, freq) - 1) + in.BALLON_AMT;
    }
    c.financeCharge = c.totalOfPayments - c.baseAmount + c.prepaidFinanceCharge;
    c.netProceeds = c.baseAmount - c.total;
    return c;
}

Currency Article7Cost(Currency totalClosing, Currency title, Currency recording)
{
    return totalClosing - title - recording;
}

bool Article7Exceeded(std::string_view pipestat, Currency article7Cost)
{
    return pipestat == "7" && article7Cost > Currency::fromInt(350);
}

LoanApr ComputeLoanApr(const LoanAprInput& in)
{
    LoanApr out;
    const std::string freq = base::trim(in.PER_PERIOD);
    const std::string pipestat = base::trim(in.PIPESTAT);
    // 1. The months the payments run.
    int n = in.BALLON_AMT.isZero() ? in.TERM : in.BALLON_MOS;
    if (n == 0 || in.BALLON_MOS > in.TERM)
        n = in.TERM;
    if (pipestat == "D")
        n -= 1;
    // 2.
    Currency principal = in.LOANAMT, last = in.BALLON_AMT, payment = in.PAYMENT;
    if (in.incremental) {
        principal = in.NOTEPUR;
        last = in.NOTEPUR;
        payment = InterestOnlyPayment(in.NOTEPUR, in.RATE, freq, false);
    }
    // 3.
    const double rate = vem32::RoundDecimals(in.RATE, 4);
    const Currency financed = principal - in.APRFEES;
    const int balloonMonths = in.BALLON_MOS;
    // 4. to 6.
    if (in.APRFEES.isZero()) {
        out.apr = rate;
        return out;
    }
    if (in.APRFEES < Currency() || principal <= in.APRFEES) {
        out.warning = pipestat != "P";
        return out;
    }
    // A loan at no interest still has a rate once fees are prepaid; only a negative note rate
    // is left unsolved.
    if (principal <= Currency() || financed <= Currency() || rate < 0 || n <= 0)
        return out;
    // 7. The payment stream in the loan's own payment period.
    out.solved = true;
    std::vector<AprPayment> stream;
    long double perYear = 0;
    const Currency per = vem32::MonthsPerPeriod(freq);
    if (per <= Currency()) {
        // One payment at the end: the unit period is the term, but at most a year.
        const int months = balloonMonths > 0 ? balloonMonths : n;
        const int unit = std::min(months, 12);
        stream.push_back({last, months / unit, static_cast<long double>(months % unit) / unit});
        perYear = 12.0L / unit;
    } else {
        const int regular = periodsIn(n, freq) - 1;
        const Currency finalPeriods = Currency::fromInt(balloonMonths) / per;
        const int whole = static_cast<int>(finalPeriods.raw() / Currency::Scale);
        const bool wholeFinal = finalPeriods == Currency::fromInt(whole) && whole >= 1;
        if (wholeFinal && !in.DATE_FUND.isBlank() && !in.DATE_PMT_1.isBlank() && !(in.DATE_PMT_1 < in.DATE_FUND)) {
            // The dated stream: the due dates step from the first as the servicing side steps
            // them, and each is counted from the funding in whole unit periods and a fraction.
            const bool twiceMonthly = freq == "Bi Monthly";
            const int months = static_cast<int>(per.raw() / Currency::Scale);
            const UnitPeriod unit = twiceMonthly ? UnitPeriod::semiMonth() : UnitPeriod::months(months);
            auto step = [&](Date d) { return twiceMonthly ? d.addDays(15) : d.addMonths(months); };
            std::vector<DatedPayment> dated;
            Date due = in.DATE_PMT_1;
            for (int k = 1; k <= regular; ++k, due = step(due))
                dated.push_back({due, payment});
            Date finalDue = in.DATE_PMT_1;
            for (int k = 1; k < whole; ++k)
                finalDue = step(finalDue);
            dated.push_back({finalDue, last});
            const std::optional<long double> apr = SolveApr(financed, in.DATE_FUND, dated, unit, rate > 0 ? rate : 10);
            out.apr = apr ? static_cast<double>(*apr) : 0;
            return out;
        }
        for (int k = 1; k <= regular; ++k)
            stream.push_back({payment, k, 0});
        stream.push_back({last, whole, (finalPeriods - Currency::fromInt(whole)).real()});
        perYear = vem32::PeriodsPerYear(freq).real();
    }
    const std::optional<long double> apr = SolveApr(financed, stream, perYear, rate > 0 ? rate : 10);
    out.apr = apr ? static_cast<double>(*apr) : 0;
    return out;
}

bool LoanPaymentEntered(std::string_view pipestat, std::string_view typeLoan, Currency payment)
{
    return pipestat == "P" || typeLoan == "S" || !payment.isZero();
}

ClosingCostInput ClosingCostInputOf(const core::LoanRow& loan)
{
    ClosingCostInput in;
    in.LOANAMT = loan.LOANAMT;
    in.NOTEPUR = loan.NOTEPUR;
    in.PAYMENT = loan.PAYMENT;
    in.BALLON_AMT = loan.BALLON_AMT;
    in.BALLON_MOS = loan.BALLON_MOS;
    in.RATE = loan.RATE;
    in.PER_PERIOD = base::trim(loan.PER_PERIOD);  // blanks at both ends do not count
    in.INCR_LOAN = loan.INCR_LOAN;
    in.STEPRT_YN = loan.STEPRT_YN;
    in.STEPTERM = loan.STEPTERM;
    in.STEPPMT = loan.STEPPMT;
    return in;
}

ClosingCostInput ClosingCostInputFromRow(const xbase::Table& loan)
{
    ClosingCostInput in = ClosingCostInputOf(core::ReadLoanRow(loan));
    // The fees are the closing-cost page's own fields, read by its list; no other step reads them.
    const auto fees = FeeFields();
    for (std::size_t i = 0; i < fees.size() && i < in.fees.size(); ++i)
        in.fees[i] = loan.asCurrency(fees[i]);
    return in;
}

LoanAprInput LoanAprInputOf(const core::LoanRow& loan, bool incrementalOnLoanAmount)
{
    LoanAprInput in;
    in.LOANAMT = loan.LOANAMT;
    in.NOTEPUR = loan.NOTEPUR;
    in.PAYMENT = loan.PAYMENT;
    in.BALLON_AMT = loan.BALLON_AMT;
    in.APRFEES = loan.APRFEES;
    in.TERM = loan.TERM;
    in.BALLON_MOS = loan.BALLON_MOS;
    in.RATE = loan.RATE;
    in.PIPESTAT = base::trim(loan.PIPESTAT);  // blanks at both ends do not count
    in.PER_PERIOD = base::trim(loan.PER_PERIOD);
    in.incremental = UsesNoteAmount(loan.INCR_LOAN, incrementalOnLoanAmount, in.NOTEPUR);
    in.DATE_FUND = loan.DATE_FUND;
    in.DATE_PMT_1 = loan.DATE_PMT_1;
    return in;
}

LoanAprInput LoanAprInputFromRow(const xbase::Table& loan, bool incrementalOnLoanAmount)
{
    return LoanAprInputOf(core::ReadLoanRow(loan), incrementalOnLoanAmount);
}

} // namespace records
