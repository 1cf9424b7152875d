#pragma once
// The steps of the program's start-up and shutdown that need no window: reading the company
// row, the version comparison, the index-file check, the user's work folder, the temporary
// documents and the log-off. The main window runs them in order.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TData;
namespace xbase {
class Table;
}

namespace core {

// The parts of a version text split at "."; split again at the locale's decimal separator
// when that does not give exactly two. Empty parts are not counted; an empty text gives none.
std::vector<std::string> SplitVersion(std::string_view text, char decimalSeparator = '.');

// Whether the database version is older than the program version: majors compared as
// integers, minors brought to `digits` characters (right-padded with "0" or cut) and compared
// as texts. Raises std::runtime_error "Invalid database version!" / "Invalid client version!"
// for a text that does not split into two parts, and for a major that is not a number.
bool IsOlderVersion(std::string_view programVersion, std::string_view databaseVersion, int digits);

// What start-up takes from the one company row besides the module's current values.
struct CompanySettings {
    std::string databaseVersion;  // "11.0" when LASTUPD held no version
    bool updateInProgress = false;  // CUR_CHOICE 99
    std::string imageFolder;        // DOC_DIR
    bool passwordCleared = false;   // CO_PA was set and has been emptied
};

// Reads the company row into the data module (option strings, company name, tax id, customer
// code, trust account; user level 0), repairing a LASTUPD without a version ("11.0") and
// clearing the old start-up password CO_PA. The table is given back in every case. Raises on
// any failure: the table cannot be opened, holds no row, or cannot be written; the first two
// with a FaultLine naming the file and the cause.
CompanySettings ReadCompanySettings(TData& data);
// The company row's values that other windows use, into the data module: the option strings,
// company name, tax id, customer code and trust account. Start-up reads them, and Setup again
// when it saves, so that what it saved takes effect at once.
void ApplyCompanyValues(TData& data, const xbase::Table& company);

// What keeps a table's index file NAME.CDX from serving: "missing", or the engine's report of
// an index file that cannot be opened or fails its verification. Empty when it is sound, and
// when the table itself cannot be opened (another program holds it, the table is damaged):
// that is no matter for the index file (a reindex could not have the table either), and the
// table's first use reports it.
std::string IndexFileFault(const std::string& folder, const std::string& baseName);

// One index file start-up rebuilds, and why.
struct IndexFault {
    std::string table;  // base name, "COMPANY"
    std::string cause;  // "missing" or the engine's report
};
// The index faults of the named tables (base names) whose table file exists; "WPTABLE", which
// has no tags, never counts.
std::vector<IndexFault> IndexFaults(const std::string& folder, const std::vector<std::string>& baseNames);
// The same for a table list "2,COMPANY,USERS". Raises std::invalid_argument when the count
// before the first comma is not a number.
std::vector<IndexFault> IndexFaultsOfList(const std::string& folder, const std::string& tableList);

// Puts a damaged index file out of the way, so that the reindex meets it as a missing one (the
// reindex builds every tag anew, so nothing of it is lost). Only while the table is had
// exclusively, so that no other program is reading the file meanwhile; false when it is not
// removed (the table is held elsewhere, or the file cannot be deleted).
bool DiscardDamagedIndexFile(const std::string& folder, const std::string& baseName);

// The tables start-up reads before its index check: their index files are checked first.
inline const std::vector<std::string> CoreTables = {"COMPANY", "USERS"};

// Why a table file of the data folder cannot be opened, in words a user can act on: the data
// folder or the file is missing, cannot be read (with the system's reason), is held by another
// program, or is no table the engine can read (with its report).
std::string TableOpenCause(const std::string& folder, const std::string& fileName);
// The line a refusal adds to its own text: "<folder>/<file>: <cause>".
std::string FaultLine(const std::string& folder, const std::string& fileName, const std::string& cause);

// Sets the index tag each data-module table opens with by default.
void SetDefaultIndexTags(TData& data);

// The user's work folder <data folder>/USERS/<user>: created with its parents when missing.
// Raises std::runtime_error with the three-line text when it cannot be created.
std::string PrepareWorkFolder(const std::string& dataFolder, const std::string& userName);
// Copies TRPT_GEN.DBF from the data folder into the work folder; the message to show when that
// fails, else empty.
std::string CopyReportWorkTable(const std::string& dataFolder, const std::string& workFolder);

// Deletes the user's temporary merge documents numbered max(0, DOC_CTR - 100) to DOC_CTR in the
// documents folder; a document that cannot be deleted (still open) is left silently.
void DeleteTempDocuments(TData& data, const std::string& docFolder);

// Clears the logged-on marker of the user's row; false when that failed.
bool LogOffUser(TData& data);

// The documents folder until an option moves the documents into the data folder: the setting
// "Documents/Folder", by default the folder LOANDOCS of the user's home.
std::string DefaultDocFolder();

// The setting "Database/SyncWrites" (off by default): when on, every post waits until its bytes
// are on the disk, so an acknowledged post also survives a power loss. Applied to the table
// engine before the first table opens.
inline constexpr const char* SyncWritesSetting = "Database/SyncWrites";
void ApplySyncWritesSetting();

} // namespace core
