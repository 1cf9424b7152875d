// Files we write are read back by independent readers from Debian's packages (python3-dbfread,
// python3-dbf), and files their writer makes are read by us.
#include "xbase/Table.h"

#include "XbaseTest.h"

#include <gtest/gtest.h>

using namespace xbase;
using base::Currency;
using base::Date;
using xbtest::TempDir;

namespace {

// Returns a Python expression, not always a single literal: "M\xFCller" becomes 'M' +
// bytes([0xfc]).decode('cp1252') + 'ller'. Quotes, backslashes and control characters such as CR
// and LF take the same route, so the quoted pieces need no escaping.
std::string pyString(const std::string& s1252) {
    // Program text is Windows-1252; Python source gets it as escapes of its code points.
    static const char* hex = "0123456789abcdef";
    std::string out = "'";
    // Unsigned matters for the digit lookup: 0xFC gives indexes 15 and 12, while a signed char
    // would shift to a negative index.
    for (unsigned char c : s1252) {
        if (c >= 0x20 && c < 0x7F && c != '\'' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::string b = std::string(1, static_cast<char>(c));
            out += "' + bytes([0x";
            out += hex[c >> 4];
            out += hex[c & 15];
            out += "]).decode('cp1252') + '";
        }
    }
    return out + "'";
}

// The check that both readers run: every expected row, field by field.
const char* kCompare = R"(
import datetime, decimal, sys
def norm(v):
    if isinstance(v, str): return v.rstrip(' ')
    if isinstance(v, bytes): return v.decode('cp437').rstrip(' ')
    if isinstance(v, decimal.Decimal): return float(v)
    return v
def compare(reader, rows, expected):
    bad = 0
    if len(rows) != len(expected):
        print(reader, 'row count', len(rows), 'expected', len(expected)); return 1
    for i, (row, exp) in enumerate(zip(rows, expected)):
        for k, v in exp.items():
            got = norm(row[k])
            if isinstance(v, float) and isinstance(got, (int, float)):
                ok = abs(got - v) < 1e-9
            else:
                ok = got == v
            if not ok:
                bad += 1
                if bad < 10: print(reader, 'row', i + 1, k, repr(got), '!=', repr(v))
    return bad
)";

// expected is Python source for a list of dicts, one per row. Row counts must match, but only the
// fields named in a dict are compared, so a test can leave fields out. Trailing blanks are
// stripped from what was read and not from expected, so an expected string must not end in a
// blank. The result is the script's whole output: "OK\n" on success, otherwise the mismatches and
// FAILED.
std::string readWithBoth(const TempDir& dir, const std::string& table, const std::string& expected,
                         bool withPythonDbf = true) {
    std::string script = kCompare;
    script += "expected = " + expected + "\n";
    script += "import dbfread\n";
    script += "t = dbfread.DBF(" + pyString(table) + ", char_decode_errors='strict')\n";
    script += "bad = compare('dbfread', [dict(r) for r in t], expected)\n";
    if (withPythonDbf) {
        script += "import dbf\n";
        script += "t = dbf.Table(" + pyString(table) + ")\n";
        script += "t.open(dbf.READ_ONLY)\n";
        script += "names = t.field_names\n";
        // Names are uppercased to match the keys in expected, and the rows are copied into dicts
        // before the table is closed.
        script += "rows = [dict((n.upper(), r[n]) for n in names) for r in t]\n";
        script += "t.close()\n";
        script += "bad += compare('dbf', rows, expected)\n";
    }
    script += "print('OK' if bad == 0 else 'FAILED')\n";
    return xbtest::runPython(dir, script);
}

} // namespace

class IndependentReader : public ::testing::Test {
protected:
    void SetUp() override {
        // Both modules are required even by the tests that run dbfread alone. A skip in SetUp
        // keeps the test body from running.
        if (!xbtest::havePython("dbfread") || !xbtest::havePython("dbf"))
            GTEST_SKIP() << "python3-dbfread or python3-dbf is not installed";
    }
    TempDir dir;
};

TEST_F(IndependentReader, ReadsEveryFieldTypeAndAMemoOfSeveralBlocks) {
    std::string path = dir.file("ALL.DBF");
    createTable(path, "NAME,Char,20;AMT,Numeric,12,2;RATE,Float,10,4;DUE,Date;OK,Logical;"
                      "TXT,Memo;CNT,Numeric,5,0;");
    std::string memo;
    // The 40 lines come to 1470 bytes: 10 of 36 and 30 of 37, each with its CR LF.
    for (int i = 0; i < 40; ++i) memo += "line " + std::to_string(i) + " of a memo that spans blocks\r\n";
    Table t(path);
    t.open();
    t.append();
    t.setString("NAME", "M\xFCller & Co");
    t.setCurrency("AMT", Currency::parse("-1234.56"));
    t.setFloat("RATE", 7.125);
    t.setDate("DUE", Date::fromYmd(2024, 2, 29));
    t.setBoolean("OK", true);
    t.setString("TXT", memo);
    t.setInteger("CNT", 42);
    t.post();
    t.append();
    t.setString("NAME", "second");
    t.setBoolean("OK", false);
    t.setString("TXT", "short");
    t.post();
    t.close();
    // The second row expects None for the date that was never set; its unset numeric fields are
    // left out and so not checked.
    std::string expected =
        "[{'NAME': " + pyString("M\xFCller & Co") + ", 'AMT': -1234.56, 'RATE': 7.125, "
        "'DUE': datetime.date(2024, 2, 29), 'OK': True, 'TXT': " + pyString(memo) + ", 'CNT': 42},"
        " {'NAME': 'second', 'OK': False, 'TXT': 'short', 'DUE': None}]";
    EXPECT_EQ(readWithBoth(dir, path, expected), "OK\n");
}

TEST_F(IndependentReader, ReadsIntegerFields) {
    // python3-dbf does not know the Integer type in this file form; dbfread does.
    std::string path = dir.file("INT.DBF");
    createTable(path, "ID,Integer;NAME,Char,4");
    Table t(path);
    t.open();
    // The smallest int is written as a subtraction because 2147483648 does not fit an int; its
    // negation would have a wider type and the braced list would no longer have one element type.
    for (int v : {0, -1, 2147483647, -2147483647 - 1}) {
        t.append();
        t.setInteger("ID", v);
        t.post();
    }
    t.close();
    EXPECT_EQ(readWithBoth(dir, path, "[{'ID': 0}, {'ID': -1}, {'ID': 2147483647}, {'ID': -2147483648}]", false), "OK\n");
}

TEST_F(IndependentReader, ReadsThreeHundredFieldsAndWideCharacterFields) {
    std::string path = dir.file("WIDE.DBF");
    std::string list;
    // With NOTES this makes 301 fields, more than a one-byte count can hold, and 300 * 8 + 8000 =
    // 10400 bytes of field data per row.
    for (int i = 0; i < 300; ++i) list += "F" + std::to_string(i) + ",Numeric,8,1;";
    list += "NOTES,Char,8000;";
    createTable(path, list);
    std::string notes;
    // Stops at exactly 7990 characters, after the number 1819. The row digit added later makes
    // 7991, which fits the 8000 wide field and keeps the text from ending in a blank that the
    // comparison would strip.
    for (int i = 0; notes.size() < 7990; ++i) notes += std::to_string(i) + " ";
    Table t(path);
    t.open();
    for (int r = 0; r < 3; ++r) {
        t.append();
        for (int i = 0; i < 300; ++i) t.setFloat("F" + std::to_string(i), r * 1000 + i / 10.0);
        t.setString("NOTES", notes + std::to_string(r));
        t.post();
    }
    t.close();
    std::string expected = "[";
    for (int r = 0; r < 3; ++r) {
        expected += "{";
        // Each value has at most one decimal, so the field's single decimal loses nothing: row 2,
        // F299 is 2029.9. to_string writes a decimal point, which makes it a Python float and
        // selects the comparison with a tolerance.
        for (int i = 0; i < 300; ++i) expected += "'F" + std::to_string(i) + "': " + std::to_string(r * 1000 + i / 10.0) + ", ";
        expected += "'NOTES': " + pyString(notes + std::to_string(r)) + "},";
    }
    expected += "]";
    // python3-dbf refuses character fields over 254 wide, so dbfread alone checks this file.
    EXPECT_EQ(readWithBoth(dir, path, expected, false), "OK\n");
}

TEST_F(IndependentReader, TheirTablesAreReadByUs) {
    // python3-dbf writes a FoxPro table with a memo, a Visual FoxPro table and a dBASE III table
    // with its DBT memo.
    std::string script = R"(
import dbf, datetime
memo = ''.join('memo line %d\r\n' % i for i in range(30))
for name, kind, spec in [
        ('FOX.DBF', 'fp', 'NAME C(12); AMT N(10,2); RATE F(8,3); DUE D; OK L; TXT M'),
        ('VFP.DBF', 'vfp', 'NAME C(12); AMT N(10,2); RATE F(8,3); DUE D; OK L; TXT M; CNT I'),
        ('OLD.DBF', 'db3', 'NAME C(12); AMT N(10,2); RATE N(8,3); DUE D; OK L; TXT M')]:
    t = dbf.Table(name, spec, dbf_type=kind, codepage='cp437')
    t.open(dbf.READ_WRITE)
    row = ['Gr' + chr(0xfc) + 'n', 1234.5, 7.125, datetime.date(2023, 12, 31), True, memo]
    if kind == 'vfp': row.append(-77)
    t.append(tuple(row))
    t.append(('two',))
    t.close()
print('written')
)";
    // The script names its files without a path while the code below opens them through dir, so it
    // has to run in that directory. Nothing below can work without the files, hence the assertion.
    ASSERT_EQ(xbtest::runPython(dir, script), "written\n");
    std::string memo;
    for (int i = 0; i < 30; ++i) memo += "memo line " + std::to_string(i) + "\r\n";
    for (const char* name : {"FOX.DBF", "VFP.DBF", "OLD.DBF"}) {
        SCOPED_TRACE(name);
        Table t(dir.file(name));
        t.open();
        ASSERT_EQ(t.recordCount(), 2u);
        // The script stores the name in code page 437, where this letter is byte 0x81; reading
        // 0xFC shows that the text was converted to Windows-1252.
        EXPECT_EQ(t.asString("NAME"), "Gr\xFCn");
        EXPECT_EQ(t.asCurrency("AMT"), Currency::parse("1234.50"));
        EXPECT_DOUBLE_EQ(t.asFloat("RATE"), 7.125);
        EXPECT_EQ(t.asDate("DUE"), Date::fromYmd(2023, 12, 31));
        EXPECT_TRUE(t.asBoolean("OK"));
        EXPECT_EQ(t.asString("TXT"), memo);
        if (std::string(name) == "VFP.DBF") {
            EXPECT_EQ(t.asInteger("CNT"), -77);
        }
        // The edits below therefore fall on the second row, which the final script picks out with
        // rows[1:].
        t.next();
        EXPECT_EQ(t.asString("NAME"), "two");
        EXPECT_EQ(t.asString("TXT"), "");
        // Their files take our writes too: an edit of a FoxPro memo, read back by them.
        if (std::string(name) != "OLD.DBF") {
            t.edit();
            t.setString("TXT", "ours");
            t.setFloat("AMT", 2.25);
            t.post();
        } else {
            // The old memo form is read to be converted; an edit of its memo is refused.
            t.edit();
            t.setString("TXT", "ours");
            EXPECT_THROW(t.post(), Error);
            // Drops the pending change so that the conversion below starts from the rows as Python
            // wrote them.
            t.cancel();
        }
    }
    // The old notes table converted to the FoxPro form by appending its rows.
    {
        // The inner scope closes both tables before the Python script reads NEWNOTES.DBF.
        Table old(dir.file("OLD.DBF"));
        old.open(OpenMode::ReadOnly);
        old.copyStructure(dir.file("NEWNOTES.DBF"));
        Table fresh(dir.file("NEWNOTES.DBF"));
        fresh.open();
        // copyStructure supplies only the fields, so the rows and their memos arrive here; the
        // cursor is then moved to the first row before its memo is checked.
        fresh.appendFrom(old);
        fresh.first();
        EXPECT_EQ(fresh.asString("TXT"), memo);
    }
    // The backslashes in the memo line are doubled because this is an ordinary literal, unlike the
    // raw string above; Python must receive the escapes, not real line breaks inside a quoted
    // string.
    std::string check = kCompare;
    check += "import dbfread\n"
             "bad = 0\n"
             "for name in ['FOX.DBF', 'VFP.DBF']:\n"
             "    rows = [dict(r) for r in dbfread.DBF(name)]\n"
             "    bad += compare(name, rows[1:], [{'TXT': 'ours', 'AMT': 2.25}])\n"
             "rows = [dict(r) for r in dbfread.DBF('NEWNOTES.DBF')]\n"
             "bad += compare('NEWNOTES', rows, [{'NAME': 'Gr' + chr(0xfc) + 'n', 'TXT': ''.join('memo line %d\\r\\n' % i for i in range(30))}, {'NAME': 'two'}])\n"
             "print('OK' if bad == 0 else 'FAILED')\n";
    EXPECT_EQ(xbtest::runPython(dir, check), "OK\n");
}
