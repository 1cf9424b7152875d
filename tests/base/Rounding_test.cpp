// The money roundings: cents away from zero, four decimals to even, and no tie decided by the
// binary error of a floating figure.
#include "base/Rounding.h"

#include <gtest/gtest.h>

using base::Currency;

namespace {
Currency M(const char* s) { return Currency::parse(s); }
} // namespace

TEST(Rounding, CentsOfAWorkedValueAreDecidedOnItsDecimalValue)
{
    const struct {
        long double value;
        const char* cents;
    } cases[] = {
        {12.344951L, "12.34"},              // not first to 12.3450 and then up
        {668058.46L / 4, "167014.62"},      // an exact half cent, a hair short in binary
        {1010.00L * 9 / 1200, "7.58"},      // 7.575
        {-2.345L, "-2.35"},
        {0.125L, "0.13"},
        {2.3449999L, "2.34"},
        {static_cast<long double>(1000000.005), "1000000.01"},  // a double's half
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cents);
        EXPECT_EQ(base::Cents(c.value), M(c.cents));
    }
    // A held amount already kept to four decimals rounds from those: 12.3450 is a half.
    EXPECT_EQ(base::Cents(M("12.3450")), M("12.35"));
    EXPECT_EQ(base::FourThenCents(12.344951L), M("12.35"));
    // Four decimals: a half, a hair off in binary, goes to the even unit.
    EXPECT_EQ(base::Four(99853.35L * 12 / 36000), M("33.2844"));
    EXPECT_EQ(base::Four(-99853.35L * 12 / 36000), M("-33.2844"));
    EXPECT_EQ(base::Four(static_cast<long double>(1.00015)), M("1.0002"));
    EXPECT_EQ(base::Four(2.00004999L), M("2.0000"));
}

TEST(Rounding, ExactFractionsDecideTheirOwnTies)
{
    // 99,853.35 at 12.000 % over 36000: 33.28445 exactly, to even at four decimals.
    const base::Int128 balance = M("99853.35").raw();
    EXPECT_EQ(base::FourOf(balance * base::RateThousandths(12), 36000 * 1000), M("33.2844"));
    EXPECT_EQ(base::FourOf(-balance * 12000, 36000 * 1000), M("-33.2844"));
    EXPECT_EQ(base::FourOf(333335, 10), M("3.3334"));  // 3.33335 to even
    // Cents of the same fraction: away from zero at the half cent.
    EXPECT_EQ(base::CentsOf(1250, 1), M("0.13"));
    EXPECT_EQ(base::CentsOf(-1250, 1), M("-0.13"));
    EXPECT_EQ(base::CentsOf(1249999, 1000), M("0.12"));
    EXPECT_EQ(base::RateThousandths(17.375), 17375);
}

// Shares to cents that add up to the cents of their sum: the odd cents to the largest remainders,
// ties to the larger share, then to the earlier one; a negative total on its magnitude.
TEST(Rounding, LargestRemainderSharesAddUpToTheCentsOfTheirSum)
{
    using V = std::vector<Currency>;
    struct Case {
        const char* what;
        V shares, want;
    };
    const Case cases[] = {
        {"thirds: the largest remainder", {M("33.3333"), M("33.3333"), M("33.3334")}, {M("33.33"), M("33.33"), M("33.34")}},
        {"equal thirds: to the first", {M("33.3333"), M("33.3333"), M("33.3333")}, {M("33.34"), M("33.33"), M("33.33")}},
        {"the largest remainder", {M("356.1549"), M("237.4367"), M("118.7184")}, {M("356.15"), M("237.44"), M("118.72")}},
        {"equal remainders: the larger share", {M("10.005"), M("20.005")}, {M("10.00"), M("20.01")}},
        {"a half of the sum rounds away", {M("0.0025"), M("0.0025")}, {M("0.01"), M("0.00")}},
        {"negative, on the magnitude", {M("-33.3333"), M("-33.3333"), M("-33.3334")}, {M("-33.33"), M("-33.33"), M("-33.34")}},
        {"whole cents stay", {M("50.00"), M("33.33"), M("0.00")}, {M("50.00"), M("33.33"), M("0.00")}},
        {"none", {}, {}},
        // More shares than a payment's investors mostly are: the same order of the ties.
        {"twenty equal halves of a cent: to the first ten", V(20, M("0.005")),
         [] {
             V w(20, M("0.00"));
             for (int i = 0; i < 10; ++i) w[std::size_t(i)] = M("0.01");
             return w;
         }()},
        {"twenty, the odd cents to the larger ones", [] {
             V s;
             for (int i = 0; i < 20; ++i) s.push_back(i % 2 ? M("1.005") : M("2.005"));
             return s;
         }(),
         [] {
             V w;
             for (int i = 0; i < 20; ++i) w.push_back(i % 2 ? M("1.00") : M("2.01"));
             return w;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const V got = base::LargestRemainderCents(c.shares);
        EXPECT_EQ(got, c.want);
        Currency sum, cents;
        for (std::size_t i = 0; i < got.size(); ++i) {
            sum += c.shares[i];
            cents += got[i];
        }
        EXPECT_EQ(cents, base::Cents(sum));
    }
}

// What the servicer keeps of a late charge gets what the investors' cents leave of it: 33.33 of
// which the investors' 9.999 and 6.666 became 10.00 and 6.67, so the kept 9.999 and 6.666 share
// 16.66, not the 16.67 their own sum rounds to.
TEST(Rounding, LargestRemainderSharesToAGivenTotal)
{
    using V = std::vector<Currency>;
    struct Case {
        const char* what;
        V shares;
        Currency total;
        V want;
    };
    const Case cases[] = {
        {"the cents of the sum", {M("8.2725"), M("16.545")}, M("24.82"), {M("8.27"), M("16.55")}},
        {"a cent less than the sum's", {M("9.999"), M("6.666")}, M("16.66"), {M("10.00"), M("6.66")}},
        {"a cent below the whole cents: from the smallest remainder", {M("9.999"), M("6.666")}, M("16.64"),
         {M("9.99"), M("6.65")}},
        {"more cents than shares go round again", {M("1.00"), M("2.00")}, M("3.03"), {M("1.01"), M("2.02")}},
        {"negative", {M("-9.999"), M("-6.666")}, M("-16.66"), {M("-10.00"), M("-6.66")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base::LargestRemainderCents(c.shares, c.total), c.want);
    }
}
