#include "support/PdfText.h"

#include "report/Render.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace qvtest {

std::string PdfText(const std::string& pdfPath, bool layout)
{
    std::string out;
    const std::string cmd = std::string("pdftotext ") + (layout ? "-layout " : "") + "'" + pdfPath + "' - 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return "pdftotext could not be started";
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

std::string PdfText(const report::PageModel& model, bool layout)
{
    static std::atomic<int> counter{0};
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qvpdf-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "out.pdf").string();
    report::writePdf(model, pdf);
    std::string text = PdfText(pdf, layout);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return text;
}

} // namespace qvtest
