#pragma once
// Laying out tables in a data folder: the creation of a table from its layout with its index
// tags, shared by the data-folder tool, the reindex and the structure update; and the lookup
// of a data-folder file whatever the case of its name.
#include "core/Layouts.h"

#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Table;
}

namespace core {

// The program version and the form it takes in COMPANY.LASTUPD (Char 6).
inline constexpr std::string_view ProgramVersion = "12.4208";
inline constexpr std::string_view StoredProgramVersion = "12.420";

// The file of that name in folder, matched without regard to case ("notes.dbt" finds NOTES.DBT):
// the full path of the existing file, or folder + "/" + name when there is none.
std::string FileInFolder(const std::string& folder, std::string_view name);
bool FileExistsInFolder(const std::string& folder, std::string_view name);
// Deletes the file (any case of its name) when present; false when it exists and cannot be deleted.
bool DeleteFileInFolder(const std::string& folder, std::string_view name);

// Deletes the table's stale index files and builds every tag of its layout into a new NAME.CDX.
// The table must exist; it is opened exclusively for the work. Raises xbase::Error.
void BuildIndexTags(const std::string& folder, std::string_view fileName);

// Creates (or replaces) the table in folder from its field list, empty, with its index tags
// (a table without tags gets no index file; a memo field brings NAME.FPT). Raises xbase::Error,
// std::out_of_range for a table without a layout.
void CreateTableWithTags(const std::string& folder, std::string_view fileName, const LayoutOptions& options = {});

// New rows of the data module's tables start with 0 in every numeric field, false in every
// logical field and the user's name in a field named USER.
void SetNewRecordDefaults(xbase::Table& table, const std::string& userName);

struct DataFolderOptions {
    // Where the shipped report files lie; empty or missing: none are copied.
    std::string reportFolder;
    LayoutOptions layout;
};

// Lays out a new, empty data folder: every permanent table with its tags, NOTES.DBF with
// NOTES.FPT, the one company row stamped with this program's version, the default pick-list
// codes in LOOKUP.DBF, the shipped report files, letter templates and fixed document templates. The folder is created when missing; a folder that already holds a table (.DBF) is
// refused with std::runtime_error, so no data is ever overwritten.
void LayOutDataFolder(const std::string& folder, const DataFolderOptions& options = {});

// The report files (*.RPT, any case) of a folder, by file name.
std::vector<std::string> ReportFiles(const std::string& folder);
// The late letter templates (LATETMP1.TXT ... , any case) of a folder, by file name.
std::vector<std::string> LetterTemplateFiles(const std::string& folder);
// The fixed document templates the program reads from the data folder.
const std::vector<std::string>& FixedTemplateNames();
// The report files, letter templates and fixed document templates a folder holds, by file name,
// sorted: what a backup copies besides the tables.
std::vector<std::string> ReportAndTemplateFiles(const std::string& folder);

} // namespace core
