// qvdata: the data-folder tool of the installation.
//   qvdata new DIR   lays out a new, empty data folder in DIR
#include "core/DataFolder.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qvdata new DIR\n"
                         "  new DIR   lay out a new, empty data folder in DIR (created when missing)\n");
    return 2;
}

// The shipped report files: QV_RESOURCES when set, else resources/ beside the program, else
// the source tree's.
std::string ReportFolder(const char* argv0)
{
    if (const char* env = std::getenv("QV_RESOURCES"); env && *env)
        return env;
    std::error_code ec;
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    const std::filesystem::path beside = (ec ? std::filesystem::path(argv0) : exe).parent_path() / "resources";
    if (std::filesystem::is_directory(beside, ec))
        return beside.string();
    return QV_RESOURCE_DIR;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 || std::string(argv[1]) != "new")
        return Usage();
    const std::string folder = argv[2];
    try {
        core::DataFolderOptions options;
        options.reportFolder = ReportFolder(argv[0]);
        core::LayOutDataFolder(folder, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvdata: %s\n", e.what());
        return 1;
    }
    std::printf("qvdata: laid out a new data folder in %s\n", folder.c_str());
    return 0;
}
