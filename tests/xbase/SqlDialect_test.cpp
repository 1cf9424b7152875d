/*
 * Checks xbase::sql::rewrite, which turns statements in another SQL dialect into ones SQLite
 * accepts and reports what it parsed. Most tests compare the rewritten text or the parsed fields,
 * passing both texts through squeeze so that spacing doesn't matter. The joined UPDATE is judged
 * by its effect instead: its rewritten SQL runs on an in-memory SQLite database and the resulting
 * rows are compared. Malformed input has to throw Error.
 */
#include "xbase/Error.h"
#include "xbase/SqlDialect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace xbase;
using xbase::sql::rewrite;

namespace {

// Collapses runs of spaces and drops those at either end, after "(" and before ")": "( A  B )"
// becomes "(A B)". It knows nothing of quotes, so spaces inside string literals shrink too and a
// comparison can't see their number.
std::string squeeze(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '('))
            continue;
        // One pop is enough, because the check above never lets two spaces stand together in out.
        if (c == ')' && !out.empty() && out.back() == ' ')
            out.pop_back();
        out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

struct Case {
    const char* in;
    const char* out;
};

// Runs statements on a native SQLite database and gives the rows of the last as text.
class Native {
public:
    Native() { sqlite3_open(":memory:", &db_); }
    ~Native() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            // The message belongs to SQLite, so it is copied before being freed.
            std::string e = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(e + " in " + sql);
        }
    }
    // Gives one string per row with the columns joined by "|", so numbers and text compare alike:
    // ('A', 1) becomes "A|1".
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_) + std::string(" in ") + sql);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c)
                    row += "|";
                // SQLite returns a null pointer for an SQL NULL, and the text it returns otherwise
                // lasts only until the next step, so it is copied into row at once.
                auto t = sqlite3_column_text(st, c);
                row += t ? reinterpret_cast<const char*>(t) : "NULL";
            }
            out.push_back(row);
        }
        // A statement left unfinalized would keep sqlite3_close in the destructor from closing the
        // database.
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

TEST(SqlDialect, RewritesWhatSqliteLacksAndPassesTheRest) {
    // LIMIT belongs at the end of the SELECT that had the TOP, so it lands before a closing
    // parenthesis or semicolon. TOP inside quotes stays as it is, and a trailing comment is
    // dropped.
    const Case cases[] = {
        {"SELECT TOP 10 * FROM INVENTORY ORDER BY UNIT_NUM", "SELECT * FROM INVENTORY ORDER BY UNIT_NUM LIMIT 10"},
        {"select top 500 A, B from T where X = ?", "select A, B from T where X = ?1 LIMIT 500"},
        // A bare ? keeps its number when TOP's count moves to the end.
        {"SELECT TOP ? A FROM T WHERE B = ? AND C = ?5 AND D = ?", "SELECT A FROM T WHERE B = ?2 AND C = ?5 AND D = ?6 LIMIT ?1"},
        {"SELECT DISTINCT TOP 5 A FROM T", "SELECT DISTINCT A FROM T LIMIT 5"},
        {"SELECT TOP 5 DISTINCT A FROM T", "SELECT DISTINCT A FROM T LIMIT 5"},
        {"SELECT A FROM T WHERE B IN (SELECT TOP 3 B FROM U ORDER BY B) ORDER BY A",
         "SELECT A FROM T WHERE B IN (SELECT B FROM U ORDER BY B LIMIT 3) ORDER BY A"},
        {"SELECT TOP 2 A FROM T;", "SELECT A FROM T LIMIT 2;"},
        {"SELECT [ACCOUNT], [L NAME] FROM [BORROWER]", "SELECT \"ACCOUNT\", \"L NAME\" FROM \"BORROWER\""},
        {"SELECT 'TOP 5', \"TOP\" FROM T -- TOP 9", "SELECT 'TOP 5', \"TOP\" FROM T"},
        {"SELECT INV_NUM, SUM(AMT_INVEST), MAX(PRCT_SHARE) FROM SHARE WHERE ACCOUNT = :acct GROUP BY INV_NUM ORDER BY INV_NUM",
         "SELECT INV_NUM, SUM(AMT_INVEST), MAX(PRCT_SHARE) FROM SHARE WHERE ACCOUNT = :acct GROUP BY INV_NUM ORDER BY INV_NUM"},
        {"DELETE FROM LOAN WHERE ACCOUNT NOT IN (SELECT ACCOUNT FROM BORROWER)",
         "DELETE FROM LOAN WHERE ACCOUNT NOT IN (SELECT ACCOUNT FROM BORROWER)"},
        {"SELECT ACCOUNT FROM BORROWER WHERE INACTIVE = FALSE", "SELECT ACCOUNT FROM BORROWER WHERE INACTIVE = FALSE"},
        {"UPDATE T SET A = 1 WHERE B = 'x'", "UPDATE T SET A = 1 WHERE B = 'x'"},
        {"SELECT A FROM T WHERE B = :b OR C = :b", "SELECT A FROM T WHERE B = :b OR C = :b"},
        {"UPDATE T SET A = S.A FROM S WHERE S.K = T.K", "UPDATE T SET A = S.A FROM S WHERE S.K = T.K"},
    };
    for (const Case& c : cases) {
        // Names the input in a failure message, since all cases share one EXPECT.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(squeeze(rewrite(c.in).sql), squeeze(c.out));
    }
}

TEST(SqlDialect, SelectIntoNamesTheTableAndDescribesTheList) {
    auto st = rewrite("SELECT CHK_HIST.*, INVESTOR.INV_CITY, INV_NAME, '               ' AS BANK_NUM, "
                      "SUM(C.AMT) TOTAL, MAX(DUE), UPPER(X) AS U INTO TEMPJOE FROM CHK_HIST, INVESTOR");
    EXPECT_EQ(st.kind, sql::Statement::Kind::Select);
    EXPECT_EQ(st.intoTable, "TEMPJOE");
    EXPECT_EQ(squeeze(st.sql), squeeze("SELECT CHK_HIST.*, INVESTOR.INV_CITY, INV_NAME, '               ' AS BANK_NUM, "
                                       "SUM(C.AMT) TOTAL, MAX(DUE), UPPER(X) AS U FROM CHK_HIST, INVESTOR"));
    // Stops the test here on a wrong count, as the lines below index up to items[6].
    ASSERT_EQ(st.items.size(), 7u);
    EXPECT_TRUE(st.items[0].star);
    EXPECT_EQ(st.items[0].qualifier, "CHK_HIST");
    EXPECT_EQ(st.items[1].qualifier, "INVESTOR");
    EXPECT_EQ(st.items[1].column, "INV_CITY");
    EXPECT_EQ(st.items[2].column, "INV_NAME");
    EXPECT_TRUE(st.items[3].stringLiteral);
    // Only this line checks the literal's width, because squeeze shrinks its spaces on both sides
    // of the text comparison.
    EXPECT_EQ(st.items[3].literalLength, 15u);
    EXPECT_EQ(st.items[4].aggregate, "SUM");
    EXPECT_EQ(st.items[4].qualifier, "C");
    EXPECT_EQ(st.items[4].column, "AMT");
    EXPECT_EQ(st.items[5].aggregate, "MAX");
    EXPECT_EQ(st.items[5].column, "DUE");
    // UPPER is a scalar function, so the item is neither an aggregate nor a plain column.
    EXPECT_TRUE(st.items[6].aggregate.empty());
    EXPECT_TRUE(st.items[6].column.empty());

    // The brackets are not part of the reported name, while a dotted name as in the next line is
    // kept whole.
    EXPECT_EQ(rewrite("SELECT TOP 3 A INTO [Work 1] FROM T").intoTable, "Work 1");
    EXPECT_EQ(rewrite("SELECT A INTO TEMPJOE.DBF FROM T").intoTable, "TEMPJOE.DBF");
    EXPECT_TRUE(rewrite("SELECT A FROM T WHERE B IN (SELECT B FROM U)").intoTable.empty());
}

TEST(SqlDialect, UpdateOverAJoinKeepsTheMeaningOfTheOuterJoin) {
    // The target repeated in FROM: every target row takes its own joined row's value; a row
    // without a partner takes NULL; WHERE limits the rows changed.
    Native db;
    db.exec("CREATE TABLE TEMPJOE(ACCOUNT, PMT_NUM, BANK_NUM, KEEP)");
    db.exec("CREATE TABLE SERVFILE(ACCOUNT, PMT_NUM, BANK_NUM)");
    // A has two rows that must each find their own partner, B's payment 1 has none in SERVFILE,
    // and C has one but is kept out by KEEP = 'n'.
    db.exec("INSERT INTO TEMPJOE VALUES ('A', 1, '   ', 'y'), ('A', 2, '   ', 'y'), ('B', 1, '   ', 'y'), ('C', 1, 'old', 'n')");
    db.exec("INSERT INTO SERVFILE VALUES ('A', 1, 'BK-A1'), ('A', 2, 'BK-A2'), ('B', 7, 'BK-B7'), ('C', 1, 'BK-C1')");
    // The same update written with table names, then with aliases, a bracketed target and a
    // qualified SET column.
    const char* forms[] = {
        "UPDATE TEMPJOE SET BANK_NUM = SERVFILE.BANK_NUM FROM TEMPJOE LEFT OUTER JOIN SERVFILE "
        "ON TEMPJOE.ACCOUNT = SERVFILE.ACCOUNT AND TEMPJOE.PMT_NUM = SERVFILE.PMT_NUM WHERE TEMPJOE.KEEP = 'y'",
        "UPDATE [TEMPJOE] SET TEMPJOE.BANK_NUM = S.BANK_NUM FROM TEMPJOE T LEFT OUTER JOIN SERVFILE AS S "
        "ON T.ACCOUNT = S.ACCOUNT AND T.PMT_NUM = S.PMT_NUM WHERE T.KEEP = 'y'",
    };
    for (const char* f : forms) {
        SCOPED_TRACE(f);
        // Restores the starting values, or the second form could pass on what the first one left
        // behind.
        db.exec("UPDATE TEMPJOE SET BANK_NUM = CASE ACCOUNT WHEN 'C' THEN 'old' ELSE '   ' END");
        auto st = rewrite(f);
        EXPECT_EQ(st.kind, sql::Statement::Kind::Update);
        db.exec(st.sql);
        auto rows = db.rows("SELECT ACCOUNT, PMT_NUM, BANK_NUM FROM TEMPJOE ORDER BY ACCOUNT, PMT_NUM");
        // B turns from blanks to NULL through the outer join, and C keeps 'old' because WHERE
        // excludes it.
        EXPECT_EQ(rows, (std::vector<std::string>{"A|1|BK-A1", "A|2|BK-A2", "B|1|NULL", "C|1|old"}));
    }
}

TEST(SqlDialect, MalformedDialectGivesAClearError) {
    EXPECT_THROW(rewrite("SELECT TOP FROM T"), Error);
    EXPECT_THROW(rewrite("SELECT A INTO FROM T"), Error);
    EXPECT_THROW(rewrite("UPDATE T SET A FROM T JOIN S ON T.K = S.K"), Error);
    // A numbered parameter past SQLite's limit, then a bare one, would overflow the numbering.
    EXPECT_THROW(rewrite("SELECT ?9223372036854775807, ? FROM T"), Error);
    // SQLite numbers parameters from 1.
    EXPECT_THROW(rewrite("SELECT ?0 FROM T"), Error);
    // The accepted edge: a bare ? takes the highest number so far plus one, and 32766 is SQLite's
    // default maximum.
    EXPECT_EQ(squeeze(rewrite("SELECT ?32765, ? FROM T").sql), squeeze("SELECT ?32765, ?32766 FROM T"));
}
