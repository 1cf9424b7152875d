#pragma once
// The borrower balance and collection reports: the outstanding balance (what the servicer still
// holds for an account), the loan balance as of a date, the bank portfolio, the ledger card, and
// the delinquency figures the delinquency and aging reports print. Each builder fills its work
// table from the shared tables and gives their positions and TData.CurAccount back.
#include "reports/BorrowerReports.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <functional>
#include <string>

class TData;
namespace xbase {
class Table;
}

namespace reports {

// ---- a loan's balance as of a date

struct BalanceAsOf {
    base::Currency balance;
    base::Date due;      // DATE_DUE of the last row counted
    base::Date dated;    // the date field of the last row counted
    bool counted = false;  // a row lay on or before the date
};
// Over the payment rows the table shows now (one account, in payment order): the NEW_BAL of the
// last row whose dateField is on or before asOf. When every row lies after the date, the OLD_BAL
// of the first row: the balance before the first payment, not today's. Without rows, current.
BalanceAsOf LoanBalanceAsOf(xbase::Table& payments, const char* dateField, base::Date asOf, base::Currency current);

// ---- outstanding balance

enum class OutBalDate { Hold, Deposit, Due };
struct OutBalOptions {
    std::string from, to;
    base::Date asOf;
    bool paidOff = false;
    OutBalDate by = OutBalDate::Deposit;
};
inline constexpr const char* kNoAccount = "NO ACCOUNT";
inline constexpr const char* kNoAccountName = "Check Adj with no Borrower";
// Fills the user's TRPT_GEN.DBF; brings LAST_REC and the loan's INT_PAID_2, NEXT_PMT and PAST_DUE
// into line with each account's newest payment row (for a user who may write, and only where
// they differ). step is called once per borrower.
void BuildOutstandingBalance(TData& data, const OutBalOptions& o, const std::function<void()>& step = {});
// "\"By Deposit Date.  As of: 06/30/2025\"".
std::string OutBalAsOfLabel(OutBalDate by, base::Date asOf);

// ---- loan balance

struct LoanBalOptions {
    std::string from, to;
    base::Date asOf;
    bool paidOff = false;
};
void BuildLoanBalance(TData& data, const LoanBalOptions& o);

// ---- bank portfolio

inline constexpr const char* kPortfolioFields =
    "ACCOUNT   ,Char,10;"
    "BORR_LNAME,Char,12;"
    "LOANAMT   ,Numeric,13,2;"
    "TERM      ,Numeric,3,0;"
    "RATE      ,Numeric,7,3;"
    "I_PAID_TO ,Date,8;"
    "REM_BAL   ,Numeric,13,2;"
    "MATURITY  ,Date,8;"
    "PAYMENT   ,Numeric,12,2;"
    "PAST_DUE  ,Numeric,12,2;"
    "COLL_FEE  ,Numeric,9,2;"
    "SRVC_FEE  ,Numeric,9,2;"
    "LAST_PMT_D,Date,8;";
inline constexpr const char* kPortfolioCreateError = "Error Creating Temp File ";
// Creates the portfolio table fileName in the data folder; false when it cannot be made.
bool CreatePortfolioTable(TData& data, const std::string& fileName);
// Fills TEMP<user>.DBF; false (nothing filled) when the table cannot be created.
bool BuildBankPortfolio(TData& data, const std::string& from, const std::string& to, base::Date asOf,
                        const std::function<void()>& step = {});

// ---- ledger card

struct LedgerOptions {
    std::string from, to;
    base::Date start, end;
    bool paidOff = false;
    bool noActivity = false;
};
// Fills the user's TRPT_GEN.DBF with the rows of types "0" to "3"; status gets the progress texts.
void BuildLedgerCard(TData& data, const LedgerOptions& o, const std::function<void(const std::string&)>& status = {},
                     const std::function<void()>& step = {});

// ---- delinquency and aging

struct Delinquency {
    int daysLate = 0;
    int months = 0;
    int charges = 0;
    base::Currency totalDue;
};
// Days late = asOf - nextDue in whole days (0 when negative or blank); the payments due are
// the whole months late plus one, the late charges one fewer while the month's days are within
// grace; within grace only the past due is owed.
Delinquency DelinquencyOf(base::Date asOf, base::Date nextDue, base::Currency payment, base::Currency pastDue,
                          base::Currency lateCharge, int graceDays);
// The filter letter: 'P' past due, 'L' late beyond grace, 'B' either.
bool PassesDelinquencyChoice(char choice, const Delinquency& d, base::Currency pastDue, int graceDays);
// 0 Current, 1 1-30, 2 31-60, 3 61-90, 4 Over 90.
int AgingColumn(int daysLate);

// ---- the dialogs' runs

// Each builds its table (leaving TData.CurAccount and the shared tables as they were) and asks
// for its report; the delinquency and aging reports compute from the tables themselves.
Outcome OutBalRuns(TData& data, const DialogValues& v);
Outcome LoanBalRuns(TData& data, const DialogValues& v);
Outcome BankPortRuns(TData& data, const DialogValues& v);
Outcome LedgerCardRuns(TData& data, const DialogValues& v);
Outcome DelinquentRuns(const DialogValues& v);
Outcome AgingRuns(const DialogValues& v);

} // namespace reports
