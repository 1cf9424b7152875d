#pragma once
// The loan, investor and Custom LOS CSV imports share one way of reading a file: its second and
// later columns go, every value as text, into a work table of uniform character columns that the
// user looks through and corrects before the rows are checked and written.
#include "platform/CsvReader.h"

#include <functional>
#include <string>
#include <vector>

namespace documents {

// FannieMae: the Fannie Mae 3.2 file, whose window shares the CSV imports' window and writer.
enum class CsvImportKind { Loan, Investor, CustomLos, FannieMae };

struct CsvImportConfig {
    CsvImportKind kind;
    const char* caption;
    int width;            // work-table columns C1..Cn
    bool progress;        // the loan window steps a progress bar while it reads and checks
    bool navigatorEdit;   // the investor window's navigator has an edit button
};
const CsvImportConfig& ImportConfig(CsvImportKind kind);

// The rows of a file as the work table holds them: entry i of columns (ImportColumns) is work-table
// column C<i + 1>, file column i + 2; each row has one value per column and its first file line.
struct ImportRows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> values;
    std::vector<int> lines;

    int columnOf(const std::string& name) const;  // without regard to case; -1 when absent
    // The value of row r under the header name; empty when the column is absent.
    std::string value(std::size_t r, const std::string& name) const;
};

struct ImportReading {
    ImportRows rows;
    std::string message;             // why the file was not read; empty when it was
    std::vector<std::string> notes;  // told once after a successful read
};

// Reads the file for the import of kind: the file's values as text, one row per file row.
ImportReading ReadImportFile(const std::string& path, CsvImportKind kind);

// The work table's field list: C1..Cn Char 100, then LINE_NO (the row's first file line).
std::string ImportFieldList(int width);
// Replaces the work table at path; false when it cannot be made.
bool CreateImportTable(const std::string& path, int width);
// Writes rows into the work table at path (made by CreateImportTable); values over 100 are cut.
// progress(row) runs before each row is written.
void FillImportTable(const std::string& path, const ImportRows& rows,
                     const std::function<void(std::size_t)>& progress = {});
// Reads the work table back with the user's edits; columns are the file's ImportColumns.
ImportRows LoadImportTable(const std::string& path, const std::vector<std::string>& columns);

// The value checks of a row, for the account under test; kind "Currency", "Integer", "Float" or
// "DateTime". Numbers take "." as the decimal point and dates month/day/year, whatever the
// machine's settings. fieldWidth/fieldDecimals, when fieldWidth > 0, are the numeric field the
// value goes into: a value that does not fit it is refused. termLimit refuses a TERM over 999.
struct ValueCheck {
    std::string name;
    const char* kind;
    int fieldWidth = 0;
    int fieldDecimals = 0;
};
// Empty when the value passes; else the warning, naming the value's line and column on a second line.
std::string CheckImportValue(const std::string& account, const ValueCheck& check, const std::string& text,
                             int line, int column, bool termLimit);

// The logical text of the investor import: True/False or a leading part of either in any case;
// empty stays empty. False for any other text.
bool ParseImportLogical(const std::string& text, std::string& stored);

inline constexpr const char* MsgNoFields = "Incorrect formatted file. File contains no fields to import.";
inline constexpr const char* MsgCannotCreateTemp = "Cannot create temoporary table.";
inline constexpr const char* MsgNoData = "No data imported!";
inline constexpr const char* MsgValidationProblem = "Data validation problem. Please correct and re-import.";
inline constexpr const char* MsgAccountMissing = "Column ACCOUNT is missing from source CSV";
inline constexpr const char* MsgInvNumMissing = "Column INV_NUM is missing from source CSV";
inline constexpr const char* MsgEmptyAccount = "Found empty ACCOUNT import loan! ACCOUNT cannot be empty.";
inline constexpr const char* MsgInvName1 =
    "The column INV_NAME_1 is not imported: the investor table has no field for it.";

} // namespace documents

class TData;
namespace xbase {
class Table;
}

namespace documents {

// What an Import did: the messages to show, in order, and whether every row was written.
struct ImportOutcome {
    bool valid = false;    // every row passed every check
    bool written = false;
    std::vector<std::string> messages;
};

// Checks every row, then writes the accounts of a loan or Custom LOS file: one BORROWER, LOAN,
// PROPERTY and COMMERC row each (and an ENCUMBER row for the KAVROLENTI variant). A write that
// fails part-way takes back the rows it wrote. beforeWrite(table, row) runs before each table's row is
// stored (tests inject faults there); progress(row) before each row is checked.
ImportOutcome ImportLoanRows(TData& d, const ImportRows& rows, CsvImportKind kind,
                             const std::function<void(const std::string&, std::size_t)>& beforeWrite = {},
                             const std::function<void(std::size_t)>& progress = {});
// Every check of ImportLoanRows, writing nothing; valid when the rows may be written.
ImportOutcome ValidateLoanRows(TData& d, const ImportRows& rows, CsvImportKind kind,
                               const std::function<void(std::size_t)>& progress = {});
// The same for an investor file: one INVESTOR row per row with an investor number.
ImportOutcome ImportInvestorRows(TData& d, const ImportRows& rows,
                                 const std::function<void(const std::string&, std::size_t)>& beforeWrite = {},
                                 const std::function<void(std::size_t)>& progress = {});
ImportOutcome ValidateInvestorRows(TData& d, const ImportRows& rows,
                                   const std::function<void(std::size_t)>& progress = {});

// One value of a new row: the field it goes into, its text, the file column it came from (0 for
// a fixed value, which is not checked) and the name messages give it; line, when not 0, is the
// file line it came from, else the line of its row.
struct ImportValue {
    std::string field;
    std::string value;
    int column = 0;
    std::string name;
    int line = 0;
};
// The new rows of one account: each table ("BORROWER", "LOAN", "PROPERTY", "COMMERC", "ENCUMBER",
// "INVESTOR") with its values in the order stored.
using ImportAccount = std::vector<std::pair<std::string, std::vector<ImportValue>>>;

// The check of every value of an account against the field it goes into (a number that is none
// or does not fit, a date, a logical), the tables open: empty when all pass, else the first
// refusal, naming the value's line and column.
std::string CheckImportAccount(TData& d, const std::string& account, const ImportAccount& rows);
// Writes the accounts into their open tables, posting each account's rows in postOrder; a write
// that fails part-way takes back every row it wrote. beforeWrite(table, account) runs before each
// row is stored.
ImportOutcome WriteImportAccounts(TData& d, const std::vector<ImportAccount>& accounts,
                                  const std::vector<std::string>& postOrder,
                                  const std::function<void(const std::string&, std::size_t)>& beforeWrite = {});

// Stores an imported text into a field as the write does: numbers with "." as the point, dates
// month/day/year, logicals a form of True or False, an empty text leaving a number or date as it is.
void StoreImportText(xbase::Table& table, const std::string& field, const std::string& text);

// Copies the imported file to its name + "._DONE" and deletes it; the message to show (empty when
// the copy failed).
std::string RetireCsvImport(const std::string& path);

} // namespace documents
