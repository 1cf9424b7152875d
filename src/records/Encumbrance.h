#pragma once
// The liens of an account and of its cross-collateral properties: the seven totals the loan row
// keeps of the ENCUMBER rows, and the balance sums of a property's CROSSE rows.
#include "base/Currency.h"

#include <string>
#include <vector>

namespace xbase {
class Table;
}

namespace records {

struct Lien {
    base::Currency ORIG_BAL;
    base::Currency DEL_AMT;
    bool ORIG_PAYOF = false;
    bool SENIOR = false;
    bool EXPECTED = false;
};

struct EncumbranceTotals {
    base::Currency ENC_TOTAL, ENC_PAYOFF, ENC_STAY, ENC_SENIOR, ENC_EXPECT, ENC_REMAIN, ENC_DEL;
    bool PO_ENC = false;  // BORROWER: the account has a lien
};

EncumbranceTotals TotalEncumbrances(const std::vector<Lien>& liens);

// The balance of a property's liens: "REM" those not expected, "EXP" the expected ones, any
// other selector all of them.
base::Currency SeniorLienSum(const std::vector<Lien>& liens, const std::string& selector);

// The liens of the rows a cursor shows (ENCUMBER or CROSSE), from its first row; the cursor is
// left where it stood.
std::vector<Lien> ReadLiens(xbase::Table& t);

// The seven totals into a LOAN row and the mark into a BORROWER row (both in edit mode).
void WriteEncumbranceTotals(const EncumbranceTotals& totals, xbase::Table& loans, xbase::Table& borrowers);

} // namespace records
