/*
 * Exercises the table cursor of the xbase library end to end against real files. Each test starts
 * with its own scratch directory, creates a table from a field list, then drives a cursor through
 * open, append or edit, set and post, and checks what the cursor reads back. Where the stored form
 * matters, the bytes are read straight from the file, so a fault shared by writer and reader
 * cannot hide. Rows must be posted before the file is examined, and the cursor must be in an
 * editing state before a field is set. Other tests watch events, several cursors on one file, a
 * second process, and errors.
 */
#include "xbase/Lock.h"
#include "xbase/Table.h"

#include "XbaseTest.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace xbase;
using base::Currency;
using base::Date;
using xbtest::TempDir;

namespace {

// One field of each kind used here: text, a number with two decimals, date, logical, memo and
// binary integer. OK, TXT and CNT carry no width, which leaves it to the library. The list has six
// fields, a number the file size check after emptyTable depends on.
const char* kList = "NAME,Char,10;AMT,Numeric,12,2;DUE,Date,8;OK,Logical;TXT,Memo;CNT,Integer;";

// A table of n rows: NAME "R<i>", AMT i*1.5, CNT i.
std::string makeTable(const TempDir& dir, int n, const std::string& name = "T.DBF") {
    // The returned path can be opened in any mode, even exclusively, because the cursor that fills
    // the table is local and gone by the time the caller gets it. DUE, OK and TXT are not set and
    // stay blank.
    std::string path = dir.file(name);
    createTable(path, kList);
    Table t(path);
    t.open();
    for (int i = 1; i <= n; ++i) {
        t.append();
        t.setString("NAME", "R" + std::to_string(i));
        t.setFloat("AMT", i * 1.5);
        t.setInteger("CNT", i);
        t.post();
    }
    return path;
}

// Collects NAME in whatever order and filter the cursor has in force, so it shows exactly which
// rows are visible. It moves the cursor: afterwards it stands at eof, and a caller that needs its
// old position must go back to it.
std::vector<std::string> names(Table& t) {
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next()) out.push_back(t.asString("NAME"));
    return out;
}

// The bytes of field `field` of record recNo as they stand in the file.
std::string rawField(const std::string& path, Table& t, std::uint32_t recNo, const std::string& field) {
    // The file is read afresh on each call, so only posted values show up. The cursor serves only
    // for the field layout.
    std::string bytes = xbtest::readFile(path);
    // A DBF header keeps its lengths as two bytes, low byte first. The casts to unsigned char keep
    // bytes of 0x80 and over from turning negative before they are combined.
    auto le16 = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8); };
    std::size_t headerLen = le16(8), recLen = le16(10);
    // Each record begins with its one-byte deletion mark, so the first field starts at offset 1.
    std::size_t off = 1;
    int idx = t.fieldIndex(field);
    // The field must exist, since an index of -1 would be used as a subscript further down. Widths
    // of the fields before it add up to its offset: in a table C,Char,5;D,Date the field D starts
    // at 1 + 5 = 6.
    for (int i = 0; i < idx; ++i) off += static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(i)].width);
    // Record numbers start at 1, so record 1 lies directly behind the header.
    return bytes.substr(headerLen + (recNo - 1) * recLen + off, static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(idx)].width));
}

} // namespace

TEST(Table, WritesReadsAndNavigatesEveryFieldType) {
    TempDir dir;
    std::string path = dir.file("ALL.DBF");
    createTable(path, kList);
    {
        Table t(path);
        t.open();
        // On an empty table both ends are true at once and the record number is 0, which no real
        // row has.
        EXPECT_TRUE(t.isEmpty());
        EXPECT_TRUE(t.bof() && t.eof());
        EXPECT_EQ(t.recNo(), 0u);
        t.append();
        // The field is declared as NAME; the lower-case spelling checks that lookup ignores case.
        t.setString("name", "Alpha");
        t.setCurrency("AMT", Currency::parse("1234.56"));
        t.setDate("DUE", Date::fromYmd(2024, 1, 31));
        t.setBoolean("OK", true);
        t.setString("TXT", "first memo\r\nsecond line");
        t.setInteger("CNT", -42);
        t.post();
        t.append();
        // Only NAME is set in the second row, so that its other fields can be read as blanks
        // below.
        t.setString("NAME", "Beta");
        t.post();
        EXPECT_EQ(t.recNo(), 2u);
        EXPECT_EQ(t.recordCount(), 2u);
    }
    // A fresh cursor, opened after the first one is gone, has to get the values from the file and
    // not from a buffer left over from writing.
    Table t(path);
    t.open(OpenMode::ReadOnly);
    // createTable was given no options, so this pins the default code page.
    EXPECT_EQ(t.codePage(), CodePage::Oem437);
    ASSERT_EQ(t.recordCount(), 2u);
    EXPECT_EQ(t.recNo(), 1u);
    // Opening stands on the first row with bof already true; eof stays false because there is a
    // row to read.
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.asString("NAME"), "Alpha");
    EXPECT_EQ(t.asString("AMT"), "1234.56");
    EXPECT_EQ(t.asCurrency("AMT"), Currency::parse("1234.56"));
    EXPECT_DOUBLE_EQ(t.asFloat("AMT"), 1234.56);
    EXPECT_EQ(t.asDate("DUE"), Date::fromYmd(2024, 1, 31));
    EXPECT_EQ(t.asString("DUE"), "01/31/2024");
    EXPECT_TRUE(t.asBoolean("OK"));
    EXPECT_EQ(t.asString("OK"), "True");
    EXPECT_EQ(t.asString("TXT"), "first memo\r\nsecond line");
    EXPECT_EQ(t.asInteger("CNT"), -42);
    EXPECT_EQ(t.asString("CNT"), "-42");

    t.next();
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_FALSE(t.bof());
    // A blank row reads as "", 0, a blank date and false.
    EXPECT_EQ(t.asString("AMT"), "");
    EXPECT_EQ(t.asFloat("AMT"), 0);
    EXPECT_TRUE(t.isBlank("AMT"));
    EXPECT_TRUE(t.asDate("DUE").isBlank());
    EXPECT_EQ(t.asString("DUE"), "");
    EXPECT_FALSE(t.asBoolean("OK"));
    EXPECT_EQ(t.asString("OK"), "");
    EXPECT_EQ(t.asString("TXT"), "");
    EXPECT_TRUE(t.isBlank("TXT"));

    // Next at the last row: eof, the row stays current.
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_EQ(t.asString("NAME"), "Beta");
    // Since eof left row 2 current, one step back lands on row 1. If eof were a place behind the
    // last row, the same step would land on row 2.
    t.prior();
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.recNo(), 1u);
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 1u);
    // last reports eof at once, without a further next. A backward walk therefore has to test bof,
    // not eof.
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 2u);
    // moveBy returns the rows really moved, with their sign: from row 2 only one step back is
    // possible, so -5 yields -1.
    EXPECT_EQ(t.moveBy(-5), -1);
    EXPECT_TRUE(t.bof());
    t.go(2);
    EXPECT_EQ(t.asString("NAME"), "Beta");
    EXPECT_THROW(t.go(3), Error);
    EXPECT_THROW(t.edit(), Error);  // read-only
}

// A number field reads as an amount from whatever bytes it holds: the form fields are written in,
// and the forms other programs leave (grouping, parentheses, a plus, more decimals, no number).
TEST(Table, ANumberFieldReadsAsTheSameAmountWhateverFormItsBytesTake) {
    // An amount holds four decimals, so longer fractions are rounded: 1.23456 becomes 1.2346,
    // while the tie 1.23445 is expected as 1.2344. Bytes that make no number, such as two digits
    // with a blank between them, asterisks or a lone minus, read as zero instead of raising an
    // error.
    const struct {
        std::string bytes;  // 16 bytes
        std::string amount; // Currency::parse text
    } cases[] = {
        {"       1234.5600", "1234.56"},
        {"         -0.0000", "0"},
        {"              .5", "0.5"},
        {"            -.25", "-0.25"},
        {"             12.", "12"},
        {"12345678901234.5", "12345678901234.5"},
        {"123456789012345.", "123456789012345"},
        {"        1,234.50", "1234.5"},
        {"          (3.50)", "-3.5"},
        {"              +7", "7"},
        {"           - 5.5", "-5.5"},
        {"         1.23456", "1.2346"},
        {"         1.23445", "1.2344"},
        {"                ", "0"},
        {std::string(16, '\0'), "0"},
        {"             1 2", "0"},
        {"****************", "0"},
        {"               -", "0"},
    };
    TempDir dir;
    const std::string path = dir.file("AMT.DBF");
    createTable(path, "AMT,Numeric,16,4;");
    {
        Table t(path);
        t.open();
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            t.append();
            // The value is only a placeholder. Posting real rows gives the file the right record
            // count and length, so that just the 16 field bytes have to be replaced afterwards.
            t.setInteger("AMT", 1);
            t.post();
        }
    }
    // The bytes put in place as another program would leave them: header 32 + 32 + 1, rows 1 + 16.
    std::string file = xbtest::readFile(path);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        // A text of another length would shift all later records, so the width is checked before
        // anything is replaced.
        ASSERT_EQ(cases[k].bytes.size(), 16u);
        // Skips the 65-byte header, k whole rows of 17 bytes and the deletion mark. For k = 2 that
        // is 65 + 34 + 1 = 100.
        file.replace(65 + k * 17 + 1, 16, cases[k].bytes);
    }
    xbtest::writeFile(path, file);
    Table t(path);
    t.open(OpenMode::ReadOnly);
    std::size_t k = 0;
    for (t.first(); !t.eof(); t.next(), ++k) {
        SCOPED_TRACE(cases[k].bytes);
        EXPECT_EQ(t.asCurrency("AMT"), Currency::parse(cases[k].amount));
    }
    // Proves that every row was visited; a walk that ended early would otherwise pass unnoticed.
    EXPECT_EQ(k, std::size(cases));
}

TEST(Table, NumbersAreRoundedAndRightAlignedAndNeverOverflow) {
    TempDir dir;
    std::string path = dir.file("NUM.DBF");
    createTable(path, "V,Numeric,7,2;W,Numeric,3,0;I,Integer;S,Numeric,5,3;X,Numeric,12,6;");
    Table t(path);
    t.open();
    t.append();
    // Each case sets V and gives the seven bytes expected in the file. Rounding goes by the
    // decimal text: 1.005 is slightly below that value as a double, yet must be stored as 1.01. A
    // negative that rounds to nothing loses its sign, so -0.001 gives 0.00. An empty string stores
    // blanks, which differ from a stored zero.
    struct Case { std::function<void()> set; const char* stored; } cases[] = {
        {[&] { t.setFloat("V", 12.345); }, "  12.35"},
        {[&] { t.setFloat("V", 1.005); }, "   1.01"},
        {[&] { t.setFloat("V", -2.5); }, "  -2.50"},
        {[&] { t.setFloat("V", -0.001); }, "   0.00"},
        {[&] { t.setString("V", " 1,234.5 "); }, "1234.50"},
        {[&] { t.setString("V", "(3.5)"); }, "  -3.50"},
        {[&] { t.setCurrency("V", Currency::parse("0.125")); }, "   0.13"},
        {[&] { t.setCurrency("V", Currency::parse("-0.0051")); }, "  -0.01"},
        {[&] { t.setCurrency("V", Currency::parse("-0.0049")); }, "   0.00"},
        {[&] { t.setCurrency("V", Currency::parse("-12.3456")); }, " -12.35"},
        {[&] { t.setCurrency("V", Currency::parse("0.0001")); }, "   0.00"},
        {[&] { t.setCurrency("V", Currency::parse("9999.9949")); }, "9999.99"},
        {[&] { t.setCurrency("V", Currency::parse("-999")); }, "-999.00"},
        {[&] { t.setInteger("V", 9999); }, "9999.00"},
        {[&] { t.setFloat("V", 9999.994); }, "9999.99"},
        {[&] { t.setString("V", ""); }, "       "},
        // A zero's text is made once per field and kept: the second zero of a field is stored
        // as the first, and each field keeps its own width.
        {[&] { t.setInteger("V", 0); }, "   0.00"},
        {[&] { t.setInteger("W", 0); t.setFloat("V", 1.5); }, "   1.50"},
        {[&] { t.setInteger(t.fieldIndex("V"), 0); }, "   0.00"},
    };
    // The first case writes into the row appended above. The post must come before the raw bytes
    // are read, and the edit after it reopens the same row for the next case; after the last case
    // it leaves the row open for the checks that follow.
    for (auto& c : cases) {
        c.set();
        t.post();
        EXPECT_EQ(rawField(path, t, 1, "V"), c.stored);
        t.edit();
    }
    // The integer part does not fit: an error naming the layout, the field unchanged.
    t.setFloat("V", 1.5);
    try {
        t.setFloat("V", 12345.678);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "NUM.DBF");
        EXPECT_THAT(e.reason(), ::testing::HasSubstr("value 12345.678 does not fit N(7,2)"));
    }
    // All the refused writes from here on happen within one edit. None may disturb V, which still
    // has to read 1.5 after the post.
    EXPECT_THROW(t.setFloat("V", 9999.995), Error);  // rounds to 10000.00
    EXPECT_THROW(t.setFloat("V", -1000), Error);     // "-1000.00" is 8 wide
    EXPECT_THROW(t.setString("V", "12abc"), Error);
    EXPECT_THROW(t.setFloat("W", 1000), Error);
    // NaN has no decimal form, so it is refused instead of being stored as blanks or as zero.
    EXPECT_THROW(t.setFloat("V", std::nan("")), Error);
    // The value is above 2147483647, the largest a signed 32-bit integer can hold.
    EXPECT_THROW(t.setInteger("I", 3000000000LL), Error);
    // With its sign, -99 fills the three places of W exactly, so it is the lowest whole number
    // that fits.
    t.setFloat("W", -99);
    t.setFloat("I", 2.5);
    t.post();
    EXPECT_DOUBLE_EQ(t.asFloat("V"), 1.5);
    EXPECT_EQ(t.asString("W"), "-99");
    EXPECT_EQ(t.asInteger("I"), 3);  // halves away from zero, as stored numbers are rounded
    t.edit();
    t.setInteger("W", 0);
    t.post();
    EXPECT_EQ(rawField(path, t, 1, "W"), "  0");
    // An amount is fitted from its count as its text would be: the leading zero goes where only
    // it does not fit, a field with more decimals than an amount holds gets zeros, a rounding
    // that carries past the width is refused.
    struct Amount { const char* field; const char* value; const char* stored; } amounts[] = {
        {"S", "-0.5", "-.500"},    {"S", "-0.0004", "0.000"},       {"S", "-0.0005", "-.001"},
        {"S", "9.9996", "***"},    {"X", "1.2345", "    1.234500"}, {"X", "-0.0001", "   -0.000100"},
        {"V", "9999.995", "***"},  {"V", "-9999.99", "***"},        {"V", "-0.005", "  -0.01"},
    };
    for (const Amount& a : amounts) {
        t.edit();
        if (std::string(a.stored) == "***") {
            EXPECT_THROW(t.setCurrency(a.field, Currency::parse(a.value)), Error) << a.field << " " << a.value;
            // The refused write leaves the row in edit. Cancelling brings the cursor back to
            // browsing, so the next pass starts in the same state as after a post.
            t.cancel();
            continue;
        }
        t.setCurrency(a.field, Currency::parse(a.value));
        t.post();
        EXPECT_EQ(rawField(path, t, 1, a.field), a.stored) << a.field << " " << a.value;
    }
}

TEST(Table, TextIsCutToTheFieldAndReadTrimmed) {
    TempDir dir;
    std::string path = dir.file("TXT.DBF");
    // The date and logical fields name no width, and the list has no closing semicolon; both forms
    // have to be accepted.
    createTable(path, "C,Char,5;D,Date;L,Logical");
    Table t(path);
    t.open();
    t.append();
    t.setString("C", "abcdefgh");
    t.setString("D", "1/5/2024");
    // The beginning of a word is enough for a logical value: tr counts as true, and F further down
    // as false.
    t.setString("L", "tr");
    t.post();
    EXPECT_EQ(t.asString("C"), "abcde");
    EXPECT_EQ(t.asDate("D"), Date::fromYmd(2024, 1, 5));
    EXPECT_TRUE(t.asBoolean("L"));
    t.edit();
    t.setString("C", "ab  ");
    t.setString("L", "F");
    // Refused values must leave the earlier ones alone: L was set to F just before, and still has
    // to read False after the post.
    EXPECT_THROW(t.setString("L", "maybe"), Error);
    EXPECT_THROW(t.setString("D", "13/45/2024"), Error);
    t.post();
    EXPECT_EQ(t.asString("C"), "ab");
    // Short text is filled with blanks up to the field's width, so trailing blanks given by the
    // caller cannot be told from padding. That is why reading trims them.
    EXPECT_EQ(rawField(path, t, 1, "C"), "ab   ");
    EXPECT_FALSE(t.asBoolean("L"));
    EXPECT_EQ(t.asString("L"), "False");
}

TEST(Table, TextIsHeldInTheTablesCodePage) {
    TempDir dir;
    std::string oem = dir.file("OEM.DBF");
    createTable(oem, "NAME,Char,20;TXT,Memo");
    Table t(oem);
    t.open();
    t.append();
    t.setString("NAME", "M\xFCller \xE9t\xE9");       // Müller été in Windows-1252
    // The literal is split because a hex escape takes in every hex digit that follows it; written
    // in one piece, the e would become part of the escape.
    t.setString("TXT", "Gr\xFC\xDF" "e");             // Grüße
    t.post();
    // Callers give and get Windows-1252 bytes while the file holds cp437: FC becomes 81 and E9
    // becomes 82. The first ten bytes are the whole text, the rest is padding.
    EXPECT_EQ(rawField(oem, t, 1, "NAME").substr(0, 10), "M\x81ller \x82t\x82");
    EXPECT_EQ(t.asString("NAME"), "M\xFCller \xE9t\xE9");
    EXPECT_EQ(t.asString("TXT"), "Gr\xFC\xDF" "e");
    t.edit();
    // The euro sign has no place in cp437: an error naming the field, nothing changed.
    try {
        t.setString("NAME", "5 \x80");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.reason(), ::testing::HasSubstr("NAME"));
    }
    EXPECT_THROW(t.setString("TXT", "\x80"), Error);
    // The cursor is still in edit after both refusals. Cancelling drops the edit, and t is needed
    // again further down for the cp850 comparison.
    t.cancel();
    EXPECT_EQ(t.asString("NAME"), "M\xFCller \xE9t\xE9");

    std::string ansi = dir.file("ANSI.DBF");
    CreateOptions o;
    o.codePage = CodePage::Win1252;
    createTable(ansi, "NAME,Char,20", o);
    Table a(ansi);
    a.open();
    EXPECT_EQ(a.codePage(), CodePage::Win1252);
    a.append();
    a.setString("NAME", "5 \x80");
    a.post();
    // Table and caller use the same code page here, so the byte 80 goes to the file unchanged.
    EXPECT_EQ(rawField(ansi, a, 1, "NAME").substr(0, 3), "5 \x80");
    a.close();

    // A table marked cp850 is read and written in cp850: it holds the o with a stroke, which
    // cp437 has no place for.
    std::string p850 = dir.file("CP850.DBF");
    o.codePage = CodePage::Cp850;
    createTable(p850, "NAME,Char,20", o);
    Table c(p850);
    c.open();
    c.append();
    c.setString("NAME", "S\xF8ren");
    c.post();
    EXPECT_EQ(rawField(p850, c, 1, "NAME").substr(0, 5), "S\x9Bren");
    EXPECT_EQ(c.asString("NAME"), "S\xF8ren");
    // The same letter that the cp850 table just took is refused by the cp437 one, which shows that
    // the page belongs to each table and not to the program.
    t.edit();
    EXPECT_THROW(t.setString("NAME", "S\xF8ren"), Error);
    t.cancel();

    // Mark 0 is read as OEM.
    std::string bytes = xbtest::readFile(oem);
    // Byte 29 of a DBF header is the code page mark. The text bytes stay in cp437, so reading them
    // correctly proves which page an unmarked table is given.
    bytes[29] = 0;
    xbtest::writeFile(dir.file("NONE.DBF"), bytes);
    // The table has a memo field, so its memo file is copied along under the same base name.
    xbtest::writeFile(dir.file("NONE.FPT"), xbtest::readFile(dir.file("OEM.FPT")));
    Table n(dir.file("NONE.DBF"));
    n.open(OpenMode::ReadOnly);
    EXPECT_EQ(n.asString("NAME"), "M\xFCller \xE9t\xE9");
}

TEST(Table, DeletedRowsAreHiddenUnlessShown) {
    TempDir dir;
    std::string path = makeTable(dir, 5);
    Table t(path);
    // pack and emptyTable need the table to themselves; the end of this test shows both being
    // refused on a shared cursor.
    t.open(OpenMode::Exclusive);
    t.go(2);
    t.deleteRecord();
    EXPECT_EQ(t.recNo(), 3u);  // the next row becomes current
    t.last();
    t.deleteRecord();          // the last row: the one before it, at eof
    EXPECT_EQ(t.recNo(), 4u);
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(names(t), (std::vector<std::string>{"R1", "R3", "R4"}));
    // recordCount counts the records in the file, marked ones included, so it stays at 5 while a
    // walk yields only three rows.
    EXPECT_EQ(t.recordCount(), 5u);

    t.setShowDeleted(true);
    EXPECT_EQ(names(t), (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5"}));
    t.go(2);
    EXPECT_TRUE(t.isDeleted());
    // Recalling clears the mark of row 2 only. Row 5 is still marked and drops out again as soon
    // as deleted rows are hidden.
    t.recall();
    EXPECT_FALSE(t.isDeleted());
    t.setShowDeleted(false);
    EXPECT_EQ(names(t), (std::vector<std::string>{"R1", "R2", "R3", "R4"}));

    // Delete while walking with the deleted rows shown.
    t.setShowDeleted(true);
    // CNT equals the row number, so rows 1, 3 and 5 are meant. Row 5 carries its mark already and
    // is deleted a second time here, which must do no harm.
    for (t.first(); !t.eof(); t.next())
        if (t.asInteger("CNT") % 2 == 1) t.deleteRecord();
    t.setShowDeleted(false);
    EXPECT_EQ(names(t), (std::vector<std::string>{"R2", "R4"}));

    // Only now do the marked records leave the file, and recordCount falls from 5 to 2.
    t.pack();
    EXPECT_EQ(t.recordCount(), 2u);
    EXPECT_EQ(names(t), (std::vector<std::string>{"R2", "R4"}));
    t.emptyTable();
    EXPECT_EQ(t.recordCount(), 0u);
    EXPECT_TRUE(t.isEmpty());
    t.close();
    // What remains is the 32-byte header, a 32-byte descriptor for each of the six fields, the
    // byte that ends the descriptors and the end-of-file mark: 226 bytes.
    EXPECT_EQ(xbtest::readFile(path).size(), 32u + 32u * 6 + 1 + 1);

    Table shared(path);
    shared.open();
    EXPECT_THROW(shared.pack(), Error);
    EXPECT_THROW(shared.emptyTable(), Error);
}

TEST(Table, PackKeepsMemosTagsCodePageAndTheExclusiveUse) {
    TempDir dir;
    std::string path = dir.file("P.DBF");
    createTable(path, kList, {CodePage::Win1252, 32});
    // The text holds bytes above 7F, among them the euro sign, and its length grows with i. A row
    // that came out of packing with another row's memo would be noticed by both number and length.
    auto text = [](int i) { return "M\xFCller \x80 " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 9), '+'); };
    {
        Table t(path);
        t.open(OpenMode::Exclusive);
        for (int i = 1; i <= 9; ++i) {
            t.append();
            t.setString("NAME", "\xC4" "R" + std::to_string(i));
            t.setFloat("AMT", i * 10);
            t.setInteger("CNT", i);
            // Only odd rows get a memo, so packing has to keep empty memo fields empty as well.
            if (i % 2) t.setString("TXT", text(i));
            t.post();
        }
        // The third argument makes the order descending, as the expected sequence 8, 7, 6, 4, 3, 1
        // shows.
        t.addTag("NAME", "NAME", true);
        // This tag has a condition of its own: AMT is ten times the row number, so only rows 4 to
        // 9 enter it.
        t.addTag("BIG", "AMT", false, "AMT > 35");
        // A row near the start, one in the middle and the very last one are dropped, so that kept
        // rows have to move up by different distances.
        for (std::uint32_t r : {2u, 5u, 9u}) {
            t.go(r);
            t.deleteRecord();
        }
    }
    ::chmod(path.c_str(), 0640);
    ::chmod(dir.file("P.CDX").c_str(), 0640);
    // Taken when the first cursor is gone and before the packing; the comparisons further down
    // measure the packed files against these bytes.
    const std::string dbf = xbtest::readFile(path), fpt = xbtest::readFile(dir.file("P.FPT"));
    const std::size_t headerLen = static_cast<unsigned char>(dbf[8]) | (static_cast<unsigned char>(dbf[9]) << 8);
    const std::vector<int> live = {1, 3, 4, 6, 7, 8};

    // Checks the kept rows in record order, through the descending tag and through the conditional
    // tag. CNT holds the original row number and so identifies a row whatever its new position.
    // The cursor is handed back in record order.
    auto expectRows = [&](Table& t) {
        t.setIndexTag("");
        std::vector<int> seen;
        for (t.first(); !t.eof(); t.next()) {
            int i = static_cast<int>(t.asInteger("CNT"));
            seen.push_back(i);
            EXPECT_EQ(t.asString("NAME"), "\xC4" "R" + std::to_string(i));
            EXPECT_EQ(t.asString("TXT"), i % 2 ? text(i) : std::string());
        }
        EXPECT_EQ(seen, live);
        t.setIndexTag("NAME");
        std::vector<std::int64_t> byName, big;
        for (t.first(); !t.eof(); t.next()) byName.push_back(t.asInteger("CNT"));
        EXPECT_EQ(byName, (std::vector<std::int64_t>{8, 7, 6, 4, 3, 1}));
        t.setIndexTag("BIG");
        for (t.first(); !t.eof(); t.next()) big.push_back(t.asInteger("CNT"));
        EXPECT_EQ(big, (std::vector<std::int64_t>{4, 6, 7, 8}));
        // AMT 70 belongs to original row 7, which packing moved to position 5. Reading its memo
        // shows that the tag leads to the new record number.
        EXPECT_TRUE(t.findKey(70.0));
        EXPECT_EQ(t.asString("TXT"), text(7));
        t.setIndexTag("");
    };

    Table t(path);
    t.open(OpenMode::Exclusive);
    t.pack();
    EXPECT_EQ(t.recordCount(), 6u);
    expectRows(t);
    // The table's name leads to the packed file, and this cursor still has it to itself.
    LockWaits saved = lockWaits();
    // Both opens below are expected to fail, so the wait for the lock is cut to 20 milliseconds.
    // lockWaits gives access to settings that outlive this test, which is why the old values are
    // put back afterwards.
    lockWaits().open = std::chrono::milliseconds(20);
    for (OpenMode m : {OpenMode::Shared, OpenMode::ReadOnly}) {
        Table other(path);
        EXPECT_THROW(other.open(m), Error);
    }
    lockWaits() = saved;

    std::string packed = xbtest::readFile(path);
    const std::size_t recLen = static_cast<unsigned char>(dbf[10]) | (static_cast<unsigned char>(dbf[11]) << 8);
    EXPECT_EQ(packed.size(), headerLen + 6 * recLen + 1);  // the records, then the end-of-file mark
    EXPECT_EQ(packed.back(), '\x1A');
    EXPECT_EQ(packed[0], dbf[0]);
    // Bytes 4 to 7 of the header hold the record count, low byte first, so for six rows the first
    // of them is 6.
    EXPECT_EQ(static_cast<unsigned char>(packed[4]), 6);
    // Record length, flags (the index), code page mark and field descriptors stay as they were.
    EXPECT_EQ(packed.substr(8, headerLen - 8), dbf.substr(8, headerLen - 8));
    // Bit 0 of byte 28 says that an index file belongs to the table. Were it lost, other programs
    // would not know to open the tags.
    EXPECT_EQ(packed[28] & 0x01, 0x01);
    EXPECT_EQ(static_cast<unsigned char>(packed[29]), 0x03);
    EXPECT_EQ(xbtest::readFile(dir.file("P.FPT")), fpt);  // the rows keep their memo blocks
    struct stat st;
    // Both files were set to mode 0640 before packing, so a newly made file has to take over the
    // permissions of the one it replaces.
    for (const char* f : {"P.DBF", "P.CDX"}) {
        ASSERT_EQ(::stat(dir.file(f).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << f;
    }

    // The cursor carries on on the packed file: new rows follow the kept ones, in the tags too.
    t.append();
    t.setString("NAME", "\xC4" "R10");
    t.setFloat("AMT", 100);
    t.setInteger("CNT", 10);
    t.setString("TXT", text(10));
    t.post();
    EXPECT_EQ(t.recNo(), 7u);
    t.setIndexTag("BIG");
    // BIG is ordered by AMT, and the new row's 100 is above the others' 80 at most, so it comes
    // last if the tag took it in.
    t.last();
    EXPECT_EQ(t.asInteger("CNT"), 10);
    t.close();

    // Opening the same object again must pick up the code page and the record count from the
    // packed file, including the row added after packing.
    t.open(OpenMode::ReadOnly);
    EXPECT_EQ(t.codePage(), CodePage::Win1252);
    EXPECT_EQ(t.recordCount(), 7u);
    t.go(7);
    EXPECT_EQ(t.asString("TXT"), text(10));
    t.close();
    {
        // Packing again with nothing deleted keeps the file as it is.
        Table again(path);
        again.open(OpenMode::Exclusive);
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // A file rewritten under another name and moved into place would get a new inode number,
        // so an equal number shows that the file itself stayed.
        ino_t inode = st.st_ino;
        again.pack();
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, inode);
        EXPECT_EQ(again.recordCount(), 7u);
    }
}

TEST(Table, FilterByExpression) {
    TempDir dir;
    std::string path = makeTable(dir, 6);
    Table t(path);
    t.open();
    t.setFilter("CNT >= 3 .AND. NAME <> 'R5'");
    EXPECT_EQ(names(t), (std::vector<std::string>{"R3", "R4", "R6"}));
    t.last();
    EXPECT_EQ(t.asString("NAME"), "R6");
    // Going backwards honours the filter too: from R6 the step passes over R5 and lands on R4.
    t.prior();
    EXPECT_EQ(t.asString("NAME"), "R4");
    // A bad expression is an error; the filter in force stays.
    try {
        // The expression ends where a value is expected, so it cannot be compiled. It has to fail
        // here, before the old filter is given up, and not later at the first move.
        t.setFilter("CNT >= ");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("CNT >= "));
    }
    EXPECT_EQ(t.filter(), "CNT >= 3 .AND. NAME <> 'R5'");
    EXPECT_EQ(names(t).size(), 3u);
    t.setFilter("CNT > 100");
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof() && t.bof());
    t.setFilter("");
    EXPECT_EQ(names(t).size(), 6u);
    // A filter set before opening applies from the first row on.
    Table u(path);
    // No file is open yet, so the expression cannot be tied to fields until open. Opening then has
    // to stand on R2 instead of on record 1.
    u.setFilter("CNT = 2");
    u.open();
    EXPECT_EQ(u.asString("NAME"), "R2");
}

TEST(Table, EditInsertPostCancelAndEvents) {
    TempDir dir;
    std::string path = makeTable(dir, 2);
    std::vector<TableEvent> seen;  // outlives the cursor, whose close may still report
    Table t(path);
    // The listener writes into the new row while append is still running, which works because the
    // state is Insert by then. It records the event before acting on it, so the sequence in seen
    // is the order in which events arrived.
    t.addListener([&](Table& tbl, TableEvent e, int) {
        seen.push_back(e);
        if (e == TableEvent::NewRecord) {
            // Defaults go in: the listeners hear of them once, as a change of the whole row.
            tbl.setFloat("AMT", 0);
            tbl.setString("NAME", "");
        }
    });
    t.open();
    EXPECT_EQ(seen, (std::vector<TableEvent>{TableEvent::BeforeOpen, TableEvent::StateChanged,
                                             TableEvent::AfterOpen, TableEvent::AfterScroll}));
    seen.clear();
    t.append();
    EXPECT_EQ(t.state(), State::Insert);
    EXPECT_FALSE(t.modified());  // defaults of the new row do not count as a change
    // The two defaults set in the listener appear as a single DataChanged, and AfterInsert follows
    // only when the row is filled.
    EXPECT_EQ(seen, (std::vector<TableEvent>{TableEvent::StateChanged, TableEvent::NewRecord,
                                             TableEvent::DataChanged, TableEvent::AfterInsert,
                                             TableEvent::AfterScroll}));
    t.setString("NAME", "new");
    EXPECT_TRUE(t.modified());
    t.cancel();
    EXPECT_EQ(t.state(), State::Browse);
    EXPECT_EQ(t.recordCount(), 2u);
    // Cancelling an insert goes back to the row that was current before the append, and no record
    // is added to the file.
    EXPECT_EQ(t.asString("NAME"), "R1");

    t.edit();
    t.setString("NAME", "changed");
    t.cancel();
    EXPECT_EQ(t.asString("NAME"), "R1");

    // Moving away posts a modified row.
    t.edit();
    t.setString("NAME", "moved");
    t.next();
    EXPECT_EQ(t.state(), State::Browse);
    t.first();
    EXPECT_EQ(t.asString("NAME"), "moved");

    seen.clear();
    t.append();
    t.setString("NAME", "R3");
    t.post();
    EXPECT_EQ(t.recNo(), 3u);
    EXPECT_EQ(t.asFloat("AMT"), 0);
    // The default 0 was really stored, since an untouched number field would read as an empty
    // string.
    EXPECT_EQ(t.asString("AMT"), "0");
    // Only the presence of these two is checked. Append and setString report events as well, and
    // their order is covered above.
    EXPECT_THAT(seen, ::testing::IsSupersetOf({TableEvent::BeforePost, TableEvent::AfterPost}));
    EXPECT_THROW(t.setString("NAME", "x"), Error);  // not editing

    // A listener that raises in BeforePost stops the post.
    int id = t.addListener([](Table&, TableEvent e, int) {
        if (e == TableEvent::BeforePost) throw Error("T.DBF", "refused");
    });
    t.append();
    t.setString("NAME", "R4");
    EXPECT_THROW(t.post(), Error);
    // The refused post keeps the row and the state, so the same post succeeds once the listener is
    // gone, with nothing entered again.
    EXPECT_EQ(t.state(), State::Insert);
    t.removeListener(id);
    t.post();
    EXPECT_EQ(t.recordCount(), 4u);

    // Editing an empty view starts a new row.
    t.setFilter("CNT > 100");
    t.edit();
    EXPECT_EQ(t.state(), State::Insert);
    t.cancel();
}

TEST(Table, AListenerAddedOrRemovedDuringAnEventHearsFromTheNextOne) {
    TempDir dir;
    Table t(makeTable(dir, 1));
    t.open();
    std::vector<std::string> heard;
    // The value -1 means there is no such listener. It lets the first listener do its removal and
    // its addition just once, however many scrolls follow.
    int second = -1, third = -1;
    t.addListener([&](Table& tbl, TableEvent e, int) {
        if (e != TableEvent::AfterScroll) return;
        heard.push_back("first");
        if (second >= 0) {
            tbl.removeListener(second);
            second = -1;
        }
        if (third < 0)
            third = tbl.addListener([&](Table&, TableEvent ev, int) {
                if (ev == TableEvent::AfterScroll) heard.push_back("third");
            });
    });
    second = t.addListener([&](Table&, TableEvent e, int) {
        if (e == TableEvent::AfterScroll) heard.push_back("second");
    });
    // There is one row and the cursor stands on it already, so this relies on first reporting a
    // scroll even when the position does not change.
    t.first();
    // The event goes to the listeners as they were when it began.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    heard.clear();
    t.first();
    // The second was removed and the third added during the previous event; both changes take
    // effect from this one.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
}

TEST(Table, BookmarksAndGoIgnoreTheFilter) {
    TempDir dir;
    std::string path = makeTable(dir, 4);
    Table t(path);
    t.open();
    t.go(3);
    Bookmark b = t.bookmark();
    t.first();
    t.setFilter("CNT <> 3");
    t.gotoBookmark(b);
    EXPECT_EQ(t.asString("NAME"), "R3");
    // The row reached by bookmark is hidden by the filter and can still be read. Moving on from it
    // follows the filter again.
    t.next();
    EXPECT_EQ(t.asString("NAME"), "R4");
    // A bookmark that was not taken from a cursor holds no row and is refused.
    EXPECT_THROW(t.gotoBookmark(Bookmark{}), Error);
}

TEST(Table, CursorsOnOneFileSeeEachOthersPosts) {
    TempDir dir;
    std::string path = makeTable(dir, 3);
    // Two cursors in one process on the same file: their positions, filters and edits are
    // separate, while posted rows are seen by both.
    Table a(path), b(path);
    a.open();
    b.open();
    b.setFilter("CNT >= 2");
    b.last();
    EXPECT_EQ(b.asString("NAME"), "R3");

    a.go(3);
    a.edit();
    a.setString("NAME", "three");
    a.post();
    // No refresh is called on b, so the post of a has to reach the row that b is holding.
    EXPECT_EQ(b.asString("NAME"), "three");  // b is on the same row

    a.append();
    a.setString("NAME", "R4");
    a.setInteger("CNT", 4);
    a.post();
    EXPECT_EQ(b.recordCount(), 4u);
    // b stood on its last row when a added another. The new row has CNT 4 and passes the filter
    // CNT >= 2, so there is now a next row to go to.
    b.next();
    EXPECT_EQ(b.asString("NAME"), "R4");
    EXPECT_EQ(a.recNo(), 4u);
    a.first();
    EXPECT_EQ(a.asString("NAME"), "R1");  // a's own position, no filter
    EXPECT_EQ(b.recNo(), 4u);

    a.go(4);
    a.deleteRecord();
    // a deleted the row that b was standing on. b moves before it reads again, and then row 4 is
    // gone from its view.
    b.first();
    EXPECT_EQ(names(b), (std::vector<std::string>{"R2", "three"}));
}

TEST(Table, RefreshTakesInRowsAnotherProgramAdded) {
    TempDir dir;
    std::string path = makeTable(dir, 2);
    Table t(path);
    t.open();
    t.last();
    // A real second process is used because cursors within one process see each other's posts
    // without refresh, which would prove nothing here.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            Table other(path);
            other.open();
            other.go(2);
            other.edit();
            other.setString("NAME", "theirs");
            other.post();
            other.append();
            other.setString("NAME", "R3");
            other.post();
        } catch (...) {
            // The child leaves by _exit on both paths. Returning or throwing would unwind its
            // copies of dir and t and go on with the rest of the tests in a second process.
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    // Waiting makes sure the child's rows are in the file before refresh looks. Its exit status is
    // the only way a failure over there is seen here.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    t.refresh();
    EXPECT_EQ(t.recordCount(), 3u);
    // t still stands on row 2, so refresh must read the current row again and not just the record
    // count.
    EXPECT_EQ(t.asString("NAME"), "theirs");
    t.next();
    EXPECT_EQ(t.asString("NAME"), "R3");
}

TEST(Table, RepeatedFieldNamesStayAndAreReachedAsNameN) {
    TempDir dir;
    std::string path = dir.file("INVESTOR.DBF");
    createTable(path, "INV_NUM,Char,8;INV_NAME,Char,80;X,Char,1;INV_NAME,Char,80;");
    Table t(path);
    t.open();
    ASSERT_EQ(t.fields().size(), 4u);
    EXPECT_EQ(t.fields()[3].name, "INV_NAME");
    EXPECT_EQ(t.fieldIndex("inv_name"), 1);
    // The first field of a name is found by the plain name, and the suffix counts the repeats
    // after it, so _1 is the second INV_NAME at index 3. There is no third, hence -1 for _2. The
    // stored name keeps no suffix.
    EXPECT_EQ(t.fieldIndex("INV_NAME_1"), 3);
    EXPECT_EQ(t.fieldIndex("INV_NAME_2"), -1);
    t.append();
    t.setString("INV_NAME", "first");
    t.setString("Inv_Name_1", "second");
    t.post();
    EXPECT_EQ(t.asString("INV_NAME"), "first");
    EXPECT_EQ(t.asString(3), "second");
    try {
        (void)t.asString("NOPE");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "INVESTOR.DBF: field NOPE not found");
    }
}

// Fields named in the same order row after row are found without a search; any other order,
// name or table still finds the field it names.
TEST(Table, FieldsAreFoundByNameWhateverTheOrderAndTheTable) {
    TempDir dir;
    createTable(dir.file("A.DBF"), "ONE,Char,4;TWO,Char,4;THREE,Char,4;");
    createTable(dir.file("B.DBF"), "THREE,Char,4;ONE,Char,4;TWO,Char,4;");
    Table t(dir.file("A.DBF"));
    for (const char* file : {"A.DBF", "B.DBF"}) {
        SCOPED_TRACE(file);
        // On the first pass nothing has been opened yet, so closing a closed table has to be
        // accepted.
        t.close();
        t.setPath(dir.file(file));
        t.open();
        // The two tables order their fields differently: ONE is number 0 in A.DBF and 1 in B.DBF.
        // A position remembered from the first table would reach a wrong field in the second.
        const int one = t.fieldIndex("ONE"), two = t.fieldIndex("TWO"), three = t.fieldIndex("THREE");
        for (int row = 0; row < 3; ++row) {
            t.append();
            t.setString("ONE", "1");
            t.setString("TWO", "2");
            t.setString("THREE", "3");
            t.post();
        }
        // Mixes skips, repeats, another case and blanks around a name, so that a guess based on
        // the previous lookup is often wrong and has to fall back to a search.
        const char* names[] = {"ONE", "THREE", "one", "TWO", "TWO", " TWO ", "THREE", "ONE"};
        const char* values[] = {"1", "3", "1", "2", "2", "2", "3", "1"};
        for (int k = 0; k < 8; ++k) EXPECT_EQ(t.asString(names[k]), values[k]) << names[k];
        EXPECT_EQ(t.asString(one), "1");
        EXPECT_EQ(t.asString(two), "2");
        EXPECT_EQ(t.asString(three), "3");
        // The beginning of a name and an empty name match no field. The lookup after them checks
        // that a failed search leaves nothing behind that misleads the next one.
        EXPECT_THROW((void)t.asString("ON"), Error);
        EXPECT_THROW((void)t.asString(""), Error);
        EXPECT_EQ(t.asString("ONE"), "1");
    }
}

// Every field read or written by its number gives and takes what it does by its name, errors
// (a value the field's type does not take) and events included.
TEST(Table, FieldsByNumberActAsByName) {
    TempDir dir;
    createTable(dir.file("F.DBF"),
                "NAME,Char,10;AMT,Numeric,12,2;RATE,Numeric,10,6;DUE,Date,8;OK,Logical;TXT,Memo;CNT,Integer;NUMTXT,Char,8;");
    Table t(dir.file("F.DBF"));
    t.open();
    t.append();  // a row of blanks
    t.post();
    t.append();
    t.setString("NAME", "Smith");
    t.setFloat("AMT", 12.5);
    t.setFloat("RATE", 0.123456);
    t.setDate("DUE", Date::fromYmd(2024, 2, 29));
    t.setBoolean("OK", true);
    t.setString("TXT", "memo text");
    t.setInteger("CNT", -7);
    t.setString("NUMTXT", " 42.25");
    t.post();
    // Turns either a value or an error message into text. Two calls can then be compared even
    // where the type refuses the request, and the messages have to agree as well.
    auto outcome = [](auto read) {
        try {
            return ::testing::PrintToString(read());
        } catch (const Error& e) {
            return std::string("error: ") + e.what();
        }
    };
    const int fields = static_cast<int>(t.fields().size());
    for (t.first(); !t.eof(); t.next())
        for (int i = 0; i < fields; ++i) {
            const std::string name = t.fields()[static_cast<std::size_t>(i)].name;
            SCOPED_TRACE(name + " of row " + std::to_string(t.recNo()));
            EXPECT_EQ(outcome([&] { return t.asFloat(i); }), outcome([&] { return t.asFloat(name); }));
            EXPECT_EQ(outcome([&] { return t.asInteger(i); }), outcome([&] { return t.asInteger(name); }));
            EXPECT_EQ(outcome([&] { return t.asCurrency(i).raw(); }), outcome([&] { return t.asCurrency(name).raw(); }));
            EXPECT_EQ(outcome([&] { return t.asDate(i).julian(); }), outcome([&] { return t.asDate(name).julian(); }));
            EXPECT_EQ(outcome([&] { return t.asBoolean(i); }), outcome([&] { return t.asBoolean(name); }));
            EXPECT_EQ(outcome([&] { return t.isBlank(i); }), outcome([&] { return t.isBlank(name); }));
        }
    std::vector<std::string> events;
    t.addListener([&](Table&, TableEvent e, int field) {
        events.push_back(std::to_string(static_cast<int>(e)) + "/" + std::to_string(field));
    });
    // A write of one field into the second row: what every field then reads, and what was heard.
    auto afterWrite = [&](const std::function<void()>& write) {
        t.go(2);
        t.edit();
        // Cleared after go and edit, so that only events caused by the write are compared.
        events.clear();
        std::string result = outcome([&] {
            write();
            return 0;
        });
        for (int i = 0; i < fields; ++i)
            result += "|" + t.asString(i) + (t.isBlank(i) ? " (blank)" : "");
        for (const std::string& e : events) result += " " + e;
        // Restores the row, so that the write by number and the write by name start from the same
        // contents. It comes after the events are collected, and its own are wiped before the next
        // write.
        t.cancel();
        return result;
    };
    for (int i = 0; i < fields; ++i) {
        const std::string name = t.fields()[static_cast<std::size_t>(i)].name;
        SCOPED_TRACE(name);
        EXPECT_EQ(afterWrite([&] { t.setFloat(i, -3.25); }), afterWrite([&] { t.setFloat(name, -3.25); }));
        EXPECT_EQ(afterWrite([&] { t.setCurrency(i, Currency::parse("1234.5678")); }),
                  afterWrite([&] { t.setCurrency(name, Currency::parse("1234.5678")); }));
        EXPECT_EQ(afterWrite([&] { t.setDate(i, Date::fromYmd(2023, 12, 31)); }),
                  afterWrite([&] { t.setDate(name, Date::fromYmd(2023, 12, 31)); }));
        EXPECT_EQ(afterWrite([&] { t.clearField(i); }), afterWrite([&] { t.clearField(name); }));
    }
    // Valid numbers run from 0 to fields - 1, so these are the nearest ones outside at either end.
    EXPECT_THROW((void)t.asCurrency(fields), Error);
    EXPECT_THROW(t.clearField(-1), Error);
}

// Names of every length a field can have that differ from another field's name in one byte only
// (first, middle or last, and the repeat reached as NAME_1): each reaches its own field, in the
// order written and in any other.
TEST(Table, NamesThatDifferInOneByteReachTheirOwnFields) {
    TempDir dir;
    // No name has six letters, although ABCDE and ABCDEFG are there. This leaves ABCDEF free to
    // serve as a missing name below.
    const std::vector<std::string> fields = {"A",        "B",        "AB",        "AC",        "ABC",
                                             "ABD",      "XBC",      "ABCD",      "ABCE",      "XBCD",
                                             "ABCDE",    "ABXDE",    "ABCDX",     "ABCDEFG",   "ABCDEFX",
                                             "XBCDEFG",  "ABCDEFGH", "ABCDEFGX",  "ABCDXFGH",  "ABCDEFGHI",
                                             "XBCDEFGHI", "ABCDEFGHX", "ABCDEFGHIJ", "ABCDEFGHIX", "ABCDXFGHIJ",
                                             "ABCDEFGHIJ"};  // the last a repeat: ABCDEFGHIJ_1
    std::string list;
    for (const std::string& f : fields) list += f + ",Char,4;";
    createTable(dir.file("N.DBF"), list);
    Table t(dir.file("N.DBF"));
    t.open();
    auto nameOf = [&](std::size_t k) { return k + 1 == fields.size() ? fields[k] + "_1" : fields[k]; };
    t.append();
    // Each field receives its own index as text, so a mismatch tells which field was hit instead:
    // ABCDEFGHIJ holds 22 and its repeat holds 25.
    for (std::size_t k = 0; k < fields.size(); ++k) t.setString(nameOf(k), std::to_string(k));
    t.post();
    for (std::size_t k = 0; k < fields.size(); ++k) {
        EXPECT_EQ(t.asString(static_cast<int>(k)), std::to_string(k)) << nameOf(k);
        EXPECT_EQ(t.asString(nameOf(k)), std::to_string(k)) << nameOf(k);
    }
    // The unsigned index is tested and then lowered, so the body sees 25 down to 0 and the loop
    // ends without wrapping into it.
    for (std::size_t k = fields.size(); k-- > 0;) EXPECT_EQ(t.asString(nameOf(k)), std::to_string(k)) << nameOf(k);
    for (std::size_t k = 0; k < fields.size(); k += 3) EXPECT_EQ(t.asString(nameOf(k)), std::to_string(k)) << nameOf(k);
    // A name one byte longer or shorter than a field's is none of them.
    EXPECT_THROW((void)t.asString("ABCDEF"), Error);
    EXPECT_THROW((void)t.asString("ABCDEFGHIJK"), Error);
}

// A listener that drops every listener of the table, its own among them, and closes another
// table from inside the event (whose listeners hear of it meanwhile): the event still ends with
// the listeners it began with, and the next one reaches none.
TEST(Table, AnEventOutlivesTheListenersItsListenersDrop) {
    TempDir dir;
    Table t(makeTable(dir, 2));
    t.open();
    // The second table needs a file name of its own, since a second T.DBF in this directory would
    // replace the one that t has open.
    auto other = std::make_unique<Table>(makeTable(dir, 1, "U.DBF"));
    other->open();
    // Declared ahead of the listeners because the first one captures it by reference; the real id
    // is filled in further down, before the event that uses it.
    int otherId = -1;
    std::vector<std::string> heard;
    std::vector<int> ids;
    ids.push_back(t.addListener([&](Table& tbl, TableEvent e, int) {
        if (e != TableEvent::AfterScroll) return;
        heard.push_back("first");
        // The list is read when the event fires, so it holds both ids by then, including that of
        // the listener now running. Its captured variables must stay usable for the rest of the
        // call.
        for (int id : ids) tbl.removeListener(id);
        other->close();
        other->removeListener(otherId);
    }));
    ids.push_back(t.addListener([&](Table&, TableEvent e, int) {
        if (e == TableEvent::AfterScroll) heard.push_back("second");
    }));
    otherId = other->addListener([&](Table&, TableEvent e, int) {
        if (e == TableEvent::BeforeClose) heard.push_back("other closes");
    });
    t.next();
    // The nested event of the other table is finished before the outer one goes on, and the second
    // listener is still called although it was removed in between.
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "other closes", "second"}));
    heard.clear();
    t.first();
    other->open();
    other->close();
    EXPECT_TRUE(heard.empty());
}

TEST(Table, ChangedMemoTextGoesToNewBlocksAndUnchangedTextKeepsItsOwn) {
    TempDir dir;
    std::string path = dir.file("NOTES.DBF");
    createTable(path, "ACCOUNT,Char,10;COMMENT,Memo;");
    std::string fpt = dir.file("NOTES.FPT");
    // A new memo file consists of its 512-byte header alone, which is the base for all the sizes
    // below.
    EXPECT_EQ(xbtest::readFile(fpt).size(), 512u);
    Table t(path);
    t.open();
    std::string longText(300, 'x');  // 308 bytes with its header: five 64-byte blocks
    for (int i = 0; i < 300; i += 10) longText[static_cast<std::size_t>(i)] = '\n';
    t.append();
    t.setString("COMMENT", longText);
    t.post();
    t.append();
    t.setString("COMMENT", "second");
    t.post();
    auto size1 = xbtest::readFile(fpt).size();
    // The text second needs 6 + 8 = 14 bytes and so one block. With the five blocks of the long
    // text the file has 512 + 320 + 64 = 896 bytes.
    EXPECT_EQ(size1, 512u + 5 * 64 + 64);

    // Never over the old text: the row names it until it is written, and a reader of another
    // program may be reading it.
    t.go(1);
    t.edit();
    // 250 + 8 = 258 bytes just exceed four blocks of 64. The text would fit into the five blocks
    // of the old one, which makes it a case where overwriting in place would be possible.
    t.setString("COMMENT", std::string(250, 'y'));  // five blocks, at the end
    t.post();
    EXPECT_EQ(xbtest::readFile(fpt).size(), size1 + 5 * 64);
    t.go(2);
    t.edit();
    t.setString("COMMENT", std::string(100, 'z'));  // two blocks, at the end
    t.post();
    EXPECT_EQ(xbtest::readFile(fpt).size(), size1 + 7 * 64);
    t.go(2);
    t.edit();
    t.setString("COMMENT", std::string(100, 'z'));  // the same text keeps its blocks
    t.post();
    EXPECT_EQ(xbtest::readFile(fpt).size(), size1 + 7 * 64);
    t.go(1);
    EXPECT_EQ(t.asString("COMMENT"), std::string(250, 'y'));
    t.go(2);
    EXPECT_EQ(t.asString("COMMENT"), std::string(100, 'z'));
    t.edit();
    t.clearField("COMMENT");
    t.post();
    EXPECT_TRUE(t.isBlank("COMMENT"));
    t.close();
    t.open(OpenMode::Exclusive);
    // Emptying the table cuts the memo file back to its header as well, since no row is left to
    // refer to a block.
    t.emptyTable();
    EXPECT_EQ(xbtest::readFile(fpt).size(), 512u);
}

TEST(Table, CopyStructureAndAppendFromMatchFieldsByName) {
    TempDir dir;
    std::string src = makeTable(dir, 3, "SRC.DBF");
    {
        // Runs in a scope of its own, so the memo and the deletion are in the file and the cursor
        // is gone before the source is opened read-only.
        Table s(src);
        s.open();
        s.go(2);
        s.edit();
        s.setString("TXT", "memo of two");
        s.post();
        s.go(3);
        s.deleteRecord();
    }
    Table s(src);
    s.open(OpenMode::ReadOnly);
    s.copyStructure(dir.file("COPY.DBF"));
    Table c(dir.file("COPY.DBF"));
    c.open();
    EXPECT_EQ(formatFieldList(c.fields()), formatFieldList(s.fields()));
    EXPECT_EQ(c.recordCount(), 0u);
    // The source's deleted rows are hidden, so the copy gets rows 1 and 2. Memo text has to be
    // written to the copy's own memo file, not carried over as a block number.
    c.appendFrom(s);
    EXPECT_EQ(c.recordCount(), 2u);  // the deleted row stays behind
    c.go(2);
    EXPECT_EQ(c.asString("NAME"), "R2");
    EXPECT_EQ(c.asString("TXT"), "memo of two");
    EXPECT_DOUBLE_EQ(c.asFloat("AMT"), 3.0);

    // Another layout: fields by name, converted; a field the source lacks stays blank.
    std::string other = dir.file("OTHER.DBF");
    // cnt matches CNT despite its case. NAME and TXT are too narrow and get cut, the memo becomes
    // plain text, and the number AMT turns into the text 3.
    createTable(other, "cnt,Numeric,5,1;NAME,Char,1;TXT,Char,4;EXTRA,Char,3;AMT,Char,10");
    Table o(other);
    o.open();
    o.appendFrom(s);
    ASSERT_EQ(o.recordCount(), 2u);
    o.go(2);
    EXPECT_EQ(o.asString("CNT"), "2");
    // The value is laid out for the target's five places with one decimal, while asString drops
    // the closing zero and gives 2.
    EXPECT_EQ(rawField(other, o, 2, "CNT"), "  2.0");
    EXPECT_EQ(o.asString("NAME"), "R");
    EXPECT_EQ(o.asString("TXT"), "memo");
    EXPECT_TRUE(o.isBlank("EXTRA"));
    EXPECT_EQ(o.asString("AMT"), "3");
}

TEST(Table, WideRecordsAndManyFields) {
    TempDir dir;
    std::string path = dir.file("WIDE.DBF");
    std::string list;
    for (int i = 0; i < 300; ++i) list += "F" + std::to_string(i) + ",Numeric,10,2;";
    // The record comes to 1 + 300 * 10 + 2 * 8000 = 19001 bytes, and the text fields are far wider
    // than one byte could express.
    list += "NOTES,Char,8000;NOTES2,Char,8000;";
    createTable(path, list);
    Table t(path);
    t.open();
    ASSERT_EQ(t.fields().size(), 302u);
    EXPECT_EQ(t.fields()[300].width, 8000);
    std::string text(7990, 'n');
    // 7990 + 13 = 8003 characters, three more than fit, so the stored text ends with the digit 9.
    text += "0123456789ABC";  // longer than the field: cut
    t.append();
    for (int i = 0; i < 300; ++i) t.setFloat("F" + std::to_string(i), i + 0.25);
    t.setString("NOTES", text);
    t.setString("NOTES2", "short");
    t.post();
    t.close();
    // Closing and opening again makes the field widths come from the header in the file and not
    // from the list given to createTable.
    t.open();
    EXPECT_EQ(t.asString("NOTES"), text.substr(0, 8000));
    EXPECT_EQ(t.asString("NOTES2"), "short");
    EXPECT_DOUBLE_EQ(t.asFloat("F299"), 299.25);
    // With the deletion mark the record would take 1 + 65000 + 600 = 65601 bytes, more than the
    // header's two-byte record length can express.
    EXPECT_THROW(createTable(dir.file("BIG.DBF"), "A,Char,65000;B,Char,600"), Error);
    // One byte for the mark and 65534 for the field make 65535, the largest length two bytes hold,
    // so this has to succeed.
    createTable(dir.file("MAX.DBF"), "A,Char,65534");
}

TEST(Table, FileNamesMatchWithoutRegardToCase) {
    TempDir dir;
    makeTable(dir, 1, "NOTES.DBF");
    Table t(dir.file("notes.dbf"));
    t.open();
    // The name reported is the one found on disk, not the spelling the caller used.
    EXPECT_EQ(t.fileName(), "NOTES.DBF");
    t.edit();
    t.setString("TXT", "memo");
    t.post();
    EXPECT_TRUE(std::filesystem::exists(dir.file("NOTES.FPT")));
    // Creating under another case replaces the file instead of adding a second one.
    t.close();
    createTable(dir.file("Notes.dbf"), kList);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.path().extension() != ".py";
    // The two are the table and its memo file. A create that did not notice the existing names
    // would leave additional files beside them.
    EXPECT_EQ(files, 2);
}

TEST(Table, ErrorsNameTheFile) {
    TempDir dir;
    try {
        Table t(dir.file("MISSING.DBF"));
        t.open();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "MISSING.DBF");
        EXPECT_EQ(e.reason(), "file not found");
    }
    // Long enough to hold a whole 32-byte header, so the refusal has to come from the contents and
    // not from a file that is too short.
    xbtest::writeFile(dir.file("JUNK.DBF"), std::string(100, 'j'));
    try {
        Table t(dir.file("JUNK.DBF"));
        t.open();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "JUNK.DBF");
        EXPECT_THAT(e.reason(), ::testing::HasSubstr("not a table"));
    }
    std::string path = makeTable(dir, 1);
    Table t(path);
    EXPECT_THROW(t.first(), Error);  // not open
    t.open();
    EXPECT_THROW(t.setString("NAME", "x"), Error);  // not editing
    // The table has no tags at all, so any name except the empty one is refused; the empty one
    // stands for record order.
    EXPECT_THROW(t.setIndexTag("ACCOUNT"), Error);
    try {
        t.findKey("x");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.reason(), ::testing::HasSubstr("has no index"));
    }
    EXPECT_TRUE(t.tagNames().empty());
    t.setIndexTag("");  // record order is always there
    EXPECT_EQ(t.indexTag(), "");
    // Text is not a known field type, so the list is refused at creation instead of giving a table
    // that cannot be read.
    EXPECT_THROW(createTable(dir.file("BAD.DBF"), "A,Text,5"), Error);
}
