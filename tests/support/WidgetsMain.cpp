/*
 * Runs the tests under a QApplication; leftover scripted answers turn a passing run into exit code
 * 1.
 */
#include "support/PromptListener.h"
#include "support/TestSettings.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qvtest::IsolateSettings();
    // QApplication picks its platform when constructed, so this must come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    qvtest::installPromptListener();
    int rc = RUN_ALL_TESTS();
    return rc != 0 ? rc : (qvtest::unusedScriptFailures() ? 1 : 0);
}
