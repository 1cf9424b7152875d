#pragma once
// The steps of the program's start-up and shutdown that need no window: reading the company
// row, the version comparison, the index-file check, the user's work folder, the temporary
// documents and the log-off. The main window runs them in order.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TData;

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
// any failure: the table cannot be opened, holds no row, or cannot be written.
CompanySettings ReadCompanySettings(TData& data);

// The base names of the data module's tables whose index file is missing ("WPTABLE", which
// has no tags, never counts), from a table list "2,COMPANY,USERS". Raises
// std::invalid_argument when the count before the first comma is not a number.
std::vector<std::string> MissingIndexFiles(const std::string& folder, const std::string& tableList);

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

} // namespace core
