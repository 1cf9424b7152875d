/*
 * Runs formula texts through the parser and evaluator and compares each result, or each error with
 * its position, against a table of expected values. A text goes through eval, which parses it,
 * evaluates it against one made-up record held in a MapEnv, and turns the value into a tagged
 * string so that both type and content are compared. The environment answers field and formula
 * lookups from two maps and gives a fixed day as today, so results do not depend on a data folder
 * or the clock. The last test goes the other way, writing values as literals and reading them
 * back.
 */
#include "report/Formula.h"
#include "report/Report.h"
#include "support/MemorySource.h"

#include <gtest/gtest.h>

using namespace report;
using namespace qvtest;

namespace {

// The values as the tests write them: "n:12.5", "s:ABC", "b:True", "d:2024-01-31", "null".
std::string tagged(const Value& v) {
    // The tag keeps types apart: the number 3 gives "n:3" and the text 3 gives "s:3", so a result
    // of the wrong type cannot pass because it prints alike.
    switch (v.type()) {
    case Value::Type::Null: return "null";
    case Value::Type::Boolean: return std::string("b:") + (v.asBool() ? "True" : "False");
    case Value::Type::Number: return "n:" + literalText(v);
    case Value::Type::String: return "s:" + v.asString();
    case Value::Type::Date: {
        // A date with a four-digit year takes ten characters and the terminator, so sixteen bytes
        // are enough; snprintf would cut a longer one rather than overrun.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", v.asDate().year(), v.asDate().month(), v.asDate().day());
        return std::string("d:") + buf;
    }
    case Value::Type::DateTime: return "t:" + v.toText();
    }
    // Reached only when the type is none of the cases above, since each of them returns.
    return "?";
}

// One record's fields by "TABLE.FIELD" in upper case; formulas by name.
class MapEnv : public Env {
public:
    // Keys must be stored in upper case, because the lookups raise the name they are given before
    // searching; a lower-case key would not be found.
    std::map<std::string, Value> fields;
    std::map<std::string, std::string> formulas;
    // A missing field throws at the node's own position instead of returning null, so a misspelt
    // name in a test case is not mistaken for an empty value.
    Value field(const Node& n) override {
        auto it = fields.find(up(n.name) + "." + up(n.field));
        if (it == fields.end()) throw FormulaError(n.pos, "no field " + n.name + "." + n.field);
        return it->second;
    }
    // The formula's text is parsed again on each use and evaluated in this same environment, so a
    // formula may itself refer to fields and to other formulas.
    Value formula(const Node& n) override {
        auto it = formulas.find(up(n.name));
        if (it == formulas.end()) throw FormulaError(n.pos, "no formula " + n.name);
        return evaluate(*parseFormula(it->second), *this);
    }
    // These three kinds of reference have no data here. Throwing makes a case that reaches one by
    // accident show up as an error with its position.
    Value parameter(const Node& n) override { throw FormulaError(n.pos, "no parameters"); }
    Value summary(const Node& n) override { throw FormulaError(n.pos, "no summaries"); }
    Value printValue(const Node& n) override { throw FormulaError(n.pos, "no print values"); }
    // A fixed day keeps the CurrentDate cases repeatable. It is chosen early in March of a leap
    // year, so "currentdate - 5" has to cross February 29 and gives 2024-02-29.
    base::Date today() override { return base::Date::fromYmd(2024, 3, 5); }
    // Raises ASCII letters only: 'a' is 97 and 'A' is 65, hence the 32. Other bytes pass
    // unchanged, whatever the locale.
    static std::string up(std::string s) {
        for (char& c : s) if (c >= 'a' && c <= 'z') c -= 32;
        return s;
    }
};

// The record that all value cases share. Many expectations depend on its exact values, so a change
// here can turn cases in several tables.
MapEnv loanRow() {
    MapEnv env;
    // LOOKUP.TYPE and LOAN.STEP4DATE are null on purpose: the first drives the null rules, the
    // second sits inside an Or whose other side is true. The quote in O'Neil shows that field text
    // is not read again as formula text.
    env.fields = {
        {"BORROWER.ACCOUNT", S("ABC100")},  {"BORROWER.INACTIVE", B(false)},  {"BORROWER.F_NAME", S("Mary")},
        {"BORROWER.L_NAME", S("O'Neil")},   {"BORROWER.FORECLOSE", B(true)},  {"LOAN.ACCOUNT", S("ABC100")},
        {"LOAN.REM_BAL", N(1234.5L)},       {"LOAN.BALLON_DAY", D(2024, 6, 30)}, {"LOAN.DATE_FUND", D(2020, 1, 15)},
        {"LOAN.PIPESTAT", S("F")},          {"LOAN.BENE_NUM", N(2)},          {"LOOKUP.TYPE", Null()},
        {"SERVFILE.PAST_CODE", S("NSF")},   {"SERVFILE.AMT_REC", N(-250)},    {"SERVFILE.USER", S("ANN")},
        {"SERVFILE.PRINTED", B(false)},     {"SERVFILE.DEP_DATE", D(2024, 2, 1)},
        {"CHK_HIST.SRVC_FEE", N(12.5L)},    {"CHK_HIST.OTHER_FEES", N(0)},    {"CHK_HIST.ACCOUNT", S("ABC100")},
        {"CHK_HIST.CHK_DATE", D(2024, 1, 31)}, {"IFUND.FUND_AMT", N(5000)},
        {"LOAN.STEPRT_YN", B(true)},        {"LOAN.STEP2DATE", D(2023, 5, 1)}, {"LOAN.STEP3DATE", D(2024, 5, 1)},
        {"LOAN.STEP4DATE", Null()},         {"INVESTOR.INACTIVE", B(false)},  {"INVESTOR.COUNSELOR", S("MJ")},
        {"TRUST1.DEP_DATE", D(2024, 2, 2)}, {"TRUST1.CODE", S("D")},           {"TRUST1.TRUST_NAME", S("TRUST A")},
    };
    // The two formulas are spaced differently so that both spellings get parsed. They lie 30 days
    // apart, which the subtraction, DateDiff and Days360 cases rely on.
    env.formulas = {{"DSTART", "Date(2024,01,01)"}, {"DEND", "Date( 2024, 01, 31 )"}};
    return env;
}

// Builds a new environment for each text, so no case can affect the next. A FormulaError passes
// through to the caller, which needs its position.
std::string eval(const std::string& text) {
    MapEnv env = loanRow();
    return tagged(evaluate(*parseFormula(text), env));
}

} // namespace

TEST(FormulaLanguage, ValuesAndOperators) {
    // Some results need working out. Null = 'L' is null, yet "or True" gives true and "and False"
    // gives false, because the known side decides. Text comparison heeds case, so 'zeta' lies
    // after 'ZZZ'. Adding a month to January 31 stops at February 29. Days360 counts 30 for each
    // month plus the difference of the days: January 31 to March 1 is 60 + (1 - 31) = 30, and
    // February 20 to March 1 is 30 + (1 - 20) = 11.
    struct Case { const char* text; const char* value; } cases[] = {
        // literals in the forms callers pass
        {"'ABC'", "s:ABC"}, {"\"ABC\"", "s:ABC"}, {"'O''Brien'", "s:O'Brien"}, {"\"say \"\"hi\"\"\"", "s:say \"hi\""},
        {"' '", "s: "}, {"''", "s:"}, {"12.5", "n:12.5"}, {"0.00", "n:0"}, {"100000.00", "n:100000"},
        {"True", "b:True"}, {"FALSE", "b:False"}, {"true", "b:True"},
        {"Date(2024,01,31)", "d:2024-01-31"}, {"Date( 2024, 01, 31 )", "d:2024-01-31"},
        {"Date (2024, 01, 31)", "d:2024-01-31"}, {"DATE(2024, 1, 31)", "d:2024-01-31"},
        {"date\t(\n2024 ,01 ,31 )", "d:2024-01-31"}, {"Date (\"2024, 01, 31\")", "d:2024-01-31"},
        {"Date('1/31/24')", "d:2024-01-31"}, {"CurrentDate", "d:2024-03-05"}, {"currentdate - 5", "d:2024-02-29"},
        // fields, names without regard to case
        {"{Borrower.ACCOUNT}", "s:ABC100"}, {"{borrower.account}", "s:ABC100"}, {"{ LOAN.REM_BAL }", "n:1234.5"},
        {"{@dStart}", "d:2024-01-01"}, {"{@DEND}", "d:2024-01-31"},
        // arithmetic and text
        {"1 + 2 * 3", "n:7"}, {"(1 + 2) * 3", "n:9"}, {"10 / 4", "n:2.5"}, {"-{Loan.REM_BAL}", "n:-1234.5"},
        {"7 mod 3", "n:1"}, {"{Chk_hist.SRVC_FEE}+{Chk_hist.OTHER_FEES}>0", "b:True"},
        {"'A' + 'B'", "s:AB"}, {"'Page ' & 3", "s:Page 3"}, {"\"$\" + ToText(12.5)", "s:$12.50"},
        {"{@dEnd} - {@dStart}", "n:30"}, {"{@dStart} + 31", "d:2024-02-01"},
        // comparisons and logic
        {"{Borrower.ACCOUNT} in \"\" to \"ZZZ\"", "b:True"}, {"{Borrower.ACCOUNT} in 'ABC100' to 'ABC100'", "b:True"},
        {"{Borrower.ACCOUNT} in 'ABC101' to 'ZZZ'", "b:False"}, {"'zeta' in '' to 'ZZZ'", "b:False"},
        {"{Loan.ACCOUNT} >= \"A\" and {Loan.ACCOUNT} <= \"B\"", "b:True"},
        {"{Loan.BALLON_DAY} in Date (2024, 01, 01) to Date (2024, 12, 31)", "b:True"},
        {"{Loan.BALLON_DAY} in Date (2024, 07, 01) to Date (2024, 12, 31)", "b:False"},
        {"{Loan.DATE_FUND} >= Date (2020, 01, 15) and {Loan.DATE_FUND} <= Date (2020, 01, 15)", "b:True"},
        {"not {Borrower.INACTIVE}", "b:True"}, {"(not {Borrower.INACTIVE})", "b:True"}, {"NOT {Borrower.FORECLOSE}", "b:False"},
        {"({Loan.REM_BAL} > 0)", "b:True"}, {"{Loan.REM_BAL} <> 0", "b:True"}, {"{Loan.PIPESTAT} <> \"P\"", "b:True"},
        {"{Loan.BENE_NUM} > 1", "b:True"}, {"1 = 1 AND 2 = 3 Or 4 = 4", "b:True"}, {"not 1 = 2", "b:True"},
        {"'B' in ['A', 'B']", "b:True"}, {"3 in [1, 2]", "b:False"},
        // null: the row a left outer join did not find
        {"IIF(ISNULL({LOOKUP.TYPE}), TRUE, {LOOKUP.TYPE} = \"L\")", "b:True"}, {"IsNull({Loan.ACCOUNT})", "b:False"},
        {"{LOOKUP.TYPE} = 'L'", "null"}, {"{LOOKUP.TYPE} = 'L' or True", "b:True"}, {"{LOOKUP.TYPE} = 'L' and False", "b:False"},
        {"'Type ' + {LOOKUP.TYPE}", "s:Type "}, {"Trim({LOOKUP.TYPE})", "null"},
        // functions
        {"Trim('  a b  ')", "s:a b"}, {"UpperCase('abc')", "s:ABC"}, {"uppercase({Borrower.F_NAME})", "s:MARY"},
        {"LowerCase('ABC')", "s:abc"}, {"Left('ABCDE', 2)", "s:AB"}, {"Right('ABCDE', 2)", "s:DE"}, {"Mid('ABCDE', 2, 3)", "s:BCD"},
        {"Length('ABC')", "n:3"}, {"InStr('ABCDE', 'CD')", "n:3"}, {"Replace('a-b-c', '-', '/')", "s:a/b/c"},
        {"ToText(1234.5)", "s:1,234.50"}, {"ToText(1234.5, 0)", "s:1,235"}, {"ToText(1234.567, 3, '')", "s:1234.567"},
        {"ToText({Loan.REM_BAL}, '$###,###,##0.00')", "s:$1,234.50"}, {"totext({@dEnd}, \"MM/dd/yyyy\")", "s:01/31/2024"},
        {"totext(CurrentDate, \"MMMM dd, yyyy\")", "s:March 05, 2024"}, {"ToText({@dStart})", "s:01/01/2024"},
        {"ToText(True)", "s:True"}, {"ToText('x')", "s:x"},
        {"\" + totext({@dStart}) + \"", "s: + totext({@dStart}) + "},
        {"\"From \" + totext({@dStart}) + \" To \" + totext({@dEnd}) + \"\"", "s:From 01/01/2024 To 01/31/2024"},
        {"trim({BORROWER.F_NAME}) + \" \" + trim({Borrower.L_NAME})", "s:Mary O'Neil"},
        {"Round(2.675, 2)", "n:2.68"}, {"Round(-2.5)", "n:-3"}, {"Truncate(2.679, 2)", "n:2.67"}, {"Abs(-3)", "n:3"},
        {"ToNumber('1,234.50')", "n:1234.5"}, {"Val(' ')", "n:0"},
        {"Year({@dEnd})", "n:2024"}, {"Month({@dEnd})", "n:1"}, {"Day({@dEnd})", "n:31"},
        {"DateAdd('m', 1, {@dEnd})", "d:2024-02-29"}, {"DateDiff('d', {@dStart}, {@dEnd})", "n:30"},
        // 30/360: no end-of-month rule, either order, a null date gives null
        {"Days360(Date(2025, 02, 01), Date(2025, 03, 01))", "n:30"}, {"Days360(Date(2025, 02, 20), Date(2025, 03, 01))", "n:11"},
        {"Days360(Date(2025, 01, 31), Date(2025, 03, 01))", "n:30"}, {"Days360({@dEnd}, {@dStart})", "n:30"},
        {"Days360(Date(2024, 12, 15), Date(2025, 01, 15))", "n:30"}, {"Days360({LOOKUP.TYPE}, {@dEnd})", "null"},
        {"if {Loan.REM_BAL} > 0 then 'Open' else 'Paid'", "s:Open"}, {"IIF(False, 1, 2)", "n:2"},
        {"Space(2) + 'x'", "s:  x"}, {"// a note\n'x' // the value", "s:x"},
    };
    // Catching inside the loop turns an unexpected throw into a failure that names its text, and
    // the remaining cases still run.
    for (auto& c : cases) {
        try {
            EXPECT_EQ(eval(c.text), c.value) << c.text;
        } catch (const FormulaError& e) {
            ADD_FAILURE() << c.text << ": " << e.what();
        }
    }
}

// Whole record selections as the report dialogs build them, and formula values as they pass them.
TEST(FormulaLanguage, CallerSelectionsAndFormulaValues) {
    // The texts keep the callers' uneven spacing, such as "{Servfile.PRINTED}and", where the
    // closing brace alone must end the field. In the step-rate case the first date is in 2023, the
    // second is 2024-05-01 and the third is null; the second makes the Or true, so the null does
    // not spread to the result.
    struct Case { const char* text; const char* value; } cases[] = {
        {"{ServFile.DEP_DATE} in Date (2024, 01, 01) to Date (2024, 12, 31) and not {Servfile.PRINTED}and {Servfile.USER} = \"ANN\"", "b:True"},
        {"{ServFile.DEP_DATE} in Date (2024, 03, 01) to Date (2024, 12, 31) and not {Servfile.PRINTED}", "b:False"},
        {"{Servfile.DEP_DATE} in Date (2024, 01, 01) to Date (2024, 12, 31) and (not ({Servfile.PAST_CODE} = \"NSF\" "
         "and {Servfile.AMT_REC} <= 0))and {Servfile.USER} = \"O\"\"NEIL\"", "b:False"},
        {"(({Chk_hist.SRVC_FEE}+{Chk_hist.OTHER_FEES}>0) and ({Chk_hist.ACCOUNT} <> \"FEES\")) and "
         "({Chk_hist.CHK_DATE} in Date (2024, 01, 01) to Date (2024, 01, 31))", "b:True"},
        {"not {Borrower.INACTIVE}  AND IIF(ISNULL({LOOKUP.TYPE}), TRUE, {LOOKUP.TYPE} = \"L\") And ({Loan.REM_BAL} > 0)", "b:True"},
        {"{Loan.STEPRT_YN} And ({Loan.STEP2DATE} in Date (2024, 01, 01) to Date (2024, 12, 31) Or "
         "{Loan.STEP3DATE} in Date (2024, 01, 01) to Date (2024, 12, 31) Or "
         "{Loan.STEP4DATE} in Date (2024, 01, 01) to Date (2024, 12, 31)) and {Loan.REM_BAL} <> 0", "b:True"},
        {"{Loan.BALLON_DAY} in Date (2024, 07, 01) to Date (2024, 12, 31) and {Loan.REM_BAL} <> 0", "b:False"},
        {"not {investor.INACTIVE}  And (({investor.COUNSELOR} >= \"A\") and ({investor.COUNSELOR} <= \"ZZZ\")) ", "b:True"},
        {"(({investor.COUNSELOR} >= \"N\") and ({investor.COUNSELOR} <= \"ZZZ\")) ", "b:False"},
        {"{Borrower.ACCOUNT} in \"\" to \"ZZZ\" And {Loan.BENE_NUM} > 1 And {Loan.PIPESTAT} <> \"P\" And {Borrower.FORECLOSE}", "b:True"},
        {"{Loan.ACCOUNT} >= \"ABC100\" and {Loan.ACCOUNT} <= \"ABC100\" and {Loan.DATE_FUND} >= Date (2020, 01, 01) and "
         "{Loan.DATE_FUND} <= Date (2020, 12, 31)", "b:True"},
        {"{TRUST1.DEP_DATE} in Date (2024, 02, 01) to Date (2024, 02, 29) and (not ({TRUST1.CODE} = \"TR\"))  And "
         "{TRUST1.TRUST_NAME} = 'TRUST A'", "b:True"},
        // formula values: the three date forms, the quoted-text date, texts, letters, flags, numbers
        {"Date( 2024, 01, 31 )", "d:2024-01-31"}, {"Date(2024,01,31)", "d:2024-01-31"}, {"Date(2024, 01, 31)", "d:2024-01-31"},
        {"Date (\"2024, 01, 31\")", "d:2024-01-31"}, {"'ACME LENDING, INC.'", "s:ACME LENDING, INC."},
        {"'O''BRIEN & SONS'", "s:O'BRIEN & SONS"}, {"\"Main Street \"\"A\"\"\"", "s:Main Street \"A\""}, {"' '", "s: "},
        {"'C'", "s:C"}, {"True", "b:True"}, {"False", "b:False"}, {"100000.00", "n:100000"}, {"7.125", "n:7.125"},
        {"\"Interest due \" + totext({@dStart}) + \" To \" + totext({@dEnd}) + \" for \" + trim({BORROWER.F_NAME}) + \"\"",
         "s:Interest due 01/01/2024 To 01/31/2024 for Mary"},
        {"\"\"", "s:"},
    };
    // The same loop as for the single expressions: a throw is reported with its text and does not
    // stop the table.
    for (auto& c : cases) {
        try {
            EXPECT_EQ(eval(c.text), c.value) << c.text;
        } catch (const FormulaError& e) {
            ADD_FAILURE() << c.text << ": " << e.what();
        }
    }
}

TEST(FormulaLanguage, FaultsNameTheirPlace) {
    // Lines and columns count from 1. An unfinished text is placed just past its end, so "1 +"
    // gives column 4. An unclosed quote or brace is placed where it opens, and an operator's error
    // at the operator: "1 / 0" gives column 3. A bad call is placed at the function's name, not at
    // the argument.
    struct Case { const char* text; int line, column; const char* message; } cases[] = {
        {"", 1, 1, "the formula is empty"},
        {"'abc", 1, 1, "no closing '"},
        {"{Loan.ACCOUNT", 1, 1, "no closing }"},
        {"{LOAN}", 1, 1, "write {TABLE.FIELD}"},
        {"1 +", 1, 4, "expected a value"},
        {"Date(2024, 13, 1)", 1, 1, "is not a date"},
        {"Date(2024, 1)", 1, 1, "Date takes"},
        {"Frobnicate(1)", 1, 1, "unknown function 'Frobnicate'"},
        {"Pending", 1, 1, "unknown name 'Pending'"},
        {"Trim('a', 'b')", 1, 1, "Trim takes 1 argument"},
        {"{Loan.ACCOUNT} in 'A' 'Z'", 1, 23, "expected 'to'"},
        {"(1 + 2", 1, 7, "expected ')'"},
        {"1 / 0", 1, 3, "division by zero"},
        {"'A' + 1", 1, 5, "cannot add a text and a number"},
        {"{Loan.ACCOUNT} > 5", 1, 16, "cannot compare a text with a number"},
        {"1 and True", 1, 3, "needs true or false"},
        {"'x'\n  + #", 2, 5, "unexpected character '#'"},
        {"Date('someday')", 1, 1, "not a date"},
        {"1 2", 1, 3, "but found the number 2"},
        {"Date(2023, 1, 31) + 6444444444444444444444444", 1, 19, "the date is out of range"},
        {"Date(2023, 1, 31) - 3000000", 1, 19, "the date is out of range"},
        {"DateAdd('yyyy', 8000, Date(2023, 1, 31))", 1, 1, "the date is out of range"},
    };
    for (auto& c : cases) {
        try {
            // Getting past this call means that the text was accepted, so the value it gave is
            // reported as the failure.
            std::string v = eval(c.text);
            ADD_FAILURE() << c.text << " gave " << v;
        } catch (const FormulaError& e) {
            // The message is matched by a fragment, which leaves the rest of its wording free,
            // while line and column must be exact.
            EXPECT_NE(e.message().find(c.message), std::string::npos) << c.text << ": " << e.message();
            EXPECT_EQ(e.pos().line, c.line) << c.text;
            EXPECT_EQ(e.pos().column, c.column) << c.text;
        }
    }
    // A text of a single line is described by column alone; the line is named once there is more
    // than one.
    EXPECT_EQ(describePlace("1 +", SourcePos{1, 4}), "column 4");
    EXPECT_EQ(describePlace("a\nb", SourcePos{2, 1}), "line 2, column 1");
}

TEST(FormulaLanguage, LiteralTextReadsBack) {
    // The quote in O'Brien must be doubled on the way out, the minus sign must read back as part
    // of the number, and the empty text must stay a text and not become null. The environment is
    // empty because literals look nothing up.
    for (const Value& v : {S("O'Brien"), N(12.5L), N(-3), B(true), D(2024, 1, 31), S("")}) {
        MapEnv env;
        EXPECT_EQ(tagged(evaluate(*parseFormula(literalText(v)), env)), tagged(v)) << literalText(v);
    }
}
