#include "records/AmortSchedule.h"
#include "core/Vem32.h"

#include <cmath>

namespace records {
namespace {

using base::Currency;
using base::Date;

bool isOneOf(const std::string& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == c) return true;
    return false;
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// One period back or forward from a payment date. A twice-monthly period is 15 days, as the
// amortization engine and the servicing side step it; the others whole months, the day
// clamped to the month's end.
Date stepBack(Date d, const std::string& freq, int months) {
    return freq == "Bi Monthly" ? d.addDays(-15) : d.addMonths(-months);
}
Date stepForward(Date d, const std::string& freq, int months) {
    return freq == "Bi Monthly" ? d.addDays(15) : d.addMonths(months);
}

using Int128 = __int128;

// num / den rounded half to even, as the currency type rounds its products and quotients.
std::int64_t roundHalfEven(Int128 num, Int128 den) {
    if (den < 0) { num = -num; den = -den; }
    const bool negative = num < 0;
    if (negative) num = -num;
    Int128 q = num / den;
    const Int128 twice = (num % den) * 2;
    if (twice > den || (twice == den && (q % 2) != 0)) ++q;
    return static_cast<std::int64_t>(negative ? -q : q);
}

// The interest figures of a row, worked exactly from the balance in 1/10000 and RATE in
// thousandths of a percent, then held in the currency type: a binary floating type would
// round some exact halves of the last decimal the wrong way.
Currency interestOf(Currency balance, std::int64_t rateUnits, Int128 factorNum, Int128 factorDen) {
    return Currency::fromRaw(roundHalfEven(static_cast<Int128>(balance.raw()) * rateUnits * factorNum,
                                           static_cast<Int128>(1000) * factorDen));
}

// The periodic rate of a semi-annually compounding loan, as the level payment solved with it:
// the monthly equivalent, half of it twice a month, compounded over a longer period's months.
long double canadianPeriodRate(double rate, const std::string& freq, Currency months) {
    const long double monthly = std::pow(1 + rate / 200.0L, 1.0L / 6) - 1;
    if (freq == "Bi Monthly") return monthly / 2;
    return std::pow(1 + rate / 200.0L, months.real() / 6) - 1;
}

} // namespace

int ScheduleRowCount(int months, const std::string& frequency) {
    const Currency m = vem32::MonthsPerPeriod(trimRight(frequency));
    if (months <= 0 || m <= Currency()) return 0;
    return static_cast<int>((Currency::fromInt(months) / m).raw() / Currency::Scale);
}

std::vector<ScheduleRow> LevelScheduleRows(const ScheduleTerms& t) {
    std::vector<ScheduleRow> rows;
    const std::string type = trimRight(t.TYPE_LOAN);
    const std::string freq = trimRight(t.PER_PERIOD);
    const Currency q = vem32::PeriodsPerYear(freq);
    const Currency m = vem32::MonthsPerPeriod(freq);
    if (q <= Currency() || m <= Currency() || t.rows <= 0) return rows;
    const int wholeMonths = static_cast<int>(m.raw() / Currency::Scale);
    const std::int64_t perYear = q.raw() / Currency::Scale;
    const std::int64_t rate = std::llround(static_cast<long double>(t.RATE) * 1000);
    // E = RATE / (100 q), raised by 365/360 for "5" and "6".
    const bool plus365 = isOneOf(type, {"5", "6"});
    const Int128 eNum = plus365 ? 365 : 1;
    const Int128 eDen = static_cast<Int128>(100) * perYear * (plus365 ? 360 : 1);
    const bool countsDays = isOneOf(type, {"U", "V", "W"});

    Currency balance = t.amount;
    Date date = t.start;
    for (int n = 1; n <= t.rows && balance > Currency(); ++n) {
        const Currency paid = n == t.rows && t.finalPayment ? *t.finalPayment : t.payment;
        Currency interest;
        if (t.canadian && !countsDays) {
            interest = Currency::fromReal(vem32::RoundDecimals(
                static_cast<double>(canadianPeriodRate(t.RATE, freq, m) * balance.real()), 2));
        } else if (!countsDays) {
            interest = interestOf(balance, rate, eNum, eDen);
        } else {
            // The first row also carries the days from the funding to one period before the
            // first payment.
            int odd = 0;
            if (n == 1) odd = stepBack(t.DATE_PMT_1, freq, wholeMonths) - t.DATE_FUND;
            if (type == "U") {
                // E S plus the odd days' RATE S d / 36000: S RATE (360 + d q) / (36000 q).
                if (odd >= 0) interest = interestOf(balance, rate, 360 + static_cast<Int128>(odd) * perYear, static_cast<Int128>(36000) * perYear);
                else interest = interestOf(balance, rate, t.DATE_PMT_1 - t.DATE_FUND, 36000);
            } else {
                const int days = odd + (date - stepBack(date, freq, wholeMonths));
                const Currency daily = interestOf(balance, rate, 1, 36000);
                interest = daily * days;
            }
        }
        interest = vem32::RoundDecimals(interest, 2);
        ScheduleRow row;
        row.number = n;
        row.date = date;
        row.payment = paid;
        row.interest = interest;
        row.principal = paid - interest;
        row.balance = balance - row.principal;
        if (n == t.lastRow || row.balance < Currency()) {
            // The payment that clears the loan.
            row.payment = balance + interest;
            row.principal = balance;
            row.balance = Currency();
        }
        rows.push_back(row);
        balance = row.balance;
        date = stepForward(date, freq, wholeMonths);
    }
    return rows;
}

Currency ClearingPayment(const ScheduleRow& last) {
    // The row takes (payment - interest) to cents, halves away from zero; a payment whose
    // cents round a half-cent interest down leaves that rounding at exactly the balance.
    const Currency before = last.balance + last.principal;
    const Currency owed = before + last.interest;
    const std::int64_t units = Currency::Scale / 100;
    std::int64_t raw = owed.raw();
    std::int64_t whole = raw / units, rest = raw % units;
    if (rest < 0) { rest += units; --whole; }
    if (rest * 2 > units) ++whole;  // a half rounds down
    return Currency::fromRaw(whole * units);
}

} // namespace records
