/*
 * Checks the loan arithmetic and text helpers whose results fill merge values, from terms,
 * penalties and proceeds to note sales, equity and note text. Many figures pass through N, so the
 * expected value is the text a merge form would show and rounding to that form comes last.
 * Currency amounts, month counts and strings are compared directly. Where an input makes a figure
 * impossible, such as an unset date, the functions return an empty optional. The tests share no
 * state and can run in any order.
 */
#include "core/MergeLoanValues.h"

#include "core/MergeForms.h"

#include <gtest/gtest.h>

namespace {

using base::Currency;
using base::Date;

// The form sets the decimals shown: N1 gives one, N3 three, and the default N2 gives two with
// thousands commas.
std::string N(long double value, const char* form = "N2")
{
    return core::FormatMergeDatum(form, core::MergeDatum::Number(value));
}

TEST(LoanMergeValues, YearsOfMonthsAndMonthsToTheBalloon)
{
    EXPECT_EQ(N(core::MonthsAsYears(360), "N1"), "30.0");
    EXPECT_EQ(N(core::MonthsAsYears(100), "N1"), "8.3");
    EXPECT_EQ(N(core::MonthsAsYears(6), "N1"), "0.5");
    EXPECT_EQ(N(core::MonthsAsYears(3), "N1"), "0.3");  // 0.25: the half goes up
    // 1826 days over 30.416 is 60.03 months; 15 days are less than half a month, 16 more.
    EXPECT_EQ(core::MonthsToBalloon(Date::fromYmd(2024, 1, 15), Date::fromYmd(2029, 1, 14)), 60);
    EXPECT_EQ(core::MonthsToBalloon(Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 1, 16)), 0);
    EXPECT_EQ(core::MonthsToBalloon(Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 1, 17)), 1);
    // Either date unset gives nullopt, not zero months, so a caller has to test the result before
    // dereferencing it.
    EXPECT_EQ(core::MonthsToBalloon(Date{}, Date::fromYmd(2029, 1, 14)), std::nullopt);
    EXPECT_EQ(core::MonthsToBalloon(Date::fromYmd(2024, 1, 15), Date{}), std::nullopt);
    // The span is 731 days because 2024 is a leap year; one decimal still shows 2.0.
    EXPECT_EQ(N(*core::PenaltyYears(Date::fromYmd(2024, 1, 1), Date::fromYmd(2026, 1, 1)), "N1"), "2.0");
    EXPECT_EQ(N(*core::PenaltyYears(Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 7, 1)), "N1"), "0.5");
    EXPECT_EQ(core::PenaltyYears(Date{}, Date::fromYmd(2026, 1, 1)), std::nullopt);
    EXPECT_EQ(core::PenaltyYears(Date::fromYmd(2024, 1, 1), Date{}), std::nullopt);
}

TEST(LoanMergeValues, PenaltyAndPerDiemKeepTheirFractions)
{
    // 6 months x 10 / 1200 is 0.05, and 80 % of that is 0.04 of the 100,000 balance.
    EXPECT_EQ(N(core::PenaltyAmount(6, 10, 80, Currency::fromInt(100000))), "4,000.00");
    // 1 x 9.999 / 1200 x 0.6 is 0.0049995: kept to four decimals first it would show 0.01.
    EXPECT_EQ(N(core::PenaltyAmount(1, 9.999, 60, Currency::fromInt(1))), "0.00");
    EXPECT_EQ(core::PenaltyAmount(0, 10, 80, Currency::fromInt(100000)), 0);
    // The flag picks the day count: 12,000 of yearly interest over 360 days is 33.33, over 365 it
    // is 32.88.
    EXPECT_EQ(N(core::PerDiemInterest(12, Currency::fromInt(100000), false)), "33.33");
    EXPECT_EQ(N(core::PerDiemInterest(12, Currency::fromInt(100000), true)), "32.88");
    EXPECT_EQ(N(core::PerDiemInterest(12, Currency{}, false)), "0.00");
}

TEST(LoanMergeValues, ProceedsDeductionsAndTheAmountFinanced)
{
    const auto c = [](double v) { return Currency::fromReal(v); };
    // Net is 100,000 less 3,000, 50,000, 250 and 750. Those four make up the 54,000 of deductions;
    // the last argument, 2,500, lowers only the amount financed.
    const core::LoanProceeds p = core::ComputeLoanProceeds(c(100000), c(3000), c(50000), c(250), c(750), c(2500));
    EXPECT_EQ(p.netProceeds, c(46000));
    EXPECT_EQ(p.totalDeductions, c(54000));
    EXPECT_EQ(p.amountFinanced, c(97500));
    // Four-decimal sums: no binary remainder makes an even result negative.
    const core::LoanProceeds even = core::ComputeLoanProceeds(c(0.3), c(0.1), c(0.1), c(0.1), c(0), c(0));
    EXPECT_EQ(even.netProceeds, Currency{});
    // A shortfall stays negative instead of stopping at zero.
    EXPECT_EQ(core::ComputeLoanProceeds(c(1000), c(3000), {}, {}, {}, {}).netProceeds, c(-2000));
}

TEST(LoanMergeValues, NoteSaleRatioPremiumAndYield)
{
    struct Case {
        double sale, base, rate;
        const char* premium;
        const char* yield;
    };
    // At 95,000 on 100,000 the ratio is 0.95: the premium is -5 % and the yield 10 / 0.95 = 10.53.
    // A zero sale or zero base would divide by zero, so those rows pin the yield at 0.00, and a
    // zero base also gives a zero premium.
    const Case cases[] = {
        {95000, 100000, 10, "-5.00", "10.53"},
        {105000, 100000, 10, "5.00", "9.52"},
        {0, 100000, 10, "-100.00", "0.00"},
        {95000, 0, 10, "0.00", "0.00"},
        {100000, 100000, 0, "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        const core::NoteSaleFigures f =
            core::ComputeNoteSale(Currency::fromReal(c.sale), Currency::fromReal(c.base), c.rate);
        EXPECT_EQ(N(f.premiumPercent), c.premium) << c.sale << " on " << c.base;
        EXPECT_EQ(N(f.yield), c.yield) << c.sale << " on " << c.base;
    }
}

TEST(LoanMergeValues, BalloonMonthsAndTheYearTest)
{
    EXPECT_EQ(core::BalloonLessPrincipalMonths(60, 24), 36);
    EXPECT_EQ(core::BalloonLessPrincipalMonths(60, 23.5), 36);  // 23.5 rounds to 24
    EXPECT_EQ(core::BalloonLessPrincipalMonths(60, 23.4), 37);
    // The result is not held at zero when the principal months exceed the balloon months.
    EXPECT_EQ(core::BalloonLessPrincipalMonths(0, 12), -12);
    // An unset date counts as not after 1900, and the year 1900 itself fails up to its last day.
    EXPECT_FALSE(core::YearAfter1900(Date{}));
    EXPECT_FALSE(core::YearAfter1900(Date::fromYmd(1900, 12, 31)));
    EXPECT_TRUE(core::YearAfter1900(Date::fromYmd(1901, 1, 1)));
    EXPECT_TRUE(core::YearAfter1900(Date::fromYmd(2024, 6, 15)));
}

TEST(LoanMergeValues, ValueForLendingEquityAndCombinedLoanToValue)
{
    EXPECT_EQ(N(core::ValueForLending(250000, 260000)), "250,000.00");
    // A zero first value falls through to the second.
    EXPECT_EQ(N(core::ValueForLending(0, 260000)), "260,000.00");
    EXPECT_EQ(N(core::PropertyEquity(250000, 50000, 100000)), "100,000.00");
    // With no property value the liens alone remain, so equity goes below zero.
    EXPECT_EQ(N(core::PropertyEquity(0, 50000, 100000)), "-150,000.00");
    EXPECT_EQ(N(*core::CombinedLoanToValue(50000, 100000, 250000)), "60.00");
    // Not rounded to four decimals on the way: 1 / 3 x 100 shows 33.33, not 33.34 or 33.30.
    EXPECT_EQ(N(*core::CombinedLoanToValue(0, 1, 3), "N3"), "33.333");
    // A zero value has no ratio, so the result is nullopt rather than a division by zero.
    EXPECT_EQ(core::CombinedLoanToValue(50000, 100000, 0), std::nullopt);
}

TEST(LoanMergeValues, TaxNoticeWordsInAnyCaseWithBlanksAround)
{
    // The whole text must match once outer blanks are dropped; a trailing year or a doubled inner
    // blank fails.
    const std::pair<const char*, bool> cases[] = {
        {"TAX NOTICE", true}, {"  tax notice ", true}, {"Tax Notice", true}, {"TAX NOTICE 2024", false},
        {"TAX  NOTICE", false}, {"", false}, {"NOTICE", false}};
    for (const auto& [source, notice] : cases)
        EXPECT_EQ(core::IsTaxNotice(source), notice) << '"' << source << '"';
}

TEST(LoanMergeValues, NoteTextCleanedAndCutIntoPieces)
{
    // Line breaks and the 0x8D byte are removed, not replaced by blanks, so "1" runs into "Block".
    // The blank after \x8d also ends the escape, which would swallow a following hex digit.
    EXPECT_EQ(core::CleanNoteText("Lot 1\r\nBlock\x8d 2\n"), "Lot 1Block 2");
    const std::string text = std::string(50, 'A') + std::string(48, 'B');
    // The 98 characters split into 65 and 33, and the list is still padded with empty strings to
    // the six pieces asked for.
    const auto pieces = core::CutIntoPieces(text, 65, 6);
    // Must stop the test on failure, since the checks below index all six pieces.
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(pieces[0], std::string(50, 'A') + std::string(15, 'B'));
    EXPECT_EQ(pieces[1], std::string(33, 'B'));
    for (std::size_t i = 2; i < 6; ++i)
        EXPECT_EQ(pieces[i], "");
    // Exactly full pieces, and what lies beyond them left out.
    const auto full = core::CutIntoPieces(std::string(140, 'x') + "END", 70, 2);
    EXPECT_EQ(full[1], std::string(70, 'x'));
    EXPECT_EQ(core::CutIntoPieces("", 70, 5), std::vector<std::string>(5));
}

} // namespace
