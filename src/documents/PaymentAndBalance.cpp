#include "documents/PaymentAndBalance.h"
#include "base/Rounding.h"

#include "core/Vem32.h"

#include <cmath>

namespace documents {

PaymentAndBalance ComputePaymentAndBalance(int months, int payments, long double principal, long double ratePercent)
{
    using base::Currency;
    const long double r = ratePercent / 1200;
    Currency balance = Currency::fromReal(principal);
    // Without months nothing is paid: the balance is not charged interest as if it were.
    if (months <= 0)
        return {Currency{}, base::Cents(balance)};
    const Currency payment =
        Currency::fromReal(r == 0 ? principal / months : principal * r / (1 - 1 / std::pow(1 + r, months)));
    for (int left = payments; left > 0 && balance > Currency{}; --left) {
        const long double interest = balance.real() * r;
        balance = Currency::fromReal(balance.real() - (payment.real() - interest));
    }
    return {base::Cents(payment), base::Cents(balance)};
}

} // namespace documents
