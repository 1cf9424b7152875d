#pragma once
// Incremental fundings: a construction loan or credit line is advanced in increments (IFUND.DBF
// rows, a paydown being a row with a negative amount), and the loan's amount, balance and
// interest-only payment follow their total.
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

struct Funding {
    base::Currency FUND_AMT;
    base::Date FUND_DATE;
};

// The LOAN fields the fundings change or read.
struct IncrementalLoan {
    bool INCR_LOAN = false;
    std::string TYPE_LOAN;
    std::string PER_PERIOD;
    base::Currency LOANAMT;
    base::Currency REM_BAL;
    base::Currency PAYMENT;
    base::Currency NOTEPUR;
    double RATE = 0;
    int TERM = 0;
    double LATE_PRC = 0;
    base::Date DATE_FUND;
};

struct IncrementalUpdate {
    base::Currency total;  // of every funding, paydowns included
    std::optional<base::Currency> PAYMENT;
    std::optional<base::Currency> LOANAMT;
    std::optional<base::Currency> REM_BAL;
    base::Currency BALLON_AMT;
    std::optional<base::Currency> LATE_CHRG;
    std::optional<base::Currency> NOTEPUR;
    bool fundedBeforeLoan = false;  // a funding is dated before the loan's funding date
};

// The loan after its fundings: unless interest is charged on the full loan amount
// (incrementalOnLoanAmount), the amount and the balance are the total and the payment is one
// period's interest on it; the balloon is balance plus payment; the late charge follows the
// payment; a missing note amount becomes the loan amount.
IncrementalUpdate ComputeIncrementalFunding(const IncrementalLoan& loan, const std::vector<Funding>& fundings,
                                            bool incrementalOnLoanAmount);

// The loan after the fundings with points (the window used with points): interest-only ("I") or
// level ("A") payment on the total over the whole term, the amount and the balance the total,
// whatever the option says.
IncrementalUpdate ComputeIncrementalFundingB(const IncrementalLoan& loan, const std::vector<Funding>& fundings);

IncrementalLoan IncrementalLoanFromRow(const xbase::Table& loan);
IncrementalLoan IncrementalLoanOf(const core::LoanRow& loan);
// The account's fundings as the file holds them (pending edits of other cursors not included).
std::vector<Funding> AccountFundings(const std::string& tablePath, const std::string& account);
// Writes the update into the table's current row (put into edit mode first, not posted).
void ApplyIncrementalUpdate(const IncrementalUpdate& update, xbase::Table& loan);

// RecalcIncrementalFunding: the total of the account's fundings; the data module's current loan
// row is updated as ComputeIncrementalFunding says and left in edit. Warns when a funding is
// dated before the loan's funding date.
base::Currency RecalcIncrementalFunding(const std::string& account);

inline constexpr const char* MsgFundingBeforeLoan = "WARNING - An incremental funding is less than the Loan Funding Date";
inline constexpr const char* MsgVerifyDistribution = "Please verify the loan distribution.";
inline constexpr const char* MsgFundingsAboveNote = "Warning - Incremental fundings are greater than the Note Amount.";
inline constexpr const char* MsgUpdateDistribution = "Do not Forget To Update The Loan Distribution!";

} // namespace records
