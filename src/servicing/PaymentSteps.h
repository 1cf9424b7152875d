#pragma once
// The long handlers of the payment window as plain steps: starting a new payment from the row
// it continues, the questions before a new row and the row itself, the checks before a payment
// is deleted, and the questions and the plan of Post Payment. Each step asks nothing: it names
// the questions and hands back its notices; the window asks and shows them in the order given,
// calls the next step with the answers, and writes its controls back.
#include "servicing/Notice.h"
#include "servicing/PaymentPosting.h"
#include "servicing/PaymentState.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <string>
#include <vector>

class TData;

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
}

namespace servicing {

// ---- a new payment ------------------------------------------------------------------------

inline constexpr const char* MsgFundDateMissing = "Loan`s Fund Date must be filled in";

// Insert pressed: the state a new payment continues from. The newest row of the ledger (the one
// marked LAST_REC, else the last by key) gives the prior row, balance and dates; with no row the
// loan's funding does, and LOAN.NOTEUPI is cleared. The reason no payment can be entered, or
// empty; the period payment, prior row and borrower fee are cleared either way.
std::string BeginNewPayment(TData& data, PaymentWindowState& state);

// The questions before a new row is made, in order; each must be answered Yes (Cancel focused)
// or the payment is given up.
std::vector<std::string> AcceptPaymentQuestions(const xbase::Table& borrower, const xbase::Table& loan);

inline constexpr const char* MsgEnterFirstPaymentDate = "Enter 1st Payment Date on Loan Input Screen!";

// The new payment's due dates: a blank due date becomes the loan's first payment date, or today
// (with MsgEnterFirstPaymentDate) when the loan has none; the next due date one period after.
std::vector<Notice> NewPaymentDueDates(PaymentWindowState& state, const core::LoanRow& loan, base::Date today);

// The new row (the ledger in Insert state) made from the state: the borrower's collection fee,
// an incremental loan's period interest over its fundings (written into LOAN.PAYMENT, REM_BAL and
// LOANAMT), then the row's defaults (FillNewPaymentRow).
void PrepareNewPaymentRow(TData& data, PaymentWindowState& state);

// ---- deleting a payment -------------------------------------------------------------------

inline constexpr const char* QuestionDeletePayment = "ARE YOU SURE YOU WANT TO DELETE THIS PAYMENT?";

// Delete pressed on the current payment row: a refusal (with a beep) stops it; else the warnings
// come, then the master password when the payment is paid out, then QuestionDeletePayment (Yes or
// Cancel, Cancel focused); afterUndo is shown once an undo restored the loan from an earlier row.
struct PaymentDeletion {
    std::string refusal;
    std::vector<Notice> warnings;
    bool masterPassword = false;
    std::vector<Notice> afterUndo;
};
PaymentDeletion PaymentDeletionChecks(TData& data, bool pirn, base::Date today);

// ---- Post Payment ---------------------------------------------------------------------------

// What Post Payment asks and tells before it writes, in this order: the breakdown's mismatch (a
// warning with a beep, when not empty), QuestionPaidOff, MsgVerifyPaydown (the paydown shares are
// then added), then the distribution's notes and question when the payment distributes.
struct PostQuestions {
    std::string mismatch;
    bool askPaidOff = false;
    bool verifyPaydown = false;
    bool distributes = false;
    bool unapplied = false;  // the unapplied editor follows the post
};
// Over the saved payment row and the loan row, the state's PaymentStatus and BreakdownTotal.
PostQuestions PostPaymentQuestions(TData& data, const PaymentWindowState& state);

// The post as decided: the answers and the window's state.
PostPlan MakePostPlan(TData& data, const PaymentWindowState& state, const PostQuestions& questions, bool markPaidOff,
                      bool distribute, const DistContext& context, base::Currency previousPastDue);

} // namespace servicing
