/*
 * Decides which vendors a tax year reports and with what total. WalkVendorPayees goes through the
 * vendors by number, adds up each one's payments from the trust table and hands the result to a
 * callback. The report flag comes from NecThreshold and ReportsVendor, and FileVendorPayee turns a
 * walked vendor into the file's payee. The options must hold a numeric year, since the walk
 * converts it without a check.
 */
#include "tax/Vend1099.h"

#include "base/Format.h"
#include "core/DataMod.h"
#include "reports/ReportDialog.h"
#include "tax/WalkScope.h"
#include "base/Trim.h"

using base::Currency;

namespace tax {

namespace {

// From which tax year a threshold holds, latest first.
struct Threshold {
    int fromYear;
    long long dollars;
};
// The first row whose year is not after the tax year wins, so new rows go in above older ones:
// 2025 passes over 2026 and gets 600, while 2026 gets 2000.
constexpr Threshold kThresholds[] = {
    {2026, 2000},
    {0, 600},
};

} // namespace

Currency NecThreshold(int taxYear)
{
    for (const Threshold& t : kThresholds)
        if (taxYear >= t.fromYear)
            return Currency::fromInt(t.dollars);
    return Currency::fromInt(600);
}

std::string ThresholdText(int taxYear) { return "$" + base::formatCurrency("#,##0.00", NecThreshold(taxYear)); }

bool VendorPaymentCode(const std::string& code) { return !code.empty() && code[0] == '9'; }

bool ReportsVendor(const std::string& vendNum, Currency total, Currency threshold)
{
    // A total equal to the threshold counts: 600.00 is reported for 2025, 599.99 is not.
    return total > Currency() && total >= threshold && base::trim(vendNum) != "BROKER";
}

void WalkVendorPayees(TData& data, const Vend1099Options& o, const std::function<void(const Vend1099Payee&)>& each,
                      const std::function<void(const std::string&)>& step)
{
    const Currency threshold = NecThreshold(std::stoi(o.taxYear));
    std::string last;
    {
        HeldTable vendors(data, data.tblVendors), trust(data, data.tblTrust1);
        // The guards are undone in reverse order when the block ends: filters first, then
        // positions, then the hold on the tables, also when a callback throws.
        reports::KeepPositions keep(data, {&data.tblVendors, &data.tblTrust1});
        xbase::Table& ven = data.tblVendors;
        xbase::Table& tr = data.tblTrust1;
        // The register's view of one account (range and filter) must not hide another account's
        // payments to the vendor.
        FilterSetAside f1(ven), f2(tr);
        for (xbase::Table* t : {&ven, &tr})
            if (t->range())
                t->cancelRange();
        data.SetIndexName(ven, "VEND_NUM");
        data.SetIndexName(tr, "VENDOR_NUM");
        for (ven.first(); !ven.eof(); ven.next()) {
            const std::string num = FieldText(ven, "VEND_NUM");
            if (step)
                step(num);
            if (num.empty() || !reports::InRange(num, o.startVend, o.endVend))
                continue;
            last = num;
            // The key is filled to eight characters, so "ABC" is sought with five blanks behind
            // it. The search may stop at a later vendor, hence the comparison that follows.
            tr.findNearest(PaddedKey(num, 8));
            if (tr.eof() || FieldText(tr, "VENDOR_NUM") != num)
                continue;
            Currency total;
            for (; !tr.eof() && FieldText(tr, "VENDOR_NUM") == num; tr.next()) {
                const base::Date d = tr.asDate("REC_DATE");
                if (d.isBlank() || std::to_string(d.year()) != o.taxYear || !VendorPaymentCode(FieldText(tr, "CODE")))
                    continue;
                total += tr.asCurrency("CHK_AMOUNT");
            }
            // A vendor whose rows all fail the year or code test still gets here with a total of
            // zero, and is passed on as not reported.
            Vend1099Payee p;
            p.vendNum = num;
            p.name = FieldText(ven, "VEND_NAME");
            p.ssn = FieldText(ven, "VEND_SSN");
            p.street = FieldText(ven, "VEND_STR");
            p.city = FieldText(ven, "VEND_CTY");
            p.state = FieldText(ven, "VEND_ST");
            p.zip = FieldText(ven, "VEND_ZIP");
            p.total = total;
            p.reported = ReportsVendor(num, total, threshold);
            each(p);
        }
    }
    if (!last.empty())
        data.CurVendor = last;
}

int CountVendorPayees(TData& data, const std::string& startVend, const std::string& endVend,
                      const std::string& taxYear)
{
    int n = 0;
    // Counting is a full walk, so it also moves CurVendor when the range holds a vendor.
    WalkVendorPayees(data, Vend1099Options{startVend, endVend, taxYear}, [&n](const Vend1099Payee& p) {
        if (p.reported)
            ++n;
    });
    return n;
}

FilingForm Form1099Nec()
{
    FilingForm f;
    f.typeOfReturn = "NE";
    f.amountCodes = "1";
    f.stateCodes = true;
    // The two pieces join without a gap: 544 plus 203 is 747.
    f.bTail = {{544, 203, 'B', "blank"}, {747, 2, 'C', "combined federal/state code"}};
    return f;
}

Payee FileVendorPayee(const Vend1099Payee& p)
{
    Payee f;
    f.tin = p.ssn;
    f.account = p.vendNum;
    f.name1 = p.name;
    f.street = p.street;
    f.city = p.city;
    f.state = p.state;
    f.zip = p.zip;
    // The first amount belongs to the single amount code set in Form1099Nec.
    f.amounts[0] = p.total;
    return f;
}

} // namespace tax
