/*
 * Exercises the check work tables and the routines over the data module's tables against real
 * files in temporary folders. The first group creates the work tables and then inspects the folder
 * and the reopened table. The second group starts from a fixture that connects a data module to a
 * fresh folder, puts rows into it, calls a routine and reads the columns back. Tables of the data
 * module are counted while in use, so several tests also check that a routine has given its table
 * back.
 */
#include "core/Layouts.h"
#include "core/WorkTables.h"
#include "xbase/Table.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Directory order is unspecified, so the names are sorted before they are compared. Every entry is
// listed, which makes a leftover index or a second copy of a table fail the comparison.
std::vector<std::string> FilesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CheckWorkTables, CreatedEmptyFromTheirLayoutsReplacingTheOldOnes) {
    struct Case { bool (*create)(const std::string&); const char* table; const char* ntx; std::size_t fields; } cases[] = {
        {core::CreateTempChk, "TEMPCHK", "TEMPCHK.NTX", 43},
        {core::CreateTempChkE, "TEMPCHKE", "TEMPCHKE.NTX", 27},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, removed when the loop body ends, so the file list holds
        // nothing from the case before.
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        // An old table of the same name in another letter case, with a row, and a stale index.
        std::string lower = c.table;
        // std::tolower is undefined for negative values, and char may be signed, hence the step
        // through unsigned char.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::string old = folder + "/" + lower + ".dbf";
        xbase::createTable(old, "ACCOUNT,Char,10;");
        {
            // The inner block destroys this table object before create is called, so the test does
            // not hold the file that is about to be replaced.
            xbase::Table t(old);
            t.open();
            t.append();
            t.setString("ACCOUNT", "OLD");
            t.post();
        }
        std::ofstream(folder + "/" + c.ntx) << "stale";

        ASSERT_TRUE(c.create(folder)) << c.table;

        // A single lower-case file proves two things: the new table took over the old one's
        // spelling instead of appearing beside it as a second file, and the stale index is gone.
        EXPECT_EQ(FilesOf(folder), std::vector<std::string>{lower + ".dbf"}) << c.table;
        xbase::Table t(old);
        t.open(xbase::OpenMode::ReadOnly);
        EXPECT_TRUE(t.isEmpty());
        EXPECT_EQ(t.codePage(), xbase::CodePage::Oem437);
        // Both sides pass through formatFieldList, so only the fields count and not how the layout
        // text is spelled. The fixed count on the next line does not move with the layout, so it
        // notices a field added or dropped there.
        EXPECT_EQ(xbase::formatFieldList(t.fields()), xbase::formatFieldList(xbase::parseFieldList(core::FieldList(c.table))));
        EXPECT_EQ(t.fields().size(), c.fields);
        EXPECT_EQ(t.tagNames(), std::vector<std::string>{});
    }
}

// With no older file whose spelling could be kept, the names come out in upper case.
TEST(CheckWorkTables, CreatedInAFolderWithoutThem) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    ASSERT_TRUE(core::CreateTempChk(folder));
    ASSERT_TRUE(core::CreateTempChkE(folder));
    EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"TEMPCHK.DBF", "TEMPCHKE.DBF"}));
    xbase::Table t(folder + "/TEMPCHK.DBF");
    t.open();
    EXPECT_EQ(t.fields()[7].name, "CHK_NUM");
    EXPECT_EQ(t.fields()[7].width, 10);  // as wide as the check numbers copied into it
}

// Creation must fail while another table object has the file open, and the row posted there must
// survive. The same call succeeds once that table is closed, which shows that the open table was
// the only obstacle.
TEST(CheckWorkTables, OneInUseElsewhereIsNotReplacedUnderIt) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    ASSERT_TRUE(core::CreateTempChk(folder));
    xbase::Table other(folder + "/TEMPCHK.DBF");  // another workstation's check run
    other.open();
    other.append();
    other.setString("ACCOUNT", "A1");
    other.post();
    {
        // This finds out first whether an exclusive open is refused while a shared one exists.
        // Where it is not, the refusal tested below cannot happen and the test is skipped. The
        // block ends the probe before the real call, so it cannot be what blocks it.
        xbase::Table probe(folder + "/TEMPCHK.DBF");
        bool excluded = false;
        try {
            probe.open(xbase::OpenMode::Exclusive);
        } catch (const xbase::Error&) {
            excluded = true;
        }
        if (!excluded) GTEST_SKIP() << "the table engine does not keep an exclusive open from a shared one yet";
    }
    EXPECT_FALSE(core::CreateTempChk(folder));
    other.first();
    EXPECT_EQ(other.asString("ACCOUNT"), "A1");
    other.close();
    EXPECT_TRUE(core::CreateTempChk(folder));
}

// A folder that does not exist is reported through the return value; no exception may reach the
// caller.
TEST(CheckWorkTables, FalseWhenTheFolderCannotTakeThem) {
    EXPECT_FALSE(core::CreateTempChk("/nonexistent/folder"));
    EXPECT_FALSE(core::CreateTempChkE("/nonexistent/folder"));
}

} // namespace

// ---- routines over the data module's tables --------------------------------------------------

#include "core/AuditLog.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"

namespace {

class DataRoutines : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data.Connect(folder.path());
        data.UserName = "SU";
    }
    // The folder is declared before the data module because members are destroyed in reverse
    // order: the module goes first, while its files still exist.
    qvtest::FixtureFolder folder;
    TData data;
};

TEST_F(DataRoutines, NextTrustNoteNumberFollowsTheAccountsLargestTrNumber)
{
    // Rows are added out of order on purpose: A7 gets 10 before 9, so the last row added is not
    // the largest. A10 is there because its name begins with A1, and its 99 must not count for A1.
    for (auto [account, code] : std::initializer_list<std::pair<const char*, const char*>>{
             {"A1", "TR000001"}, {"A1", "TR000007"}, {"A1", "TRABC"}, {"A1", "XX"}, {"A1", "AB"},
             {"A2", "TR000003"}, {"A2", "TRABC"}, {"A2", "TR000002"},
             {"A3", "TR12"}, {"A10", "TR000099"}, {"A5", "TR-1"}, {"A5", "TR000004"},
             {"A6", "TRXYZ"}, {"A7", "TR000010"}, {"A7", "TR000009"}, {"A8", "TR999998"}, {"A9", "TR999999"}})
        folder.addRow("NOTES", {{"ACCOUNT", account}, {"CODE", code}});
    data.AcquireTable(data.tblNotes);
    // The result is the largest all-digit number after TR plus one, padded to six digits and
    // without the prefix: TR12 gives "000013". An account without such a code starts at "000001".
    struct Case { const char* account; const char* next; } cases[] = {
        {"A1", "000008"},  // TRABC sorts after the numbers and is no number: not a new start
        {"A2", "000004"},
        {"A5", "000005"},  // TR-1 is no number
        {"A3", "000013"},
        {"A4", "000001"},  // no code yet
        {"A6", "000001"},  // only a code that is no number
        {"A7", "000011"},
        {"A8", "999999"},
        {"A10", "000100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::NextTrustNoteNumber(data.tblNotes, c.account), c.next) << c.account;
    // Past the six digits a number would repeat an existing code: refused.
    EXPECT_THROW(core::NextTrustNoteNumber(data.tblNotes, "A9"), std::runtime_error);
    // The table must still be ordered by ACCOUNT after all these calls, the one that threw
    // included. The release then pairs with the acquire above.
    EXPECT_EQ(data.tblNotes.indexTag(), "ACCOUNT");
    data.ReleaseTable(data.tblNotes);
}

TEST_F(DataRoutines, ChecksPendingCountsTheCheckEntries)
{
    EXPECT_FALSE(core::ChecksPending(data));
    folder.addRow("CHK_FILE", {{"ACCOUNT", "A1"}, {"INV_NUM", "I1"}});
    EXPECT_TRUE(core::ChecksPending(data));
    // ChecksPending has to open the table for its own look and give it back, leaving it closed as
    // it was.
    EXPECT_EQ(data.UseCount(data.tblChkFile), 0);
    EXPECT_FALSE(data.tblChkFile.isOpen());
}

TEST_F(DataRoutines, WriteAuditLogAppendsOneRowForTheUser)
{
    core::WriteAuditLog(data, "A100", "ADD", "New account added by the borrower window", base::Date::fromDbf("20240105"));
    // The user name is changed between the two writes to show that it is taken at the moment of
    // writing. The second call gets neither a data module nor a date, yet its row must land in the
    // same table with today's date.
    data.UserName = "CLERK";
    TfrmMain::WriteAuditLog("A200", "DEL", "Deleted");
    EXPECT_EQ(folder.column("TAUD", "ACCOUNT"), (std::vector<std::string>{"A100", "A200"}));
    EXPECT_EQ(folder.column("TAUD", "ADD_EDIT"), (std::vector<std::string>{"ADD", "DEL"}));
    EXPECT_EQ(folder.column("TAUD", "ENTRY").front(), "New account added by the borro");  // 30 characters
    EXPECT_EQ(folder.column("TAUD", "USER"), (std::vector<std::string>{"SU", "CLERK"}));
    EXPECT_EQ(folder.column("TAUD", "ENTRY_DAY").front(), "01/05/2024");
    EXPECT_EQ(folder.column("TAUD", "ENTRY_DAY").back(), base::Date::today().toMdy());
    EXPECT_EQ(data.UseCount(data.tblTaud), 0);
}

TEST_F(DataRoutines, AnAuditRowThatCannotBeWrittenReachesTheCallerWithTheTableGivenBack)
{
    // The write must fail with an exception and not with a message on screen. The use count has to
    // return to zero on this path as well, or the table would stay open after the error.
    data.ReadOnlyUser = true;  // the audit log then opens read-only
    EXPECT_ANY_THROW(core::WriteAuditLog(data, "A100", "EDIT", "x"));
    EXPECT_EQ(data.UseCount(data.tblTaud), 0);
    EXPECT_FALSE(data.tblTaud.isOpen());
    EXPECT_TRUE(qvtest::prompts().texts().empty());
    EXPECT_TRUE(folder.column("TAUD", "ACCOUNT").empty());
}

} // namespace
