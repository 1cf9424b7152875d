/*
 * Moves escrow figures between the database tables and the reports. Loan, property and trust
 * register rows are read into the plain values the analysis works on; the finished statement rows
 * go to the work table, and the company values and totals become report formulas. ReadImpoundItems
 * works from the current table rows, so the caller must have placed the loan and the property
 * first. The formula functions read no table: they only format what they are given.
 */
#include "trust/EscrowReports.h"

#include "base/Format.h"
#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "trust/BankAccounts.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "base/Trim.h"

namespace trust {

using base::Currency;
using base::Date;
using reports::DateForm;
using reports::DateFormula;
using reports::Formulas;
using reports::TextFormula;

// Each row is appended and posted by itself. When a field or the post fails, the pending record is
// cancelled and the exception passed on, while the rows posted before it stay in the table.
void WriteEscrowRows(xbase::Table& t, const std::string& account, const std::vector<StatementRow>& rows)
{
    for (const StatementRow& r : rows) {
        t.append();
        try {
            t.setString("C_FLD1", account);
            t.setString("C_FLD2", MonthNameUpper(r.month));
            t.setString("C_FLD3", std::string(1, r.kind));
            t.setString("C_FLD4", r.description);
            if (r.kind == 'H')
                t.setString("C_FLD5", r.mark);
            t.setInteger("N_FLD1", r.number);
            t.setCurrency("N_FLD2", r.in.cents());
            t.setCurrency("N_FLD3", r.out.cents());
            t.setCurrency("N_FLD4", r.balance.cents());
            t.post();
        } catch (...) {
            t.cancel();
            throw;
        }
    }
}

// The loan record gives no tax amount, only the tax month and its mark, so taxes stays zero here.
// A caller that needs the full annual need goes through ReadImpoundItems.
ImpoundItems ImpoundItemsOf(const core::LoanRow& l)
{
    ImpoundItems i;
    i.hazard = l.DRE_IMP_HZ;
    i.flood = l.DRE_IMP_FL;
    i.mortgageInsurance = l.DRE_IMP_MI;
    i.other = l.DRE_IMP_OT;
    i.otherDescription = l.DRE_IMP_OD;
    i.hazardMonth = l.MO_IMP_HZ;
    i.floodMonth = l.MO_IMP_FL;
    i.mortgageInsuranceMonth = l.MO_IMP_MI;
    i.taxesMonth = l.MO_IMP_TX;
    i.otherMonth = l.MO_IMP_OT;
    i.hazardChanged = l.CH_IMP_HZ;
    i.floodChanged = l.CH_IMP_FL;
    i.mortgageInsuranceChanged = l.CH_IMP_MI;
    i.taxesChanged = l.CH_IMP_TX;
    i.otherChanged = l.CH_IMP_OT;
    return i;
}

ImpoundItems ReadImpoundItems(const xbase::Table& l, const xbase::Table* property)
{
    ImpoundItems i = ImpoundItemsOf(core::ReadLoanRow(l));
    if (property && !property->eof() && !property->bof())
        i.taxes = property->asCurrency("TAXES");
    return i;
}

// The reading moves the table's own cursor, so tag, range and position are noted first and put
// back both after success and after an exception.
std::vector<ImpoundEntry> ReadImpoundEntries(xbase::Table& t, const std::string& account)
{
    const std::string tag = t.indexTag();
    const auto range = t.range();
    const xbase::Bookmark at = t.bookmark();
    std::vector<ImpoundEntry> entries;
    auto restore = [&] {
        // A range belongs to the tag it was set on, so it is dropped before the old tag returns
        // and set again after that. The position comes last; if the bookmark can't be reached, the
        // entries already read are still returned.
        t.cancelRange();
        t.setIndexTag(tag);
        if (range)
            t.setRange(range->first, range->second);
        try {
            t.gotoBookmark(at);
        } catch (const std::exception&) {
        }
    };
    try {
        t.setIndexTag("ACCT_DATE");
        const int i = t.fieldIndex("ACCOUNT");
        // The key is filled with blanks to the width of ACCOUNT, as the field's values are stored:
        // with a width of 10, "1001" gets six blanks. Without such a field the key stays as given.
        std::string key = account;
        key.resize(i < 0 ? key.size() : static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(i)].width), ' ');
        t.setRange(key, key);
        for (t.first(); !t.eof(); t.next()) {
            if (base::trim(t.asString("CODE"), base::kBlanksAndTabs) != "I")
                continue;
            entries.push_back({t.asDate("REC_DATE"), t.asCurrency("DEP_AMOUNT"), t.asCurrency("CHK_AMOUNT"),
                               t.asString("DESC")});
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return entries;
}

EscrowCompany ReadEscrowCompany(TData& data)
{
    EscrowCompany c;
    c.name = data.CompanyName;
    // The hold lasts until the function returns, the early return for an empty table included. In
    // that case only the name is filled.
    HeldTable held(data, data.tblCompany);
    xbase::Table& t = data.tblCompany;
    t.first();
    if (t.eof())
        return c;
    auto trimmed = [&t](const char* f) { return base::trim(t.asString(f), base::kBlanksAndTabs); };
    c.street = trimmed("CO_STREET");
    c.city = trimmed("CO_CITY");
    c.state = trimmed("CO_STATE");
    c.phone = trimmed("CO_PHONE");
    c.impAccount = trimmed("IMP_ACCT");
    c.impVendor = trimmed("IMP_VENDOR");
    return c;
}

// For example 1234.5 becomes '1,234.50'.
std::string AmountFormula(Currency amount) { return TextFormula(base::formatCurrency("#,##0.00", amount)); }

// "city, state", without a lone comma where one of them is blank.
static std::string CityState(const EscrowCompany& c)
{
    // An empty city with the state "CA" gives "CA", not ", CA".
    if (c.city.empty() || c.state.empty())
        return c.city + c.state;
    return c.city + ", " + c.state;
}

Formulas EscrowAnalysisFormulas(const EscrowCompany& c, const EscrowStatementValues& v)
{
    Formulas f;
    f.add("Co_Name", TextFormula(c.name));
    f.add("Co_Street", TextFormula(c.street));
    f.add("Co_CityStZip", TextFormula(CityState(c)));
    f.add("StartAcct", TextFormula(v.account));
    f.add("StartDate", DateFormula(v.yearStart, DateForm::One));
    f.add("EndDate", DateFormula(v.yearEnd, DateForm::One));
    f.add("IMP_ACCT", TextFormula(c.impAccount));
    f.add("IMP_VENDOR", TextFormula(c.impVendor));
    f.add("AsOfDate", DateFormula(v.statementDate, DateForm::One));
    f.add("Co_Phone", TextFormula(c.phone));
    f.add("MoPmtAmt", AmountFormula(v.paymentAndFee));
    // This is the amount to be charged, possibly typed by the user, and not the computed
    // v.analysis.newImpound. The total below adds the same one: 1,000.00 and 150.00 give 1,150.00.
    f.add("MoImpAmt", AmountFormula(v.newImpound));
    f.add("MoPmtPITI", AmountFormula(v.paymentAndFee + v.newImpound));
    f.add("begProjBal", AmountFormula(v.analysis.totals.starting));
    f.add("impound_old", AmountFormula(v.oldImpound));
    f.add("impound_old12", AmountFormula(v.oldImpound * 12));
    f.add("tbal_low", AmountFormula(Currency()));
    f.add("tbal_high", AmountFormula(Currency()));
    f.add("tbal_low_actual", AmountFormula(Currency()));
    f.add("tbal_hist_end", AmountFormula(v.analysis.totals.ending()));
    f.add("tbal_proj_start", AmountFormula(v.analysis.split.carried));
    f.add("tbal_surplus", AmountFormula(v.analysis.split.overage));
    f.add("tbal_cushion", AmountFormula(v.analysis.cushion));
    return f;
}

Formulas EscrowedAccountsFormulas(const std::string& companyName, const std::string& startAcct,
                                  const std::string& endAcct)
{
    Formulas f;
    f.add("Co_Name", TextFormula(companyName));
    f.add("StartAcct", TextFormula(startAcct));
    f.add("EndAcct", TextFormula(endAcct));
    return f;
}

Formulas EscrowedDetailsFormulas(const EscrowCompany& c, const std::string& startAcct, const std::string& endAcct,
                                 Date from, Date to)
{
    Formulas f;
    f.add("Co_Name", TextFormula(c.name));
    f.add("StartAcct", TextFormula(startAcct));
    f.add("EndAcct", TextFormula(endAcct));
    f.add("StartDate", DateFormula(from, DateForm::One));
    f.add("EndDate", DateFormula(to, DateForm::One));
    f.add("IMP_ACCT", TextFormula(c.impAccount));
    f.add("IMP_VENDOR", TextFormula(c.impVendor));
    f.add("Co_Street", TextFormula(c.street));
    f.add("Co_CityStZip", TextFormula(CityState(c)));
    f.add("Co_Phone", TextFormula(ui::fromQ(ui::toQ(c.phone).toUpper())));
    return f;
}

// On 10 March 2025 the day is 10 March 2024, which gives the year 2024. On 31 December 2024, the
// 366th day of a leap year, it is 1 January 2024, so the year is again 2024.
std::pair<Date, Date> EscrowStatementYear(Date today)
{
    const int y = today.addDays(-365).year();
    return {Date::fromYmd(y, 1, 1), Date::fromYmd(y, 12, 31)};
}

} // namespace trust
