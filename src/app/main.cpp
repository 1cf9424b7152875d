#include "core/Main.h"
#include "core/Reset.h"
#include "documents/Windows.h"
#include "records/Windows.h"
#include "reports/Windows.h"
#include "servicing/Windows.h"
#include "tax/Windows.h"
#include "trust/Windows.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    std::string error;
    if (!TfrmMain::ParseCommandLine(QApplication::arguments(), &error)) {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return 2;
    }
    // A stuck folder (an update marked as running, stale log-ons, notes.dbt) is mended before
    // any start-up check can refuse it.
    if (QApplication::arguments().contains(QStringLiteral("--reset")))
        return core::RunStandaloneReset(TfrmMain::DataPath());
    records::RegisterWindows();
    reports::RegisterWindows();
    servicing::RegisterWindows();
    trust::RegisterWindows();
    documents::RegisterWindows();
    tax::RegisterWindows();
    int rc = 0;
    {
        TfrmMain w;
        frmMain = &w;
        const TfrmMain::StartupResult started = w.FormCreate();
        if (started == TfrmMain::StartupResult::Ready) {
            w.showMaximized();
            rc = app.exec();
        } else {
            rc = started == TfrmMain::StartupResult::Refused ? 1 : 0;
        }
        // However the loop ended, a user still logged on leaves by the closing steps (they run
        // once: after a normal close this does nothing).
        w.FormClose();
    }
    frmMain = nullptr;
    return rc;
}
