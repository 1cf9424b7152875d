// The CSV reader on files that Python's csv module writes, and on the faults a file can carry.
#include "platform/CsvReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::CsvError;
using platform::CsvTable;
using platform::ReadCsv;
using platform::ReadCsvFile;
using Rows = std::vector<std::vector<std::string>>;

struct PythonCase {
    const char* what;
    Rows rows;            // UTF-8
    const char* encoding;
    const char* lineEnd;  // as Python source text
};

std::string PyText(const std::string& v)
{
    std::string out = "bytes([";
    for (unsigned char c : v)
        out += std::to_string(c) + ",";
    return out + "]).decode('utf-8')";
}

// Writes each case's rows with Python's csv module into dir as f<i>.csv, in one run of python3;
// false when python3 is missing.
bool WriteWithPython(const QTemporaryDir& dir, const std::vector<PythonCase>& cases)
{
    std::string script = "import csv,sys,os\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string rows = "[";
        for (const auto& r : cases[i].rows) {
            rows += "[";
            for (const auto& v : r)
                rows += PyText(v) + ",";
            rows += "],";
        }
        rows += "]";
        script += "with open(os.path.join(sys.argv[1], 'f" + std::to_string(i) + ".csv'), 'w', newline='', encoding='" +
                  cases[i].encoding + "') as f:\n    csv.writer(f, lineterminator='" + cases[i].lineEnd +
                  "').writerows(" + rows + ")\n";
    }
    QProcess p;
    p.start("python3", {"-c", QString::fromStdString(script), dir.path()});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(CsvReader, ReadsWhatPythonsCsvModuleWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<PythonCase> cases = {
        {"quoted commas, doubled quotes, a line break in a value, LF",
         {{"LOCKBOX", "ACCOUNT", "AMT_REC", "COMMENTS"},
          {"L1", "1001", "1,028.61", "said \"thanks\""},
          {"L1", "1002", "500", "two\nlines"}},
         "utf-8", "\\n"},
        {"CR LF and an empty value",
         {{"A", "B"}, {"1", ""}, {"", "2"}},
         "utf-8", "\\r\\n"},
        {"byte-order mark",
         {{"ACCOUNT", "NAME"}, {"1001", "Ren\xC3\xA9"}},
         "utf-8-sig", "\\r\\n"},
        {"Windows-1252",
         {{"ACCOUNT", "NAME"}, {"1001", "Ren\xC3\xA9"}},
         "cp1252", "\\r\\n"},
        {"header only", {{"LOCKBOX", "ACCOUNT", "AMT_REC"}}, "utf-8", "\\r\\n"},
        {"one column", {{"ACCOUNT"}, {"1001"}, {"1002"}}, "utf-8", "\\n"},
    };
    if (!WriteWithPython(dir, cases))
        GTEST_SKIP() << "python3 is not installed";
    int n = 0;
    for (const PythonCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvTable t = ReadCsvFile(dir.filePath(QString("f%1.csv").arg(n++)).toStdString());
        Rows expected;
        for (const auto& r : c.rows) {
            std::vector<std::string> program;
            for (const auto& v : r)
                program.push_back(v == "Ren\xC3\xA9" ? std::string("Ren\xE9") : v);  // é in Windows-1252
            expected.push_back(program);
        }
        EXPECT_EQ(t.header, expected.front());
        EXPECT_EQ(t.rows, Rows(expected.begin() + 1, expected.end()));
    }
}

// Files of random rows (quoted commas, doubled quotes, line breaks of both kinds, empty values,
// either quoting) read as Python's csv.reader reads them.
TEST(CsvReader, ReadsGeneratedFilesAsPythonsCsvReaderDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* script = R"(
import csv, json, os, random, sys
random.seed(49)
pieces = ['a', 'B7', '0', '01234', ',', '"', ' x', '\n', '\r\n', '', '.5']
for i in range(40):
    width = random.randint(1, 8)
    rows = [['H%d' % c for c in range(width)]]
    for r in range(random.randint(0, 12)):
        row = []
        for c in range(width):
            v = ''.join(random.choice(pieces) for _ in range(random.randint(0, 4))).strip(' ')
            row.append(v)
        rows.append(row)
    quoting = csv.QUOTE_ALL if i % 3 == 0 else csv.QUOTE_MINIMAL
    term = '\r\n' if i % 2 else '\n'
    path = os.path.join(sys.argv[1], 'g%d.csv' % i)
    with open(path, 'w', newline='') as f:
        csv.writer(f, quoting=quoting, lineterminator=term).writerows(rows)
    with open(path, newline='') as f:
        back = [r for r in csv.reader(f) if r != []]
    with open(path + '.json', 'w') as f:
        json.dump(back, f)
)";
    QProcess p;
    p.start("python3", {"-c", script, dir.path()});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        GTEST_SKIP() << "python3 is not installed";
    platform::CsvOptions wide;
    wide.headerWidth = true;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const QString path = dir.filePath(QString("g%1.csv").arg(i));
        QFile json(path + ".json");
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(json.readAll()).array();
        Rows expected;
        for (const QJsonValue& r : rows) {
            std::vector<std::string> row;
            for (const QJsonValue& v : r.toArray())
                row.push_back(v.toString().toStdString());
            expected.push_back(row);
        }
        const CsvTable t = ReadCsvFile(path.toStdString(), wide);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(t.header, expected.front());
        EXPECT_EQ(t.rows, Rows(expected.begin() + 1, expected.end()));
    }
}

TEST(CsvReader, FindsColumnsWithoutRegardToCase)
{
    const CsvTable t = ReadCsv("Lockbox,account,Amt_Rec\r\nX,a1,5\r\nX\r\n");
    EXPECT_EQ(t.columnOf("ACCOUNT"), 1);
    EXPECT_EQ(t.columnOf("amt_rec"), 2);
    EXPECT_EQ(t.columnOf("CHK_NUM"), -1);
    EXPECT_EQ(t.value(0, 1), "a1");
    // A short row reads empty in the columns it lacks.
    EXPECT_EQ(t.value(1, 2), "");
    EXPECT_EQ(t.value(5, 0), "");
}

TEST(CsvReader, BlanksAroundUnquotedValuesGoQuotedOnesStay)
{
    const CsvTable t = ReadCsv("A, B\n 1 ,\" 2 \"\n\n");
    EXPECT_EQ(t.header, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(t.rows, (Rows{{"1", " 2 "}}));
}

struct FaultCase {
    const char* what;
    std::string bytes;
    int row;
    const char* inMessage;
};

TEST(CsvReader, RefusesAFaultWithItsRow)
{
    const std::vector<FaultCase> cases = {
        {"an unclosed quote", "A,B\n1,2\n3,\"four\n5,6\n", 3, "not closed"},
        {"a quote inside an unquoted value", "A,B\n1,x\"y\n", 2, "quote"},
        {"a character the program's text cannot hold (UTF-8)", "A,B\n1,2\n3,\xE2\x82\xAC\xCE\xA9\n", 3,
         "program's text"},
        // "€" is Windows-1252 text but has no place in the tables' OEM code page.
        {"a character the tables cannot hold", "A,B\n1,\xE2\x82\xAC\n", 2, "tables"},
        // A fault of the file's form is told before a value refused on an earlier row; of two
        // rows refused, the first.
        {"an unclosed quote after a refused character", "A,B\n1,\xE2\x82\xAC\n3,\"four\n5,6\n", 3, "not closed"},
        {"two rows with characters the tables cannot hold", "A,B\n1,2\n3,\xE2\x82\xAC\n\xE2\x82\xAC,4\n", 3, "tables"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadCsv(c.bytes);
            ADD_FAILURE() << "read without a fault";
        } catch (const CsvError& e) {
            EXPECT_EQ(e.row(), c.row);
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("row " + std::to_string(c.row)), std::string::npos) << e.what();
        }
    }
}

struct PlaceCase {
    const char* what;
    std::string bytes;
    int line;
    int column;
};

TEST(CsvReader, NamesTheLineAndColumnOfEveryFault)
{
    platform::CsvOptions wide;
    wide.headerWidth = true;
    const std::vector<PlaceCase> cases = {
        {"a quote inside an unquoted value", "A,B,C\n1,2,3\n4,5x\"y,6\n", 3, 2},
        {"a character after a closing quote", "A,B\n\"1\"x,2\n", 2, 1},
        // The row began on line 2; its quoted line break moves the next row to line 4.
        {"an unclosed quote after a quoted line break", "A,B\n1,\"two\nlines\"\n3,\"four\n5,6\n", 4, 2},
        {"more values than the header", "A,B\n1,2\n3,4,5\n", 3, 3},
        {"a character the tables cannot hold", "A,B\n1,2\n3,\xE2\x82\xAC\n", 3, 2},
        {"two header columns of one name", "A,b,C,B\n1,2,3,4\n", 1, 4},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadCsv(c.bytes, wide);
            ADD_FAILURE() << "read without a fault";
        } catch (const CsvError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_EQ(e.column(), c.column) << e.what();
            const std::string where = "Line " + std::to_string(c.line) + ", column " + std::to_string(c.column);
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
    try {
        ReadCsv("A,b,C,B\n", wide);
    } catch (const CsvError& e) {
        EXPECT_NE(std::string(e.what()).find("columns 2 and 4"), std::string::npos) << e.what();
    }
}

TEST(CsvReader, RowsAsWideAsTheHeaderKeepTheirTextAndFirstLine)
{
    platform::CsvOptions wide;
    wide.headerWidth = true;
    const CsvTable t = ReadCsv("L,ZIP,SSN,ABA\r\n"
                               "x,01234,001-02-0003,011000015\r\n"
                               "\r\n"
                               "y,\"two\r\nlines\"\r\n"
                               "z\r\n",
                               wide);
    EXPECT_EQ(t.rows, (Rows{{"x", "01234", "001-02-0003", "011000015"},
                            {"y", "two\r\nlines", "", ""},
                            {"z", "", "", ""}}));
    EXPECT_EQ(t.lines, (std::vector<int>{2, 4, 6}));
    // Without the option a short row stays short, as the payment import reads it.
    EXPECT_EQ(ReadCsv("A,B\n1\n").rows, (Rows{{"1"}}));
}

TEST(CsvReader, TablesOfAnotherCodePageTakeWhatTheyHold)
{
    // Windows-1252 tables hold "€"; a file that is no valid UTF-8 reads as Windows-1252.
    const CsvTable t = ReadCsv("A\n\xE2\x82\xAC\n", {xbase::CodePage::Win1252});
    EXPECT_EQ(t.rows, (Rows{{"\x80"}}));
    const CsvTable latin = ReadCsv("A\n\x80\xE9\n", {xbase::CodePage::Win1252});
    EXPECT_EQ(latin.rows, (Rows{{"\x80\xE9"}}));
}

TEST(CsvReader, AMissingFileIsRefusedOutsideAnyRow)
{
    try {
        ReadCsvFile("/nonexistent/pay.csv");
        ADD_FAILURE();
    } catch (const CsvError& e) {
        EXPECT_EQ(e.row(), 0);
    }
    EXPECT_TRUE(ReadCsv("").header.empty());
}

TEST(CsvReader, TellsValidUtf8)
{
    EXPECT_TRUE(platform::IsValidUtf8("plain \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
    for (const char* bad : {"\xE9", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
        EXPECT_FALSE(platform::IsValidUtf8(bad)) << bad;
}

} // namespace
