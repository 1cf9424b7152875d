#include "core/AccountMapDefaults.h"

#include "xbase/Table.h"

namespace core {

const std::vector<AccountMapDefault>& DefaultAccountMap()
{
    // Categories follow the usual numbering of a chart of accounts: 1xx assets, 2xx liabilities,
    // 3xx equity, 4xx revenue, 5xx expense.
    static const std::vector<AccountMapDefault> rows = {
        {100, "BANK", "Bank: deposits received and checks written"},
        {105, "AR", "Broker fee checks"},
        {160, "AR", "Notes receivable: fundings and principal paid"},
        {250, "LIABILITY", "Investor funds: fundings and principal paid"},
        {380, "EQUITY", "Suspense: the remainder balancing an entry"},
        {410, "REVENUE", "Interest received less the servicing fee"},
        {420, "REVENUE", "Late fees received"},
        {430, "REVENUE", "Other amounts received (OTHER_B)"},
        {440, "REVENUE", "Other amounts received (OTHER_I)"},
        {450, "REVENUE", "Other amounts received (OTHER_VAMT)"},
        {470, "REVENUE", "Servicing fees received"},
        {510, "EXPENSE", "Investor checks: interest and other paid"},
    };
    return rows;
}

void AddDefaultAccountMap(xbase::Table& acctLink)
{
    for (const AccountMapDefault& row : DefaultAccountMap()) {
        acctLink.append();
        acctLink.setInteger("GL_ACT", row.gl);
        acctLink.setString("GL_CAT", row.category);
        acctLink.setString("ACCT_DEF", row.definition);
        acctLink.post();
    }
}

} // namespace core
