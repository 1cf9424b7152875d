#pragma once
// Layouts of the data folder's tables and the index tags the reindex builds: plain data for the
// structure update, the reindex, the work-table builders and the tools that lay out a data folder.
#include <string>
#include <string_view>
#include <vector>

namespace core {

// What the table layouts depend on at the moment a table is created.
struct LayoutOptions {
    // OptExpandedWebFields, position 24 of TData.AdvancedOptions: "Y" or "2" widen the web tables.
    char expandedWebFields = ' ';
    // TData.CompanyAccount, the installation's customer code (blanks around it are ignored).
    std::string customerCode;
};

// The field list a table is created from: "NAME      ,Char,10;AMT       ,Numeric,12,2;...".
// The table may be named "LOAN", "LOAN.DBF", "Loan.New" or with a folder; case does not matter.
// Throws std::out_of_range for a table without a layout.
std::string FieldList(std::string_view fileName, const LayoutOptions& options = {});

// The permanent tables ("BANKTRST.DBF", ...) in the order the structure update creates them.
// NOTES.DBF and INVENTORY.DBF have layouts but are created elsewhere, so they are not listed.
const std::vector<std::string>& PermanentTables();

// One compound tag of a table's CDX; the expression joins its parts with "+".
struct IndexTag {
    std::string name;
    std::string expression;
    bool descending = false;
};

// The table's tags in the order the reindex adds them; empty for a table without tags
// (WPTABLE.DBF, WEBQVX1.DBF, the check work tables). Throws std::out_of_range for an unknown table.
std::vector<IndexTag> IndexTags(std::string_view fileName);

// Index files of the table, of this and older program versions, that the reindex deletes before it
// builds the tags (names as the program writes them, looked for in the data folder).
std::vector<std::string> StaleIndexFiles(std::string_view fileName);

} // namespace core
