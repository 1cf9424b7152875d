#pragma once
// The sums the trust reports take from code: the beginning balance of an account (or of one
// vendor in it) before a date, and each bank account's opening balance, money in and money out
// for a range, which the account balance report prints from the user's TRPT_GEN.DBF.
#include "base/Currency.h"
#include "base/Date.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TData;

namespace trust {

// The bank account whose figures come from the servicing ledger and check history instead of
// the trust register.
inline constexpr const char* kServicingAccount = "SERVACCT";

// Whether a register row's TRUST_NAME belongs to the account: compared without trailing blanks
// and case, as the register's view key compares them.
bool SameTrustName(const std::string& rowName, const std::string& account);

// Deposits less checks of every register row of the account dated before `from`, whatever its
// pool code and code (transfers too: the bank's balance holds them), in currency without
// rounding. With a vendor, only the rows whose VENDOR_NUM is that vendor. TRUST1.DBF is
// acquired and given back.
base::Currency BeginningBalance(TData& data, const std::string& trustAccount, base::Date from,
                                const std::optional<std::string>& vendor = std::nullopt);

// Whether a register row is an outstanding item on a date: dated, on or before that date and not
// cleared, however long before the period it was written (a check that never cleared stays
// outstanding until it clears). The DRE 856's outstanding counts and sums, and the bank
// reconciliation's "uncleared items only" list (QYV_TBNK.RPT's formula Outstanding, which states
// this rule over TRUST1's REC_DATE and CLEARED as of EndDate), both go by it.
bool IsOutstanding(base::Date recDate, bool cleared, base::Date asOf);

// A balance as the report formulas take it: plain digits, no trailing zeros ("300", "-12.5").
std::string PlainNumber(base::Currency value);

// One bank account's figures for a range.
struct AccountFigures {
    std::string name;         // TRUST_NAME
    base::Currency opening;   // everything before the from date
    base::Currency in;        // deposits of the range
    base::Currency out;       // checks of the range, positive
    base::Currency ending() const { return opening + in - out; }
};

// The figures of every BANKTRST.DBF row in the table's order, both dates inclusive. A trust
// account sums its register rows (any pool code); transfers of the range count nowhere, those
// before it count in the opening balance. SERVACCT sums SERVFILE.DBF (by DEP_DATE, rows with
// PRIN_OWED 540 left out, a negative AMT_REC of the range is money out) and CHK_HIST.DBF (by
// CHK_DATE). step is called at the start, at each account and at each servicing pass.
std::vector<AccountFigures> AccountBalances(TData& data, base::Date from, base::Date to,
                                            const std::function<void()>& step = {});

// Writes the figures into the user's TRPT_GEN.DBF, emptied first and opened exclusively:
// C_FLD1 the name, N_FLD1 opening, N_FLD2 in, N_FLD3 out. Raises the engine's error when the
// table cannot be opened.
void BuildAccountBalances(TData& data, base::Date from, base::Date to, const std::function<void()>& step = {});

} // namespace trust
