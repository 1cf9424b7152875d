/*
 * Moves the filing values between the company table and a FilingCompany, and builds the formulas
 * of the transmittal sheet. The table is treated as a single row: reading and saving both go to
 * the first record, and a save appends one only when the table is empty. Each reader or writer
 * keeps a HeldTable for the whole function, so the table is held from the first move to the post.
 */
#include "tax/Filing.h"

#include "core/DataMod.h"
#include "base/Trim.h"

#include <cstdio>

namespace tax {

namespace {

// Tests for the column first, so a missing column gives the same empty string as a blank one and
// callers can't tell the two apart.
std::string Get(const xbase::Table& t, const char* f) { return t.hasField(f) ? base::trim(t.asString(f)) : std::string(); }

// `set` runs between edit (or append) and post. If it or the post throws, the row is cancelled so
// the table isn't left in edit state, and the error goes on to the caller.
void PostRow(xbase::Table& t, const std::function<void()>& set)
{
    t.first();
    if (t.eof())
        t.append();
    else
        t.edit();
    try {
        set();
        t.post();
    } catch (...) {
        t.cancel();
        throw;
    }
}

} // namespace

FilingCompany ReadFilingCompany(TData& data)
{
    HeldTable held(data, data.tblCompany);
    xbase::Table& t = data.tblCompany;
    t.first();
    FilingCompany c;
    if (t.eof())
        return c;
    c.id = Get(t, "ID");
    c.tcc = Get(t, "TCC");
    c.name = Get(t, "CO_NAME");
    c.street = Get(t, "CO_STREET");
    c.city = Get(t, "CO_CITY");
    c.coState = Get(t, "CO_STATE");
    c.oper = Get(t, "CO_OPER");
    c.phone = Get(t, "CO_PHONE");
    c.email = Get(t, "IRS_EMAIL");
    // Anything but exactly "I" after trimming, a blank or an "i" included, becomes "V".
    // SaveFilingSettings applies the same rule, so the field holds one of two values in both
    // directions.
    c.vendorIndicator = Get(t, "IRS_VIND") == "I" ? "I" : "V";
    c.vendorName = Get(t, "IRS_VNAME");
    c.vendorStreet = Get(t, "IRS_VSTRT");
    c.vendorCity = Get(t, "IRS_VCITY");
    c.vendorState = Get(t, "IRS_VST");
    c.vendorZip = Get(t, "IRS_VZIP");
    c.vendorContact = Get(t, "IRS_VCONT");
    c.vendorPhone = Get(t, "IRS_VPHON");
    c.combinedFederalState = t.hasField("IRS_CFSF") && t.asBoolean("IRS_CFSF");
    return c;
}

void SaveFilingSettings(TData& data, const FilingCompany& c)
{
    HeldTable held(data, data.tblCompany);
    xbase::Table& t = data.tblCompany;
    // One column stands for the whole set of settings. It is tested before PostRow opens the row,
    // so a refusal leaves the table untouched.
    if (!t.hasField("IRS_VIND"))
        throw std::runtime_error("COMPANY.DBF has no filing settings yet: please run the structure update");
    PostRow(t, [&] {
        t.setString("IRS_EMAIL", c.email);
        t.setString("IRS_VIND", c.vendorIndicator == "I" ? "I" : "V");
        t.setString("IRS_VNAME", c.vendorName);
        t.setString("IRS_VSTRT", c.vendorStreet);
        t.setString("IRS_VCITY", c.vendorCity);
        t.setString("IRS_VST", c.vendorState);
        t.setString("IRS_VZIP", c.vendorZip);
        t.setString("IRS_VCONT", c.vendorContact);
        t.setString("IRS_VPHON", c.vendorPhone);
        t.setBoolean("IRS_CFSF", c.combinedFederalState);
    });
}

void SaveTcc(TData& data, const std::string& tcc)
{
    HeldTable held(data, data.tblCompany);
    xbase::Table& t = data.tblCompany;
    PostRow(t, [&] { t.setString("TCC", tcc); });
}

bool PlainFileName(const std::string& name)
{
    // Only a trimmed copy is judged; the caller's string stays as it is. "IRSTAX.001" passes,
    // "sub/IRSTAX.001" does not.
    const std::string t = base::trim(name);
    return !t.empty() && t != "." && t != ".." && t.find_first_of("/\\:") == std::string::npos;
}

reports::Formulas TransmittalFormulas(const std::string& fileName, const std::string& coName, const std::string& tcc,
                                      const std::string& formType, int payees, const std::string& taxYear,
                                      const std::string& filePath)
{
    char count[16];
    // Pads to eight digits: 37 payees give "00000037". Sixteen bytes hold any 32-bit int with its
    // sign and terminator.
    std::snprintf(count, sizeof count, "%08d", payees);
    reports::Formulas f;
    f.add("TransmitterNo", reports::TextFormula(fileName));
    f.add("Co_Name", reports::TextFormula(coName));
    f.add("Co_TCC", reports::TextFormula(tcc));
    f.add("FormType", reports::TextFormula(formType));
    f.add("NoOfPayee", reports::TextFormula(count));
    f.add("TaxYear", reports::TextFormula(taxYear));
    // Keep this entry last: RunElectronicFiling inserts its extra formula just before the final
    // one.
    f.add("cFilePath", reports::TextFormula(filePath));
    return f;
}

} // namespace tax
