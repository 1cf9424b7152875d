// Closing-cost totals, the loan's APR in its own payment period, the Article 7 limit and the
// test that a loan has its payment, on figures worked by hand (and with exact decimal arithmetic
// for the rates).
#include "records/ClosingCost.h"
#include "records/LoanPayment.h"

#include <gtest/gtest.h>

#include <cmath>

using base::Currency;
using records::ClosingCostInput;
using records::LoanAprInput;

namespace {

Currency M(const char* s)
{
    return Currency::parse(s);
}

// The loan of the worked example: 100,000.00 at 12 % over 360 months, level payments.
ClosingCostInput ExampleLoan()
{
    ClosingCostInput in;
    in.LOANAMT = M("100000");
    in.RATE = 12;
    in.PAYMENT = M("1028.61");
    in.BALLON_MOS = 360;
    in.BALLON_AMT = M("1037.69");
    in.PER_PERIOD = "Monthly";
    return in;
}

LoanAprInput ExampleApr(Currency fees)
{
    LoanAprInput in;
    in.LOANAMT = M("100000");
    in.RATE = 12;
    in.TERM = 360;
    in.PAYMENT = M("1028.61");
    in.BALLON_MOS = 360;
    in.BALLON_AMT = M("1037.69");
    in.PER_PERIOD = "Monthly";
    in.APRFEES = fees;
    return in;
}

TEST(ClosingCost, TotalsSplitTheFeesByTheirBoxes)
{
    ClosingCostInput in = ExampleLoan();
    in.fees[0] = M("2000");    // points: the broker's whatever its box says
    in.fees[1] = M("450");     // appraisal, to the broker
    in.fees[3] = M("800");     // title
    in.fees[40] = M("25.50");  // the last position counts too
    in.toBroker[1] = true;
    in.inApr[0] = true;
    in.inApr[40] = true;
    const records::ClosingCost c = records::ComputeClosingCost(in);
    EXPECT_EQ(c.total, M("3275.50"));
    EXPECT_EQ(c.toBroker, M("2450"));
    EXPECT_EQ(c.toOthers, M("825.50"));
    EXPECT_EQ(c.prepaidFinanceCharge, M("2025.50"));
    EXPECT_EQ(c.amountFinanced, M("97974.50"));
    // 359 x 1,028.61 + 1,037.69
    EXPECT_EQ(c.totalOfPayments, M("370308.68"));
    EXPECT_EQ(c.financeCharge, M("272334.18"));
    EXPECT_EQ(c.netProceeds, M("96724.50"));
}

TEST(ClosingCost, PerDiemOnA360Or365DayYear)
{
    ClosingCostInput in = ExampleLoan();
    EXPECT_EQ(records::ComputeClosingCost(in).perDiem, M("33.3333"));
    in.perDiem365 = true;
    EXPECT_EQ(records::ComputeClosingCost(in).perDiem, M("32.8767"));
}

TEST(ClosingCost, TotalOfPaymentsCountsPaymentsInTheLoansPeriod)
{
    struct Case {
        const char* name;
        const char* frequency;
        bool step;
        const char* expected;
    };
    const Case cases[] = {
        {"monthly", "Monthly", false, "370308.68"},          // 359 x 1,028.61 + 1,037.69
        {"quarterly", "Quarterly", false, "123442.28"},     // 119 x 1,028.61 + 1,037.69
        {"twice a month", "Bi Monthly", false, "740608.28"}, // 719 x 1,028.61 + 1,037.69
        {"no payments", "No", false, "1037.69"},
        {"step rate", "Monthly", true, "25037.69"},          // 12 x 1,000 + 12 x 1,000 + the balloon
        {"step rate quarterly", "Quarterly", true, "9037.69"}, // 4 x 1,000 + 4 x 1,000 + the balloon
    };
    for (const Case& c : cases) {
        ClosingCostInput in = ExampleLoan();
        in.PER_PERIOD = c.frequency;
        in.STEPRT_YN = c.step;
        in.STEPTERM = {12, 12, 0, 0};
        in.STEPPMT = {M("1000"), M("1000"), M("5000"), Currency()};
        EXPECT_EQ(records::ComputeClosingCost(in).totalOfPayments, M(c.expected)) << c.name;
    }
}

TEST(ClosingCost, AnIncrementalLoanIsFiguredOnItsNoteAmount)
{
    ClosingCostInput in = ExampleLoan();
    in.INCR_LOAN = true;
    in.NOTEPUR = M("250000");
    in.fees[0] = M("1000");
    in.inApr[0] = true;
    EXPECT_EQ(records::ComputeClosingCost(in).amountFinanced, M("249000"));
    in.incrementalOnLoanAmount = true;
    EXPECT_EQ(records::ComputeClosingCost(in).amountFinanced, M("99000"));
    in.incrementalOnLoanAmount = false;
    in.NOTEPUR = Currency();
    EXPECT_EQ(records::ComputeClosingCost(in).amountFinanced, M("99000"));
}

TEST(ClosingCost, Article7LimitIs350BesidesTitleAndRecording)
{
    const Currency cost = records::Article7Cost(M("1350.01"), M("800"), M("200"));
    EXPECT_EQ(cost, M("350.01"));
    EXPECT_TRUE(records::Article7Exceeded("7", cost));
    EXPECT_FALSE(records::Article7Exceeded("7", M("350.00")));
    EXPECT_FALSE(records::Article7Exceeded("C", cost));
}

TEST(LoanApr, TheLoansAprByCase)
{
    struct Case {
        const char* name;
        LoanAprInput in;
        double apr;  // worked with exact decimal arithmetic
        bool solved;
        bool warning;
    };
    LoanAprInput dStatus = ExampleApr(M("2000"));
    dStatus.PIPESTAT = "D";
    LoanAprInput noFee = ExampleApr(Currency());
    noFee.RATE = 12.34567;
    LoanAprInput feesAll = ExampleApr(M("100000"));
    LoanAprInput feesAllPaid = feesAll;
    feesAllPaid.PIPESTAT = "P";
    LoanAprInput negative = ExampleApr(M("-5"));
    LoanAprInput incremental = ExampleApr(M("3000"));
    incremental.incremental = true;
    incremental.NOTEPUR = M("200000");
    incremental.RATE = 10;
    incremental.TERM = 12;
    incremental.BALLON_MOS = 12;
    LoanAprInput straight = ExampleApr(M("2000"));
    straight.PER_PERIOD = "No";
    straight.PAYMENT = Currency();
    straight.TERM = 12;
    straight.BALLON_MOS = 12;
    straight.BALLON_AMT = M("112000");
    LoanAprInput straight18 = straight;
    straight18.TERM = 18;
    straight18.BALLON_MOS = 18;
    straight18.BALLON_AMT = M("118000");
    LoanAprInput zeroRate = ExampleApr(M("200"));
    zeroRate.LOANAMT = M("12000");
    zeroRate.RATE = 0;
    zeroRate.TERM = 12;
    zeroRate.BALLON_MOS = 12;
    zeroRate.PAYMENT = M("1000");
    zeroRate.BALLON_AMT = M("1000");
    const Case cases[] = {
        {"the worked example", ExampleApr(M("2000")), 12.272095, true, false},
        {"status D counts one payment less", dStatus, 12.268399, true, false},
        {"no fee gives the note rate", noFee, 12.3457, false, false},
        {"fees as large as the loan", feesAll, 0, false, true},
        {"fees as large as a paid-off loan", feesAllPaid, 0, false, false},
        {"negative fees", negative, 0, false, true},
        {"an incremental loan at its note amount", incremental, 10.796281, true, false},
        {"a straight note of a year", straight, 14.285714, true, false},
        {"a straight note of 18 months", straight18, 13.038746, true, false},
        {"no interest, fees prepaid", zeroRate, 3.114276, true, false},
    };
    for (const Case& c : cases) {
        const records::LoanApr r = records::ComputeLoanApr(c.in);
        EXPECT_NEAR(r.apr, c.apr, 5e-6) << c.name;
        EXPECT_EQ(r.solved, c.solved) << c.name;
        EXPECT_EQ(r.warning, c.warning) << c.name;
    }
}

TEST(LoanApr, AQuarterlyLoanIsCountedInQuarters)
{
    // 100,000.00 at 12 % over 360 months, paid quarterly, 2,000.00 prepaid: 119 payments and the
    // balloon in the 120th quarter; 12.272615 by exact decimal arithmetic.
    records::LoanTerms t;
    t.TYPE_LOAN = "A";
    t.PER_PERIOD = "Quarterly";
    t.LOANAMT = M("100000");
    t.RATE = 12;
    t.TERM = 360;
    records::ComputeLoanPayment(t, {}).applyTo(t);
    ASSERT_EQ(t.PAYMENT, M("3088.99"));
    LoanAprInput in = ExampleApr(M("2000"));
    in.PER_PERIOD = "Quarterly";
    in.PAYMENT = t.PAYMENT;
    in.BALLON_MOS = t.BALLON_MOS;
    in.BALLON_AMT = t.BALLON_AMT;
    const records::LoanApr r = records::ComputeLoanApr(in);
    EXPECT_TRUE(r.solved);
    EXPECT_NEAR(r.apr, 12.2726, 1e-3);
    EXPECT_EQ(base::Currency::fromReal(r.apr).roundedAway(3), M("12.273"));
}

TEST(LoanApr, FeesThatLeaveAlmostNothingFinancedStillSolve)
{
    // 1.00 financed against 1,028.61 a month: a rate far beyond what LOAN.APR can hold, found
    // without running away.
    const records::LoanApr r = records::ComputeLoanApr(ExampleApr(M("99999")));
    EXPECT_TRUE(r.solved);
    EXPECT_GT(r.apr, 100000);
    EXPECT_TRUE(std::isfinite(r.apr));
}

TEST(LoanPaymentEntered, PaidOffStraightNoteOrAPayment)
{
    EXPECT_TRUE(records::LoanPaymentEntered("P", "A", Currency()));
    EXPECT_TRUE(records::LoanPaymentEntered("C", "S", Currency()));
    EXPECT_TRUE(records::LoanPaymentEntered("C", "A", M("0.01")));
    EXPECT_FALSE(records::LoanPaymentEntered("C", "A", Currency()));
}

} // namespace

TEST(LoanApr, DatedFromTheFundingTheFirstPeriodCountsAsItIs)
{
    // 12 monthly payments of interest only on 100,000.00 at 12 % with 1,000.00 prepaid; the first
    // payment 1 month and 29 days after the funding: 12.042 by the dated actuarial method, where
    // a regular first period would give 13.072.
    LoanAprInput io;
    io.LOANAMT = M("100000");
    io.RATE = 12;
    io.TERM = 12;
    io.PAYMENT = M("1000");
    io.BALLON_MOS = 12;
    io.BALLON_AMT = M("101000");
    io.PER_PERIOD = "Monthly";
    io.APRFEES = M("1000");
    EXPECT_EQ(base::Currency::fromReal(records::ComputeLoanApr(io).apr).roundedAway(3), M("13.072"));
    io.DATE_FUND = base::Date::fromYmd(2024, 4, 11);
    io.DATE_PMT_1 = base::Date::fromYmd(2024, 6, 10);  // May 10, then 29 days
    const records::LoanApr dated = records::ComputeLoanApr(io);
    EXPECT_TRUE(dated.solved);
    EXPECT_EQ(base::Currency::fromReal(dated.apr).roundedAway(3), M("12.042"));

    // A regular first period keeps its figure: the main road's loan, with the final payment of
    // its rows, 2,000.00 prepaid.
    LoanAprInput a = ExampleApr(M("2000"));
    a.BALLON_AMT = M("1036.78");
    a.DATE_FUND = base::Date::fromYmd(2024, 1, 15);
    a.DATE_PMT_1 = base::Date::fromYmd(2024, 2, 15);
    EXPECT_EQ(base::Currency::fromReal(records::ComputeLoanApr(a).apr).roundedAway(3), M("12.272"));
}
