#pragma once
// The Calyx Point import: an export file of numbered fields ("number|value", one a line) read into
// the staging table CALYXIN.DBF, copied into the merge-variable table WPTABLE.DBF by a fixed map,
// and built into a new account by the account builder under the number the user types.
#include "core/MergeTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Table;
}

namespace documents {

inline constexpr std::string_view CalyxInFile = "CALYXIN.DBF";
inline constexpr std::string_view CalyxInFieldList =
    "CAL_NUM    , Numeric    ,   8,  0   ;CAL_VALU   , Char       ,  70       ;";
inline constexpr std::size_t CalyxValueWidth = 70;

// One field of the file, in file order.
struct CalyxField {
    int number = 0;
    std::string value;  // everything after the first "|", cut to 70 characters
};

// The file read: its fields, or where it went wrong (line and column from 1, in the file as
// written; line 0 when the file could not be read at all).
struct CalyxReading {
    std::vector<CalyxField> fields;
    bool ok = true;
    int line = 0;
    int column = 0;
};

// Lines end with CR LF, LF or CR; each is trimmed, an empty one skipped; the text before the
// first "|" must be the field number in decimal digits (at most eight, the width of CAL_NUM).
CalyxReading ReadCalyxPointText(std::string_view text);
CalyxReading ReadCalyxPointFile(const std::string& fileName);

// "Problem extracting file " + name, with the line and column when the reading names them.
std::string CalyxExtractMessage(const std::string& fileName, const CalyxReading& reading);

inline constexpr const char* MsgCalyxCreateFailed = "Cannot create temporary table CALYXIN.DBF";
inline constexpr const char* MsgCalyxConvertFailed = "Problem converting CALYXIN.DBF to WPTABLE.DBF!";
inline constexpr const char* MsgCalyxPopulateFailed = "Problem populating new Loan record!";
inline constexpr const char* CalyxPreparingText = "Preparing table...";
inline constexpr const char* CalyxPopulatingText = "Populating borrower and loan tables...";

// Where one merge variable's value comes from.
enum class CalyxSource {
    Field,      // the value of Calyx field `field` (empty when the file has none)
    Literal,    // the fixed text `literal`
    Today,      // today as "mm/dd/yyyy"
    Composite,  // field 32 + ", " + field 33 + " " + field 34 (the property's city line)
};

struct CalyxMergeWrite {
    CalyxSource source;
    int field;            // Field
    const char* literal;  // Literal
    int variable;
};

// The writes of the import, in the order they run. The lien balances (fields 2905, 2915, 2925)
// go into variables 185 to 187 as well: the builder reads those into the same balances after
// 147 to 149, and an empty one would set every imported balance to zero.
const std::vector<CalyxMergeWrite>& CalyxMergeMap();

// CALYXIN.DBF created anew in the folder with its tag CAL_NUM; raises on failure.
void CreateCalyxInTable(const std::string& folder);
// The fields appended to the open staging table, one row each, in order.
void FillCalyxInTable(xbase::Table& calyxIn, const std::vector<CalyxField>& fields);

// The value of field `number` in the staging table (ordered by CAL_NUM, so the first of repeated
// numbers); false, value untouched, when the file has no such field.
bool FindCalyxField(xbase::Table& calyxIn, int number, std::string& value);
// Field `number` of the staging table into merge variable `variable`, as it stands (no "!" or
// quote is removed: no merge file is written from these values); an absent field leaves the
// record as it is. Either way the status shows the value.
void CopyCalyxFieldToMergeTable(xbase::Table& calyxIn, xbase::Table& wpTable, int number, int variable,
                                const core::MergeStatus& status = {});
void PutMergeValue(xbase::Table& wpTable, const std::string& value, int variable,
                   const core::MergeStatus& status = {});

// Every record of the merge table emptied ("Preparing table..." shown first), then the map
// written from the staging table. today: "mm/dd/yyyy".
void WriteCalyxMergeTable(xbase::Table& calyxIn, xbase::Table& wpTable, const std::string& today,
                          const core::MergeStatus& status = {});

// The prompt's default account: the value of the staging table's second row (the file's second
// non-empty line), empty when there is none.
std::string CalyxDefaultAccount(xbase::Table& calyxIn);

// The whole import of one file into the data folder, messages through the prompt service:
// the file is read and checked before anything is written; WPTABLE.DBF is held exclusively from
// emptying it to the end of the build. Returns the account built, empty when none was.
std::string ImportCalyxPoint(const std::string& fileName, const std::string& dataFolder,
                             const core::MergeStatus& status = {});

} // namespace documents
