#pragma once
#include "base/Date.h"
#include "xbase/Field.h"
#include "xbase/Query.h"

#include <string>
#include <string_view>
#include <vector>

struct sqlite3_value;
struct sqlite3_context;

// How table fields and SQLite values meet (see Query.h for the rules a statement sees).
namespace xbase {

using SqlCell = Query::Cell;

// The name each field is reached by: its own name, the repeats of a name as NAME_1, NAME_2 ...
std::vector<std::string> accessNames(const std::vector<FieldDef>& fields);

// 'YYYY-MM-DD' text of a date.
std::string isoDate(base::Date d);
// A date from 'YYYY-MM-DD' (or 'YYYYMMDD') text; false when the text is no date.
bool parseIsoDate(std::string_view text, base::Date& out);

SqlCell cellOf(sqlite3_value* v);
// A text result of n bytes of UTF-8 at text, where text[n] is a NUL; SQLite copies it.
void resultText(sqlite3_context* ctx, const char* text, int n);
// The key under which an equality lookup finds a value of field f: values SQLite would call
// equal after the column's affinity get the same key.
std::string lookupKey(const FieldDef& f, const SqlCell& c);
// Writes a value into a field of the current row (Edit or Insert state): text into character
// and memo fields, numbers into numeric ones, dates from their text, logicals from 0 and 1;
// NULL blanks the field. Raises Error (naming the table) for a value the field cannot take.
void storeCell(Table& t, const std::string& name, const FieldDef& f, const SqlCell& c);

// Text forms of a cell.
std::string cellText(const SqlCell& c);          // UTF-8 as SQLite would give it
bool cellNumber(const SqlCell& c, double& out);  // a number, or text that reads as one

} // namespace xbase
