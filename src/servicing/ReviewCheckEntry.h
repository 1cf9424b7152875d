#pragma once
// "Review Check Entries": the pending investor check entries in a grid for editing, over one
// payment's entries after its distribution or over all of them before the check run. The caller
// puts its text into the status bar (property "StatusText", or setStatusText) or hides the bar
// (property "StatusBarVisible" "False").
#include "ui/Window.h"

#include <string>

class QStatusBar;

namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

class TfrmReviewCheckEntry : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmReviewCheckEntry(QWidget* parent = nullptr);
    ~TfrmReviewCheckEntry() override;

    void FormCreate();
    void FormClose();
    // Leaving the navigator settles a pending edit of the current entry.
    void CheckEntryNavExit();
    void setStatusText(const std::string& text);

    ui::DbGrid* LoanDistGrid = nullptr;
    ui::DbNavigator* CheckEntryNav = nullptr;
    QPushButton* CloseBtn = nullptr;
    QStatusBar* StatusBar = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool released_ = false;
};
