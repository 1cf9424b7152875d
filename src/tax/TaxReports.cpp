#include "tax/TaxReports.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "tax/IrsFile.h"

namespace tax {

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
                                     "INCOME    ,Numeric,14,2;";

std::string MaskedTin(const std::string& stored)
{
    const std::string d = TinDigits(stored);
    return d.empty() ? "MISSING" : "***-**-" + d.substr(5);
}

std::string ShownTin(const std::string& stored, bool showTin)
{
    if (!ValidTin(stored))
        return "MISSING";
    return showTin ? stored : MaskedTin(stored);
}

void Fill1099Table(TData& data, const Inv1099Options& o, xbase::Table& t, bool showTin)
{
    Walk1099Payees(data, o, [&](const Inv1099Payee& p) {
        if (!p.reported)
            return;
        t.append();
        try {
            t.setString("INV_NUM", p.invNum);
            t.setString("INV_NAME", p.name);
            t.setString("INV_CO", p.company);
            t.setString("STREET", p.street);
            t.setString("CITY", p.city);
            t.setString("STATE", p.state);
            t.setString("ZIP", p.zip);
            t.setString("TIN", ShownTin(p.ssn, showTin));
            t.setString("TIN4", MaskedTin(p.ssn));
            t.setBoolean("TIN_OK", ValidTin(p.ssn));
            // The amount the file writes: rounded to the cent.
            t.setCurrency("INCOME", p.income.roundedAway(2));
            t.post();
        } catch (...) {
            t.cancel();
            throw;
        }
    });
}

reports::Formulas Inv1099Formulas(TData& data, const Inv1099Options& o, bool showTin)
{
    std::string name, id, street, city, state, phone;
    {
        HeldTable held(data, data.tblCompany);
        xbase::Table& c = data.tblCompany;
        c.first();
        auto get = [&c](const char* f) {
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
    const bool showTin = data.UserLevel >= 4;
    reports::UserTempTable temp(data, k1099TableFields);
    Fill1099Table(data, o, temp.table(), showTin);
    temp.close();
    core::ReportRequest r =
        reports::Request(form ? "Investor 1099 Form" : "Investor 1099 Report",
                         reports::ReportFile(form ? "1099F.Rpt" : "1099R.Rpt"), TfrmMain::DataPath(), "", "",
                         Inv1099Formulas(data, o, showTin));
    r.tableNames = {temp.fileName()};
    reports::RunReport(r);
}

} // namespace tax
