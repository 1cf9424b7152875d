#include "records/Disclosure851D.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "records/Encumbrance.h"
#include "records/NewAccount.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"
#include "base/Trim.h"

namespace records {

namespace {

constexpr const char* Mark = "XX";

} // namespace

std::string PlainAmountText(base::Currency amount)
{
    std::string s = amount.toString(4);
    if (const auto point = s.find('.'); point != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

bool Write851DValues(TData& d, const MergeValueSetter& set)
{
    xbase::Table& crossP = d.tblCrossP;
    xbase::Table& crossE = d.tblCrossE;
    xbase::Table& company = d.tblCompany;
    xbase::Table& loans = d.tblLoans;
    const auto has = [](const xbase::Table& t) { return t.isOpen() && !t.isEmpty() && !t.eof() && t.recNo() != 0; };
    const auto text = [](const xbase::Table& t, const char* field) { return t.asString(field); };

    set(1, "B");
    set(2, d.CurAccount);
    if (company.isOpen())
        company.first();
    set(6, has(company) ? text(company, "CO_LICENSE") : std::string());

    base::Currency equity;
    int i = 0;
    const std::string key = AccountKey(d.CurAccount);
    for (crossP.first(); !crossP.eof() && i < 5; crossP.next(), ++i) {
        const int p = 35 * i, q = 22 * i;
        // a.
        const char* fields[] = {"PROPERTYNO", "PROP_OWNER", "PROP_TYPE"};
        for (int k = 0; k < 3; ++k)
            set(11 + p + k, text(crossP, fields[k]));
        set(14 + p, text(crossP, "PROP_STRET") + ", " + text(crossP, "PROP_CITY") + ", " + text(crossP, "PROP_ST") +
                        " " + text(crossP, "PROP_ZIP"));
        const char* appraisal[] = {"APP_VALUE", "APPRAISER", "APP_CITY",   "APP_DATE", "APP_EMPLOY",
                                   "APP_PHONE", "APP_RELATE", "APP_STREET", "BKR_VALUE", "HOW_TITLE"};
        for (int k = 0; k < 10; ++k)
            set(15 + p + k, text(crossP, appraisal[k]));
        set(25 + p, crossP.asBoolean("INC_Y_N") ? "PROPERTY GENERATES INCOME" : "");
        const char* income[] = {"INC_GROSS", "INC_NET",  "IMPROVEMEN", "IMP_AGE",   "IMP_SIZE",
                                "IMP_SOURCE", "IMP_TYPE", "ORIG_TOTAL"};
        for (int k = 0; k < 8; ++k)
            set(26 + p + k, text(crossP, income[k]));
        set(34 + p, crossP.asBoolean("OWNER_OCC") ? "OWNER OCCUPIED" : "NON-OWNER OCCUPIED");
        const char* taxes[] = {"PROP_CONTY", "TAXES", "TAX_DEL", "TAX_SOURCE"};
        for (int k = 0; k < 4; ++k)
            set(35 + p + k, text(crossP, taxes[k]));
        const std::string type = base::cp1252::upper(base::trim(text(crossP, "PROP_TYPE")));
        const char* types[] = {"SFROCC", "SFRZRL", "COMMLIP", "LANDZCR", "OTHER"};
        for (int k = 0; k < 5; ++k)
            if (type == types[k])
                set(39 + p + k, Mark);

        // b.
        const std::string crossKey = key + text(crossP, "PROPERTYNO");
        crossE.setRange(crossKey, crossKey);
        crossE.setFilter("SENIOR");
        const std::vector<Lien> liens = ReadLiens(crossE);
        set(44 + p, PlainAmountText(SeniorLienSum(liens, "REM")));
        set(45 + p, PlainAmountText(SeniorLienSum(liens, "EXP")));
        const base::Currency s = SeniorLienSum(liens, "ALL");
        set(591 + q, PlainAmountText(s));
        set(592 + q, PlainAmountText(crossP.asCurrency("PROP_LOAN") + s));

        // c.
        base::Currency v = crossP.asCurrency("APP_VALUE");
        if (v.isZero())
            v = crossP.asCurrency("BKR_VALUE");
        if (v.isZero()) {
            ui::prompt().warning(MsgZeroPropertyValue);
            return false;
        }
        // d.
        set(593 + q, PlainAmountText(v));
        set(594 + q, PlainAmountText(v - s));
        set(595 + q, PlainAmountText(v - s));
        set(596 + q, PlainAmountText((crossP.asCurrency("PROP_LOAN") + s) * 100 / v));
        equity += v - s;
        const std::string source = base::cp1252::upper(base::trim(text(crossP, "IMP_SOURCE")));
        const char* sources[] = {"K", "B", "O"};
        for (int k = 0; k < 3; ++k)
            if (source == sources[k])
                set(599 + q + k, Mark);

        // e.
        int remaining = 0, expected = 0, slot = 0;
        for (crossE.first(); !crossE.eof(); crossE.next()) {
            ++(crossE.asBoolean("EXPECTED") ? expected : remaining);
            const std::int64_t number = crossE.asInteger("ENCUM_NUM");
            slot = number < 1 ? 0 : static_cast<int>(number - 1);
            if (slot >= 4)
                continue;
            const int t = 20 * slot + 80 * i;
            set(191 + t, text(crossE, "BENEFCIARY"));
            set(192 + t, text(crossE, "DEL_AMT"));
            set(193 + t, text(crossE, "DEL_MO"));
            set(194 + t, crossE.asBoolean("EXPECTED") ? "THIS IS AN EXPECTED/ANTICIPATED ENCUMBRANCE"
                                                      : "THIS IS A REMAINING ENCUMBRANCE");
            const char* lien[] = {"ORIG_AMT",   "ORIG_BAL", "ORIG_BALON", "ORIG_BAMT", "ORIG_CURR",
                                  "ORIG_MATUR", "ORIG_PMT", "ORIG_RATE",  "ORIG_TERM", "ORIG_TYPE"};
            for (int k = 0; k < 10; ++k)
                set(195 + t + k, text(crossE, lien[k]));
            set(205 + t, crossE.asBoolean("SENIOR") ? "THIS IS SENIOR ENCUMBRANCE" : "");
            if (text(crossE, "ORIG_BALON").empty())
                set(208 + t, Mark);
            else
                set(crossE.asCurrency("ORIG_BAMT").isZero() ? 207 + t : 206 + t, Mark);
        }
        // f.
        set(slot > 0 ? 602 + q : 603 + q, Mark);
        set(crossP.asInteger("PO_NUMD") < 1 ? 605 + q : 604 + q, Mark);
        set(606 + q, text(crossP, "PO_NUMD"));
        set(crossP.asCurrency("PO_NEED") > base::Currency() ? 607 + q : 608 + q, Mark);
        set(crossP.asBoolean("DEL_CUR") ? 609 + q : 610 + q, Mark);
        set(611 + q, text(crossP, "PO_SOURCE"));
        set(remaining > 2 || expected > 2 ? 701 + 2 * i : 702 + 2 * i, Mark);
    }
    set(4, PlainAmountText(equity));
    set(5, has(loans) ? text(loans, "LOANAMT") : std::string());
    return true;
}

} // namespace records
