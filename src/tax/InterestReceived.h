#pragma once
// Interest counts on the borrower's 1098 and the investors' 1099-INT when it is received. A
// payment whose period's interest was more than the payment books the whole interest and a
// negative principal: the excess was added to the balance, not received. It counts later, as the
// principal of later payments repays it (the first principal repaid goes to the interest that
// was capitalised, before the loan amount).
#include "base/Currency.h"

namespace tax {

// The interest of one ledger row or check, in order within one loan: `outstanding` carries the
// capitalised interest not yet repaid from one row to the next (start at 0). A row that books
// interest with a negative principal capitalises that principal; a row with a positive principal
// counts as much of it as repays what is outstanding. Reversals (negative interest) pass as they
// are.
inline base::Currency InterestReceived(base::Currency interest, base::Currency principal, base::Currency& outstanding)
{
    const base::Currency zero;
    if (interest > zero && principal < zero) {
        outstanding += -principal;
        return interest + principal;
    }
    if (principal > zero && outstanding > zero) {
        const base::Currency repaid = principal < outstanding ? principal : outstanding;
        outstanding -= repaid;
        return interest + repaid;
    }
    return interest;
}

} // namespace tax
