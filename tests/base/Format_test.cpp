#include "base/Format.h"

#include <gtest/gtest.h>

using base::Currency;
using base::Date;

TEST(Format, Numbers) {
    struct Case { const char* pattern; long double value; const char* out; } cases[] = {
        {"###,###,##0.00", 1234.5L, "1,234.50"},
        {"###,###,##0.00", 0, "0.00"},
        {"###,###,##0.00", -1234567.891L, "-1,234,567.89"},
        {"###,###,##0.00", 999999.995L, "1,000,000.00"},   // rounding carries into a new group
        {"###,###,##0.00", 1234567890123.0L, "1,234,567,890,123.00"},  // more digits than places
        {"###,###,##0.00", -0.004L, "0.00"},                // rounds to zero: no minus sign
        {"###,###,##0.00", -0.005L, "-0.01"},               // halves away from zero
        {"##0.000", 12.3456L, "12.346"},
        {"##0.000", 7.5L, "7.500"},
        {"##0.00000", 0.333333333L, "0.33333"},
        {"#0.000%", 7.125L, "7.125%"},                      // the percent sign is only copied
        {"#0.000 %", 10.0L, "10.000 %"},
        {"$###,###,##0.00", 625.0L, "$625.00"},
        {"$###,###,##0.00", -625.0L, "-$625.00"},
        {"#######0", 10234.0L, "10234"},
        {"#######0", 10234.5L, "10235"},
        {"#######0", 0, "0"},
        {"#0", 7, "7"},
        {"####", 0, ""},                                    // no '0': zero shows nothing
        {"####", 31, "31"},
        {"000000", 42, "000042"},
        {"0.00", 1.005L, "1.01"},                           // as typed, not the binary 1.00499..
        {"0.00", 2.675L, "2.68"},
        {"0.00", 0.125L, "0.13"},
        {"0.0#", 1.5L, "1.5"},
        {"0.0#", 1.238L, "1.24"},
        {"#.##", 0.5L, ".5"},
        {"#.##", 5, "5"},                                   // no fraction digits: no point
        {"0", -0.4L, "0"},
        {"0", -0.5L, "-1"},
        {"##,##0.00;(##,##0.00)", -1234.5L, "(1,234.50)"},
        {"##,##0.00;(##,##0.00)", 1234.5L, "1,234.50"},
        {"##,##0.00;(##,##0.00);'nil'", 0, "nil"},
        {"##,##0.00;(##,##0.00);'nil'", -0.001L, "nil"},
        {"##,##0.00;;'nil'", -3, "-3.00"},                  // empty negative section: the first
        {"0.00 'Days'", 3, "3.00 Days"},
        {"\"Total: \"#,##0", 12345, "Total: 12,345"},
        {"'#'0", 5, "#5"},                                  // quoted placeholders are text
        {"", 1234.5L, "1234.5"},
        {"", 0.1L, "0.1"},
        {"", -2, "-2"},
    };
    for (auto& c : cases) EXPECT_EQ(base::formatFloat(c.pattern, c.value), c.out) << c.pattern << " of " << static_cast<double>(c.value);
}

TEST(Format, CurrencyRoundsItsExactDecimals) {
    struct Case { const char* pattern; const char* value; const char* out; } cases[] = {
        {"###,###,##0.00", "1234.5", "1,234.50"},
        {"###,###,##0.00", "0.005", "0.01"},
        {"###,###,##0.00", "-0.005", "-0.01"},
        {"###,###,##0.00", "-0.0049", "0.00"},
        {"###,###,##0.00", "100000.125", "100,000.13"},
        {"$####,###,##0.00", "922337203685477.5807", "$922,337,203,685,477.58"},
        {"##0.000", "12.3456", "12.346"},
        {"0", "2.5", "3"},
    };
    for (auto& c : cases) EXPECT_EQ(base::formatCurrency(c.pattern, Currency::parse(c.value)), c.out) << c.value;
    EXPECT_EQ(base::formatCurrency("#,##0.00", Currency::fromRaw(INT64_MIN)), "-922,337,203,685,477.58");
}

TEST(Format, Dates) {
    Date d = Date::fromYmd(2024, 3, 5);
    struct Case { const char* pattern; const char* out; } cases[] = {
        {"mm/dd/yyyy", "03/05/2024"},
        {"m/d/yy", "3/5/24"},
        {"mmmm d, yyyy", "March 5, 2024"},
        {"MMMM dd, yyyy", "March 05, 2024"},
        {"mmm dd, yyyy", "Mar 05, 2024"},
        {"yyyy, mm, dd", "2024, 03, 05"},
        {"yyyymmdd", "20240305"},
        {"yymmdd", "240305"},
        {"YYYY", "2024"},
        {"dddd", "Tuesday"},
        {"'Starting 'mmmm d, yyyy", "Starting March 5, 2024"},
        {"\"day\" d", "day 5"},
    };
    for (auto& c : cases) EXPECT_EQ(base::formatDate(c.pattern, d), c.out) << c.pattern;
    EXPECT_EQ(base::formatDate("mm/dd/yyyy", Date()), "");
    EXPECT_EQ(base::formatDate("yy", Date::fromYmd(2007, 1, 1)), "07");
}

TEST(Format, Times) {
    base::DateTime t{Date::fromYmd(2024, 1, 31), ((14 * 60 + 7) * 60 + 9) * 1000 + 250};
    EXPECT_EQ(base::formatDateTime("mm/dd/yyyy hh:nn:ss", t), "01/31/2024 14:07:09");
    EXPECT_EQ(base::formatDateTime("hh:mm", t), "14:07");   // m after an hour is the minute
    EXPECT_EQ(base::formatDateTime("h:nn am/pm", t), "2:07 pm");
    EXPECT_EQ(base::formatDateTime("HH:NN:SS", t), "14:07:09");
    EXPECT_EQ(base::formatDateTime("hh:nn", base::DateTime{}), "");
}

TEST(Format, ParseNumber) {
    struct Case { const char* text; long double value; } good[] = {
        {"1234.5", 1234.5L}, {" 1,234.50 ", 1234.5L}, {"-12", -12}, {"+7", 7}, {"(12.50)", -12.5L},
        {".5", 0.5L}, {"5.", 5}, {"$1,000", 1000}, {"0", 0}, {"- 3", -3},
    };
    for (auto& c : good) {
        auto v = base::parseNumber(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_DOUBLE_EQ(static_cast<double>(*v), static_cast<double>(c.value)) << c.text;
    }
    for (const char* bad : {"", " ", "abc", "1.2.3", "12-", "--1", "1e5", ",5", "1.2,3", "(-5)", "."})
        EXPECT_FALSE(base::parseNumber(bad)) << bad;
}

TEST(Format, ParseDate) {
    struct Case { const char* text; int y, m, d; } good[] = {
        {"1/31/2024", 2024, 1, 31}, {"01/31/2024", 2024, 1, 31}, {"3/5/24", 2024, 3, 5},
        {"12/31/49", 2049, 12, 31}, {"1/1/50", 1950, 1, 1}, {"06/15/99", 1999, 6, 15},
        {"02/29/00", 2000, 2, 29}, {" 7-4-1976 ", 1976, 7, 4}, {"2/3/5", 2005, 2, 3},
    };
    for (auto& c : good) {
        auto v = base::parseDate(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(*v, Date::fromYmd(c.y, c.m, c.d)) << c.text;
    }
    for (const char* blank : {"", "   ", "  /  /    ", "__/__/____"}) {
        auto v = base::parseDate(blank);
        ASSERT_TRUE(v) << blank;
        EXPECT_TRUE(v->isBlank()) << blank;
    }
    for (const char* bad : {"2/30/2024", "13/1/2024", "1/31", "1/31/2024/1", "a/b/c", "1/31/202", "01/31/20__", "0/1/2024"})
        EXPECT_FALSE(base::parseDate(bad)) << bad;
}
