/*
 * Works out the servicing fee that one investor's share yields for one payment. ServicingFeePeriod
 * comes first: its dates bound the day count in InvestorDaysInPeriod, and its days and basis go
 * into ShareServicingFee together with that count. Nothing is kept between calls here, so a caller
 * handles several shares by repeating the last two steps for each against the same period.
 */
#include "servicing/ServicingFee.h"
#include "core/ServRow.h"
#include "base/Rounding.h"

#include "core/Vem32.h"
#include "records/Distribution.h"

#include <algorithm>
#include <cmath>

namespace servicing {

FeePayment FeePaymentOf(const core::ServRow& row)
{
    FeePayment p;
    p.INT_PAID_2 = row.INT_PAID_2;
    p.DATE_REC = row.DATE_REC;
    p.PMT_NUM = row.PMT_NUM;
    p.PMT_NUM_2 = row.PMT_NUM_2;
    p.INTEREST = row.INTEREST;
    p.INT_OWED = row.INT_OWED;
    p.OLD_BAL = row.OLD_BAL;
    return p;
}

namespace {

// The match is exact, so a code with a trailing blank, such as "T ", would match nothing and fall
// to the default rules.
bool OneOf(const std::string& s, std::initializer_list<const char*> values)
{
    for (const char* v : values)
        if (s == v)
            return true;
    return false;
}

using base::Cents;

} // namespace

bool ActualDayType(const std::string& t)
{
    return OneOf(t, {"H", "5", "6", "E", "W", "T", "Y", "X"});
}

FeePeriod ServicingFeePeriod(const FeeLoan& loan, const FeePayment& payment, base::Date previousReceiptDate)
{
    FeePeriod p;
    const std::string& type = loan.TYPE_LOAN;
    // This status outranks the loan type. Payment 0 runs from funding up to INT_PAID_2, later
    // payments run forward a month from it, while the last branch below counts backward from it.
    if (loan.PIPESTAT == "D") {
        if (payment.PMT_NUM == 0) {
            p.start = loan.DATE_FUND;
            p.end = payment.INT_PAID_2;
        } else {
            p.start = payment.INT_PAID_2;
            p.end = vem32::SameDayNextMonth(payment.INT_PAID_2);
        }
    } else if (OneOf(type, {"T", "Y", "X"})) {
        p.start = previousReceiptDate;
        p.end = payment.DATE_REC;
    } else {
        p.end = payment.INT_PAID_2;
        if (loan.PER_PERIOD == "Bi Monthly") {
            // Twice a month: a whole number of months would make the period empty.
            p.start = p.end.isBlank() ? p.end : p.end.addDays(-15);
        } else {
            // The cast drops any fraction of a month. With 0 months start equals end and the
            // period is empty.
            const int months = static_cast<int>(vem32::MonthsPerPeriod(loan.PER_PERIOD).real());
            p.start = p.end.isBlank() ? p.end : p.end.addMonths(-months);
        }
    }
    if (ActualDayType(type)) {
        p.days = vem32::DayCount(false, p.start, p.end);
        p.basis = type == "X" ? 36000 : 36500;
    } else {
        p.days = vem32::DayCount(true, p.start, p.end);
        p.basis = 36000;
    }
    // Half a month, however long the month.
    if (loan.PER_PERIOD == "Bi Monthly")
        p.days = std::min(p.days, 15);
    return p;
}

int InvestorDaysInPeriod(const FeeShare& share, const FeeLoan& loan, int pmtNum, char paymentStatus,
                         base::Date start, base::Date end, const FeeOptions& options)
{
    // A blank date sorts first, as its empty yyyymmdd text does.
    int days;
    // A blank DATE_OUT means the share is still held. A share that left before the period earns
    // nothing; one that left during it counts from the later of its entry and the period's start.
    if (!share.DATE_OUT.isBlank() && share.DATE_OUT < end) {
        if (share.DATE_OUT < start)
            days = 0;
        else
            days = vem32::DayCount(true, share.DATE_OUT, std::max(share.DATE_IN, start));
    } else if (share.DATE_IN > end) {
        days = 0;
    } else {
        // These counts begin at DATE_IN, not at the period's start, so an old share can far exceed
        // the period here. ShareServicingFee cuts the result to the period's days.
        const std::string& t = loan.TYPE_LOAN;
        if (options.days365OnInitialPayment && pmtNum == 0)
            days = vem32::DayCount(false, end, share.DATE_IN);
        else if (!OneOf(t, {"H", "Y", "X", "5", "6"}))
            days = vem32::DayCount(true, end, share.DATE_IN);
        else
            days = vem32::DayCount(false, end, share.DATE_IN);
        if (loan.INCR_LOAN && paymentStatus == 'Y' && !(share.DATE_IN > loan.INT_PAID_2))
            days = vem32::DayCount(true, end, loan.INT_PAID_2);
    }
    days = std::max(days, 0);
    // Three months cap at 90 days. Types counting actual days get no cap here.
    if (!ActualDayType(loan.TYPE_LOAN)) {
        const long double cap = 30.0L * vem32::MonthsPerPeriod(loan.PER_PERIOD).real();
        days = std::min(days, static_cast<int>(cap));
    }
    return days;
}

ShareFee ShareServicingFee(const FeeShare& share, const FeeLoan& loan, const FeePayment& payment,
                           const FeePeriod& period, int heldDays, const FeeOptions& options)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    const int days = std::clamp(heldDays, 0, std::max(period.days, 0));
    // The held part of the period; a period without days charges a flat fee whole.
    const long double held = period.days > 0 ? static_cast<long double>(days) / period.days : 1.0L;
    const long double ownership =
        loan.LOANAMT.isZero() ? 0.0L : share.AMT_INVEST.real() / loan.LOANAMT.real();
    int basis = period.basis;
    if (options.days365OnInitialPayment && payment.PMT_NUM == 0)
        basis = 36500;
    auto percentFee = [&](double yearlyPercent) -> long double {
        // These types take a slice of the interest: 800.00 interest, half ownership and a 1
        // percent fee on a 10 percent loan give 40.00 for a full period.
        if (loan.TYPE_LOAN == "5" || loan.TYPE_LOAN == "6") {
            if (loan.RATE == 0)
                return 0;
            return (payment.INTEREST + payment.INT_OWED).real() * ownership * yearlyPercent / loan.RATE * held;
        }
        const long double base = options.feeOnLoanAmount ? loan.LOANAMT.real() : payment.OLD_BAL.real();
        return ownership * base * yearlyPercent / basis * days;
    };
    ShareFee r;
    long double fee = share.SRVC_D_P == "$" ? share.SRVC_FEE * held : percentFee(share.SRVC_FEE);
    // Rounding comes before the minimum, so a fee of 0.004 counts as zero and is not raised.
    r.fee = Cents(records::RaiseToMinimumFee(static_cast<long double>(Cents(fee).real()), share.SRVC_MIN));
    // The differential is a percentage even when the main fee is flat, and no minimum applies to
    // it.
    if (share.SRVC_DIFF > 0)
        r.differential = Cents(percentFee(share.SRVC_DIFF));
    return r;
}

} // namespace servicing
