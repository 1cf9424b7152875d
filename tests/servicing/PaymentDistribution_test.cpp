// The distribution of a payment over its investors, worked by hand. The loan: 100,000.00 at 12 %,
// monthly, 30/360, funded January 1, 2024; payment 2 is due and paid to March 1 and brings 1,000.00
// of interest and 100.00 of principal, leaving 99,900.00.
#include "servicing/PaymentDistribution.h"

#include "base/Rounding.h"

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

// Each part is split to cents that add up to the payment's part: the odd cent of three equal
// shares goes to the lowest investor number (equal remainders, equal shares), and no remainder
// is left for the odd-cents adjustment.
TEST(PaymentDistribution, ThreeEqualSharesTheOddCentGoesToTheLowestInvestorNumber)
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
        EXPECT_TRUE(r.isZero());
        EXPECT_EQ(RemainderNoticeOf(r, ReviewCaption).caption, ReviewCaption);
        ASSERT_EQ(e.size(), 3u);
        // In the shares' order: C3, A1, B2.
        EXPECT_EQ(e[0].INTEREST, M("33.33"));
        EXPECT_EQ(e[1].INTEREST, M("33.34"));
        EXPECT_EQ(e[2].INTEREST, M("33.33"));
        for (CheckEntry& x : e) {
            EXPECT_TRUE(x.INT_ADJ.isZero());
            EXPECT_EQ(x.SRVC_FEE, fee ? M("5") : M("0"));
            EXPECT_EQ(x.TOTAL_CHK, x.INTEREST - x.SRVC_FEE);
            const CheckEntry before = x;
            EXPECT_TRUE(RoundEntry(x, false));
            EXPECT_EQ(x.TOTAL_CHK, before.TOTAL_CHK) << "already in cents";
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
    EXPECT_EQ(e[0].INTEREST, M("333.33"));
    EXPECT_EQ(e[0].PRINCIPAL, M("33.33"));
    EXPECT_TRUE(e[0].REM_BAL.isZero());  // out before the period ended
    EXPECT_EQ(e[1].INTEREST, M("666.67"));
    EXPECT_EQ(e[1].PRINCIPAL, M("66.67"));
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
    // Only the money no investor earned is left (B2 joined on the 11th, C3 after the period):
    // 1,000.00 - 600.00 - 266.67 of interest and 100.00 - 60.00 - 26.67 of principal.
    EXPECT_EQ(e[1].INTEREST, M("266.67") + M("146.66"));
    EXPECT_EQ(r, M("146.66"));
    EXPECT_EQ(e[1].INT_ADJ, M("146.66"));
    const RemainderNotice n = RemainderNoticeOf(r, ReviewCaption);
    EXPECT_EQ(n.caption, "PAYMENT DID NOT BALANCE !  Carefully examine posting ! $146.66");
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

// A month of loans held by three investors in uneven shares, with late charges, penalties, a
// fee typed over and extra principal: for every payment and every part the entries add up to the
// payment's part, every entry's check is its parts, and nothing is left for the odd cents.
TEST(PaymentDistribution, EveryPartAddsUpAcrossTheEntriesOfEveryPayment)
{
    int odd = 0;  // payments whose parts do not split into whole cents
    for (int loan = 0; loan < 50; ++loan) {
        SCOPED_TRACE("loan " + std::to_string(loan));
        Deal s;
        const long amount = 30000 + 7919L * loan;
        s.loan.fee.LOANAMT = Currency::fromInt(amount);
        s.loan.REM_BAL = s.loan.fee.LOANAMT;
        const long a = amount * (37 + loan % 11) / 100, b = amount * (23 + loan % 7) / 100, c = amount - a - b;
        const long shares[3] = {a, b, c};
        const char* invs[3] = {"A1", "B2", "C3"};
        for (int k = 0; k < 3; ++k) {
            s.share(invs[k], std::to_string(shares[k]).c_str(), static_cast<double>(shares[k]) / amount,
                    0.5 + 0.25 * ((loan + k) % 3));
            s.shares.back().INV_LATE = 50 + 25 * ((loan + k) % 3);
            s.shares.back().INV_PPP = 100 - 50 * (k % 2);
        }
        s.payment.INTEREST = Currency::parse(std::to_string(amount / 100) + "." + std::to_string(10 + loan));
        s.payment.PRINCIPAL = Currency::parse(std::to_string(97 + loan * 13) + ".15");
        s.payment.OLD_BAL = s.loan.fee.LOANAMT;
        s.payment.NEW_BAL = s.payment.OLD_BAL - s.payment.PRINCIPAL;
        if (loan % 3 == 1)
            s.payment.LATE_FEES = Currency::parse(std::to_string(25 + loan) + ".01");
        if (loan % 5 == 2) {
            s.payment.OTHER_I = M("123.45");
            s.payment.LATE_OWED = 1;
        }
        s.feeStep();
        if (loan % 4 == 3)
            s.payment.SRVC_FEE = M("212.51");  // typed over
        s.payment.AMT_REC =
            s.payment.INTEREST + s.payment.PRINCIPAL + s.payment.LATE_FEES + s.payment.OTHER_I;
        const InvestorSplit split =
            SplitToInvestors(s.payment, s.loan, s.shares, BorrowerFiguresOf(s.payment, s.loan, s.context), s.context);
        ASSERT_EQ(split.entries.size(), 3u);
        Currency interest, principal, fee, late, ppp, other;
        for (const CheckEntry& e : split.entries) {
            EXPECT_EQ(e.TOTAL_CHK, e.PRINCIPAL + e.INTEREST + e.LATE_FEE + e.INV_PPP + e.ADVANCE - e.SRVC_FEE -
                                       e.SVCDIF_FEE)
                << e.INV_NUM;
            for (Currency v : {e.INTEREST, e.PRINCIPAL, e.SRVC_FEE, e.LATE_FEE, e.INV_PPP, e.OTHER_FEES})
                EXPECT_EQ(v, base::Cents(v)) << e.INV_NUM;
            interest += e.INTEREST;
            principal += e.PRINCIPAL;
            fee += e.SRVC_FEE;
            late += e.LATE_FEE;
            ppp += e.INV_PPP;
            other += e.OTHER_FEES;
            if (base::Cents(Currency::fromReal(s.payment.INTEREST.real() * e.INV_PRCT)) != e.INTEREST)
                ++odd;
        }
        EXPECT_EQ(interest, s.payment.INTEREST);
        EXPECT_EQ(principal, s.payment.PRINCIPAL);
        EXPECT_EQ(fee, s.payment.SRVC_FEE);
        EXPECT_EQ(late + ppp + other, s.payment.LATE_FEES + s.payment.OTHER_I);
        EXPECT_TRUE(DistributionRemainder(s.payment, split.entries, {}).isZero());
    }
    EXPECT_GT(odd, 0) << "the month holds parts that rounding each entry alone would get wrong";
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
