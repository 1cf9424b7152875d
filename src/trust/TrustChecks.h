#pragma once
// Printing the checks of a trust account: the marked entries of the register view go into the
// work table TEMPCHKE.DBF with the account's bank data, are numbered from the account's own
// counter BANKTRST.TR_CHK_NUM, printed, and only once the checks were shown numbered and
// unmarked in the register.
#include "base/Date.h"

#include <functional>
#include <string>
#include <vector>

class TData;

namespace xbase {
class Table;
}

namespace trust {

inline constexpr const char* kTransferNoCheck = "Check printing not used in transfers";
inline constexpr const char* kZeroCheck = "Check amount should not be Zero";
inline constexpr const char* kNoCheckWorkTable =
    "Cannot create temporary file. Please make sure no other user printing checks!";
inline constexpr const char* kNothingMarked = "No checks marked To Print!";
inline constexpr const char* kUseNewCheckNumber = "Use New Check Number and Date?";

// The trust account's bank as its checks print it (the current row of BANKTRST.DBF).
struct TrustBank {
    std::string name, street, cityLine, branch, accountDef, routing, micrRouting, bankCode, account;
};
TrustBank ReadTrustBank(const xbase::Table& bankTrust);

// The report file of the trust checks in the folder: QYV_CHK1CA.RPT (Canadian layout) or
// QYV_CHK1.RPT, QY_CHK1.RPT when the first is missing.
std::string TrustCheckReport(const std::string& folder, bool canadian);

struct TrustCheckHooks {
    // "Use New Check Number and Date?" for a single entry that has a number: true renumbers.
    std::function<bool()> renumber;
    // Prints the checks of TEMPCHKE.DBF with the report file; true when the report was shown.
    std::function<bool(const std::string& reportFile)> print;
};

enum class TrustCheckOutcome {
    Printed,        // numbers written back, marks cleared, counter advanced
    NoWorkTable,    // TEMPCHKE.DBF could not be made or opened alone
    NothingMarked,  // no marked check in the view
    NotPrinted,     // the report was not shown: register and counter unchanged
};

struct TrustCheckResult {
    TrustCheckOutcome outcome = TrustCheckOutcome::NothingMarked;
    int checks = 0;
    // Marked entries without a check amount, left out with their marks kept: "date payee".
    std::vector<std::string> zeroChecks;
};

// The run over the register view of data.tblTrust1 (held, showing the account) and the account's
// row of data.tblBankTrust (held, current): every row of the view marked TO_PRINT with a check
// amount, in the view's entry-date order, becomes a check. A single entry with a number keeps it
// (dated its entry date) unless hooks.renumber says otherwise; else the checks are numbered from
// TR_CHK_NUM + 1 and dated today. Only when hooks.print reports the checks shown are the numbers
// (and, when renumbered, the dates) written back by record number, the marks cleared and
// TR_CHK_NUM advanced. The view's filter and position are restored whatever happens.
TrustCheckResult PrintTrustChecks(TData& data, const std::string& folder, base::Date today,
                                  const TrustCheckHooks& hooks);

} // namespace trust
