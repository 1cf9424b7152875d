#pragma once
// One row of LOAN.DBF as the computations read it: the fields the payment status, breakdown,
// payoff, distribution, prepayment-penalty, loan-payment, closing-cost, APR and incremental-funding
// steps use, each as what it means (amounts as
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
    base::Currency NOTEPUR;  // the note amount
    double NOTEUPP = 0;      // the unfunded line's interest rate, percent
    std::string MISC_4;
    base::Currency APRFEES;  // the prepaid finance charge
    base::Currency PAST_DUE, BORR_FEE;
    double APR = 0;          // percent
    // The disclosure's scenario rates, percent.
    double DRE_AMT_RT = 0, DRE_INT_RT = 0, DRE_ARM_MX = 0, DRE_OPT_IN = 0, DRE_OPT_RT = 0, DRE_OPT_MX = 0;
    int POSITION = 0;        // the lien position
    std::string COMM_OTHLN;  // "C" a commercial loan
    base::Date DATE_REC;     // recorded
    base::Date PIPESTAT_D;   // the pipeline status's date
    bool EXNOTE = false;     // an existing note (a note sale)
    base::Currency NOTESEL_L;
    // The license report's facts.
    bool DOC = false, ARTICLE7 = false, SEC32 = false;
    std::string AGT_PRIN, P_OR_R;
    int BENE_NUM = 0;              // beneficiaries
    base::Currency NOTESEL, TOTPOINTS, LENDORIG;
    // The impound items: hazard, flood, mortgage insurance, other; the month each falls due
    // (taxes too), and whether each changed.
    base::Currency DRE_IMP_HZ, DRE_IMP_FL, DRE_IMP_MI, DRE_IMP_OT;
    std::string DRE_IMP_OD;  // the other item's description
    int MO_IMP_HZ = 0, MO_IMP_FL = 0, MO_IMP_MI = 0, MO_IMP_TX = 0, MO_IMP_OT = 0;
    bool CH_IMP_HZ = false, CH_IMP_FL = false, CH_IMP_MI = false, CH_IMP_TX = false, CH_IMP_OT = false;
    double RATE = 0, DEFRATE = 0, DRE_ARM_RT = 0;  // percent
    double LATE_PRC = 0;                            // the late charge, percent of the payment
    int TERM = 0;                                   // months
    int BALLON_MOS = 0;                             // the balloon's payment month
    int GRACE_DAYS = 0, DEFRDAYS = 0, ODD_DAY_N = 0;
    bool INCR_LOAN = false, CA_DRE = false, STEPRT_YN = false, NOTESEL_D = false;
    std::array<base::Date, 4> STEPDATE{};     // STEP1DATE .. STEP4DATE
    std::array<base::Currency, 4> STEPPMT{};  // STEP1PMT .. STEP4PMT
    std::array<double, 4> STEPRATE{};         // STEP1RATE .. STEP4RATE, percent
    std::array<int, 4> STEPTERM{};            // STEP1TERM .. STEP4TERM, months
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
