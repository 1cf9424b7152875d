#pragma once
// The payment scenarios of the California loan disclosures: for each scenario whose rate is set,
// its payments, balances after five years and the income left after the payment, and the loan's
// own summary. Plain values in, the figures by merge record out.
#include "core/MergeForms.h"

#include <map>
#include <string>

namespace core {
struct LoanRow;
}

namespace documents {

struct DisclosureInputs {
    long double loanAmount = 0;  // L, LOAN.LOANAMT
    long double income = 0;      // TI, BORROWER.TOT_INC
    long double amortizedRate = 0, interestOnlyRate = 0, armRate = 0, armMaximum = 0;
    long double optionInitial = 0, optionRate = 0, optionMaximum = 0;
    long double rate = 0, payment = 0;  // LOAN.RATE, LOAN.PAYMENT
    std::string type;                   // LOAN.TYPE_LOAN
    int term = 0;                       // LOAN.TERM
};

// The loan's part of the inputs (the income is the borrower's).
DisclosureInputs DisclosureInputsOf(const core::LoanRow& loan);

// The figures by record; a scenario whose rate is 0 or less has none of its conditional records.
std::map<int, core::MergeDatum> ComputeDisclosureFigures(const DisclosureInputs& in);
// The loan's own balance after five years: type "A" on its own term (360 when none), any other
// type charged each month's interest on the balance left.
long double BalanceAfterFiveYears(const DisclosureInputs& in);

} // namespace documents
