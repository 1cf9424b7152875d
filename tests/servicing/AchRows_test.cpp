// The check history as the ACH export reads it, and the marks it leaves: only the rows of the
// credits the file holds.
#include "servicing/AchRows.h"
#include "xbase/Table.h"
#include <gtest/gtest.h>
#include <filesystem>

namespace {

TEST(AchRows, ReadsTheHistoryAndMarksOnlyTheWrittenCredits)
{
    const std::string dir = ::testing::TempDir() + "achrows/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    xbase::createTable(dir + "CHK_HIST.DBF", "INV_NUM,Char,10;CHK_NUM,Numeric,10;CHK_DATE,Date;TOTAL_CHK,Numeric,14,2;DIRECT_DEP,Logical;DIRECT_ACH,Char,1;");
    xbase::Table t(dir + "CHK_HIST.DBF");
    t.open();
    auto add = [&](const char* inv, long num, bool dd, const char* total) {
        t.append(); t.setString("INV_NUM", inv); t.setInteger("CHK_NUM", num);
        t.setDate("CHK_DATE", base::Date::fromYmd(2024, 2, 3)); t.setCurrency("TOTAL_CHK", base::Currency::parse(total));
        t.setBoolean("DIRECT_DEP", dd); t.post();
    };
    add("A0001", 5001, true, "600.00");
    add("B0001", 5002, false, "400.00");
    auto h = servicing::ReadAchHistory(t);
    ASSERT_EQ(h.rows.size(), 2u);
    EXPECT_EQ(h.rows[0].total, base::Currency::parse("600.00"));
    auto credits = servicing::InvestorCreditsOf(h.rows, base::Date::fromYmd(2024, 2, 1), base::Date::fromYmd(2024, 2, 3), {});
    ASSERT_EQ(credits.size(), 1u);
    servicing::MarkAchExported(t, h, credits, {0});
    h = servicing::ReadAchHistory(t);
    EXPECT_TRUE(h.rows[0].exported);
    EXPECT_FALSE(h.rows[1].exported);
}

// The ranged read through the date tag gives what the whole read gives for the range: the same
// rows in check-number order (equal numbers in record order), edges included, and the table
// left on its tag and row.
TEST(AchRows, RangedReadMatchesTheWholeReadOfTheRange)
{
    const std::string dir = ::testing::TempDir() + "achrows_range/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    xbase::createTable(dir + "CHK_HIST.DBF", "INV_NUM,Char,10;CHK_NUM,Numeric,10;CHK_DATE,Date;TOTAL_CHK,Numeric,14,2;DIRECT_DEP,Logical;DIRECT_ACH,Char,1;");
    xbase::Table t(dir + "CHK_HIST.DBF");
    t.open(xbase::OpenMode::Exclusive);
    t.addTag("CHK_NUM", "CHK_NUM");
    t.addTag("CHK_DATE1", "CHK_DATE");
    // Numbers and dates in no common order; 7003 twice across the range's first day.
    const struct { const char* inv; long num; int day; } rows[] = {
        {"A", 7005, 10}, {"B", 7001, 3}, {"C", 7003, 1}, {"D", 7002, 31}, {"E", 7003, 2},
        {"F", 7004, 5},  {"G", 7003, 5}, {"H", 7000, 4}, {"I", 7006, 2},
    };
    for (const auto& r : rows) {
        t.append(); t.setString("INV_NUM", r.inv); t.setInteger("CHK_NUM", r.num);
        t.setDate("CHK_DATE", base::Date::fromYmd(2024, 3, r.day)); t.setBoolean("DIRECT_DEP", true); t.post();
    }
    t.setIndexTag("CHK_NUM");
    auto names = [](const servicing::AchHistory& h) {
        std::string s;
        for (std::size_t i = 0; i < h.rows.size(); ++i)
            s += h.rows[i].invNum + std::to_string(h.recNos[i]) + " ";
        return s;
    };
    const struct { int from, to; } ranges[] = {{2, 5}, {1, 31}, {6, 9}, {31, 31}, {11, 30}};
    for (const auto& r : ranges) {
        const base::Date from = base::Date::fromYmd(2024, 3, r.from), to = base::Date::fromYmd(2024, 3, r.to);
        t.findKey(7004.0);
        const std::uint32_t at = t.recNo();
        const servicing::AchHistory ranged = servicing::ReadAchHistoryRange(t, from, to);
        EXPECT_EQ(t.indexTag(), "CHK_NUM");
        EXPECT_EQ(t.recNo(), at);
        servicing::AchHistory whole;
        const servicing::AchHistory all = servicing::ReadAchHistory(t);
        for (std::size_t i = 0; i < all.rows.size(); ++i)
            if (!(all.rows[i].chkDate < from) && !(all.rows[i].chkDate > to)) {
                whole.rows.push_back(all.rows[i]);
                whole.recNos.push_back(all.recNos[i]);
            }
        EXPECT_EQ(names(ranged), names(whole)) << r.from << ".." << r.to;
    }
    EXPECT_EQ(names(servicing::ReadAchHistoryRange(t, base::Date::fromYmd(2024, 3, 2), base::Date::fromYmd(2024, 3, 5))),
              "H8 B2 E5 G7 F6 I9 ");
    // In record order every row is read and the range kept all the same.
    t.setIndexTag("");
    EXPECT_EQ(names(servicing::ReadAchHistoryRange(t, base::Date::fromYmd(2024, 3, 2), base::Date::fromYmd(2024, 3, 5))),
              "B2 E5 F6 G7 H8 I9 ");
}

} // namespace
