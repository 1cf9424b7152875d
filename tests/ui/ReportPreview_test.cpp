/*
 * Drives the report preview window over a small three-page model, through its named actions and
 * widgets: paging, zooming, printing, exporting and closing. Output is judged by its text: a test
 * writes a PDF to a temporary path, reads it back and counts how often a page's line occurs.
 * Whatever the window asks or reports is scripted before the action that raises it. Tests that own
 * their window clear WA_DeleteOnClose first, since a window that also deleted itself would be
 * freed twice; the close test leaves it alone because that deletion is what it checks.
 */
#include "ui/ReportPreview.h"
#include "support/ScriptedPrompt.h"
#include "support/PdfText.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

using report::PageModel;
using ui::ReportPreview;

namespace {

// Each page's line carries its number, so text read back from a PDF shows which pages were
// printed, while the shared "Balance page" counts them together.
PageModel threePages() {
    PageModel m;
    m.title = "Loan Balances - QV_LBAL.RPT";
    m.records = 3;
    for (int i = 1; i <= 3; ++i) {
        report::Page p;
        report::TextItem t;
        t.rect = {36, 36, 300, 14};
        t.text = "Balance page " + std::to_string(i);
        p.items.emplace_back(t);
        p.items.emplace_back(report::LineItem{36, 52, 576, 52, 1});
        m.pages.push_back(p);
    }
    return m;
}

std::string pdfText(const std::string& pdf) { return qvtest::PdfText(pdf, false); }

// The search resumes one character after each hit, so overlapping matches count as well. It
// matches plain substrings: "Balance page 1" would also be found in "Balance page 10", so the
// per-page counts hold only while the model has fewer than ten pages.
int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The process id keeps test programs running side by side off each other's file. Within one
// process the path is the same for each instance, so two must not be alive at once. Removing a
// file that does not exist is no error, so a test may write none or delete it early.
struct TempFile {
    std::string path = (std::filesystem::temp_directory_path() / ("qvpreview-" + std::to_string(::getpid()) + ".pdf")).string();
    ~TempFile() { std::filesystem::remove(path); }
};

} // namespace

TEST(ReportPreview, PlacedAsTheRunnerSays) {
    // The window starts 10 in and 70 down, and loses twice that from the screen's size: 1024 - 20
    // = 1004 wide, 768 - 140 = 628 high.
    EXPECT_EQ(ReportPreview::defaultGeometry(QRect(0, 0, 1024, 768)), QRect(10, 70, 1004, 628));
    EXPECT_EQ(ReportPreview::defaultGeometry(QRect(0, 0, 1920, 1080)), QRect(10, 70, 1900, 940));
}

TEST(ReportPreview, PagesAndZoom) {
    auto* w = new ReportPreview(threePages());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    std::unique_ptr<ReportPreview> owner(w);
    w->resize(800, 600);
    w->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Loan Balances - QV_LBAL.RPT"));
    auto* first = w->findChild<QAction*>("btnFirst");
    auto* prior = w->findChild<QAction*>("btnPrior");
    auto* next = w->findChild<QAction*>("btnNext");
    auto* last = w->findChild<QAction*>("btnLast");
    auto* page = w->findChild<QSpinBox*>("edtPage");
    auto* count = w->findChild<QLabel*>("lblPageCount");
    ASSERT_TRUE(first && prior && next && last && page && count);
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(prior->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(count->text().trimmed(), QStringLiteral("of 3"));
    next->trigger();
    EXPECT_EQ(w->currentPage(), 2);
    EXPECT_EQ(page->value(), 2);
    last->trigger();
    EXPECT_EQ(w->currentPage(), 3);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(last->isEnabled());
    prior->trigger();
    EXPECT_EQ(w->currentPage(), 2);
    page->setValue(1);
    EXPECT_EQ(w->currentPage(), 1);
    // A page past the end is held to the last one: 99 shows page 3.
    w->showPage(99);
    EXPECT_EQ(w->currentPage(), 3);
    EXPECT_EQ(prior->shortcut(), QKeySequence(Qt::Key_PageUp));
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_PageDown));
    prior->trigger();
    EXPECT_EQ(w->currentPage(), 2);

    // Page width: the page fills the viewport's width but for the margins.
    EXPECT_EQ(w->zoomMode(), ReportPreview::Zoom::PageWidth);
    auto* scroll = w->findChild<QWidget*>("scrollPage");
    auto* view = w->findChild<QWidget*>("pageView");
    ASSERT_TRUE(scroll && view);
    double before = w->pixelsPerPoint();
    // Qt names a scroll area's viewport qt_scrollarea_viewport, and the visible width can be
    // reached by that name.
    EXPECT_NEAR(view->width(), w->centralWidget()->findChild<QWidget*>("qt_scrollarea_viewport")->width(), 2);
    w->resize(1000, 600);
    QCoreApplication::processEvents();
    EXPECT_GT(w->pixelsPerPoint(), before);
    auto* zoom = w->findChild<QComboBox*>("cbxZoom");
    ASSERT_TRUE(zoom);
    w->setZoom(ReportPreview::Zoom::Percent, 100);
    // A point is 1/72 inch, so 100% means the screen's dots per inch over 72: at 96 dpi, 1.333
    // pixels per point.
    EXPECT_DOUBLE_EQ(w->pixelsPerPoint(), w->logicalDpiX() / 72.0);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("100%"));
    w->setZoom(ReportPreview::Zoom::WholePage);
    EXPECT_LE(view->height(), w->centralWidget()->findChild<QWidget*>("qt_scrollarea_viewport")->height() + 1);
    // Painting a page (offscreen) must not fail.
    view->repaint();
}

TEST(ReportPreview, PrintsCopiesAndPageRanges) {
    ReportPreview w(threePages());
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.setCopies(2);
    EXPECT_EQ(w.printer().copyCount(), 2);
    TempFile out;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(out.path));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    // printTo goes by the printer it is handed, so the window's own copy count has to be set on
    // it.
    printer.setCopyCount(w.copies());
    ASSERT_TRUE(w.printTo(printer));
    std::string text = pdfText(out.path);
    EXPECT_EQ(countOf(text, "Balance page 1"), 2) << text;
    EXPECT_EQ(countOf(text, "Balance page 3"), 2) << text;

    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::PageRange);
    // Both ends belong to the range. The second print replaces the PDF of the first; were the old
    // text still there, page 1 would be counted.
    printer.setFromTo(2, 3);
    ASSERT_TRUE(w.printTo(printer));
    text = pdfText(out.path);
    EXPECT_EQ(countOf(text, "Balance page 1"), 0) << text;
    EXPECT_EQ(countOf(text, "Balance page 2"), 1) << text;
}

TEST(ReportPreview, SavesAsPdfWhereTheUserSays) {
    ReportPreview w(threePages());
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    TempFile out;
    // The answer is the path less its last four characters, so the file turns up at out.path only
    // if the export completes the name.
    qvtest::prompts().answerText(qvtest::ScriptedPrompt::Kind::SaveFile, out.path.substr(0, out.path.size() - 4));
    w.findChild<QAction*>("btnExport")->trigger();  // ".pdf" is added
    EXPECT_EQ(countOf(pdfText(out.path), "Balance page"), 3);
    // The file of the first export must go, or the check after the cancelled one would find it.
    std::filesystem::remove(out.path);

    qvtest::prompts().answerText(qvtest::ScriptedPrompt::Kind::SaveFile, std::nullopt);
    w.btnExportClick();  // cancelled: nothing written
    EXPECT_FALSE(std::filesystem::exists(out.path));

    qvtest::prompts().expectMessage(qvtest::ScriptedPrompt::Kind::Error, "could not be saved");
    EXPECT_FALSE(w.exportPdf("/no/such/folder/x.pdf"));
}

TEST(ReportPreview, CloseTellsTheRunner) {
    auto* w = new ReportPreview(threePages());
    int closed = 0;
    QObject::connect(w, &ReportPreview::closed, [&] { ++closed; });
    // A QPointer turns null when its object is destroyed, so it can be asked about a window that
    // may be gone.
    QPointer<ReportPreview> alive(w);
    w->show();
    w->findChild<QAction*>("btnClose")->trigger();
    EXPECT_EQ(closed, 1);
    // Closing only posts the deletion. No event loop runs here, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());  // the window deletes itself
}
