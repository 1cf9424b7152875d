#pragma once
// The escrow (impound) analysis of one loan: what its annual items need, what the impound rows
// of the trust register (code "I") hold before and in the computation year, how much of the
// year's ending balance stays in the account and how much goes back, the next year's monthly
// impound, and the 12 history and 12 projection rows of the statement. Plain values in, plain
// values out; the window reads the tables and writes the work table.
#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace trust {

// The month value of an item that falls due every month.
inline constexpr int kEveryMonth = 13;
// An ending balance up to this stays in the account; above it the rest is returned.
inline const base::Currency kOverageThreshold = base::Currency::fromInt(50);

// The loan's annual impound items with the month each is paid in (1 to 12; 0 or less means
// January; other 13 means every month, its amount then being monthly) and the "changed this
// year" marks.
struct ImpoundItems {
    base::Currency hazard, flood, mortgageInsurance, taxes, other;  // DRE_IMP_HZ, _FL, _MI, TAXES, DRE_IMP_OT
    int hazardMonth = 0, floodMonth = 0, mortgageInsuranceMonth = 0, taxesMonth = 0, otherMonth = 0;
    std::string otherDescription;  // DRE_IMP_OD
    bool hazardChanged = false, floodChanged = false, mortgageInsuranceChanged = false, taxesChanged = false,
         otherChanged = false;  // CH_IMP_*
};

// Hazard + flood + mortgage insurance + taxes + other (other x 12 when due every month).
base::Currency AnnualNeed(const ImpoundItems& items);
// The annual need / 12 at four decimals.
base::Currency MonthlyNeed(const ImpoundItems& items);
// The sum of the items due in calendar month m (1 to 12), at four decimals.
base::Currency ImpoundDueInMonth(const ImpoundItems& items, int month);
// The names of the items with an amount due in calendar month m, in the order hazard, flood,
// mortgage insurance, taxes, other (its description, or "Other Impound").
std::string ImpoundItemsInMonth(const ImpoundItems& items, int month);
// Whether a changed item falls due in calendar month m (the statement's "*").
bool ChangedItemDueInMonth(const ImpoundItems& items, int month);

// One impound row of the register (CODE "I") of the loan, in register order.
struct ImpoundEntry {
    base::Date date;          // REC_DATE
    base::Currency deposit;   // DEP_AMOUNT
    base::Currency check;     // CHK_AMOUNT
    std::string description;  // DESC
};

struct ImpoundTotals {
    base::Currency starting;   // deposits less checks before the year's start
    base::Currency collected;  // deposits within the year (both ends inclusive)
    base::Currency paidOut;    // checks within the year
    base::Currency ending() const { return starting + collected - paidOut; }
};
ImpoundTotals SumImpounds(const std::vector<ImpoundEntry>& entries, base::Date yearStart, base::Date yearEnd);

// The ending balance split into what stays in the account and what goes back. Without a typed
// overage ("fresh") a balance above 50.00 keeps 50.00 and returns the rest; a typed overage is
// taken out of a balance above 50.00, and added to a lower one (it waives part of a shortage).
struct OverageSplit {
    base::Currency carried;
    base::Currency overage;
    bool showOverage = false;  // the ending balance is above 50.00
};
OverageSplit SplitOverage(base::Currency ending, std::optional<base::Currency> typedOverage);

// DEF_CUSH monthly needs, at four decimals.
base::Currency Cushion(int cushionPayments, base::Currency monthlyNeed);
// (annual need + cushion - carried) / 12 at four decimals, then rounded to cents.
base::Currency NewMonthlyImpound(base::Currency annualNeed, base::Currency cushion, base::Currency carried);

// The whole analysis of one loan for a computation year.
struct EscrowAnalysis {
    base::Currency annualNeed, monthlyNeed;
    ImpoundTotals totals;
    OverageSplit split;
    base::Currency cushion, newImpound;
};
EscrowAnalysis AnalyseEscrow(const ImpoundItems& items, const std::vector<ImpoundEntry>& entries,
                             base::Date yearStart, base::Date yearEnd, int cushionPayments,
                             std::optional<base::Currency> typedOverage);

// "JANUARY" to "DECEMBER".
std::string MonthNameUpper(int month);
// The calendar month of row n (1 to 12) of a year starting in startMonth.
int RowMonth(int startMonth, int row);

// One row of the statement's work table.
struct StatementRow {
    char kind = 'P';           // C_FLD3: 'H' history, 'I' initial projection, 'P' projection after a history
    int number = 0;            // N_FLD1: 1 to 12
    int month = 0;             // the row's calendar month
    base::Currency in;         // N_FLD2: deposits, or the monthly impound
    base::Currency out;        // N_FLD3: checks, or the items due
    std::string description;   // C_FLD4
    std::string mark;          // C_FLD5: "*" on a history row when a changed item is due
    base::Currency balance;    // N_FLD4
};

// The 12 history rows: the year's impound deposits and checks per calendar month, the month's
// last entry's description when it is a check, the changed-item mark, and the running balance
// from the starting balance.
std::vector<StatementRow> HistoryRows(const ImpoundItems& items, const std::vector<ImpoundEntry>& entries,
                                      base::Date yearStart, base::Date yearEnd, base::Currency startingBalance);
// The 12 projection rows from the start month: the new impound in, the items due out, the
// running balance from the given start (0 for an initial statement, else the carried balance).
std::vector<StatementRow> ProjectionRows(const ImpoundItems& items, int startMonth, base::Currency newImpound,
                                         base::Currency startBalance, char kind);

// The lowest and highest balance of the rows with their months (the first such row wins).
struct BalanceExtremes {
    base::Currency low, high;
    int lowMonth = 0, highMonth = 0;
};
BalanceExtremes Extremes(const std::vector<StatementRow>& rows);

// The warning shown when the projection would overdraw the loan's impounds: a negative balance
// there is paid with other clients' money in the trust account. Empty when it stays at or above 0.
std::string OverdrawnWarning(const BalanceExtremes& projection);

} // namespace trust
