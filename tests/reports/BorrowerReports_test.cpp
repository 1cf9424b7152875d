// The borrower listings, pipeline, ticklers, labels, payment history, letters, expected payments
// and unapplied funds: the selections and formulas each dialog hands on, the customer history
// computation, what each report file prints, and the dialogs driven as the user drives them.
#include "ReportsFixture.h"

#include "core/Placeholders.h"
#include "reports/BorrowerDialogs.h"
#include "reports/BorrowerReports.h"
#include "ui/DatePicker.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <tuple>

namespace {

using base::Currency;
using base::Date;
using reports::DialogValues;
using reports::TicklerKind;
using rpttest::K;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts occurrences that do not overlap, since each search resumes past the last hit: "aa" is
// found twice in "aaaa". The part must not be empty, because the search advances by its length.
std::size_t CountOf(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The line of a pdftotext layout that holds part, without its trailing blanks.
std::string LineWith(const std::string& text, const std::string& part)
{
    // Takes the first line that holds part, and gives an empty string when none does. A caller
    // that cuts a tail off the result needs the part to be in the text.
    const std::size_t at = text.find(part);
    if (at == std::string::npos)
        return {};
    // Without an earlier newline the line starts at 0. On the last line the end is npos, and the
    // resulting oversized length is cut to the end of the text by substr.
    const std::size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    std::string line = text.substr(start, text.find('\n', at) - start);
    // The padding has to go because the days past due are compared with the very end of the line.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// ---- selections and formulas, as plain functions ----------------------------------------------

TEST(BorrowerListing, SelectionsFollowTheBoxes)
{
    // Lets through a loan whose status has no lookup row at all, and otherwise only the row of
    // type L. Without it, a value that exists under two types would list the loan twice.
    const std::string guard = "IIF(ISNULL({LOOKUP.TYPE}), TRUE, {LOOKUP.TYPE} = \"L\")";
    // Each box takes one clause away: paidOff drops the balance test, amounts drops the lookup
    // guard, inactive drops the INACTIVE test. With all three set nothing is left and the
    // selection is empty. The texts are compared exactly, so the double blank after INACTIVE} and
    // the mix of "AND" and "And" count too.
    struct Case {
        bool paidOff, amounts, inactive;
        std::string selection;
    } cases[] = {
        {false, false, false, "not {Borrower.INACTIVE}  AND " + guard + " And ({Loan.REM_BAL} > 0)"},
        {true, true, true, ""},
        {false, false, true, guard + " And ({Loan.REM_BAL} > 0)"},
        {false, true, false, "not {Borrower.INACTIVE}  And ({Loan.REM_BAL} > 0)"},
        {true, false, false, "not {Borrower.INACTIVE}  AND " + guard},
        {true, true, false, "not {Borrower.INACTIVE} "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::ListingSelection(c.paidOff, c.amounts, c.inactive), c.selection)
            << c.paidOff << c.amounts << c.inactive;
}

TEST(BorrowerListing, AmountsWithTheStatusSortAreRefused)
{
    // The amounts box chooses the report file and the sort choice chooses the field. Account sorts
    // on a table column, while Name and Status sort on formulas of the report, written with an @.
    struct Case {
        std::string sortBy;
        bool amounts;
        std::string file, sort;
    } cases[] = {
        {"Account", false, "QX_BList.Rpt", "{Borrower.ACCOUNT}"},
        {"Name", true, "QX_BJour.Rpt", "{@BorrName}"},
        {"Account", true, "QX_BJour.Rpt", "{Borrower.ACCOUNT}"},
        {"Status", false, "QX_BList.Rpt", "{@LoanStatus}"},
    };
    for (const Case& c : cases) {
        DialogValues v;
        v.choices["cbxSortBy"] = c.sortBy;
        v.checks["ckbxInclAmount"] = c.amounts;
        // The apostrophe is there to test quoting: inside a formula literal in single quotes it
        // must be doubled, so O'Neil becomes 'O''Neil Lending'. Undoubled, it would end the
        // literal early.
        v.companyName = "O'Neil Lending";
        const reports::Outcome o = reports::ListingRuns(v);
        // An assertion that stops the test, because the lines below index runs[0].
        ASSERT_EQ(o.runs.size(), 1u) << c.sortBy;
        // No report folder is set up here: the second family's name is taken.
        EXPECT_EQ(o.runs[0].reportFile, c.file);
        EXPECT_EQ(o.runs[0].sortField, c.sort);
        EXPECT_EQ(o.runs[0].windowTitle, "Borrower Listing");
        EXPECT_EQ(o.runs[0].formulaValues, std::vector<std::string>{"'O''Neil Lending'"});
    }
    // A refusal is an outcome with a message and no runs. The function itself shows nothing; the
    // dialog test further down expects the same text as a warning when OK is clicked.
    DialogValues v;
    v.choices["cbxSortBy"] = "Status";
    v.checks["ckbxInclAmount"] = true;
    const reports::Outcome refused = reports::ListingRuns(v);
    EXPECT_TRUE(refused.runs.empty());
    EXPECT_EQ(refused.refusal, "This combination is not supported!");
}

TEST(BorrowerSelections, PipelineTicklerAndLabels)
{
    EXPECT_EQ(reports::PipelineSelection("A", "M", D(2000, 1, 1), D(2099, 12, 31)),
              "{Loan.ACCOUNT} >= \"A\" and {Loan.ACCOUNT} <= \"M\" and {Loan.DATE_FUND} >= Date (2000, 01, 01) and "
              "{Loan.DATE_FUND} <= Date (2099, 12, 31)");
    // An empty "to" is the "from": one account, not none.
    EXPECT_EQ(reports::PipelineSelection("A100", "", D(2000, 1, 1), D(2099, 12, 31)),
              "{Loan.ACCOUNT} >= \"A100\" and {Loan.ACCOUNT} <= \"A100\" and {Loan.DATE_FUND} >= Date (2000, 01, 01) "
              "and {Loan.DATE_FUND} <= Date (2099, 12, 31)");

    EXPECT_EQ(reports::TicklerSelection(TicklerKind::RateAdjustment, D(2025, 1, 1), D(2025, 12, 31)),
              "{Loan.ADJ_DATE} in Date (2025, 01, 01) to Date (2025, 12, 31) and {Loan.REM_BAL} <> 0");
    // The three step dates are joined with Or inside brackets, so that the STEPRT_YN flag before
    // them and the balance test after them apply to whichever date matches.
    EXPECT_EQ(reports::TicklerSelection(TicklerKind::StepRate, D(2025, 1, 1), D(2025, 6, 30)),
              "{Loan.STEPRT_YN} And ({Loan.STEP2DATE} in Date (2025, 01, 01) to Date (2025, 06, 30) Or "
              "{Loan.STEP3DATE} in Date (2025, 01, 01) to Date (2025, 06, 30) Or "
              "{Loan.STEP4DATE} in Date (2025, 01, 01) to Date (2025, 06, 30)) and {Loan.REM_BAL} <> 0");
    EXPECT_EQ(reports::TicklerSelection(TicklerKind::InsuranceDue, D(2025, 1, 1), D(2025, 6, 30)),
              "{Property.INS_DUE} in Date (2025, 01, 01) to Date (2025, 06, 30) and {Loan.REM_BAL} <> 0");

    // Covers borrowers and investors, each with and without the active test. An empty "to" repeats
    // the "from", so "I1" and "" select I1 alone. The lower-case {investor.INACTIVE} is part of
    // the expected text.
    struct Case {
        bool investors;
        std::string from, to;
        bool active;
        std::string selection;
    } cases[] = {
        {false, "A", "M", true, "{Borrower.ACCOUNT} in \"A\" to \"M\" and (not {Borrower.INACTIVE})"},
        {false, "A", "M", false, "{Borrower.ACCOUNT} in \"A\" to \"M\""},
        {false, "A1", "", false, "{Borrower.ACCOUNT} in \"A1\" to \"A1\""},
        {true, "I1", "I9", true, "{Investor.INV_NUM} in \"I1\" to \"I9\" and (not {investor.INACTIVE})"},
        {true, "I1", "", false, "{Investor.INV_NUM} in \"I1\" to \"I1\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::LabelSelection(c.investors, c.from, c.to, c.active), c.selection) << c.selection;
}

TEST(BorrowerSelections, PrintAllIsFourRunsInOrder)
{
    DialogValues v;
    v.startDate = D(2025, 1, 1);
    v.endDate = D(2025, 12, 31);
    v.choices["RadioSelection"] = "Print ALL";
    const reports::Outcome all = reports::TicklerRuns(v);
    std::vector<std::string> files, starts;
    for (const core::ReportRequest& r : all.runs) {
        files.push_back(r.reportFile);
        // Keeps the selection up to its first blank, which is the first field it tests. That is
        // enough to show that each file got the selection of its own kind: the balloon file tests
        // BALLON_DAY, the insurance file INS_DUE.
        starts.push_back(r.recordSelection.substr(0, r.recordSelection.find(' ')));
        EXPECT_EQ(r.windowTitle, "Tickler Report");
    }
    // The order matters to the tests below, which pick a report by its index: 0 balloon, 1 rate
    // adjustment, 2 insurance, 3 step rate.
    EXPECT_EQ(files, (std::vector<std::string>{"QX_TBall.Rpt", "QX_TAdju.Rpt", "QX_TInsu.Rpt", "QX_TStep.Rpt"}));
    EXPECT_EQ(starts, (std::vector<std::string>{"{Loan.BALLON_DAY}", "{Loan.ADJ_DATE}", "{Property.INS_DUE}",
                                                "{Loan.STEPRT_YN}"}));
    v.choices["RadioSelection"] = "Rate Adjustment";
    ASSERT_EQ(reports::TicklerRuns(v).runs.size(), 1u);
    EXPECT_EQ(reports::TicklerRuns(v).runs[0].recordSelection,
              "{Loan.ADJ_DATE} in Date (2025, 01, 01) to Date (2025, 12, 31) and {Loan.REM_BAL} <> 0");
}

TEST(PaymentHistory, TheYearAndTheFormulas)
{
    const Date today = D(2025, 3, 15);
    // A range within one year gives that year, here 2023. A range that crosses a year end gives
    // the year of today instead: June 2023 to May 2024 gives 2025, which lies in neither half of
    // the range.
    EXPECT_EQ(reports::PaymentHistoryYear(D(2023, 3, 1), D(2023, 12, 31), today), 2023);
    EXPECT_EQ(reports::PaymentHistoryYear(D(2023, 6, 1), D(2024, 5, 31), today), 2025);

    DialogValues v;
    v.startDate = D(2023, 3, 1);
    v.endDate = D(2023, 12, 31);
    v.today = today;
    v.startAcct = "A1";
    v.endAcct = "";
    v.companyName = "First Lending";
    // Null totals stand for the ordinary report: eight formulas, with TotYTD passed as 0.00. Names
    // and values are parallel lists, so a value belongs to the name at the same index.
    const reports::Formulas plain = reports::PaymentHistoryFormulas(v, nullptr);
    EXPECT_EQ(plain.names, (std::vector<std::string>{"ThisYear", "FromDate", "ToDate", "StartAcct", "EndAcct",
                                                     "lInclPOff", "Co_Name", "TotYTD"}));
    // The empty endAcct comes out as the start account, 'A1'. Dates in formulas are written Date(
    // 2023, 03, 01 ), with other spacing than the Date (2023, 03, 01) of the record selections.
    EXPECT_EQ(plain.values, (std::vector<std::string>{"2023", "Date( 2023, 03, 01 )", "Date( 2023, 12, 31 )", "'A1'",
                                                      "'A1'", "False", "'First Lending'", "0.00"}));
    // Initialised in the order interest, balance, while the formulas come out the other way round:
    // TotBegBal with the balance goes in at index 7 and pushes TotYTD with the interest to index
    // 8.
    const reports::HistoryTotals totals{Currency::parse("1350"), Currency::parse("139000")};
    const reports::Formulas ludvik = reports::PaymentHistoryFormulas(v, &totals);
    ASSERT_EQ(ludvik.names.size(), 9u);
    EXPECT_EQ(ludvik.names[7], "TotBegBal");
    EXPECT_EQ(ludvik.values[7], "139000.00");
    EXPECT_EQ(ludvik.values[8], "1350.00");
}

// ---- over a data folder -----------------------------------------------------------------------

class BorrowerReports : public rpttest::ReportsTest {
protected:
    // Like the loan and payment helpers below, this adds one row made of the key fields followed
    // by whatever the test adds. Dates are given as yyyymmdd and amounts as plain text.
    void borrower(const std::string& account, const std::string& first, const std::string& last,
                  qvtest::FieldValues more = {})
    {
        qvtest::FieldValues row = {{"ACCOUNT", account}, {"F_NAME", first}, {"L_NAME", last}};
        row.insert(row.end(), more.begin(), more.end());
        folder.addRow("BORROWER", row);
    }
    void loan(const std::string& account, qvtest::FieldValues more)
    {
        qvtest::FieldValues row = {{"ACCOUNT", account}};
        row.insert(row.end(), more.begin(), more.end());
        folder.addRow("LOAN", row);
    }
    void payment(const std::string& account, const std::string& received, const std::string& interest,
                 const std::string& newBal, qvtest::FieldValues more = {})
    {
        qvtest::FieldValues row = {{"ACCOUNT", account},
                                   {"DATE_REC", received},
                                   {"INTEREST", interest},
                                   {"NEW_BAL", newBal}};
        row.insert(row.end(), more.begin(), more.end());
        folder.addRow("SERVFILE", row);
    }
    // TEMP1 and TEMP2 of a loan as the report reads them.
    std::pair<std::string, std::string> temps(const std::string& account)
    {
        // The three columns are read separately and matched by row index, so they have to come
        // back in the same row order.
        const auto accounts = folder.column("LOAN", "ACCOUNT");
        const auto t1 = folder.column("LOAN", "TEMP1"), t2 = folder.column("LOAN", "TEMP2");
        // A column value may be padded with blanks, so a match is the account followed by a blank
        // or by the end of the value. A bare prefix test would take L10 for L1. An account that is
        // not there gives two empty strings.
        for (std::size_t i = 0; i < accounts.size(); ++i)
            if (accounts[i].rfind(account, 0) == 0 && (accounts[i].size() == account.size() ||
                                                        accounts[i][account.size()] == ' '))
                return {t1[i], t2[i]};
        return {};
    }
    // Pipeline codes, and a payment status code that one of them shares.
    void lookups()
    {
        // The value P exists under type L as Paid Off and under type P as Past Due. A join on the
        // value alone finds both rows, which is what the listing test needs to show that a loan
        // still prints once.
        for (auto [type, value, meaning] : {std::tuple{"L", "P", "Paid Off"}, std::tuple{"P", "P", "Past Due"},
                                            std::tuple{"L", "A", "Active"}, std::tuple{"L", "I", "Incomplete"}})
            folder.addRow("LOOKUP", {{"TYPE", type}, {"VALUE", value}, {"MEANING", meaning}});
    }
    // Common dialog values for a date range. The end date doubles as the as-of date, and today is
    // fixed at 15 March 2025 so that results do not depend on the clock. The start account is left
    // alone; the end account ZZZ sorts after the accounts used here.
    DialogValues range(Date start, Date end) const
    {
        DialogValues v;
        v.startDate = start;
        v.endDate = end;
        v.asOfDate = end;
        v.today = D(2025, 3, 15);
        v.endAcct = "ZZZ";
        v.companyName = data->CompanyName;
        v.mainCompanyText = data->CompanyName;
        return v;
    }
    std::string pdf(const reports::Outcome& o, std::size_t i = 0)
    {
        // ASSERT_GT cannot be used in a function that returns a value. The failure is recorded
        // here, and the empty string below keeps the test from indexing past the last run.
        EXPECT_GT(o.runs.size(), i);
        return o.runs.size() > i ? PdfOf(o.runs[i]) : std::string();
    }
};

TEST_F(BorrowerReports, TheCustomerHistoryWritesEveryLoanAndSumsThem)
{
    // The temporary fields start with odd values on purpose. A loan that is processed must have
    // them overwritten, even with 0, and a loan that is skipped must keep them.
    loan("L1", {{"REM_BAL", "78900"}, {"DATE_FUND", "20200101"}, {"TEMP1", "5"}, {"TEMP2", "5"}});
    loan("L2", {{"REM_BAL", "60000"}, {"DATE_FUND", "20210101"}, {"TEMP1", "99"}, {"TEMP2", "99"}});
    loan("L3", {{"REM_BAL", "1000"}, {"DATE_FUND", "20250101"}, {"TEMP1", "7"}});  // funded after the end
    loan("M9", {{"REM_BAL", "1000"}, {"DATE_FUND", "20200101"}, {"TEMP1", "8"}});  // outside the range
    payment("L1", "20240105", "700.00", "79500");
    payment("L1", "20240405", "650.00", "79000");
    payment("L1", "20250105", "600.00", "78500");  // after the end date
    payment("L1", "20230105", "800.00", "80000");  // before the start date's year
    const reports::HistoryTotals t =
        reports::ComputeHistoryTemps(*data, "L", "L9", D(2024, 3, 1), D(2024, 12, 31));
    // The interest counts from the start of the start date's year, not from 1 March: 700 in
    // January plus 650 in April is 1350. The balance is the NEW_BAL of the last payment up to the
    // end date, 79000, not the loan's REM_BAL of 78900.
    EXPECT_EQ(temps("L1"), (std::pair<std::string, std::string>{"1350", "79000"}));
    // Without a payment the interest is 0 and the balance falls back on REM_BAL. The totals below
    // are the sums over both loans: 1350 + 0, and 79000 + 60000 = 139000.
    EXPECT_EQ(temps("L2"), (std::pair<std::string, std::string>{"0", "60000"}));
    EXPECT_EQ(temps("L3").first, "7");
    EXPECT_EQ(temps("M9").first, "8");
    EXPECT_EQ(t.interest, Currency::parse("1350"));
    EXPECT_EQ(t.balance, Currency::parse("139000"));
    // The computation also moves the current account and leaves it on the last loan it wrote. Code
    // that runs afterwards cannot count on the account it had before.
    EXPECT_EQ(data->CurAccount, "L2");

    // The customer's run passes both totals; the report prints them.
    DialogValues v = range(D(2024, 3, 1), D(2024, 12, 31));
    v.startAcct = "L";
    v.endAcct = "L9";
    // This company account is what selects the report with the two totals. The run is given only
    // the data and the dialog values, so it has to work the totals out itself.
    v.companyAccount = "LUDVIK";
    borrower("L1", "Lou", "Lane");
    const reports::Outcome o = reports::PaymentHistoryRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].reportFile, "QV_BPAYM.RPT");
    const std::string text = pdf(o);
    for (const char* s : {"Lou Lane", "650.00", "1,350.00", "139,000.00", "Interest paid in 2024"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
}

TEST_F(BorrowerReports, TheListingPrintsEachLoanOnceWithItsStatus)
{
    lookups();
    borrower("A100", "Ann", "Able", {{"PROP_STRET", "1 Oak St"}, {"PROP_CITY", "Fresno"}, {"HOME_NO", "555-0100"}});
    borrower("B200", "Bob", "Baker", {{"INACTIVE", "T"}});
    borrower("C300", "Cy", "Cole");
    // "P" is the pipeline's paid off and also the payment status past due.
    loan("A100", {{"PIPESTAT", "P"}, {"REM_BAL", "0"}, {"LOANAMT", "50000"}, {"PAYMENT", "500"}, {"RATE", "9.5"}});
    loan("B200", {{"PIPESTAT", "A"}, {"REM_BAL", "2000"}, {"LOANAMT", "3000"}, {"PAYMENT", "100"}});
    loan("C300", {{"PIPESTAT", "A"}, {"REM_BAL", "7000"}, {"LOANAMT", "8000"}, {"PAYMENT", "250"}});
    // Two payments on one loan, so that a join with the payments could repeat the loan's line. The
    // listing must instead print their sum, 500 + 510 = 1,010.00.
    payment("A100", "20250105", "10", "0", {{"AMT_REC", "500"}});
    payment("A100", "20250205", "10", "0", {{"AMT_REC", "510"}});
    payment("C300", "20250205", "10", "7000", {{"AMT_REC", "250"}});

    DialogValues v = range(D(2025, 1, 1), D(2025, 3, 15));
    v.choices["cbxSortBy"] = "Name";
    // Lets in A100, whose balance is 0. B200 is inactive and that box is still off, so two of the
    // three loans are listed.
    v.checks["ckbxPaidOff"] = true;
    std::string text = pdf(reports::ListingRuns(v));
    EXPECT_EQ(CountOf(text, "A100"), 1u) << text;
    // pdftotext reads "ff" as its ligature.
    EXPECT_TRUE(Has(text, "Paid O")) << text;
    EXPECT_FALSE(Has(text, "Past Due")) << text;
    EXPECT_TRUE(Has(text, "1 Oak St")) << text;
    EXPECT_FALSE(Has(text, "B200")) << text;
    EXPECT_TRUE(Has(text, "Loans listed: 2")) << text;
    // Sorted by name, Able has to be printed before Cole, so its text position must be the lower
    // one.
    EXPECT_LT(text.find("Able, Ann"), text.find("Cole, Cy"));

    // With amounts and every box on: every loan once, the received totals and the sums.
    v.checks["ckbxInclAmount"] = true;
    v.checks["ckbxInclInactive"] = true;
    const reports::Outcome amounts = reports::ListingRuns(v);
    ASSERT_EQ(amounts.runs.size(), 1u);
    EXPECT_EQ(amounts.runs[0].recordSelection, "");
    text = pdf(amounts);
    EXPECT_EQ(CountOf(text, "A100"), 1u) << text;
    // Sums over the three loans: loan amounts 50,000 + 3,000 + 8,000 = 61,000, payments 500 + 100
    // + 250 = 850, balances 0 + 2,000 + 7,000 = 9,000, and received 1,010 + 250 = 1,260.
    for (const char* s : {"1,010.00", "Paid O", "Loans listed: 3", "61,000.00", "850.00", "9,000.00", "1,260.00"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
}

TEST_F(BorrowerReports, PipelineAndTicklersPrintTheirLoans)
{
    lookups();
    borrower("A100", "Ann", "Able", {{"HOME_NO", "555-0100"}});
    borrower("B200", "Bob", "Baker");
    loan("A100", {{"PIPESTAT", "A"}, {"DATE_FUND", "20240110"}, {"LOANAMT", "50000"}, {"REM_BAL", "40000"},
                  {"BALLON_DAY", "20250601"}, {"BALLON_AMT", "39000"}, {"ADJ_DATE", "20250701"},
                  {"RATE", "9.5"}, {"ADJ_MARGIN", "2.25"}, {"STEPRT_YN", "T"}, {"STEP2DATE", "20250801"},
                  {"STEP2RATE", "10.5"}, {"STEP2PMT", "612.34"}, {"STEP3DATE", "20260801"}});
    loan("B200", {{"PIPESTAT", "I"}, {"DATE_FUND", "20240301"}, {"LOANAMT", "20000"}, {"REM_BAL", "20000"}});
    folder.addRow("PROPERTY", {{"ACCOUNT", "A100"}, {"INS_DUE", "20250901"}, {"INS_CO", "Safe Insurance"},
                               {"INS_NUM", "POL-77"}});

    DialogValues v = range(D(2000, 1, 1), D(2099, 12, 31));
    v.startAcct = "A";
    v.companyName = "Ridge Lending";
    std::string text = pdf(reports::PipelineRuns(v));
    // 70,000.00 is the sum of the two loan amounts, 50,000 + 20,000. The balances would add up to
    // 60,000, so the figure also shows which column is totalled.
    for (const char* s : {"Ridge Lending", "Active", "Incomplete", "50,000.00", "70,000.00", "Total loans: 2"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;

    // Starts again from fresh values, which also drops the company name and the choices. Both must
    // be set after this line.
    v = range(D(2025, 1, 1), D(2025, 12, 31));
    v.companyName = "Ridge Lending";
    v.choices["RadioSelection"] = "Print ALL";
    const reports::Outcome all = reports::TicklerRuns(v);
    ASSERT_EQ(all.runs.size(), 4u);
    for (std::size_t k = 0; k < all.runs.size(); ++k) EXPECT_TRUE(Has(pdf(all, k), "Ridge Lending")) << k;
    EXPECT_TRUE(Has(pdf(all, 0), "39,000.00"));
    EXPECT_TRUE(Has(pdf(all, 1), "07/01/2025"));
    text = pdf(all, 2);
    EXPECT_TRUE(Has(text, "Safe Insurance") && Has(text, "POL-77")) << text;
    text = pdf(all, 3);
    EXPECT_TRUE(Has(text, "Step 2") && Has(text, "612.34") && Has(text, "555-0100")) << text;
    EXPECT_FALSE(Has(text, "Step 3")) << text;  // 08/01/2026 lies outside the range
    // No RadioSelection is set here, yet the fourth run is read: a missing choice has to act like
    // "Print ALL". For 2026 the step 3 date is in range and the step 2 date is not, the reverse of
    // the case above.
    text = pdf(reports::TicklerRuns(range(D(2026, 1, 1), D(2026, 12, 31))), 3);
    EXPECT_TRUE(Has(text, "Step 3") && !Has(text, "Step 2")) << text;
}

TEST_F(BorrowerReports, LabelsFillASheetOfTwenty)
{
    // One label more than a sheet holds, so that a second page must begin. The number is padded to
    // three digits so that account order is also number order, and A021 with its terminator fits
    // the buffer.
    for (int i = 1; i <= 21; ++i) {
        char account[8];
        std::snprintf(account, sizeof account, "A%03d", i);
        borrower(account, "First", "Last" + std::to_string(i),
                 {{"PRES_STRET", i == 5 ? "" : "10 Main St"}, {"PRES_CITY", "Reno"}, {"PRES_ST", "NV"},
                  {"PRES_ZIP", "89501"}, {"PROP_STRET", "5 Property Ln"}, {"MR_MRS", "Mr"}});
    }
    // Labels are selected by account and not by date, so both dates stay empty.
    DialogValues v = range({}, {});
    const reports::Outcome o = reports::LabelRuns(v);
    ASSERT_EQ(o.runs.size(), 1u);
    const report::PageModel pages = Run(o.runs[0]);
    ASSERT_EQ(pages.pages.size(), 2u);
    const std::string text = qvtest::PdfText(pages);
    // pdftotext ends each page with a form feed, so the first one separates the full sheet from
    // the rest.
    const std::size_t pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos);
    const std::string first = text.substr(0, pageBreak), second = text.substr(pageBreak);
    // The searched text is also the start of "Mr First Last1" to "Mr First Last20", so each label
    // on the sheet counts once.
    EXPECT_EQ(CountOf(first, "Mr First Last"), 20u) << first;
    EXPECT_TRUE(Has(second, "Mr First Last21")) << second;
    EXPECT_TRUE(Has(first, "Reno, NV 89501"));
    EXPECT_TRUE(Has(first, "5 Property Ln")) << "no mailing street: the property's";

    folder.addRow("INVESTOR", {{"INV_NUM", "I1"}, {"INV_NAME", "Ida Invest"}, {"INV_CO", "Ida Trust"},
                               {"INV_STREET", "9 Bank Rd"}, {"INV_CITY", "Napa"}, {"INV_STATE", "CA"},
                               {"INV_ZIP", "94558"}});
    folder.addRow("INVESTOR", {{"INV_NUM", "I2"}, {"INV_NAME", "Gone Investor"}, {"INACTIVE", "T"}});
    // Switches the same values over to investors, which have their own account range. I2 lies
    // within that range and is left out only because of the active box.
    v.investors = true;
    v.endInv = "ZZZ";
    v.checks["ckbxActiveOnly"] = true;
    const std::string inv = pdf(reports::LabelRuns(v));
    for (const char* s : {"Ida Invest", "Ida Trust", "9 Bank Rd", "Napa, CA 94558"})
        EXPECT_TRUE(Has(inv, s)) << s << "\n" << inv;
    EXPECT_FALSE(Has(inv, "Gone Investor"));
}

TEST_F(BorrowerReports, LettersAndNoticesPrintTheirFigures)
{
    folder.setCompany({{"CO_NAME", "First Lending"}, {"CO_STREET", "1 Main St"}, {"CO_CITY", "Fresno"},
                       {"CO_STATE", "CA"}, {"CO_PHONE", "559-555-0199"}, {"CO_OPER", "Pat Boss"}});
    borrower("A100", "Ann", "Able", {{"PRES_STRET", "7 Elm St"}, {"PRES_CITY", "Fresno"}, {"PRES_ST", "CA"},
                                     {"SF_NAME", "Al"}, {"SL_NAME", "Able"}, {"PROP_STRET", "1 Oak St"}});
    borrower("B200", "Bob", "Baker");
    // The balloon letter asks for the balloon amount plus what is past due, 45,000 + 1,234.56 =
    // 46,234.56. The first payment letter adds the monthly impound to the payment, 500 + 125.50 =
    // 625.50.
    loan("A100", {{"BALLON_DAY", "20250320"}, {"BALLON_AMT", "45000"}, {"PAST_DUE", "1234.56"},
                  {"REM_BAL", "44000"}, {"DATE_PMT_1", "20250401"}, {"PAYMENT", "500"}, {"DRE_IMP_MO", "125.50"}});
    loan("B200", {{"BALLON_DAY", "20250325"}, {"BALLON_AMT", "1000"}, {"REM_BAL", "0"}});

    DialogValues v = range(D(2025, 3, 1), D(2025, 3, 31));
    std::string text = pdf(reports::BalloonRuns(v));
    EXPECT_TRUE(Has(text, "46,234.56")) << text;
    EXPECT_TRUE(Has(text, "559-555-0199")) << text;
    EXPECT_FALSE(Has(text, "Bob Baker")) << "a loan without a balance gets no letter";

    v.account = "A100";
    v.choices["cbxSelection"] = "Payment";
    v.choices["cbxPrintOn"] = "Plain Paper";
    const reports::Outcome first = reports::FirstLetterRuns(v, reports::ReadCompany(*data));
    ASSERT_EQ(first.runs.size(), 1u);
    EXPECT_EQ(first.runs[0].formulaValues[0], "'P'");
    text = pdf(first);
    // The company and its officer are printed in capitals here, though the company record has them
    // in mixed case. The signature page below prints the company name as it was entered.
    for (const char* s : {"625.50", "April 1, 2025", "A statement will be mailed to you before each payment is due.",
                          "FIRST LENDING", "PAT BOSS"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    v.choices["cbxSelection"] = "Coupon";
    v.choices["cbxPrintOn"] = "Letter Head";
    text = pdf(reports::FirstLetterRuns(v, reports::ReadCompany(*data)));
    EXPECT_TRUE(Has(text, "Your payment coupons are enclosed.")) << text;
    // The newline limits the check to a phone number at the end of a line, as the company block
    // prints it. The number within running text would not fail the test.
    EXPECT_FALSE(Has(text, "559-555-0199\n")) << "no company block on letterhead";

    text = pdf(reports::SignPageRuns(v));
    for (const char* s : {"Ann Able", "Al Able", "1 Oak St", "First Lending"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    v.account = "B200";
    text = pdf(reports::SignPageRuns(v));
    EXPECT_TRUE(Has(text, "Bob Baker"));
    EXPECT_EQ(CountOf(text, "Date"), 1u) << "no co-borrower, one date line";
}

TEST_F(BorrowerReports, ExpectedPaymentsAndUnappliedFundsAreSummed)
{
    folder.setCompany({{"CO_NAME", "First Lending"}});
    borrower("A100", "Ann", "Able");
    borrower("B200", "Bob", "Baker");
    // The fee and the impound count with the payment: 500 + 100 + 10 = 610. With B200's 300, due
    // the same day, that makes 910.00, and C300's 200 brings the total to 1,110.00. C300 has no
    // borrower row and must still be counted.
    loan("A100", {{"NEXT_PMT", "20250301"}, {"REM_BAL", "1000"}, {"PAYMENT", "500"}, {"DRE_IMP_MO", "100"},
                  {"BORR_FEE", "10"}});
    loan("B200", {{"NEXT_PMT", "20250301"}, {"REM_BAL", "1000"}, {"PAYMENT", "300"}});
    loan("C300", {{"NEXT_PMT", "20250310"}, {"REM_BAL", "1000"}, {"PAYMENT", "200"}});
    loan("D400", {{"NEXT_PMT", "20250316"}, {"REM_BAL", "1000"}, {"PAYMENT", "900"}});  // not yet due
    loan("E500", {{"NEXT_PMT", "20250301"}, {"REM_BAL", "0"}, {"PAYMENT", "800"}});     // paid off
    DialogValues v = range({}, D(2025, 3, 15));
    v.mainCompanyText = "First \"Best\" Lending";
    const reports::Outcome due = reports::PaymentDueRuns(v);
    ASSERT_EQ(due.runs.size(), 1u);
    // This formula is quoted with double quotes, so here it is those that are doubled, unlike the
    // apostrophe in the listing's company name.
    EXPECT_EQ(due.runs[0].formulaValues[0], "\"First \"\"Best\"\" Lending\"");
    std::string text = pdf(due);
    for (const char* s : {"910.00", "1,110.00", "First \"Best\" Lending"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    // Days past due at the end of each loan's line.
    for (auto [account, days] : {std::pair{"A100", " 14"}, std::pair{"C300", " 5"}}) {
        const std::string line = LineWith(text, account);
        // Counted up to 15 March: 14 days from 1 March and 5 from 10 March. The leading blank in
        // the expected text keeps 15 from passing for 5.
        EXPECT_EQ(line.substr(line.size() - std::string(days).size()), days) << line;
    }
    EXPECT_FALSE(Has(text, "900.00")) << text;

    // A100's two amounts give 25.50 + 10.25 = 35.75, and B200's 100 makes 135.75. The 999 is dated
    // one day before the range, so it tests the start date closely.
    folder.addRow("UNAPPLI", {{"ACCOUNT", "A100"}, {"DATE", "20250110"}, {"CODE", "OVR"}, {"DESC", "Overpaid"},
                              {"AMOUNT", "25.50"}, {"USER", "ANN"}});
    folder.addRow("UNAPPLI", {{"ACCOUNT", "A100"}, {"DATE", "20250210"}, {"CODE", "OVR"}, {"AMOUNT", "10.25"},
                              {"CHARGE_INT", "T"}});
    folder.addRow("UNAPPLI", {{"ACCOUNT", "B200"}, {"DATE", "20250211"}, {"AMOUNT", "100"}});
    folder.addRow("UNAPPLI", {{"ACCOUNT", "B200"}, {"DATE", "20241231"}, {"AMOUNT", "999"}});  // before the range
    v = range(D(2025, 1, 1), D(2025, 3, 15));
    const reports::Outcome una = reports::UnappliedRuns(v, reports::ReadCompany(*data));
    text = pdf(una);
    for (const char* s : {"Ann Able", "Overpaid", "35.75", "135.75", "FIRST LENDING"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    EXPECT_FALSE(Has(text, "999.00")) << text;
}

TEST_F(BorrowerReports, TheSummaryHistoryPrintsALinePerAccount)
{
    borrower("A100", "Ann", "Able");
    borrower("B200", "Bob", "Baker");
    loan("A100", {{"PIPESTAT", "A"}});
    loan("B200", {{"PIPESTAT", "P"}});
    payment("A100", "20250105", "100.00", "9000", {{"AMT_REC", "300"}, {"PMT_NUM", "1"}});
    payment("A100", "20250205", "90.00", "8800", {{"AMT_REC", "300"}, {"PMT_NUM", "2"}});
    payment("B200", "20250105", "50.00", "0", {{"AMT_REC", "5000"}});
    DialogValues v = range(D(2025, 1, 1), D(2025, 3, 15));
    v.checks["rbSummary"] = true;
    reports::Outcome o = reports::PaymentHistoryRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].windowTitle, "Payment History Sumarry");
    std::string text = pdf(o);
    // One line sums A100's two payments: 300 + 300 = 600.00 received and 100 + 90 = 190.00
    // interest. With the paid-off loan let in below, its 5,000 raises the received total to
    // 5,600.00.
    EXPECT_TRUE(Has(text, "600.00") && Has(text, "190.00")) << text;
    EXPECT_FALSE(Has(text, "Bob Baker")) << "a paid-off loan needs the box";
    v.checks["ckbxPaidOff"] = true;
    text = pdf(reports::PaymentHistoryRuns(*data, v));
    EXPECT_TRUE(Has(text, "Bob Baker") && Has(text, "5,600.00")) << text;
}

// ---- the dialogs --------------------------------------------------------------------------------

class BorrowerDialogs : public BorrowerReports {
protected:
    // Finds the previews through the application, since the dialogs do not hand them back. The
    // pointers are borrowed and go stale once a preview is deleted.
    static std::vector<ui::ReportPreview*> Previews()
    {
        std::vector<ui::ReportPreview*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::ReportPreview*>(w))
                out.push_back(p);
        return out;
    }
    static std::vector<std::string> PreviewTitles()
    {
        std::vector<std::string> out;
        for (ui::ReportPreview* p : Previews())
            out.push_back(ui::fromQ(p->windowTitle()));
        // Qt promises no order for its top-level widgets, so the titles are sorted to be
        // comparable. The lists expected below are therefore alphabetical and say nothing about
        // printing order.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The cast is unchecked, so cls must name one of the borrower report dialogs. The caller owns
    // the window, and it is destroyed when the pointer goes out of scope.
    static std::unique_ptr<reports::TBorrowerReportDialog> Open(const char* cls)
    {
        return std::unique_ptr<reports::TBorrowerReportDialog>(
            static_cast<reports::TBorrowerReportDialog*>(core::CreateWindowOf(cls, nullptr, true)));
    }
};

TEST_F(BorrowerDialogs, TheTenAreBuiltAndNamedByTheirClass)
{
    for (const char* cls : {"TDlgActList", "TDlgPipeLine", "TDlgTickler", "TDlgLabelPrint", "TDlgBorrPmtHis",
                            "TDlgBalloon", "TDlgInitLetter", "TdlgPaymDue", "TDlgSignPage", "TDlgUnapplied"}) {
        EXPECT_FALSE(core::IsPlaceholderClass(cls)) << cls;
        if (std::string(cls) == "TDlgSignPage")
            continue;  // prints as it is created
        auto w = Open(cls);
        EXPECT_EQ(core::WindowClassOf(w.get()), cls);
    }
}

TEST_F(BorrowerDialogs, DefaultsAndTheListingRefusal)
{
    {
        // Each dialog lives in its own block, so it is gone before the next one opens and cannot
        // disturb what that one finds.
        auto w = Open("TDlgPipeLine");
        EXPECT_EQ(w->windowTitle(), "Pipeline Report Dialog");
        EXPECT_EQ(w->StartDate->date(), D(2000, 1, 1));
        EXPECT_EQ(w->EndDate->date(), D(2099, 12, 31));
        EXPECT_EQ(w->endAcct(), "ZZZ");
    }
    {
        auto w = Open("TDlgBalloon");
        EXPECT_EQ(w->StartDate->date(), D(2025, 3, 1));
        EXPECT_EQ(w->EndDate->date(), D(2025, 3, 31));
        // Held while the dialog is open.
        EXPECT_TRUE(data->tblBorrowers.isOpen());
    }
    // Destroying the dialog must close the table again, or it would stay open for the rest of the
    // program.
    EXPECT_FALSE(data->tblBorrowers.isOpen());
    {
        auto w = Open("TDlgBorrPmtHis");
        EXPECT_EQ(w->windowTitle(), "Borrower Payment History ");
        auto* detail = w->findChild<QRadioButton*>("rbDetail");
        auto* summary = w->findChild<QRadioButton*>("rbSummary");
        ASSERT_TRUE(detail && summary);
        EXPECT_TRUE(detail->isChecked());
        // The two radio buttons exclude each other, so checking one clears the other. The values
        // must report both states.
        summary->setChecked(true);
        const DialogValues v = w->values();
        EXPECT_TRUE(v.check("rbSummary"));
        EXPECT_FALSE(v.check("rbDetail"));
        EXPECT_EQ(v.startDate, D(2025, 1, 1));
        EXPECT_EQ(v.endDate, D(2025, 3, 15));
    }
    {
        auto w = Open("TDlgTickler");
        EXPECT_EQ(w->StartDate->date(), D(2025, 1, 1));
        EXPECT_EQ(w->values().choice("RadioSelection"), "Print ALL");
        w->EndDate->setDate(D(2024, 1, 1));
        // The message is announced before the click, because it comes up while OKBtnClick runs.
        // The end date of 2024 lies before the default start of 1 January 2025.
        qvtest::prompts().expectMessage(K::Error, reports::kDateOrderError);
        w->OKBtnClick();
        settle();
        EXPECT_TRUE(Previews().empty());
    }
    {
        // The unapplied report lists inactive accounts too, and takes a reversed range without a
        // word and prints nothing.
        borrower("B200", "Bob", "Baker", {{"INACTIVE", "T"}});
        // Added after B200, yet expected first in the list: the accounts are offered in sorted
        // order, not in the order of the rows.
        borrower("A100", "Ann", "Able");
        auto w = Open("TDlgUnapplied");
        ASSERT_EQ(w->StartAcct->count(), 2);
        EXPECT_EQ(w->StartAcct->itemText(0), "A100");
        EXPECT_EQ(w->EndAcct->itemText(1), "B200");
        EXPECT_EQ(w->endAcct(), "ZZZ");
        w->EndDate->setDate(D(2024, 1, 1));
        w->OKBtnClick();
        settle();
        ASSERT_EQ(Previews().size(), 1u);
        EXPECT_TRUE(Has(qvtest::PdfText(Previews()[0]->model()), "No records for this selection."));
        // Removed by hand because the preview outlives the dialog that opened it. Left in place,
        // it would fail the check for no previews at the end of this test.
        delete Previews()[0];
    }
    auto w = Open("TDlgActList");
    w->findChild<QComboBox*>("cbxSortBy")->setCurrentText(QStringLiteral("Status"));
    w->findChild<QCheckBox*>("ckbxInclAmount")->setChecked(true);
    qvtest::prompts().expectMessage(K::Warning, "This combination is not supported!");
    w->OKBtnClick();
    settle();
    EXPECT_TRUE(Previews().empty());
    // A refusal still closes the dialog as if it had been accepted; the user has to open it again
    // to choose another combination.
    EXPECT_EQ(w->modalResult(), ui::mrOk);
}

TEST_F(BorrowerDialogs, PrintAllShowsFourPreviews)
{
    // The loan has a balloon date but no adjustment, step or insurance date. The other three
    // reports still have to open a preview each.
    loan("A100", {{"REM_BAL", "10"}, {"BALLON_DAY", "20250201"}});
    auto w = Open("TDlgTickler");
    w->OKBtnClick();
    settle();
    // With a report folder in place the QV_ names are taken, not the QX_ names that the plain
    // function tests see.
    EXPECT_EQ(PreviewTitles(), (std::vector<std::string>{"Tickler Report - QV_TAdju.Rpt", "Tickler Report - QV_TBall.Rpt",
                                                         "Tickler Report - QV_TInsu.Rpt",
                                                         "Tickler Report - QV_TStep.Rpt"}));
}

TEST_F(BorrowerDialogs, TheInvestorCommandSetsUpTheLabelDialog)
{
    folder.addRow("INVESTOR", {{"INV_NUM", "I1"}, {"INV_NAME", "Ida Invest"}});
    // The checks sit in the modal runner and would pass unnoticed if no dialog came up, so the
    // test also has to prove that the runner was called.
    bool ran = false;
    // Plays the user in place of the real modal loop, and its return value is the dialog's result.
    // It holds the test's locals by reference, so it must not be called after they are gone.
    core::setModalRunner([&](QDialog& d) {
        auto* w = qobject_cast<reports::TBorrowerReportDialog*>(&d);
        EXPECT_NE(w, nullptr);
        if (!w)
            return int(ui::mrCancel);
        ran = true;
        EXPECT_TRUE(w->investorMode());
        EXPECT_EQ(w->findChild<QCheckBox*>("ckbxActiveOnly")->text(), "Active Members Only");
        EXPECT_TRUE(w->StartAcct->isHidden());
        EXPECT_FALSE(w->StartInv->isHidden());
        w->StartInv->setCurrentText(QStringLiteral("I1"));
        // Clearing the end field leaves the range at I1 alone, by the rule that an empty "to"
        // repeats the "from".
        w->EndInv->setCurrentText(QString());
        w->OKBtnClick();
        return int(ui::mrOk);
    });
    main->MailingLabel1Click();
    settle();
    EXPECT_TRUE(ran);
    ASSERT_EQ(Previews().size(), 1u);
    EXPECT_EQ(ui::fromQ(Previews()[0]->windowTitle()), "Investor Label - QV_ILabl.Rpt");
    EXPECT_TRUE(Has(qvtest::PdfText(Previews()[0]->model()), "Ida Invest"));
}

TEST_F(BorrowerDialogs, TheLettersOnOneAccountFollowThePicker)
{
    borrower("A100", "Ann", "Able");
    loan("A100", {{"DATE_PMT_1", "20250401"}, {"PAYMENT", "500"}});
    // An old account is already set, so a cancelled picker that was ignored would show up as a
    // letter for that account.
    data->CurAccount = "OLD";
    std::vector<std::string> shown;
    bool choose = false;
    // Stands in for both windows the commands can show. The letter dialog is accepted at once;
    // anything else is treated as the picker, which either cancels or, as a real choice would,
    // sets the current account and accepts.
    core::setModalRunner([&](QDialog& d) {
        const std::string cls = core::WindowClassOf(&d);
        shown.push_back(cls);
        if (cls == "TDlgInitLetter") {
            auto& w = static_cast<reports::TBorrowerReportDialog&>(d);
            EXPECT_EQ(ui::fromQ(w.lblAccount->text()), "A100");
            w.OKBtnClick();
            return int(ui::mrOk);
        }
        if (!choose)
            return int(ui::mrCancel);
        data->CurAccount = "A100";
        return int(ui::mrOk);
    });
    main->FirstPaymentLetter1Click();
    main->SignaturePage1Click();
    settle();
    // Both commands ask for the account first, and a cancelled picker ends them: no letter dialog
    // follows and nothing is printed.
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmActive", "TfrmActive"}));
    EXPECT_TRUE(Previews().empty());

    choose = true;
    shown.clear();
    main->FirstPaymentLetter1Click();
    // Clears what the first command left behind, so the signature page can get its account only
    // from its own picker.
    data->CurAccount.clear();
    main->SignaturePage1Click();
    settle();
    // The signature page shows no dialog after the picker, because it prints as it is created. Its
    // preview has no title of its own, so its caption begins with a blank and sorts first below.
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmActive", "TDlgInitLetter", "TfrmActive"}));
    EXPECT_EQ(PreviewTitles(),
              (std::vector<std::string>{" - QV_BSign.RPT", "Borrower Initial Payment Letter - QV_B1stL.RPT"}));
    for (ui::ReportPreview* p : Previews())
        EXPECT_TRUE(Has(qvtest::PdfText(p->model()), "Ann Able")) << ui::fromQ(p->windowTitle());
}

} // namespace
