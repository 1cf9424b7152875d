// The distribution of a payment over its investors, worked by hand. The loan: 100,000.00 at 12 %,
// monthly, 30/360, funded January 1, 2024; payment 2 is due and paid to March 1 and brings 1,000.00
// of interest and 100.00 of principal, leaving 99,900.00.
#include "servicing/PaymentDistribution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

struct Deal {
    DistPayment payment;
    DistLoan loan;
    std::vector<DistShare> shares;
    DistContext context;

    Deal()
    {
        loan.fee.TYPE_LOAN = "A";
        loan.fee.PER_PERIOD = "Monthly";
        loan.fee.PIPESTAT = "A";
        loan.fee.DATE_FUND = D(2024, 1, 1);
        loan.fee.INT_PAID_2 = D(2024, 3, 1);
        loan.fee.LOANAMT = M("100000");
        loan.fee.RATE = 12;
        loan.REM_BAL = M("99900");
        payment.ACCOUNT = "L100";
        payment.LOAN_STAT = "C";
        payment.PMT_NUM = 2;
        payment.DATE_DUE = D(2024, 3, 1);
        payment.NEXT_DUE = D(2024, 4, 1);
        payment.INT_PAID_2 = D(2024, 3, 1);
        payment.DATE_REC = D(2024, 3, 5);
        payment.AMT_REC = M("1100");
        payment.INTEREST = M("1000");
        payment.PRINCIPAL = M("100");
        payment.OLD_BAL = M("100000");
        payment.NEW_BAL = M("99900");
        payment.COMMENTS = "March";
        context.paymentStatus = 'C';
    }
    void share(const char* inv, const char* amount, double fraction, double feePercent = 0, Date in = D(2024, 1, 1),
               Date out = {})
    {
        DistShare s;
        s.INV_NUM = inv;
        s.fee.AMT_INVEST = M(amount);
        s.fee.SRVC_D_P = "%";
        s.fee.SRVC_FEE = feePercent;
        s.fee.DATE_IN = in;
        s.fee.DATE_OUT = out;
        s.PRCT_SHARE = fraction;
        shares.push_back(s);
    }
    // The fee step's figures: the period and the fee summed over the shares.
    void feeStep()
    {
        FeePayment fp;
        fp.INT_PAID_2 = payment.INT_PAID_2;
        fp.DATE_REC = payment.DATE_REC;
        fp.PMT_NUM = payment.PMT_NUM;
        fp.INTEREST = payment.INTEREST;
        fp.OLD_BAL = payment.OLD_BAL;
        context.period = ServicingFeePeriod(loan.fee, fp, D(2024, 2, 5));
        Currency total;
        for (const DistShare& s : shares) {
            const int held = InvestorDaysInPeriod(s.fee, loan.fee, payment.PMT_NUM, 'C', context.period.start,
                                                  context.period.end, context.options);
            const ShareFee f = ShareServicingFee(s.fee, loan.fee, fp, context.period, held, context.options);
            total += f.fee + f.differential;
        }
        payment.SRVC_FEE = payment.SRVC_OWED = total;
    }
    std::vector<CheckEntry> run(Currency* remainder = nullptr)
    {
        feeStep();
        InvestorSplit split =
            SplitToInvestors(payment, loan, shares, BorrowerFiguresOf(payment, loan, context), context);
        const Currency r = DistributionRemainder(payment, split.entries, {});
        if (remainder)
            *remainder = r;
        SettleOddCents(split.entries, r);
        return split.entries;
    }
};

TEST(PaymentDistribution, TwoInvestorsSixtyFortyPaidOnTime)
{
    Deal s;
    s.share("A1", "60000", 0.6, 1);
    s.share("B2", "40000", 0.4, 1);
    Currency r;
    std::vector<CheckEntry> e = s.run(&r);
    EXPECT_EQ(s.payment.SRVC_FEE, M("83.33"));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].INTEREST, M("600"));
    EXPECT_EQ(e[0].PRINCIPAL, M("60"));
    EXPECT_EQ(e[0].SRVC_FEE, M("50"));
    EXPECT_EQ(e[0].TOTAL_CHK, M("610"));
    EXPECT_EQ(e[0].REM_BAL, M("59940"));
    EXPECT_DOUBLE_EQ(e[0].INV_PRCT, 0.6);
    EXPECT_EQ(e[1].INTEREST, M("400"));
    EXPECT_EQ(e[1].PRINCIPAL, M("40"));
    EXPECT_EQ(e[1].SRVC_FEE, M("33.33"));
    EXPECT_EQ(e[1].TOTAL_CHK, M("406.67"));
    EXPECT_EQ(e[1].REM_BAL, M("39960"));
    EXPECT_EQ(e[1].I_PAID_TO, D(2024, 3, 1));
    EXPECT_EQ(e[1].COMMENTS, "March");
    EXPECT_TRUE(r.isZero());
    EXPECT_EQ(RemainderNoticeOf(r, ReviewCaption).caption, ReviewCaption);
}

TEST(PaymentDistribution, ThreeEqualSharesTheOddCentGoesToTheLastInvestor)
{
    for (const bool fee : {false, true}) {
        Deal s;
        s.loan.fee.LOANAMT = M("90000");
        s.payment.AMT_REC = s.payment.INTEREST = M("100");
        s.payment.PRINCIPAL = {};
        for (const char* inv : {"C3", "A1", "B2"}) {
            s.share(inv, "30000", 1.0 / 3);
            if (fee) {
                s.shares.back().fee.SRVC_D_P = "$";
                s.shares.back().fee.SRVC_FEE = 5;
            }
        }
        Currency r;
        std::vector<CheckEntry> e = s.run(&r);
        EXPECT_EQ(r, M("0.01"));
        EXPECT_EQ(RemainderNoticeOf(r, ReviewCaption).caption,
                  "Odd cents adjustment made. Carefully examine posting ! $0.01");
        ASSERT_EQ(e.size(), 3u);
        // C3 is last by investor number though first among the shares.
        EXPECT_EQ(e[0].INT_ADJ, M("0.01"));
        EXPECT_TRUE(e[1].INT_ADJ.isZero());
        EXPECT_TRUE(e[2].INT_ADJ.isZero());
        if (fee) {
            EXPECT_EQ(e[0].SRVC_FEE, M("5.01"));  // the company keeps the cent
            EXPECT_EQ(e[0].INTEREST, M("33.3333"));
        } else {
            EXPECT_EQ(e[0].INTEREST, M("33.3433"));
            EXPECT_EQ(e[0].TOTAL_CHK, M("33.3433"));
            for (CheckEntry& x : e)
                EXPECT_TRUE(RoundEntry(x, false));
            EXPECT_EQ(e[0].TOTAL_CHK, M("33.34"));
            EXPECT_EQ(e[1].TOTAL_CHK, M("33.33"));
            EXPECT_EQ(e[2].TOTAL_CHK, M("33.33"));
        }
    }
}

TEST(PaymentDistribution, AnInvestorReplacedMidPeriodSharesTheMonthByDays)
{
    Deal s;
    s.share("A1", "100000", 1, 1, D(2024, 1, 1), D(2024, 2, 11));
    s.share("B2", "100000", 1, 1, D(2024, 2, 11));
    Currency r;
    std::vector<CheckEntry> e = s.run(&r);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].INTEREST, M("333.3333"));
    EXPECT_EQ(e[0].PRINCIPAL, M("33.3333"));
    EXPECT_TRUE(e[0].REM_BAL.isZero());  // out before the period ended
    EXPECT_EQ(e[1].INTEREST, M("666.6667"));
    EXPECT_EQ(e[1].REM_BAL, M("99900"));
    // The fee of each counts the days held, so the payment's fee is their sum.
    EXPECT_EQ(e[0].SRVC_FEE, M("27.78"));
    EXPECT_EQ(e[1].SRVC_FEE, M("55.56"));
    EXPECT_EQ(s.payment.SRVC_FEE, e[0].SRVC_FEE + e[1].SRVC_FEE);
    EXPECT_TRUE(r.isZero());
}

TEST(PaymentDistribution, AJoinerWithoutALeaverLeavesAnUnbalancedRemainder)
{
    Deal s;
    s.share("A1", "60000", 0.6);
    s.share("B2", "40000", 0.4, 0, D(2024, 2, 11));
    s.share("C3", "10000", 0.1, 0, D(2024, 3, 2));  // after the period: no days, no entry
    Currency r;
    std::vector<CheckEntry> e = s.run(&r);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].INTEREST, M("266.6667") + M("146.67"));
    EXPECT_EQ(r, M("146.67"));
    EXPECT_EQ(e[1].INT_ADJ, M("146.67"));
    const RemainderNotice n = RemainderNoticeOf(r, ReviewCaption);
    EXPECT_EQ(n.caption, "PAYMENT DID NOT BALANCE !  Carefully examine posting ! $146.67");
    EXPECT_TRUE(n.fundingWarning);
}

TEST(PaymentDistribution, FeesLateChargesAndOtherAmounts)
{
    // A fee typed over is split by ownership; the late charge and the penalty by the investor's
    // whole percents, the rest kept by the broker.
    Deal s;
    s.share("A1", "75000", 0.75, 1);
    s.share("B2", "25000", 0.25, 1);
    s.feeStep();
    s.payment.SRVC_FEE = M("50");
    s.payment.LATE_FEES = M("40");
    s.payment.OTHER_I = M("200");
    s.payment.LATE_OWED = 1;
    s.payment.OTHER_B = M("20");
    s.payment.AMT_REC = M("1360");
    s.shares[0].INV_LATE = 50;
    s.shares[0].INV_PPP = 100;
    const InvestorSplit split =
        SplitToInvestors(s.payment, s.loan, s.shares, BorrowerFiguresOf(s.payment, s.loan, s.context), s.context);
    ASSERT_EQ(split.entries.size(), 2u);
    const CheckEntry& a = split.entries[0];
    const CheckEntry& b = split.entries[1];
    EXPECT_EQ(a.SRVC_FEE, M("37.50"));
    EXPECT_EQ(b.SRVC_FEE, M("12.50"));
    EXPECT_EQ(a.LATE_FEE, M("15"));
    EXPECT_EQ(a.INV_PPP, M("150"));
    EXPECT_EQ(a.OTHER_FEES, M("15") + M("15"));  // broker 15.00, late 15.00, penalty 0
    EXPECT_EQ(b.LATE_FEE, Currency());
    EXPECT_EQ(b.OTHER_FEES, M("5") + M("10") + M("50"));
    EXPECT_EQ(a.TOTAL_CHK, M("750") + M("75") + M("15") + M("150") - M("37.50"));
    EXPECT_TRUE(DistributionRemainder(s.payment, split.entries, {}).isZero());
}

TEST(PaymentDistribution, ZeroLoanFiguresNeverDivideByZero)
{
    Deal s;
    s.loan.fee.LOANAMT = {};
    s.share("A1", "60000", 0.6, 1);
    std::vector<CheckEntry> e = s.run();
    EXPECT_TRUE(e.empty());
}

TEST(PaymentDistribution, CommentTests)
{
    EXPECT_TRUE(RepayTestUpper("repay nsf of March"));
    EXPECT_FALSE(RepayTestAsTyped("repay nsf of March"));
    EXPECT_TRUE(RepayTestAsTyped("Repay NSF Plus Late Fee"));
    EXPECT_TRUE(NsfAdjustmentTest("Nsf Adjustment"));
    EXPECT_FALSE(NsfAdjustmentTest("NSF"));
}

} // namespace
