#pragma once
// The borrower 1098: which borrowers a tax year reports and their mortgage interest, points and
// outstanding principal, from the payment ledger and the loan. One routine serves the electronic
// file, the listing and the form, so they cannot differ.
#include "base/Currency.h"
#include "base/Date.h"
#include "tax/IrsFile.h"

#include <functional>
#include <string>

class TData;

namespace tax {

struct Borr1098Options {
    std::string startAcct, endAcct = "ZZZ";
    std::string taxYear;    // 4 digits
    bool inclLate = true;   // "Include Late Fees In Interest Expense"
};

// One borrower of the walk with the columns the file and the reports print.
struct Borr1098Payee {
    std::string account, lName, fName, mName, slName, sfName, smName, ssn;
    std::string street, street2, city, state, zip;              // PRES_*
    std::string propStreet, propCity, propState, propZip;       // PROP_*
    base::Date funded;                                          // LOAN.DATE_FUND
    int crossProperties = 0;                                    // CROSSP rows of the account
    base::Currency interest;    // box 1
    base::Currency secondTotal; // commissions of category 1, as summed (may be below 0)
    base::Currency principal;   // box 2: the outstanding principal on 1 January
    bool reported = false;

    std::string name1() const;            // "DOE JANE Q"
    std::string name2() const;            // the second borrower, likewise
    std::string mailingAddress() const;   // PRES_STRET and PRES_ADD2 joined by one blank
    // Points (box 6): the second total when above 0, else 0.
    base::Currency points() const;
    // Whether the property's street, city, state and ZIP are the mailing address's.
    bool propertyIsMailing() const;
    // "40 VINE AVE WOODLAND CA 95695": the property's fields joined by blanks.
    std::string propertyAddress() const;
    // The number of properties securing the loan: 1 plus the cross-collateral ones, or 0 (not
    // given) when there are none.
    int properties() const;
};

// The interest of one payment row: INTEREST less NOTESEL_AC, plus the late fees when they are
// included, plus OTHER_I when its category (LATE_OWED) is 1, "Pre-payment Penalty".
base::Currency RowInterest1098(base::Currency interest, base::Currency noteSale, base::Currency lateFees,
                               int otherCategory, base::Currency otherInterest, bool inclLate);
// The second total of one row: OTHER_B when its category (PRIN_OWED) is 1, "Commission".
base::Currency RowSecondTotal1098(int otherCategory, base::Currency otherB);

// Whether a borrower with this interest total is reported: above 0 and not NO_M1098.
bool Reports1098(base::Currency interest, bool excluded);

// Walks BORROWER.DBF (tag "account") within the range and sums each account's SERVFILE.DBF rows
// received in the tax year, posted or not; calls `each` for every borrower in range that has
// payment rows (reported or not), and `step` once per borrower row. The tables' positions, tags
// and ranges are given back; the last examined borrower stays TData.CurAccount.
void Walk1098Payees(TData& data, const Borr1098Options& o, const std::function<void(const Borr1098Payee&)>& each,
                    const std::function<void(const std::string& account)>& step = {});

// The number of borrowers the file reports.
int Count1098Payees(TData& data, const std::string& startAcct, const std::string& endAcct, const std::string& taxYear,
                    bool inclLate);

// The 1098 part of the file: type of return "3 ", amounts 1, 2, 3 and 6, no state codes.
FilingForm Form1098();
// The file's payee of a reported borrower.
Payee File1098Payee(const Borr1098Payee& p);

} // namespace tax
