// The 852 figures over a small book of multi-lender loans, the months rule and the report text.
#include "tax/Dre852.h"
#include "tax/Dre881Fixture.h"

#include "core/DataMod.h"
#include "core/Placeholders.h"
#include "tax/LoanStat.h"
#include "tax/Windows.h"
#include "ui/DatePicker.h"
#include "xbase/Table.h"

#include <QLabel>
#include <map>
#include <QPushButton>

#include <gmock/gmock.h>

using namespace taxtest;
using K = qvtest::ScriptedPrompt::Kind;

namespace {

// Tests the 852 figures from their single rules up to the dialog that prints them. The months and
// payments-due rules are tried alone first. ComputeDre852 then combines them over loan and deposit
// rows, Dre852Lines lays the figures out as text, and the dialog leads either to that text or to
// the breakdown reports. Several tests share the rows of AddBook, which must be in the tables
// before the figures are computed or OK is clicked. Their expected totals follow from those rows,
// so changing a loan or deposit there changes the results of several tests.
class Dre852Test : public Dre881Test {
public:
    // Four serviced loans and a note sale, over January and February 2025.
    void AddBook() const
    {
        // Funded before the period, so it adds to the serviced figures but not to the funded
        // count. Two monthly payments of 1,250 make 2,500 due.
        Loan({{"ACCOUNT", "3001"}, {"DATE_FUND", "20240601"}, {"BENE_NUM", "3"}, {"PER_PERIOD", "Monthly"},
              {"PAYMENT", "1250"}, {"LOANAMT", "200000"}});
        // Funded inside the period and also paid in it, so it counts as both funded and serviced.
        // Two months are two thirds of a quarter, and 3,000 x 2 / 3 gives 2,000 due.
        Loan({{"ACCOUNT", "3002"}, {"DATE_FUND", "20250115"}, {"BENE_NUM", "2"}, {"PER_PERIOD", "Quarterly"},
              {"PAYMENT", "3000"}, {"LOANAMT", "90000"}});
        // Funded and paid in the period, but with a single lender, so it must stay out of both the
        // serviced and the funded count.
        Loan({{"ACCOUNT", "3003"}, {"DATE_FUND", "20250110"}, {"BENE_NUM", "1"}, {"PER_PERIOD", "Monthly"},
              {"PAYMENT", "700"}, {"LOANAMT", "70000"}});
        // "Bi Monthly" here means twice a month: four payments of 500 over two months make 2,000
        // due.
        Loan({{"ACCOUNT", "3004"}, {"DATE_FUND", "20240901"}, {"BENE_NUM", "2"}, {"PER_PERIOD", "Bi Monthly"},
              {"PAYMENT", "500"}, {"LOANAMT", "40000"}});
        // This note sale has no deposit, so it raises the funded count and leaves the principal,
        // persons and payments due alone.
        Loan({{"ACCOUNT", "3005"}, {"DATE_FUND", "20250201"}, {"EXNOTE", "T"}, {"BENE_NUM", "2"},
              {"PER_PERIOD", "Monthly"}, {"PAYMENT", "900"}, {"LOANAMT", "60000"}});
        // Two deposits for one account show that a loan is counted once, however many payments it
        // has in the period.
        Deposit("3001", "20250105", "1250");
        Deposit("3001", "20250205", "1250");
        Deposit("3002", "20250201", "3000");
        Deposit("3003", "20250110", "700");
        Deposit("3004", "20250115", "500");
        Deposit("9999", "20250115", "100");   // no loan row
        Deposit("3004", "20241215", "500");   // before the period
    }
    tax::Dre881Options JanFeb() const
    {
        // Options not set here keep their defaults. The tests that want DOC loans set inclDoc on
        // their own copy.
        tax::Dre881Options o;
        o.start = D(2025, 1, 1);
        o.end = D(2025, 2, 28);
        return o;
    }
};

TEST_F(Dre852Test, MonthsCountThirtyDayMonthsToThreeDaysPastTheEnd)
{
    struct Case {
        base::Date start, end;
        int months;
    };
    // The first period spans 364 days, 367 with the three added, which hold twelve 30-day months
    // with 7 days left over. The second gives 58 + 3 = 61 days and two months. The last two reach
    // only 7 and 3 days and still count as one month, so a short period never yields zero.
    for (const Case& c : {Case{D(2025, 1, 1), D(2025, 12, 31), 12}, Case{D(2025, 1, 1), D(2025, 2, 28), 2},
                          Case{D(2025, 3, 1), D(2025, 3, 5), 1}, Case{D(2025, 3, 5), D(2025, 3, 5), 1}})
        EXPECT_EQ(tax::Dre852Months(c.start, c.end), c.months) << c.start.toMdy() << " " << c.end.toMdy();
}

TEST_F(Dre852Test, PaymentsDueFollowTheFrequencyRoundedOnce)
{
    struct Case {
        const char* perPeriod;
        const char* payment;
        int months;
        const char* due;
    };
    // The frequency sets how many payments fall in the months: 12 months hold four quarterly or
    // two semi-annual payments. A part of a payment counts in proportion, so 1,000 a quarter over
    // 2 months is 2,000 / 3, rounded to 666.67 at the end. "No" makes nothing due.
    for (const Case& c : {Case{"Monthly", "1250", 2, "2500"}, Case{"Quarterly", "3000", 2, "2000"},
                          Case{"Bi Monthly", "500", 2, "2000"}, Case{"No", "800", 2, "0"},
                          // Not a payment cut to a monthly 333.33 (3,999.96) or 166.67 (2,000.04).
                          Case{"Quarterly", "1000", 12, "4000"}, Case{"Semi Annual", "1000", 12, "2000"},
                          Case{"Quarterly", "1000", 2, "666.67"}})
        EXPECT_EQ(tax::Dre852PaymentsDue(c.perPeriod, base::Currency::parse(c.payment), c.months),
                  base::Currency::parse(c.due))
            << c.perPeriod << " " << c.months;
}

TEST_F(Dre852Test, AYearOfMonthlyQuarterlyAndSemiAnnualLoansInTheTextAndTheBreakdown)
{
    Loan({{"ACCOUNT", "4001"}, {"DATE_FUND", "20240101"}, {"BENE_NUM", "2"}, {"PER_PERIOD", "Monthly"},
          {"PAYMENT", "1000"}, {"LOANAMT", "100000"}});
    Loan({{"ACCOUNT", "4002"}, {"DATE_FUND", "20240101"}, {"BENE_NUM", "2"}, {"PER_PERIOD", "Quarterly"},
          {"PAYMENT", "1000"}, {"LOANAMT", "100000"}});
    Loan({{"ACCOUNT", "4003"}, {"DATE_FUND", "20240101"}, {"BENE_NUM", "2"}, {"PER_PERIOD", "Semi Annual"},
          {"PAYMENT", "1000"}, {"LOANAMT", "100000"}, {"DOC", "T"}});
    // One deposit in the period is enough to make a loan serviced. The amount due comes from
    // PAYMENT and PER_PERIOD, not from these deposits, which add up to only 3,000.
    for (const char* a : {"4001", "4002", "4003"})
        Deposit(a, "20250301", "1000");
    tax::Dre881Options o;
    o.start = D(2025, 1, 1);
    o.end = D(2025, 12, 31);
    // DOC loans are left out at first, so 4003 is missing: 12 x 1,000 monthly plus 4 x 1,000
    // quarterly gives 16,000.
    const tax::Dre852Figures plain = tax::ComputeDre852(*data, o);
    EXPECT_EQ(plain.paymentsDue, base::Currency::parse("16000"));
    // Column 66 is where the 15-character amount field starts, so the comparison also covers the
    // padding on the left.
    EXPECT_EQ(tax::Dre852Lines(plain, "ACME", o.start, o.end, D(2026, 1, 5))[14].substr(66), "      16,000.00");
    o.inclDoc = true;  // the semi-annual loan adds its two payments
    EXPECT_EQ(tax::ComputeDre852(*data, o).paymentsDue - plain.paymentsDue, base::Currency::parse("2000"));

    // The breakdown runs with DOC loans included, so its total is 12,000 + 4,000 + 2,000 = 18,000,
    // which must agree with the second computation above.
    reports::RunReport(tax::Dre852BreakdownRequest(1, o.start, o.end, true, "ACME"));
    settle();
    // The report's text is read only after settle, once the pending window work has had its turn.
    const std::string text = ShownText();
    EXPECT_THAT(text, ::testing::HasSubstr("4,000.00"));
    EXPECT_THAT(text, ::testing::HasSubstr("2,000.00"));
    EXPECT_THAT(text, ::testing::HasSubstr("18,000.00"));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("3,999.96")));
}

TEST_F(Dre852Test, TheBookGivesTheFiveItems)
{
    AddBook();
    // Accounts 3001, 3002 and 3004 make up the serviced figures: principal 200,000 + 90,000 +
    // 40,000, payments due 2,500 + 2,000 + 2,000, and persons 3 + 2 + 2.
    const tax::Dre852Figures f = tax::ComputeDre852(*data, JanFeb());
    EXPECT_EQ(f.months, 2);
    EXPECT_EQ(f.serviced, 3);  // 3001 once for two deposits; 3003 has one lender; 9999 no loan
    EXPECT_DOUBLE_EQ(f.principal, 330000);
    EXPECT_EQ(f.paymentsDue, base::Currency::parse("6500"));
    EXPECT_EQ(f.persons, 7);
    EXPECT_EQ(f.funded, 2);  // 3002 and the note sale 3005; 3003 has one lender
    EXPECT_FALSE(f.aborted);
    EXPECT_EQ(data->IndexName(data->tblServFile), "ACCOUNT");  // the tag it opens with next
}

TEST_F(Dre852Test, ADocLoanCountsOnlyWhenIncluded)
{
    AddBook();
    // Funded and paid in the period with four lenders, so only the DOC mark keeps it out. When
    // included it adds one serviced loan, one funded loan, four persons and 2 x 100 = 200 due.
    Loan({{"ACCOUNT", "3006"}, {"DATE_FUND", "20250120"}, {"DOC", "T"}, {"BENE_NUM", "4"}, {"PER_PERIOD", "Monthly"},
          {"PAYMENT", "100"}, {"LOANAMT", "10000"}});
    Deposit("3006", "20250210", "100");
    tax::Dre881Options o = JanFeb();
    const tax::Dre852Figures without = tax::ComputeDre852(*data, o);
    EXPECT_EQ(without.serviced, 3);
    EXPECT_EQ(without.funded, 2);
    o.inclDoc = true;
    const tax::Dre852Figures with = tax::ComputeDre852(*data, o);
    EXPECT_EQ(with.serviced, 4);
    EXPECT_EQ(with.persons, 11);
    EXPECT_EQ(with.paymentsDue, base::Currency::parse("6700"));
    EXPECT_EQ(with.funded, 3);
}

TEST_F(Dre852Test, AnAbortStopsThePasses)
{
    AddBook();
    // The progress callback steers the run: returning false ends it. The total covers all rows of
    // both tables, including the deposit without a loan and the one before the period, since these
    // are sorted out only while reading.
    const tax::Dre852Figures f =
        tax::ComputeDre852(*data, JanFeb(), [](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, 12u);  // five loans, seven payments
            return done < 5;        // the loan pass only
        });
    EXPECT_TRUE(f.aborted);
    // Loans are read before payments, so the funded count is already complete at the stop while
    // the serviced count has not begun. A caller must look at aborted before using the figures.
    EXPECT_EQ(f.funded, 2);
    EXPECT_EQ(f.serviced, 0);
}

TEST_F(Dre852Test, TheLinesHoldTheFiguresInFixedWidths)
{
    // The figures are filled in by hand, so this test depends on the layout alone and not on the
    // tables.
    tax::Dre852Figures f;
    f.serviced = 3;
    f.principal = 330000;
    f.paymentsDue = base::Currency::parse("6500");
    f.persons = 7;
    f.funded = 2;
    const std::vector<std::string> lines = tax::Dre852Lines(f, "ACME", D(2025, 1, 1), D(2025, 2, 28), D(2025, 3, 3));
    // The indexes used below are fixed line positions; a line added or dropped in the layout moves
    // all those after it.
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[2], std::string(37, ' ') + "ACME");
    EXPECT_EQ(lines[4], "                           01/01/2025 TO 02/28/2025");
    EXPECT_EQ(lines[5].substr(0, 16), "As of 03/03/2025");
    EXPECT_EQ(lines[10], std::string("     1. Loans Being Serviced...........................") + "        3");
    // The label takes 55 characters and the count is right-aligned in 9 more, giving 64.
    EXPECT_EQ(lines[10].size(), 64u);
    EXPECT_EQ(lines[12].substr(66), "     330,000.00");
    EXPECT_EQ(lines[14], std::string("     3. Aggregate Payments Due.........................           ") +
                             "       6,500.00");
    // An amount line is longer than a count line: its field starts at column 66 and is 15 wide,
    // giving 81.
    EXPECT_EQ(lines[14].size(), 81u);
    EXPECT_EQ(lines[16].substr(55), "        7");
    EXPECT_EQ(lines[18].substr(55), "        2");
}

TEST_F(Dre852Test, TheBreakdownCarriesTheCompanyNameQuoted)
{
    // The index counts from zero while the report file names count from one, so 1 selects
    // QX_852_2.Rpt.
    const core::ReportRequest r = tax::Dre852BreakdownRequest(1, D(2025, 1, 1), D(2025, 2, 28), true, "O'NEIL LENDING");
    EXPECT_THAT(r.reportFile, ::testing::EndsWith("QX_852_2.Rpt"));
    // Names and values are matched by position, so both lists must keep the same order and length.
    EXPECT_THAT(r.formulaNames, ::testing::ElementsAre("StartDate", "EndDate", "lInclDoc", "CompanyName"));
    ASSERT_EQ(r.formulaValues.size(), 4u);
    EXPECT_EQ(r.formulaValues[2], "True");
    // The apostrophe is doubled because the value is a quoted formula literal, which a single one
    // would end after the O.
    EXPECT_EQ(r.formulaValues[3], "'O''NEIL LENDING'");
}

TEST_F(Dre852Test, TheDialogWritesTheUsersTextAndPrintsIt)
{
    AddBook();
    // Registration has to come before the window is created by its class name, which the
    // placeholder check confirms.
    tax::RegisterWindows();
    EXPECT_FALSE(core::IsPlaceholderClass("TDlgLStat852"));
    // The unique_ptr owns the window; dlg is only a typed view of it and must not be deleted.
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgLStat852", nullptr, true, {}));
    auto* dlg = qobject_cast<TDlgLStat852*>(w.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Multi-lender / 852 Report"));
    EXPECT_EQ(dlg->Label1->text(), QStringLiteral("This will prepare DRE form 852 information"));
    EXPECT_EQ(dlg->Label2->text(), QStringLiteral("(Multi Lenders Transactions)"));
    EXPECT_EQ(dlg->StartDate->date(), D(2025, 1, 1));
    EXPECT_EQ(dlg->selection(), 0);
    dlg->StartDate->setDate(D(2025, 1, 1));
    dlg->EndDate->setDate(D(2025, 2, 28));
    dlg->OKBtn->click();
    settle();
    // OK leaves the dialog without a modal result, so it stays open after printing.
    EXPECT_EQ(dlg->modalResult(), ui::mrNone);
    std::vector<std::string> lines;
    {
        // Each text line is one record of T.DBF in the user's own folder, read back in table
        // order. The block limits the table's life to this reading.
        xbase::Table t(data->UserFolder + "/T.DBF");
        t.open(xbase::OpenMode::Shared);
        for (t.first(); !t.eof(); t.next())
            lines.push_back(t.asString("Name"));
    }
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[10], std::string("     1. Loans Being Serviced...........................") + "        3");
    EXPECT_EQ(lines[14].substr(66), "       6,500.00");
    EXPECT_EQ(lines[18].substr(55), "        2");
    // The work table must not land in the data folder, which is a different place from the user
    // folder.
    EXPECT_FALSE(folder.exists("T.DBF"));
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Loan Status Report - QV_852.Rpt"));
    EXPECT_THAT(ShownText(), ::testing::HasSubstr("330,000.00"));
}

TEST_F(Dre852Test, TheSelectorsSecondItemRunsTheAggregatePaymentsWithTheCompanyName)
{
    AddBook();
    folder.setCompany({{"CO_NAME", "O'NEIL LENDING"}});
    folder.writeFile("debug.txt", "");
    TDlgLStat852 dlg;
    dlg.StartDate->setDate(D(2025, 1, 1));
    dlg.EndDate->setDate(D(2025, 2, 28));
    // The second item opens the breakdown selector instead of writing the text.
    dlg.setSelection(1);
    int shown = 0;
    // The runner stands in for the modal loop, and what it returns becomes the selector's result.
    // It holds shown by reference, so the count is available after the click.
    core::setModalRunner([&shown](QDialog& d) -> int {
        auto* s = qobject_cast<Tfrm852Selector*>(&d);
        if (!s) {
            ADD_FAILURE() << "unexpected modal window";
            return ui::mrCancel;
        }
        EXPECT_EQ(s->windowTitle(), QStringLiteral("852 Breakdown Selector"));
        // The selector starts on its first item at each showing, so the previous choice is not
        // carried over.
        EXPECT_EQ(s->itemIndex(), 0);
        const int n = shown++;
        if (n > 1)
            return ui::mrCancel;
        // The first showing picks item 1, the second item 0 and the third cancels. That makes two
        // reports and three showings, as the selector returns after each report until it is
        // cancelled.
        s->setItemIndex(n == 0 ? 1 : 0);
        return ui::mrOk;
    });
    // The messages have to be queued before the click, in the order in which the reports run. The
    // first one pins down the whole request, including the date literals and the doubled
    // apostrophe in the company name.
    qvtest::prompts().expectMessage(K::Information, "RptName      :QX_852_2.Rpt\n"
                                                    "RecSelection :\n"
                                                    "SortField    :\n"
                                                    "SortIndex    :-1\n"
                                                    "Formula \nStartDate :Date( 2025, 01, 01 )\n"
                                                    "Formula \nEndDate :Date( 2025, 02, 28 )\n"
                                                    "Formula \nlInclDoc :False\n"
                                                    "Formula \nCompanyName :'O''NEIL LENDING'\n")
        .expectMessage(K::Information, "RptName      :QX_852_1.Rpt");
    dlg.OKBtn->click();
    settle();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    // Both breakdowns' totals equal the summary's items.
    std::map<QString, std::string> texts;
    // The previews are separate top-level windows, so they are collected by title. Two entries
    // show that both reports opened, as equal titles would fall together in the map.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ui::ReportPreview*>(w))
            texts[p->windowTitle()] = qvtest::PdfText(p->model());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_THAT(texts[QStringLiteral("Loan Status Report - QX_852_2.Rpt")], ::testing::HasSubstr("6,500.00"));
    const std::string serviced = texts[QStringLiteral("Loan Status Report - QX_852_1.Rpt")];
    EXPECT_THAT(serviced, ::testing::HasSubstr("330,000.00"));
    EXPECT_THAT(serviced, ::testing::HasSubstr("6,500.00"));
    // This path goes straight to the reports and writes no text table.
    EXPECT_FALSE(std::filesystem::exists(data->UserFolder + "/T.DBF"));
}

} // namespace
