// qvdata: the data-folder tool of the installation.
//   qvdata new DIR   lays out a new, empty data folder in DIR
//   qvdata demo DIR  lays out the demo company in DIR, dated from today
#include "Demo.h"
#include "core/DataFolder.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: qvdata new|demo DIR\n"
                         "  new DIR   lay out a new, empty data folder in DIR (created when missing)\n"
                         "  demo DIR  lay out the demo company, its payments posted and paid, in DIR\n");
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
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "new" && mode != "demo")
        return Usage();
    const std::string folder = argv[2];
    try {
        if (mode == "demo") {
            QCoreApplication app(argc, argv);
            qvdemo::LayOutDemoFolder(folder, ReportFolder(argv[0]));
        } else {
            core::DataFolderOptions options;
            options.reportFolder = ReportFolder(argv[0]);
            core::LayOutDataFolder(folder, options);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvdata: %s\n", e.what());
        return 1;
    }
    std::printf(mode == "demo" ? "qvdata: laid out the demo company in %s\n"
                               : "qvdata: laid out a new data folder in %s\n",
                folder.c_str());
    return 0;
}
