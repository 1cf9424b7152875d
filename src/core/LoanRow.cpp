#include "core/LoanRow.h"

#include "xbase/Table.h"

namespace core {

LoanRow ReadLoanRow(const xbase::Table& t)
{
    LoanRow l;
    l.ACCOUNT = t.asString("ACCOUNT");
    l.LOAN_STAT = t.asString("LOAN_STAT");
    l.TYPE_LOAN = t.asString("TYPE_LOAN");
    l.PIPESTAT = t.asString("PIPESTAT");
    l.PER_PERIOD = t.asString("PER_PERIOD");
    l.PAYMENT = t.asCurrency("PAYMENT");
    l.LOANAMT = t.asCurrency("LOANAMT");
    l.REM_BAL = t.asCurrency("REM_BAL");
    l.LATE_CHRG = t.asCurrency("LATE_CHRG");
    l.LATE_CHRGM = t.asCurrency("LATE_CHRGM");
    l.BALLON_AMT = t.asCurrency("BALLON_AMT");
    l.ODD_DAYS = t.asCurrency("ODD_DAYS");
    l.DRE_IMP_MO = t.asCurrency("DRE_IMP_MO");
    l.NOTEUPI = t.asCurrency("NOTEUPI");
    l.NOTESEL_R = t.asCurrency("NOTESEL_R");
    l.RATE = t.asFloat("RATE");
    l.DEFRATE = t.asFloat("DEFRATE");
    l.DRE_ARM_RT = t.asFloat("DRE_ARM_RT");
    l.TERM = static_cast<int>(t.asInteger("TERM"));
    l.GRACE_DAYS = static_cast<int>(t.asInteger("GRACE_DAYS"));
    l.DEFRDAYS = static_cast<int>(t.asInteger("DEFRDAYS"));
    l.ODD_DAY_N = static_cast<int>(t.asInteger("ODD_DAY_N"));
    l.INCR_LOAN = t.asBoolean("INCR_LOAN");
    l.CA_DRE = t.asBoolean("CA_DRE");
    l.STEPRT_YN = t.asBoolean("STEPRT_YN");
    l.NOTESEL_D = t.asBoolean("NOTESEL_D");
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 1);
        l.STEPDATE[k] = t.asDate("STEP" + n + "DATE");
        l.STEPPMT[k] = t.asCurrency("STEP" + n + "PMT");
        l.STEPRATE[k] = t.asFloat("STEP" + n + "RATE");
    }
    l.DATE_FUND = t.asDate("DATE_FUND");
    l.DATE_PMT_1 = t.asDate("DATE_PMT_1");
    l.INT_PAID_2 = t.asDate("INT_PAID_2");
    l.NEXT_PMT = t.asDate("NEXT_PMT");
    l.BALLON_DAY = t.asDate("BALLON_DAY");
    l.PPP_USED = t.asBoolean("PPP_USED");
    l.PPP_UNPBAL = t.asBoolean("PPP_UNPBAL");
    l.PPP_MO = static_cast<int>(t.asInteger("PPP_MO"));
    l.PPP_BAL = t.asFloat("PPP_BAL");
    l.PPP_EXP = t.asDate("PPP_EXP");
    return l;
}

} // namespace core
