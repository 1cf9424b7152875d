// The daily cash and bank reconciliation dialogs, headless.
#include "servicing/DailyCash.h"

#include "BankFixture.h"
#include "base/Clock.h"
#include "core/FormCRpt.h"
#include "support/ScriptedPrompt.h"
#include "ui/DatePicker.h"
#include "ui/ReportPreview.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace banktest;
using K = qvtest::ScriptedPrompt::Kind;

// Runs the report dialogs against the bank account fixture without showing them modally. A click
// on OK leaves its previews open as top-level widgets, and the tests judge a run by those, by the
// modal result and by the scripted messages.
class ReportDialogs : public BankAccount {
protected:
    void SetUp() override
    {
        BankAccount::SetUp();
        data.CompanyName = "First Lending";
        frmCRpt = &runner;
    }
    // Previews outlive the dialog that opened them, so they are deleted here, or the next test
    // would count them as its own. topLevelWidgets() returns a list of its own, which deleting
    // widgets does not disturb. frmCRpt is cleared because runner goes away with the fixture.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::ReportPreview*>(w))
                delete w;
        frmCRpt = nullptr;
        BankAccount::TearDown();
    }
    // The texts of every preview the run left open, newest last.
    static std::vector<std::vector<std::string>> previews()
    {
        std::vector<std::vector<std::string>> r;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::ReportPreview*>(w))
                r.push_back(p->model().texts());
        return r;
    }
    // Matches a whole text item, not a part of one: "2,100.00" is not found inside a longer text.
    static bool holds(const std::vector<std::string>& texts, const std::string& t)
    {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }
    // Fixes today at July 31, which the dialogs take as the end of their default range; the tests
    // would otherwise change with the calendar.
    base::clock::FixedClock clock{D(7, 31)};
    TfrmCRpt runner;
};

TEST_F(ReportDialogs, DailyCashStartsOnTheYearAndRefusesAStartAfterTheEnd)
{
    TDlgServDailyCash dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Daily Cash Report "));
    EXPECT_EQ(dlg.FromDate->date(), D(1, 1));
    EXPECT_EQ(dlg.ToDate->date(), D(7, 31));
    EXPECT_TRUE(dlg.rbDepositDate->isChecked());
    EXPECT_TRUE(dlg.ProgressBar1->isHidden());
    // August 1 lies one day after the default end, July 31. The refusal comes before any work: the
    // dialog stays open with mrNone, and neither the work table nor a preview exists.
    dlg.FromDate->setDate(D(8, 1));
    qvtest::prompts().expectMessage(K::Error, kDateRangeError);
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.modalResult(), ui::mrNone);
    EXPECT_FALSE(folder.exists("TEMPDAY.DBF"));
    EXPECT_TRUE(previews().empty());

    // The same dialog must still run once the date is corrected, so the refusal may leave nothing
    // behind that blocks a second click.
    dlg.FromDate->setDate(D(7, 1));
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.modalResult(), ui::mrOk);
    const auto shown = previews();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(holds(shown[0], "2,100.00"));
    EXPECT_TRUE(holds(shown[0], "1,600.00"));
}

TEST_F(ReportDialogs, DailyCashTellsASecondUserThatTheWorkTableIsBusy)
{
    // Stands in for the other user: the work table already exists and is held exclusively, so the
    // dialog cannot take it over. It must report the file by name, keep its modal result at mrNone
    // and show no report.
    xbase::createTable(folder.file("TEMPDAY.DBF"), "REC_DATE,Date,8");
    xbase::Table other;
    other.setPath(folder.file("TEMPDAY.DBF"));
    other.open(xbase::OpenMode::Exclusive);
    TDlgServDailyCash dlg;
    qvtest::prompts().expectMessage(K::Error, "TEMPDAY.DBF is in use by another user");
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.modalResult(), ui::mrNone);
    EXPECT_TRUE(previews().empty());
}

TEST_F(ReportDialogs, BankReconciliationWithItsDefaultsRunsReceiptsThenChecksByNumber)
{
    TDlgServBankRec dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Bank Reconciliation Report "));
    EXPECT_TRUE(dlg.rbCheckNum->isChecked() && dlg.rbClearedYes->isChecked() && dlg.rbZeroNo->isChecked() &&
                dlg.rbCombineNo->isChecked());
    dlg.FromDate->setDate(D(7, 1));
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.modalResult(), ui::mrOk);
    // Without combining, the order of the runs matters: receipts first, then checks.
    EXPECT_EQ(dlg.ReportsRun, (std::vector<std::string>{"QV_BRCN1.RPT", "QV_BRCN2.RPT"}));
    EXPECT_EQ(dlg.Balance, C("2100.00"));
    EXPECT_TRUE(dlg.Choice.includeCleared);  // "Variation" False
    const auto shown = previews();
    ASSERT_EQ(shown.size(), 2u);
    // Adding the two bools gives 1 only if exactly one preview holds the total. That proves the
    // lists are split between the reports without relying on the order in which the previews are
    // returned.
    EXPECT_EQ(holds(shown[0], "Total Disbursements") + holds(shown[1], "Total Disbursements"), 1);
    EXPECT_EQ(holds(shown[0], "Total Receipts") + holds(shown[1], "Total Receipts"), 1);

    dlg.FromDate->setDate(D(8, 1));
    qvtest::prompts().expectMessage(K::Error, kDateRangeError);
    // The successful run left mrOk, so the result is put back before the same dialog is clicked
    // again.
    dlg.setModalResult(ui::mrNone);
    dlg.OKBtn->click();
    // Still the two previews of the first run: the refused range added none.
    EXPECT_EQ(previews().size(), 2u);
}

TEST_F(ReportDialogs, CombinedBankReconciliationRunsOneReportWithBothListsAndTheSummary)
{
    TDlgServBankRec dlg;
    dlg.FromDate->setDate(D(7, 1));
    // Combining replaces the two reports by a single one, so both totals, split between two
    // previews in the default run, must now stand in the same preview.
    dlg.rbCombineYes->setChecked(true);
    dlg.rbLoanNum->setChecked(true);
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.ReportsRun, (std::vector<std::string>{"QV_BRCNC.RPT"}));
    const auto shown = previews();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(holds(shown[0], "Total Receipts"));
    EXPECT_TRUE(holds(shown[0], "Total Disbursements"));
    EXPECT_TRUE(holds(shown[0], "Disbursements by Loan"));
    EXPECT_TRUE(holds(shown[0], "Expected bank balance"));
    // The book balance at the end of the range heads the summary.
    EXPECT_TRUE(holds(shown[0], "Book balance at 07/31/2026"));
    // The same amount the separate reports leave in Balance for the same range, July 1 to July 31.
    EXPECT_TRUE(holds(shown[0], "2,100.00"));
}

} // namespace
