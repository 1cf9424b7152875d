#pragma once
// One row of SERVFILE.DBF (the payment ledger) as the computations read it: the fields the
// payment status, breakdown, distribution and new-row steps use, each as what it means (amounts
// as Currency, payment numbers and the category codes LATE_OWED and PRIN_OWED as whole numbers,
// texts as the table holds them without trailing blanks). One reader, beside the table's layout
// (LayoutsServicing.cpp), so every step reads a field the same way.
#include "base/Currency.h"
#include "base/Date.h"

#include <string>

namespace xbase {
class Table;
}

namespace core {

struct ServRow {
    std::string ACCOUNT, LOAN_STAT, COMMENTS, PAST_CODE, OTHER_V, BANK_NUM;
    int PMT_NUM = 0, PMT_NUM_2 = 0;
    int LATE_OWED = 0;  // category of OTHER_I: 1 prepayment penalty, 2 advance, else regular
    int PRIN_OWED = 0;  // category of OTHER_B
    base::Currency AMT_DUE, AMT_REC, OLD_BAL, NEW_BAL, INTEREST, PRINCIPAL, LATE_FEES, OTHER_B, OTHER_I, OTHER_VAMT,
        OTHER_OWED, INT_OWED, PRINC_OWED, PAST_DUE, NOTESEL_AC, SRVC_FEE, SRVC_OWED;
    base::Date DATE_DUE, NEXT_DUE, INT_PAID_2, DATE_REC, DEP_DATE, HOLD_DATE;
    bool POSTED = false, PRINTED = false;
    bool LAST_REC = false;  // the account's newest payment
};

// The current row of the table.
ServRow ReadServRow(const xbase::Table& servFile);

// The category codes of the current row alone, as the row holds them (whole numbers; the table
// keeps them as numbers with two decimals), for walks that read a few fields of every row.
int LateOwedOf(const xbase::Table& servFile);
int PrinOwedOf(const xbase::Table& servFile);

} // namespace core
