#pragma once
#include "report/PageModel.h"

#include <QMainWindow>
#include <QPrinter>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

// The preview window of a report run: one page at a time, zoomed to the page width unless the
// user picks another zoom, with page navigation, printing (with a number of copies), print
// setup, saving as PDF and closing. The runner sizes and titles it; it deletes itself on close.
namespace ui {

class ReportPreview : public QMainWindow {
    Q_OBJECT
public:
    explicit ReportPreview(report::PageModel model, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const report::PageModel& model() const { return model_; }

    // The runner's placement on a screen of that size: height - 140 high, width - 20 wide,
    // 70 from the top, centred across.
    static QRect defaultGeometry(const QRect& screen);

    // Shows the window in front with the focus, without waiting for it. Opened over a modal
    // dialog, it belongs to that dialog (else the dialog would keep it behind, unreachable)
    // until the dialog closes; it stays open then, as an ordinary window.
    void showInFront();

    void setCopies(int copies);
    int copies() const { return copies_; }

    int pageCount() const { return static_cast<int>(model_.pages.size()); }
    int currentPage() const { return page_; }  // 1-based
    void showPage(int page);

    enum class Zoom { PageWidth, WholePage, Percent };
    void setZoom(Zoom mode, int percent = 100);
    Zoom zoomMode() const { return zoom_; }
    // Screen pixels per point of the page as shown.
    double pixelsPerPoint() const { return ppp_; }

    QPrinter& printer() { return *printer_; }
    // Prints the pages the printer's range asks for, copies times unless the printer makes the
    // copies itself. False (after a message) when printing fails.
    bool printTo(QPrinter& printer);
    // Whether the pages went to a printer from this window (a saved PDF is no print).
    bool printed() const { return printed_; }
    // Writes the report as a PDF file (path in program text); false (after a message) when that
    // fails.
    bool exportPdf(const std::string& path);

    // Handlers of the tool bar.
    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void btnPrintClick();
    void btnPrintSetupClick();
    void btnExportClick();
    void btnCloseClick();

signals:
    // The window is closing (the runner notes that the report window was closed).
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class PageView;
    void updateZoom();
    void updateControls();

    report::PageModel model_;
    std::unique_ptr<QPrinter> printer_;
    int page_ = 1;
    int copies_ = 1;
    Zoom zoom_ = Zoom::PageWidth;
    int percent_ = 100;
    double ppp_ = 1;
    bool closedSent_ = false;
    bool printed_ = false;

    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QAction* actFirst_ = nullptr;
    QAction* actPrior_ = nullptr;
    QAction* actNext_ = nullptr;
    QAction* actLast_ = nullptr;
    QSpinBox* edtPage_ = nullptr;
    QLabel* lblPageCount_ = nullptr;
    QComboBox* cbxZoom_ = nullptr;
    QLabel* lblStatus_ = nullptr;
};

} // namespace ui
