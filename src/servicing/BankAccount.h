#pragma once
// The servicing bank account: its money in is the payment ledger SERVFILE.DBF and its money out
// the check history CHK_HIST.DBF. The figures of the daily cash and bank reconciliation reports,
// the report-choice table and the texts the deposit slip and the balancing window hand to the
// report runner and to the tables' filters.
#include "base/Currency.h"
#include "base/Date.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TData;

namespace xbase {
class Table;
}

namespace servicing {

// The PRIN_OWED value of ledger rows that no total or listing of the bank account counts.
inline constexpr int kExcludedPrinOwed = 540;

// Raised when TEMPDAY.DBF cannot be rebuilt (another user has it open); the text is the message.
class WorkTableBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DailyCashOptions {
    base::Date from, to;
    bool byDepositDate = true;       // receipts selected by DEP_DATE, else by DATE_REC
    bool includeComments = false;
    std::function<void()> step;      // called between phases (progress bar, message queue)
};

// Rebuilds TEMPDAY.DBF in the data folder with the receipts and checks of the range and returns
// the balance before the range (receipts before it less checks before it). The work table is
// left without its index file, also after a failure. Raises WorkTableBusy when another user has
// the work table open; nothing of theirs is touched then.
base::Currency BuildDailyCash(TData& data, const DailyCashOptions& options);

// The account's balance at the end of the day: every receipt deposited on or before it less
// every check dated on or before it, over the whole history.
base::Currency AccountBalanceAsOf(TData& data, base::Date date, const std::function<void()>& step = {});

// The date formula text of the reports: "Date ( 2026, 07, 01 )".
std::string ReportDateFormula(base::Date date);

// The reconciliation dialog's choices.
struct BankRecChoice {
    bool combine = false;
    bool byLoan = false;          // sort checks by loan, else by check number
    bool zeroChecks = false;
    bool includeCleared = true;
};
struct BankRecRun {
    std::string reportFile;       // the first family name; the runner falls back to "QX_"
    int reportType = 0;           // the report number (1 to 5)
};
// The reports the choices run, in order.
std::vector<BankRecRun> BankRecReports(const BankRecChoice& choice);
// The disbursement report number of the choices (2, 3, 4 or 5).
int DisbursementReportType(const BankRecChoice& choice);

// The formulas a report of the account is run with, names and texts of the same index.
struct ReportFormulas {
    std::vector<std::string> names, values;
};
// The daily cash report's: CompanyName, FromDate, ToDate, BeginningBalance, FilterByTitle.
ReportFormulas DailyCashFormulas(const std::string& companyName, const DailyCashOptions& options,
                                 base::Currency beginningBalance);
// A reconciliation report's: CompanyName, FromDate, ToDate, Variation, AcctBal, ReportType.
ReportFormulas BankRecFormulas(const std::string& companyName, base::Date from, base::Date to,
                               const BankRecChoice& choice, base::Currency balance, int reportType);
// The balancing report's: CompanyName, TtlDeposit, TtlCheck, Balance, BkStmtBal.
ReportFormulas BalanceFormulas(const std::string& companyName, base::Currency deposits, base::Currency checks,
                               base::Currency ours, base::Currency bank);

// ---- checkbook balancing
// The filter of a Find in the marking grid. The check number and amount are the typed texts
// (empty: not part of the filter); they must be a whole number and a money value, else the result
// is nullopt and nothing changes. The date takes part unless it is 1/1/1900 (or blank). The check
// number is ignored for deposits. The result is the whole filter to set on the table: the checks'
// base filter followed by the conditions, or the deposits' conditions alone.
std::optional<std::string> MarkingFilter(bool checks, const std::string& checkNumber, base::Date date,
                                         const std::string& amount);
// The check grid's base filter: checks without number or amount are not marked there.
inline constexpr const char* kCheckBaseFilter = "CHK_NUM <> 0 AND TOTAL_CHK <> 0";
// The blank date of the filter row.
base::Date FilterBlankDate();

// The cleared totals of the account: every row whose CLEARED is not empty, none excepted.
struct ClearedTotals {
    base::Currency deposits, checks;
    base::Currency balance() const { return deposits - checks; }
};
ClearedTotals ClearedTotalsOf(TData& data, const std::function<void(const char*)>& message = {});

// The CHK_HIST tag the check grid is sorted by: "chk_num", or "CHK_DATE1" by check date.
std::string CheckMarkingTag(bool byCheckDate);

// Marks every row the table presents (within its filter) as cleared; the count of rows marked.
int MarkAllCleared(xbase::Table& table, const std::function<void()>& step = {});

// ---- deposit slip
struct DepositSlipChoice {
    base::Date from, to;
    bool byDepositDate = true;
    std::string user;              // empty: every user
};
std::string DepositSlipTitle(const DepositSlipChoice& choice);
std::string DepositSlipSelection(const DepositSlipChoice& choice);
// Co_Name, Co_Street, Co_City_State and Co_Bank_Acct from the company row, upper-cased and quoted.
ReportFormulas DepositSlipFormulas(TData& data);
// The users the slip can be filtered by: "<ALL> Users" and then every USERS.NAME.
inline constexpr const char* kAllUsers = "<ALL> Users";
std::vector<std::string> DepositSlipUsers(TData& data);

} // namespace servicing
