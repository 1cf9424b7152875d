// The demo company of `qvdata demo`, laid out on a set day (June 17, 2024): its loans were funded
// on February 1 and their payments of March, April and May were posted and paid by that day's
// check run. What the posting took off each balance and what the check runs paid must agree
// with the payments themselves.
#include "Demo.h"

#include "base/Clock.h"
#include "base/Currency.h"
#include "base/Date.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/ReportRunner.h"
#include "report/Report.h"
#include "reports/BalanceReports.h"
#include "support/PdfText.h"
#include "xbase/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using base::Currency;
using base::Date;

// Runs over each row of a table of the folder.
template <typename F>
void eachRow(const std::string& folder, const std::string& table, F f)
{
    xbase::Table t(folder + "/" + table);
    t.open(xbase::OpenMode::ReadOnly);
    for (t.first(); !t.eof(); t.next())
        f(t);
    t.close();
}

} // namespace

TEST(DemoFolder, BalancesAndChecksAgreeWithThePaymentsPostedAndPaid)
{
    base::clock::FixedClock day{Date::fromYmd(2024, 6, 17)};
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString() + "/demo";
    qvdemo::LayOutDemoFolder(folder, QV_SOURCE_DIR "/resources");

    std::map<std::string, Currency> principal;
    std::map<std::string, int> posted;
    Currency distributed;
    eachRow(folder, "SERVFILE.DBF", [&](xbase::Table& t) {
        EXPECT_TRUE(t.asBoolean("POSTED") && t.asBoolean("PRINTED")) << t.asString("ACCOUNT");
        principal[t.asString("ACCOUNT")] += t.asCurrency("PRINCIPAL");
        ++posted[t.asString("ACCOUNT")];
        distributed += t.asCurrency("INTEREST") + t.asCurrency("PRINCIPAL");
        EXPECT_EQ(t.asCurrency("INTEREST") + t.asCurrency("PRINCIPAL"), t.asCurrency("AMT_REC"));
    });
    std::map<std::string, std::string> types;
    eachRow(folder, "LOAN.DBF", [&](xbase::Table& t) {
        const std::string account = t.asString("ACCOUNT");
        types[account] = t.asString("TYPE_LOAN");
        EXPECT_EQ(posted[account], qvdemo::PaidMonths) << account;
        EXPECT_FALSE(principal[account].isZero() && t.asString("TYPE_LOAN") != "I") << account;
        EXPECT_EQ(t.asCurrency("REM_BAL"), t.asCurrency("LOANAMT") - principal[account]) << account;
        EXPECT_EQ(t.asDate("INT_PAID_2"), Date::fromYmd(2024, 5, 1)) << account;
    });
    EXPECT_EQ(types.size(), std::size(qvdemo::Accounts));
    EXPECT_EQ(types["1002"], "I");

    // Every entry was paid: the checks of the history, one per investor and month, add up to
    // what the payments distributed, and the company's next check number follows the last.
    int pending = 0;
    eachRow(folder, "CHK_FILE.DBF", [&](xbase::Table&) { ++pending; });
    EXPECT_EQ(pending, 0);
    Currency paid;
    std::map<long, std::string> checks;
    eachRow(folder, "CHK_HIST.DBF", [&](xbase::Table& t) {
        paid += t.asCurrency("TOTAL_CHK");
        checks[static_cast<long>(t.asInteger("CHK_NUM"))] = t.asString("INV_NUM");
    });
    EXPECT_FALSE(distributed.isZero());
    EXPECT_EQ(paid, distributed);
    EXPECT_EQ(checks.size(), 3u * qvdemo::PaidMonths);
    std::string company;
    eachRow(folder, "COMPANY.DBF", [&](xbase::Table& t) { company = t.asString("CHK_NUM"); });
    EXPECT_EQ(company, std::to_string(checks.rbegin()->first + 1));
    int ach = 0;
    eachRow(folder, "INVESTOR.DBF", [&](xbase::Table& t) { ach += t.asBoolean("DIRECT_DEP") ? 1 : 0; });
    EXPECT_EQ(ach, 1);
    EXPECT_FALSE(std::filesystem::exists(tmp.path().toStdString() + "/.demo.demo-part"));

    // The loan balance report of the day prints each of those balances.
    std::vector<std::string> balances;
    eachRow(folder, "LOAN.DBF", [&](xbase::Table& t) {
        balances.push_back(t.asCurrency("REM_BAL").toString());
        balances.back().insert(balances.back().size() - 6, ",");  // 119801.87 -> 119,801.87
    });
    TfrmMain::SetDataPath(folder);
    TData data;
    data.Connect(folder);
    data.UserName = "ADMIN";
    data.UserLevel = 5;
    data.UserFolder = folder + "/USERS/ADMIN";
    std::filesystem::create_directories(data.UserFolder);
    std::filesystem::copy_file(folder + "/TRPT_GEN.DBF", data.UserFolder + "/TRPT_GEN.DBF");
    reports::DialogValues v;
    v.asOfDate = Date::today();
    v.endAcct = "ZZZ";
    v.companyName = "Harbor Demo Mortgage";
    const core::ReportRequest request = reports::LoanBalRuns(data, v).runs.at(0);
    TfrmMain::SetDataPath({});
    report::Report r = report::Report::load(core::ReportFilePath(folder, request.reportFile));
    core::ApplyReportSettings(r, request, core::ReportTablePath(folder, request.dataPath));
    const std::string text = qvtest::PdfText(r.run());
    for (const std::string& b : balances)
        EXPECT_NE(text.find(b), std::string::npos) << b << "\n" << text;
    for (const char* name : {"Lee", "Marsh", "Nash", "Ortiz"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST(DemoFolder, IsLaidOutOnlyInAnEmptyOrMissingFolder)
{
    base::clock::FixedClock day{Date::fromYmd(2024, 6, 17)};
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString() + "/kept";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/LOAN.DBF") << "the user's own";
    EXPECT_THROW(qvdemo::LayOutDemoFolder(folder, QV_SOURCE_DIR "/resources"), std::runtime_error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    std::ifstream in(folder + "/LOAN.DBF");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "the user's own");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1);

    // An empty folder takes the demo.
    const std::string empty = tmp.path().toStdString() + "/empty";
    std::filesystem::create_directories(empty);
    qvdemo::LayOutDemoFolder(empty, QV_SOURCE_DIR "/resources");
    EXPECT_TRUE(std::filesystem::exists(empty + "/COMPANY.DBF"));
}
