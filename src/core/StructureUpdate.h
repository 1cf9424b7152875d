#pragma once
// The database structure update: every table of the data module rebuilt in today's layout with
// its rows copied back by field name, missing tables created, the data migrations the stored
// version still lacks, the reindex and the version stamp. The window "Quorvane Structure Updates"
// (core/MakeNews.h) runs it; the steps are plain functions over the data folder.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TData;

namespace xbase {
class Table;
}

namespace core {

struct LayoutOptions;
struct UpdateJournal;

// What the update tells its window and asks of it.
struct UpdateHooks {
    // The ask flag's question ("Create table WPTABLE.DBF?"); empty: every missing table is created.
    std::function<bool(const std::string& question)> confirmCreate;
    // The current step (lblTable); the window lets the message queue run.
    std::function<void(const std::string& text)> status;
    // The rows of the current step (PgBarDtl): its size, then one step per row.
    std::function<void(std::size_t count)> detailStart;
    std::function<void()> detailStep;
    // One table rebuilt (ProgressBar).
    std::function<void()> tableStep;
    // The automatic backup; true when it succeeded, with the folder of the set. Empty: no backup
    // is made.
    std::function<bool(std::string& folder)> backup;
    // The unattended reindex; the error that stopped it, empty when it went through.
    std::function<std::string()> reindex;
    // Named points of the run ("copy LOAN", "migrated 9.5"); a test makes one raise to see
    // what a failure there leaves behind.
    std::function<void(const std::string& point)> checkpoint;
};

// The tables to rebuild, from TData::ListDataTables' text: NOTES left out, CHK_HIST moved to the
// end. Raises std::invalid_argument when the count is not a number.
std::vector<std::string> UpdateTableList(const std::string& listText);

// The permanent tables with the names the update gives them in its question ("Loan.DBF").
const std::vector<std::string>& MakeDbfNames();

// Creates tables from their field lists. Mode 0: each missing table (after the question when
// confirmCreate is set), with its tags; mode 1: NAME.NEW of every table, without an index file.
// WEBQVX1.DBF is created empty under its own name in both modes. False (error set) at the first
// creation that failed; the tables made before stay.
// setAside: a table whose X.DBF a stopped rebuild set aside as X.BAK; mode 0 does not take it
// for missing.
bool fMakeDbf(const std::string& folder, int mode, const LayoutOptions& options, const UpdateHooks& hooks,
              std::string& error, const std::string& setAside = {});

// Where mode 0 fills a new LOOKUP.DBF with its pick-list codes.
void FillNewLookupTable(xbase::Table& lookup);

// Empty, or the lock message naming the first table of the list another program holds.
std::string CheckExclusiveAccess(const std::string& folder, const std::vector<std::string>& tables);

// Values the new layout could not hold, named at the end of the update.
struct DroppedValues {
    std::vector<std::string> first;   // "LOAN.DBF record 12 field RATE", at most 20
    std::size_t count = 0;
    void add(const std::string& table, std::uint32_t recNo, const std::string& field);
    std::string message() const;      // empty when none
};

// Every row of source appended to destination by field name (core::AppendRecordCopy), values the
// destination could not hold counted in dropped. Both tables are opened and closed here.
// False when an error was raised (error set).
bool CopyAllRecords(xbase::Table& source, xbase::Table& destination, const UpdateHooks& hooks, DroppedValues& dropped,
                    std::string& error);

// X rebuilt from X.NEW: X.DBF becomes X.BAK, X.NEW is copied to X.DBF and the rows of X.BAK
// copied into it; X.BAK is deleted once they all are. Nothing happens without X.NEW. With a
// journal each step is recorded before it is taken, and a table the journal shows in progress
// is finished from its source copy X.BAK (a part-filled X.DBF is made anew); a table it shows
// rebuilt is left alone. An X.BAK that no journal accounts for stops the rebuild before it
// changes X. False with the message to show.
bool RebuildTableFromNew(const std::string& folder, const std::string& baseName, const UpdateHooks& hooks,
                         DroppedValues& dropped, std::string& message, UpdateJournal* journal = nullptr);
bool RebuildListedTables(const std::string& folder, const std::vector<std::string>& tables, const UpdateHooks& hooks,
                         DroppedValues& dropped, std::string& message, UpdateJournal* journal = nullptr);

// When an update stopped inside the rebuild of COMPANY or USERS (the tables start-up and the
// reset read first), that table is finished from its source copy, as the rerun would.
void FinishCoreTableOfUnfinishedUpdate(const std::string& folder);

// Deletes every *.new file of the folder.
void DeleteNewFiles(const std::string& folder);

// One data migration, due when the stored version is older than its version (three minor digits).
struct Migration {
    const char* version;
    const char* name;
    // Each records its steps in the journal, so that a rerun after a stop neither repeats nor
    // skips one. Raises when it failed.
    std::function<void(TData&, const UpdateHooks&, UpdateJournal&)> run;
};
const std::vector<Migration>& Migrations();
bool MigrationDue(const std::string& storedVersion, const char* migrationVersion);

void pCombineTrust(TData& data, const UpdateHooks& hooks, UpdateJournal& journal);
void pUpdateIncrFlag(TData& data, const UpdateHooks& hooks, UpdateJournal& journal);
void pUpdateBInactive(TData& data, const UpdateHooks& hooks, UpdateJournal& journal);
void pUpdateBLast(TData& data, const UpdateHooks& hooks, UpdateJournal& journal);
void pUpdateNotes(TData& data, const UpdateHooks& hooks, UpdateJournal& journal);
void pUpdateTRCode(TData& data, const UpdateHooks& hooks, UpdateJournal& journal);
void pUpdate270(TData& data, const UpdateHooks& hooks, UpdateJournal& journal);

// How a run of Continue ended.
enum class UpdateResult { Done, Failed };

// Continue: the exclusive check, the automatic backup (not on a retry: when the folder holds the
// journal of an unfinished update, or the marker is already set), the journal and the marker,
// the creations and rebuild, the reindex, the due migrations (each stamped into LASTUPD when it
// went through) and the version stamp; the journal goes last. Every failure has been shown when
// it returns Failed.
UpdateResult RunUpdate(TData& data, const UpdateHooks& hooks);

} // namespace core
