#include "records/LoanFieldRules.h"

#include "base/Text1252.h"
#include "xbase/Table.h"

namespace records {

namespace {
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}
} // namespace

bool MeansSameAddress(std::string_view propStreet)
{
    return base::cp1252::upper(std::string(trimmed(propStreet))) == "SAME";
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
    account = trimmed(account);
    if (!loanAmt.isZero() || (!account.empty() && account.front() == 'Z') ||
        trimmed(pipeStat) == "P")
        return {};
    if (trimmed(typeLoan) == "O")
        return "Asset Price cannot be zero unless loan is marked paid off.";
    return "Loan amount cannot be zero unless loan is marked paid off.";
}

std::string MsgPropertyExists(const std::string& number)
{
    return "Property # " + number + " already in the system!";
}

} // namespace records
