/*
 * Runs whole reports from definition text over in-memory tables and checks the page model that
 * results: texts, positions, page counts and drawn boxes, and in many tests also the text read
 * back from a PDF of it. The usual path is makeReport, which parses the definition and fixes the
 * day, then run with a MemorySource, then lines or texts on the pages. Tests of wrong definitions
 * compare the error message with its file and line. Those that need several files, for subreports,
 * pictures or lint, write them to a temporary folder named after the process and remove it at the
 * end.
 */
#include "report/Render.h"
#include "report/Report.h"
#include "support/MemorySource.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace report;
using namespace qvtest;
using xbase::FieldType;

namespace {

// Every line of every text of a page, in layout order (a text that runs on over lines is one
// item with line breaks).
std::vector<std::string> lines(const Page& p) {
    // Splits at line feeds and keeps empty pieces, so an empty text counts as one empty line and a
    // closing line break adds one more.
    std::vector<std::string> out;
    for (auto& t : p.texts()) {
        std::size_t start = 0;
        for (;;) {
            auto nl = t.find('\n', start);
            out.push_back(t.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    return out;
}

// Compares whole lines; a text that merely contains s does not count.
bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// The text pdftotext reads from the model written as a PDF.
std::string pdfText(const PageModel& m) { return qvtest::PdfText(m); }

std::string numbered(const char* prefix, int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s %03d", prefix, i);
    return buf;
}

// The name given here is the one that error messages and the list of cut texts show, which is why
// QV_TEST.RPT appears in the expectations. The fixed day keeps output independent of the clock.
Report makeReport(const std::string& text) {
    Report r(parseReport(text, "QV_TEST.RPT"), "/reports");
    r.setToday(base::Date::fromYmd(2024, 3, 5));
    return r;
}

// Parses without running, so it catches what is refused while reading the definition. A definition
// that passes gives "no error", which matches none of the expected messages.
std::string errorOf(const std::string& text) {
    try {
        parseReport(text, "QV_TEST.RPT");
    } catch (const ReportError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(ReportPages, ALongMemoRunsOnOverPagesWithEveryLine) {
    // Short records stand before and after the long one, so the test also shows that the report
    // goes on normally once the memo ends.
    MemorySource src;
    std::string memo;
    for (int i = 1; i <= 220; ++i) memo += numbered("Note line", i) + "\r\n";
    src.add("NOTES.DBF", {{"ACCOUNT", FieldType::Char, 10}, {"NOTE", FieldType::Memo, 10}}).rows = {
        {S("A1"), S("short note")}, {S("A2"), S(memo.c_str())}, {S("A3"), S("after the long one")}};
    Report r = makeReport(R"RPT(font Body family="Arial" size=12
table Notes file="NOTES.DBF"
section page-header height=20
  text 0 0 200 14 "Account notes"
end
section details
  field 0 0 60 14 {Notes.ACCOUNT}
  field 70 0 400 14 {Notes.NOTE} grow
end
section page-footer height=20
  field 0 4 200 14 "'Page ' & PageNumber & ' of ' & TotalPageCount"
end
)RPT");
    PageModel m = r.run(src);
    // Must stop the test if it fails, since a single page would make the loop below prove nothing
    // about running on.
    ASSERT_GE(m.pages.size(), 5u);
    // Adds up, page by page, the memo lines found there. A line printed on two pages would count
    // twice, so 220 speaks for each line standing on one page; the PDF check afterwards looks for
    // each by itself.
    int seen = 0;
    for (std::size_t p = 0; p < m.pages.size(); ++p) {
        auto ls = lines(m.pages[p]);
        EXPECT_EQ(ls.front(), "Account notes") << p;
        EXPECT_TRUE(has(ls, "Page " + std::to_string(p + 1) + " of " + std::to_string(m.pages.size()))) << p;
        for (int i = 1; i <= 220; ++i) seen += has(ls, numbered("Note line", i)) ? 1 : 0;
        // Nothing runs into the page footer.
        for (auto& item : m.pages[p].items)
            if (auto* t = std::get_if<TextItem>(&item); t && t->text.rfind("Page ", 0) != 0) {
                // The page is 792 points high; less a bottom margin of 36 and the footer's 20, the
                // body ends at 736. The footer's own "Page " texts are left out, and 0.01 allows
                // for rounding.
                EXPECT_LE(t->rect.y + t->rect.h, 792 - 36 - 20 + 0.01) << t->text.substr(0, 20);
            }
    }
    EXPECT_EQ(seen, 220);
    EXPECT_TRUE(has(lines(m.pages.back()), "after the long one"));

    std::string text = pdfText(m);
    for (int i = 1; i <= 220; ++i) EXPECT_NE(text.find(numbered("Note line", i)), std::string::npos) << i;
}

TEST(ReportPages, GroupHeadersRepeatAndStayWithTheirFirstDetail) {
    MemorySource src;
    auto& t = src.add("PAY.DBF", {{"INV", FieldType::Char, 4}, {"NUM", FieldType::Numeric, 4}});
    // Investor A nearly fills the first page, so that B's header would stand alone at its foot;
    // B runs over three pages.
    for (int i = 0; i < 47; ++i) t.rows.push_back({S("A"), N(i)});
    // Below the 20-point page header 700 points remain. A takes 14 for its header, 47 * 14 = 658
    // for its rows and 14 for its footer, which leaves 14: enough for B's header but not for a row
    // with it. On its own pages B has 686 points under its header, or 49 rows, so 130 rows need
    // three.
    for (int i = 0; i < 130; ++i) t.rows.push_back({S("B"), N(i)});
    Report r = makeReport(R"RPT(table Pay file="PAY.DBF"
group {Pay.INV}
section page-header height=20
  text 0 0 200 14 "Ledger"
end
section group-header repeat height=14
  field 0 0 300 12 "'Investor ' + {Pay.INV} + IIF(InRepeatedGroupHeader, ' (continued)', '')"
end
section details height=14
  field 0 0 100 12 "{Pay.INV} & '-' & {Pay.NUM}"
end
section group-footer height=14
  summary 0 0 100 12 count {Pay.NUM} group=1
end
)RPT");
    PageModel m = r.run(src);
    ASSERT_GE(m.pages.size(), 4u);
    // pageOf counts from 1 while the pages vector counts from 0, so page 2 here is pages[1]
    // further down.
    EXPECT_EQ(m.pageOf("Investor B"), m.pageOf("B-0"));
    EXPECT_EQ(m.pageOf("Investor B"), 2);
    for (std::size_t p = 0; p < m.pages.size(); ++p) {
        auto ls = lines(m.pages[p]);
        // No page ends with a group header.
        EXPECT_EQ(ls.back().rfind("Investor", 0), std::string::npos) << p;
        if (p >= 2) {
            EXPECT_EQ(ls[1], "Investor B (continued)") << p;
        }
    }
    EXPECT_EQ(lines(m.pages[1])[1], "Investor B");
    std::string text = pdfText(m);
    EXPECT_NE(text.find("Investor B (continued)"), std::string::npos);
}

TEST(ReportPages, TextStaysInItsBoxAndAWideNumberShowsHashes) {
    MemorySource src;
    // The first record overflows its name and amount boxes, the second fits both; the third field
    // has two lines in a box for one in either record.
    src.add("T.DBF", {{"NAME", FieldType::Char, 40}, {"AMT", FieldType::Numeric, 12, 2}}).rows = {
        {S("Bartholomew Featherstonehaugh-Cholmondeley"), N(98765432.10L)}, {S("Al"), N(5)}};
    Report r = makeReport(R"RPT(table T
section details height=14
  field 0 0 60 12 {T.NAME}
  field 70 0 30 12 {T.AMT} format="#,##0.00" align=right
  field 110 0 40 12 "'one' + Chr(13) + Chr(10) + 'two'"
end
)RPT");
    PageModel m = r.run(src);
    auto ls = lines(m.pages[0]);
    // Three fields for each of two records. The test must stop on another count, as the checks
    // below read by index.
    ASSERT_EQ(ls.size(), 6u);
    EXPECT_FALSE(ls[0].empty());
    // What is left of the name must be its beginning, cut at the end and not in the middle.
    EXPECT_EQ(std::string("Bartholomew Featherstonehaugh-Cholmondeley").rfind(ls[0], 0), 0u) << ls[0];
    EXPECT_LT(ls[0].size(), 20u);
    // The report declares no font, so the default FontDef is the one to measure with against the
    // box width of 60.
    EXPECT_LE(textWidth(FontDef{}, ls[0]), 60.01);
    // A number is replaced as a whole, because one with digits cut off would read as a different,
    // smaller amount.
    EXPECT_EQ(ls[1], "###");
    EXPECT_EQ(ls[2], "one");  // the second line falls below the box
    EXPECT_EQ(ls[3], "Al");
    EXPECT_EQ(ls[4], "5.00");
    // The run names each text it cut, with its object's line; "Al" and "5.00" fit.
    EXPECT_EQ(m.cuts, (std::vector<std::string>{"QV_TEST.RPT, line 3: Bartholomew Featherstonehaugh-Cholmondeley",
                                                "QV_TEST.RPT, line 4: 98,765,432.10", "QV_TEST.RPT, line 5: one\r\ntwo",
                                                "QV_TEST.RPT, line 5: one\r\ntwo"}));
    // The full amount appears in the list of cuts but must not get into the printed document.
    std::string text = pdfText(m);
    EXPECT_EQ(text.find("98,765,432.10"), std::string::npos);
    EXPECT_NE(text.find("###"), std::string::npos);
}

TEST(ReportPages, PageNumbersRestartWithEachBorrower) {
    MemorySource src;
    auto& t = src.add("STMT.DBF", {{"ACCOUNT", FieldType::Char, 6}, {"LINE", FieldType::Numeric, 4}});
    // With the page footer's 20 points off, 700 remain. The account header takes 20 on X1's first
    // page, leaving 48 rows; the next page holds 50, and the last 22 rows go on the third with the
    // group footer.
    for (int i = 0; i < 120; ++i) t.rows.push_back({S("X1"), N(i)});
    for (int i = 0; i < 5; ++i) t.rows.push_back({S("Y2"), N(i)});
    Report r = makeReport(R"RPT(table Stmt file="STMT.DBF"
group {Stmt.ACCOUNT}
section report-header height=20
  text 0 0 200 14 "Statements"
end
section group-header reset-page-number height=20
  field 0 0 200 14 "'Account ' + {Stmt.ACCOUNT}"
end
section details height=14
  field 0 0 100 12 {Stmt.LINE}
end
section group-footer new-page-after height=14
  text 0 0 100 12 "End of statement"
end
section report-footer height=14
  text 0 0 100 12 "Statements end"
end
section page-footer height=20
  field 0 4 300 14 "{Stmt.ACCOUNT} & ' Page ' & PageNumber & ' of ' & TotalPageCount"
end
)RPT");
    PageModel m = r.run(src);
    // The report header's page, three pages of X1, one of Y2; the report footer stays on Y2's.
    ASSERT_EQ(m.pages.size(), 5u);
    // TotalPageCount here counts the pages of the current numbering run, not the document's five.
    // The report header's page is a run of its own, and its footer already shows X1, the record
    // about to print.
    const char* want[] = {"X1 Page 1 of 1", "X1 Page 1 of 3", "X1 Page 2 of 3", "X1 Page 3 of 3", "Y2 Page 1 of 1"};
    for (std::size_t p = 0; p < 5; ++p) EXPECT_TRUE(has(lines(m.pages[p]), want[p])) << p << ": " << lines(m.pages[p]).back();
    EXPECT_EQ(m.pageOf("Statements end"), 5);
    std::string text = pdfText(m);
    for (const char* w : want) EXPECT_NE(text.find(w), std::string::npos) << w;
}

TEST(ReportPages, ConditionalNewPages) {
    MemorySource src;
    // The condition holds after records 2, 4 and 6, so the pages hold 1 and 2, 3 and 4, then 5 and
    // 6.
    auto& t = src.add("T.DBF", {{"N", FieldType::Numeric, 4}});
    for (int i = 1; i <= 6; ++i) t.rows.push_back({N(i)});
    Report r = makeReport(R"RPT(table T
section details height=14 new-page-after-if="{T.N} mod 2 = 0"
  field 0 0 100 12 {T.N}
end
section report-footer height=14
  text 0 0 100 12 "Total"
end
)RPT");
    PageModel m = r.run(src);
    ASSERT_EQ(m.pages.size(), 3u);
    EXPECT_EQ(m.pageOf("3"), 2);
    EXPECT_EQ(m.pageOf("Total"), 3);  // not a page of its own after the last break
}

TEST(ReportChecks, AmountInWordsAndTheMicrLine) {
    // Margins of 0 let the positions below be measured from the paper's own edges. The check is
    // 8.5 by 3.5 inches, or 612 by 252 points.
    MemorySource src;
    src.add("CHECKS.DBF", {{"CHECK_NO", FieldType::Numeric, 6}, {"AMOUNT", FieldType::Numeric, 12, 2}}).rows = {
        {N(1001), N(567.17L)}};
    Report r = makeReport(R"RPT(page margins=0
table Checks file="CHECKS.DBF"
section details height=3.5in
  field 36 90 400 12 "AmountInWords({Checks.AMOUNT})"
  micr 0 0 8.5in 3.5in "'C' & ToText({Checks.CHECK_NO}, 0, '') & 'C A123456780A 0012345C'"
end
)RPT");
    PageModel m = r.run(src);
    ASSERT_EQ(m.pages.size(), 1u);
    EXPECT_TRUE(has(lines(m.pages[0]), "Five hundred Sixty-Seven and 17/100ths"));
    // The last symbol's right edge 5/16 inch from the check's right edge, the symbols' feet
    // 3/16 inch above its bottom, 1/8 inch apart, 0.117 inch high.
    double right = 0, left = 1e9, top = 1e9, bottom = 0;
    // The symbols are drawn as filled boxes, not set as text, so the line is checked by the outer
    // edges of all boxes together. The starting values lie outside the page on the side that min
    // or max moves away from.
    int boxes = 0;
    for (auto& item : m.pages[0].items) {
        auto* b = std::get_if<BoxItem>(&item);
        if (!b) continue;
        ++boxes;
        EXPECT_EQ(b->fill, "#000000");
        right = std::max(right, b->rect.x + b->rect.w);
        left = std::min(left, b->rect.x);
        top = std::min(top, b->rect.y);
        bottom = std::max(bottom, b->rect.y + b->rect.h);
    }
    // Guards the measurements: with no boxes drawn, the edges would still hold their starting
    // values.
    EXPECT_GT(boxes, 50);
    // ToText with no decimals and an empty separator gives 1001 and not 1,001, so the line has 27
    // symbols.
    const std::string line = "C1001C A123456780A 0012345C";
    // 5/16 inch is 22.5 points, and the 3/16 inch used for the bottom edge is 13.5.
    EXPECT_NEAR(right, 612 - 22.5, 0.01);
    EXPECT_NEAR(bottom, 252 - 13.5, 0.01);
    EXPECT_NEAR(bottom - top, 0.117 * 72, 0.01);
    // From the last symbol's right edge to the first one's are 26 steps of 9 points, or 234; the
    // first symbol then reaches another 7 * 0.936 = 6.552 to the left, which puts the edge near
    // 348.95.
    EXPECT_NEAR(left, 612 - 22.5 - (line.size() - 1) * 9.0 - 7 * 0.936, 0.01);
    std::string text = pdfText(m);
    EXPECT_NE(text.find("Five hundred Sixty-Seven and 17/100ths"), std::string::npos) << text;
}

TEST(ReportValues, RunningValuesNeighboursAndNewFunctions) {
    MemorySource src;
    auto& t = src.add("LEDGER.DBF", {{"ACCOUNT", FieldType::Char, 4}, {"AMT", FieldType::Numeric, 10, 2}, {"REF", FieldType::Char, 8}});
    // The amounts drive the report-wide balance to 100, -50, -20, 30, -70, while the balance by
    // account starts again at B with 50. The REF values mix numbers with "x7" and an empty text,
    // which must take the -1 branch instead of reaching ToNumber.
    t.rows = {{S("A"), N(100), S("12")}, {S("A"), N(-150), S("x7")}, {S("A"), N(30), S("3.5")},
              {S("B"), N(50), S("")},   {S("B"), N(-100), S("9")}};
    Report r = makeReport(R"RPT(table Ledger file="LEDGER.DBF"
group {Ledger.ACCOUNT}
section details height=14
  field 0 0 60 12 "RunningSum({Ledger.AMT})"
  field 70 0 60 12 "IIF(RunningSum({Ledger.AMT}) < 0, 'NEG', '')"
  field 140 0 60 12 "RunningSum({Ledger.AMT}, {Ledger.ACCOUNT})"
  field 210 0 60 12 "RunningCount({Ledger.AMT}, {Ledger.ACCOUNT}) & '/' & Count({Ledger.AMT}, {Ledger.ACCOUNT})"
  field 280 0 60 12 "IIF(OnFirstRecord, 'first', IIF(OnLastRecord, 'last', ToText(Previous({Ledger.AMT}), 0) & '>' & ToText(Next({Ledger.AMT}), 0)))"
  field 350 0 60 12 "IIF(IsNumeric({Ledger.REF}), ToNumber({Ledger.REF}) * 2, -1)"
end
section report-footer height=14
  field 0 0 60 12 "DistinctCount({Ledger.ACCOUNT})"
end
)RPT");
    PageModel m = r.run(src);
    // Six fields for each record, in the order of the definition, then the footer's count of two
    // accounts.
    std::vector<std::string> want = {
        "100.00", "",    "100.00", "1/3", "first",    "24.00",  //
        "-50.00", "NEG", "-50.00", "2/3", "100>30",   "-1.00",  //
        "-20.00", "NEG", "-20.00", "3/3", "-150>50",  "7.00",   //
        "30.00",  "",    "50.00",  "1/2", "30>-100",  "-1.00",  //
        "-70.00", "NEG", "-50.00", "2/2", "last",     "18.00",  //
        "2.00"};
    // An empty result prints no text item, so the blanks that keep the table above readable are
    // taken out before comparing.
    want.erase(std::remove(want.begin(), want.end(), std::string()), want.end());
    EXPECT_EQ(m.texts(), want);
    std::string text = pdfText(m);
    // Each flagged row starts with its negative balance.
    int flags = 0;
    // Reads the PDF's text row by row to show that the flag stands on the same printed row as its
    // balance. The balance is the leftmost field, so the first character that is not a space must
    // be the minus sign.
    std::istringstream rows(text);
    for (std::string row; std::getline(rows, row);) {
        if (row.find("NEG") == std::string::npos) continue;
        ++flags;
        EXPECT_EQ(row.substr(row.find_first_not_of(' '), 1), "-") << row;
    }
    // Records 2, 3 and 5 have a negative balance. The count also catches a PDF without any flag,
    // in which the loop would have checked nothing.
    EXPECT_EQ(flags, 3) << text;
}

TEST(ReportValues, GroupSelectionDropsGroupsAndTheirTotals) {
    MemorySource src;
    auto& t = src.add("LOAN.DBF", {{"STATE", FieldType::Char, 2}, {"BAL", FieldType::Numeric, 10, 2}});
    // The states come out of order and are grouped as AZ 300, CA 1,200, NV 50 and TX 0. With a
    // limit of 100 the last two groups go.
    t.rows = {{S("CA"), N(500)}, {S("CA"), N(700)}, {S("NV"), N(40)}, {S("NV"), N(10)}, {S("TX"), N(0)}, {S("AZ"), N(300)}};
    Report r = makeReport(R"RPT(table Loan
group {Loan.STATE}
group-selection Sum({Loan.BAL}, {Loan.STATE}) >= 100
section group-footer height=14
  field 0 0 60 12 {Loan.STATE}
  summary 70 0 60 12 sum {Loan.BAL} group=1
end
section report-footer height=14
  summary 0 0 60 12 sum {Loan.BAL}
  summary 70 0 60 12 count {Loan.BAL}
  field 140 0 60 12 "DistinctCount({Loan.STATE})"
end
)RPT");
    PageModel m = r.run(src);
    // The report totals cover the kept groups only: 300 + 1,200 = 1,500 over three records and two
    // states. Had the dropped rows been counted, the sum would be 1,550.
    EXPECT_EQ(m.texts(), (std::vector<std::string>{"AZ", "300.00", "CA", "1,200.00", "1,500.00", "3", "2.00"}));
    // The record count is likewise taken after the group selection: one of AZ and two of CA.
    EXPECT_EQ(m.records, 3u);
    std::string text = pdfText(m);
    EXPECT_EQ(text.find("NV"), std::string::npos);
    EXPECT_EQ(text.find("TX"), std::string::npos);
    EXPECT_NE(text.find("1,500.00"), std::string::npos);
}

TEST(ReportValues, OptionalFieldsReadAsNull) {
    MemorySource src;
    src.add("WORK.DBF", {{"ACCOUNT", FieldType::Char, 4}}).rows = {{S("A1")}};
    Report r = makeReport(R"RPT(table Work file="WORK.DBF" optional="EXTRA, RATE"
section details height=14
  field 0 0 100 12 "{Work.ACCOUNT} & IIF(IsNull({Work.EXTRA}), ' no extra', ' extra')"
end
)RPT");
    // The table has neither EXTRA nor RATE. Naming them as optional makes the reference null
    // instead of an error, and RATE does no harm though nothing uses it.
    EXPECT_EQ(r.run(src).texts(), (std::vector<std::string>{"A1 no extra"}));
    // Parsing passes, as this line stands outside the expected throw; the missing column is found
    // when the run meets the real table.
    Report strict = makeReport("table Work file=\"WORK.DBF\"\nsection details height=14\n  field 0 0 100 12 {Work.EXTRA}\nend\n");
    EXPECT_THROW(strict.run(src), ReportError);
}

TEST(ReportCharts, BarsOfAGroupInThePdf) {
    MemorySource src;
    auto& t = src.add("LOAN.DBF", {{"STATE", FieldType::Char, 2}, {"BAL", FieldType::Numeric, 10, 2}});
    t.rows = {{S("CA"), N(500)}, {S("CA"), N(700)}, {S("NV"), N(40)}, {S("AZ"), N(300)}};
    Report r = makeReport(R"RPT(table Loan
group {Loan.STATE}
section report-footer height=200
  chart 0 0 300 180 bar "Sum({Loan.BAL}, {Loan.STATE})" label="{Loan.STATE}" group=1
  chart 310 0 200 180 line "Count({Loan.BAL}, {Loan.STATE})" group=1
end
)RPT");
    PageModel m = r.run(src);
    // Collects the bars by their fill colour; the width test leaves out narrower boxes of the same
    // colour.
    std::vector<double> heights;
    for (auto& item : m.pages[0].items)
        if (auto* b = std::get_if<BoxItem>(&item); b && b->fill == "#4a7ebb" && b->rect.w > 3) heights.push_back(b->rect.h);
    std::vector<double> rises;  // the line chart: from AZ (1) to CA (2) to NV (1)
    // Picks the plotted line by its width of 1.0. Since y grows downwards, y1 - y2 is positive
    // where the line climbs.
    for (auto& item : m.pages[0].items)
        if (auto* l = std::get_if<LineItem>(&item); l && l->width == 1.0) rises.push_back(l->y1 - l->y2);
    // Three groups are joined by two segments. The counts 1, 2, 1 make them climb and fall by the
    // same amount.
    ASSERT_EQ(rises.size(), 2u);
    EXPECT_GT(rises[0], 0);
    EXPECT_NEAR(rises[1], -rises[0], 1e-9);
    ASSERT_EQ(heights.size(), 3u);  // AZ, CA, NV in group order
    // The heights are compared as ratios, which leaves the chart's scale free but requires bars
    // that start from zero: 300 to 1,200 is a quarter.
    EXPECT_NEAR(heights[0] / heights[1], 300.0 / 1200.0, 1e-6);
    EXPECT_NEAR(heights[2] / heights[1], 40.0 / 1200.0, 1e-6);
    std::string text = pdfText(m);
    for (const char* s : {"AZ", "CA", "NV", "1,200"}) EXPECT_NE(text.find(s), std::string::npos) << s << text;
}

// ---- hard input

TEST(ReportHardInput, DeepNestingIsRefusedWithThePlace) {
    // Each text nests in another way: brackets, a long sum, formulas that refer to the next one,
    // and repeated minus signs. All go far beyond the limit, so without a check the recursion
    // could use up the stack.
    std::string parens = std::string(10000, '(') + "1" + std::string(10000, ')');
    std::string sum = "1";
    for (int i = 0; i < 20000; ++i) sum += " + 1";
    std::string chain = "table T\n";
    for (int i = 0; i < 20000; ++i) chain += "formula F" + std::to_string(i) + " = {@F" + std::to_string(i + 1) + "} + 1\n";
    chain += "formula F20000 = 1\nsection details height=12\n  field 0 0 10 10 {@F0}\nend\n";
    std::string negs = std::string(20000, '-') + "1";
    struct Case { std::string text; const char* message; } cases[] = {
        {"table T\nformula Deep = " + parens + "\n", "QV_TEST.RPT, line 2: formula @Deep, column 257: the formula is nested too deeply"},
        {"table T\nformula Long = " + sum + "\n", "QV_TEST.RPT, line 2: formula @Long, column 1023: the formula is nested too deeply"},
        {"table T\nformula Negs = " + negs + "\n", "QV_TEST.RPT, line 2: formula @Negs, column 256: the formula is nested too deeply"},
        {chain, "QV_TEST.RPT, line 130: formula @F128, column 9: the formula is nested too deeply"},
    };
    // In a child under a memory limit: a fault must end as a message, never as a signal.
    for (auto& c : cases) {
        // A crash in the child leaves the test program running, so it can report which case
        // failed.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__)
            // Limits the child's address space to 1 GiB. AddressSanitizer reserves far more than
            // that for its own bookkeeping, so the limit is left out of such builds.
            rlimit limit{1L << 30, 1L << 30};
            setrlimit(RLIMIT_AS, &limit);
#endif
            std::string got = errorOf(c.text);
            // _exit ends the child without running the exit handlers or flushing the buffers it
            // copied from the parent. Code 3 tells a wrong message from the right one.
            _exit(got.rfind(c.message, 0) == 0 ? 0 : 3);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // False when a signal ended the child, as a stack overflow would; the exit code has a
        // meaning only after this check.
        ASSERT_TRUE(WIFEXITED(status)) << c.message;
        // The text after << is built only on failure, so the parent parses the hard input itself
        // only then.
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.message << "\n got: " << errorOf(c.text).substr(0, 200);
    }
    // Texts callers pass are held to the same limit when the report runs.
    MemorySource src;
    src.add("T.DBF", {{"N", FieldType::Numeric, 4}}).rows = {{N(1)}};
    // Just inside the limit, a chain computes.
    std::string inside = "table T\n";
    // F0 to F119 each add 1 to the next formula, and F120 is the field's value 1, so F0 comes to
    // 121.
    for (int i = 0; i < 120; ++i) inside += "formula F" + std::to_string(i) + " = {@F" + std::to_string(i + 1) + "} + 1\n";
    inside += "formula F120 = {T.N}\nsection details height=12\n  field 0 0 100 10 {@F0} format=\"0\"\nend\n";
    EXPECT_EQ(makeReport(inside).run(src).texts(), (std::vector<std::string>{"121"}));
    Report r = makeReport("table T\nformula X = 1\nsection details height=12\n  field 0 0 10 10 {@X}\nend\n");
    // Setting the text raises nothing here; the nesting is checked in the run. The message then
    // names the formula and column but no line, as the text did not come from the file.
    r.setFormula("X", sum);
    try {
        r.run(src);
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_NE(std::string(e.what()).find("QV_TEST.RPT: formula @X, column"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
    }
}

TEST(ReportHardInput, FileFaultsNameTheLine) {
    // A block without its end is reported at the line where it starts, and formulas that no
    // section uses are checked too. In the height case, 792 points less two margins of 36 and a
    // page header of 400 leave 320.
    struct Case { const char* text; const char* message; } cases[] = {
        {"section details height=0\nend\n", "QV_TEST.RPT, line 1: a section's height must be more than 0"},
        {"section details height=-5\nend\n", "QV_TEST.RPT, line 1: a section's height must be more than 0"},
        {"section details height=nan\nend\n", "QV_TEST.RPT, line 1: 'nan' is not a length"},
        {"section details height=inf\nend\n", "QV_TEST.RPT, line 1: 'inf' is not a length"},
        {"section page-header height=400\nend\nsection details height=400\nend\n",
         "QV_TEST.RPT, line 3: the section is 400 points high and cannot fit the page (320 points between the page header and footer)"},
        {"section details\n  text 0 0 10 800 \"tall\"\nend\n", "QV_TEST.RPT, line 1: the section is 800 points high and cannot fit the page"},
        {"formula Status\n  if True then 'a' else 'b'\nsection details height=12\nend\n",
         "QV_TEST.RPT, line 1: the block started here has no line \"end\" before line 3"},
        {"section details height=12\n  text 0 0 10 10 \"a\"\nsection report-footer height=12\nend\n",
         "QV_TEST.RPT, line 1: the section started here has no line \"end\" before line 3"},
        {"table T\nformula Unused = Trimm({T.A})\n", "QV_TEST.RPT, line 2: formula @Unused, column 1: unknown function 'Trimm'"},
        {"table T\nformula Unused = {X.A}\n", "QV_TEST.RPT, line 2: formula @Unused, column 1: the report has no table X"},
        {"formula A = {@B}\nformula B = {@A}\n", "QV_TEST.RPT, line 2: formula @B, column 1: the formula @A refers to itself"},
        {"section details height=12\n  field 0 0 10 10 \"{@Nope} + 1\"\nend\n",
         "QV_TEST.RPT, line 2: the field, column 1: the report has no formula @Nope"},
    };
    // Only the beginning must match, which lets a message go on with further detail.
    for (auto& c : cases) EXPECT_EQ(errorOf(c.text).substr(0, std::string(c.message).size()), c.message) << errorOf(c.text);

    // A section without height= is as tall as its objects reach.
    ReportDef d = parseReport("section details\n  text 0 4 10 10 \"a\"\n  line 0 2 100 30\nend\n", "QV_TEST.RPT");
    // The text reaches 4 + 10 = 14, but the line's last number is the y of its end point, so the
    // section is 30 high and not 32.
    EXPECT_DOUBLE_EQ(d.sections[0].height, 30);
}

TEST(ReportHardInput, FilesReadAsUtf8AndLintWithoutRunning) {
    // The process number in the name keeps test programs that run at the same time out of each
    // other's files.
    std::string dir = (std::filesystem::temp_directory_path() / ("qvlint-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    // Binary mode writes the bytes as given. The stream is a temporary that closes at the end of
    // its statement, so the file is complete before the path is returned.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir + "/" + name;
    };
    // UTF-8 bytes for an accented e and the euro sign, which Windows-1252 holds in one byte each:
    // E9 and 80.
    const std::string body = "title \"Caf\xC3\xA9 \xE2\x82\xAC\"\nsection details height=12\nend\n";
    EXPECT_EQ(loadReport(write("A.RPT", body)).title, "Caf\xE9 \x80");
    // A byte order mark at the start must be skipped and not become part of the first keyword.
    EXPECT_EQ(loadReport(write("B.RPT", "\xEF\xBB\xBF" + body)).title, "Caf\xE9 \x80");
    EXPECT_EQ(loadReport(write("C.RPT", "title \"Caf\xE9\"\n")).title, "Caf\xE9");  // an older Windows-1252 file
    EXPECT_EQ(lintReport(write("D.RPT", "title \"x\"\n\xE4\xB8\xAD\n")), "D.RPT, line 2: a character that Windows-1252 cannot hold");

    EXPECT_EQ(lintReport(dir + "/A.RPT"), "");
    // Names the subreport in lower case while the file written below is E.RPT, so the search
    // beside the report has to ignore case.
    write("S.RPT", "section report-header height=12\n  subreport 0 0 100 10 \"e.rpt\"\nend\n");
    write("T.RPT", "section report-header height=12\n  subreport 0 0 100 10 \"NONE.RPT\"\nend\n");
    EXPECT_EQ(lintReport(dir + "/T.RPT"), "T.RPT, line 2: the subreport NONE.RPT is not beside the report");
    EXPECT_EQ(lintReport(write("E.RPT", "table T\nformula F = 1 +\n")).rfind("E.RPT, line 2: formula @F, column 4: ", 0), 0u);
    // S.RPT has no error of its own. Lint follows its subreport and reports the problem under that
    // file's name; E.RPT has to exist by now, so this check comes after it is written.
    EXPECT_EQ(lintReport(dir + "/S.RPT").rfind("E.RPT, line 2: formula @F, column 4: ", 0), 0u) << lintReport(dir + "/S.RPT");

    // A picture that is not there stops the run.
    write("P.RPT", "section details height=40\n  picture 0 0 40 40 \"LOGO.BMP\"\nend\n");
    // Loading stands outside the try block: it must succeed, as the picture is looked for only in
    // the run.
    Report p = Report::load(dir + "/P.RPT");
    MemorySource src;
    try {
        p.run(src);
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "P.RPT, line 2: the picture LOGO.BMP is not beside the report nor in the data folder");
    }
    // With an error code remove_all does not throw, so a failed clean-up does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(ReportRun, ProgressIsReportedAndARunCanBeCancelled) {
    MemorySource src;
    auto& t = src.add("T.DBF", {{"N", FieldType::Numeric, 6}});
    // Enough records to fill many pages and give the callback plenty to report.
    for (int i = 0; i < 5000; ++i) t.rows.push_back({N(i)});
    Report r = makeReport("table T\nsection details height=12\n  field 0 0 60 12 {T.N}\nend\n"
                      "section page-footer height=14\n  field 0 0 100 12 \"PageNumber & ' of ' & TotalPageCount\"\nend\n");
    std::vector<Stage> stages;
    // The callback may come many times in one stage, so only changes are noted. Returning true
    // lets the run go on.
    PageModel m = r.run(src, [&](Stage s, std::size_t, std::size_t) {
        if (stages.empty() || stages.back() != s) stages.push_back(s);
        return true;
    });
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::Reading, Stage::Selecting, Stage::Counting, Stage::Layout}));
    // The last page must print its own number as the total, "n of n", which shows that the total
    // was known by the time the pages were laid out.
    EXPECT_TRUE(has(m.pages.back().texts(), std::to_string(m.pages.size()) + " of " + std::to_string(m.pages.size())));
    // Returning false ends the run with ReportCancelled. It is done at the last stage, so a run
    // can still be stopped after the earlier ones are complete.
    EXPECT_THROW(r.run(src, [](Stage s, std::size_t, std::size_t) { return s != Stage::Layout; }), ReportCancelled);
}

TEST(ReportSubreports, OneRunPerOuterRowWithItsOwnTablesAndTotals) {
    std::string dir = (std::filesystem::temp_directory_path() / ("qvsub-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name, std::ios::binary) << text; };
    // The Totals section follows the one that holds the subreports, so {#Hold.Total} and
    // {#Checks.Paid} read the results of the runs just made for the same investor. The second link
    // adds a fixed condition to the match by investor number.
    write("QV_LSTMT.RPT", R"RPT(table Investor file="INVESTOR.DBF"
section details
  field 0 0 200 12 "'Investor ' + {Investor.INV_NUM}"
  subreport 0 14 300 10 "hold.rpt" link="{Hold.INV_NUM} = {Investor.INV_NUM}"
  subreport 300 14 200 10 "CHECKS.RPT" link="{Chk.INV_NUM} = {Investor.INV_NUM}, {Chk.CLEARED} = True"
end
section details name=Totals height=14
  field 0 0 300 12 "'Holdings ' & ToText({#Hold.Total}, 2) & ', checks ' & {#Checks.Paid}"
end
section report-header height=14
  subreport 0 0 300 10 "COUNT.RPT"
end
)RPT");
    // The page header is there to be ignored: inside another report its text must not appear.
    write("HOLD.RPT", R"RPT(table Hold file="HOLD.DBF"
formula Total = Sum({Hold.BAL})
section details height=12
  field 10 0 100 12 {Hold.LOAN}
  field 120 0 80 12 {Hold.BAL} align=right
end
section report-footer height=12
  summary 120 0 80 12 sum {Hold.BAL} align=right
end
section page-header height=12
  text 0 0 100 12 "not in a subreport"
end
)RPT");
    write("CHECKS.RPT", R"RPT(table Chk file="CHECKS.DBF"
formula Paid = ToText(Count({Chk.AMT}), 0)
section details height=12
  field 0 0 100 12 "'Check ' & {Chk.AMT}"
end
)RPT");
    write("COUNT.RPT", R"RPT(table Investor file="INVESTOR.DBF"
section report-footer height=12
  field 0 0 200 12 "Count({Investor.INV_NUM}) & ' investors'"
end
)RPT");
    MemorySource src;
    src.add("INVESTOR.DBF", {{"INV_NUM", FieldType::Char, 6}}).rows = {{S("I1")}, {S("I2")}};
    // I2's row stands between those of I1, so a correct list depends on the link and not on the
    // order of the file.
    src.add("HOLD.DBF", {{"INV_NUM", FieldType::Char, 6}, {"LOAN", FieldType::Char, 6}, {"BAL", FieldType::Numeric, 10, 2}}).rows = {
        {S("I1"), S("L1"), N(100)}, {S("I2"), S("L9"), N(7)}, {S("I1"), S("L2"), N(50)}};
    src.add("CHECKS.DBF", {{"INV_NUM", FieldType::Char, 6}, {"AMT", FieldType::Numeric, 10, 2}, {"CLEARED", FieldType::Logical, 1}}).rows = {
        {S("I1"), N(12), B(true)}, {S("I1"), N(13), B(false)}, {S("I2"), N(14), B(true)}, {S("I2"), N(15), B(true)}};
    Report r = Report::load(dir + "/QV_LSTMT.RPT");
    PageModel m = r.run(src);
    // The count comes first because its section is the report header, although it is written last.
    // I1 gets 100 + 50 = 150 and one cleared check, as 13 is not cleared; I2 starts again at 7
    // with two checks, 14 and 15.
    EXPECT_EQ(m.texts(), (std::vector<std::string>{"2 investors",
                                                   "Investor I1", "L1", "100.00", "L2", "50.00", "150.00", "Check 12",
                                                   "Holdings 150.00, checks 1",
                                                   "Investor I2", "L9", "7.00", "7.00", "Check 14", "Check 15",
                                                   "Holdings 7.00, checks 2"}));
    // The subreport's lines stand below the outer field and push the next section down.
    double l1 = 0, total = 0;
    for (auto& item : m.pages[0].items)
        if (auto* t = std::get_if<TextItem>(&item)) {
            if (t->text == "L1") l1 = t->rect.y;
            if (t->text == "Holdings 150.00, checks 1") total = t->rect.y;
        }
    // The top margin is 36, the report header 14 and the subreport's own offset 14, so its first
    // row starts at 64.
    EXPECT_DOUBLE_EQ(l1, 36 + 14 + 14);
    // I1's holdings take two rows and a footer of 12 each, or 36 points. That is more than the
    // single check row beside them, so the taller subreport sets the position.
    EXPECT_DOUBLE_EQ(total, 36 + 14 + 14 + 36);
    std::string text = pdfText(m);
    EXPECT_NE(text.find("Holdings 150.00, checks 1"), std::string::npos);

    // A report that holds itself, directly or through another, is refused.
    write("LOOP.RPT", "table Investor file=\"INVESTOR.DBF\"\nsection details height=12\n  subreport 0 0 100 10 \"loop2.rpt\"\nend\n");
    write("LOOP2.RPT", "table Investor file=\"INVESTOR.DBF\"\nsection details height=12\n  subreport 0 0 100 10 \"LOOP.RPT\"\nend\n");
    try {
        // Loading and running are both inside the try block, so the test does not depend on which
        // of them finds the loop. The message names the second file, where the way back to the
        // first one stands.
        Report::load(dir + "/LOOP.RPT").run(src);
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "LOOP2.RPT, line 3: the subreport LOOP.RPT holds the report it stands in");
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(ReportSubreports, CallerFormulasAndARecordSelectionHandedDown) {
    std::string dir = (std::filesystem::temp_directory_path() / ("qvsubf-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name, std::ios::binary) << text; };
    // A name alone hands down the outer formula of that name, while "FromDate = Early" fills the
    // subreport's FromDate from the outer Early. The two uses of LIST.RPT have separate names so
    // that the footer can read a total from each.
    write("OUTER.RPT", R"RPT(formula Title = 'none'
formula FromDate = Date(2000, 01, 01)
formula ToDate = Date(2000, 01, 01)
formula Early = Date(1900, 01, 01)
section report-header
  subreport 0 0 300 10 "LIST.RPT" name=Range formulas="Title, FromDate, ToDate"
  subreport 0 0 300 10 "LIST.RPT" name=Open formulas="FromDate = Early, ToDate" selection="{Pay.DAY} <= {@ToDate} and not {Pay.DONE}" hidden
end
section report-footer height=12
  field 0 0 300 12 "'Open ' & ToText({#Open.Total}, 2) & ' in range ' & ToText({#Range.Total}, 2)"
end
)RPT");
    // Its own title and its dates in 2030 match no record, so any output shows that the outer
    // values took their place.
    write("LIST.RPT", R"RPT(table Pay file="PAY.DBF"
formula Title = 'own'
formula FromDate = Date(2030, 01, 01)
formula ToDate = Date(2030, 01, 01)
formula Total = Sum({Pay.AMT})
selection {Pay.DAY} in {@FromDate} to {@ToDate}
section report-header height=12
  field 0 0 300 12 "{@Title} & ' from ' & ToText({@FromDate}, 'mm/dd/yyyy')"
end
section details height=12
  field 0 0 100 12 {Pay.AMT}
end
)RPT");
    MemorySource src;
    src.add("PAY.DBF", {{"DAY", FieldType::Date, 8}, {"AMT", FieldType::Numeric, 10, 2}, {"DONE", FieldType::Logical, 1}}).rows = {
        {D(2024, 6, 30), N(1), B(false)}, {D(2024, 7, 1), N(2), B(true)}, {D(2024, 7, 9), N(4), B(false)},
        {D(2024, 8, 1), N(8), B(false)}};
    Report r = Report::load(dir + "/OUTER.RPT");
    // The caller's texts reach the subreport through the outer formulas; the hidden one prints
    // nothing, and its selection (all history up to the day) replaces the subreport's range.
    EXPECT_TRUE(r.setFormula("Title", "'O''Neil'"));
    // setFormula replaces the outer definitions before the run and returns true for a formula that
    // the report has.
    EXPECT_TRUE(r.setFormula("FromDate", "Date (2024, 07, 01)"));
    EXPECT_TRUE(r.setFormula("ToDate", "Date (2024, 07, 31)"));
    PageModel m = r.run(src);
    // The range takes July's payments, done or not: 2 + 4 = 6. The hidden subreport takes those up
    // to July 31 that are not done: 1 + 4 = 5. It prints no rows, yet its total can be read.
    EXPECT_EQ(m.texts(), (std::vector<std::string>{"O'Neil from 07/01/2024", "2.00", "4.00", "Open 5.00 in range 6.00"}));

    // A formula the subreport lacks, or the outer report lacks, is refused with its line.
    write("BAD1.RPT", "formula A = 1\nsection report-header\n  subreport 0 0 300 10 \"LIST.RPT\" formulas=\"A\"\nend\n");
    write("BAD2.RPT", "section report-header\n  subreport 0 0 300 10 \"LIST.RPT\" formulas=\"Title\"\nend\n");
    try {
        Report::load(dir + "/BAD1.RPT").run(src);
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "BAD1.RPT, line 3: the subreport LIST.RPT has no formula @A");
    }
    // A name missing from the outer report is already refused on loading, without a run.
    EXPECT_THROW(Report::load(dir + "/BAD2.RPT"), ReportError);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(ReportSubreports, ASubreportTallerThanThePageRunsOnWithItsCaptionsAndRepeatedGroups) {
    std::string dir = (std::filesystem::temp_directory_path() / ("qvsubrun-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name, std::ios::binary) << text; };
    // The list stands in the outer report header, between a text above and a footer below, so both
    // its start and its end share a page with outer content.
    write("OUTER.RPT", R"RPT(font Body family="Arial" size=9
section page-header height=20
  field 0 0 300 12 "'Outer page ' & PageNumber & ' of ' & TotalPageCount"
end
section report-header
  text 0 0 200 12 "Before the list"
  subreport 0 14 540 10 "ROWS.RPT"
end
section report-footer height=14
  text 0 0 200 12 "After the list"
end
section page-footer height=14
  field 0 0 200 12 "'Foot ' & PageNumber"
end
)RPT");
    // The captions and the group header print differently when repeated, which lets the checks
    // below tell a first appearance from a continued one. The four-digit format makes the row
    // numbers easy to pick out.
    write("ROWS.RPT", R"RPT(font Body family="Arial" size=9
table Row file="ROWS.DBF"
group {Row.GRP}
sort {Row.N}
section page-header height=12
  text 0 0 200 12 "never in a subreport"
end
section report-header height=14 captions
  field 0 0 300 12 "'Number' + IIF(InRepeatedGroupHeader, ' (more)', '')"
end
section group-header height=12 repeat
  field 0 0 300 12 "'Group ' + {Row.GRP} + IIF(InRepeatedGroupHeader, ' continued', '')"
end
section details height=12
  field 20 0 100 12 {Row.N} format="0000"
end
section report-footer height=14
  summary 20 0 100 12 sum {Row.N} format="0"
end
)RPT");
    MemorySource src;
    auto& t = src.add("ROWS.DBF", {{"GRP", FieldType::Char, 2}, {"N", FieldType::Numeric, 6}});
    // Two groups of 250 rows, so the list crosses pages within each group and changes group on the
    // way.
    for (int i = 1; i <= 500; ++i) t.rows.push_back({S(i <= 250 ? "A" : "B"), N(i)});
    PageModel m = Report::load(dir + "/OUTER.RPT").run(src);
    ASSERT_GT(m.pages.size(), 8u);
    const std::string count = std::to_string(m.pages.size());
    // Runs on across pages and is not reset, so the numbering check also covers the steps from one
    // page to the next.
    int printed = 0;
    double lastBottom = 0;
    for (std::size_t p = 0; p < m.pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        auto l = lines(m.pages[p]);
        // The page header on top; on the first page below the report header's part of the list.
 EXPECT_EQ(p == 0 ? l[l.size() - 2] : l.front(), "Outer page " + std::to_string(p + 1) + " of " + count);
        EXPECT_FALSE(has(l, "never in a subreport"));
        EXPECT_TRUE(has(l, "Foot " + std::to_string(p + 1)));
        for (auto& s : l)
            if (s.size() == 4 && s.find_first_not_of("0123456789") == std::string::npos) {
                // Each row must be one more than the row before it, and printed moves on with it;
                // a lost, repeated or misplaced row breaks the match.
                EXPECT_EQ(std::stoi(s), ++printed) << "the rows go on in order, none lost or twice";
            }
        for (auto& item : m.pages[p].items)
            if (auto* tx = std::get_if<TextItem>(&item)) {
                if (tx->text.rfind("Foot", 0) == 0) continue;
                // The body ends at 792 - 36 - 14 = 742. The footer's own texts are passed over
                // above, as they stand below that line.
                EXPECT_LE(tx->rect.y + tx->rect.h, 792 - 36 - 14 + 0.01) << tx->text;  // nothing over the footer
                lastBottom = tx->rect.y + tx->rect.h;
            }
        if (p == 0) {
            EXPECT_EQ(l[0], "Before the list");
            EXPECT_EQ(l[1], "Number");
            EXPECT_EQ(l[2], "Group A");
        } else if (p + 1 < m.pages.size() || printed < 500) {
            // Below the outer page header: the captions, the group going on, then its rows.
            EXPECT_EQ(l[1], "Number (more)");
            // A page may also begin just where B starts, and then its header is the plain "Group
            // B" and not the continued one.
            EXPECT_TRUE(l[2] == "Group A continued" || l[2] == "Group B continued" || l[2] == "Group B") << l[2];
        }
    }
    EXPECT_EQ(printed, 500);
    auto last = lines(m.pages.back());
    // The sum of 1 to 500 is 500 * 501 / 2 = 125250, so the total covers the rows of all pages and
    // not just the last.
    EXPECT_TRUE(has(last, "125250"));  // the subreport's total, then the outer footer below it
    // The very last line is the page footer, so the outer report footer is the one before it.
    EXPECT_EQ(last[last.size() - 2], "After the list");
    EXPECT_GT(lastBottom, 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST(ReportHardInput, LintKeepsEveryObjectAndLabelColumnInsideThePrintableArea) {
    std::string dir = (std::filesystem::temp_directory_path() / ("qvlintarea-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir + "/" + name;
    };
    // At 200 points wide this report fits a page by itself; it is too wide only for the box of 100
    // that two cases put it in.
    write("NARROW.RPT", "section details height=12\n  field 0 0 200 12 \"'wide'\"\nend\n");
    // Landscape leaves 792 - 72 = 720 points. Three columns need 3 * 288 + 2 * 13.68 = 891.36, and
    // the third starts at 11.52 + 2 * 301.68 = 614.88, past the 612 of the paper. Two columns with
    // a gap of 12 get (540 - 12) / 2 = 264 each. A hidden subreport prints nothing, so its width
    // is not held against the box.
    struct Case {
        const char* text;
        const char* message;  // empty: sound
    } cases[] = {
        // Letter, half-inch margins: 540 points across.
        {"section details height=12\n  field 440 0 100 12 \"'fits'\"\n  line 0 11 540 11\nend\n", ""},
        {"section page-header height=12\n  text 0 0 100 12 \"a\"\n  field 500 0 100 12 \"'past'\"\nend\n",
         "X.RPT, line 3: the object reaches x = 600, past the printable width of 540 (the right margin)"},
        {"page orientation=landscape\nsection details height=12\n  text 712 0 70 10 \"Coverage\"\nend\n",
         "X.RPT, line 3: the object reaches x = 782, past the printable width of 720 (the right margin)"},
        {"section details height=12\n  line 600 0 10 0\nend\n", "X.RPT, line 2: the object reaches x = 600, past the printable width of 540 (the right margin)"},
        {"section page-footer height=12\n  text 0 6 100 12 \"low\"\nend\n",
         "X.RPT, line 2: the object reaches y = 18 in a page footer 12 high: past the bottom margin"},
        // Three labels of 4 inches across a Letter page: the third column would start past the paper.
        {"page left=0.16in right=0.15in columns=3 column-width=4in column-gap=0.19in\nsection details height=72\n  text 0 0 100 12 \"a\"\nend\n",
         "X.RPT: 3 columns of 288 with gaps of 13.68 need 891.36 points, more than the printable width of 589.68: "
         "the last column would stand past the right margin (column 3 at x = 614.88)"},
        {"page columns=2 column-gap=12\nsection details height=72\n  text 0 0 270 12 \"a\"\nend\n",
         "X.RPT, line 3: the object reaches x = 270, past the label column's width of 264 (the right margin)"},
        {"section report-header\n  subreport 0 0 100 12 \"NARROW.RPT\"\nend\n",
         "NARROW.RPT, line 2: the object reaches x = 200, past the subreport box's width of 100 (the right margin)"},
        {"section report-header\n  subreport 0 0 100 12 \"NARROW.RPT\" hidden\nend\n", ""},
    };
    // Each case overwrites X.RPT, so the messages all carry the same name. The whole message is
    // compared, and an empty one means that lint found nothing.
    for (auto& c : cases) EXPECT_EQ(lintReport(write("X.RPT", c.text)), c.message) << c.text;

    // A file that is no report file says so, without its bytes.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
    // The picture's bytes contain zeros, so its string is built with an explicit length of 20;
    // without it the text would end at the first zero. The second input starts like a real report,
    // so the check cannot rest on the first bytes alone.
    for (const std::string& bytes : {png, std::string("title \"ok\"\n\x01\x02\x7f\n")}) {
        const std::string m = lintReport(write("PIC.RPT", bytes));
        EXPECT_EQ(m, "PIC.RPT: not a report file (it holds binary data, not text)");
        // Printable ASCII only, so that no byte of the file gets into the message. The unsigned
        // type keeps bytes from 0x80 up from turning negative.
        for (unsigned char ch : m) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << m;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
