#include "platform/Amortization.h"
#include "base/Error.h"
#include "platform/PeriodInterest.h"

#include <cmath>

namespace amort {
namespace {

int monthsPerPeriod(Frequency f) {
    switch (f) {
    case Frequency::Quarterly: return 3;
    case Frequency::SemiAnnual: return 6;
    case Frequency::Annual: return 12;
    case Frequency::TwiceMonthly: return 0;  // steps by days, see below
    case Frequency::Monthly: break;
    }
    return 1;
}

// Twice-monthly payments fall 15 days apart, as the servicing side steps their due dates;
// the other frequencies step whole months, keeping the day clamped to the month's end.
constexpr int TwiceMonthlyDays = 15;

base::Date stepForward(base::Date d, Frequency f) {
    if (f == Frequency::TwiceMonthly) return d.addDays(TwiceMonthlyDays);
    return d.addMonths(monthsPerPeriod(f));
}

int halfMonthsOf(Frequency f) { return f == Frequency::TwiceMonthly ? 1 : 2 * monthsPerPeriod(f); }

// Interest rate of each payment period in turn, fed to `visit` (1-based period number, rate),
// by the period rule the schedule rows and the breakdown charge (platform/PeriodInterest.h).
// Every period runs from the previous payment date to its own, the first from the funding.
template <class Visit>
void eachPeriodRate(const LoanSeries& loan, Visit visit) {
    PeriodRule rule;
    rule.rule = loan.schedule == Schedule::Semiannual360 ? InterestRule::SemiAnnual360 : InterestRule::ExactDays;
    rule.rate = std::llround(static_cast<long double>(loan.annualRate) * 100000);
    rule.halfMonths = halfMonthsOf(loan.frequency);
    const FirstPeriod first{loan.funded, loan.firstPayment};
    visit(1, PeriodRateOf(rule, loan.funded, loan.firstPayment, &first));
    base::Date due = loan.firstPayment;
    for (int k = 2; k <= loan.count; ++k) {
        const base::Date next = stepForward(due, loan.frequency);
        visit(k, PeriodRateOf(rule, due, next));
        due = next;
    }
}

} // namespace

Frequency frequencyOfWord(std::string_view word) {
    if (word == "Quarterly") return Frequency::Quarterly;
    if (word == "Semi Annual") return Frequency::SemiAnnual;
    if (word == "Annual") return Frequency::Annual;
    if (word == "Bi Monthly") return Frequency::TwiceMonthly;
    return Frequency::Monthly;
}

base::Date periodBefore(base::Date d, Frequency f) {
    if (f == Frequency::TwiceMonthly) return d.addDays(-TwiceMonthlyDays);
    return d.addMonths(-monthsPerPeriod(f));
}

long double solvePayment(const LoanSeries& loan) {
    if (loan.funded.isBlank() || loan.firstPayment.isBlank())
        throw SolveError("The funding date and the first payment date are both needed.");
    if (loan.count < 1) throw SolveError("There must be at least one payment.");
    if (loan.firstPayment < loan.funded) throw SolveError("The first payment date is before the funding date.");

    // Balance after n payments of P: A * F - P * G, with F the product of the period factors
    // and G the sum of the factors' products after each payment. Dividing through by F keeps the
    // numbers small: P = A / (sum over k of the discount to payment k).
    long double discount = 1, sum = 0;
    bool solvable = true;
    try {
        eachPeriodRate(loan, [&](int, long double r) {
            long double factor = 1 + r;
            if (!(factor > 0)) solvable = false;
            discount /= factor;
            sum += discount;
        });
    } catch (const base::ValueError&) {
        throw SolveError("The payment dates run past the last date the calendar holds.");
    }
    if (!solvable || !std::isfinite(sum) || !(sum > 0)) throw SolveError("The payment cannot be solved for these terms.");
    return loan.amount.real() / sum;
}

base::Currency solvePaymentAmount(const LoanSeries& loan) {
    long double p = solvePayment(loan);
    try {
        return base::Currency::fromReal(p);
    } catch (const base::ValueError&) {
        throw SolveError("The payment is too large to be held.");
    }
}

} // namespace amort
