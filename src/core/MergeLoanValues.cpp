#include "core/MergeLoanValues.h"

#include "core/Vem32.h"

#include <cstdio>
#include <string>

namespace core {

long double MonthsAsYears(int months)
{
    return vem32::RoundDecimals(static_cast<double>(months) / 12.0, 1);
}

std::optional<long double> MonthsToBalloon(base::Date closing, base::Date balloon)
{
    if (closing.isBlank() || balloon.isBlank())
        return std::nullopt;
    return vem32::RoundDecimals(static_cast<double>(balloon - closing) / 30.416, 0);
}

std::optional<long double> PenaltyYears(base::Date funded, base::Date expires)
{
    if (funded.isBlank() || expires.isBlank())
        return std::nullopt;
    return vem32::RoundDecimals(static_cast<double>(expires - funded) / 365.0, 1);
}

long double PenaltyAmount(int months, long double ratePercent, long double percentOfLoan, base::Currency loanAmount)
{
    return months * ratePercent / 1200 * (percentOfLoan * loanAmount.real() / 100);
}

long double PerDiemInterest(long double ratePercent, base::Currency baseAmount, bool basis365)
{
    return ratePercent * baseAmount.real() / (basis365 ? 36500 : 36000);
}

LoanProceeds ComputeLoanProceeds(base::Currency baseAmount, base::Currency totalFees, base::Currency payoffs,
                                 base::Currency creditLife, base::Currency otherObligations, base::Currency aprFees)
{
    LoanProceeds p;
    p.netProceeds = baseAmount - totalFees - payoffs - creditLife - otherObligations;
    p.totalDeductions = totalFees + payoffs + creditLife + otherObligations;
    p.amountFinanced = baseAmount - aprFees;
    return p;
}

NoteSaleFigures ComputeNoteSale(base::Currency salePrice, base::Currency baseAmount, long double ratePercent)
{
    NoteSaleFigures f;
    if (!baseAmount.isZero()) {
        f.ratio = salePrice.real() / baseAmount.real();
        f.premiumPercent = (f.ratio - 1) * 100;
    }
    if (f.ratio != 0)
        f.yield = ratePercent / f.ratio;
    return f;
}

long double BalloonLessPrincipalMonths(int balloonMonths, long double principalMonths)
{
    return balloonMonths - vem32::RoundDecimals(static_cast<double>(principalMonths), 0);
}

bool YearAfter1900(base::Date date)
{
    if (date.isBlank())
        return false;
    char year[16];
    std::snprintf(year, sizeof year, "%04d", date.year());
    return std::string(year) > "1900";
}

} // namespace core
