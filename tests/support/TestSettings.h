#pragma once

namespace qvtest {
// Points the program's settings (QSettings) at a folder of this test process alone, so tests that
// run at the same time cannot read each other's settings and none writes the user's own.
void IsolateSettings();
} // namespace qvtest
