// Reading a file for the loan, investor and Custom LOS imports, the work table the rows wait in,
// and the checks of one value.
#include "documents/CsvImport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using documents::CheckImportValue;
using documents::CsvImportKind;
using documents::ImportRows;
using documents::ReadImportFile;
using documents::ValueCheck;

// The stream is a temporary, closed at the end of its statement, so the content is on disk before
// the path is handed on. Binary mode keeps the \r\n pairs as given.
std::string Write(const QTemporaryDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The count leaves out the leading LEAD column: Header(2) gives LEAD,X1,X2 and a line end, and
// Header(91) is a file of 92 columns.
std::string Header(int columns)
{
    std::string h = "LEAD";
    for (int i = 1; i <= columns; ++i)
        h += ",X" + std::to_string(i);
    return h + "\r\n";
}

TEST(CsvImport, ReadsTheSecondAndLaterColumnsAsTextWithTheirFirstLine)
{
    QTemporaryDir dir;
    const std::string longValue(150, 'a');
    const std::string path = Write(dir, "loans.CSV",
                                   "IVERSION,ACCOUNT,MR_MRS,PRES_ZIP\r\n"
                                   "7,A1,Mr,01234\r\n"
                                   "7,A2,\"two\r\nlines\"," + longValue + "\r\n"
                                   "7,A3\r\n");
    const documents::ImportReading r = ReadImportFile(path, CsvImportKind::Loan);
    ASSERT_EQ(r.message, "");
    EXPECT_EQ(r.rows.columns, (std::vector<std::string>{"ACCOUNT", "MR_MRS", "PRES_ZIP"}));
    // 150 characters come back as the first 100, the width of a work table column. The short row
    // of A3 is filled up with empty texts, so it has as many values as there are columns.
    EXPECT_EQ(r.rows.values, (std::vector<std::vector<std::string>>{
                                 {"A1", "Mr", "01234"}, {"A2", "two\r\nlines", std::string(100, 'a')}, {"A3", "", ""}}));
    EXPECT_EQ(r.rows.lines, (std::vector<int>{2, 3, 5}));
    // A column is found whatever the case of the name, and one the file lacks gives an empty text
    // instead of a failure.
    EXPECT_EQ(r.rows.value(0, "pres_zip"), "01234");
    EXPECT_EQ(r.rows.value(0, "TERM"), "");
    EXPECT_TRUE(r.notes.empty());
}

TEST(CsvImport, RefusesAFileItCannotTakeWhole)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
        CsvImportKind kind;
        std::string inMessage;
    };
    // Positions in the messages count from 1 and include the leading column: the quote inside A"1
    // is in column 2, the euro sign, three bytes in UTF-8, in column 3.
    const std::vector<Case> cases = {
        {"an imported copy", "loans.csv._DONE", Header(3), CsvImportKind::Loan, "loans.csv._DONE is not read"},
        {"one column", "one.csv", "ACCOUNT\r\nA1\r\n", CsvImportKind::Loan, documents::MsgNoFields},
        {"91 columns after the first", "wide.csv", Header(91), CsvImportKind::Loan,
         "The file has 91 columns after the first; this import reads at most 90."},
        {"41 investor columns", "inv.csv", Header(41), CsvImportKind::Investor, "reads at most 40."},
        {"a stray quote", "q.csv", "L,ACCOUNT,MR_MRS\r\nx,A\"1,Mr\r\n", CsvImportKind::Loan, "Line 2, column 2"},
        {"a euro sign", "e.csv", "L,ACCOUNT,MR_MRS\r\nx,A1,\xE2\x82\xAC\r\n", CsvImportKind::Loan,
         "Line 2, column 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const documents::ImportReading r = ReadImportFile(Write(dir, c.name, c.bytes), c.kind);
        EXPECT_NE(r.message.find(c.inMessage), std::string::npos) << r.message;
        EXPECT_TRUE(r.rows.columns.empty());
    }
    // The Custom LOS format's leading column and its 89 data columns are read whole.
    const documents::ImportReading los = ReadImportFile(Write(dir, "los.csv", Header(89) + "x\r\n"),
                                                        CsvImportKind::CustomLos);
    EXPECT_EQ(los.message, "");
    // Header(89) writes 90 columns; the leading one is not kept, which leaves 89.
    EXPECT_EQ(los.rows.columns.size(), 89u);
}

TEST(CsvImport, TheInvestorFileNamesTheColumnItDoesNotImportOnce)
{
    QTemporaryDir dir;
    const documents::ImportReading r = ReadImportFile(
        Write(dir, "inv.csv", "L,INV_NUM,INV_NAME_1\r\nx,A,b\r\nx,B,c\r\n"), CsvImportKind::Investor);
    EXPECT_EQ(r.notes, (std::vector<std::string>{documents::MsgInvName1}));
}

// The table has to exist before it is filled. Loading takes the column names again, as the table's
// own fields are called C1 and so on.
TEST(CsvImport, TheWorkTableKeepsTheRowsAndTheirLines)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("TEMPUSER.DBF").toStdString();
    ASSERT_TRUE(documents::CreateImportTable(path, 90));
    ImportRows rows;
    rows.columns = {"ACCOUNT", "PRES_ZIP"};
    rows.values = {{"A1", "01234"}, {"A2", ""}};
    rows.lines = {2, 4};
    documents::FillImportTable(path, rows);
    // A second table replaces the first.
    const ImportRows back = documents::LoadImportTable(path, rows.columns);
    EXPECT_EQ(back.values, rows.values);
    EXPECT_EQ(back.lines, rows.lines);
    EXPECT_EQ(documents::ImportFieldList(1).substr(0, 34), "C1          , Char,    100       ;");
}

struct ValueCase {
    ValueCheck check;
    const char* text;
    bool termLimit;
    const char* inMessage;  // empty: passes
};

TEST(CsvImport, ChecksAValueAsTheFieldWillTakeIt)
{
    // Numeric 13.2 is 13 characters with the point and two decimals, so 10 digits are left before
    // the point: 9999999999.99 just fits, while a one with twelve zeros needs 13. The sign is
    // judged by value and type: -0.00 passes and -5.00 does not, yet a Float may be -1.5.
    const std::vector<ValueCase> cases = {
        {{"TERM", "Integer"}, "999", true, ""},
        {{"TERM", "Integer"}, "", true, ""},
        {{"TERM", "Integer"}, "1000", true, "Error message: TERM is greater then 999"},
        {{"TERM", "Integer"}, "12.5", true, "not a valid integer"},
        // Without the limit a TERM is held to its field, Numeric 3.
        {{"TERM", "Integer", 3, 0}, "1200", false, "Numeric 3.0"},
        {{"LOANAMT", "Currency", 13, 2}, "1000000000000", false, "holds 10 digits"},
        {{"LOANAMT", "Currency", 13, 2}, "9999999999.99", false, ""},
        {{"LOANAMT", "Currency", 13, 2}, "1,000.00", false, "not a valid"},
        {{"RATE", "Float"}, "8.5", false, ""},
        {{"RATE", "Float"}, "8,5", false, "not a valid"},
        {{"IMPOUNDAMT", "Currency"}, "abc", false, "'abc' is not a valid"},
        // Kept as given or refused, never rounded: trailing zeros are no decimals.
        {{"RATE", "Float", 6, 3}, "7.1255", false, "more decimals than the field, which holds 3 (Numeric 6.3)"},
        {{"RATE", "Float", 6, 3}, "7.1250", false, ""},
        {{"LOANAMT", "Currency", 13, 2}, "100000.555", false, "holds 2 (Numeric 13.2)"},
        {{"LOANAMT", "Currency", 13, 2}, "100000.5000", false, ""},
        {{"LOANAMT", "Currency"}, "-5.00", false, "negative amount"},
        {{"LOANAMT", "Currency"}, "-0.00", false, ""},
        {{"RATE", "Float"}, "-1.5", false, ""},
        {{"DATE_FUND", "DateTime"}, "02/29/2024", false, ""},
        {{"DATE_FUND", "DateTime"}, "2024-02-01", false, "not a valid date"},
        {{"DATE_FUND", "DateTime"}, "02/30/2024", false, "not a valid date"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.check.name + " " + c.text);
        const std::string m = CheckImportValue("A1", c.check, c.text, 12, 27, c.termLimit);
        if (!*c.inMessage) {
            EXPECT_EQ(m, "");
            continue;
        }
        EXPECT_NE(m.find(c.inMessage), std::string::npos) << m;
        EXPECT_EQ(m.rfind("Loan #A1- failed validating field " + c.check.name + ".\r\nError message: ", 0), 0u) << m;
        EXPECT_NE(m.find("\r\nLine 12, column 27 (" + c.check.name + ")"), std::string::npos) << m;
    }
}

TEST(CsvImport, LogicalTextIsAFormOfTrueOrFalse)
{
    // A beginning of the word is enough, so fa is F, and blanks around it are dropped. An empty
    // text is accepted and stays empty.
    const std::vector<std::pair<const char*, const char*>> good = {
        {"TRUE", "T"}, {"true", "T"}, {"T", "T"}, {"fa", "F"}, {"", ""}, {" False ", "F"}};
    for (const auto& [text, stored] : good) {
        // Starting from x shows that the result is written even for the empty text, which would
        // otherwise leave the x in place.
        std::string s = "x";
        EXPECT_TRUE(documents::ParseImportLogical(text, s)) << text;
        EXPECT_EQ(s, stored) << text;
    }
    for (const char* bad : {"Y", "yes", "TRUEX", "1"}) {
        std::string s;
        EXPECT_FALSE(documents::ParseImportLogical(bad, s)) << bad;
    }
}

} // namespace
