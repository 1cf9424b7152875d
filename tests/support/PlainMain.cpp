#include "support/PromptListener.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qvtest::installPromptListener();
    int rc = RUN_ALL_TESTS();
    return rc != 0 ? rc : (qvtest::unusedScriptFailures() ? 1 : 0);
}
