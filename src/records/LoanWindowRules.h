#pragma once
// Rules of the borrower and loan window that work on plain values: the repair of a loan's
// prepayment penalty terms when it is opened, the warnings when a record is left, and the fee
// flag strings behind the closing-cost check boxes.
#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {
struct LoanRow;
}

namespace records {

// ---- prepayment penalty terms on opening ----------------------------------------------------

struct PenaltyTerms {
    bool PPP_USED = false;
    base::Date PPP_EXP;
    int PPP_MO = 0;
    double PPP_BAL = 0;   // percent
    base::Date BALLON_DAY;
};

struct PenaltyRepair {
    std::optional<base::Date> PPP_EXP;
    std::optional<int> PPP_MO;
    std::optional<double> PPP_BAL;
    std::optional<bool> PPP_UNPBAL;
    bool any() const { return PPP_EXP || PPP_MO || PPP_BAL || PPP_UNPBAL; }
};

// A loan with a prepayment penalty whose expiry is missing (empty, or a date before 1980 that
// no real penalty of this program carries) expires at the balloon date; when its terms are
// missing too (no months and no percent) it gets the usual six months' interest on 80 % of the
// unpaid balance. Terms the loan has are kept, and a loan without a penalty is left alone.
PenaltyRepair RepairPrepaymentPenalty(const PenaltyTerms& terms);
PenaltyTerms PenaltyTermsOf(const core::LoanRow& loan);

// ---- warnings when a record is left ---------------------------------------------------------

struct LoanEntryFacts {
    std::string PIPESTAT;
    bool INACTIVE = false;          // BORROWER.INACTIVE
    base::Date DATE_PMT_1;
    base::Date NEXT_PMT;
    base::Date DATE_FUND;
    base::Date INT_PAID_2;
    bool INCR_LOAN = false;
    base::Currency DRE_IMP_MO;
    base::Currency REM_BAL;
    double RATE = 0;
    std::string companyAccount;     // TData.CompanyAccount, trimmed
    bool zeroRateLoans = false;     // OptZeroRateLoans is "Y"
    bool mayEdit = false;           // not a read-only user
};

struct LoanEntryChecks {
    std::vector<std::string> messages;  // each shown by itself, in this order
    std::optional<base::Date> NEXT_PMT;
    std::optional<base::Date> INT_PAID_2;
};

LoanEntryChecks CheckLoanEntries(const LoanEntryFacts& facts);
// The loan's part of the facts (the borrower's flag, the installation and the options are the
// caller's).
LoanEntryFacts LoanEntryFactsOf(const core::LoanRow& loan);

inline constexpr const char* MsgFirstPaymentDate = "Please Enter 1st Payment Date";
inline constexpr const char* MsgDateFunded = "Please Enter Date Funded";
inline constexpr const char* MsgFundedOn31st =
    "\"WARNING - Funding Dates on the 31st are problematic with mid month investments.";
inline constexpr const char* MsgIncrementalImpounds = "Collecting Impounds on Incremental Loans not supported";
inline constexpr const char* MsgZeroBalance = "Zero remaining balance loans should be marked paid off";
inline constexpr const char* MsgFinalPayment =
    "WARNING - Enter Final Payment to reduce Remaining Balance to Zero if loan is paid off.";
inline constexpr const char* MsgVerifyRate = "Warning - Verify interest rate";
inline constexpr const char* MsgIncomplete = "This loan is marked Incomplete. Change the status when ready to service.";

// ---- fee flags ------------------------------------------------------------------------------

// Whether position n (from 1) of a flag string, padded with blanks to 50, is "Y".
bool FeeFlag(std::string_view flags, int n);
// The 50-character flag string of a row of boxes: "Y" at the position of each ticked box, "N"
// at each unticked one, blank where no box exists.
std::string FeeFlagText(const std::vector<std::pair<int, bool>>& boxes);
// The position in a box name: the number after the prefix ("ckbx_PPP12" -> 12); 0 when the
// name does not begin with the prefix (case is ignored) or no number follows.
int FeeBoxPosition(std::string_view boxName, std::string_view prefix);

} // namespace records
