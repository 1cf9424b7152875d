#pragma once
// The small derived figures of the loan window as plain functions: the odd days between funding
// and the first payment period, broker points, reserves, the borrower's ratios, loan-to-value,
// the payment with impound, the note yield and the dates of a straight note.
#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <string_view>

namespace records {

// ---- odd days --------------------------------------------------------------------------------

struct OddDaysCount {
    // Types "U", "V" and "W" count no odd days: the count is 0 and the payment is recomputed.
    bool engineType = false;
    int days = 0;
};

// The days from funding to the start of the first payment period. `button` is the "Compute"
// button (an annual loan then moves back a year); leaving the first payment date counts no
// days for an annual loan.
OddDaysCount CountOddDays(std::string_view typeLoan, std::string_view pipeStat, std::string_view frequency,
                          base::Date dateFund, base::Date datePmt1, bool button);
// Odd days are stored only between 1 and 61.
inline bool OddDaysStorable(int days)
{
    return days > 0 && days < 62;
}
// The odd-days interest: days at the per diem, four decimals.
base::Currency OddDaysInterest(int days, base::Currency perDiem);

// ---- points and reserves ---------------------------------------------------------------------

// The points to the broker in money; nothing when the percent is 0 (the amount is typed by
// hand). An incremental loan takes its points on the note amount.
std::optional<base::Currency> PointsAmount(double points, bool onNoteAmount, base::Currency notePur,
                                           base::Currency loanAmt);
// A reserve: months times the monthly amount; nothing when the months are 0 (typed by hand).
std::optional<base::Currency> ReserveAmount(double months, base::Currency monthly);

// ---- ratios, loan-to-value, payment with impound, yield --------------------------------------

struct Ratios {
    std::string first;   // payment over income, "30 %"; empty when not shown
    std::string second;  // expenses over income
};
Ratios BorrowerRatios(base::Currency payment, base::Currency totalIncome, base::Currency totalExpenses);

// The loan-to-value in whole percent (halves to even) of the loan and the senior liens on a
// value; nothing (the label hidden) when the value or the loan is 0 or the figure reaches 999.
std::optional<int> LoanToValue(base::Currency loanAmt, base::Currency seniorLiens, base::Currency value);
std::string LoanToValueText(int ltv);

// The payment with impound and borrower fee, "$1,293.61"; nothing when there is no impound.
std::optional<std::string> PaymentWithImpound(base::Currency impound, base::Currency payment, base::Currency fee);

// The investor's yield in percent: the loan's interest over the note amount paid; 0 without one.
double NoteYield(base::Currency loanAmt, double rate, base::Currency notePur);

// The first (and only) payment of a straight note: the funding date plus the term in months,
// on the month's last day when the day does not exist there.
base::Date StraightNoteDue(base::Date dateFund, int termMonths);

} // namespace records
