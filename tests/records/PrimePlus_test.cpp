// The adjustable-rate utility: the payment rules it recomputes a loan by, the run over the
// adjustable loans, its window and its report.
#include "records/PrimePlus.h"
#include "records/UtilPrimePlus.h"

#include "RecordsFixture.h"
#include "core/ReportRunner.h"
#include "report/Render.h"
#include "report/Report.h"
#include "support/PdfText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <sys/wait.h>

namespace {

using base::Currency;
using base::Date;
using records::LoanTerms;
using K = rectest::K;

Currency C(const char* s) { return Currency::parse(s); }

LoanTerms Loan(const char* type, const char* amount, double rate, int term)
{
    LoanTerms t;
    t.TYPE_LOAN = type;
    t.PER_PERIOD = "Monthly";
    t.LOANAMT = C(amount);
    t.RATE = rate;
    t.TERM = term;
    return t;
}

records::LoanPaymentResult Adjust(const LoanTerms& t)
{
    records::LoanPaymentOptions o;
    o.adjustableRateUtility = true;
    return records::ComputeLoanPayment(t, o);
}

TEST(AdjustablePayment, TheUtilitysRulesOfEachAmortizationType)
{
    // Interest only: the balloon follows the new payment whatever the funded loan held.
    LoanTerms io = Loan("I", "100000", 9.75, 12);
    io.DATE_FUND = Date::fromYmd(2025, 1, 1);
    io.BALLON_AMT = C("5.00");
    io.BALLON_MOS = 60;
    records::LoanPaymentResult r = Adjust(io);
    EXPECT_EQ(r.PAYMENT, C("812.50"));
    EXPECT_EQ(r.BALLON_AMT, C("100812.5"));
    EXPECT_EQ(r.BALLON_MOS, 12);
    // The loan window keeps a funded loan's balloon.
    EXPECT_FALSE(records::ComputeLoanPayment(io, {}).BALLON_AMT.has_value());

    // "T" keeps its typed payment; a funded loan with a balloon keeps that too.
    LoanTerms typed = Loan("T", "100000", 9.75, 360);
    typed.PAYMENT = C("900.00");
    typed.BALLON_MOS = 360;
    r = Adjust(typed);
    EXPECT_FALSE(r.PAYMENT.has_value());
    ASSERT_TRUE(r.BALLON_AMT.has_value());
    typed.DATE_FUND = Date::fromYmd(2025, 1, 1);
    typed.BALLON_AMT = C("1234.00");
    EXPECT_FALSE(Adjust(typed).BALLON_AMT.has_value());

    // "A": a level payment and always a fresh balloon, funded or not.
    LoanTerms level = Loan("A", "100000", 10, 360);
    level.DATE_FUND = Date::fromYmd(2025, 1, 1);
    level.BALLON_AMT = C("1.00");
    level.BALLON_MOS = 360;
    r = Adjust(level);
    EXPECT_EQ(r.PAYMENT, C("877.57"));
    ASSERT_TRUE(r.BALLON_AMT.has_value());
    EXPECT_NE(*r.BALLON_AMT, C("1.00"));

    // "U": 100,000 at 12 %, 30 days (30/360) from funding to the first payment: L' = 101,000,
    // i = 0.01, 101,000 x 0.01 / ((1 - 1.01^-360) x 1.01).
    LoanTerms u = Loan("U", "100000", 12, 360);
    u.DATE_FUND = Date::fromYmd(2025, 1, 1);
    u.DATE_PMT_1 = Date::fromYmd(2025, 2, 1);
    r = Adjust(u);
    EXPECT_EQ(r.PAYMENT, C("1028.61"));
    EXPECT_EQ(r.BALLON_MOS, 360);
    ASSERT_TRUE(r.BALLON_AMT.has_value());
    EXPECT_GT(*r.BALLON_AMT, Currency());
    EXPECT_LT(*r.BALLON_AMT, C("1100"));
    // "V" takes the payment itself as its balloon, to four decimals.
    u.TYPE_LOAN = "V";
    r = Adjust(u);
    EXPECT_EQ(r.PAYMENT, C("1028.61"));
    ASSERT_TRUE(r.BALLON_AMT.has_value());
    EXPECT_EQ(r.BALLON_AMT->cents(), C("1028.61"));
    EXPECT_NE(*r.BALLON_AMT, C("1028.61"));
    // A zero rate spreads L' over n; no payments makes a straight note; no term computes nothing.
    u.RATE = 0;
    EXPECT_EQ(Adjust(u).PAYMENT, C("277.78"));
    u.PER_PERIOD = "No";
    EXPECT_EQ(Adjust(u).TYPE_LOAN, std::string("S"));
    u.PER_PERIOD = "Monthly";
    u.TERM = 0;
    EXPECT_FALSE(Adjust(u).PAYMENT.has_value());
}

TEST(AdjustablePayment, TheIndexRateMustBeANumber)
{
    EXPECT_EQ(records::ParseIndexRate("7.5"), 7.5);
    EXPECT_EQ(records::ParseIndexRate(" 8 "), 8.0);
    for (const char* bad : {"abc", "", "7.5%", "7,5", "1e3", "nan"})
        EXPECT_EQ(records::ParseIndexRate(bad), std::nullopt) << bad;
}

class PrimePlus : public rectest::RecordsTest {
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
    void loan(const char* account, const char* adjustable, const char* type, const char* margin,
              const char* payment = "0", const char* balance = "0")
    {
        folder.addRow("LOAN", {{"ACCOUNT", account}, {"ADJUSTABLE", adjustable}, {"TYPE_LOAN", type},
                               {"ADJ_MARGIN", margin}, {"LOANAMT", "100000.00"}, {"RATE", "6"},
                               {"TERM", "360"}, {"PER_PERIOD", "Monthly"}, {"DATE_FUND", "20250101"},
                               {"DATE_PMT_1", "20250201"}, {"PAYMENT", payment}, {"REM_BAL", balance},
                               {"BALLON_AMT", "5.00"}, {"BALLON_MOS", "360"}});
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"F_NAME", "ANN"}, {"L_NAME", std::string("LEE ") + account}});
    }
    std::string pdfText()
    {
        report::Report r = report::Report::load(core::ReportFilePath(folder.path(), "QV_UtilPrimePlus.Rpt"));
        core::ReportRequest request;
        request.reportFile = "QV_UtilPrimePlus.Rpt";
        request.formulaNames = {""};
        request.formulaValues = {""};
        core::ApplyReportSettings(r, request, folder.path());
        const std::string pdf = folder.file("adj.pdf");
        report::writePdf(r.run(), pdf);
        const std::string text = qvtest::PdfText(pdf);
        return text;
    }
};

TEST_F(PrimePlus, TheRunConvertsEveryAdjustableLoanAndNamesThoseItCouldNot)
{
    loan("A1", "A", "I", "2.250");
    loan("A2", "A", "A", "");
    loan("A3", "A", "T", "1.000", "900.00");
    loan("A4", "A", "U", "4.500");
    loan("A5", "F", "A", "2.000", "111.11");   // not adjustable
    loan("A6", "A", "A", "1.000", "222.22");   // held by another user
    TUtilPrimePlus w(main.get());
    EXPECT_EQ(w.LoanCount, 5);
    EXPECT_EQ(w.modalResult(), ui::mrNone);

    // A text that is no number changes nothing.
    w.edtPrimeRate->setText(QStringLiteral("abc"));
    w.SetRateBtn->click();
    EXPECT_TRUE(qvtest::prompts().saw("Please enter a valid number!"));
    EXPECT_EQ(field("LOAN", "A1", "RATE"), "6");
    qvtest::prompts().clear();
    w.edtPrimeRate->setText(QStringLiteral("0"));
    w.SetRateBtn->click();
    EXPECT_TRUE(qvtest::prompts().saw("Index rate is zero. Please enter a different value to continue."));
    qvtest::prompts().clear();

    xbase::Table other;
    other.setPath(folder.file("LOAN.DBF"));
    other.open();
    for (other.first(); !other.eof() && other.asString("ACCOUNT") != "A6"; other.next()) {
    }
    other.edit();

    w.edtPrimeRate->setText(QStringLiteral("7.5"));
    w.chkAdjDate->setChecked(true);
    qvtest::prompts().answer(K::OkCancel, ui::Answer::Ok, "This will convert all adjustable loans. Are you sure?");
    w.SetRateBtn->click();
    other.cancel();
    other.close();
    EXPECT_TRUE(qvtest::prompts().saw("which were not converted: A6")) << qvtest::prompts().texts().back();
    EXPECT_FALSE(qvtest::prompts().saw("Rate for all adjustable loans was updated"));

    EXPECT_EQ(field("LOAN", "A1", "RATE"), "9.75");
    EXPECT_EQ(field("LOAN", "A1", "PAYMENT"), "812.5");
    EXPECT_EQ(field("LOAN", "A1", "BALLON_AMT"), "100812.5");
    EXPECT_EQ(field("LOAN", "A2", "RATE"), "7.5");
    EXPECT_EQ(field("LOAN", "A3", "PAYMENT"), "900");
    EXPECT_EQ(field("LOAN", "A4", "RATE"), "12");
    EXPECT_EQ(field("LOAN", "A4", "PAYMENT"), "1028.61");
    EXPECT_EQ(field("LOAN", "A1", "ADJ_DATE"), base::Date::today().toMdy());
    // Untouched: the fixed-rate loan and the loan another user held.
    EXPECT_EQ(field("LOAN", "A5", "RATE"), "6");
    EXPECT_EQ(field("LOAN", "A5", "PAYMENT"), "111.11");
    EXPECT_EQ(field("LOAN", "A6", "RATE"), "6");
    EXPECT_EQ(field("LOAN", "A6", "PAYMENT"), "222.22");
    EXPECT_EQ(field("LOAN", "A6", "ADJ_DATE"), "");
}

TEST_F(PrimePlus, NoAdjustableLoansClosesTheWindowAndAReadOnlyUserCannotSetRates)
{
    loan("A5", "F", "A", "2.000");
    {
        qvtest::prompts().expectMessage(K::Information, "No adjustable loans found!");
        TUtilPrimePlus w(main.get());
        EXPECT_EQ(w.modalResult(), ui::mrCancel);
    }
    loan("A1", "A", "I", "2.250");
    data->ReadOnlyUser = true;
    TUtilPrimePlus w(main.get());
    EXPECT_FALSE(w.SetRateBtn->isEnabled());
}

TEST_F(PrimePlus, TheReportListsTheAdjustableLoansWithTheirTotals)
{
    loan("A1", "A", "I", "2.250", "812.50", "100000.00");
    loan("A2", "A", "A", "", "500.00", "50000.00");
    loan("A5", "F", "A", "2.000", "111.11", "7777.00");
    {
        // Rates 9.75 and 7.5 after a run at 7.5.
        xbase::Table t;
        t.setPath(folder.file("LOAN.DBF"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.setFloat("RATE", t.asString("ACCOUNT") == "A1" ? 9.75 : 7.5);
            t.post();
        }
    }
    const std::string text = pdfText();
    EXPECT_NE(text.find("LEE A1"), std::string::npos) << text;
    EXPECT_NE(text.find("LEE A2"), std::string::npos);
    EXPECT_EQ(text.find("LEE A5"), std::string::npos);
    EXPECT_NE(text.find("Adjustable loans: 2"), std::string::npos);
    EXPECT_NE(text.find("1,312.50"), std::string::npos);
    EXPECT_NE(text.find("150,000.00"), std::string::npos);
    // (100,000 x 9.75 + 50,000 x 7.5) / 150,000.
    EXPECT_NE(text.find("9.000"), std::string::npos);
    EXPECT_LT(text.find("LEE A1"), text.find("LEE A2"));

    // The window's Report button runs the same file through the runner.
    TfrmCRpt runner;
    frmCRpt = &runner;
    TUtilPrimePlus w(main.get());
    w.ReportBtn->click();
    settle();
    ui::ReportPreview* preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->windowTitle().startsWith(QStringLiteral("Adjustable Rate Loans Report")));
    EXPECT_TRUE(previewShows(*preview, "Adjustable loans: 2"));
    EXPECT_FALSE(previewShows(*preview, "LEE A5"));
}

} // namespace
