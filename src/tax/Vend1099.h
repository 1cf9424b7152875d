#pragma once
// The vendor return, Form 1099-NEC: which vendors a tax year reports and what the trust accounts
// paid them. One routine serves the electronic file, the listing and the form, so they cannot
// differ.
#include "base/Currency.h"
#include "tax/IrsFile.h"

#include <functional>
#include <string>

class TData;

namespace tax {

// Nonemployee compensation has been reported on Form 1099-NEC since tax year 2020.
inline constexpr int kFirstNecYear = 2020;

struct Vend1099Options {
    std::string startVend, endVend = "ZZZ";
    std::string taxYear;  // 4 digits
};

// One vendor of the walk with the columns the file and the reports print.
struct Vend1099Payee {
    std::string vendNum, name, ssn, street, city, state, zip;
    base::Currency total;
    bool reported = false;
};

// The reporting threshold of a tax year: 600.00 through 2025, 2,000.00 from 2026. Later indexed
// amounts are added to the table as the IRS publishes them.
base::Currency NecThreshold(int taxYear);
// "$600.00", "$2,000.00".
std::string ThresholdText(int taxYear);

// Whether a trust row counts: a CODE beginning with "9".
bool VendorPaymentCode(const std::string& code);
// Whether a vendor with this total is reported: at or above the threshold, not "BROKER".
bool ReportsVendor(const std::string& vendNum, base::Currency total, base::Currency threshold);

// Walks VENDOR.DBF (tag "VEND_NUM") within the range and sums each vendor's TRUST1.DBF rows
// (tag "vendor_num") dated in the tax year; calls `each` for every vendor in range that has trust
// rows (reported or not), and `step` once per vendor row. Both tables' tags, ranges and
// positions are given back afterwards; the last examined vendor stays TData.CurVendor.
void WalkVendorPayees(TData& data, const Vend1099Options& o, const std::function<void(const Vend1099Payee&)>& each,
                      const std::function<void(const std::string& vendNum)>& step = {});

// The number of vendors the file reports.
int CountVendorPayees(TData& data, const std::string& startVend, const std::string& endVend,
                      const std::string& taxYear);

// The 1099-NEC part of the file: type of return "NE", amount 1, codes "06" in combined filing.
FilingForm Form1099Nec();
// The file's payee of a reported vendor (name control blank).
Payee FileVendorPayee(const Vend1099Payee& p);

} // namespace tax
