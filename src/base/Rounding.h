#pragma once
// The money roundings of the program, each rule named once. Every amount that is rounded goes
// through one of these, so two routines that round the same figure get the same cents.
//
// - Cents, halves away from zero (`Cents`, `CentsOf`): a payment, an interest or principal of a
//   period, a distribution share, a servicing fee, a check entry. The loan payment
//   (records/LoanPayment), the schedule rows (records/AmortSchedule), the period interest of the
//   breakdown and the payoff (platform/PeriodInterest), the investors' distribution
//   (records/Distribution, servicing/PaymentDistribution) and the servicing fee
//   (servicing/ServicingFee) use it.
// - Four decimals, halves to even (`Four`, `FourOf`): a figure the currency type holds before it
//   is used again, such as a per diem. Currency's own products and quotients round so too.
// - Four decimals, then cents (`FourThenCents`): where a figure is kept in the currency type and
//   only later taken to cents: the per diem of the exact-days, per-diem and between-receipts
//   interest (kept to four decimals, then times the days to cents).
// - Shares of one amount to cents that add up (`LargestRemainderCents`): each part of a payment
//   (interest, principal, late charge, penalty, advance, fees) split among the investors' check
//   entries (servicing/PaymentDistribution), so the entries of a part add up to the payment's.
//
// A tie is never decided by binary error. Where the figure is an exact fraction (a balance in
// 1/10000 times a rate held to thousandths of a percent over a whole divisor), `CentsOf` and
// `FourOf` decide it on that fraction. A figure worked in floating point (an annuity payment, a
// share fraction times an amount) is decided on its decimal value: a value that lies within the
// floating type's own error of a half is taken as that half.
#include "base/Currency.h"

#include <cstdint>
#include <vector>

namespace base {

using Int128 = __int128;

// A held amount to cents, halves away from zero (exact).
Currency Cents(Currency held);
// A worked value to cents, halves away from zero, decided on the decimal value.
Currency Cents(long double value);
// num / den of 1/10000 units, to cents with halves away from zero, exactly (den != 0).
Currency CentsOf(Int128 num, Int128 den);

// A worked value to four decimals, halves to even, decided on the decimal value.
Currency Four(long double value);
// num / den of 1/10000 units, to four decimals with halves to even, exactly (den != 0).
Currency FourOf(Int128 num, Int128 den);

// Kept to four decimals, then to cents.
Currency FourThenCents(long double value);

// Shares of one amount (held to four decimals) to cents that add up: their total is the cents of
// their sum, halves away from zero; each share gets its whole cents, and the cents left over go one
// each to the shares with the largest remainders. Equal remainders go to the larger share, then to
// the earlier one in the order given. A negative total is split on its magnitude and keeps its
// sign. A share that is already whole cents keeps its value whenever the total allows.
std::vector<Currency> LargestRemainderCents(const std::vector<Currency>& shares);
// The same to a total in cents given by the caller (a part of an amount whose other parts were
// split already): the cents it holds beyond or short of the shares' whole cents go to or come
// from the largest remainders (taken back from the smallest), one a share, round again if need be.
std::vector<Currency> LargestRemainderCents(const std::vector<Currency>& shares, Currency total);

// An annual rate in percent as the RATE fields hold it, in thousandths of a percent: 12.375
// gives 12375. The exact forms above work from it.
std::int64_t RateThousandths(double percent);

} // namespace base
