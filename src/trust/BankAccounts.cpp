/*
 * Compares, vets and applies the names of trust bank accounts. Names are trimmed and upper-cased
 * before they are compared, so case and outer blanks make no difference. The two refusal functions
 * only read and return a message, empty when the change may go ahead, so a caller has to ask
 * before it stores or deletes. The current account is kept in data.TrustAccount, which one
 * function sets and another uses to position the bank table.
 */
#include "trust/BankAccounts.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "xbase/Query.h"
#include "base/Trim.h"

#include <algorithm>

namespace trust {

namespace {

// Rows of a table whose field holds name, upper-cased as the tags compare it. The name is a
// bound value, never part of the statement.
std::int64_t RowsNaming(TData& data, const char* table, const char* field, const std::string& name)
{
    xbase::Query q(data.AdsConnection);
    q.setSql(std::string("SELECT COUNT(*) AS N FROM ") + table + " WHERE UPPER(" + field + ") = :name");
    q.setParam("name", name);
    q.open();
    return q.isEmpty() ? 0 : q.asInteger("N");
}

} // namespace

std::string StoredTrustName(std::string_view typed)
{
    return base::cp1252::upper(base::trim(typed, base::kBlanksAndTabs));
}

bool TrustNameInUse(TData& data, std::string_view name)
{
    const std::string key = StoredTrustName(name);
    if (key.empty())
        return false;
    return RowsNaming(data, "TRUST1", "TRUST_NAME", key) > 0 || RowsNaming(data, "BORROWER", "TRUST_NAME", key) > 0 ||
           RowsNaming(data, "COMPANY", "TRUST_ACCT", key) > 0 || RowsNaming(data, "COMPANY", "IMP_ACCT", key) > 0;
}

std::string TrustNameRefusal(TData& data, std::string_view oldName, std::string_view newName)
{
    const std::string from = StoredTrustName(oldName);
    const std::string to = StoredTrustName(newName);
    // A new row has an empty old name and skips the rename rules. A change of case alone, "ops" to
    // "OPS", gives equal keys and skips them too.
    if (!from.empty() && from != to) {
        if (from == ServicingAccount)
            return std::string("The servicing account ") + ServicingAccount + " cannot be renamed.";
        if (TrustNameInUse(data, from))
            return "Bank account " + from +
                   " has register entries or is named by a borrower or the company; it cannot be renamed.";
    }
    // The row itself still holds its stored name on file.
    const std::int64_t holders = RowsNaming(data, "BANKTRST", "TRUST_NAME", to);
    // An unchanged name is expected once, on its own row, so 1 holder passes and 2 are refused; a
    // new or changed name is refused at 1.
    if (holders > (from == to ? 1 : 0))
        return "A bank account named " + to + " already exists.";
    return {};
}

std::string TrustDeleteRefusal(TData& data, std::string_view name)
{
    const std::string key = StoredTrustName(name);
    if (key == ServicingAccount)
        return std::string("The servicing account ") + ServicingAccount + " cannot be deleted.";
    if (TrustNameInUse(data, key))
        return "Bank account " + key +
               " has register entries or is named by a borrower or the company; it cannot be deleted.";
    return {};
}

void MakeCurrentTrustAccount(TData& data, const std::string& name)
{
    data.TrustAccount = name;
    if (data.ReadOnlyUser)
        return;
    HeldTable held(data, data.tblCompany);
    xbase::Table& c = data.tblCompany;
    c.first();
    c.edit();
    try {
        c.setString("TRUST_ACCT", name);
        c.post();
    } catch (...) {
        // If the row is still being edited after the failure, the edit is dropped before the error
        // goes on to the caller.
        if (c.state() != xbase::State::Browse)
            c.cancel();
        throw;
    }
}

bool ToCurrentTrustAccount(TData& data)
{
    xbase::Table& t = data.tblBankTrust;
    std::string key = StoredTrustName(data.TrustAccount);
    if (key.empty() || !t.isOpen())
        return false;
    // The whole name: a shorter key would match as a prefix ("TR" finding "TR2").
    const int field = t.fieldIndex("TRUST_NAME");
    // max keeps a name longer than the field whole instead of cutting it to one that might match.
    if (field >= 0)
        key.resize(std::max(key.size(), static_cast<std::size_t>(t.fields()[field].width)), ' ');
    // Taken before the search moves the table. The TRUST_NAME tag stays set whether or not a row
    // is found.
    const xbase::Bookmark here = t.bookmark();
    t.setIndexTag("TRUST_NAME");
    if (t.findKey(key))
        return true;
    if (here.valid())
        t.gotoBookmark(here);
    return false;
}

} // namespace trust
