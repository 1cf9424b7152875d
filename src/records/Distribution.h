#pragma once
// A loan's distribution among its investors: the share, payment part and prorated servicing fee
// of each participation, the totals the loan window shows and stores, and the per-user work table
// (TEMPSHAR.DBF) through which the SHARE rows of one account are edited and written back.
#include "base/Currency.h"
#include "base/Date.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
}

namespace records {

// The Date In a new participation starts with: the loan's funding date while no payment of the
// account is posted in the payment ledger (SERVFILE.DBF of dataFolder), so the first
// distribution includes the investor from the start; today once one is (or when the loan has no
// funding date).
base::Date DefaultDateIn(const std::string& dataFolder, const std::string& account, base::Date fundingDate);

// The switch of the option file (QUORVANE.INI) that makes a typed share percent decide a new
// row's amount, weighted by its days in the period; off unless the file holds it.
inline constexpr std::string_view DaysWeightedShareEntrySwitch = "DAYSWEIGHTEDSHAREENTRY=TRUE";
inline constexpr const char* MsgDistributionChangedElsewhere =
    "The distribution of this loan was changed by another user; your changes were not saved.";

// A servicing fee raised to the minimum: only a positive fee below it (0, a withdrawal's negative
// fee and a fee at or above the minimum stay as they are).
long double RaiseToMinimumFee(long double fee, base::Currency minimum);

// The monthly servicing fee of a participation: SRVC_FEE dollars when `dollarOrPercent` is "$",
// else SRVC_FEE annual percent of the invested amount; a minimum raises only a positive fee below
// it (a fee of 0 stays 0); a positive differential adds that annual percent of the amount.
long double ShareMonthlyFee(std::string_view dollarOrPercent, double fee, base::Currency amountInvested,
                            base::Currency minimum, double differential);

// One work row as the calculation sees it. prctShare is a percent (25 for a quarter).
struct ShareRow {
    std::string invNum;
    base::Currency amtInvest;
    base::Currency payment;
    double prctShare = 0;
    double srvcFee = 0;
    std::string srvcDP;
    base::Currency srvcMin;
    double srvcDiff = 0;
    int invPpp = 0;
    int invLate = 0;
    int daysIn = 30;
    base::Date dateIn;
    base::Date dateOut;
    bool remove = false;
};

// The loan figures the calculation reads.
struct DistributionLoan {
    base::Currency loanAmount;  // the window's DistLoanAmount
    base::Currency payment;     // LOAN.PAYMENT
    bool incrLoan = false;      // LOAN.INCR_LOAN
    std::string pipeStat;       // LOAN.PIPESTAT
    base::Date intPaid2;        // LOAN.INT_PAID_2
};

// The loan's part (the loan amount is the window's).
DistributionLoan DistributionLoanOf(const core::LoanRow& loan, base::Currency loanAmount);

// COMPANY's defaults for a participation without fee terms.
struct ShareDefaults {
    std::string defDP;  // DEF_D_P
    double defServ = 0;
    base::Currency minServ;
    int getPpp = 0;
    int getLate = 0;
};

struct DistributionTotals {
    base::Currency servicingFeeTotal;   // the prorated monthly fees, each rounded to cents
    base::Currency shareFractionTotal;  // the sum of the share fractions (1 when fully distributed)
    base::Currency assigned;            // invested amounts of the rows without DATE_OUT
    double percentTotal = 0;
    base::Currency paymentTotal;
    bool overHundred = false;  // a row invests more than the loan (see CalcDistribution)
    std::string pctAssignText;    // "100.00"
    std::string unassignedText;   // "0.00"
};

// The days, 0 to 30, the participation takes part in the period; an empty DATE_IN is a date long
// past.
int ShareDaysInPeriod(const ShareRow& row, base::Date periodStart, base::Date periodEnd);

// Recalculates the rows (in INV_NUM order) as of `asOf`: share, payment part, company defaults for
// rows without fee terms, the prorated fees; the cent of residue goes to the last row that is not a
// removal. overHundred is set only when `warnOverHundred` and the loan is not incremental and not
// in status "P".
DistributionTotals CalcDistribution(std::vector<ShareRow>& rows, const DistributionLoan& loan,
                                    const ShareDefaults& defaults, base::Date asOf, bool warnOverHundred);

// The rule for a row posted the first time: the amount from the share (days weighted), from the
// typed payment part, or the whole loan.
void ApplyNewShareRow(ShareRow& row, base::Currency loanAmount, base::Currency loanPayment, bool daysWeighted);

// Investors whose rows still in the loan on `today` sum to an amount other than 0.
int CountInvestors(const std::vector<ShareRow>& rows, base::Date today);

// What identifies a SHARE row of the account when the work table is loaded; the write-back
// compares it with the rows as they are then.
struct ShareRowKey {
    std::uint32_t recNo = 0;
    std::string invNum;
    base::Currency amtInvest;
    base::Date dateIn;
    base::Date dateOut;
    friend bool operator==(const ShareRowKey&, const ShareRowKey&) = default;
};

// ---- the work table ---------------------------------------------------------------------------

// TEMPSHAR.DBF in `folder` created anew (exclusive) with its tag "INV_NUM", reopened shared in
// that order.
void CreateTempShareTable(xbase::Table& temp, const std::string& folder);
// The current work row as a ShareRow, and back (the fields the calculation sets).
ShareRow ReadShareRow(const xbase::Table& temp);
void WriteShareRow(xbase::Table& temp, const ShareRow& row);

// The work table filled from the account's SHARE rows (ACCOUNT tag order) and INVESTOR: names,
// questionnaire dates, REC_NUM/REC_POS of the source row; the new-row rule turns each stored
// fraction into a percent when `applyNewRowRule`. Returns the keys of the rows loaded.
std::vector<ShareRowKey> LoadTempShare(xbase::Table& temp, xbase::Table& share, xbase::Table& investors,
                                       const std::string& account, base::Currency loanAmount,
                                       base::Currency loanPayment, bool applyNewRowRule);

// The account's SHARE rows in ACCOUNT tag order; `share` keeps its tag, range and position.
std::vector<ShareRowKey> AccountShareKeys(xbase::Table& share, const std::string& account);

// The work rows written back to SHARE: a REC_NUM row edited in place (or deleted when marked
// REMOVE, with `onDelete` for its audit entry), a new row appended. A row whose REC_NUM no longer
// leads to a row of the account is left alone.
void WriteBackShares(xbase::Table& temp, xbase::Table& share, const std::string& account,
                     const std::string& borrowerLastName, const std::function<void()>& onDelete);

} // namespace records
