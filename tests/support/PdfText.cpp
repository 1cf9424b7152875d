/*
 * Turns PDFs into text by running pdftotext. A page model is first written as out.pdf in a scratch
 * folder, converted there, and the folder is deleted before the text is returned; the public
 * functions differ only in the options they pass.
 */
#include "support/PdfText.h"

#include "report/Render.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace qvtest {

namespace {

std::string RunPdfToText(const std::string& options, const std::string& pdfPath)
{
    std::string out;
    // The options join the command unseparated, so non-empty ones must end in a space. With 2>&1
    // an error message lands in the returned text.
    const std::string cmd = "pdftotext " + options + "'" + pdfPath + "' - 2>&1";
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

} // namespace

std::string PdfText(const std::string& pdfPath, bool layout)
{
    return RunPdfToText(layout ? "-layout " : "", pdfPath);
}

namespace {

std::string ModelText(const report::PageModel& model, const std::string& options)
{
    // The process id and this counter together keep folders of parallel runs and repeated calls
    // apart.
    static std::atomic<int> counter{0};
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qvpdf-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "out.pdf").string();
    report::writePdf(model, pdf);
    std::string text = RunPdfToText(options, pdf);
    // With an error code, remove_all reports a failed cleanup there instead of throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return text;
}

} // namespace

std::string PdfText(const report::PageModel& model, bool layout)
{
    return ModelText(model, layout ? "-layout " : "");
}

std::string PdfPageText(const report::PageModel& model, int page)
{
    const std::string n = std::to_string(page);
    return ModelText(model, "-layout -f " + n + " -l " + n + " ");
}

std::string PdfTextFixedPitch(const report::PageModel& model, double pitch)
{
    return ModelText(model, "-layout -fixed " + std::to_string(pitch) + " ");
}

} // namespace qvtest
