// The incremental funding and credit-line reports: the statement template's line formulas, the
// formulas each run hands on, the interest due and the statements as the report files print
// them, the new fundings, open fundings and distribution reports, and the dialogs as the menu
// opens them.
#include "ReportsFixture.h"

#include "core/Placeholders.h"
#include "records/InveNote.h"
#include "reports/IncrDialogs.h"
#include "reports/IncrFunding.h"
#include "support/FailingWrites.h"
#include "ui/DatePicker.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

using base::Date;
using reports::CompanyRow;
using reports::DialogValues;
using reports::IncrFundingChoice;
using rpttest::K;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// Values for the reports that look at a single day and need no date range. The optional customer
// JVD switches the list of open fundings to its form with points.
DialogValues AsOf(Date asOf, const std::string& company, const std::string& customer = {})
{
    DialogValues v;
    v.asOfDate = asOf;
    v.companyName = company;
    v.companyAccount = customer;
    return v;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts matches that do not overlap, as each search goes on behind the last match. The part needs
// at least one character, since its length is the step forward.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// ---- the template's line formulas -------------------------------------------------------------

TEST(StatementTemplate, TextStaysTextAndPlaceholdersBecomeExpressions)
{
    // The fields are name, street, city, state, phone and operator. The quotes in the name check
    // that company texts are escaped like the template's own text.
    const CompanyRow company{"A \"B\" C", "9 Main St", "Reno", "NV", "", ""};
    struct Case {
        std::string line;
        bool heloc;
        std::string formula;
    } cases[] = {
        {"Dear %FIRST_NAME,", false, R"("Dear " + trim({BORROWER.F_NAME}) + ",")"},
        {"", false, R"("")"},
        {"Pay \"now\"", false, R"("Pay ""now""")"},
        {"From %COMPANY_NAME, %COMPANY_ADDRESS, %COMPANY_CITYSTZIP", false,
         R"("From A ""B"" C, 9 Main St, Reno NV")"},
        {"%DATE_RANGE", false, R"(totext({@dStart}) + " To " + totext({@dEnd}))"},
        {"Due %DUE_DATE (%DATE_WORD)", false,
         R"x("Due " + totext({@dEnd}, "MM/dd/yyyy") + " (" + totext(CurrentDate, "MMMM dd, yyyy") + ")")x"},
        {"%PROPERTY", false,
         R"(trim({BORROWER.PROP_STRET}) + " " + trim({BORROWER.PROP_CITY}) + " " + trim({BORROWER.PROP_ST}) + " " + trim({BORROWER.PROP_ZIP}))"},
        {"%PROPERTY", true,
         R"(trim({BORROWER.PROP_STRET}) + ", " + trim({BORROWER.PROP_CITY}) + " " + trim({BORROWER.PROP_ST}) + " " + trim({BORROWER.PROP_ZIP}))"},
        {"%MR_MRS %LAST_NAME/%ACCOUNT", false,
         R"(trim({BORROWER.MR_MRS}) + " " + trim({Borrower.L_NAME}) + "/" + trim({Borrower.ACCOUNT}))"},
        {"%STREET_1|%STREET_2|%CITYSTZIP", false,
         R"(trim({Borrower.PRES_STRET}) + "|" + {@b_pres_addr_3} + "|" + {@b_pres_addr_4})"},
        {"%AMOUNT_DUE %PAST_DUE %LATE_CHGS %UNAPPLIED %TTL_DUES %REM_BAL", false,
         R"("$" + {@dispAmtDue} + " " + "$" + {@dispPastDue} + " " + "$" + {@dispLateChg} + " " + "$" + {@dispUnappli} + " " + "$" + {@dispTtlDue} + " " + "$" + totext(Sum ({IFUND.FUND_AMT}, {IFUND.ACCOUNT})))"},
        // a percent sign that starts no placeholder, and placeholders in lower case, are text
        {"100% of %first_name", false, R"("100% of %first_name")"},
    };
    // A line becomes quoted pieces of text and field expressions joined by plus signs. Dear
    // %FIRST_NAME, gives the text Dear with its blank, the trimmed F_NAME field and the comma as a
    // text of its own. Company placeholders differ: their values are known already and melt into
    // the surrounding text. Amounts get a dollar sign as a separate piece before them.
    for (const Case& c : cases)
        EXPECT_EQ(reports::ConvertStatementTemplate({c.line}, company, c.heloc).at(0), c.formula) << c.line;
}

TEST(StatementTemplate, CompanyTextsAreNeverSearchedForPlaceholders)
{
    // A company name that reads like a placeholder prints as it is, not as report code.
    const CompanyRow company{"%ACCOUNT\" + CurrentDate + \"", "", "", "", "", ""};
    // The quotes of the name come out doubled, so CurrentDate stays inside one text and is never
    // evaluated. The placeholder at the start survives because inserted values are not searched
    // again.
    EXPECT_EQ(reports::ConvertStatementTemplate({"%COMPANY_NAME"}, company, false).at(0),
              R"("%ACCOUNT"" + CurrentDate + """)");
}

TEST(StatementTemplate, ATemplateLongerThanTheStatementIsRefusedWithItsLineCount)
{
    // Sixty lines are the most a statement takes: 60 gives an empty message, 61 the refusal.
    EXPECT_EQ(reports::TemplateTooLong(60), "");
    EXPECT_TRUE(Has(reports::TemplateTooLong(61), "61 lines"));
    DialogValues v;
    v.startDate = D(2025, 2, 1);
    v.endDate = D(2025, 3, 1);
    // The dates are in order here, so the refusal can come only from the number of lines. A
    // refused outcome carries its message and no runs.
    const reports::Outcome o = reports::IncrFundingRuns(v, {.kind = 2}, std::vector<std::string>(61, "\"x\""));
    EXPECT_TRUE(o.runs.empty());
    EXPECT_TRUE(Has(o.refusal, "61 lines"));
}

// ---- the formulas of the runs -------------------------------------------------------------------

TEST(IncrFundingRuns, EachKindAndDialogPassesItsFormulasInOrder)
{
    // Only the first account is given; the missing last one is part of the test, as it must fall
    // back to A1.
    DialogValues v;
    v.startAcct = "A1";
    v.startDate = D(2025, 2, 1);
    v.endDate = D(2025, 3, 1);
    v.companyName = "O'Neil Funding";
    // The formulas that follow the template lines, in the order the report gets them. The last two
    // exist for the incremental loan alone.
    const std::vector<std::string> fixed = {"CompanyName", "dStart",    "dEnd",
                                            "AcctStart",   "AcctEnd",   "lOddDays",
                                            "lTotalDueVersion", "lAddInterestOnUnfunded"};
    // Kind 2: the 25 lines first, then the fixed formulas (the credit line's up to lOddDays).
    const std::vector<std::string> lines(25, "\"line\"");
    for (bool heloc : {false, true}) {
        // The flag totalDue and the U in option16 turn on the last two formulas. Both are passed
        // for the credit line as well, where they must have no effect on the list of names.
        const reports::Outcome o = reports::IncrFundingRuns(v, {.heloc = heloc, .kind = 2, .totalDue = true,
                                                                .option16 = 'U'}, lines);
        ASSERT_EQ(o.runs.size(), 1u);
        const core::ReportRequest& r = o.runs[0];
        std::vector<std::string> expected;
        for (int i = 1; i <= 25; ++i)
            expected.push_back("Line" + std::to_string(i));
        // The credit line drops the last two of the eight fixed names and so ends at lOddDays: 25
        // + 6 = 31 formulas against 33.
        expected.insert(expected.end(), fixed.begin(), fixed.end() - (heloc ? 2 : 0));
        EXPECT_EQ(r.formulaNames, expected);
        // The first two characters of the file name are skipped, so the check covers only what
        // tells the report for the loan from the one for the credit line.
        EXPECT_EQ(r.reportFile.substr(2), heloc ? "_BIFHS.RPT" : "_BIFNS.RPT");
        EXPECT_EQ(r.windowTitle, heloc ? "HELOC Funding Report" : "Incremental Funding Report");
        // Indexes 0 to 24 are the template lines, so 25 is the company name. It stands in single
        // quotes, where an apostrophe has to be doubled.
        EXPECT_EQ(r.formulaValues[25], "'O''Neil Funding'");
        EXPECT_EQ(r.formulaValues[26], "Date(2025, 02, 01)");
        EXPECT_EQ(r.formulaValues[29], "'A1'");  // an empty "to" takes the "from"
        EXPECT_EQ(r.formulaValues[30], "False");
        if (!heloc) {
            EXPECT_EQ(r.formulaValues[31], "True");
            EXPECT_EQ(r.formulaValues[32], "True");
        }
    }
    // Kind 1: lNoDetail after the range; the credit line passes the first seven.
    const reports::Outcome one = reports::IncrFundingRuns(v, {.kind = 1, .includeDetail = true});
    EXPECT_EQ(one.runs.at(0).formulaNames,
              (std::vector<std::string>{"CompanyName", "dStart", "dEnd", "AcctStart", "AcctEnd", "lNoDetail",
                                        "lOddDays", "lTotalDueVersion", "lAddInterestOnUnfunded"}));
    // The formula has the opposite sense of the choice: asking for the detail makes lNoDetail
    // False. Index 8 is False because option16 was not given.
    EXPECT_EQ(one.runs[0].formulaValues[5], "False");
    EXPECT_EQ(one.runs[0].formulaValues[8], "False");
    // Nine formulas less the two for the total due version and the unused funds, which the credit
    // line does not take.
    EXPECT_EQ(reports::IncrFundingRuns(v, {.heloc = true, .kind = 1}).runs.at(0).formulaNames.size(), 7u);

    // The customer text JVD is not passed on as such; it turns lJVD to True, and the flag of the
    // call becomes lHELOC.
    const reports::Outcome list = reports::IncrListRuns(
        AsOf(D(2025, 3, 15), "X", "JVD"), true);
    EXPECT_EQ(list.runs.at(0).formulaNames, (std::vector<std::string>{"CompanyName", "dAsOf", "lJVD", "lHELOC"}));
    EXPECT_EQ(list.runs[0].formulaValues, (std::vector<std::string>{"'X'", "Date(2025, 03, 15)", "True", "True"}));
    EXPECT_EQ(reports::NewFundingRuns(v, false).runs.at(0).formulaNames.back(), "lHELOC");
    EXPECT_EQ(reports::FundingDistributionRuns(v).runs.at(0).formulaNames.size(), 5u);
}

TEST(IncrFundingRuns, AReversedDateRangeIsRefusedByEveryRun)
{
    DialogValues v;
    v.startDate = D(2025, 3, 1);
    v.endDate = D(2025, 2, 1);
    // The list of open fundings is absent here as it has one date and no range. For the others the
    // order of the dates is checked whatever the kind or the type of loan.
    for (const reports::Outcome& o :
         {reports::IncrFundingRuns(v, {.kind = 1}), reports::IncrFundingRuns(v, {.heloc = true, .kind = 2}),
          reports::NewFundingRuns(v, false), reports::FundingDistributionRuns(v)}) {
        EXPECT_TRUE(o.runs.empty());
        EXPECT_EQ(o.refusal, reports::kDateOrderError);
    }
}

// ---- over a data folder -------------------------------------------------------------------------

class IncrFundingReports : public rpttest::ReportsTest {
protected:
    // No postal code is given for the company, which is why its city line prints as Reno NV in the
    // statements.
    void SetUp() override
    {
        rpttest::ReportsTest::SetUp();
        folder.setCompany({{"CO_NAME", "First Lending"}, {"CO_STREET", "9 Main St"}, {"CO_CITY", "Reno"},
                           {"CO_STATE", "NV"}});
    }
    // A loan with its borrower, funded 50,000 on 01/10/2025 and 25,000 on 02/20/2025 (and 10,000
    // on 03/01/2025, the due date, which earns nothing yet).
    void loan(const std::string& account, const std::string& type, qvtest::FieldValues more = {})
    {
        // The account is made part of the last name, so a search for Lee A100 finds the borrower
        // of exactly that loan in a text with several.
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"F_NAME", "Ann"}, {"L_NAME", "Lee " + account},
                                   {"PROP_STRET", "1 Oak St"}, {"PROP_CITY", "Town"}, {"PROP_ST", "CA"},
                                   {"PROP_ZIP", "90001"}, {"PRES_STRET", "PO Box 5"}, {"PRES_ADD2", "Suite 2"},
                                   {"PRES_CITY", "Town"}, {"PRES_ST", "CA"}, {"PRES_ZIP", "90002"}});
        // The credit is 100,000 at 12 % a year, with 6 % on what is not drawn. NOTEUPI holds a
        // value a report must not change; one of the dialog tests compares it before and after.
        qvtest::FieldValues row = {{"ACCOUNT", account}, {"INCR_LOAN", "T"},     {"TYPE_LOAN", type},
                                   {"RATE", "12"},       {"PER_PERIOD", "Monthly"}, {"NOTEPUR", "100000"},
                                   {"NOTEUPP", "6"},     {"NOTEUPI", "12.34"}};
        // The caller's fields are added behind the common ones. The tests use them for fields not
        // set above, such as PAST_DUE and INT_PAID_2.
        row.insert(row.end(), more.begin(), more.end());
        folder.addRow("LOAN", row);
        // The range of the tests runs from 02/01 to 03/01. The first funding lies before it and
        // earns for the whole period, the second begins within it, and the third falls on its last
        // day.
        for (auto [amount, date] : {std::pair{"50000", "20250110"}, {"25000", "20250220"}, {"10000", "20250301"}})
            folder.addRow("IFUND", {{"ACCOUNT", account}, {"FUND_AMT", amount}, {"FUND_DATE", date}});
    }
    // The first account stays empty and the last is ZZZ, so every loan the tests create lies
    // within the range and only its type decides whether it is reported.
    DialogValues range() const
    {
        DialogValues v;
        v.endAcct = "ZZZ";
        v.startDate = D(2025, 2, 1);
        v.endDate = D(2025, 3, 1);
        v.companyName = "First Lending";
        return v;
    }
    // Expects one run without a refusal. An empty text comes back when there is no run, so the
    // caller's own checks fail with a message and no element of an empty list is read.
    std::string pdf(const reports::Outcome& o)
    {
        EXPECT_EQ(o.refusal, "");
        EXPECT_EQ(o.runs.size(), 1u);
        return o.runs.empty() ? std::string() : PdfOf(o.runs[0]);
    }
    // Takes the path of the statement dialog without its windows: the lines are converted to
    // formulas, handed to the kind 2 run and printed.
    std::string statementOf(const std::vector<std::string>& lines, bool heloc, const CompanyRow& company)
    {
        return pdf(reports::IncrFundingRuns(range(), {.heloc = heloc, .kind = 2},
                                            reports::ConvertStatementTemplate(lines, company, heloc)));
    }
};

TEST_F(IncrFundingReports, InterestDueOnThirtyThreeSixtyAndOnActualDays)
{
    loan("A100", "I");
    loan("H100", "H");
    folder.addRow("LOAN", {{"ACCOUNT", "N100"}, {"TYPE_LOAN", "I"}, {"RATE", "12"}});  // not incremental
    // The loan of this funding lacks INCR_LOAN, so the odd amount of 7,777 must appear in neither
    // report.
    folder.addRow("IFUND", {{"ACCOUNT", "N100"}, {"FUND_AMT", "7777"}, {"FUND_DATE", "20250110"}});

    // 30 and 11 days of 30/360: 500.00 + 91.67.
    std::string text = pdf(reports::IncrFundingRuns(range(), {.kind = 1, .includeDetail = true}));
    // The January funding counts from the start of the range: 50,000 * 12 % * 30 / 360 = 500.00.
    // The one of 02/20 has 11 days, as February is taken as 30 days long: 25,000 * 12 % * 11 / 360
    // = 91.67.
    EXPECT_TRUE(Has(text, "591.67")) << text;
    EXPECT_TRUE(Has(text, "500.00")) << text;
    EXPECT_TRUE(Has(text, "91.67")) << text;
    EXPECT_TRUE(Has(text, "30 days") && Has(text, "11 days")) << text;
    EXPECT_TRUE(Has(text, "75,000.00")) << text;  // the funding of the due date is left out
    EXPECT_FALSE(Has(text, "H100") || Has(text, "N100") || Has(text, "7,777.00")) << text;

    // The credit line: 28 and 9 actual days on 365, kept to four decimals, the total to cents.
    text = pdf(reports::IncrFundingRuns(range(), {.heloc = true, .kind = 1, .includeDetail = true}));
    // The order of rounding shows in the last cent: 460.2740 + 73.9726 = 534.2466 gives 534.25,
    // while adding the two amounts already cut to cents would give 534.24.
    EXPECT_TRUE(Has(text, "534.25")) << text;
    EXPECT_TRUE(Has(text, "460.27") && Has(text, "73.97")) << text;
    EXPECT_TRUE(Has(text, "28 days") && Has(text, "9 days")) << text;
    EXPECT_FALSE(Has(text, "A100")) << text;

    // Without detail the fundings are not listed.
    text = pdf(reports::IncrFundingRuns(range(), {.kind = 1}));
    EXPECT_TRUE(Has(text, "591.67")) << text;
    EXPECT_FALSE(Has(text, "30 days")) << text;
}

TEST_F(IncrFundingReports, UnusedLineInterestAndTheTotalDueVersion)
{
    // INT_PAID_2 is the day the range starts on, so the total due version covers the same 30 days
    // and differs from the plain report only by the past due amount.
    loan("A100", "I", {{"INT_PAID_2", "20250201"}, {"PAST_DUE", "250"}});
    // The unused 25,000 of the 100,000 line at 6 % for a month: 125.00.
    std::string text = pdf(reports::IncrFundingRuns(range(), {.kind = 1, .option16 = 'U'}));
    // 100,000 less the 75,000 drawn before the due date leaves 25,000; at 6 % for 30 of 360 days
    // that is 125.00, and with the 591.67 of interest 716.67.
    EXPECT_TRUE(Has(text, "125.00")) << text;
    EXPECT_TRUE(Has(text, "716.67")) << text;
    // From the interest-paid-to date, with the past due amount: 591.67 + 250.00.
    text = pdf(reports::IncrFundingRuns(range(), {.kind = 1, .totalDue = true}));
    // The unused part of the line is not charged in this run because option16 is not set;
    // otherwise the total would be 125.00 higher.
    EXPECT_TRUE(Has(text, "841.67")) << text;
    EXPECT_TRUE(Has(text, "250.00")) << text;
}

TEST_F(IncrFundingReports, TheStatementPrintsTheTemplateAndTheStubPerLoan)
{
    // The two loans have the same fundings but differ in past due and unapplied amounts, so a
    // figure carried over from one statement to the next shows up in the totals.
    loan("A100", "I", {{"PAST_DUE", "250"}});
    loan("B100", "I");
    // The unapplied funds of A100 only: B100's statement must not take A100's.
    folder.addRow("UNAPPLI", {{"ACCOUNT", "A100"}, {"AMOUNT", "100"}});
    const CompanyRow company{"A \"B\" C", "9 Main St", "Reno", "NV", "", ""};
    // The last name is left out of the template on purpose of the count at the end: the borrower's
    // name can then come only from the stub the report adds itself.
    const std::string text = statementOf({"%COMPANY_NAME", "Dear %FIRST_NAME,", "", "Amount due: %AMOUNT_DUE",
                                          "Unapplied: %UNAPPLIED Total: %TTL_DUES", "Pay \"now\"",
                                          "Property: %PROPERTY", "%STREET_2 / %CITYSTZIP"},
                                         false, company);
    EXPECT_TRUE(Has(text, "A \"B\" C")) << text;
    EXPECT_TRUE(Has(text, "Pay \"now\"")) << text;
    EXPECT_EQ(CountOf(text, "Dear Ann,"), 2u) << text;
    // The amount due is the interest of the period alone. A100's past due 250.00 enters only the
    // total, so both statements show the same figure here.
    EXPECT_EQ(CountOf(text, "Amount due: $591.67"), 2u) << text;
    // 591.67 + 250.00 past due - 100.00 unapplied; B100 has no unapplied funds.
    EXPECT_TRUE(Has(text, "Unapplied: $100.00 Total: $741.67")) << text;
    // A loan without a row in UNAPPLI prints 0.00 and keeps its total, so the missing row must not
    // blank out the sum.
    EXPECT_TRUE(Has(text, "Unapplied: $0.00 Total: $591.67")) << text;
    EXPECT_TRUE(Has(text, "Property: 1 Oak St Town CA 90001")) << text;
    EXPECT_TRUE(Has(text, "Suite 2 / Town, CA 90002")) << text;
    EXPECT_TRUE(Has(text, "Please detach and return this portion with your payment")) << text;
    EXPECT_TRUE(Has(text, "Amount enclosed")) << text;
    EXPECT_EQ(CountOf(text, "Lee A100"), 1u) << text;  // the stub's borrower, a page each
}

TEST_F(IncrFundingReports, TheCreditLineStatementPutsACommaAfterTheStreet)
{
    loan("H100", "H");
    // An empty company is enough as neither line uses a company placeholder.
    const std::string text = statementOf({"Property: %PROPERTY", "Due: %AMOUNT_DUE"}, true, CompanyRow{});
    EXPECT_TRUE(Has(text, "Property: 1 Oak St, Town CA 90001")) << text;
    EXPECT_TRUE(Has(text, "Due: $534.25")) << text;
}

TEST_F(IncrFundingReports, NewOpenAndDistributedFundings)
{
    loan("A100", "I");
    loan("H100", "H");
    // The distribution is matched by account and date: this share of 20,000 belongs to the funding
    // of 02/20. The next one is dated long before the range and must stay out, and H100's covers
    // its funding in full.
    folder.addRow("SHARE", {{"ACCOUNT", "A100"}, {"INV_NUM", "I1"}, {"DATE_IN", "20250220"}, {"AMT_INVEST", "20000"}});
    folder.addRow("SHARE", {{"ACCOUNT", "A100"}, {"INV_NUM", "I2"}, {"DATE_IN", "20240101"}, {"AMT_INVEST", "999"}});
    folder.addRow("SHARE", {{"ACCOUNT", "H100"}, {"INV_NUM", "I2"}, {"DATE_IN", "20250220"}, {"AMT_INVEST", "25000"}});
    // I1 alone gets a name; I2 has shares but no row among the investors.
    folder.addRow("INVESTOR", {{"INV_NUM", "I1"}, {"INV_NAME", "Ida Invest"}});
    DialogValues v = range();
    v.startDate = D(2025, 2, 1);
    // The range now ends with February, so the 10,000 of 03/01 is no new funding of this period.
    v.endDate = D(2025, 2, 28);

    // New fundings of February: the incremental loan's, or the credit line's.
    std::string text = pdf(reports::NewFundingRuns(v, false));
    // The 25,000 of 02/20 is the one funding inside the range and stands beside the credit limit
    // of 100,000; the 50,000 of January must not be listed.
    EXPECT_TRUE(Has(text, "A100") && Has(text, "25,000.00") && Has(text, "100,000.00")) << text;
    EXPECT_FALSE(Has(text, "H100") || Has(text, "50,000.00")) << text;
    text = pdf(reports::NewFundingRuns(v, true));
    EXPECT_TRUE(Has(text, "H100")) << text;
    EXPECT_FALSE(Has(text, "A100")) << text;

    // Open fundings as of 03/15/2025: 85,000 funded, 15,000 left, last funded 03/01/2025.
    text = pdf(reports::IncrListRuns(AsOf(D(2025, 3, 15), "First Lending"), false));
    // All three fundings count by this day: 50,000 + 25,000 + 10,000 = 85,000, which leaves 15,000
    // of the 100,000. The points belong to the JVD form and must be absent.
    EXPECT_TRUE(Has(text, "85,000.00") && Has(text, "15,000.00") && Has(text, "03/01/2025")) << text;
    EXPECT_FALSE(Has(text, "Points")) << text;
    text = pdf(reports::IncrListRuns(
        AsOf(D(2025, 2, 1), "X", "JVD"), false));
    // On 02/01 only the January funding had been made, so the sum is 50,000; fundings after the
    // as-of date are left out.
    EXPECT_TRUE(Has(text, "50,000.00") && Has(text, "Points")) << text;
    EXPECT_FALSE(Has(text, "85,000.00")) << text;

    // Distribution: A100's 25,000 has 20,000 placed with an investor; H100's all of it.
    text = pdf(reports::FundingDistributionRuns(v));
    EXPECT_TRUE(Has(text, "Ida Invest") && Has(text, "20,000.00")) << text;
    // A remainder line is printed only where something is left: 25,000 - 20,000 = 5,000 for A100,
    // and none for H100, whose share equals its funding.
    EXPECT_EQ(CountOf(text, "Not distributed"), 1u) << text;
    EXPECT_TRUE(Has(text, "5,000.00")) << text;
    EXPECT_FALSE(Has(text, "999.00")) << text;
}

// ---- the dialogs --------------------------------------------------------------------------------

TEST_F(IncrFundingReports, TheStatementCommandAsksAboutTheTemplateAndLeavesTheLoansAsTheyAre)
{
    loan("A100", "I");
    folder.writeFile("IFUNDTMP.TXT", "Dear %FIRST_NAME,\r\nAmount due: %AMOUNT_DUE\r\n");
    // The column is read before the run and compared afterwards, which shows that printing a
    // statement does not write interest back to the loans.
    const std::vector<std::string> accrued = folder.column("LOAN", "NOTEUPI");
    ASSERT_TRUE(Has(accrued.at(0), "12.34"));
    // The dialog is created by its class name with the properties a menu command would pass.
    // Choice picks the statement, and the other property hides the check box for the detail.
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgBorrIncFund", nullptr, true,
                                                    {{"IncludeDetailVisible", "False"}, {"Choice", "Statement"}}));
    auto* dlg = qobject_cast<reports::TDlgBorrIncFund*>(w.get());
    ASSERT_NE(dlg, nullptr);
    dlg->show();
    settle();
    EXPECT_EQ(ui::fromQ(dlg->windowTitle()), "Incremental Fundings ");
    EXPECT_TRUE(dlg->rbStatement->isChecked());
    EXPECT_FALSE(dlg->ckbxInclDetail->isVisible());
    // The default range runs from the first of the current month to the first of the next one,
    // which serves as the due date.
    EXPECT_EQ(dlg->StartDate->date(), D(2025, 3, 1));
    EXPECT_EQ(dlg->EndDate->date(), D(2025, 4, 1));
    // The dates go back to the range the fundings were laid out for, so the known 591.67 can be
    // expected.
    dlg->StartDate->setDate(D(2025, 2, 1));
    dlg->EndDate->setDate(D(2025, 3, 1));
    // No means that the stored template is printed as it stands, without opening the notepad.
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Edit statement template?");
    dlg->OKBtn->click();
    settle();
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    const std::string text = qvtest::PdfText(p->model());
    EXPECT_TRUE(Has(text, "Dear Ann,") && Has(text, "Amount due: $591.67")) << text;
    EXPECT_EQ(folder.column("LOAN", "NOTEUPI"), accrued);
}

TEST_F(IncrFundingReports, YesEditsTheTemplateInTheNotepadAndPrintsWhatWasTyped)
{
    loan("H100", "H");
    folder.writeFile("HELOCSTMT.TXT", "Old text\r\n");
    std::string caption;
    // Starts as true so that the check for false below also fails when the notepad was never
    // opened.
    bool printShown = true;
    // Stands in for the modal loop: it gets the dialog that would be shown, acts as the user and
    // returns the button. It writes to locals of the test by reference, so these have to outlive
    // the run.
    core::setModalRunner([&](QDialog& d) {
        auto* note = qobject_cast<TfrmInveNote*>(&d);
        EXPECT_NE(note, nullptr);
        // EXPECT_NE does not stop the function, and an ASSERT cannot be used in one that returns a
        // value, so a wrong dialog is cancelled here before its pointer is used.
        if (!note)
            return int(ui::mrCancel);
        caption = ui::fromQ(note->windowTitle());
        // The notepad is not on the screen while the runner has it, so visibility is asked
        // relative to its parent.
        printShown = note->PrintBtn->isVisibleTo(note);
        EXPECT_EQ(note->MemoText(), "Old text\r\n");
        note->SetMemoText("Hello %FIRST_NAME\r\nDue %AMOUNT_DUE\r\n");
        return int(ui::mrOk);
    });
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgBorrHelocFund", nullptr, true,
                                                    {{"IncludeDetailVisible", "False"}, {"Choice", "Statement"}}));
    auto* dlg = qobject_cast<reports::TDlgBorrIncFund*>(w.get());
    ASSERT_NE(dlg, nullptr);
    // The credit line uses the same dialog class without this check box, so the pointer is null
    // and has to be tested before use. This fits its runs, which pass no lTotalDueVersion.
    EXPECT_EQ(dlg->ckbxTotalDue, nullptr);
    dlg->StartDate->setDate(D(2025, 2, 1));
    dlg->EndDate->setDate(D(2025, 3, 1));
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Edit statement template?");
    dlg->OKBtnClick();
    settle();
    EXPECT_EQ(caption, "Edit HELOC Statement Template");
    EXPECT_FALSE(printShown);
    // Binary mode keeps CR and LF as they are in the file; in text mode Windows would turn the
    // pair into one character and the comparison would not see it.
    std::ifstream in(folder.file("HELOCSTMT.TXT"), std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(stored.str(), "Hello %FIRST_NAME\r\nDue %AMOUNT_DUE\r\n");
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    const std::string text = qvtest::PdfText(p->model());
    EXPECT_TRUE(Has(text, "Hello Ann") && Has(text, "Due $534.25")) << text;
}

TEST_F(IncrFundingReports, ATemplateThatCannotBeSavedStaysAsItWasAndNothingPrints)
{
    using Cause = qvtest::FailingWrites::Cause;
    loan("A100", "I");
    loan("H100", "H");
    for (Cause cause : {Cause::DiskFull, Cause::ReadOnlyFolder}) {
        // Not every system or user right lets the test bring about each failure; a cause that
        // cannot be staged is left out.
        if (!qvtest::FailingWrites::possible(cause))
            continue;
        for (auto [dialog, file] : {std::pair{"TDlgBorrIncFund", reports::kIncrTemplate},
                                    std::pair{"TDlgBorrHelocFund", reports::kHelocTemplate}}) {
            SCOPED_TRACE(std::string(qvtest::FailingWrites::name(cause)) + ", " + file);
            // The two bytes above the ASCII range must come back unchanged too. The literal is
            // split after the first because A is a hexadecimal digit and would otherwise be read
            // as part of the escape.
            const std::string before = "Dear %FIRST_NAME,\r\n\x93" "Amount\x94 due: %AMOUNT_DUE\r\n";
            folder.writeFile(file, before);
            // Empty at first, because the template must be written and read while the folder still
            // takes writes. It lives outside the runner so that the failure lasts beyond the
            // notepad.
            std::optional<qvtest::FailingWrites> failing;
            core::setModalRunner([&](QDialog& d) {
                auto* note = qobject_cast<TfrmInveNote*>(&d);
                EXPECT_NE(note, nullptr);
                if (!note)
                    return int(ui::mrCancel);
                note->SetMemoText("A new statement, longer than the disk still takes.\r\n");
                // Set up at the last moment before OK is returned, so the write that fails is the
                // one that saves the edited template.
                failing.emplace(cause, folder.path());
                return int(ui::mrOk);
            });
            std::unique_ptr<QWidget> w(core::CreateWindowOf(dialog, nullptr, true, {{"Choice", "Statement"}}));
            auto* dlg = qobject_cast<reports::TDlgBorrIncFund*>(w.get());
            ASSERT_NE(dlg, nullptr);
            dlg->StartDate->setDate(D(2025, 2, 1));
            dlg->EndDate->setDate(D(2025, 3, 1));
            qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Edit statement template?");
            // The message has to name the full path of the file, which differs between the two
            // dialogs.
            qvtest::prompts().expectMessage(K::Error, "Cannot save file \"" + folder.file(file) + "\".");
            dlg->OKBtnClick();
            // Shows that the runner was called and the failure was still active after the click;
            // otherwise an unchanged file would prove nothing.
            EXPECT_TRUE(failing && failing->inForce());
            // Writing is possible again before the file is read back and the next round replaces
            // the template.
            failing.reset();
            // The runner refers to variables of this round of the loop, so it is taken out before
            // they go out of scope.
            core::setModalRunner(nullptr);
            settle();
            EXPECT_EQ(ShownPreview(), nullptr);
            std::ifstream in(folder.file(file), std::ios::binary);
            std::stringstream stored;
            stored << in.rdbuf();
            // A save that emptied or cut the file before it failed would show here, as the
            // comparison covers every byte.
            EXPECT_EQ(stored.str(), before);
        }
    }
}

TEST_F(IncrFundingReports, TheShippedTemplatesUseEveryPlaceholderAndPrintWithNoneLeft)
{
    loan("A100", "I");
    loan("H100", "H");
    const char* const placeholders[] = {"%DATE_RANGE", "%DUE_DATE",    "%DATE_WORD",    "%PROPERTY",
                                        "%MR_MRS",     "%FIRST_NAME",  "%LAST_NAME",    "%STREET_1",
                                        "%STREET_2",   "%CITYSTZIP",   "%AMOUNT_DUE",   "%COMPANY_NAME",
                                        "%COMPANY_ADDRESS", "%COMPANY_CITYSTZIP", "%ACCOUNT", "%PAST_DUE",
                                        "%LATE_CHGS",  "%UNAPPLIED",   "%TTL_DUES",     "%REM_BAL"};
    // Each template is printed with its own kind of loan: 591.67 is the interest of A100 by 30/360
    // and 534.25 that of H100 by actual days.
    for (auto [file, heloc] : {std::pair{reports::kIncrTemplate, false}, {reports::kHelocTemplate, true}}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(folder.exists(file));  // the new data folder has it
        const std::vector<std::string> lines = reports::ReadTemplateLines(folder.file(file));
        // Joined with line breaks so that the end of one line and the start of the next cannot
        // together look like a placeholder.
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        for (const char* p : placeholders)
            EXPECT_TRUE(Has(all, p)) << p;
        const std::string text = statementOf(lines, heloc, reports::ReadCompany(*data));
        // Any percent sign counts as a leftover, so a shipped template must not use the character
        // in its plain text either.
        EXPECT_FALSE(Has(text, "%")) << text;
        EXPECT_TRUE(Has(text, "Dear Ann,") && Has(text, "First Lending") && Has(text, "Reno NV")) << text;
        EXPECT_TRUE(Has(text, heloc ? "$534.25" : "$591.67")) << text;
        // The balance of 85,000 takes in the 10,000 funded on the due date, unlike the 75,000 that
        // earns interest, since %REM_BAL adds up every funding of the account.
        EXPECT_TRUE(Has(text, "02/01/2025 To 03/01/2025") && Has(text, "$85,000.00")) << text;
    }
}

TEST_F(IncrFundingReports, AMissingTemplateShowsTheFileErrorAndPrintsNothing)
{
    loan("A100", "I");
    // A new data folder comes with this template, so it has to be removed to get the error.
    folder.removeFile("IFUNDTMP.TXT");
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgBorrIncFund", nullptr, true, {{"Choice", "Statement"}}));
    auto* dlg = qobject_cast<reports::TDlgBorrIncFund*>(w.get());
    ASSERT_NE(dlg, nullptr);
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Edit statement template?");
    // The question about editing comes first; with No the file is then read for printing, and that
    // is where the error appears.
    qvtest::prompts().expectMessage(K::Error, "IFUNDTMP.TXT");
    dlg->OKBtnClick();
    settle();
    EXPECT_EQ(ShownPreview(), nullptr);
}

TEST_F(IncrFundingReports, TheInterestDueCommandSetsItsCaptionAndTheDataDrivenDialogsOpen)
{
    loan("A100", "I");
    // A Caption property replaces the dialog's usual title, and the Choice Report selects the
    // interest report and not the statement.
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgBorrIncFund", nullptr, true,
                                                    {{"Caption", "Interest Due"}, {"Choice", "Report"}}));
    auto* dlg = qobject_cast<reports::TDlgBorrIncFund*>(w.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(ui::fromQ(dlg->windowTitle()), "Interest Due");
    EXPECT_TRUE(dlg->rbReport->isChecked());
    dlg->StartDate->setDate(D(2025, 2, 1));
    dlg->EndDate->setDate(D(2025, 3, 1));
    dlg->ckbxInclDetail->setChecked(true);
    dlg->OKBtnClick();
    settle();
    ASSERT_NE(ShownPreview(), nullptr);
    EXPECT_TRUE(Has(qvtest::PdfText(ShownPreview()->model()), "91.67"));

    for (const char* cls : {"TDlgNewIncFund", "TfrmIncrList", "TDlgIncFundDist", "TDlgBorrHelocFund"})
        EXPECT_FALSE(core::IsPlaceholderClass(cls)) << cls;
    std::unique_ptr<QWidget> nw(core::CreateWindowOf("TDlgNewIncFund", nullptr, true));
    auto* newDlg = qobject_cast<reports::TBorrowerReportDialog*>(nw.get());
    ASSERT_NE(newDlg, nullptr);
    EXPECT_EQ(newDlg->StartDate->date(), D(2025, 3, 1));
    // This default ends on the last day of the month, while the interest dialog ends on the first
    // of the next one, its due date.
    EXPECT_EQ(newDlg->EndDate->date(), D(2025, 3, 31));
    // The class shares the base of the borrower report dialogs but must not be found in their
    // lookup, so it is reached through CreateWindowOf.
    EXPECT_EQ(reports::FindBorrowerDialog("TDlgNewIncFund"), nullptr);
}

} // namespace
