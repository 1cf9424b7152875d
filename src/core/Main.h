#pragma once
#include <QMainWindow>

class QMdiArea;
class QMenu;

// The multi-document main window: it carries the main menu, the tool bar and the status bar,
// and every other window of the program is opened from its commands.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdi_; }

    QMenu* File1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* Docs1 = nullptr;
    QMenu* Servicing1 = nullptr;
    QMenu* Escrow1 = nullptr;
    QMenu* Utilities1 = nullptr;
    QMenu* Window1 = nullptr;
    QMenu* Help1 = nullptr;

private:
    QMdiArea* mdi_ = nullptr;
};

extern TfrmMain* frmMain;
