#include "records/LoanFigures.h"

#include "base/Format.h"
#include "records/NewAccount.h"
#include "core/Vem32.h"
#include "base/Trim.h"

#include <cmath>

namespace records {

OddDaysCount CountOddDays(std::string_view typeLoan, std::string_view pipeStat, std::string_view frequency,
                          base::Date dateFund, base::Date datePmt1, bool button)
{
    OddDaysCount r;
    const std::string type = base::trim(typeLoan);
    if (type == "U" || type == "V" || type == "W") {
        r.engineType = true;
        return r;
    }
    const std::string freq = base::trim(frequency);
    if (base::trim(pipeStat) == "D") {
        r.days = datePmt1 - dateFund;
    } else if (freq == "Bi Monthly") {
        r.days = datePmt1.addDays(-15) - dateFund;
    } else if (freq == "Annual" && !button) {
        r.days = 0;
    } else {
        const int months = static_cast<int>(vem32::MonthsPerPeriod(freq).raw() / base::Currency::Scale);
        r.days = datePmt1.addMonths(-months) - dateFund;
    }
    return r;
}

base::Currency OddDaysInterest(int days, base::Currency perDiem)
{
    return perDiem * static_cast<std::int64_t>(days);
}

std::optional<base::Currency> PointsAmount(double points, bool onNoteAmount, base::Currency notePur,
                                           base::Currency loanAmt)
{
    if (points == 0)
        return std::nullopt;
    const base::Currency base = onNoteAmount ? notePur : loanAmt;
    return base::Currency::fromReal(base.real() * static_cast<long double>(points) / 100);
}

std::optional<base::Currency> ReserveAmount(double months, base::Currency monthly)
{
    if (months == 0)
        return std::nullopt;
    return base::Currency::fromReal(static_cast<long double>(months) * monthly.real());
}

Ratios BorrowerRatios(base::Currency payment, base::Currency totalIncome, base::Currency totalExpenses)
{
    Ratios r;
    if (totalIncome <= base::Currency())
        return r;
    const long double first = payment.real() / totalIncome.real() * 100;
    if (first >= 1000)
        return r;
    r.first = base::formatFloat("###0", first) + " %";
    r.second = base::formatFloat("###0", totalExpenses.real() / totalIncome.real() * 100) + " %";
    return r;
}

std::optional<int> LoanToValue(base::Currency loanAmt, base::Currency seniorLiens, base::Currency value)
{
    if (value.isZero() || loanAmt.isZero())
        return std::nullopt;
    const long double ltv = std::nearbyint((loanAmt + seniorLiens).real() / value.real() * 100);
    if (ltv >= 999)
        return std::nullopt;
    return static_cast<int>(ltv);
}

std::string LoanToValueText(int ltv)
{
    return std::to_string(ltv) + " %";
}

std::optional<std::string> PaymentWithImpound(base::Currency impound, base::Currency payment, base::Currency fee)
{
    if (impound.isZero())
        return std::nullopt;
    return base::formatCurrency("$####,##0.00", impound + payment + fee);
}

double NoteYield(base::Currency loanAmt, double rate, base::Currency notePur)
{
    if (notePur.isZero())
        return 0;
    return static_cast<double>(loanAmt.real() * static_cast<long double>(rate) / notePur.real());
}

base::Date StraightNoteDue(base::Date dateFund, int termMonths)
{
    return dateFund.addMonths(termMonths);
}

} // namespace records
