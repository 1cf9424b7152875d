/*
 * Ties the shared scripted prompt to the test run: a listener resets it before each test and
 * counts the tests that leave answers behind.
 */
#include <cstdio>
#include "support/PromptListener.h"
#include "support/ScriptedPrompt.h"

namespace qvtest {
namespace {
int g_unusedScripts = 0;
// clear() leaves the tolerance flag alone, so OnTestStart resets it separately; otherwise one
// test's setting would reach the next.
class Listener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        prompts().clear();
        prompts().tolerateMessages(false);
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (prompts().pending() != 0) {
            std::fprintf(stderr, "%s.%s: %zu scripted prompt answer(s) were never asked for\n",
                         info.test_suite_name(), info.name(), prompts().pending());
            ++g_unusedScripts;
        }
    }
};
} // namespace

int unusedScriptFailures() { return g_unusedScripts; }

void installPromptListener() {
    ui::installPrompt(&prompts());
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
}
} // namespace qvtest
