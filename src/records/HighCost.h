#pragma once
// The high-cost (Section 32) test of a loan: its APR against the Treasury yield of a comparable
// term plus 8 points (first liens) or 10, and its broker fees against the 6 % limit, with the
// exemptions that take a loan out of the rules.
#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
}

namespace records {

// One publication of TBILL.DBF: yields in percent by years.
struct TBillRow {
    base::Date PUB_DATE;
    double YR_1 = 0, YR_2 = 0, YR_3 = 0, YR_5 = 0, YR_10 = 0, YR_20 = 0, YR_30 = 0;
};
// The rows of a cursor in its order (the window's is newest first); the cursor is left where it
// stood.
std::vector<TBillRow> ReadTBillRows(xbase::Table& tbill);

struct HighCostInput {
    base::Date DATE_REC;
    int TERM = 0;
    int POSITION = 0;
    double APR = 0;
    base::Currency LOANAMT;
    bool INCR_LOAN = false;
    std::string COMM_OTHLN;
    bool OWNER_OCC = false;
    base::Currency brokerFees;  // paid to the broker by the closing costs
};

enum class HighCostResult { Pass, Fail, Incomplete };
const char* HighCostText(HighCostResult r);  // "PASS", "FAIL", "Incomplete"

struct HighCost {
    int years = 0;              // 1, 2, 3, 5, 10, 20 or 30
    double yield = 0;
    double limit = 0;
    std::string yearsText;      // "30 Year TBill"
    std::string limitCaption;   // "T-Bill + 8% Limit (1st)" / "T-Bill + 10% Limit"
    std::string yieldText;      // "4.000 %"
    std::string limitText;      // "12.000 %"
    HighCostResult aprTest = HighCostResult::Pass;
    HighCostResult feeTest = HighCostResult::Pass;
    base::Currency feeLimit;
    std::string feesText, amountFinancedText, feeLimitText;  // "$####,##0.00"
    std::string exemption;      // empty when the rules apply
    // The overall result: FAIL or PASS; nothing while the tests are incomplete (the label keeps
    // what it showed).
    std::optional<HighCostResult> overall;
    // SEC32: a high-cost loan is one that fails a test; an exempt loan or one that passes both
    // is not; while the tests are incomplete the mark stays as it is.
    std::optional<bool> sec32;
};

// `tbillNewestFirst` in the order of the table's descending PUB_DATE tag.
HighCost ComputeHighCost(const HighCostInput& in, const std::vector<TBillRow>& tbillNewestFirst);
// The loan's part of the input (the occupancy and the broker's fees are the caller's).
HighCostInput HighCostInputOf(const core::LoanRow& loan);

inline constexpr const char* MsgNonOwnerOccupied =
    "This Loan is marked Non-Owner occupied. Section 32 Rules Do Not Apply.";
inline constexpr const char* MsgIncrementalExempt =
    "This Loan is marked Incremental. Section 32 Rules Do Not Apply to Construction Loans.";
inline constexpr const char* MsgCommercialExempt = "This Loan is marked Commercial. Section 32 Rules Do Not Apply.";
inline constexpr const char* MsgOverLimitExempt = "Section 32 Rules Do Not Apply to Loans over $417,000.";

} // namespace records
