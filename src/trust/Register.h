#pragma once
// The trust register TRUST1.DBF: the view of one trust account (a key range on the tag
// POOL_NUM, so opening an account reads only its own rows), the conditions of the review's
// filter, the fields a new entry starts with, the payee a lookup fills in, the deposit date,
// the transfer test, the key of an entry's longer description and the impound deposit that
// payment posting writes.
#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <functional>
#include <string>

class TData;

namespace xbase {
class Table;
}

namespace trust {

// The bank account row a register view belongs to.
struct TrustAccountRow {
    std::string name;        // TRUST_NAME
    std::string pool;        // POOL_NUM
    std::string definition;  // ACCT_DEF
};

// The row of BANKTRST.DBF (held by the caller) that TData.TrustAccount names; the table then
// stands on it. Nothing when no row has that name.
std::optional<TrustAccountRow> CurrentTrustAccountRow(TData& data);

// The message when the current trust account names no bank account row.
inline constexpr const char* kChooseBankAccountFirst = "Choose a bank account first (Escrow > Choose Bank Account).";

// The key of an account's rows on the tag POOL_NUM (POOL_NUM + UPPER(TRUST_NAME)), padded to
// the widths of the register's fields.
std::string AccountViewKey(const xbase::Table& trust1, const TrustAccountRow& account);

// Shows the rows of the account only, in entry-date order: the tag POOL_NUM and a key range on
// the account's key. A filter set before stays on top of it.
void ShowAccount(xbase::Table& trust1, const TrustAccountRow& account);

// Gives the register back when a window over one account closes: an open edit settled, the
// account's filter and range dropped, TRUST1 and BANKTRST released. An error is shown, and the
// tables are released all the same.
void ReleaseAccountView(TData& data);

// The review's filter values as the dialog hands them over: dates "mm/dd/yyyy", the check
// numbers and accounts as typed; an empty value sets no condition.
struct RegisterFilter {
    std::string fromDate, toDate;
    std::string fromCheck, toCheck;
    std::string fromAccount, toAccount;
};

// The values the review starts with: the first of January of today's year to today, checks 0
// to the largest number the field holds, accounts from the start to "ZZZ".
RegisterFilter DefaultRegisterFilter(base::Date today);

// The largest check number CHK_NUM (Numeric 10) holds.
inline constexpr const char* kLastCheckNumber = "9999999999";

// The filter expression of the values, put on top of the account's key range; the values go in
// as validated dates and numbers and as quoted text (a quote inside doubled), never as typed
// expression text. Nothing, and *error says why, when a date or check number is not one.
std::optional<std::string> RegisterFilterExpression(const RegisterFilter& values, std::string* error);

// A new entry (the row being inserted) of the account: its name and pool code, dated today.
void StartEntry(xbase::Table& trust1, const TrustAccountRow& account, base::Date today);

// Whether an entry holds nothing but what a new entry starts with (its account, pool code and
// dates): such a row is cancelled rather than stored when it is left.
bool BlankEntry(const xbase::Table& trust1);

// Who a check is paid to (or a deposit received from).
struct Payee {
    std::string name, address, address2, cityLine;
};
// "city, ST zip".
std::string CityLine(const std::string& city, const std::string& state, const std::string& zip);
// The payee of the current row of VENDOR.DBF, BORROWER.DBF or INVESTOR.DBF.
Payee VendorPayee(const xbase::Table& vendor);
Payee BorrowerPayee(const xbase::Table& borrower);
Payee InvestorPayee(const xbase::Table& investor);
// PAID_TO, ADDRESS, ADDRESS2 and CITY_ST of the row being edited.
void WritePayee(xbase::Table& trust1, const Payee& payee);

// DEP_DATE := REC_DATE of the row being edited.
void StampDepositDate(xbase::Table& trust1);

// Whether the row is a transfer ("TR") that lacks its loan, investor, check or deposit amount.
bool IncompleteTransfer(const xbase::Table& trust1);
inline constexpr const char* kIncompleteTransfer =
    "Transfers need Loan #, Investor, Check Amount, and Deposit Amount filled in.";

// The key of a new entry's longer description for the loan: "TR" and the next six-digit
// counter after every "TR" number the loan's notes and its register entries use, so two entries
// never share a note even when the first one's note was left empty.
std::string NewTrustNoteKey(TData& data, xbase::Table& notes, const std::string& account);

// The impound part of a posted payment.
struct ImpoundPayment {
    std::string account;       // SERVFILE.ACCOUNT
    base::Date received;       // SERVFILE.DATE_REC
    std::string vendor;        // SERVFILE.OTHER_V
    base::Currency amount;     // SERVFILE.OTHER_VAMT
    bool companyRules = true;  // false: the plain "Monthly Impounds" whatever the installation
};

// Writes the impound deposit of a posted payment into the register when its amount is not 0
// and its vendor is the company's impound vendor: one row of the impound account
// (COMPANY.IMP_ACCT) with that account's pool code, so it shows in the account's view, the
// vendor's name and address, CODE "I" and a blank DEP_DATE. TRUST1.DBF, VENDOR.DBF, BANKTRST.DBF
// and COMPANY.DBF are acquired and given back. True when a row was written.
bool PostImpoundDeposit(TData& data, const ImpoundPayment& payment);

// The impound deposits of an account received on a day (the impound account's CODE "I" rows of
// the company's impound vendor, not yet cleared) beyond the first keep() of them are deleted:
// what a post that stopped before marking its payment posted left behind. keep is asked only
// when there is such a deposit. The number deleted.
int RemoveLeftImpoundDeposits(TData& data, const std::string& account, base::Date received,
                              const std::function<int()>& keep);

} // namespace trust
