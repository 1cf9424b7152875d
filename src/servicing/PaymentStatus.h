#pragma once
// The payment status of the row being added and the amount it makes due: a regular payment with
// its late charge, default or step rate; the NSF reversal of the newest payment and its repay; a
// payoff with its prepayment penalty; the payoff of a straight note; the odd-days payment and the
// additional parts of a payment. The rules work on the window state and on plain copies of the
// payment row and the loan. They ask nothing themselves: each step hands back the questions it
// needs answered and the messages it found, and the window asks and shows them in the order given.
#include "servicing/Notice.h"
#include "servicing/PaymentState.h"

#include "base/Currency.h"
#include "base/Date.h"
#include "records/PrepaymentPenalty.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
struct ServRow;
}

namespace servicing {

// The SERVFILE fields the status, payment-number and amount-due steps read or write.
struct PaymentRow {
    std::string LOAN_STAT;
    int PMT_NUM = 0;
    int PMT_NUM_2 = 0;
    base::Date DATE_DUE, NEXT_DUE, INT_PAID_2, DATE_REC;
    base::Currency AMT_DUE, AMT_REC, OLD_BAL, NEW_BAL, INTEREST, PRINCIPAL, LATE_FEES, OTHER_B, OTHER_I, OTHER_VAMT,
        OTHER_OWED;
    std::string OTHER_V;
    int LATE_OWED = 0;  // category of OTHER_I
    int PRIN_OWED = 0;  // category of OTHER_B
    std::string PAST_CODE;
    std::string COMMENTS;
    bool POSTED = false;

    friend bool operator==(const PaymentRow&, const PaymentRow&) = default;
};

// The current row of the ledger.
PaymentRow ReadPaymentRow(const xbase::Table& servFile);
PaymentRow PaymentRowOf(const core::ServRow& row);
// Writes the fields of `after` that differ from `before` into the current row, which must be
// being edited or inserted; untouched fields keep what the table holds.
void WritePaymentRow(xbase::Table& servFile, const PaymentRow& before, const PaymentRow& after);

// The LOAN fields the steps read.
struct StatusLoan {
    std::string ACCOUNT, LOAN_STAT, TYPE_LOAN, PIPESTAT, PER_PERIOD;
    int GRACE_DAYS = 0;
    base::Currency LATE_CHRG, LATE_CHRGM;
    double DEFRATE = 0;
    int DEFRDAYS = 0;
    bool INCR_LOAN = false;
    base::Currency PAYMENT;
    bool STEPRT_YN = false;
    std::array<base::Date, 4> STEPDATE{};      // STEP1DATE .. STEP4DATE
    std::array<base::Currency, 4> STEPPMT{};   // STEP1PMT .. STEP4PMT
    std::array<double, 4> STEPRATE{};          // STEP1RATE .. STEP4RATE
    int TERM = 0;
    base::Currency LOANAMT, REM_BAL;
    double RATE = 0;
    base::Date BALLON_DAY;
    base::Currency BALLON_AMT;
    base::Currency ODD_DAYS;
    base::Date DATE_FUND;
    records::PenaltyLoan penalty;  // the prepayment penalty's terms (PPP_USED among them)
};

StatusLoan StatusLoanFromRow(const xbase::Table& loan);
StatusLoan StatusLoanOf(const core::LoanRow& loan);

// What the installation contributes.
struct StatusContext {
    char incrementalOnLoanAmount = ' ';  // OptIncrementalOnLoanAmount
    char borrowerCollectionFee = ' ';    // OptBorrowerCollectionFee
    std::string companyAccount;          // TData.CompanyAccount
    bool debug = false;                  // the switch file "debug.txt" is there
};

// A loan funded in parts whose payment is the period's interest on the fundings.
bool IsIncrementalLoan(const StatusLoan& loan, const StatusContext& context);

// Late when more whole days than the grace days lie between the due date and today: the last
// grace day is still on time, all day long.
bool PaymentIsLate(base::Date today, base::Date dateDue, int graceDays);

// Entering the status list: the status a new entry defaults to (the repay after an NSF
// reversal, current after a repay, payoff for a straight note), written into the row while it
// is in progress; the fee and late questions will be asked again.
void EnterPaymentStatus(PaymentWindowState& state, PaymentRow& row, const StatusLoan& loan, bool rowInProgress);

// The scheduled payment at the default rate: the loan amortized over its term at DEFRATE, or
// the period's interest on the balance for interest-only types ("I", "H", "6"); to the cent.
// Nothing when the frequency has no periods.
std::optional<base::Currency> DefaultRatePayment(const StatusLoan& loan);

// The interest a payoff takes for its period: the balance before the payment at the period's
// rate (the default or step rate when they apply; "5" and "6" on 365/360), to the cent; none on
// an incremental loan, whose interest is paid by its own payments.
base::Currency PayoffInterest(const PaymentWindowState& state, const StatusLoan& loan, const StatusContext& context);

// What a payoff takes: the period's interest, the balance before the payment, the interest still
// owed by earlier payments (their owed principal is part of the balance), the period's late
// charge, borrower fee and impound, and the penalty.
base::Currency PayoffAmountDue(const PaymentWindowState& state, const PaymentRow& row, const StatusLoan& loan,
                               const StatusContext& context);

inline constexpr const char* NsfFeeTitle = "NSF Fee";
inline constexpr const char* NsfFeePrompt = "NSF FEE you are charging $";
inline constexpr const char* NsfFeeInitial = "0.00";
inline constexpr const char* QuestionLateFee = "Late Fees are due.  Charge Fee?";
inline constexpr const char* QuestionDefaultRate = "Payment is late. Use Default Interest Rate?";
inline constexpr const char* QuestionPrepaymentPenalty = "Calculate Pre-payment penalty?";
inline constexpr const char* MsgMaturityPassed = "Warning - Maturity date has passed.";
inline constexpr const char* MsgIncrementalPayoff =
    "Please enter all interest payments and late fees before doing a pay off on Incremental Loans";

// What leaving the status list asks before the row is filled, in the order a user meets it: the
// NSF fee (an amount), the late charge, the default rate, then the messages, then the penalty.
// Every Yes/No question defaults to Yes.
struct StatusQuestions {
    bool nsfFee = false;       // NsfFeePrompt
    bool lateFee = false;      // QuestionLateFee
    bool defaultRate = false;  // QuestionDefaultRate
    std::vector<Notice> notices;
    bool penalty = false;      // QuestionPrepaymentPenalty
};

// The answers; what was not asked is left as it stands.
struct StatusAnswers {
    base::Currency nsfFee;
    bool chargeLateFee = false;
    bool useDefaultRate = false;
    bool calculatePenalty = false;
};

// The questions and messages of ApplyPaymentStatus for this state and row; nothing is changed.
StatusQuestions PaymentStatusQuestions(const PaymentWindowState& state, const PaymentRow& row, const StatusLoan& loan,
                                       const StatusContext& context);

// The NSF fee the user typed; anything that is not an amount (or no answer) is no fee.
base::Currency NsfFeeFromText(const std::optional<std::string>& typed);

struct StatusStepResult {
    bool focusNewBalance = false;  // a straight-note payoff: the new balance is next
};

// Leaving the status list while a row is being added, with the answers to PaymentStatusQuestions:
// takes the NSF fee, the late charge and the default rate, computes the period's payment and fills
// the row as the status makes it (regular payment, payoff, repay, NSF reversal; a straight note's
// payoff whatever the status).
StatusStepResult ApplyPaymentStatus(PaymentWindowState& state, PaymentRow& row, const StatusLoan& loan,
                                    const StatusContext& context, const StatusAnswers& answers);

enum class PaymentNumberResult {
    Regular,         // nothing to change
    OddDays,         // payment 0: the odd-days interest
    AdditionalPart,  // the newest payment's number again: another part of it
    Refused,         // payment 0 on a loan type without one (notices say why)
};

inline constexpr const char* MsgNoZeroPayment = "Zero payments not used for this loan type.";
// Asked after an odd-days payment is made (Yes by default); the answer is FeeOnInitialPayment.
inline constexpr const char* QuestionFeeOnInitialPayment = "Charge servicing fee on this initial payment? ";

struct PaymentNumberStep {
    PaymentNumberResult result = PaymentNumberResult::Regular;
    std::vector<Notice> notices;          // to show first
    bool askFeeOnInitialPayment = false;  // QuestionFeeOnInitialPayment, then
};

// Leaving the payment number: payment 0 becomes the odd-days interest payment (a month earlier,
// unless interest is paid in advance; whether the servicing fee is charged on it is asked
// after), the newest payment's number becomes its next part.
PaymentNumberStep ApplyPaymentNumber(PaymentWindowState& state, PaymentRow& row, const StatusLoan& loan);

inline constexpr const char* MsgPaidToOnFundingDate = "1st payment date cannot be the same with the loan funding date!";

struct RecalcResult {
    bool focusBack = false;          // the paid-to date equals the funding date (see notices)
    bool rerunIncremental = false;   // the new payment's defaults are to be made again
    std::vector<Notice> notices;     // to show in this order
};

// Leaving the interest-paid-to date of a row with a payment number: warns about a paid-to date on
// the funding day, computes a past-due row's per-diem amount due, and says when an incremental
// loan's period interest is to be computed again for the typed date (IncrementalAmountDue then).
RecalcResult RecalcAmountDue(PaymentWindowState& state, PaymentRow& row, const StatusLoan& loan,
                             const StatusContext& context, bool adding);

// After the new payment's defaults were made again for the typed paid-to date: the amount due of
// an incremental loan's period, due on that date.
void IncrementalAmountDue(PaymentWindowState& state, PaymentRow& row, const StatusContext& context);

// Whether leaving the late fees offers to pay them to the broker (TSL installations, a row not
// posted with a late fee on a loan whose interest is paid in advance).
bool OffersLateFeeToBroker(std::string_view companyAccount, const PaymentRow& row, const StatusLoan& loan);

} // namespace servicing
