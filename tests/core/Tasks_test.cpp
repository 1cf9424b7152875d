// The task list and its details window headless: whose tasks the list shows, deleting, a new
// task's starting values, the one details window, "View Loan", and the list at start-up.
#include "core/Tasks.h"

#include "base/Date.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "support/DataFolderFixture.h"
#include "support/GridReads.h"
#include "support/ScriptedPrompt.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using K = qvtest::ScriptedPrompt::Kind;

// Each test gets four tasks, a main window and a TData with SU as the user. The list window and
// the tests work on the same data->tblTasks, so moving its current record in a test chooses the
// task that a button acts on. Grid reads have to finish before cells are compared, and windows
// closed through their button go only when deferred deletes are sent, so the tests settle or flush
// before they look.
class Tasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        main = std::make_unique<TfrmMain>();
        data = std::make_unique<TData>();
        data->Connect(folder.path());
        data->UserName = "SU";
        data->UserLevel = 5;
        // A1 is the one open task of SU. A4 belongs to SUE, so a filter that matched only the
        // leading letters of the name would let it in.
        task("A1", "SU", false);
        task("A2", "SU", true);
        task("A3", "JO", false);
        task("A4", "SUE", false);
    }
    void TearDown() override
    {
        // One at a time: closing the list closes its details window too.
        while (!main->mdiArea()->subWindowList().isEmpty())
            delete main->mdiArea()->subWindowList().first();
        // No event loop is left running to carry out deferred deletes, so they are sent here,
        // while main and data still exist for the closing windows to use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        data.reset();
    }
    void task(const char* account, const char* user, bool completed)
    {
        folder.addRow("TASKS", {{"ACCOUNT", account},
                                {"ASSIGN2", user},
                                {"COMPLETED", completed ? "T" : "F"},
                                {"DESC", std::string("task of ") + user},
                                {"PRIORITY", "2"}});
    }
    static void settle() { qvtest::WaitForGridReads(); }
    TfrmTasks* open()
    {
        auto* w = new TfrmTasks;
        ui::addMdiChild(main->mdiArea(), w);
        settle();
        return w;
    }
    // Returns the accounts in grid order, so the expected lists check the order as well as which
    // tasks are shown. Column 4 holds the account.
    std::vector<std::string> accounts(TfrmTasks& w)
    {
        settle();
        std::vector<std::string> a;
        for (int r = 0; r < w.wwDBGrid1->rows(); ++r)
            a.push_back(w.wwDBGrid1->cellText(r, 4));
        return a;
    }
    int detailWindows() const
    {
        int n = 0;
        for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
            n += qobject_cast<TfrmTaskDetails*>(s->widget()) != nullptr;
        return n;
    }

    // Declared first and so destroyed last, after the objects that work on its tables.
    qvtest::FixtureFolder folder;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TData> data;
};

using Accounts = std::vector<std::string>;

TEST_F(Tasks, TheListShowsTheUsersOwnOpenTasksUnlessTheBoxesSayOtherwise)
{
    TfrmTasks* w = open();
    EXPECT_TRUE(data->TasksWindowOpen);
    EXPECT_EQ(accounts(*w), (Accounts{"A1"}));
    w->chkboxCompleted->click();
    EXPECT_EQ(accounts(*w), (Accounts{"A1", "A2"}));
    w->chkboxShowAll->click();
    EXPECT_EQ(accounts(*w), (Accounts{"A1", "A2", "A3", "A4"}));
    w->chkboxCompleted->click();
    EXPECT_EQ(accounts(*w), (Accounts{"A1", "A3", "A4"}));
    w->CloseBtnClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(data->TasksWindowOpen);
    // The filter sits on the table in TData, which outlives the window; if it stayed, the next
    // user of the table would see only some of the tasks.
    EXPECT_EQ(data->tblTasks.filter(), "");
}

TEST_F(Tasks, ANameWithAQuoteIsComparedWhole)
{
    task("B1", "O'NEIL", false);
    data->UserName = "O'NEIL";
    TfrmTasks* w = open();
    EXPECT_EQ(accounts(*w), (Accounts{"B1"}));
    EXPECT_EQ(core::TaskFilter("SU", true, true), "");
}

TEST_F(Tasks, OnlyTheOwnerDeletesATaskAfterOneConfirmation)
{
    TfrmTasks* w = open();
    w->chkboxShowAll->click();
    ASSERT_EQ(accounts(*w), (Accounts{"A1", "A3", "A4"}));
    xbase::Table& t = data->tblTasks;
    // A2 is completed and filtered out, so one step from the first row lands on A3. The navigator
    // deletes the table's current record, not a row picked in the grid.
    t.first();
    t.next();  // JO's task
    qvtest::prompts().expectMessage(K::Warning, core::MsgNotYourTask);
    w->DBNavigator1->click(ui::NavButton::Delete);
    EXPECT_EQ(accounts(*w), (Accounts{"A1", "A3", "A4"}));
    t.first();
    // The answer has to be scripted before the click, because the question is asked during it.
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, core::MsgDeleteTask);
    w->DBNavigator1->click(ui::NavButton::Delete);
    EXPECT_EQ(accounts(*w), (Accounts{"A3", "A4"}));
}

TEST_F(Tasks, ANewTaskStartsWithTheUserTheLoanInHandAndTodayInOneDetailsWindow)
{
    data->BorrowerEditorOpen = true;
    data->CurAccount = "1001";
    TfrmTasks* w = open();
    w->DBNavigator1->click(ui::NavButton::Insert);
    settle();
    ASSERT_NE(w->details(), nullptr);
    w->details()->CloseBtnClick();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->details(), nullptr);
    const auto accounts = folder.column("TASKS", "ACCOUNT");
    const auto users = folder.column("TASKS", "ASSIGN2");
    const auto priorities = folder.column("TASKS", "PRIORITY");
    const auto due = folder.column("TASKS", "DATE_DUE");
    // Four rows from SetUp and the new one. Without the fifth row, back() would read a row from
    // SetUp instead of the new task.
    ASSERT_EQ(accounts.size(), 5u);
    EXPECT_EQ(accounts.back(), "1001");
    EXPECT_EQ(users.back(), "SU");
    // The rows from SetUp have priority 2, so a 1 can only come from the new task's starting
    // values.
    EXPECT_EQ(priorities.back(), "1");
    EXPECT_EQ(due.back(), base::Date::today().toMdy());

    // Insert twice: the one details window follows the new row.
    w->DBNavigator1->click(ui::NavButton::Insert);
    settle();
    w->DBNavigator1->click(ui::NavButton::Insert);
    settle();
    EXPECT_EQ(detailWindows(), 1);
    // Closing the list takes the details window along.
    w->CloseBtnClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(detailWindows(), 0);
    // Five rows and two more inserts: the first new row is kept when the second insert moves on,
    // and the second when the list closes.
    EXPECT_EQ(folder.column("TASKS", "ACCOUNT").size(), 7u);
}

TEST_F(Tasks, ViewLoanWantsAnAccount)
{
    // The row names SU and leaves COMPLETED blank, which the filter takes as still open, so it
    // appears in the list.
    folder.addRow("TASKS", {{"ASSIGN2", "SU"}, {"DESC", "no loan"}});
    TfrmTasks* w = open();
    xbase::Table& t = data->tblTasks;
    t.first();  // the task without an account sorts first
    ASSERT_EQ(t.asString("DESC"), "no loan");
    w->wwDBGrid1DblClick();
    settle();
    ASSERT_NE(w->details(), nullptr);
    // The details window opens even for a task without an account; only its loan button warns.
    qvtest::prompts().expectMessage(K::Warning, core::MsgSelectLoan);
    w->details()->btnLoan->click();
}

TEST_F(Tasks, AtStartUpTheListStaysOnlyWhenTheUserHasOpenTasks)
{
    main->TaskTimerTimer();
    settle();
    EXPECT_TRUE(data->TasksWindowOpen);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    // Deleting the subwindow bypasses the close button, and the open flag must still be cleared.
    // The list has to be gone before the second timer call, so that the checks after it concern
    // NOBODY alone.
    while (!main->mdiArea()->subWindowList().isEmpty())
        delete main->mdiArea()->subWindowList().first();
    EXPECT_FALSE(data->TasksWindowOpen);

    data->UserName = "NOBODY";
    main->TaskTimerTimer();
    settle();
    EXPECT_FALSE(data->TasksWindowOpen);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    // With no open task for the user, the table is closed again along with the list.
    EXPECT_FALSE(data->tblTasks.isOpen());
}

} // namespace
