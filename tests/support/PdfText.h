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
// The text of one page (from 1) of a page model written as a PDF, with layout (pdftotext -f -l):
// what a reader sees on that page alone.
std::string PdfPageText(const report::PageModel& model, int page);
// With layout on a grid of the given pitch in points (pdftotext -layout -fixed): the columns of a
// monospaced text as the page sets them. Plain layout guesses the pitch from the page's
// proportional text and may shift a word by a column.
std::string PdfTextFixedPitch(const report::PageModel& model, double pitch);

} // namespace qvtest
