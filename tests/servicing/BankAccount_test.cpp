// The servicing bank account's figures on a fixture of receipts and checks.
#include "servicing/BankAccount.h"

#include "core/MainCommands.h"
#include "core/Balancing.h"
#include "BankFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using base::Currency;
using base::Date;

namespace {

using namespace banktest;

TEST_F(BankAccount, DailyCashByDepositDateListsTheRangeAndCarriesTheRestIntoTheBeginningBalance)
{
    servicing::DailyCashOptions o{D(7, 1), D(7, 31), true, true, {}};
    int steps = 0;
    o.step = [&] { ++steps; };
    EXPECT_EQ(servicing::BuildDailyCash(data, o), C("1600.00"));  // 2000 received less 400 paid
    EXPECT_GT(steps, 0);
    const auto rows = work();
    ASSERT_EQ(rows.size(), 6u);
    const std::string blank(8, ' ');
    // The 1 July deposit still carries its receipt date.
    EXPECT_EQ(rows[0].recDate, "20260630");
    EXPECT_EQ(rows[0].depAmount, "1000.00");
    EXPECT_EQ(rows[0].depDate, "20260701");
    EXPECT_EQ(rows[0].desc, "07/01/2026 Payment");
    EXPECT_EQ(rows[0].paidTo, "JONES");
    // The reversal is money out, dated by its deposit date.
    EXPECT_EQ(rows[1].chkAmount, "500.00");
    EXPECT_EQ(rows[1].depAmount, "0.00");
    EXPECT_EQ(rows[1].chkDate, "20260710");
    EXPECT_EQ(rows[1].desc, "NSF returned");
    EXPECT_EQ(rows[2].account, "A5");
    EXPECT_EQ(rows[2].chkNum, "0");  // BANK_NUM "12A"
    // The broker's check: selected by 3 July, listed under 5 July.
    EXPECT_EQ(rows[3].account, "BROKER");
    EXPECT_EQ(rows[3].recDate, "20260705");
    EXPECT_EQ(rows[3].chkDate, "20260705");
    EXPECT_EQ(rows[3].paidTo, "");
    EXPECT_EQ(rows[4].paidTo, "SMITH TRUST");
    EXPECT_EQ(rows[4].chkNum, "902");
    EXPECT_EQ(rows[4].desc, "JONES");
    EXPECT_EQ(rows[5].desc, "VOID");
    EXPECT_EQ(rows[5].paidTo, "");  // investor I9 is missing
    EXPECT_FALSE(folder.exists("TEMPDAY.CDX"));

    // With no row outside the dates but after them, the ending balance is the account's balance.
    Currency ending = Currency();
    for (const WorkRow& r : rows)
        ending += C(r.depAmount.c_str()) - C(r.chkAmount.c_str());
    EXPECT_EQ(C("1600.00") + ending, servicing::AccountBalanceAsOf(data, D(7, 31)));
}

TEST_F(BankAccount, DailyCashByReceiptDateCountsTheJuneReceiptBeforeTheRange)
{
    servicing::DailyCashOptions o{D(7, 1), D(7, 31), false, false, {}};
    EXPECT_EQ(servicing::BuildDailyCash(data, o), C("2600.00"));
    const auto rows = work();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].account, "A3");
    for (const WorkRow& r : rows)
        EXPECT_EQ(r.desc, "");  // without comments
}

TEST_F(BankAccount, DailyCashRefusesAWorkTableAnotherUserHoldsAndLeavesItAlone)
{
    servicing::DailyCashOptions o{D(7, 1), D(7, 31), true, false, {}};
    servicing::BuildDailyCash(data, o);
    const auto before = qvtest::FolderFiles(folder.path());
    xbase::Table other;
    other.setPath(folder.file("TEMPDAY.DBF"));
    other.open(xbase::OpenMode::Exclusive);
    EXPECT_THROW(servicing::BuildDailyCash(data, o), servicing::WorkTableBusy);
    other.close();
    EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);
    // And the next run, once the other user is done, rebuilds it.
    EXPECT_EQ(servicing::BuildDailyCash(data, o), C("1600.00"));
    EXPECT_EQ(work().size(), 6u);
}

TEST_F(BankAccount, AccountBalanceCountsTheWholeHistoryUpToTheDay)
{
    const std::vector<std::pair<Date, const char*>> cases = {
        {D(6, 14), "0.00"},      {D(6, 15), "2000.00"}, {D(6, 30), "1600.00"},
        {D(7, 1), "2600.00"},    {D(7, 31), "2100.00"}, {D(8, 5), "2000.00"},
    };
    for (auto [day, expected] : cases)
        EXPECT_EQ(servicing::AccountBalanceAsOf(data, day), C(expected)) << day.toMdy();
}

TEST(BankRecReports, TheChoiceTableRunsItsReports)
{
    using servicing::BankRecChoice;
    struct Case {
        BankRecChoice choice;
        std::vector<std::pair<std::string, int>> runs;
    };
    const std::vector<Case> cases = {
        {{false, false, false, true}, {{"QV_BRCN1.RPT", 1}, {"QV_BRCN2.RPT", 2}}},
        {{false, false, true, true}, {{"QV_BRCN1.RPT", 1}, {"QV_BRCN20.RPT", 4}}},
        {{false, true, false, false}, {{"QV_BRCN1.RPT", 1}, {"QV_BRCN3.RPT", 3}}},
        {{false, true, true, true}, {{"QV_BRCN1.RPT", 1}, {"QV_BRCN30.RPT", 5}}},
        {{true, false, false, true}, {{"QV_BRCNC.RPT", 2}}},
        {{true, false, true, true}, {{"QV_BRCNC.RPT", 4}}},
        {{true, true, false, true}, {{"QV_BRCNC.RPT", 3}}},
        {{true, true, true, true}, {{"QV_BRCNC.RPT", 5}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, int>> got;
        for (const auto& r : servicing::BankRecReports(c.choice))
            got.emplace_back(r.reportFile, r.reportType);
        EXPECT_EQ(got, c.runs);
    }
    EXPECT_EQ(servicing::ReportDateFormula(D(7, 1)), "Date ( 2026, 07, 01 )");
    EXPECT_EQ(core::DoubleQuotedFormulaText("Say \"Hi\" Co"), "\"Say \"\"Hi\"\" Co\"");
}

TEST(Balancing, TheDifferenceAndItsMessage)
{
    struct Case {
        const char *deposits, *checks, *bank, *ours, *difference, *message;
    };
    const Case cases[] = {
        {"0", "0", "0", "0.00", "0.00", "Congratulations, You are in Balance !"},
        {"10000", "7500", "2600", "2500.00", "100.00", "Check For Uncleared Checks or Payments Not Entered !"},
        {"10000", "7500", "2400", "2500.00", "-100.00", "Check For Uncleared Payments or Checks Not Posted !"},
    };
    for (const Case& c : cases) {
        const auto r = core::CompareBalance(C(c.deposits), C(c.checks), C(c.bank));
        EXPECT_EQ(r.ours.toString(), c.ours);
        EXPECT_EQ(r.difference.toString(), c.difference);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST_F(BankAccount, ClearedTotalsCountEveryClearedRowAndNoOther)
{
    EXPECT_EQ(servicing::ClearedTotalsOf(data).balance(), Currency());
    // Clear A1's receipt, the reversal and the $0 check (it counts although the grid never shows it).
    HeldTable s(data, data.tblServFile), c(data, data.tblChkHist);
    for (data.tblServFile.first(); !data.tblServFile.eof(); data.tblServFile.next())
        if (data.tblServFile.asString("ACCOUNT") == "A1" || data.tblServFile.asString("ACCOUNT") == "A3") {
            data.tblServFile.edit();
            data.tblServFile.setString("CLEARED", "X");
            data.tblServFile.post();
        }
    for (data.tblChkHist.first(); !data.tblChkHist.eof(); data.tblChkHist.next())
        if (data.tblChkHist.asInteger("CHK_NUM") >= 902) {
            data.tblChkHist.edit();
            data.tblChkHist.setString("CLEARED", "X");
            data.tblChkHist.post();
        }
    std::vector<std::string> messages;
    const auto t = servicing::ClearedTotalsOf(data, [&](const char* m) { messages.emplace_back(m); });
    EXPECT_EQ(t.deposits, C("500.00"));
    EXPECT_EQ(t.checks, C("350.00"));
    EXPECT_EQ(messages, (std::vector<std::string>{"Totalling Deposits... Please Wait.",
                                                  "Totalling Check... Please Wait.", ""}));
}

TEST_F(BankAccount, FindFiltersByValuesAndAllMarksOnlyWhatTheFilterShows)
{
    using servicing::MarkingFilter;
    const Date none = servicing::FilterBlankDate();
    // Typed texts enter only as numbers; anything else is refused.
    EXPECT_EQ(MarkingFilter(true, "902", none, ""), "CHK_NUM <> 0 AND TOTAL_CHK <> 0 AND CHK_NUM = 902");
    EXPECT_EQ(MarkingFilter(false, "902", D(7, 10), "-500"), "DEP_DATE = '07/10/2026' AND AMT_REC = -500.00");
    EXPECT_EQ(MarkingFilter(false, "", none, ""), "");
    EXPECT_EQ(MarkingFilter(true, "1 OR .T.", none, ""), std::nullopt);
    EXPECT_EQ(MarkingFilter(true, "", none, "0) OR (1=1"), std::nullopt);

    HeldTable held(data, data.tblChkHist), s(data, data.tblServFile);
    xbase::Table& c = data.tblChkHist;
    auto shown = [](xbase::Table& t, const char* field) {
        std::vector<std::string> v;
        for (t.first(); !t.eof(); t.next())
            v.push_back(t.asString(field));
        return v;
    };
    c.setFilter(servicing::kCheckBaseFilter);
    EXPECT_EQ(shown(c, "CHK_NUM"), (std::vector<std::string>{"900", "901", "902", "904"}));  // no $0 check
    c.setFilter(*MarkingFilter(true, "", D(7, 15), ""));
    EXPECT_EQ(shown(c, "CHK_NUM"), (std::vector<std::string>{"902"}));

    // A second Find replaces the first.
    xbase::Table& d = data.tblServFile;
    d.setFilter(*MarkingFilter(false, "", none, "1000"));
    EXPECT_EQ(shown(d, "ACCOUNT"), (std::vector<std::string>{"A1"}));
    d.setFilter(*MarkingFilter(false, "", none, "300.00"));
    EXPECT_EQ(shown(d, "ACCOUNT"), (std::vector<std::string>{"A5"}));

    c.setFilter(*MarkingFilter(true, "901", none, ""));
    EXPECT_EQ(servicing::MarkAllCleared(c), 1);
    c.setFilter("");
    EXPECT_EQ(shown(c, "CLEARED"), (std::vector<std::string>{"", "X", "", "", ""}));
}

TEST(DepositSlip, TitleAndSelection)
{
    servicing::DepositSlipChoice c{D(7, 1), D(7, 31), false, "O\"BRIEN"};
    EXPECT_EQ(servicing::DepositSlipTitle(c), "Received From 07/01/2026 To 07/31/2026");
    EXPECT_EQ(servicing::DepositSlipSelection(c),
              "{Servfile.DATE_REC} in Date (2026, 07, 01) to Date (2026, 07, 31) and (not ({Servfile.PAST_CODE} = "
              "\"NSF\" and {Servfile.AMT_REC} <= 0))and {Servfile.USER} = \"O\"\"BRIEN\"");
    c.byDepositDate = true;
    c.user.clear();
    EXPECT_EQ(servicing::DepositSlipTitle(c), "Deposited From 07/01/2026 To 07/31/2026");
    EXPECT_EQ(servicing::DepositSlipSelection(c),
              "{Servfile.DEP_DATE} in Date (2026, 07, 01) to Date (2026, 07, 31) and (not ({Servfile.PAST_CODE} = "
              "\"NSF\" and {Servfile.AMT_REC} <= 0))");
}

} // namespace
