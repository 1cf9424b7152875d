#pragma once
#include "report/Value.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The formula language of report files and of the texts callers pass (record selections,
// formula values, the sort field):
//   {TABLE.FIELD}  {@Formula}  {?Parameter}   'text' "text" (a doubled quote inside)
//   12  3.25 (the point whatever the locale)   True False   Date(2024, 1, 31)   CurrentDate
//   + - * / mod (numbers; + joins texts, & joins anything as text; date +/- days, date - date)
//   = <> < > <= >=   x in a to b   x in [a, b, c]   not  and  or   if c then a else b
//   IIF IsNull ToText Trim UpperCase Sum(field, group field) ... (see the function table)
// Names of tables, fields, formulas, functions and keywords are read without regard to case;
// blanks may stand between any two tokens ("Date (2024, 01, 31)"). "//" starts a comment.
namespace report {

struct SourcePos {
    int line = 1;
    int column = 1;
};

// A fault in a formula's text or while computing it, with its place in that text.
class FormulaError : public std::runtime_error {
public:
    FormulaError(SourcePos pos, const std::string& message)
        : std::runtime_error(message), pos_(pos), message_(message) {}
    SourcePos pos() const { return pos_; }
    const std::string& message() const { return message_; }

private:
    SourcePos pos_;
    std::string message_;
};

enum class Op {
    Add, Sub, Mul, Div, Mod, Concat, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Not, Neg,
};

// The built-in functions and named values.
enum class Fn {
    Date, CurrentDate, CurrentDateTime, Iif, IsNull, ToText, Trim, LTrim, RTrim, UpperCase,
    LowerCase, Left, Right, Mid, Length, InStr, Replace, Space, ReplicateString, Chr, ToNumber,
    Round, Truncate, Abs, Year, Month, Day, DayOfWeek, DateAdd, DateDiff, Days360, AmountInWords, IsNumeric,
    // summaries over the report's records
    Sum, Count, Maximum, Minimum, Average, DistinctCount, RunningSum, RunningCount,
    // values of the print run
    PageNumber, TotalPageCount, ReportTitle, RecordNumber, OnFirstRecord, OnLastRecord, InRepeatedGroupHeader,
    // {#Sub.Formula}: a formula of a subreport, as it stood at the subreport's last record
    SubreportValue,
    // a value of the record before or after the current one
    Previous, Next,
};

// How deeply a formula may nest (parentheses, operators, function calls, and the formulas it
// refers to, counted together). Deeper texts are refused with "nested too deeply", so that
// neither the parser nor the evaluator can run out of stack.
constexpr int MaxFormulaDepth = 256;

bool isSummary(Fn f);
bool isPrintTime(Fn f);  // PageNumber, TotalPageCount

struct Node {
    enum class Kind { Literal, Field, Formula, Parameter, Unary, Binary, Range, List, Call, If };
    Kind kind = Kind::Literal;
    SourcePos pos;
    Op op = Op::Add;
    Fn fn = Fn::Date;
    Value literal;
    std::string name;    // table (Field), formula, parameter or function name as written
    std::string field;   // field name (Field)
    int slot = -1;       // bound by the engine: table, formula or parameter index
    int slot2 = -1;      // bound by the engine: column index (Field), summary cache (Call)
    int depth = 1;       // levels of nodes from here down (this one included)
    std::vector<std::unique_ptr<Node>> args;
};
using NodePtr = std::unique_ptr<Node>;

// Parses a whole formula text; raises FormulaError for bad syntax, an unknown function or a
// wrong number of arguments.
NodePtr parseFormula(std::string_view text);

// What evaluation needs from the report run.
class Env {
public:
    virtual ~Env() = default;
    virtual Value field(const Node& n) = 0;
    virtual Value formula(const Node& n) = 0;
    virtual Value parameter(const Node& n) = 0;
    virtual Value summary(const Node& call) = 0;     // Sum/Count/Maximum/Minimum/Average
    virtual Value printValue(const Node& call) = 0;  // PageNumber, TotalPageCount, ...
    virtual Value neighbor(const Node&) { return Value(); }  // Previous(x), Next(x): null without records
    virtual base::Date today() = 0;
};

// Raises FormulaError for a fault while computing (division by zero, unlike types, ...).
Value evaluate(const Node& n, Env& env);

// Visits n and every node below it.
void visit(const Node& n, const std::function<void(const Node&)>& f);
void visitMutable(Node& n, const std::function<void(Node&)>& f);

// The place as words for messages: "column 7" for a one-line text, else "line 2, column 7".
std::string describePlace(std::string_view text, SourcePos pos);

// Writes v as formula text that reads back as the same value: 'O''Brien', 12.5, True,
// Date(2024,01,31).
std::string literalText(const Value& v);

} // namespace report
