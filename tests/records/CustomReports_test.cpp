// The custom reports window's request (its nine formulas, every text one quoted literal), the
// logged-on user's ranges, a missing report file, and the audit-log report read back from PDF.
#include "core/Reporter.h"
#include "core/ReporterForm.h"
#include "RecordsFixture.h"

#include "base/Clock.h"
#include "core/ReportRunner.h"
#include "report/Render.h"
#include "report/Report.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "support/PdfText.h"

#include <QPushButton>

#include <cstdio>
#include <sys/wait.h>

using base::Date;

namespace {

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(CustomReportRequest, TheNineFormulasInOrderEachTextQuoted)
{
    core::CustomReportRanges r;
    r.startDate = Date::fromYmd(2024, 1, 15);
    r.endDate = Date::fromYmd(2024, 12, 31);
    r.endAcct = "ZZZ";
    r.endInv = "ZZZ";
    r.startOther = "O'NEIL";
    r.endOther = "ZZZ";
    const core::ReportRequest q = core::CustomReportRequest("MYREP.RPT", r, "O'Neil Lending");
    EXPECT_EQ(q.formulaNames, (std::vector<std::string>{"StartDate", "EndDate", "StartAcct", "EndAcct", "StartInv",
                                                        "EndInv", "StartOther", "EndOther", "CompanyName"}));
    EXPECT_EQ(q.formulaValues,
              (std::vector<std::string>{"Date(2024, 01, 15)", "Date(2024, 12, 31)", "''", "'ZZZ'", "''", "'ZZZ'",
                                        "'O''NEIL'", "'ZZZ'", "'O''Neil Lending'"}));
    EXPECT_TRUE(q.recordSelection.empty());
    EXPECT_TRUE(q.dataPath.empty());
    EXPECT_TRUE(q.windowTitle.empty());
    EXPECT_EQ(q.reportFile, "MYREP.RPT");
}

class CustomReports : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        rectest::RecordsTest::SetUp();
        qvtest::prompts().clear();
        qvtest::prompts().tolerateMessages();
    }
    void TearDown() override
    {
        qvtest::prompts().tolerateMessages(false);
        qvtest::prompts().clear();
        rectest::RecordsTest::TearDown();
    }
};

TEST_F(CustomReports, TheLoggedOnUsersRangesAndAMissingFileKeepTheWindowOpen)
{
    folder.addRow("USERS", {{"NAME", "ANN"}, {"START_REP", "AAA"}});
    folder.addRow("USERS", {{"NAME", "BOB"}, {"START_REP", "O'NEIL"}, {"START_DATE", "20240115"}});
    folder.addRow("REPORTS", {{"TITLE", "Mine"}, {"FILE", "NOSUCH.RPT"}});
    data->UserName = "BOB";
    TfrmCRpt runner;
    frmCRpt = &runner;
    {
        TfrmReporter w(main.get());
        w.show();
        settle();
        EXPECT_EQ(data->tblUsers.asString("NAME"), "BOB");
        EXPECT_EQ(w.edtStartOther->text(), QStringLiteral("O'NEIL"));
        w.OkBtn->click();
        settle();
        EXPECT_TRUE(qvtest::prompts().saw("NOSUCH.RPT")) << (qvtest::prompts().texts().empty() ? "" : qvtest::prompts().texts().front());
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.modalResult(), ui::mrNone);
    }
    EXPECT_EQ(data->UseCount(data->tblUsers), 0);
}

TEST_F(CustomReports, TheAuditLogPrintsTheRangeByDayWithItsCounts)
{
    base::clock::FixedClock clock(Date::fromYmd(2025, 3, 10));
    {
        TfrmAuditRpt w(main.get());
        EXPECT_EQ(w.dtFrom->date(), Date::fromYmd(2025, 1, 1));
        EXPECT_EQ(w.dtTo->date(), Date::fromYmd(2025, 3, 10));
        const core::ReportRequest q = core::AuditReportRequest(folder.path(), w.dtFrom->date(), w.dtTo->date());
        EXPECT_EQ(q.formulaValues, (std::vector<std::string>{"Date(2025,01,01)", "Date(2025,03,10)"}));
        EXPECT_EQ(q.reportFile, "QV_Audit.rpt");
        EXPECT_EQ(q.windowTitle, "Audit Log Report");
    }
    folder.setCompany({{"CO_NAME", "First Lending"}});
    const auto row = [&](const char* day, const char* user, const char* account, const char* action,
                         const char* entry) {
        folder.addRow("TAUD", {{"ENTRY_DAY", day}, {"USER", user}, {"ACCOUNT", account}, {"ADD_EDIT", action},
                               {"ENTRY", entry}});
    };
    row("20241231", "ANN", "100", "ADD", "too early");
    row("20250105", "ANN", "100", "ADD", "new loan");
    row("20250203", "BOB", "200", "EDIT", "rate changed");
    row("20250105", "BOB", "300", "DEL", "deleted one");
    row("20250311", "ANN", "100", "EDIT", "too late");
    report::Report r = report::Report::load(core::ReportFilePath(folder.path(), "QV_Audit.rpt"));
    core::ReportRequest q = core::AuditReportRequest(folder.path(), Date::fromYmd(2025, 1, 1), Date::fromYmd(2025, 3, 10));
    core::ApplyReportSettings(r, q, folder.path());
    const std::string pdf = folder.file("audit.pdf");
    report::writePdf(r.run(), pdf);
    const std::string text = qvtest::PdfText(pdf);
    for (const char* part : {"First Lending", "From 01/01/2025 to 03/10/2025", "new loan", "rate changed",
                             "deleted one", "Page 1 of 1"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(text.find("too early"), std::string::npos) << text;
    EXPECT_EQ(text.find("too late"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "01/05/2025"), 1u) << "one group per day\n" << text;
    EXPECT_LT(text.find("new loan"), text.find("deleted one")) << "in file order within the day";
    EXPECT_LT(text.find("deleted one"), text.find("rate changed")) << "by day";
    for (const char* line : {"Number of entries:", "ADD:", "EDIT:", "DEL:"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    const auto figureAfter = [&](const char* label) {
        const std::size_t at = text.find(label);
        const std::size_t digit = text.find_first_of("0123456789", at);
        return text.substr(digit, 1);
    };
    EXPECT_EQ(figureAfter("Number of entries:"), "3");
    EXPECT_EQ(figureAfter("ADD:"), "1");
    EXPECT_EQ(figureAfter("EDIT:"), "1");
    EXPECT_EQ(figureAfter("DEL:"), "1");
}
