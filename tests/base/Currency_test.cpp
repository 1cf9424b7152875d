#include "base/Currency.h"
#include "base/Error.h"

#include <gtest/gtest.h>
#include <limits>

using base::Currency;

namespace {
Currency C(const char* s) { return Currency::parse(s); }
} // namespace

TEST(Currency, ParseAndPrint) {
    struct Case { const char* in; int dec; const char* out; } cases[] = {
        {"0", 2, "0.00"},           {"1234.5", 2, "1234.50"},     {"-0.5", 2, "-0.50"},
        {"1,234.5678", 4, "1234.5678"}, {" 12 ", 0, "12"},         {"(12.50)", 2, "-12.50"},
        {"0.00005", 4, "0.0000"},   {"0.00015", 4, "0.0002"},     {"0.000250", 4, "0.0002"},
        {"2.675", 2, "2.68"},       {"-2.675", 2, "-2.68"},       {"0.005", 2, "0.01"},
        {"-0.004", 2, "0.00"},      {"+7", 1, "7.0"},              {"$100.25", 2, "100.25"},
    };
    for (auto& c : cases) EXPECT_EQ(C(c.in).toString(c.dec), c.out) << c.in;
    for (const char* bad : {"", "abc", "1.2.3", "12-", "--1", "1e5"})
        EXPECT_THROW(C(bad), base::ValueError) << bad;
}

TEST(Currency, ProductsAndQuotientsRoundHalfEven) {
    // 0.0001 * 0.5 = 0.00005 -> 0.0000 (even); 0.0003 * 0.5 = 0.00015 -> 0.0002
    EXPECT_EQ((C("0.0001") * C("0.5")).raw(), 0);
    EXPECT_EQ((C("0.0003") * C("0.5")).raw(), 2);
    EXPECT_EQ((C("-0.0003") * C("0.5")).raw(), -2);
    EXPECT_EQ((C("-0.0001") * C("0.5")).raw(), 0);
    EXPECT_EQ(C("1") / C("3"), C("0.3333"));
    EXPECT_EQ(C("2") / C("3"), C("0.6667"));
    EXPECT_EQ(C("0.0001") / C("2"), C("0.0000"));   // 0.00005 ties to even
    EXPECT_EQ(C("0.0003") / C("2"), C("0.0002"));
    EXPECT_EQ(C("100000") * 3, C("300000"));
    EXPECT_EQ(C("10") / 4, C("2.5"));
    EXPECT_EQ(C("1.11") + C("2.22") - C("0.33"), C("3"));
    EXPECT_THROW(C("1") / C("0"), base::ValueError);
}

TEST(Currency, FromRealRoundsHalfEvenAtFourDecimals) {
    EXPECT_EQ(Currency::fromReal(0.00005L), Currency::fromRaw(0));
    EXPECT_EQ(Currency::fromReal(0.00015L), Currency::fromRaw(2));
    EXPECT_EQ(Currency::fromReal(-0.00015L), Currency::fromRaw(-2));
    EXPECT_EQ(Currency::fromReal(100000.0L * 7.5L / 1200.0L), C("625"));
    EXPECT_EQ(Currency::fromDouble(1234.56789), C("1234.5679"));
    EXPECT_EQ(C("1234.5678").toDouble(), 1234.5678);
}

TEST(Currency, CentsRoundHalvesAwayFromZero) {
    EXPECT_EQ(C("100000.125").cents(), C("100000.13"));
    EXPECT_EQ(C("-2.675").cents(), C("-2.68"));
    EXPECT_EQ(C("2.6749").cents(), C("2.67"));
    EXPECT_EQ(C("-0.0049").cents(), C("0"));
    EXPECT_EQ(C("0.0050").cents(), C("0.01"));
}

TEST(Currency, OverflowIsAnError) {
    Currency max = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    Currency min = Currency::fromRaw(std::numeric_limits<std::int64_t>::min());
    EXPECT_THROW(max + Currency::fromRaw(1), base::ValueError);
    EXPECT_THROW(min - Currency::fromRaw(1), base::ValueError);
    EXPECT_THROW(-min, base::ValueError);
    EXPECT_THROW(max * C("2"), base::ValueError);
    EXPECT_THROW(max * 2, base::ValueError);
    EXPECT_THROW(Currency::fromReal(1e30L), base::ValueError);
    EXPECT_THROW(Currency::fromInt(std::numeric_limits<std::int64_t>::max()), base::ValueError);
    EXPECT_THROW(C("99999999999999999999"), base::ValueError);
    EXPECT_NO_THROW(C("922337203685477.5807"));
}
