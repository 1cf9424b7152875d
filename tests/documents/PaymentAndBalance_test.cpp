#include "documents/PaymentAndBalance.h"

#include "core/MergeForms.h"

#include <gtest/gtest.h>

namespace {

std::string N(base::Currency value)
{
    return core::FormatMergeDatum("N2", core::MergeDatum::Number(value.real()));
}

TEST(PaymentAndBalance, LevelPaymentAndTheBalanceLeft)
{
    struct Case {
        int months, payments;
        long double principal, rate;
        const char* payment;
        const char* balance;
    };
    const Case cases[] = {
        {360, 60, 100000, 6, "599.55", "93,054.36"},
        {360, 60, 100000, 12, "1,028.61", "97,663.22"},
        {360, 0, 100000, 6, "599.55", "100,000.00"},
        // At 0 % the payment is the principal over the months and pays it down evenly; its
        // four decimals (428.3721) overpay by less than a cent in all.
        {300, 300, 128511.6234L, 0, "428.37", "-0.01"},
        {300, 60, 30000, 0, "100.00", "24,000.00"},
        // Paid off before the payments end: the balance stops at the first one at or below 0.
        {12, 24, 1200, 0, "100.00", "0.00"},
    };
    for (const Case& c : cases) {
        const auto r = documents::ComputePaymentAndBalance(c.months, c.payments, c.principal, c.rate);
        EXPECT_EQ(N(r.payment), c.payment) << c.months << "/" << c.payments << " at " << static_cast<double>(c.rate);
        EXPECT_EQ(N(r.balance), c.balance) << c.months << "/" << c.payments << " at " << static_cast<double>(c.rate);
    }
    // No months, no payment: the balance stays.
    const auto none = documents::ComputePaymentAndBalance(0, 5, 1000, 6);
    EXPECT_TRUE(none.payment.isZero());
    EXPECT_EQ(N(none.balance), "1,000.00");
}

} // namespace
