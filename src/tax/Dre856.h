#pragma once
// The regulator's 856 trust account report: the reconciliation figures of one trust bank account
// as of a date, summed over its register rows, and the 19 merge values of the form's document.
#include "base/Currency.h"
#include "base/Date.h"

#include <functional>
#include <string>
#include <vector>

class TData;
namespace xbase {
class Table;
}

namespace tax {

// One register row as the figures read it.
struct Dre856Row {
    base::Date recDate;
    std::string code;       // "TR" marks a transfer
    bool cleared = false;   // CLEARED not blank
    base::Currency deposit, check;
};

struct Dre856Figures {
    base::Currency clearedBalance;
    base::Currency unclearedDeposits, unclearedChecks;
    long long unclearedDepositCount = 0, unclearedCheckCount = 0;
    base::Currency adjustedBalance() const { return clearedBalance + unclearedDeposits - unclearedChecks; }
};

// Adds a row dated on or before asOf that is no transfer; others count nowhere.
void AddDre856Row(Dre856Figures& f, const Dre856Row& row, base::Date asOf);

// The figures of the register rows whose TRUST_NAME is the name (compared as a value, without
// trailing blanks or case). TRUST1.DBF is held by the caller; its tag, range, filter and row are
// given back, also when the walk fails. `step` is called before each row.
Dre856Figures ComputeDre856(xbase::Table& trust1, const std::string& trustName, base::Date asOf,
                            const std::function<void()>& step = {});

// "###,###,##0.00", a leading "-" when negative.
std::string Format856Amount(base::Currency amount);

// What the form prints of the bank account and the company.
struct Dre856Bank {
    std::string trckgAcct, acctDef, bkName, branch, street, city, state, zip;
};
Dre856Bank ReadDre856Bank(const xbase::Table& bankTrust);

// The values of merge records 1 to 19, in record order.
std::vector<std::string> Dre856Values(const Dre856Figures& f, const Dre856Bank& bank, const std::string& coName,
                                      const std::string& coLicense, base::Date asOf);

// Record `number` of WPTABLE.DBF takes the value as it comes (the field keeps 70 characters).
void Set856Field(xbase::Table& wpTable, int number, const std::string& value);

} // namespace tax
