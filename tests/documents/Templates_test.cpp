/*
 * Exercises the document template rules, the template maintenance window and the merge fields
 * report. The rule checks need no data, while the other tests run on a fixture folder with two
 * template rows. The window test follows the shared WPDOCS table through sorting and closing. The
 * report test writes values into WPTABLE, renders the report to PDF and searches the extracted
 * text.
 */
#include "documents/DocMaint.h"
#include "documents/Templates.h"
#include "documents/Windows.h"
#include "documents/Wptable.h"

#include "core/MergeTable.h"
#include "records/RecordsFixture.h"
#include "core/ReportRunner.h"
#include "report/Render.h"
#include "report/Report.h"
#include "support/PdfText.h"

#include <QPushButton>

namespace {

TEST(TemplateRules, TypeAndGroupAsStored)
{
    struct Case {
        const char* typed;
        std::optional<std::string> stored;
    };
    // Input is trimmed and upper-cased; a blank is stored as empty, while nullopt means the entry
    // is refused.
    for (const Case& c : {Case{"B", "B"}, Case{"l", "L"}, Case{"", ""}, Case{" ", ""}, Case{"X", std::nullopt},
                          Case{"BL", std::nullopt}})
        EXPECT_EQ(documents::TemplateTypeText(c.typed), c.stored) << c.typed;
    EXPECT_EQ(documents::TemplateGroupText("o'neil"), "O'NEIL");
    // The result is formula text, so it carries its own quotes. Hiding ends between levels 3 and
    // 4.
    EXPECT_EQ(documents::HideSecretsFormula(3), "'Y'");
    EXPECT_EQ(documents::HideSecretsFormula(4), "'N'");
}

// The base setup comes first because the rows go into its folder. Group and title orders are
// opposed, Alpha in Z and Beta in A, so the first row tells which order is active.
class DocWindows : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        rectest::RecordsTest::SetUp();
        documents::RegisterWindows();
        folder.addRow("WPDOCS", {{"GROUP", "Z"}, {"TITLE", "Alpha"}, {"FILE", "A.DOC"}, {"TYPE", "B"}});
        folder.addRow("WPDOCS", {{"GROUP", "A"}, {"TITLE", "Beta"}, {"FILE", "B.DOC"}, {"TYPE", "L"}});
    }
};

TEST_F(DocWindows, SortTwiceReturnsToTitleOrderAndClosingLeavesTitleOrder)
{
    // Creating the window opens the table, and deleting it below closes the table, hence the plain
    // pointer.
    auto* w = new TfrmDocMaint;
    xbase::Table& t = data->tblWpDocs;
    ASSERT_TRUE(t.isOpen());
    EXPECT_EQ(t.asString("TITLE").substr(0, 5), "Alpha");
    w->SortBtnClick();
    // The caption names the order the next click will give, not the current one.
    EXPECT_EQ(w->SortBtn->text().toStdString(), "Sort By Document");
    EXPECT_EQ(t.asString("TITLE").substr(0, 4), "Beta");
    w->SortBtnClick();
    EXPECT_EQ(w->SortBtn->text().toStdString(), "Sort By Group (+Document)");
    EXPECT_EQ(t.asString("TITLE").substr(0, 5), "Alpha");
    // A third click leaves group order active, so closing has to restore the title order itself.
    w->SortBtnClick();
    delete w;
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(data->IndexName(t), "TITLE");
}

TEST_F(DocWindows, TheMergeFieldsReportShowsEveryRecordAndHidesSecretsBelowLevel4)
{
    xbase::Table wp(folder.file("WPTABLE.DBF"));
    wp.open(xbase::OpenMode::Shared);
    ASSERT_EQ(wp.recordCount(), 1023u);
    // Record 68 holds a secret; 1023 is the last record, so finding its value shows the report
    // reached the end.
    core::SetMergeValue(wp, 68, "123-45-6789");
    core::SetMergeValue(wp, 1023, "the last value");
    wp.close();
    // One level on each side of the threshold at 4.
    for (int level : {2, 5}) {
        // The apostrophe checks that a company name containing a quote reaches the page intact.
        const core::ReportRequest request = documents::MergeFieldsReport(folder.path(), "O'Neil Lending", level);
        EXPECT_EQ(request.reportFile, "QV_WPTABLE.rpt");
        report::Report r = report::Report::load(core::ReportFilePath(folder.path(), request.reportFile));
        // The settings must be in place before run, which builds the pages from them.
        core::ApplyReportSettings(r, request, folder.path());
        const report::PageModel m = r.run();
        const std::string pdf = folder.file("out.pdf");
        report::writePdf(m, pdf);
        const std::string text = qvtest::PdfText(pdf);
        EXPECT_NE(text.find("O'Neil Lending"), std::string::npos);
        EXPECT_NE(text.find("Merge Fields Report"), std::string::npos);
        EXPECT_NE(text.find("Page 1 of " + std::to_string(m.pages.size())), std::string::npos);
        EXPECT_NE(text.find("(not used)"), std::string::npos);
        EXPECT_NE(text.find("the last value"), std::string::npos);
        EXPECT_NE(text.find("Borrower account"), std::string::npos);
        // Each level must show either the secret or its mask, never both.
        EXPECT_EQ(text.find("123-45-6789") != std::string::npos, level >= 4) << level;
        EXPECT_EQ(text.find("***") != std::string::npos, level < 4) << level;
    }
}

} // namespace
