// The servicing fee of a share, worked by hand on a monthly 30/360 loan of 100,000.00 with a
// balance of 100,000.00 before the payment and interest paid to March 1, 2024: a 1 % yearly fee
// on the whole loan is 100,000 x 1 / 36000 x 30 = 83.33 a month.
#include "servicing/ServicingFee.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using base::Currency;
using base::Date;
using namespace servicing;

Currency M(const char* text)
{
    return Currency::parse(text);
}

Date D(int y, int m, int d)
{
    return Date::fromYmd(y, m, d);
}

// The default state is one investor holding the whole loan since the funding date, so the full 30
// days count and the fee is 83.33. A test changes only the fields it is about, which keeps every
// other input of the calculation known.
struct Case {
    FeeLoan loan;
    FeePayment payment;
    FeeShare share;
    FeeOptions options;

    Case()
    {
        loan.TYPE_LOAN = "A";
        loan.PER_PERIOD = "Monthly";
        loan.PIPESTAT = "A";
        loan.DATE_FUND = D(2024, 1, 1);
        loan.LOANAMT = M("100000");
        loan.RATE = 10;
        payment.INT_PAID_2 = D(2024, 3, 1);
        payment.DATE_REC = D(2024, 3, 5);
        payment.PMT_NUM = 2;
        payment.OLD_BAL = M("100000");
        share.AMT_INVEST = M("100000");
        share.SRVC_D_P = "%";
        share.SRVC_FEE = 1;
        share.DATE_IN = D(2024, 1, 1);
    }
    // The period is worked out again on each call, so a change to the loan or payment shows in the
    // next call. February 3 stands for the previous receipt and becomes the start only where the
    // period runs from receipt to receipt.
    FeePeriod period() const { return ServicingFeePeriod(loan, payment, D(2024, 2, 3)); }
    int days() const
    {
        const FeePeriod p = period();
        return InvestorDaysInPeriod(share, loan, payment.PMT_NUM, 'C', p.start, p.end, options);
    }
    ShareFee fee() const { return ShareServicingFee(share, loan, payment, period(), days(), options); }
};

TEST(ServicingFee, ThePeriodFollowsTheLoan)
{
    Case c;
    FeePeriod p = c.period();
    EXPECT_EQ(p.start, D(2024, 2, 1));
    EXPECT_EQ(p.end, D(2024, 3, 1));
    EXPECT_EQ(p.days, 30);
    // The basis is 100 times the days of the year, so a rate in percent is used as it stands: 1
    // means 1 %, with no further division by 100.
    EXPECT_EQ(p.basis, 36000);

    c.loan.TYPE_LOAN = "H";  // actual days, a 365-day year
    p = c.period();
    EXPECT_EQ(p.days, 29);
    EXPECT_EQ(p.basis, 36500);

    c.loan.TYPE_LOAN = "T";  // receipt to receipt
    p = c.period();
    EXPECT_EQ(p.start, D(2024, 2, 3));
    EXPECT_EQ(p.end, D(2024, 3, 5));
    c.loan.TYPE_LOAN = "X";
    EXPECT_EQ(c.period().basis, 36000);

    c.loan.TYPE_LOAN = "A";
    c.loan.PIPESTAT = "D";  // interest in advance: the month after
    p = c.period();
    EXPECT_EQ(p.start, D(2024, 3, 1));
    EXPECT_EQ(p.end, D(2024, 4, 1));
    // Payment number 0 overrides the shift to the following month: the period then starts at
    // DATE_FUND, January 1, and ends at INT_PAID_2, March 1.
    c.payment.PMT_NUM = 0;  // the odd days from funding
    p = c.period();
    EXPECT_EQ(p.start, D(2024, 1, 1));
    EXPECT_EQ(p.end, D(2024, 3, 1));

    // A fresh case is needed here because the in-advance status and payment number 0 set above
    // would otherwise still move the period.
    c = Case();
    c.loan.PER_PERIOD = "Quarterly";
    EXPECT_EQ(c.period().start, D(2023, 12, 1));
    EXPECT_EQ(c.period().days, 90);
    c.loan.PER_PERIOD = "Bi Monthly";
    EXPECT_EQ(c.period().start, D(2024, 2, 15));
    // The 15 is half of a 30-day month. A 30/360 count from February 15 to March 1 would give 16,
    // so the start date and the day count must be kept in step by hand when either changes.
    EXPECT_EQ(c.period().days, 15);
    c.loan.PER_PERIOD = "No";
    EXPECT_EQ(c.period().days, 0);
}

TEST(ServicingFee, FeeCases)
{
    struct Row {
        const char* what;
        // The lambdas capture nothing, so they convert to a plain function pointer; a row can
        // change only the case passed to it.
        void (*setUp)(Case&);
        const char* fee;
        const char* differential;
    };
    // Shares scale the fee: 60,000 x 1 / 36000 x 30 = 50.00. The minimum applies to positive fees
    // only: 33.33 becomes 75.00, while 0 and -33.33 stay. Actual days give 100,000 x 29 / 36500 =
    // 79.45. Types 5 and 6 take the fee's part of the interest, (800 + 200) x 1 / 10 = 100.00, and
    // a zero rate gives 0 instead of a division by zero. Joining on February 11 leaves 20 of 30
    // days: 55.56, or 20.00 of a flat 30. With no frequency the period has no days, yet the flat
    // fee is due in full.
    const Row rows[] = {
        {"percent of the whole loan", [](Case&) {}, "83.33", "0"},
        {"percent of a 60 % share", [](Case& c) { c.share.AMT_INVEST = M("60000"); }, "50.00", "0"},
        {"flat", [](Case& c) { c.share.SRVC_D_P = "$"; c.share.SRVC_FEE = 25; }, "25.00", "0"},
        {"minimum raises a small fee",
         [](Case& c) { c.share.AMT_INVEST = M("40000"); c.share.SRVC_MIN = M("75"); }, "75.00", "0"},
        {"minimum leaves a larger fee", [](Case& c) { c.share.SRVC_MIN = M("75"); }, "83.33", "0"},
        {"minimum leaves a zero fee",
         [](Case& c) { c.share.SRVC_FEE = 0; c.share.SRVC_MIN = M("25"); }, "0", "0"},
        {"minimum leaves a withdrawal's fee",
         [](Case& c) { c.share.AMT_INVEST = M("-40000"); c.share.SRVC_MIN = M("75"); }, "-33.33", "0"},
        {"differential", [](Case& c) { c.share.AMT_INVEST = M("60000"); c.share.SRVC_DIFF = 0.5; }, "50.00",
         "25.00"},
        {"actual days", [](Case& c) { c.loan.TYPE_LOAN = "H"; }, "79.45", "0"},
        {"Bi Monthly", [](Case& c) { c.loan.PER_PERIOD = "Bi Monthly"; }, "41.67", "0"},
        {"no frequency: no percentage", [](Case& c) { c.loan.PER_PERIOD = "No"; }, "0", "0"},
        {"no frequency: the flat fee",
         [](Case& c) { c.loan.PER_PERIOD = "No"; c.share.SRVC_D_P = "$"; c.share.SRVC_FEE = 25; }, "25.00", "0"},
        {"on the loan amount",
         [](Case& c) { c.payment.OLD_BAL = M("50000"); c.options.feeOnLoanAmount = true; }, "83.33", "0"},
        {"on the balance", [](Case& c) { c.payment.OLD_BAL = M("50000"); }, "41.67", "0"},
        {"types 5 and 6 by the interest",
         [](Case& c) { c.loan.TYPE_LOAN = "5"; c.payment.INTEREST = M("800"); c.payment.INT_OWED = M("200"); },
         "100.00", "0"},
        {"types 5 and 6 without a rate",
         [](Case& c) { c.loan.TYPE_LOAN = "6"; c.loan.RATE = 0; c.payment.INTEREST = M("800"); }, "0", "0"},
        {"no loan amount", [](Case& c) { c.loan.LOANAMT = {}; }, "0", "0"},
        {"365 days on an initial payment",
         [](Case& c) { c.payment.PMT_NUM = 0; c.options.days365OnInitialPayment = true; }, "82.19", "0"},
        {"joined ten days in",
         [](Case& c) { c.share.DATE_IN = D(2024, 2, 11); }, "55.56", "0"},
        {"left ten days in",
         [](Case& c) { c.share.DATE_OUT = D(2024, 2, 11); }, "27.78", "0"},
        {"flat fee of a joiner by the days held",
         [](Case& c) { c.share.DATE_IN = D(2024, 2, 11); c.share.SRVC_D_P = "$"; c.share.SRVC_FEE = 30; },
         "20.00", "0"},
        {"a joiner after the period", [](Case& c) { c.share.DATE_IN = D(2024, 3, 2); }, "0", "0"},
    };
    for (const Row& r : rows) {
        // Each row starts from its own case, so the order of the rows doesn't matter.
        Case c;
        r.setUp(c);
        const ShareFee f = c.fee();
        EXPECT_EQ(f.fee, M(r.fee)) << r.what;
        EXPECT_EQ(f.differential, M(r.differential)) << r.what;
    }
}

TEST(ServicingFee, AnInvestorReplacedMidPeriodSharesOneMonthsFee)
{
    Case leaver;
    leaver.share.DATE_OUT = D(2024, 2, 11);
    Case joiner;
    joiner.share.DATE_IN = D(2024, 2, 11);
    // The day of the change counts once, for the joiner: 10 days for the leaver and 20 for the
    // joiner make up the full 30.
    EXPECT_EQ(leaver.days() + joiner.days(), 30);
    // Each fee is rounded to the cent by itself, 27.78 + 55.56, so the sum is one cent above the
    // 83.33 of an undivided share.
    EXPECT_EQ(leaver.fee().fee + joiner.fee().fee, M("83.34"));
}

} // namespace
