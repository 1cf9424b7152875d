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
    l.NOTEPUR = t.asCurrency("NOTEPUR");
    l.NOTEUPP = t.asFloat("NOTEUPP");
    l.MISC_4 = t.asString("MISC_4");
    l.APRFEES = t.asCurrency("APRFEES");
    l.PAST_DUE = t.asCurrency("PAST_DUE");
    l.BORR_FEE = t.asCurrency("BORR_FEE");
    l.APR = t.asFloat("APR");
    l.DRE_AMT_RT = t.asFloat("DRE_AMT_RT");
    l.DRE_INT_RT = t.asFloat("DRE_INT_RT");
    l.DRE_ARM_MX = t.asFloat("DRE_ARM_MX");
    l.DRE_OPT_IN = t.asFloat("DRE_OPT_IN");
    l.DRE_OPT_RT = t.asFloat("DRE_OPT_RT");
    l.DRE_OPT_MX = t.asFloat("DRE_OPT_MX");
    l.POSITION = static_cast<int>(t.asInteger("POSITION"));
    l.COMM_OTHLN = t.asString("COMM_OTHLN");
    l.DATE_REC = t.asDate("DATE_REC");
    l.PIPESTAT_D = t.asDate("PIPESTAT_D");
    l.EXNOTE = t.asBoolean("EXNOTE");
    l.NOTESEL_L = t.asCurrency("NOTESEL_L");
    l.DOC = t.asBoolean("DOC");
    l.ARTICLE7 = t.asBoolean("ARTICLE7");
    l.SEC32 = t.asBoolean("SEC32");
    l.AGT_PRIN = t.asString("AGT_PRIN");
    l.P_OR_R = t.asString("P_OR_R");
    l.BENE_NUM = static_cast<int>(t.asInteger("BENE_NUM"));
    l.NOTESEL = t.asCurrency("NOTESEL");
    l.TOTPOINTS = t.asCurrency("TOTPOINTS");
    l.LENDORIG = t.asCurrency("LENDORIG");
    l.DRE_IMP_HZ = t.asCurrency("DRE_IMP_HZ");
    l.DRE_IMP_FL = t.asCurrency("DRE_IMP_FL");
    l.DRE_IMP_MI = t.asCurrency("DRE_IMP_MI");
    l.DRE_IMP_OT = t.asCurrency("DRE_IMP_OT");
    l.DRE_IMP_OD = t.asString("DRE_IMP_OD");
    l.MO_IMP_HZ = static_cast<int>(t.asInteger("MO_IMP_HZ"));
    l.MO_IMP_FL = static_cast<int>(t.asInteger("MO_IMP_FL"));
    l.MO_IMP_MI = static_cast<int>(t.asInteger("MO_IMP_MI"));
    l.MO_IMP_TX = static_cast<int>(t.asInteger("MO_IMP_TX"));
    l.MO_IMP_OT = static_cast<int>(t.asInteger("MO_IMP_OT"));
    l.CH_IMP_HZ = t.asBoolean("CH_IMP_HZ");
    l.CH_IMP_FL = t.asBoolean("CH_IMP_FL");
    l.CH_IMP_MI = t.asBoolean("CH_IMP_MI");
    l.CH_IMP_TX = t.asBoolean("CH_IMP_TX");
    l.CH_IMP_OT = t.asBoolean("CH_IMP_OT");
    l.RATE = t.asFloat("RATE");
    l.DEFRATE = t.asFloat("DEFRATE");
    l.DRE_ARM_RT = t.asFloat("DRE_ARM_RT");
    l.LATE_PRC = t.asFloat("LATE_PRC");
    l.TERM = static_cast<int>(t.asInteger("TERM"));
    l.BALLON_MOS = static_cast<int>(t.asInteger("BALLON_MOS"));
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
        l.STEPTERM[k] = static_cast<int>(t.asInteger("STEP" + n + "TERM"));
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
