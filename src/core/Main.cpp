#include "core/Main.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

TfrmMain* frmMain = nullptr;

namespace {
QMenu* addTopMenu(QMenuBar* bar, const char* objectName, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QString::fromLatin1(objectName));
    return m;
}
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(mdi_);

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    File1 = addTopMenu(bar, "File1", tr("&File"));
    Edit1 = addTopMenu(bar, "Edit1", tr("&Edit"));
    Docs1 = addTopMenu(bar, "Docs1", tr("&Docs"));
    Servicing1 = addTopMenu(bar, "Servicing1", tr("&Servicing"));
    Escrow1 = addTopMenu(bar, "Escrow1", tr("Es&crow"));
    Utilities1 = addTopMenu(bar, "Utilities1", tr("&Utilities"));
    Window1 = addTopMenu(bar, "Window1", tr("&Window"));
    Help1 = addTopMenu(bar, "Help1", tr("&Help"));

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    resize(1024, 768);
}
