#pragma once
// The rate rules a payment's interest and a payoff's interest share. The period rate reads any
// loan record with the LOAN fields TYPE_LOAN, PER_PERIOD, RATE, DEFRATE, STEPDATE and STEPRATE
// (the breakdown's and the status step's both have them).
#include "base/Currency.h"
#include "base/Date.h"
#include "base/Rounding.h"
#include "core/Vem32.h"
#include "platform/PeriodInterest.h"
#include "records/AmortSchedule.h"

#include <optional>

namespace servicing {

// The step of a step-rate loan in force on a due date: the latest of steps 4, 3, 2, 1 whose
// date is set and not after it (0-based), or none.
template <class Loan>
std::optional<int> StepInForce(const Loan& loan, base::Date dueDate)
{
    for (int k = 3; k >= 0; --k)
        if (!loan.STEPDATE[k].isBlank() && loan.STEPDATE[k] <= dueDate)
            return k;
    return std::nullopt;
}

// The interest rate of one payment period, as a fraction: RATE (DEFRATE when the default rate
// is used) over 1200, times the months of the period; the rate of a step in force over 1200
// whatever the period; types "5" and "6" raised by 365/360.
template <class Loan>
long double PeriodRate(const Loan& loan, bool useDefaultRate, std::optional<int> step)
{
    const long double months = vem32::MonthsPerPeriod(loan.PER_PERIOD).real();
    long double i = static_cast<long double>(useDefaultRate ? loan.DEFRATE : loan.RATE) / 1200 * months;
    if (step)
        i = static_cast<long double>(loan.STEPRATE[*step]) / 1200;
    if (loan.TYPE_LOAN == "5" || loan.TYPE_LOAN == "6")
        i = i * 365 / 360;
    return i;
}

// The rules that count the days between receipts ("T", "Y", "X").
inline bool ReceiptsRule(const amort::PeriodRule& rule)
{
    using amort::InterestRule;
    return rule.rule == InterestRule::Days30360 || rule.rule == InterestRule::Actual365 ||
           rule.rule == InterestRule::Actual360;
}

// A day's interest on a balance at an annual rate in percent: a 365-day year or a 360-day
// year, kept to four decimals (decided on the exact figure: 99,853.35 at 12 % is 33.2844).
inline base::Currency PerDiem(base::Currency balance, double annualRate, bool year365)
{
    return base::FourOf(static_cast<base::Int128>(balance.raw()) * base::RateThousandths(annualRate),
                        static_cast<base::Int128>(year365 ? 36500 : 36000) * 1000);
}

// The period rule a payment's interest follows (the schedule rows follow the same): the rule of
// the loan's type at RATE; the default rate in its place when used, and a step in force at its
// rate by the month whatever the period. "W" keeps RATE, and the days-between-receipts types
// take the default rate without the step's.
template <class Loan>
amort::PeriodRule LoanPeriodRule(const Loan& loan, bool useDefaultRate, std::optional<int> step, bool canadian)
{
    using amort::InterestRule;
    amort::PeriodRule rule = records::PeriodRuleOf(loan.TYPE_LOAN, loan.PER_PERIOD, loan.RATE, canadian);
    if (rule.rule == InterestRule::ExactDays || rule.rule == InterestRule::Canadian)
        return rule;
    if (ReceiptsRule(rule)) {
        if (useDefaultRate)
            rule.rate = base::RateThousandths(loan.DEFRATE);
        return rule;
    }
    if (step) {
        rule.rate = base::RateThousandths(loan.STEPRATE[*step]);
        rule.halfMonths = 2;
    } else if (useDefaultRate) {
        rule.rate = base::RateThousandths(loan.DEFRATE);
    }
    return rule;
}

// Whether a loan's default rate applies after a number of days unpaid: it has one, and more
// days than DEFRDAYS have gone by.
inline bool DefaultRateApplies(double defaultRate, int defaultDays, int daysUnpaid)
{
    return defaultRate != 0 && daysUnpaid > defaultDays;
}

} // namespace servicing
