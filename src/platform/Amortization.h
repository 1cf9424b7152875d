#pragma once
#include "base/Currency.h"
#include "base/Date.h"

#include <stdexcept>
#include <string>
#include <string_view>

// The amortization engine: one loan advanced on a funding date, repaid by a series of level
// payments whose amount it solves for, at an annual rate on a 360-day year. docs/amortization.md
// describes how each schedule counts its periods and days.
namespace amort {

enum class Schedule {
    Semiannual360,  // periodic rate per payment period, first period plus its odd days
    ExactDays,      // every period charges its actual days at the rate over 360
};

enum class Frequency { Monthly, TwiceMonthly, Quarterly, SemiAnnual, Annual };

// The terms cannot be solved (a payment date before the funding, no payments, a result that
// cannot be held); what() is a sentence for the user.
class SolveError : public std::runtime_error {
public:
    explicit SolveError(const std::string& what) : std::runtime_error(what) {}
};

struct LoanSeries {
    Schedule schedule = Schedule::Semiannual360;
    double annualRate = 0;        // a fraction: 0.12 for 12 %
    base::Date funded;            // the day the amount is advanced
    base::Currency amount;
    base::Date firstPayment;
    int count = 1;                // number of level payments
    Frequency frequency = Frequency::Monthly;
};

// The engine's frequency of a loan's frequency word: "Quarterly", "Semi Annual", "Annual" and
// "Bi Monthly" (twice monthly) as named, every other word monthly.
Frequency frequencyOfWord(std::string_view word);

// The date one payment period before d: whole months back with the day clamped to the month's
// end, or 15 days for twice-monthly payments. The first period of a schedule starts here, one
// period before the first payment; the days from the funding to it are the odd days.
base::Date periodBefore(base::Date d, Frequency f);

// The level payment that brings the balance to exactly zero with the last payment, unrounded.
long double solvePayment(const LoanSeries& loan);
// The same, held in the currency type (four decimals, half to even).
base::Currency solvePaymentAmount(const LoanSeries& loan);

} // namespace amort
