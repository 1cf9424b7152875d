#pragma once
// The distribution of one posted payment over the investors who hold shares of the loan: one
// pending check entry per investor with its interest, principal, late charge, prepayment penalty,
// advance, the fees the company keeps and the net of the check, then the unbalanced remainder
// in cents placed on one entry. A plain function of the payment, the loan, the shares and the
// payment window's fee period; PaymentPosting.h writes the entries.
#include "servicing/Breakdown.h"
#include "servicing/Notice.h"
#include "servicing/ServicingFee.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace servicing {

// The SERVFILE fields the distribution reads. Texts without trailing blanks.
struct DistPayment {
    std::string ACCOUNT, COMMENTS, PAST_CODE, OTHER_V, LOAN_STAT;
    int PMT_NUM = 0;
    int PMT_NUM_2 = 0;
    int LATE_OWED = 0;  // category of OTHER_I: 1 prepayment penalty, 2 advance, else regular
    base::Currency AMT_REC, INTEREST, INT_OWED, PRINCIPAL, LATE_FEES, OTHER_B, OTHER_I, OTHER_OWED, OTHER_VAMT,
        NOTESEL_AC, NEW_BAL, OLD_BAL, SRVC_FEE, SRVC_OWED;
    base::Date DATE_DUE, NEXT_DUE, DATE_REC, DEP_DATE, HOLD_DATE, INT_PAID_2;
    bool POSTED = false, PRINTED = false;
};

// The LOAN fields beyond those of the fee.
struct DistLoan {
    FeeLoan fee;
    base::Currency REM_BAL, NOTESEL_R;
    bool NOTESEL_D = false;
};

// One SHARE row of the account.
struct DistShare {
    FeeShare fee;
    std::string INV_NUM, NOTE;
    double PRCT_SHARE = 0;  // fraction of the loan
    int INV_LATE = 0;       // whole percent of the late charge paid to the investor
    int INV_PPP = 0;        // whole percent of the prepayment penalty paid to the investor
};

// Where a form's distribution departs from the payment window's: the window's rules are the
// defaults, ImportDistRules() gives the unattended import's.
struct DistRules {
    bool ask = true;                 // the NSF and repay notes and "Distribute this Payment...?"
    bool review = true;              // a posted payment goes to the review; the entries are reviewed
    bool repayForms = true;          // the repay and NSF-adjustment comment rules
    bool incremental = true;         // the incremental-funding rules and paydown rows
    bool typeDays = true;            // types "U" and "W" count the loan's days for every share
    bool balanceOfWithdrawn = false; // a share withdrawn in the period still gets its balance
    bool noteSaleAccrual = true;     // US_ACRI from the payment's note-sale accrual
    bool companyRules = true;        // VELMARK comments, BANTEL deposit date, ZIRKE late charge
    // The differential fee by the share of the old balance and the days, whatever the fee step
    // charged (the import charges no servicing fee on the row).
    bool differentialByBalance = false;
};
DistRules ImportDistRules();

// What the payment window (or import) knows when it distributes.
struct DistContext {
    DistRules rules;
    FeePeriod period;  // the payment's fee period, as the fee step fixed it
    FeeOptions options;
    char incrementalOnLoanAmount = ' ';  // OptIncrementalOnLoanAmount
    char paymentStatus = ' ';
    int InterestDays = 0;
    base::Currency IncrPeriodInterest, IncrFundedBalance, IncrUnusedLineInterest;
    bool FeeOnInitialPayment = true;
    std::string companyAccount;  // TData.CompanyAccount: "VELMARK", "ZIRKE", "BANTEL"
    bool noteSaleRecalc = false; // the option file's "EXCALC=TRUE"
    bool bouncedHadLateFees = false;
    // COMPANY.IMP_VENDOR when the caller has read it for a batch of postings; unset, the
    // distribution reads it itself.
    std::optional<std::string> impoundVendor;
};

// The comment tests of the distribution.
bool RepayTestUpper(const std::string& comments);   // "REPAY NSF", upper-cased
bool RepayTestAsTyped(const std::string& comments); // "Repay NSF" as typed
bool NsfAdjustmentTest(const std::string& comments);

// Whether the incremental rules apply (an incremental loan not figured on the loan amount).
bool IncrementalRules(const DistLoan& loan, const DistContext& context);

// The borrower figures the shares split: interest, principal, new balance, note-sale balance and
// note-sale principal (D5), and the review caption when a note sale paid back to principal.
struct BorrowerFigures {
    base::Currency V, S, B, Q, R;
    std::string caption;
};
BorrowerFigures BorrowerFiguresOf(const DistPayment& payment, const DistLoan& loan, const DistContext& context);

// One pending check entry (CHK_FILE.DBF); amounts keep four decimals until the review takes them
// to cents.
struct CheckEntry {
    std::string ACCOUNT, INV_NUM, COMMENTS;
    base::Currency TOTAL_CHK, INTEREST, PRINCIPAL, SRVC_FEE, SVCDIF_FEE, OTHER_FEES, LATE_FEE, INV_PPP, ADVANCE,
        US_ACRI, REM_BAL, INT_ADJ;
    double INV_PRCT = 0;
    base::Date I_PAID_TO;
};

struct InvestorSplit {
    std::vector<CheckEntry> entries;  // in the shares' order, investors without days left out
    bool zeroPaymentWarning = false;  // an incremental payment 0 split by funding dates
};

// D7 to D8: each share's part of the figures.
InvestorSplit SplitToInvestors(const DistPayment& payment, const DistLoan& loan, std::vector<DistShare> shares,
                               const BorrowerFigures& figures, const DistContext& context);

// The remainder of a payment after its entries (each field in cents): the amount received less
// the entries' net, other fees, servicing and differential fees and the impound, less the money
// the breakdown left over, plus a credit it spent (previousPastDue: PAST_DUE of the row before).
base::Currency DistributionRemainder(const DistPayment& payment, const std::vector<CheckEntry>& entries,
                                     base::Currency previousPastDue);

// The review caption for a remainder, and whether the funding warning goes with it.
struct RemainderNotice {
    std::string caption;
    bool fundingWarning = false;
};
RemainderNotice RemainderNoticeOf(base::Currency remainder, const std::string& caption);

// Puts the remainder on the last entry (in investor-number order) that carries money: on its
// servicing fee when that covers it, else on its interest and check; false when none carries any.
bool SettleOddCents(std::vector<CheckEntry>& entries, base::Currency remainder);

// The review's rounding of an entry to cents; late fees moved to the broker when asked. False
// when nothing is left on it (the entry is deleted).
bool RoundEntry(CheckEntry& entry, bool lateFeesToBroker);

// Why the payment cannot be distributed yet: an investor of the loan whose Date In lies after the
// payment's period (no date out, a positive investment) would earn nothing of it, and the payment
// would be posted without them. Names each such investor with the dates; empty when there is none.
std::string DateInAfterPeriodText(const std::vector<DistShare>& shares, const FeePeriod& period);

inline constexpr const char* ReviewCaption = "Review Payments To Investors";
inline constexpr const char* MsgNsfNotPosted = "NSFs should NOT be Posted.";
inline constexpr const char* MsgRepayPosts = "Repays Will Post Broker NSF Charges and Late Fees Only.";
inline constexpr const char* QuestionDistribute = "Distribute this Payment to Investors Now ?";
inline constexpr const char* MsgFundingWarning =
    "WARNING: Loan may not be fully distributed to investors.\rLoan Needs to be funded a month before the "
    "Interest Paid to Date.";
inline constexpr const char* MsgIncrementalZero =
    "WARNING: Incremental Zero Payments may need adjustments because of varying funding dates";

} // namespace servicing
