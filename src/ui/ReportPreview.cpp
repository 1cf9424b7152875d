/*
 * Shows a finished report page by page in a window, and prints it or saves it as a PDF. The page
 * model is measured in points (72 to the inch), and ppp_ holds the screen pixels per point that
 * the current zoom gives. Page changes go through showPage and zoom changes through setZoom and
 * updateZoom; both end in updateControls, which brings the buttons, page box and status line into
 * step. PageView keeps no state of its own but reads the owner's model_, page_ and ppp_, so it
 * must be told to repaint or lay out again when they change.
 */
#include "ui/ReportPreview.h"
#include "report/Render.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <QPointer>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr int PageMargin = 16;  // grey border around the page, in screen pixels
}

// The page as shown: the paper with a shadow on a grey desk, drawn from the page model.
class ReportPreview::PageView : public QWidget {
public:
    // Created without a parent; the scroll area takes ownership when setWidget is called.
    explicit PageView(ReportPreview* owner) : QWidget(nullptr), owner_(owner) {
        setObjectName(QStringLiteral("pageView"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(pal);
    }

    // Rounded up so that the last part of a pixel isn't cut off: 612 points at 1.3 pixels each are
    // 795.6, giving 796.
    QSize pageSize() const {
        const auto& m = owner_->model_;
        return QSize(static_cast<int>(std::ceil(m.width * owner_->ppp_)), static_cast<int>(std::ceil(m.height * owner_->ppp_)));
    }

    // The fixed size is what the scroll area scrolls over, so this must run after each change of
    // ppp_.
    void relayout() {
        QSize s = pageSize() + QSize(2 * PageMargin, 2 * PageMargin);
        setFixedSize(s);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect paper(QPoint(PageMargin, PageMargin), pageSize());
        p.fillRect(paper.translated(4, 4), QColor(64, 64, 64));
        p.fillRect(paper, Qt::white);
        const auto& pages = owner_->model_.pages;
        // page_ counts from 1 and the vector from 0. A report without pages leaves just the blank
        // paper.
        int i = owner_->page_ - 1;
        if (i < 0 || i >= static_cast<int>(pages.size())) return;
        // From here on the origin is the paper's corner, as the page model expects; the clip keeps
        // drawing off the grey border.
        p.translate(PageMargin, PageMargin);
        p.setClipRect(QRect(QPoint(0, 0), pageSize()));
        report::paintPage(p, pages[static_cast<std::size_t>(i)], owner_->ppp_);
    }

private:
    ReportPreview* owner_;
};

ReportPreview::ReportPreview(report::PageModel model, QWidget* parent)
    : QMainWindow(parent), model_(std::move(model)), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("ReportPreview"));
    // Closing deletes the window, so it must be created with new and not used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(toQ(model_.title));

    // QPageSize wants the upright size, with the orientation given apart: a model of 792 x 612
    // points becomes a 612 x 792 page set to Landscape. The fuzzy match lets a size that is
    // slightly off still find its standard paper.
    bool landscape = model_.width > model_.height;
    QPageSize size(landscape ? QSizeF(model_.height, model_.width) : QSizeF(model_.width, model_.height), QPageSize::Point,
                   QString(), QPageSize::FuzzyMatch);
    printer_->setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // With full page and no margins, the origin is the paper's edge, as it is on screen.
    printer_->setFullPage(true);
    printer_->setDocName(toQ(model_.title));

    auto* bar = addToolBar(QStringLiteral("Preview"));
    bar->setObjectName(QStringLiteral("barPreview"));
    bar->setMovable(false);
    auto action = [&](const char* name, const QString& text, const QString& tip, QKeySequence key, void (ReportPreview::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tip);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        bar->addAction(a);
        return a;
    };
    actFirst_ = action("btnFirst", QStringLiteral("|<"), QStringLiteral("First page"), QKeySequence(Qt::CTRL | Qt::Key_Home), &ReportPreview::btnFirstClick);
    actPrior_ = action("btnPrior", QStringLiteral("<"), QStringLiteral("Previous page"), QKeySequence(Qt::Key_PageUp), &ReportPreview::btnPriorClick);
    edtPage_ = new QSpinBox(this);
    edtPage_->setObjectName(QStringLiteral("edtPage"));
    edtPage_->setRange(1, std::max(1, pageCount()));
    edtPage_->setToolTip(QStringLiteral("Go to page"));
    // Connected after setRange, which may itself change the value: showPage needs scroll_ and
    // view_, which don't exist yet at this point.
    connect(edtPage_, &QSpinBox::valueChanged, this, [this](int v) { if (v != page_) showPage(v); });
    bar->addWidget(edtPage_);
    lblPageCount_ = new QLabel(this);
    lblPageCount_->setObjectName(QStringLiteral("lblPageCount"));
    bar->addWidget(lblPageCount_);
    actNext_ = action("btnNext", QStringLiteral(">"), QStringLiteral("Next page"), QKeySequence(Qt::Key_PageDown), &ReportPreview::btnNextClick);
    actLast_ = action("btnLast", QStringLiteral(">|"), QStringLiteral("Last page"), QKeySequence(Qt::CTRL | Qt::Key_End), &ReportPreview::btnLastClick);
    bar->addSeparator();
    cbxZoom_ = new QComboBox(this);
    cbxZoom_->setObjectName(QStringLiteral("cbxZoom"));
    cbxZoom_->addItems({QStringLiteral("Page Width"), QStringLiteral("Whole Page"), QStringLiteral("50%"), QStringLiteral("75%"),
                        QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    cbxZoom_->setToolTip(QStringLiteral("Zoom"));
    // activated comes only from the user's choice, so the setCurrentIndex in setZoom doesn't lead
    // back here. For the percent entries the number is read from the text: "75%" gives 75.
    connect(cbxZoom_, &QComboBox::activated, this, [this](int i) {
        if (i == 0) setZoom(Zoom::PageWidth);
        else if (i == 1) setZoom(Zoom::WholePage);
        else setZoom(Zoom::Percent, cbxZoom_->itemText(i).chopped(1).toInt());
    });
    bar->addWidget(cbxZoom_);
    bar->addSeparator();
    action("btnPrint", QStringLiteral("Print..."), QStringLiteral("Print the report"), QKeySequence::Print, &ReportPreview::btnPrintClick);
    action("btnPrintSetup", QStringLiteral("Print Setup..."), QStringLiteral("Choose the printer and the paper"), QKeySequence(),
           &ReportPreview::btnPrintSetupClick);
    action("btnExport", QStringLiteral("Save as PDF..."), QStringLiteral("Save the report as a PDF file"), QKeySequence::Save,
           &ReportPreview::btnExportClick);
    bar->addSeparator();
    action("btnClose", QStringLiteral("Close"), QStringLiteral("Close the preview"), QKeySequence(Qt::Key_Escape), &ReportPreview::btnCloseClick);

    view_ = new PageView(this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrollPage"));
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // A bar that came and went would change the viewport's width, and with it the Page Width zoom,
    // which could in turn make the bar come or go again.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewport's resizes are watched in eventFilter, to fit the page again.
    scroll_->viewport()->installEventFilter(this);
    setCentralWidget(scroll_);

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    statusBar()->addWidget(lblStatus_, 1);

    resize(900, 700);
    // These two touch the view, the labels and the actions, so they come after all of those have
    // been created.
    updateZoom();
    updateControls();
}

ReportPreview::~ReportPreview() = default;

// Leaves 10 pixels free at each side and 70 above and below: a 1920 x 1080 screen at 0,0 gives a
// window at 10,70 of 1900 x 940.
QRect ReportPreview::defaultGeometry(const QRect& screen) {
    int height = screen.height() - 140;
    int width = screen.width() - 20;
    int left = (screen.width() - width) / 2;
    return QRect(screen.x() + left, screen.y() + 70, width, height);
}

void ReportPreview::setCopies(int copies) {
    copies_ = std::max(1, copies);
    printer_->setCopyCount(copies_);
}

void ReportPreview::showPage(int page) {
    // Takes out-of-range numbers, so the Previous and Next handlers can simply pass page_ - 1 or
    // page_ + 1. A report without pages stays on page 1.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page == page_ && edtPage_->value() == page) return;
    page_ = page;
    // A new page starts at its top, wherever the last one was scrolled to.
    scroll_->verticalScrollBar()->setValue(0);
    view_->update();
    updateControls();
}

void ReportPreview::setZoom(Zoom mode, int percent) {
    zoom_ = mode;
    percent_ = std::clamp(percent, 10, 800);
    cbxZoom_->setCurrentIndex(mode == Zoom::PageWidth ? 0 : mode == Zoom::WholePage ? 1 : std::max(0, cbxZoom_->findText(QString::number(percent_) + "%")));
    updateZoom();
}

// Works out ppp_ from the zoom mode. For Page Width, a viewport 832 pixels wide less two margins
// of 16 leaves 800, and over 612 points that is about 1.307 pixels per point. Whole Page takes the
// smaller of the width and height ratios so that both fit. The floor of 0.1 keeps the scale
// positive when the viewport is smaller than the margins.
void ReportPreview::updateZoom() {
    const QSize avail = scroll_->viewport()->size();
    const double w = std::max(1.0, model_.width), h = std::max(1.0, model_.height);
    switch (zoom_) {
    case Zoom::PageWidth: ppp_ = std::max(0.1, (avail.width() - 2.0 * PageMargin) / w); break;
    case Zoom::WholePage:
        ppp_ = std::max(0.1, std::min((avail.width() - 2.0 * PageMargin) / w, (avail.height() - 2.0 * PageMargin) / h));
        break;
    // At 96 dots per inch, 100% gives 96 / 72 = 1.333 pixels per point.
    case Zoom::Percent: ppp_ = logicalDpiX() / 72.0 * percent_ / 100.0; break;
    }
    view_->relayout();
    updateControls();
}

void ReportPreview::updateControls() {
    const int n = pageCount();
    actFirst_->setEnabled(page_ > 1);
    actPrior_->setEnabled(page_ > 1);
    actNext_->setEnabled(page_ < n);
    actLast_->setEnabled(page_ < n);
    {
        // Setting the number here must not count as the user going to a page.
        QSignalBlocker block(edtPage_);
        edtPage_->setValue(page_);
    }
    lblPageCount_->setText(QStringLiteral(" of %1 ").arg(n));
    QString status = QStringLiteral("Page %1 of %2").arg(page_).arg(n);
    status += model_.records == 1 ? QStringLiteral("    1 record") : QStringLiteral("    %1 records").arg(model_.records);
    // The reverse of the percent formula in updateZoom, so the fitted modes show a figure too:
    // 1.307 pixels per point at 96 dots per inch reads as 98%.
    status += QStringLiteral("    Zoom %1%").arg(qRound(ppp_ * 72.0 / std::max(1, logicalDpiX()) * 100));
    lblStatus_->setText(status);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* e) {
    // A percent zoom doesn't depend on the viewport, so only the two fitted modes are worked out
    // again. The event is still passed on.
    if (watched == scroll_->viewport() && e->type() == QEvent::Resize && zoom_ != Zoom::Percent) updateZoom();
    return QMainWindow::eventFilter(watched, e);
}

void ReportPreview::btnFirstClick() { showPage(1); }
void ReportPreview::btnPriorClick() { showPage(page_ - 1); }
void ReportPreview::btnNextClick() { showPage(page_ + 1); }
void ReportPreview::btnLastClick() { showPage(pageCount()); }

// Prints the range chosen in the printer object and returns true only when every page went
// through. A fromPage or toPage of 0 means not set and leaves that end of the report. Pages 7 to 9
// of a 5-page report give from 7 and to 5, which ends in the warning before anything is sent.
bool ReportPreview::printTo(QPrinter& printer) {
    const int n = pageCount();
    int from = 1, to = n;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        if (printer.fromPage() > 0) from = printer.fromPage();
        if (printer.toPage() > 0) to = std::min(n, printer.toPage());
        break;
    case QPrinter::CurrentPage: from = to = page_; break;
    default: break;
    }
    if (from > to) {
        prompt().warning("The pages chosen are not in the report (it has " + std::to_string(n) + " pages).", "Print");
        return false;
    }
    printer.setFullPage(true);
    // A printer that cannot make copies itself gets the pages as often as asked.
    const int runs = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QPainter painter;
    if (!painter.begin(&printer)) {
        prompt().error("The report could not be printed: the printer did not start.", "Print");
        return false;
    }
    // The same scale as on screen, with the printer's resolution: 600 dots per inch give 8.333 per
    // point.
    const double ppp = printer.logicalDpiX() / 72.0;
    bool first = true;
    for (int copy = 0; copy < runs; ++copy) {
        for (int i = from; i <= to; ++i) {
            // begin() has already opened the first sheet, so newPage comes before each later page,
            // also between copies. Two copies of pages 1 to 2 come out as 1, 2, 1, 2.
            if (!first && !printer.newPage()) {
                painter.end();
                prompt().error("The report could not be printed: the printer stopped at page " + std::to_string(i) + ".", "Print");
                return false;
            }
            first = false;
            report::paintPage(painter, model_.pages[static_cast<std::size_t>(i - 1)], ppp);
        }
    }
    painter.end();
    printed_ = true;
    return true;
}

bool ReportPreview::exportPdf(const std::string& path) {
    // Only a ReportError is turned into a message and false; other exceptions pass on to the
    // caller.
    try {
        report::writePdf(model_, toQ(path).toStdString());  // file names are UTF-8 on disk
        lblStatus_->setText(QStringLiteral("Saved ") + toQ(path));
        return true;
    } catch (const report::ReportError& e) {
        prompt().error(std::string("The report could not be saved: ") + e.what(), "Save as PDF");
        return false;
    }
}

void ReportPreview::btnPrintClick() {
    // The dialog writes the printer, range and copies chosen into printer_, where printTo reads
    // them. They stay there for the next time.
    QPrintDialog dlg(printer_.get(), this);
    dlg.setWindowTitle(QStringLiteral("Print"));
    dlg.setMinMax(1, std::max(1, pageCount()));
    dlg.setFromTo(1, std::max(1, pageCount()));
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dlg.exec() != QDialog::Accepted) return;
    printTo(*printer_);
}

void ReportPreview::btnPrintSetupClick() {
    QPageSetupDialog dlg(printer_.get(), this);
    dlg.exec();
}

void ReportPreview::btnExportClick() {
    std::string base = fromQ(windowTitle());
    std::string suggested;
    for (char c : base.empty() ? std::string("Report") : base) {
        // Leaves out characters that Windows doesn't allow in file names: "Aging: 30/60" becomes
        // "Aging 3060".
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') continue;
        suggested += c;
    }
    auto path = prompt().saveFile("Save as PDF", suggested + ".pdf", "PDF files (*.pdf)");
    if (!path || path->empty()) return;
    std::string file = *path;
    // The ending is compared without regard to case: "Loans.PDF" stays, "Loans.v2" becomes
    // "Loans.v2.pdf". The length is tested first because size() - 4 would wrap around for a
    // shorter name.
    if (file.size() < 4 || QString::fromStdString(file.substr(file.size() - 4)).toLower() != QStringLiteral(".pdf")) file += ".pdf";
    exportPdf(file);
}

void ReportPreview::showInFront() {
    // Must come first: windowHandle() is null until the window has been created.
    show();
    QWidget* over = QApplication::activeModalWidget();
    if (over && over != this && windowModality() == Qt::NonModal && windowHandle() && over->windowHandle()) {
        // A modal dialog blocks every window but its own: the preview counts as the dialog's
        // (so that it is not kept behind, unreachable) until the dialog closes, and stays open.
        windowHandle()->setTransientParent(over->windowHandle());
        // The preview may be closed and deleted before the dialog is, so the pointer is checked at
        // the time of release.
        QPointer<ReportPreview> self(this);
        auto release = [self] {
            if (self && self->windowHandle()) self->windowHandle()->setTransientParent(nullptr);
        };
        // finished covers a dialog that is closed but kept, destroyed a modal window that isn't a
        // QDialog or goes away without finishing. If both arrive, the second just clears the
        // parent again.
        if (auto* dialog = qobject_cast<QDialog*>(over)) connect(dialog, &QDialog::finished, this, release);
        connect(over, &QObject::destroyed, this, release);
    }
    raise();
    activateWindow();
}

void ReportPreview::btnCloseClick() { close(); }

void ReportPreview::closeEvent(QCloseEvent* e) {
    // A window can get more than one close event, but closed() is sent once, while the object
    // still exists.
    if (!closedSent_) {
        closedSent_ = true;
        emit closed();
    }
    e->accept();
}

} // namespace ui
