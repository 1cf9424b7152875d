/*
 * Checks the level payment worked out from a frequency word, a yearly rate, an amount, a funding
 * date, a first payment date and a payment count. The two payment calls, one for each schedule,
 * return an optional: the payment, zero after a warning when the calculation fails, or nothing
 * when a date is blank. Compute takes the schedule as an argument and hands back status, payment
 * and message without a prompt. Warnings land in the shared prompt records, so an expected message
 * is scripted before the call that raises it.
 */
#include "core/TValueEngineUnit.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

using base::Currency;
using base::Date;
using Kind = qvtest::ScriptedPrompt::Kind;

namespace {
Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }
Currency cur(const char* s) { return Currency::parse(s); }
} // namespace

TEST(TValueEngine, SolvesBothSchedulesByFrequencyWord) {
    // Expected payments from a bisection on each schedule's rows in decimal arithmetic.
    EXPECT_EQ(TValueEngine::Semiannual360Payment("Monthly", 12, cur("100000"), ymd(2024, 1, 15), ymd(2024, 3, 1), cur("360")),
              cur("1034.3837"));
    EXPECT_EQ(TValueEngine::Semiannual360Payment("Quarterly", 9, cur("250000"), ymd(2024, 1, 10), ymd(2024, 5, 1), cur("40")),
              cur("9595.6833"));
    EXPECT_EQ(TValueEngine::ExactDaysPayment("Bi Monthly", 10, cur("30000"), ymd(2024, 1, 5), ymd(2024, 2, 1), cur("24")),
              cur("1320.5106"));
    EXPECT_EQ(TValueEngine::ExactDaysPayment("Annual", 7, cur("80000"), ymd(2024, 3, 1), ymd(2025, 3, 1), cur("10")),
              cur("11443.2231"));
    // Words it does not know are monthly, as everywhere else.
    EXPECT_EQ(TValueEngine::Semiannual360Payment("monthly", 12, cur("100000"), ymd(2024, 1, 15), ymd(2024, 3, 1), cur("360")),
              cur("1034.3837"));
    EXPECT_TRUE(qvtest::prompts().records().empty());
}

// The count is cut to a whole number and then raised to at least one, so 0.9999 and -3 both give
// 100000 * 1.01 = 101000. For 2.75 the two payments are 100000 * 1.0201 / 2.01 = 50751.2438. In
// the last case 60 days lie between the dates, and 12 % * 60 / 360 = 2 % makes 102000.
TEST(TValueEngine, CountsTheWholePaymentsAndAtLeastOne) {
    struct Case { const char* count; const char* payment; } cases[] = {
        {"0", "101000"}, {"0.9999", "101000"}, {"-3", "101000"},  // one payment after a month at 12 %
        {"2.75", "50751.2438"},                                     // two payments
    };
    for (auto& c : cases) {
        EXPECT_EQ(TValueEngine::Semiannual360Payment("Monthly", 12, cur("100000"), ymd(2024, 1, 1), ymd(2024, 2, 1), cur(c.count)),
                  cur(c.payment)) << c.count;
    }
    // "No" has no periods a year, so its count is 0: one payment.
    EXPECT_EQ(TValueEngine::ExactDaysPayment("No", 12, cur("100000"), ymd(2024, 1, 1), ymd(2024, 3, 1), cur("0")), cur("102000"));
}

TEST(TValueEngine, CalculationErrorWarnsAndGivesZero) {
    qvtest::prompts().expectMessage(Kind::Warning, "TValue: Error calculating payment.");
    auto p = TValueEngine::ExactDaysPayment("Monthly", 10, cur("1000"), ymd(2024, 3, 1), ymd(2024, 2, 1), cur("12"));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, Currency());
    ASSERT_EQ(qvtest::prompts().records().size(), 1u);
    EXPECT_EQ(qvtest::prompts().records()[0].text,
              "TValue: Error calculating payment.\r\nError was: \r\nThe first payment date is before the funding date.");
}

TEST(TValueEngine, BlankDateStopsTheCallerSilently) {
    // An optional holding zero would count as true here, so this passes only when no value comes
    // back, unlike after a calculation error.
    EXPECT_FALSE(TValueEngine::Semiannual360Payment("Monthly", 10, cur("1000"), Date(), ymd(2024, 2, 1), cur("12")));
    EXPECT_FALSE(TValueEngine::ExactDaysPayment("Monthly", 10, cur("1000"), ymd(2024, 2, 1), Date(), cur("12")));
    EXPECT_TRUE(qvtest::prompts().records().empty());
}

TEST(TValueEngine, ComputeReportsInsteadOfShowing) {
    auto out = TValueEngine::Compute(TValueEngine::Schedule::Semiannual360, "Monthly", 10, cur("1000"), ymd(2024, 3, 1),
                                     ymd(2024, 2, 1), cur("12"));
    EXPECT_EQ(out.status, TValueEngine::Outcome::Status::CalcError);
    EXPECT_EQ(out.payment, Currency());
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(out.message.rfind(TValueEngine::CalcErrorText, 0), 0u);
    EXPECT_TRUE(qvtest::prompts().records().empty());
}
