// The 881 figures worked by hand, the report text and its table, and the summary report's pages.
#include "tax/Dre881Fixture.h"

#include "xbase/Table.h"

#include <gmock/gmock.h>

using namespace taxtest;
using ::testing::ElementsAre;

namespace {

// Checks the 881 figures worked by hand against what ComputeDre881 returns for small sets of loan,
// deposit, check, share and funding rows. The figures go on to Dre881Lines, which lays them out as
// 124 lines, and WriteReportText stores those lines in T.DBF, the table the summary report prints;
// the table must therefore be written before the report runs. Several tests share the agent loan,
// so a change to its rows moves the expected values in all of them. Stopping a pass, restoring the
// table cursors and keeping two users' texts apart are tested separately.
TEST_F(Dre881Test, TheWorkedExampleFillsTheArticle7ColumnAndTheServicing)
{
    // The loan is funded on 06/01/2025, yet its deposits of February to April count: servicing
    // goes by the date of the deposit, not by the date of funding.
    AddAgentLoan();
    const tax::Dre881Figures f = Figures();
    const tax::Dre881Column& a = f.article7;
    EXPECT_EQ(a.i.number, 1);
    EXPECT_DOUBLE_EQ(a.i.amount, 100000);
    EXPECT_DOUBLE_EQ(a.iCommissions, 2000);
    EXPECT_EQ(a.ia.number, 1);
    EXPECT_DOUBLE_EQ(a.ia.amount, 100000);
    EXPECT_EQ(a.iaInvestors, 3);
    EXPECT_EQ(a.ib.number, 1);
    EXPECT_DOUBLE_EQ(a.ib.amount, 100000);
    EXPECT_EQ(a.ic.number, 1);
    EXPECT_DOUBLE_EQ(a.ic.amount, 100000);
    EXPECT_EQ(a.id.number, 0);
    EXPECT_DOUBLE_EQ(a.iiiTotal, 100);  // PROC_FEE is not counted for Article 7
    // Position 2 of PPP_1 is the flag of APP_FEE, so its 100 is both in the total and in the
    // retained part.
    EXPECT_DOUBLE_EQ(a.iiiRetained, 100);
    EXPECT_EQ(f.other.i.number, 0);
    EXPECT_DOUBLE_EQ(f.other.iiiTotal, 0);
    EXPECT_EQ(f.vii.number, 0);

    EXPECT_EQ(f.viiiA, 1);
    EXPECT_EQ(f.viiiB, 1);
    EXPECT_DOUBLE_EQ(f.viiiC, 3000);  // the deposit of 12/15/2024 lies outside
    EXPECT_DOUBLE_EQ(f.viiiD, 3000);
    EXPECT_DOUBLE_EQ(f.viiiE, 100000);  // once, for three deposits
    EXPECT_DOUBLE_EQ(f.viiiF, 100000);
    EXPECT_DOUBLE_EQ(f.viiiG, 10);
    // Late fees received less the late fees in the checks: 10 - 6 = 4.
    EXPECT_DOUBLE_EQ(f.viiiH(), 4);
    EXPECT_EQ(f.viiiI, 1);
    EXPECT_DOUBLE_EQ(f.viiiJ, 200);
    // The 200 of VIII.J less the INV_PPP of 150 in the check.
    EXPECT_DOUBLE_EQ(f.viiiK(), 50);
    // SRVC_FEE already holds the differential; the checks' SVCDIF_FEE is not counted again.
    EXPECT_DOUBLE_EQ(f.viiiL(), 75);
    EXPECT_FALSE(f.aborted);
}

// The same rows are computed twice with only inclDoc changed, so a difference between the two
// results can come only from loan 2002, its deposit and its check.
TEST_F(Dre881Test, ADocLoanCountsOnlyWhenIncludedAndItsChecksWithIt)
{
    AddAgentLoan();
    AddDocLoan();
    const tax::Dre881Figures without = Figures(false);
    EXPECT_EQ(without.other.ii.number, 0);
    EXPECT_EQ(without.vii.number, 0);
    EXPECT_EQ(without.viiiA, 1);
    EXPECT_DOUBLE_EQ(without.viiiG, 10);
    EXPECT_DOUBLE_EQ(without.viiiH(), 4);  // the DOC loan's check of 12.00 is left out with it
    EXPECT_DOUBLE_EQ(without.viiiL(), 75);

    const tax::Dre881Figures f = Figures(true);
    const tax::Dre881Column& o = f.other;
    EXPECT_EQ(o.ii.number, 1);
    EXPECT_DOUBLE_EQ(o.ii.amount, 50000);
    EXPECT_DOUBLE_EQ(o.iiCommissions, 750);  // points + LENDORIG
    EXPECT_EQ(o.iic1.number, 1);
    EXPECT_DOUBLE_EQ(o.iic1.amount, 50000);
    EXPECT_EQ(o.iic2.number, 0);
    EXPECT_EQ(o.iia.number, 0);
    EXPECT_EQ(o.iib.number, 0);
    // The LENDORIG of 250 that is already part of the 750 in II stands here again as a fee,
    // retained because position 20 of PPP_1 is Y.
    EXPECT_DOUBLE_EQ(o.iiiTotal, 250);
    EXPECT_DOUBLE_EQ(o.iiiRetained, 250);
    EXPECT_EQ(f.vii.number, 1);
    EXPECT_DOUBLE_EQ(f.vii.amount, 50000);
    // Loan 2002 raises A, C and E by 1, 500 and 50,000, while B, D and F stay at the figures of
    // loan 2001 alone.
    EXPECT_EQ(f.viiiA, 2);
    EXPECT_EQ(f.viiiB, 1);
    EXPECT_DOUBLE_EQ(f.viiiC, 3500);
    EXPECT_DOUBLE_EQ(f.viiiD, 3000);
    EXPECT_DOUBLE_EQ(f.viiiE, 150000);
    EXPECT_DOUBLE_EQ(f.viiiF, 100000);
    EXPECT_DOUBLE_EQ(f.viiiG, 30);
    // Late fees of 10 + 20 less the checks' 6 + 12 leave 12; the service fees go from 75 to 75 +
    // 10 = 85.
    EXPECT_DOUBLE_EQ(f.viiiH(), 12);
    EXPECT_DOUBLE_EQ(f.viiiL(), 85);
    EXPECT_EQ(f.article7.i.number, 1);  // the Article 7 column is unchanged
}

// A loan with EXNOTE belongs to section V alone: neither column counts it, its APP_FEE of 75 stays
// out of III, and the P in P_OR_R does not bring it into VII.
TEST_F(Dre881Test, ANoteSaleCountsInSectionVWithItsActiveInvestorsOnly)
{
    AddNoteSale();
    const tax::Dre881Figures f = Figures();
    EXPECT_EQ(f.v.number, 1);
    EXPECT_DOUBLE_EQ(f.v.amount, 80000);
    EXPECT_DOUBLE_EQ(f.vCommissions, 800);
    EXPECT_EQ(f.vd.number, 1);
    // The number comes from the share rows and not from BENE_NUM, which is 2 here: two rows with a
    // blank DATE_OUT and the one of 01/15/2026 make 3.
    EXPECT_EQ(f.vdInvestors, 3);  // leaving on the end date is not active, leaving after it is
    EXPECT_DOUBLE_EQ(f.vd.amount, 80000);
    EXPECT_DOUBLE_EQ(f.vdCommissions, 800);
    EXPECT_EQ(f.viNumber, 0);
    for (const tax::Dre881Column* c : {&f.article7, &f.other}) {
        EXPECT_EQ(c->i.number + c->ii.number, 0);
        EXPECT_DOUBLE_EQ(c->iiiTotal, 0);
    }
    EXPECT_EQ(f.vii.number, 0);
}

TEST_F(Dre881Test, EdgeCasesOfThePeriodTheColumnsAndTheFlags)
{
    struct Case {
        const char* what;
        // The lambdas capture nothing and reach the fixture through the reference, which works
        // because Loan, Deposit and Check are public and const.
        std::function<void(const Dre881Test&)> add;
        std::function<void(const tax::Dre881Figures&)> check;
    } cases[] = {
        {"funded on the end date counts, the day after does not",
         [](const Dre881Test& t) {
             // The amounts 10, 20 and 40 show by their sum which loans were counted: 50 can only
             // be 10 + 40, the last and the first day of the period.
             t.Loan({{"ACCOUNT", "E1"}, {"DATE_FUND", "20251231"}, {"AGT_PRIN", "A"}, {"LOANAMT", "10"}});
             t.Loan({{"ACCOUNT", "E2"}, {"DATE_FUND", "20260101"}, {"AGT_PRIN", "A"}, {"LOANAMT", "20"}});
             t.Loan({{"ACCOUNT", "E3"}, {"DATE_FUND", "20250101"}, {"AGT_PRIN", "A"}, {"LOANAMT", "40"}});
         },
         [](const tax::Dre881Figures& f) {
             EXPECT_EQ(f.other.i.number, 2);
             EXPECT_DOUBLE_EQ(f.other.i.amount, 50);
         }},
        {"a blank AGT_PRIN adds its fees to III and a purchase to VII only",
         [](const Dre881Test& t) {
             t.Loan({{"ACCOUNT", "B1"}, {"DATE_FUND", "20250701"}, {"P_OR_R", "P"}, {"LOANAMT", "300"},
                     {"TITLE", "40"}, {"PPP_1", Flags({4})}});
         },
         [](const tax::Dre881Figures& f) {
             EXPECT_EQ(f.other.i.number + f.other.ii.number, 0);
             EXPECT_DOUBLE_EQ(f.other.iiiTotal, 40);
             EXPECT_DOUBLE_EQ(f.other.iiiRetained, 40);
             EXPECT_EQ(f.vii.number, 1);
             EXPECT_DOUBLE_EQ(f.vii.amount, 300);
         }},
        {"a principal loan with BENE_NUM 0 is resold to a single purchaser; 2 lenders are multiple",
         [](const Dre881Test& t) {
             // BENE_NUM 0 lands on the same line as the single lender of loan 2002. The amounts
             // 100 and 200 show which loan reached a line, and SEC32 is set on this one only.
             t.Loan({{"ACCOUNT", "P0"}, {"DATE_FUND", "20250701"}, {"AGT_PRIN", "P"}, {"BENE_NUM", "0"},
                     {"LOANAMT", "100"}, {"TYPE_LOAN", "A"}, {"SEC32", "T"}});
             t.Loan({{"ACCOUNT", "P2"}, {"DATE_FUND", "20250701"}, {"AGT_PRIN", "P"}, {"BENE_NUM", "2"},
                     {"LOANAMT", "200"}, {"TYPE_LOAN", "I"}, {"P_OR_R", "R"}});
         },
         [](const tax::Dre881Figures& f) {
             EXPECT_EQ(f.other.iic1.number, 1);
             EXPECT_DOUBLE_EQ(f.other.iic1.amount, 100);
             EXPECT_EQ(f.other.iic2.number, 1);
             EXPECT_EQ(f.other.iic2Purchasers, 2);
             EXPECT_EQ(f.other.iid.number, 1);
             EXPECT_EQ(f.other.iia.number, 1);
             EXPECT_DOUBLE_EQ(f.other.iib.amount, 200);
         }},
        {"a lower-case y is not retained, ODD_DAYS never is, fee positions 32 on are not counted",
         [](const Dre881Test& t) {
             // Length 40 makes room for position 32, which the default of 31 lacks. Positions
             // count from 1, so flags[1] is position 2, the flag of APP_FEE.
             std::string flags = Flags({10, 32}, 40);
             flags[1] = 'y';
             t.Loan({{"ACCOUNT", "F1"}, {"DATE_FUND", "20250701"}, {"APP_FEE", "5"}, {"ODD_DAYS", "7"},
                     {"OTHER_FEE2", "1000"}, {"PPP_1", flags}});
         },
         [](const tax::Dre881Figures& f) {
             // APP_FEE 5 + ODD_DAYS 7 = 12; with OTHER_FEE2 the total would be 1012.
             EXPECT_DOUBLE_EQ(f.other.iiiTotal, 12);
             EXPECT_DOUBLE_EQ(f.other.iiiRetained, 0);
         }},
        {"a payment or check row without a loan row counts nowhere; VIII.H may be negative",
         [](const Dre881Test& t) {
             t.Deposit("NOLOAN", "20250301", "999", {{"LATE_FEES", "9"}, {"SRVC_FEE", "9"}});
             t.Check("NOLOAN", "20250301", {{"LATE_FEE", "9"}});
             // Funded in 2020 and without a deposit in the period, this loan still has its check
             // counted, which gives 0 - 8 for H and 0 - 3 for K.
             t.Loan({{"ACCOUNT", "S1"}, {"DATE_FUND", "20200101"}, {"LOANAMT", "700"}});
             t.Check("S1", "20250601", {{"LATE_FEE", "8"}, {"INV_PPP", "3"}});
         },
         [](const tax::Dre881Figures& f) {
             // A, C and L are needed beside H: if both NOLOAN rows were counted, H would be 9 - 9
             // - 8 and still show -8.
             EXPECT_EQ(f.viiiA, 0);
             EXPECT_DOUBLE_EQ(f.viiiC, 0);
             EXPECT_DOUBLE_EQ(f.viiiL(), 0);
             EXPECT_DOUBLE_EQ(f.viiiH(), -8);
             EXPECT_DOUBLE_EQ(f.viiiK(), -3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the rows of SetUp and of the case before would add to the figures, since
        // the cases share one data folder.
        ClearTables();
        c.add(*this);
        c.check(Figures());
    }
}

TEST_F(Dre881Test, InstalmentLoansTakeThePointsOfTheirFundingsInThePeriod)
{
    // TOTPOINTS of 999 and fundings worth 191.6666 are far apart, so the commission shows which of
    // the two was taken. The amount comes from NOTEPUR, not from LOANAMT.
    Loan({{"ACCOUNT", "I1"}, {"DATE_FUND", "20250201"}, {"AGT_PRIN", "A"}, {"INCR_LOAN", "T"}, {"PIPESTAT", "P"},
          {"LOANAMT", "90000"}, {"NOTEPUR", "60000"}, {"TOTPOINTS", "999"}});
    // The account begins with "I1", so a search by partial key would reach its funding and add
    // 800. As INCR_LOAN is F, its own 11 points count in each case below.
    Loan({{"ACCOUNT", "I10"}, {"DATE_FUND", "20250201"}, {"AGT_PRIN", "A"}, {"INCR_LOAN", "F"}, {"LOANAMT", "1000"},
          {"TOTPOINTS", "11"}});
    auto fund = [this](const char* account, const char* date, const char* amount, const char* points) {
        folder.addRow("IFUND", {{"ACCOUNT", account}, {"FUND_DATE", date}, {"FUND_AMT", amount}, {"POINTS", points}});
    };
    // A funding earns its amount times its points as a percentage: 10,000 x 1.5 / 100 = 150.
    fund("I1", "20250201", "10000", "1.5");   // 150.00
    fund("I1", "20251231", "3333.33", "1.25");  // 41.666625 -> 41.6666
    fund("I1", "20260102", "50000", "2");     // after the period
    fund("I10", "20250301", "40000", "2");    // another account (a key "I1" must not reach)

    {
        // IncrementalPoints is called on the table directly, so the test itself holds the table
        // for the call; the hold ends with the block, before the full figures are computed.
        HeldTable ifund(*data, data->tblIFund);
        EXPECT_EQ(tax::IncrementalPoints(data->tblIFund, "I1", D(2025, 1, 1), D(2025, 12, 31)),
                  base::Currency::parse("191.6666"));
    }

    // The switch or the customer code is enough on its own: with neither the commissions are
    // 1,010, with either one 202.6666.
    struct Case {
        bool switchOn;
        const char* code;
        double commissions;
    } cases[] = {{false, "", 999 + 11}, {true, "", 191.6666 + 11}, {false, "DRO-V", 191.6666 + 11}};
    for (const Case& c : cases) {
        tax::Dre881Options o = Year2025();
        o.incrPointsSwitch = c.switchOn;
        o.customerCode = c.code;
        const tax::Dre881Figures f = Figures(o);
        // The expected value is a sum of binary fractions, so it is compared within a tolerance
        // and not exactly.
        EXPECT_NEAR(f.other.iCommissions, c.commissions, 1e-9) << c.switchOn << c.code;
        EXPECT_DOUBLE_EQ(f.other.i.amount, 61000);  // NOTEPUR of the pipeline instalment loan
    }
}

TEST_F(Dre881Test, AStopStopsThePassAndSkipsTheRestAndTheTablesComeBack)
{
    AddAgentLoan();
    AddDocLoan();
    // Puts the loan cursor on 2002 under the ACCOUNT tag. The pass walks this same table, so it
    // has to put back both the row and the tag; the hold taken here lasts until ReleaseTable at
    // the end.
    data->AcquireTable(data->tblLoans);
    data->SetIndexName(data->tblLoans, "ACCOUNT");
    ASSERT_TRUE(data->tblLoans.findKey("2002"));
    std::size_t calls = 0, total = 0;
    // The callback is asked before a row is handled, and done counts the rows before it. It
    // answers true for done 0 and 1 and false for 2, so there are three calls and both loans are
    // in the figures.
    tax::Dre881Figures f = tax::ComputeDre881(*data, Year2025(true), [&](std::size_t done, std::size_t all) {
        EXPECT_EQ(done, calls);
        total = all;
        return ++calls <= 2;  // both loans, then stop before the first payment row
    });
    EXPECT_TRUE(f.aborted);
    EXPECT_EQ(calls, 3u);
    // Four deposits of loan 2001 and one of loan 2002 make the ledger's five rows, so the total is
    // 2 + 10 + 11 = 23, given in full although the pass stops early.
    EXPECT_EQ(total, 2u + 2 * 5u + 2u + 9u);  // loans, twice the ledger, the checks of the fixture too
    // What was counted before the stop stays in the result, so aborted has to be checked before
    // the figures are used as a whole.
    EXPECT_EQ(f.article7.i.number, 1);
    EXPECT_EQ(f.viiiA, 0);
    EXPECT_DOUBLE_EQ(f.viiiC, 0);
    // The open loan cursor is where it was; the ledger and history tags are their usual ones.
    EXPECT_EQ(data->tblLoans.asString("ACCOUNT"), "2002");
    EXPECT_EQ(data->tblLoans.indexTag(), "ACCOUNT");
    EXPECT_EQ(data->IndexName(data->tblServFile), "ACCOUNT");
    EXPECT_EQ(data->IndexName(data->tblChkHist), "INV_NUM");
    // A stopped pass must give up its hold on the ledger just as a finished one does.
    EXPECT_EQ(data->UseCount(data->tblServFile), 0);
    data->ReleaseTable(data->tblLoans);
}

// ---- the text

TEST(Dre881Formats, FiguresAreAlignedAndGroupedWhateverTheMachine)
{
    // A figure is right-aligned in 15 characters. An amount that rounds to zero loses its minus
    // sign, as -0.001 does, and one too long for the width, here 18 characters, is printed whole.
    struct Case {
        double amount;
        const char* text;
    } amounts[] = {{0, "           0.00"},         {-0.001, "           0.00"},
                   {1234567.891, "   1,234,567.89"}, {-8, "          -8.00"},
                   {0.005, "           0.01"},       {123456789012.0, "123,456,789,012.00"}};
    for (const Case& c : amounts)
        EXPECT_EQ(tax::Format15n(c.amount), c.text) << c.amount;
    EXPECT_EQ(tax::Format15d(1), "              1");
    EXPECT_EQ(tax::Format15d(-12), "            -12");
}

TEST_F(Dre881Test, The124LinesCarryTheFiguresInTheirColumns)
{
    AddAgentLoan();
    reports::CompanyRow company{"ACME", "100 Main St", "Sacramento", "CA", "", ""};
    const std::vector<std::string> lines =
        tax::Dre881Lines(Figures(), company, D(2025, 1, 1), D(2025, 12, 31), D(2026, 2, 3));
    ASSERT_EQ(lines.size(), 124u);
    // Counts from 1 as the printed text does, so line(6) is lines[5].
    auto line = [&lines](int n) { return lines[static_cast<std::size_t>(n - 1)]; };
    EXPECT_EQ(line(6), "NAME OF REPORTING BROKER   : ACME");
    EXPECT_EQ(line(7), "PRINCIPAL BUSINESS ADDRESS : 100 Main St Sacramento, CA");
    EXPECT_EQ(line(9), "FROM : 01/01/2025   TO : 12/31/2025   As of : 02/03/2026");
    // A label of 46, the Article 7 figure of 15, two blanks and the other column's 15 make 78.
    EXPECT_EQ(line(15), "     Number................................   "
                        "              1"
                        "  "
                        "              0");
    EXPECT_EQ(line(15).size(), 78u);
    EXPECT_EQ(line(16).substr(46), "     100,000.00             0.00");
    EXPECT_EQ(line(66).substr(46), "         100.00             0.00");
    // The row that breaks the page; the summary report reads it but does not print it.
    EXPECT_EQ(line(68), "~");
    // Centred on 78 characters: (78 - 4) / 2 = 37 blanks.
    EXPECT_EQ(line(71), std::string(37, ' ') + "ACME");
    EXPECT_EQ(line(73), "                           01/01/2025 TO 12/31/2025");
    EXPECT_EQ(line(74), "As of 02/03/2026                                                     Page  2");
    EXPECT_EQ(line(111).substr(63), "              1");
    EXPECT_EQ(line(120).substr(63), "           4.00");
    EXPECT_EQ(line(124), "     L. Total Other Broker Charges for Servicing..............." + std::string("          75.00"));
    // Every line with figures is 78 characters: two-column labels are 46 wide, one-column 63.
    for (int n : {15, 16, 17, 20, 21, 22, 25, 26, 29, 30, 33, 34, 39, 40, 41, 44, 45, 48, 49, 53, 54, 56, 57, 58, 61, 62,
                  66, 67, 85, 86, 87, 89, 90, 91, 92, 97, 98, 99, 101, 102, 103, 104, 107, 108, 111, 112, 114, 116, 117,
                  118, 119, 120, 121, 122, 123, 124})
        EXPECT_EQ(line(n).size(), 78u) << n << ": " << line(n);
}

TEST_F(Dre881Test, ALongCompanyNameIsCutInTheTableAndCentredFromFourBlanks)
{
    const std::string name(70, 'N');
    reports::CompanyRow company{name, "", "", "", "", ""};
    const std::vector<std::string> lines = tax::Dre881Lines({}, company, D(2025, 1, 1), D(2025, 1, 1), D(2025, 1, 1));
    // (78 - 70) / 2 = 4 blanks. The name of 90 below is wider than the line, so it gets none and
    // stays whole; only the table cuts.
    EXPECT_EQ(lines[70], "    " + name);
    EXPECT_EQ(tax::Dre881Lines({}, {std::string(90, 'X'), "", "", "", "", ""}, D(2025, 1, 1), D(2025, 1, 1),
                               D(2025, 1, 1))[70],
              std::string(90, 'X'));

    const std::string path = data->UserFolder + "/T.DBF";
    tax::WriteReportText(path, lines);
    xbase::Table t(path);
    t.open(xbase::OpenMode::ReadOnly);
    ASSERT_EQ(t.fields().size(), 1u);
    EXPECT_EQ(t.fields()[0].name, "NAME");
    EXPECT_EQ(t.fields()[0].width, 81);
    std::vector<std::string> rows;
    for (t.first(); !t.eof(); t.next())
        rows.push_back(t.asString("NAME"));
    ASSERT_EQ(rows.size(), 124u);
    // The label's 29 characters and the name's 70 make 99, of which the field keeps 81, that is 52
    // of the N's.
    EXPECT_EQ(rows[5], ("NAME OF REPORTING BROKER   : " + name).substr(0, 81));
    EXPECT_EQ(rows[0], "");
    // NAME is the only field, so nothing but the order of the rows tells one line of the text from
    // the next.
    EXPECT_TRUE(t.tagNames().empty());
}

TEST_F(Dre881Test, TheSummaryReportPrintsTheTextOnTwoPagesWithoutTheBreakRow)
{
    AddAgentLoan();
    const std::vector<std::string> lines =
        tax::Dre881Lines(Figures(), reports::ReadCompany(*data), D(2025, 1, 1), D(2025, 12, 31), D(2026, 1, 5));
    tax::WriteReportText(data->UserFolder + "/T.DBF", lines);
    // The request carries the user's folder as its data path, which points the report at the T.DBF
    // just written.
    const core::ReportRequest r = tax::Dre881SummaryRequest(tax::ReportTextFolder(*data));
    EXPECT_EQ(r.reportFile, "QV_881.Rpt");
    EXPECT_EQ(r.dataPath, data->UserFolder);
    EXPECT_TRUE(r.formulaNames.empty());
    report::Report rep = report::Report::load(core::ReportFilePath(folder.path(), r.reportFile));
    core::ApplyReportSettings(rep, r, core::ReportTablePath(folder.path(), r.dataPath));
    const report::PageModel m = rep.run();
    ASSERT_EQ(m.pages.size(), 2u);
    auto printed = [](std::vector<std::string> texts) {
        // Blank lines of the text come out as empty strings; without them front and back are the
        // first and last lines with words.
        std::erase_if(texts, [](const std::string& t) { return t.empty(); });
        return texts;
    };
    const std::vector<std::string> one = printed(m.pages[0].texts()), two = printed(m.pages[1].texts());
    EXPECT_EQ(one.front(), "MORTGAGE LOAN/TRUST DEED ANNUAL REPORT");
    EXPECT_EQ(one.back(), lines[66]);
    EXPECT_EQ(two.front(), lines[70]);
    EXPECT_EQ(two.back(), lines[123]);
    // Pages are counted from 1, so 0 means that the text is on no page.
    EXPECT_EQ(m.pageOf("~"), 0);
    EXPECT_EQ(m.pageOf(lines[14]), 1);
    // Monospaced, so the figures stand in their columns.
    for (const report::Item& item : m.pages[0].items) {
        // get_if gives null for an item of another kind, which is passed over.
        if (const auto* t = std::get_if<report::TextItem>(&item)) {
            EXPECT_TRUE(t->font->monospace) << t->text;
        }
    }
}

TEST_F(Dre881Test, TwoUsersEachGetTheirOwnText)
{
    AddAgentLoan();
    TData other;
    // Both users work on the same data folder and differ only in name and in UserFolder, so the
    // folder is what keeps their texts apart.
    other.Connect(folder.path());
    other.UserName = "BOB";
    const std::string bobFolder = folder.file("USERS/BOB");
    std::filesystem::create_directories(bobFolder);
    other.UserFolder = bobFolder;
    // Ann's text is written and open for her report while Bob's run writes his.
    tax::WriteReportText(tax::ReportTextFolder(*data) + "/T.DBF",
                         tax::Dre881Lines(Figures(), {"ANN CO", "", "", "", "", ""}, D(2025, 1, 1), D(2025, 12, 31),
                                          D(2026, 1, 5)));
    // Held exclusively while Bob's text is written, so a run of his that reached for her file
    // would meet the open table.
    xbase::Table annOpen(data->UserFolder + "/T.DBF");
    annOpen.open(xbase::OpenMode::Exclusive);
    tax::Dre881Options o = Year2025();
    o.start = D(2024, 1, 1);
    o.end = D(2024, 12, 31);
    tax::WriteReportText(tax::ReportTextFolder(other) + "/T.DBF",
                         tax::Dre881Lines(tax::ComputeDre881(other, o), {"BOB CO", "", "", "", "", ""}, o.start, o.end,
                                          D(2026, 1, 5)));
    // Her exclusive hold has to end before row opens the same file to read it.
    annOpen.close();
    auto row = [](const std::string& path, int n) {
        xbase::Table t(path);
        t.open(xbase::OpenMode::ReadOnly);
        t.first();
        t.moveBy(n - 1);
        return t.asString("NAME");
    };
    EXPECT_EQ(row(data->UserFolder + "/T.DBF", 6), "NAME OF REPORTING BROKER   : ANN CO");
    EXPECT_EQ(row(data->UserFolder + "/T.DBF", 114).substr(63), "       3,000.00");
    EXPECT_EQ(row(bobFolder + "/T.DBF", 6), "NAME OF REPORTING BROKER   : BOB CO");
    EXPECT_EQ(row(bobFolder + "/T.DBF", 114).substr(63), "       1,000.00");
    // Neither run may leave its text in the data folder they share.
    EXPECT_FALSE(folder.exists("T.DBF"));
}

} // namespace
