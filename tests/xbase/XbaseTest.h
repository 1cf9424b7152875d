#pragma once
#include "xbase/Table.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>

// Shared pieces of the table engine's tests: a scratch folder and the independent readers.
namespace xbtest {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qvxbase-XXXXXX").string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
        path_ = name.data();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool havePython(const char* module) {
    if (!std::filesystem::exists("/usr/bin/python3")) return false;
    std::string cmd = std::string("/usr/bin/python3 -c 'import ") + module + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs a Python script (written to dir, and run there) with the system interpreter; returns its
// standard output, and its exit status in *status.
inline std::string runPython(const TempDir& dir, const std::string& script, int* status = nullptr) {
    std::string file = dir.file("check.py");
    writeFile(file, script);
    std::string cmd = "cd '" + dir.path() + "' && /usr/bin/python3 check.py 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

} // namespace xbtest

// QV_XBASE_TEST_SYNC=1 runs the engine's tests with syncs on (every post held to its end and
// committed through the journal's log).
namespace xbtest {
inline const bool syncFromEnvironment = [] {
    const char* e = std::getenv("QV_XBASE_TEST_SYNC");
    if (e && *e == '1') xbase::durability().sync = true;
    return true;
}();
} // namespace xbtest
