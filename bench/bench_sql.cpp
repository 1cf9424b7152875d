// The borrower text search at 10,000 and 50,000 borrowers joined with their commercial rows:
// the statement the search window runs (the 24 grid columns, one UPPER(..) LIKE comparison with
// the bound pattern for each of the 59 searched columns, TOP 500), run by Query over our DBF
// tables and by SQLite over native tables holding the same rows (an index on the join key on both
// sides), with a common word and a rare one. The accounts found must be the peer's, in the same
// order, or the run fails. Prints `figure sql_text_search_<word>_<n>_ours` and `_sqlite`,
// `ratio sql_text_search_<word>_<n>` and `ratio sql_text_search_<word>_growth` (the median of
// five runs each), each with the processor time beside the wall time.
// QV_BENCH_SIZES="10000,50000" chooses the sizes.
#include "base/Text1252.h"
#include "records/TextSearch.h"
#include "xbase/Connection.h"
#include "xbase/Query.h"
#include "xbase/Table.h"

#include "Stopwatch.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Generates random borrowers, stores the same rows in DBF tables and in a SQLite file, and times
// one search statement over both. For each size main builds a Fixture, which owns the temporary
// directory, the connection and the SQLite handle, and drops it before the next size. The layout
// strings define the columns of both stores, so a change to a layout reaches both. Each word is
// searched five times on either side and the two lists of accounts are compared; a difference sets
// the exit code to 1 but the figures are still printed. Nothing here catches a failed SQLite call,
// so it ends the program.
const char* const borrowerLayout =
"ACCOUNT,Char,10;BREF_NUM,Char,40;BASE_INC,Numeric,9,2;BORROWER,Char,2;B_REF_1,Char,20;"
    "B_PMT_1,Numeric,10,2;B_REF_2,Char,20;B_PMT_2,Numeric,10,2;B_REF_3,Char,20;B_PMT_3,Numeric,10,2;"
    "B_PMT_4,Numeric,10,2;B_PMT_5,Numeric,10,2;BANKRUPT,Logical;BR_DATE,Date,8;BR_SOURCE,Char,15;"
    "BR_TYPE,Logical;BR_WHERE,Char,15;CELL_NO,Char,25;CHARGE_PMT,Numeric,8,2;CHILD_PMT,Numeric,8,2;"
    "COBORR2,Char,50;COBORR3,Char,50;COBORR4,Char,50;COBORR5,Char,50;CORP,Logical;CORP_AUDIT,Logical;"
    "CORP_BAL,Date,8;CORP_INC,Char,12;CREDIT_PMT,Numeric,8,2;CR_REF_1,Char,20;CR_PMT_1,Numeric,10,2;"
    "CR_REF_2,Char,20;CR_PMT_2,Numeric,10,2;CR_REF_3,Char,20;CR_PMT_3,Numeric,10,2;CR_PMT_4,Numeric,10,2;"
    "CR_PMT_5,Numeric,10,2;DEL,Logical;DEL_CUR,Logical;DEL_NUM,Numeric,3,0;DEL_AMT,Numeric,11,2;"
    "DEPENDENTS,Numeric,2,0;DOB,Date,8;EMP_ADDR,Char,50;EMP_CITY,Char,50;EMP_NAME,Char,50;EMP_OCCUP,Char,50;"
    "EMP_TITLE,Char,50;F_NAME,Char,30;FAX_NO,Char,25;FICO,Numeric,3,0;FICO_DATE,Date,8;FORECLOSE,Logical;"
    "HOME_NO,Char,25;IVERSION,Char,4;INACTIVE,Logical;LANGUAGE,Char,10;LIFE_I_PMT,Numeric,8,2;L_NAME,Char,120;"
    "M_NAME,Char,30;MR_MRS,Char,3;MORT_PMT,Numeric,8,2;NET_WORTH,Numeric,13,2;NO_M1098,Logical;"
    "NO_P1098,Logical;OTHER_INC,Numeric,9,2;OTHER_DES,Char,25;OTHER_PMT,Numeric,8,2;O_NAME,Char,30;"
    "PO_ENC,Logical;PO_DEL,Logical;PO_BAL,Numeric,11,2;PO_NATUR,Char,15;PO_NEED,Numeric,11,2;"
    "PO_NUMD,Numeric,2,0;PO_SOURCE,Char,15;PO_TOTAL,Numeric,11,2;POOL_NUM,Char,8;PRES_ADD2,Char,50;"
    "PRES_CITY,Char,35;PRES_STRET,Char,50;PRES_ST,Char,2;PRES_ZIP,Char,10;PROP_CITY,Char,30;"
    "PROP_STRET,Char,50;PROP2A,Char,70;PROP2D,Char,70;PROP3A,Char,70;PROP3D,Char,70;PROP_ST,Char,2;"
    "PROP_ZIP,Char,10;RENT,Numeric,8,2;RELATE,Numeric,1,0;SF_NAME,Char,30;SL_NAME,Char,30;SM_NAME,Char,30;"
    "SMR_MRS,Char,3;SS_NUM,Char,15;CO_SS_NUM,Char,15;SUBORD,Logical;SUBORD_TXT,Char,60;TOT_INC,Numeric,11,2;"
    "TOT_EXP,Numeric,11,2;TRUST_NAME,Char,8;UNSEC_PMT,Numeric,8,2;VEHIC_PMT,Numeric,8,2;WORK_NO,Char,25;"
    "YRS_AT_JOB,Numeric,4,1;YRS_AT_PRO,Numeric,4,1;YRS_AT_J_S,Numeric,4,1;YRS_AT_P_S,Numeric,4,1;"
    "EMAIL,Char,35;WEB_PWDB,Char,10;";

// ACCOUNT joins these rows to the borrowers. CUSTOM01 to CUSTOM40 must keep their two-digit form,
// because makeData builds the same names with a format string.
const char* const commercLayout =
    "ACCOUNT,Char,10;ANCT_CNAME,Char,50;ANCT1_NTTL,Char,50;ANCT1_ADDR,Char,50;ANCT2_NTTL,Char,50;"
    "ANCT2_ADDR,Char,50;BCORP_NAME,Char,70;CONTRACTOR,Char,40;CONT_ADDR,Char,40;CONT_CTSTZ,Char,40;"
    "CONT_BKNME,Char,40;CONT_BKADD,Char,40;CONT_BKACT,Char,25;DIRMEM1NAM,Char,30;DIRMEM2NAM,Char,30;"
    "DIRMEM3NAM,Char,30;DIRMEM4NAM,Char,30;EXCEPRELIN,Char,50;EXCEPRELEX,Char,50;EST_COST,Numeric,10,2;"
    "GUAR1_NAME,Char,50;GUAR1_ADDR,Char,50;GUAR2_NAME,Char,50;GUAR2_ADDR,Char,50;IMPROVMENT,Char,50;"
    "OFFC1_NAME,Char,30;OFFC1TITLE,Char,20;OFFC2_NAME,Char,30;OFFC2TITLE,Char,20;PROP_NAME,Char,50;"
    "PARKGSPACE,Char,20;TAXINFODTE,Date,8;NONREFUND,Numeric,10,2;FUNDCNTFEE,Numeric,6,2;CUSTOM01,Char,70;"
    "CUSTOM02,Char,70;CUSTOM03,Char,70;CUSTOM04,Char,70;CUSTOM05,Char,70;CUSTOM06,Char,70;CUSTOM07,Char,70;"
    "CUSTOM08,Char,70;CUSTOM09,Char,70;CUSTOM10,Char,70;CUSTOM11,Char,70;CUSTOM12,Char,70;CUSTOM13,Char,70;"
    "CUSTOM14,Char,70;CUSTOM15,Char,70;CUSTOM16,Char,70;CUSTOM17,Char,70;CUSTOM18,Char,70;CUSTOM19,Char,70;"
    "CUSTOM20,Char,70;CUSTOM21,Char,70;CUSTOM22,Char,70;CUSTOM23,Char,70;CUSTOM24,Char,70;CUSTOM25,Char,70;"
    "CUSTOM26,Char,70;CUSTOM27,Char,70;CUSTOM28,Char,70;CUSTOM29,Char,70;CUSTOM30,Char,70;CUSTOM31,Char,70;"
    "CUSTOM32,Char,70;CUSTOM33,Char,70;CUSTOM34,Char,70;CUSTOM35,Char,70;CUSTOM36,Char,70;CUSTOM37,Char,70;"
    "CUSTOM38,Char,70;CUSTOM39,Char,70;CUSTOM40,Char,70;";


// Holds only the fields that have a value, as pairs of column name and value; a column not named
// here stays blank in both stores. When a name occurs twice the later pair wins, which makeData
// relies on for CUSTOM33.
struct Row {
    std::vector<std::pair<std::string, std::string>> text;
    std::vector<std::pair<std::string, double>> numbers;
};

const char* const firstNames[] = {"JAMES", "MARY", "ROBERT", "PATRICIA", "JOHN", "JENNIFER", "MICHAEL", "LINDA",
                                  "DAVID", "ELIZABETH", "WILLIAM", "BARBARA", "RICHARD", "SUSAN", "JOSEPH", "JESSICA"};
// SMITH, the common search word, is one of these 24 names, so about 417 of 10,000 borrowers have
// it as L_NAME. Removing it would turn the common search into an empty one.
const char* const lastNames[] = {"SMITH", "JOHNSON", "WILLIAMS", "BROWN", "JONES", "GARCIA", "MILLER", "DAVIS",
                                 "RODRIGUEZ", "MARTINEZ", "HERNANDEZ", "LOPEZ", "GONZALEZ", "WILSON", "ANDERSON",
                                 "THOMAS", "TAYLOR", "MOORE", "JACKSON", "MARTIN", "LEE", "PEREZ", "THOMPSON", "WHITE"};
const char* const cities[] = {"FRESNO", "SACRAMENTO", "OAKLAND", "SAN JOSE", "LOS ANGELES", "SAN DIEGO", "RENO",
                              "PORTLAND", "SEATTLE", "PHOENIX", "TUCSON", "DENVER"};
const char* const streets[] = {"MAIN ST", "OAK AVE", "PINE RD", "MAPLE DR", "CEDAR LN", "ELM ST", "LAKE BLVD",
                               "HILL CT", "RIVER WAY", "PARK PL"};

// Uses up one draw of the generator, so an added or removed call changes the values that follow
// it. n must not be 0.
std::string pick(std::mt19937& r, const char* const* list, std::size_t n) { return list[r() % n]; }

// The two lists are matched by ACCOUNT, not by position: commercials is the shorter one.
struct Data {
    std::vector<Row> borrowers, commercials;
};

Data makeData(int borrowers) {
    // The fixed seed makes the rows the same from run to run. The draws do not depend on the
    // number of borrowers, so the 10,000 set equals the first 10,000 borrowers of the 50,000 set.
    std::mt19937 r(20240131);
    Data d;
    for (int i = 0; i < borrowers; ++i) {
        char acct[16];
        // Zero padding makes text order and number order agree up to 999,999: i = 0 gives A000001,
        // i = 9999 gives A010000. The result fits the ten characters of ACCOUNT.
        std::snprintf(acct, sizeof acct, "A%06d", i + 1);
        Row b;
        auto t = [&](const char* f, std::string v) { b.text.emplace_back(f, std::move(v)); };
        t("ACCOUNT", acct);
        t("F_NAME", pick(r, firstNames, std::size(firstNames)));
        t("L_NAME", pick(r, lastNames, std::size(lastNames)));
        if (r() % 3 == 0) {
            t("SF_NAME", pick(r, firstNames, std::size(firstNames)));
            t("SL_NAME", pick(r, lastNames, std::size(lastNames)));
        }
        t("PRES_STRET", std::to_string(100 + r() % 9900) + " " + pick(r, streets, std::size(streets)));
        t("PRES_CITY", pick(r, cities, std::size(cities)));
        t("PRES_ZIP", std::to_string(90000 + r() % 9999));
        t("PROP_STRET", std::to_string(100 + r() % 9900) + " " + pick(r, streets, std::size(streets)));
        t("PROP_CITY", pick(r, cities, std::size(cities)));
        t("PROP_ZIP", std::to_string(90000 + r() % 9999));
        t("HOME_NO", "(559) " + std::to_string(200 + r() % 800) + "-" + std::to_string(1000 + r() % 9000));
        t("WORK_NO", "(559) " + std::to_string(200 + r() % 800) + "-" + std::to_string(1000 + r() % 9000));
        if (r() % 2)
            t("CELL_NO", "(209) " + std::to_string(200 + r() % 800) + "-" + std::to_string(1000 + r() % 9000));
        t("EMAIL", "user" + std::to_string(i) + "@example.com");
        if (r() % 10 == 0)
            t("COBORR2", pick(r, firstNames, std::size(firstNames)) + " " + pick(r, lastNames, std::size(lastNames)));
        if (r() % 40 == 0)
            t("COBORR3", pick(r, firstNames, std::size(firstNames)) + " " + pick(r, lastNames, std::size(lastNames)));
        t("EMP_NAME", pick(r, lastNames, std::size(lastNames)) + " INDUSTRIES");
        t("EMP_CITY", pick(r, cities, std::size(cities)));
        t("POOL_NUM", "P" + std::to_string(r() % 50));
        t("SS_NUM", std::to_string(100 + r() % 800) + "-" + std::to_string(10 + r() % 90) + "-" + std::to_string(1000 + r() % 9000));
        // Drawn as whole cents and divided, so there are never more than two decimals: a draw of
        // 123456 gives 1234.56, and the largest, 9999.99, fits Numeric 9,2.
        b.numbers.emplace_back("BASE_INC", (r() % 1000000) / 100.0);
        b.numbers.emplace_back("FICO", 500 + r() % 350);
        b.numbers.emplace_back("NET_WORTH", (r() % 100000000) / 100.0);
        b.numbers.emplace_back("TOT_INC", (r() % 10000000) / 100.0);
        // The move empties b, so the commercial row below takes its account from acct.
        d.borrowers.push_back(std::move(b));

        // Skips i = 4, 9, 14 and so on, which leaves 8,000 commercial rows for 10,000 borrowers.
        // The borrower has been stored already, so the search has to cope with a missing partner
        // in the join.
        if (i % 5 == 4)
            continue;  // one borrower in five has no commercial row
        Row c;
        auto ct = [&](std::string f, std::string v) { c.text.emplace_back(std::move(f), std::move(v)); };
        ct("ACCOUNT", acct);
        if (r() % 4 == 0)
            ct("BCORP_NAME", pick(r, lastNames, std::size(lastNames)) + " HOLDINGS LLC");
        for (int k = 1; k <= 40; ++k) {
            // The first five fields are filled one time in 6 and the other 35 one time in 30, so a
            // row has about two notes on average: 5/6 + 35/30.
            if (r() % (k <= 5 ? 6 : 30) != 0)
                continue;
            char f[16];
            std::snprintf(f, sizeof f, "CUSTOM%02d", k);
            ct(f, "custom note " + std::to_string(r() % 100000) + " " + pick(r, cities, std::size(cities)));
        }
        // Plants the rare search word. At 10,000 borrowers it lands on i = 17 and 9990; at 50,000
        // also on 19963, 29936 and 49882, while 39909 has no commercial row, giving 2 and 5
        // matches. It comes after the loop so that it replaces any note already drawn for
        // CUSTOM33. The mixed case makes the match depend on ignoring case.
        if (i % 9973 == 17)
            ct("CUSTOM33", "Zebrafish farm lease");
        c.numbers.emplace_back("EST_COST", (r() % 100000000) / 100.0);
        d.commercials.push_back(std::move(c));
    }
    return d;
}

// The statement of the search window, as the window makes it.
std::string searchStatement(int maxItems) { return records::TextSearchStatement(maxItems); }

// SQLite has no TOP, so the limit moves to the end: "TOP 500 " is cut out and " LIMIT 500" added.
// The statement must contain that exact text, single spaces included; otherwise find returns npos
// and erase throws std::out_of_range.
std::string nativeStatement(int maxItems) {
    std::string s = searchStatement(maxItems);
    std::string top = "TOP " + std::to_string(maxItems) + " ";
    s.erase(s.find(top), top.size());
    return s + " LIMIT " + std::to_string(maxItems);
}

// Accepts DONE and ROW as well as OK because it serves both prepare and step. The message is the
// connection's latest error, so call this before any other SQLite call on db.
void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied before sqlite3_free releases it.
        std::string e = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(e);
    }
}

// Holds one data set in both stores for as long as the object lives. The searches borrow conn()
// and db(), so neither may be used after the Fixture is gone.
class Fixture {
public:
    explicit Fixture(int borrowers) {
        char tmpl[] = "/tmp/qvbench-sql-XXXXXX";
        if (!mkdtemp(tmpl))
            throw std::runtime_error("mkdtemp");
        // Taken only now, since mkdtemp has just written the real name into tmpl.
        dir_ = tmpl;
        Data data = makeData(borrowers);
        writeOurs("BORROWER.DBF", borrowerLayout, data.borrowers);
        writeOurs("COMMERC.DBF", commercLayout, data.commercials);
        conn_.setPath(dir_);
        sqlite3_open((dir_ + "/native.sqlite").c_str(), &db_);
        // No rollback is ever needed for a file that is filled once and deleted, so the load skips
        // the journal.
        exec(db_, "PRAGMA journal_mode=OFF");
        writeNative("BORROWER", borrowerLayout, data.borrowers);
        writeNative("COMMERC", commercLayout, data.commercials);
        // Created after the load, so the inserts do not have to maintain the indexes row by row.
        exec(db_, "CREATE INDEX COMMERC_ACCOUNT ON COMMERC(ACCOUNT)");
        exec(db_, "CREATE INDEX BORROWER_ACCOUNT ON BORROWER(ACCOUNT)");
    }
    ~Fixture() {
        // The database is closed before its file is deleted. The error_code form of remove_all
        // reports a failed deletion without throwing, which matters in a destructor.
        sqlite3_close(db_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    xbase::Connection& conn() { return conn_; }
    sqlite3* db() { return db_; }
    bool indexed() const { return indexed_; }

private:
    void writeOurs(const std::string& file, const char* layout, const std::vector<Row>& rows) {
        const std::string path = dir_ + "/" + file;
        xbase::createTable(path, layout);
        xbase::Table t(path);
        t.open(xbase::OpenMode::Exclusive);
        try {
            // Added while the table is still empty. A refusal is not fatal: the rows are written
            // without the tag, and indexed_ turns false for good, whichever of the two tables it
            // was, so that main can print a note.
            t.addTag("ACCOUNT", "ACCOUNT");
        } catch (const std::exception&) {
            indexed_ = false;
        }
        for (const Row& row : rows) {
            t.append();
            for (const auto& [f, v] : row.text)
                t.setString(f, v);
            for (const auto& [f, v] : row.numbers)
                t.setFloat(f, v);
            t.post();
        }
        t.close();
    }
    void writeNative(const std::string& table, const char* layout, const std::vector<Row>& rows) {
        std::vector<xbase::FieldDef> fields = xbase::parseFieldList(layout);
        std::string create = "CREATE TABLE " + table + "(", insert = "INSERT INTO " + table + " VALUES(";
        // Maps a column name to its bind position, which SQLite counts from 1: ACCOUNT is 1 and
        // BREF_NUM, the second borrower column, is 2.
        std::map<std::string, int> at;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto& f = fields[i];
            // Numeric splits on its decimals: BASE_INC with 9,2 becomes REAL and FICO with 3,0
            // becomes INTEGER. Dates fall through to TEXT.
            const char* type = f.type == xbase::FieldType::Char ? "TEXT"
                               : f.type == xbase::FieldType::Numeric ? (f.decimals ? "REAL" : "INTEGER")
                               : f.type == xbase::FieldType::Logical ? "INTEGER"
                                                                     : "TEXT";
            create += (i ? ", " : "") + f.name + " " + type;
            insert += i ? ", ?" : "?";
            at[f.name] = static_cast<int>(i) + 1;
        }
        exec(db_, create + ")");
        // One transaction around the whole load spares a commit for each inserted row.
        exec(db_, "BEGIN");
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db_, (insert + ")").c_str(), -1, &st, nullptr), db_, "prepare");
        // sqlite3_reset keeps the bound values, so each pass first sets every column to its blank.
        // Without that, a borrower with no CELL_NO would inherit the number of the one before.
        for (const Row& row : rows) {
            // What our tables give a statement: blank text '', blank numbers 0, logicals 0,
            // blank dates NULL.
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const auto& f = fields[i];
                int k = static_cast<int>(i) + 1;
                if (f.type == xbase::FieldType::Char)
                    sqlite3_bind_text(st, k, "", 0, SQLITE_STATIC);
                else if (f.type == xbase::FieldType::Date)
                    sqlite3_bind_null(st, k);
                else
                    sqlite3_bind_int(st, k, 0);
            }
            // Names must come from the layout, since at[f] yields 0 for an unknown one and 0 is no
            // bind position. SQLITE_TRANSIENT makes SQLite take its own copy of the text.
            for (const auto& [f, v] : row.text)
                sqlite3_bind_text(st, at[f], v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            for (const auto& [f, v] : row.numbers)
                sqlite3_bind_double(st, at[f], v);
            check(sqlite3_step(st), db_, "insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec(db_, "COMMIT");
    }

    std::string dir_;
    xbase::Connection conn_;
    sqlite3* db_ = nullptr;
    bool indexed_ = true;
};

// Runs in step with names below: index k picks the word searched and the label printed. The words
// are in upper case because the statement compares them with UPPER(..) of the columns.
const char* const texts[] = {"ZEBRAFISH", "SMITH"};
const char* const names[] = {"rare_text", "common_text"};

// The accounts found, in the order found.
std::vector<std::string> searchOurs(Fixture& f, const char* text) {
    // A new Query for each call, so the timing includes handling the statement as well as reading
    // the rows.
    xbase::Query q(f.conn());
    q.setSql(searchStatement(500));
    // The percent signs on both sides match the word anywhere in a column, as in %SMITH%.
    q.setParam("pattern", std::string("%") + text + "%");
    q.open();
    std::vector<std::string> found;
    for (q.first(); !q.eof(); q.next())
        found.push_back(q.asString("ACCOUNT"));
    return found;
}

std::vector<std::string> searchSqlite(Fixture& f, const char* text) {
    const std::string sql = nativeStatement(500);
    const std::string pattern = std::string("%") + text + "%";
    // As the window does: the statement prepared for each search, every row read whole.
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(f.db(), sql.c_str(), -1, &st, nullptr), f.db(), "prepare");
    // One bind serves every place where :pattern occurs in the statement. SQLITE_STATIC makes no
    // copy, which holds because pattern outlives the finalize below.
    sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":pattern"), pattern.data(),
                      static_cast<int>(pattern.size()), SQLITE_STATIC);
    std::vector<std::string> keep, found;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            // SQLite returns a null pointer for a NULL column, which is kept as empty text.
            keep.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        // Picks the first column of the row just read, so ACCOUNT must stay first in the
        // statement. With 24 columns, after the second row keep holds 48 texts and the index is
        // 24.
        found.push_back(keep[keep.size() - static_cast<std::size_t>(sqlite3_column_count(st))]);
    }
    sqlite3_finalize(st);
    return found;
}

struct Timing {
    double wall = 0, cpu = 0;  // the medians of five runs
};

// The median times of five runs, and what the last one found.
template <class F>
Timing median(F run, std::vector<std::string>& found) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < 5; ++i) {
        const bench::Stopwatch watch;
        // Storing the result falls inside the timed span, on both sides alike.
        found = run();
        const bench::Time t = watch.elapsed();
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    // Wall and processor times are sorted separately, so the two medians may come from different
    // runs. Index 2 is the middle of five: 5, 3, 9, 4, 4 sorts to 3, 4, 4, 5, 9 and gives 4, so
    // one slow first run does not count.
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[2], cpu[2]};
}

std::vector<int> sizes() {
    const char* s = std::getenv("QV_BENCH_SIZES");
    std::vector<int> out;
    // A variable that is set but empty gives no sizes, and main then ends without measuring. A
    // part that is not a number becomes 0.
    std::stringstream in(s ? s : "10000,50000");
    for (std::string n; std::getline(in, n, ',');)
        out.push_back(std::atoi(n.c_str()));
    return out;
}

} // namespace

int main() {
    int rc = 0;
    // Keyed by the index of the word, not by size; the wall times under a key follow the order of
    // the sizes.
    std::map<int, std::vector<double>> ours;
    const std::vector<int> ns = sizes();
    for (int n : ns) {
        Fixture f(n);
        if (!f.indexed())
            std::printf("note: the tables were written without index tags\n");
        for (int k = 0; k < 2; ++k) {
            std::vector<std::string> a, b;
            const Timing us = median([&] { return searchOurs(f, texts[k]); }, a);
            const Timing them = median([&] { return searchSqlite(f, texts[k]); }, b);
            std::printf("borrowers %d, \"%s\": %zu rows found, peer %zu\n", n, texts[k], a.size(), b.size());
            // Compares order as well as content, so the same accounts in another order also fail.
            if (a != b) {
                std::printf("FAILED: the accounts found differ from the peer's\n");
                rc = 1;
            }
            std::printf("figure sql_text_search_%s_%d_ours: %.2f ms (cpu %.2f ms)\n", names[k], n, us.wall * 1000,
                        us.cpu * 1000);
            std::printf("figure sql_text_search_%s_%d_sqlite: %.2f ms (cpu %.2f ms)\n", names[k], n,
                        them.wall * 1000, them.cpu * 1000);
            // Above 1 means SQLite was faster: 30 ms against 20 ms prints 1.50.
            std::printf("ratio sql_text_search_%s_%d: %.2f (cpu %.2f)\n", names[k], n, us.wall / them.wall,
                        us.cpu / them.cpu);
            ours[k].push_back(us.wall);
            // Shows the figures at once, even if a later and larger size ends the program.
            std::fflush(stdout);
        }
    }
    // Growth needs exactly two sizes. With 10,000 and 50,000, times of 20 ms and 110 ms print 5.50
    // beside sizes 5.0x, so a value near the size factor means the time grows in line with the
    // rows.
    if (ns.size() == 2)
        for (int k = 0; k < 2; ++k)
            if (ours[k].size() == 2 && ours[k][0] > 0)
                std::printf("ratio sql_text_search_%s_growth: %.2f (sizes %.1fx)\n", names[k], ours[k][1] / ours[k][0],
                            double(ns[1]) / ns[0]);
    return rc;
}
