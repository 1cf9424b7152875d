/*
 * Checks the expression language by parsing short texts against a record layout and running the
 * result on raw record bytes. Parsing settles the type, the width and the faults that need no row;
 * evaluate(), test() and keyText() then read a record image, with the record number coming from a
 * context. The later tests cover what an index relies on: which bytes a key depends on, whether it
 * depends on the record alone, and that the key equals the evaluated text cut or padded to its
 * fixed width. Most cases sit in tables of expression and expected result, so a new rule is
 * usually one more line in a table.
 */
#include "xbase/Expr.h"

#include "xbase/Error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace xbase;

namespace {

// One row of a small layout, written byte by byte as a table holds it (cp437 text).
struct Row {
    // Fields are addressed by their index here, so inserting one shifts the numbers used by put()
    // and by the field column of the tests. TYPE occurs twice on purpose: the second is reached as
    // TYPE_1 and holds Q, while plain TYPE finds the first, which holds T.
    RecordLayout layout;
    // The whole record, with the deletion flag in byte 0; layout.offset() gives each field's place
    // in it.
    std::vector<unsigned char> image;

    Row()
        : layout({{"NAME", FieldType::Char, 10, 0},
                  {"AMT", FieldType::Numeric, 10, 2},
                  {"DUE", FieldType::Date, 8, 0},
                  {"OK", FieldType::Logical, 1, 0},
                  {"CNT", FieldType::Integer, 4, 0},
                  {"TYPE", FieldType::Char, 1, 0},
                  {"VALUE", FieldType::Char, 10, 0},
                  {"CHK_DATE", FieldType::Date, 8, 0},
                  {"CITY", FieldType::Char, 8, 0},
                  {"NODATE", FieldType::Date, 8, 0},
                  {"TYPE", FieldType::Char, 1, 0}},
                 CodePage::Oem437, "T.DBF") {
        // Blanks first, so a field that is not put below reads as empty: VALUE is blank text and
        // NODATE a blank date.
        image.assign(layout.recordLength(), ' ');
        put(0, "Smith");
        put(1, "   1234.50");
        put(2, "20240131");
        put(3, "T");
        // The integer 7 as four binary bytes, lowest first. put() cannot take this literal: its
        // std::string would end at the first zero byte, and the other three bytes would stay
        // blanks.
        std::memcpy(&image[layout.offset(4)], "\x07\x00\x00\x00", 4);
        put(5, "T");
        put(7, "20240120");
        put(8, "Z\x81rich");  // Zürich in cp437
        put(10, "Q");
    }
    // Overwrites only as many bytes as it is given and leaves the blanks behind them. It does not
    // check the width, so longer bytes would run into the next field.
    void put(int field, const std::string& bytes) { std::memcpy(&image[layout.offset(field)], bytes.data(), bytes.size()); }
};

// Puts the type in front of the value, so the text 7 and the number 7 cannot pass for each other.
// Text keeps its trailing blanks and its code page bytes, which makes padding part of each
// expected result.
std::string show(const Value& v) {
    char buf[64];
    switch (v.type) {
    case ValueType::Char: return "C:" + v.text;
    case ValueType::Numeric: std::snprintf(buf, sizeof buf, "N:%.10g", v.number); return buf;
    case ValueType::Date: return "D:" + (v.date.isBlank() ? std::string("blank") : v.date.toDbf());
    case ValueType::Logical: return v.logical ? "L:T" : "L:F";
    }
    return "?";
}

} // namespace

TEST(Expr, EvaluatesOperatorsFunctionsAndComparisons) {
    Row row;
    // Results follow from the row above. DUE - CHK_DATE is January 31 less January 20, so 11,
    // while DUE - 31 crosses the year to 20231231. A blank date sorts before a real one and stays
    // blank when days are added. NAME - '|' moves the five trailing blanks of NAME behind the bar,
    // where + leaves them in between. VALUE is all blanks and so equals ''. STR(AMT) has width 10
    // and no decimals unless told otherwise, so 1234.5 rounds to 1235.
    struct Case { const char* expr; const char* result; } cases[] = {
        // arithmetic and precedence
        {"1 + 2 * 3", "N:7"},
        {"(1 + 2) * 3", "N:9"},
        {"10 / 4", "N:2.5"},
        {"2 - -3", "N:5"},
        {"-AMT + 1", "N:-1233.5"},
        {"CNT * 2", "N:14"},
        {".5 + 1", "N:1.5"},
        // logical operators, words in any case
        {"AMT > 1000 .AND. CNT = 7", "L:T"},
        {".NOT. OK .OR. CNT > 5", "L:T"},
        {".NOT. CNT = 7", "L:F"},
        {"not OK or CNT = 7 and TYPE = 'X'", "L:F"},
        {"TYPE = 'T' And VALUE <> ' '", "L:F"},
        {"TYPE = 'T' AND VALUE <> ''", "L:F"},
        {"TYPE = 'T' and VALUE = ''", "L:T"},
        {"OK = .T.", "L:T"},
        {"OK = TRUE", "L:T"},
        {"ok = false", "L:F"},
        {".t. .and. .F.", "L:F"},
        {"OK == .f.", "L:F"},
        // text comparison ignores trailing blanks, never matches a mere prefix
        {"NAME = 'Smith'", "L:T"},
        {"NAME == 'Smith'", "L:T"},
        {"NAME = 'Smith   '", "L:T"},
        {"NAME = 'Smi'", "L:F"},
        {"NAME # 'x'", "L:T"},
        {"NAME != 'Smith'", "L:F"},
        {"NAME <> 'Smith'", "L:F"},
        {"NAME < 'Smiths'", "L:T"},
        {"NAME >= 'SMITH'", "L:T"},
        {"NAME <= 'Smith'", "L:T"},
        {"'mit' $ NAME", "L:T"},
        {"'x' $ NAME", "L:F"},
        {"TYPE_1 = 'Q'", "L:T"},
        // dates compared with text read as MM/DD/YYYY
        {"CHK_DATE >= '01/15/2024'", "L:T"},
        {"CHK_DATE < '01/15/2024'", "L:F"},
        {"'1/20/2024' = CHK_DATE", "L:T"},
        {"DUE > CHK_DATE", "L:T"},
        {"NODATE < CHK_DATE", "L:T"},
        {"DUE - CHK_DATE", "N:11"},
        {"DUE + 1", "D:20240201"},
        {"DUE - 31", "D:20231231"},
        {"NODATE + 5", "D:blank"},
        // text operators and literals
        {"NAME + '|'", "C:Smith     |"},
        {"NAME - '|'", "C:Smith|     "},
        {"'O''Brien'", "C:O'Brien"},
        {"\"say \"\"hi\"\"\"", "C:say \"hi\""},
        {"\"it's\"", "C:it's"},
        // functions
        {"UPPER(NAME)", "C:SMITH     "},
        {"lower(NAME)", "C:smith     "},
        {"TRIM(NAME) + '|'", "C:Smith|"},
        {"RTRIM(NAME) + '|'", "C:Smith|"},
        {"LTRIM('  a ') + '|'", "C:a |"},
        {"ALLTRIM('  a  ') + '|'", "C:a|"},
        {"SUBSTR(NAME, 2, 3)", "C:mit"},
        {"SUBSTR(NAME, 4)", "C:th     "},
        {"SUBSTR(NAME, 20, 2)", "C:"},
        {"LEFT(NAME, 2)", "C:Sm"},
        {"RIGHT(TRIM(NAME), 3)", "C:ith"},
        {"STR(AMT)", "C:      1235"},
        {"STR(AMT, 8, 1)", "C:  1234.5"},
        {"STR(-3.14159, 6, 2)", "C: -3.14"},
        {"STR(123456, 3)", "C:***"},
        {"STR(CNT, 3)", "C:  7"},
        {"VAL('12.5abc')", "N:12.5"},
        {"VAL('  -3')", "N:-3"},
        {"VAL('x')", "N:0"},
        {"DTOS(DUE)", "C:20240131"},
        {"DTOS(NODATE)", "C:        "},
        {"DTOC(DUE)", "C:01/31/2024"},
        {"CTOD('02/29/2024')", "D:20240229"},
        {"CTOD('2/30/2024')", "D:blank"},
        {"STOD('20240115')", "D:20240115"},
        {"YEAR(DUE)", "N:2024"},
        {"MONTH(DUE)", "N:1"},
        {"DAY(DUE)", "N:31"},
        {"YEAR(NODATE)", "N:0"},
        {"IIF(OK, 'yes', 'no')", "C:yes"},
        {"IIF(CNT > 10, 1, 2)", "N:2"},
        {"EMPTY(VALUE)", "L:T"},
        {"EMPTY(NAME)", "L:F"},
        {"EMPTY(0)", "L:T"},
        {"EMPTY(NODATE)", "L:T"},
        {"EMPTY(.F.)", "L:T"},
        {"DELETED()", "L:F"},
        {"RECNO()", "N:5"},
        {"LEN(NAME)", "N:10"},
        {"LEN(TRIM(NAME))", "N:5"},
        {"SPACE(3) + '|'", "C:   |"},
        {"UPPER(CITY)", "C:Z\x9ARICH  "},  // Ü in cp437
    };
    EvalContext ctx;
    // The number RECNO() must return; it comes from the context, as the record image does not hold
    // it.
    ctx.recNo = 5;
    for (const auto& c : cases) {
        // The try stands inside the loop, so an expression that raises is reported by its text and
        // the remaining cases still run.
        try {
            Expr e = Expr::parse(c.expr, row.layout);
            EXPECT_EQ(show(e.evaluate(row.image.data(), ctx)), c.result) << c.expr;
        } catch (const Error& err) {
            ADD_FAILURE() << c.expr << ": " << err.what();
        }
    }
}

TEST(Expr, StaticTypeAndWidthSizeIndexKeys) {
    Row row;
    // Widths are known before a row is read, so they are the widest the text can be. SUBSTR(NAME,
    // 4) leaves 10 - 3 = 7 characters, NAME + TYPE adds up to 11, and IIF takes the wider branch,
    // 10 against 2.
    struct Case { const char* expr; ValueType type; int width; } cases[] = {
        {"NAME", ValueType::Char, 10},
        {"STR(AMT)", ValueType::Char, 10},
        {"STR(AMT, 12, 2)", ValueType::Char, 12},
        {"DTOS(DUE)", ValueType::Char, 8},
        {"UPPER(NAME)", ValueType::Char, 10},
        {"NAME + TYPE", ValueType::Char, 11},
        {"DTOS(DUE) + NAME", ValueType::Char, 18},
        {"SUBSTR(NAME, 2, 3)", ValueType::Char, 3},
        {"SUBSTR(NAME, 4)", ValueType::Char, 7},
        {"LEFT(NAME, 4)", ValueType::Char, 4},
        {"IIF(OK, NAME, 'ab')", ValueType::Char, 10},
        {"AMT", ValueType::Numeric, 10},
        {"DUE", ValueType::Date, 8},
        {"OK", ValueType::Logical, 1},
    };
    for (const auto& c : cases) {
        Expr e = Expr::parse(c.expr, row.layout);
        EXPECT_EQ(e.type(), c.type) << c.expr;
        EXPECT_EQ(e.width(), c.width) << c.expr;
    }
    // TRIM makes the text shorter but not the key: the width stays 10 + 1 = 11, so the six
    // characters of SmithT are followed by five blanks.
    Expr key = Expr::parse("TRIM(NAME) + TYPE", row.layout);
    EXPECT_EQ(key.keyText(row.image.data()), "SmithT     ");
    EXPECT_EQ(Expr::parse("AMT", row.layout).decimals(), 2);
}

TEST(Expr, BadExpressionsNameTheTextAndThePlace) {
    Row row;
    // Positions count from 1. A missing operand is reported where it should have begun, so after
    // the seven characters of the first case it is position 8. A type mismatch in a comparison
    // points at the operator, while AND points at the operand that is not logical. A constant zero
    // divisor is refused already by the parse.
    struct Case { const char* expr; const char* message; } cases[] = {
        {"CNT >= ", "an operand is missing at position 8"},
        {"NAME = 5", "cannot compare text with a number at position 6"},
        {"NOSUCH = 1", "field NOSUCH not found at position 1"},
        {"FOO(1)", "unknown function FOO at position 1"},
        {"SUBSTR(NAME)", "SUBSTR takes 2 or 3 arguments at position 1"},
        {"DATE(1)", "DATE takes 0 arguments"},
        {"'abc", "the text is not closed at position 1"},
        {"(1 + 2", "\")\" expected at position 7"},
        {"1 +* 2", "an operand is missing at position 4"},
        {"1 2", "unexpected \"2\" at position 3"},
        {"AMT / 0", "division by zero at position 5"},
        {"OK .AND. 1", "AND needs a logical value, not a number at position 10"},
        {"UPPER(AMT)", "UPPER needs text, not a number"},
        {"NAME $ 5", "cannot compare text with a number"},
        {"AMT $ AMT", "$ needs text on both sides"},
        {"IIF(OK, 1, 'a')", "both must be alike"},
        {"NAME = '\x80'", "has no place in the table's code page"},
        {"NAME + 1", "cannot add a number to text"},
        {"NAME & 1", "unexpected \"&\""},
        {"", "the expression is empty"},
        {"   ", "the expression is empty"},
        {"UPPER(NAME", "\",\" or \")\" expected"},
        {"AND", "an operand is missing at position 1"},
    };
    for (const auto& c : cases) {
        try {
            Expr::parse(c.expr, row.layout);
            // Reached only when the parse raised nothing, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error for " << c.expr;
        } catch (const Error& e) {
            // The error carries the name given to the layout, and its reason quotes the whole
            // expression, even an empty one.
            EXPECT_EQ(e.file(), "T.DBF");
            EXPECT_THAT(e.reason(), ::testing::HasSubstr(std::string("\"") + c.expr + "\"")) << c.expr;
            EXPECT_THAT(e.reason(), ::testing::HasSubstr(c.message)) << c.expr;
        }
    }
    // Nesting deep enough to exhaust the stack is refused.
    EXPECT_THROW(Expr::parse(std::string(5000, '(') + "1" + std::string(5000, ')'), row.layout), Error);
    // A long chain must be refused as well, although it has no parentheses: 5000 additions in a
    // row.
    std::string chain = "AMT";
    for (int i = 0; i < 5000; ++i) chain += " + AMT";
    EXPECT_THROW(Expr::parse(chain, row.layout), Error);
    // The limit must leave room for ordinary nesting; 50 levels still parse.
    EXPECT_NO_THROW(Expr::parse(std::string(50, '(') + "AMT" + std::string(50, ')'), row.layout));

    // A division by zero that only a row shows is an error of the evaluation.
    Expr e = Expr::parse("AMT / (CNT - 7) > 1", row.layout);
    // CNT is 7 in this row, so the divisor becomes 0 only now; the parse above could not know it
    // and had to succeed.
    EXPECT_THROW(e.test(row.image.data()), Error);
    EXPECT_THROW(Expr::parse("NAME", row.layout).test(row.image.data()), Error);  // not a condition
}

TEST(Expr, DateAndDeletedFlagComeFromTheDayAndTheRecord) {
    Row row;
    Expr today = Expr::parse("DATE()", row.layout);
    EXPECT_EQ(today.evaluate(row.image.data()).date, base::Date::today());
    Expr deleted = Expr::parse("DELETED()", row.layout);
    // Set after the parse: the parsed expression holds no row data and reads the flag from the
    // image it is handed.
    row.image[0] = '*';
    EXPECT_TRUE(deleted.test(row.image.data()));
}

// An index tag's key is evaluated again only when a byte it reads changed: a field the
// expression reads anywhere (inside a function, a branch of IIF, the deletion flag through
// DELETED()) must count, every other field must not.
TEST(Expr, SameInputsLooksAtEveryByteTheExpressionReadsAndNoOther) {
    struct Case {
        const char* expr;
        int field;              // the field changed (-1: the deletion flag)
        bool same;
    };
    // OK is true in both rows, so IIF never returns VALUE here, yet a change in VALUE must count:
    // the answer rests on what the expression can read, not on the branch taken. RECNO() is no
    // byte of the record, and a constant reads nothing, so neither is disturbed by a changed
    // field.
    const Case cases[] = {
        {"NAME", 0, false},
        {"NAME", 1, true},
        {"UPPER(SUBSTR(NAME, 1, 3)) + DTOS(DUE)", 2, false},
        {"UPPER(SUBSTR(NAME, 1, 3)) + DTOS(DUE)", 6, true},
        {"IIF(OK, NAME, VALUE)", 6, false},
        {"STR(CNT, 5)", 4, false},
        {"STR(CNT, 5)", 5, true},
        {"NAME", -1, true},
        {"IIF(DELETED(), 'X', 'Y')", -1, false},
        {"DTOS(CHK_DATE) + STR(RECNO(), 8)", 8, true},
        {"'CONSTANT'", 0, true},
    };
    for (const Case& c : cases) {
        Row a;
        Row b;
        // Flipping the lowest bit alters every byte of the field, so the rows differ whichever
        // part of it the expression reads; a blank, for one, turns into an exclamation mark.
        if (c.field < 0)
            b.image[0] = '*';
        else
            for (int i = 0; i < a.layout.field(c.field).width; ++i)
                b.image[a.layout.offset(c.field) + i] ^= 0x01;
        // Parsed once against the layout of a and used on both images, which works because the two
        // rows are laid out alike.
        const Expr e = Expr::parse(c.expr, a.layout);
        EXPECT_EQ(e.sameInputs(a.image.data(), b.image.data()), c.same) << c.expr << ", field " << c.field;
        EXPECT_TRUE(e.sameInputs(a.image.data(), a.image.data())) << c.expr;
        // The same against the bytes a copy kept of one of them.
        std::string kept;
        // Keeps what the expression reads from a, so a later image can be compared without the old
        // record; both forms of sameInputs() must give the same answer.
        e.copyInputs(a.image.data(), kept);
        EXPECT_EQ(e.sameInputs(b.image.data(), std::string_view(kept)), c.same) << c.expr << ", field " << c.field;
        EXPECT_TRUE(e.sameInputs(a.image.data(), std::string_view(kept))) << c.expr;
    }
    // A memo's text lies outside the record: never taken as unchanged.
    RecordLayout memo({{"NOTE", FieldType::Memo, 10, 0}, {"NAME", FieldType::Char, 10, 0}}, CodePage::Oem437, "M.DBF");
    std::vector<unsigned char> image(memo.recordLength(), ' ');
    // Even an image compared with itself gives false, since equal record bytes do not prove that
    // the memo text is equal.
    EXPECT_FALSE(Expr::parse("LEFT(NOTE, 5)", memo).sameInputs(image.data(), image.data()));
}

// An index key is the expression's text built in one piece: it must be the bytes the text
// evaluates to, cut or padded to the width, for every way STR() fits a number (rounding, fewer
// decimals, a leading zero dropped, asterisks) and through the operators that join texts.
TEST(Expr, KeyTextIsTheEvaluatedTextAtTheKeyWidth) {
    RecordLayout layout({{"NAME", FieldType::Char, 10, 0}, {"AMT", FieldType::Numeric, 12, 2},
                         {"N", FieldType::Numeric, 5, 0}},
                        CodePage::Oem437, "T.DBF");
    std::vector<unsigned char> image(layout.recordLength(), ' ');
    // Measures with strlen, which is enough here because these fields hold plain text without zero
    // bytes.
    auto put = [&](int f, const char* bytes) { std::memcpy(&image[layout.offset(f)], bytes, std::strlen(bytes)); };
    put(0, "Smith");
    put(1, "    -1234.56");
    put(2, "  -42");
    // STR() gives up as little as it can to fit. The zero before the point goes first: 0.500
    // becomes .500 in width 4. Then decimals go: -1234.56 in width 6 is too long with two or with
    // one, so it rounds to -1235. If the whole part does not fit either, asterisks fill the width,
    // as for -42 in width 2. Halves round away from zero, and a result of zero loses its minus
    // sign.
    struct Case { const char* expr; const char* key; } cases[] = {
        {"STR(0)", "         0"},
        {"STR(-0)", "         0"},
        {"STR(-7)", "        -7"},
        {"STR(2.5)", "         3"},
        {"STR(-2.5)", "        -3"},
        {"STR(-0.4)", "         0"},
        {"STR(1234567890)", "1234567890"},
        {"STR(12345678901)", "**********"},
        {"STR(-1234567890)", "**********"},
        {"STR(999999999999999, 20)", "     999999999999999"},
        {"STR(1000000000000001, 20)", "    1000000000000001"},
        {"STR(-999999999999999, 20)", "    -999999999999999"},
        {"STR(123456789012345678, 20)", "  123456789012345680"},
        {"STR(1000000000000000000000, 20)", "********************"},
        {"STR(AMT)", "     -1235"},
        {"STR(AMT, 8, 2)", "-1234.56"},
        {"STR(AMT, 6, 2)", " -1235"},
        {"STR(N, 2)", "**"},
        {"STR(N, 0)", ""},
        {"STR(-0.005, 6, 2)", " -0.01"},
        {"STR(0.5, 4, 3)", ".500"},
        {"STR(2/3, 8, 6)", "0.666667"},
        {"STR(-5, 5, 3)", "-5.00"},
        {"STR(0, 3, 2)", ".00"},
        {"NAME - 'x' + STR(N, 4)", "Smithx      -42"},
        {"TRIM(NAME) + STR(N, 4, 1)", "Smith -42     "},
        {"'a  ' - 'b' - 'c'", "abc  "},
        {"UPPER(NAME) - STR(N)", "SMITH       -42     "},
        {"IIF(N < 0, STR(N, 4), NAME)", " -42      "},
    };
    for (const auto& c : cases) {
        const Expr e = Expr::parse(c.expr, layout);
        EXPECT_EQ(e.keyText(image.data()), c.key) << c.expr;
        std::string evaluated = e.evaluate(image.data()).text;
        // Evaluation returns the text at its natural length, so it is brought to the key width
        // here, cut or filled with blanks, before it is held against the same expected key.
        evaluated.resize(static_cast<std::size_t>(e.width()), ' ');
        EXPECT_EQ(evaluated, c.key) << c.expr;
    }
    // Only what the record holds (and RECNO()) decides a key that may be kept for the row.
    EXPECT_TRUE(Expr::parse("NAME + STR(RECNO(), 8)", layout).readsRecordOnly());
    // DATE() changes from day to day while the record stays the same, so a key kept for the row
    // would go stale.
    EXPECT_FALSE(Expr::parse("NAME + DTOS(DATE())", layout).readsRecordOnly());
    RecordLayout memo({{"NOTE", FieldType::Memo, 10, 0}}, CodePage::Oem437, "M.DBF");
    EXPECT_FALSE(Expr::parse("LEFT(NOTE, 5)", memo).readsRecordOnly());
}
