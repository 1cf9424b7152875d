#pragma once
// An independent escrow computation by the aggregate method of 12 CFR 1024.17 (Appendix E),
// written from the regulation's steps and kept apart from the program's own code, so the
// analysis can be checked against it.
//   1. Trial balance: start at 0, each month add one twelfth of the annual disbursements and
//      take off that month's disbursements; note the lowest monthly balance.
//   2. Raise the trial balance so its lowest month equals the cushion: the required starting
//      balance is cushion - lowest.
//   3. Compare with the actual starting balance: a shortage is repaid over 12 months; a surplus
//      of 50.00 or more is refunded, a smaller one credited over 12 months.
#include <array>
#include <cmath>

namespace trusttest {

struct AggregateResult {
    long double lowestTrial = 0;
    int lowestRow = 0;               // 1 to 12
    long double requiredStart = 0;
    long double shortage = 0, surplus = 0, refund = 0;
    long double payment = 0;         // monthly, to cents
};

// disbursements[k] is what is paid out in the k-th month of the computation year.
inline AggregateResult Aggregate(const std::array<long double, 12>& disbursements, long double cushion,
                                 long double actualStart)
{
    long double annual = 0;
    for (long double d : disbursements) annual += d;
    const long double monthly = annual / 12;
    AggregateResult r;
    long double balance = 0;
    for (int k = 0; k < 12; ++k) {
        balance += monthly - disbursements[k];
        if (k == 0 || balance < r.lowestTrial - 1e-9L) { r.lowestTrial = balance; r.lowestRow = k + 1; }
    }
    r.requiredStart = cushion - r.lowestTrial;
    const long double diff = r.requiredStart - actualStart;
    long double payment = monthly;
    if (diff > 1e-9L) {
        r.shortage = diff;
        payment += diff / 12;
    } else if (diff < -1e-9L) {
        r.surplus = -diff;
        if (r.surplus >= 50 - 1e-9L) r.refund = r.surplus;
        else payment -= r.surplus / 12;
    }
    r.payment = std::round(payment * 100) / 100;
    return r;
}

} // namespace trusttest
