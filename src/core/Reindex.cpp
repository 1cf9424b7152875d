#include "core/Reindex.h"

#include <cctype>

#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "xbase/Table.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace core {

namespace {

// A component as it was before the run closed it.
struct SavedState {
    xbase::Table* table;
    bool open;
    xbase::OpenMode mode;
    std::string tag;
    std::string filter;
    std::optional<std::pair<std::string, std::string>> range;
    std::uint32_t recNo = 0;  // the row it stood on; after a pack, that row's new number
};

std::vector<SavedState> CloseComponentsOf(TData& data, const std::string& file)
{
    std::vector<SavedState> saved;
    for (xbase::Table* t : data.Components()) {
        if (data.ComponentFile(*t) != file)
            continue;
        SavedState s{t, t->isOpen(), xbase::OpenMode::Shared, {}, {}, {}, 0};
        if (s.open) {
            s.mode = t->mode();
            s.tag = t->indexTag();
            s.filter = t->filter();
            s.range = t->range();
            s.recNo = t->recNo();
        }
        saved.push_back(s);
        t->close();
    }
    return saved;
}

// Opens again what was open, in its mode and index order. Raises on the first failure after
// trying every component.
void Restore(const std::vector<SavedState>& saved)
{
    std::exception_ptr first;
    for (const SavedState& s : saved) {
        if (!s.open)
            continue;
        try {
            s.table->open(s.mode);
            s.table->setIndexTag(s.tag);
            if (s.range)
                s.table->setRange(s.range->first, s.range->second);
            if (!s.filter.empty())
                s.table->setFilter(s.filter);
            // The window over the component stays on its row.
            if (s.recNo != 0 && s.recNo <= s.table->recordCount())
                s.table->go(s.recNo);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

bool Reindex(TData& data, xbase::Table& table, bool pack, const ReindexHooks& hooks);

// The rows the components stood on, renumbered as the pack of the open table will number
// them: the pack keeps the live rows in order, so each moves up by the deleted rows before
// it. A component on a deleted row has no row to go back to.
void RenumberForPack(xbase::Table& table, std::vector<SavedState>& saved)
{
    std::uint32_t last = 0;
    for (const SavedState& s : saved)
        last = std::max(last, s.recNo);
    last = std::min(last, table.recordCount());
    if (last == 0)
        return;
    std::vector<std::uint32_t> deletedBefore(last + 1, 0);
    std::vector<bool> deleted(last + 1, false);
    const bool show = table.showDeleted();
    table.setShowDeleted(true);
    std::uint32_t count = 0;
    for (std::uint32_t r = 1; r <= last; ++r) {
        deletedBefore[r] = count;
        table.go(r);
        deleted[r] = table.isDeleted();
        count += deleted[r] ? 1 : 0;
    }
    table.setShowDeleted(show);
    for (SavedState& s : saved) {
        if (s.recNo == 0 || s.recNo > last)
            continue;
        s.recNo = deleted[s.recNo] ? 0 : s.recNo - deletedBefore[s.recNo];
    }
}

} // namespace

const std::vector<ReindexItem>& ReindexOrder()
{
    static const std::vector<ReindexItem> order = {
        {"BANKTRST.DBF", true}, {"BORROWER.DBF", true}, {"CHK_FILE.DBF", true}, {"CHK_HIST.DBF", true},
        {"COMMERC.DBF", true},  {"COMPANY.DBF", true},  {"CROSSE.DBF", true},   {"CROSSP.DBF", true},
        {"ENCUMBER.DBF", true}, {"IFUND.DBF", true},    {"INVESTOR.DBF", true}, {"LOAN.DBF", true},
        {"PROPERTY.DBF", true}, {"REFERRAL.DBF", true}, {"REPORTS.DBF", true},  {"SERVFILE.DBF", true},
        {"SHARE.DBF", true},    {"TASKS.DBF", true},    {"TBILL.DBF", true},    {"TRUST1.DBF", true},
        {"UNAPPLI.DBF", true},  {"USERS.DBF", true},    {"VENDOR.DBF", true},   {"WPDOCS.DBF", true},
        {"TRPT_GEN.DBF", true}, {"WEBQV.DBF", true},    {"WEBQVPW.DBF", true},  {"WEBQVBOR.DBF", true},
        {"WEBQVBPM.DBF", true}, {"WEBQVINV.DBF", true}, {"WEBQVIST.DBF", true}, {"WEBQVIPM.DBF", true},
        {"WEBQVIPO.DBF", true}, {"LOOKUP.DBF", true},
        // The memo text of the notes stays as it is: no pack.
        {"NOTES.DBF", false},
        {"ACCTLINK.DBF", true}, {"TAUD.DBF", true},     {"INVENTORY.DBF", true}, {"POSTUNDO.DBF", true},
    };
    return order;
}

xbase::Table* ReindexComponent(TData& data, std::string_view file)
{
    for (xbase::Table* t : data.Components())
        if (data.ComponentFile(*t) == file)
            return t;
    return nullptr;
}

void BuildIndexTags(TData& data, const xbase::Table& table)
{
    BuildIndexTags(data.ConnectionPath(), data.ComponentFile(table));
}

bool ReindexTable(TData& data, xbase::Table& table, const ReindexHooks& hooks)
{
    return Reindex(data, table, true, hooks);
}

bool ReindexTableNoPack(TData& data, xbase::Table& table, const ReindexHooks& hooks)
{
    return Reindex(data, table, false, hooks);
}

namespace {

bool EndsWithCdx(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".CDX";
}

// The exclusive open for the rebuild. A damaged index file keeps a table from opening at all,
// yet the rebuild is what repairs it: such a file is removed and the table opened again
// without it (its tags are all built anew below). A refusal of the table itself (another user
// holds it) is not touched.
void OpenForReindex(const std::string& folder, const std::string& file, xbase::Table& table)
{
    try {
        table.open(xbase::OpenMode::Exclusive);
    } catch (const xbase::Error& e) {
        if (!EndsWithCdx(e.file()))
            throw;
        const std::string cdx = file.substr(0, file.find('.')) + ".CDX";
        if (!DeleteFileInFolder(folder, cdx))
            throw;
        table.open(xbase::OpenMode::Exclusive);
    }
}

bool Reindex(TData& data, xbase::Table& table, bool pack, const ReindexHooks& hooks)
{
    const std::string folder = data.ConnectionPath();
    const std::string file = data.ComponentFile(table);
    auto step = [&] {
        if (hooks.step)
            hooks.step();
    };
    if (file.empty() || !FileExistsInFolder(folder, file)) {
        step();
        return true;
    }

    // Every cursor of this program over the file would keep the exclusive open out, so all of
    // them are closed for the work, not only the one being reindexed.
    std::vector<SavedState> saved = CloseComponentsOf(data, file);
    try {
        table.setPath(FileInFolder(folder, file));
        OpenForReindex(folder, file, table);
        try {
            table.setIndexTag({});
            if (pack) {
                RenumberForPack(table, saved);
                table.pack();
            }
        } catch (...) {
            table.close();
            throw;
        }
        table.close();
    } catch (...) {
        // The run stops here; the windows keep their tables as far as that is possible.
        try {
            Restore(saved);
        } catch (const std::exception&) {
        }
        throw;
    }

    if (hooks.tableStarted)
        hooks.tableStarted(table.fileName());

    bool ok = true;
    try {
        BuildIndexTags(data, table);
    } catch (const std::exception&) {
        ok = false;
    }
    try {
        Restore(saved);
    } catch (const std::exception&) {
        ok = false;
    }
    step();
    return ok;
}

} // namespace

std::vector<std::string> ReindexDataTables(TData& data, const ReindexHooks& hooks)
{
    std::vector<std::string> failures;
    for (const ReindexItem& item : ReindexOrder()) {
        xbase::Table* table = ReindexComponent(data, item.file);
        if (!table) {
            if (hooks.step)
                hooks.step();
            continue;
        }
        const bool ok = item.pack ? ReindexTable(data, *table, hooks) : ReindexTableNoPack(data, *table, hooks);
        if (!ok)
            failures.push_back(data.ComponentName(*table));
    }
    return failures;
}

std::string JoinFailures(const std::vector<std::string>& failures)
{
    std::string list;
    for (std::size_t i = 0; i < failures.size(); ++i) {
        if (i)
            list += "  ";
        list += failures[i];
    }
    return list;
}

std::string ReindexFailureMessage(const std::string& failList)
{
    return "Reindexing failed on \n\n" + failList + "\n\nPlease make use everyone is out before reindexing again.";
}

} // namespace core
