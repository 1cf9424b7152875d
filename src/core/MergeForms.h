#pragma once
// The value forms, conditions and named computations of the merge rows, and the walker that
// writes a section's rows in order. The rows say what; this says how, once for every section.
#include "base/Date.h"
#include "core/MergeTable.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Table;
}

namespace core {

// One value before its form is applied: a field's content or a computation's result.
struct MergeDatum {
    enum class Kind { Blank, Text, Number, Date, Logical };
    Kind kind = Kind::Blank;
    std::string text;
    long double number = 0;
    base::Date date;
    bool logical = false;

    static MergeDatum Text(std::string t) { return {Kind::Text, std::move(t)}; }
    static MergeDatum Number(long double n) { return {Kind::Number, {}, n}; }
    static MergeDatum Of(base::Date d) { return {Kind::Date, {}, 0, d}; }
    static MergeDatum Logical(bool b) { return {Kind::Logical, {}, 0, {}, b}; }
};

// What the rows read: the current row of a table by its name ("BORROWER"); null when the
// writer has no such table at hand (its fields then read blank).
struct MergeContext {
    std::function<const xbase::Table*(std::string_view table)> table;
};

// The content of a field of the current row; a blank field is Blank whatever its type.
MergeDatum FieldDatum(const xbase::Table& table, std::string_view field);
// "TABLE.FIELD" through the context.
MergeDatum FieldDatum(const MergeContext& context, std::string_view tableField);

// A number in general form: no grouping, no trailing zeros, "0" for zero (1500.5 -> "1500.5").
std::string GeneralNumberText(long double value);
// A number rounded to `digits` significant digits with grouping and `decimals` decimals
// (N2 of 1234.5 is "1,234.50"); scientific notation when the integer part has more digits.
std::string GroupedNumberText(long double value, int decimals, int digits = 10);

bool IsMergeForm(std::string_view form);
// The text a form makes of a datum. "fixed" and "mark" are the walker's own (the row's text,
// "XX"); a number form reads a blank as 0; a date form writes nothing for a blank date.
std::string FormatMergeDatum(std::string_view form, const MergeDatum& datum);

// Named computations: written once, each with its own tests.
bool IsMergeComputation(std::string_view name);
// Raises std::out_of_range for an unknown name.
MergeDatum MergeComputation(std::string_view name, const MergeContext& context = {});

// Conditions: empty (always), a named predicate, or field tests joined by " and ": "T.F"
// (logical true), "not T.F", "T.F <> ''" (not empty), "T.F > 0", "T.F <= 0".
// The fault of a condition ("" when sound); fieldKnown tells whether a "T.F" exists.
std::string MergeConditionFault(std::string_view condition, const std::function<bool(std::string_view)>& fieldKnown);
bool MergeConditionHolds(std::string_view condition, const MergeContext& context);

// The value a row writes (its condition not tested).
std::string MergeRowValue(const MergeRow& row, const MergeContext& context);
// Writes the rows in order through WriteMergeVariable, skipping a row whose condition fails.
void WriteMergeRows(xbase::Table& wpTable, const std::vector<MergeRow>& rows, const MergeContext& context,
                    const MergeStatus& status = {});

} // namespace core
