// The coupon, schedule and account status report files, each run to PDF and read back, and the
// windows that print them.
#include "ReportsFixture.h"

#include "core/Placeholders.h"
#include "reports/AmortStatus.h"
#include "reports/Coupons.h"
#include "ui/DatePicker.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using base::Currency;
using base::Date;
using rpttest::K;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// Counts by searching again from one character past each hit, so overlapping matches would count
// too. The phrases counted here cannot overlap themselves, so the result is the number of times
// the phrase is printed.
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Holds one folder for the whole group: loan A100, its borrower and three equal investors. Each
// test builds the rows its report needs, runs the report file through PdfOf and searches the text
// of the PDF, so a break in the calculation, the work table or the layout shows up in the same
// place. The expected figures follow from the loan set up here, and changing a field below shifts
// them in several tests at once.
class CouponReports : public rpttest::ReportsTest {
protected:
    void SetUp() override
    {
        rpttest::ReportsTest::SetUp();
        folder.setCompany({{"CO_NAME", "First Lending"}, {"CO_STREET", "5 Main St"}, {"CO_CITY", "Reno"},
                           {"CO_STATE", "NV"}, {"CO_PHONE", "775-555-0100"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "A100"}, {"F_NAME", "Ann"}, {"L_NAME", "Able"},
                                   {"PRES_STRET", "12 Oak St"}, {"PRES_CITY", "Fresno"}, {"PRES_ST", "CA"},
                                   {"PRES_ZIP", "93701"}, {"PROP_STRET", "400 Pine Ave"}, {"PROP_CITY", "Clovis"}});
        // PAYMENT and DRE_IMP_MO add up to the 1,178.61 the coupons print (1,028.61 + 150.00). The
        // first payment on the 31st tests short months, GRACE_DAYS puts the late date ten days
        // after the due date, and BALLON_DAY of 20 May 2025 ends the blank-paper run. BENE_NUM is
        // typed in by hand and has to agree with the three SHARE rows added below.
        folder.addRow("LOAN", {{"ACCOUNT", "A100"}, {"LOAN_STAT", "C"}, {"PAYMENT", "1028.61"},
                               {"DRE_IMP_MO", "150.00"}, {"PER_PERIOD", "Monthly"}, {"NEXT_PMT", "20250101"},
                               {"BALLON_DAY", "20250520"}, {"DATE_PMT_1", "20240131"}, {"GRACE_DAYS", "10"},
                               {"LATE_CHRG", "51.43"}, {"LOANAMT", "100000"}, {"RATE", "12"}, {"TERM", "360"},
                               {"REM_BAL", "1000.00"}, {"BENE_NUM", "3"}, {"TYPE_LOAN", "A"}});
        for (const char* inv : {"I1", "I2", "I3"}) {
            folder.addRow("INVESTOR", {{"INV_NUM", inv}, {"INV_NAME", std::string("Investor ") + inv},
                                       {"INV_STREET", "1 Bank Rd"}, {"INV_CITY", "Reno"}, {"VESTING", "Trustee"}});
            folder.addRow("SHARE", {{"ACCOUNT", "A100"}, {"INV_NUM", inv}, {"AMT_INVEST", "33333.33"},
                                    {"PRCT_SHARE", "0.33333333"}});
        }
    }

    // Builds three coupons from January 2025, numbered 101 to 103, into a work table and returns
    // the request that prints them with the given report file. The asOf date decides whether the
    // loan counts as late: its next payment is 1 January with ten days of grace, so 11 January is
    // still current and 12 January is past due.
    core::ReportRequest CouponRun(const std::string& file, const Date& asOf)
    {
        reports::GenTable gen(*data, reports::StatementFolder(*data));
        reports::CouponOptions o;
        o.startMonth = D(2025, 1, 1);
        o.count = 3;
        o.firstNumber = 101;
        o.asOf = asOf;
        reports::WriteStatementRows(gen.table(), reports::BuildCouponTable(*data, o));
        core::ReportRequest r = reports::Request(
            reports::kCouponTitle, file, ".", "", "",
            reports::CouponFormulas(reports::ReadCompany(*data), ' ', reports::CouponNotePieces("Thank you")));
        // The request takes along just the path. PdfOf reads the table after this method has
        // returned and gen is gone, so the rows must already be written and the file must outlive
        // the object.
        r.tableNames = {gen.path()};
        return r;
    }
};

TEST_F(CouponReports, TheThreeCouponLayouts)
{
    // Run on the 12th, one day past the grace period, so that the past-due notice prints. The due
    // dates step from the one before: 31 January becomes 28 February, and March then stays on the
    // 28th. The late line is the due date plus grace, 31 January + 10 days = 10 February.
    const std::string normal = PdfOf(CouponRun("QV_COUPN.RPT", D(2025, 1, 12)));
    for (const char* s : {"01/31/2025", "02/28/2025", "03/28/2025", "101", "103", "FIRST LENDING", "1,178.61",
                          "If received after 02/10/2025 add $51.43", "Amount enclosed", "PAST DUE", "Thank you"})
        EXPECT_NE(normal.find(s), std::string::npos) << s << "\n" << normal;
    // One hit for each coupon, which shows that every row of the work table got its own coupon.
    EXPECT_EQ(Count(normal, "Amount enclosed"), 3u);

    const std::string book = PdfOf(CouponRun("QV_COUPB.RPT", D(2025, 1, 11)));
    for (const char* s : {"01/31/2025", "03/28/2025", "1,178.61"})
        EXPECT_NE(book.find(s), std::string::npos) << s << "\n" << book;
    // CouponRun hands the same note to each layout, so its absence here shows that the book layout
    // leaves it out.
    EXPECT_EQ(book.find("Thank you"), std::string::npos);
    EXPECT_EQ(book.find("PAST DUE"), std::string::npos);

    // The 11th is the last day of grace, so the status block has to read Current.
    const std::string full = PdfOf(CouponRun("QV_COUPF.RPT", D(2025, 1, 11)));
    for (const char* s : {"Account Status", "Current", "Last payment", "Amounts owed", "Total due", "Thank you"})
        EXPECT_NE(full.find(s), std::string::npos) << s << "\n" << full;
}

TEST_F(CouponReports, TheBlankPaperCoupons)
{
    // The request below carries no formulas, so the company lines on the page have to come from
    // tables. The heading is therefore put in place before the report runs.
    reports::EnsureCouponHeading(*data);
    xbase::Table t;
    reports::OpenCouponTable(t, data->ConnectionPath());
    reports::BlankPaperOptions o;
    o.startDate = D(2025, 1, 1);
    reports::BuildBlankPaperCoupons(*data, o, t);
    // Closed before the report runs, so that the rows are written out and the table is no longer
    // held when the report opens it.
    t.close();
    const std::string text = PdfOf(reports::Request(reports::kCouponTitle, "QV_COUPP.RPT", ".", "", "", {}));
    // Here each due date goes back to the 31st where the month has one: 31 January, 31 March, 30
    // April. This differs from the work-table coupons above, which stay on the 28th after
    // February.
    for (const char* s : {"First Lending", "Reno, NV", "Ann Able", "Fresno, CA 93701", "01/31/2025", "03/31/2025", "04/30/2025",
                          "1,178.61", "Final payment: call for your pay"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    // No count is set, so the balloon date ends the run. 31 May falls after 20 May, which makes 30
    // April the last coupon and the one that carries the final-payment text.
    EXPECT_EQ(text.find("05/31/2025"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "Final payment"), 1u);
}

TEST_F(CouponReports, TheScheduleReport)
{
    records::LoanTerms t;
    t.TYPE_LOAN = "A";
    t.PER_PERIOD = "Monthly";
    t.LOANAMT = Currency::parse("100000");
    t.RATE = 12;
    t.TERM = 360;
    t.DATE_PMT_1 = D(2024, 2, 1);
    reports::AmortScheduleInput in;
    in.loan = t;
    in.amount = t.LOANAMT;
    // The payment is calculated from the terms rather than typed in, so the 1,028.61 looked for
    // below checks this calculation as well as the printing.
    in.payment = reports::WholeLoanPayment(t, false).payment;
    in.start = t.DATE_PMT_1;
    in.months = 360;
    // Writes the rows to a work table and returns the name that the request needs, so it has to
    // come before the request is built.
    const std::string gna = reports::FillScheduleTable(*data, reports::AmortScheduleRows(in));
    reports::AmortLoan loan;
    loan.terms = t;
    loan.account = "A100";
    loan.borrowerName = "Ann Able";
    const std::string text =
        PdfOf(reports::AmortScheduleRequest(loan, "First Lending", true, nullptr, in.amount, in.payment, gna));
    // The first month owes 1% of 100,000.00, which is 1,000.00 interest, so 28.61 goes to
    // principal and 99,971.39 remains. Rounding to cents leaves a last payment of 1,036.78, of
    // which 10.27 is interest, instead of the regular 1,028.61.
    for (const char* s : {"Amortization Schedule", "Whole Loan", "Ann Able", "1,028.61", "1,000.00", "28.61",
                          "99,971.39", "1,036.78", "10.27", "Year 2024", "Ending balance", "12.000"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
}

TEST_F(CouponReports, TheAccountStatusFiles)
{
    // Has to run before the reports, because the Amortization case prints these rows. On a balance
    // of 1,000.00 at 12% a year the first month's interest is 10.00, and the payment of 1,028.61
    // covers all 1,010.00 owed, so the projection ends with that row.
    reports::BuildAmortSchedule(*data, 12, D(2025, 3, 15));
    // Pairs each attachment with text that its report must show. The distribution figures come
    // from the SHARE rows: 0.33333333 prints as 33.333 percent.
    struct FileCase { const char* attachment; std::vector<const char*> shows; } cases[] = {
        {"None", {"Borrower Account Status", "A100", "Ann Able", "400 Pine Ave Clovis", "100,000.00", "12.000"}},
        {"Distribution", {"Investor I1", "33.333", "33,333.33", "333.33"}},
        {"Amortization", {"01/01/2025", "10.00", "1,000.00"}},
        {"Investor Address", {"Investor I2", "1 Bank Rd"}},
        {"Vesting", {"Trustee"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attachment);
        reports::ActStatChoice choice;
        choice.attachment = c.attachment;
        // The start account stays at its default and the end lies past A100, so the range takes in
        // the loan.
        choice.endAcct = "ZZZ";
        const core::ReportRequest r = reports::ActStatRequest(choice, "First Lending");
        const std::string text = PdfOf(r);
        for (const char* s : c.shows)
            EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    }

    // Checks the selection text on its own, without running a report. Each option adds or drops
    // one clause: multiInvestor asks for more than one beneficiary, nonPerforming for the
    // foreclosure flag, and paidOff removes the clause that shuts out PIPESTAT "P".
    reports::ActStatChoice all;
    all.startAcct = "A";
    all.endAcct = "B";
    all.multiInvestor = true;
    all.nonPerforming = true;
    EXPECT_EQ(reports::ActStatSelection(all),
              "{Borrower.ACCOUNT} in \"A\" to \"B\" And {Loan.BENE_NUM} > 1 And {Loan.PIPESTAT} <> \"P\" And "
              "{Borrower.FORECLOSE}");
    all.paidOff = true;
    all.nonPerforming = false;
    EXPECT_EQ(reports::ActStatSelection(all), "{Borrower.ACCOUNT} in \"A\" to \"B\" And {Loan.BENE_NUM} > 1");
    EXPECT_EQ(reports::ActStatReportFile("Vesting"), "QV_BSTAV.RPT");
}

} // namespace
