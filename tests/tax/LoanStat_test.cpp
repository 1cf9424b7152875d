// The "Loan Status / 881 Report" dialog headless: its checks, the summary into the user's T.DBF,
// the breakdown selector and its runs, and the abort keys.
#include "core/Placeholders.h"
#include "tax/Dre881Fixture.h"
#include "tax/LoanStat.h"
#include "tax/Windows.h"
#include "ui/DatePicker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gmock/gmock.h>

using namespace taxtest;
using K = qvtest::ScriptedPrompt::Kind;
using ::testing::HasSubstr;

namespace {

constexpr const char* kAbort = "Do you want to abort report generation?";

// Drives the dialog without a user: prompts are scripted, the modal selector is answered by a
// runner and keys are posted as events, so a test has to set these up before it clicks OK.
class LoanStatTest : public Dre881Test {
protected:
    void SetUp() override
    {
        Dre881Test::SetUp();
        AddAgentLoan();
    }
    static void Period(TDlgLoanStat& dlg, base::Date from, base::Date to)
    {
        dlg.StartDate->setDate(from);
        dlg.EndDate->setDate(to);
    }
    // Answers the breakdown selector with each item in turn, then Cancel.
    void AnswerSelector(std::vector<int> items)
    {
        shown = 0;
        // The runner is called later, from the OK click, so it holds its own copy of items; it
        // also writes to shown, so it must not be called once the fixture is gone.
        core::setModalRunner([this, items](QDialog& d) -> int {
            auto* s = qobject_cast<Tfrm881Selector*>(&d);
            if (!s) {
                ADD_FAILURE() << "unexpected modal window";
                return ui::mrCancel;
            }
            EXPECT_EQ(s->windowTitle(), QStringLiteral("881 Breakdown Selector"));
            EXPECT_EQ(s->itemIndex(), 0);
            // The count doubles as the index of this showing: with {3, 6} the first two showings
            // choose 3 and 6, and the third, n = 2, cancels and leaves shown at 3.
            const std::size_t n = static_cast<std::size_t>(shown++);
            if (n >= items.size())
                return ui::mrCancel;
            s->setItemIndex(items[n]);
            return ui::mrOk;
        });
    }
    static void Press(QWidget* to, int key, Qt::KeyboardModifiers mods)
    {
        // The event queue takes ownership of the event and deletes it after delivery, hence the
        // plain new; the key arrives when events are next processed, not during this call.
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, mods));
    }
    static void ClosePreviews()
    {
        // topLevelWidgets() returns a list of its own, so deleting a window does not disturb the
        // loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::ReportPreview*>(w))
                delete w;
    }
    std::string userText() const { return data->UserFolder + "/T.DBF"; }
    int shown = 0;
};

TEST_F(LoanStatTest, TheDialogStartsOnThisYearAndSummary)
{
    TDlgLoanStat dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Loan Status / 881 Report"));
    EXPECT_EQ(dlg.StartDate->date(), D(2025, 1, 1));
    EXPECT_EQ(dlg.EndDate->date(), D(2025, 3, 15));
    EXPECT_EQ(dlg.selection(), 0);
    EXPECT_EQ(dlg.selectionGroup->button(1)->text(), QStringLiteral("Breakdown Detail"));
    EXPECT_FALSE(dlg.ckbxInclDOC->isChecked());
    EXPECT_EQ(dlg.ckbxInclDOC->text(), QStringLiteral("Include DOC Loans"));
    // The dialog is not shown here, so isVisible() would be false whatever the bar's own state;
    // isVisibleTo() tells whether the bar would appear with the dialog.
    EXPECT_FALSE(dlg.pgBar->isVisibleTo(&dlg));

    // Registration has to come first, so that the class name leads to the real dialog and not to a
    // placeholder.
    tax::RegisterWindows();
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgLoanStat", nullptr, true, {}));
    EXPECT_NE(qobject_cast<TDlgLoanStat*>(w.get()), nullptr);
    EXPECT_FALSE(core::IsPlaceholderClass("TDlgLoanStat"));
}

TEST_F(LoanStatTest, AReversedPeriodGivesItsMessageAndNothingElse)
{
    TDlgLoanStat dlg;
    Period(dlg, D(2025, 12, 31), D(2025, 1, 1));
    qvtest::prompts().expectMessage(K::Error, "ERROR - Start Date is greater than End Date - Please fix");
    dlg.OKBtn->click();
    settle();
    // The period is checked before any output: no text is written, no preview opens, and the
    // dialog stays open for the dates to be corrected.
    EXPECT_FALSE(std::filesystem::exists(userText()));
    EXPECT_EQ(ShownPreview(), nullptr);
    EXPECT_EQ(dlg.modalResult(), ui::mrNone);
}

TEST_F(LoanStatTest, TheSummaryWritesTheUsersTextPrintsItAndStaysOpen)
{
    TDlgLoanStat dlg;
    Period(dlg, D(2025, 1, 1), D(2025, 12, 31));
    dlg.OKBtn->click();
    settle();
    EXPECT_EQ(dlg.modalResult(), ui::mrNone);
    // During a run this label holds the abort hint, so finding the opening text here shows that it
    // was put back.
    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("This will prepare DRE form 881 information as well as"));
    EXPECT_FALSE(dlg.pgBar->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    ASSERT_TRUE(std::filesystem::exists(userText()));
    // The text belongs in the user's own folder; a T.DBF in the shared data folder would mix the
    // runs of several users.
    EXPECT_FALSE(folder.exists("T.DBF"));
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Loan Status Report - QV_881.Rpt"));
    EXPECT_EQ(p->model().pages.size(), 2u);
    // The label and its padded amount are one text item, so the dots and spaces must match
    // exactly. Pages count from 1, which makes 2 the last page.
    EXPECT_EQ(p->model().pageOf("     L. Total Other Broker Charges for Servicing..............." +
                                std::string("          75.00")),
              2);
    // The start date equal to the end date is a period too.
    ClosePreviews();
    Period(dlg, D(2025, 3, 1), D(2025, 3, 1));
    dlg.OKBtn->click();
    settle();
    // The earlier preview was closed, so this text can come only from the one-day run.
    EXPECT_THAT(ShownText(), HasSubstr("1,000.00"));
}

TEST_F(LoanStatTest, TheSelectorRunsEachChosenSectionWithTheThreeFormulas)
{
    // The presence of debug.txt, even empty, makes each run show its report name and formulas in a
    // message first.
    folder.writeFile("debug.txt", "");
    TDlgLoanStat dlg;
    Period(dlg, D(2025, 1, 1), D(2025, 12, 31));
    dlg.setSelection(1);
    // Items 3 and 6 stand for sections 5 and 8, which is why the P5 and P8 reports are expected
    // below.
    AnswerSelector({3, 6});
    qvtest::prompts()
        .expectMessage(K::Information, "RptName      :QX_881P5.Rpt\n"
                                       "RecSelection :\n"
                                       "SortField    :\n"
                                       "SortIndex    :-1\n"
                                       "Formula \nStartDate :Date( 2025, 01, 01 )\n"
                                       "Formula \nEndDate :Date( 2025, 12, 31 )\n"
                                       "Formula \nlInclDoc :False\n")
        .expectMessage(K::Information, "RptName      :QX_881P8.Rpt");
    dlg.OKBtn->click();
    settle();
    EXPECT_EQ(shown, 3);  // back after each report until cancelled
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ui::ReportPreview*>(w))
            titles << w->windowTitle();
    // Qt gives top-level widgets in no set order, so the titles are sorted before they are
    // compared.
    titles.sort();
    EXPECT_EQ(titles, QStringList({QStringLiteral("Loan Status Report - QX_881P5.Rpt"),
                                   QStringLiteral("Loan Status Report - QX_881P8.Rpt")}));
    EXPECT_EQ(dlg.modalResult(), ui::mrNone);
    EXPECT_FALSE(std::filesystem::exists(userText()));

    // The item index is not the section number: items 0 and 2 give 1 and 3, but from item 3 the
    // gap is two, so 3 gives 5 and 6 gives 8.
    EXPECT_EQ(tax::Dre881Section(0), 1);
    EXPECT_EQ(tax::Dre881Section(2), 3);
    EXPECT_EQ(tax::Dre881Section(3), 5);
    EXPECT_EQ(tax::Dre881Section(6), 8);
}

TEST_F(LoanStatTest, CancelOnTheFirstSelectorRunsNothing)
{
    TDlgLoanStat dlg;
    dlg.setSelection(1);
    AnswerSelector({});
    dlg.OKBtn->click();
    settle();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ShownPreview(), nullptr);
    EXPECT_EQ(dlg.modalResult(), ui::mrNone);
}

TEST_F(LoanStatTest, CtrlBreakAsksToAbortAndYesRunsNoReport)
{
    // Ctrl with Break or Cancel asks, and so does Escape during a run; adding Shift or Alt makes
    // it a different key, which is ignored, and the report comes out.
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<ui::Answer> answer;  // none: nothing is asked
        bool report;
    } cases[] = {
        {"Ctrl+Shift+Break", Qt::Key_Pause, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt, true},
        {"Ctrl+Break, Yes", Qt::Key_Pause, Qt::ControlModifier, ui::Answer::Yes, false},
        {"Ctrl+Break, No", Qt::Key_Pause, Qt::ControlModifier, ui::Answer::No, true},
        {"Ctrl+Cancel (X11's Ctrl+Break), Yes", Qt::Key_Cancel, Qt::ControlModifier, ui::Answer::Yes, false},
        {"Ctrl+Alt+Break", Qt::Key_Cancel, Qt::ControlModifier | Qt::AltModifier, std::nullopt, true},
        {"Escape while running, Yes", Qt::Key_Escape, Qt::NoModifier, ui::Answer::Yes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text of the case before must go, or the check that this run left one would prove
        // nothing.
        std::filesystem::remove(userText());
        ClosePreviews();
        TDlgLoanStat dlg;
        Period(dlg, D(2025, 1, 1), D(2025, 12, 31));
        if (c.answer)
            qvtest::prompts().answer(K::YesNo, *c.answer, kAbort);
        // Starts false, so the case also fails when the queued call is not delivered at all.
        bool disabledWhileRunning = false;
        // The key arrives while the rows are walked.
        QMetaObject::invokeMethod(
            &dlg,
            [&] {
                disabledWhileRunning = dlg.running() && !dlg.OKBtn->isEnabled() && !dlg.CancelBtn->isEnabled() &&
                                       dlg.Label1->text() == QStringLiteral("Press Ctrl + Break to abort report");
                // The key goes to a child control, not to the dialog, so the abort keys have to
                // work wherever the focus is.
                Press(dlg.ckbxInclDOC, c.key, c.mods);
            },
            Qt::QueuedConnection);
        dlg.OKBtn->click();
        settle();
        EXPECT_TRUE(disabledWhileRunning);
        EXPECT_EQ(qvtest::prompts().pending(), 0u);
        EXPECT_EQ(qvtest::prompts().saw(kAbort), c.answer.has_value());
        EXPECT_EQ(ShownPreview() != nullptr, c.report);
        EXPECT_EQ(dlg.AbortRequested, !c.report);
        // An aborted run still leaves its partial text.
        EXPECT_TRUE(std::filesystem::exists(userText()));
        EXPECT_EQ(dlg.modalResult(), ui::mrNone);
        EXPECT_TRUE(dlg.OKBtn->isEnabled());
        // Without this, saw() would still find the question of an earlier case.
        qvtest::prompts().clear();
    }
}

TEST_F(LoanStatTest, IncrPointsReadsTheAccountsFundings)
{
    folder.addRow("IFUND", {{"ACCOUNT", "2001"}, {"FUND_DATE", "20250301"}, {"FUND_AMT", "1000"}, {"POINTS", "2"}});
    TDlgLoanStat dlg;
    // 2 points on a funding of 1,000 are 2% of it, 20.
    EXPECT_EQ(dlg.IncrPoints("2001", D(2025, 1, 1), D(2025, 12, 31)), base::Currency::parse("20"));
    // The period now begins the day after the funding of 03/01/2025, so nothing is added up.
    EXPECT_EQ(dlg.IncrPoints("2001", D(2025, 3, 2), D(2025, 12, 31)), base::Currency());
    EXPECT_FALSE(data->tblIFund.isOpen());
}

} // namespace
