#include "records/HighCost.h"

#include "base/Format.h"
#include "base/Trim.h"
#include "core/LoanRow.h"
#include "xbase/Table.h"

#include <cmath>

namespace records {

std::vector<TBillRow> ReadTBillRows(xbase::Table& t)
{
    std::vector<TBillRow> rows;
    if (!t.isOpen())
        return rows;
    const xbase::Bookmark here = t.bookmark();
    for (t.first(); !t.eof(); t.next()) {
        TBillRow r;
        r.PUB_DATE = t.asDate("PUB_DATE");
        r.YR_1 = t.asFloat("YR_1");
        r.YR_2 = t.asFloat("YR_2");
        r.YR_3 = t.asFloat("YR_3");
        r.YR_5 = t.asFloat("YR_5");
        r.YR_10 = t.asFloat("YR_10");
        r.YR_20 = t.asFloat("YR_20");
        r.YR_30 = t.asFloat("YR_30");
        rows.push_back(r);
    }
    if (here.valid())
        t.gotoBookmark(here);
    return rows;
}

const char* HighCostText(HighCostResult r)
{
    switch (r) {
    case HighCostResult::Pass: return "PASS";
    case HighCostResult::Fail: return "FAIL";
    case HighCostResult::Incomplete: return "Incomplete";
    }
    return "";
}

namespace {

// The day after the publication's month end, as the "yyyymmdd" text the rows are compared by
// (a row without a date sorts before every date).
std::string effectiveFrom(base::Date pub)
{
    if (pub.isBlank())
        return pub.toDbf();
    const base::Date monthEnd =
        base::Date::fromYmd(pub.year(), pub.month(), base::Date::daysInMonth(pub.year(), pub.month()));
    return monthEnd.addDays(1).toDbf();
}

} // namespace

HighCost ComputeHighCost(const HighCostInput& in, const std::vector<TBillRow>& rows)
{
    HighCost h;
    // 2. The newest publication in force on the date opened, else the oldest there is.
    TBillRow row;
    if (!rows.empty()) {
        row = rows.back();
        const std::string opened = in.DATE_REC.toDbf();
        for (const TBillRow& r : rows)
            if (effectiveFrom(r.PUB_DATE) <= opened) {
                row = r;
                break;
            }
    }
    // 3. Years of the term, halves to even.
    const double years = std::nearbyint(in.TERM / 12.0);
    if (years <= 1) {
        h.years = 1;
        h.yield = row.YR_1;
    } else if (years <= 2) {
        h.years = 2;
        h.yield = row.YR_2;
    } else if (years <= 3) {
        h.years = 3;
        h.yield = row.YR_3;
    } else if (years <= 5) {
        h.years = 5;
        h.yield = row.YR_5;
    } else if (years <= 10) {
        h.years = 10;
        h.yield = row.YR_10;
    } else if (years <= 20) {
        h.years = 20;
        h.yield = row.YR_20;
    } else {
        h.years = 30;
        h.yield = row.YR_30;
    }
    // 4. and 5.
    if (in.POSITION == 1) {
        h.limit = h.yield + 8;
        h.limitCaption = "T-Bill + 8% Limit (1st)";
    } else {
        h.limit = h.yield + 10;
        h.limitCaption = "T-Bill + 10% Limit";
    }
    h.yearsText = std::to_string(h.years) + " Year TBill";
    h.yieldText = base::formatFloat("#0.000", h.yield) + " %";
    h.limitText = base::formatFloat("#0.000", h.limit) + " %";
    // 6. The yields and the APR carry a few decimals; a difference below that is no excess.
    if (in.APR > h.limit + 1e-9)
        h.aprTest = HighCostResult::Fail;
    // 7.
    const base::Currency fees = in.brokerFees;
    h.feesText = base::formatCurrency("$####,##0.00", fees);
    h.amountFinancedText = base::formatCurrency("$####,##0.00", in.LOANAMT - fees);
    h.feeLimit = in.LOANAMT - base::Currency::fromReal(in.LOANAMT.real() / 1.06L);
    const base::Currency minimum = base::Currency::fromInt(400);
    if (h.feeLimit < minimum)
        h.feeLimit = minimum;
    h.feeLimitText = base::formatCurrency("$####,##0.00", h.feeLimit);
    if (fees > h.feeLimit)
        h.feeTest = HighCostResult::Fail;
    // 8.
    if (fees.isZero()) {
        h.aprTest = HighCostResult::Incomplete;
        h.feeTest = HighCostResult::Incomplete;
    }
    // 9. Each exemption overwrites the one before.
    if (!in.OWNER_OCC)
        h.exemption = MsgNonOwnerOccupied;
    if (in.INCR_LOAN)
        h.exemption = MsgIncrementalExempt;
    if (in.COMM_OTHLN == "C")
        h.exemption = MsgCommercialExempt;
    if (in.LOANAMT > base::Currency::fromInt(417000))
        h.exemption = MsgOverLimitExempt;
    // 11. and 12.
    if (!h.exemption.empty()) {
        h.sec32 = false;
        return h;
    }
    if (h.aprTest == HighCostResult::Fail || h.feeTest == HighCostResult::Fail) {
        h.overall = HighCostResult::Fail;
        h.sec32 = true;
    } else if (h.aprTest == HighCostResult::Pass && h.feeTest == HighCostResult::Pass) {
        h.overall = HighCostResult::Pass;
        h.sec32 = false;
    }
    return h;
}

HighCostInput HighCostInputOf(const core::LoanRow& loan)
{
    HighCostInput in;
    in.DATE_REC = loan.DATE_REC;
    in.TERM = loan.TERM;
    in.POSITION = loan.POSITION;
    in.APR = loan.APR;
    in.LOANAMT = loan.LOANAMT;
    in.INCR_LOAN = loan.INCR_LOAN;
    in.COMM_OTHLN = base::trim(loan.COMM_OTHLN);  // blanks at both ends do not count
    return in;
}

} // namespace records
