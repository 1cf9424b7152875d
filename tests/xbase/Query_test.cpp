/*
 * Runs SQL statements on small tables and compares the outcome with a plain loop over the same
 * tables, or with values worked out by hand. SetUp writes BORROWER and COMMERC and points conn_ at
 * their folder; tests add further tables there. A Query gets its text from setSql() and its values
 * from setParam(), and then open() fetches rows while execute() runs a statement that writes. The
 * text stays in place between runs, so several tests bind a new value and open again. Table is
 * used directly to read back what a statement wrote, to build index tags, and to hold locks
 * against a query.
 */
#include "base/Text1252.h"
#include "xbase/Connection.h"
#include "xbase/Error.h"
#include "xbase/Lock.h"
#include "xbase/Query.h"
#include "xbase/SqlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace xbase;
using qvtest::FixtureRow;

namespace {

const char* const borrowerFields =
    "ACCOUNT,Char,10;F_NAME,Char,30;L_NAME,Char,120;SF_NAME,Char,30;SL_NAME,Char,30;PRES_STRET,Char,50;"
    "PRES_CITY,Char,35;PRES_ZIP,Char,10;PROP_STRET,Char,50;PROP_CITY,Char,30;PROP_ZIP,Char,10;WORK_NO,Char,25;"
    "HOME_NO,Char,25;CELL_NO,Char,25;EMAIL,Char,35;COBORR2,Char,50;COBORR3,Char,50;COBORR4,Char,50;"
    "COBORR5,Char,50;INACTIVE,Logical;";

// Builds the layout in a loop because the 40 custom fields differ by number alone. The number has
// two digits, so the names run from CUSTOM01 to CUSTOM40, and the searches below must pad it in
// the same way.
std::string commercFields() {
    std::string f = "ACCOUNT,Char,10;BCORP_NAME,Char,70;";
    for (int i = 1; i <= 40; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "CUSTOM%02d,Char,70;", i);
        f += buf;
    }
    return f;
}

// The grid columns of the borrower text search, in order.
std::vector<std::string> searchColumns() {
    return {"ACCOUNT", "F_NAME", "L_NAME", "SF_NAME", "SL_NAME", "PRES_STRET", "PRES_CITY", "PRES_ZIP",
            "PROP_STRET", "PROP_CITY", "PROP_ZIP", "WORK_NO", "HOME_NO", "CELL_NO", "EMAIL", "COBORR2",
            "COBORR3", "COBORR4", "COBORR5", "CUSTOM01", "CUSTOM02", "CUSTOM03", "CUSTOM04", "CUSTOM05"};
}

// Puts the owning table before a column, as in COMMERC.CUSTOM03 or BORROWER.L_NAME. ACCOUNT is a
// field of both tables, so the bare name would not say which one is meant.
std::string qualified(const std::string& f) {
    return (f.size() > 6 && f.compare(0, 6, "CUSTOM") == 0 ? "COMMERC." : "BORROWER.") + f;
}

// The borrower text search as its window builds it: the grid columns, then every comparison
// with the one bound pattern.
std::string textSearchStatement(int maxItems) {
    std::string list, where;
    for (const auto& c : searchColumns()) {
        list += (list.empty() ? "" : ", ") + qualified(c);
        where += (where.empty() ? "" : " OR ") + ("UPPER(" + qualified(c) + ") LIKE :pattern");
    }
    // The grid shows CUSTOM01 to CUSTOM05, but the search covers all 40. These 35 comparisons join
    // the 24 from the loop above, and all 59 use the same parameter.
    for (int i = 6; i <= 40; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "CUSTOM%02d", i);
        where += " OR UPPER(COMMERC." + std::string(buf) + ") LIKE :pattern";
    }
    // The outer join keeps borrowers that have no COMMERC row; an inner join would drop them even
    // when their own fields match.
    return "SELECT TOP " + std::to_string(maxItems) + " " + list +
           " FROM BORROWER LEFT OUTER JOIN COMMERC ON BORROWER.ACCOUNT = COMMERC.ACCOUNT WHERE (" + where + ")";
}

// Literals here are UTF-8 while the tables hold Windows-1252 text. The accented name in SetUp
// takes 8 bytes in the first and 6 in the second, so unconverted text would not compare equal.
std::string w(const char* utf8) { return base::cp1252::fromUtf8(utf8); }

// Leaves the query at its end. The set drops order and repeats, so a test that cares about either
// collects into a vector instead.
std::set<std::string> accounts(Query& q) {
    std::set<std::string> out;
    for (q.first(); !q.eof(); q.next())
        out.insert(q.asString("ACCOUNT"));
    return out;
}

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The rows are laid out for the SMITH search: one match in L_NAME, one in COBORR3, two in
        // custom fields of COMMERC, and SMYTHE as a near miss. INACTIVE is set in two rows and
        // left out of the other six.
        std::vector<FixtureRow> borrowers = {
            {{"ACCOUNT", "1001"}, {"F_NAME", "ANNA"}, {"L_NAME", "SMITH"}, {"INACTIVE", false}},
            {{"ACCOUNT", "1002"}, {"F_NAME", "PAUL"}, {"L_NAME", "REED"}, {"COBORR3", "JOHN SMITH"}},
            {{"ACCOUNT", "1003"}, {"F_NAME", "ERIC"}, {"L_NAME", "STONE"}},
            {{"ACCOUNT", "1004"}, {"F_NAME", "MARY"}, {"L_NAME", "HART"}, {"EMAIL", "mary@example.com"}},
            {{"ACCOUNT", "1005"}, {"F_NAME", "JACK"}, {"L_NAME", "JONES"}},
            {{"ACCOUNT", "1006"}, {"F_NAME", "SEAN"}, {"L_NAME", "O'BRIEN"}},
            {{"ACCOUNT", "1007"}, {"F_NAME", "OLD"}, {"L_NAME", "SMYTHE"}, {"INACTIVE", true}},
            {{"ACCOUNT", "1008"}, {"F_NAME", w("éloïse")}, {"L_NAME", "FAURE"}},
        };
        qvtest::makeTable(dir_, "BORROWER.DBF", borrowerFields, borrowers);
        qvtest::makeTable(dir_, "COMMERC.DBF", commercFields(),
                          {{{"ACCOUNT", "1003"}, {"CUSTOM22", "smithfield"}},
                           {{"ACCOUNT", "1004"}, {"CUSTOM03", "Blacksmith Ltd"}},
                           {{"ACCOUNT", "1005"}, {"CUSTOM40", "NOTHING HERE"}}});
        conn_.setPath(dir_.path());
    }

    // The text search done by hand: every borrower whose row, or commercial row, holds the text
    // in one of the searched columns, compared upper-cased.
    std::set<std::string> searchByHand(const std::string& text) {
        // `text` must already be in upper case, since only the field values are converted before
        // the comparison.
        std::set<std::string> out;
        Table b(dir_.file("BORROWER.DBF")), c(dir_.file("COMMERC.DBF"));
        b.open();
        c.open();
        for (b.first(); !b.eof(); b.next()) {
            bool hit = false;
            // CUSTOM columns are skipped because they are not in BORROWER; the loop over COMMERC
            // below covers them, all 40 instead of the five in the grid.
            for (const auto& f : searchColumns())
                if (f.compare(0, 6, "CUSTOM") != 0 && base::cp1252::upper(b.asString(f)).find(text) != std::string::npos)
                    hit = true;
            // Starts from the top for each borrower. A borrower without a matching row simply gets
            // no hit here, which is how the outer join treats it too.
            for (c.first(); !c.eof(); c.next()) {
                if (c.asString("ACCOUNT") != b.asString("ACCOUNT"))
                    continue;
                for (int i = 1; i <= 40; ++i) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "CUSTOM%02d", i);
                    if (base::cp1252::upper(c.asString(buf)).find(text) != std::string::npos)
                        hit = true;
                }
            }
            if (hit)
                out.insert(b.asString("ACCOUNT"));
        }
        return out;
    }

    qvtest::ShareFolder dir_;
    Connection conn_;
};

} // namespace

TEST_F(QueryTest, TextSearchFindsWhatAHandWrittenLoopFinds) {
    Query q(conn_);
    q.setSql(textSearchStatement(500));
    for (std::string text : {std::string("SMITH"), std::string("O'BRIEN"), w("ÉLOÏSE"), std::string("EXAMPLE.COM"),
                             std::string("NOBODY"), std::string("%"), std::string("_")}) {
        SCOPED_TRACE(text);
        q.setParam("pattern", "%" + text + "%");
        q.open();
        // The quote is matched as a character; % and _ in typed text are SQL wildcards, as the
        // engine's LIKE has them, so they are compared by SQL's rule below.
        std::set<std::string> expected = text == "%" || text == "_" ? std::set<std::string>{"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008"}
                                                                   : searchByHand(text);
        EXPECT_EQ(accounts(q), expected);
        EXPECT_EQ(q.fieldCount(), 24);
    }
    q.setParam("pattern", "%SMITH%");
    q.open();
    // Account 1003 matches through CUSTOM22, which is searched but not selected, and through
    // lower-case text that UPPER converts.
    EXPECT_EQ(accounts(q), (std::set<std::string>{"1001", "1002", "1003", "1004"}));
    // Typed text never becomes part of the statement.
    q.setParam("pattern", "%') OR 1=1 OR ('%");
    q.open();
    EXPECT_TRUE(q.isEmpty());
}

TEST_F(QueryTest, TopLimitsTheRows) {
    std::vector<FixtureRow> many;
    // Names run from SMITH 0 to SMITH 299, so %SMITH% fits all 300 rows.
    for (int i = 0; i < 300; ++i)
        many.push_back({{"ACCOUNT", "S" + std::to_string(1000 + i)}, {"L_NAME", "SMITH " + std::to_string(i)}});
    qvtest::makeTable(dir_, "BIG.DBF", borrowerFields, many);
    Query q(conn_);
    q.setSql("SELECT TOP 50 ACCOUNT FROM BIG WHERE UPPER(L_NAME) LIKE ?");
    q.setParam(1, "%SMITH%");
    q.open();
    EXPECT_EQ(q.recordCount(), 50);
    q.setSql("SELECT TOP 500 ACCOUNT FROM BIG WHERE UPPER(L_NAME) LIKE ?");
    q.setParam(1, "%SMITH%");
    q.open();
    // A limit above the number of matches has no effect: 500 allowed, 300 found.
    EXPECT_EQ(q.recordCount(), 300);
    // The count as a parameter keeps the parameters' order.
    q.setSql("SELECT TOP ? ACCOUNT FROM BIG WHERE UPPER(L_NAME) LIKE ?");
    // Parameters are numbered by their place in the text, so the count after TOP is the first and
    // the pattern the second.
    q.setParam(1, 7);
    q.setParam(2, "%SMITH 1%");
    q.open();
    // The pattern fits 111 rows (1, 10 to 19 and 100 to 199), so it is the limit that gives 7.
    EXPECT_EQ(q.recordCount(), 7);
}

TEST_F(QueryTest, InventoryStatementsGiveTheUnitsInUnitOrder) {
    const char* inventoryFields =
        "ACCOUNT,Char,10;DATE_SOLD,Date,8;INV_NUM,Char,8;UNIT_NUM,Char,30;UNIT_NAME,Char,30;UNIT_DESC,Char,200;"
        "UNIT_SIZE,Char,20;UNIT_SIZED,Char,20;UNIT_ADD2,Char,50;UNIT_STRET,Char,50;UNIT_CITY,Char,35;UNIT_ST,Char,2;"
        "UNIT_ZIP,Char,10;UNIT_COUNT,Char,20;BUYER,Char,120;LIST_PRICE,Numeric,15,4;SALE_PRICE,Numeric,15,4;REP,Char,30;";
    std::vector<FixtureRow> units;
    // Added out of order, so that rows returned in file order cannot pass for sorted ones.
    for (int i : {7, 12, 3, 15, 1, 9, 11, 2, 14, 5, 8, 13, 4, 6, 10})
        units.push_back({{"UNIT_NUM", "PARCEL " + std::to_string(i)}, {"LIST_PRICE", 1000.0 * i + 0.25}});
    // These two rows hold the digits 12 outside UNIT_NUM, one in BUYER and one in ACCOUNT, for the
    // search across columns further down.
    units.push_back({{"UNIT_NUM", "LOT A"}, {"BUYER", "Unit 12 Holdings"}});
    units.push_back({{"UNIT_NUM", "LOT B"}, {"ACCOUNT", "AC120"}, {"DATE_SOLD", base::Date::fromYmd(2024, 3, 9)}});
    qvtest::makeTable(dir_, "INVENTORY.DBF", inventoryFields, units);

    std::vector<std::string> byHand;
    {
        Table t(dir_.file("INVENTORY.DBF"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            byHand.push_back(t.asString("UNIT_NUM"));
        // Text order, not numeric: LOT A, LOT B, PARCEL 1, PARCEL 10 to 15, then PARCEL 2 as the
        // tenth and last one within the limit. Sorting before limiting matters too, as taking the
        // first ten records would give another set.
        std::sort(byHand.begin(), byHand.end());
    }

    Query q(conn_);
    q.setSql("SELECT TOP 10 * FROM INVENTORY ORDER BY UNIT_NUM");
    q.open();
    ASSERT_EQ(q.recordCount(), 10);
    std::vector<std::string> got;
    for (q.first(); !q.eof(); q.next())
        got.push_back(q.asString("UNIT_NUM"));
    EXPECT_EQ(got, std::vector<std::string>(byHand.begin(), byHand.begin() + 10));
    // Every field comes with its own type.
    ASSERT_EQ(q.fieldCount(), 18);
    // fieldIndex() returns an int, with -1 for an unknown name, hence the cast before it serves as
    // an index.
    const ResultColumn& price = q.columns()[static_cast<std::size_t>(q.fieldIndex("LIST_PRICE"))];
    EXPECT_EQ(price.type, FieldType::Numeric);
    EXPECT_EQ(price.width, 15);
    EXPECT_EQ(price.decimals, 4);
    EXPECT_EQ(q.columns()[1].type, FieldType::Date);

    // The search: one comparison per grid column, the pattern bound once, in unit order.
    const char* grid[] = {"UNIT_NUM", "UNIT_NAME", "BUYER", "ACCOUNT", "UNIT_SIZE", "UNIT_SIZED", "UNIT_ADD2",
                          "UNIT_STRET", "UNIT_ST", "UNIT_ZIP", "UNIT_COUNT", "REP", "INV_NUM", "UNIT_DESC"};
    std::string list, where;
    // Both lists come from one array, so the columns shown are the columns searched. LIST_PRICE is
    // not among them, so the 12 in 12000.25 plays no part.
    for (const char* f : grid) {
        list += std::string(list.empty() ? "" : ", ") + f;
        where += std::string(where.empty() ? "" : " OR ") + "UPPER(" + f + ") LIKE :p";
    }
    q.setSql("SELECT " + list + " FROM INVENTORY WHERE (" + where + ") ORDER BY UNIT_NUM");
    // The name is given with its colon here and without it in other tests; both forms reach the
    // parameter.
    q.setParam(":p", "%12%");
    q.open();
    got.clear();
    for (q.first(); !q.eof(); q.next())
        got.push_back(q.asString("UNIT_NUM"));
    // One match through BUYER, one through ACCOUNT and one through the unit number itself.
    EXPECT_EQ(got, (std::vector<std::string>{"LOT A", "LOT B", "PARCEL 12"}));
    q.setParam(":p", "%%");
    q.open();
    // The pattern %% fits all text, so the 15 parcels and two lots come back.
    EXPECT_EQ(q.recordCount(), 17);

    // Values come back typed.
    q.setSql("SELECT UNIT_NUM, LIST_PRICE, DATE_SOLD FROM INVENTORY WHERE UNIT_NUM = 'LOT B' OR UNIT_NUM = 'PARCEL 3' ORDER BY UNIT_NUM");
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    // No first() is needed: after open() the query stands on its first row, here LOT B.
    EXPECT_EQ(q.asDate("DATE_SOLD"), base::Date::fromYmd(2024, 3, 9));
    EXPECT_EQ(q.asString("DATE_SOLD"), "03/09/2024");
    // LOT B was written without a price. The field reads as zero, shown with the four decimals of
    // its type.
    EXPECT_EQ(q.asString("LIST_PRICE"), "0.0000");
    q.next();
    // PARCEL 3 was written without a date, and an unfilled date field reads as null, unlike the
    // unfilled number above.
    EXPECT_TRUE(q.isNull("DATE_SOLD"));
    EXPECT_DOUBLE_EQ(q.asFloat("LIST_PRICE"), 3000.25);
    EXPECT_EQ(q.asCurrency("LIST_PRICE"), base::Currency::parse("3000.25"));
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_F(QueryTest, ActiveBorrowersAreTheRowsNotInactive) {
    Query q(conn_);
    // Rows written without a value for INACTIVE must count as FALSE. That gives seven accounts,
    // all but 1007; if they were treated as unknown, 1001 would be left alone.
    q.setSql("SELECT ACCOUNT, F_NAME, L_NAME FROM BORROWER WHERE INACTIVE = FALSE ORDER BY ACCOUNT");
    q.open();
    std::vector<std::string> got, byHand;
    for (q.first(); !q.eof(); q.next())
        got.push_back(q.asString("ACCOUNT"));
    Table b(dir_.file("BORROWER.DBF"));
    b.open();
    for (b.first(); !b.eof(); b.next())
        if (!b.asBoolean("INACTIVE"))
            byHand.push_back(b.asString("ACCOUNT"));
    std::sort(byHand.begin(), byHand.end());
    EXPECT_EQ(got, byHand);
    EXPECT_EQ(got.size(), 7u);
}

TEST_F(QueryTest, SharesGroupedByInvestorMatchAHandWrittenSum) {
    // Two of the rows for account 1001 share investor I1, so there is something to add up, and the
    // row for 1002 must stay out of I1's sum.
    qvtest::makeTable(dir_, "SHARE.DBF", "ACCOUNT,Char,10;INV_NUM,Char,8;AMT_INVEST,Numeric,12,2;PRCT_SHARE,Numeric,9,5;",
                      {{{"ACCOUNT", "1001"}, {"INV_NUM", "I2"}, {"AMT_INVEST", 2500.0}, {"PRCT_SHARE", 25.0}},
                       {{"ACCOUNT", "1001"}, {"INV_NUM", "I1"}, {"AMT_INVEST", 5000.10}, {"PRCT_SHARE", 50.00001}},
                       {{"ACCOUNT", "1002"}, {"INV_NUM", "I1"}, {"AMT_INVEST", 999.0}, {"PRCT_SHARE", 100.0}},
                       {{"ACCOUNT", "1001"}, {"INV_NUM", "I1"}, {"AMT_INVEST", 2499.90}, {"PRCT_SHARE", 24.99999}}});
    Query q(conn_);
    q.setSql("SELECT INV_NUM, SUM(AMT_INVEST), MAX(PRCT_SHARE) FROM SHARE WHERE ACCOUNT = :acct GROUP BY INV_NUM ORDER BY INV_NUM");
    q.setParam("acct", "1001");
    q.open();

    std::map<std::string, std::pair<double, double>> byHand;
    Table s(dir_.file("SHARE.DBF"));
    s.open();
    for (s.first(); !s.eof(); s.next()) {
        if (s.asString("ACCOUNT") != "1001")
            continue;
        // A new entry starts as a pair of zeros, which suits both the sum and the maximum because
        // the values here are positive.
        auto& e = byHand[s.asString("INV_NUM")];
        e.first += s.asFloat("AMT_INVEST");
        e.second = std::max(e.second, s.asFloat("PRCT_SHARE"));
    }
    ASSERT_EQ(q.recordCount(), static_cast<int>(byHand.size()));
    q.first();
    // A std::map is walked in key order, which matches the statement's ORDER BY, so the two sides
    // can be compared row by row.
    for (const auto& [inv, e] : byHand) {
        EXPECT_EQ(q.asString(0), inv);
        EXPECT_NEAR(q.asFloat(1), e.first, 1e-9);
        EXPECT_NEAR(q.asFloat(2), e.second, 1e-9);
        q.next();
    }
    q.first();
    // 5000.10 and 2499.90 for investor I1, written with the two decimals of the summed field.
    EXPECT_EQ(q.asString(1), "7500.00");
    // The maximum keeps the field's type; the sum four more digits of it.
    EXPECT_EQ(q.columns()[2].width, 9);
    EXPECT_EQ(q.columns()[2].decimals, 5);
    // 12 digits of AMT_INVEST and four more, so a sum has room to outgrow the field it came from.
    EXPECT_EQ(q.columns()[1].width, 16);
    EXPECT_EQ(q.columns()[1].decimals, 2);
}

TEST_F(QueryTest, OrphanRowsAreDeletedThroughTheTable) {
    qvtest::makeTable(dir_, "LOAN.DBF", "ACCOUNT,Char,10;LOANAMT,Numeric,12,2;",
                      {{{"ACCOUNT", "1001"}}, {{"ACCOUNT", "9999"}}, {{"ACCOUNT", "1005"}}, {{"ACCOUNT", "8888"}},
                       {{"ACCOUNT", ""}}});
    Query q(conn_);
    q.setSql("DELETE FROM LOAN WHERE ACCOUNT NOT IN (SELECT ACCOUNT FROM BORROWER)");
    // Accounts 9999 and 8888 and the row with the blank account, as no borrower has a blank one.
    EXPECT_EQ(q.execute(), 3);

    Table loan(dir_.file("LOAN.DBF"));
    loan.open();
    EXPECT_EQ(loan.recordCount(), 5u);  // flagged, not removed
    std::vector<std::string> left;
    // With the default setting, a walk passes over rows flagged as deleted.
    for (loan.first(); !loan.eof(); loan.next())
        left.push_back(loan.asString("ACCOUNT"));
    EXPECT_EQ(left, (std::vector<std::string>{"1001", "1005"}));
    loan.setShowDeleted(true);
    // Record 2 is account 9999. It keeps its number because deleting sets a flag and moves
    // nothing.
    loan.go(2);
    EXPECT_TRUE(loan.isDeleted());
}

TEST_F(QueryTest, PaymentHistoryWorkTableIsWrittenJoinedAndUpdated) {
    // Of the five checks, 504 falls out by its date in 2023 and 505 by its investor I9, which
    // leaves 501, 502 and 503.
    qvtest::makeTable(dir_, "CHK_HIST.DBF",
                      "ACCOUNT,Char,10;INV_NUM,Char,8;PMT_NUM,Numeric,4,0;PMT_NUM_2,Numeric,4,0;CHK_DATE,Date,8;"
                      "CHK_NUM,Numeric,8,0;TOTAL_CHK,Numeric,12,2;PAID,Logical;",
                      {{{"ACCOUNT", "1001"}, {"INV_NUM", "I1"}, {"PMT_NUM", 1.0}, {"PMT_NUM_2", 0.0},
                        {"CHK_DATE", base::Date::fromYmd(2022, 2, 1)}, {"CHK_NUM", 501.0}, {"TOTAL_CHK", 125.5}, {"PAID", true}},
                       {{"ACCOUNT", "1001"}, {"INV_NUM", "I1"}, {"PMT_NUM", 2.0}, {"PMT_NUM_2", 0.0},
                        {"CHK_DATE", base::Date::fromYmd(2022, 3, 1)}, {"CHK_NUM", 502.0}, {"TOTAL_CHK", 125.5}},
                       {{"ACCOUNT", "1002"}, {"INV_NUM", "I2"}, {"PMT_NUM", 1.0}, {"PMT_NUM_2", 1.0},
                        {"CHK_DATE", base::Date::fromYmd(2022, 3, 5)}, {"CHK_NUM", 503.0}, {"TOTAL_CHK", 80.0}},
                       {{"ACCOUNT", "1002"}, {"INV_NUM", "I2"}, {"PMT_NUM", 2.0}, {"PMT_NUM_2", 0.0},
                        {"CHK_DATE", base::Date::fromYmd(2023, 1, 5)}, {"CHK_NUM", 504.0}, {"TOTAL_CHK", 80.0}},
                       {{"ACCOUNT", "1003"}, {"INV_NUM", "I9"}, {"PMT_NUM", 1.0}, {"PMT_NUM_2", 0.0},
                        {"CHK_DATE", base::Date::fromYmd(2022, 4, 1)}, {"CHK_NUM", 505.0}, {"TOTAL_CHK", 10.0}}});
    // I9 is present here, so the range condition and not the inner join is what excludes check
    // 505.
    qvtest::makeTable(dir_, "INVESTOR.DBF",
                      "INV_NUM,Char,8;INV_NAME,Char,40;INV_CITY,Char,30;INV_STATE,Char,2;INV_STREET,Char,40;INV_ZIP,Char,10;",
                      {{{"INV_NUM", "I1"}, {"INV_NAME", "FIRST LENDER"}, {"INV_CITY", "FRESNO"}, {"INV_STATE", "CA"}},
                       {{"INV_NUM", "I2"}, {"INV_NAME", "SECOND LENDER"}, {"INV_CITY", "RENO"}, {"INV_STATE", "NV"}},
                       {{"INV_NUM", "I9"}, {"INV_NAME", "NINTH"}}});
    // Payment 1 of account 1002 occurs twice, told apart by PMT_NUM_2. A join that ignored that
    // field could put WRONG on check 503. Payment 2 of account 1001 has no row at all.
    qvtest::makeTable(dir_, "SERVFILE.DBF", "ACCOUNT,Char,10;PMT_NUM,Numeric,4,0;PMT_NUM_2,Numeric,4,0;BANK_NUM,Char,15;",
                      {{{"ACCOUNT", "1001"}, {"PMT_NUM", 1.0}, {"PMT_NUM_2", 0.0}, {"BANK_NUM", "BK-1001-1"}},
                       {{"ACCOUNT", "1002"}, {"PMT_NUM", 1.0}, {"PMT_NUM_2", 1.0}, {"BANK_NUM", "BK-1002-1B"}},
                       {{"ACCOUNT", "1002"}, {"PMT_NUM", 1.0}, {"PMT_NUM_2", 0.0}, {"BANK_NUM", "WRONG"}}});

    Query q(conn_);
    // The blank literal reserves the column: its length becomes the width of BANK_NUM, and the
    // UPDATE that follows fills it in.
    q.setSql("SELECT CHK_HIST.*, INVESTOR.INV_CITY, INVESTOR.INV_NAME, INVESTOR.INV_STATE, INVESTOR.INV_STREET, "
             "INVESTOR.INV_ZIP, '               ' AS BANK_NUM INTO TEMPJOE FROM CHK_HIST INNER JOIN INVESTOR "
             "ON CHK_HIST.INV_NUM = INVESTOR.INV_NUM WHERE CHK_HIST.INV_NUM >= :si AND CHK_HIST.INV_NUM <= :ei "
             "AND CHK_HIST.ACCOUNT >= :sa AND CHK_HIST.ACCOUNT <= :ea AND CHK_HIST.CHK_DATE >= :sd AND CHK_HIST.CHK_DATE <= :ed");
    q.setParam("si", "I1");
    q.setParam("ei", "I2");
    q.setParam("sa", "");
    q.setParam("ea", "ZZZ");
    q.setParam("sd", base::Date::fromYmd(2022, 1, 1));
    q.setParam("ed", base::Date::fromYmd(2022, 12, 31));
    // For SELECT INTO, execute() returns the number of rows written.
    EXPECT_EQ(q.execute(), 3);

    q.setSql("UPDATE TEMPJOE SET BANK_NUM = SERVFILE.BANK_NUM FROM TEMPJOE LEFT OUTER JOIN SERVFILE ON "
             "TEMPJOE.ACCOUNT = SERVFILE.ACCOUNT AND TEMPJOE.PMT_NUM = SERVFILE.PMT_NUM AND TEMPJOE.PMT_NUM_2 = SERVFILE.PMT_NUM_2");
    // All three rows count as updated, check 502 included: the outer join keeps it although it has
    // no partner in SERVFILE.
    EXPECT_EQ(q.execute(), 3);

    // The work table opens as an ordinary table.
    Table t(conn_.tablePath("TEMPJOE"));
    t.open();
    std::vector<std::string> names;
    for (const auto& f : t.fields())
        names.push_back(f.name);
    // CHK_HIST.* unfolds to the eight fields of that table in their order, followed by the listed
    // columns in the order of the statement, not that of INVESTOR.
    EXPECT_EQ(names, (std::vector<std::string>{"ACCOUNT", "INV_NUM", "PMT_NUM", "PMT_NUM_2", "CHK_DATE", "CHK_NUM",
                                               "TOTAL_CHK", "PAID", "INV_CITY", "INV_NAME", "INV_STATE", "INV_STREET",
                                               "INV_ZIP", "BANK_NUM"}));
    auto field = [&](const char* n) { return t.fields()[static_cast<std::size_t>(t.fieldIndex(n))]; };
    EXPECT_EQ(field("TOTAL_CHK").type, FieldType::Numeric);
    EXPECT_EQ(field("TOTAL_CHK").width, 12);
    EXPECT_EQ(field("TOTAL_CHK").decimals, 2);
    EXPECT_EQ(field("CHK_DATE").type, FieldType::Date);
    EXPECT_EQ(field("PAID").type, FieldType::Logical);
    EXPECT_EQ(field("INV_NAME").width, 40);
    EXPECT_EQ(field("BANK_NUM").type, FieldType::Char);
    EXPECT_EQ(field("BANK_NUM").width, 15);

    // The rows a loop over the same tables gives: the checks of the range, each with its
    // investor and the bank number of its payment (none when the payment row is missing).
    std::map<int, std::vector<std::string>> byHand;
    {
        Table c(dir_.file("CHK_HIST.DBF")), inv(dir_.file("INVESTOR.DBF")), sf(dir_.file("SERVFILE.DBF"));
        c.open();
        inv.open();
        sf.open();
        for (c.first(); !c.eof(); c.next()) {
            std::string in = c.asString("INV_NUM");
            base::Date d = c.asDate("CHK_DATE");
            if (in < "I1" || in > "I2" || d < base::Date::fromYmd(2022, 1, 1) || d > base::Date::fromYmd(2022, 12, 31))
                continue;
            // Fresh for each check, so a missing partner leaves an empty text and not the value of
            // the check before.
            std::string city, bank;
            for (inv.first(); !inv.eof(); inv.next())
                if (inv.asString("INV_NUM") == in)
                    city = inv.asString("INV_CITY");
            for (sf.first(); !sf.eof(); sf.next())
                if (sf.asString("ACCOUNT") == c.asString("ACCOUNT") && sf.asFloat("PMT_NUM") == c.asFloat("PMT_NUM") &&
                    sf.asFloat("PMT_NUM_2") == c.asFloat("PMT_NUM_2"))
                    bank = sf.asString("BANK_NUM");
            // Check numbers are unique in the fixture, which lets them serve as the key on both
            // sides of the comparison.
            byHand[static_cast<int>(c.asFloat("CHK_NUM"))] = {c.asString("ACCOUNT"), in, city, bank,
                                                              d.toDbf(), c.asBoolean("PAID") ? "T" : "F"};
        }
    }
    std::map<int, std::vector<std::string>> got;
    for (t.first(); !t.eof(); t.next())
        got[static_cast<int>(t.asFloat("CHK_NUM"))] = {t.asString("ACCOUNT"), t.asString("INV_NUM"), t.asString("INV_CITY"),
                                                      t.asString("BANK_NUM"), t.asDate("CHK_DATE").toDbf(),
                                                      t.asBoolean("PAID") ? "T" : "F"};
    EXPECT_EQ(got, byHand);
    // Index 3 is the bank number in the list of values built above.
    EXPECT_EQ(got[502][3], "");  // its payment row is missing

    // A second run into the same name is refused: the window deletes the old file first.
    q.setSql("SELECT * INTO TEMPJOE FROM CHK_HIST");
    EXPECT_THROW(q.execute(), Error);
}

TEST_F(QueryTest, SelectIntoTypesExpressionsByTheDocumentedRules) {
    qvtest::makeTable(dir_, "SHARE.DBF", "ACCOUNT,Char,10;INV_NUM,Char,8;AMT_INVEST,Numeric,12,2;PRCT_SHARE,Numeric,9,5;",
                      {{{"ACCOUNT", "1001"}, {"INV_NUM", "I1"}, {"AMT_INVEST", 10.5}, {"PRCT_SHARE", 12.5}},
                       {{"ACCOUNT", "1001"}, {"INV_NUM", "I2"}, {"AMT_INVEST", -3.25}, {"PRCT_SHARE", 87.5}},
                       {{"ACCOUNT", "1002"}, {"INV_NUM", "I1"}, {"AMT_INVEST", 1234.0}, {"PRCT_SHARE", 100.0}}});
    Query q(conn_);
    q.setSql("SELECT ACCOUNT, SUM(AMT_INVEST) AS TOTAL, COUNT(*) AS N, MAX(PRCT_SHARE) AS TOP_PCT, 'AB' AS K, "
             "SUM(AMT_INVEST) / 3 AS THIRD, MIN(INV_NUM) || '-' || ACCOUNT AS LABEL, COUNT(*) * 100, NULL AS EMPTYCOL "
             "INTO SUMS FROM SHARE GROUP BY ACCOUNT ORDER BY ACCOUNT");
    EXPECT_EQ(q.execute(), 2);
    Table t(conn_.tablePath("SUMS"));
    t.open();
    struct Expect {
        const char* name;
        FieldType type;
        int width, decimals;
    };
    // Plain and MAX columns keep the source type, and SUM widens it by four. For the computed
    // ones, width 8 of THIRD is the length of 411.3333, 7 of LABEL that of I1-1001, and 3 of
    // COUNT_100 that of 200. The unnamed expression COUNT(*) * 100 gets its name from its own
    // text.
    const Expect expect[] = {
        {"ACCOUNT", FieldType::Char, 10, 0},   {"TOTAL", FieldType::Numeric, 16, 2}, {"N", FieldType::Numeric, 10, 0},
        {"TOP_PCT", FieldType::Numeric, 9, 5}, {"K", FieldType::Char, 2, 0},         {"THIRD", FieldType::Numeric, 8, 4},
        {"LABEL", FieldType::Char, 7, 0},      {"COUNT_100", FieldType::Numeric, 3, 0}, {"EMPTYCOL", FieldType::Char, 1, 0},
    };
    // Must stop the test on a mismatch, since the loop indexes the fields by position in the
    // expected list.
    ASSERT_EQ(t.fields().size(), std::size(expect));
    for (std::size_t i = 0; i < std::size(expect); ++i) {
        SCOPED_TRACE(expect[i].name);
        EXPECT_EQ(t.fields()[i].name, expect[i].name);
        EXPECT_EQ(t.fields()[i].type, expect[i].type);
        EXPECT_EQ(t.fields()[i].width, expect[i].width);
        EXPECT_EQ(t.fields()[i].decimals, expect[i].decimals);
    }
    t.first();
    EXPECT_DOUBLE_EQ(t.asFloat("TOTAL"), 7.25);
    // 7.25 divided by 3, rounded to the four decimals that the column stores.
    EXPECT_DOUBLE_EQ(t.asFloat("THIRD"), 2.4167);
    EXPECT_EQ(t.asString("LABEL"), "I1-1001");
    t.next();
    // 1234 divided by 3; this row belongs to account 1002.
    EXPECT_DOUBLE_EQ(t.asFloat("THIRD"), 411.3333);
}

TEST_F(QueryTest, FailuresSayWhatAndWhere) {
    Query q(conn_);
    q.setSql("SELECT ACCOUNT, NOSUCH FROM BORROWER");
    try {
        // The error comes from open(). setSql() stands outside the try block, here and in the
        // cases below, so it must accept a faulty statement without complaint.
        q.open();
        FAIL() << "a bad column was accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("no such column: NOSUCH"), std::string::npos) << e.what();
    }
    q.setSql("SELECT * FROM NOTABLE");
    try {
        q.open();
        FAIL() << "a missing table was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "NOTABLE.DBF");
    }
    q.setSql("SELEC * FROM BORROWER");
    EXPECT_THROW(q.open(), Error);
    q.setSql("SELECT * FROM BORROWER WHERE ACCOUNT = :acct");
    // A parameter without a name is refused at once, whereas the unknown name on the next line is
    // accepted and the failure shows up at open().
    EXPECT_THROW(q.setParam("", "x"), Error);
    q.setParam("other", "x");
    EXPECT_THROW(q.open(), Error);
    q.setSql("DELETE FROM LOAN");
    EXPECT_THROW(q.open(), Error);  // gives no rows: execute() runs it
}

TEST_F(QueryTest, WritesGoThroughTheTableLocks) {
    // The fixture does not look after the lock waits, so this test saves them itself and puts them
    // back at its end.
    auto saved = lockWaits();
    lockWaits().record = std::chrono::milliseconds(100);
    lockWaits().open = std::chrono::milliseconds(20);
    Table editor(dir_.file("BORROWER.DBF"));
    editor.open();
    // Record 2 is account 1002, the row that the UPDATE below picks out.
    editor.go(2);
    editor.edit();  // another window edits 1002

    Query q(conn_);
    q.setSql("UPDATE BORROWER SET L_NAME = UPPER(L_NAME) || '!' WHERE ACCOUNT = ?");
    q.setParam(1, "1002");
    try {
        q.execute();
        FAIL() << "an edited row was changed";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "BORROWER.DBF");
        EXPECT_NE(std::string(e.what()).find("record 2 is in use"), std::string::npos) << e.what();
    }
    editor.cancel();
    // Statement and parameter survive the refusal, so the same call succeeds once the row is free.
    EXPECT_EQ(q.execute(), 1);
    editor.refresh();
    // The stored name is padded to the width of 120, yet the mark follows directly on REED: the
    // padding is not part of the value that is joined.
    EXPECT_EQ(editor.asString("L_NAME"), "REED!");

    // A table open exclusively elsewhere cannot be read.
    editor.close();
    editor.open(OpenMode::Exclusive);
    q.setSql("SELECT ACCOUNT FROM BORROWER");
    try {
        q.open();
        FAIL() << "read a table held exclusively";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "BORROWER.DBF");
        EXPECT_NE(std::string(e.what()).find("exclusively"), std::string::npos) << e.what();
    }
    editor.close();
    q.open();
    EXPECT_EQ(q.recordCount(), 8);
    // No table stays open after a statement: an exclusive open succeeds while the result is kept.
    EXPECT_NO_THROW(editor.open(OpenMode::Exclusive));
    lockWaits() = saved;
}

TEST_F(QueryTest, ResultCursorNavigates) {
    Query q(conn_);
    int scrolls = 0;
    // Counts by adding a comparison, 1 for AfterScroll and 0 for other events.
    q.addListener([&](Query&, TableEvent e) { scrolls += e == TableEvent::AfterScroll; });
    q.setSql("SELECT ACCOUNT FROM BORROWER WHERE ACCOUNT <= '1003' ORDER BY ACCOUNT DESC");
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_TRUE(q.bof());
    // Column names are found regardless of case.
    EXPECT_EQ(q.asString("account"), "1003");
    // Asked for five steps, the cursor takes the two there are, stops on the last row and returns
    // the number it moved.
    EXPECT_EQ(q.moveBy(5), 2);
    EXPECT_EQ(q.asString(0), "1001");
    q.next();
    EXPECT_TRUE(q.eof());
    q.prior();
    // After next() has run past the end, prior() goes to 1002 and not to 1001: at eof the cursor
    // still counts as standing on the last row.
    EXPECT_EQ(q.asString(0), "1002");
    q.go(1);
    EXPECT_EQ(q.recNo(), 1);
    // Rows are numbered from 1 and there are three, so 4 is refused instead of being pulled back
    // to the last row.
    EXPECT_THROW(q.go(4), Error);
    EXPECT_GT(scrolls, 0);
    // Looking for an unknown column gives -1, while reading a value through one throws.
    EXPECT_EQ(q.fieldIndex("NOPE"), -1);
    EXPECT_THROW(q.asString("NOPE"), Error);
}

TEST_F(QueryTest, IndexTagsServeConditionsWithTheRowsAScanGives) {
    // The same rows twice: one table with a tag on every field the statements test, one
    // without. Every statement must give the same rows from both.
    const char* fields = "ACCOUNT,Char,10;INV_NUM,Char,8;AMT,Numeric,12,2;N,Numeric,4,0;DUE,Date,8;NAME,Char,20;";
    std::vector<FixtureRow> rows;
    // Keys that are easy to mix up: 100 is a prefix of others, 10011 extends 1001, and one is
    // blank. 1002 stands three times in the ten, which makes 12 of the 40 rows.
    const char* accounts[] = {"1001", "1002", "1002", "100", "10011", "A-7", "", "1005", "ZZZ", "1002"};
    for (int i = 0; i < 40; ++i) {
        FixtureRow r = {{"ACCOUNT", accounts[i % 10]},
                        {"INV_NUM", "I" + std::to_string(i % 7)},
                        {"AMT", (i % 9) * 12.5 - 20},
                        {"N", static_cast<double>(i % 5)},
                        {"NAME", i % 4 == 0 ? w("Müller") : "SMITH " + std::to_string(i)}};
        // Every sixth row goes without a date, so the DUE tag has blank keys and IS NULL has rows
        // to find.
        if (i % 6 != 0)
            r.push_back({"DUE", base::Date::fromYmd(2022, 1 + i % 12, 1 + i % 28)});
        rows.push_back(r);
    }
    qvtest::makeTable(dir_, "PLAIN.DBF", fields, rows);
    qvtest::makeTable(dir_, "TAGGED.DBF", fields, rows);
    {
        Table t(dir_.file("TAGGED.DBF"));
        t.open(OpenMode::Exclusive);
        for (const char* f : {"ACCOUNT", "INV_NUM", "AMT", "N", "DUE", "NAME"})
            t.addTag(f, f);
        t.go(3);
        t.deleteRecord();  // a deleted row stays in the tags; nobody sees it
    }
    {
        Table t(dir_.file("PLAIN.DBF"));
        t.open();
        // The same record as in TAGGED, so the visible rows of both tables stay equal and the
        // results can be compared directly.
        t.go(3);
        t.deleteRecord();
    }
    // The condition is pasted into the statement, and the values are bound to its question marks
    // from left to right.
    struct Case {
        const char* where;
        std::vector<SqlValue> params;
    };
    // Some cases test a boundary or a type instead of a plain hit. The text 17.50 is set against a
    // number field holding 17.5, and the single row due on 2022-03-03 is the deleted record 3, so
    // that key is in the tag but must yield nothing.
    const std::vector<Case> cases = {
        {"ACCOUNT = ?", {"1002"}},
        {"ACCOUNT = ?", {"100"}},        // a prefix of other accounts
        {"ACCOUNT = ?", {""}},
        {"ACCOUNT = ?", {"1002 "}},      // a trailing blank is not the same text
        {"ACCOUNT = ?", {1002}},         // a number against a character field
        {"ACCOUNT = ?", {"NOPE"}},
        {"ACCOUNT = ?", {SqlValue()}},
        {"ACCOUNT >= ? AND ACCOUNT <= ?", {"1002", "A"}},
        {"ACCOUNT > ? AND ACCOUNT < ?", {"1002", "ZZZ"}},
        {"ACCOUNT <= ?", {"1001"}},
        {"ACCOUNT >= ?", {"ZZZ"}},
        {"ACCOUNT BETWEEN ? AND ?", {"", "ZZZ"}},
        {"AMT = ?", {17.5}},
        {"AMT = ?", {"17.50"}},
        {"AMT >= ? AND AMT < ?", {-7.5, 30}},
        {"N = ?", {3}},
        {"N > ?", {2}},
        {"DUE = ?", {base::Date::fromYmd(2022, 3, 3)}},
        {"DUE >= ? AND DUE <= ?", {base::Date::fromYmd(2022, 2, 1), base::Date::fromYmd(2022, 6, 30)}},
        {"DUE < ?", {base::Date::fromYmd(2022, 4, 1)}},
        {"DUE IS NULL", {}},
        {"NAME = ?", {w("Müller")}},
        {"NAME >= ? AND NAME <= ?", {w("Müller"), "SMITH 9"}},
        {"INV_NUM = ? AND ACCOUNT = ?", {"I3", "1002"}},
    };
    auto run = [&](const std::string& table, const Case& c) {
        Query q(conn_);
        q.setSql("SELECT ACCOUNT, INV_NUM, AMT, N, DUE, NAME FROM " + table + " WHERE " + c.where);
        for (std::size_t i = 0; i < c.params.size(); ++i)
            q.setParam(static_cast<int>(i) + 1, c.params[i]);
        q.open();
        // A multiset, because the statement has no ORDER BY: a tag may deliver the rows in another
        // order, but a row returned twice or too seldom must still show.
        std::multiset<std::string> out;
        for (q.first(); !q.eof(); q.next()) {
            std::string row;
            for (int f = 0; f < q.fieldCount(); ++f)
                row += q.asString(f) + "|";
            out.insert(row);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto plain = run("PLAIN", c), tagged = run("TAGGED", c);
        EXPECT_EQ(tagged, plain);
    }
    EXPECT_EQ(run("TAGGED", {"ACCOUNT = ?", {"1002"}}).size(), 11u);  // 12 rows, one deleted

    // A join probes the tag, then (after many probes) reads the tag's entries once and searches
    // those: the same rows, on character, number and date keys, blank keys and the deleted row
    // included; text beyond plain ASCII goes to a map of the values.
    std::vector<FixtureRow> many;
    // Some values have no partner on purpose: N reaches 5 where the other tables stop at 4, and
    // AMT goes up to 105 where they stop at 80. INV_NUM is unique, so each joined row shows which
    // probe it came from.
    for (int i = 0; i < 300; ++i) {
        FixtureRow r = {{"ACCOUNT", accounts[i % 10]},
                        {"AMT", (i % 11) * 12.5 - 20},
                        {"N", static_cast<double>(i % 6)},
                        {"NAME", i % 4 == 0 ? w("Müller") : "SMITH " + std::to_string(i % 45)},
                        {"INV_NUM", "P" + std::to_string(i)}};
        if (i % 5 != 0)
            r.push_back({"DUE", base::Date::fromYmd(2022, 1 + i % 12, 1 + i % 28)});
        many.push_back(r);
    }
    qvtest::makeTable(dir_, "PROBES.DBF", fields, many);
    auto joined = [&](const char* table, const char* column) {
        Query q(conn_);
        q.setSql(std::string("SELECT P.INV_NUM, T.INV_NUM, T.NAME FROM PROBES P LEFT OUTER JOIN ") + table +
                 " T ON P." + column + " = T." + column);
        q.open();
        std::multiset<std::string> out;
        for (q.first(); !q.eof(); q.next())
            out.insert(q.asString(0) + "|" + q.asString(1) + "|" + q.asString(2));
        return out;
    };
    for (const char* column : {"ACCOUNT", "AMT", "N", "DUE", "NAME"}) {
        SCOPED_TRACE(column);
        auto plainJoin = joined("PLAIN", column);
        EXPECT_EQ(joined("TAGGED", column), plainJoin);
        // A probe without a partner has two empty columns at its end, as in P5||. Partner rows
        // have both INV_NUM and NAME filled, so the ending cannot come from them.
        const auto partnered = std::count_if(plainJoin.begin(), plainJoin.end(), [](const std::string& row) {
            return row.size() < 2 || row.compare(row.size() - 2, 2, "||") != 0;
        });
        // Keeps the comparison from passing on joins that agree because hardly anything matched.
        EXPECT_GT(partnered, 100);
    }
}

TEST_F(QueryTest, UpdatesKeepTheIndexTagsRight) {
    {
        // In a block of its own, as adding tags uses an exclusive open, which would refuse the
        // UPDATE if it were still held.
        Table t(dir_.file("BORROWER.DBF"));
        t.open(OpenMode::Exclusive);
        t.addTag("ACCOUNT", "ACCOUNT");
        t.addTag("L_NAME", "UPPER(L_NAME)");
    }
    Query q(conn_);
    // Changes the very field its condition tests, and one that has a tag, so keys move while the
    // statement runs. 1001 becomes X1001, which is no longer below 1004. The count of 3 shows that
    // no row was missed or taken twice.
    q.setSql("UPDATE BORROWER SET ACCOUNT = 'X' || ACCOUNT, L_NAME = 'new ' || L_NAME WHERE ACCOUNT < ?");
    q.setParam(1, "1004");
    EXPECT_EQ(q.execute(), 3);
    Table t(dir_.file("BORROWER.DBF"));
    t.open();
    t.setIndexTag("ACCOUNT");
    // The old key must be gone from the tag, not merely joined by the new one.
    EXPECT_FALSE(t.findKey("1002"));
    ASSERT_TRUE(t.findKey("X1002"));
    EXPECT_EQ(t.asString("L_NAME"), "new REED");
    std::vector<std::string> order;
    for (t.first(); !t.eof(); t.next())
        order.push_back(t.asString("ACCOUNT"));
    // Letters sort after digits, so the three changed accounts move from the front of the tag to
    // its end.
    EXPECT_EQ(order, (std::vector<std::string>{"1004", "1005", "1006", "1007", "1008", "X1001", "X1002", "X1003"}));
    t.setIndexTag("L_NAME");
    // This tag's key is UPPER(L_NAME), so the stored text "new SMITH" is found under its
    // upper-case form.
    ASSERT_TRUE(t.findKey("NEW SMITH"));
    EXPECT_EQ(t.asString("ACCOUNT"), "X1001");
}
