/*
 * Brings the tables of a data folder to the program's current layouts and then runs the data
 * migrations still due. RunUpdate drives it: it creates missing tables, writes the new layouts as
 * X.NEW, moves the old rows aside to X.BAK and copies them into a fresh X.DBF, has the index files
 * rebuilt, runs the due migrations in version order and stamps the company row. The UpdateJournal
 * passed through these steps records on disk which table or migration is in work and how far it
 * got, so a rerun resumes there. The order of journal write, file sync, rename and delete is what
 * keeps one complete copy of the rows at every stop. DroppedValues collects on the way the values
 * the new layouts could not hold, and the user is told of them at the end.
 */
#include "core/StructureUpdate.h"

#include "core/AccountMapDefaults.h"

#include "base/Currency.h"
#include "base/Date.h"
#include "base/Text1252.h"
#include "core/BackupCopy.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Layouts.h"
#include "core/LookupCodes.h"
#include "core/MergeTable.h"
#include "core/RecordCopy.h"
#include "core/Startup.h"
#include "core/UpdateJournal.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace core {

namespace {

std::string Upper(std::string_view s)
{
    return base::cp1252::upper(s);
}

void Status(const UpdateHooks& h, const std::string& text)
{
    if (h.status)
        h.status(text);
}

void Checkpoint(const UpdateHooks& h, const std::string& point)
{
    if (h.checkpoint)
        h.checkpoint(point);
}

std::string Folder(TData& data)
{
    return data.ConnectionPath();
}

// A table of the data folder opened for a migration, closed when it goes.
struct OpenTable {
    // When open throws, the object was never fully built, so the destructor below does not run and
    // the caller gets the exception.
    OpenTable(const std::string& folder, std::string_view file, xbase::OpenMode mode = xbase::OpenMode::Exclusive)
        : t(FileInFolder(folder, file))
    {
        t.open(mode);
    }
    ~OpenTable()
    {
        // An exception leaving a destructor would end the program, above all while another one is
        // already unwinding the migration, so a failing close stops here.
        try {
            t.close();
        } catch (const std::exception&) {
        }
    }
    xbase::Table t;
};

// The company row edited and posted through the data module.
void EditCompany(TData& data, const std::function<void(xbase::Table&)>& change)
{
    HeldTable held(data, data.tblCompany);
    xbase::Table& c = data.tblCompany;
    if (!c.isOpen())
        throw std::runtime_error("COMPANY.DBF cannot be opened");
    c.first();
    if (c.eof())
        throw std::runtime_error("COMPANY.DBF holds no company row");
    c.edit();
    // If the change or the post fails, the row must not stay in edit state, so the edit is
    // cancelled before the exception goes on to the caller.
    try {
        change(c);
        c.post();
    } catch (...) {
        c.cancel();
        throw;
    }
}

// Gives an empty text when the table holds no row, where EditCompany raises. An empty LASTUPD then
// makes the version comparison raise, and an empty IMP_ACCT matches no vendor.
std::string CompanyText(TData& data, std::string_view field)
{
    HeldTable held(data, data.tblCompany);
    xbase::Table& c = data.tblCompany;
    if (!c.isOpen())
        throw std::runtime_error("COMPANY.DBF cannot be opened");
    c.first();
    return c.eof() ? std::string() : c.asString(field);
}

// Coarse groups of field types for the check after copying. Numeric, float and integer fall
// together, so a field that changed among these types is still compared.
enum class Kind { Text, Number, Date, Logical, Other };

Kind KindOf(xbase::FieldType t)
{
    switch (t) {
    case xbase::FieldType::Char:
        return Kind::Text;
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Integer:
        return Kind::Number;
    case xbase::FieldType::Date:
        return Kind::Date;
    case xbase::FieldType::Logical:
        return Kind::Logical;
    default:
        return Kind::Other;
    }
}

// Fields of one kind in both tables: their values are compared after each row is copied.
struct FieldPair {
    int source;
    int destination;
    std::string name;
    Kind kind;
};

// Pairs the fields by name, in the order of the destination. A field found in one table alone has
// nothing to be compared with and is left out.
std::vector<FieldPair> ComparableFields(const xbase::Table& source, const xbase::Table& destination)
{
    std::vector<FieldPair> pairs;
    const auto& dst = destination.fields();
    for (std::size_t j = 0; j < dst.size(); ++j) {
        const int i = source.fieldIndex(dst[j].name);
        // A name standing twice (INVESTOR.INV_NAME) is filled at its first place only.
        if (i < 0 || destination.fieldIndex(dst[j].name) != static_cast<int>(j))
            continue;
        const Kind sk = KindOf(source.fields()[static_cast<std::size_t>(i)].type);
        const Kind dk = KindOf(dst[j].type);
        // Fields whose kind changed, such as text to number, are not compared, so DroppedValues
        // does not count what such a conversion loses. Logical fields are left out as well.
        if (sk != dk || sk == Kind::Logical || sk == Kind::Other)
            continue;
        pairs.push_back({i, static_cast<int>(j), dst[j].name, sk});
    }
    return pairs;
}

// Tells whether the destination's current row holds the source's current value, so both tables
// must stand on the same record, as they do right after AppendRecordCopy.
bool ValueKept(const xbase::Table& s, const xbase::Table& d, const FieldPair& p)
{
    // A blank value loses nothing (an empty INT_PAID_2 of a payment row takes its DATE_DUE).
    if (s.isBlank(p.name))
        return true;
    switch (p.kind) {
    case Kind::Text: {
        std::string a = s.asString(p.source);
        std::string b = d.asString(p.destination);
        // Character fields are padded to their width, so trailing spaces do not count: "AB" from a
        // field of 5 equals "AB" in a field of 10, while "ABCDEF" cut to "ABCD" is reported.
        while (!a.empty() && a.back() == ' ')
            a.pop_back();
        while (!b.empty() && b.back() == ' ')
            b.pop_back();
        return a == b;
    }
    case Kind::Number: {
        const double a = s.asFloat(p.name);
        const double b = d.asFloat(p.name);
        // The tolerance grows with the value: for 250000.00 it is 0.00025, so a lost cent is
        // noticed but floating-point noise is not. Below 1.0 it stays at 1e-9.
        return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a));
    }
    case Kind::Date:
        return s.asDate(p.name) == d.asDate(p.name);
    default:
        return true;
    }
}

// Accepts 1 to 8 letters, digits, "_", "-" or "$". A separator, dot or space is refused, so the
// name cannot lead out of the data folder. The program's own tables are refused too: "LOOKUP"
// fails, because merging it would rename LOOKUP.DBF to .OLD.
bool ValidLedgerName(const std::string& name)
{
    if (name.empty() || name.size() > 8)
        return false;
    // std::isalnum is undefined for negative values, which a plain char can hold for accented
    // letters, hence the cast.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '$'))
            return false;
    const std::string file = Upper(name) + ".DBF";
    const auto& permanent = PermanentTables();
    if (std::find(permanent.begin(), permanent.end(), file) != permanent.end())
        return false;
    return file != "NOTES.DBF" && file != "INVENTORY.DBF";
}

// A missing source counts as success. This lets a rerun pass over a move already made, and lets
// the notes swap go on when there is no index file. False means the file system refused the
// rename.
bool Rename(const std::string& folder, std::string_view from, const std::string& to)
{
    if (!FileExistsInFolder(folder, from))
        return true;
    std::error_code ec;
    fs::rename(FileInFolder(folder, from), folder + "/" + to, ec);
    return !ec;
}

} // namespace

// ---- the table list ---------------------------------------------------------------------------

std::vector<std::string> UpdateTableList(const std::string& listText)
{
    std::vector<std::string> names = SplitTableList(listText);
    // NOTES is not rebuilt through X.NEW; pUpdateNotes converts it by its own copy and swap.
    names.erase(std::remove(names.begin(), names.end(), "NOTES"), names.end());
    const auto hist = std::find(names.begin(), names.end(), "CHK_HIST");
    if (hist != names.end()) {
        // CHK_HIST moves to the end and so is rebuilt last: COMPANY, CHK_HIST, LOAN, NOTES becomes
        // COMPANY, LOAN, CHK_HIST.
        names.erase(hist);
        names.push_back("CHK_HIST");
    }
    return names;
}

// The table names as the create question shows them. Entry i must be the same table as entry i of
// PermanentTables, because fMakeDbf uses one index for both lists; a table added to one needs its
// twin at the same place in the other.
const std::vector<std::string>& MakeDbfNames()
{
    static const std::vector<std::string> names = {
        "Banktrst.DBF", "Borrower.DBF", "Chk_File.DBF", "Chk_hist.DBF", "COMMERC.DBF", "Company.DBF",
        "CrossP.DBF", "CrossE.DBF", "Encumber.DBF", "IFUND.DBF", "Investor.DBF", "Loan.DBF",
        "LookUp.DBF", "PROPERTY.DBF", "REFERRAL.DBF", "SERVFILE.DBF", "SHARE.DBF", "TASKS.DBF",
        "TBILL.DBF", "TRUST1.DBF", "UNAPPLI.DBF", "USERS.DBF", "VENDOR.DBF", "WPDOCS.DBF",
        "WPTABLE.DBF", "WEBQV.DBF", "WEBQVPW.DBF", "WEBQVBOR.DBF", "WEBQVBPM.DBF", "WEBQVINV.DBF",
        "WEBQVIST.DBF", "WEBQVIPM.DBF", "WEBQVIPO.DBF", "WEBQVX1.DBF", "TRPT_GEN.DBF", "Acctlink.DBF",
        "TAUD.DBF", "REPORTS.DBF", "POSTUNDO.DBF",
    };
    return names;
}

// ---- creation ---------------------------------------------------------------------------------

void FillNewLookupTable(xbase::Table& lookup)
{
    // A LOOKUP.DBF made by the update is a new folder's: it gets the codes the program tests.
    AddDefaultLookupCodes(lookup);
}

// Mode 0 creates the tables that are missing, with tags and default rows. Any other mode writes
// the bare layouts as X.NEW for RebuildTableFromNew. The first exception ends the run with false
// and its text in error, and files made before it stay. setAside is an upper-case base name, or
// empty.
bool fMakeDbf(const std::string& folder, int mode, const LayoutOptions& options, const UpdateHooks& hooks,
              std::string& error, const std::string& setAside)
{
    const auto& tables = PermanentTables();
    const auto& shown = MakeDbfNames();
    try {
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const std::string& file = tables[i];
            const std::string base = file.substr(0, file.find('.'));
            // This table is created afresh in both modes and gets no X.NEW, so there are no rows
            // of it to carry over.
            if (file == "WEBQVX1.DBF") {
                // Filled by the web-data updater for each run: always empty after an update.
                xbase::createTable(FileInFolder(folder, file), FieldList(file, options));
                continue;
            }
            if (mode == 0) {
                if (FileExistsInFolder(folder, file))
                    continue;
                // Its rows wait in its source copy for the rebuild to finish: it is not missing.
                if (!setAside.empty() && Upper(base) == setAside)
                    continue;
                // Without the hook the table is created unasked. A refusal leaves that table
                // missing and goes on with the next; it is not an error.
                if (hooks.confirmCreate && !hooks.confirmCreate("Create table " + shown[i] + "?"))
                    continue;
                if (file == MergeTableFile) {
                    CreateMergeTable(folder);
                    continue;
                }
                CreateTableWithTags(folder, file, options);
                // Only a table created just above gets here, because an existing one was passed
                // over earlier. The default codes, and the account map below, are therefore not
                // added a second time to a file that has rows.
                if (file == "LOOKUP.DBF") {
                    xbase::Table lookup(FileInFolder(folder, file));
                    lookup.open(xbase::OpenMode::Exclusive);
                    FillNewLookupTable(lookup);
                    lookup.close();
                }
                if (file == "ACCTLINK.DBF") {
                    xbase::Table acctLink(FileInFolder(folder, file));
                    acctLink.open(xbase::OpenMode::Exclusive);
                    AddDefaultAccountMap(acctLink);
                    acctLink.close();
                }
            } else {
                // The new layout alone: no index file, so X.CDX of the old rows stays untouched.
                xbase::createTable(FileInFolder(folder, base + ".NEW"), FieldList(file, options),
                                   file == MergeTableFile ? MergeTableOptions() : xbase::CreateOptions{});
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// Returns the text to show when a table cannot be had exclusively, or an empty text. The hold is
// local to this call, since the later steps open the tables exclusively themselves.
std::string CheckExclusiveAccess(const std::string& folder, const std::vector<std::string>& tables)
{
    ExclusiveHold hold;
    return hold.Acquire(folder, tables);
}

// ---- copy-back --------------------------------------------------------------------------------

void DroppedValues::add(const std::string& table, std::uint32_t recNo, const std::string& field)
{
    // Names are kept for the first 20 values while the count goes on: 23 dropped values give 20
    // lines and "... and 3 more."
    if (first.size() < 20)
        first.push_back(table + " record " + std::to_string(recNo) + " field " + field);
    ++count;
}

std::string DroppedValues::message() const
{
    // Callers test for this empty text to decide whether a warning is shown at all.
    if (count == 0)
        return {};
    std::string text = "The new table layouts could not hold " + std::to_string(count) +
                       " value(s); they were left empty or cut:\n";
    for (const std::string& f : first)
        text += f + "\n";
    if (count > first.size())
        text += "... and " + std::to_string(count - first.size()) + " more.\n";
    return text;
}

// Takes both tables closed, opens them and closes them again on success and failure alike. Rows
// are appended, so the destination must come in empty, or a repeated run would double them. A
// value that does not fit is noted in dropped and does not stop the copy.
bool CopyAllRecords(xbase::Table& source, xbase::Table& destination, const UpdateHooks& hooks, DroppedValues& dropped,
                    std::string& error)
{
    bool ok = true;
    try {
        source.open(xbase::OpenMode::ReadOnly);
        destination.open(xbase::OpenMode::Exclusive);
        if (hooks.detailStart)
            hooks.detailStart(source.recordCount());
        // Worked out once before the loop, since the field positions do not change from row to
        // row.
        const std::vector<FieldPair> pairs = ComparableFields(source, destination);
        const std::string table = Upper(destination.fileName());
        for (source.first(); !source.eof(); source.next()) {
            AppendRecordCopy(source, destination);
            // This has to follow the append directly, while the destination still stands on the
            // new row. The record number noted is that of the source, so it points into the old
            // table.
            for (const FieldPair& p : pairs)
                if (!ValueKept(source, destination, p))
                    dropped.add(table, source.recNo(), p.name);
            if (hooks.detailStep)
                hooks.detailStep();
        }
    } catch (const std::exception& e) {
        error = e.what();
        ok = false;
    }
    // The source was opened for reading, so a failing close loses no rows and is passed over. The
    // destination below is different: its close may be where a write fails, so that turns the
    // result to false, without replacing an earlier error.
    try {
        source.close();
    } catch (const std::exception&) {
    }
    try {
        destination.close();
    } catch (const std::exception& e) {
        if (ok)
            error = e.what();
        ok = false;
    }
    return ok;
}

// Runs three steps, "rename", "copy" and "drop source", each falling through to the next. With a
// journal that names this table, it enters at the recorded step; without a journal, nothing is
// recorded or resumed. A table without X.NEW counts as done. The message is filled only when the
// result is false.
bool RebuildTableFromNew(const std::string& folder, const std::string& baseName, const UpdateHooks& hooks,
                         DroppedValues& dropped, std::string& message, UpdateJournal* journal)
{
    // The method must work on its own copy of the name: FinishCoreTableOfUnfinishedUpdate passes
    // journal.table itself as baseName, and that string is cleared near the end.
    const std::string X = Upper(baseName);
    if (!FileExistsInFolder(folder, X + ".NEW"))
        return true;
    // The progress hook is still called, so the count of finished tables comes out the same on a
    // rerun.
    if (journal && journal->tableDone(X)) {
        // Rebuilt in full by an earlier attempt of this update.
        if (hooks.tableStep)
            hooks.tableStep();
        return true;
    }
    static const std::string lockText =
        "Cannot lock files EXCLUSIVELY.\rMake sure everyone is out from the program\ror run the application as "
        "Administrator.";
    // An empty step means starting from the beginning. The step is taken over only when the
    // journal names this very table.
    const bool resuming = journal && journal->table == X;
    std::string step = resuming ? journal->step : std::string();
    if (!resuming && FileExistsInFolder(folder, X + ".BAK")) {
        // No record of this update says where that file comes from: it may be the only copy of
        // rows an older run set aside, so nothing here replaces or removes it.
        message = "The update cannot rebuild " + X + ".DBF: " + X +
                  ".BAK is left from an earlier update that did not finish, and no record of this update tells "
                  "what it holds.\nRestore the backup set made before that update, then run the update again.";
        return false;
    }
    // Called before the work of a step begins, so a stop in the middle is found by the next run as
    // that same step, which then has to be repeatable.
    auto record = [&](const std::string& newStep) {
        if (!journal)
            return;
        journal->table = X;
        journal->step = newStep;
        WriteUpdateJournal(folder, *journal);
    };
    bool ok = true;
    std::string detail;
    try {
        const std::string bak = folder + "/" + X + ".BAK";
        bool hadTable = false;
        if (step.empty() || step == "rename") {
            const bool dbfThere = FileExistsInFolder(folder, X + ".DBF");
            const bool bakThere = FileExistsInFolder(folder, X + ".BAK");
            // X.BAK without X.DBF means the rename was made and the stop came before "copy" was
            // recorded. Otherwise the rename is still to be done, as when the stop came between
            // the record and the move.
            if (step == "rename" && bakThere && !dbfThere) {
                hadTable = true;  // set aside before the stop
            } else {
                // When there was no X.DBF, nothing is set aside, and the copy step leaves an empty
                // table in the new layout.
                hadTable = dbfThere;
                record("rename");
                if (hadTable) {
                    std::error_code ec;
                    fs::rename(FileInFolder(folder, X + ".DBF"), bak, ec);
                    if (ec)
                        throw std::runtime_error("cannot rename " + X + ".DBF: " + ec.message());
                }
            }
            Checkpoint(hooks, "renamed " + X);
            step = "copy";
        } else {
            // On entry at a later step the renamed file itself tells whether there were old rows.
            hadTable = FileExistsInFolder(folder, X + ".BAK");
        }
        if (step == "copy") {
            // From here a rerun starts the copy over. X.BAK is only read and the target is
            // overwritten with the empty layout, so no row is lost or doubled.
            record("copy");
            // The old index file belongs to the old rows (it may even come from another engine):
            // X.BAK is read without it, and the reindex at the end builds X.CDX anew.
            DeleteFileInFolder(folder, X + ".CDX");
            // A new X.DBF from the layout, in place of any part-filled one an earlier attempt left.
            const std::string target =
                FileExistsInFolder(folder, X + ".DBF") ? FileInFolder(folder, X + ".DBF") : folder + "/" + X + ".DBF";
            std::error_code ec;
            fs::copy_file(FileInFolder(folder, X + ".NEW"), target, fs::copy_options::overwrite_existing, ec);
            if (ec)
                throw std::runtime_error("cannot copy " + X + ".NEW: " + ec.message());
            Status(hooks, "Updating " + X + ".DBF...");
            Checkpoint(hooks, "copy " + X);
            if (hadTable) {
                xbase::Table TDbf(target);
                xbase::Table TBak(FileInFolder(folder, X + ".BAK"));
                // CopyAllRecords closes both tables before it returns, so the target can be synced
                // below. Throwing on failure skips the deletion of X.BAK and leaves the journal at
                // "copy".
                if (!CopyAllRecords(TBak, TDbf, hooks, dropped, detail))
                    throw std::runtime_error(detail);
            }
            // The new file must be on the disk before the journal says "drop source" and X.BAK
            // goes. In the other order a power loss could leave neither the old rows nor the new
            // ones.
            SyncFile(target);
            Checkpoint(hooks, "copied " + X);
            step = "drop source";
        }
        if (step == "drop source") {
            // Once this is written, a rerun no longer copies; it just deletes X.BAK, if it is
            // still there, and marks the table as rebuilt.
            record("drop source");
            DeleteFileInFolder(folder, X + ".BAK");
        }
        if (journal) {
            // X joins the finished tables and stops being the current one in a single write, so no
            // rerun sees it in both roles.
            journal->rebuilt.push_back(X);
            journal->table.clear();
            journal->step.clear();
            WriteUpdateJournal(folder, *journal);
        }
        if (hooks.tableStep)
            hooks.tableStep();
    } catch (const std::exception& e) {
        detail = e.what();
        ok = false;
    }
    // Every failure caught above gets the same opening text about exclusive use, whatever went
    // wrong; the real cause follows after a blank line, as in "LOAN.DBF: cannot copy LOAN.NEW:
    // ...".
    if (!ok)
        message = lockText + (detail.empty() ? std::string() : "\n\n" + X + ".DBF: " + detail);
    return ok;
}

// Completes the interrupted rebuild of COMPANY or USERS, the two tables start-up reads first.
// Without this, a stop after the rename would leave start-up without X.DBF. It runs without hooks
// and returns no result.
void FinishCoreTableOfUnfinishedUpdate(const std::string& folder)
{
    UpdateJournal journal;
    try {
        if (!ReadUpdateJournal(folder, journal))
            return;
    } catch (const std::exception&) {
        // A journal that cannot be read names no step to resume, so the tables are left as they
        // are.
        return;
    }
    const std::string& X = journal.table;
    if ((X != "COMPANY" && X != "USERS") || !FileExistsInFolder(folder, X + ".NEW"))
        return;
    DroppedValues dropped;
    std::string message;
    RebuildTableFromNew(folder, X, {}, dropped, message, &journal);
}

// Stops at the first table that fails, with its message. The tables after it keep their old
// layout, and a rerun passes over those the journal lists as rebuilt.
bool RebuildListedTables(const std::string& folder, const std::vector<std::string>& tables, const UpdateHooks& hooks,
                         DroppedValues& dropped, std::string& message, UpdateJournal* journal)
{
    for (const std::string& t : tables)
        if (!RebuildTableFromNew(folder, t, hooks, dropped, message, journal))
            return false;
    return true;
}

// Belongs after a successful update: until then an X.NEW may still be needed to finish an
// interrupted rebuild. Errors are ignored, so a file that cannot be deleted stays behind without
// failing the update.
void DeleteNewFiles(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && Upper(name.substr(name.size() - 4)) == ".NEW" && entry.is_regular_file(ec))
            fs::remove(entry.path(), ec);
    }
}

// ---- migrations -------------------------------------------------------------------------------

void pCombineTrust(TData& data, const UpdateHooks& hooks, UpdateJournal& journal)
{
    // Merges the separate ledger files named in BANKTRST.DBF into TRUST1.DBF. TRUST_NAME tells
    // from then on which ledger a row belongs to, and a merged ledger file is renamed to .OLD.
    const std::string folder = Folder(data);
    auto record = [&](const std::string& step) {
        journal.migration = "9.5";
        journal.migrationStep = step;
        WriteUpdateJournal(folder, journal);
    };
    // A non-empty step under this version means an earlier attempt got past naming the rows. Only
    // then does the list of merged ledgers still apply.
    const bool resumed = journal.migration == "9.5" && !journal.migrationStep.empty();
    if (!resumed)
        journal.merged.clear();
    OpenTable trust(folder, "TRUST1.DBF");
    // The rows TRUST1.DBF held before the merge take its name once: on a rerun the rows merged
    // meanwhile carry their own ledger's name, which tells them apart.
    if (!resumed) {
        for (trust.t.first(); !trust.t.eof(); trust.t.next()) {
            trust.t.edit();
            trust.t.setString("TRUST_NAME", "TRUST1");
            trust.t.post();
        }
        record("names set");
    }
    Checkpoint(hooks, "trust names set");
    OpenTable banks(folder, "BANKTRST.DBF");
    for (banks.t.first(); !banks.t.eof(); banks.t.next()) {
        const std::string name = base::trim(banks.t.asString("TRUST_NAME"));
        // This row stands for TRUST1.DBF itself, the target of the merge.
        if (Upper(name) == "TRUST1")
            continue;
        if (!ValidLedgerName(name)) {
            // A name with a path in it, or one of the program's own tables, is no ledger of its own.
            ui::prompt().warning("The trust account " + name +
                                 " was not combined: its name does not name a ledger file of its own.");
            continue;
        }
        // A ledger renamed to .OLD by an earlier attempt is passed over here too.
        if (!FileExistsInFolder(folder, name + ".DBF"))
            continue;
        const std::string stem = FileInFolder(folder, name + ".DBF");
        // Merged, yet still under its .DBF name: the earlier attempt stopped between the journal
        // write and the rename, so the rename alone is left to do.
        const bool alreadyMerged =
            std::find(journal.merged.begin(), journal.merged.end(), Upper(name)) != journal.merged.end();
        if (!alreadyMerged) {
            Status(hooks, name);
            if (journal.migrationStep == "ledger " + name) {
                // An earlier attempt stopped inside this ledger: its rows merged so far go first.
                bool removed = false;
                // With deleted rows shown, a row deleted in this loop stays part of the walk; the
                // isDeleted test passes over those deleted before. The setting goes back before
                // the pack and the inserts.
                trust.t.setShowDeleted(true);
                for (trust.t.first(); !trust.t.eof(); trust.t.next()) {
                    if (!trust.t.isDeleted() && base::trim(trust.t.asString("TRUST_NAME")) == name) {
                        trust.t.deleteRecord();
                        removed = true;
                    }
                }
                trust.t.setShowDeleted(false);
                if (removed)
                    trust.t.pack();
            }
            // Written before the first insert, so a stop inside the loop is recognised by the
            // comparison above and the partial rows are taken out first.
            record("ledger " + name);
            {
                // The block closes the ledger before its file is renamed further down.
                OpenTable ledger(folder, name + ".DBF", xbase::OpenMode::Exclusive);
                if (hooks.detailStart)
                    hooks.detailStart(ledger.t.recordCount());
                for (ledger.t.first(); !ledger.t.eof(); ledger.t.next()) {
                    trust.t.insert();
                    CopyRecordFields(ledger.t, trust.t, false);
                    // Set after the field copy, so that a TRUST_NAME brought along from the ledger
                    // row does not win.
                    trust.t.setString("TRUST_NAME", name);
                    trust.t.post();
                    if (hooks.detailStep)
                        hooks.detailStep();
                }
            }
            // The merged rows are synced before the journal calls the ledger merged, because from
            // then on a rerun does not read it again.
            SyncFile(trust.t.path());
            journal.merged.push_back(Upper(name));
            // The added word makes the step differ from "ledger " + name, so a rerun does not take
            // the finished rows out again.
            record("ledger " + name + " merged");
            Checkpoint(hooks, "merged " + name);
        }
        std::error_code ec;
        // The last four characters, ".DBF", are replaced: ".../ESCROW.DBF" becomes
        // ".../ESCROW.OLD".
        fs::rename(stem, stem.substr(0, stem.size() - 4) + ".OLD", ec);
        if (ec)
            throw std::runtime_error("Cannot rename " + name + ".DBF: " + ec.message());
    }
}

// Turns loans with PIPESTAT "N" and a remaining balance above zero into "S" with INCR_LOAN set. A
// second run does no harm, since a changed row no longer matches "N"; a loan with a zero balance
// keeps its "N".
void pUpdateIncrFlag(TData& data, const UpdateHooks&, UpdateJournal&)
{
    OpenTable loans(Folder(data), "LOAN.DBF");
    xbase::Table& t = loans.t;
    for (t.first(); !t.eof(); t.next()) {
        if (base::trim(t.asString("PIPESTAT")) == "N" && t.asCurrency("REM_BAL") > base::Currency()) {
            t.edit();
            t.setString("PIPESTAT", "S");
            t.setBoolean("INCR_LOAN", true);
            t.post();
        }
    }
    ui::prompt().information("New Loan Field `Incremental Funding` was updated. Please verify Incremental Loans.");
}

// Marks a borrower inactive when a loan of the account has REPORT off or PIPESTAT "I". One such
// loan is enough, even if another loan of the account is active. The flag is only set here, not
// cleared.
void pUpdateBInactive(TData& data, const UpdateHooks& hooks, UpdateJournal&)
{
    Status(hooks, "Updating Inactive Flag...");
    const std::string folder = Folder(data);
    OpenTable borrowers(folder, "BORROWER.DBF");
    std::map<std::string, std::uint32_t> byAccount;
    // emplace keeps the first entry, so for an account standing twice the first borrower row is
    // the one marked. The record numbers stay valid because the table is edited but not packed
    // meanwhile.
    for (borrowers.t.first(); !borrowers.t.eof(); borrowers.t.next())
        byAccount.emplace(base::trim(borrowers.t.asString("ACCOUNT")), borrowers.t.recNo());
    const bool debug = data.DebugMode();
    if (debug)
        ui::prompt().information("1");
    OpenTable loans(folder, "LOAN.DBF", xbase::OpenMode::ReadOnly);
    for (loans.t.first(); !loans.t.eof(); loans.t.next()) {
        const bool report = loans.t.asBoolean("REPORT");
        if (report && base::trim(loans.t.asString("PIPESTAT")) != "I")
            continue;
        const std::string account = base::trim(loans.t.asString("ACCOUNT"));
        const auto it = byAccount.find(account);
        if (it == byAccount.end())
            continue;
        if (debug)
            ui::prompt().information(account);
        borrowers.t.go(it->second);
        borrowers.t.edit();
        borrowers.t.setBoolean("INACTIVE", true);
        borrowers.t.post();
    }
    if (debug)
        ui::prompt().information("2");
    ui::prompt().information("New Loan Field `Inactive Borrower` was updated. Please verify Inactive Loans.");
}

// Copies date, number and amount of an account's last payment into its loan rows. One pass over
// SERVFILE notes the record numbers, so no search or index is needed per loan. A loan without a
// marked payment is left unchanged.
void pUpdateBLast(TData& data, const UpdateHooks& hooks, UpdateJournal&)
{
    Status(hooks, "Updating Borrower Last Payment...");
    const std::string folder = Folder(data);
    std::map<std::string, std::uint32_t> lastRow;
    OpenTable pays(folder, "SERVFILE.DBF", xbase::OpenMode::ReadOnly);
    // If an account has several rows marked LAST_REC, the first in table order is used, because
    // emplace does not replace an entry.
    for (pays.t.first(); !pays.t.eof(); pays.t.next())
        if (pays.t.asBoolean("LAST_REC"))
            lastRow.emplace(base::trim(pays.t.asString("ACCOUNT")), pays.t.recNo());
    OpenTable loans(folder, "LOAN.DBF");
    xbase::Table& t = loans.t;
    if (hooks.detailStart)
        hooks.detailStart(t.recordCount());
    for (t.first(); !t.eof(); t.next()) {
        // One try for each loan, so a bad row does not stop the rest. If moving to the payment
        // fails, no edit has begun and there is nothing to cancel; a failure after edit is
        // cancelled, so the loop can move on.
        try {
            const auto it = lastRow.find(base::trim(t.asString("ACCOUNT")));
            if (it != lastRow.end()) {
                pays.t.go(it->second);
                t.edit();
                t.setDate("LAST_DEP", pays.t.asDate("DEP_DATE"));
                t.setString("LAST_PNUM", pays.t.asString("PMT_NUM"));
                t.setCurrency("LAST_PAMT", pays.t.asCurrency("AMT_REC").cents());
                t.post();
            }
        } catch (const std::exception&) {
            // This loan keeps what it had.
            if (t.state() != xbase::State::Browse)
                t.cancel();
        }
        if (hooks.detailStep)
            hooks.detailStep();
    }
    ui::prompt().information("New Loan Field `Last Payment` was updated.");
}

// Rebuilds the notes in two phases kept in the journal. "copy" fills Notes_new.* while NOTES.*
// stays in place; "swap" moves NOTES.* to Notes_old.* and the new files into its place. A rerun in
// "copy" starts over, one in "swap" does just the moves still open.
void pUpdateNotes(TData& data, const UpdateHooks& hooks, UpdateJournal& journal)
{
    Status(hooks, "Updating Notes...");
    const std::string folder = Folder(data);
    // The order matters: dbf is moved aside first, so the presence of Notes_old.dbf tells the
    // failure branch whether the swap had begun to move files.
    static const char* kExt[] = {"dbf", "cdx", "fpt"};
    auto record = [&](const std::string& step) {
        journal.migration = "12.020";
        journal.migrationStep = step;
        WriteUpdateJournal(folder, journal);
    };
    // Once the new notes are complete ("swap"), a rerun only finishes putting them in place: the
    // old files may already be set aside as Notes_old.*, and NOTES.DBF may be missing meanwhile.
    const bool swapping = journal.migration == "12.020" && journal.migrationStep == "swap";
    // Stays false until the copy is complete. A failure before that has not touched NOTES.*, so
    // there is nothing to put back.
    bool swapStarted = false;
    try {
        if (!swapping) {
            record("copy");
            for (const char* e : kExt)
                if (!DeleteFileInFolder(folder, std::string("Notes_new.") + e))
                    throw std::runtime_error("cannot delete Notes_new");
            xbase::createTable(folder + "/Notes_new.dbf", FieldList("NOTES.DBF"));
            {
                // Both tables are closed and gone at the end of this block, before their files are
                // synced and renamed.
                xbase::Table to(FileInFolder(folder, "Notes_new.dbf"));
                to.open(xbase::OpenMode::Exclusive);
                xbase::Table from(FileInFolder(folder, "NOTES.DBF"));
                from.open(xbase::OpenMode::Exclusive);
                if (hooks.detailStart)
                    hooks.detailStart(from.recordCount());
                for (from.first(); !from.eof(); from.next()) {
                    AppendRecordCopy(from, to);
                    if (hooks.detailStep)
                        hooks.detailStep();
                }
                from.close();
                to.close();
            }
            // Synced before "swap" is recorded, because a rerun that finds "swap" takes
            // Notes_new.* as complete and does not copy again.
            for (const char* e : kExt)
                if (FileExistsInFolder(folder, std::string("Notes_new.") + e))
                    SyncFile(FileInFolder(folder, std::string("Notes_new.") + e));
            for (const char* e : kExt)
                if (!DeleteFileInFolder(folder, std::string("Notes_old.") + e))
                    throw std::runtime_error("cannot delete Notes_old");
            record("swap");
        }
        Checkpoint(hooks, "notes copied");
        swapStarted = true;
        // The old files go to Notes_old.* while the new table has not taken their place (a
        // Notes_old file already there was moved by the attempt that stopped: Notes_old.* were
        // cleared before this step began); then the new memo file, and the new table last, so
        // that NOTES.DBF never stands without its memo file.
        if (FileExistsInFolder(folder, "Notes_new.dbf")) {
            for (const char* e : kExt) {
                if (!FileExistsInFolder(folder, std::string("Notes_old.") + e) &&
                    !Rename(folder, std::string("notes.") + e, std::string("Notes_old.") + e))
                    throw std::runtime_error("cannot rename the notes files");
                Checkpoint(hooks, std::string("notes renamed ") + e);
            }
            if (!Rename(folder, "Notes_new.fpt", "NOTES.FPT"))
                throw std::runtime_error("cannot rename Notes_new.fpt");
            Checkpoint(hooks, "notes new memo in place");
            if (!Rename(folder, "Notes_new.dbf", "NOTES.DBF"))
                throw std::runtime_error("cannot rename Notes_new.dbf");
        }
        // Reached also when Notes_new.dbf is already gone, that is, when an earlier attempt
        // finished the moves but not the index.
        xbase::Table notes(FileInFolder(folder, "NOTES.DBF"));
        notes.open(xbase::OpenMode::Exclusive);
        const auto tags = notes.tagNames();
        // The old index file went to Notes_old.cdx, so the new table normally has no tag yet. The
        // test keeps a rerun from adding ACCOUNT a second time.
        if (std::find(tags.begin(), tags.end(), "ACCOUNT") == tags.end())
            notes.addTag("ACCOUNT", "ACCOUNT+CODE");
        notes.close();
    } catch (const std::exception& e) {
        // The folder never stays without its notes: the old files go back where they were, and
        // the next attempt starts the notes over from them.
        if (swapStarted && FileExistsInFolder(folder, "Notes_old.dbf")) {
            for (const char* ext : kExt) {
                const std::string old = std::string("Notes_old.") + ext;
                if (FileExistsInFolder(folder, old)) {
                    // The new file of this kind has to go first, to free the name for the old one.
                    DeleteFileInFolder(folder, std::string("NOTES.") + ext);
                    Rename(folder, old, "NOTES." + Upper(ext));
                }
            }
            try {
                // An empty step is not "swap", so the next attempt begins again with the copy. If
                // this write fails, the first error is still the one reported.
                record("");
            } catch (const std::exception&) {
            }
        }
        throw std::runtime_error(std::string("Notes update failed. Please contact support!\n\n") + e.what());
    }
}

// Gives code "I" to trust rows that are impounds by either of two signs: the vendor is the
// company's impound account, or the description is "Monthly Impounds". Repeating it sets the same
// value again.
void pUpdateTRCode(TData& data, const UpdateHooks& hooks, UpdateJournal&)
{
    Status(hooks, "Updating Impound Codes...");
    const std::string impoundAccount = base::trim(CompanyText(data, "IMP_ACCT"));
    OpenTable trust(Folder(data), "TRUST1.DBF");
    xbase::Table& t = trust.t;
    for (t.first(); !t.eof(); t.next()) {
        // Without the test for an empty IMP_ACCT, a company with none set would have all rows with
        // a blank vendor number coded as impounds.
        const bool impoundVendor = !impoundAccount.empty() && base::trim(t.asString("VENDOR_NUM")) == impoundAccount;
        if (impoundVendor || base::trim(t.asString("DESC")) == "Monthly Impounds") {
            t.edit();
            t.setString("CODE", "I");
            t.post();
        }
    }
}

void pUpdate270(TData& data, const UpdateHooks&, UpdateJournal&)
{
    const std::string folder = Folder(data);
    if (data.DebugMode())
        ui::prompt().information("Deleting old pmt_in.dbf and bankrec.dbf");
    DeleteFileInFolder(folder, "bankrec.dbf");
    DeleteFileInFolder(folder, "pmt_in.dbf");
}

// Must stay in ascending order of version. RunUpdate stamps LASTUPD after each entry, so one
// placed behind a higher version would no longer be due: after 12.240 is stamped, a 12.100 further
// down would be skipped.
const std::vector<Migration>& Migrations()
{
    static const std::vector<Migration> list = {
        {"9.5", "pCombineTrust",
         [](TData& d, const UpdateHooks& h, UpdateJournal& j) {
             // The message is shown here, after the merge has returned, so it does not appear when
             // the merge raised.
             pCombineTrust(d, h, j);
             ui::prompt().information("Trust Accounts combined. Please verify Escrow Accounts");
         }},
        {"10.033", "pUpdateIncrFlag", pUpdateIncrFlag},
        {"11.00", "pUpdateBInactive", pUpdateBInactive},
        {"11.070", "pUpdateBLast", pUpdateBLast},
        {"12.020", "pUpdateNotes", pUpdateNotes},
        {"12.240", "pUpdateTRCode", pUpdateTRCode},
        {"12.270", "pUpdate270", pUpdate270},
    };
    return list;
}

// Due means strictly older. With the stored version "11.0" the minors compare as "000": 11.00 is
// equal and not due, 11.070 is due, and 9.5 and 10.033 fall out by their majors. An empty stored
// version raises.
bool MigrationDue(const std::string& storedVersion, const char* migrationVersion)
{
    // Three minor digits, the width LASTUPD holds: "10.030" is older than "10.033".
    return IsOlderVersion(migrationVersion, base::trim(storedVersion), 3);
}

// ---- Continue ---------------------------------------------------------------------------------

UpdateResult RunUpdate(TData& data, const UpdateHooks& hooks)
{
    const std::string folder = Folder(data);
    // Every table of the data module closed and its handles given back.
    data.ListDataTables();
    data.Disconnect();
    data.Connect(folder);

    std::vector<std::string> tables;
    UpdateJournal journal;
    bool retry = false;
    try {
        tables = UpdateTableList(data.ListDataTables());
        // Two signs make this run a retry: a journal in the folder, or CUR_CHOICE 99 in the
        // company row, which also catches an unfinished update whose journal is gone.
        retry = ReadUpdateJournal(folder, journal);
        // A table whose rows wait in its source copy has no X.DBF, so the list lacks it: it is
        // the first to finish.
        if (!journal.table.empty() && FileExistsInFolder(folder, journal.table + ".BAK") &&
            std::find(tables.begin(), tables.end(), journal.table) == tables.end())
            tables.insert(tables.begin(), journal.table);
        HeldTable held(data, data.tblCompany);
        data.tblCompany.first();
        retry = retry || (!data.tblCompany.eof() && data.tblCompany.asInteger("CUR_CHOICE") == 99);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return UpdateResult::Failed;
    }

    // Tested before the backup, the journal and the 99 mark, so a refusal on a first attempt does
    // not make the next one look like a retry.
    if (const std::string locked = CheckExclusiveAccess(folder, tables); !locked.empty()) {
        ui::prompt().warning(locked);
        return UpdateResult::Failed;
    }
    // A retry makes no backup: the set made before the first attempt is the one to go back to,
    // and the folder now holds tables the update has changed.
    if (!retry && hooks.backup) {
        std::string set;
        // Without a backup the update does not begin. Nothing is recorded yet, so the next attempt
        // asks for the backup again.
        if (!hooks.backup(set))
            return UpdateResult::Failed;
        journal.backupFolder = set;
    }

    try {
        // The record first: from here on every stop leaves a rerun that knows where it was.
        WriteUpdateJournal(folder, journal);
        // The 99 stays in the row through every failure below and is taken back by the final
        // stamp, so the next start sees that an update is unfinished.
        EditCompany(data, [](xbase::Table& c) { c.setInteger("CUR_CHOICE", 99); });
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return UpdateResult::Failed;
    }
    // The table list closed the company table and the hold above; nothing of the module is open.
    data.ListDataTables();
    Checkpoint(hooks, "started");

    LayoutOptions options;
    options.expandedWebFields = data.Options.OptExpandedWebFields();
    options.customerCode = data.CompanyAccount;
    DroppedValues dropped;
    std::string error;
    std::string message;
    const std::string setAside =
        !journal.table.empty() && FileExistsInFolder(folder, journal.table + ".BAK") ? journal.table : std::string();
    const bool made0 = fMakeDbf(folder, 0, options, hooks, error, setAside);
    // setAside is not passed here: the table whose rows wait in X.BAK needs its X.NEW as well.
    const bool made1 = fMakeDbf(folder, 1, options, hooks, error);
    // Without every X.NEW of this run a rebuild could take a stale one.
    const bool rebuilt = made1 && RebuildListedTables(folder, tables, hooks, dropped, message, &journal);
    if (!message.empty())
        ui::prompt().error(message);
    // Journal and mark are left in place, so running the update again goes on from the recorded
    // step.
    if (!made0 || !made1 || !rebuilt) {
        if (!error.empty())
            ui::prompt().error(error);
        if (!dropped.message().empty())
            ui::prompt().warning(dropped.message());
        ui::prompt().error("Update Process Failed!");
        return UpdateResult::Failed;
    }
    Checkpoint(hooks, "rebuilt");

    // The rebuild deleted the old index files, so they are built anew before the migrations open
    // the tables.
    if (hooks.reindex) {
        if (const std::string stop = hooks.reindex(); !stop.empty())
            return UpdateResult::Failed;  // the reindex has shown it
    }
    Checkpoint(hooks, "reindexed");

    try {
        std::string stored = CompanyText(data, "LASTUPD");
        for (const Migration& m : Migrations()) {
            if (!MigrationDue(stored, m.version))
                continue;
            // The order is run, stamp the version, then clear the journal. A stop before the stamp
            // runs the migration again with its recorded step; a stop after it leaves an entry for
            // a migration no longer due, which the others ignore.
            m.run(data, hooks, journal);
            // A retry runs only the migrations still due.
            EditCompany(data, [&m](xbase::Table& c) { c.setString("LASTUPD", m.version); });
            stored = m.version;
            journal.migration.clear();
            journal.migrationStep.clear();
            journal.merged.clear();
            WriteUpdateJournal(folder, journal);
            Checkpoint(hooks, std::string("migrated ") + m.version);
        }
        // Version, date and the end of the 99 mark go into one post, so the row does not show a
        // finished update with an old version.
        EditCompany(data, [](xbase::Table& c) {
            c.setString("LASTUPD", std::string(StoredProgramVersion));
            c.setDate("UPDATED", base::Date::today());
            c.setInteger("CUR_CHOICE", 0);
        });
        Checkpoint(hooks, "stamped");
        // Removed after the stamp, so the record lasts as long as the update counts as unfinished.
        RemoveUpdateJournal(folder);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        if (!dropped.message().empty())
            ui::prompt().warning(dropped.message());
        return UpdateResult::Failed;
    }
    // Dropped values do not fail the update, so they are reported on success as well.
    if (!dropped.message().empty())
        ui::prompt().warning(dropped.message());
    DeleteNewFiles(folder);
    return UpdateResult::Done;
}

} // namespace core
