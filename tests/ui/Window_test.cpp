/*
 * Checks the program's window classes under simulated keys and clicks: modal dialogs, MDI
 * children, Alt letters, status panels, progress, tab pages, input boxes and the rich text editor.
 * A modal call does not return until its window closes, so a test first queues a zero-delay timer
 * whose callback types and clicks from inside that window's event loop. Prompts are likewise
 * answered in advance, in the order they will come up. Handlers leave their traces in local
 * counters and flags, which the test compares afterwards.
 */
#include "TestWindows.h"
#include "UiFixture.h"
#include "ui/RichEdit.h"
#include "ui/Window.h"

#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QVBoxLayout>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

using qvtest::prompts;
using K = qvtest::ScriptedPrompt::Kind;
using uitest::TdlgSample;
using uitest::TfrmOther;
using uitest::TfrmSample;

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class WindowKit : public uitest::UiTest {};

TEST_F(WindowKit, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
    TdlgSample dlg;
    prompts().expectMessage(K::Warning, "Please enter a name.");
    // The first Return presses OK with an empty name: OKBtnClick warns and sets mrNone, which has
    // to override the mrOk tied to the button, or the dialog would close. The second Return finds
    // "Joe" and is let through.
    QTimer::singleShot(0, [&] {
        QTest::keyClick(dlg.edtName, Qt::Key_Return);       // OK refuses: no name yet
        QApplication::processEvents();
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClicks(dlg.edtName, QStringLiteral("Joe"));
        QTest::keyClick(dlg.edtName, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.showModal(), ui::mrOk);
    EXPECT_EQ(dlg.cancelClicks, 0);

    // The same dialog runs again, so the mrOk of the first run must not linger in its result.
    QTimer::singleShot(0, [&] { QTest::keyClick(dlg.edtName, Qt::Key_Escape); });
    EXPECT_EQ(dlg.showModal(), ui::mrCancel);
    EXPECT_EQ(dlg.cancelClicks, 1);                       // Esc went through the button's handler

    // Closing the window gives mrCancel as well, but without pressing Cancel: the click count
    // stays at 1.
    QTimer::singleShot(0, [&] { dlg.close(); });
    EXPECT_EQ(dlg.showModal(), ui::mrCancel);
    EXPECT_EQ(dlg.cancelClicks, 1);
}

TEST_F(WindowKit, TabFollowsTheOrderGiven) {
    TdlgSample dlg;
    ui::setTabOrder({dlg.CancelBtn, dlg.edtName, dlg.OKBtn});
    show(dlg);
    // The window has to be active by now, since an inactive one only remembers its focus widget
    // and QApplication would not report it.
    enter(dlg.CancelBtn);
    QTest::keyClick(dlg.CancelBtn, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dlg.edtName);
    QTest::keyClick(dlg.edtName, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dlg.OKBtn);
}

TEST_F(WindowKit, ASingleInstanceChildIsBroughtForwardInsteadOfOpenedTwice) {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(800, 600);
    show(main);
    bool open = false;
    int made = 0;
    // Counting the calls tells a reused child from a new one.
    auto make = [&] {
        ++made;
        auto* c = new TfrmSample;
        c->setObjectName(QStringLiteral("frmSample"));
        // The child keeps this pointer and clears the flag when it goes, so the flag must outlive
        // the child.
        c->setOpenFlag(&open);
        return c;
    };
    TfrmSample* first = ui::openSingleMdiChild<TfrmSample>(area, make);
    EXPECT_TRUE(open);
    // A child of another class takes the front and the first is then minimized, so the next call
    // has to find the first by its type, restore it and activate it. Had it merely returned the
    // active child, or made a new one, the checks below would fail.
    ui::openSingleMdiChild<TfrmOther>(area, [] { return new TfrmOther; });
    first->subWindow()->showMinimized();
    TfrmSample* again = ui::openSingleMdiChild<TfrmSample>(area, make);
    EXPECT_EQ(again, first);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(area->activeSubWindow(), first->subWindow());
    EXPECT_FALSE(first->subWindow()->isMinimized());

    // canClose now answers false, so closeAllMdiChildren reports failure and the child stays open
    // with its flag set.
    first->allowClose = false;
    EXPECT_FALSE(ui::closeAllMdiChildren(area));
    EXPECT_TRUE(open);
    first->allowClose = true;
    EXPECT_TRUE(ui::closeAllMdiChildren(area));
    // Deletions posted by the close wait for their event to be delivered; only then are the flag
    // and the list of subwindows checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open);
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(WindowKit, AltLetterOfTheActiveChildsButtonWinsOverTheMainMenu) {
    QMainWindow main;
    QMenu* servicing = main.menuBar()->addMenu(QStringLiteral("&Servicing"));
    int menuTriggered = 0;
    QObject::connect(servicing, &QMenu::aboutToShow, [&] { ++menuTriggered; });
    QAction* other = servicing->addAction(QStringLiteral("Other"));
    // Both letters are contested: Alt+S belongs to the Servicing menu and to Save, Alt+C to this
    // command and to Close.
    other->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));  // a menu command on the same key
    int otherTriggered = 0;
    QObject::connect(other, &QAction::triggered, [&] { ++otherTriggered; });
    main.addAction(other);
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    // Installed once on the area, before any child exists; it has to serve children added later.
    ui::installChildMnemonics(area);
    main.resize(800, 600);
    show(main);
    auto* child = new ui::MdiChild;
    auto* edit = new QLineEdit(child);
    auto* save = new QPushButton(QStringLiteral("&Save"), child);
    auto* close = new QPushButton(QStringLiteral("&Close"), child);
    auto* lay = new QVBoxLayout(child);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, save, close}) lay->addWidget(w);
    int saves = 0, closes = 0;
    QObject::connect(save, &QPushButton::clicked, [&] { ++saves; });
    QObject::connect(close, &QPushButton::clicked, [&] { ++closes; });
    ui::addMdiChild(area, child);
    QApplication::processEvents();
    enter(edit);

    QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
    QApplication::processEvents();
    // Pressing Save by its letter may have moved the focus, so the key goes to whichever widget
    // holds it now, as a user's would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(menuTriggered, 0);
    EXPECT_EQ(otherTriggered, 0);

    // A letter no button of the child has still reaches the menus.
    enter(edit);
    QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier);
    // A hidden button gives up its letter, so Alt+C falls through to the menu command. The total
    // of 1 leaves room for just one of the two presses, so Alt+Shift+C and plain Alt+C must not
    // both have triggered it.
    close->hide();
    QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(otherTriggered, 1);
}

TEST_F(WindowKit, AChildIsActivatedWhenItBecomesTheActiveChildAgain) {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(800, 600);
    show(main);
    // TfrmActivated hooks its counter in showEvent, so becoming active on opening is counted too.
    auto* first = new uitest::TfrmActivated;
    ui::addMdiChild(area, first);
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), first->subWindow());
    EXPECT_EQ(first->activations, 1) << "active as it opens";
    auto* second = new uitest::TfrmActivated;
    ui::addMdiChild(area, second);
    QApplication::processEvents();
    EXPECT_EQ(second->activations, 1);
    // Losing the front to another child is not an activation: only the second child's count moved.
    EXPECT_EQ(first->activations, 1);
    area->setActiveSubWindow(first->subWindow());
    EXPECT_EQ(first->activations, 2) << "back from another child";
    // No active child at all is the focus lent to a dialog: coming back is no new activation.
    area->setActiveSubWindow(nullptr);
    // First, second, first raised the count to 2; first, none, first leaves it there.
    area->setActiveSubWindow(first->subWindow());
    EXPECT_EQ(first->activations, 2);

    // Outside an MDI area a window is activated once when shown, or never.
    uitest::TfrmActivated once(ui::MdiChild::OutsideArea::ActivatedOnce), never;
    // Each show runs showEvent and hooks the counter again, so the second round proves that
    // ActivatedOnce holds over repeated hooks and does not count once per show.
    for (int i = 0; i < 2; ++i) {
        once.show();
        never.show();
        once.hide();
        never.hide();
    }
    EXPECT_EQ(once.activations, 1);
    EXPECT_EQ(never.activations, 0);
}

TEST_F(WindowKit, StatusPanelsProgressBusyCursorTabPagesAndInputBox) {
    QMainWindow main;
    ui::StatusPanels panels(main.statusBar(), {120, 80, -1});
    panels.setText(1, "User: JOE");
    EXPECT_EQ(panels.text(1), "User: JOE");
    EXPECT_EQ(panels.panel(0)->width(), 120);
    // Equal minimum and maximum widths pin the panel at 80, whatever text it holds.
    EXPECT_EQ(panels.panel(1)->minimumWidth(), 80);
    EXPECT_EQ(panels.panel(1)->maximumWidth(), 80);

    // Each step lets waiting events run: a timer due before the loop fires during it.
    QProgressBar bar;
    ui::Progress progress(&bar, 3);
    int fired = 0;
    // Code that calls step must expect other handlers to run in the middle of its loop.
    QTimer::singleShot(0, [&] { ++fired; });
    progress.step();
    EXPECT_EQ(fired, 1);
    // The position stops at the maximum: 1 + 5 would be 6, but the bar ends at 3.
    progress.step(5);
    EXPECT_EQ(progress.position(), 3);

    {
        // The wait cursor lasts as long as this object: leaving the block takes it off again, on
        // an early return too.
        ui::BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    ui::PageControl pages(QStringLiteral("PageControl1"), nullptr);
    QWidget* general = pages.addPage(QStringLiteral("tsGeneral"), QStringLiteral("General"));
    QWidget* lookups = pages.addPage(QStringLiteral("tsLookups"), QStringLiteral("Lookups"));
    EXPECT_EQ(pages.page(QStringLiteral("tsLookups")), lookups);
    pages.setActivePage(lookups);
    EXPECT_EQ(pages.activePage(), lookups);
    pages.setPageVisible(lookups, false);
    EXPECT_FALSE(pages.pageVisible(lookups));
    // Moves to a visible page first, so that an ignored request for the hidden one shows as no
    // change.
    pages.setActivePage(general);
    pages.setActivePage(lookups);               // a hidden page cannot be chosen
    EXPECT_EQ(pages.activePage(), general);

    // Two answers wait in line. The first is a cancel, on which inputBox falls back to its default
    // "1001"; the second makes inputQuery return true and overwrite value with "1042".
    prompts().answerText(K::Input, std::nullopt, "Check number").answerText(K::Input, std::string("1042"));
    EXPECT_EQ(ui::inputBox("Checks", "Check number", "1001"), "1001");
    std::string value = "1001";
    EXPECT_TRUE(ui::inputQuery("Checks", "Check number", value));
    EXPECT_EQ(value, "1042");
}

TEST_F(WindowKit, RichTextEditorShowsTheLetterWithItsCaptionAndPrintsIt) {
    QString pdf = dir_.filePath(QStringLiteral("letter.pdf"));
    int printed = 0;
    // Takes the place of the print dialog: it turns the printer to a PDF file and returns true, as
    // if the user had accepted. It refers to locals of this test, so it must not stay installed
    // after the test ends.
    ui::setPrinterChooser([&](QPrinter& p, QWidget*) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        ++printed;
        return true;
    });
    ui::RichEdit wwRichEdit(QStringLiteral("wwRichEdit"), nullptr);
    wwRichEdit.setLines({"Dear Mr. Smith,", "", "Your payment of $512.00 is 15 days late."});
    EXPECT_EQ(wwRichEdit.lines().size(), 3u);

    QTimer::singleShot(0, [&] {
        // execute creates the window itself, so the callback can reach it only as the active modal
        // widget.
        auto* w = qobject_cast<ui::RichEditWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Preview/Edit Late Letter for Account# A100");
        EXPECT_EQ(w->editor()->lines()[2], "Your payment of $512.00 is 15 days late.");
        // From the end of the text, Return starts a fourth line, so "Sincerely" must come back as
        // lines()[3] of the control that opened the editor.
        w->editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(w->editor(), Qt::Key_Return);
        QTest::keyClicks(w->editor(), QStringLiteral("Sincerely"));
        // Printing leaves the window open; it takes the close button to end execute, which still
        // reports that the letter was printed.
        w->printButton()->click();
        w->closeButton()->click();
    });
    EXPECT_TRUE(wwRichEdit.execute("Preview/Edit Late Letter for Account# A100"));
    EXPECT_EQ(printed, 1);
    EXPECT_GT(QFileInfo(pdf).size(), 500);
    ASSERT_EQ(wwRichEdit.lines().size(), 4u);
    EXPECT_EQ(wwRichEdit.lines()[3], "Sincerely");

    // The caller learns whether the letter went out: a cancelled print dialog or a plain close is
    // no print.
    ui::setPrinterChooser([](QPrinter&, QWidget*) { return false; });
    for (bool tryPrint : {true, false}) {
        // Capturing tryPrint by reference works because execute runs the callback before this pass
        // of the loop ends.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<ui::RichEditWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            if (tryPrint) w->printButton()->click();
            w->closeButton()->click();
        });
        EXPECT_FALSE(wwRichEdit.execute("Preview/Edit Late Letter for Account# A100")) << tryPrint;
    }
    // The chooser is shared by the whole program, so one that always cancels would carry over to
    // later tests.
    ui::setPrinterChooser(nullptr);
}

} // namespace
