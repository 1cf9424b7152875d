#pragma once
// The copies behind the backup window: the data module's table files into a backup folder and
// back. Both take every listed table exclusively first and hold it until the copies are done, so
// no copy holds a torn row and no restore lands under a program that has the table open; a
// restore copies each file under a temporary name first and renames it into place, so a failed
// restore leaves every table wholly as it was or wholly restored.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xbase {
class Table;
}

namespace core {

// What a run tells its window, and the one file operation tests may make fail.
struct BackupHooks {
    // "Backing up LOAN", "Restoring file LOAN" (the window shows it and lets the message queue run).
    std::function<void(const std::string& text)> tableStarted;
    // One table done.
    std::function<void()> step;
    // Copies a file, replacing the target; false when it failed. Empty: a plain file copy.
    std::function<bool(const std::string& from, const std::string& to)> copyFile;
    // Renames a file into place, replacing the target; false when it failed. Empty: a plain rename.
    std::function<bool(const std::string& from, const std::string& to)> renameFile;

    // Restore only. The user restoring: that user's own logon marker does not count as a
    // workstation present.
    std::string ownUser;
    // Asked when the set's company (the COMPANY row's CO_NAME) differs from the folder's; false
    // stops the restore with nothing replaced. Empty: such a set is restored.
    std::function<bool(const std::string& setCompany, const std::string& folderCompany)> confirmOtherCompany;
    // Runs once every file of the set is in place (the reindex): the error text it returns puts
    // every replaced file back, so its failure is the restore's.
    std::function<std::string()> finish;
    // Asked, before any file is replaced, when the set holds report files or templates that the
    // data folder lacks or holds otherwise (their names given); true puts those back too. Empty:
    // the folder keeps its own.
    std::function<bool(const std::vector<std::string>& files)> confirmReportFiles;
};

// What a run reports besides its result: the text to show when it refused or failed, and whether
// a table of the data folder was replaced (a restore then needs the reindex, even a failed one).
struct BackupOutcome {
    bool ok = false;
    bool replacedAny = false;
    std::string message;
    // The files a run that went through wrote: into the set (backup) or into the data folder
    // (restore), by file name in the order written.
    std::vector<std::string> files;
    // Restore: the set's report files and templates were put back.
    bool reportFilesRestored = false;
};

// Whether two names denote one folder (trailing separators, "." and "..", symbolic links).
bool SameFolder(const std::string& a, const std::string& b);

// The base names of TData::ListDataTables' text ("2,COMPANY,USERS"). Raises std::invalid_argument
// when its count is not a number (no table file found).
std::vector<std::string> SplitTableList(const std::string& list);

// The message for a table that cannot be had exclusively.
std::string ExclusiveLockMessage(const std::string& fileName);

// Every listed table of the folder whose .DBF exists, opened exclusively and held while the object
// lives. Acquire returns an empty text, or the lock message naming the first table another
// program holds (then nothing is held).
class ExclusiveHold {
public:
    ExclusiveHold();
    ~ExclusiveHold();
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;
    std::string Acquire(const std::string& folder, const std::vector<std::string>& names);
    void Release();

private:
    std::vector<std::unique_ptr<xbase::Table>> held_;
};

// The files of a table: NAME.DBF, NAME.CDX, NAME.BAK, and NOTES.FPT for NOTES.
std::vector<std::string> TableFileNames(const std::string& baseName);

// Copies the tables' files from the data folder into the backup folder (each file when it exists,
// replacing the target of any case), then the folder's report files and templates, then clears
// the logon markers in the copied USERS.DBF.
// Refused with a message when both name one folder or a table is in use elsewhere.
BackupOutcome BackupTables(const std::string& dataFolder, const std::string& backupFolder,
                           const std::vector<std::string>& names, const BackupHooks& hooks = {});

// Restores the tables' files from the backup folder into the data folder, each file that the set
// holds; tables the set lacks keep their files. Refused as BackupTables is, and while a user other
// than hooks.ownUser is marked logged on in the folder. Every file of the set is first copied into
// a staging folder and each table opened there and verified (rows, memo texts, index tags): a set
// that fails replaces nothing. The replaced files are kept aside until the restore, hooks.finish
// included, has succeeded, and all put back when any step fails. A successful restore also ends
// a structure update's journal: the folder is now the set's. The set's report files and templates
// come back with the tables only when hooks.confirmReportFiles says so.
BackupOutcome RestoreTables(const std::string& dataFolder, const std::string& backupFolder,
                            const std::vector<std::string>& names, const BackupHooks& hooks = {});

// The tables a restore brings in: those listed (the folder's), then every table of `known` (the
// program's) that the folder lacks and the set holds.
std::vector<std::string> RestoreNames(const std::string& dataFolder, const std::string& backupFolder,
                                      const std::vector<std::string>& listed, const std::vector<std::string>& known);
// The files of the set that are no file of the named tables, nor report files or templates: a
// restore lists them, never copies them.
std::vector<std::string> OtherSetFiles(const std::string& backupFolder, const std::vector<std::string>& names);
// Whether the folder's COMPANY.LASTUPD is older than the program's version (false when unreadable).
bool FolderVersionIsOlder(const std::string& folder);
// The first user of the folder's USERS.DBF marked logged on, other than ownUser; empty when none.
std::string UserLoggedOnElsewhere(const std::string& folder, const std::string& ownUser);

// In the USERS.DBF of a folder: every row logged on (SETTINGS beginning with "W", or LOGGED_ON
// true) gets LOGGED_ON false and an empty SETTINGS. Raises xbase::Error.
void ClearLogonMarkers(const std::string& folder);

} // namespace core
