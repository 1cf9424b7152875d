/*
 * Copies the tables of a data folder, with their index, memo and .BAK files and the report files,
 * into a backup folder and back again. Both directions go through the same refusals and the same
 * exclusive hold, and copy through the caller's hook when one is set. A backup writes straight
 * into its target and carries on past a file that fails. A restore first copies the whole set into
 * a staging folder and reads its tables through, and only then swaps files by renaming, so that a
 * failed step can be taken back. The hold is given up only after the table files are copied or
 * swapped, and before later steps open them again.
 */
#include "core/BackupCopy.h"

#include "base/Text1252.h"
#include "core/DataFolder.h"
#include "core/Startup.h"
#include "core/UpdateJournal.h"
#include "xbase/Error.h"
#include "xbase/Table.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace core {

namespace {

std::string NameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

// Replaces a target that exists already. The error code overload turns a failed copy into false
// instead of an exception.
bool PlainCopy(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

// The hook takes the place of the plain copy altogether. An exception from either counts as false,
// so callers have a single kind of failure to handle.
bool CopyOne(const BackupHooks& hooks, const std::string& from, const std::string& to)
{
    try {
        return hooks.copyFile ? hooks.copyFile(from, to) : PlainCopy(from, to);
    } catch (const std::exception&) {
        return false;
    }
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : ", ") + n;
    return s.empty() ? std::string("none") : s;
}

// The refusals both directions share: one folder for both, a table in use elsewhere. Otherwise
// every table is held exclusively from here on.
std::string Refusal(const std::string& dataFolder, const std::string& backupFolder,
                    const std::vector<std::string>& names, ExclusiveHold& hold)
{
    if (SameFolder(dataFolder, backupFolder))
        return "Source and backup files cannot be in the same directory!";
    // The hold is the caller's object, so the tables stay held after this returns. An empty text
    // means go ahead.
    return hold.Acquire(dataFolder, names);
}

} // namespace

// Resolves both paths as far as they exist, so that a folder not yet created can still be compared
// by its text.
bool SameFolder(const std::string& a, const std::string& b)
{
    std::error_code ec1;
    std::error_code ec2;
    const fs::path pa = fs::weakly_canonical(fs::path(a), ec1);
    const fs::path pb = fs::weakly_canonical(fs::path(b), ec2);
    if (!ec1 && !ec2) {
        std::error_code ec;
        // The file system itself is asked first, which finds one directory behind two spellings,
        // such as a link. It can only answer when both exist; otherwise the text comparison below
        // decides.
        if (fs::exists(pa, ec) && fs::exists(pb, ec) && fs::equivalent(pa, pb, ec))
            return true;
        // Normalizing keeps a trailing slash, so "/data/" and "/data" would differ without this.
        // The size test keeps the root "/" from becoming empty.
        auto trimmed = [](const fs::path& p) {
            std::string s = p.lexically_normal().string();
            while (s.size() > 1 && s.back() == '/')
                s.pop_back();
            return s;
        };
        return trimmed(pa) == trimmed(pb);
    }
    // Reached when a path could not be resolved: the texts alone are compared, without the file
    // system.
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// The first item is a count and the rest are names: "2,A,B,C" gives A and B, while "3,A" gives
// just A. A first item that is no number, as in an empty list, raises invalid_argument.
std::vector<std::string> SplitTableList(const std::string& list)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto comma = list.find(',', start);
        parts.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    std::size_t count = 0;
    try {
        std::size_t used = 0;
        count = static_cast<std::size_t>(std::stoul(parts.front(), &used));
        // stoul stops quietly at the first character that is no digit, so "2x" would pass as 2
        // without this. The throw lands in the handler below, which gives every bad count the same
        // message.
        if (used != parts.front().size())
            throw std::invalid_argument(parts.front());
    } catch (const std::exception&) {
        throw std::invalid_argument("'" + parts.front() + "' is not a valid integer value");
    }
    parts.erase(parts.begin());
    // Only ever shortens: a count larger than the number of names must not add empty ones.
    if (parts.size() > count)
        parts.resize(count);
    return parts;
}

std::string ExclusiveLockMessage(const std::string& fileName)
{
    const std::string pad22(22, ' ');
    return pad22 + "Cannot lock files EXCLUSIVELY!\n\n" + pad22 + fileName + "\n\n" + std::string(10, ' ') +
           "Please make sure everyone is out from the program.";
}

ExclusiveHold::ExclusiveHold() = default;

// Every early return of a backup or restore relies on this to give the tables back.
ExclusiveHold::~ExclusiveHold()
{
    Release();
}

// All or nothing: the first table that cannot be had releases those already held and is named in
// the message returned. An empty string means success. A hold left from an earlier call is given
// up first.
std::string ExclusiveHold::Acquire(const std::string& folder, const std::vector<std::string>& names)
{
    Release();
    for (const std::string& name : names) {
        const std::string file = name + ".DBF";
        // A listed table that the folder lacks is no obstacle; a restore may be about to bring it.
        if (!FileExistsInFolder(folder, file))
            continue;
        auto t = std::make_unique<xbase::Table>(FileInFolder(folder, file));
        try {
            t->open(xbase::OpenMode::Exclusive);
        } catch (const xbase::Error& e) {
            // The table file itself was had exclusively before its index file failed to open (an
            // index of another engine, a damaged one): nobody else uses it, and the reindex that
            // follows a restore or an update builds the index anew.
            const std::string failed = base::cp1252::upper(e.file());
            // The file named in the error, not the table asked for, tells an index failure from a
            // table in use. Such a table never enters held_, so Release has nothing to close for
            // it.
            if (failed.size() > 4 && failed.compare(failed.size() - 4, 4, ".CDX") == 0)
                continue;
            Release();
            return ExclusiveLockMessage(base::cp1252::upper(file));
        } catch (const std::exception&) {
            Release();
            return ExclusiveLockMessage(base::cp1252::upper(file));
        }
        held_.push_back(std::move(t));
    }
    return {};
}

// Runs from the destructor too, so a close that fails is swallowed, and one bad table does not
// keep the others from being closed. A second call finds the list empty and does nothing.
void ExclusiveHold::Release()
{
    for (auto& t : held_) {
        try {
            t->close();
        } catch (const std::exception&) {
        }
    }
    held_.clear();
}

// Names the files a table may have, not those it has: callers test each for existence. Only NOTES
// gets a memo file here, whatever the case of its name.
std::vector<std::string> TableFileNames(const std::string& baseName)
{
    std::vector<std::string> files = {baseName + ".DBF", baseName + ".CDX", baseName + ".BAK"};
    if (base::cp1252::upper(baseName) == "NOTES")
        files.push_back(baseName + ".FPT");
    return files;
}

// A backup calls this on the copy in the backup folder, never on the live table. Without it a
// restored set would bring back the logons of the moment it was made, and the next restore would
// refuse because of them.
void ClearLogonMarkers(const std::string& folder)
{
    xbase::Table users(FileInFolder(folder, "USERS.DBF"));
    users.open(xbase::OpenMode::Exclusive);
    const bool hasLoggedOn = users.hasField("LOGGED_ON");
    for (users.first(); !users.eof(); users.next()) {
        // Either mark counts: SETTINGS beginning with W, or LOGGED_ON being true. The rfind with
        // position 0 tests only the start of the text. LOGGED_ON is read only when the table has
        // that field. UserLoggedOnElsewhere applies the same test, so the two must change
        // together.
        const bool marked = users.asString("SETTINGS").rfind('W', 0) == 0 ||
                            (hasLoggedOn && users.asBoolean("LOGGED_ON"));
        if (!marked)
            continue;
        users.edit();
        if (hasLoggedOn)
            users.setBoolean("LOGGED_ON", false);
        users.setString("SETTINGS", "");
        users.post();
    }
    users.close();
}

// Nothing is undone on failure: each file that fails is noted, the rest are still copied, and the
// result is not ok. The files list holds those that were copied.
BackupOutcome BackupTables(const std::string& dataFolder, const std::string& backupFolder,
                           const std::vector<std::string>& names, const BackupHooks& hooks)
{
    BackupOutcome out;
    ExclusiveHold hold;
    out.message = Refusal(dataFolder, backupFolder, names, hold);
    if (!out.message.empty())
        return out;

    out.ok = true;
    std::vector<std::string> failed;
    bool users = false;
    for (const std::string& name : names) {
        if (hooks.tableStarted)
            hooks.tableStarted("Backing up " + name);
        for (const std::string& file : TableFileNames(name)) {
            // An absent index, memo or .BAK file is normal and does not count as a failure.
            if (!FileExistsInFolder(dataFolder, file))
                continue;
            const std::string from = FileInFolder(dataFolder, file);
            if (!CopyOne(hooks, from, FileInFolder(backupFolder, NameOf(from)))) {
                out.ok = false;
                failed.push_back(NameOf(from));
            } else {
                out.files.push_back(NameOf(from));
            }
        }
        // Remembered so that a run without USERS leaves alone a USERS.DBF already lying in the
        // backup folder.
        if (base::cp1252::upper(name) == "USERS")
            users = true;
        if (hooks.step)
            hooks.step();
    }
    hold.Release();
    // The folder's own report files and templates belong to the set as much as the tables: a
    // restored folder whose reports were edited since would otherwise print with today's.
    const std::vector<std::string> reports = ReportAndTemplateFiles(dataFolder);
    if (!reports.empty() && hooks.tableStarted)
        hooks.tableStarted("Backing up report files and templates");
    for (const std::string& file : reports) {
        // By their exact names: a folder may hold two that differ only in case.
        if (!CopyOne(hooks, dataFolder + "/" + file, backupFolder + "/" + file)) {
            out.ok = false;
            failed.push_back(file);
        } else {
            out.files.push_back(file);
        }
    }
    // Has to follow the copying, since it edits the copy. A failure here makes the run not ok,
    // with the reason beside the file name, though the file itself was copied.
    if (users && FileExistsInFolder(backupFolder, "USERS.DBF")) {
        try {
            ClearLogonMarkers(backupFolder);
        } catch (const std::exception& e) {
            out.ok = false;
            failed.push_back(std::string("USERS.DBF (") + e.what() + ")");
        }
    }
    if (!out.ok)
        out.message = "These files were not copied: " + Joined(failed);
    return out;
}

// Adds to the listed names those known tables that the set has and the data folder lacks. With A
// listed and A and B known, B joins only when B.DBF is in the backup folder and not in the data
// folder.
std::vector<std::string> RestoreNames(const std::string& dataFolder, const std::string& backupFolder,
                                      const std::vector<std::string>& listed, const std::vector<std::string>& known)
{
    std::vector<std::string> names = listed;
    for (const std::string& k : known) {
        const std::string upper = base::cp1252::upper(k);
        bool have = false;
        for (const std::string& n : names)
            have = have || base::cp1252::upper(n) == upper;
        // A known table that the data folder does have stays out unless it was listed, so it is
        // not replaced unasked.
        if (!have && !FileExistsInFolder(dataFolder, k + ".DBF") && FileExistsInFolder(backupFolder, k + ".DBF"))
            names.push_back(k);
    }
    return names;
}

// Finds what lies in the backup folder beyond the files of the given tables and the report files.
// Names are compared in upper case, so notes.dbf counts as NOTES.DBF. Subfolders are passed over,
// and a folder that cannot be read gives an empty list.
std::vector<std::string> OtherSetFiles(const std::string& backupFolder, const std::vector<std::string>& names)
{
    std::vector<std::string> wanted;
    for (const std::string& n : names)
        for (const std::string& f : TableFileNames(n))
            wanted.push_back(base::cp1252::upper(f));
    for (const std::string& f : ReportAndTemplateFiles(backupFolder))
        wanted.push_back(base::cp1252::upper(f));
    std::vector<std::string> other;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(backupFolder, ec)) {
        if (!e.is_regular_file(ec))
            continue;
        const std::string name = e.path().filename().string();
        if (std::find(wanted.begin(), wanted.end(), base::cp1252::upper(name)) == wanted.end())
            other.push_back(name);
    }
    // Directory order is unspecified; sorting makes the list the same from run to run.
    std::sort(other.begin(), other.end());
    return other;
}

// Gives the upper-case name of the first marked user other than the caller's own, whose mark is
// expected while the program runs. Errors from opening or reading the table reach the caller.
std::string UserLoggedOnElsewhere(const std::string& folder, const std::string& ownUser)
{
    if (!FileExistsInFolder(folder, "USERS.DBF"))
        return {};
    xbase::Table users(FileInFolder(folder, "USERS.DBF"));
    users.open(xbase::OpenMode::ReadOnly);
    users.setIndexTag("");
    const bool hasLoggedOn = users.hasField("LOGGED_ON");
    const std::string own = base::cp1252::upper(ownUser);
    for (users.first(); !users.eof(); users.next()) {
        const bool marked =
            users.asString("SETTINGS").rfind('W', 0) == 0 || (hasLoggedOn && users.asBoolean("LOGGED_ON"));
        std::string name = base::cp1252::upper(users.asString("NAME"));
        // For a name of blanks only the search gives npos, and the erase then empties the string.
        name.erase(0, name.find_first_not_of(' '));
        if (marked && name != own)
            return name;
    }
    return {};
}

// A COMPANY.DBF that cannot be opened or has no rows also gives false, so false does not prove
// that a version was read.
bool FolderVersionIsOlder(const std::string& folder)
{
    try {
        xbase::Table c(FileInFolder(folder, "COMPANY.DBF"));
        c.open(xbase::OpenMode::ReadOnly);
        c.setIndexTag("");
        c.first();
        if (c.eof())
            return false;
        std::string v = c.asString("LASTUPD");
        v.erase(0, v.find_first_not_of(' '));
        return IsOlderVersion(ProgramVersion, v, 2);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// A missing file, an empty table and a read error all give an empty name, just like a blank one.
// That is why the restore tests for COMPANY.DBF itself before it compares names.
std::string CompanyNameIn(const std::string& folder)
{
    try {
        if (!FileExistsInFolder(folder, "COMPANY.DBF"))
            return {};
        xbase::Table c(FileInFolder(folder, "COMPANY.DBF"));
        c.open(xbase::OpenMode::ReadOnly);
        c.setIndexTag("");
        c.first();
        std::string name = c.eof() ? std::string() : c.asString("CO_NAME");
        name.erase(0, name.find_first_not_of(' '));
        return name;
    } catch (const std::exception&) {
        return {};
    }
}

// Opens a staged table and reads every field of every row (memo texts included) and checks
// each index tag against the rows; raises with the engine's report.
void VerifyStagedTable(const std::string& stage, const std::string& baseName)
{
    xbase::Table t(FileInFolder(stage, baseName + ".DBF"));
    t.open(xbase::OpenMode::ReadOnly);
    t.setIndexTag("");
    // With deleted rows shown the loop reads them as well, so damage in them is found too.
    t.setShowDeleted(true);
    const int fields = static_cast<int>(t.fields().size());
    // The values are thrown away: reading them is the test, and a field that cannot be read
    // raises.
    for (t.first(); !t.eof(); t.next())
        for (int f = 0; f < fields; ++f)
            (void)t.asString(f);
    t.verifyIndex();
    t.close();
}

// A file missing on either side counts as different, so a report the data folder lacks is offered
// for restoring. Comparing sizes first saves reading files of unequal length.
bool SameBytes(const std::string& a, const std::string& b)
{
    std::error_code ea;
    std::error_code eb;
    const auto sa = fs::file_size(a, ea);
    const auto sb = fs::file_size(b, eb);
    if (ea || eb || sa != sb)
        return false;
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Staging and set-aside folders lie inside the data folder so that this remains a move within one
// file system; a rename across two would fail.
bool PlainRename(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

} // namespace

// Runs in a fixed order: refusals, staging and verifying, the questions, the swap, then the finish
// hook. The data folder's own tables are untouched until the swap begins, so anything that fails
// earlier needs only the staging folder removed.
BackupOutcome RestoreTables(const std::string& dataFolder, const std::string& backupFolder,
                            const std::vector<std::string>& names, const BackupHooks& hooks)
{
    BackupOutcome out;
    std::string other;
    try {
        other = UserLoggedOnElsewhere(dataFolder, hooks.ownUser);
    } catch (const std::exception&) {
        // USERS.DBF cannot be read: the hold below names whoever holds it.
    }
    if (!other.empty()) {
        out.message = "User " + other +
                      " is logged on at another workstation: everyone must be out of the program before a restore.\n"
                      "A logon left by a workstation that stopped is cleared by Utilities > Logoff All Users.";
        return out;
    }
    // Read before the tables are held: the hold keeps everyone else, this reader too, out.
    const std::string ownCompany = CompanyNameIn(dataFolder);
    ExclusiveHold hold;
    out.message = Refusal(dataFolder, backupFolder, names, hold);
    if (!out.message.empty())
        return out;

    // Every file of the set copied into a staging folder beside the tables, under its own name,
    // so that each table can be opened there with its memo and index files.
    const std::string stage = dataFolder + "/RESTORE.NEW";
    const std::string kept = dataFolder + "/RESTORE.OLD";
    std::error_code ec;
    // A staging folder left by a run that stopped holds nothing but copies, so it can go.
    fs::remove_all(stage, ec);
    // Files here may be the only ones left of what an earlier restore replaced, so they are never
    // deleted on a new run; the restore refuses instead.
    if (fs::exists(kept, ec) && !fs::is_empty(kept, ec)) {
        out.message = "The folder " + kept +
                      " holds the files an earlier restore replaced: put them back or move them away first.";
        return out;
    }
    fs::remove_all(kept, ec);
    fs::create_directory(stage, ec);
    // The way of one file: temp is its staged copy, target its place in the data folder, and
    // keptAs where the file it replaces waits until the restore is complete.
    struct Staged {
        std::string temp;
        std::string target;
        std::string keptAs;
    };
    // One group for each table, at the same index as its name; the report files may follow as one
    // last group. The swap keeps pointers into these vectors, so nothing may be added once it has
    // begun.
    std::vector<std::vector<Staged>> staged(names.size());
    // For failures before the swap only: it drops the staging folder and puts no file back.
    auto fail = [&](const std::string& text) {
        fs::remove_all(stage, ec);
        out.message = text;
        return out;
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (hooks.tableStarted)
            hooks.tableStarted("Restoring file " + names[i]);
        for (const std::string& file : TableFileNames(names[i])) {
            if (!FileExistsInFolder(backupFolder, file))
                continue;
            const std::string from = FileInFolder(backupFolder, file);
            const std::string target = FileInFolder(dataFolder, NameOf(from));
            const std::string temp = stage + "/" + base::cp1252::upper(NameOf(from));
            if (!CopyOne(hooks, from, temp))
                return fail("The file " + NameOf(from) + " could not be copied from " + backupFolder +
                            ". No table was restored; every table is as it was.");
            staged[i].push_back({temp, target, kept + "/" + base::cp1252::upper(NameOf(from))});
        }
        // A set may hold just an index or .BAK file for a name; then there is no table to open and
        // check.
        if (!staged[i].empty() && FileExistsInFolder(stage, names[i] + ".DBF")) {
            try {
                VerifyStagedTable(stage, names[i]);
            } catch (const std::exception& e) {
                return fail("The backup set in " + backupFolder + " cannot be restored: " + names[i] + ".DBF: " +
                            e.what() + "\nNo table was replaced; every table is as it was.");
            }
        }
        if (hooks.step)
            hooks.step();
    }
    // Asked after staging because the set's name is read from the staged copy. Without a hook, or
    // when the names are equal, the restore goes on without a question.
    if (hooks.confirmOtherCompany) {
        const std::string setCompany = CompanyNameIn(stage);
        if (FileExistsInFolder(stage, "COMPANY.DBF") && setCompany != ownCompany &&
            !hooks.confirmOtherCompany(setCompany, ownCompany))
            return fail("Restore cancelled: the set is of another company. Nothing was replaced.");
    }
    // The set's report files and templates replace the folder's own only when the user says so:
    // they may have been edited since the backup. Those the folder holds as they are need no word.
    std::vector<std::string> reports;
    // By their exact names: a folder may hold two that differ only in case.
    for (const std::string& file : ReportAndTemplateFiles(backupFolder))
        if (!SameBytes(backupFolder + "/" + file, dataFolder + "/" + file))
            reports.push_back(file);
    // A refusal, or no hook at all, leaves the folder's reports as they are and the table restore
    // still goes on.
    if (!reports.empty() && hooks.confirmReportFiles && hooks.confirmReportFiles(reports)) {
        std::vector<Staged> group;
        for (const std::string& file : reports) {
            const std::string temp = stage + "/" + file;
            if (!CopyOne(hooks, backupFolder + "/" + file, temp))
                return fail("The file " + file + " could not be copied from " + backupFolder +
                            ". No table was restored; every table is as it was.");
            group.push_back({temp, dataFolder + "/" + file, kept + "/" + file});
        }
        // As one more group the reports share the swap of the tables, and are put back with them
        // if a step fails.
        staged.push_back(std::move(group));
        out.reportFilesRestored = true;
    }

    // The files the set replaces go aside, the set's take their place; a step that fails puts
    // every one back.
    fs::create_directory(kept, ec);
    // Treats an exception as a failed rename, so that it leads to putting the files back instead
    // of leaving the swap half done.
    auto move = [&hooks](const std::string& from, const std::string& to) {
        try {
            return hooks.renameFile ? hooks.renameFile(from, to) : PlainRename(from, to);
        } catch (const std::exception&) {
            return false;
        }
    };
    // Two lists because a file that is new to the folder is placed without anything having been
    // set aside: undoing it means removing it, with no old file to rename back.
    std::vector<const Staged*> placed;
    std::vector<const Staged*> aside;
    // The set's files are removed first to free their names for the old ones. RESTORE.OLD is
    // deleted only when every old file came back, since otherwise it still holds the rest.
    auto putBack = [&] {
        bool all = true;
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            fs::remove((*it)->target, ec);
        // The rename stands before "&& all" so that it is still tried for the remaining files
        // after one has failed.
        for (auto it = aside.rbegin(); it != aside.rend(); ++it)
            all = PlainRename((*it)->keptAs, (*it)->target) && all;
        if (all)
            fs::remove_all(kept, ec);
        fs::remove_all(stage, ec);
        return all;
    };
    std::string failure;
    for (const auto& table : staged) {
        for (const Staged& s : table) {
            if (fs::exists(s.target, ec)) {
                if (!move(s.target, s.keptAs)) {
                    failure = "cannot set aside " + NameOf(s.target);
                    break;
                }
                // Noted before the next move, so that if placing the new file fails, the old one
                // already set aside is still put back.
                aside.push_back(&s);
            }
            if (!move(s.temp, s.target)) {
                failure = "cannot put " + NameOf(s.target) + " in place";
                break;
            }
            placed.push_back(&s);
            out.replacedAny = true;
            out.files.push_back(NameOf(s.target));
        }
        // The break inside the inner loop ends only the current group; this one stops the
        // remaining groups.
        if (!failure.empty())
            break;
    }
    // Given up before the finish hook, which could not open the restored tables while they were
    // held. A text returned by the hook counts as a failed step and undoes the whole swap.
    hold.Release();
    if (failure.empty() && hooks.finish)
        failure = hooks.finish();
    if (!failure.empty()) {
        const bool back = putBack();
        // After a complete undo nothing counts as replaced; the flag stays true only when some old
        // files are still in RESTORE.OLD.
        out.replacedAny = !back;
        out.files.clear();
        out.reportFilesRestored = false;
        out.message = "The restore did not go through: " + failure + ".\n" +
                      (back ? std::string("Every replaced file was put back; every table is as it was.")
                            : "Not every replaced file could be put back: they are in " + kept + ".");
        return out;
    }
    // From here on the restore can no longer be undone, so this must wait until the finish hook
    // has succeeded.
    fs::remove_all(kept, ec);
    fs::remove_all(stage, ec);
    // The folder is the set's now: an update journal of the tables it replaced no longer applies,
    // nor the source copy it names (unless the set brought that file itself).
    try {
        // An error in this part is passed over: the restored tables are in place by now and the
        // old ones gone, so the result is still ok.
        UpdateJournal journal;
        if (ReadUpdateJournal(dataFolder, journal)) {
            const std::string bak = journal.table + ".BAK";
            if (!journal.table.empty() && !FileExistsInFolder(backupFolder, bak))
                DeleteFileInFolder(dataFolder, bak);
            RemoveUpdateJournal(dataFolder);
        }
    } catch (const std::exception&) {
    }
    out.ok = true;
    return out;
}

} // namespace core
