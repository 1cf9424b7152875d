/*
 * Gives the process its own settings folder, once; later calls return at once.
 */
#include "support/TestSettings.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace qvtest {

void IsolateSettings() {
    static std::string dir;
    if (!dir.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-settings-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir = pattern;
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // dir is static and constructed before this registration, so it still exists when the handler
    // runs.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
}

} // namespace qvtest
