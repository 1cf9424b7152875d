/*
 * Prints the 1098 and vendor 1099-NEC forms and reports from a temporary table built for each run.
 * A walk over the payees adds one row per reported payee, and the company values and options
 * travel separately as report formulas. RunFormReport fixes the order for both forms: fill the
 * table, close it, then run the report on its file. The identification and problem columns are
 * derived from the payee as it would be filed, so the paper shows what the electronic file would
 * make of it.
 */
#include "tax/FormReports.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/ReportRunner.h"
#include "tax/Filing.h"
#include "tax/IrsFile.h"
#include "tax/TaxReports.h"
#include "tax/WalkScope.h"
#include "base/Trim.h"

namespace tax {

// Each entry gives name, type, width and, for numbers, decimals, and ends with a semicolon; names
// are padded to ten characters. Fill1098Table and PutFiling set these columns by name, so renaming
// one here means changing it there too.
const char* const k1098TableFields = "ACCOUNT   ,Char,10;"
                                     "NAME1     ,Char,80;"
                                     "NAME2     ,Char,80;"
                                     "STREET    ,Char,100;"
                                     "CITY      ,Char,50;"
                                     "STATE     ,Char,2;"
                                     "ZIP       ,Char,10;"
                                     "TIN       ,Char,15;"
                                     "TIN4      ,Char,11;"
                                     "TIN_OK    ,Logical;"
                                     "INTEREST  ,Numeric,14,2;"
                                     "POINTS    ,Numeric,14,2;"
                                     "PRINCIPAL ,Numeric,14,2;"
                                     "ORIG_DATE ,Date,8;"
                                     "SAME_ADDR ,Logical;"
                                     "PROP_ADDR ,Char,120;"
                                     "PROPS     ,Numeric,4,0;"
                                     "FOREIGN   ,Logical;"
                                     "COUNTRY   ,Char,20;"
                                     "PROBLEM   ,Char,250;";

// From TIN to TIN_OK and from FOREIGN to PROBLEM the names must agree with the 1098 layout,
// because PutFiling fills both tables.
const char* const kVendorTableFields = "VEND_NUM  ,Char,8;"
                                       "NAME      ,Char,40;"
                                       "STREET    ,Char,50;"
                                       "CITY      ,Char,50;"
                                       "STATE     ,Char,2;"
                                       "ZIP       ,Char,10;"
                                       "TIN       ,Char,15;"
                                       "TIN4      ,Char,11;"
                                       "TIN_OK    ,Logical;"
                                       "AMOUNT    ,Numeric,14,2;"
                                       "FOREIGN   ,Logical;"
                                       "COUNTRY   ,Char,20;"
                                       "PROBLEM   ,Char,250;";

namespace {

// Appends one row filled by `set`; a failure cancels it.
template <class Set>
void AddRow(xbase::Table& t, const Set& set)
{
    t.append();
    try {
        set();
        t.post();
    } catch (...) {
        // Drops the half-filled row before the error goes on, which ends the walk and keeps the
        // report from running.
        t.cancel();
        throw;
    }
}

// The TIN columns and what the file makes of the payee: foreign, its country, its problems.
void PutFiling(xbase::Table& t, const Payee& filed, bool showTin)
{
    // Worked out once and passed to the three TIN calls below, so the shown, masked and filed
    // forms of the number are all judged by the same rule.
    const bool foreign = filed.foreign();
    // Only this column depends on showTin. TIN4 is masked for every user, and TIN_OK tells whether
    // FiledTin yields any number at all, so a report can flag a bad TIN without revealing it.
    t.setString("TIN", ShownTin(filed.tin, showTin, foreign));
    t.setString("TIN4", MaskedTin(filed.tin, foreign));
    t.setBoolean("TIN_OK", !FiledTin(filed.tin, foreign).empty());
    t.setBoolean("FOREIGN", foreign);
    t.setString("COUNTRY", CountryName(CountryOf(filed.state, filed.zip)));
    // Uses the same CheckPayee as the first pass of the electronic filing, so problems that would
    // stop the file can be seen on the report beforehand.
    t.setString("PROBLEM", ProblemsText(CheckPayee(filed)));
}

void RunFormReport(TData& data, const char* fields, const std::string& title, const std::string& file,
                   const reports::Formulas& formulas, const std::function<void(xbase::Table&)>& fill)
{
    // Lives until the function returns, so the temporary table object outlasts the report that
    // reads its file.
    reports::UserTempTable temp(data, fields);
    fill(temp.table());
    // Closed once the rows are in and before the report opens the same file by name.
    temp.close();
    core::ReportRequest r = reports::Request(title, file, TfrmMain::DataPath(), "", "", formulas);
    // Points the report at this run's temporary file instead of a table in the data folder.
    r.tableNames = {temp.fileName()};
    reports::RunReport(r);
}

} // namespace

void Fill1098Table(TData& data, const Borr1098Options& o, xbase::Table& t, bool showTin)
{
    // The walk also delivers payees that are not reported; they are skipped here and get no row.
    Walk1098Payees(data, o, [&](const Borr1098Payee& p) {
        if (!p.reported)
            return;
        AddRow(t, [&] {
            t.setString("ACCOUNT", p.account);
            t.setString("NAME1", p.name1());
            t.setString("NAME2", p.name2());
            t.setString("STREET", p.mailingAddress());
            t.setString("CITY", p.city);
            t.setString("STATE", p.state);
            t.setString("ZIP", p.zip);
            // Takes the payee converted for filing, while the name and address columns around it
            // come from the walked payee itself.
            PutFiling(t, File1098Payee(p), showTin);
            // Amounts are rounded to the two decimals that the numeric columns hold.
            t.setCurrency("INTEREST", p.interest.roundedAway(2));
            t.setCurrency("POINTS", p.points().roundedAway(2));
            t.setCurrency("PRINCIPAL", p.principal.roundedAway(2));
            t.setDate("ORIG_DATE", p.funded);
            t.setBoolean("SAME_ADDR", p.propertyIsMailing());
            // Left blank when the property is the mailing address; SAME_ADDR carries that fact, so
            // the report need not compare addresses.
            t.setString("PROP_ADDR", p.propertyIsMailing() ? std::string() : p.propertyAddress());
            t.setInteger("PROPS", p.properties());
        });
    });
}

void FillVendorTable(TData& data, const Vend1099Options& o, xbase::Table& t, bool showTin)
{
    // Works like Fill1098Table, with a single total per vendor in place of the separate 1098
    // amounts.
    WalkVendorPayees(data, o, [&](const Vend1099Payee& p) {
        if (!p.reported)
            return;
        AddRow(t, [&] {
            t.setString("VEND_NUM", p.vendNum);
            t.setString("NAME", p.name);
            t.setString("STREET", p.street);
            t.setString("CITY", p.city);
            t.setString("STATE", p.state);
            t.setString("ZIP", p.zip);
            PutFiling(t, FileVendorPayee(p), showTin);
            t.setCurrency("AMOUNT", p.total.roundedAway(2));
        });
    });
}

reports::Formulas Borr1098Formulas(TData& data, const Borr1098Options& o, bool inclBorrColl, bool inclPoints,
                                   bool showTin)
{
    // Reads the company table anew for each report, so changes made since the last one are
    // included.
    const FilingCompany c = ReadFilingCompany(data);
    reports::Formulas f;
    f.add("StartAcct", reports::TextFormula(o.startAcct));
    f.add("EndAcct", reports::TextFormula(o.endAcct));
    f.add("CompanyName", reports::TextFormula(c.name));
    f.add("CompanyID", reports::TextFormula(c.id));
    f.add("CompanyStreet", reports::TextFormula(c.street));
    f.add("CompanyCityStZip", reports::TextFormula(c.city + ", " + c.coState));
    f.add("CompanyPhone", reports::TextFormula(c.phone));
    // The year has been checked to be four digits, so it is safe as a bare number.
    f.add("dYear", ValidTaxYear(o.taxYear) ? o.taxYear : std::string("0"));
    f.add("InclLateFees", reports::LogicalFormula(o.inclLate));
    f.add("InclBCollFee", reports::LogicalFormula(inclBorrColl));
    f.add("lBoxes", reports::LogicalFormula(false));
    f.add("InclPoints", reports::LogicalFormula(inclPoints));
    f.add("lShowTin", reports::LogicalFormula(showTin));
    return f;
}

reports::Formulas Vendor1099Formulas(TData& data, const Vend1099Options& o, bool showTin)
{
    const FilingCompany c = ReadFilingCompany(data);
    // Guards two formulas. A year that fails the check gives dYear 0 and an empty threshold text,
    // and std::stoi, which throws on text without a leading number, is never reached.
    const bool year = ValidTaxYear(o.taxYear);
    reports::Formulas f;
    f.add("dYear", year ? o.taxYear : std::string("0"));
    f.add("StartAcct", reports::TextFormula(o.startVend));
    f.add("EndAcct", reports::TextFormula(o.endVend));
    // Name and tax ID come from the values kept in TData, whereas the street, city and phone below
    // come from the company row just read.
    f.add("Co_Name", reports::TextFormula(base::trim(data.CompanyName)));
    f.add("Co_ID", reports::TextFormula(base::trim(data.CompanyTaxId)));
    f.add("Co_Street", reports::TextFormula(c.street));
    f.add("Co_CityStZip", reports::TextFormula(c.city + ", " + c.coState));
    f.add("Co_Phone", reports::TextFormula(c.phone));
    f.add("cThreshold", reports::TextFormula(year ? ThresholdText(std::stoi(o.taxYear)) : std::string()));
    f.add("lShowTin", reports::LogicalFormula(showTin));
    return f;
}

void Run1098Report(TData& data, const Borr1098Options& o, bool form, bool inclBorrColl, bool inclPoints)
{
    // Level 4 is also what RunElectronicFiling demands. Lower levels still get the report; the
    // flag goes both to the lShowTin formula and to the rows, so the two agree.
    const bool showTin = data.UserLevel >= 4;
    // The formulas are an argument, so the company table has been read and let go before
    // RunFormReport creates the temporary table. The lambda captures by reference, which works
    // because it runs inside this call.
    RunFormReport(data, k1098TableFields, form ? "Borrower 1098 Form" : "Borrower 1098 Report",
                  reports::ReportFile(form ? "1098F.Rpt" : "1098R.Rpt"),
                  Borr1098Formulas(data, o, inclBorrColl, inclPoints, showTin),
                  [&](xbase::Table& t) { Fill1098Table(data, o, t, showTin); });
}

void RunVendorReport(TData& data, const Vend1099Options& o, bool form)
{
    const bool showTin = data.UserLevel >= 4;
    // Both candidates share this ending: for the form they are "QV_Es99F.Rpt" and "QY_Es99F.Rpt",
    // and ChooseReportFile settles which one is used.
    const std::string base = form ? "Es99F.Rpt" : "Es99R.Rpt";
    RunFormReport(data, kVendorTableFields, form ? "Vendor 1099-NEC Form" : "Vendor 1099-NEC Report",
                  core::ChooseReportFile("QV_" + base, "QY_" + base), Vendor1099Formulas(data, o, showTin),
                  [&](xbase::Table& t) { FillVendorTable(data, o, t, showTin); });
}

} // namespace tax
