// The pre-check report: the entries a check run with the hold date would pay, by investor, with
// the run's own check count (13-line stubs, a "P:" comment taking two lines, one check for
// ONECHECK), sums of amounts rounded to cents, the notices, the mark of an unfinished run, and
// the totals with the coming broker check.
#include "servicing/PreCheck.h"
#include "servicing/PreCheckReport.h"

#include "ServicingFixture.h"

#include "core/FormCRpt.h"
#include "core/Placeholders.h"
#include "ui/DatePicker.h"
#include "ui/ReportPreview.h"
#include "xbase/Table.h"

#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

TEST(PreCheckFormulas, TheCompanyNameQuotedUpperCasedAndTheHoldDateAsAQuotedText)
{
    const servicing::ReportFormulas f =
        servicing::PreCheckFormulas("O'Neil Lending", base::Date::fromYmd(2024, 3, 5));
    EXPECT_EQ(f.names, (Strings{"Co_Name", "HoldDate"}));
    EXPECT_EQ(f.values, (Strings{"'O''NEIL LENDING'", "Date (\"2024, 03, 05\")"}));
}

class PreCheckTest : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        frmCRpt = &runner;
        folder.setCompany({{"CO_NAME", "Harbor Mortgage"}});
    }
    void TearDown() override
    {
        frmCRpt = nullptr;
        ServicingTest::TearDown();
    }
    void investor(const std::string& number, const std::string& name, qvtest::FieldValues extra = {})
    {
        qvtest::FieldValues row = {{"INV_NUM", number}, {"INV_NAME", name}};
        row.insert(row.end(), extra.begin(), extra.end());
        folder.addRow("INVESTOR", row);
    }
    void entry(const std::string& inv, const std::string& account, const std::string& total,
               qvtest::FieldValues extra = {})
    {
        qvtest::FieldValues row = {{"INV_NUM", inv}, {"ACCOUNT", account}, {"TOTAL_CHK", total},
                                   {"INTEREST", total}, {"HOLD_DATE", "20240301"}, {"PMT_NUM", "3"}};
        row.insert(row.end(), extra.begin(), extra.end());
        folder.addRow("CHK_FILE", row);
    }
    // The report the dialog shows for a hold date: its texts, the preview closed.
    Strings run(base::Date hold)
    {
        TDlgPreCheck w;
        w.AsOfDate->setDate(hold);
        w.OKBtnClick();
        EXPECT_EQ(w.modalResult(), ui::mrOk);
        settle();
        Strings texts;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::ReportPreview*>(top); p && p->isVisible()) {
                EXPECT_EQ(p->windowTitle().toStdString(), "Pre-Check Report - QV_PreCk.Rpt");
                texts = p->model().texts();
                p->close();
            }
        return texts;
    }
    static bool has(const Strings& texts, const std::string& t)
    {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }
    TfrmCRpt runner;
};

TEST_F(PreCheckTest, ListsWhatTheRunWouldPayWithItsCheckCountAndTotals)
{
    EXPECT_FALSE(core::IsPlaceholderClass("TDlgPreCheck"));
    // A1 by direct deposit (with bank data the export accepts): two entries of 10.005 (20.02 once each is rounded to cents, not
    // 20.01), a fee of 1.50, one still numbered by a run that was not confirmed, and a notice.
    investor("A1", "Alan Archer",
             {{"DIRECT_DEP", "T"}, {"I_BK_ABA", "222000037"}, {"I_BK_ACCT", "9876 5432"}, {"I_BK_TCODE", "22"}});
    entry("A1", "100", "10.005", {{"SRVC_FEE", "1.5"}, {"CHK_PAID", "T"}, {"CHK_NUM", "990"}});
    entry("A1", "101", "10.005");
    entry("A1", "102", "0", {{"INTEREST", "0"}});
    // B2 takes one check for its 15 entries; one fee of 2.00 was collected already.
    investor("B2", "Beth Brook", {{"ONECHECK", "T"}});
    for (int i = 0; i < 15; ++i)
        entry("B2", std::to_string(200 + i), "1", {{"SRVC_FEE", "2"}, {"SRVC_FEE_P", i == 0 ? "T" : "F"}});
    // C3: twelve lines, then an entry with a "P:" comment that needs two: a second check.
    investor("C3", "Cara Cole");
    for (int i = 0; i < 12; ++i)
        entry("C3", std::to_string(300 + i), "2");
    entry("C3", "320", "5", {{"COMMENTS", "P: principal reduction"}});
    // D4's only entry is held past the hold date.
    investor("D4", "Dan Dorn");
    entry("D4", "400", "50", {{"HOLD_DATE", "20240320"}});

    const auto before = qvtest::FolderFiles(folder.path());
    const Strings texts = run(base::Date::fromYmd(2024, 3, 5));
    for (const char* t : {"HARBOR MORTGAGE", "Check Hold Date As of 03/05/2024", "A1", "Alan Archer", "ACH", "B2",
                          "Beth Brook", "1 check", "C3", "Cara Cole", "no payment received", "*",
                          "P: principal reduction", "Total A1   Checks: 1", "Total B2   Checks: 1",
                          "Total C3   Checks: 2", "20.02", "15.00", "29.00"})
        EXPECT_TRUE(has(texts, t)) << t;
    EXPECT_FALSE(has(texts, "D4"));
    EXPECT_FALSE(has(texts, "Dan Dorn"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "ACH"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "*"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "no payment received"), 1);
    // The end: 3 investors, 4 checks, net 20.02 + 15.00 + 29.00, the broker's 1.50 + 14 x 2.00.
    const auto at = std::find(texts.begin(), texts.end(), "Investors");
    ASSERT_NE(at, texts.end());
    const Strings footer(at, texts.end());
    for (const char* t : {"3", "Checks", "4", "Total Net", "64.02", "Broker Check", "29.50"})
        EXPECT_TRUE(has(footer, t)) << t;
    EXPECT_FALSE(has(texts, "No records for this selection."));
    // The entries and the investors are as they were.
    const auto after = qvtest::FolderFiles(folder.path());
    for (const char* file : {"CHK_FILE.DBF", "CHK_FILE.CDX", "INVESTOR.DBF"})
        EXPECT_EQ(after.at(file), before.at(file)) << file;
}

TEST_F(PreCheckTest, AnEarlierHoldDateFindsNothing)
{
    investor("A1", "Alan Archer");
    entry("A1", "100", "610");
    const Strings texts = run(base::Date::fromYmd(2024, 2, 29));
    EXPECT_TRUE(has(texts, "No records for this selection."));
    EXPECT_FALSE(has(texts, "A1"));
}

} // namespace
