#pragma once
// The payment ledger rows of one account (SERVFILE.DBF) as the payment window keeps them: the
// defaults of a new row, the repairs made when an account is opened, and the undo of a payment,
// which puts the loan back to the payment before it. No window here: the functions work on the
// table cursors they are given, positioned and ranged as the window holds them.
#include "servicing/PaymentState.h"

#include "base/Currency.h"
#include "base/Date.h"
#include "records/Incremental.h"

#include <string>
#include <string_view>
#include <vector>

class TData;

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
struct ServRow;
}

namespace servicing {

// The due date one period after due: 15 days for "Bi Monthly", else the whole months of the
// frequency (the day kept, clamped to the month's last day).
base::Date NextDueDate(base::Date due, std::string_view perPeriod);

// The comment a new row starts with: the previous payment's when it begins with "R:", replaced by
// the loan's check comment (LOAN.MISC_4) when that begins with "P:".
std::string CarriedComment(std::string_view priorComment, std::string_view misc4);

// The current row of the ledger as the values a new row carries over.
PriorRowValues ReadPriorRow(const xbase::Table& servFile);
PriorRowValues PriorRowOf(const core::ServRow& row);

// The loan terms the interest of an incremental loan's period depends on.
struct IncrementalTerms {
    std::string TYPE_LOAN;
    std::string PER_PERIOD;
    double RATE = 0;
    base::Date INT_PAID_2;  // of the loan
    base::Currency NOTEPUR;
    double NOTEUPP = 0;
    char option16 = ' ';    // OptIncrementalOnLoanAmount
};
// The loan's part of the terms (the option is the caller's).
IncrementalTerms IncrementalTermsOf(const core::LoanRow& loan);
struct IncrementalInterest {
    base::Currency PriorBalance;       // every funding
    base::Currency FundedBalance;      // fundings dated before the due date
    base::Currency PeriodInterest;     // the period's interest, unused-line interest included
    base::Currency UnusedLineInterest;
};
// One period's interest of an incremental loan for a payment due on newDueDate. Each funding
// dated before the due date earns from the later of its date and the loan's interest-paid-to date
// to the row's interest-paid-to date; while the new row has none yet, to the due date (which the
// status step writes there). Days are capped at one period (30/360 days per month, or actual days
// at 31 a month for a credit line "H").
IncrementalInterest ComputeIncrementalInterest(const IncrementalTerms& terms,
                                               const std::vector<records::Funding>& fundings, base::Date newDueDate,
                                               base::Date rowIntPaid2);

// What a new row takes besides the window state.
struct NewRowContext {
    std::string account;
    std::string userName;
    std::string borrowerLastName;
    int defGrace = 0;             // COMPANY.DEF_GRACE
    std::string impoundVendor;    // COMPANY.IMP_VENDOR
    std::string misc4;            // LOAN.MISC_4
    base::Currency monthlyImpound; // LOAN.DRE_IMP_MO
    bool kestravin = false;
};
// Fills the new row being inserted (in Insert state) from the state: the next payment number,
// due and next due dates, today as received and deposit date, the hold date, the balances and the
// carried comment and impound. Not posted.
void FillNewPaymentRow(xbase::Table& servFile, const PaymentWindowState& state, const NewRowContext& context);

// Deletes the first row of the table whose ACCOUNT is blank (active tag "ACCOUNT"); whether
// there was one. The table is left without a range.
bool DeleteBlankAccountRow(xbase::Table& table);

// Marks the newest row of the account's rows (the ranged table) LAST_REC and clears the mark on
// every other row, each change posted; the table then stands on the newest row. False when the
// account has no rows.
bool MarkNewestRow(xbase::Table& servFile);

// The loan row after its newest payment row (the current row of servFile) is removed: restored
// from the row before it, which becomes the newest, or put back to the unpaid state when there is
// none. Each change is posted; servFile stands on the row being removed again.
struct UndoResult {
    bool previousRow = false;  // the loan was restored from an earlier row
};
UndoResult RestoreLoanBeforeNewest(xbase::Table& servFile, xbase::Table& loan, bool excalc);

// Deletes the pending check entries of account whose PMT_NUM and PMT_NUM_2 match; the count.
// The table is left on tag "inv_num", without a range, on its first entry.
int DeleteCheckEntries(xbase::Table& chkFile, std::string_view account, int pmtNum, int pmtNum2);

// The undo of the current payment row (deleting it) as one transaction: the loan restored when
// it is the newest row, the pending entries of a posted payment deleted, the audit row, the row
// itself, and the loan's balance put back to its amount when no payment is left. A failure leaves
// every table as it was and raises. noneLeft tells whether the account has no payment left.
struct UndoOutcome {
    UndoResult loan;
    bool noneLeft = false;
};
UndoOutcome UndoPayment(TData& data, bool excalc);

// Why a paid-out payment cannot be undone: its checks in the check history (CHK_HIST rows of the
// account and payment numbers) that still pay (not voided to 0.00), and the servicing fees that a
// broker check (SRVC_FEE_C) still includes, each named. Empty when nothing stands in the way.
std::string PaidOutUndoRefusal(TData& data, std::string_view account, int pmtNum, int pmtNum2);

// After a new row was cancelled: LOAN.NEXT_PMT back to the newest row's NEXT_DUE (the ranged
// ledger's last row), or DATE_PMT_1 when the account has no rows; posted.
void PutNextPaymentBack(xbase::Table& servFile, xbase::Table& loan);

// Whether a deposit date lies in an earlier month than today.
bool EarlierMonth(base::Date date, base::Date today);

} // namespace servicing
