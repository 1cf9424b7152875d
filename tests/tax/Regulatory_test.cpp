// The T5, the threshold broker report, the NMLS call report and the investor questionnaire:
// their dialogs' defaults, checks and formulas, and the figures their report files print, read
// from the page model of the preview.
#include "base/Format.h"
#include "core/Placeholders.h"
#include "report/PageModel.h"
#include "tax/Filing.h"
#include "tax/Inv1099.h"
#include "tax/Regulatory.h"
#include "tax/RegulatoryWindows.h"
#include "tax/T5.h"
#include "tax/TaxFixture.h"
#include "support/UrlCatcher.h"
#include "tax/Windows.h"
#include "ui/DatePicker.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

using namespace taxtest;
using K = qvtest::ScriptedPrompt::Kind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

base::Date D(int y, int m, int d) { return base::Date::fromYmd(y, m, d); }

// Strips spaces only, not tabs or line ends. For "  ab " b is 2 and the last non-space is at 3, so
// two characters are taken; a text of blanks alone gives an empty string.
std::string Trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The texts on the line of the first item that reads label, right of it, left to right (blank
// ones left out); empty when the label is not on any page.
std::vector<std::string> RowOf(const report::PageModel& m, const std::string& label)
{
    for (const report::Page& page : m.pages) {
        for (const report::Item& item : page.items) {
            const auto* t = std::get_if<report::TextItem>(&item);
            // The whole trimmed text has to equal the label, so "as agent" does not match "Funded
            // as agent".
            if (!t || Trimmed(t->text) != label)
                continue;
            std::vector<const report::TextItem*> row;
            // Items belong to one line when their tops differ by less than one unit, which allows
            // for rounding in the layout. The search stays on the label's page, as the same height
            // on another page is another line.
            for (const report::Item& other : page.items)
                if (const auto* o = std::get_if<report::TextItem>(&other))
                    if (o != t && !Trimmed(o->text).empty() && std::fabs(o->rect.y - t->rect.y) < 1 &&
                        o->rect.x > t->rect.x)
                        row.push_back(o);
            // Items are stored in no promised order across the line, so the position decides which
            // column comes first.
            std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->rect.x < b->rect.x; });
            std::vector<std::string> texts;
            for (const auto* o : row)
                texts.push_back(o->text);
            // The first match ends the search. A loan listed in two groups therefore yields the
            // row of the group printed first.
            return texts;
        }
    }
    return {};
}

// Compares whole items, untrimmed: a false result says only that no single item reads exactly so,
// not that the words are missing inside a longer text.
bool Shows(const report::PageModel& m, const std::string& text)
{
    const std::vector<std::string> all = m.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
}

class RegulatoryTest : public TaxTest {
protected:
    void SetUp() override
    {
        TaxTest::SetUp();
        SetCompany();
        // The NMLS report takes its company name from here, while the T5 formulas read it from the
        // company record, so a test that changes the name must change the right one.
        data->CompanyName = "Acme Lending Co";
    }
    // The reference points into the open preview, so it is valid only until that window is
    // deleted.
    const report::PageModel& Shown()
    {
        ui::ReportPreview* p = ShownPreview();
        if (!p) {
            // Static, because a reference is returned: after the failure is recorded the caller
            // can go on with an empty model instead of a dangling one.
            static const report::PageModel none;
            ADD_FAILURE() << "no report shown";
            return none;
        }
        return p->model();
    }
    // Writes the loan together with a borrower of the same account, so the printed name tells
    // which loan a row belongs to: N1 prints as "Pat Borrower N1".
    void loan(const std::string& account, const qvtest::FieldValues& more) const
    {
        qvtest::FieldValues v{{"ACCOUNT", account}};
        v.insert(v.end(), more.begin(), more.end());
        folder.addRow("LOAN", v);
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"F_NAME", "Pat"}, {"L_NAME", "Borrower " + account}});
    }
    // Takes the common base class, so one helper serves the threshold, NMLS and questionnaire
    // dialogs. Both dates are set, so the defaults taken from the clock play no part.
    void RunPeriod(reports::TReportDialog& dlg, base::Date from, base::Date to)
    {
        dlg.StartDate->setDate(from);
        dlg.EndDate->setDate(to);
        dlg.OKBtn->click();
        settle();
    }
};

// ---- the quarter before, and the period formulas

TEST_F(RegulatoryTest, TheNmlsDialogOffersTheQuarterBeforeTodaysAndSendsItInDateForm2)
{
    struct Case {
        base::Date today, first, last;
        const char *start, *end;
    };
    // The days include both edges of a quarter: 04/01 already offers January to March, 12/31 still
    // offers July to September, and 01/01 goes back into the year before.
    const Case cases[] = {
        {D(2025, 2, 15), D(2024, 10, 1), D(2024, 12, 31), "Date(2024,10,01)", "Date(2024,12,31)"},
        {D(2025, 4, 1), D(2025, 1, 1), D(2025, 3, 31), "Date(2025,01,01)", "Date(2025,03,31)"},
        {D(2025, 12, 31), D(2025, 7, 1), D(2025, 9, 30), "Date(2025,07,01)", "Date(2025,09,30)"},
        {D(2025, 1, 1), D(2024, 10, 1), D(2024, 12, 31), "Date(2024,10,01)", "Date(2024,12,31)"},
        {D(2025, 8, 20), D(2025, 4, 1), D(2025, 6, 30), "Date(2025,04,01)", "Date(2025,06,30)"},
    };
    // Text goes into a formula between single quotes, so the apostrophe has to come out doubled or
    // the literal would end after the O.
    data->CompanyName = "O'NEIL LENDING";
    // Makes each run show its formulas in a message, from which the checks below read them.
    folder.writeFile("debug.txt", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(TfrmNMLS::PreviousQuarter(true, c.today), c.first);
        EXPECT_EQ(TfrmNMLS::PreviousQuarter(false, c.today), c.last);
        // The dialog takes its default dates when it is built, so the clock must be fixed before
        // that; it is released at the end of each round.
        base::clock::FixedClock day(c.today);
        TfrmNMLS dlg;
        EXPECT_EQ(dlg.StartDate->date(), c.first);
        EXPECT_EQ(dlg.EndDate->date(), c.last);
        qvtest::prompts().expectMessage(K::Information, "RptName      :QV_NMLS.rpt");
        dlg.OKBtn->click();
        settle();
        const std::string shown = qvtest::prompts().records().back().text;
        EXPECT_THAT(shown, HasSubstr(std::string("StartDate :") + c.start + "\n"));
        EXPECT_THAT(shown, HasSubstr(std::string("EndDate :") + c.end + "\n"));
        EXPECT_THAT(shown, HasSubstr("Co_Name :'O''NEIL LENDING'\n"));
        EXPECT_EQ(dlg.modalResult(), ui::mrOk);
    }
}

TEST_F(RegulatoryTest, TheThresholdAndQuestionnaireDialogsDefaultToThisYearSoFar)
{
    TfrmThreshold threshold;
    EXPECT_EQ(threshold.windowTitle(), "Threshold Report Dialog");
    EXPECT_EQ(threshold.StartDate->date(), D(2025, 1, 1));
    EXPECT_EQ(threshold.EndDate->date(), D(2025, 3, 15));
    TfrmInv_Questionnaire questionnaire;
    EXPECT_EQ(questionnaire.windowTitle(), "Investor Questionaire Report");
    EXPECT_EQ(questionnaire.StartDate->date(), D(2025, 1, 1));
    EXPECT_EQ(questionnaire.EndDate->date(), D(2025, 3, 15));
    // A child of an unshown window counts as invisible, so without this the two checks on the
    // hidden dates would pass whatever the dialog does.
    questionnaire.show();
    settle();
    EXPECT_FALSE(questionnaire.StartDate->isVisible());
    EXPECT_FALSE(questionnaire.EndDate->isVisible());
    EXPECT_TRUE(questionnaire.btnOpenHelp->isVisible());
    EXPECT_EQ(questionnaire.btnOpenHelp->toolTip(), "Click to download form");
}

TEST_F(RegulatoryTest, AReversedRangeIsRefusedRunsNothingAndClosesTheDialog)
{
    TfrmThreshold threshold;
    TfrmNMLS nmls;
    TfrmInv_Questionnaire questionnaire;
    // One loop over the shared base class, since the three dialogs refuse a reversed range with
    // the same message.
    for (reports::TReportDialog* dlg : std::initializer_list<reports::TReportDialog*>{&threshold, &nmls, &questionnaire}) {
        SCOPED_TRACE(dlg->windowTitle().toStdString());
        qvtest::prompts().expectMessage(K::Error, "ERROR - Start Date is greater than End Date - Please fix");
        RunPeriod(*dlg, D(2025, 6, 30), D(2025, 1, 1));
        EXPECT_EQ(ShownPreview(), nullptr);
        // A refused range closes these dialogs too, unlike the loan status dialog, which stays
        // open for a correction.
        EXPECT_EQ(dlg->modalResult(), ui::mrOk);
    }
}

// ---- the questionnaire link

TEST_F(RegulatoryTest, TheQuestionnaireLinkIsASettingAndNeedsTheInternet)
{
    qvtest::UrlCatcher catcher;
    // Qt now hands https addresses to the catcher's open slot, so no browser starts and the test
    // can see what would have been opened.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // Declared after the catcher and so destroyed before it: the handler is removed while its
    // target still exists, even if the test ends early.
    struct Unset {
        ~Unset() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    } unset;
    const std::string address = "https://forms.example.com/investor-questionnaire.pdf";
    core::settings::SetText(tax::kQuestionnaireLinkSetting, address);
    TfrmInv_Questionnaire dlg;

    // The fourth character of the options decides: Y blocks the link with a message, N lets it
    // open.
    data->Options.assign("   Y", {});
    qvtest::prompts().expectMessage(K::Information, "Internet access required");
    dlg.btnOpenHelp->click();
    EXPECT_TRUE(catcher.opened.empty());

    data->Options.assign("   N", {});
    dlg.btnOpenHelp->click();
    EXPECT_THAT(catcher.opened, ElementsAre(QString::fromStdString(address)));
    EXPECT_EQ(dlg.modalResult(), ui::mrNone);

    core::settings::SetText(tax::kQuestionnaireLinkSetting, "");
    qvtest::prompts().expectMessage(K::Error, " Error Opening Link - ");
    dlg.btnOpenHelp->click();
    // Still the one address opened earlier, so the failed click opened nothing.
    EXPECT_EQ(catcher.opened.size(), 1u);
}

// ---- the NMLS call report

TEST_F(RegulatoryTest, TheNmlsFiguresOfAQuarterWorkedByHand)
{
    // Funded in the quarter: a purchase as agent and a refinance as principal on its last day.
    loan("N1", {{"DATE_FUND", "20241015"}, {"LOANAMT", "100000"}, {"REM_BAL", "100000"}, {"P_OR_R", "P"},
                {"AGT_PRIN", "A"}, {"NEXT_PMT", "20250115"}});
    loan("N2", {{"DATE_FUND", "20241231"}, {"LOANAMT", "50000"}, {"REM_BAL", "50000"}, {"P_OR_R", "R"},
                {"AGT_PRIN", "P"}, {"NEXT_PMT", "20250201"}});
    // Funded one day after the quarter ends, so it is neither a funding of the quarter nor a loan
    // serviced at its end.
    loan("N3", {{"DATE_FUND", "20250101"}, {"LOANAMT", "70000"}, {"REM_BAL", "70000"}, {"P_OR_R", "P"}});
    // Older loans: 31 days late, 91 days late, 16 days late (current).
    loan("O1", {{"DATE_FUND", "20200301"}, {"LOANAMT", "90000"}, {"REM_BAL", "80000"}, {"NEXT_PMT", "20241130"}});
    loan("O2", {{"DATE_FUND", "20210301"}, {"LOANAMT", "25000"}, {"REM_BAL", "20000"}, {"NEXT_PMT", "20241001"}});
    loan("O3", {{"DATE_FUND", "20220301"}, {"LOANAMT", "35000"}, {"REM_BAL", "30000"}, {"NEXT_PMT", "20241215"}});
    // Paid off within the quarter, so it counts as a payoff and no longer as serviced. Its old
    // next payment date, 10/01/2024, must not make it a late loan either.
    loan("PO", {{"DATE_FUND", "20190301"}, {"LOANAMT", "60000"}, {"REM_BAL", "0"}, {"PIPESTAT", "P"},
                {"PIPESTAT_D", "20241105"}, {"NEXT_PMT", "20241001"}});
    {
        // In February 2025 the dialog offers October to December 2024 by itself, so the dates are
        // left alone. Dialog and clock end with this block; the preview stays open and is read
        // afterwards.
        base::clock::FixedClock day(D(2025, 2, 15));
        TfrmNMLS dlg;
        dlg.OKBtn->click();
        settle();
    }
    const report::PageModel& m = Shown();
    // Fundings add up the original loan amounts of N1 and N2: 100,000 + 50,000.
    EXPECT_THAT(RowOf(m, "Loans funded in the period"), ElementsAre("2", "150,000.00"));
    EXPECT_THAT(RowOf(m, "for purchase"), ElementsAre("1", "100,000.00"));
    EXPECT_THAT(RowOf(m, "for refinance"), ElementsAre("1", "50,000.00"));
    EXPECT_THAT(RowOf(m, "for other purposes"), ElementsAre("0", "0.00"));
    EXPECT_THAT(RowOf(m, "Funded as agent"), ElementsAre("1", "100,000.00"));
    EXPECT_THAT(RowOf(m, "Funded as principal"), ElementsAre("1", "50,000.00"));
    // Serviced loans add up the remaining balances, not the loan amounts: N1 100,000, N2 50,000,
    // O1 80,000, O2 20,000 and O3 30,000 make 280,000.
    EXPECT_THAT(RowOf(m, "Loans serviced at 12/31/2024"), ElementsAre("5", "280,000.00"));
    EXPECT_THAT(RowOf(m, "Loans paid off in the period"), ElementsAre("1"));
    // Lateness is counted from the next payment date to the end of the quarter: 11/30 to 12/31 is
    // 31 days, so O1 falls here with its remaining balance.
    EXPECT_THAT(RowOf(m, "30-59 days"), ElementsAre("1", "80,000.00"));
    EXPECT_THAT(RowOf(m, "60-89 days"), ElementsAre("0", "0.00"));
    EXPECT_THAT(RowOf(m, "90 days and more"), ElementsAre("1", "20,000.00"));
    // The heading names the company and the quarter; the listed loans are those counted.
    EXPECT_TRUE(Shows(m, "Acme Lending Co"));
    EXPECT_TRUE(Shows(m, "From 10/01/2024 to 12/31/2024"));
    for (const char* a : {"N1", "N2", "O1", "O2", "O3", "PO"})
        EXPECT_TRUE(Shows(m, a)) << a;
    EXPECT_FALSE(Shows(m, "N3"));
    // O1 has neither P_OR_R nor AGT_PRIN, and such blanks print as "Other" and "Agent". It does
    // not count under other purposes above, as it was funded long before the quarter.
    EXPECT_THAT(RowOf(m, "O1"), ElementsAre("Pat Borrower O1", "03/01/2020", "Other", "Agent", "80,000.00",
                                            "11/30/2024", "30-59"));
    // A paid-off loan prints no balance and no lateness. RowOf leaves blank items out, so the
    // payoff date follows directly after "Agent".
    EXPECT_THAT(RowOf(m, "PO"), ElementsAre("Pat Borrower PO", "03/01/2019", "Other", "Agent", "11/05/2024"));
}

TEST_F(RegulatoryTest, AtTheQuarterEndANoteSaleIsNoFundingAndALaterPayoffWasStillServiced)
{
    // EXNOTE marks a note sale: although dated within the quarter, it is left out of the fundings
    // but is serviced like any other loan.
    loan("NS", {{"DATE_FUND", "20241105"}, {"LOANAMT", "40000"}, {"NOTESEL", "38000"}, {"REM_BAL", "40000"},
                {"EXNOTE", "T"}, {"NEXT_PMT", "20250105"}});
    // Paid off on 01/10/2025, after the quarter, so it was still serviced on 12/31/2024 even
    // though its balance today is zero.
    loan("PL", {{"DATE_FUND", "20230301"}, {"LOANAMT", "15000"}, {"REM_BAL", "0"}, {"PIPESTAT", "P"},
                {"PIPESTAT_D", "20250110"}, {"NEXT_PMT", "20241201"}});
    loan("NF", {{"LOANAMT", "99000"}, {"REM_BAL", "99000"}});  // not funded yet
    TfrmNMLS dlg;
    RunPeriod(dlg, D(2024, 10, 1), D(2024, 12, 31));
    const report::PageModel& m = Shown();
    EXPECT_THAT(RowOf(m, "Loans funded in the period"), ElementsAre("0", "0.00"));
    // NS brings 40,000 and PL nothing: two loans, but the balance of one.
    EXPECT_THAT(RowOf(m, "Loans serviced at 12/31/2024"), ElementsAre("2", "40,000.00"));
    EXPECT_THAT(RowOf(m, "Loans paid off in the period"), ElementsAre("0"));
    // PL was due on 12/01, exactly 30 days before the quarter's end, so 30 belongs to this
    // bracket. Its balance is zero, hence one loan with 0.00.
    EXPECT_THAT(RowOf(m, "30-59 days"), ElementsAre("1", "0.00"));
    EXPECT_FALSE(Shows(m, "NF"));
}

TEST_F(RegulatoryTest, AnEmptyQuarterStillPrintsItsHeadingAndZeroFigures)
{
    TfrmNMLS dlg;
    RunPeriod(dlg, D(2024, 10, 1), D(2024, 12, 31));
    const report::PageModel& m = Shown();
    EXPECT_TRUE(Shows(m, "Acme Lending Co"));
    // With no loans at all the figures still print as zeros, so an empty quarter can be told from
    // a failed report.
    EXPECT_THAT(RowOf(m, "Loans funded in the period"), ElementsAre("0", "0.00"));
    EXPECT_TRUE(Shows(m, "No records for this selection."));
}

// ---- the threshold broker report

TEST_F(RegulatoryTest, TheThresholdFiguresOfAHalfYear)
{
    loan("T1", {{"DATE_FUND", "20250110"}, {"LOANAMT", "100000"}, {"AGT_PRIN", "A"}, {"BENE_NUM", "1"}});
    loan("T2", {{"DATE_FUND", "20250320"}, {"LOANAMT", "60000"}, {"AGT_PRIN", "A"}, {"BENE_NUM", "1"}});
    loan("T3", {{"DATE_FUND", "20250405"}, {"LOANAMT", "40000"}, {"AGT_PRIN", "P"}, {"BENE_NUM", "3"}});
    // A note sale counts with its selling price, NOTESEL, so T4 adds 25,000 and not its loan
    // amount of 30,000.
    loan("T4", {{"DATE_FUND", "20250501"}, {"LOANAMT", "30000"}, {"NOTESEL", "25000"}, {"EXNOTE", "T"},
                {"BENE_NUM", "1"}});
    // Funded the day before the period starts, with an amount large enough to show up in any total
    // it slipped into.
    loan("T9", {{"DATE_FUND", "20241231"}, {"LOANAMT", "999000"}, {"AGT_PRIN", "A"}, {"BENE_NUM", "2"}});
    auto deposit = [this](const char* account, const char* date, const char* amount) {
        folder.addRow("SERVFILE", {{"ACCOUNT", account}, {"DEP_DATE", date}, {"AMT_REC", amount}});
    };
    deposit("T1", "20250201", "1500");
    deposit("T2", "20250301", "700");
    deposit("T2", "20250401", "700");
    deposit("T9", "20241215", "5000");   // before the period
    deposit("ZZ", "20250215", "800");    // no loan of that account
    data->CompanyName = "O'NEIL LENDING";
    TfrmThreshold dlg;
    RunPeriod(dlg, D(2025, 1, 1), D(2025, 6, 30));
    const report::PageModel& m = Shown();
    // T1, T2 and T3 make 100,000 + 60,000 + 40,000; the note sale T4 has a group of its own and is
    // not added here.
    EXPECT_THAT(RowOf(m, "Loans arranged"), ElementsAre("3", "200,000.00"));
    EXPECT_THAT(RowOf(m, "as agent"), ElementsAre("2", "160,000.00"));
    EXPECT_THAT(RowOf(m, "as principal"), ElementsAre("1", "40,000.00"));
    EXPECT_THAT(RowOf(m, "Note sales"), ElementsAre("1", "25,000.00"));
    // T3 alone has more than one lender, with a BENE_NUM of 3.
    EXPECT_THAT(RowOf(m, "Multi-lender loans"), ElementsAre("1", "40,000.00"));
    // Loans are counted once however many deposits they have: T1 with 1,500 and T2 with 700 twice
    // give two loans and 2,900.
    EXPECT_THAT(RowOf(m, "Loans serviced (payments collected)"), ElementsAre("2", "2,900.00"));
    // The groups list their loans with the totals under them.
    EXPECT_THAT(RowOf(m, "T3"), ElementsAre("Pat Borrower T3", "04/05/2025", "Principal", "3", "40,000.00"));
    // With AGT_PRIN blank the row prints "Agent", yet T4 stays out of the "as agent" figure above,
    // which covers arranged loans only.
    EXPECT_THAT(RowOf(m, "T4"), ElementsAre("Pat Borrower T4", "05/01/2025", "Agent", "1", "25,000.00"));
    EXPECT_THAT(RowOf(m, "Loans Arranged:"), ElementsAre("3", "200,000.00"));
    EXPECT_THAT(RowOf(m, "Note Sales:"), ElementsAre("1", "25,000.00"));
    // T2 is listed under both arranged and serviced loans; RowOf finds the first row, so this is
    // the arranged one with the loan amount.
    EXPECT_THAT(RowOf(m, "T2"), ElementsAre("Pat Borrower T2", "03/20/2025", "Agent", "1", "60,000.00"));
    EXPECT_THAT(RowOf(m, "Loans Serviced:"), ElementsAre("2", "2,900.00"));
    EXPECT_FALSE(Shows(m, "T9"));
    EXPECT_FALSE(Shows(m, "ZZ"));
    // The apostrophe doubled for the formula is single again on the printed page.
    EXPECT_TRUE(Shows(m, "O'NEIL LENDING"));
    EXPECT_TRUE(Shows(m, "From 01/01/2025 to 06/30/2025"));
}

// ---- the investor questionnaire

TEST_F(RegulatoryTest, TheQuestionnaireListsTheYearsNewInvestorsAndWhatIsNotReturned)
{
    folder.addRow("INVESTOR", {{"INV_NUM", "INV006"}, {"INV_NAME", "Eve Answered"}, {"INV_PHONE", "(559) 555-0106"},
                               {"Q_SENT", "20250205"}, {"Q_RETURNED", "20250210"}, {"Q_REVIEWED", "20250212"}});
    auto share = [this](const char* inv, const char* account, const char* dateIn, const char* amount) {
        folder.addRow("SHARE", {{"INV_NUM", inv}, {"ACCOUNT", account}, {"DATE_IN", dateIn}, {"AMT_INVEST", amount},
                                {"BORR_LNAME", std::string("Owner of ") + account}});
    };
    share("INV001", "L100", "20250301", "10000");
    share("INV002", "L100", "20241231", "5000");
    share("INV006", "L200", "20250201", "7500");
    share("INV006", "L300", "20250210", "2500");
    {
        TfrmInv_Questionnaire dlg;
        // The date fields are hidden in this dialog, so the run uses the default period,
        // 01/01/2025 to 03/15/2025.
        dlg.OKBtn->click();
        settle();
        EXPECT_EQ(dlg.modalResult(), ui::mrOk);
    }
    const report::PageModel& m = Shown();
    EXPECT_EQ(ShownPreview()->windowTitle().toStdString(), "Investor Questionaire Report - QV_InvQuestionnaire.rpt");
    const std::vector<std::string> first = RowOf(m, "INV001");
    // Stops the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), "John Smith");
    // RowOf stops at the first such label, so this is the answer of the investor printed first.
    EXPECT_THAT(RowOf(m, "Returned:").back(), "NOT RETURNED");
    EXPECT_TRUE(Shows(m, "02/10/2025"));
    EXPECT_FALSE(Shows(m, "Baker Family Trust"));
    EXPECT_THAT(RowOf(m, "L200"), ElementsAre("Owner of L200", "02/01/2025", "7,500.00"));
    EXPECT_TRUE(Shows(m, "10,000.00"));
    EXPECT_TRUE(Shows(m, "Phone (559) 555-0106"));
    // INV001 and INV006 have shares dated in the period. The one share of INV002 is from
    // 12/31/2024, and INV006 counts once for its two shares.
    EXPECT_THAT(RowOf(m, "Investors listed:"), ElementsAre("2"));
}

// ---- the T5

class T5Test : public RegulatoryTest {
protected:
    // Choice 0 is the report, 1 the slips and 2 the electronic media. The dialog is gone when this
    // returns, so its modal result is kept in result, while the preview outlives it.
    void RunT5(int choice, const QString& type = QStringLiteral("Net Income"), const QString& year = "2024")
    {
        TFrmT5 dlg;
        dlg.RptYear->setText(year);
        dlg.cbxSelection->setCurrentIndex(choice);
        dlg.cbxReportType->setCurrentText(type);
        dlg.OKBtn->click();
        settle();
        result = dlg.modalResult();
    }
    // The 1099-INT file's control total 1 of the year, as money text ("1,607.51").
    std::string FileControlTotal(bool gross) const
    {
        const std::string path = folder.file("T5CHECK.002");
        // The same investor range as the dialog's defaults, so that file and report cover the same
        // people.
        const tax::Inv1099Options o{"", "ZZZ", "2024", gross};
        tax::WriteFilingFile(path, Company(), tax::Form1099Int(), tax::FilingRun{"2024", false},
                             [&](const std::function<void(const tax::Payee&)>& put) {
                                 tax::Walk1099Payees(*data, o, [&put](const tax::Inv1099Payee& p) {
                                     // The walk also visits payees who are not to be reported;
                                     // they must stay out of the file, or its total would not be
                                     // the one filed.
                                     if (p.reported)
                                         put(tax::FilePayee(p));
                                 });
                             });
        const std::string file = ReadAll(path);
        std::filesystem::remove(path);
        // Records are 750 characters long and numbered from 1. The C record holds the total in
        // cents, while the raw currency unit is a ten-thousandth: 160751 times 100 is 16,075,100,
        // which prints as 1,607.51.
        for (int n = 1; static_cast<std::size_t>(n) * 750 <= file.size(); ++n)
            if (Record(file, n)[0] == 'C')
                return base::formatCurrency("#,##0.00", base::Currency::fromRaw(std::stoll(At(Record(file, n), 16, 33)) * 100));
        ADD_FAILURE() << "no C record";
        return {};
    }
    int result = ui::mrNone;
};

TEST_F(T5Test, TheReportTotalIsThe1099FilesControlTotalNetAndGross)
{
    for (const bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        // Worked out from the filing file before the report runs, so the two totals reach the
        // comparison by separate ways.
        const std::string total = FileControlTotal(gross);
        RunT5(0, gross ? QStringLiteral("Gross Income") : QStringLiteral("Net Income"));
        ASSERT_NE(ShownPreview(), nullptr);
        EXPECT_EQ(ShownPreview()->windowTitle().toStdString(), "T5 Report - QV_T5_report.Rpt");
        const report::PageModel& m = Shown();
        EXPECT_THAT(RowOf(m, "Total income:"), ElementsAre(total));
        EXPECT_THAT(RowOf(m, "Investors reported:").front(), gross ? "3" : "2");
        EXPECT_TRUE(Shows(m, std::string("T5 Statement of Investment Income 2024 - ") + (gross ? "Gross" : "Net") +
                                 " Income"));
        EXPECT_FALSE(Shows(m, "BROKER"));
        EXPECT_FALSE(Shows(m, "Dora Excluded"));
        EXPECT_EQ(result, ui::mrNone);  // the dialog stays open
        // The next round looks for the shown preview again and must not find this one; m is
        // invalid from here on.
        delete ShownPreview();
    }
    // Pins the net total to a fixed figure, as the loop alone would also pass if file and report
    // were wrong in the same way.
    EXPECT_EQ(FileControlTotal(false), "1,607.51");
}

TEST_F(T5Test, TheFormulasAreTheRangeTheCompanyTheBareYearAndTheGrossSwitch)
{
    folder.setCompany({{"CO_NAME", "O'Neil Lending"}});
    // Names and values pair up by position. Texts are quoted with apostrophes doubled, whereas the
    // year and the gross switch go bare, as a number and a boolean.
    const reports::Formulas f = tax::T5Formulas(*data, tax::Inv1099Options{"INV001", "ZZZ", "2024", true});
    EXPECT_THAT(f.names, ElementsAre("StartAcct", "EndAcct", "CompanyName", "CompanyID", "CompanyStreet",
                                     "CompanyCityStZip", "CompanyPhone", "dYear", "lGross"));
    EXPECT_THAT(f.values, ElementsAre("'INV001'", "'ZZZ'", "'O''Neil Lending'", "'953456789'", "'100 Main St'",
                                      "'Sacramento, CA 95814-1234'", "'(916) 555-0100'", "2024", "True"));
}

TEST_F(T5Test, TheSlipsAreOnePerInvestorWithBox13AndMaskedNumbersBelowLevel4)
{
    // One level below the 4 from which full tax numbers are shown, so just the last four digits
    // may print.
    data->UserLevel = 3;
    RunT5(1);
    ASSERT_NE(ShownPreview(), nullptr);
    EXPECT_EQ(ShownPreview()->windowTitle().toStdString(), "T5 Slips - QV_T5_form.Rpt");
    const report::PageModel& m = Shown();
    // One page for each of the two investors that the net report counts; their interest, 1,607.50
    // and 0.01, makes up its total of 1,607.51.
    EXPECT_EQ(m.pages.size(), 2u);
    for (const char* s : {"T5 Statement of Investment Income", "13 Interest from Canadian sources", "$1,607.50",
                          "$0.01", "***-**-6789", "INV001", "Acme Lending Co", "2024",
                          // Last name first, as the box's caption says; a trust's name as it stands.
                          "Recipient's name (last name first) and address", "Smith, John", "Baker Family Trust"})
        EXPECT_TRUE(Shows(m, s)) << s;
    EXPECT_FALSE(Shows(m, "123-45-6789"));
    EXPECT_FALSE(Shows(m, "John Smith"));
    EXPECT_EQ(result, ui::mrNone);
}

TEST_F(T5Test, ElectronicMediaOnlySaysSoAndClosesTheDialog)
{
    // Both folders are listed beforehand, so the comparison at the end shows that this choice
    // writes no file in either.
    const auto before = qvtest::FolderFiles(folder.path());
    const auto userBefore = qvtest::FolderFiles(data->UserFolder);
    qvtest::prompts().expectMessage(K::Error, "Error. Please contact support");
    RunT5(2);
    EXPECT_EQ(qvtest::prompts().records().size(), 1u);
    EXPECT_EQ(ShownPreview(), nullptr);
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);
    EXPECT_EQ(qvtest::FolderFiles(data->UserFolder), userBefore);
}

TEST_F(T5Test, AYearThatIsNotFourDigitsNeverReachesTheReport)
{
    // "20a4" and "-202" are four characters long, and the second even reads as a number, so
    // neither a length check nor a numeric one would be enough.
    for (const char* year : {"24", "20a4", "-202", ""}) {
        SCOPED_TRACE(year);
        qvtest::prompts().expectMessage(K::Error, tax::kTaxYearError);
        RunT5(0, QStringLiteral("Net Income"), QString::fromLatin1(year));
        EXPECT_EQ(ShownPreview(), nullptr);
        // The dialog stays open, so the year can be corrected.
        EXPECT_EQ(result, ui::mrNone);
    }
}

TEST_F(T5Test, TheDefaultsAndTheRegisteredWindows)
{
    {
        TFrmT5 dlg;
        EXPECT_EQ(dlg.windowTitle(), "Canadian Statement");
        EXPECT_EQ(dlg.RptYear->text(), "2024");  // 360 days before 03/15/2025
        EXPECT_EQ(dlg.cbxSelection->currentText(), "T5 Report");
        EXPECT_EQ(dlg.cbxReportType->currentText(), "Net Income");
        EXPECT_EQ(dlg.startInv(), "");
        EXPECT_EQ(dlg.endInv(), "ZZZ");
    }
    // The class names become known here, so this must come before the windows are created by name.
    tax::RegisterWindows();
    for (const char* cls : {"TFrmT5", "TfrmThreshold", "TfrmNMLS", "TfrmInv_Questionnaire"}) {
        SCOPED_TRACE(cls);
        EXPECT_FALSE(core::IsPlaceholderClass(cls));
        // There is no parent to delete the window, so the pointer owns it.
        std::unique_ptr<QWidget> w(core::CreateWindowOf(cls, nullptr, true, {}));
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(core::IsPlaceholder(w.get()));
        EXPECT_EQ(core::WindowClassOf(w.get()), cls);
    }
}

} // namespace
