#pragma once
// The level payment and the balance left after some payments, as the loan disclosures show
// them for their scenarios (a 30-year loan after five years, the 25 years that follow).
#include "base/Currency.h"

namespace documents {

struct PaymentAndBalance {
    base::Currency payment;  // the level payment over the months, in cents
    base::Currency balance;  // the balance after the payments, in cents
};

// months and payments as counts, the principal, the annual rate in percent. At a rate of 0 the
// payment is the principal over the months (four decimals) and the balance is paid down by it
// as usual; without months there is no payment.
PaymentAndBalance ComputePaymentAndBalance(int months, int payments, long double principal, long double ratePercent);

} // namespace documents
