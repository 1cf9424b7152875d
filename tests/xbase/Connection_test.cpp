/*
 * Checks how a Connection turns the table and file names a program uses into real paths under one
 * folder, ignoring letter case, and how it looks after the tables it opens. Each test fills its
 * own temporary folder first and then points a Connection at it. The name and pattern tests only
 * need files to exist, while the closing test creates real tables because it opens them.
 */
#include "xbase/Connection.h"
#include "xbase/Error.h"
#include "xbase/ShareFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace xbase;
namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, since an ofstream does not make them. The one-byte content is
// no table, so these files serve for name matching only.
void touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
}

} // namespace

TEST(Connection, NamesReachFilesWhateverTheirCase) {
    qvtest::ShareFolder dir;
    touch(dir.file("BANKTRST.DBF"));
    touch(dir.file("notes.dbf"));
    touch(dir.file("Notes_old.FPT"));
    touch(dir.file("USERS/JOE/TEMPSHAR.DBF"));
    touch(dir.file("Both.dbf"));
    // Needs a case-sensitive file system; elsewhere this would rewrite Both.dbf and leave one file
    // instead of two. 'O' sorts before 'o', so BOTH.DBF comes first for both.DBF.
    touch(dir.file("BOTH.DBF"));
    Connection c(dir.path());

    struct Case {
        const char* name;
        const char* path;  // relative to the folder
    };
    const Case cases[] = {
        {"Banktrst.DBF", "BANKTRST.DBF"},
        {"BANKTRST.DBF", "BANKTRST.DBF"},
        {"NOTES.DBF", "notes.dbf"},
        {"notes_old.fpt", "Notes_old.FPT"},
        {"users\\joe\\TempShar.dbf", "USERS/JOE/TEMPSHAR.DBF"},
        {"Users/Joe/new.dbf", "USERS/JOE/new.dbf"},     // a file about to be created
        {"Notes_new.dbf", "Notes_new.dbf"},
        {"NOFOLDER\\X.DBF", "NOFOLDER/X.DBF"},
        {"Both.dbf", "Both.dbf"},                       // an exact match wins
        {"both.DBF", "BOTH.DBF"},                       // else the first in name order
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(c.resolve(k.name), dir.file(k.path));
    }
    // A name without an extension gets .DBF before matching; with no such file, as for TEMPJOE,
    // the name stays as built.
    EXPECT_EQ(c.tablePath("banktrst"), dir.file("BANKTRST.DBF"));
    EXPECT_EQ(c.tablePath("TEMPJOE"), dir.file("TEMPJOE.DBF"));
    EXPECT_EQ(c.tablePath("Notes.dbf"), dir.file("notes.dbf"));
    EXPECT_TRUE(c.exists("Banktrst.dbf"));
    EXPECT_FALSE(c.exists("TEMPJOE.DBF"));
    // An absolute name stays where it points, with its parts matched the same way.
    EXPECT_EQ(c.resolve(dir.file("banktrst.dbf")), dir.file("BANKTRST.DBF"));
}

TEST(Connection, FindsFilesByPatternWithoutRegardToCase) {
    qvtest::ShareFolder dir;
    for (const char* f : {"BORROWER.New", "loan.NEW", "LOAN.DBF", "x.new.bak", "USERS/JOE/TEMP1.dbf", "USERS/JOE/temp2.DBF"})
        touch(dir.file(f));
    Connection c(dir.path());
    // The vectors compare in order, so the result must be sorted too. x.new.bak stays out because
    // the pattern has to cover the whole name.
    EXPECT_EQ(c.findFiles("*.new"), (std::vector<std::string>{dir.file("BORROWER.New"), dir.file("loan.NEW")}));
    EXPECT_EQ(c.findFiles("users\\joe\\TEMP?.DBF"),
              (std::vector<std::string>{dir.file("USERS/JOE/TEMP1.dbf"), dir.file("USERS/JOE/temp2.DBF")}));
    EXPECT_TRUE(c.findFiles("*.CDX").empty());
}

TEST(Connection, ClosesTheTablesItOpened) {
    qvtest::ShareFolder dir;
    createTable(dir.file("LOAN.DBF"), "ACCOUNT,Char,10;");
    createTable(dir.file("Notes.dbf"), "ACCOUNT,Char,10;");
    Connection c(dir.path());
    auto loan = c.openTable("loan");
    auto notes = c.openTable("NOTES.DBF", OpenMode::Exclusive);
    EXPECT_EQ(notes->path(), dir.file("Notes.dbf"));
    EXPECT_THROW(c.openTable("NOTES"), Error);  // held exclusively by this program
    EXPECT_THROW(c.openTable("NOSUCH"), Error);
    {
        auto gone = c.openTable("LOAN");  // let go of by its caller: nothing to close later
    }
    // loan and notes are still held here, so closing must act on the tables themselves, not wait
    // for their owners to release them.
    c.closeAll();
    EXPECT_FALSE(loan->isOpen());
    EXPECT_FALSE(notes->isOpen());
    Table t(dir.file("NOTES.DBF"));
    EXPECT_NO_THROW(t.open(OpenMode::Exclusive));
}
