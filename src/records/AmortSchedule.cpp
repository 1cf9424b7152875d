#include "records/AmortSchedule.h"
#include "base/Rounding.h"
#include "core/Vem32.h"
#include "base/Trim.h"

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

// One period back or forward from a payment date. A twice-monthly period is 15 days, as the
// amortization engine and the servicing side step it; the others whole months, the day
// clamped to the month's end.
Date stepBack(Date d, const std::string& freq, int months) {
    return freq == "Bi Monthly" ? d.addDays(-15) : d.addMonths(-months);
}
Date stepForward(Date d, const std::string& freq, int months) {
    return freq == "Bi Monthly" ? d.addDays(15) : d.addMonths(months);
}

} // namespace

int ScheduleRowCount(int months, const std::string& frequency) {
    const Currency m = vem32::MonthsPerPeriod(base::trimRight(frequency));
    if (months <= 0 || m <= Currency()) return 0;
    return static_cast<int>((Currency::fromInt(months) / m).raw() / Currency::Scale);
}

amort::PeriodRule PeriodRuleOf(const std::string& typeLoan, const std::string& frequency, double rate, bool canadian) {
    using amort::InterestRule;
    const std::string type = base::trimRight(typeLoan);
    amort::PeriodRule r;
    r.rate = base::RateThousandths(rate);
    r.halfMonths = static_cast<int>(vem32::MonthsPerPeriod(base::trimRight(frequency)).raw() * 2 / Currency::Scale);
    r.plus365 = isOneOf(type, {"5", "6"});
    if (type == "U") r.rule = InterestRule::SemiAnnual360;
    else if (type == "W") r.rule = InterestRule::ExactDays;
    else if (isOneOf(type, {"D", "E"})) r.rule = InterestRule::PerDiemActual;
    else if (type == "T") r.rule = InterestRule::Days30360;
    else if (type == "Y") r.rule = InterestRule::Actual365;
    else if (type == "X") r.rule = InterestRule::Actual360;
    else if (canadian && type == "A") r.rule = InterestRule::Canadian;
    return r;
}

std::vector<ScheduleRow> LevelScheduleRows(const ScheduleTerms& t) {
    std::vector<ScheduleRow> rows;
    const std::string freq = base::trimRight(t.PER_PERIOD);
    const Currency m = vem32::MonthsPerPeriod(freq);
    if (m <= Currency() || t.rows <= 0) return rows;
    const int wholeMonths = static_cast<int>(m.raw() / Currency::Scale);
    amort::PeriodRule rule = PeriodRuleOf(t.TYPE_LOAN, freq, t.RATE, t.canadian);
    // Rows without dates cannot count days: until the loan has its first payment date they
    // charge the periodic rate.
    if (t.start.isBlank() && rule.rule != amort::InterestRule::Canadian) rule.rule = amort::InterestRule::Periodic;
    const amort::FirstPeriod first{t.DATE_FUND, t.DATE_PMT_1};
    // The loan's own first period runs from the funding; a schedule that starts later, or a loan
    // without a funding date, counts a row from one period before its date.
    const bool fromFunding = !t.DATE_FUND.isBlank() && t.start == t.DATE_PMT_1 && !(t.DATE_PMT_1 < t.DATE_FUND);

    Currency balance = t.amount;
    Date date = t.start;
    Date from = fromFunding || t.start.isBlank() ? t.DATE_FUND : stepBack(t.start, freq, wholeMonths);
    for (int n = 1; n <= t.rows && balance > Currency(); ++n) {
        const Currency paid = n == t.rows && t.finalPayment ? *t.finalPayment : t.payment;
        const bool loanFirst = n == 1 && fromFunding;
        const Currency interest = amort::PeriodInterest(rule, balance, from, date, loanFirst ? &first : nullptr);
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
        from = date;
        if (!date.isBlank()) date = stepForward(date, freq, wholeMonths);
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
