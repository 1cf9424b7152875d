#pragma once
// What the escrow reports are handed: the statement rows in the work table TRPT_GEN.DBF, the
// formulas of the escrow statement, the escrowed accounts listing and the account statements,
// and the statements' default year.
#include "reports/ReportDialog.h"
#include "trust/EscrowAnalysis.h"

#include <string>
#include <utility>
#include <vector>

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
}

namespace trust {

// The statement rows of one account appended to the work table (C_FLD1 account, C_FLD2 month
// name, C_FLD3 kind, C_FLD4 description, C_FLD5 mark, N_FLD1 row, N_FLD2 in, N_FLD3 out,
// N_FLD4 balance).
void WriteEscrowRows(xbase::Table& gen, const std::string& account, const std::vector<StatementRow>& rows);

// The impound items of the current rows of LOAN.DBF and PROPERTY.DBF (TAXES; nullptr or a table
// at its end gives no taxes).
ImpoundItems ReadImpoundItems(const xbase::Table& loan, const xbase::Table* property);
// The loan's items (the taxes are the property's).
ImpoundItems ImpoundItemsOf(const core::LoanRow& loan);
// The impound rows (CODE "I") of an account in TRUST1.DBF, in entry-date order, read through a
// key range on the tag ACCT_DATE; the table's tag and range are given back afterwards.
std::vector<ImpoundEntry> ReadImpoundEntries(xbase::Table& trust1, const std::string& account);

// The company values the escrow reports print.
struct EscrowCompany {
    std::string name;  // TData.CompanyName
    std::string street, city, state, phone;
    std::string impAccount, impVendor;  // IMP_ACCT, IMP_VENDOR
};
// Reads COMPANY.DBF (acquired around the reading); the name is the program's company name.
EscrowCompany ReadEscrowCompany(TData& data);

// The values of one escrow statement.
struct EscrowStatementValues {
    std::string account;
    base::Date yearStart, yearEnd, statementDate;
    base::Currency paymentAndFee;  // PAYMENT + BORR_FEE
    base::Currency newImpound;
    base::Currency oldImpound;     // DRE_IMP_MO before the statement
    EscrowAnalysis analysis;
};

// An amount as the statement takes it: grouped text with two decimals in single quotes.
std::string AmountFormula(base::Currency amount);
// The 23 formulas of the escrow statement, in their order. The cushion is the one the figures
// used (DEF_CUSH monthly needs).
reports::Formulas EscrowAnalysisFormulas(const EscrowCompany& company, const EscrowStatementValues& v);

// Co_Name, StartAcct, EndAcct.
reports::Formulas EscrowedAccountsFormulas(const std::string& companyName, const std::string& startAcct,
                                           const std::string& endAcct);
// Co_Name, StartAcct, EndAcct, StartDate, EndDate, IMP_ACCT, IMP_VENDOR, Co_Street, Co_CityStZip,
// Co_Phone (upper-cased).
reports::Formulas EscrowedDetailsFormulas(const EscrowCompany& company, const std::string& startAcct,
                                          const std::string& endAcct, base::Date from, base::Date to);
// The statements' year: 1 January to 31 December of the year of the day 365 days before today.
std::pair<base::Date, base::Date> EscrowStatementYear(base::Date today);

inline constexpr const char* kEscrowGenLocked =
    "Could not lock TRPT_GEN.DBF. Check with other users running similar reports";

} // namespace trust
