#include "core/AccountUtils.h"

#include "core/BackupCopy.h"
#include "core/DataMod.h"
#include "ui/Prompt.h"
#include "xbase/Error.h"
#include "xbase/Query.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"
#include "base/Trim.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace core {

namespace {

std::string Upper(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Vendor numbers are indexed by UPPER(): "v100" and "V100" are the one vendor.
bool CaseBlind(std::string_view field)
{
    const std::string f = Upper(field);
    return f == "VEND_NUM" || f == "VENDOR_NUM";
}

// The value as the field holds it: cut to the field's width, without its padding blanks, so
// that "12" never matches "123".
std::string KeyOf(xbase::Table& table, std::string_view field, std::string_view value)
{
    const int i = table.fieldIndex(field);
    if (i < 0)
        throw xbase::Error(table.fileName(), "no field " + std::string(field));
    std::string v(value);
    const int width = table.fields()[static_cast<std::size_t>(i)].width;
    if (width > 0 && v.size() > static_cast<std::size_t>(width))
        v.resize(static_cast<std::size_t>(width));
    v = base::trim(v);
    return CaseBlind(field) ? Upper(v) : v;
}

bool NoteTaken(xbase::Table& table, NoteRows notes)
{
    if (notes == NoteRows::All || !table.hasField("CODE"))
        return true;
    const bool investorNote = Upper(base::trim(table.asString("CODE"))) == "INV_NOTE";
    return notes == NoteRows::InvestorNotes ? investorNote : !investorNote;
}

bool RowMatches(xbase::Table& table, std::string_view field, const std::string& key, NoteRows notes)
{
    std::string v = base::trim(table.asString(field));
    if (CaseBlind(field))
        v = Upper(v);
    return v == key && NoteTaken(table, notes);
}

// Walks every row in file order with deleted rows shown (the cursor stays on a row just deleted
// and the next step reaches the following one); the table's order and setting come back after.
template <typename F>
void WalkRows(xbase::Table& table, F&& f)
{
    const std::string tag = table.indexTag();
    const bool shown = table.showDeleted();
    struct Restore {
        xbase::Table& t;
        std::string tag;
        bool shown;
        ~Restore()
        {
            try {
                if (t.isOpen()) {
                    if (t.state() != xbase::State::Browse)
                        t.cancel();
                    t.setShowDeleted(shown);
                    t.setIndexTag(tag);
                    t.first();
                }
            } catch (...) {
            }
        }
    } restore{table, tag, shown};
    table.setIndexTag("");
    table.setShowDeleted(true);
    for (table.first(); !table.eof(); table.next())
        if (!table.isDeleted())
            f();
}

bool HasInventory(TData& data) { return data.AdsConnection.exists("INVENTORY.DBF"); }
// A folder laid out before the postings kept undo records has no such table until its first post.
bool HasPostUndo(TData& data) { return data.AdsConnection.exists("POSTUNDO.DBF"); }

// One table of a change or delete: its component, key field and which notes it takes.
struct Step {
    xbase::Table* table;
    const char* field;
    NoteRows notes = NoteRows::All;
};

// The tables that carry a key of the kind, in the order of the change.
std::vector<Step> ChangeSteps(TData& d, AccountKind kind)
{
    std::vector<Step> s;
    const bool inventory = HasInventory(d);
    switch (kind) {
    case AccountKind::Borrower:
        s = {{&d.tblBorrowers, "ACCOUNT"}, {&d.tblChkFile, "ACCOUNT"},  {&d.tblChkHist, "ACCOUNT"},
             {&d.tblCommerce, "ACCOUNT"},  {&d.tblEncum, "ACCOUNT"},    {&d.tblIFund, "ACCOUNT"},
             {&d.tblLoans, "ACCOUNT"},     {&d.tblNotes, "ACCOUNT", NoteRows::BorrowerNotes},
             {&d.tblProperties, "ACCOUNT"}, {&d.tblServFile, "ACCOUNT"}, {&d.tblShare, "ACCOUNT"},
             {&d.tblUnApplied, "ACCOUNT"}, {&d.tblCrossP, "ACCOUNT"},   {&d.tblCrossE, "ACCOUNT"},
             {&d.tblTasks, "ACCOUNT"}};
        if (inventory)
            s.push_back({&d.tblInventory, "ACCOUNT"});
        // An undo after the change finds the posting's records under the account's new key.
        if (HasPostUndo(d))
            s.push_back({&d.tblPostUndo, "ACCOUNT"});
        s.push_back({&d.tblTrustDbf, "ACCOUNT"});
        break;
    case AccountKind::Investor:
        s = {{&d.tblInvestors, "INV_NUM"}, {&d.tblShare, "INV_NUM"}, {&d.tblChkHist, "INV_NUM"},
             {&d.tblChkFile, "INV_NUM"},   {&d.tblNotes, "ACCOUNT", NoteRows::InvestorNotes}};
        if (inventory)
            s.push_back({&d.tblInventory, "INV_NUM"});
        s.push_back({&d.tblTrustDbf, "INV_NUM"});
        break;
    case AccountKind::Vendor:
        s = {{&d.tblVendors, "VEND_NUM"}, {&d.tblTrustDbf, "VENDOR_NUM"}};
        break;
    }
    return s;
}

// A commit that fails names the file it could not write (a table's, or its journal's): the
// table is the one the user is told of.
std::string CommitFailure(const std::exception& e)
{
    const auto* x = dynamic_cast<const xbase::Error*>(&e);
    std::string name = x ? x->file() : std::string();
    const std::string journal = ".journal";
    if (name.size() > journal.size() && name.compare(name.size() - journal.size(), journal.size(), journal) == 0)
        name.resize(name.size() - journal.size());
    return name.empty() ? "the commit" : name;
}

void AddFailure(AccountRunResult& r, xbase::Table& t)
{
    const std::string name = t.fileName();
    if (std::find(r.failedTables.begin(), r.failedTables.end(), name) == r.failedTables.end())
        r.failedTables.push_back(name);
}

} // namespace

std::size_t AccountKeyWidth(AccountKind kind) { return kind == AccountKind::Borrower ? 10 : 8; }

std::vector<xbase::Table*> ExclusiveTables(TData& d)
{
    std::vector<xbase::Table*> t = {&d.tblBorrowers, &d.tblLoans,   &d.tblProperties, &d.tblEncum,
                                    &d.tblNotes,     &d.tblServFile, &d.tblIFund,     &d.tblUnApplied,
                                    &d.tblCommerce,  &d.tblShare,   &d.tblChkHist,    &d.tblChkFile,
                                    &d.tblInvestors, &d.tblVendors, &d.tblCrossP,     &d.tblCrossE,
                                    &d.tblTasks};
    if (HasInventory(d))
        t.push_back(&d.tblInventory);
    if (HasPostUndo(d))
        t.push_back(&d.tblPostUndo);
    // The change writes the trust ledger too: it is held from the start like every other table,
    // so that no entry another workstation edits can stay under the old key.
    t.push_back(&d.tblTrustDbf);
    return t;
}

bool OpenExclusiveTables(TData& data, std::string* refusal)
{
    xbase::Table* current = nullptr;
    try {
        for (xbase::Table* t : ExclusiveTables(data)) {
            current = t;
            if (t->isOpen())
                t->close();
            t->setPath(data.AdsConnection.resolve(data.ComponentFile(*t)));
            t->open(xbase::OpenMode::Exclusive);
        }
        return true;
    } catch (const std::exception&) {
        ReleaseExclusiveTables(data);
        if (refusal && current) {
            *refusal = Upper(data.ComponentFile(*current)) + " is in use by another program.";
            try {
                const std::string user = UserLoggedOnElsewhere(data.ConnectionPath(), data.UserName);
                if (!user.empty())
                    *refusal += " User " + user + " is logged on at another workstation.";
            } catch (const std::exception&) {
            }
        }
        return false;
    }
}

void ReleaseExclusiveTables(TData& data)
{
    for (xbase::Table* t : ExclusiveTables(data)) {
        try {
            if (t->isOpen())
                t->close();
            // A window of the program that still counts on the table gets it back as it had it.
            if (data.UseCount(*t) > 0) {
                t->open(xbase::OpenMode::Shared);
                const std::string tag = data.IndexName(*t);
                if (!tag.empty())
                    t->setIndexTag(tag);
            }
        } catch (const std::exception&) {
        }
    }
}

bool DeleteKeyRows(xbase::Table& table, std::string_view field, std::string_view value, NoteRows notes)
{
    try {
        const std::string key = KeyOf(table, field, value);
        WalkRows(table, [&] {
            if (RowMatches(table, field, key, notes))
                table.deleteRecord();
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ReplaceKeyValue(xbase::Table& table, std::string_view field, std::string_view newValue,
                     std::string_view oldValue, NoteRows notes)
{
    try {
        const std::string key = KeyOf(table, field, oldValue);
        WalkRows(table, [&] {
            if (RowMatches(table, field, key, notes)) {
                table.edit();
                table.setString(field, newValue);
                table.post();
            }
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ClearKeyValue(xbase::Table& table, std::string_view field, std::string_view value)
{
    return ReplaceKeyValue(table, field, "", value);
}

bool HoldsKey(xbase::Table& table, std::string_view field, std::string_view value, NoteRows notes)
{
    const std::string key = KeyOf(table, field, value);
    bool found = false;
    WalkRows(table, [&] {
        if (!found && RowMatches(table, field, key, notes))
            found = true;
    });
    return found;
}

bool DeleteOrphanRows(TData& data, xbase::Table& table, std::string_view field, std::string_view value)
{
    if (!base::trim(value).empty())
        return DeleteKeyRows(table, field, value);
    // The statement opens the tables itself: ours give them up meanwhile and take them back after.
    const std::string file = table.fileName();
    std::string name = Upper(file);
    if (name.size() > 4 && name.ends_with(".DBF"))
        name.resize(name.size() - 4);
    bool ok = true;
    try {
        table.close();
        data.tblBorrowers.close();
        data.qTemp.close();
        // Only the program's own table names reach the statement.
        data.qTemp.setSql("DELETE FROM " + name + " WHERE ACCOUNT NOT IN (SELECT ACCOUNT FROM BORROWER)");
        data.qTemp.execute();
        data.qTemp.close();
    } catch (const std::exception&) {
        ok = false;
        try {
            data.qTemp.close();
        } catch (...) {
        }
        ui::prompt().error("ERROR cleaning table " + file);
    }
    try {
        table.open(xbase::OpenMode::Exclusive);
        data.tblBorrowers.open(xbase::OpenMode::Exclusive);
    } catch (const std::exception&) {
        ok = false;
    }
    return ok;
}

AccountRunResult DeleteAccount(TData& d, AccountKind kind, const std::string& key)
{
    AccountRunResult r;
    // The delete of one key is one transaction: all its rows go, or none. The orphan cleaning
    // runs statements of the free query and stays table by table.
    std::optional<xbase::Transaction> tx;
    if (!base::trim(key).empty())
        tx.emplace();
    auto del = [&](xbase::Table& t, const char* field, NoteRows notes = NoteRows::All) {
        if (!DeleteKeyRows(t, field, key, notes))
            AddFailure(r, t);
    };
    auto orphan = [&](xbase::Table& t) {
        if (!DeleteOrphanRows(d, t, "ACCOUNT", key))
            AddFailure(r, t);
    };
    auto clear = [&](xbase::Table& t, const char* field) {
        if (!ClearKeyValue(t, field, key))
            AddFailure(r, t);
    };
    const bool withKey = !base::trim(key).empty();
    const bool inventory = HasInventory(d);
    switch (kind) {
    case AccountKind::Borrower:
        del(d.tblBorrowers, "ACCOUNT");
        del(d.tblProperties, "ACCOUNT");
        del(d.tblEncum, "ACCOUNT");
        del(d.tblCrossP, "ACCOUNT");
        del(d.tblCrossE, "ACCOUNT");
        orphan(d.tblLoans);
        del(d.tblNotes, "ACCOUNT", NoteRows::BorrowerNotes);
        orphan(d.tblShare);
        del(d.tblIFund, "ACCOUNT");
        del(d.tblUnApplied, "ACCOUNT");
        del(d.tblCommerce, "ACCOUNT");
        orphan(d.tblServFile);
        del(d.tblChkHist, "ACCOUNT");
        del(d.tblChkFile, "ACCOUNT");
        // Left behind, a payment's undo records could be taken for a later account's under the same
        // key once a pack has given its payment row's record number again.
        if (HasPostUndo(d))
            del(d.tblPostUndo, "ACCOUNT");
        // A task or a unit outlives its account; a blank account is valid there.
        if (withKey) {
            clear(d.tblTasks, "ACCOUNT");
            if (inventory)
                clear(d.tblInventory, "ACCOUNT");
        }
        d.CurAccount.clear();
        break;
    case AccountKind::Investor:
        del(d.tblInvestors, "INV_NUM");
        del(d.tblShare, "INV_NUM");
        del(d.tblChkHist, "INV_NUM");
        del(d.tblChkFile, "INV_NUM");
        if (withKey) {
            del(d.tblNotes, "ACCOUNT", NoteRows::InvestorNotes);
            if (inventory)
                clear(d.tblInventory, "INV_NUM");
        }
        d.CurInvestor.clear();
        break;
    case AccountKind::Vendor:
        del(d.tblVendors, "VEND_NUM");
        break;
    }
    d.CurVendor.clear();
    if (tx) {
        try {
            if (r.failedTables.empty())
                tx->commit();
            else
                tx->rollback();
        } catch (const std::exception& e) {
            if (r.failedTables.empty())
                r.failedTables.push_back(CommitFailure(e));
        }
        r.rolledBack = !r.failedTables.empty();
    }
    return r;
}

AccountRunResult ChangeAccount(TData& d, AccountKind kind, const std::string& oldKey, const std::string& newKey)
{
    AccountRunResult r;
    std::optional<HeldTable> trust;
    if (!d.tblTrustDbf.isOpen())
        trust.emplace(d, d.tblTrustDbf);
    const std::vector<Step> steps = ChangeSteps(d, kind);
    // Any table of the change that holds the new key already would merge two accounts.
    for (const Step& s : steps) {
        try {
            if (HoldsKey(*s.table, s.field, newKey, s.notes)) {
                r.refused = true;
                return r;
            }
        } catch (const std::exception&) {
            AddFailure(r, *s.table);
        }
    }
    if (!r.failedTables.empty()) {
        // A table that cannot be asked cannot be trusted not to hold the key.
        r.refused = true;
        return r;
    }
    // One transaction: the key moves in every table or in none.
    try {
        xbase::Transaction tx;
        for (const Step& s : steps) {
            if (!ReplaceKeyValue(*s.table, s.field, newKey, oldKey, s.notes)) {
                AddFailure(r, *s.table);
                break;
            }
        }
        if (r.failedTables.empty())
            tx.commit();
        else
            tx.rollback();
    } catch (const std::exception& e) {
        if (r.failedTables.empty())
            r.failedTables.push_back(CommitFailure(e));
    }
    r.rolledBack = !r.failedTables.empty();
    return r;
}

std::string RolledBackMessage(const std::string& what, const std::vector<std::string>& tables)
{
    std::string list;
    for (const std::string& t : tables)
        list += (list.empty() ? "" : ", ") + t;
    return what + " did not go through: " + list + " could not be written. No table was changed.";
}

std::string FailedTablesMessage(const std::string& what, const std::vector<std::string>& tables)
{
    std::string list;
    for (const std::string& t : tables)
        list += (list.empty() ? "" : ", ") + t;
    return what + " did not complete in: " + list + ". The other tables were processed.";
}

} // namespace core
