#pragma once
// The rows of a level-payment schedule: one row per payment period, each charging the period's
// interest on the balance before it and taking the rest of the payment off the principal. The
// loan payment takes every type's final payment from these rows, the amortization schedule
// report prints them, and the payment breakdown charges the same interest, so all agree to the
// cent.
#include "base/Currency.h"
#include "base/Date.h"
#include "platform/PeriodInterest.h"

#include <optional>
#include <string>
#include <vector>

namespace records {

struct ScheduleTerms {
    std::string TYPE_LOAN;         // the period rule (PeriodRuleOf)
    std::string PER_PERIOD;        // frequency word
    double RATE = 0;               // annual, percent
    base::Currency amount;         // the principal the schedule starts from
    base::Currency payment;        // the periodic payment (cents)
    std::optional<base::Currency> finalPayment;  // paid in place of `payment` on row `rows`
    // The row of the loan's own last payment (its balloon or term), which pays the balance left
    // with its interest; 0: none within the rows.
    int lastRow = 0;
    bool canadian = false;         // an "A" rate compounds semi-annually (OptCanadianFeatures and CA_DRE)
    base::Date DATE_FUND;          // the first row counts from here
    base::Date DATE_PMT_1;
    base::Date start;              // the first row's date
    int rows = 0;                  // at most this many rows
};

struct ScheduleRow {
    int number = 0;                // from 1
    base::Date date;
    base::Currency payment;
    base::Currency interest;       // cents
    base::Currency principal;      // cents
    base::Currency balance;        // after the payment, cents
};

// The rows in order. Each row charges its period's interest by the type's period rule on the
// balance before it, in cents, and takes the rest of the payment off the principal.
// The schedule ends after `rows` rows or with the row that pays the balance off, whichever
// comes first: a row whose payment would take the balance below zero, and the row `lastRow`,
// pay the balance left plus the row's interest and end at 0.00. A frequency without periods
// ("No") has no rows.
std::vector<ScheduleRow> LevelScheduleRows(const ScheduleTerms& terms);

// The payment that leaves a balance of exactly 0.00 after the given row: the balance before it
// plus its interest.
base::Currency ClearingPayment(const ScheduleRow& last);

// The period rule of a loan's amortization type, as the payment breakdown charges it: "U"
// semi-annual 360, "W" exact days, "D" and "E" a per diem on the actual days, "T", "Y", "X" the
// days between payments, a Canadian "A" its semi-annual rate, every other type the periodic rate
// ("5" and "6" raised by 365/360). The breakdown sets a default or step rate on it itself.
amort::PeriodRule PeriodRuleOf(const std::string& typeLoan, const std::string& frequency, double rate, bool canadian);

// The number of rows of a schedule over `months` months: the whole periods in them.
int ScheduleRowCount(int months, const std::string& frequency);

} // namespace records
