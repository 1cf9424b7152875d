#pragma once
// The loan payment computation over the current row of LOAN.DBF: the terms read from the row,
// and the derived fields written back into it.
#include "records/LoanPayment.h"

#include <string>
#include <vector>

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
}

namespace records {

// The payment terms of the table's current row.
LoanTerms LoanTermsFromRow(const xbase::Table& loan);
LoanTerms LoanTermsOf(const core::LoanRow& loan);

// Writes the fields the result carries into the table's current row, after putting the row
// into edit mode when the result asks for it (unless it is already being edited or inserted).
// A value wider than its field leaves that field as it was; the messages returned say which.
std::vector<std::string> ApplyLoanPaymentToRow(const LoanPaymentResult& result, xbase::Table& loan);

} // namespace records
