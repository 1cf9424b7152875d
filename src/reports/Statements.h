#pragma once
// Borrower statements and the cash receipt: the statement rows of the report work table
// TRPT_GEN.DBF (one per loan), computed from the loan, borrower, payment and unapplied tables,
// the coupon message, the report formulas, and the two windows that print them.
#include "reports/ReportDialog.h"

#ifndef Q_MOC_RUN
#include "base/Currency.h"
#include "base/Date.h"
#endif

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;

namespace reports {

// One row of TRPT_GEN.DBF as statements, receipts and coupons fill it. Amounts in text columns
// are plain number text with "." and two decimals; an unset optional leaves its column blank.
struct StatementRow {
    std::string account;                       // C_FLD1
    std::string status;                        // C_FLD2
    base::Date dueDate;                        // D_FLD1
    std::optional<base::Currency> coupon;      // N_FLD1
    int paymentNumber = 1;                     // N_FLD2
    std::string balance = "0.00";              // C_FLD3
    std::string lateFees = "0.00";             // C_FLD4
    std::string otherBorrower = "0.00";        // C_FLD5
    std::string otherInvestor = "0.00";        // C_FLD6
    std::string otherOwed = "0.00";            // C_FLD7
    std::string pastDue = "0.00";              // C_FLD8
    std::string bankNumber;                    // C_FLD9
    std::string part;                          // C_FLD10
    std::string yearInterest;                  // C_FLD11
    base::Date lastPaid;                       // D_FLD2
    base::Date nextDue;                        // D_FLD3
    std::optional<base::Currency> received;    // N_FLD3
    std::optional<base::Currency> interest;    // N_FLD4
    std::optional<base::Currency> principal;   // N_FLD5
    std::optional<base::Currency> impound;     // N_FLD6
    std::optional<base::Currency> impoundPaid; // N_FLD7
    std::optional<base::Currency> unapplied;   // N_FLD8
    std::optional<base::Currency> paymentDue;  // N_FLD9
};

// The status text of LOAN.LOAN_STAT: the statement's ("D" "Daily Interest Amount") or the
// receipt's and coupon's ("D" "Default").
std::string StatementStatus(const std::string& loanStat, bool receipt);

// The coupon message cleaned (tab, line feed and carriage return a blank each, quotes removed)
// and cut into the four pieces Note1..Note4 of 250 characters; the rest is not printed.
std::array<std::string, 4> CouponNotePieces(const std::string& message);
// The message of "Borrower Coupon Notes" (NOTES.DBF row COUPNOTE/COUPNOTE), NOTES.DBF acquired
// with its index "account" around the reading; empty when there is none.
std::string ReadCouponMessage(TData& data);

struct StatementOptions {
    std::string startAcct;
    std::string endAcct = kOpenEnd;
    base::Date asOf;
    bool nextMonth = false;    // "Include next month's payment"
    // Called with each account before it is processed (the status bar text).
    std::function<void(const std::string& account)> status;
};

// The statement rows of the accounts in the range, in account order. The shared borrower,
// loan, payment and unapplied cursors and TData.CurAccount are given back as they were.
std::vector<StatementRow> BuildStatementTable(TData& data, const StatementOptions& options);
// The receipt row of one account: none for an account without loan, a pipeline loan, or a
// loan past its balloon date.
std::optional<StatementRow> ReceiptRow(TData& data, const std::string& account);

// The coupon column's fields of the account's last payment row (none without one): the
// statement's, with OTHER_OWED as stored, no part, LOAN.NEXT_PMT as the next due date and the
// impound paid with it when the loan has an impound. `loan` stands on the account's loan row.
void CouponLastPayment(TData& data, const std::string& account, const xbase::Table& loan, StatementRow& row);

// Writes the rows into an open work table (already emptied).
void WriteStatementRows(xbase::Table& table, const std::vector<StatementRow>& rows);

// Where statements and receipts are built: TRPT_GEN.DBF of the user's work folder (the data
// folder when there is none).
std::string StatementFolder(const TData& data);

struct StatementChoice {
    std::string startAcct, endAcct;
    base::Date asOf;
    bool includeMessage = false;
    bool nextMonth = false;
    bool noIfLate = false;
};
// The 14 formulas of a statement run, and of a receipt (one account, today, lReceipt True).
Formulas StatementFormulas(const CompanyRow& company, char collectionFee, const std::array<std::string, 4>& notes,
                           const StatementChoice& choice);
Formulas ReceiptFormulas(const CompanyRow& company, char collectionFee, const std::array<std::string, 4>& notes,
                         const std::string& account, base::Date today);

// The runner request of a statement or receipt run over the work table at genPath.
core::ReportRequest StatementRequest(const std::string& reportFile, const std::string& genPath,
                                     const Formulas& formulas);

inline constexpr const char* kStatementTitle = "Borrower Statement & Payment Coupon";

} // namespace reports

// "Borrower Statements".
class TfrmStatements : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TfrmStatements(QWidget* parent = nullptr);
    ~TfrmStatements() override;

    void FormCreate() override;
    void FormClose() override;
    void cbxPastDueClick();
    // Builds the rows into the work table; false when the build failed (the message shown).
    bool BuildStatementTable();
    void RunReport();

    QCheckBox* ckbxNotes = nullptr;
    QCheckBox* cbxPastDue = nullptr;
    QCheckBox* ckboxNextMo = nullptr;
    QCheckBox* ckboxNoIfLate = nullptr;

protected:
    void Run() override;

private:
    bool acquired_ = false;
    std::string genPath_;
    // Where the shared tables stood before the dialog set its tags: given back at close.
    std::unique_ptr<reports::KeepPositions> kept_;
};

// "Cash Receipt": no controls; the payment window gives it the account and frees it.
class TfrmReceipt : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmReceipt(QWidget* parent = nullptr);

    // Builds the account's row and prints it.
    Q_INVOKABLE void PrintReceipt(const QString& account);
    void PrintReceipt(const std::string& account);
    // The row of the account into the work table; false when the build failed.
    bool FillStatementTable(const std::string& account);
    void PrintStatementCoupon(const std::string& account);

private:
    std::string genPath_;
};
