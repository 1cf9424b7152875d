/*
 * Copies the current row of the payment ledger table into a plain ServRow, or reads one of its two
 * category codes alone. ServRow holds values and no link to the table, so a caller may move on and
 * keep the copy. Nothing here moves the table or checks that it stands on a row, which is the
 * caller's part.
 */
#include "core/ServRow.h"

#include "xbase/Table.h"

namespace core {

// The whole-number read turns a stored 2.00 into code 2. ReadServRow uses this reader too, so both
// ways agree.
int LateOwedOf(const xbase::Table& t) { return static_cast<int>(t.asInteger("LATE_OWED")); }
int PrinOwedOf(const xbase::Table& t) { return static_cast<int>(t.asInteger("PRIN_OWED")); }

ServRow ReadServRow(const xbase::Table& t)
{
    // A field added to ServRow needs its line here too; without one it silently keeps its default,
    // such as 0 or false.
    ServRow r;
    r.ACCOUNT = t.asString("ACCOUNT");
    r.LOAN_STAT = t.asString("LOAN_STAT");
    r.COMMENTS = t.asString("COMMENTS");
    r.PAST_CODE = t.asString("PAST_CODE");
    r.OTHER_V = t.asString("OTHER_V");
    r.BANK_NUM = t.asString("BANK_NUM");
    r.PMT_NUM = static_cast<int>(t.asInteger("PMT_NUM"));
    r.PMT_NUM_2 = static_cast<int>(t.asInteger("PMT_NUM_2"));
    r.LATE_OWED = LateOwedOf(t);
    r.PRIN_OWED = PrinOwedOf(t);
    r.AMT_DUE = t.asCurrency("AMT_DUE");
    r.AMT_REC = t.asCurrency("AMT_REC");
    r.OLD_BAL = t.asCurrency("OLD_BAL");
    r.NEW_BAL = t.asCurrency("NEW_BAL");
    r.INTEREST = t.asCurrency("INTEREST");
    r.PRINCIPAL = t.asCurrency("PRINCIPAL");
    r.LATE_FEES = t.asCurrency("LATE_FEES");
    r.OTHER_B = t.asCurrency("OTHER_B");
    r.OTHER_I = t.asCurrency("OTHER_I");
    r.OTHER_VAMT = t.asCurrency("OTHER_VAMT");
    r.OTHER_OWED = t.asCurrency("OTHER_OWED");
    r.INT_OWED = t.asCurrency("INT_OWED");
    r.PRINC_OWED = t.asCurrency("PRINC_OWED");
    r.PAST_DUE = t.asCurrency("PAST_DUE");
    r.NOTESEL_AC = t.asCurrency("NOTESEL_AC");
    r.SRVC_FEE = t.asCurrency("SRVC_FEE");
    r.SRVC_OWED = t.asCurrency("SRVC_OWED");
    r.DATE_DUE = t.asDate("DATE_DUE");
    r.NEXT_DUE = t.asDate("NEXT_DUE");
    r.INT_PAID_2 = t.asDate("INT_PAID_2");
    r.DATE_REC = t.asDate("DATE_REC");
    r.DEP_DATE = t.asDate("DEP_DATE");
    r.HOLD_DATE = t.asDate("HOLD_DATE");
    r.POSTED = t.asBoolean("POSTED");
    r.PRINTED = t.asBoolean("PRINTED");
    r.LAST_REC = t.asBoolean("LAST_REC");
    return r;
}

} // namespace core
