#pragma once
// The investor 1099-INT: which investors a tax year reports and their interest income, from the
// check history. One routine serves the electronic file, the listing and the form, so they
// cannot differ.
#include "base/Currency.h"
#include "tax/IrsFile.h"

#include <functional>
#include <string>

class TData;

namespace tax {

struct Inv1099Options {
    std::string startInv, endInv = "ZZZ";
    std::string taxYear;  // 4 digits
    bool gross = false;   // "Gross Income": no servicing fees deducted
};

// One investor of the walk with the columns the file and the reports print.
struct Inv1099Payee {
    std::string invNum, refName, ssn, name, company, street, city, state, zip;
    base::Currency income;
    bool reported = false;
};

// The income of one check-history row: interest, late fee and the investor's prepayment penalty,
// less the servicing and differential fees unless gross.
base::Currency CheckIncome(base::Currency interest, base::Currency lateFee, base::Currency prepayment,
                           base::Currency serviceFee, base::Currency differential, bool gross);

// Whether an investor with this total is reported: above 0, not "BROKER", not NO_M1099.
bool Reports1099(const std::string& invNum, base::Currency total, bool excluded);

// Walks INVESTOR.DBF (tag "inv_num") within the range and sums each investor's CHK_HIST.DBF rows
// of the tax year; calls `each` for every investor in range that has check rows (reported or not),
// and `step` once per investor row. Leaves the last examined investor as TData.CurInvestor.
void Walk1099Payees(TData& data, const Inv1099Options& o, const std::function<void(const Inv1099Payee&)>& each,
                    const std::function<void(const std::string& invNum)>& step = {});

// The number of investors the file reports.
int Count1099Payees(TData& data, const std::string& startInv, const std::string& endInv, const std::string& taxYear,
                    bool gross);

// The file's payee of a reported investor: amount 1 the income.
Payee FilePayee(const Inv1099Payee& p);

} // namespace tax
