// The loan window's small figures, the high-cost test and the lien totals on plain values.
#include "records/Encumbrance.h"
#include "records/HighCost.h"
#include "records/LoanFieldRules.h"
#include "records/LoanFigures.h"

#include <gtest/gtest.h>

using base::Currency;
using base::Date;

namespace {

// Checks the loan calculations as plain functions, without a window or a data folder: each test
// builds its input from literals and compares what comes back, often as the text shown to the
// user. The high-cost tests start from firstLien(), a loan whose APR passes, and from the two rows
// of kYields, and change only the fields their case is about. The lien tests write their lists in
// place.
Date ymd(int y, int m, int d)
{
    return Date::fromYmd(y, m, d);
}
// Amounts are given as text, so cents do not pass through a binary floating-point number on the
// way.
Currency money(const char* text)
{
    return Currency::parse(text);
}

// ---- odd days

TEST(OddDays, CountedFromTheStartOfTheFirstPaymentPeriod)
{
    // The count runs from the funding to the first payment moved back by one period. Monthly, 1
    // March goes back to 1 February, 22 days after 10 January. Quarterly it goes back to 1
    // December 2008, 40 days before the funding, and the result stays negative.
    const struct {
        const char* name;
        const char* type;
        const char* status;
        const char* frequency;
        // A step back in months is clamped: 31 March becomes 28 February, 18 days after the 10th.
        // Bi-monthly goes back 15 days, from 15 February to 31 January, 11 days after the 20th.
        Date fund, first;
        // Matters for the annual loan: the same dates give 0 without the button and 22 with it.
        bool button;
        int days;
        // Tells a type that is not counted here at all from a count that came to zero.
        bool engine;
    } cases[] = {
        {"monthly", "A", "S", "Monthly", ymd(2009, 1, 10), ymd(2009, 3, 1), false, 22, false},
        {"quarterly: before the funding", "A", "S", "Quarterly", ymd(2009, 1, 10), ymd(2009, 3, 1), false, -40, false},
        {"bi-monthly: half a month back", "A", "S", "Bi Monthly", ymd(2009, 1, 20), ymd(2009, 2, 15), false, 11, false},
        {"annual on leaving the date: none", "A", "S", "Annual", ymd(2009, 1, 10), ymd(2010, 2, 1), false, 0, false},
        {"annual by the button: a year back", "A", "S", "Annual", ymd(2009, 1, 10), ymd(2010, 2, 1), true, 22, false},
        {"status D: from the funding itself", "I", "D", "Monthly", ymd(2009, 1, 10), ymd(2009, 2, 1), false, 22, false},
        {"no payments: no months back", "I", "S", "No", ymd(2009, 1, 10), ymd(2009, 2, 1), true, 22, false},
        {"the day clamped to the month's end", "A", "S", "Monthly", ymd(2009, 2, 10), ymd(2009, 3, 31), false, 18,
         false},
        {"an engine type counts none", "W", "S", "Monthly", ymd(2009, 1, 10), ymd(2009, 3, 1), false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const records::OddDaysCount r = records::CountOddDays(c.type, c.status, c.frequency, c.fund, c.first, c.button);
        EXPECT_EQ(r.engineType, c.engine);
        EXPECT_EQ(r.days, c.days);
    }
    // The range that can be stored runs from 1 to 61, both included; each end is tested from both
    // sides.
    EXPECT_TRUE(records::OddDaysStorable(1));
    EXPECT_TRUE(records::OddDaysStorable(61));
    EXPECT_FALSE(records::OddDaysStorable(62));
    EXPECT_FALSE(records::OddDaysStorable(0));
    // 100,000 at 12 %: a per diem of 33.3333 over 22 days.
    EXPECT_EQ(records::OddDaysInterest(22, money("33.3333")).toString(2), "733.33");
}

TEST(LoanFigures, PointsReservesRatiosLoanToValueImpoundAndYield)
{
    // The flag picks the amount the points are taken on: 2 % of 150,000 without it, 2 % of 50,000
    // with it. Zero points give no value at all, not an amount of zero.
    EXPECT_EQ(records::PointsAmount(2, false, money("50000"), money("150000"))->toString(2), "3000.00");
    EXPECT_EQ(records::PointsAmount(2, true, money("50000"), money("150000"))->toString(2), "1000.00");
    EXPECT_FALSE(records::PointsAmount(0, false, money("50000"), money("150000")));

    EXPECT_EQ(records::ReserveAmount(6, money("85.50"))->toString(2), "513.00");
    EXPECT_FALSE(records::ReserveAmount(0, money("85.50")));

    // Both ratios divide by the second amount: 1,500 and 2,000 of 5,000. When it is zero both
    // texts stay empty, which avoids the division, and a ratio too large to show is left empty as
    // well.
    const records::Ratios r = records::BorrowerRatios(money("1500"), money("5000"), money("2000"));
    EXPECT_EQ(r.first, "30 %");
    EXPECT_EQ(r.second, "40 %");
    const records::Ratios none = records::BorrowerRatios(money("1500"), Currency(), money("2000"));
    EXPECT_EQ(none.first, "");
    EXPECT_EQ(none.second, "");
    EXPECT_EQ(records::BorrowerRatios(money("60000"), money("5000"), money("2000")).first, "") << "1,200 %";

    // The first two amounts are added: 200,000 of 250,000 is 80 %.
    EXPECT_EQ(records::LoanToValue(money("150000"), money("50000"), money("250000")), 80);
    EXPECT_EQ(records::LoanToValueText(80), "80 %");
    EXPECT_FALSE(records::LoanToValue(money("150000"), Currency(), money("15000"))) << "1,000 %";
    EXPECT_FALSE(records::LoanToValue(money("9990"), Currency(), money("1000"))) << "999 %";
    // The last whole percentage accepted; 999 already gives no value.
    EXPECT_EQ(records::LoanToValue(money("9980"), Currency(), money("1000")), 998);
    // Without the first amount there is no ratio, even though the second alone would give 20 %.
    EXPECT_FALSE(records::LoanToValue(Currency(), money("50000"), money("250000")));
    EXPECT_FALSE(records::LoanToValue(money("150000"), Currency(), Currency()));
    EXPECT_EQ(records::LoanToValue(money("125"), Currency(), money("1000")), 12) << "12.5 to even";

    // 250 + 1,028.61 + 15. Without the first amount there is no combined payment, although the
    // other two are given.
    EXPECT_EQ(records::PaymentWithImpound(money("250"), money("1028.61"), money("15")), "$1,293.61");
    EXPECT_FALSE(records::PaymentWithImpound(Currency(), money("1028.61"), money("15")));

    // The yearly interest of 10,000 on a price of 90,000. A price of zero gives 0 instead of a
    // division by zero.
    EXPECT_NEAR(records::NoteYield(money("100000"), 10, money("90000")), 11.1111, 1e-4);
    EXPECT_EQ(records::NoteYield(money("100000"), 10, Currency()), 0);

    // February has no 31st, so the due date falls back to the last day of the month.
    EXPECT_EQ(records::StraightNoteDue(ymd(2025, 1, 31), 1), ymd(2025, 2, 28));
}

TEST(LoanFieldRules, SameAddressZeroAmountAndTheirMessages)
{
    // Case and trailing blanks do not count, since table fields come padded to their width, but
    // the rest must be exactly this one word.
    EXPECT_TRUE(records::MeansSameAddress("same      "));
    EXPECT_TRUE(records::MeansSameAddress("SaMe"));
    EXPECT_FALSE(records::MeansSameAddress("SAMEX"));
    EXPECT_FALSE(records::MeansSameAddress("Same Street 4"));
    // The last argument only changes the wording, O speaking of an asset price. An empty text
    // means no objection: for an account beginning with Z, for status P and for an amount that is
    // not zero.
    EXPECT_EQ(records::ZeroLoanAmountMessage(Currency(), "100", "S", "A"),
              "Loan amount cannot be zero unless loan is marked paid off.");
    EXPECT_EQ(records::ZeroLoanAmountMessage(Currency(), "100", "S", "O"),
              "Asset Price cannot be zero unless loan is marked paid off.");
    EXPECT_EQ(records::ZeroLoanAmountMessage(Currency(), "Z100", "S", "A"), "");
    EXPECT_EQ(records::ZeroLoanAmountMessage(Currency(), "100", "P", "A"), "");
    EXPECT_EQ(records::ZeroLoanAmountMessage(money("1"), "100", "S", "A"), "");
    EXPECT_EQ(records::MsgPropertyExists("2"), "Property # 2 already in the system!");
}

// ---- high-cost test

records::TBillRow tbill(Date pub, double yr2, double yr5, double yr30)
{
    records::TBillRow r;
    // The columns not passed in hold their own number of years, so the yield that comes back shows
    // which column was read.
    r.PUB_DATE = pub;
    r.YR_1 = 1;
    r.YR_2 = yr2;
    r.YR_3 = 3;
    r.YR_5 = yr5;
    r.YR_10 = 10;
    r.YR_20 = 20;
    r.YR_30 = yr30;
    return r;
}

// Its APR of 11 lies under the limit of 12 that kYields gives it. Being owner occupied, with
// INCR_LOAN and COMM_OTHLN left at their defaults, it meets none of the exemptions.
records::HighCostInput firstLien()
{
    records::HighCostInput in;
    in.DATE_REC = ymd(2008, 3, 15);
    in.TERM = 360;
    in.POSITION = 1;
    in.APR = 11;
    in.LOANAMT = money("100000");
    in.OWNER_OCC = true;
    in.brokerFees = money("1000");
    return in;
}

// Newest row first. The February row is in force on 15 March but not yet on 15 February, when the
// fallback to the oldest row picks it all the same.
const std::vector<records::TBillRow> kYields = {tbill(ymd(2008, 3, 3), 2.5, 3.5, 4.5),
                                                tbill(ymd(2008, 2, 1), 2.0, 3.0, 4.0)};

TEST(HighCost, TheYieldInForceOnTheDateOpenedOfTheTermsColumn)
{
    const records::HighCost h = records::ComputeHighCost(firstLien(), kYields);
    EXPECT_EQ(h.yield, 4.0) << "the March row is in force from April 1 only";
    EXPECT_EQ(h.yearsText, "30 Year TBill");
    EXPECT_EQ(h.limitCaption, "T-Bill + 8% Limit (1st)");
    EXPECT_EQ(h.yieldText, "4.000 %");
    // The yield of 4 plus the 8 points allowed on a first lien.
    EXPECT_EQ(h.limitText, "12.000 %");
    EXPECT_EQ(h.aprTest, records::HighCostResult::Pass);

    records::HighCostInput april = firstLien();
    april.DATE_REC = ymd(2008, 4, 1);
    EXPECT_EQ(records::ComputeHighCost(april, kYields).yield, 4.5);
    records::HighCostInput early = firstLien();
    early.DATE_REC = ymd(2008, 2, 15);
    EXPECT_EQ(records::ComputeHighCost(early, kYields).yield, 4.0) << "none in force: the oldest";

    // Terms are in months. 30 months still reads the 2 year column, while 42 months goes up to 5
    // years and 252 months, just past twenty years, to 30. A term of zero reads the 1 year column.
    const struct {
        int term;
        int years;
        double yield;
    } terms[] = {{30, 2, 2.0}, {42, 5, 3.0}, {12, 1, 1}, {0, 1, 1}, {120, 10, 10}, {240, 20, 20}, {252, 30, 4.0}};
    for (const auto& t : terms) {
        SCOPED_TRACE(t.term);
        records::HighCostInput in = firstLien();
        in.TERM = t.term;
        const records::HighCost r = records::ComputeHighCost(in, kYields);
        // Checked along with the yield because the 3 and 5 year columns of this row both hold 3,
        // so the yield alone could not tell them apart.
        EXPECT_EQ(r.years, t.years);
        EXPECT_EQ(r.yield, t.yield);
    }
}

TEST(HighCost, TheAprAndFeeTestsAndTheMark)
{
    using R = records::HighCostResult;
    records::HighCostInput second = firstLien();
    second.POSITION = 2;
    // Exactly on the limit, which still passes; 14.001 is the first value here to fail.
    second.APR = 14;  // yield 4 + 10
    records::HighCost h = records::ComputeHighCost(second, kYields);
    EXPECT_EQ(h.limitCaption, "T-Bill + 10% Limit");
    EXPECT_EQ(h.aprTest, R::Pass);
    EXPECT_EQ(h.overall, R::Pass);
    EXPECT_EQ(h.sec32, false);
    second.APR = 14.001;
    h = records::ComputeHighCost(second, kYields);
    EXPECT_EQ(h.aprTest, R::Fail);
    EXPECT_EQ(h.overall, R::Fail);
    EXPECT_EQ(h.sec32, true);

    records::HighCostInput fees = firstLien();
    // 100,000 less the fees leaves 94,339.63 financed, and 6 % of that is 5,660.3778, shown as
    // 5,660.38. The fee lies just below it.
    fees.brokerFees = money("5660.37");
    h = records::ComputeHighCost(fees, kYields);
    EXPECT_EQ(h.feeLimitText, "$5,660.38");
    EXPECT_EQ(h.feesText, "$5,660.37");
    EXPECT_EQ(h.amountFinancedText, "$94,339.63");
    EXPECT_EQ(h.feeTest, R::Pass);
    // One cent more lowers the amount financed to 94,339.62 and the limit to 5,660.3772. The fee
    // is above that, though both would read 5,660.38 once rounded.
    fees.brokerFees = money("5660.38");
    h = records::ComputeHighCost(fees, kYields);
    EXPECT_EQ(h.feeTest, R::Fail);
    EXPECT_EQ(h.sec32, true);
    // 6 % of the 4,600 financed would be only 276, so the minimum applies, and a fee equal to it
    // passes.
    fees.LOANAMT = money("5000");
    fees.brokerFees = money("400");
    h = records::ComputeHighCost(fees, kYields);
    EXPECT_EQ(h.feeLimitText, "$400.00") << "the minimum";
    EXPECT_EQ(h.feeTest, R::Pass);

    records::HighCostInput none = firstLien();
    none.APR = 20;
    // Without fees neither test is decided, not even the APR one, although 20 lies far above the
    // limit.
    none.brokerFees = Currency();
    h = records::ComputeHighCost(none, kYields);
    EXPECT_EQ(h.aprTest, R::Incomplete);
    EXPECT_EQ(h.feeTest, R::Incomplete);
    EXPECT_FALSE(h.overall) << "the overall label keeps its text";
    EXPECT_FALSE(h.sec32) << "the mark stays as it is";
}

TEST(HighCost, ExemptionsOverwriteInTheirOrderAndClearTheMark)
{
    records::HighCostInput in = firstLien();
    // Far above the limit, so it is the exemption and not a pass that clears the mark below.
    in.APR = 20;
    in.OWNER_OCC = false;
    EXPECT_EQ(records::ComputeHighCost(in, kYields).exemption, records::MsgNonOwnerOccupied);
    // The conditions pile up and are not reset: the loan is still not owner occupied, so each new
    // message shows which check has the last word.
    in.INCR_LOAN = true;
    EXPECT_EQ(records::ComputeHighCost(in, kYields).exemption, records::MsgIncrementalExempt);
    in.COMM_OTHLN = "C";
    EXPECT_EQ(records::ComputeHighCost(in, kYields).exemption, records::MsgCommercialExempt);
    in.LOANAMT = money("500000");
    const records::HighCost h = records::ComputeHighCost(in, kYields);
    EXPECT_EQ(h.exemption, "Section 32 Rules Do Not Apply to Loans over $417,000.");
    EXPECT_EQ(h.sec32, false);
    EXPECT_FALSE(h.overall);
    // The limit itself is not over it, so the earlier commercial message comes through again.
    in.LOANAMT = money("417000");
    EXPECT_EQ(records::ComputeHighCost(in, kYields).exemption, records::MsgCommercialExempt) << "not above the limit";
}

TEST(HighCost, AnEmptyTreasuryTableReadsZeroYields)
{
    records::HighCostInput in = firstLien();
    const records::HighCost first = records::ComputeHighCost(in, {});
    EXPECT_EQ(first.yield, 0);
    // With no row to read, the yield is 0 and the limit is the bare margin: 8 for a first lien and
    // 10 for a second.
    EXPECT_EQ(first.limitText, "8.000 %");
    in.POSITION = 2;
    EXPECT_EQ(records::ComputeHighCost(in, {}).limitText, "10.000 %");
}

// ---- liens

TEST(Encumbrances, TheSevenTotalsAndTheMark)
{
    const records::EncumbranceTotals none = records::TotalEncumbrances({});
    for (Currency c : {none.ENC_TOTAL, none.ENC_PAYOFF, none.ENC_STAY, none.ENC_SENIOR, none.ENC_EXPECT,
                       none.ENC_REMAIN, none.ENC_DEL})
        EXPECT_TRUE(c.isZero());
    EXPECT_FALSE(none.PO_ENC);

    // With all three flags set, the balance counts as paid off, senior and expected, and nothing
    // is left in the totals for liens that stay or remain.
    records::Lien paidOff{money("50000"), Currency(), true, true, true};
    records::EncumbranceTotals t = records::TotalEncumbrances({paidOff});
    EXPECT_EQ(t.ENC_TOTAL, money("50000"));
    EXPECT_EQ(t.ENC_PAYOFF, money("50000"));
    EXPECT_EQ(t.ENC_SENIOR, money("50000"));
    EXPECT_EQ(t.ENC_EXPECT, money("50000"));
    EXPECT_TRUE(t.ENC_STAY.isZero());
    EXPECT_TRUE(t.ENC_REMAIN.isZero());
    EXPECT_TRUE(t.PO_ENC);

    // The opposite lien, with no flag set. Its 20,000 raises the total to 70,000 and is all of
    // ENC_STAY. The 1,500 goes into ENC_DEL by itself and does not change the balances.
    records::Lien junior{money("20000"), money("1500"), false, false, false};
    t = records::TotalEncumbrances({paidOff, junior});
    EXPECT_EQ(t.ENC_TOTAL, money("70000"));
    EXPECT_EQ(t.ENC_STAY, money("20000"));
    EXPECT_EQ(t.ENC_SENIOR, money("50000")) << "not senior";
    EXPECT_TRUE(t.ENC_REMAIN.isZero());
    EXPECT_EQ(t.ENC_DEL, money("1500"));
}

TEST(Encumbrances, ThePropertysLienSumsBySelector)
{
    // The two senior liens differ only in amount and in the last flag, the one that REM and EXP
    // choose by; BOTH adds them up.
    const std::vector<records::Lien> liens = {{money("100000"), Currency(), false, true, false},
                                              {money("20000"), Currency(), false, true, true}};
    EXPECT_EQ(records::SeniorLienSum(liens, "REM"), money("100000"));
    EXPECT_EQ(records::SeniorLienSum(liens, "EXP"), money("20000"));
    EXPECT_EQ(records::SeniorLienSum(liens, "BOTH"), money("120000"));
    EXPECT_TRUE(records::SeniorLienSum({}, "REM").isZero());
}

} // namespace
