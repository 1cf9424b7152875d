#pragma once
// The record of a structure update in progress, kept in the data folder beside the tables
// ("QVUPDATE.JNL"). It outlives a crash and the reset (which clears COMPANY.CUR_CHOICE but
// leaves this file alone): it says which table or migration the update was at, which step of
// it, where that table's source copy is, and which backup set was made before the first
// attempt. A rerun reads it to finish each step from its source copy instead of starting over,
// and start-up reads it to refuse with words a user can act on.
#include <string>
#include <vector>

namespace core {

inline constexpr const char* UpdateJournalFile = "QVUPDATE.JNL";

struct UpdateJournal {
    // The backup set made before the first attempt; empty when none was made.
    std::string backupFolder;
    // The table being rebuilt (base name, "SERVFILE") and its step: "rename" (X.DBF about to
    // become X.BAK), "copy" (the rows of X.BAK being copied into a new X.DBF), "drop source"
    // (X.DBF complete, X.BAK about to be deleted). Empty when no table is in progress.
    std::string table;
    std::string step;
    // The tables rebuilt in full by an earlier attempt.
    std::vector<std::string> rebuilt;
    // The migration in progress ("9.5") and its step ("names set", "ledger ESC2", "notes swap").
    std::string migration;
    std::string migrationStep;
    // For the trust merge: the ledgers whose rows are wholly in TRUST1.DBF.
    std::vector<std::string> merged;

    bool tableDone(const std::string& baseName) const;
};

// Whether the folder holds the record of an update that did not finish.
bool UpdateJournalExists(const std::string& folder);
// The record; false when there is none. Raises std::runtime_error when it cannot be read.
bool ReadUpdateJournal(const std::string& folder, UpdateJournal& journal);
// Written whole under a temporary name, put on disk and renamed into place, so that a crash
// leaves either the old record or the new one. Raises std::runtime_error.
void WriteUpdateJournal(const std::string& folder, const UpdateJournal& journal);
void RemoveUpdateJournal(const std::string& folder);

// Which table and step the update stopped at, and the ways back: run the update again (it
// finishes from the table's source copy), or restore the set made before the first attempt.
std::string UnfinishedUpdateText(const UpdateJournal& journal);

// Puts a file's bytes on disk (a crash or power loss after it keeps them); false on failure.
bool SyncFile(const std::string& path);

} // namespace core
