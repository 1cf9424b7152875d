#include "core/FormCRpt.h"

#include "core/DataFolder.h"
#include "core/Main.h"
#include "report/Report.h"
#include "ui/Prompt.h"
#include "ui/ReportPreview.h"
#include "ui/Text.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>

#include <algorithm>
#include <exception>
#include <optional>

TfrmCRpt* frmCRpt = nullptr;
bool ReportWindowClosed = false;

namespace {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

ScopedPreviewHook::Hook& CurrentPreviewHook()
{
    static ScopedPreviewHook::Hook hook;
    return hook;
}

void HandToPreviewHook(ui::ReportPreview& preview)
{
    // A copy: the hook may set or end a hook while it runs.
    if (ScopedPreviewHook::Hook hook = CurrentPreviewHook())
        hook(preview);
}

} // namespace

ScopedPreviewHook::ScopedPreviewHook(Hook hook) : previous_(std::move(CurrentPreviewHook()))
{
    CurrentPreviewHook() = std::move(hook);
}

ScopedPreviewHook::~ScopedPreviewHook() { CurrentPreviewHook() = std::move(previous_); }

TfrmCRpt::TfrmCRpt(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCRpt"));
}

QRect TfrmCRpt::Screen() const
{
    if (!screen_.isEmpty())
        return screen_;
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry();
    return QRect(0, 0, 1024, 768);
}

bool TfrmCRpt::ExecuteReport(const std::string& windowTitle, const std::string& reportTitle,
                             const std::string& reportFile, const std::string& dataPath,
                             const std::string& recordSelection, int sortIndex, const std::string& sortField,
                             const std::vector<std::string>& tableNames, const std::vector<std::string>& formulaNames,
                             const std::vector<std::string>& formulaValues, const std::vector<std::string>& suppressNames,
                             const std::vector<bool>& suppressFlags, const std::vector<std::string>& newPageNames,
                             const std::vector<bool>& newPageFlags, int copies)
{
    core::ReportRequest r;
    r.windowTitle = windowTitle;
    r.reportTitle = reportTitle;
    r.reportFile = reportFile;
    r.dataPath = dataPath;
    r.recordSelection = recordSelection;
    r.sortIndex = sortIndex;
    r.sortField = sortField;
    r.tableNames = tableNames;
    r.formulaNames = formulaNames;
    r.formulaValues = formulaValues;
    r.suppressNames = suppressNames;
    r.suppressFlags = suppressFlags;
    r.newPageNames = newPageNames;
    r.newPageFlags = newPageFlags;
    r.copies = copies;
    return ExecuteReport(r);
}

bool TfrmCRpt::ExecuteReport(const core::ReportRequest& request)
{
    previewPrinted_ = false;
    std::optional<BusyCursor> busy(std::in_place);
    const std::string folder = TfrmMain::DataPath();
    const std::string tablePath = core::ReportTablePath(folder, request.dataPath);

    if (!core::ReportFileExists(folder, request.reportFile)) {
        std::string path = folder;
        if (path.empty() || path.back() != '/')
            path += '/';
        ui::prompt().information("Report - " + path + request.reportFile + " not found.");
        return false;
    }

    std::optional<report::PageModel> model;
    try {
        report::Report report = report::Report::load(core::ReportFilePath(folder, request.reportFile));
        core::ApplyReportSettings(report, request, tablePath);
        ReportWindowClosed = true;
        if (core::FileExistsInFolder(folder, "debug.txt"))
            ui::prompt().information(core::ReportDiagnostic(request));
        // A long run shows how far it is and can be cancelled (the dialog appears only when the
        // run takes more than a few seconds).
        QProgressDialog progress(QStringLiteral("Preparing the report..."), QStringLiteral("Cancel"), 0, 0);
        progress.setWindowTitle(ui::toQ(request.reportFile));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(2000);
        model = report.run([&progress](report::Stage stage, std::size_t done, std::size_t total) {
            static const char* const words[] = {"Reading the tables...", "Selecting the records...",
                                                "Counting the pages...", "Laying out the pages..."};
            progress.setLabelText(QString::fromLatin1(words[static_cast<int>(stage)]));
            const int max = total > 0 ? static_cast<int>(std::min<std::size_t>(total, 1u << 30)) : 0;
            if (progress.maximum() != max) progress.setRange(0, max);
            progress.setValue(static_cast<int>(std::min<std::size_t>(done, static_cast<std::size_t>(max))));
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (const report::ReportCancelled&) {
        // The user stopped it: nothing to show and nothing to report.
        return false;
    } catch (const std::exception& e) {
        // The report itself is at fault (a damaged file, a table or field it cannot find, a
        // formula it cannot read): its own message says where.
        ui::prompt().error(e.what());
        return false;
    }

    auto* preview = new ui::ReportPreview(std::move(*model));
    preview->setGeometry(ui::ReportPreview::defaultGeometry(Screen()));
    preview->setZoom(ui::ReportPreview::Zoom::PageWidth);
    preview->setWindowTitle(ui::toQ(core::PreviewTitle(request)));
    preview->setCopies(request.copies);
    connect(preview, &ui::ReportPreview::closed, this, [this] { RptWindowClose(); });
    if (!request.waitForPreview) {
        preview->showInFront();
        HandToPreviewHook(*preview);
        return true;
    }
    // The user reads and prints the pages before the caller goes on; the hourglass would hide
    // that the preview waits for them.
    busy.reset();
    // A caller that waits is often a modal dialog itself, which would block a plain window:
    // the waiting preview is modal over it.
    preview->setWindowModality(Qt::ApplicationModal);
    QEventLoop wait;
    bool closed = false;
    // The preview deletes itself once closed: its print is read as it closes.
    connect(preview, &ui::ReportPreview::closed, &wait, [this, preview, &wait, &closed] {
        previewPrinted_ = preview->printed();
        closed = true;
        wait.quit();
    });
    connect(preview, &QObject::destroyed, &wait, [&wait, &closed] {
        closed = true;
        wait.quit();
    });
    preview->showInFront();
    HandToPreviewHook(*preview);
    // A window closed before the wait begins would never end it: a quit before exec() is lost.
    if (!closed)
        wait.exec();
    return true;
}

void TfrmCRpt::RptWindowClose()
{
    ReportWindowClosed = true;
}
