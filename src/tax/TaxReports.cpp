/*
 * Turns the payees of the investor walk into rows of a work table and runs the 1099 listing or
 * form over it. Run1099Report creates the table, has Fill1099Table write one row per reported
 * payee, closes it and sends its file name with the formulas to the report. The TIN helpers share
 * ListedTin, so the shown number, the masked number and the TIN_OK flag agree on whether a number
 * is missing.
 */
#include "tax/TaxReports.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "base/Text1252.h"
#include "tax/IrsFile.h"
#include "base/Trim.h"

namespace tax {

// Each entry gives name, type, width and, for numbers, decimals. Fill1099Table sets the fields by
// these names, and the width of PROBLEM is the limit that ProblemsText cuts to.
const char* const k1099TableFields = "INV_NUM   ,Char,8;"
                                     "INV_NAME  ,Char,80;"
                                     "INV_CO    ,Char,50;"
                                     "STREET    ,Char,50;"
                                     "CITY      ,Char,30;"
                                     "STATE     ,Char,2;"
                                     "ZIP       ,Char,10;"
                                     "TIN       ,Char,15;"
                                     "TIN4      ,Char,11;"
                                     "TIN_OK    ,Logical;"
                                     "INCOME    ,Numeric,14,2;"
                                     "FOREIGN   ,Logical;"
                                     "COUNTRY   ,Char,20;"
                                     "PROBLEM   ,Char,250;"
                                     "NAME_LF   ,Char,80;";

namespace {

// An empty result means missing to all callers. The foreign flag matters only for a U.S. number.
std::string ListedTin(const std::string& stored, bool foreign, bool usTin)
{
    return usTin ? FiledTin(stored, foreign) : TinDigits(stored);
}

} // namespace

std::string MaskedTin(const std::string& stored, bool foreign, bool usTin)
{
    const std::string d = ListedTin(stored, foreign, usTin);
    // Needs ListedTin to give either nothing or nine digits: substr(5) then leaves the last four,
    // and it would throw on a text shorter than five.
    return d.empty() ? "MISSING" : "***-**-" + d.substr(5);
}

std::string ShownTin(const std::string& stored, bool showTin, bool foreign, bool usTin)
{
    if (ListedTin(stored, foreign, usTin).empty())
        return "MISSING";
    // The full number keeps its stored punctuation; only the test for a missing one works on the
    // digits.
    return showTin ? stored : MaskedTin(stored, foreign, usTin);
}

std::string ProblemsText(const std::vector<PayeeProblem>& problems)
{
    std::string s;
    for (const PayeeProblem& p : problems)
        s += (s.empty() ? "" : "; ") + p.fieldText();
    // Fits the PROBLEM field: a text of 260 characters becomes 247 plus three dots, which is 250,
    // while one of exactly 250 stays whole.
    return s.size() > 250 ? s.substr(0, 247) + "..." : s;
}

std::string LastNameFirst(const std::string& name, const std::string& refName, const std::string& company)
{
    const std::string n = base::trim(name), ref = base::trim(refName);
    const std::size_t cut = n.find_last_of(' ');
    // A company, a missing reference name or a single-word name leaves nothing to turn round.
    if (!base::trim(company).empty() || ref.empty() || cut == std::string::npos)
        return n;
    const std::string last = n.substr(cut + 1);
    // Case is ignored but the name's own spelling is kept: "John Smith" with reference "SMITH"
    // gives "Smith, John". A reference name of two words never equals the one word after the last
    // blank, so that name stays as stored.
    if (base::cp1252::upper(last) != base::cp1252::upper(ref))
        return n;
    return last + ", " + base::trim(n.substr(0, cut));
}

void Fill1099Table(TData& data, const Inv1099Options& o, xbase::Table& t, bool showTin, bool usTin)
{
    Walk1099Payees(data, o, [&](const Inv1099Payee& p) {
        if (!p.reported)
            return;
        // The foreign flag and the problems are taken from the payee as the file gets it, not from
        // the walk's raw record.
        const Payee filed = FilePayee(p);
        const bool foreign = filed.foreign();
        t.append();
        try {
            t.setString("INV_NUM", p.invNum);
            t.setString("INV_NAME", p.name);
            t.setString("INV_CO", p.company);
            t.setString("STREET", p.street);
            t.setString("CITY", p.city);
            t.setString("STATE", p.state);
            t.setString("ZIP", p.zip);
            t.setString("TIN", ShownTin(p.ssn, showTin, foreign, usTin));
            t.setString("TIN4", MaskedTin(p.ssn, foreign, usTin));
            t.setBoolean("TIN_OK", !ListedTin(p.ssn, foreign, usTin).empty());
            // The amount the file writes: rounded to the cent.
            t.setCurrency("INCOME", p.income.roundedAway(2));
            t.setBoolean("FOREIGN", foreign);
            t.setString("COUNTRY", CountryName(CountryOf(p.state, p.zip)));
            t.setString("PROBLEM", usTin ? ProblemsText(CheckPayee(filed)) : std::string());
            t.setString("NAME_LF", LastNameFirst(p.name, p.refName, p.company));
            t.post();
        } catch (...) {
            // Drops the half-filled row, then passes the error on so that the caller does not
            // print an incomplete table.
            t.cancel();
            throw;
        }
    });
}

reports::Formulas Inv1099Formulas(TData& data, const Inv1099Options& o, bool showTin)
{
    std::string name, id, street, city, state, phone;
    {
        // The inner block ends the hold on the company table before the formulas are built.
        HeldTable held(data, data.tblCompany);
        xbase::Table& c = data.tblCompany;
        c.first();
        auto get = [&c](const char* f) {
            // Without a company row every text is empty and the report still runs.
            std::string s = c.eof() ? std::string() : c.asString(f);
            while (!s.empty() && s.back() == ' ')
                s.pop_back();
            return s;
        };
        name = get("CO_NAME");
        id = get("ID");
        street = get("CO_STREET");
        city = get("CO_CITY");
        state = get("CO_STATE");
        phone = get("CO_PHONE");
    }
    reports::Formulas f;
    f.add("StartAcct", reports::TextFormula(o.startInv));
    f.add("EndAcct", reports::TextFormula(o.endInv));
    f.add("CompanyName", reports::TextFormula(name));
    f.add("CompanyID", reports::TextFormula(id));
    f.add("CompanyStreet", reports::TextFormula(street));
    f.add("CompanyCityStZip", reports::TextFormula(city + ", " + state));
    f.add("CompanyPhone", reports::TextFormula(phone));
    // The year has been checked to be four digits, so it is safe as a bare number.
    f.add("dYear", ValidTaxYear(o.taxYear) ? o.taxYear : std::string("0"));
    f.add("lGross", reports::LogicalFormula(o.gross));
    f.add("lShowTin", reports::LogicalFormula(showTin));
    return f;
}

void Run1099Report(TData& data, const Inv1099Options& o, bool form)
{
    // The same flag goes to the table and to the lShowTin formula, so the two cannot disagree.
    const bool showTin = data.UserLevel >= 4;
    reports::UserTempTable temp(data, k1099TableFields);
    Fill1099Table(data, o, temp.table(), showTin);
    // Closed before the report is pointed at the file by name; temp itself stays in scope until
    // the report call returns.
    temp.close();
    core::ReportRequest r =
        reports::Request(form ? "Investor 1099 Form" : "Investor 1099 Report",
                         reports::ReportFile(form ? "1099F.Rpt" : "1099R.Rpt"), TfrmMain::DataPath(), "", "",
                         Inv1099Formulas(data, o, showTin));
    r.tableNames = {temp.fileName()};
    reports::RunReport(r);
}

} // namespace tax
