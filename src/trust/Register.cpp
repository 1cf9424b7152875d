#include "trust/Register.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/WorkTables.h"
#include "trust/BankAccounts.h"
#include "ui/DataSource.h"
#include "ui/Prompt.h"
#include "xbase/Query.h"
#include "xbase/Table.h"
#include "base/Trim.h"
#include "core/Installation.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

namespace trust {

namespace {

int FieldWidth(const xbase::Table& t, const char* field)
{
    const int i = t.fieldIndex(field);
    return i < 0 ? 0 : t.fields()[static_cast<std::size_t>(i)].width;
}

std::string Padded(std::string s, int width)
{
    s.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return s;
}

// A text as one quoted literal of a filter expression: the quote inside doubled.
std::string TextLiteral(const std::string& text)
{
    std::string r = "'";
    for (char c : text) {
        r += c;
        if (c == '\'')
            r += '\'';
    }
    return r + "'";
}

// A date the dialog hands over ("mm/dd/yyyy"); a text without a digit is no date at all
// (an empty picker). False when it is not a valid date.
bool ReadDate(const std::string& text, std::optional<base::Date>& date)
{
    date.reset();
    if (std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    try {
        const base::Date d = base::Date::fromMdy(base::trim(text, base::kBlanksAndTabs));
        if (!d.isBlank())
            date = d;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A check number as typed: digits only, no wider than the field. False when it is not one.
bool ReadCheck(const std::string& text, std::optional<long long>& number)
{
    number.reset();
    const std::string t = base::trim(text, base::kBlanksAndTabs);
    if (t.empty())
        return true;
    if (t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos)
        return false;
    number = std::stoll(t);
    return true;
}

std::string Dtos(base::Date d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
    return buf;
}

} // namespace

std::optional<TrustAccountRow> CurrentTrustAccountRow(TData& data)
{
    if (!ToCurrentTrustAccount(data))
        return std::nullopt;
    const xbase::Table& b = data.tblBankTrust;
    return TrustAccountRow{b.asString("TRUST_NAME"), b.asString("POOL_NUM"), b.asString("ACCT_DEF")};
}

std::string AccountViewKey(const xbase::Table& trust1, const TrustAccountRow& account)
{
    return Padded(account.pool, FieldWidth(trust1, "POOL_NUM")) +
           Padded(base::cp1252::upper(account.name), FieldWidth(trust1, "TRUST_NAME"));
}

void ShowAccount(xbase::Table& trust1, const TrustAccountRow& account)
{
    trust1.setIndexTag("POOL_NUM");
    const std::string key = AccountViewKey(trust1, account);
    trust1.setRange(key, key);
}

void ReleaseAccountView(TData& data)
{
    try {
        xbase::Table& t = data.tblTrust1;
        if (t.isOpen()) {
            ui::DataSource::settleEdit(t);
            t.setFilter("");
            t.cancelRange();
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    for (xbase::Table* t : {&data.tblTrust1, &data.tblBankTrust}) {
        try {
            data.ReleaseTable(*t);
        } catch (const std::exception&) {
        }
    }
}

RegisterFilter DefaultRegisterFilter(base::Date today)
{
    return {base::Date::fromYmd(today.year(), 1, 1).toMdy(), today.toMdy(), "0", kLastCheckNumber, "", "ZZZ"};
}

std::optional<std::string> RegisterFilterExpression(const RegisterFilter& v, std::string* error)
{
    auto fail = [error](const std::string& why) -> std::optional<std::string> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    std::optional<base::Date> from, to;
    if (!ReadDate(v.fromDate, from))
        return fail("The from date " + base::trim(v.fromDate, base::kBlanksAndTabs) + " is not a valid date.");
    if (!ReadDate(v.toDate, to))
        return fail("The to date " + base::trim(v.toDate, base::kBlanksAndTabs) + " is not a valid date.");
    std::optional<long long> lowCheck, highCheck;
    if (!ReadCheck(v.fromCheck, lowCheck))
        return fail("The from check # " + base::trim(v.fromCheck, base::kBlanksAndTabs) + " is not a check number.");
    if (!ReadCheck(v.toCheck, highCheck))
        return fail("The to check # " + base::trim(v.toCheck, base::kBlanksAndTabs) + " is not a check number.");
    const std::string lowAccount = base::trim(v.fromAccount, base::kBlanksAndTabs);
    std::string highAccount = base::trim(v.toAccount, base::kBlanksAndTabs);
    // A from-account alone shows that one account.
    if (highAccount.empty())
        highAccount = lowAccount;

    std::vector<std::string> parts;
    if (from)
        parts.push_back("DTOS(REC_DATE) >= '" + Dtos(*from) + "'");
    if (to)
        parts.push_back("DTOS(REC_DATE) <= '" + Dtos(*to) + "'");
    if (lowCheck)
        parts.push_back("CHK_NUM >= " + std::to_string(*lowCheck));
    if (highCheck)
        parts.push_back("CHK_NUM <= " + std::to_string(*highCheck));
    if (!lowAccount.empty())
        parts.push_back("ACCOUNT >= " + TextLiteral(lowAccount));
    if (!highAccount.empty())
        parts.push_back("ACCOUNT <= " + TextLiteral(highAccount));
    std::string expression;
    for (const std::string& p : parts)
        expression += (expression.empty() ? "" : " AND ") + p;
    if (error)
        error->clear();
    return expression;
}

void StartEntry(xbase::Table& trust1, const TrustAccountRow& account, base::Date today)
{
    trust1.setString("POOL_NUM", account.pool);
    trust1.setString("TRUST_NAME", account.name);
    trust1.setDate("REC_DATE", today);
}

bool BlankEntry(const xbase::Table& t)
{
    for (const char* f : {"CHK_AMOUNT", "DEP_AMOUNT", "CHK_NUM"})
        if (!t.asCurrency(f).isZero())
            return false;
    for (const char* f : {"ACCOUNT", "INV_NUM", "INV_REF", "CODE", "CLEARED", "DESC", "GL_ACCT2", "NOTE_CTR", "PAID_TO",
                          "VENDOR_NUM", "ADDRESS", "ADDRESS2", "CITY_ST"})
        if (!t.asString(f).empty())
            return false;
    return !t.asBoolean("TO_PRINT");
}

std::string CityLine(const std::string& city, const std::string& state, const std::string& zip)
{
    return city + ", " + state + " " + zip;
}

Payee VendorPayee(const xbase::Table& v)
{
    return {v.asString("VEND_NAME"), v.asString("VEND_STR"), v.asString("VEND_ADDR2"),
            CityLine(v.asString("VEND_CTY"), v.asString("VEND_ST"), v.asString("VEND_ZIP"))};
}

Payee BorrowerPayee(const xbase::Table& b)
{
    return {b.asString("F_NAME") + " " + b.asString("M_NAME") + " " + b.asString("L_NAME"), b.asString("PRES_STRET"),
            b.asString("PRES_ADD2"), CityLine(b.asString("PRES_CITY"), b.asString("PRES_ST"), b.asString("PRES_ZIP"))};
}

Payee InvestorPayee(const xbase::Table& i)
{
    return {i.asString("PAY_TO_1"), i.asString("PAY_TO_2"), i.asString("PAY_TO_3"), i.asString("PAY_TO_4")};
}

void WritePayee(xbase::Table& t, const Payee& p)
{
    t.setString("PAID_TO", p.name);
    t.setString("ADDRESS", p.address);
    t.setString("ADDRESS2", p.address2);
    t.setString("CITY_ST", p.cityLine);
}

void StampDepositDate(xbase::Table& t)
{
    t.setDate("DEP_DATE", t.asDate("REC_DATE"));
}

bool IncompleteTransfer(const xbase::Table& t)
{
    if (t.asString("CODE") != "TR")
        return false;
    return t.asString("ACCOUNT").empty() || t.asString("INV_NUM").empty() || t.asCurrency("CHK_AMOUNT").isZero() ||
           t.asCurrency("DEP_AMOUNT").isZero();
}

std::string NewTrustNoteKey(TData& data, xbase::Table& notes, const std::string& account)
{
    const std::string fromNotes = core::NextTrustNoteNumber(notes, account);
    long next = std::stol(fromNotes);
    // Entries whose note was opened but left empty hold their number without a note row.
    xbase::Query q(data.AdsConnection);
    q.setSql("SELECT NOTE_CTR FROM TRUST1 WHERE ACCOUNT = :account AND NOTE_CTR LIKE 'TR%'");
    q.setParam("account", base::trim(account, base::kBlanksAndTabs));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const std::string code = q.asString("NOTE_CTR");
        std::string digits = base::trim(code.substr(std::min<std::size_t>(2, code.size())), base::kBlanksAndTabs);
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        next = std::max(next, std::stol(digits) + 1);
    }
    if (next > 999999)
        throw std::runtime_error("TRUST1.DBF: account " + base::trim(account, base::kBlanksAndTabs) +
                                 " has used every trust note number up to TR999999");
    char text[16];
    std::snprintf(text, sizeof text, "TR%06ld", next);
    return text;
}

bool PostImpoundDeposit(TData& data, const ImpoundPayment& p)
{
    if (p.amount.isZero())
        return false;
    std::string impoundAccount, impoundVendor;
    {
        HeldTable company(data, data.tblCompany);
        data.tblCompany.first();
        impoundAccount = data.tblCompany.asString("IMP_ACCT");
        impoundVendor = data.tblCompany.asString("IMP_VENDOR");
    }
    if (base::trim(p.vendor, base::kBlanksAndTabs).empty() || base::trim(p.vendor, base::kBlanksAndTabs) != impoundVendor)
        return false;

    HeldTable vendors(data, data.tblVendors);
    HeldTable banks(data, data.tblBankTrust);
    HeldTable register1(data, data.tblTrust1);
    // The pool code of the impound account, as every entry of its view carries it.
    std::string pool;
    {
        xbase::Table& b = data.tblBankTrust;
        const std::string saved = data.TrustAccount;
        data.TrustAccount = impoundAccount;
        if (ToCurrentTrustAccount(data))
            pool = b.asString("POOL_NUM");
        data.TrustAccount = saved;
    }
    Payee payee;
    {
        xbase::Table& v = data.tblVendors;
        v.setIndexTag("VEND_NUM");
        if (v.findKey(Padded(base::cp1252::upper(impoundVendor), FieldWidth(v, "VEND_NUM"))))
            payee = VendorPayee(v);
    }
    xbase::Table& t = data.tblTrust1;
    t.append();
    try {
        t.setString("TRUST_NAME", impoundAccount);
        t.setDate("REC_DATE", p.received);
        t.setString("ACCOUNT", p.account);
        t.setString("VENDOR_NUM", impoundVendor);
        t.setCurrency("DEP_AMOUNT", p.amount);
        t.setString("DESC", p.companyRules && core::IsInstallation(data.CompanyAccount, "KESTRAVIN") ? "Cash back bonus" : "Monthly Impounds");
        WritePayee(t, payee);
        t.setString("CODE", "I");
        t.setString("POOL_NUM", pool);
        t.post();
    } catch (...) {
        if (t.state() != xbase::State::Browse)
            t.cancel();
        throw;
    }
    return true;
}

int RemoveLeftImpoundDeposits(TData& data, const std::string& account, base::Date received,
                              const std::function<int()>& keep)
{
    std::string impoundAccount, impoundVendor;
    {
        HeldTable company(data, data.tblCompany);
        data.tblCompany.first();
        impoundAccount = base::trim(data.tblCompany.asString("IMP_ACCT"), base::kBlanksAndTabs);
        impoundVendor = base::trim(data.tblCompany.asString("IMP_VENDOR"), base::kBlanksAndTabs);
    }
    if (impoundVendor.empty())
        return 0;
    HeldTable register1(data, data.tblTrust1);
    xbase::Table& t = data.tblTrust1;
    const std::string tag = t.indexTag();
    const auto range = t.range();
    const std::string filter = t.filter();
    const xbase::Bookmark here = t.bookmark();
    auto restore = [&] {
        t.cancelRange();
        t.setFilter(filter);
        t.setIndexTag(tag);
        if (range)
            t.setRange(range->first, range->second);
        if (here.valid())
            t.gotoBookmark(here);
    };
    int seen = 0, removed = 0, kept = -1;
    try {
        t.setFilter("");
        t.setIndexTag("ACCT_DATE");
        const std::string key = Padded(account, FieldWidth(t, "ACCOUNT")) + received.toDbf();
        t.setRange(key, key);
        t.first();
        while (!t.eof()) {
            const bool left = base::trim(t.asString("CODE"), base::kBlanksAndTabs) == "I" && base::trim(t.asString("TRUST_NAME"), base::kBlanksAndTabs) == impoundAccount &&
                              base::trim(t.asString("VENDOR_NUM"), base::kBlanksAndTabs) == impoundVendor &&
                              base::trim(t.asString("CLEARED"), base::kBlanksAndTabs).empty() && ++seen > (kept < 0 ? (kept = keep()) : kept);
            if (left) {
                t.deleteRecord();
                ++removed;
                t.first();
                seen = 0;
                continue;
            }
            t.next();
        }
        // The walk starts over after each deletion: count the kept ones again.
        restore();
    } catch (...) {
        restore();
        throw;
    }
    return removed;
}

} // namespace trust
