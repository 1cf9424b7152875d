// The 881 breakdown reports: each lists what its section counts, and its totals are the
// summary's figures over the same tables, period and DOC choice.
#include "tax/Dre881Fixture.h"

#include "base/Format.h"

#include <gmock/gmock.h>

#include <sstream>

#include <cmath>
#include <utility>

using namespace taxtest;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// Checks that the 881 breakdown reports agree with the summary computed from the same tables.
// ExpectedTotals turns the summary's figures into pairs of a printed label and its values, Run
// lays out a report as a page model, and Beside reads from that model what is printed next to each
// label. The two sides share only the tables and the period, so a difference points to either the
// report or the summary. The labels are matched letter for letter and must change together with
// the report files. Money and Count give the expected values the form they have in print.
std::string Money(double x) { return base::formatFloat("#,##0.00", x); }
std::string Count(long long n) { return std::to_string(n); }

// The text standing nearest right of each occurrence of the label on its line, in layout order.
std::vector<std::string> Beside(const report::PageModel& m, const std::string& label)
{
    // One entry for each occurrence of the label, so a section printed for two columns yields two
    // values. A label that is not printed yields an empty list.
    std::vector<std::string> out;
    for (const report::Page& p : m.pages) {
        // The pointers refer to items inside the page model, which outlives them, so nothing is
        // copied.
        std::vector<const report::TextItem*> texts;
        for (const report::Item& i : p.items)
            if (const auto* t = std::get_if<report::TextItem>(&i))
                texts.push_back(t);
        for (const report::TextItem* l : texts) {
            // The whole text has to match, which keeps a short label such as "Total" from also
            // finding "Total Loans Number".
            if (l->text != label)
                continue;
            const report::TextItem* best = nullptr;
            // Items count as being on one line when their heights differ by less than 0.5. Of
            // those to the right of the label the smallest x wins.
            for (const report::TextItem* t : texts)
                if (t != l && std::fabs(t->rect.y - l->rect.y) < 0.5 && t->rect.x > l->rect.x &&
                    (!best || t->rect.x < best->rect.x))
                    best = t;
            // A label with nothing beside it still gets an entry, so a missing value fails the
            // comparison instead of shortening the list.
            out.push_back(best ? best->text : "(none)");
        }
    }
    return out;
}

using Expected = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The group totals of a two-column section: one value per column that has loans.
Expected Columns(const tax::Dre881Figures& f, bool (*present)(const tax::Dre881Column&),
                 const std::vector<std::pair<std::string, std::string (*)(const tax::Dre881Column&)>>& rows)
{
    Expected e;
    for (const auto& [label, value] : rows) {
        std::vector<std::string> v;
        // Article 7 comes before Other, the order in which the report prints its groups. Changing
        // it here would swap the expected values.
        for (const tax::Dre881Column* c : {&f.article7, &f.other})
            if (present(*c))
                v.push_back(value(*c));
        e.push_back({label, v});
    }
    return e;
}

Expected ExpectedTotals(int section, const tax::Dre881Figures& f)
{
    using C = const tax::Dre881Column&;
    // The sections differ in shape: 1 to 3 are split into the Article 7 and Other columns, while
    // the rest have a single set of totals and so one value per label.
    switch (section) {
    case 1:
        return Columns(f, [](C c) { return c.i.number > 0; },
                       {{"Total Loans Number", [](C c) { return Count(c.i.number); }},
                        {"Total Loans Aggregate Principal", [](C c) { return Money(c.i.amount); }},
                        {"Commissions Received", [](C c) { return Money(c.iCommissions); }},
                        {"A. Multiple Lender Loans Number", [](C c) { return Count(c.ia.number); }},
                        {"A. Aggregate Principal", [](C c) { return Money(c.ia.amount); }},
                        {"A. Number of Investors", [](C c) { return Count(c.iaInvestors); }},
                        {"B. Refinances Number", [](C c) { return Count(c.ib.number); }},
                        {"B. Aggregate Principal", [](C c) { return Money(c.ib.amount); }},
                        {"C. Balloon Payment and Interest Only Number", [](C c) { return Count(c.ic.number); }},
                        {"C. Aggregate Principal", [](C c) { return Money(c.ic.amount); }},
                        {"D. Financial Code Section 4970 Number", [](C c) { return Count(c.id.number); }},
                        {"D. Aggregate Principal", [](C c) { return Money(c.id.amount); }}});
    case 2:
        return Columns(f, [](C c) { return c.ii.number > 0; },
                       {{"Total Loans Number", [](C c) { return Count(c.ii.number); }},
                        {"Total Loans Aggregate Principal", [](C c) { return Money(c.ii.amount); }},
                        {"Commissions Received", [](C c) { return Money(c.iiCommissions); }},
                        {"A. Refinances Number", [](C c) { return Count(c.iia.number); }},
                        {"A. Aggregate Principal", [](C c) { return Money(c.iia.amount); }},
                        {"B. Balloon Payment and Interest Only Number", [](C c) { return Count(c.iib.number); }},
                        {"B. Aggregate Principal", [](C c) { return Money(c.iib.amount); }},
                        {"C.1 Single Purchaser Number", [](C c) { return Count(c.iic1.number); }},
                        {"C.1 Aggregate Principal", [](C c) { return Money(c.iic1.amount); }},
                        {"C.2 Multiple Lender Loans Number", [](C c) { return Count(c.iic2.number); }},
                        {"C.2 Aggregate Principal", [](C c) { return Money(c.iic2.amount); }},
                        {"C.2 Aggregate Number of Purchasers", [](C c) { return Count(c.iic2Purchasers); }},
                        {"D. Financial Code Section 4970 Number", [](C c) { return Count(c.iid.number); }},
                        {"D. Aggregate Principal", [](C c) { return Money(c.iid.amount); }}});
    case 3:
        // A section 3 group appears when the column has loans in section 1 or section 2, so the
        // two numbers are added for the test.
        return Columns(f, [](C c) { return c.i.number + c.ii.number > 0; },
                       {{"Total", [](C c) { return Money(c.iiiTotal); }},
                        {"Retained by Broker for Services", [](C c) { return Money(c.iiiRetained); }}});
    case 5:
        return {{"A. Number", {Count(f.v.number)}},
                {"B. Selling Price", {Money(f.v.amount)}},
                {"C. Commissions Received", {Money(f.vCommissions)}},
                {"D.1 Multiple Lender Sales Number", {Count(f.vd.number)}},
                {"D.2 Number of Investors", {Count(f.vdInvestors)}},
                {"D.3 Aggregate Principal", {Money(f.vd.amount)}},
                {"D.4 Commissions Received", {Money(f.vdCommissions)}}};
    case 6:
        return {{"A. Number", {Count(f.viNumber)}},
                {"B. Aggregate Purchase Price", {Money(f.viPurchasePrice)}},
                {"C. Aggregate Resale Price", {Money(f.viResalePrice)}},
                {"D.1 Multiple Lender Resales Number", {Count(f.vid.number)}},
                {"D.2 Number of Investors", {Count(f.vidInvestors)}},
                {"D.3 Aggregate Principal", {Money(f.vid.amount)}},
                {"D.4 Commissions Received", {Money(f.vidCommissions)}}};
    case 7:
        return {{"A. Number", {Count(f.vii.number)}}, {"B. Aggregate Selling Price", {Money(f.vii.amount)}}};
    // Section 8 arrives here. H, K and L are worked out by methods of the figures, while the other
    // values are plain fields. A section number without a case of its own would also get these
    // labels.
    default:
        return {{"A. Number Serviced by Broker", {Count(f.viiiA)}},
                {"B. Number of Fractionalized Notes Serviced", {Count(f.viiiB)}},
                {"C. Total Amount of Payment Collected From Borrower", {Money(f.viiiC)}},
                {"D. The same of Fractionalized Notes", {Money(f.viiiD)}},
                {"E. Total Amount of Loans Serviced", {Money(f.viiiE)}},
                {"F. Total Amount of Fractionalized Loans Serviced", {Money(f.viiiF)}},
                {"G. Total Late Charges Paid", {Money(f.viiiG)}},
                {"H. Late Charges Retained by Broker", {Money(f.viiiH())}},
                {"I. Number Prepaid", {Count(f.viiiI)}},
                {"J. Total Amount Prepayment Penalties Paid by Borrowers", {Money(f.viiiJ)}},
                {"K. Total Amount Prepayment Penalties Retained by Broker", {Money(f.viiiK())}},
                {"L. Total Other Broker Charges for Servicing", {Money(f.viiiL())}}};
    }
}

// Fills the tables with at least one loan for each section under test, plus rows just inside and
// just outside the year 2025. The tests add their own special cases on top.
class Dre881BreakdownTest : public Dre881Test {
protected:
    void SetUp() override
    {
        // The base class has to set up first, since the rows below are written to its tables.
        Dre881Test::SetUp();
        AddAgentLoan();
        AddDocLoan();
        AddNoteSale();
        // An agent loan of the Other column in the 4970 rules, one lender, fully amortized.
        Loan({{"ACCOUNT", "2004"}, {"DATE_FUND", "20251231"}, {"AGT_PRIN", "A"}, {"BENE_NUM", "1"}, {"SEC32", "T"},
              {"TYPE_LOAN", "A"}, {"P_OR_R", "P"}, {"LOANAMT", "25000.50"}, {"TOTPOINTS", "250.25"},
              {"PROC_FEE", "40"}, {"ODD_DAYS", "12.34"}, {"PPP_1", Flags({8})}});
        // An Article 7 principal loan with four lenders, and a resale as principal of a note.
        Loan({{"ACCOUNT", "2005"}, {"DATE_FUND", "20250115"}, {"AGT_PRIN", "P"}, {"ARTICLE7", "T"}, {"BENE_NUM", "4"},
              {"P_OR_R", "R"}, {"TYPE_LOAN", "I"}, {"LOANAMT", "60000"}, {"TOTPOINTS", "600"}, {"LENDORIG", "100"},
              {"ESCROW", "300"}, {"PPP_1", std::string(2, 'N') + "y"}});
        // The note was bought for 40,000 and sold for 42,000. AGT_PRIN is empty here, and the two
        // SHARE rows match its two lenders.
        Loan({{"ACCOUNT", "2006"}, {"DATE_FUND", "20250910"}, {"EXNOTE", "T"}, {"AGT_PRIN", ""}, {"BENE_NUM", "2"},
              {"NOTEPUR", "40000"}, {"NOTESEL", "42000"}, {"NOTESEL_L", "41000"}, {"TOTPOINTS", "420"}});
        folder.addRow("SHARE", {{"ACCOUNT", "2006"}, {"INV_NUM", "INV001"}});
        folder.addRow("SHARE", {{"ACCOUNT", "2006"}, {"INV_NUM", "INV002"}});
        // A loan funded before the period, serviced in it, checks without deposits included.
        Loan({{"ACCOUNT", "2007"}, {"DATE_FUND", "20190101"}, {"AGT_PRIN", "A"}, {"BENE_NUM", "2"}, {"LOANAMT", "7000"}});
        // The two deposits fall on the last and the first day of the period, so both ends are
        // shown to be included.
        Deposit("2007", "20251231", "300", {{"LATE_FEES", "1.11"}, {"SRVC_FEE", "2.22"}});
        Deposit("2007", "20250101", "300", {{"OTHER_I", "33.33"}, {"LATE_OWED", "1"}});
        // Account 2004 gets a check but no deposit here, so its late fee and prepayment amount can
        // reach the totals through the check alone.
        Check("2004", "20250601", {{"LATE_FEE", "4"}, {"INV_PPP", "5"}});
        // Outside the period.
        Loan({{"ACCOUNT", "2008"}, {"DATE_FUND", "20260101"}, {"AGT_PRIN", "A"}, {"LOANAMT", "1"}});
        // One day after the period, like the funding of 2008. The 999 would distort the payment
        // totals if the end date were read too generously.
        Deposit("2007", "20260101", "999");
    }

    report::PageModel Run(int section, bool inclDoc, const std::string& incrPoints = {}) const
    {
        // An empty incrPoints asks for the ordinary points, and a formula replaces them for
        // instalment loans.
        const core::ReportRequest r =
            tax::Dre881BreakdownRequest(section, D(2025, 1, 1), D(2025, 12, 31), inclDoc, incrPoints);
        report::Report rep = report::Report::load(core::ReportFilePath(folder.path(), r.reportFile));
        // The request's settings and the data path have to be applied before run, which lays out
        // the pages from them. No preview window is involved.
        core::ApplyReportSettings(rep, r, core::ReportTablePath(folder.path(), r.dataPath));
        return rep.run();
    }
};

TEST_F(Dre881BreakdownTest, EveryBreakdownTotalsToTheSummary)
{
    for (bool inclDoc : {false, true}) {
        // The summary is computed once for each DOC choice and compared with all seven reports,
        // which must run with the same choice.
        const tax::Dre881Figures f = Figures(inclDoc);
        for (int section : {1, 2, 3, 5, 6, 7, 8}) {
            // The trace names the section and the DOC choice in a failure, which the label alone
            // would not tell.
            SCOPED_TRACE("section " + std::to_string(section) + (inclDoc ? " with DOC loans" : ""));
            const report::PageModel m = Run(section, inclDoc);
            // The lists are compared in order and in length, so an extra group fails as well as a
            // wrong amount.
            for (const auto& [label, values] : ExpectedTotals(section, f))
                EXPECT_THAT(Beside(m, label), ElementsAreArray(values)) << label;
        }
    }
}

TEST_F(Dre881BreakdownTest, TheBreakdownsListWhatTheyCount)
{
    const std::string one = qvtest::PdfText(Run(1, false));
    // Both the heading and the loan rows are sampled: 25,000.50 is loan 2004, funded on the last
    // day of the year.
    for (const char* s : {"ACME", "881 Breakdown - I. Loans Originated As Agent", "From 01/01/2025 to 12/31/2025",
                          "DOC loans excluded", "Article 7 Loans", "Other Loans", "Alma Reyes", "06/01/2025",
                          "100,000.00", "25,000.50", "Page 1 of 1"})
        EXPECT_THAT(one, HasSubstr(s)) << s;
    // Loan 2008 is funded on January 1, 2026, one day too late to be listed.
    EXPECT_THAT(one, ::testing::Not(HasSubstr("2008")));

    // Section 3 lists charges by kind, so the kinds are looked for by name, here with DOC loans
    // included.
    const std::string three = qvtest::PdfText(Run(3, true));
    for (const char* s : {"Application fee", "APP_FEE", "Lender origination", "Processing fee", "Odd days interest",
                          "Escrow", "DOC loans included"})
        EXPECT_THAT(three, HasSubstr(s)) << s;
    EXPECT_THAT(three, ::testing::Not(HasSubstr("Title")));  // no loan has one

    const std::string five = qvtest::PdfText(Run(5, false));
    EXPECT_THAT(five, HasSubstr("2003"));
    EXPECT_THAT(five, HasSubstr("80,000.00"));

    const std::string eight = qvtest::PdfText(Run(8, false));
    // Loan 2007 was funded in 2019 and is listed for its deposits, since this section goes by the
    // payments and not by the funding date.
    for (const char* s : {"2001", "2007", "02/01/2025", "Account total", "3,000.00", "Paid to investors"})
        EXPECT_THAT(eight, HasSubstr(s)) << s;
    EXPECT_THAT(eight, ::testing::Not(HasSubstr("12/15/2024")));
}

// With the instalment-points switch the breakdowns print an instalment loan's points of the
// period, through the formula the dialog passes, and still total to the summary.
TEST_F(Dre881BreakdownTest, TheInstalmentPointsSwitchReachesTheBreakdowns)
{
    // The account number contains an apostrophe, so the formula text built from it has to quote it
    // properly. The 999 is the loan's own points figure, which the switch must replace.
    Loan({{"ACCOUNT", "I'1"}, {"DATE_FUND", "20250201"}, {"AGT_PRIN", "A"}, {"INCR_LOAN", "T"}, {"LOANAMT", "90000"},
          {"TOTPOINTS", "999"}});
    // Only this funding lies in the period: 1.5 percent of 10,000 gives 150.00. The one of January
    // 2026 would add another 1,000.
    folder.addRow("IFUND", {{"ACCOUNT", "I'1"}, {"FUND_DATE", "20250201"}, {"FUND_AMT", "10000"}, {"POINTS", "1.5"}});
    folder.addRow("IFUND", {{"ACCOUNT", "I'1"}, {"FUND_DATE", "20260102"}, {"FUND_AMT", "50000"}, {"POINTS", "2"}});
    const std::string points = tax::IncrementalPointsFormula(*data, D(2025, 1, 1), D(2025, 12, 31));
    // Returns the first printed line with the account, so that 150.00 is looked for in the loan's
    // own row and not just anywhere in the report.
    auto loanLine = [](const std::string& text) {
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            if (l.find("I'1") != std::string::npos)
                return l;
        return std::string("(no line)");
    };
    const std::string on = qvtest::PdfText(Run(1, false, points));
    EXPECT_THAT(loanLine(on), HasSubstr("150.00")) << on;
    EXPECT_THAT(on, ::testing::Not(HasSubstr("999.00")));
    // Without the formula the same report falls back to the loan's own points, which shows that
    // the formula alone makes the difference.
    EXPECT_THAT(loanLine(qvtest::PdfText(Run(1, false))), HasSubstr("999.00"));

    tax::Dre881Options o = Year2025(false);
    // The summary takes a switch where the reports take the finished formula. Both must be given,
    // and for the same period, or the totals would differ.
    o.incrPointsSwitch = true;
    const tax::Dre881Figures f = Figures(o);
    // The reports for these four sections are run again with the formula, and their totals must
    // match the summary made with the switch.
    for (int section : {1, 2, 5, 6}) {
        SCOPED_TRACE("section " + std::to_string(section));
        const report::PageModel m = Run(section, false, points);
        for (const auto& [label, values] : ExpectedTotals(section, f))
            EXPECT_THAT(Beside(m, label), ElementsAreArray(values)) << label;
    }
}

TEST_F(Dre881BreakdownTest, AnEmptyPeriodSaysSo)
{
    for (int section : {1, 2, 3, 5, 6, 7}) {
        // The request is built here because Run is fixed to 2025, and no loan is funded in 2030.
        const core::ReportRequest r = tax::Dre881BreakdownRequest(section, D(2030, 1, 1), D(2030, 12, 31), true);
        report::Report rep = report::Report::load(core::ReportFilePath(folder.path(), r.reportFile));
        core::ApplyReportSettings(rep, r, core::ReportTablePath(folder.path(), r.dataPath));
        const report::PageModel m = rep.run();
        // A page number of 0 means the text was not found, so any other value proves that the
        // notice is printed.
        EXPECT_NE(m.pageOf("No records for this selection."), 0) << section;
    }
}

} // namespace
