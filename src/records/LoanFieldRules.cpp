#include "records/LoanFieldRules.h"

#include "base/Text1252.h"
#include "records/NewAccount.h"
#include "xbase/Table.h"
#include "base/Trim.h"

namespace records {

bool MeansSameAddress(std::string_view propStreet)
{
    return base::cp1252::upper(base::trim(propStreet)) == "SAME";
}

IncomeExpense TotalIncomeAndExpenses(const xbase::Table& borrower, base::Currency loanPayment)
{
    IncomeExpense r;
    for (const char* f : kIncomeFields)
        r.TOT_INC += borrower.asCurrency(f);
    r.TOT_EXP = loanPayment;
    for (const char* f : kExpenseFields)
        r.TOT_EXP += borrower.asCurrency(f);
    return r;
}

std::string ZeroLoanAmountMessage(base::Currency loanAmt, std::string_view account, std::string_view pipeStat,
                                  std::string_view typeLoan)
{
    const std::string acct = base::trim(account);
    if (!loanAmt.isZero() || (!acct.empty() && acct.front() == 'Z') || base::trim(pipeStat) == "P")
        return {};
    if (base::trim(typeLoan) == "O")
        return "Asset Price cannot be zero unless loan is marked paid off.";
    return "Loan amount cannot be zero unless loan is marked paid off.";
}

std::string MsgPropertyExists(const std::string& number)
{
    return "Property # " + number + " already in the system!";
}

} // namespace records
