/*
 * Runs the tests without a QApplication; leftover scripted answers turn a passing run into exit
 * code 1.
 */
#include "support/PromptListener.h"
#include "support/TestSettings.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qvtest::IsolateSettings();
    ::testing::InitGoogleTest(&argc, argv);
    qvtest::installPromptListener();
    int rc = RUN_ALL_TESTS();
    return rc != 0 ? rc : (qvtest::unusedScriptFailures() ? 1 : 0);
}
