// The check history of one investor: limited by key range and by value (a quote in the number
// selects nothing else), a check number found among all investors, and one check copied into
// the check work table and renumbered for its own investor only.
#include "servicing/CheckHistory.h"

#include "core/WorkTables.h"
#include "servicing/CheckRun.h"
#include "support/DataFolderFixture.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Fixture with a fresh data folder and seven CHK_HIST rows for each test. Selection, search,
// copying and renumbering run on the open table hist, while folder.column reads the stored columns
// back from the folder to show what was written.
class CheckHistoryTest : public ::testing::Test {
protected:
    // The rows are read back by folder.column in the order they are added here, so the expected
    // lists depend on it. Check 500 of investor A is the first and sixth row, and check 500 of B
    // is the third.
    void SetUp() override
    {
        // Investors whose numbers share a start, one holding a quote; checks 500 and 501 of A,
        // 500 also of B (another bank's number range may meet ours).
        entry("A", "500", "20240110", "100", "L1");
        entry("A'B", "700", "20240111", "70", "L2");
        entry("B", "500", "20240112", "55", "L3");
        entry("A", "501", "20240201", "120", "L4");
        entry("AB", "800", "20240115", "80", "L5");
        entry("A", "500", "20240110", "30", "L6");
        entry("A'", "900", "20240120", "90", "L7");
        hist.setPath(folder.file("CHK_HIST.DBF"));
        hist.open();
    }
    // INTEREST gets the same amount as TOTAL_CHK, and the fee is 2.5 on each row; the net figures
    // expected of the copy follow from these two.
    void entry(const std::string& inv, const std::string& num, const std::string& date, const std::string& total,
               const std::string& account, qvtest::FieldValues extra = {})
    {
        qvtest::FieldValues row = {{"INV_NUM", inv},   {"CHK_NUM", num},     {"CHK_DATE", date},
                                   {"TOTAL_CHK", total}, {"INTEREST", total}, {"SRVC_FEE", "2.5"},
                                   {"ACCOUNT", account}};
        row.insert(row.end(), extra.begin(), extra.end());
        folder.addRow("CHK_HIST", row);
    }
    // Collects one field over the entries the current limits let through, in the current order.
    // The walk leaves hist past its last entry, so a test that cares about the current record must
    // read it before calling this.
    Strings visible(const char* field)
    {
        Strings out;
        for (hist.first(); !hist.eof(); hist.next())
            out.push_back(hist.asString(field));
        return out;
    }

    // Declared before hist so that it is destroyed after it: the table object is gone before the
    // folder its file lives in.
    qvtest::FixtureFolder folder;
    xbase::Table hist;
};

TEST_F(CheckHistoryTest, AnInvestorSeesExactlyItsOwnEntriesNewestCurrent)
{
    // A, A', A'B and AB begin alike, so a match on the start of the number would show foreign
    // entries. L1 and L6 share the date 01/10/2024 and L4 is dated 02/01/2024, which makes L4 the
    // current entry of A.
    const struct {
        const char* investor;
        Strings accounts;  // in check date order
        const char* current;
    } cases[] = {
        {"A", {"L1", "L6", "L4"}, "L4"},
        {"A'B", {"L2"}, "L2"},
        {"A'", {"L7"}, "L7"},
        {"AB", {"L5"}, "L5"},
        {"NONE", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.investor);
        servicing::ShowInvestorHistory(hist, c.investor);
        // Read before visible() moves the record. An investor without entries leaves record number
        // 0, where there is no ACCOUNT to read.
        EXPECT_EQ(hist.recNo() == 0 ? std::string() : hist.asString("ACCOUNT"), c.current);
        EXPECT_EQ(visible("ACCOUNT"), c.accounts);
    }
    // Lifts the limit left by the last case, NONE, which showed nothing; all seven entries must
    // come back.
    servicing::ShowWholeHistory(hist);
    EXPECT_EQ(visible("ACCOUNT").size(), 7u);
    EXPECT_EQ(hist.indexTag(), "INV_NUM");
}

TEST_F(CheckHistoryTest, AnyInvestorsCheckIsFoundAndThePlaceComesBack)
{
    servicing::ShowInvestorHistory(hist, "A");
    hist.first();
    const std::uint32_t start = hist.recNo();
    {
        // The place is taken before the search, since FindAnyCheck looks beyond investor A, to
        // whom the history is limited here. limitTo and moveTo then change what restore() goes
        // back to: AB's entry L5 instead of A's L1.
        servicing::HistoryPlace place(hist);
        const auto found = servicing::FindAnyCheck(hist, 800);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->investor, "AB");
        place.limitTo(found->investor);
        place.moveTo(found->recNo);
        place.restore();
        EXPECT_EQ(hist.asString("ACCOUNT"), "L5");
        EXPECT_EQ(visible("ACCOUNT"), Strings{"L5"});
    }
    servicing::ShowInvestorHistory(hist, "A");
    // ShowInvestorHistory stands on the newest entry, L4, so the test steps back to L1. A restore
    // that merely limited the history to A again would then end on the wrong record.
    hist.go(start);
    servicing::HistoryPlace place(hist);
    EXPECT_FALSE(servicing::FindAnyCheck(hist, 12345));
    place.restore();
    EXPECT_EQ(hist.recNo(), start);
    EXPECT_EQ(visible("ACCOUNT"), (Strings{"L1", "L6", "L4"}));
}

TEST_F(CheckHistoryTest, CheckNumbersAreWholeNumbers)
{
    EXPECT_EQ(servicing::CheckNumberOf(" 1042 "), 1042);
    EXPECT_EQ(servicing::CheckNumberOf("0"), 0);
    // Blanks are accepted around the digits but not between them. Empty input gives no number,
    // which is different from the valid number 0, and the twenty nines are too large even for a
    // 64-bit long.
    for (const char* bad : {"", "   ", "12a", "1.5", "1 2", "abc", "99999999999999999999"})
        EXPECT_FALSE(servicing::CheckNumberOf(bad)) << bad;
}

TEST_F(CheckHistoryTest, TheInvestorsEntriesOfTheCheckGoToTheWorkTable)
{
    ASSERT_TRUE(core::CreateTempChk(folder.path()));
    servicing::ServicingBank bank;
    bank.name = "First Bank";
    bank.cityLine = "Fresno, CA 93701";
    bank.micrRouting = "123456780";
    bank.account = "0012345";
    bank.branch = "Main";
    const base::Date today = base::Date::fromYmd(2024, 3, 5);
    // Without a new number the copy keeps the check's own number and date; with 1200 it takes that
    // number and today's date. The net case takes the fee off the interest: 100 - 2.5 = 97.5 and
    // 30 - 2.5 = 27.5.
    const struct {
        bool net;
        std::optional<long> newNumber;
        Strings numbers, dates, interest;
    } cases[] = {
        {false, std::nullopt, {"500", "500"}, {"01/10/2024", "01/10/2024"}, {"100", "30"}},
        {true, 1200, {"1200", "1200"}, {"03/05/2024", "03/05/2024"}, {"97.5", "27.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.net);
        xbase::Table temp(folder.file("TEMPCHK.DBF"));
        temp.open(xbase::OpenMode::Exclusive);
        // Emptied for each case, otherwise the second copy would be added to the two rows of the
        // first.
        temp.emptyTable();
        // The result counts the copied entries: L1 and L6. L3 has the same check number but
        // belongs to B and stays out.
        EXPECT_EQ(servicing::CopyCheckToTempChk(hist, "A", 500, bank, c.net, temp, c.newNumber, today), 2);
        // The table is held exclusively, so it is closed before the folder reads its columns.
        temp.close();
        EXPECT_EQ(folder.column("TEMPCHK", "ACCOUNT"), (Strings{"L1", "L6"}));
        EXPECT_EQ(folder.column("TEMPCHK", "CHK_NUM"), c.numbers);
        EXPECT_EQ(folder.column("TEMPCHK", "CHK_DATE"), c.dates);
        EXPECT_EQ(folder.column("TEMPCHK", "INTEREST"), c.interest);
        EXPECT_EQ(folder.column("TEMPCHK", "TR_BKNAME"), (Strings{"First Bank", "First Bank"}));
        EXPECT_EQ(folder.column("TEMPCHK", "TR_BKCITY"), (Strings{"Fresno, CA 93701", "Fresno, CA 93701"}));
        EXPECT_EQ(folder.column("TEMPCHK", "TR_BKBRNCH"), (Strings{"Main", "Main"}));
    }
    // The history is not touched by the copy.
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM"), (Strings{"500", "700", "500", "501", "800", "500", "900"}));
}

TEST_F(CheckHistoryTest, RenumberingChangesOnlyThisInvestorsEntriesOfTheCheck)
{
    const base::Date today = base::Date::fromYmd(2024, 3, 5);
    EXPECT_EQ(servicing::RenumberCheck(hist, "A", 500, 1200, today), 2);
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM"), (Strings{"1200", "700", "500", "501", "800", "1200", "900"}));
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_DATE"),
              (Strings{"03/05/2024", "01/11/2024", "01/12/2024", "02/01/2024", "01/15/2024", "03/05/2024", "01/20/2024"}));
    // No entry of A carries 500 after the first call, so a repeated renumbering finds nothing to
    // change.
    EXPECT_EQ(servicing::RenumberCheck(hist, "A", 500, 1300, today), 0);
    // B does have a check 500; the 0 comes from the new number being equal to the old one.
    EXPECT_EQ(servicing::RenumberCheck(hist, "B", 500, 500, today), 0);
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM")[2], "500");
}

} // namespace
