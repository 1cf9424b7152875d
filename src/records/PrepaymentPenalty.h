#pragma once
// The prepayment penalty a loan charges when it is paid before its time: months of interest on
// a share of the balance or of the loan amount until the penalty expires, or, for the one
// installation with a rule of its own (KESTRAVIN), 2 % of the balance in months 1 to 12 after
// funding. The payment status and the payoff figures charge it.
#include "base/Currency.h"
#include "base/Date.h"

#include <string_view>

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
}

namespace records {

// The LOAN fields the penalty reads.
struct PenaltyLoan {
    bool PPP_USED = false;
    int PPP_MO = 0;          // months of interest
    double PPP_BAL = 0;      // percent of the base
    bool PPP_UNPBAL = false; // base: the remaining balance (else the loan amount)
    base::Date PPP_EXP;      // last day the penalty applies; blank: it never does
    base::Currency REM_BAL;
    base::Currency LOANAMT;
    double RATE = 0;         // annual, percent
    base::Date DATE_FUND;
};

PenaltyLoan PenaltyLoanFromRow(const xbase::Table& loan);
PenaltyLoan PenaltyLoanOf(const core::LoanRow& loan);

// The penalty at a date (four decimals; 0 when none applies). companyAccount is
// TData.CompanyAccount (blanks around it do not count).
base::Currency PrepaymentPenalty(const PenaltyLoan& loan, base::Date atDate, std::string_view companyAccount);

// The penalty of the current row of the loan table at a date.
base::Currency PrepaymentPenalty(const xbase::Table& loan, base::Date atDate, std::string_view companyAccount);

// The penalty of the data module's current loan row (tblLoans) at a date, for the installation
// the data module holds.
base::Currency PrepaymentPenalty(base::Date atDate);

// The months since funding that the KESTRAVIN rule counts: whole months, less one, plus one when
// the day of the date is later than the funding day.
int KestravinPenaltyMonth(base::Date funded, base::Date atDate);

} // namespace records
