#pragma once
// The breakdown of a payment's amount received into its buckets (fees, impound, interest,
// principal), what stays owed when the money is short, and where money left over goes. A plain
// function of the payment row, the payment window's state and the loan's terms: the payment
// window and the payment import both run it, and each answers the one question it asks (whether
// money left over goes to principal) in its own way.
#include "servicing/PaymentState.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
struct ServRow;
}

namespace servicing {

// The SERVFILE fields the breakdown reads and the ones it writes. Texts without trailing blanks.
struct BreakdownRow {
    // read
    std::string LOAN_STAT;
    base::Currency AMT_REC, AMT_DUE, OLD_BAL;
    int PMT_NUM = 0;
    int PMT_NUM_2 = 0;
    base::Date DATE_DUE, DATE_REC, INT_PAID_2;
    // written
    base::Currency INTEREST, PRINCIPAL, LATE_FEES, OTHER_B, OTHER_I, OTHER_VAMT, INT_OWED, PRINC_OWED, OTHER_OWED,
        PAST_DUE;
    std::string PAST_CODE;
    int LATE_OWED = 0;  // category of OTHER_I: 1 is a prepayment penalty
    bool POSTED = false;
    base::Currency NEW_BAL;
};

BreakdownRow ReadBreakdownRow(const xbase::Table& servFile);
// Writes every field of the row into the current record (which is being edited).
void WriteBreakdownRow(xbase::Table& servFile, const BreakdownRow& row);

// The LOAN fields the breakdown reads. Texts without trailing blanks.
struct BreakdownLoan {
    std::string TYPE_LOAN, PER_PERIOD, LOAN_STAT;
    base::Currency PAYMENT, LOANAMT, REM_BAL, DRE_IMP_MO;
    double RATE = 0, DEFRATE = 0, DRE_ARM_RT = 0;  // percent
    int TERM = 0;                                   // months
    int ODD_DAY_N = 0;
    bool INCR_LOAN = false, CA_DRE = false, STEPRT_YN = false;
    std::array<base::Date, 4> STEPDATE{};  // STEP1DATE .. STEP4DATE
    std::array<double, 4> STEPRATE{};
    std::array<base::Currency, 4> STEPPMT{};
    base::Date DATE_PMT_1, DATE_FUND;
};

BreakdownLoan ReadBreakdownLoan(const xbase::Table& loan);

// The company options the breakdown follows.
struct BreakdownOptions {
    bool canadianFeatures = false;   // OptCanadianFeatures "Y"
    bool incrementalOnLoanAmount = false;  // OptIncrementalOnLoanAmount "Y"
    bool feesFirst = false;          // OptFeesFirst "Y"
    bool borrowerCollectionFee = false;  // OptBorrowerCollectionFee "B"
    bool kestravin = false;          // the installation KESTRAVIN
};

// Where a form's breakdown departs from the payment window's. The window's own rules are the
// defaults; the payment import fills in its own (PaymentImport.h).
struct BreakdownRules {
    // The odd-days row (payment number 0) and the additional parts (part above 0) have rules of
    // their own.
    bool oddDaysAndParts = true;
    // The scheduled payment in place of LOAN.PAYMENT (an interest-only loan past its balloon).
    bool paymentDueGiven = false;
    base::Currency paymentDue;
    // The file gives the interest, principal and impound buckets: each takes its given amount
    // rather than what the money covers, and the impound is due whenever one is given.
    bool bucketsGiven = false;
    base::Currency givenInterest, givenPrincipal, givenImpound;
};

// Asked when money is left over on an account with nothing past due: whether that amount goes
// to principal (true) or stays a credit of the borrower (false).
using AddToPrincipal = std::function<bool(base::Currency leftOver)>;

// The question the payment window asks for AddToPrincipal.
std::string AddToPrincipalQuestion(base::Currency leftOver);

// The past-due codes a payment row's PAST_CODE holds, each with what it means to a user.
struct PastDueCode {
    const char* code;
    const char* meaning;
};
const std::vector<PastDueCode>& PastDueCodes();

struct BreakdownMessage {
    enum class Kind { Information, Warning };
    Kind kind = Kind::Information;
    std::string text;
    bool beep = false;
};

struct BreakdownResult {
    BreakdownRow row;
    std::vector<BreakdownMessage> messages;  // to show in this order, after the breakdown
    std::string panel;                       // the status panel's text afterwards
    // Days between receipts (types "T", "Y", "X"), which the window shows beside the owed interest.
    bool showInterestDays = false;
    // Money left over after the buckets (0 on a shortfall), and the borrower's earlier credit that
    // this payment spent.
    base::Currency leftOver, creditSpent;
    // The working values, for the diagnostic message of the switch file.
    std::string diagnostic;
};

// The breakdown of the row's amount received. Reads the state the status step left and writes
// PaymentStatus, InterestDays, PrepayPenalty (KESTRAVIN) and, on an odd-days row, clears
// BorrowerFee and LateCharge. Rows of a regular status start from zero buckets, so running it
// again on a changed amount leaves nothing of the run before; NSF reversals and their repays
// keep the amounts the status step gave them.
BreakdownResult BreakDownPayment(const BreakdownRow& row, PaymentWindowState& state, const BreakdownLoan& loan,
                                 const BreakdownOptions& options, const AddToPrincipal& addToPrincipal,
                                 const BreakdownRules& rules = {});

// The total of a row's breakdown: the parts (interest, principal, to investors, to the broker,
// late fees, impound), plus money left over, less an earlier credit spent; for a row of a regular
// status it equals the amount received. previousPastDue is PAST_DUE of the account's row before
// this one (a credit when negative).
base::Currency PaymentTotal(const BreakdownRow& row, base::Currency previousPastDue);

// NEW_BAL after the payment's principal.
inline base::Currency LoanBalanceAfter(base::Currency priorBalance, base::Currency principal)
{
    return priorBalance - principal;
}

inline constexpr const char* MsgZeroReceived =
    "$0 Amount Received is not supported. You must manually adjust future breakdowns.";
inline constexpr const char* MsgCheckCredit =
    "          Verify that unapplied is redistributed properly.\rLeave APL amount in Past Due and add to the "
    "appropriate bucket";
inline constexpr const char* PanelEnterExcess = "Enter Excess or Advanced Funds in Unapplied as a Credit (MINUS).";
inline constexpr const char* PanelCheckCredit = "CHECK THAT UNAPPLIED IS REDISTRIBUTED PROPERLY";
inline constexpr const char* PanelNsf = "NSF Entry Reversal.";

} // namespace servicing
