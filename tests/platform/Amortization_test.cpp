#include "platform/Amortization.h"

#include <gtest/gtest.h>

#include <cmath>

using amort::Frequency;
using amort::LoanSeries;
using amort::Schedule;
using base::Currency;
using base::Date;

namespace {

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

int months(Frequency f) {
    switch (f) {
    case Frequency::Quarterly: return 3;
    case Frequency::SemiAnnual: return 6;
    case Frequency::Annual: return 12;
    default: return 1;
    }
}
int perYear(Frequency f) {
    switch (f) {
    case Frequency::Quarterly: return 4;
    case Frequency::SemiAnnual: return 2;
    case Frequency::Annual: return 1;
    case Frequency::TwiceMonthly: return 24;
    default: return 12;
    }
}
// Twice-monthly schedules step 15 days; the others whole months from the previous row's date.
Date back(Date d, Frequency f) { return f == Frequency::TwiceMonthly ? d.addDays(-15) : d.addMonths(-months(f)); }
Date forward(Date d, Frequency f) { return f == Frequency::TwiceMonthly ? d.addDays(15) : d.addMonths(months(f)); }

long double cents(long double v) { return std::copysign(std::floor(std::fabs(v) * 100 + 0.5L), v) / 100; }
long double four(long double v) { return std::nearbyint(v * 10000) / 10000; }

struct Closing {
    int rows = 0;             // rows written
    long double balance = 0;  // balance after the last row
};

// The amortization schedule's rows for the two engine schedules, written straight from the
// schedule's rules: row interest by schedule, principal = payment - interest, the row date one
// period on. `rounded` applies the schedule's roundings (daily interest to four decimals,
// principal and balance to cents); otherwise everything is exact. Stops at the row that takes
// the balance to zero or below, or after `count` rows.
Closing runSchedule(const LoanSeries& l, long double payment, bool rounded) {
    const long double rate = l.annualRate * 100;  // percent, as the schedule holds it
    const long double e = rate / (100.0L * perYear(l.frequency));
    long double s = l.amount.real();
    Date rowDate = l.firstPayment;
    Date previous = l.funded;
    Closing c;
    for (int row = 1; row <= l.count && s > 0; ++row) {
        int d = row == 1 ? back(l.firstPayment, l.frequency) - l.funded : 0;
        long double k;
        if (l.schedule == Schedule::Semiannual360) {
            long double odd = d > 0 ? rate * s * d / 36000 : 0;
            k = d >= 0 ? e * s + odd : rate * s * (l.firstPayment - l.funded) / 36000;
        } else {
            // From the previous payment date (the funding for the first) to this one.
            int days = rowDate - previous;
            long double daily = rate * s / 36000;
            k = days * (rounded ? four(daily) : daily);
        }
        long double m = payment - k;
        if (rounded) m = cents(m);
        s -= m;
        c.rows = row;
        c.balance = s;
        previous = rowDate;
        rowDate = forward(rowDate, l.frequency);
    }
    return c;
}

struct Case {
    Schedule schedule;
    Frequency freq;
    double ratePct;
    int amount;
    Date funded, first;
    int count;
    const char* expected;  // the payment, from a bisection on the schedule in decimal arithmetic
};

const Case cases[] = {
    // 17 odd days before the first period
    {Schedule::Semiannual360, Frequency::Monthly, 12, 100000, ymd(2024, 1, 15), ymd(2024, 3, 1), 360, "1034.383691"},
    // first payment sooner than a period after funding: 12 days of simple interest
    {Schedule::Semiannual360, Frequency::Monthly, 12, 100000, ymd(2024, 1, 20), ymd(2024, 2, 1), 360, "1022.502027"},
    {Schedule::Semiannual360, Frequency::Quarterly, 9, 250000, ymd(2024, 1, 10), ymd(2024, 5, 1), 40, "9595.683288"},
    {Schedule::Semiannual360, Frequency::SemiAnnual, 10, 100000, ymd(2024, 1, 1), ymd(2024, 7, 1), 10, "12950.457497"},
    {Schedule::Semiannual360, Frequency::TwiceMonthly, 6, 50000, ymd(2024, 1, 1), ymd(2024, 2, 1), 48, "1109.660233"},
    {Schedule::Semiannual360, Frequency::Monthly, 12, 100000, ymd(2024, 1, 1), ymd(2024, 2, 1), 1, "101000"},
    // month-end first payment across a leap February: the February 29 period has 29 days, and
    // the later ones run from the 29th
    {Schedule::ExactDays, Frequency::Monthly, 12, 100000, ymd(2023, 12, 31), ymd(2024, 1, 31), 360, "1041.211827"},
    {Schedule::ExactDays, Frequency::Monthly, 8, 200000, ymd(2024, 1, 15), ymd(2024, 3, 1), 120, "2447.596933"},
    {Schedule::ExactDays, Frequency::Annual, 7, 80000, ymd(2024, 3, 1), ymd(2025, 3, 1), 10, "11443.223141"},
    {Schedule::ExactDays, Frequency::TwiceMonthly, 10, 30000, ymd(2024, 1, 5), ymd(2024, 2, 1), 24, "1320.510627"},
    // one payment: 60 days of interest at 12 % over 360
    {Schedule::ExactDays, Frequency::Monthly, 12, 100000, ymd(2024, 1, 1), ymd(2024, 3, 1), 1, "102000"},
};

LoanSeries series(const Case& c) {
    LoanSeries l;
    l.schedule = c.schedule;
    l.annualRate = c.ratePct / 100;
    l.amount = Currency::fromInt(c.amount);
    l.funded = c.funded;
    l.firstPayment = c.first;
    l.count = c.count;
    l.frequency = c.freq;
    return l;
}

} // namespace

TEST(Amortization, PaymentsMatchAnIndependentSolution) {
    for (const Case& c : cases) {
        long double p = amort::solvePayment(series(c));
        EXPECT_NEAR(static_cast<double>(p), std::stod(c.expected), 5e-7) << c.expected;
        EXPECT_EQ(amort::solvePaymentAmount(series(c)), Currency::fromReal(p));
    }
}

TEST(Amortization, ScheduleOfTheSolvedPaymentEndsAtZero) {
    for (const Case& c : cases) {
        LoanSeries l = series(c);
        long double p = amort::solvePayment(l);
        Closing exact = runSchedule(l, p, false);
        EXPECT_EQ(exact.rows, c.count) << c.expected;
        EXPECT_NEAR(static_cast<double>(exact.balance), 0.0, 0.005) << c.expected;

        // With the schedule's own roundings, the payment in cents is the right one to the cent:
        // a cent less leaves a balance after the last row, a cent more pays off by then.
        long double pc = cents(p);
        Closing less = runSchedule(l, pc - 0.01L, true);
        Closing more = runSchedule(l, pc + 0.01L, true);
        EXPECT_EQ(less.rows, c.count) << c.expected;
        EXPECT_GT(less.balance, 0) << c.expected;
        EXPECT_LE(more.balance, 0) << c.expected;
    }
}

TEST(Amortization, ZeroRateSpreadsTheAmountEvenly) {
    for (Schedule s : {Schedule::Semiannual360, Schedule::ExactDays}) {
        LoanSeries l;
        l.schedule = s;
        l.amount = Currency::fromInt(12000);
        l.funded = ymd(2024, 1, 10);
        l.firstPayment = ymd(2024, 3, 1);
        l.count = 48;
        EXPECT_EQ(amort::solvePaymentAmount(l), Currency::fromInt(250));
    }
}

TEST(Amortization, TermsThatCannotBeSolvedSaySo) {
    LoanSeries l;
    l.schedule = Schedule::ExactDays;
    l.annualRate = 0.1;
    l.amount = Currency::fromInt(1000);
    l.funded = ymd(2024, 3, 1);
    l.firstPayment = ymd(2024, 2, 1);
    l.count = 12;
    EXPECT_THROW(amort::solvePayment(l), amort::SolveError);
    l.firstPayment = Date();
    EXPECT_THROW(amort::solvePayment(l), amort::SolveError);
    l.firstPayment = ymd(2024, 4, 1);
    l.count = 0;
    EXPECT_THROW(amort::solvePayment(l), amort::SolveError);
    // payments that would run past the calendar
    l.firstPayment = ymd(9990, 1, 1);
    l.funded = ymd(9989, 12, 1);
    l.count = 360;
    EXPECT_THROW(amort::solvePayment(l), amort::SolveError);
}
