#pragma once
#include <gtest/gtest.h>

namespace qvtest {
// Installs the scripted prompt, empties it before each test and fails a test that left
// scripted answers unused.
void installPromptListener();
// Tests that ended with scripted answers left over (the test main then fails).
int unusedScriptFailures();
} // namespace qvtest
