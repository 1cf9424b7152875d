#pragma once
#include "base/Currency.h"
#include "base/Date.h"

#include <stdexcept>
#include <string>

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

// The level payment that brings the balance to exactly zero with the last payment, unrounded.
long double solvePayment(const LoanSeries& loan);
// The same, held in the currency type (four decimals, half to even).
base::Currency solvePaymentAmount(const LoanSeries& loan);

} // namespace amort
