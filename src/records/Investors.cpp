#include "records/Investors.h"

#include "base/Text1252.h"
#include "core/MainCommands.h"
#include "core/RecordCopy.h"
#include "records/NewAccount.h"
#include "xbase/Table.h"
#include "base/Trim.h"

namespace records {

std::string InvestorKey(const std::string& number)
{
    std::string key = number.substr(0, 8);
    key.resize(8, ' ');
    return key;
}

std::optional<std::array<std::string, 4>> PayToSame(const xbase::Table& investors, const std::string& firstLine)
{
    if (base::cp1252::upper(base::trim(firstLine)) != "SAME")
        return std::nullopt;
    return std::array<std::string, 4>{
        investors.asString("INV_NAME"), investors.asString("INV_CO"), investors.asString("INV_STREET"),
        investors.asString("INV_CITY") + " " + investors.asString("INV_STATE") + " " + investors.asString("INV_ZIP")};
}

Formulas EnvelopeFormulas(const std::string& investor, const xbase::Table& company, bool includeReturnAddress)
{
    auto up = [&](const char* f) { return base::cp1252::upper(company.asString(f)); };
    return {{"Account", "fLine1", "fLine2", "fLine3", "lInclRetAddr"},
            {core::QuotedFormulaText(investor), core::QuotedFormulaText(up("CO_NAME")),
             core::QuotedFormulaText(up("CO_STREET")),
             core::QuotedFormulaText(up("CO_CITY") + " " + up("CO_STATE")), includeReturnAddress ? "True" : "False"}};
}

std::optional<CopyRefusal> CheckInvestorCopy(xbase::Table& investors, const std::string& source,
                                             const std::string& target)
{
    if (base::trim(source).empty())
        return CopyRefusal{"Please enter the Investor# to copy!", true};
    if (base::trim(target).empty())
        return CopyRefusal{"Please enter the new Investor#!", false};
    investors.setIndexTag("inv_num");
    if (!investors.findKey(InvestorKey(source)))
        return CopyRefusal{"Investor# " + source + " does not exists in the system!", true};
    if (investors.findKey(InvestorKey(target)))
        return CopyRefusal{"Investor# " + target + " already exists in the system!", false};
    return std::nullopt;
}

void CopyInvestorRow(xbase::Table& investors, xbase::Table& t, const std::string& source, const std::string& target)
{
    investors.setIndexTag("inv_num");
    if (!investors.findKey(InvestorKey(source)))
        throw std::runtime_error("Investor# " + source + " does not exists in the system!");
    t.append();
    try {
        core::CopyRecordFields(investors, t, false);
        t.setString("INV_NUM", target);
        t.post();
    } catch (...) {
        // Nothing half-made stays behind.
        if (t.state() != xbase::State::Browse)
            t.cancel();
        throw;
    }
}

} // namespace records
