#include "core/Vem32.h"

#include <gtest/gtest.h>

using base::Date;

TEST(Vem32, RoundDecimalsTakesExactHalvesAwayFromZero) {
    struct Case { double v; int d; double want; } cases[] = {
        {2.345, 2, 2.35},   {-2.345, 2, -2.35}, {0.125, 2, 0.13},      {2.3449999, 2, 2.34},
        {100000.125, 2, 100000.13}, {-2.675, 2, -2.68}, {0.0, 2, 0.0},  {-0.004, 2, -0.0},
        {9.995, 2, 10.0},   {1.5, 0, 2.0},      {-1.5, 0, -2.0},       {2.5, 0, 3.0},
        {123456789012.345, 2, 123456789012.35}, {1e-12, 2, 0.0},       {7.0, 3, 7.0},
    };
    for (auto& c : cases) EXPECT_EQ(vem32::RoundDecimals(c.v, c.d), c.want) << c.v << " at " << c.d;
}

TEST(Vem32, DayCountBothConventions) {
    struct Case { const char* a; const char* b; int thirty; int actual; } cases[] = {
        {"20240131", "20240301", 30, 30}, {"20230131", "20230301", 30, 29}, {"20240228", "20240301", 3, 2},
        // 360 * 1 + 30 * (1 - 12) + (1 - 31) = 0: no end-of-month rule
        {"20231231", "20240101", 0, 1},
    };
    for (auto& c : cases) {
        Date a = Date::fromDbf(c.a), b = Date::fromDbf(c.b);
        EXPECT_EQ(vem32::DayCount(true, a, b), c.thirty) << c.a << ".." << c.b;
        EXPECT_EQ(vem32::DayCount(true, b, a), c.thirty) << "swapped";
        EXPECT_EQ(vem32::DayCount(false, a, b), c.actual);
        EXPECT_EQ(vem32::DayCount(false, b, a), c.actual);
    }
}

TEST(Vem32, PaymentFrequencies) {
    struct Case { const char* word; const char* months; const char* periods; } cases[] = {
        {"Monthly", "1", "12"}, {"Quarterly", "3", "4"}, {"Semi Annual", "6", "2"}, {"Annual", "12", "1"},
        {"Bi Monthly", "0.5", "24"}, {"No", "0", "0"}, {"monthly", "1", "12"}, {"", "1", "12"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(vem32::MonthsPerPeriod(c.word), base::Currency::parse(c.months)) << c.word;
        EXPECT_EQ(vem32::PeriodsPerYear(c.word), base::Currency::parse(c.periods)) << c.word;
    }
}
