#pragma once
// Posting a payment and distributing it: the loan's status and paid-off mark, the pending check
// entries the distribution writes into CHK_FILE.DBF, the impound deposit and the odd cents, the
// hold date of a bounced payment. Plain functions over the data module's current rows; they ask
// nothing: the payment window asks the questions they name and shows their notices, and opens
// the review.
#include "servicing/PaymentDistribution.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <string>

class TData;

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
struct ServRow;
}

namespace servicing {

DistPayment ReadDistPayment(const xbase::Table& servFile);
DistLoan ReadDistLoan(const xbase::Table& loan);
DistShare ReadDistShare(const xbase::Table& share);

// What every entry of one payment carries besides its amounts.
struct EntryStamp {
    int PMT_NUM = 0;
    int PMT_NUM_2 = 0;
    base::Date HOLD_DATE;
    std::string USER, BORR_LNAME, WEBQVMISC;
};

// Adds the amounts to the investor's pending entry of the payment, or creates the entry. The
// table's current tag is "inv_num". Raises an error naming MsgEntryNotPosted when the entry
// cannot be written (the transaction of the post then takes back all of it).
void AddCheckEntry(xbase::Table& chkFile, const CheckEntry& entry, const EntryStamp& stamp);

// The pending entries of one payment, with their record numbers.
struct StoredEntry {
    std::uint32_t recNo = 0;
    CheckEntry entry;
};
std::vector<StoredEntry> PaymentEntries(xbase::Table& chkFile, const std::string& account, int pmtNum,
                                        int pmtNum2);

// What the distribution did, for the window.
struct DistributionOutcome {
    bool distributed = false;  // entries written (or the payment was already posted)
    bool review = false;       // the review window is to open over the payment's entries
    std::string caption;       // the review's status text
    bool beep = false;         // the remainder called for a beep
    std::vector<Notice> notices;
    // The switch files' diagnostic boxes, for the caller to show once the post is done.
    std::vector<std::string> diagnostics;
};

// D3: the notes and the question that come before the distribution of a payment not posted yet,
// shown and asked (QuestionDistribute, Yes by default) before any write; a No distributes
// nothing. A payment posted already, or a form that asks nothing, goes on without a question.
struct DistributeQuestion {
    std::vector<Notice> notices;  // shown first
    bool ask = false;             // then QuestionDistribute
};
DistributeQuestion DistributionQuestion(const xbase::Table& servFile, const DistRules& rules);

// ServPost up to the review, without a question or a message: the entries, the paydown, the
// impound deposit, the odd cents, POSTED and the review's rounding. The payment row, the loan row
// and the account's share rows are the data module's current ones. previousPastDue is PAST_DUE
// of the row before. Entries and an impound deposit that a payment not marked posted left behind
// (an older version's interrupted post) are replaced, never added onto. Runs inside the caller's
// transaction (or its own).
DistributionOutcome DistributePayment(TData& data, DistContext context, bool addPaydownShares,
                                      bool lateFeesToBroker, base::Currency previousPastDue);

// DateInAfterPeriodText over the account's share rows (the data module's SHARE table, its row
// kept), for the period of the fee step.
std::string DateInRefusal(TData& data, const std::string& account, const FeePeriod& period);

// After the review: no entry of the payment left makes it not posted.
void AfterReview(TData& data);

// Everything the second press of Post Payment writes, decided before it begins: the user's
// answers and the window's state.
struct PostPlan {
    char paymentStatus = 'C';         // PaymentStatus after step 1
    bool adding = false;              // AddingPayment: the audit kind, the unapplied entry
    bool writeUnapplied = false;      // the over- or under-payment of a row being added
    std::string userName;
    bool markPaidOff = false;         // "Should this loan be marked as PAID OFF ?" answered Yes
    bool distribute = false;          // the distribution runs (answered Yes, or posted already)
    DistContext context;
    bool addPaydownShares = false;
    bool lateFeesToBroker = false;
    base::Currency previousPastDue;
};

struct PostOutcome {
    char paymentStatus = 'C';  // PaymentStatus as the post left it
    DistributionOutcome distribution;
};

// Post Payment's writes as one transaction: the unapplied entry, the loan and row status, the
// paid-off mark, the distribution, the audit row and the loan's final status. A failure leaves
// every table as it was and raises; pressing Post again then posts the payment once. The
// payment row and the loan row are the data module's current ones; the row itself is saved by
// the caller before.
PostOutcome PostPayment(TData& data, const PostPlan& plan);

// ---- the fee step -----------------------------------------------------------------------

struct PaymentWindowState;

// The fee period (written into the state) and the fee of the payment summed over the account's
// share rows; 0 for an NSF or repay row, an additional part, a paid-off incremental loan and a
// declined initial fee.
struct PaymentFee {
    base::Currency fee, differential;
};
PaymentFee ComputePaymentFee(TData& data, PaymentWindowState& state);

// The loan's master fields moved forward from the payment row (the account's newest).
void MoveLoanForward(const xbase::Table& servFile, xbase::Table& loan);

// The diagnostic of the fee step.
std::string FeeDiagnostic(const PaymentWindowState& state, const PaymentFee& fee);

inline constexpr const char* MsgIrregularFee =
    "WARNING - An irregular servicing fee may require editing the distributed fees.";
inline constexpr const char* MsgFeeAboveInterest = "WARNING - Servicing Fees Cannot be Greater than Interest Income !!";

// ---- posting ----------------------------------------------------------------------------

// The loan's status after the newest payment row: past due when it leaves an amount past due on
// a current loan (never for an NSF row), current again when it leaves none on a past-due loan.
// Returns the new letter, or the loan's own when it does not change.
char StatusAfterPayment(char loanStatus, char rowStatus, base::Currency pastDue);

// The text of the audit row of a posted payment.
std::string PaymentAuditText(bool adding, int pmtNum, int pmtNum2);

// The warning for a payment whose total differs from the amount received (empty when equal).
std::string DistributionErrorText(base::Currency received, base::Currency total, base::Currency pastDue);

// The PRINTED flag of a payment row (false when there is none); the current row is kept.
bool IsPaymentPrinted(xbase::Table& servFile, const std::string& account, int pmtNum, int pmtNum2);
// HOLD_DATE on a payment row and on its pending entries, in one transaction; nothing when the
// row does not exist.
void SetPaymentHoldDate(xbase::Table& servFile, xbase::Table& chkFile, const std::string& account, int pmtNum,
                        int pmtNum2, base::Date holdDate);

inline constexpr const char* MsgConfirmBreakdown = "Confirm Principal, Interest, Fees, or Past Due";
inline constexpr const char* MsgPaydownSeparately =
    "Please enter principal paydown payments seperately on incremental funded loans";
inline constexpr const char* MsgVerifyPaydown = "Please verify that each Investor`s Distribution is reduced!";
inline constexpr const char* QuestionPaidOff = "Should this loan be marked as PAID OFF ?";
inline constexpr const char* MsgEntryNotPosted = "Entry Not Posted - Could Not Create Check Entry";
inline constexpr const char* MsgVerifyDistributionEntry = "Please verify your distribution entry!";

} // namespace servicing
