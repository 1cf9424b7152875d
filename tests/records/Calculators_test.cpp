// The calculators of the Utilities menu: the schedule's rows, its work table in the user's own
// folder and its report read back from PDF; the days between two dates; the four solvers of
// the payment calculator and its window's checks.
#include "records/CalcWindows.h"
#include "records/Calculators.h"
#include "RecordsFixture.h"

#include "base/Clock.h"
#include "base/Format.h"
#include "core/ReportRunner.h"
#include "report/Render.h"
#include "report/Report.h"
#include "ui/DatePicker.h"
#include "support/PdfText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

using base::Currency;
using base::Date;
using rectest::K;

namespace {

Currency C(const char* s) { return Currency::parse(s); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

TEST(AmortizationRows, TheLevelPaymentTheRowsAndWhereTheyStop)
{
    const auto rows = records::AmortizationRows(360, 60, C("100000"), 10, {}, Date::fromYmd(2025, 1, 31));
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_EQ(rows[0].payment, C("877.57"));
    EXPECT_EQ(rows[0].interest, C("833.33"));
    EXPECT_EQ(rows[0].principal, C("44.24"));
    EXPECT_EQ(rows[0].balance, C("99955.76"));
    EXPECT_EQ(rows[1].date, Date::fromYmd(2025, 2, 28));
    EXPECT_EQ(rows[2].date, Date::fromYmd(2025, 3, 28)) << "the same day of the next month as the row before";
    EXPECT_EQ(rows[59].number, 60);

    // 60 months of a 12-month loan end with the row that takes the balance to 0 or below.
    const auto shortLoan = records::AmortizationRows(12, 60, C("12000"), 10, {}, Date::fromYmd(2025, 1, 1));
    ASSERT_GE(shortLoan.size(), 12u);
    ASSERT_LT(shortLoan.size(), 60u);
    EXPECT_LE(shortLoan.back().balance, Currency());
    EXPECT_GT(shortLoan[shortLoan.size() - 2].balance, Currency());

    // A payment below the first interest lets the balance grow for all the months asked for.
    const auto growing = records::AmortizationRows(360, 24, C("100000"), 10, C("500"), Date::fromYmd(2025, 1, 1));
    ASSERT_EQ(growing.size(), 24u);
    EXPECT_EQ(growing[0].balance, C("100333.33"));
    EXPECT_GT(growing.back().balance, growing[0].balance);

    // Without interest the loan amount is spread over the term.
    EXPECT_EQ(records::AmortizedMonthlyPayment(C("12000"), 0, 12), C("1000"));
}

TEST(DaysBetweenDates, ThirtyThreeSixtyActualAndReversedDates)
{
    const auto d = records::DaysBetweenDates(Date::fromYmd(2009, 1, 31), Date::fromYmd(2009, 3, 1));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->days360, 30);
    EXPECT_EQ(d->days365, 29);
    EXPECT_FALSE(records::DaysBetweenDates(Date::fromYmd(2009, 3, 1), Date::fromYmd(2009, 1, 31)));
}

TEST(PaymentCalculator, TheFourSolvers)
{
    EXPECT_NEAR(static_cast<double>(records::CalcAmortizedPayment(100000, 10, 360)), 877.57, 0.005);
    EXPECT_NEAR(static_cast<double>(records::CalcInterestOnlyPayment(100000, 10)), 833.33, 0.005);
    EXPECT_EQ(records::CalcInterestRate(100000, 360, 877.57L, 0), 10.0);
    EXPECT_EQ(records::CalcInterestRate(95000, 360, 877.57L, 0), 10.62);
    // 100,000 over 60 months at 877.57 with the balloon that leaves: the last payment is in it.
    EXPECT_EQ(records::CalcInterestRate(100000, 60, 877.57L, 97452.01L), 10.0);
    const auto term = records::CalcLoanTerm(100000, 10, 877.57L);
    ASSERT_TRUE(term);
    EXPECT_NEAR(static_cast<double>(*term), 360, 0.01);
    for (const long double p : {833.33L, 800.0L, 0.0L})
        EXPECT_FALSE(records::CalcLoanTerm(100000, 10, p)) << static_cast<double>(p);
    // A zero rate gives a number in every option.
    EXPECT_EQ(records::CalcAmortizedPayment(120000, 0, 360), 120000.0L / 360);
    EXPECT_EQ(records::CalcInterestOnlyPayment(120000, 0), 0);
    ASSERT_TRUE(records::CalcLoanTerm(120000, 0, 1000));
    EXPECT_EQ(*records::CalcLoanTerm(120000, 0, 1000), 120);
    EXPECT_TRUE(std::isfinite(records::CalcInterestRate(120000, 120, 1000, 0)));
    EXPECT_NEAR(records::CalcInterestRate(120000, 120, 1000, 0), 0, 0.001);
}

class Calculators : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        rectest::RecordsTest::SetUp();
        qvtest::prompts().clear();
        qvtest::prompts().tolerateMessages();
    }
    void TearDown() override
    {
        qvtest::prompts().tolerateMessages(false);
        qvtest::prompts().clear();
        rectest::RecordsTest::TearDown();
    }
    // A work folder of its own for a user, as the logon makes it.
    std::string workFolder(const std::string& user)
    {
        const std::string f = folder.file("USERS") + "/" + user;
        std::filesystem::create_directories(f);
        std::filesystem::copy_file(folder.file("TRPT_GEN.DBF"), f + "/TRPT_GEN.DBF",
                                   std::filesystem::copy_options::overwrite_existing);
        return f;
    }
    std::string pdfText(const std::string& tableFolder, const std::vector<std::string>& names,
                        const std::vector<std::string>& values)
    {
        report::Report r = report::Report::load(core::ReportFilePath(folder.path(), "QV_AMORT.RPT"));
        core::ReportRequest request;
        request.reportFile = "QV_AMORT.RPT";
        request.formulaNames = names;
        request.formulaValues = values;
        core::ApplyReportSettings(r, request, tableFolder);
        const std::string pdf = folder.file("amort.pdf");
        report::writePdf(r.run(), pdf);
        const std::string text = qvtest::PdfText(pdf);
        return text;
    }
};

TEST_F(Calculators, TheScheduleIsBuiltInTheUsersFolderAndPrintsItsFigures)
{
    data->UserFolder = workFolder("ANN");
    data->CompanyName = "O'Neil Lending";
    const std::string at = records::BuildAmortizationSchedule(*data, 360, 60, C("100000"), 10, {},
                                                              Date::fromYmd(2025, 1, 15));
    EXPECT_EQ(at, data->UserFolder);
    EXPECT_EQ(folder.column("USERS/ANN/TRPT_GNA", "N_FLD1").size(), 60u);
    EXPECT_FALSE(folder.exists("TRPT_GNA.DBF")) << "nothing is written into the shared data folder";

    // A second user's schedule lies beside his own and leaves the first one's alone.
    data->UserFolder = workFolder("BOB");
    records::BuildAmortizationSchedule(*data, 12, 60, C("12000"), 10, {}, Date::fromYmd(2025, 1, 15));
    EXPECT_EQ(folder.column("USERS/ANN/TRPT_GNA", "N_FLD1").size(), 60u);
    EXPECT_LT(folder.column("USERS/BOB/TRPT_GNA", "N_FLD1").size(), 60u);

    std::vector<std::string> names, values;
    records::AmortizationFormulas(C("100000"), 10, 360, {}, data->CompanyName, names, values);
    EXPECT_EQ(values, (std::vector<std::string>{"100000.00", "10.000", "360", "0.00", "'O''Neil Lending'"}));
    const std::string text = pdfText(folder.file("USERS/ANN"), names, values);
    for (const char* part : {"O'Neil Lending", "Amortization Schedule", "100,000.00", "10.000 %", "360",
                             "877.57 (computed)", "01/15/2025", "833.33", "44.24", "99,955.76", "Year 2025",
                             "Year 2029", "Page 1 of"})
        EXPECT_TRUE(Has(text, part)) << part << "\n" << text;
}

TEST_F(Calculators, AGrowingOrNegativeBalanceAndATypedPaymentPrint)
{
    data->UserFolder = workFolder("ANN");
    // 12,000 over 12 months at a typed 1,100.00: the last row overshoots.
    records::BuildAmortizationSchedule(*data, 12, 60, C("12000"), 10, C("1100"), Date::fromYmd(2025, 1, 1));
    std::vector<std::string> names, values;
    records::AmortizationFormulas(C("12000"), 10, 12, C("1100"), "", names, values);
    const std::string text = pdfText(data->UserFolder, names, values);
    EXPECT_FALSE(Has(text, "(computed)")) << text;
    EXPECT_TRUE(Has(text, "1,100.00")) << text;
    const auto rows = records::AmortizationRows(12, 60, C("12000"), 10, C("1100"), Date::fromYmd(2025, 1, 1));
    ASSERT_LT(rows.back().balance, Currency());
    const std::string negative = "(" + base::formatCurrency("#,##0.00", -rows.back().balance) + ")";
    EXPECT_TRUE(Has(text, negative)) << negative << "\n" << text;
    EXPECT_TRUE(Has(text, "Ending Balance")) << text;
}

TEST_F(Calculators, TheScheduleWindowChecksItsEntriesAndRunsTheReport)
{
    base::clock::FixedClock clock(Date::fromYmd(2025, 3, 10));
    data->UserFolder = workFolder("ADMIN");
    TfrmCRpt runner;
    frmCRpt = &runner;
    TfrmAmortization w(main.get());
    EXPECT_EQ(w.edtLoanAmt->text(), QStringLiteral("100000.00"));
    EXPECT_EQ(w.edt1stPmt->date(), Date::fromYmd(2025, 3, 10));
    w.edtRate->setText(QStringLiteral("abc"));
    w.BitBtn1->click();
    EXPECT_TRUE(qvtest::prompts().saw("Enter a valid entries!"));
    EXPECT_FALSE(shownPreview());
    qvtest::prompts().clear();
    w.edtRate->setText(QStringLiteral("0"));
    w.BitBtn1->click();
    EXPECT_TRUE(qvtest::prompts().saw("Interest cannot be minus. Try again."));
    qvtest::prompts().clear();
    w.edtRate->setText(QStringLiteral("10.000"));
    w.edtMo2Prn->setText(QStringLiteral("0"));
    w.BitBtn1->click();
    EXPECT_TRUE(qvtest::prompts().saw("Number of months cannot be less than 1. Try again."));
    EXPECT_FALSE(shownPreview());
    qvtest::prompts().clear();
    w.edtMo2Prn->setText(QStringLiteral("12"));
    w.BitBtn1->click();
    settle();
    EXPECT_TRUE(qvtest::prompts().records().empty()) << qvtest::prompts().texts().front();
    ui::ReportPreview* preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(previewShows(*preview, "877.57 (computed)"));
    EXPECT_EQ(folder.column("USERS/ADMIN/TRPT_GNA", "N_FLD1").size(), 12u);
}

TEST_F(Calculators, DaysBetweenDatesWindow)
{
    base::clock::FixedClock clock(Date::fromYmd(2025, 2, 10));
    TfrmDBD w(main.get());
    EXPECT_EQ(w.dEnd->date(), Date::fromYmd(2025, 2, 28));
    EXPECT_TRUE(w.lbl360->text().isEmpty());
    w.dStart->setDate(Date::fromYmd(2009, 1, 31));
    w.dEnd->setDate(Date::fromYmd(2009, 3, 1));
    w.CalcBtn->click();
    EXPECT_EQ(w.lbl360->text(), QStringLiteral("30 days"));
    EXPECT_EQ(w.lbl365->text(), QStringLiteral("29 days"));
    w.dStart->setDate(Date::fromYmd(2009, 3, 2));
    w.CalcBtn->click();
    EXPECT_TRUE(qvtest::prompts().saw("ERROR - Start Date is greater than End Date."));
}

TEST_F(Calculators, PaymentCalculatorWindow)
{
    TfrmPmtCalc w(main.get());
    struct Case {
        int option;
        const char *amount, *rate, *term, *payment, *balloon;
        QLineEdit* TfrmPmtCalc::*shown;
        const char* expected;
    } cases[] = {
        {0, "100000.00", "10.000", "360", "0.00", "0.00", &TfrmPmtCalc::edtMoPmt, "877.57"},
        {1, "100000.00", "10.000", "360", "0.00", "0.00", &TfrmPmtCalc::edtMoPmt, "833.33"},
        {2, "100000.00", "10.000", "360", "833.33", "0.00", &TfrmPmtCalc::edtTerm, "infinite number"},
        {2, "100000.00", "10.000", "infinite number", "877.57", "0.00", &TfrmPmtCalc::edtTerm, "360.00"},
        {3, "100000.00", "10.000", "360", "877.57", "0.00", &TfrmPmtCalc::edtIntRate, "10.000"},
        {3, "95000.00", "10.000", "360", "877.57", "0.00", &TfrmPmtCalc::edtIntRate, "10.620"},
        {0, "36000.00", "0", "360", "0.00", "0.00", &TfrmPmtCalc::edtMoPmt, "100.00"},
        {2, "36000.00", "0", "360", "100", "0.00", &TfrmPmtCalc::edtTerm, "360.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        w.setOption(c.option);
        w.edtLoanAmt->setText(QString::fromLatin1(c.amount));
        w.edtIntRate->setText(QString::fromLatin1(c.rate));
        w.edtTerm->setText(QString::fromLatin1(c.term));
        w.edtMoPmt->setText(QString::fromLatin1(c.payment));
        w.edtBallAmt->setText(QString::fromLatin1(c.balloon));
        w.btnCalc->click();
        EXPECT_EQ((w.*c.shown)->text().toStdString(), c.expected);
    }
    EXPECT_EQ(w.edtBallAmt->text(), QStringLiteral("0.00")) << "the loan term clears the balloon";

    // A term below one month computes nothing.
    qvtest::prompts().clear();
    w.setOption(0);
    w.edtTerm->setText(QStringLiteral("0"));
    w.edtMoPmt->setText(QStringLiteral("1.00"));
    w.btnCalc->click();
    EXPECT_TRUE(qvtest::prompts().saw("Please enter a valid number!"));
    EXPECT_EQ(w.edtMoPmt->text(), QStringLiteral("1.00"));
    // Empty edits take the defaults; a zero rate warns and still computes.
    qvtest::prompts().clear();
    w.edtTerm->clear();
    w.edtIntRate->setText(QStringLiteral("0"));
    w.btnCalc->click();
    EXPECT_EQ(w.edtTerm->text(), QStringLiteral("360"));
    EXPECT_TRUE(qvtest::prompts().saw("Interest rate cannot be equal or less than 0!"));
    EXPECT_EQ(w.edtMoPmt->text(), QStringLiteral("100.00"));
}
