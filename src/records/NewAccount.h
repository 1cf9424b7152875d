#pragma once
// A loan account created by hand: its number from the company counter, the test that it is
// new, and the borrower, loan, property and share rows it starts with, filled from the company
// defaults. The borrower picker's Add button calls these; they work on the data module's
// table components.
#include "base/Date.h"

#include <optional>
#include <string>
#include <string_view>

class TData;

namespace xbase {
class Table;
}

namespace records {

// The account padded with blanks (or cut) to the width of the ACCOUNT fields, for a seek: an
// unpadded key would find "10" when "1" is asked for.
std::string AccountKey(std::string_view account);

// The next automatic account number from the current company row: when LNCOUNTER is 1 or more
// the number is taken and LNCOUNTER + 1 posted at once; nullopt when accounts are not numbered
// automatically (0, negative or empty).
std::optional<std::string> TakeAutoAccountNumber(xbase::Table& company);

// Whether a borrower row holds the account, inactive borrowers included whatever filter the
// cursor carries. The cursor's filter, tag and current row are as they were afterwards.
bool BorrowerExists(xbase::Table& borrowers, std::string_view account);

// The values of each new row, written into the row being inserted (after the data module's
// new-record defaults). Company fields are copied as they stand: an empty one leaves the
// field empty.
void FillNewBorrower(xbase::Table& borrower, std::string_view account);
void FillNewLoan(xbase::Table& loan, const xbase::Table& company, std::string_view account, base::Date today);
void FillNewProperty(xbase::Table& property, const xbase::Table& company, std::string_view account);
void FillNewShare(xbase::Table& share, const xbase::Table& company, std::string_view account, base::Date today);

// What CreateAccountRows created.
struct NewAccountRows {
    bool borrower = false;
    bool loan = false;
    bool property = false;
    bool share = false;
};

// Creates the rows of a new account one after another through the data module: the borrower
// row (and its audit row), the loan row, the property row and, when the company names a default
// investor, a share row giving that investor the whole loan. The company row must be current.
// A row that cannot be created is reported and the next one is still attempted; when the
// borrower row itself cannot be created nothing else is, so no loan rows without a borrower
// are left behind.
NewAccountRows CreateAccountRows(TData& data, std::string_view account, base::Date today);

inline constexpr const char* MsgEnterAccount = "Please Enter Borrower Account Number!";
inline constexpr const char* MsgAddNewAccount = "Add New Borrower/Loan?";
// "Borrower/Loan " + account + " Already Exists!"
std::string MsgAccountExists(std::string_view account);

} // namespace records
