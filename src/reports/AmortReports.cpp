/*
 * Computes payments, investor shares, schedule rows, status projections and coupon dates from
 * plain values, without reading or writing tables. ProjectionLoanOf and CouponSeriesOf pick the
 * needed fields out of a loan row for ProjectionRows and CouponDueDates. Schedule rows and the
 * whole loan's payment are delegated to the records functions after their inputs are prepared
 * here. Both date loops step a due date forward and stop at the balloon day, which itself still
 * counts.
 */
#include "reports/AmortReports.h"

#include "base/Trim.h"
#include "core/LoanRow.h"
#include "base/Rounding.h"
#include "reports/Statements.h"
#include "base/Error.h"
#include "core/Vem32.h"
#include "base/Trim.h"

#include <algorithm>
#include <cmath>

namespace reports {
namespace {

using base::Currency;
using base::Date;

Date firstOfMonth(Date d) { return Date::fromYmd(d.year(), d.month(), 1); }

} // namespace

WholeLoanPaymentResult WholeLoanPayment(const records::LoanTerms& loan, bool canadianFeatures) {
    WholeLoanPaymentResult out;
    const std::string type = base::trimRight(loan.TYPE_LOAN);
    // Returns before the derivation runs, so the payment stays at its default and the dates
    // message is the only one.
    if ((type == "U" || type == "W") && (loan.DATE_FUND.isBlank() || loan.DATE_PMT_1.isBlank())) {
        out.messages.push_back({records::LoanMessage::Kind::Information, records::MsgDatesNeeded});
        return out;
    }
    records::LoanPaymentOptions options;
    options.readOnlyUser = false;
    options.canadianFeatures = canadianFeatures;
    const records::LoanPaymentResult r = records::ComputeLoanPayment(loan, options);
    out.payment = r.PAYMENT ? *r.PAYMENT : loan.PAYMENT;
    // The straight-note message is dropped; the others keep their order.
    for (const records::LoanMessage& m : r.messages)
        if (m.text != records::MsgNoPaymentsStraightNote) out.messages.push_back(m);
    return out;
}

std::vector<Currency> InvestorPayments(Currency loanAmount, Currency payment, const std::vector<Currency>& invested) {
    std::vector<Currency> out;
    Currency others;
    for (std::size_t i = 0; i < invested.size(); ++i) {
        // The last investor absorbs the rounding, so the parts add up to the payment: 100.00 over
        // three equal shares gives 33.33, 33.33 and 33.34. A sole investor gets the whole payment
        // whatever the share.
        if (i + 1 == invested.size()) {
            const Currency rest = payment - others;
            out.push_back(rest < Currency() ? Currency() : rest);
            break;
        }
        Currency part;
        // With a zero loan amount the division is skipped, the earlier parts stay zero and the
        // last investor gets the whole payment.
        if (!loanAmount.isZero())
            part = base::Cents(invested[i].real() / loanAmount.real() * payment.real());
        out.push_back(part);
        others = others + part;
    }
    return out;
}

std::vector<records::ScheduleRow> AmortScheduleRows(const AmortScheduleInput& in) {
    const std::string freq = base::trimRight(in.loan.PER_PERIOD);
    // Checked first, so that no row count is worked out for a frequency without a period.
    if (vem32::MonthsPerPeriod(freq) <= Currency()) throw base::ValueError(MsgNoScheduleFrequency);
    records::ScheduleTerms s;
    s.TYPE_LOAN = base::trimRight(in.loan.TYPE_LOAN);
    s.PER_PERIOD = freq;
    s.RATE = in.loan.RATE;
    s.amount = in.amount;
    s.payment = base::Cents(in.payment);
    s.DATE_FUND = in.loan.DATE_FUND;
    s.DATE_PMT_1 = in.loan.DATE_PMT_1;
    s.start = in.start;
    s.rows = records::ScheduleRowCount(in.months, freq);
    // The row that pays off the balance is counted from the loan's own length, independent of how
    // many rows are asked for.
    s.lastRow = records::ScheduleRowCount(in.loan.BALLON_MOS > 0 ? in.loan.BALLON_MOS : in.loan.TERM, freq);
    s.canadian = in.canadianFeatures && in.loan.CA_DRE;
    return records::LevelScheduleRows(s);
}

ProjectionLoan ProjectionLoanOf(const core::LoanRow& loan)
{
    ProjectionLoan l;
    l.ACCOUNT = loan.ACCOUNT;
    l.NEXT_PMT = loan.NEXT_PMT;
    l.RATE = loan.RATE;
    l.REM_BAL = loan.REM_BAL;
    l.PAYMENT = loan.PAYMENT;
    l.BALLON_DAY = loan.BALLON_DAY;
    return l;
}

// The caller still has to set startMonth and either count or months; with both left at 0,
// CouponDueDates returns nothing.
CouponSeries CouponSeriesOf(const core::LoanRow& loan)
{
    CouponSeries s;
    s.firstPayment = loan.DATE_PMT_1;
    s.frequency = base::trim(loan.PER_PERIOD);  // blanks at both ends do not count
    s.balloonDay = loan.BALLON_DAY;
    return s;
}

std::vector<ProjectionRow> ProjectionRows(const ProjectionLoan& loan, int months, Date today) {
    std::vector<ProjectionRow> rows;
    if (loan.BALLON_DAY.isBlank()) return rows;
    // RATE is a yearly percentage, so 12 becomes 0.01 a month.
    const long double r = loan.RATE / 1200.0L;
    Date due = loan.NEXT_PMT.isBlank() ? today : loan.NEXT_PMT;
    Currency before = loan.REM_BAL;
    // The first interest to four decimals, the later ones to cents with halves to the even cent.
    Currency interest = Currency::fromReal(before.real() * r);
    // With a balance of 1000.00, 12 percent and a payment of 400.00, the principals are 390.00,
    // 393.90 and 216.10. The third is cut to the balance, which reaches zero and ends the loop.
    for (int k = 0; k < months && before > Currency() && !(due > loan.BALLON_DAY); ++k) {
        Currency principal = loan.PAYMENT - interest;
        if (principal > before) principal = before;
        ProjectionRow row;
        row.account = loan.ACCOUNT;
        row.due = due;
        row.interest = interest;
        row.principal = principal;
        row.balance = before - principal;
        rows.push_back(row);
        before = row.balance;
        // Works in whole cents and scales back to raw units: 2.161 becomes 2.16. The half-to-even
        // result relies on the default floating-point rounding mode.
        interest = Currency::fromRaw(static_cast<std::int64_t>(std::nearbyint(r * before.real() * 100)) *
                                     (Currency::Scale / 100));
        due = vem32::SameDayNextMonth(due);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].index = static_cast<int>(i);
    return rows;
}

std::vector<CouponDate> CouponDueDates(const CouponSeries& s) {
    std::vector<CouponDate> out;
    const std::string freq = base::trimRight(s.frequency);
    const Currency m = vem32::MonthsPerPeriod(freq);
    if (m <= Currency() || (s.count <= 0 && s.months <= 0)) return out;
    const bool halfMonth = freq == "Bi Monthly";
    // Twice a month counts as one month here, because a fraction would truncate to 0 and the
    // remainder taken below would divide by zero.
    const int periodMonths = halfMonth ? 1 : static_cast<int>(m.raw() / Currency::Scale);
    Date first;
    int steps = 0;
    // Must be called once per coupon, since it counts the steps. It captures first by reference,
    // and first is set before the loop. From the 31st of January in a common year, monthly dates
    // go to 28 February, then to 31 March with fromFirst and to 28 March without.
    auto next = [&](Date d) {
        ++steps;
        if (s.fromFirst)
            return halfMonth ? first.addDays(15 * steps) : first.addMonths(periodMonths * steps);
        return halfMonth ? d.addDays(15) : d.addMonths(periodMonths);
    };

    const Date monthStart = firstOfMonth(s.startMonth);
    Date due = s.startMonth;
    if (!s.firstPayment.isBlank()) {
        // The first month from the starting month on that is whole periods after DATE_PMT_1's.
        Date month = monthStart;
        const int fromFirst = (month.year() - s.firstPayment.year()) * 12 + month.month() - s.firstPayment.month();
        // The second remainder keeps the offset from 0 up when the start lies before the first
        // payment. For quarterly payments from January, a start in May is 4 months on, offset 1,
        // so the month moves by 2 to July.
        const int offset = ((fromFirst % periodMonths) + periodMonths) % periodMonths;
        if (offset != 0) month = month.addMonths(periodMonths - offset);
        const int day = std::min(s.firstPayment.day(), Date::daysInMonth(month.year(), month.month()));
        due = Date::fromYmd(month.year(), month.month(), day);
    }
    first = due;
    const Date end = s.months > 0 ? monthStart.addMonths(s.months) : Date();
    const bool hasEnd = !s.balloonDay.isBlank();
    while (true) {
        // A positive months value overrides count, and its end is exclusive.
        if (s.months > 0 ? !(due < end) : static_cast<int>(out.size()) >= s.count) break;
        if (hasEnd && due > s.balloonDay) break;
        CouponDate c;
        c.due = due;
        due = next(due);
        // Judged by the following date, so a series cut short by count or months marks no last
        // coupon unless the balloon day really falls before the next one.
        c.last = hasEnd && due > s.balloonDay;
        out.push_back(c);
    }
    return out;
}

std::string CouponStatus(const std::string& loanStat, Date nextPmt, int graceDays, Date asOfDay) {
    if (base::trimRight(loanStat) != "C") return StatementStatus(loanStat, true);
    // With 10 days of grace, a payment due on the 1st is still current on the 11th and late from
    // the 12th.
    if (!nextPmt.isBlank() && asOfDay - nextPmt.addDays(graceDays) >= 1) return "Late";
    return "Current";
}

} // namespace reports
