/*
 * Checks table indexes by comparing the engine's walks and searches with answers worked out apart
 * from it. Rows get seeded random or fixed values; for the random ones, keys are recomputed from
 * the fields in plain code, sorted with their record numbers, and held against walks in both
 * directions. That comparison is repeated after edits, reopening and packing. Other tests seek and
 * set ranges in small tables whose order is known by hand, remove or damage the index file on
 * disk, or run several cursors, and once a second process, over one table.
 */
#include "xbase/Table.h"

#include "CdxTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <variant>

#include <sys/wait.h>
#include <unistd.h>

using namespace xbase;
using base::Date;
using xbtest::TempDir;

namespace {

// ---------------------------------------------------------------- the tag table under test

struct TagDef {
    const char* name;
    const char* parts;   // parts joined by ";" as the tag table writes them
    bool descending;
};

// The field list holds one NAME,Type,width[,decimals] entry per semicolon, the form createTable
// takes. A field named in a tag's parts must be in that list, because expectedKey uses the
// looked-up index without checking it.
struct TableDef {
    const char* file;
    const char* fields;
    std::vector<TagDef> tags;
};

const std::vector<TableDef>& tagTables() {
    // Built on first use and kept for the whole run, so references to the entries stay valid. The
    // two descending tags here are both on dates.
    static const std::vector<TableDef> defs = {
        {"BANKTRST.DBF", "TRUST_NAME,Char,30;", {{"TRUST_NAME", "UPPER(TRUST_NAME)", false}}},
        {"BORROWER.DBF", "ACCOUNT,Char,10;L_NAME,Char,20;POOL_NUM,Char,8;PROP_STRET,Char,30;BREF_NUM,Char,10;",
         {{"ACCOUNT", "ACCOUNT", false}, {"L_NAME", "UPPER(L_NAME)", false}, {"POOL_NUM", "POOL_NUM;ACCOUNT", false},
          {"PROP_STRET", "PROP_STRET", false}, {"BREF_NUM", "UPPER(BREF_NUM)", false}}},
        {"CHK_FILE.DBF", "INV_NUM,Char,10;ACCOUNT,Char,10;CHK_NUM,Numeric,10,0;",
         {{"INV_NUM", "INV_NUM;ACCOUNT", false}, {"ACCOUNT", "ACCOUNT;INV_NUM;STR(CHK_NUM)", false}}},
        {"CHK_HIST.DBF", "INV_NUM,Char,10;ACCOUNT,Char,10;CHK_NUM,Numeric,10,0;CHK_DATE,Date;",
         {{"INV_NUM", "INV_NUM;ACCOUNT", false}, {"ACCOUNT", "ACCOUNT;INV_NUM;DTOS(CHK_DATE)", false},
          {"CHK_NUM", "CHK_NUM", false}, {"CHK_DATE", "INV_NUM;DTOS(CHK_DATE)", false}, {"CHK_DATE1", "CHK_DATE", false}}},
        {"COMPANY.DBF", "LINK,Char,1;", {{"LINK", "LINK", false}}},
        {"CROSSE.DBF", "ACCOUNT,Char,10;PROPERTYNO,Char,2;", {{"ACCOUNT", "ACCOUNT;PROPERTYNO", false}}},
        {"IFUND.DBF", "ACCOUNT,Char,10;FUND_DATE,Date;", {{"ACCOUNT", "ACCOUNT;DTOS(FUND_DATE)", false}}},
        {"INVESTOR.DBF", "INV_NUM,Char,10;REF_NAME,Char,30;COUNSELOR,Char,20;",
         {{"INV_NUM", "INV_NUM", false}, {"REF_NAME", "UPPER(REF_NAME)", false},
          {"COUNSELOR", "UPPER(COUNSELOR);INV_NUM", false}}},
        {"LOAN.DBF", "ACCOUNT,Char,10;LINK,Char,1;", {{"ACCOUNT", "ACCOUNT", false}, {"LINK", "LINK", false}}},
        {"LOOKUP.DBF", "TYPE,Char,1;VALUE,Char,30;LINK,Char,1;",
         {{"TYPE", "UPPER(TYPE);UPPER(VALUE)", false}, {"VALUE", "UPPER(VALUE)", false}, {"LINK", "LINK", false}}},
        {"NOTES.DBF", "ACCOUNT,Char,10;CODE,Char,2;", {{"ACCOUNT", "ACCOUNT;CODE", false}}},
        {"REFERRAL.DBF", "RE_AGT,Char,30;", {{"RE_AGT", "UPPER(RE_AGT)", false}}},
        {"REPORTS.DBF", "TITLE,Char,40;", {{"TITLE", "UPPER(TITLE)", false}}},
        {"SHARE.DBF", "ACCOUNT,Char,10;INV_NUM,Char,10;",
         {{"ACCOUNT", "ACCOUNT;INV_NUM", false}, {"INV_NUM", "INV_NUM;ACCOUNT", false}}},
        {"SERVFILE.DBF", "ACCOUNT,Char,10;PMT_NUM,Numeric,3,0;PMT_NUM_2,Numeric,3,0;DEP_DATE,Date;DATE_REC,Date;",
         {{"ACCOUNT", "ACCOUNT;STR(PMT_NUM);STR(PMT_NUM_2)", false}, {"ACCOUNT2", "ACCOUNT", false},
          {"DEP_DATE", "DEP_DATE", false}, {"AC_RDATE", "ACCOUNT;DTOS(DATE_REC)", false}}},
        {"TASKS.DBF", "ACCOUNT,Char,10;DATE_DUE,Date;PRIORITY,Numeric,1,0;",
         {{"ACCOUNT", "ACCOUNT", false}, {"DATE_DUE", "DATE_DUE", true}, {"PRIORITY", "PRIORITY", false}}},
        {"TBILL.DBF", "PUB_DATE,Date;", {{"PUB_DATE", "PUB_DATE", true}}},
        {"TRUST1.DBF", "POOL_NUM,Char,8;TRUST_NAME,Char,30;REC_DATE,Date;ACCOUNT,Char,10;INV_NUM,Char,10;VENDOR_NUM,Char,10;",
         {{"POOL_NUM", "POOL_NUM;UPPER(TRUST_NAME);DTOS(REC_DATE)", false},
          {"TRUST_NAME", "UPPER(TRUST_NAME);DTOS(REC_DATE)", false}, {"ACCOUNT", "ACCOUNT", false},
          {"INV_NUM", "INV_NUM", false}, {"VENDOR_NUM", "VENDOR_NUM", false}, {"REC_DATE", "REC_DATE", false},
          {"ACCT_DATE", "ACCOUNT;DTOS(REC_DATE)", false}}},
        {"USERS.DBF", "NAME,Char,8;", {{"NAME", "NAME", false}}},
        {"VENDOR.DBF", "VEND_NUM,Char,10;", {{"VEND_NUM", "UPPER(VEND_NUM)", false}}},
        {"WPDOCS.DBF", "TITLE,Char,40;GROUP,Char,20;", {{"TITLE", "TITLE", false}, {"GROUP", "GROUP;TITLE", false}}},
        {"TRPT_GEN.DBF", "C_FLD1,Char,10;", {{"C_FLD1", "C_FLD1", false}}},
        {"WEBQV.DBF", "HOST,Char,30;", {{"HOST", "HOST", false}}},
        {"WEBQVIPO.DBF", "INV_NUM,Char,10;ACCOUNT,Char,10;", {{"INV_NUM", "INV_NUM;ACCOUNT", false}}},
        {"ACCTLINK.DBF", "GL_ACT,Numeric,3,0;", {{"GL_ACT", "GL_ACT", false}}},
        {"TAUD.DBF", "ENTRY_DAY,Date;", {{"ENTRY_DAY", "ENTRY_DAY", false}}},
        {"INVENTORY.DBF", "UNIT_NUM,Char,10;ACCOUNT,Char,10;", {{"UNIT_NUM", "UNIT_NUM", false}, {"ACCOUNT", "ACCOUNT", false}}},
    };
    return defs;
}

// Pieces between separators, in order. An empty string gives no pieces, and a separator at the
// very end adds no empty last piece.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> r;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) r.push_back(part);
    return r;
}

// Joins the parts into one engine expression: "POOL_NUM;ACCOUNT" becomes "POOL_NUM+ACCOUNT". The
// separator is a semicolon in the table so that split can take the same text apart for
// expectedKey.
std::string expressionOf(const TagDef& t) {
    std::string e = t.parts;
    std::replace(e.begin(), e.end(), ';', '+');
    return e;
}

// A key worked out here, apart from the engine: text for character keys, a number otherwise.
using Key = std::variant<std::string, double>;

// Folds a to z and leaves other bytes as they are, which is enough for the letters RowMaker
// produces. Accented letters are tested separately with fixed rows.
std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Computes a row's key from its field values at the cursor's current record. One bare numeric or
// date field gives a number; everything else gives the parts joined as fixed-width text, so that
// comparing whole strings compares part by part.
Key expectedKey(Table& t, const std::string& parts) {
    auto width = [&](const std::string& f) { return t.fields()[std::size_t(t.fieldIndex(f))].width; };
    auto pad = [](std::string s, int w) {
        s.resize(std::size_t(w), ' ');
        return s;
    };
    std::vector<std::string> ps = split(parts, ';');
    // A lone part without a parenthesis is a plain field name and can be looked up directly. A
    // character field passes both type tests and falls through to the text loop below.
    if (ps.size() == 1 && ps[0].find('(') == std::string::npos) {
        const FieldDef& f = t.fields()[std::size_t(t.fieldIndex(ps[0]))];
        if (f.type == FieldType::Numeric) return t.asFloat(ps[0]);
        if (f.type == FieldType::Date) return double(t.asDate(ps[0]).julian());
    }
    std::string k;
    for (const std::string& p : ps) {
        if (p.rfind("UPPER(", 0) == 0) {
            // Cuts the field name out of the call: 6 characters for "UPPER(" and 1 for the closing
            // parenthesis, so "UPPER(L_NAME)" of 13 characters gives the 6 of "L_NAME".
            std::string f = p.substr(6, p.size() - 7);
            k += upperAscii(pad(t.asString(f), width(f)));
        } else if (p.rfind("STR(", 0) == 0) {
            char buf[32];
            // Right-aligned in ten places, so 7 becomes nine blanks and a 7. For the non-negative
            // values used here, text order is then number order: 9 sorts before 10.
            std::snprintf(buf, sizeof buf, "%10.0f", t.asFloat(p.substr(4, p.size() - 5)));
            k += buf;
        } else if (p.rfind("DTOS(", 0) == 0) {
            k += t.asDate(p.substr(5, p.size() - 6)).toDbf();
        } else {
            // Without the padding a short value would let the next part slide left: "A1" followed
            // by "I7" must be compared as ten characters and ten characters, not as "A1I7".
            k += pad(t.asString(p), width(p));
        }
    }
    return k;
}

// Record numbers of the visible rows in the order a sorted list of their keys gives.
std::vector<std::uint32_t> expectedOrder(Table& t, const TagDef& tag) {
    std::string saved = t.indexTag();
    // An empty tag name selects record order, so the expected list does not depend on the index
    // being tested. The former tag is put back at the end, but the cursor's position is not.
    t.setIndexTag("");
    std::vector<std::pair<Key, std::uint32_t>> rows;
    for (t.first(); !t.eof(); t.next()) rows.emplace_back(expectedKey(t, tag.parts), t.recNo());
    // Pairs sort by key and then by record number, which settles equal keys.
    std::sort(rows.begin(), rows.end());
    // Reversing the whole list also reverses ties. Keys 5, 5, 7 in records 1, 2, 3 give 3, 2, 1
    // for a descending tag, not 3, 1, 2.
    if (tag.descending) std::reverse(rows.begin(), rows.end());
    std::vector<std::uint32_t> r;
    for (auto& row : rows) r.push_back(row.second);
    t.setIndexTag(saved);
    return r;
}

// Record numbers from the first visible row to the end, in the order of whatever tag, range and
// filter are set. It leaves the cursor at the end of the table.
std::vector<std::uint32_t> walkForward(Table& t) {
    std::vector<std::uint32_t> r;
    for (t.first(); !t.eof(); t.next()) r.push_back(t.recNo());
    return r;
}

// Walks from the last row up and then turns the list round, so the result can be compared with the
// same expected vector as walkForward. A mismatch in just one of the two points to a fault in
// moving that way.
std::vector<std::uint32_t> walkBackward(Table& t) {
    std::vector<std::uint32_t> r;
    for (t.last(); !t.bof(); t.prior()) r.push_back(t.recNo());
    std::reverse(r.begin(), r.end());
    return r;
}

// Random field values: lower and upper case letters, blanks inside and out, blank numbers and dates.
class RowMaker {
public:
    // The generator's sequence is fixed by its seed, so a failing run can be repeated with the
    // same rows and the same choices.
    explicit RowMaker(unsigned seed) : rng_(seed) {}
    void fill(Table& t) {
        for (int i = 0; i < int(t.fields().size()); ++i) {
            const FieldDef& f = t.fields()[std::size_t(i)];
            // About one field in eight is left blank. Fields are either set or cleared, so filling
            // an edited row leaves none of its former values behind.
            if (rng_() % 8 == 0) {
                t.clearField(f.name);
                continue;
            }
            switch (f.type) {
            // The bound keeps the value within the field: one or two places get 0 to 8, wider ones
            // 0 to 199, which still fits three digits.
            case FieldType::Numeric: t.setFloat(f.name, double(rng_() % (f.width >= 3 ? 200 : 9))); break;
            // Just 60 different days, so larger tables hold many equal dates and the order of ties
            // is tested too.
            case FieldType::Date: t.setDate(f.name, Date::fromJulian(2459000 + int(rng_() % 60))); break;
            default: {
                static const char letters[] = "aAbB cC";
                std::string s;
                // Between 1 and 5 characters, or fewer if the field is narrower; a one-character
                // field gets exactly one.
                int n = 1 + int(rng_() % std::uint32_t(std::min(f.width, 5)));
                // The 7 is the number of characters in the array without its closing zero, so
                // index 6 is the last one used. A blank may come first, last or alone.
                for (int j = 0; j < n; ++j) s += letters[rng_() % 7];
                t.setString(f.name, s);
            }
            }
        }
    }
    // Record numbers start at 1, so the result runs from 1 to n. n must not be 0, as the remainder
    // would be undefined.
    std::uint32_t pick(std::uint32_t n) { return 1 + rng_() % n; }
    // A number from 0 to 99, used as a percentage when choosing an operation.
    unsigned roll() { return rng_() % 100; }

private:
    std::mt19937 rng_;
};

// Compares both walks of each tag with the expected order. The text in when tells the stages of a
// test apart in a failure message. Afterwards the table is back in record order.
void expectTagOrders(Table& t, const TableDef& def, const std::string& when) {
    for (const TagDef& tag : def.tags) {
        // Must come before the tag is selected: expectedOrder moves the cursor and restores the
        // tag that was active when it was called.
        std::vector<std::uint32_t> want = expectedOrder(t, tag);
        t.setIndexTag(tag.name);
        EXPECT_EQ(walkForward(t), want) << def.file << " " << tag.name << " " << when;
        EXPECT_EQ(walkBackward(t), want) << def.file << " " << tag.name << " " << when;
    }
    t.setIndexTag("");
}

// Replaces the last three characters, so "LOAN.DBF" gives "LOAN.CDX". The name must end in a
// three-letter extension.
std::string cdxOf(const std::string& dbf) { return dbf.substr(0, dbf.size() - 3) + "CDX"; }

// Byte 28 of the DBF header as it stands on disk; its lowest bit says that the table has an index
// file of its own. The cast keeps values above 127 from turning negative.
unsigned char headerFlags(const std::string& dbf) { return static_cast<unsigned char>(xbtest::readFile(dbf)[28]); }

} // namespace

// ---------------------------------------------------------------- every tag of every table

TEST(TableIndex, EveryTagKeepsTheOrderOfItsSortedKeysThroughChanges) {
    TempDir dir;
    // One generator serves all the tables, so adding or changing an entry in tagTables changes the
    // random rows of the entries after it.
    RowMaker make(2024);
    for (const TableDef& def : tagTables()) {
        std::string path = dir.file(def.file);
        createTable(path, def.fields);
        Table t(path);
        t.open(OpenMode::Exclusive);
        for (int i = 0; i < 40; ++i) {
            t.append();
            make.fill(t);
            t.post();
        }
        // Tags built over rows that are there, then kept through appends, key edits, deletes
        // and recalls.
        for (const TagDef& tag : def.tags) t.addTag(tag.name, expressionOf(tag), tag.descending);
        EXPECT_EQ(headerFlags(path) & 1, 1) << def.file;
        expectTagOrders(t, def, "after building");
        for (int op = 0; op < 150; ++op) {
            // Out of 100 rolls, 35 append, 40 edit, 17 delete and 8 recall. Edits lead because
            // they may have to move a key within several tags at once.
            unsigned roll = make.roll();
            if (roll < 35) {
                t.append();
                make.fill(t);
                t.post();
            } else if (roll < 75) {
                // Edits run with one of the tags active, taken in turn, so that the row being
                // posted can move within the very order the cursor is following. That tag also
                // stays active for later appends, deletes and recalls.
                t.setIndexTag(def.tags[std::size_t(op) % def.tags.size()].name);
                t.go(make.pick(t.recordCount()));
                t.edit();
                make.fill(t);
                t.post();
            } else if (roll < 92) {
                t.go(make.pick(t.recordCount()));
                t.deleteRecord();
            } else {
                // Deleted rows have to be visible for the cursor to stand on one and recall it.
                // The switch goes back at once, since the expected orders count visible rows only.
                t.setShowDeleted(true);
                t.go(make.pick(t.recordCount()));
                t.recall();
                t.setShowDeleted(false);
            }
        }
        t.setIndexTag("");
        expectTagOrders(t, def, "after changes");
        t.close();
        // Closing and opening again makes the comparison use what was written to the files rather
        // than what the cursor still held in memory.
        t.open();
        expectTagOrders(t, def, "reopened");
        EXPECT_EQ(t.tagNames().size(), def.tags.size());
        t.close();
        t.open(OpenMode::Exclusive);
        // Packing removes the deleted rows and renumbers those behind them, so the tags must point
        // to the new record numbers. expectedOrder reads these afresh.
        t.pack();
        expectTagOrders(t, def, "after pack");
    }
}

// ---------------------------------------------------------------- the independent reader

TEST(TableIndex, IndependentReaderReadsTheTagsOfATable) {
    if (!cdxtest::haveProgram("index_dump")) GTEST_SKIP() << "index_dump is not installed";
    TempDir dir;
    std::string path = dir.file("CHK_HIST.DBF");
    createTable(path, "INV_NUM,Char,10;ACCOUNT,Char,10;CHK_NUM,Numeric,10,0;CHK_DATE,Date;");
    Table t(path);
    t.open();
    t.addTag("ACCOUNT", "ACCOUNT+INV_NUM+DTOS(CHK_DATE)");
    t.addTag("CHK_NUM", "CHK_NUM");
    t.addTag("CHK_DATE1", "CHK_DATE", true);
    RowMaker make(9);
    for (int i = 0; i < 3000; ++i) {
        t.append();
        make.fill(t);
        t.post();
        // After the post the cursor still stands on the new row, so this marks every tenth row,
        // starting with the first: 300 of the 3000.
        if (i % 10 == 0) t.deleteRecord();   // deleted rows stay in the index
    }
    // The outside reader lists keys without regard to the deleted mark, so the expected rows must
    // include the deleted ones as well.
    t.setShowDeleted(true);
    struct Row {
        std::string account;
        double number;
        double date;
        std::uint32_t recno;
    };
    // One walk in record order collects what the three dumps need; the list is then sorted anew
    // for each. It has to be filled before the table is closed.
    std::vector<Row> rows;
    for (t.first(); !t.eof(); t.next()) {
        // The expected lines carry the key without its trailing blanks. Blanks inside the key,
        // such as the padding between the parts, stay.
        std::string k = std::get<std::string>(expectedKey(t, "ACCOUNT;INV_NUM;DTOS(CHK_DATE)"));
        while (!k.empty() && k.back() == ' ') k.pop_back();
        rows.push_back({k, t.asFloat("CHK_NUM"), double(t.asDate("CHK_DATE").julian()), t.recNo()});
    }
    t.close();
    std::string cdx = cdxOf(path);
    auto dump = [&](const std::string& tag, const char* type) {
        // The path is put in single quotes so that the shell passes it on as one word.
        return cdxtest::run("index_dump --type=" + std::string(type) + " '" + cdx + "' " + tag);
    };
    // Equal keys are expected in order of record number, here and in the two sorts below.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return std::tie(a.account, a.recno) < std::tie(b.account, b.recno); });
    std::string want;
    for (auto& r : rows) want += r.account + " " + std::to_string(r.recno) + "\n";
    EXPECT_EQ(dump("ACCOUNT", "char"), want);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return std::tie(a.number, a.recno) < std::tie(b.number, b.recno); });
    want.clear();
    for (auto& r : rows) {
        char buf[64];
        // Prints whole numbers without decimals, so 10 appears as "10". A blank number was read as
        // 0 and is expected among the zeros.
        std::snprintf(buf, sizeof buf, "%.15g %u\n", r.number, r.recno);
        want += buf;
    }
    EXPECT_EQ(dump("CHK_NUM", "num"), want);
    // The reader walks the stored (ascending) order of the descending tag.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return std::tie(a.date, a.recno) < std::tie(b.date, b.recno); });
    want.clear();
    // A blank date has the day number 0, sorts before the real dates and is expected as "0"; the
    // others are written as eight digits, year first.
    for (auto& r : rows)
        want += (r.date == 0 ? std::string("0") : Date::fromJulian(std::int32_t(r.date)).toDbf()) + " " +
                std::to_string(r.recno) + "\n";
    EXPECT_EQ(dump("CHK_DATE1", "date"), want);
}

// ---------------------------------------------------------------- seeks and ranges

class TableSeek : public ::testing::Test {
protected:
    // Lays down records 1 to 8 in the order of the list, and the tests rely on these numbers. By
    // name they run 4, 6, 7, 2, 8, 1, 3, 5; by amount 2, 4, 8, 6, 7, 1, 3, 5; by date, descending,
    // 8, 4, 5, 1, 2, 6, 7, 3.
    void SetUp() override {
        path_ = dir_.file("PEOPLE.DBF");
        createTable(path_, "L_NAME,Char,8;AMT,Numeric,8,2;DUE,Date;");
        t_.setPath(path_);
        t_.open();
        t_.addTag("L_NAME", "UPPER(L_NAME)");
        t_.addTag("AMT", "AMT");
        t_.addTag("DUE", "DUE", true);
        struct R {
            const char* name;
            double amt;
            int y, m, d;
        } rows[] = {{"Smith", 10, 2024, 1, 31}, {"Jones", -2.5, 2023, 6, 1}, {"smith", 10, 0, 0, 0},
                    {"", 0, 2024, 2, 1},        {"Smythe", 99.99, 2024, 1, 31}, {"Ab Cd", 5, 2022, 1, 1},
                    {"Adams", 7.25, 0, 0, 0},   {"Jones", 3, 2025, 12, 31}};
        for (auto& r : rows) {
            t_.append();
            t_.setString("L_NAME", r.name);
            // A zero is not stored: record 4 keeps a blank amount, which the tests then expect to
            // find as 0. Records 3 and 7 keep a blank date in the same way.
            if (r.amt != 0) t_.setFloat("AMT", r.amt);
            if (r.y) t_.setDate("DUE", Date::fromYmd(r.y, r.m, r.d));
            t_.post();
        }
    }
    std::vector<std::uint32_t> walk() { return walkForward(t_); }
    TempDir dir_;
    std::string path_;
    Table t_;
};

TEST_F(TableSeek, FindKeyAndFindNearestOnTextNumberAndDateTags) {
    // Text matches by its beginning, so "SM" finds SMITH, and an empty text finds the first key. A
    // nearest search stops at the first key at or past the one asked for in the tag's own
    // direction: in the descending date tag, 2024-01-15 leads to 2023-06-01 in record 2.
    struct Case {
        const char* tag;
        std::variant<const char*, double, Date> key;
        bool exact;
        bool found;
        std::uint32_t at;   // 0: eof (nearest) / unmoved (exact)
    } cases[] = {
        {"L_NAME", "SMITH", true, true, 1},  {"L_NAME", "SM", true, true, 1},   {"L_NAME", "SMY", true, true, 5},
        {"L_NAME", "JONES", true, true, 2},  {"L_NAME", "AB C", true, true, 6}, {"L_NAME", "ABC", true, false, 0},
        {"L_NAME", "Smith", true, false, 0}, {"L_NAME", "", true, true, 4},     {"L_NAME", "B", false, true, 2},
        {"L_NAME", "SMZ", false, false, 0},  {"L_NAME", "AC", false, true, 7},
        {"AMT", 10.0, true, true, 1},        {"AMT", 0.0, true, true, 4},       {"AMT", 4.0, true, false, 0},
        {"AMT", 4.0, false, true, 6},        {"AMT", -100.0, false, true, 2},   {"AMT", 1000.0, false, false, 0},
        {"AMT", "7.25", true, true, 7},
        {"DUE", Date::fromYmd(2024, 1, 31), true, true, 5}, {"DUE", Date(), true, true, 7},
        {"DUE", Date::fromYmd(2024, 1, 15), false, true, 2}, {"DUE", Date::fromYmd(1990, 1, 1), false, true, 7},
        {"DUE", "20251231", true, true, 8},
    };
    for (auto& c : cases) {
        t_.setIndexTag(c.tag);
        // A known starting point. No exact case expects record 3, so a hit has to move the cursor
        // and a miss has to leave it there.
        t_.go(3);
        std::string what = std::string(c.tag) + " case " + std::to_string(&c - cases);
        if (c.exact) {
            // The held type picks the overload, so one table of cases covers searches by text,
            // number and date. Text is also used on the number and date tags.
            bool found = std::visit([&](auto k) { return t_.findKey(k); }, c.key);
            EXPECT_EQ(found, c.found) << what;
            EXPECT_EQ(t_.recNo(), c.found ? c.at : 3u) << what;
        } else {
            std::visit([&](auto k) { t_.findNearest(k); }, c.key);
            // A nearest search has no result to check; finding nothing shows as the cursor
            // standing at the end.
            EXPECT_EQ(t_.eof(), !c.found) << what;
            if (c.found) {
                EXPECT_EQ(t_.recNo(), c.at) << what;
            }
        }
    }
    // Deleted rows are passed over by a search.
    t_.setIndexTag("L_NAME");
    // Records 1 and 3 share this key. Once record 1 is deleted, the same search has to go on to
    // record 3.
    ASSERT_TRUE(t_.findKey("SMITH"));
    t_.deleteRecord();
    EXPECT_TRUE(t_.findKey("SMITH"));
    EXPECT_EQ(t_.recNo(), 3u);
}

TEST_F(TableSeek, RangesFiltersBookmarksAndTheEmptyTable) {
    using V = std::vector<std::uint32_t>;
    // Both bounds belong to the range, and the upper one counts as a beginning: "SM" to "SM" holds
    // SMITH twice and SMYTHE. An empty lower bound leaves the start open. The last two cases give
    // the dates in either order and in two notations and expect the same rows.
    struct Case {
        const char* tag;
        const char *low, *high;
        V rows;
    } cases[] = {
        {"L_NAME", "A", "JONES", {6, 7, 2, 8}}, {"L_NAME", "SM", "SM", {1, 3, 5}}, {"L_NAME", "SMITH", "SMITH", {1, 3}},
        {"L_NAME", "", "B", {4, 6, 7}},         {"L_NAME", "T", "Z", {}},          {"AMT", "0", "10", {4, 8, 6, 7, 1, 3}},
        {"AMT", "", "0", {2, 4}},               {"DUE", "20240101", "20241231", {4, 5, 1}},
        {"DUE", "12/31/2024", "01/01/2024", {4, 5, 1}},
    };
    for (auto& c : cases) {
        t_.setIndexTag(c.tag);
        t_.setRange(c.low, c.high);
        EXPECT_EQ(walk(), c.rows) << c.tag << " " << c.low << ".." << c.high;
        // The walk back starts from the upper bound, so it would show a range that stops correctly
        // at one end only.
        EXPECT_EQ(walkBackward(t_), c.rows) << c.tag << " " << c.low << ".." << c.high;
        t_.cancelRange();
    }
    // The range set is what the table tells, until it is cancelled or the tag changes.
    t_.setIndexTag("L_NAME");
    EXPECT_FALSE(t_.range());
    t_.setRange("A", "SMITH");
    EXPECT_EQ(t_.range(), std::make_pair(std::string("A"), std::string("SMITH")));
    // Bounds are meaningful only for the tag they were set on, so a change of tag has to drop
    // them.
    t_.setIndexTag("AMT");
    EXPECT_FALSE(t_.range());
    t_.setIndexTag("L_NAME");
    t_.setRange("A", "SMITH");
    t_.cancelRange();
    EXPECT_FALSE(t_.range());
    // A filter and a range together; a search stays within both.
    t_.setRange("A", "SMITH");
    t_.setFilter("AMT > 4");
    // The range leaves records 6, 7, 2, 8, 1, 3, and the filter then hides 2 and 8 with amounts of
    // -2.5 and 3. JONES therefore fails because of the filter, and SMY because of the range,
    // although its amount of 99.99 passes the filter.
    EXPECT_EQ(walk(), (V{6, 7, 1, 3}));
    EXPECT_FALSE(t_.findKey("JONES"));
    EXPECT_FALSE(t_.findKey("SMY"));
    EXPECT_TRUE(t_.findKey("S"));
    EXPECT_EQ(t_.recNo(), 1u);
    // Record numbers and bookmarks survive tag changes.
    Bookmark b = t_.bookmark();
    // Filter and range are cleared first so that the moves after the bookmark can reach the rows
    // next to it in the date order.
    t_.setFilter("");
    t_.cancelRange();
    t_.setIndexTag("DUE");
    t_.gotoBookmark(b);
    EXPECT_EQ(t_.recNo(), 1u);
    t_.prior();
    EXPECT_EQ(t_.recNo(), 5u);   // equal dates: the higher record number first in a descending walk
    // Two steps down from record 5: first back to record 1, which has the same date, then on to
    // record 2.
    t_.next();
    t_.next();
    EXPECT_EQ(t_.recNo(), 2u);
    t_.setIndexTag("");
    EXPECT_EQ(t_.recNo(), 2u);
    // The empty table.
    t_.close();
    t_.open(OpenMode::Exclusive);
    t_.emptyTable();
    // With no rows left, even an empty search text, which otherwise matches the first key, finds
    // nothing, and a nearest search ends at the end.
    for (const char* tag : {"L_NAME", "AMT", "DUE"}) {
        t_.setIndexTag(tag);
        EXPECT_TRUE(t_.isEmpty());
        EXPECT_FALSE(t_.findKey(""));
        t_.findNearest("");
        EXPECT_TRUE(t_.eof());
    }
    // Emptying the table must keep its tags in working order, so a row added afterwards has to be
    // found by its key.
    t_.append();
    t_.setString("L_NAME", "Zed");
    t_.post();
    t_.setIndexTag("L_NAME");
    EXPECT_TRUE(t_.findKey("ZED"));
}

TEST_F(TableSeek, UpperFollowsTheTableCodePageAndSeeksAreTranslated) {
    // The search texts stay in Windows-1252 for both tables. In code page 437 the same letters
    // have other byte values, so the test passes only if stored text and search text are both
    // translated and the upper-casing knows the table's page.
    for (CodePage cp : {CodePage::Oem437, CodePage::Win1252}) {
        std::string path = dir_.file(cp == CodePage::Oem437 ? "OEM.DBF" : "WIN.DBF");
        createTable(path, "L_NAME,Char,12;", CreateOptions{cp, 64});
        Table t(path);
        t.open();
        t.addTag("L_NAME", "UPPER(L_NAME)");
        for (const char* n : {"M\xfcller", "Mueller", "M\xfcl", "Mz"}) {   // "Müller" in Windows-1252
            t.append();
            t.setString("L_NAME", n);
            t.post();
        }
        // The tag was added in capitals; its name is found without regard to case.
        t.setIndexTag("l_name");
        EXPECT_TRUE(t.findKey("M\xdcLLER"));   // "MÜLLER"
        EXPECT_EQ(t.asString("L_NAME"), "M\xfcller");
        // This is the beginning of records 1 and 3 alike. Record 3 holds just these letters
        // followed by blanks and therefore comes first.
        EXPECT_TRUE(t.findKey("M\xdcL"));
        EXPECT_EQ(t.recNo(), 3u);
        EXPECT_FALSE(t.findKey("M\xfcLLER"));  // the stored key is upper case
    }
}

// ---------------------------------------------------------------- index files missing or damaged

TEST(TableIndexFiles, MissingDamagedAndAbsentIndexFiles) {
    TempDir dir;
    std::string path = dir.file("LOAN.DBF");
    std::string cdx = dir.file("LOAN.CDX");
    createTable(path, "ACCOUNT,Char,10;AMT,Numeric,10,2;");
    {
        // A table created without tags never makes or touches a file of its base name.
        xbtest::writeFile(cdx, "not an index");
        // The header of this table announces no index, so the file next to it must be neither read
        // nor written, whatever it holds. Each kind of write is tried, packing included.
        Table t(path);
        t.open(OpenMode::Exclusive);
        t.append();
        t.setString("ACCOUNT", "A1");
        t.post();
        t.edit();
        t.setString("ACCOUNT", "A2");
        t.post();
        t.deleteRecord();
        t.pack();
        EXPECT_TRUE(t.tagNames().empty());
        EXPECT_THROW(t.setIndexTag("ACCOUNT"), Error);
        t.close();
        EXPECT_EQ(xbtest::readFile(cdx), "not an index");
        std::filesystem::remove(cdx);
    }
    {
        Table t(path);
        t.open();
        for (int i = 1; i <= 3000; ++i) {
            t.append();
            // 7 and 3001 have no common factor, so the remainders 1 to 3000 each occur once:
            // distinct keys, out of record order. Record 1 gets "A7" and record 429 gets "A2".
            t.setString("ACCOUNT", "A" + std::to_string(i * 7 % 3001));
            t.setFloat("AMT", i);
            t.post();
        }
        t.addTag("ACCOUNT", "ACCOUNT");
        t.addTag("AMT", "AMT");
        EXPECT_TRUE(std::filesystem::exists(cdx));
    }
    // The intact index bytes, from which both damaged versions below are made.
    std::string good = xbtest::readFile(cdx);
    // A copied table without its index file: opens, refuses tags naming the file, and drops
    // the header flag when first written.
    std::filesystem::remove(cdx);
    {
        Table t(path);
        t.open();
        EXPECT_EQ(t.recordCount(), 3000u);
        EXPECT_TRUE(t.tagNames().empty());
        // Written out with try and catch because the file named in the error is checked too, not
        // just that one is thrown.
        try {
            t.setIndexTag("ACCOUNT");
            ADD_FAILURE() << "a tag of a missing index file";
        } catch (const Error& e) {
            EXPECT_EQ(e.file(), "LOAN.CDX");
        }
        // Opening and reading leave the header alone. The bit goes with the first post below, and
        // no new index file is made in place of the lost one.
        EXPECT_EQ(headerFlags(path) & 1, 1);
        t.go(1);
        t.edit();
        t.setFloat("AMT", 5);
        t.post();
        EXPECT_EQ(headerFlags(path) & 1, 0);
        EXPECT_FALSE(std::filesystem::exists(cdx));
    }
    // A cut index file is an error naming it when the table opens.
    xbtest::writeFile(path.substr(0, path.size() - 3) + "CDX", good.substr(0, good.size() / 2));
    {
        // The post above cleared the header bit, and a table without it does not open its index.
        // Setting the byte again makes the table look for the file that has been cut.
        std::string bytes = xbtest::readFile(path);
        bytes[28] = 1;
        xbtest::writeFile(path, bytes);
    }
    // The error is expected from opening itself, before any tag is asked for.
    try {
        Table t(path);
        t.open();
        ADD_FAILURE() << "a cut index file opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "LOAN.CDX");
    }
    // Damaged leaves (the tree above them sound, and each tag's first leaf, which opening
    // reads): reindex recovers.
    std::string bad = good;
    // Goes through the file in pages of 512 bytes. A page starting with 2 and 0 is a leaf, and
    // four FF bytes at offset 4 mean that it has no left neighbour, which makes it a tag's first
    // leaf and spares it. The entries begin at offset 24.
    for (std::size_t page = 1024; page + 512 <= bad.size(); page += 512)
        if (bad[page] == 2 && bad[page + 1] == 0 && bad.compare(page + 4, 4, "\xFF\xFF\xFF\xFF") != 0)
            std::memset(&bad[page + 24], 0xEE, 100);   // leaf entries
    xbtest::writeFile(cdx, bad);
    Table t(path);
    t.open(OpenMode::Exclusive);
    // Opening has succeeded because it does not reach the damaged pages. The walk does, and must
    // stop with an error rather than give a wrong order.
    EXPECT_THROW(
        {
            t.setIndexTag("ACCOUNT");
            walkForward(t);
        },
        Error);
    // Rebuilds the tags from the rows, which were never damaged, so the full count and the right
    // order must come back.
    t.reindex();
    t.setIndexTag("ACCOUNT");
    std::vector<std::uint32_t> order = walkForward(t);
    ASSERT_EQ(order.size(), 3000u);
    std::vector<std::pair<std::string, std::uint32_t>> keys;
    // Reads the texts in index order and checks them as pairs with the record number, so equal
    // keys would have to be in record order as well.
    for (t.first(); !t.eof(); t.next()) keys.emplace_back(t.asString("ACCOUNT"), t.recNo());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    t.setIndexTag("AMT");
    EXPECT_EQ(walkForward(t).size(), 3000u);
    // Deleting the last tag leaves the table without an index file again.
    t.deleteTag("ACCOUNT");
    // Once this second tag is gone none is left, and both the file and the header bit have to go
    // with it.
    t.deleteTag("AMT");
    EXPECT_FALSE(std::filesystem::exists(cdx));
    EXPECT_EQ(headerFlags(path) & 1, 0);
}

TEST(TableIndexFiles, TwoCursorsKeepOneIndex) {
    TempDir dir;
    std::string path = dir.file("SHARE.DBF");
    createTable(path, "ACCOUNT,Char,10;INV_NUM,Char,10;");
    Table a(path), b(path);
    a.open();
    a.addTag("ACCOUNT", "ACCOUNT+INV_NUM");
    // Opened after the tag was added, so that this cursor knows the tag from the start. The rows
    // come later, through the other cursor.
    b.open();
    b.setIndexTag("ACCOUNT");
    for (int i = 0; i < 500; ++i) {
        a.append();
        a.setString("ACCOUNT", "A" + std::to_string(i % 37));
        a.setString("INV_NUM", "I" + std::to_string(i));
        a.post();
    }
    // Row 49 has the account A12, as 49 leaves 12 when divided by 37. The text is the full key:
    // each part filled up with blanks to ten characters.
    EXPECT_TRUE(b.findKey("A12       I49       "));
    b.edit();
    b.setString("ACCOUNT", "ZZ");
    b.post();
    // The edit went through b, so a must no longer find the old key and must find the new one.
    a.setIndexTag("ACCOUNT");
    EXPECT_FALSE(a.findKey("A12       I49       "));
    EXPECT_TRUE(a.findKey("ZZ"));
    // A tag added through one cursor is kept by the other's writes too.
    a.addTag("INV_NUM", "INV_NUM");
    // b has not been opened again since the tag was added. If it wrote only the tags it knew at
    // opening, the new row would be absent from INV_NUM and the count would be 500.
    b.append();
    b.setString("INV_NUM", "NEW");
    b.post();
    a.setIndexTag("INV_NUM");
    EXPECT_TRUE(a.findKey("NEW"));
    EXPECT_EQ(walkForward(a).size(), 501u);
}

TEST(TableIndexFiles, ForClauseAndReplacedTags) {
    TempDir dir;
    std::string path = dir.file("TASKS.DBF");
    createTable(path, "ACCOUNT,Char,10;PRIORITY,Numeric,1,0;");
    Table t(path);
    t.open();
    for (int i = 1; i <= 30; ++i) {
        t.append();
        t.setString("ACCOUNT", "A" + std::to_string(i));
        // Gives priorities 1 to 5 in turn; the multiples of 5 get 1, so records 5, 10, 15, 20, 25
        // and 30 are the ones that satisfy the FOR clause.
        t.setFloat("PRIORITY", i % 5 + 1);
        t.post();
    }
    t.addTag("URGENT", "ACCOUNT", false, "PRIORITY = 1");
    t.setIndexTag("URGENT");
    std::vector<std::uint32_t> want = {10, 15, 20, 25, 30, 5};   // "A10" < "A15" < ... < "A5"
    EXPECT_EQ(walkForward(t), want);
    // A row whose FOR clause turns true joins the tag; one turning false leaves it.
    t.setIndexTag("");
    // Record order is set first because record 7, with priority 3, is not yet part of the URGENT
    // order. Record 10 then goes the other way, from 1 to 3.
    t.go(7);
    t.edit();
    t.setFloat("PRIORITY", 1);
    t.post();
    t.go(10);
    t.edit();
    t.setFloat("PRIORITY", 3);
    t.post();
    t.setIndexTag("urgent");
    EXPECT_EQ(walkForward(t), (std::vector<std::uint32_t>{15, 20, 25, 30, 5, 7}));
    EXPECT_FALSE(t.findKey("A10"));
    // Adding a tag of a name that is there replaces it.
    t.addTag("URGENT", "PRIORITY", true);
    // The new definition has another expression, the other direction and no FOR clause, so all 30
    // rows must be there, and the name must be listed just once.
    t.setIndexTag("URGENT");
    EXPECT_EQ(walkForward(t).size(), 30u);
    EXPECT_EQ(t.tagNames(), (std::vector<std::string>{"URGENT"}));
    t.findNearest(3.0);
    EXPECT_EQ(t.asFloat("PRIORITY"), 3);
}

// The keys of a row are computed once for its post and its cursor: a key kept for one row and
// its bytes must never stand for another row with the same bytes (RECNO() tells them apart), nor
// for the row once a byte the key reads changed, back and forth.
TEST(TableIndexFiles, KeysFollowTheRowsBytesAndNumber) {
    TempDir dir;
    std::string path = dir.file("PAY.DBF");
    createTable(path, "ACCOUNT,Char,6;PMT_NUM,Numeric,3,0;NOTE,Char,4;");
    Table t(path);
    t.open();
    t.addTag("ACCOUNT", "ACCOUNT+STR(PMT_NUM)");
    // The three rows get identical bytes, so only the record number makes their keys differ. A key
    // reused because the bytes match would put two rows under one number.
    t.addTag("BYREC", "ACCOUNT+STR(RECNO(),4)");
    for (int i = 0; i < 3; ++i) {
        t.append();
        t.setString("ACCOUNT", "A1");
        t.setInteger("PMT_NUM", 7);
        t.post();
    }
    const auto seek = [&](const char* tag, const std::string& key) {
        t.setIndexTag(tag);
        // Record numbers start at 1, so 0 can stand for a miss.
        return t.findKey(key) ? t.recNo() : 0u;
    };
    // Builds the key as the engine does: the account filled up to six characters, then the number
    // right-aligned in ten. It holds for one-digit numbers only.
    const auto payment = [](int pmt) { return "A1    " + std::string(9, ' ') + std::to_string(pmt); };
    for (std::uint32_t r = 1; r <= 3; ++r)
        EXPECT_EQ(seek("BYREC", "A1    " + std::string(3, ' ') + std::to_string(r)), r);
    // A key field changed and changed back, and a change to a field no key reads in between.
    t.setIndexTag("ACCOUNT");
    t.go(2);
    // Record 2 starts at 7 and goes to 8, back to 7 and on to 9. The post of NOTE in between
    // changes the row without changing a key, so a key kept from before must still be the right
    // one.
    for (int pmt : {8, 7, 9}) {
        t.edit();
        t.setInteger("PMT_NUM", pmt);
        t.post();
        t.edit();
        t.setString("NOTE", "n" + std::to_string(pmt));
        t.post();
    }
    EXPECT_EQ(seek("ACCOUNT", payment(9)), 2u);
    // Records 1 and 3 still have 7, and record 2 must have left their group: the next row after 1
    // is 3. The 8 it held for a while must not be found either.
    EXPECT_EQ(seek("ACCOUNT", payment(7)), 1u);
    t.next();
    EXPECT_EQ(t.recNo(), 3u);
    EXPECT_FALSE(t.findKey(payment(8)));
    EXPECT_NO_THROW(t.verifyIndex());
    t.close();
    t.open();
    // Checked again after reopening, so that the files themselves are known to agree with the
    // rows.
    EXPECT_NO_THROW(t.verifyIndex());
    EXPECT_EQ(seek("BYREC", "A1       2"), 2u);
}

TEST_F(TableSeek, ObserversHearWhenTheVisibleRowsChange) {
    // A grid over the cursor reloads on DataChanged(-1); a range, filter or tag change must send it.
    int wholeChanges = 0;
    // Other events, and changes that name a single field, are not counted.
    int id = t_.addListener([&](Table&, TableEvent e, int field) {
        if (e == TableEvent::DataChanged && field == -1) ++wholeChanges;
    });
    t_.setIndexTag("L_NAME");
    t_.setRange("A", "B");
    t_.cancelRange();
    t_.setFilter("AMT > 4");
    t_.setFilter("");
    // Exactly one such event for each of the five calls: none left out and none sent twice.
    EXPECT_EQ(wholeChanges, 5);
    // The listener refers to a local counter, while the table belongs to the fixture and outlives
    // this function, so it has to be taken off before the counter is gone.
    t_.removeListener(id);
}

// ---------------------------------------------------------------- remembered filter results

// A cursor that remembers which rows its filter hides answers every walk and search as one that
// does not, and takes in this program's writes at once and another program's on refresh.
TEST(TableFilterMemo, AnswersAsTheFilterDoesAndTakesInChanges) {
    TempDir dir;
    const std::string path = dir.file("CLOSED.DBF");
    createTable(path, "NAME,Char,10;OFF,Logical;");
    constexpr int rows = 3000;
    {
        Table t(path);
        t.open(OpenMode::Exclusive);
        t.addTag("NAME", "NAME");
        // Names out of record order; only N0900, N1800 and N2700 are open.
        for (int i = 0; i < rows; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "N%04d", (i * 7) % rows);
            t.append();
            t.setString("NAME", name);
            // As 7 and 3000 have no common factor, each number from 0 to 2999 occurs once. OFF is
            // false just for multiples of 900, and the second test keeps 0 itself from counting as
            // one.
            t.setBoolean("OFF", (i * 7) % rows % 900 != 0 || (i * 7) % rows == 0);
            t.post();
        }
    }
    // Three cursors over one file: one with the memo, one without it as the measure, and one
    // without a filter, so that the writer can reach rows the others hide.
    Table memo(path), plain(path), writer(path);
    for (Table* t : {&memo, &plain, &writer}) {
        t->open();
        t->setIndexTag("NAME");
    }
    memo.setFilterMemo(true);
    // Where a cursor stands: "" for no row, the name, and its end flags.
    auto at = [](Table& t) {
        // An empty view is asked about first, since there is then no row whose name could be read.
        // The end flags are part of the text, so stopping at the right row with a wrong flag
        // counts as a difference.
        return (t.isEmpty() ? std::string("<empty>") : t.asString("NAME")) + (t.eof() ? " eof" : "") +
               (t.bof() ? " bof" : "");
    };
    using Step = std::function<void(Table&)>;
    auto nearest = [](const char* k) { return Step([k](Table& t) { t.findNearest(k); }); };
    auto exact = [](const char* k) { return Step([k](Table& t) { t.findKey(k); }); };
    const Step first = [](Table& t) { t.first(); }, last = [](Table& t) { t.last(); },
               next = [](Table& t) { t.next(); }, prior = [](Table& t) { t.prior(); };
    // Each step starts where the one before ended, so the order matters. With three rows open, the
    // third next runs off the end and prior has to come back from there. The searches cover a key
    // in a gap, an open row, a hidden row and a key past the last.
    const std::vector<Step> walk = {first, next, next, next, prior, last, prior, nearest("N0"), nearest("N1801"),
                                    nearest("N2700"), nearest("N2701"), nearest("Z"), exact("N1800"),
                                    exact("N1799"), exact("N27"), first};
    auto same = [&](const char* what) {
        for (std::size_t i = 0; i < walk.size(); ++i) {
            walk[i](memo);
            walk[i](plain);
            // A fatal failure here leaves only this function; the test goes on to its later
            // stages.
            ASSERT_EQ(at(memo), at(plain)) << what << ", step " << i;
        }
    };
    for (Table* t : {&memo, &plain})
        t->setFilter("OFF = .F.");
    EXPECT_EQ(at(memo), "N0900 bof");
    same("three open rows");

    // This program opens N0100: seen at once.
    ASSERT_TRUE(writer.findKey("N0100"));
    writer.edit();
    writer.setBoolean("OFF", false);
    writer.post();
    // No refresh is made in between. A memo that still took N0100 for hidden would land on N0900.
    memo.findNearest("N0");
    EXPECT_EQ(at(memo), "N0100");
    same("a row opened by this program");

    // Another program opens N0200: seen once the cursor is refreshed.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child is a separate process with its own memory, so its write reaches the cursors above
    // only through the files. It opens a table of its own and does not use the copies of the
    // parent's cursors.
    if (pid == 0) {
        try {
            Table other(path);
            other.open();
            other.setIndexTag("NAME");
            // The exit code tells the outcomes apart: 2 for a row not found, 1 for an exception, 0
            // for success. Leaving with _exit skips the destructors and the test runner's closing
            // work, which belong to the parent.
            if (!other.findKey("N0200"))
                _exit(2);
            other.edit();
            other.setBoolean("OFF", false);
            other.post();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    // Waits until the child has ended, so that its post is complete before the cursors are
    // refreshed.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    memo.refresh();
    plain.refresh();
    // Starts just past N0100, which is open by now, so the next open row is the one the other
    // process changed.
    memo.findNearest("N0101");
    EXPECT_EQ(at(memo), "N0200");
    same("a row opened by another program");

    // A filter that hides every row, and the deleted-rows switch.
    for (Table* t : {&memo, &plain})
        t->setFilter("NAME = 'NONE'");
    // The filter has been replaced, so results remembered for the former one must no longer be
    // used: three open rows would otherwise still appear.
    same("every row hidden");
    EXPECT_EQ(at(memo), "<empty> eof bof");
    for (Table* t : {&memo, &plain}) {
        t->setFilter("OFF = .F.");
        t->first();
    }
    ASSERT_TRUE(writer.findKey("N0100"));
    // N0100 still passes the filter but is now deleted, so it has to disappear from both views.
    // Once deleted rows are shown below, it has to come back.
    writer.deleteRecord();
    same("a row deleted");
    for (Table* t : {&memo, &plain})
        t->setShowDeleted(true);
    same("deleted rows shown");
    // Turned off with the filter still set: the cursor must go on with the same answers by testing
    // the rows themselves.
    memo.setFilterMemo(false);
    same("memo off");
}
