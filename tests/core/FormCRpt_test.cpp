// The report runner over a small report file of the tests (data/QV_Runner.Rpt) in a fixture data
// folder: what the caller's arguments change, what empty arguments keep, the preview window.
#include "core/FormCRpt.h"
#include "core/ReportRunner.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"
#include "ui/ReportPreview.h"
#include "ui/Window.h"
#include "xbase/Table.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using K = qvtest::ScriptedPrompt::Kind;
using Strings = std::vector<std::string>;
using Flags = std::vector<bool>;

namespace {

// Closes the visible previews and then delivers pending DeferredDelete events, so a window that
// closing has marked for deletion is gone on return instead of lingering until an event loop runs.
// Pointers to previews must not be used after this call.
void ClosePreviews()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ui::ReportPreview*>(w); p && p->isVisible())
            p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts visible previews only: a window that has been closed but still awaits its deletion is
// left out. The order is that of topLevelWidgets, which Qt does not specify, so front() and back()
// are definite only while one preview is open.
std::vector<ui::ReportPreview*> OpenPreviews()
{
    std::vector<ui::ReportPreview*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ui::ReportPreview*>(w); p && p->isVisible())
            open.push_back(p);
    return open;
}

// Picks the account numbers out of the page texts by shape alone: exactly four digits, so "1001"
// passes while "STORED HEADING" does not. Another four-digit text in the test report would be
// taken for an account too.
bool IsAccount(const std::string& s)
{
    return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives each test a fresh data folder with three loans and a runner of its own. The balances 100,
// 0 and 50 are chosen so that selecting and sorting by balance or by account give different lists.
class ReportRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        // The copy keeps its mixed-case name while the tests ask for QV_RUNNER.RPT or
        // qv_runner.rpt, so on a case-sensitive file system these runs also depend on a lookup
        // without regard to case.
        std::filesystem::copy_file(std::string(QV_SOURCE_DIR) + "/tests/core/data/QV_Runner.Rpt", folder.file("QV_Runner.Rpt"));
        folder.addRow("LOAN", {{"ACCOUNT", "1001"}, {"REM_BAL", "100"}});
        folder.addRow("LOAN", {{"ACCOUNT", "1002"}, {"REM_BAL", "0"}});
        folder.addRow("LOAN", {{"ACCOUNT", "1003"}, {"REM_BAL", "50"}});
    }
    // Runs after a failed ASSERT as well, so a preview left open by one test is not counted by
    // OpenPreviews in the next.
    void TearDown() override { ClosePreviews(); }

    // Runs the test report with the arguments a test changes; the texts of the preview's pages.
    struct Args {
        // The default "." stands for the data folder itself; the empty selection and sort field
        // leave the report's stored ones in force.
        std::string selection, sortField, dataPath = ".";
        // Names and values are parallel lists: the element at one index of formulaNames belongs to
        // the element at the same index of formulaValues, and likewise for the section names and
        // their flags.
        Strings tables, formulaNames, formulaValues, suppressNames, newPageNames;
        // In suppressFlags true shows the section and false hides it, the reverse of what the name
        // suggests; SectionSwitchesByName relies on this.
        Flags suppressFlags, newPageFlags;
    };
    // Starts a run that does not wait, so the preview is still open on return and can be examined.
    // The result is nullptr when no preview is visible, which is how the tests recognise a run
    // that stopped early.
    ui::ReportPreview* run(const Args& a, const std::string& file = "QV_RUNNER.RPT")
    {
        runner.ExecuteReport("Loan List", "", file, a.dataPath, a.selection, -1, a.sortField, a.tables, a.formulaNames,
                             a.formulaValues, a.suppressNames, a.suppressFlags, a.newPageNames, a.newPageFlags, 1);
        const auto open = OpenPreviews();
        // Definite only if earlier previews were closed first, which accounts() and texts() do
        // after each run.
        return open.empty() ? nullptr : open.back();
    }
    // Returns the accounts in the order of the model's texts, so one comparison checks both which
    // loans were selected and how they were sorted. Without a preview a marker text comes back,
    // and the comparison fails with a readable message instead of a null access.
    Strings accounts(const Args& a)
    {
        ui::ReportPreview* p = run(a);
        if (!p)
            return {"no preview"};
        Strings out;
        for (const std::string& t : p->model().texts())
            if (IsAccount(t))
                out.push_back(t);
        // The texts are already copied into out; p may be gone after this.
        ClosePreviews();
        return out;
    }
    Strings texts(const Args& a)
    {
        ui::ReportPreview* p = run(a);
        Strings out = p ? p->model().texts() : Strings{"no preview"};
        ClosePreviews();
        return out;
    }
    // Compares whole texts, so "IGNORED" would not be found inside a longer text.
    static bool has(const Strings& texts, const std::string& t)
    {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }

    qvtest::FixtureFolder folder;
    // Declared after the folder and therefore destroyed before it.
    TfrmCRpt runner;
};

} // namespace

// The first case yields 1003 before 1001 although their balances are 50 and 100, so the stored
// descending order agrees with the accounts and not with the balances. In the last case both
// arguments replace the stored ones: all three loans qualify and the balances 0, 50, 100 give
// 1002, 1003, 1001.
TEST_F(ReportRunner, EmptySelectionAndSortKeepTheReportsOwnAndGivenOnesReplaceThem)
{
    struct Case {
        const char* selection;
        const char* sortField;
        Strings expected;
    } cases[] = {
        {"", "", {"1003", "1001"}},                          // stored: REM_BAL > 0, descending
        {"{Loan.REM_BAL} = 0", "", {"1002"}},                // the stored sorting stays
        {"", "{Loan.ACCOUNT}", {"1001", "1003"}},            // the stored selection stays
        {"{Loan.REM_BAL} >= 0", "{Loan.REM_BAL}", {"1002", "1003", "1001"}},
    };
    for (const Case& c : cases) {
        Args a;
        a.selection = c.selection;
        a.sortField = c.sortField;
        EXPECT_EQ(accounts(a), c.expected) << "selection '" << c.selection << "', sort '" << c.sortField << "'";
    }
}

TEST_F(ReportRunner, FormulasBySameIndexAndANameTheReportLacksPassedOver)
{
    Args a;
    // The unknown name stands first on purpose: if the runner dropped it without its value,
    // Heading would receive 'IGNORED'. The values are formula texts, hence the inner quotes around
    // a string constant.
    a.formulaNames = {"NoSuchFormula", "Heading"};
    a.formulaValues = {"'IGNORED'", "'NEW HEADING'"};
    Strings t = texts(a);
    EXPECT_TRUE(has(t, "NEW HEADING"));
    // A text the caller did not name stays as the report stores it.
    EXPECT_TRUE(has(t, "STORED COMPANY"));
    EXPECT_FALSE(has(t, "IGNORED"));

    // A list of one empty element is an empty list.
    Args empty;
    empty.formulaNames = {""};
    empty.formulaValues = {""};
    empty.tables = {""};
    empty.suppressNames = {""};
    empty.suppressFlags = {false};
    t = texts(empty);
    EXPECT_TRUE(has(t, "STORED HEADING"));
    // The account shows that the empty table name left the report reading its own table.
    EXPECT_TRUE(has(t, "1001"));
}

TEST_F(ReportRunner, SectionSwitchesByName)
{
    // The notice is suppressed by a condition of the report unless a caller shows it.
    EXPECT_FALSE(has(texts({}), "CONDITIONAL NOTICE"));
    Args show;
    show.suppressNames = {"Notice"};
    show.suppressFlags = {true};
    EXPECT_TRUE(has(texts(show), "CONDITIONAL NOTICE"));

    Args hide;
    hide.suppressNames = {"total"};  // section names match without regard to case
    hide.suppressFlags = {false};
    const Strings t = texts(hide);
    EXPECT_FALSE(has(t, "END OF LIST"));
    // The loans still print, so only the named section was hidden.
    EXPECT_TRUE(has(t, "1003"));

    Args newPage;
    newPage.newPageNames = {"Header"};
    newPage.newPageFlags = {true};
    // Uses run() and not texts(), because pageOf needs the preview's model while the window is
    // still there.
    ui::ReportPreview* p = run(newPage);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->model().pageOf("STORED HEADING"), 1);
    // With the stored order 1003 is the first loan; it moves to page 2 while the heading stays on
    // page 1, so the break falls after the heading.
    EXPECT_EQ(p->model().pageOf("1003"), 2);
}

TEST_F(ReportRunner, TablesReadFromTheDataPathUnderTheNamesGiven)
{
    // A work table in the user's folder with the layout of the report's table.
    const std::string userFolder = folder.path() + "/USERS/ADMIN";
    std::filesystem::create_directories(userFolder);
    {
        // Each block ends the life of its Table object before the next step uses the files: the
        // structure is copied before the work table is opened, and the new row is posted before
        // the report reads it.
        xbase::Table loan(folder.file("LOAN.DBF"));
        loan.open(xbase::OpenMode::ReadOnly);
        loan.copyStructure(userFolder + "/TEMPADMIN.DBF");
    }
    {
        xbase::Table work(userFolder + "/TEMPADMIN.DBF");
        work.open(xbase::OpenMode::Exclusive);
        work.append();
        // Account 9001 does not exist in LOAN, so finding it proves that the rows came from the
        // work table. The balance 5 is needed to pass the stored selection REM_BAL > 0.
        work.setString("ACCOUNT", "9001");
        work.setFloat("REM_BAL", 5);
        work.post();
    }
    Args a;
    // The same folder is given first relative to the data folder with a backslash, then as a full
    // path; both must lead to the same table.
    a.dataPath = "USERS\\ADMIN";
    a.tables = {"TEMPADMIN.DBF"};
    EXPECT_EQ(accounts(a), (Strings{"9001"}));
    a.dataPath = userFolder;
    EXPECT_EQ(accounts(a), (Strings{"9001"}));

    // A table name for a table the report does not have stops the run with the report's error.
    qvtest::prompts().expectMessage(K::Error, "no table 2");
    Args wrong;
    // Table names go by position: the empty first one keeps the report's table 1, the second is
    // meant for a table 2, which the report lacks.
    wrong.tables = {"", "TEMPADMIN.DBF"};
    EXPECT_EQ(run(wrong), nullptr);
}

TEST_F(ReportRunner, ThePreviewWindowOfTheScreen)
{
    // The expected geometry follows from this size: 10 pixels are left free at each side (1024 -
    // 20 = 1004) and 70 above and below (768 - 140 = 628).
    runner.SetScreen(QRect(0, 0, 1024, 768));
    ReportWindowClosed = false;
    runner.ExecuteReport("Loan List", "Loans Today", "qv_runner.rpt", ".", "", -1, "", {}, {}, {}, {}, {}, {}, {}, 3);
    ASSERT_EQ(OpenPreviews().size(), 1u);
    ui::ReportPreview* p = OpenPreviews().front();
    EXPECT_EQ(p->geometry(), QRect(10, 70, 1004, 628));
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Loan List - qv_runner.rpt"));
    EXPECT_EQ(p->zoomMode(), ui::ReportPreview::Zoom::PageWidth);
    EXPECT_EQ(p->copies(), 3);
    EXPECT_EQ(p->model().title, "Loans Today");
    for (const char* button : {"btnPrintSetup", "btnClose"}) {
        auto* a = p->findChild<QAction*>(QString::fromLatin1(button));
        ASSERT_NE(a, nullptr) << button;
        EXPECT_TRUE(a->isVisible()) << button;
    }
    // Already set when the runner returns, although the preview is still open. It is therefore
    // reset below, so that the close alone can account for the second change.
    EXPECT_TRUE(ReportWindowClosed);

    // The runner returns while the preview stays open; its closing is noted.
    ReportWindowClosed = false;
    p->close();
    EXPECT_TRUE(ReportWindowClosed);
}

TEST_F(ReportRunner, APreviewFromADialogThatClosesAfterOkIsInFrontAndStays)
{
    // A report dialog: OK runs the report and closes the dialog.
    auto* dialog = new ui::ModalWindow;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    dialog->setButtonResult(ok, ui::mrOk);
    QObject::connect(ok, &QPushButton::clicked, dialog, [this] {
        runner.ExecuteReport("Loan List", "", "QV_RUNNER.RPT", ".", "", -1, "", {}, {}, {}, {}, {}, {}, {}, 1);
    });
    dialog->open();
    // Makes the dialog the active window before the click, so that the preview has to take the
    // front from it.
    dialog->activateWindow();
    QApplication::processEvents();
    ok->click();
    // processEvents does not deliver deferred deletions outside an event loop, so they are sent
    // explicitly. Several rounds let events that earlier ones have posted run too.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(OpenPreviews().size(), 1u);
    ui::ReportPreview* p = OpenPreviews().front();
    EXPECT_EQ(QApplication::activeWindow(), p);
    EXPECT_EQ(p->windowModality(), Qt::NonModal) << "nothing is left blocking the main window";
    // Without a transient parent the preview is not tied to the dialog's window, which has closed.
    EXPECT_EQ(p->windowHandle()->transientParent(), nullptr);
}

TEST_F(ReportRunner, AMissingReportFileIsNamedAndNothingRuns)
{
    // The expected message has to be registered before the run that shows it. It names the full
    // path, not just the name passed in.
    qvtest::prompts().expectMessage(K::Information, "Report - " + folder.path() + "/QV_NONE.RPT not found.");
    EXPECT_EQ(run({}, "QV_NONE.RPT"), nullptr);
}

TEST_F(ReportRunner, DebugModeShowsTheParametersFirst)
{
    // The presence of the file in the data folder turns the message on; it may be empty.
    folder.writeFile("debug.txt", "");
    qvtest::prompts().expectMessage(K::Information,
                                    "RptName      :QV_RUNNER.RPT\n"
                                    "RecSelection :{Loan.REM_BAL} = 0\n"
                                    "SortField    :{Loan.ACCOUNT}\n"
                                    "SortIndex    :-1\n"
                                    "Formula \nHeading :'H'\n");
    Args a;
    a.selection = "{Loan.REM_BAL} = 0";
    a.sortField = "{Loan.ACCOUNT}";
    a.formulaNames = {"Heading"};
    a.formulaValues = {"'H'"};
    // The message only precedes the run: the preview still opens.
    EXPECT_NE(run(a), nullptr);
}

// Covers the spellings of the current folder, with either separator, which all give the data
// folder without a trailing one. An empty path stays empty, a relative one is joined with its
// backslashes turned, and a full path is kept.
TEST(ReportRunnerPaths, TheTableFolder)
{
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {".", "/data"},     {".\\", "/data"},        {"./", "/data"},
        {"", ""},           {"USERS\\ADMIN", "/data/USERS/ADMIN"},
        {"/srv/work", "/srv/work"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::ReportTablePath("/data", c.given), c.expected) << c.given;
}

TEST(ReportFamilies, TheFirstFileWhenItLiesInTheDataFolderElseTheSecond)
{
    qvtest::FixtureFolder folder;
    qvtest::UseDataFolder(folder);
    folder.writeFile("qv_vlist.rpt", "");
    folder.writeFile("QY_ESC.RPT", "");
    // The file on disk is in lower case, yet the name comes back as the caller wrote it.
    EXPECT_EQ(core::ChooseReportFile("QV_VLIST.RPT", "QY_VLIST.RPT"), "QV_VLIST.RPT");
    EXPECT_EQ(core::ChooseReportFile("QV_NOSUCH.RPT", "QX_NOSUCH.RPT"), "QX_NOSUCH.RPT");  // neither: the second
    EXPECT_EQ(core::ChooseReportFile("QYV_ESC.RPT", "QY_ESC.RPT"), "QY_ESC.RPT");
}

TEST_F(ReportRunner, AWaitingRunReturnsOnceThePreviewHasClosedAndSaysWhetherOneShowed)
{
    core::ReportRequest r;
    r.windowTitle = "Loan List";
    r.reportFile = "QV_RUNNER.RPT";
    r.dataPath = ".";
    r.waitForPreview = true;
    // The user closes the preview later, from within the runner's wait.
    {
        int shown = 0;
        bool modal = false;
        ScopedPreviewHook user([&](ui::ReportPreview& p) {
            ++shown;
            // Recorded inside the hook, since the window has closed by the time ExecuteReport
            // returns.
            modal = p.isVisible() && p.isModal() && OpenPreviews().size() == 1;
            // Puts the close off until events are next processed, which happens inside the wait.
            // With &p as context the call is dropped if the preview is destroyed first.
            QTimer::singleShot(0, &p, [&p] { p.close(); });
        });
        EXPECT_TRUE(runner.ExecuteReport(r));
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(modal);
        EXPECT_TRUE(OpenPreviews().empty());
        EXPECT_FALSE(runner.PreviewPrinted());  // closed unprinted
    }

    // Printed (to a PDF printer) and closed before the wait has begun: the run still ends, the
    // caller learns of the print, and a later run that is not printed does not inherit it.
    const std::string pdf = folder.file("printed.pdf");
    {
        ScopedPreviewHook printingUser([&](ui::ReportPreview& p) {
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            EXPECT_TRUE(p.printTo(printer));
            // Closes within the hook itself, so the runner must notice that there is nothing left
            // to wait for; otherwise the run would hang.
            p.close();
        });
        EXPECT_TRUE(runner.ExecuteReport(r));
        EXPECT_TRUE(runner.PreviewPrinted());
        EXPECT_TRUE(std::filesystem::exists(pdf));
        EXPECT_TRUE(OpenPreviews().empty());
        // The same hook prints and closes this preview too, but the run does not wait and
        // PreviewPrinted is false after it: the earlier true is not carried over.
        r.waitForPreview = false;
        EXPECT_TRUE(runner.ExecuteReport(r));
        EXPECT_FALSE(runner.PreviewPrinted());
        EXPECT_TRUE(OpenPreviews().empty());
    }

    // Other callers get the runner back at once, the preview still open; a hook that leaves it
    // open leaves it to them, and the hook it replaced is back once it ends.
    {
        std::vector<std::string> seen;
        ScopedPreviewHook outer([&](ui::ReportPreview&) { seen.push_back("outer"); });
        {
            ScopedPreviewHook inner([&](ui::ReportPreview& p) {
                seen.push_back("inner");
                EXPECT_FALSE(p.isModal());
            });
            EXPECT_TRUE(runner.ExecuteReport(r));
            EXPECT_EQ(OpenPreviews().size(), 1u);
            // Closed by the test, as neither the hook nor the runner does it; otherwise it would
            // still be open during the next run.
            ClosePreviews();
        }
        EXPECT_TRUE(runner.ExecuteReport(r));
        EXPECT_EQ(seen, (std::vector<std::string>{"inner", "outer"}));
        ClosePreviews();
    }

    // Nothing to wait for without the report file.
    r.waitForPreview = true;
    r.reportFile = "QV_NOSUCH.RPT";
    qvtest::prompts().expectMessage(K::Information, "QV_NOSUCH.RPT not found.");
    EXPECT_FALSE(runner.ExecuteReport(r));
}
