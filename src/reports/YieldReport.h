#pragma once
// The yield reports: the choice of the report file by the dialog's two boxes, and the per-loan
// work table with the two daily averages of the period (balances and prices paid) from which the
// actual yield is figured.
#include "reports/BorrowerReports.h"
#include "reports/ReportDialog.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <string>
#include <vector>

class TData;

namespace core {
struct LoanRow;
struct ServRow;
}

namespace reports {

inline constexpr const char* kYieldCustomer = "BRAXOLIN";
inline constexpr const char* kYieldTableError = "Error Creating Temp File ";

// The work table's fields: those the customer's report reads, then each loan's daily average
// balance and price over the period.
extern const char* const kYieldTableFields;

// One payment row of a loan as the yield passes read it, in ledger order.
struct YieldPayment {
    base::Date DEP_DATE = {};
    base::Currency NEW_BAL = {}, INTEREST = {}, LATE_FEES = {}, OTHER_B = {};
    std::string COMMENTS = {};
};

// One loan with its borrower's flag and its payment rows.
struct YieldLoan {
    std::string ACCOUNT = {};
    base::Date DATE_FUND = {}, PIPESTAT_D = {};
    std::string PIPESTAT = {};
    base::Currency LOANAMT = {}, NOTEPUR = {}, REM_BAL = {}, NOTESEL_L = {};
    bool INCR_LOAN = false, EXNOTE = false;
    bool inactive = false;  // BORROWER.INACTIVE
    std::vector<YieldPayment> payments = {};
};

// One row of the work table.
struct YieldRow {
    std::string ACCOUNT;
    base::Currency DISCOUNT, LATE_FEES, NSF_FEES, REM_BAL, NOTE_PUR;
    std::string PIPESTAT;
    base::Date PIPESTAT_D;
    base::Currency INTEREST;
    base::Currency AVG_BAL, AVG_PUR;
};

struct YieldTable {
    std::vector<YieldRow> rows;
    base::Currency AvgPrinBal, AvgTotNotePur;  // four decimals
    int days = 0;                              // N, the days of the period
};

// The daily and loan passes over the loans in ACCOUNT order. A loan's balance on a day is its
// LOANAMT until a payment row deposited by then with a new balance other than 0 replaces it (the
// last such row in ledger order); the daily totals are summed from the days between those changes,
// which gives the totals of a day-by-day walk.
YieldTable ComputeYieldTable(const std::vector<YieldLoan>& loans, const std::string& startAcct,
                             const std::string& endAcct, base::Date start, base::Date end);

// The loans of the range (ACCOUNT order) with their borrower's flag and payment rows, read
// through the data module.
YieldLoan YieldLoanOf(const core::LoanRow& loan);
YieldPayment YieldPaymentOf(const core::ServRow& payment);
std::vector<YieldLoan> ReadYieldLoans(TData& data, const std::string& startAcct, const std::string& endAcct);

// Writes the rows into the work table (open, empty).
void FillYieldTable(xbase::Table& table, const YieldTable& yield);

// Creates the work table at path (no index). Raises with "Error Creating Temp File " + name.
void CreateYieldTable(const std::string& path, const std::string& name);

// The report file by the two boxes: "QV_YieldExVsActual.Rpt", "QV_BListEX.Rpt",
// "QV_YieldVsActual.Rpt" or "QV_TYiel.Rpt" (each with its "QX_" alternative).
std::string YieldReportFile(bool existingNotes, bool actualYield);

// The formulas of every yield run: CO_Name, StartAcct, EndAcct, StartDate, EndDate.
Formulas YieldFormulas(const DialogValues& v);

// What OK runs. The actual-yield reports and the customer's report get the work table (built
// through the data module) as their first table, with AvgTotNotePur and AvgPrinBal.
Outcome YieldRuns(TData& data, const DialogValues& v, bool existingNotes, bool actualYield);

} // namespace reports
