#include "core/Layouts.h"
#include "core/RecordCopy.h"
#include "xbase/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using base::Currency;
using base::Date;

namespace {

class RecordCopyTest : public ::testing::Test {
protected:
    // A table of the folder, created from a field list and opened; new rows get the defaults a
    // data-module table gives them (0 in numbers, false in logicals), and 7 in COUNT.
    xbase::Table& table(const std::string& file, std::string_view fields) {
        const std::string path = dir_.path().toStdString() + "/" + file;
        xbase::createTable(path, fields);
        auto t = std::make_unique<xbase::Table>(path);
        t->open();
        t->addListener([](xbase::Table& tb, xbase::TableEvent e, int) {
            if (e != xbase::TableEvent::NewRecord) return;
            for (const auto& f : tb.fields()) {
                if (f.type == xbase::FieldType::Numeric) tb.setInteger(f.name, f.name == "COUNT" ? 7 : 0);
                if (f.type == xbase::FieldType::Logical) tb.setBoolean(f.name, false);
            }
        });
        tables_.push_back(std::move(t));
        return *tables_.back();
    }

    QTemporaryDir dir_;
    std::vector<std::unique_ptr<xbase::Table>> tables_;
};

TEST_F(RecordCopyTest, FieldsOfEqualNameCopiedOthersKeepTheirDefaults) {
    auto& src = table("SRC.DBF",
                      "ACCOUNT,Char,10;AMOUNT,Numeric,11,2;DUE,Date;PAID,Logical;NOTE,Char,20;"
                      "INV_PRCT,Numeric,10,8;EXTRA,Char,5;COUNT,Numeric,3;");
    auto& dst = table("DST.DBF",
                      "account,Char,10;AMOUNT,Numeric,11,2;DUE,Date;PAID,Logical;FLAG,Logical;"
                      "COUNT,Numeric,3;INV_PRCT,Numeric,10,8;NOTE,Numeric,5;SHORT,Char,4;MEMO,Memo;");
    src.append();
    src.setString("ACCOUNT", "A100");
    src.setCurrency("AMOUNT", Currency::parse("1234.56"));
    src.setDate("DUE", Date::fromDbf("20240301"));
    src.setBoolean("PAID", true);
    src.setString("NOTE", "not a number");
    src.setFloat("INV_PRCT", 0.33333333);
    src.setString("EXTRA", "XX");
    src.clearField("COUNT");  // blank in the source stays blank
    src.post();

    core::AppendRecordCopy(src, dst);

    ASSERT_EQ(dst.state(), xbase::State::Browse);
    ASSERT_EQ(dst.recordCount(), 1u);
    dst.first();
    EXPECT_EQ(dst.asString("ACCOUNT"), "A100");  // names match without regard to case
    EXPECT_EQ(dst.asCurrency("AMOUNT"), Currency::parse("1234.56"));
    EXPECT_EQ(dst.asDate("DUE"), Date::fromDbf("20240301"));
    EXPECT_TRUE(dst.asBoolean("PAID"));
    EXPECT_DOUBLE_EQ(dst.asFloat("INV_PRCT"), 0.33333333);
    EXPECT_TRUE(dst.isBlank("COUNT"));
    // Fields the source lacks, or cannot give (a text into a number), keep the new-row defaults.
    EXPECT_FALSE(dst.asBoolean("FLAG"));
    EXPECT_FALSE(dst.isBlank("FLAG"));
    EXPECT_EQ(dst.asInteger("NOTE"), 0);
    EXPECT_FALSE(dst.isBlank("NOTE"));
    EXPECT_TRUE(dst.isBlank("SHORT"));
    EXPECT_EQ(dst.asString("MEMO"), "");
}

TEST_F(RecordCopyTest, NullLogicalArrivesAsFalse) {
    auto& src = table("SRC.DBF", "PAID,Logical;");
    auto& dst = table("DST.DBF", "PAID,Logical;");
    src.append();
    src.clearField("PAID");
    src.post();
    ASSERT_TRUE(src.isBlank("PAID"));

    core::AppendRecordCopy(src, dst);
    dst.first();
    EXPECT_FALSE(dst.isBlank("PAID"));
    EXPECT_FALSE(dst.asBoolean("PAID"));

    // Copying onto an existing row: the row stays in edit for the caller, the logical is false.
    dst.edit();
    dst.setBoolean("PAID", true);
    dst.post();
    core::CopyRecordFields(src, dst, false);
    EXPECT_EQ(dst.state(), xbase::State::Edit);
    EXPECT_FALSE(dst.asBoolean("PAID"));
    EXPECT_FALSE(dst.isBlank("PAID"));
    dst.post();
    EXPECT_EQ(dst.recordCount(), 1u);
}

TEST_F(RecordCopyTest, EmptyIntPaid2TakesDateDueOnlyInServFile) {
    const std::string layout = core::FieldList("SERVFILE.DBF");
    auto& src = table("SERVOLD.DBF", layout);
    auto& serv = table("servfile.dbf", layout);  // the file name is compared in upper case
    auto& other = table("SERVCOPY.DBF", layout);
    src.append();
    src.setString("ACCOUNT", "A1");
    src.setDate("DATE_DUE", Date::fromDbf("20240215"));
    src.post();
    src.append();
    src.setString("ACCOUNT", "A2");
    src.setDate("DATE_DUE", Date::fromDbf("20240315"));
    src.setDate("INT_PAID_2", Date::fromDbf("20240301"));
    src.post();

    src.first();
    core::AppendRecordCopy(src, serv);
    core::AppendRecordCopy(src, other);
    src.next();
    core::AppendRecordCopy(src, serv);

    serv.first();
    EXPECT_EQ(serv.asDate("INT_PAID_2"), Date::fromDbf("20240215"));
    serv.next();
    EXPECT_EQ(serv.asDate("INT_PAID_2"), Date::fromDbf("20240301"));  // a date of its own stays
    other.first();
    EXPECT_TRUE(other.isBlank("INT_PAID_2"));
    EXPECT_EQ(other.asDate("DATE_DUE"), Date::fromDbf("20240215"));
}

TEST_F(RecordCopyTest, AFieldThatCannotTakeTheValueIsSkipped) {
    auto& src = table("SRC.DBF", "BIG,Numeric,12,2;NAME,Char,10;AMT,Char,10;");
    auto& dst = table("DST.DBF", "BIG,Numeric,5,2;NAME,Char,10;AMT,Numeric,8,2;");
    src.append();
    src.setCurrency("BIG", Currency::parse("123456.78"));
    src.setString("NAME", "KEPT");
    src.setString("AMT", " 12.50");
    src.post();
    core::AppendRecordCopy(src, dst);
    dst.first();
    EXPECT_EQ(dst.asInteger("BIG"), 0);  // too wide for N(5,2): the default stays
    EXPECT_EQ(dst.asString("NAME"), "KEPT");
    EXPECT_EQ(dst.asCurrency("AMT"), Currency::parse("12.50"));
}

// A blank field arrives blank and a 0 arrives as 0, of every type, whether the destination row is
// new (its defaults put 0 and false in it) or an old one holding values of its own.
TEST_F(RecordCopyTest, BlankAndZeroArriveAsTheyAreOnANewRowAndOverAnOldOne) {
    const char* fields = "NAME,Char,10;AMT,Numeric,11,2;CNT,Numeric,5;PRCT,Numeric,12,8;DUE,Date;PAID,Logical;";
    auto& src = table("SRC.DBF", fields);
    auto& dst = table("DST.DBF", fields);
    src.append();  // every field blank
    for (const auto& f : src.fields())
        src.clearField(f.name);
    src.post();
    src.append();  // every number 0
    src.setString("NAME", "Z");
    src.setCurrency("AMT", Currency());
    src.setInteger("CNT", 0);
    src.setFloat("PRCT", 0);
    src.setDate("DUE", Date::fromDbf("20240301"));
    src.setBoolean("PAID", false);
    src.post();
    auto fillOld = [&] {
        dst.setString("NAME", "OLD");
        dst.setCurrency("AMT", Currency::parse("9.99"));
        dst.setInteger("CNT", 9);
        dst.setFloat("PRCT", 0.5);
        dst.setDate("DUE", Date::fromDbf("20200101"));
        dst.setBoolean("PAID", true);
    };
    const core::RecordCopier copier(src, dst);
    for (const bool overOld : {false, true}) {
        for (src.first(); !src.eof(); src.next()) {
            const bool blank = src.recNo() == 1;
            SCOPED_TRACE(std::string(overOld ? "over an old row" : "new row") + (blank ? ", blank" : ", zero"));
            dst.append();
            if (overOld) {
                fillOld();
                dst.post();
                dst.edit();
            }
            copier.copy(src, dst, false);
            dst.post();
            for (const char* f : {"NAME", "AMT", "CNT", "PRCT", "DUE"})
                EXPECT_EQ(dst.isBlank(f), blank) << f;
            EXPECT_FALSE(dst.isBlank("PAID"));
            EXPECT_FALSE(dst.asBoolean("PAID"));
            if (!blank) {
                EXPECT_EQ(dst.asString("NAME"), "Z");
                EXPECT_TRUE(dst.asCurrency("AMT").isZero());
                EXPECT_EQ(dst.asInteger("CNT"), 0);
                EXPECT_EQ(dst.asFloat("PRCT"), 0);
                EXPECT_EQ(dst.asDate("DUE"), Date::fromDbf("20240301"));
            }
        }
    }
}

// A copier made once matches the fields once; every row it copies must come out as the one-row
// copy gives it, whatever that row holds: blanks, a value too wide on one row only, a due date
// taken or not.
TEST_F(RecordCopyTest, ACopierMadeOnceCopiesEachRowAsTheOneRowCopyDoes) {
    const std::string layout = core::FieldList("SERVFILE.DBF");
    auto& src = table("SRC.DBF", layout + "BIG,Numeric,12,2;NOTE,Char,10;");
    auto& one = table("servfile.dbf", layout + "BIG,Numeric,5,2;NOTE,Numeric,6,2;");
    auto& many = table("SERVFILE2.DBF", layout + "BIG,Numeric,5,2;NOTE,Numeric,6,2;");
    struct Row {
        const char* account;
        const char* due;
        const char* intPaid2;  // empty: blank
        const char* big;
        const char* note;
        bool printed;
    } rows[] = {
        {"A1", "20240215", "", "12.50", " 3.25", true},
        {"A2", "20240315", "20240301", "123456.78", "n/a", false},
        {"", "", "", "", "", false},
        {"A4", "20240415", "", "999.99", "12", true},
    };
    for (const Row& r : rows) {
        src.append();
        src.setString("ACCOUNT", r.account);
        if (*r.due)
            src.setDate("DATE_DUE", Date::fromDbf(r.due));
        if (*r.intPaid2)
            src.setDate("INT_PAID_2", Date::fromDbf(r.intPaid2));
        if (*r.big)
            src.setCurrency("BIG", Currency::parse(r.big));
        src.setString("NOTE", r.note);
        if (r.printed)
            src.setBoolean("PRINTED", true);
        src.post();
    }
    // The copier for SERVFILE.DBF rows, used on a table of the same layout under another name:
    // the due-date rule goes with the layouts the copier was made for.
    const core::RecordCopier copier(src, one);
    for (src.first(); !src.eof(); src.next()) {
        core::AppendRecordCopy(src, one);
        copier.append(src, many);
    }
    ASSERT_EQ(one.recordCount(), std::size(rows));
    ASSERT_EQ(many.recordCount(), std::size(rows));
    for (one.first(), many.first(); !one.eof(); one.next(), many.next())
        for (const auto& f : one.fields())
            EXPECT_EQ(many.asString(f.name), one.asString(f.name)) << f.name << " of row " << one.recNo();
    one.first();
    EXPECT_EQ(one.asDate("INT_PAID_2"), Date::fromDbf("20240215"));
    one.next();
    EXPECT_EQ(one.asInteger("BIG"), 0);  // too wide on this row only
}

} // namespace

namespace {

// Fields defined alike copy their bytes where those are what writing their value would store;
// any other bytes (from another program, or of a form this one never writes) must arrive as the
// value read and written again would put them.
TEST_F(RecordCopyTest, BytesOfFieldsDefinedAlikeArriveAsTheirValueWouldBeWritten) {
    const char* fields = "AMT,Numeric,8,2;TINY,Numeric,4,2;CNT,Numeric,5;DUE,Date;PAID,Logical;NAME,Char,6;"
                         "BIG,Numeric,18,2;";
    auto& src = table("SRC.DBF", fields);
    auto& dst = table("DST.DBF", fields);
    auto& want = table("WANT.DBF", fields);
    const struct Case {
        const char* field;
        std::string bytes;
    } cases[] = {
        {"AMT", "   12.50"}, {"AMT", "  -12.50"}, {"AMT", "    0.00"}, {"AMT", "        "},
        {"AMT", "0012.50 "}, {"AMT", "  012.50"}, {"AMT", "   -0.00"}, {"AMT", "    12.5"},
        {"AMT", "   +1.00"}, {"AMT", "     .50"}, {"AMT", "1.2E+003"}, {"AMT", "  12 .50"},
        {"TINY", "0.50"},    {"TINY", " .50"},     {"TINY", "-.50"},    {"TINY", "-0.5"},     {"CNT", "   42"},
        {"CNT", "    0"},    {"CNT", "  -00"},     {"CNT", "042  "},    {"CNT", std::string("  \0 1", 5)},
        {"DUE", "20240301"}, {"DUE", "20240230"},  {"DUE", "00000000"}, {"DUE", "2024 301"},
        {"DUE", "        "}, {"PAID", "T"},        {"PAID", "F"},       {"PAID", "t"},
        {"PAID", "?"},       {"PAID", " "},        {"NAME", "AB CD "},  {"NAME", "      "},
        {"NAME", std::string("AB\0\0\0\0", 6)},    {"NAME", "\x81" "BC   "},
        {"BIG", "  1234567890123.45"}, {"BIG", "   123456789012.34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " \"" + c.bytes + "\"");
        src.append();
        src.setStoredBytes(src.fieldIndex(c.field), c.bytes);
        src.post();
        core::AppendRecordCopy(src, dst);
        dst.last();
        // What writing the value read from the source stores.
        want.append();
        const int f = want.fieldIndex(c.field);
        const xbase::FieldDef& def = want.fields()[static_cast<std::size_t>(f)];
        if (def.type == xbase::FieldType::Logical)
            want.setBoolean(f, src.asBoolean(f));
        else if (src.isBlank(f))
            want.clearField(f);
        else if (def.type == xbase::FieldType::Numeric)
            want.setCurrency(f, src.asCurrency(f));
        else if (def.type == xbase::FieldType::Date)
            want.setDate(f, src.asDate(f));
        else
            want.setString(f, src.asString(f));
        want.post();
        EXPECT_EQ(std::string(dst.storedBytes(f)), std::string(want.storedBytes(f)));
    }
}

TEST_F(RecordCopyTest, StoredBytesMustFitTheFieldAndNeverNameAMemoBlock) {
    auto& t = table("T.DBF", "NAME,Char,4;NOTE,Memo;");
    t.append();
    EXPECT_THROW(t.setStoredBytes(0, "ABC"), xbase::Error);
    EXPECT_THROW(t.setStoredBytes(1, std::string(t.storedBytes(1))), xbase::Error);
    t.setStoredBytes(0, "AB  ");
    t.post();
    EXPECT_EQ(t.asString("NAME"), "AB");
    EXPECT_THROW(t.setStoredBytes(0, "ABCD"), xbase::Error);  // not in edit
}

} // namespace
