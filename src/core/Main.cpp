#include "core/Main.h"

#include "core/MainMenu.h"

#include <QMdiArea>
#include <QStatusBar>

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(mdi_);

    core::BuildMainMenu(*this);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    resize(1024, 768);
}
