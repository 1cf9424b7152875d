// Capitalised interest counts on the 1098 and the 1099-INT when its principal is repaid.
#include "tax/InterestReceived.h"

#include <gtest/gtest.h>

using base::Currency;

TEST(InterestReceived, CapitalisedInterestCountsAsItsPrincipalIsRepaid)
{
    auto M = [](const char* s) { return Currency::parse(s); };
    const struct {
        const char *interest, *principal, *counted, *outstanding;
    } rows[] = {
        {"1566.67", "-532.29", "1034.38", "532.29"},  // 17 odd days beyond the payment: not received
        {"1005.32", "29.06", "1034.38", "503.23"},    // the principal repays capitalised interest first
        {"1005.03", "600.00", "1508.26", "0"},        // the rest of it, then the loan amount
        {"-1005.03", "-600.00", "-1005.03", "0"},     // a reversal passes as it is
        {"1000.00", "34.38", "1000.00", "0"},
    };
    Currency outstanding;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.interest);
        EXPECT_EQ(tax::InterestReceived(M(r.interest), M(r.principal), outstanding), M(r.counted));
        EXPECT_EQ(outstanding, M(r.outstanding));
    }
}
