#pragma once
// The investor reports drawn from the check tables: the payment journal (the posted payments
// whose checks are still to print, and what the run will pay out), and the investment breakdown
// (per loan an opening balance, the fundings and the paydowns of a period). Every computation is
// a plain function here; the dialogs only read their controls and hand the values on.
#include "reports/BorrowerReports.h"
#include "reports/ReportDialog.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <functional>
#include <string>
#include <vector>

class TData;

namespace reports {

// What a long build tells its dialog: the number of steps once known, then each step with what
// is being worked.
struct BuildSteps {
    std::function<void(int)> begin;
    std::function<void(const std::string&)> step;
    void start(int count) const
    {
        if (begin)
            begin(count);
    }
    void next(const std::string& what = {}) const
    {
        if (step)
            step(what);
    }
};

// ---- payment journal

// The user choice that lists every user's payments.
inline constexpr const char* kAllUsers = "<ALL> Users";

// What the pending check entries of the selected payments come to.
struct JournalTotals {
    long long checks = 0;             // pending entries counted
    base::Currency allChecksPaid;     // TOTAL_CHK over every CHK_HIST row
    base::Currency received;          // AMT_REC over every payment row
    base::Currency selReceived;       // AMT_REC of the selected payments
    base::Currency selOther;          // OTHER_VAMT of the selected payments
    base::Currency principal, interest, lateFee, otherFees, srvcFee, totalChk, svcDifFee;

    base::Currency toBroker() const;     // TtlToBroker
    base::Currency toTrust() const;      // ChgToTrust
    base::Currency afterRun() const;     // BalAfterRun
};

// Walks SERVFILE: a payment is selected when the user matches (kAllUsers, or the row's USER),
// its DEP_DATE lies in the range and it is not printed; its pending CHK_FILE entries (same
// ACCOUNT, PMT_NUM and PMT_NUM_2) are counted and summed.
// One step per SERVFILE and CHK_HIST row.
JournalTotals ComputeJournalTotals(TData& data, base::Date start, base::Date end, const std::string& user,
                                   const BuildSteps& steps = {});
// `{ServFile.DEP_DATE} in Date (...) to Date (...) and not {Servfile.PRINTED}`, then for one user
// ` and {Servfile.USER} = "name"`.
std::string JournalSelection(base::Date start, base::Date end, const std::string& user);
Formulas JournalFormulas(const JournalTotals& t, base::Date start, base::Date end, bool sortByAccount,
                         const std::string& companyName);
// choices "cbxUser" and checks "rbSortbyAcct" of the dialog.
Outcome PaymentJournalRuns(TData& data, const DialogValues& v, const BuildSteps& steps = {});

// ---- investment breakdown

// The work table TEMP<user>.DBF of the breakdown, in its field order.
inline constexpr const char* kBreakdownFields = "GROUP,Char,1;INV_NUM,Char,8;ACCOUNT,Char,10;BORR_LNAME,Char,12;"
                                                "LOAN_TYPE,Char,20;TRAN_DATE,Date,8;FUNDING,Numeric,13,2;"
                                                "PAYDOWN,Numeric,13,2;";
inline constexpr const char* kErrorLoadingData = "Error Loading Data";
inline constexpr const char* kErrorCreatingTemp = "Error Creating Temp File ";

struct BreakdownRow {
    std::string account, borrName, loanType;  // loanType on opening rows only
    base::Date tranDate;
    base::Currency funding, paydown;
};

// The rows of one investor's loans for a period, in the order the work table gets them: per
// loan an opening row dated the day before the start (what was invested before the start less
// the principal returned before it), the fundings and the paydowns of the period. A holding
// dated after the end date lies outside the period, and a loan without a holding dated on or
// before the end date is not listed.
// One step per SHARE row of the investor.
std::vector<BreakdownRow> BuildBreakdownRows(TData& data, const std::string& investor, base::Date start, base::Date end,
                                             bool inclPaidOff, const BuildSteps& steps = {});
Formulas BreakdownFormulas(const std::string& investor, base::Date start, base::Date end, bool inclPaidOff,
                           const CompanyRow& company);
// Creates TEMP<user>.DBF with the rows of TData.CurInvestor (a copy to T.DBF is made when it can
// be) and gives the report run; a failure is the outcome's refusal. checks "ckbxInclPaidOff".
Outcome InvestmentBreakdownRuns(TData& data, const DialogValues& v, const BuildSteps& steps = {});

// ---- investor payment history

inline constexpr const char* kHistoryTableError =
    "ERROR - Unable to create temporary file, please check directory permission!";

// The work table's fields: every column of CHK_HIST, the investor's INV_CITY, INV_NAME,
// INV_STATE, INV_STREET, INV_ZIP, then BANK_NUM (Char 15).
std::string InvestorHistoryFields();
// Fills the (empty, open) work table with the checks of the investor and account ranges dated
// from start to end, each with its investor's name and address and the bank number of the
// payment it paid (blank when that payment row is gone). A check without its investor row is
// left out. Gives the rows written.
int FillInvestorHistory(TData& data, xbase::Table& work, const std::string& startInv, const std::string& endInv,
                        const std::string& startAcct, const std::string& endAcct, base::Date start, base::Date end);
// "None" 1, "Check #" 2, anything else 3.
int HistoryReportKind(const std::string& subtotal);
Formulas InvestorHistoryFormulas(const DialogValues& v);
// The work table TEMP<user>.DBF built (a copy to T.DBF when it can be made) and the report of the
// subtotal kind; choices "cbx1099", "cbxSubTotal"; checks "ckbxExcludeZero",
// "ckbxInclBorrName", "ckbxInclBroker".
Outcome InvestorHistoryRuns(TData& data, const DialogValues& v);

// ---- lender statement: the month helpers and the message to every investor

// The first day of the date's month.
base::Date FirstOfMonth(base::Date d);
// (year(to) x 12 + month(to)) - (year(from) x 12 + month(from)); negative for an earlier month.
int MonthIndex(base::Date from, base::Date to);

inline constexpr const char* kStatementNoteKey = "INVESTMT";
// The COMMENT of the NOTES row "INVESTMT"/"INVESTMT", empty without one.
std::string ReadStatementNote(TData& data);
// Writes the message into that row (a new row when there is none); a read-only user writes
// nothing. True when the row was written.
bool SaveStatementNote(TData& data, const std::string& text);
// The message as the statement prints it: tabs and line ends become blanks, quotes are removed
// (a quote would end the formula text it is passed in).
std::string StatementMessage(const std::string& note);

} // namespace reports
