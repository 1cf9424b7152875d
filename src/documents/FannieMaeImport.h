#pragma once
// A loan application file in the Fannie Mae 3.2 format (fixed-position records, one loan a file)
// read into one work row, which the user corrects in the grid before the row becomes one account:
// a BORROWER, LOAN, PROPERTY and COMMERC row.
#include "base/Date.h"
#include "documents/CsvImport.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TData;

namespace documents {

// The work row's fields, in their order; every field is Char of its width.
struct FannieMaeField {
    const char* name;
    int width;
};
const std::vector<FannieMaeField>& FannieMaeFields();
// The work table's field list.
std::string FannieMaeFieldList();

// Which applicant a record must be about for a rule to apply.
enum class FannieMaeApplicant {
    Any,
    BorrowerIndicator,    // 03A: positions 4-5 "BW"
    CoBorrowerIndicator,  // 03A: positions 4-5 "QZ"
    Borrower,             // positions 4-12 equal the row's SS_NUM
    CoBorrower,           // positions 4-12 differ from SS_NUM and equal the row's CO_SS_NUM
};

// One value a record gives the work row: record id, the applicant it must be about, the code at
// positions 13-14 it must carry (empty: any), its place in the line (from 1) and the work field.
struct FannieMaeRule {
    const char* record;
    FannieMaeApplicant applicant;
    const char* code;
    int start;
    int length;
    const char* field;
};
const std::vector<FannieMaeRule>& FannieMaeRules();

// The work row: each field's text, and the file line each value was read from.
struct FannieMaeRow {
    std::map<std::string, std::string> values;
    std::map<std::string, int> lines;

    std::string value(const std::string& field) const;
};

// Applies one line of the file (lineNo from 1) to the row. A blank line and a record the import
// does not read change nothing. Empty when the line was taken; else the refusal, naming the line
// and column: a line too short for its record id, or an amount, rate, term, age or years that is
// not a number.
std::string ReadFannieMaeRecord(FannieMaeRow& row, const std::string& line, int lineNo);

struct FannieMaeReading {
    bool hasRow = false;  // the file has lines: the work row exists
    FannieMaeRow row;
    std::string message;  // why the file is not imported; empty when it is read
};
FannieMaeReading ReadFannieMaeFile(const std::string& path);

// Replaces the work table at path; false when it cannot be made.
bool CreateFannieMaeImportTable(const std::string& path);

// The checks before the write, the row as the user left it: the account and a name must be there,
// the account new to LOAN.DBF and BORROWER.DBF, and every value fit the field it goes into.
// Valid, or the messages of the first refusal.
ImportOutcome ValidateFannieMaeRow(TData& d, const FannieMaeRow& row);
// Checks the row, then writes the account's four rows; a write failing part-way takes back what
// it wrote. DATE_REC is today. beforeWrite(table, 0) runs before each row is stored.
ImportOutcome ImportFannieMaeRow(TData& d, const FannieMaeRow& row, const base::Date& today,
                                 const std::function<void(const std::string&, std::size_t)>& beforeWrite = {});

inline constexpr const char* MsgFannieCannotCreateTemp = "Cannot create temporary table.";
inline constexpr const char* MsgFannieNoAccount = "Account Number is missing from source";
inline constexpr const char* MsgFannieNoName = "Borrower first name and last name are missing from source";
inline constexpr const char* MsgFannieLabel = "Add an Account # before Importing";

} // namespace documents
