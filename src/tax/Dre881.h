#pragma once
// The regulator's annual 881 report: its figures from the loan, share, funding, payment-ledger
// and check-history tables, the report text of 124 lines, the text table the summary report
// prints, and the breakdown reports' runs. The 852 report shares the terms (DOC filter,
// reported amount, points) and the line writer.
#include "base/Currency.h"
#include "base/Date.h"
#include "core/ReportRunner.h"
#include "reports/ReportDialog.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class TData;
namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
}

namespace tax {

// ---- inputs

struct Dre881Options {
    base::Date start, end;          // both days inclusive
    bool inclDoc = false;           // "Include DOC Loans"
    bool incrPointsSwitch = false;  // "INCRPOINTS=TRUE" in the option file
    std::string customerCode;       // TData.CompanyAccount
};

// Asked before each row of every pass with the rows visited so far and the rows of all passes
// (loans + 2 x payments + checks); false stops the run there (the passes not begun are skipped).
using Dre881RowStep = std::function<bool(std::size_t done, std::size_t total)>;

// ---- the terms

// One loan row as the figures read it.
struct Dre881Loan {
    std::string account;
    base::Date dateFund;
    bool doc = false, exNote = false, article7 = false, sec32 = false, incrLoan = false;
    char agtPrin = ' ', pOrR = ' ', typeLoan = ' ', pipeStat = ' ';
    long long beneNum = 0;
    double loanAmt = 0, notePur = 0, noteSel = 0, noteSelL = 0, totPoints = 0, lendOrig = 0;
};
Dre881Loan ReadDre881Loan(const xbase::Table& loan);
Dre881Loan Dre881LoanOf(const core::LoanRow& loan);

// A loan passes when DOC loans are included or it is no DOC loan.
bool PassesDocFilter(const Dre881Loan& loan, bool inclDoc);
// NOTEPUR for a funded-in-instalments loan in pipeline status "P", LOANAMT otherwise.
double ReportedAmount(const Dre881Loan& loan);
// Whether the commission of instalment loans comes from their fundings (DRO-V, or the switch).
bool UsesIncrementalPoints(const Dre881Options& o);
// Whether the fee at position n (from 1) of PPP_1 is retained by the broker: an upper-case "Y".
bool RetainedByBroker(const std::string& ppp1, int position);

// The points earned on the instalment fundings of an account dated in [first, last]: the sum of
// FUND_AMT x POINTS / 100, each addition kept to four decimals. `ifund` is IFUND.DBF, open.
base::Currency IncrementalPoints(xbase::Table& ifund, const std::string& account, base::Date first, base::Date last);

// The closing-cost fees of section III: the field, its flag position in PPP_1 (0: never
// retained) and whether an Article 7 loan counts it (every other loan counts all 30).
struct Dre881Fee {
    const char* field;
    int position;
    bool article7;
};
const std::vector<Dre881Fee>& Dre881Fees();

// ---- the figures

struct CountSum {
    long long number = 0;
    double amount = 0;
    void add(double a)
    {
        ++number;
        amount += a;
    }
};

// Sections I to III of one column (Article 7 loans, other loans).
struct Dre881Column {
    CountSum i;                 // I: loans originated as agent: number, aggregate principal
    double iCommissions = 0;
    CountSum ia;                // I.A multiple lender loans
    long long iaInvestors = 0;
    CountSum ib, ic, id;        // refinances, balloon or interest only, section 4970
    CountSum ii;                // II: loans originated as principal
    double iiCommissions = 0;
    CountSum iia, iib;          // refinances, balloon or interest only
    CountSum iic1, iic2;        // resold: single purchaser, multiple lenders
    long long iic2Purchasers = 0;
    CountSum iid;               // section 4970
    double iiiTotal = 0, iiiRetained = 0;
};

struct Dre881Figures {
    Dre881Column article7, other;
    // V: sales of notes as agent
    CountSum v;                 // number, selling price
    double vCommissions = 0;
    CountSum vd;                // multiple lender sales: number, aggregate principal
    long long vdInvestors = 0;
    double vdCommissions = 0;
    // VI: resales as principal
    long long viNumber = 0;
    double viPurchasePrice = 0, viResalePrice = 0;
    CountSum vid;               // multiple lender resales: number, aggregate principal (NOTESEL_L)
    long long vidInvestors = 0;
    double vidCommissions = 0;
    // VII: real property sales
    CountSum vii;
    // VIII: servicing
    long long viiiA = 0, viiiB = 0, viiiI = 0;
    double viiiC = 0, viiiD = 0, viiiE = 0, viiiF = 0, viiiG = 0, viiiJ = 0;
    double investorLateCharges = 0, investorPenalties = 0, servicingCharges = 0;
    double viiiH() const { return viiiG - investorLateCharges; }
    double viiiK() const { return viiiJ - investorPenalties; }
    double viiiL() const { return servicingCharges; }

    bool aborted = false;
};

// The four passes over LOAN, SERVFILE (twice) and CHK_HIST. Acquires COMPANY, LOAN, SHARE,
// SERVFILE, CHK_HIST and IFUND through the data module and gives them back, their tags and
// positions as they were, also when it fails.
Dre881Figures ComputeDre881(TData& data, const Dre881Options& o, const Dre881RowStep& step = {});

// ---- the report text

// "%15d": right-aligned in 15, a leading "-" when negative.
std::string Format15d(long long n);
// "%15n": two decimals, "," grouping and "." as the decimal point whatever the machine's
// settings, right-aligned in 15.
std::string Format15n(double amount);

// The company name centred over 78 characters, as the statistics pages head it.
std::string CentredCompanyLine(const std::string& name);

// The 124 lines of the summary, in order (not yet cut to the table's 81 characters).
std::vector<std::string> Dre881Lines(const Dre881Figures& f, const reports::CompanyRow& company, base::Date start,
                                     base::Date end, base::Date today);

// The report text table: T.DBF at path, created anew (one character field "Name" of 81), one
// row per line, each cut at 81 characters. Raises the engine's error.
void WriteReportText(const std::string& path, const std::vector<std::string>& lines);
// The folder of the user's T.DBF: the user's work folder, or the data folder without one.
std::string ReportTextFolder(const TData& data);

// ---- the runs

// The summary over the user's T.DBF: "QV_881.Rpt", or "QX_881.Rpt" when the first is missing.
core::ReportRequest Dre881SummaryRequest(const std::string& textFolder);
// The breakdown section of a selector item (0 to 6): 1, 2, 3, 5, 6, 7, 8.
int Dre881Section(int selectorItem);
// "QX_881P" + n + ".Rpt" over the data folder with exactly StartDate, EndDate and lInclDoc.
// incrPoints, when not empty, is IncrementalPointsFormula's text: the breakdowns then print a
// loan funded in instalments with the points of its fundings in the period, as the summary counts it.
core::ReportRequest Dre881BreakdownRequest(int section, base::Date start, base::Date end, bool inclDoc,
                                           const std::string& incrPoints = {});
// The points of the period of every loan funded in instalments (INCR_LOAN), as a formula over
// {Loan.ACCOUNT} that the breakdown reports take (0 for any other account). LOAN and IFUND are
// acquired and given back.
std::string IncrementalPointsFormula(TData& d, base::Date first, base::Date last);

} // namespace tax
