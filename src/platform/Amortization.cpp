#include "platform/Amortization.h"
#include "base/Error.h"

#include <cmath>

namespace amort {
namespace {

constexpr long double YearDays = 360;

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

int periodsPerYear(Frequency f) {
    switch (f) {
    case Frequency::Quarterly: return 4;
    case Frequency::SemiAnnual: return 2;
    case Frequency::Annual: return 1;
    case Frequency::TwiceMonthly: return 24;
    case Frequency::Monthly: break;
    }
    return 12;
}

// Twice-monthly payments fall 15 days apart, as the servicing side steps their due dates;
// the other frequencies step whole months, keeping the day clamped to the month's end.
constexpr int TwiceMonthlyDays = 15;

base::Date stepForward(base::Date d, Frequency f) {
    if (f == Frequency::TwiceMonthly) return d.addDays(TwiceMonthlyDays);
    return d.addMonths(monthsPerPeriod(f));
}

// Interest rate of each payment period in turn, fed to `visit` (1-based period number, rate).
template <class Visit>
void eachPeriodRate(const LoanSeries& loan, Visit visit) {
    const long double rate = loan.annualRate;
    const long double daily = rate / YearDays;
    const base::Date first = loan.firstPayment;
    if (loan.schedule == Schedule::Semiannual360) {
        const long double periodic = rate / periodsPerYear(loan.frequency);
        // The first period starts one period before the first payment; days before that start
        // carry simple interest. A first payment sooner than one period after the funding
        // charges only the days actually elapsed.
        const int odd = periodBefore(first, loan.frequency) - loan.funded;
        long double firstRate = odd >= 0 ? periodic + daily * odd : daily * (first - loan.funded);
        visit(1, firstRate);
        for (int k = 2; k <= loan.count; ++k) visit(k, periodic);
        return;
    }
    // Exact days: the first period runs from the funding to the first payment, every later one
    // from the same date one period before the payment to the payment.
    visit(1, daily * (first - loan.funded));
    base::Date due = first;
    for (int k = 2; k <= loan.count; ++k) {
        due = stepForward(due, loan.frequency);
        visit(k, daily * (due - periodBefore(due, loan.frequency)));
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
