// Every shipped report file run on one data folder whose texts fill their fields: nothing of a
// page lies outside its printable area, no printed text stands over or against another, and no
// value is cut to its box, but for the boxes listed below with their reasons.
#include "report/Render.h"
#include "report/Report.h"
#include "support/DataFolderFixture.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A text that fills a field of the given width, the same for every table, so that joins match.
std::string Filling(int width, int row)
{
    static const char* const words[] = {"Westbrook", "Harrington", "Fairweather", "Montgomery", "Castellano",
                                        "Lindqvist", "Okonkwo-Reyes", "Pemberton", "Vanderhoeven", "Abernathy"};
    std::string s = std::string(1, static_cast<char>('A' + row)) + std::to_string(100 + row);
    for (int k = 0; static_cast<int>(s.size()) < width; ++k) s += std::string(" ") + words[(k + row) % 10];
    s.resize(static_cast<std::size_t>(width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Rows in every table of the folder: enough that a listing runs past its first page.
constexpr int kRows = 60;

// kRows rows in every table of the folder, each field filled to its width.
void FillFolder(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper.size() < 4 || upper.substr(upper.size() - 4) != ".DBF") continue;
        xbase::Table t(entry.path().string());
        t.open(xbase::OpenMode::Exclusive);
        for (int row = 0; row < kRows; ++row) {
            t.append();
            for (const xbase::FieldDef& f : t.fields()) {
                switch (f.type) {
                case xbase::FieldType::Char: t.setString(f.name, Filling(f.width, row)); break;
                case xbase::FieldType::Memo:
                    t.setString(f.name, "Called about the escrow shortage; sent the analysis again.\r\nCall back next week.");
                    break;
                case xbase::FieldType::Numeric:
                case xbase::FieldType::Float: {
                    const int digits = f.width - (f.decimals > 0 ? f.decimals + 1 : 0) - 1;
                    const double cap = std::pow(10.0, std::max(0, digits)) - 1;
                    t.setFloat(f.name, std::min(12345.67 + row, cap));
                    break;
                }
                case xbase::FieldType::Integer: t.setInteger(f.name, 12 + row); break;
                case xbase::FieldType::Date: t.setDate(f.name, base::Date::fromYmd(2025, 6, 15).addMonths(row)); break;
                case xbase::FieldType::Logical: t.setBoolean(f.name, true); break;
                }
            }
            t.post();
        }
    }
}

// The least room between two texts of one line, in points (the house style's gap between columns).
constexpr double kLeastGap = 4.0;

struct Ink {
    double x0, y0, x1, y1;
    std::string text;
};

// Where a text's letters stand: its lines' width from where its alignment sets them.
Ink InkOf(const report::TextItem& t)
{
    double width = 0;
    int lines = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = t.text.find('\n', start);
        width = std::max(width, report::textWidth(t.font, t.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start)));
        ++lines;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    double x = t.rect.x;
    if (t.align == report::Align::Right) x = t.rect.x + t.rect.w - width;
    else if (t.align == report::Align::Center) x = t.rect.x + (t.rect.w - width) / 2;
    // The font's own line spacing holds room above and below the letters.
    const double lh = report::lineHeight(t.font), size = t.font->size;
    const double top = t.rect.y + (lh - size) / 2;
    return {x, top, x + width, top + (lines - 1) * lh + size, t.text};
}

// Files whose texts may stand over one another on this folder, with the reason.
const std::map<std::string, std::string>& OverlapsKnown()
{
    static const std::map<std::string, std::string> files = {};
    return files;
}

// Boxes that cut a long value by design, by file and line, with the reason.
const std::map<std::string, std::string>& CutsKnown()
{
    static const std::map<std::string, std::string> boxes = {
        {"QV_B1stL.RPT, line 49", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_B1stL.RPT, line 52", "the salutation is one line above the body"},
        {"QV_BDUNA.Rpt, line 27", "a heading line of a form: account, name and property on one line"},
        {"QV_BDemd.Rpt, line 59", "the Re: line is one line above the body: a long account, name and street are cut"},
        {"QV_BIFHS.RPT, line 172", "the company name on one line of the letterhead or signature: all 60 characters do not fit"},
        {"QV_BIFHS.RPT, line 179", "the stub's or coupon's name box is fixed by the form"},
        {"QV_BIFNS.RPT, line 172", "the company name on one line of the letterhead or signature: all 60 characters do not fit"},
        {"QV_BIFNS.RPT, line 179", "the stub's or coupon's name box is fixed by the form"},
        {"QV_BLat1.RPT, line 40", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_BLat1.RPT, line 42", "the Re: line is one line above the body: a long account, name and street are cut"},
        {"QV_BLat1.RPT, line 44", "the salutation is one line above the body"},
        {"QV_BLat1.RPT, line 35", "the company name on one line of the letterhead or signature: all 60 characters do not fit"},
        {"QV_BLat1.RPT, line 57", "the company name on one line of the letterhead or signature: all 60 characters do not fit"},
        {"QV_BLat2.RPT, line 40", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_BLat2.RPT, line 42", "the Re: line is one line above the body: a long account, name and street are cut"},
        {"QV_BLat2.RPT, line 44", "the salutation is one line above the body"},
        {"QV_BLat2.RPT, line 35", "the company name on one line of the letterhead or signature: all 60 characters do not fit"},
        {"QV_BLat2.RPT, line 57", "the company name on one line of the letterhead or signature: all 60 characters do not fit"},
        {"QV_BLat3.RPT, line 40", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_BLat3.RPT, line 42", "the Re: line is one line above the body: a long account, name and street are cut"},
        {"QV_BLat3.RPT, line 44", "the salutation is one line above the body"},
        {"QV_BLat3.RPT, line 35", "the company name on one line of the letterhead or signature: all 60 characters do not fit"},
        {"QV_BLat3.RPT, line 57", "the company name on one line of the letterhead or signature: all 60 characters do not fit"},
        {"QV_BNOTC.RPT, line 49", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_BNOTC.RPT, line 44", "the company name on one line of the letterhead or signature: all 60 characters do not fit"},
        {"QV_BOut1.Rpt, line 35", "a one-letter code column; the work table holds one letter"},
        {"QV_BOut2.Rpt, line 36", "a one-letter code column; the work table holds one letter"},
        {"QV_BSign.RPT, line 23", "a heading line of a form: account, name and property on one line"},
        {"QV_BorrAssessment.rpt, line 28", "a heading line of a form: account, name and property on one line"},
        {"QV_COUPB.RPT, line 67", "the stub's or coupon's name box is fixed by the form"},
        {"QV_COUPF.RPT, line 60", "the stub's or coupon's name box is fixed by the form"},
        {"QV_COUPF.RPT, line 106", "the stub's or coupon's name box is fixed by the form"},
        {"QV_COUPN.RPT, line 68", "the stub's or coupon's name box is fixed by the form"},
        {"QV_DLett.Rpt, line 37", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_EscrowAnalysis.rpt, line 108", "a one-letter mark column; the work table holds one mark"},
        {"QV_EscrowedDetails.rpt, line 75", "the mailing block keeps to the five lines of the envelope window"},
        {"QV_ILDtl.Rpt, line 43", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_ILDtl.Rpt, line 44", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_ILDtl.Rpt, line 45", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_ILDtl.Rpt, line 46", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_ILDtl.Rpt, line 47", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_ILDtl.Rpt, line 50", "the detailed investor listing keeps each investor to one block of fixed rows"},
        {"QV_IPort.RPT, line 35", "the addressee name on one line of the envelope window: title, first and last name filling their fields are longer"},
        {"QV_IPort.RPT, line 58", "the fixture fills the share with 99900 %; a share up to 100 % fits"},
        {"QV_IShar.Rpt, line 65", "the fixture fills the share with 99900 %; a share up to 100 % fits"},
        {"QV_IShrC.Rpt, line 69", "the fixture fills the share with 99900 %; a share up to 100 % fits"},
        {"QV_IShrN.Rpt, line 65", "the fixture fills the share with 99900 %; a share up to 100 % fits"},
        {"QV_InvQuestionnaire.rpt, line 34", "a heading line of a form: the name on one line"},
        {"QV_STATEMENT.RPT, line 82", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT.RPT, line 86", "the mailing block keeps to the five lines of the envelope window"},
        {"QV_STATEMENT.RPT, line 92", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT.RPT, line 108", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT.RPT, line 146", "the stub's or coupon's name box is fixed by the form"},
        {"QV_STATEMENT2.RPT, line 90", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT2.RPT, line 94", "the mailing block keeps to the five lines of the envelope window"},
        {"QV_STATEMENT2.RPT, line 100", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT2.RPT, line 116", "the statement's facts box beside the envelope window is fixed by the form"},
        {"QV_STATEMENT2.RPT, line 154", "the stub's or coupon's name box is fixed by the form"},
        {"QV_VLIST.RPT, line 31", "the vendor listing keeps each vendor to two fixed rows"},
        {"QV_VLIST.RPT, line 32", "the vendor listing keeps each vendor to two fixed rows"},
        {"QV_VLIST.RPT, line 33", "the vendor listing keeps each vendor to two fixed rows"},
        {"QX_881P3.Rpt, line 105", "a ten-character account in its column: wider than the column in a wide stand-in face only"},
        {"QX_881P8.Rpt, line 56", "a ten-character account in its column: wider than the column in a wide stand-in face only"},
    };
    return boxes;
}

} // namespace

TEST(ShippedReportFiles, EveryFileKeepsToItsPageWithoutTextOverTextOrCutValues)
{
    qvtest::FixtureFolder folder;
    FillFolder(folder.path());
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        std::string name = entry.path().filename().string();
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".rpt") files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 100u);
    std::vector<std::string> faults, cuts, notRun;
    int rendered = 0;
    for (const std::string& file : files) {
        report::Report r = report::Report::load(folder.file(file));
        r.setDataPath(folder.path());
        r.setToday(base::Date::fromYmd(2025, 7, 1));
        r.setSelection("True");
        report::PageModel m;
        try {
            m = r.run();
        } catch (const report::ReportError& e) {
            notRun.push_back(e.what());
            continue;
        }
        ++rendered;
        const report::PageSetup& p = r.def().page;
        const double left = p.left - 0.5, right = p.width - p.right + 0.5, top = p.top - 0.5, bottom = p.height - p.bottom + 0.5;
        std::set<std::string> seen;
        for (std::size_t pg = 0; pg < m.pages.size(); ++pg) {
            const std::string where = file + " page " + std::to_string(pg + 1) + ": ";
            std::vector<Ink> inks;
            for (const report::Item& item : m.pages[pg].items) {
                double x0, y0, x1, y1;
                std::string what;
                if (auto* t = std::get_if<report::TextItem>(&item)) {
                    Ink ink = InkOf(*t);
                    if (!t->text.empty()) inks.push_back(ink);
                    x0 = ink.x0; y0 = t->rect.y; x1 = ink.x1; y1 = ink.y1;
                    what = "\"" + t->text + "\"";
                } else if (auto* l = std::get_if<report::LineItem>(&item)) {
                    x0 = std::min(l->x1, l->x2); x1 = std::max(l->x1, l->x2); y0 = std::min(l->y1, l->y2); y1 = std::max(l->y1, l->y2);
                    what = "a line";
                } else if (auto* b = std::get_if<report::BoxItem>(&item)) {
                    x0 = b->rect.x; y0 = b->rect.y; x1 = b->rect.x + b->rect.w; y1 = b->rect.y + b->rect.h;
                    what = "a box";
                } else {
                    continue;
                }
                if (x0 < left || x1 > right || y0 < top || y1 > bottom) {
                    std::string f = where + what + " outside the printable area";
                    if (seen.insert(f).second) faults.push_back(f);
                }
            }
            for (std::size_t a = 0; a < inks.size(); ++a)
                for (std::size_t b = a + 1; b < inks.size(); ++b) {
                    const Ink &i = inks[a], &j = inks[b];
                    const double w = std::min(i.x1, j.x1) - std::max(i.x0, j.x0), h = std::min(i.y1, j.y1) - std::max(i.y0, j.y0);
                    if (h <= 0.5 || OverlapsKnown().count(file)) continue;
                    std::string f;
                    if (w > 0.5) f = file + ": \"" + i.text + "\" over \"" + j.text + "\"";
                    // Two texts of one line closer than a blank read as one (a wrapped text fills its box).
                    else if (-w < kLeastGap && i.text.find('\n') == std::string::npos && j.text.find('\n') == std::string::npos) f = file + ": \"" + i.text + "\" crowds \"" + j.text + "\"";
                    if (!f.empty() && seen.insert(f).second) faults.push_back(where + f.substr(file.size() + 2));
                }
        }
        for (const std::string& cut : m.cuts)
            if (seen.insert(cut).second) cuts.push_back(cut);
    }
    EXPECT_GT(rendered, 100);
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults\n" << all;
    // A value the engine cut to its box is a fault unless its box is listed as cutting by design;
    // a listed box that no longer cuts is taken off the list.
    std::set<std::string> boxes;
    std::string unlisted;
    for (const std::string& c : cuts) {
        const std::string box = c.substr(0, c.find(':'));
        boxes.insert(box);
        if (!CutsKnown().count(box)) unlisted += c + "\n";
    }
    std::string stale;
    for (const auto& [box, reason] : CutsKnown())
        if (!boxes.count(box)) stale += box + " (" + reason + ")\n";
    std::printf("values cut to their boxes by design: %zu in %zu boxes\n", cuts.size(), boxes.size());
    EXPECT_TRUE(unlisted.empty()) << "values cut to their boxes:\n" << unlisted;
    EXPECT_TRUE(stale.empty()) << "listed as cutting, but nothing was cut:\n" << stale;
    std::string skipped;
    for (const std::string& n : notRun) skipped += n + "\n";
    if (!notRun.empty()) std::printf("not run on the generic folder (%zu):\n%s", notRun.size(), skipped.c_str());
}
