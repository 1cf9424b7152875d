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

} // namespace
