#pragma once
// The interest of one payment period: the one rule that the amortization engine, the schedule
// rows, the payment breakdown and the payoff all follow, so that a loan's figures agree in
// every place that computes them. docs/amortization.md gives each rule.
#include "base/Currency.h"
#include "base/Date.h"

#include <cstdint>

namespace amort {

enum class InterestRule {
    Periodic,       // balance x RATE / (100 q); raised by 365/360 when plus365
    SemiAnnual360,  // "U": periodic; the first period adds its odd days (or counts only its days)
    ExactDays,      // "W": per diem RATE x balance / 36000, four decimals, times the actual days
    PerDiemActual,  // "D", "E": per diem of the periodic interest (30 a month), times the actual days
    Days30360,      // "T": per diem on 360 days, times the 30/360 days
    Actual365,      // "Y": per diem on 365 days, times the actual days
    Actual360,      // "X": per diem on 360 days, times the actual days
    Canadian,       // a rate compounding semi-annually, at its equivalent for the period
};

struct PeriodRule {
    InterestRule rule = InterestRule::Periodic;
    std::int64_t rate = 0;  // annual, in thousandths of a percent (base::RateThousandths)
    int halfMonths = 2;     // the period in half months: 1 twice monthly, 2 monthly, 6 quarterly ...
    bool plus365 = false;   // "5", "6": the periodic rate raised by 365/360
};

// The loan's own first period, where "U" counts its odd days: the funding and the first payment.
struct FirstPeriod {
    base::Date funded;
    base::Date firstPayment;
};

// The interest of the period from `from` to `to` (the previous due date, or the funding, to the
// due date; for the between-receipts rules the receipts) on `balance`, in cents. `first` is given
// for the loan's first period only. A between-receipts period of no days earns nothing.
base::Currency PeriodInterest(const PeriodRule& rule, base::Currency balance, base::Date from, base::Date to,
                              const FirstPeriod* first = nullptr);

// The same period's rate, unrounded, for the amortization engine (Periodic, SemiAnnual360 and
// ExactDays): the interest of the period is the balance times it, before any rounding.
long double PeriodRateOf(const PeriodRule& rule, base::Date from, base::Date to, const FirstPeriod* first = nullptr);

// The odd days of a "U" loan's first period: the days from the funding to one period before the
// first payment (negative when the first payment comes sooner than one period after it).
int OddDays(const PeriodRule& rule, const FirstPeriod& first);

} // namespace amort
