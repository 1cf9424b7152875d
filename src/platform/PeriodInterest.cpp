#include "platform/PeriodInterest.h"

#include "base/DayCount.h"
#include "base/Rounding.h"

#include <cmath>

namespace amort {
namespace {

using base::Currency;
using base::Date;
using base::Int128;

// RATE is held in thousandths of a percent: the rate as a fraction is rate / 100000.
constexpr Int128 kRateDen = 100000;

Date oneBefore(Date d, int halfMonths) { return halfMonths == 1 ? d.addDays(-15) : d.addMonths(-halfMonths / 2); }

// A day's interest at the annual rate on a year of `yearDays`, kept to four decimals.
Currency perDiem(Currency balance, std::int64_t rate, int yearDays)
{
    return base::FourOf(static_cast<Int128>(balance.raw()) * rate, kRateDen * yearDays);
}

// The first period of a "U" loan: the periodic rate plus the odd days at the rate over 360, as
// S RATE (360 h + 24 d) / (100000 x 24 x 360) with h the half months; or, when the first payment
// comes sooner than a period after the funding, only the days from the funding to it.
struct Fraction {
    Int128 num, den;
};

Fraction periodFraction(const PeriodRule& r, Date from, Date to, const FirstPeriod* first)
{
    const Int128 k365 = r.plus365 ? 365 : 1, d365 = r.plus365 ? 360 : 1;
    switch (r.rule) {
    case InterestRule::SemiAnnual360:
        if (first) {
            const int odd = OddDays(r, *first);
            if (odd < 0)
                return {static_cast<Int128>(r.rate) * (first->firstPayment - first->funded), kRateDen * 360};
            return {static_cast<Int128>(r.rate) * (static_cast<Int128>(r.halfMonths) * 360 + 24 * odd) * k365,
                    kRateDen * 24 * 360 * d365};
        }
        break;
    case InterestRule::ExactDays:
    case InterestRule::Actual360:
    case InterestRule::PerDiemActual:
        return {static_cast<Int128>(r.rate) * (to - from), kRateDen * 360};
    case InterestRule::Actual365:
        return {static_cast<Int128>(r.rate) * (to - from), kRateDen * 365};
    case InterestRule::Days30360:
        return {static_cast<Int128>(r.rate) * (from <= to ? base::Days360(from, to) : -base::Days360(from, to)),
                kRateDen * 360};
    default:
        break;
    }
    return {static_cast<Int128>(r.rate) * r.halfMonths * k365, kRateDen * 24 * d365};
}

long double canadianRate(const PeriodRule& r)
{
    const long double a = static_cast<long double>(r.rate) / 1000;
    if (r.halfMonths == 1)
        return (std::pow(1 + a / 200, 1.0L / 6) - 1) / 2;
    return std::pow(1 + a / 200, r.halfMonths / 12.0L) - 1;
}

} // namespace

int OddDays(const PeriodRule& rule, const FirstPeriod& first)
{
    if (first.funded.isBlank() || first.firstPayment.isBlank())
        return 0;
    return oneBefore(first.firstPayment, rule.halfMonths) - first.funded;
}

Currency PeriodInterest(const PeriodRule& r, Currency balance, Date from, Date to, const FirstPeriod* first)
{
    const Int128 s = balance.raw();
    switch (r.rule) {
    case InterestRule::Periodic:
    case InterestRule::SemiAnnual360: {
        const Fraction f = periodFraction(r, from, to, first);
        return base::CentsOf(s * f.num, f.den);
    }
    case InterestRule::ExactDays:
    case InterestRule::Actual360:
    case InterestRule::Actual365: {
        const int days = to - from;
        const int year = r.rule == InterestRule::Actual365 ? 365 : 360;
        return days > 0 ? base::Cents(perDiem(balance, r.rate, year) * days) : Currency();
    }
    case InterestRule::Days30360: {
        const int days = from <= to ? base::Days360(from, to) : 0;
        return days > 0 ? base::Cents(perDiem(balance, r.rate, 360) * days) : Currency();
    }
    case InterestRule::PerDiemActual: {
        if (r.halfMonths <= 0)
            return {};  // a frequency without periods has no period interest to spread
        // The period's interest held to four decimals, a day of it at 30 days a month, times the
        // actual days: 12 / (360 x months) = 24 / (360 h).
        const Int128 k365 = r.plus365 ? 365 : 1, d365 = r.plus365 ? 360 : 1;
        const Currency period = base::FourOf(s * r.rate * r.halfMonths * k365, kRateDen * 24 * d365);
        const Currency day = base::FourOf(static_cast<Int128>(period.raw()) * 24, static_cast<Int128>(360) * r.halfMonths);
        return base::Cents(day * (to - from));
    }
    case InterestRule::Canadian:
        return base::Cents(canadianRate(r) * balance.real());
    }
    return {};
}

long double PeriodRateOf(const PeriodRule& r, Date from, Date to, const FirstPeriod* first)
{
    if (r.rule == InterestRule::Canadian)
        return canadianRate(r);
    const Fraction f = periodFraction(r, from, to, first);
    return static_cast<long double>(f.num) / static_cast<long double>(f.den);
}

} // namespace amort
