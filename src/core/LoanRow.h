#pragma once
// One row of LOAN.DBF as the computations read it: the fields the payment status, breakdown,
// payoff, distribution and prepayment-penalty steps use, each as what it means (amounts as
// Currency, rates as percent, days and months as whole numbers, flags as bool, texts as the
// table holds them without trailing blanks). One reader, beside the table's layout
// (LayoutsLoan.cpp), so every step reads a field the same way.
#include "base/Currency.h"
#include "base/Date.h"

#include <array>
#include <string>

namespace xbase {
class Table;
}

namespace core {

struct LoanRow {
    std::string ACCOUNT, LOAN_STAT, TYPE_LOAN, PIPESTAT, PER_PERIOD;
    base::Currency PAYMENT, LOANAMT, REM_BAL, LATE_CHRG, LATE_CHRGM, BALLON_AMT, ODD_DAYS, DRE_IMP_MO, NOTEUPI,
        NOTESEL_R;
    double RATE = 0, DEFRATE = 0, DRE_ARM_RT = 0;  // percent
    int TERM = 0;                                   // months
    int GRACE_DAYS = 0, DEFRDAYS = 0, ODD_DAY_N = 0;
    bool INCR_LOAN = false, CA_DRE = false, STEPRT_YN = false, NOTESEL_D = false;
    std::array<base::Date, 4> STEPDATE{};     // STEP1DATE .. STEP4DATE
    std::array<base::Currency, 4> STEPPMT{};  // STEP1PMT .. STEP4PMT
    std::array<double, 4> STEPRATE{};         // STEP1RATE .. STEP4RATE, percent
    base::Date DATE_FUND, DATE_PMT_1, INT_PAID_2, NEXT_PMT, BALLON_DAY;
    // The prepayment penalty's terms.
    bool PPP_USED = false, PPP_UNPBAL = false;
    int PPP_MO = 0;       // months of interest
    double PPP_BAL = 0;   // percent of the base
    base::Date PPP_EXP;
};

// The current row of the table.
LoanRow ReadLoanRow(const xbase::Table& loan);

} // namespace core
