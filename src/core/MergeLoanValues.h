#pragma once
// The figures of a borrower document that the loan row does not hold: terms in years, the
// months to the balloon date, net proceeds and deductions, the prepayment penalty, the per-diem
// interest, the lien totals and the note sale's premium and yield. Plain values in, plain
// values out; the merge rows call them through their named computations.
#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Months as years, rounded to one decimal (halves away from zero): 100 months are 8.3 years.
long double MonthsAsYears(int months);
// The months from closing to the balloon date: the days between them over 30.416, rounded to
// whole months. None when either date is blank: a count from 1899 means nothing on a document.
std::optional<long double> MonthsToBalloon(base::Date closing, base::Date balloon);
// The years the prepayment penalty runs: the days from funding to its expiry over 365, one
// decimal. None when either date is blank.
std::optional<long double> PenaltyYears(base::Date funded, base::Date expires);
// The penalty amount: months of interest at the note rate on the penalty's percentage of the
// loan amount, in extended precision (not rounded to four decimals).
long double PenaltyAmount(int months, long double ratePercent, long double percentOfLoan, base::Currency loanAmount);
// The interest of one day on the base amount at the note rate: over 36000, or 36500 on the
// 365-day basis; extended precision.
long double PerDiemInterest(long double ratePercent, base::Currency baseAmount, bool basis365);

// What the borrower receives and what is taken from the loan, on the four-decimal values.
struct LoanProceeds {
    base::Currency netProceeds;      // base - fees - payoffs - credit life - other obligations
    base::Currency totalDeductions;  // fees + payoffs + credit life + other obligations
    base::Currency amountFinanced;   // base - the APR fees
};
LoanProceeds ComputeLoanProceeds(base::Currency baseAmount, base::Currency totalFees, base::Currency payoffs,
                                 base::Currency creditLife, base::Currency otherObligations, base::Currency aprFees);

// The note sale: r is the sale price over the base amount (0 without a base amount); the
// premium (or, below 0, the discount) is (r - 1) x 100, 0 without a base amount; the yield is
// the note rate over r, 0 when r is 0.
struct NoteSaleFigures {
    long double ratio = 0;
    long double premiumPercent = 0;
    long double yield = 0;
};
NoteSaleFigures ComputeNoteSale(base::Currency salePrice, base::Currency baseAmount, long double ratePercent);
// The months of the balloon period that are not principal-only: BALLON_MOS less DRE_PRNMAX
// rounded to a whole number.
long double BalloonLessPrincipalMonths(int balloonMonths, long double principalMonths);
// Whether a date lies after 1900 (its four-digit year compared as text, as the documents test
// it); a blank date never does.
bool YearAfter1900(base::Date date);

// The value a loan is made on: the broker's estimate when there is one, else the appraisal.
long double ValueForLending(long double brokerValue, long double appraisedValue);
// The borrower's equity left after the senior liens and this loan; extended precision.
long double PropertyEquity(long double value, long double seniorLiens, long double loanAmount);
// The combined loan-to-value in percent; none when the value is 0.
std::optional<long double> CombinedLoanToValue(long double seniorLiens, long double loanAmount, long double value);
// Whether the tax figures come from the tax notice: the source's words upper-cased and trimmed.
bool IsTaxNotice(std::string_view taxSource);

// A note's text for fixed-width lines: every line feed, carriage return and character 141
// (the soft break some editors store) removed.
std::string CleanNoteText(std::string_view text);
// The text cut into `count` pieces of `width` characters; the later pieces shorter or empty
// when the text ends earlier, and what lies beyond count x width left out.
std::vector<std::string> CutIntoPieces(std::string_view text, std::size_t width, std::size_t count);

} // namespace core
