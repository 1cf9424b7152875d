#include "records/Encumbrance.h"

#include "xbase/Table.h"

namespace records {

EncumbranceTotals TotalEncumbrances(const std::vector<Lien>& liens)
{
    EncumbranceTotals t;
    for (const Lien& l : liens) {
        t.ENC_TOTAL += l.ORIG_BAL;
        (l.ORIG_PAYOF ? t.ENC_PAYOFF : t.ENC_STAY) += l.ORIG_BAL;
        if (l.SENIOR) {
            t.ENC_SENIOR += l.ORIG_BAL;
            (l.EXPECTED ? t.ENC_EXPECT : t.ENC_REMAIN) += l.ORIG_BAL;
        }
        t.ENC_DEL += l.DEL_AMT;
    }
    t.PO_ENC = !liens.empty();
    return t;
}

base::Currency SeniorLienSum(const std::vector<Lien>& liens, const std::string& selector)
{
    base::Currency sum;
    for (const Lien& l : liens) {
        if (selector == "REM" && l.EXPECTED)
            continue;
        if (selector == "EXP" && !l.EXPECTED)
            continue;
        sum += l.ORIG_BAL;
    }
    return sum;
}

std::vector<Lien> ReadLiens(xbase::Table& t)
{
    std::vector<Lien> liens;
    if (!t.isOpen())
        return liens;
    const xbase::Bookmark here = t.bookmark();
    for (t.first(); !t.eof(); t.next()) {
        Lien l;
        l.ORIG_BAL = t.asCurrency("ORIG_BAL");
        l.DEL_AMT = t.asCurrency("DEL_AMT");
        l.ORIG_PAYOF = t.asBoolean("ORIG_PAYOF");
        l.SENIOR = t.asBoolean("SENIOR");
        l.EXPECTED = t.asBoolean("EXPECTED");
        liens.push_back(l);
    }
    if (here.valid())
        t.gotoBookmark(here);
    else
        t.first();
    return liens;
}

void WriteEncumbranceTotals(const EncumbranceTotals& totals, xbase::Table& loans, xbase::Table& borrowers)
{
    loans.setCurrency("ENC_TOTAL", totals.ENC_TOTAL);
    loans.setCurrency("ENC_PAYOFF", totals.ENC_PAYOFF);
    loans.setCurrency("ENC_STAY", totals.ENC_STAY);
    loans.setCurrency("ENC_SENIOR", totals.ENC_SENIOR);
    loans.setCurrency("ENC_EXPECT", totals.ENC_EXPECT);
    loans.setCurrency("ENC_REMAIN", totals.ENC_REMAIN);
    loans.setCurrency("ENC_DEL", totals.ENC_DEL);
    borrowers.setBoolean("PO_ENC", totals.PO_ENC);
}

} // namespace records
