#pragma once
#include "core/ReportRunner.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace ui {
class ReportPreview;
}

// The report runner: it runs a report file with the caller's selection, sort, formulas and
// section switches and shows its pages in the preview window, from which the user prints. The
// main window creates the one instance at start-up; it is never shown itself.
class TfrmCRpt : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCRpt(QWidget* parent = nullptr);

    // Returns once the preview window is shown (it stays open), or once it has closed again when
    // the request waits for it; a missing report file is named in a message and nothing runs; a
    // fault of the report itself is shown as the engine's error. True when a preview was shown.
    bool ExecuteReport(const std::string& windowTitle, const std::string& reportTitle, const std::string& reportFile,
                       const std::string& dataPath, const std::string& recordSelection, int sortIndex,
                       const std::string& sortField, const std::vector<std::string>& tableNames,
                       const std::vector<std::string>& formulaNames, const std::vector<std::string>& formulaValues,
                       const std::vector<std::string>& suppressNames, const std::vector<bool>& suppressFlags,
                       const std::vector<std::string>& newPageNames, const std::vector<bool>& newPageFlags,
                       int copies);
    bool ExecuteReport(const core::ReportRequest& request);
    // After a run that waited for its preview: whether the user printed from it. False after
    // any other run.
    bool PreviewPrinted() const { return previewPrinted_; }

    // The preview window's close event.
    void RptWindowClose();

    // The screen the preview window is placed on: the primary screen unless one is set.
    void SetScreen(const QRect& screen) { screen_ = screen; }
    QRect Screen() const;

private:
    QRect screen_;
    bool previewPrinted_ = false;
};

// While one is set, it stands in for the user of each preview the runner shows (a test has no
// user): the runner calls it with the preview once the window is shown, before the runner returns
// or starts to wait for it. It may read the pages, print them, close the window or leave it
// open; a run that waits then waits for the window to close as it waits for a user, so a hook
// that leaves a waiting preview open has queued its closing. The hook set last is the one
// called; the one it replaced comes back when it ends.
class ScopedPreviewHook {
public:
    using Hook = std::function<void(ui::ReportPreview&)>;
    explicit ScopedPreviewHook(Hook hook);
    ~ScopedPreviewHook();
    ScopedPreviewHook(const ScopedPreviewHook&) = delete;
    ScopedPreviewHook& operator=(const ScopedPreviewHook&) = delete;

private:
    Hook previous_;
};

// The report runner of the program (set from start-up to the end).
extern TfrmCRpt* frmCRpt;

// Set when a report is shown and again when its preview window closes; nothing clears it.
extern bool ReportWindowClosed;
