/*
 * Runs the text, dialog, money, date and import helpers of vem32 against tables of inputs and
 * expected results. Most tests loop over a local array of cases and stream the input into the
 * failure message, so a failed row can be told from its neighbours. Dates and amounts are written
 * as text and turned into values just before the call. The dialog and date checks also depend on a
 * program-wide prompt: one test swaps in its own and must put the old one back, the other clears
 * the shared one before each case.
 */
#include "core/MessageDlg.h"
#include "core/Vem32.h"
#include "support/ScriptedPrompt.h"

#include <cmath>
#include <iomanip>
#include <gtest/gtest.h>

using base::Currency;
using base::Date;
using K = qvtest::ScriptedPrompt::Kind;

namespace {
// The text is year, month and day without separators, as in "20240131". Eight blanks stand for a
// blank date, which the VerifyDate cases rely on.
Date d(const char* dbf) { return Date::fromDbf(dbf); }
// Amounts start as decimal text so that no binary double comes between the figure in the table and
// the Currency under test.
Currency money(const char* s) { return Currency::parse(s); }
} // namespace

// ---- Text ----------------------------------------------------------------------------------

TEST(Vem32Text, RepeatSpaceAndRightAtTheirEdges) {
    // Zero and negative counts both give empty text instead of failing, so a computed width may
    // drop below zero without a check by the caller.
    EXPECT_EQ(vem32::RepeatText("ab", 3), "ababab");
    EXPECT_EQ(vem32::RepeatText("ab", 1), "ab");
    EXPECT_EQ(vem32::RepeatText("ab", 0), "");
    EXPECT_EQ(vem32::RepeatText("ab", -2), "");
    EXPECT_EQ(vem32::RepeatText("", 5), "");
    EXPECT_EQ(vem32::SpaceText(3), "   ");
    EXPECT_EQ(vem32::SpaceText(0), "");
    EXPECT_EQ(vem32::SpaceText(-1), "");

    // A count larger than the text returns the whole text without padding; zero or less returns
    // nothing. "ABCDE" with 2 keeps the last two characters, "DE".
    struct Case { const char* text; int n; const char* want; } cases[] = {
        {"ABC", 5, "ABC"}, {"ABCDE", 2, "DE"}, {"ABC", 3, "ABC"}, {"ABC", 0, ""}, {"ABC", -1, ""}, {"", 2, ""},
    };
    for (auto& c : cases) EXPECT_EQ(vem32::RightText(c.text, c.n), c.want) << c.text << " " << c.n;
}

// After a replacement the search looks at the changed text again. "aabb" without "ab" first
// becomes "ab" and then "", and "aaaa" with "aa" to "a" shrinks through "aaa" and "aa" to "a",
// where a single pass would stop at "aa". A replacement that contains the search text would never
// finish that way, so there each original occurrence is replaced just once.
TEST(Vem32Text, ReplaceAllTextRestartsFromTheBeginning) {
    struct Case { const char* text; const char* search; const char* repl; const char* want; } cases[] = {
        {"aabb", "ab", "", ""},           // a deletion that makes a new occurrence
        {"a-b--c", "-", "", "abc"},
        {"hello", "l", "L", "heLLo"},
        {"aaaa", "aa", "a", "a"},
        {"xyz", "", "Q", "xyz"},          // empty search changes nothing
        {"abc", "x", "y", "abc"},
        {"", "a", "b", ""},
        {"JAN 5, 2010", "JAN", "01", "01 5, 2010"},
        {"a.b.", ".", "..", "a..b.."},    // replacement holding the search text: once each, and it ends
        {"xx", "x", "xx", "xxxx"},
    };
    for (auto& c : cases) {
        // ReplaceAllText changes its argument in place, so each case works on its own copy of the
        // literal.
        std::string t = c.text;
        vem32::ReplaceAllText(t, c.search, c.repl);
        EXPECT_EQ(t, c.want) << c.text << " / " << c.search << " -> " << c.repl;
    }
}

// Positions count from 1, and 0 means not found. Matches may overlap: "bb" is last found in "bbb"
// at 2. An empty search text matches just past the end, which gives length plus one: 4 for "abc"
// and 1 for "".
TEST(Vem32Text, LastTextPos) {
    struct Case { const char* search; const char* text; int want; } cases[] = {
        {"b", "abcb", 4}, {"bb", "bbb", 2}, {"abc", "abc", 1}, {"x", "abc", 0},
        {"abcd", "abc", 0}, {"", "abc", 4}, {"", "", 1}, {"a", "", 0},
    };
    for (auto& c : cases) EXPECT_EQ(vem32::LastTextPos(c.search, c.text), c.want) << c.search << " in " << c.text;
}

// ---- Dialog --------------------------------------------------------------------------------

namespace {
// Records the default button each question was asked with.
class DefaultRecorder : public qvtest::ScriptedPrompt {
public:
    // Each question below expects a default that differs from the value left here before it (Ok,
    // then Cancel, Yes, Cancel), so a question that bypasses these overrides cannot pass by
    // accident.
    ui::Answer lastDefault = ui::Answer::Ok;
    // Only the default is noted here. The base class still has to be called, because it supplies
    // the queued answer and keeps the count that pending() reports.
    ui::Answer yesNo(const std::string& t, ui::Answer def, const std::string& ti) override {
        lastDefault = def;
        return ScriptedPrompt::yesNo(t, def, ti);
    }
    ui::Answer yesCancel(const std::string& t, ui::Answer def, const std::string& ti) override {
        lastDefault = def;
        return ScriptedPrompt::yesCancel(t, def, ti);
    }
    ui::Answer okCancel(const std::string& t, ui::Answer def, const std::string& ti) override {
        lastDefault = def;
        return ScriptedPrompt::okCancel(t, def, ti);
    }
};
} // namespace

// The recorder lives on this test's stack while the installed prompt is global, so the last
// statement must be reached before the recorder is destroyed. The checks are EXPECT and not ASSERT
// for that reason: a failed ASSERT would return early and leave the global pointing at a dead
// object.
TEST(Vem32Dialog, MessageDlgWithDefaultAsksTheButtonSetWithTheDefaultFocused) {
    using vem32::MsgDlgButtons;
    using vem32::MsgDlgType;
    DefaultRecorder rec;
    ui::Prompt* previous = ui::installPrompt(&rec);

    // The answer has to be queued before the question is asked. The last argument is a piece of
    // the question's text, which ties the answer to this question.
    rec.answer(K::YesCancel, ui::Answer::Cancel, "DELETE THIS PAYMENT");
    EXPECT_EQ(vem32::MessageDlgWithDefault("ARE YOU SURE YOU WANT TO DELETE THIS PAYMENT?", MsgDlgType::Confirmation,
                                           MsgDlgButtons::YesCancel, ui::Answer::Cancel),
              ui::Answer::Cancel);
    EXPECT_EQ(rec.lastDefault, ui::Answer::Cancel);

    rec.answer(K::YesNo, ui::Answer::Yes, "initial payment");
    EXPECT_EQ(vem32::MessageDlgWithDefault("Charge servicing fee on this initial payment? ", MsgDlgType::Confirmation,
                                           MsgDlgButtons::YesNo, ui::Answer::Yes),
              ui::Answer::Yes);
    EXPECT_EQ(rec.lastDefault, ui::Answer::Yes);

    // The answer differs from the default here, which shows that the result is the button chosen
    // and not the default handed back. The type is Warning, yet the button set decides that this
    // is asked as an Ok/Cancel question.
    rec.answer(K::OkCancel, ui::Answer::Ok);
    EXPECT_EQ(vem32::MessageDlgWithDefault("Go on?", MsgDlgType::Warning, MsgDlgButtons::OkCancel, ui::Answer::Cancel),
              ui::Answer::Ok);
    EXPECT_EQ(rec.lastDefault, ui::Answer::Cancel);

    // With Ok as the only button there is nothing to choose: the text is expected as a warning
    // message and the result is Ok. The pending count of zero then proves that every scripted
    // answer and message was used up.
    rec.expectMessage(K::Warning, "Careful");
    EXPECT_EQ(vem32::MessageDlgWithDefault("Careful", MsgDlgType::Warning, MsgDlgButtons::Ok, ui::Answer::Ok),
              ui::Answer::Ok);
    EXPECT_EQ(rec.pending(), 0u);

    // If no prompt was installed before, the shared scripted one takes over, so later tests that
    // look at prompts() still find their messages there.
    ui::installPrompt(previous ? previous : &qvtest::prompts());
}

// ---- Money ---------------------------------------------------------------------------------

TEST(Vem32Money, RoundDecimalsTakesExactHalvesAwayFromZero) {
    // Rounding needs a small nudge because many halves lie below their decimal value in binary:
    // 2.675 is stored as 2.67499999999999982 and must still give 2.68. The nudge has to grow with
    // the value but stay small. Near 123456789012 neighbouring doubles are about 0.000015 apart,
    // so .345 can be off by half of that and must go up, while .3449, only 0.0001 lower, must stay
    // at .34.
    struct Case { double v; int d; double want; } cases[] = {
        {2.345, 2, 2.35},   {-2.345, 2, -2.35}, {0.125, 2, 0.13},      {-0.125, 2, -0.13},
        {2.3449999, 2, 2.34}, {-2.3449999, 2, -2.34}, {0.0049999, 2, 0.0},
        {100000.125, 2, 100000.13}, {-2.675, 2, -2.68}, {9.995, 2, 10.0},
        {1.5, 0, 2.0},      {-1.5, 0, -2.0},    {2.5, 0, 3.0},         {0.5, 0, 1.0},
        // 3 * 1.15 is a hair below 3.45 in binary: the nudge still carries it up
        {3 * 1.15, 1, 3.5}, {-3 * 1.15, 1, -3.5},
        // halves that a double cannot hold exactly at this size
        {1000000.005, 2, 1000000.01}, {-1000000.005, 2, -1000000.01}, {987654321.125, 2, 987654321.13},
        {123456789012.345, 2, 123456789012.35},
        {1e-12, 2, 0.0},    {7.0, 3, 7.0},      {1234.5678, 4, 1234.5678}, {1234.5678, 0, 1235.0},
        // just below a half at large sizes: the nudge must not carry them over
        {123456789.0149999, 2, 123456789.01},    {-123456789.0149999, 2, -123456789.01},
        {1000000000.0049996, 2, 1000000000.0},   {-1000000000.0049996, 2, -1000000000.0},
        {123456789012.3449, 2, 123456789012.34}, {-123456789012.3449, 2, -123456789012.34},
        {123456789.015, 2, 123456789.02},        {-123456789.015, 2, -123456789.02},
        {1000000000.005, 2, 1000000000.01},      {-1000000000.005, 2, -1000000000.01},
        {922337203685.125, 2, 922337203685.13},  {12345678.00005, 4, 12345678.0001},
    };
    // Seventeen digits tell any two doubles apart. The default six would print 123456789012.3449
    // as 1.23457e+11 and hide which case failed.
    for (auto& c : cases) EXPECT_EQ(vem32::RoundDecimals(c.v, c.d), c.want) << std::setprecision(17) << c.v << " at " << c.d;
}

// Here the error comes from arithmetic and not only from storing a typed figure. 1010.00 * 9 /
// 1200 is 7.575 on paper and must give 7.58; 1000.05 * 0.5 is 500.025 and must give 500.03.
TEST(Vem32Money, RoundDecimalsOfComputedHalvesGoesAwayFromZero) {
    // Products and quotients that are halves on paper and a hair short of one in binary.
    struct Case { double v; int d; double want; } cases[] = {
        {1010.00 * 9 / 1200, 2, 7.58},           {-1010.00 * 9 / 1200, 2, -7.58},
        {1.15 * 3, 1, 3.5},                       {-1234567.89 * 0.5, 2, -617283.95},
        {1000.05 * 0.5, 2, 500.03},                {1234567.89 * 0.5, 2, 617283.95},
        {2000000.01 * 0.5, 2, 1000000.01},        {-2000000.01 * 0.5, 2, -1000000.01},
        {30000000.09 / 2, 2, 15000000.05},        {0.285 * 100 / 100, 2, 0.29},
    };
    for (auto& c : cases) EXPECT_EQ(vem32::RoundDecimals(c.v, c.d), c.want) << std::setprecision(17) << c.v << " at " << c.d;
}

TEST(Vem32Money, RoundDecimalsAtZeroGivesPlainZero) {
    for (double v : {0.0, -0.0, -0.004, 0.004, -1e-11}) {
        // Minus zero compares equal to zero, so the equality check alone would let it through; the
        // sign bit has to be tested separately. Small negative inputs such as -0.004 are the ones
        // that could leave a sign behind.
        double r = vem32::RoundDecimals(v, 2);
        EXPECT_EQ(r, 0.0) << v;
        EXPECT_FALSE(std::signbit(r)) << v << " must not round to -0 (it would print as -0.00)";
    }
}

// The Currency overload follows the same rule, halves away from zero, with the result compared as
// a Currency. -0.0049 is less than half a cent and gives 0, while 12.5 at no decimals gives 13.
TEST(Vem32Money, RoundDecimalsOfCurrencyIsExact) {
    struct Case { const char* v; int d; const char* want; } cases[] = {
        {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"0.125", 2, "0.13"}, {"2.3449", 2, "2.34"},
        {"1000000.005", 2, "1000000.01"}, {"0", 2, "0"}, {"-0.0049", 2, "0"}, {"12.5", 0, "13"},
    };
    for (auto& c : cases) EXPECT_EQ(vem32::RoundDecimals(money(c.v), c.d), money(c.want)) << c.v;
}

// The two functions must stay in step: months per period times periods per year is 12 for every
// word, for instance 0.5 * 24 for "Bi Monthly". The exception is "No", where both are 0, so code
// that divides by either value has to handle it first.
TEST(Vem32Money, PaymentFrequencies) {
    struct Case { const char* word; const char* months; const char* periods; } cases[] = {
        {"Monthly", "1", "12"}, {"Quarterly", "3", "4"}, {"Semi Annual", "6", "2"}, {"Annual", "12", "1"},
        {"Bi Monthly", "0.5", "24"}, {"No", "0", "0"},
        // compared exactly: case and spelling variants are monthly
        {"monthly", "1", "12"}, {"quarterly", "1", "12"}, {"Semi-Annual", "1", "12"}, {"", "1", "12"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(vem32::MonthsPerPeriod(c.word), money(c.months)) << c.word;
        EXPECT_EQ(vem32::PeriodsPerYear(c.word), money(c.periods)) << c.word;
    }
}

// The expected figures are the amount divided by the months in its period, rounded to cents:
// 100.01 / 3 is 33.3367 and gives 33.34, 100.00 / 0.5 gives 200.00. "No" has zero months and must
// give 0 without dividing. Monthly amounts are rounded as well, so 12.3456 becomes 12.35.
TEST(Vem32Money, MonthlyAmount) {
    struct Case { const char* word; const char* amount; const char* want; } cases[] = {
        {"Monthly", "1234.56", "1234.56"}, {"Quarterly", "300.00", "100.00"}, {"Quarterly", "100.00", "33.33"},
        {"Quarterly", "100.01", "33.34"},  {"Bi Monthly", "100.00", "200.00"}, {"Annual", "1000.00", "83.33"},
        {"Semi Annual", "0.03", "0.01"},   // 0.005: half away from zero
        {"Quarterly", "-0.015", "-0.01"},  {"No", "500.00", "0"},              {"Monthly", "12.3456", "12.35"},
    };
    for (auto& c : cases)
        EXPECT_EQ(vem32::MonthlyAmount(c.word, money(c.amount)), money(c.want)) << c.word << " " << c.amount;
}

TEST(Vem32Money, AmountInWords) {
    struct Case { const char* amount; const char* want; } cases[] = {
        {"0", " exactly"},
        {"0.05", "and 5/100ths"},
        {"0.50", "and 50/100ths"},
        {"1.05", "One and 5/100ths"},
        {"10", "Ten exactly"},
        {"20.00", "Twenty exactly"},
        {"21.00", "Twenty-One exactly"},
        {"40.40", "Forty and 40/100ths"},
        {"100.00", "One hundred exactly"},
        {"115", "One hundred Fifteen exactly"},
        {"1000.00", "One thousand exactly"},
        {"1234.56", "One thousand Two hundred Thirty-Four and 56/100ths"},
        {"1000000.01", "One million and 1/100ths"},
        {"1000001.00", "One million One exactly"},
        {"1234567.89", "One million Two hundred Thirty-Four thousand Five hundred Sixty-Seven and 89/100ths"},
        {"999999999.99",
         "Nine hundred Ninety-Nine million Nine hundred Ninety-Nine thousand Nine hundred Ninety-Nine and 99/100ths"},
        // sub-cent digits: the words follow the amount as printed in figures
        {"1000.995", "One thousand One exactly"},
        {"0.0049", " exactly"},
        {"0.125", "and 13/100ths"},
        // beyond the check range
        {"2000000000", "Two billion exactly"},
        {"-5.25", "Minus Five and 25/100ths"},
    };
    for (auto& c : cases) EXPECT_EQ(vem32::AmountInWords(money(c.amount)), c.want) << c.amount;
}

// ---- Dates ---------------------------------------------------------------------------------

TEST(Vem32Dates, DayCountBothConventions) {
    // The third column is the 30/360 count, 360 per year, 30 per month, plus the plain difference
    // of the day numbers. January 31 to March 1 gives 60 + (1 - 31) = 30 in any year, while the
    // calendar count in the fourth column is 30 in 2024 and 29 in 2023.
    struct Case { const char* a; const char* b; int thirty; int actual; } cases[] = {
        {"20240131", "20240301", 30, 30}, {"20230131", "20230301", 30, 29},   // no end-of-month rule
        {"20240228", "20240301", 3, 2},   {"20230228", "20230301", 3, 1},
        {"20240229", "20250228", 359, 365}, {"20240115", "20250115", 360, 366},
        {"20000228", "20000301", 3, 2},   {"19000228", "19000301", 3, 1},     // 2000 leap, 1900 not
        {"20240330", "20240331", 1, 1},   {"20240331", "20240430", 29, 30},
        // 360 * 1 + 30 * (1 - 12) + (1 - 31) = 0
        {"20231231", "20240101", 0, 1},   {"20240515", "20240515", 0, 0},
    };
    for (auto& c : cases) {
        Date a = d(c.a), b = d(c.b);
        EXPECT_EQ(vem32::DayCount(true, a, b), c.thirty) << c.a << ".." << c.b;
        // The count has no sign, so both orders of the dates must give the same number.
        EXPECT_EQ(vem32::DayCount(true, b, a), c.thirty) << "swapped";
        EXPECT_EQ(vem32::DayCount(false, a, b), c.actual) << c.a << ".." << c.b;
        EXPECT_EQ(vem32::DayCount(false, b, a), c.actual) << "swapped";
    }
}

TEST(Vem32Dates, ABlankDateIsALongPastDateOrReportedToTheCaller) {
    const Date blank;
    const Date day = d("20250115");
    // The empty date, day 0 of the serial count (December 30, 1899): far back, yet a count of days, not millions.
    EXPECT_EQ(vem32::DayCount(false, day, blank), day - d("18991230"));
    EXPECT_EQ(vem32::DayCount(false, blank, day), day - d("18991230"));
    // The 30/360 count treats the blank date as December 30, 1899 too: 45360 - 330 - 15 = 45015.
    EXPECT_EQ(vem32::DayCount(true, day, blank), (2025 - 1899) * 360 + (1 - 12) * 30 + (15 - 30));
    EXPECT_EQ(vem32::DayCount(false, blank, blank), 0);
    // DayCountChecked returns no value as soon as either date is blank, even when both are and
    // DayCount would give 0. With two real dates it gives the same unsigned count in either order.
    EXPECT_EQ(vem32::DayCountChecked(false, day, blank), std::nullopt);
    EXPECT_EQ(vem32::DayCountChecked(true, blank, day), std::nullopt);
    EXPECT_EQ(vem32::DayCountChecked(true, blank, blank), std::nullopt);
    EXPECT_EQ(vem32::DayCountChecked(true, d("20240131"), d("20240301")), 30);
    EXPECT_EQ(vem32::DayCountChecked(false, d("20240301"), d("20240131")), 30);
}

// The day number is kept where the target month has it and cut to that month's last day otherwise.
// A month end does not stick: February 29 leads to March 29, not 31. Going forward and back can
// therefore lose days, as January 31, 2024 goes to February 29 and from there back to January 29.
TEST(Vem32Dates, SameDayInTheNextAndPreviousMonthClampsToTheMonthEnd) {
    struct Case { const char* from; const char* next; const char* prev; } cases[] = {
        {"20240131", "20240229", "20231231"}, {"20230131", "20230228", "20221231"},
        {"20230331", "20230430", "20230228"}, {"20240331", "20240430", "20240229"},
        {"20241231", "20250131", "20241130"}, {"20240115", "20240215", "20231215"},
        {"20240229", "20240329", "20240129"}, {"20240530", "20240630", "20240430"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(vem32::SameDayNextMonth(d(c.from)), d(c.next)) << c.from;
        EXPECT_EQ(vem32::SameDayPrevMonth(d(c.from)), d(c.prev)) << c.from;
    }
    EXPECT_TRUE(vem32::SameDayNextMonth(Date()).isBlank());
}

// The rows include dates that already lie on a bound, such as July 1 and December 31, which must
// map to themselves. February appears in a leap year and a common year, so its last day cannot be
// a fixed number.
TEST(Vem32Dates, MonthAndQuarterBounds) {
    struct Case { const char* date; const char* start; const char* end; const char* quarter; int month; } cases[] = {
        {"20240210", "20240201", "20240229", "20240331", 2},  {"20230210", "20230201", "20230228", "20230331", 2},
        {"20230502", "20230501", "20230531", "20230630", 5},  {"20230701", "20230701", "20230731", "20230930", 7},
        {"20231001", "20231001", "20231031", "20231231", 10}, {"20231231", "20231201", "20231231", "20231231", 12},
        {"20230101", "20230101", "20230131", "20230331", 1},  {"20230630", "20230601", "20230630", "20230630", 6},
    };
    for (auto& c : cases) {
        EXPECT_EQ(vem32::MonthStart(d(c.date)), d(c.start)) << c.date;
        EXPECT_EQ(vem32::MonthEnd(d(c.date)), d(c.end)) << c.date;
        EXPECT_EQ(vem32::QuarterEnd(d(c.date)), d(c.quarter)) << c.date;
        EXPECT_EQ(vem32::MonthOfDate(d(c.date)), c.month) << c.date;
    }
    // A blank date stays blank instead of turning into a real bound, and its month is 0, which no
    // real date can give.
    EXPECT_TRUE(vem32::MonthStart(Date()).isBlank());
    EXPECT_TRUE(vem32::QuarterEnd(Date()).isBlank());
    EXPECT_EQ(vem32::MonthOfDate(Date()), 0);
}

// Today is passed in, so the limits do not move with the clock. Exactly one year ahead is still
// accepted and one day more returns 1; on the past side the edge lies between July 15 and July 16,
// 2023. A blank date returns -1, like one too far back, so only the message tells those two apart.
TEST(Vem32Dates, VerifyDateAgainstToday) {
    const Date today = d("20240615");
    struct Case { const char* date; int want; const char* message; } cases[] = {
        {"20240615", 0, nullptr}, {"20250615", 0, nullptr},
        {"20250616", 1, "Receipt Date is over a year from now. Please verify"},
        {"20230715", -1, "Receipt Date is less than a year from now. Please verify"},
        {"20230716", 0, nullptr},
        {"        ", -1, "Receipt Date is not set. Please verify"},
    };
    for (auto& c : cases) {
        // The prompt is shared by all cases. Clearing it drops earlier records, so the count below
        // belongs to this case alone, and the expected message must be queued after the clearing
        // and before the call.
        qvtest::prompts().clear();
        if (c.message) qvtest::prompts().expectMessage(K::Information, c.message);
        EXPECT_EQ(vem32::VerifyDate("Receipt Date", d(c.date), today), c.want) << c.date;
        EXPECT_EQ(qvtest::prompts().records().size(), c.message ? 1u : 0u) << c.date;
        // A failed EXPECT does not stop the loop, so the empty check keeps records()[0] from
        // reading past the end when no message came.
        if (c.message && !qvtest::prompts().records().empty()) {
            EXPECT_EQ(qvtest::prompts().records()[0].text, c.message);
        }
    }
}

// ---- Account import parsers ----------------------------------------------------------------

TEST(Vem32Import, ParseMonthNameDate) {
    // Only the month name is turned into two digits; the day stays as typed, so "January 5, 2010"
    // gives "01/5/2010". Text already in slash form passes through. The day is checked against the
    // real calendar, which is why February 29 works for 2024 and gives empty text for 2023.
    struct Case { const char* text; const char* want; } cases[] = {
        {"January 5, 2010", "01/5/2010"}, {"jan 5, 2010", "01/5/2010"},   {"Dec 31, 1999", "12/31/1999"},
        {"September 9, 2021", "09/9/2021"}, {"May 1 2020", "05/1/2020"},  {"03/15/2020", "03/15/2020"},
        {"Feb 29, 2024", "02/29/2024"},   {"Feb 29, 2023", ""},           {"Feb 30, 2021", ""},
        {"not a date", ""},               {"", ""},                       {"2010-01-05", ""},
        {"January  5, 2010", ""},          // two blanks make an empty part
    };
    for (auto& c : cases) EXPECT_EQ(vem32::ParseMonthNameDate(c.text), c.want) << c.text;
}

// Dollar signs, commas, percent signs and outer blanks are dropped, and what remains must be a
// finite decimal number from start to end. "-$5.25" gives -5.25, while "12abc", "0x10" and the
// overflowing "1e999" give 0. A result of 0 can thus mean either a true zero or unreadable text.
TEST(Vem32Import, ParseMoneyText) {
    struct Case { const char* text; double want; } cases[] = {
        {"$1,234.50", 1234.5}, {"12%", 12},  {"-$5.25", -5.25}, {" 7 ", 7},   {"+3", 3},    {".5", 0.5},
        {"5.", 5},             {"1e3", 1000}, {"abc", 0},       {"", 0},      {"$", 0},     {"1.2.3", 0},
        {"inf", 0},            {"nan", 0},    {"0x10", 0},      {"12abc", 0}, {"1e", 0},    {"1e999", 0},
    };
    for (auto& c : cases) EXPECT_EQ(vem32::ParseMoneyText(c.text), c.want) << c.text;
}
