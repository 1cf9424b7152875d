#pragma once
// The lender statement: for each investor of a range what it holds in each loan as of the end
// date (group A), the checks it received (group B) and, with the chart, its money invested and
// income month by month (group C), written to the user's work table for one report. The
// investor's part of a loan payment, gross or net of the servicing fees, is one rule here that
// the portfolio and share reports use too.
#include "reports/InvestorReports.h"

#include <string>
#include <vector>

class TData;

namespace reports {

// ---- the investor's payment

// The servicing terms of one SHARE row.
struct ShareFees {
    double srvcFee = 0;        // SRVC_FEE: a yearly percent for "%", else an amount per payment
    std::string kind;          // SRVC_D_P: "%", "$" or blank
    double srvcDiff = 0;       // SRVC_DIFF: a yearly percent of the investor's balance
    base::Currency srvcMin;    // SRVC_MIN: the least fee a payment of a "%" share pays
    base::Currency amtInvest;  // AMT_INVEST
};

struct InvestorPayment {
    base::Currency payment;  // the investor's part of the loan payment
    double rate = 0;         // the rate the investor earns
};

// Gross: payment x fraction at the loan's rate. Net: less the servicing fee ("%": the yearly
// percent of the money invested, or the minimum when that is more; otherwise the fee as an
// amount) and the differential on the investor's balance; the rate less the fee and the
// differential for "%", less the differential for "$", the loan's for any other kind.
InvestorPayment InvestorPaymentRule(base::Currency loanPayment, base::Currency balance, long double fraction,
                                    double loanRate, const ShareFees& fees, bool net);
// The same rule as the formula lines of the report files over SHARE joined to LOAN (the portfolio
// and share reports), with {@Net_or_Gross} 'N' for net; the fraction is the row's PRCT_SHARE and
// the balance the loan's REM_BAL. Those files hold exactly these lines.
extern const char* const kInvestorPaymentFormulas;
// The SHARE row's terms, from the table positioned on it.
ShareFees ShareFeesOf(const xbase::Table& share);

// ---- the statement rows

struct LenderOptions {
    std::string startInv, endInv = kOpenEnd;
    base::Date start, end, statementDate;
    bool net = false;
    bool chart = false;
    bool nonPerforming = false;  // holdings of borrowers in foreclosure too
};

// One row of the work table; the fields a group does not use stay empty.
struct LenderRow {
    char group = 'A';
    std::string invNum, account, borrName, note;
    std::string loanStat;
    base::Currency amtInvest, intDue, intUnpaid, loanAmt, payment, invBal, principal, interest, lateFee, invPpp,
        otherFees, remBal, srvcFee, svcdifFee, totalChk;
    long double prctShare = 0;
    double rate = 0, yield = 0;
    long long chkNum = 0, term = 0;
    base::Date chkDate, iPaidTo, maturity;
};

// The rows of every active investor of the range, investor by investor in INV_NUM order: its
// holdings (a SHARE row dated in by the end date and not sold by then, with a balance as of the
// end date), its checks up to the end date when one lies in the period, its chart months.
std::vector<LenderRow> BuildStatementRows(TData& data, const LenderOptions& options,
                                             const BuildSteps& steps = {});

// The work table's layout, in field order.
std::string LenderStatementFields();
// Deletes the data folder's file of that name and creates the empty work table; false when it
// cannot be made.
bool CreateLenderStatementTable(TData& data, const std::string& fileName);
void WriteStatementRows(xbase::Table& table, const std::vector<LenderRow>& rows);

Formulas LenderStatementFormulas(const LenderOptions& options, const CompanyRow& company, bool withMessage,
                                 const std::string& message);
// Builds TEMP<user>.DBF and gives the run of QV_IStmt.RPT (QV_IStmtC.RPT with the chart).
// choices: none; checks "rbNet", "ckbxIncludeChart", "chkMessage", "ckbxIncludeNonPerforming";
// the statement date is asOfDate.
Outcome LenderStatementRuns(TData& data, const DialogValues& v, const BuildSteps& steps = {});

} // namespace reports
