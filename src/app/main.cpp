#include "core/Main.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    TfrmMain w;
    frmMain = &w;
    w.show();
    int rc = app.exec();
    frmMain = nullptr;
    return rc;
}
