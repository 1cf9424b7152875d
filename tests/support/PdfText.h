#pragma once
// Reads a PDF back with pdftotext (Debian's poppler-utils), a program we did not write.
#include <string>

namespace report {
struct PageModel;
}

namespace qvtest {

// The text of a PDF file: with layout, the lines as the page shows them (pdftotext -layout);
// without, in reading order. A failure of pdftotext comes back as its message.
std::string PdfText(const std::string& pdfPath, bool layout = true);
// The text of a page model written as a PDF into a scratch folder (removed afterwards).
std::string PdfText(const report::PageModel& model, bool layout = true);

} // namespace qvtest
