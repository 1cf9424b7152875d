// The payment journal and the investment breakdown: the totals and rows computed over a data
// folder, the selections and formulas handed to the reports, and what the report files print.
#include "ReportsFixture.h"

#include "core/Placeholders.h"
#include "reports/InvestorDialogs.h"
#include "reports/InvestorReports.h"
#include "ui/DatePicker.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>

#include <algorithm>
#include <cstdio>

namespace {

using base::Currency;
using base::Date;
using reports::DialogValues;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }

std::string Value(const std::vector<std::string>& names, const std::vector<std::string>& values,
                  const std::string& name)
{
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? std::string("<none>") : values[it - names.begin()];
}
std::string Value(const reports::Formulas& f, const std::string& name) { return Value(f.names, f.values, name); }
std::string Value(const core::ReportRequest& r, const std::string& name)
{
    return Value(r.formulaNames, r.formulaValues, name);
}

// Month first and zero-padded, for failure messages and for the row text the breakdown tests
// compare. The ten characters and the terminator of a four-digit year fit the 16-byte buffer.
std::string Mdy(Date d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.month(), d.day(), d.year());
    return buf;
}

// ---- lender statement helpers ----------------------------------------------------------------

TEST(LenderStatement, MonthsAndTheMessage)
{
    // Keeps year and month and resets the day to 1.
    EXPECT_EQ(reports::FirstOfMonth(D(2024, 11, 15)), D(2024, 11, 1));
    struct Case {
        Date from, to;
        int months;
    } cases[] = {
        {D(2024, 11, 15), D(2025, 2, 10), 3},
        {D(2024, 1, 31), D(2024, 1, 1), 0},
        {D(2025, 3, 1), D(2024, 12, 31), -3},
    };
    // The count goes by calendar month and ignores the day: November 2024 to February 2025 is 12 +
    // 2 - 11 = 3, although the 10th comes before the 15th. Within one month it is 0 even when the
    // days run backwards, and an earlier second date gives a negative count.
    for (const Case& c : cases)
        EXPECT_EQ(reports::MonthIndex(c.from, c.to), c.months) << Mdy(c.from) << " " << Mdy(c.to);
    // Double quotes and the apostrophe are dropped, while the tab, the carriage return and the
    // line feed become one blank apiece. That is why two blanks stand before "day".
    EXPECT_EQ(reports::StatementMessage("Happy \"New\"\tYear's\r\nday"), "Happy New Years  day");
}

class StatementNote : public rpttest::ReportsTest {};

// Reading before any save gives an empty string and not an error. The second save has to replace
// the first note, so the CODE column of NOTES is checked to hold a single INVESTMT row and not
// two.
TEST_F(StatementNote, SavedOnceAndNotByAReadOnlyUser)
{
    EXPECT_EQ(reports::ReadStatementNote(*data), "");
    EXPECT_TRUE(reports::SaveStatementNote(*data, "Office closed on Friday"));
    EXPECT_TRUE(reports::SaveStatementNote(*data, "Office closed on Monday"));
    EXPECT_EQ(reports::ReadStatementNote(*data), "Office closed on Monday");
    EXPECT_EQ(folder.column("NOTES", "CODE"), (std::vector<std::string>{"INVESTMT"}));
    // From here on a save must report false and leave the stored text as it was; the last read
    // would show "Not kept" if the row had been written before the check of the user.
    data->ReadOnlyUser = true;
    EXPECT_FALSE(reports::SaveStatementNote(*data, "Not kept"));
    EXPECT_EQ(reports::ReadStatementNote(*data), "Office closed on Monday");
}

// ---- payment journal ------------------------------------------------------------------------

TEST(PaymentJournal, SelectionJoinsTheUserWithABlank)
{
    // With kAllUsers the user clause is left out altogether. Month and day are padded to two
    // digits in the Date(...) terms, and the comparison is on the exact text, so spacing counts.
    EXPECT_EQ(reports::JournalSelection(D(2024, 1, 1), D(2024, 12, 31), reports::kAllUsers),
              "{ServFile.DEP_DATE} in Date (2024, 01, 01) to Date (2024, 12, 31) and not {Servfile.PRINTED}");
    // The clause for one user starts with a blank, without which "and" would run into the closing
    // brace before it. A double quote inside the name is doubled so that it doesn't end the string
    // literal: BO"B becomes "BO""B".
    EXPECT_EQ(reports::JournalSelection(D(2024, 1, 1), D(2024, 12, 31), "BO\"B"),
              "{ServFile.DEP_DATE} in Date (2024, 01, 01) to Date (2024, 12, 31) and not {Servfile.PRINTED}"
              " and {Servfile.USER} = \"BO\"\"B\"");
}

// Checks the formula names as a whole list, so adding, renaming or reordering one in
// JournalFormulas fails here. Two totals are set and the rest keep their defaults: checks must
// arrive as TotalNoofChecks and totalChk as OutPaid with two decimals.
TEST(PaymentJournal, FormulasInOrderWithTheSortTitle)
{
    reports::JournalTotals t;
    t.checks = 2;
    t.totalChk = Currency::parse("500");
    const reports::Formulas byAcct = reports::JournalFormulas(t, D(2024, 1, 1), D(2024, 12, 31), true, "First \"L\"");
    EXPECT_EQ(byAcct.names,
              (std::vector<std::string>{"lShowBalAfterRun", "TotalNoofChecks", "TtlToBroker", "ChgToTrust",
                                        "BalAfterRun", "OutInt", "OutLate", "OutOth", "OutPaid", "OutPri", "OutServ",
                                        "CompanyTitle", "FromToDateTitle", "lSortByDate"}));
    EXPECT_EQ(Value(byAcct, "TotalNoofChecks"), "2");
    EXPECT_EQ(Value(byAcct, "OutPaid"), "500.00");
    // Text values are passed as quoted literals with inner quotes doubled, so First "L" ends in
    // three quotes: two for the doubled one and one that closes the literal.
    EXPECT_EQ(Value(byAcct, "CompanyTitle"), "\"First \"\"L\"\"\"");
    // The value is an expression, two literals joined by +, and not a finished title. The sort
    // flag given to JournalFormulas is "by account", the opposite sense of lSortByDate, so true
    // yields False here and the second call yields True.
    EXPECT_EQ(Value(byAcct, "FromToDateTitle"), "\"01/01/2024 TO 12/31/2024\"+ \"    Sort by Account#\"");
    EXPECT_EQ(Value(byAcct, "lSortByDate"), "False");
    const reports::Formulas byDate = reports::JournalFormulas(t, D(2024, 1, 1), D(2024, 12, 31), false, "X");
    EXPECT_EQ(Value(byDate, "FromToDateTitle"), "\"01/01/2024 TO 12/31/2024\"+ \"    Sort by Deposit Date\"");
    EXPECT_EQ(Value(byDate, "lSortByDate"), "True");
}

class PaymentJournalData : public rpttest::ReportsTest {
protected:
    // A posted payment of 600.00 in 2024 with two pending entries of 300.00 and 200.00, and an
    // earlier check of 150.00 in the history.
    void SetUp() override
    {
        // The base SetUp has to run first, since the rows below are added to the folder it
        // prepares.
        rpttest::ReportsTest::SetUp();
        // This check was paid earlier, so it takes no part in the run's totals. It lowers
        // afterRun() by 150 and accounts for one of the dialog's two progress steps.
        folder.addRow("CHK_HIST", {{"ACCOUNT", "A1"}, {"INV_NUM", "I1"}, {"TOTAL_CHK", "150"}});
        payment("F");
        entry("I1", "300", "250", "40", "5", "3", "2", "0.5");
        entry("I2", "200", "180", "15", "1", "2", "1", "0.5");
        // Another payment of the loan: its entry is not this payment's.
        folder.addRow("CHK_FILE", {{"ACCOUNT", "A1"}, {"INV_NUM", "I1"}, {"PMT_NUM", "2"}, {"TOTAL_CHK", "999"}});
    }
    // Adds a SERVFILE row for loan A1, payment 1/0, the key that entry() uses too. OTHER_VAMT is
    // the 40 of impound that toTrust() and afterRun() take off. Calling it again adds a second row
    // with the same key, which the printed payment test relies on.
    void payment(const std::string& printed)
    {
        folder.addRow("SERVFILE", {{"ACCOUNT", "A1"}, {"PMT_NUM", "1"}, {"PMT_NUM_2", "0"}, {"DEP_DATE", "20240310"},
                                   {"AMT_REC", "600"}, {"OTHER_VAMT", "40"}, {"PRINTED", printed}, {"USER", "ANN"}});
    }
    // Adds a pending CHK_FILE row that belongs to payment 1/0 of A1. The parameters are all
    // strings in the order total, principal, interest, late, other, servicing, differential, so
    // swapped arguments compile without complaint and shift the expected totals.
    void entry(const std::string& inv, const std::string& total, const std::string& principal,
               const std::string& interest, const std::string& late, const std::string& other,
               const std::string& srvc, const std::string& svcdif)
    {
        folder.addRow("CHK_FILE", {{"ACCOUNT", "A1"}, {"INV_NUM", inv}, {"PMT_NUM", "1"}, {"PMT_NUM_2", "0"},
                                   {"TOTAL_CHK", total}, {"PRINCIPAL", principal}, {"INTEREST", interest},
                                   {"LATE_FEE", late}, {"OTHER_FEES", other}, {"SRVC_FEE", srvc},
                                   {"SVCDIF_FEE", svcdif}});
    }
};

// Sums the two entries of payment 1/0: 300 + 200 = 500 in checks, 250 + 180 = 430 in principal and
// 40 + 15 = 55 in interest. The 999 entry of payment 2 would show up in the count and in totalChk
// if entries were matched by account alone.
TEST_F(PaymentJournalData, PendingEntriesOfTheSelectedPaymentAreCounted)
{
    const reports::JournalTotals t = reports::ComputeJournalTotals(*data, D(2024, 1, 1), D(2024, 12, 31),
                                                                   reports::kAllUsers);
    EXPECT_EQ(t.checks, 2);
    EXPECT_EQ(t.totalChk, Currency::parse("500"));
    EXPECT_EQ(t.principal, Currency::parse("430"));
    EXPECT_EQ(t.interest, Currency::parse("55"));
    EXPECT_EQ(t.toBroker(), Currency::parse("9"));  // other 5 + servicing 3 + differential 1
    // 600 received - 5 - 3 - 500 - 1 - 40 impound
    EXPECT_EQ(t.toTrust(), Currency::parse("51"));
    // 600 - 150 paid before - 500 - 3 - 5 - 1 - 40
    EXPECT_EQ(t.afterRun(), Currency::parse("-99"));
    // Goes through PaymentJournalRuns with the same range and user, so the selection handed to the
    // report covers the same payments as the totals above.
    const reports::Outcome o = [&] {
        DialogValues v;
        v.startDate = D(2024, 1, 1);
        v.endDate = D(2024, 12, 31);
        v.choices["cbxUser"] = reports::kAllUsers;
        v.checks["rbSortbyAcct"] = true;
        return reports::PaymentJournalRuns(*data, v);
    }();
    // ASSERT and not EXPECT, because runs[0] is read next and an empty list would make that
    // undefined. The other tests guard their runs the same way.
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].windowTitle, "Payment Journal");
    EXPECT_EQ(o.runs[0].recordSelection,
              "{ServFile.DEP_DATE} in Date (2024, 01, 01) to Date (2024, 12, 31) and not {Servfile.PRINTED}");
}

// The user and date filters apply to the run's checks but not to the money received or the
// history. With nothing selected, afterRun() is therefore 600 - 150 = 450 while toTrust() is zero.
// The second case misses the deposit of 10 March by a single day.
TEST_F(PaymentJournalData, OutsideTheSelectionOnlyTheReceivedCounts)
{
    struct Case {
        std::string user;
        Date start, end;
    } cases[] = {
        {"BOB", D(2024, 1, 1), D(2024, 12, 31)},   // a user matching nothing
        {"ANN", D(2024, 3, 11), D(2024, 12, 31)},  // deposited before the range
    };
    for (const Case& c : cases) {
        const reports::JournalTotals t = reports::ComputeJournalTotals(*data, c.start, c.end, c.user);
        EXPECT_EQ(t.checks, 0) << c.user;
        EXPECT_EQ(t.totalChk, Currency()) << c.user;
        EXPECT_EQ(t.toTrust(), Currency()) << c.user;
        EXPECT_EQ(t.afterRun(), Currency::parse("450")) << c.user;  // received - all checks paid
    }
    // The counterpart to the cases above: the right user with the full range finds both entries,
    // so the zeros come from the filters and not from missing data.
    EXPECT_EQ(reports::ComputeJournalTotals(*data, D(2024, 1, 1), D(2024, 12, 31), "ANN").checks, 2);
}

// Adds a second SERVFILE row with the same key but PRINTED set to T. Both rows count in received,
// 2 x 600 = 1200, while selReceived takes the unprinted one. The pending entries match both rows
// by key, so a count of 4 would mean the printed row had been selected as well.
TEST_F(PaymentJournalData, APrintedPaymentAddsOnlyToTheReceived)
{
    payment("T");
    const reports::JournalTotals t = reports::ComputeJournalTotals(*data, D(2024, 1, 1), D(2024, 12, 31),
                                                                   reports::kAllUsers);
    EXPECT_EQ(t.received, Currency::parse("1200"));
    EXPECT_EQ(t.selReceived, Currency::parse("600"));
    EXPECT_EQ(t.checks, 2);
}

TEST_F(PaymentJournalData, ReportPrintsThePaymentAndTheRun)
{
    // The printed name comes from BORROWER through the account number; the payment row itself
    // holds none.
    folder.addRow("BORROWER", {{"ACCOUNT", "A1"}, {"F_NAME", "Ann"}, {"L_NAME", "Able"}});
    DialogValues v;
    v.startDate = D(2024, 1, 1);
    v.endDate = D(2024, 12, 31);
    v.choices["cbxUser"] = reports::kAllUsers;
    // rbSortbyAcct is left unset, which counts as unchecked, so the page is expected to carry the
    // deposit date title.
    const reports::Outcome o = reports::PaymentJournalRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    const std::string pdf = PdfOf(o.runs[0]);
    for (const char* part : {"Ann Able", "600.00", "500.00", "51.00", "-99.00", "Sort by Deposit Date"})
        EXPECT_NE(pdf.find(part), std::string::npos) << part << "\n" << pdf;
}

// Creates the dialog by class name, as a window of the program, and checks that the name is bound
// to the real class and not to a placeholder. The unique_ptr owns the window; dlg is a borrowed,
// typed view of it and is null if another class was created.
TEST_F(PaymentJournalData, DialogListsTheUsersAndRunsTheReport)
{
    folder.addUser("BOB", 3);
    const std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgPmtJournal", nullptr, true));
    auto* dlg = dynamic_cast<reports::TDlgPmtJournal*>(w.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(core::IsPlaceholderClass("TDlgPmtJournal"));
    EXPECT_EQ(dlg->StartDate->date(), D(2000, 1, 1));
    EXPECT_EQ(dlg->EndDate->date(), D(2025, 12, 31));
    // "All users" must be the first item, and the user added above must be in the list; findText
    // gives -1 for a missing text.
    ASSERT_GE(dlg->cbxUser->count(), 2);
    EXPECT_EQ(dlg->cbxUser->itemText(0).toStdString(), reports::kAllUsers);
    EXPECT_NE(dlg->cbxUser->findText(QStringLiteral("BOB")), -1);
    dlg->OKBtnClick();
    settle();
    ASSERT_NE(ShownPreview(), nullptr);
    // A prefix test: rfind with position 0 can match only at the start, so the preview may add
    // text after the report's name.
    EXPECT_EQ(ShownPreview()->windowTitle().toStdString().rfind("Payment Journal", 0), 0u);
    // One step per payment row and per check of the history, the bar hidden again at the end.
    EXPECT_EQ(dlg->ProgressBar->maximum(), 2);
    EXPECT_EQ(dlg->ProgressBar->value(), 2);
    EXPECT_FALSE(dlg->ProgressBar->isVisible());
}

// ---- investment breakdown -------------------------------------------------------------------

class Breakdown : public rpttest::ReportsTest {
protected:
    // The LOOKUP row gives the loan code P its meaning, which the rows show cut to "Purc".
    // InvestmentBreakdownRuns gets no investor through its dialog values and takes CurInvestor,
    // while rows() passes "I1" itself.
    void SetUp() override
    {
        rpttest::ReportsTest::SetUp();
        folder.addRow("LOOKUP", {{"TYPE", "N"}, {"VALUE", "P"}, {"MEANING", "Purchase"}});
        data->CurInvestor = "I1";
    }
    // Writes the loan and its borrower together, because the listing depends on both: REM_BAL
    // decides whether a loan is paid off, INCR_LOAN which kind it is, and INACTIVE in BORROWER
    // whether it is left out.
    void loan(const std::string& account, const std::string& remBal, bool incremental = false,
              bool inactive = false)
    {
        folder.addRow("LOAN", {{"ACCOUNT", account}, {"REM_BAL", remBal}, {"P_OR_R", "P"},
                               {"INCR_LOAN", incremental ? "T" : "F"}});
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"L_NAME", "Smith"}, {"INACTIVE", inactive ? "T" : "F"}});
    }
    // One holding of investor I1. An empty dateOut means it is still held, and a negative amount
    // is a withdrawal. The default name is longer than the report's column on purpose of the cut
    // checked below, and differs from the BORROWER name so that the source of the printed name can
    // be told.
    void share(const std::string& account, const std::string& dateIn, const std::string& amount,
               const std::string& dateOut = "", const std::string& name = "Smithsonian-Jones")
    {
        folder.addRow("SHARE", {{"INV_NUM", "I1"}, {"ACCOUNT", account}, {"BORR_LNAME", name},
                                {"DATE_IN", dateIn}, {"DATE_OUT", dateOut}, {"AMT_INVEST", amount}});
    }
    void check(const std::string& account, const std::string& date, const std::string& principal,
               const std::string& inv = "I1")
    {
        folder.addRow("CHK_HIST", {{"INV_NUM", inv}, {"ACCOUNT", account}, {"CHK_DATE", date},
                                   {"PRINCIPAL", principal}});
    }
    // Builds the rows for investor I1 over the year 2024, so dates in these tests count as before,
    // inside or after that year.
    std::vector<reports::BreakdownRow> rows(bool paidOff = false)
    {
        return reports::BuildBreakdownRows(*data, "I1", D(2024, 1, 1), D(2024, 12, 31), paidOff);
    }
    // "account type date funding paydown" per row, for comparing whole tables at a glance.
    static std::vector<std::string> Text(const std::vector<reports::BreakdownRow>& rows)
    {
        std::vector<std::string> out;
        // The borrower's name is not part of the text; a test that cares about it has to read
        // borrName.
        for (const reports::BreakdownRow& r : rows)
            out.push_back(r.account + "|" + r.loanType + "|" + Mdy(r.tranDate) + "|" + r.funding.toString(2) +
                          "|" + r.paydown.toString(2));
        return out;
    }
};

// The opening row is dated the day before the start and holds the share less principal paid
// earlier: 50,000 - 1,000 = 49,000. The check of 15 March follows as a paydown of 500, which
// leaves the loan's 48,500. The other three checks must add no row, so the size is asserted before
// the rows are read.
TEST_F(Breakdown, RegularLoanOpeningLessEarlierPrincipalThenPaydowns)
{
    loan("A1", "48500");
    share("A1", "20230501", "50000");
    check("A1", "20231215", "1000");
    check("A1", "20240315", "500");
    check("A1", "20240415", "0");       // no principal: no row
    check("A1", "20250115", "700");     // after the end date
    check("A1", "20240315", "900", "I2");  // another investor's check
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].loanType, "Regular - Purc");
    EXPECT_EQ(r[0].tranDate, D(2023, 12, 31));
    EXPECT_EQ(r[0].funding, Currency::parse("49000"));
    // Taken from the SHARE row, not from BORROWER, and cut to 12 characters.
    EXPECT_EQ(r[0].borrName, "Smithsonian-");
    EXPECT_EQ(r[1].tranDate, D(2024, 3, 15));
    EXPECT_EQ(r[1].paydown, Currency::parse("500"));
    // The loan type stands on the opening row and stays blank on the paydown.
    EXPECT_EQ(r[1].loanType, "");
}

// For an incremental loan the SHARE rows themselves are the movements. The 10,000 from 2023
// becomes the opening, 5,000 is a funding, and -2,000 turns into a paydown of 2,000 with its sign
// reversed. The rows come in build order and not by date: the opening follows the draws of the
// year.
TEST_F(Breakdown, IncrementalDrawsSplitAroundTheStart)
{
    loan("B1", "13000", true);
    share("B1", "20231101", "10000");
    share("B1", "20240201", "5000");
    share("B1", "20240601", "-2000");
    share("B1", "20250101", "7000");  // after the end date
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].funding, Currency::parse("5000"));
    EXPECT_EQ(r[1].paydown, Currency::parse("2000"));
    EXPECT_EQ(r[2].loanType, "Incremental - Purc");
    EXPECT_EQ(r[2].funding, Currency::parse("10000"));
}

TEST_F(Breakdown, WhichLoansAreListed)
{
    loan("C1", "0");                   // paid off
    share("C1", "20230101", "1000");
    loan("C3", "800");                 // holding dated after the end date
    share("C3", "20250201", "800");
    loan("C4", "900");                 // first row sold: the next row starts the account
    share("C4", "20220101", "400", "20230101");
    share("C4", "20240301", "900");
    loan("C5", "100", false, true);    // inactive borrower
    share("C5", "20230101", "100");

    // C1, C3 and C5 drop out for the reasons given beside them. C4 stays with its second holding
    // alone: 900 funded in March, and an opening of 0.00, since the 400 already sold must not be
    // carried into it.
    EXPECT_EQ(Text(rows()), (std::vector<std::string>{"C4||03/01/2024|900.00|0.00",
                                                      "C4|Regular - Purc|12/31/2023|0.00|0.00"}));
    int total = -1, stepped = 0;
    // The first callback receives the number of steps and the second runs once per step. Starting
    // total at -1 tells a callback that was not called from a reported total of 0. Rows of loans
    // that end up unlisted are stepped too: 1 + 1 + 2 + 1 = 5.
    reports::BuildSteps steps{[&](int n) { total = n; }, [&](const std::string&) { ++stepped; }};
    reports::BuildBreakdownRows(*data, "I1", D(2024, 1, 1), D(2024, 12, 31), false, steps);
    EXPECT_EQ(total, 5);  // one step per SHARE row of the investor
    EXPECT_EQ(stepped, 5);
    // With paid-off loans included, C1 comes first and "Paid Off" takes the place of the looked-up
    // meaning. No check has reduced its share, so the opening is the full 1,000 although REM_BAL
    // is 0.
    const auto withPaidOff = rows(true);
    ASSERT_FALSE(withPaidOff.empty());
    EXPECT_EQ(withPaidOff[0].account, "C1");
    EXPECT_EQ(withPaidOff[0].loanType, "Regular - Paid Off");
    EXPECT_EQ(withPaidOff[0].funding, Currency::parse("1000"));
}

// Follows one loan from the tables to the printed page: opening 49,000, paydown 500, closing
// 49,000 - 500 = 48,500.
TEST_F(Breakdown, ReportPrintsOpeningPaydownAndClosing)
{
    folder.setCompany({{"CO_NAME", "First Lending"}});
    loan("A1", "48500");
    share("A1", "20230501", "50000");
    check("A1", "20231215", "1000");
    check("A1", "20240315", "500");
    DialogValues v;
    v.startDate = D(2024, 1, 1);
    v.endDate = D(2024, 12, 31);
    v.checks["ckbxInclPaidOff"] = true;
    const reports::Outcome o = reports::InvestmentBreakdownRuns(*data, v);
    ASSERT_EQ(o.refusal, "");
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].windowTitle, "Investor Breakdown Report");
    EXPECT_EQ(Value(o.runs[0], "StartInv"), "'I1'");
    // The run leaves its work table in the data folder, and it must be there before the report is
    // printed.
    EXPECT_TRUE(std::filesystem::exists(folder.file("T.DBF")));
    const std::string pdf = PdfOf(o.runs[0]);
    for (const char* part : {"Opening balance", "49,000.00", "500.00", "48,500.00", "loans included",
                             "First Lending", "I1"})
        EXPECT_NE(pdf.find(part), std::string::npos) << part << "\n" << pdf;
}

// ---- investor payment history ---------------------------------------------------------------

TEST(InvestorHistory, KindYearAndQuotedRanges)
{
    // The subtotal choice picks the report: 1, 2 and 3 correspond to the three layouts whose file
    // names are checked further down.
    EXPECT_EQ(reports::HistoryReportKind("None"), 1);
    EXPECT_EQ(reports::HistoryReportKind("Check #"), 2);
    EXPECT_EQ(reports::HistoryReportKind("Loan #"), 3);
    // endAcct is left unset to show that a blank end repeats the start, giving a range of one
    // account. The end investor is set and must come through unchanged.
    DialogValues v;
    v.startDate = D(2022, 1, 1);
    v.endDate = D(2022, 12, 31);
    v.today = D(2025, 3, 15);
    v.startAcct = "A'1";
    v.startInv = "I1";
    v.endInv = "ZZZ";
    v.choices["cbx1099"] = "Net";
    v.checks["ckbxInclBroker"] = true;
    const reports::Formulas f = reports::InvestorHistoryFormulas(v);
    // The year comes from the chosen range, not from today, which lies in 2025.
    EXPECT_EQ(Value(f, "ThisYear"), "2022");
    EXPECT_EQ(Value(f, "c1099Type"), "'NET'");
    // These literals use single quotes, so the apostrophe is the character doubled here: A'1
    // becomes 'A''1'.
    EXPECT_EQ(Value(f, "StartAcct"), "'A''1'");
    EXPECT_EQ(Value(f, "EndAcct"), "'A''1'");
    EXPECT_EQ(Value(f, "EndInv"), "'ZZZ'");
    EXPECT_EQ(Value(f, "lInclBroker"), "True");
    EXPECT_EQ(Value(f, "lExcludeZero"), "False");
}

class InvestorHistoryData : public rpttest::ReportsTest {
protected:
    // Two checks of I1 fall in the 2024 range. Payment 1 has a SERVFILE row with a bank number and
    // payment 2 has none, which tests the join with and without a match.
    void SetUp() override
    {
        rpttest::ReportsTest::SetUp();
        folder.addRow("INVESTOR", {{"INV_NUM", "I1"}, {"INV_NAME", "Ida Penn"}, {"INV_STREET", "1 Oak St"},
                                   {"INV_CITY", "Reno"}, {"INV_STATE", "NV"}, {"INV_ZIP", "89501"}});
        folder.addRow("SERVFILE", {{"ACCOUNT", "A1"}, {"PMT_NUM", "1"}, {"PMT_NUM_2", "0"}, {"BANK_NUM", "B-77"}});
        check("A1", "1", "20240310", "1001");
        check("A1", "2", "20240410", "1002");  // its payment row is gone
        check("A1", "1", "20230310", "900");   // before the range
        folder.addRow("CHK_HIST", {{"INV_NUM", "I9"}, {"ACCOUNT", "A1"}, {"CHK_DATE", "20240310"}});  // no investor
    }
    // The amounts are the same for each check, so a report total is a multiple of them: 130 in net
    // check, 150 + 5 in interest and late fee, 15 + 2.5 in fees.
    void check(const std::string& account, const std::string& pmt, const std::string& date, const std::string& num)
    {
        folder.addRow("CHK_HIST", {{"INV_NUM", "I1"}, {"ACCOUNT", account}, {"PMT_NUM", pmt}, {"PMT_NUM_2", "0"},
                                   {"CHK_DATE", date}, {"CHK_NUM", num}, {"INTEREST", "150"}, {"LATE_FEE", "5"},
                                   {"SRVC_FEE", "15"}, {"SVCDIF_FEE", "2.5"}, {"TOTAL_CHK", "130"},
                                   {"BORR_LNAME", "Smith"}});
    }
    // The ranges are wide open: an empty start and "ZZZ" take in any account used here, and I9
    // lies inside the investor range too. What keeps I9 out is its missing INVESTOR row.
    DialogValues values() const
    {
        DialogValues v;
        v.startInv = "I1";
        v.endInv = "ZZZ";
        v.startAcct = "";
        v.endAcct = "ZZZ";
        v.startDate = D(2024, 1, 1);
        v.endDate = D(2024, 12, 31);
        v.today = D(2025, 3, 15);
        v.companyName = "First Lending";
        return v;
    }
};

// The work table joins CHK_HIST with INVESTOR and SERVFILE. A check without an investor is
// dropped, but one without a payment row stays with an empty bank number, since its money was
// still paid out.
TEST_F(InvestorHistoryData, WorkTableHoldsTheChecksWithInvestorAndBank)
{
    const reports::Outcome o = reports::InvestorHistoryRuns(*data, values());
    ASSERT_EQ(o.refusal, "");
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].tableNames, (std::vector<std::string>{"TEMPANN.DBF"}));
    xbase::Table t(folder.file("TEMPANN.DBF"));
    t.open(xbase::OpenMode::Shared);
    for (const char* field : {"ACCOUNT", "INV_NUM", "TOTAL_CHK", "CHK_DATE", "SVCDIF_FEE", "INV_NAME", "INV_STREET",
                              "INV_CITY", "INV_STATE", "INV_ZIP", "BANK_NUM"})
        EXPECT_TRUE(t.hasField(field)) << field;
    std::vector<std::string> rows;
    for (t.first(); !t.eof(); t.next())
        rows.push_back(t.asString("CHK_NUM") + " " + t.asString("INV_NAME") + " " + t.asString("INV_ZIP") + " [" +
                       t.asString("BANK_NUM") + "] " + t.asCurrency("TOTAL_CHK").toString(2));
    EXPECT_EQ(rows, (std::vector<std::string>{"1001 Ida Penn 89501 [B-77] 130.00", "1002 Ida Penn 89501 [] 130.00"}));
}

// The 1099 figure for the two checks is 2 x (150 + 5) = 310 as Gross, and 2 x (150 + 5 - 15 - 2.5)
// = 275 as Net. The 260.00 looked for in each report is the sum of the net checks, 2 x 130.
TEST_F(InvestorHistoryData, ReportsPrintTheChecksAndThe1099Figure)
{
    struct Case {
        std::string subtotal, kind, file, figure;
    } cases[] = {
        {"None", "Gross", "QV_IPAYM.RPT", "310.00"},
        {"Check #", "Net", "QV_IPAYC.RPT", "275.00"},
        {"Loan #", "Net", "QV_IPAYL.RPT", "275.00"},
    };
    for (const Case& c : cases) {
        DialogValues v = values();
        v.choices["cbxSubTotal"] = c.subtotal;
        v.choices["cbx1099"] = c.kind;
        v.checks["ckbxInclBorrName"] = true;
        const reports::Outcome o = reports::InvestorHistoryRuns(*data, v);
        ASSERT_EQ(o.runs.size(), 1u);
        EXPECT_EQ(o.runs[0].reportFile, c.file);
        const std::string pdf = PdfOf(o.runs[0]);
        for (const std::string& part : {std::string("Ida Penn"), std::string("1001"), std::string("B-77"),
                                        std::string("Smith"), std::string("260.00"), c.figure})
            EXPECT_NE(pdf.find(part), std::string::npos) << c.file << " " << part << "\n" << pdf;
    }
}

TEST_F(InvestorHistoryData, PageTwoOfThePaymentHistoryNamesItsInvestorWithTheCaptions)
{
    // Together with the two from SetUp this makes 72 checks in the range, enough to spill onto a
    // second page. The last one added, 3069, is looked for there.
    for (int i = 0; i < 70; ++i)
        check("A1", "1", "20240310", std::to_string(3000 + i));
    DialogValues v = values();
    v.choices["cbxSubTotal"] = "None";
    v.choices["cbx1099"] = "Gross";
    const reports::Outcome o = reports::InvestorHistoryRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    ASSERT_EQ(o.runs[0].reportFile, "QV_IPAYM.RPT");
    const std::string pdf = PdfOf(o.runs[0]);
    const std::size_t ff = pdf.find('\f');
    ASSERT_NE(ff, std::string::npos) << pdf;
    // Pages are parted by form feeds. When no second one follows, find returns npos and the length
    // becomes huge, which substr cuts back to the end of the text.
    const std::string one = pdf.substr(0, ff), two = pdf.substr(ff + 1, pdf.find('\f', ff + 1) - ff - 1);
    for (const char* part : {"I1   Ida Penn (continued)", "Check #", "Net Check", "Page 2 of 2", "3069"})
        EXPECT_NE(two.find(part), std::string::npos) << part << "\n" << two;
    // The first page opens the investor, so the "(continued)" heading must not appear on it.
    EXPECT_EQ(one.find("continued"), std::string::npos) << one;
}

// The account range applies to the "Loan #" subtotal alone. Going back to "Check #" disables the
// boxes, and startAcct() and endAcct() must then return the open range "" to "ZZZ" and ignore the
// A1 still chosen in the box; otherwise a range the user can no longer edit would go on limiting
// the report.
TEST_F(InvestorHistoryData, DialogOpensTheAccountRangeOnlyByLoan)
{
    const std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgInvPmtHis", nullptr, true));
    auto* dlg = dynamic_cast<reports::TDlgInvPmtHis*>(w.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(core::IsPlaceholderClass("TDlgInvPmtHis"));
    EXPECT_EQ(dlg->StartDate->date(), D(2025, 1, 1));
    EXPECT_EQ(dlg->EndDate->date(), D(2025, 3, 15));
    EXPECT_FALSE(dlg->StartAcct->isEnabled());
    dlg->cbxSubTotal->setCurrentText(QStringLiteral("Loan #"));
    EXPECT_TRUE(dlg->StartAcct->isEnabled());
    dlg->StartAcct->setCurrentText(QStringLiteral("A1"));
    dlg->cbxSubTotal->setCurrentText(QStringLiteral("Check #"));
    EXPECT_FALSE(dlg->EndAcct->isEnabled());
    EXPECT_EQ(dlg->startAcct(), "");
    EXPECT_EQ(dlg->endAcct(), "ZZZ");
    dlg->ckbxInclBroker->setChecked(true);
    // values() files the settings under the control names, the same keys that the run functions
    // read.
    const DialogValues v = dlg->values();
    EXPECT_EQ(v.choice("cbxSubTotal"), "Check #");
    EXPECT_TRUE(v.check("ckbxInclBroker"));
}

// The default range here is the full calendar year, unlike the payment history dialog, whose range
// ends on the current day.
TEST_F(Breakdown, DialogDefaultsToTheYearAndRefusesAReversedRange)
{
    const std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgInveBrkD", nullptr, true));
    auto* dlg = dynamic_cast<reports::TDlgInveBrkD*>(w.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(core::IsPlaceholderClass("TDlgInveBrkD"));
    EXPECT_EQ(dlg->StartDate->date(), D(2025, 1, 1));
    EXPECT_EQ(dlg->EndDate->date(), D(2025, 12, 31));
    dlg->StartDate->setDate(D(2026, 1, 1));
    // The expected error has to be registered before the click that raises it. The start now lies
    // one day after the end, so OK must show the message and open no preview.
    qvtest::prompts().expectMessage(rpttest::K::Error, reports::kDateOrderError);
    dlg->OKBtnClick();
    settle();
    EXPECT_EQ(ShownPreview(), nullptr);
}

} // namespace
