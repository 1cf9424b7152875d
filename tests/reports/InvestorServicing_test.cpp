// The investor and servicing report dialogs: their selections and formulas, the assessment's
// amount and parts, what each report file prints over a small data folder, and the dialogs' own
// behaviour (the counselor range, the trust account, the sub servicing answers).
#include "ReportsFixture.h"

#include "core/Placeholders.h"
#include "reports/InvestorServicingDialogs.h"
#include "reports/LenderStatement.h"
#include "ui/DatePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using base::Currency;
using base::Date;
using reports::DialogValues;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }

std::string Value(const core::ReportRequest& r, const std::string& name)
{
    const auto it = std::find(r.formulaNames.begin(), r.formulaNames.end(), name);
    return it == r.formulaNames.end() ? std::string("<none>") : r.formulaValues[it - r.formulaNames.begin()];
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- selections and formulas ------------------------------------------------------------------

// Over a data folder that holds the report files, so that the QV_ files are chosen.
class InvestorServicing : public rpttest::ReportsTest {};

// Runs the four combinations of sort and grand total. The grand total box decides the file before
// the sort does, while the sort alone decides the selection: Borrower with grand total takes
// QV_TFEEG.RPT but keeps the borrower selection.
TEST_F(InvestorServicing, FeesSelectionAndFiles)
{
    DialogValues v;
    v.startDate = D(2024, 1, 1);
    v.endDate = D(2024, 1, 31);
    v.companyName = "First Lending";
    // Compared as exact text, so brackets, spaces and the zero-padded month and day all count. It
    // keeps rows whose two fees add up to more than zero, drops the account FEES, and takes both
    // ends of the period from the dialog's dates.
    const std::string byBorrower =
        "(({Chk_hist.SRVC_FEE}+{Chk_hist.OTHER_FEES}>0) and ({Chk_hist.ACCOUNT} <> \"FEES\")) and "
        "({Chk_hist.CHK_DATE} in Date (2024, 01, 01) to Date (2024, 01, 31))";
    struct Case {
        const char* sortBy;
        bool grand;
        const char* file;
        std::string selection;
    } cases[] = {
        {"Check", false, "QV_TFEES.RPT", ""},
        {"Borrower", false, "QV_TFEEA.RPT", byBorrower},
        {"Borrower", true, "QV_TFEEG.RPT", byBorrower},
        {"Check", true, "QV_TFEEG.RPT", ""},
    };
    // The same DialogValues serves all the cases. Both settings are written on each pass, so
    // nothing carries over from the case before.
    for (const Case& c : cases) {
        v.choices["RadioSelection"] = c.sortBy;
        v.checks["ckbxGrandTotal"] = c.grand;
        const reports::Outcome o = reports::FeesCollectedRuns(v);
        ASSERT_EQ(o.runs.size(), 1u);
        const core::ReportRequest& r = o.runs[0];
        EXPECT_EQ(r.reportFile, c.file) << c.sortBy << c.grand;
        EXPECT_EQ(r.recordSelection, c.selection) << c.sortBy << c.grand;
        EXPECT_EQ(r.windowTitle, "Fees Collected Report");
        EXPECT_EQ(r.reportTitle, "From 01/01/2024 To 01/31/2024");
        // Vectors compare element by element, so this fixes the order of the formulas as well as
        // their names.
        EXPECT_EQ(r.formulaNames, (std::vector<std::string>{"CompanyName", "StartDate", "EndDate"}));
        EXPECT_EQ(Value(r, "StartDate"), "Date(2024, 01, 01)");
    }
}

TEST_F(InvestorServicing, InvestorListingSelectionAndSort)
{
    // The two boxes add independent clauses. Leaving inactive investors out gives the "not"
    // clause, the break box gives the counselor range, and "And" appears only when both are there.
    // With neither clause the selection is empty. The double space before "And" and the trailing
    // spaces are part of the expected text.
    struct Case {
        bool inactive, brk;
        const char* selection;
    } cases[] = {
        {false, true,
         "not {investor.INACTIVE}  And (({investor.COUNSELOR} >= \"A\") and ({investor.COUNSELOR} <= \"M\")) "},
        {true, true, "(({investor.COUNSELOR} >= \"A\") and ({investor.COUNSELOR} <= \"M\")) "},
        {false, false, "not {investor.INACTIVE} "},
        {true, false, ""},
    };
    for (const Case& c : cases) {
        DialogValues v;
        v.checks["ckbxInclInactive"] = c.inactive;
        v.checks["ckbxBreak"] = c.brk;
        v.choices["StartCouns"] = "A";
        v.choices["EndCouns"] = "M";
        v.choices["cbxSortBy"] = "Name";
        const reports::Outcome o = reports::InvestorListingRuns(v);
        ASSERT_EQ(o.runs.size(), 1u);
        EXPECT_EQ(o.runs[0].recordSelection, c.selection);
        // Sorting by "Name" goes by REF_NAME, not by INV_NAME.
        EXPECT_EQ(Value(o.runs[0], "cSortBy"), "{Investor.REF_NAME}");
        EXPECT_EQ(Value(o.runs[0], "lBreakByCouns"), c.brk ? "True" : "False");
        EXPECT_EQ(o.runs[0].reportFile, "QV_IList.Rpt");
    }
    EXPECT_EQ(reports::InvestorListingSort("Account"), "{Investor.INV_NUM}");
}

// Checks how the dialog's choices turn into formula values: text is put in single quotes, as in
// 'N' or 'I1', while a check box becomes a bare True or False.
TEST_F(InvestorServicing, PortfolioAndShareFormulas)
{
    EXPECT_EQ(reports::NetOrGross("Net Payment"), "'N'");
    EXPECT_EQ(reports::NetOrGross("Gross Payment"), "'G'");
    DialogValues v;
    v.startInv = "I1";
    // An empty end investor stands for a range of one: with a start of I1, EndInvNum is expected
    // to come out as 'I1' too.
    v.endInv = "";
    v.companyName = "First Lending";
    v.choices["cbxSortBy"] = "Counselor";
    v.choices["cbxPrint"] = "Gross Payment";
    v.checks["ckbxInclZeroShare"] = true;
    const reports::Outcome o = reports::ShareReportRuns(v);
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].reportFile, "QV_IShrC.Rpt");
    EXPECT_EQ(o.runs[0].windowTitle, "Investor Share Report");
    // InclPaidOff is expected in the list although the paid-off box was never set here, so an
    // unset box still sends its formula.
    EXPECT_EQ(o.runs[0].formulaNames, (std::vector<std::string>{"CompanyName", "InclPaidOff", "Net_or_Gross",
                                                                "StartInvNum", "EndInvNum", "lInclZeroShareBal"}));
    EXPECT_EQ(Value(o.runs[0], "EndInvNum"), "'I1'");
    EXPECT_EQ(Value(o.runs[0], "lInclZeroShareBal"), "True");
}

TEST_F(InvestorServicing, DepositSlipSelectionAndBank)
{
    // The first argument picks the date field: false filters on DEP_DATE, true on REC_DATE. Rows
    // with the code TR are left out in this text, and the trust name is matched with single quotes
    // where the code has double ones.
    EXPECT_EQ(reports::DepositSlipSelection(false, D(2024, 3, 1), D(2024, 3, 31), "T1"),
              "{TRUST1.DEP_DATE} in Date (2024, 03, 01) to Date (2024, 03, 31) and (not ({TRUST1.CODE} = \"TR\")) "
              " And {TRUST1.TRUST_NAME} = 'T1'");
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with the given part.
    EXPECT_EQ(reports::DepositSlipSelection(true, D(2024, 3, 1), D(2024, 3, 31), "T1").rfind("{TRUST1.REC_DATE} in", 0),
              0u);
    // Filled by position, so the order here must follow the order of the struct's fields. The
    // expected values show bank and branch joined into one line, the address and account
    // upper-cased, and the trust name T1 in none of them.
    reports::TrustBank b{"T1", "Reno Bank", "Main", "1 Bank St", "Reno", "NV", "89501", "998877"};
    const reports::Formulas f = reports::DepositSlipFormulas(b);
    EXPECT_EQ(f.names, (std::vector<std::string>{"Co_Name", "Co_Street", "Co_City_State", "Co_Bank_Acct"}));
    EXPECT_EQ(f.values, (std::vector<std::string>{"'RENO BANK MAIN'", "'1 BANK ST'", "'RENO, NV 89501'",
                                                  "'BANK ACCOUNT# 998877'"}));
}

TEST_F(InvestorServicing, AssessedAmountAndItsParts)
{
    // A typed zero is a valid amount and gives "0.00", while an empty field is refused. Dollar
    // sign, commas and outer spaces are accepted. A sum such as "1000+1" is not worked out but
    // refused.
    struct Case {
        const char* typed;
        const char* amount;  // empty: refused
    } cases[] = {
        {"1,000", "1000.00"}, {"$1,234.56", "1234.56"}, {" 75 ", "75.00"}, {"0", "0.00"},
        {"ten", ""},          {"", ""},                 {"1.2.3", ""},     {"1000+1", ""},
    };
    for (const Case& c : cases) {
        const auto a = reports::ParseAssessedAmount(c.typed);
        // A refused amount has no value and is turned into an empty string here, which is how the
        // table marks refusal. No accepted amount can look like that, since even zero prints as
        // "0.00".
        EXPECT_EQ(a ? a->toString(2) : std::string(), c.amount) << c.typed;
    }
    // 1000 times 0.33333333 rounds to 333.33, and three of those make only 999.99. The last part
    // must take the missing cent, 333.34, so that the parts add up to the assessed amount.
    const long double third = 0.33333333L;
    const std::vector<Currency> parts = reports::AssessmentParts(Currency::parse("1000"), {third, third, third});
    std::vector<std::string> text;
    for (const Currency& p : parts)
        text.push_back(p.toString(2));
    EXPECT_EQ(text, (std::vector<std::string>{"333.33", "333.33", "333.34"}));

    DialogValues v;
    v.account = "A1";
    v.companyName = "First Lending";
    // The amount travels as the text that was typed, so parsing and refusal happen in
    // AssessmentRuns. The same values are used again below with a good amount.
    v.choices["edtAssessAmount"] = "ten";
    EXPECT_EQ(reports::AssessmentRuns(v).refusal, reports::kInvalidNumber);
    v.choices["edtAssessAmount"] = "1,000";
    // The line break must become a space, because the comment is sent to the report as one quoted
    // formula string.
    v.choices["memoDesc"] = "Roof\nrepair";
    const reports::Outcome o = reports::AssessmentRuns(v);
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].formulaNames, (std::vector<std::string>{"Co_Name", "Comments", "AssessedAmount", "cAct"}));
    // The amount goes out as a bare number without the comma that was typed, while the comment and
    // the account are quoted strings.
    EXPECT_EQ(Value(o.runs[0], "AssessedAmount"), "1000.00");
    EXPECT_EQ(Value(o.runs[0], "Comments"), "'Roof repair'");
    EXPECT_EQ(Value(o.runs[0], "cAct"), "'A1'");
}

// ---- the report files over a data folder ----------------------------------------------------------

class ServicingReports : public rpttest::ReportsTest {
protected:
    // Base data for the tests below: one loan held 60/40 by two investors with different
    // counselors. Shares of the 90,000.00 balance are 54,000.00 and 36,000.00, and of the 1,000.00
    // payment 600.00 and 400.00. Many expected figures come from these rows, so a change here
    // moves them.
    void SetUp() override
    {
        rpttest::ReportsTest::SetUp();
        investor("I1", "Ida Penn", "A");
        investor("I2", "Otto Berg", "B");
        // The lender statement's worked loan: 100,000.00 at 12 %, payment 1,000.00, balance 90,000.00.
        folder.addRow("LOAN", {{"ACCOUNT", "A1"}, {"LOANAMT", "100000"}, {"REM_BAL", "90000"}, {"PAYMENT", "1000"},
                               {"RATE", "12"}, {"LOAN_STAT", "C"}, {"INT_PAID_2", "20250301"},
                               {"NEXT_PMT", "20250401"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "A1"}, {"F_NAME", "Sam"}, {"L_NAME", "Smith"}});
        share("I1", "A1", "60000", "0.6");
        share("I2", "A1", "40000", "0.4");
    }
    // Writes the same name to INV_NAME and REF_NAME, so sorting and printing agree. The tax number
    // and bank account are fixed values, which lets the masking tests search a report for the full
    // numbers. DIRECT_DEP is set, as the deposit letter tests need.
    void investor(const std::string& num, const std::string& name, const std::string& counselor)
    {
        folder.addRow("INVESTOR", {{"INV_NUM", num}, {"INV_NAME", name}, {"REF_NAME", name}, {"INV_STREET", "1 Oak St"},
                                   {"INV_CITY", "Reno"}, {"INV_STATE", "NV"}, {"INV_ZIP", "89501"},
                                   {"COUNSELOR", counselor}, {"INV_SSN", "123-45-6789"},
                                   {"I_BK_NAME", "Reno Bank"}, {"I_BK_ACCT", "5550004321"}, {"DIRECT_DEP", "T"}});
    }
    // Adds a share with a 1 % servicing fee and a minimum of 75, the same terms that the portfolio
    // test hands to the payment rule. No DATE_OUT is given; the assessment test adds a row with
    // that date to get a share that must be left out.
    void share(const std::string& inv, const std::string& account, const std::string& amount, const std::string& pct)
    {
        folder.addRow("SHARE", {{"INV_NUM", inv}, {"ACCOUNT", account}, {"AMT_INVEST", amount}, {"PRCT_SHARE", pct},
                                {"SRVC_D_P", "%"}, {"SRVC_FEE", "1"}, {"SRVC_MIN", "75"}, {"DATE_IN", "20200101"}});
    }
    // Expects a run that was not refused and prints its one request. The EXPECT checks let the
    // test go on after a failure, so an empty list of runs has to be caught before runs[0] is
    // read. The empty text returned then makes the searches for printed parts fail as well.
    std::string Pdf(const reports::Outcome& o)
    {
        EXPECT_EQ(o.refusal, "");
        EXPECT_EQ(o.runs.size(), 1u);
        return o.runs.empty() ? std::string() : PdfOf(o.runs[0]);
    }
};

// Reads each report file as plain text and requires the shared payment formulas in it word for
// word. Whoever changes kInvestorPaymentFormulas must therefore change these four files too. A
// file that can't be opened gives empty text and fails under its own name.
TEST_F(ServicingReports, TheShareFilesHoldThePaymentRule)
{
    for (const char* file : {"QV_IPort.RPT", "QV_IShar.Rpt", "QV_IShrN.Rpt", "QV_IShrC.Rpt"}) {
        std::ifstream in(core::ReportFilePath(folder.path(), file));
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(Has(text.str(), reports::kInvestorPaymentFormulas)) << file;
    }
}

TEST_F(ServicingReports, PortfolioGrossAndNetAsTheLenderStatement)
{
    // PortfolioRuns takes the investor from the data module and not from the dialog values, so it
    // has to be set before the run.
    data->CurInvestor = "I1";
    // These terms repeat what share() stores for I1. If the two drift apart, the rule and the
    // printed report are no longer worked out from the same input.
    reports::ShareFees fees;
    fees.kind = "%";
    fees.srvcFee = 1;
    fees.srvcMin = Currency::parse("75");
    fees.amtInvest = Currency::parse("60000");
    for (bool net : {false, true}) {
        DialogValues v;
        v.companyName = "First Lending";
        v.choices["cbxPrint"] = net ? "Net Payment" : "Gross Payment";
        const reports::Outcome o = reports::PortfolioRuns(*data, v);
        ASSERT_EQ(o.runs.size(), 1u);
        EXPECT_EQ(Value(o.runs[0], "Net_or_Gross"), net ? "'N'" : "'G'");
        EXPECT_EQ(Value(o.runs[0], "InvNum"), "'I1'");
        const std::string pdf = Pdf(o);
        // The same figures go through the C++ rule and through the report. Gross is 0.6 of
        // 1,000.00, so 600.00. For net, 1 % a year on 54,000.00 is only 45.00 a month, so the
        // minimum of 75.00 applies and leaves 525.00.
        const reports::InvestorPayment rule =
            reports::InvestorPaymentRule(Currency::parse("1000"), Currency::parse("90000"), 0.6L, 12, fees, net);
        EXPECT_EQ(rule.payment.toString(2), net ? "525.00" : "600.00");
        // The payment searched for is the rule's own result, which ties the report to the lender
        // statement. The rate is printed as 12.000 gross and as 11.000 net, after the 1 % fee.
        for (const std::string& part : {std::string("Ida Penn"), std::string("1 Oak St"), std::string("Smith"),
                                        std::string("60.0000"), std::string("54,000.00"), rule.payment.toString(2),
                                        std::string(net ? "11.000" : "12.000"), std::string("04/01/2025")})
            EXPECT_TRUE(Has(pdf, part)) << net << " " << part << "\n" << pdf;
        // Otto Berg holds the other 40 % of the same loan, so his name would show up if shares
        // were picked by loan and not by investor.
        EXPECT_FALSE(Has(pdf, "Otto Berg")) << pdf;
    }
}

TEST_F(ServicingReports, ShareReportsSumBothInvestors)
{
    // A loan with no balance left, wholly held by I2. It must stay out of the report until the
    // boxes for paid-off loans and zero shares are set.
    folder.addRow("LOAN", {{"ACCOUNT", "Z1"}, {"LOANAMT", "1000"}, {"REM_BAL", "0"}, {"RATE", "10"}});
    share("I2", "Z1", "1000", "1");  // paid off: a zero investor balance
    for (const char* sortBy : {"Investor Account", "Investor Name", "Counselor"}) {
        DialogValues v;
        v.startInv = "";
        v.endInv = "ZZZ";
        v.companyName = "First Lending";
        v.choices["cbxSortBy"] = sortBy;
        v.choices["cbxPrint"] = "Gross Payment";
        const std::string pdf = Pdf(reports::ShareReportRuns(v));
        // The last two figures are totals over both investors: 54,000.00 and 36,000.00 make
        // 90,000.00, and 600.00 and 400.00 make 1,000.00.
        for (const char* part : {"Ida Penn", "Otto Berg", "54,000.00", "36,000.00", "600.00", "400.00", "90,000.00",
                                 "1,000.00"})
            EXPECT_TRUE(Has(pdf, part)) << sortBy << " " << part << "\n" << pdf;
        EXPECT_FALSE(Has(pdf, "Z1")) << sortBy << "\n" << pdf;
        // The same values are run again with both boxes on, because Z1 is a paid-off loan and a
        // zero share at once.
        v.checks["ckbxPaidOff"] = true;
        v.checks["ckbxInclZeroShare"] = true;
        EXPECT_TRUE(Has(Pdf(reports::ShareReportRuns(v)), "Z1")) << sortBy;
    }
}

TEST_F(ServicingReports, FeesCollectedByCheckBorrowerAndTotals)
{
    // Adds a check dated inside the period. A broker check number of "0" stands for fees not yet
    // paid out, which the report by check lists under "Not yet paid".
    auto check = [&](const char* srvc, const char* dif, const char* other, const char* brokerCheck) {
        folder.addRow("CHK_HIST", {{"ACCOUNT", "A1"}, {"INV_NUM", "I1"}, {"CHK_DATE", "20240115"},
                                   {"SRVC_FEE", srvc}, {"SVCDIF_FEE", dif}, {"OTHER_FEES", other},
                                   {"SRVC_FEE_C", brokerCheck}, {"SRVC_FEE_D", "20240120"}});
    };
    // Servicing 50 and difference 5 give 55.00 on broker check 9001, and the second row adds 7.00
    // of other fees, 62.00 in all. The third row has no fees and must not be counted.
    check("50", "5", "0", "9001");
    check("0", "0", "7", "0");
    check("0", "0", "0", "0");
    // A row on the account FEES, whose 99.00 must not be printed in any of the three layouts. By
    // check the record selection is empty, so there something other than that text has to keep the
    // row out.
    folder.addRow("CHK_HIST", {{"ACCOUNT", "FEES"}, {"INV_NUM", "I1"}, {"CHK_DATE", "20240115"}, {"SRVC_FEE", "99"}});
    DialogValues v;
    v.startDate = D(2024, 1, 1);
    v.endDate = D(2024, 1, 31);
    v.companyName = "First Lending";
    struct Case {
        const char* sortBy;
        bool grand;
        std::vector<const char*> parts;
    } cases[] = {
        {"Check", false, {"Broker check 9001", "Not yet paid", "55.00", "7.00", "62.00", "Smith"}},
        {"Borrower", false, {"A1", "55.00", "7.00", "62.00", "Smith"}},
        {"Borrower", true, {"Servicing fees", "50.00", "5.00", "7.00", "62.00", "Entries"}},
    };
    for (const Case& c : cases) {
        v.choices["RadioSelection"] = c.sortBy;
        v.checks["ckbxGrandTotal"] = c.grand;
        const std::string pdf = Pdf(reports::FeesCollectedRuns(v));
        for (const char* part : c.parts)
            EXPECT_TRUE(Has(pdf, part)) << c.sortBy << " " << part << "\n" << pdf;
        EXPECT_FALSE(Has(pdf, "99.00")) << pdf;
    }
    v.choices["RadioSelection"] = "Borrower";
    v.checks["ckbxGrandTotal"] = true;
    const std::string totals = Pdf(reports::FeesCollectedRuns(v));
    // Cuts out the rest of the line that starts at "Entries" and looks for the count in it. The
    // two rows with fees count; the row without fees and the FEES row do not. Without a newline
    // after it, substr simply runs to the end of the text.
    const std::size_t at = totals.find("Entries");
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(Has(totals.substr(at, totals.find('\n', at) - at), "2")) << totals;
}

TEST_F(ServicingReports, DepositLetterShowsOnlyTheAccountsLastFour)
{
    // No zip code is given, so the company's city line must end after the state, as 'Reno, NV'.
    folder.setCompany({{"CO_NAME", "First Lending"}, {"CO_STREET", "9 Main St"}, {"CO_CITY", "Reno"},
                       {"CO_STATE", "NV"}, {"CO_OPER", "Olive Oper"}});
    folder.addRow("CHK_HIST", {{"ACCOUNT", "A1"}, {"INV_NUM", "I1"}, {"CHK_DATE", "20240310"}, {"CHK_NUM", "1201"},
                               {"PRINCIPAL", "100"}, {"INTEREST", "500"}, {"SRVC_FEE", "50"}, {"TOTAL_CHK", "550"},
                               {"BORR_LNAME", "Smith"}});
    folder.addRow("CHK_HIST", {{"ACCOUNT", "A1"}, {"INV_NUM", "I1"}, {"CHK_DATE", "20240410"}, {"CHK_NUM", "1301"},
                               {"TOTAL_CHK", "777"}});  // after the period
    // I3 has a check inside the period and direct deposit switched on, so it is DIRECT_PC that
    // must keep this investor out of the letters.
    folder.addRow("INVESTOR", {{"INV_NUM", "I3"}, {"INV_NAME", "Paper Check"}, {"DIRECT_DEP", "T"},
                               {"DIRECT_PC", "T"}});
    folder.addRow("CHK_HIST", {{"ACCOUNT", "A1"}, {"INV_NUM", "I3"}, {"CHK_DATE", "20240310"}, {"TOTAL_CHK", "10"}});
    DialogValues v;
    v.startDate = D(2024, 3, 1);
    v.endDate = D(2024, 3, 31);
    const reports::Outcome o = reports::DirectDepositRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].reportTitle, "From 03/01/2024 To 03/31/2024");
    EXPECT_EQ(Value(o.runs[0], "Co_Operator"), "'Olive Oper'");
    EXPECT_EQ(Value(o.runs[0], "Co_CityStZip"), "'Reno, NV'");
    EXPECT_EQ(Value(o.runs[0], "EndDate"), "Date(2024, 03, 31)");
    const std::string pdf = Pdf(o);
    // The account 5550004321 may appear only as "ending 4321". The net of 550.00 is principal 100
    // plus interest 500 less the fee of 50.
    for (const char* part : {"Ida Penn", "ending 4321", "Reno Bank", "1201", "500.00", "550.00", "Olive Oper",
                             "From 03/01/2024 To 03/31/2024"})
        EXPECT_TRUE(Has(pdf, part)) << part << "\n" << pdf;
    for (const char* absent : {"5550004321", "1301", "Paper Check"})
        EXPECT_FALSE(Has(pdf, absent)) << absent << "\n" << pdf;
}

TEST_F(ServicingReports, ADepositLetterOverTwoPagesCarriesTheAddresseeCaptionsAndPageNumber)
{
    folder.setCompany({{"CO_NAME", "First Lending"}, {"CO_OPER", "Olive Oper"}});
    // Sixty checks are enough to run over one page. They are numbered 2000 to 2059 at 10.00 each,
    // so the second page must hold the last number and the total of 600.00.
    for (int i = 0; i < 60; ++i)
        folder.addRow("CHK_HIST", {{"ACCOUNT", "A1"}, {"INV_NUM", "I1"}, {"CHK_DATE", "20240310"},
                                   {"CHK_NUM", std::to_string(2000 + i)}, {"TOTAL_CHK", "10"}, {"BORR_LNAME", "Smith"}});
    DialogValues v;
    v.startDate = D(2024, 3, 1);
    v.endDate = D(2024, 3, 31);
    const std::string pdf = Pdf(reports::DirectDepositRuns(*data, v));
    const std::size_t ff = pdf.find('\f');
    ASSERT_NE(ff, std::string::npos) << pdf;
    // A form feed separates the pages in the text. Page two runs from the first feed to the next;
    // if there is no second one, the length becomes very large and substr takes all that is left.
    const std::string one = pdf.substr(0, ff), two = pdf.substr(ff + 1, pdf.find('\f', ff + 1) - ff - 1);
    for (const char* part : {"Ida Penn (continued)", "Page 2", "Check #", "Principal", "Net", "2059", "600.00", "Olive Oper"})
        EXPECT_TRUE(Has(two, part)) << part << "\n" << two;
    // The continuation line and the page number belong to later pages, so the first page must show
    // neither.
    EXPECT_FALSE(Has(one, "continued"));
    EXPECT_FALSE(Has(one, "Page 1"));
}

TEST_F(ServicingReports, InvestorListingsMaskTheNumbers)
{
    DialogValues v;
    v.companyName = "First Lending";
    v.choices["cbxSortBy"] = "Name";
    const std::string list = Pdf(reports::InvestorListingRuns(v));
    for (const char* part : {"Ida Penn", "Otto Berg", "Reno, NV"})
        EXPECT_TRUE(Has(list, part)) << part << "\n" << list;
    EXPECT_LT(list.find("Ida Penn"), list.find("Otto Berg"));
    // Turns the same values into the detailed listing. The counselor range from A to A keeps Ida
    // Penn and drops Otto Berg, whose counselor is B.
    v.checks["ckbxDetail"] = true;
    v.checks["ckbxBreak"] = true;
    v.choices["StartCouns"] = "A";
    v.choices["EndCouns"] = "A";
    const std::string detail = Pdf(reports::InvestorListingRuns(v));
    for (const char* part : {"Ida Penn", "***-**-6789", "ending 4321", "Counselor: A", "1 Oak St"})
        EXPECT_TRUE(Has(detail, part)) << part << "\n" << detail;
    // Both full numbers are in Ida Penn's row, so finding either one here would mean that it was
    // printed without its mask.
    for (const char* absent : {"Otto Berg", "123-45-6789", "5550004321"})
        EXPECT_FALSE(Has(detail, absent)) << absent << "\n" << detail;
}

TEST_F(ServicingReports, AssessmentPartsAddUpInTheReport)
{
    folder.addRow("LOAN", {{"ACCOUNT", "B1"}, {"REM_BAL", "1000"}});
    // Three equal shares of 0.33333333 print as 33.3333 percent, and 1,000.00 splits into 333.33,
    // 333.33 and 333.34. I4 has no INVESTOR row in this data, yet its part is still needed to
    // reach the total.
    for (const char* inv : {"I1", "I2", "I4"})
        share(inv, "B1", "100", "0.33333333");
    // DATE_OUT marks a share that has ended. It must get no part of the assessment; counted in,
    // its 0.5 would bring the shares to about 1.5.
    folder.addRow("SHARE", {{"INV_NUM", "I5"}, {"ACCOUNT", "B1"}, {"PRCT_SHARE", "0.5"}, {"DATE_OUT", "20240101"}});
    DialogValues v;
    v.account = "B1";
    v.companyName = "First Lending";
    v.choices["edtAssessAmount"] = "$1,000";
    v.choices["memoDesc"] = "Roof repair";
    const std::string pdf = Pdf(reports::AssessmentRuns(v));
    for (const char* part : {"Ida Penn", "33.3333", "333.33", "333.34", "1,000.00", "Roof repair"})
        EXPECT_TRUE(Has(pdf, part)) << part << "\n" << pdf;
    EXPECT_FALSE(Has(pdf, "I5")) << pdf;
}

// Adds two trust accounts and five deposits to the servicing data. Two deposits belong on the
// March slip of T1, 250.00 and 125.50, together 375.50. The other three each fail one condition:
// the code TR, the trust account T2, or a date in April.
class DepositSlip : public ServicingReports {
protected:
    void SetUp() override
    {
        ServicingReports::SetUp();
        folder.addRow("BANKTRST", {{"TRUST_NAME", "T1"}, {"TRCKG_ACCT", "998877"}, {"TR_BKNAME", "Reno Bank"},
                                   {"TR_BRANCH", "Main"}, {"TR_BKSTRET", "1 Bank St"}, {"TR_BKCITY", "Reno"},
                                   {"TR_BKSTATE", "NV"}, {"TR_BKZIP", "89501"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "T2"}, {"TRCKG_ACCT", "111"}});
        deposit("T1", "20240305", "250", "Ann Able", "");
        deposit("T1", "20240306", "125.50", "", "Escrow refund");
        deposit("T1", "20240306", "40", "", "Transfer", "TR");
        deposit("T2", "20240306", "999", "Other bank", "");
        deposit("T1", "20240401", "888", "Later", "");
    }
    // Stores one date as both deposit and record date, so either choice of date field finds the
    // same rows. The code is "DP" unless the caller gives another.
    void deposit(const std::string& trust, const std::string& date, const std::string& amount,
                 const std::string& payee, const std::string& desc, const std::string& code = "DP")
    {
        folder.addRow("TRUST1", {{"TRUST_NAME", trust}, {"DEP_DATE", date}, {"REC_DATE", date},
                                 {"DEP_AMOUNT", amount}, {"PAID_TO", payee}, {"DESC", desc}, {"CODE", code}});
    }
};

TEST_F(DepositSlip, PrintsTheTrustAccountsDepositsAndMakesItCurrent)
{
    DialogValues v;
    v.startDate = D(2024, 3, 1);
    v.endDate = D(2024, 3, 31);
    // Typed in lower case on purpose: the account has to be found regardless of case, and
    // TrustAccount must then hold the stored spelling, T1.
    v.choices["cbxTrust"] = "t1";
    v.choices["SortBy"] = "Deposit Date";
    const reports::Outcome o = reports::DepositSlipRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].windowTitle, "Deposit Slip");
    EXPECT_EQ(o.runs[0].reportFile, "QYV_DSlp.Rpt");
    EXPECT_EQ(o.runs[0].reportTitle, "Deposited From 03/01/2024 To 03/31/2024");
    // DepositSlipRuns does more than build the request: it also makes the chosen trust account the
    // current one in the data module.
    EXPECT_EQ(data->TrustAccount, "T1");
    const std::string pdf = Pdf(o);
    for (const char* part : {"RENO BANK MAIN", "BANK ACCOUNT# 998877", "Ann Able", "Escrow refund", "375.50",
                             "Deposited From 03/01/2024"})
        EXPECT_TRUE(Has(pdf, part)) << part << "\n" << pdf;
    for (const char* absent : {"Transfer", "Other bank", "Later"})
        EXPECT_FALSE(Has(pdf, absent)) << absent << "\n" << pdf;
    v.choices["cbxTrust"] = "NOPE";
    EXPECT_EQ(reports::DepositSlipRuns(*data, v).refusal, reports::kNoTrustAccount);
}

TEST_F(DepositSlip, DialogShowsTheTrustAccountAndCleansTheDataFolder)
{
    data->TrustAccount = "T2";
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete and closed before the dialog is created.
    for (const char* name : {"TRUSTTMP.DBF", "TRUSTTMP.CDX"})
        std::ofstream(folder.file(name)) << "x";
    {
        // The window has no parent, so the unique_ptr owns it. The inner block destroys it before
        // the checks on the leftover files and on the table's use count.
        const std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgEscDepoSlip", nullptr, true));
        auto* dlg = dynamic_cast<reports::TBorrowerReportDialog*>(w.get());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle().toStdString(), "Escrow Check Deposit Slip");
        auto* trust = dlg->findChild<QComboBox*>(QStringLiteral("cbxTrust"));
        ASSERT_NE(trust, nullptr);
        EXPECT_EQ(trust->count(), 2);
        EXPECT_EQ(trust->currentText().toStdString(), "T2");
        // The dialog opens on the current account, T2. Picking T1 and pressing OK must change both
        // the data module and the main window's panel.
        trust->setCurrentText(QStringLiteral("T1"));
        dlg->OKBtnClick();
        settle();
        ASSERT_NE(ShownPreview(), nullptr);
        EXPECT_EQ(data->TrustAccount, "T1");
        EXPECT_EQ(main->PanelText(4), "T1");
        dlg->FormClose();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("TRUSTTMP.DBF")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("TRUSTTMP.CDX")));
    // The dialog must have given back its hold on the trust table by now; a count above zero would
    // mean that the table is still in use.
    EXPECT_EQ(data->UseCount(data->tblBankTrust), 0);
}

// ---- the dialogs ------------------------------------------------------------------------------------

TEST_F(ServicingReports, TheEightDialogsAreBuilt)
{
    struct Case {
        const char* cls;
        const char* caption;
    } cases[] = {
        {"TDlgDirectDeposit", "Direct Deposit Letter"}, {"TDlgFeesColl", "Fees Collected Report"},
        {"TDlgInvePort", "Investor Portfolio"},         {"TDlgShareRpt", "Investor Share Report"},
        {"TDlgInvList", "Investor Listing"},            {"TDlgEscDepoSlip", "Escrow Check Deposit Slip"},
        {"TfrmBorrAssessment", "Investor Assessments"}, {"TfrmSubServ", "Sub Servicing Reports"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(core::IsPlaceholderClass(c.cls)) << c.cls;
        const std::unique_ptr<QWidget> w(core::CreateWindowOf(c.cls, nullptr, true));
        // Proves that each class is built on the shared dialog base, which the static casts in the
        // tests below rely on.
        ASSERT_NE(dynamic_cast<reports::TBorrowerReportDialog*>(w.get()), nullptr) << c.cls;
        EXPECT_EQ(w->windowTitle().toStdString(), c.caption);
    }
    const std::unique_ptr<QWidget> fees(core::CreateWindowOf("TDlgFeesColl", nullptr, true));
    auto* f = static_cast<reports::TBorrowerReportDialog*>(fees.get());
    EXPECT_EQ(f->StartDate->date(), D(2025, 3, 1));
    EXPECT_EQ(f->values().choice("RadioSelection"), "Check");
    const std::unique_ptr<QWidget> share(core::CreateWindowOf("TDlgShareRpt", nullptr, true));
    auto* s = static_cast<reports::TBorrowerReportDialog*>(share.get());
    EXPECT_FALSE(s->StartInv->isHidden());
    // Checked while the share dialog is still alive, because an open dialog has to hold the
    // investor table.
    EXPECT_EQ(data->UseCount(data->tblInvestors) > 0, true);
}

TEST_F(ServicingReports, ListingCounselorRangeFollowsItsBox)
{
    const std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgInvList", nullptr, true));
    auto* dlg = static_cast<reports::TBorrowerReportDialog*>(w.get());
    auto* box = dlg->findChild<QCheckBox*>(QStringLiteral("ckbxBreak"));
    auto* from = dlg->findChild<QLineEdit*>(QStringLiteral("StartCouns"));
    auto* to = dlg->findChild<QLineEdit*>(QStringLiteral("EndCouns"));
    ASSERT_TRUE(box && from && to);
    EXPECT_FALSE(from->isEnabled());
    EXPECT_EQ(to->text().toStdString(), "ZZZ");
    box->setChecked(true);
    EXPECT_TRUE(from->isEnabled());
    from->setText(QStringLiteral("B"));
    to->setText(QString());
    // Qt's setText does not emit editingFinished, so the test emits it to stand for leaving the
    // field. An emptied end then takes the start value, B.
    emit to->editingFinished();
    EXPECT_EQ(to->text().toStdString(), "B");
    EXPECT_EQ(dlg->values().choice("EndCouns"), "B");
}

TEST_F(ServicingReports, AssessmentDialogRefusesTextAndKeepsIt)
{
    data->CurAccount = "A1";
    const std::unique_ptr<QWidget> w(core::CreateWindowOf("TfrmBorrAssessment", nullptr, true));
    auto* dlg = static_cast<reports::TBorrowerReportDialog*>(w.get());
    ASSERT_NE(dlg->lblAccount, nullptr);
    EXPECT_EQ(dlg->lblAccount->text().toStdString(), "A1");
    auto* amount = dlg->findChild<QLineEdit*>(QStringLiteral("edtAssessAmount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text().toStdString(), "0");
    amount->setText(QStringLiteral("ten"));
    // The expected warning is queued before OK is pressed, so that it is in place when the dialog
    // asks.
    qvtest::prompts().expectMessage(rpttest::K::Warning, reports::kInvalidNumber);
    dlg->OKBtnClick();
    settle();
    EXPECT_EQ(ShownPreview(), nullptr);
    // mrNone means that the refusal did not close the dialog. The typed text stays as well, so the
    // user can correct it, and the second attempt runs in the same window.
    EXPECT_EQ(dlg->modalResult(), ui::mrNone);
    EXPECT_EQ(amount->text().toStdString(), "ten");
    amount->setText(QStringLiteral("1,000"));
    dlg->OKBtnClick();
    settle();
    ASSERT_NE(ShownPreview(), nullptr);
    EXPECT_EQ(ShownPreview()->windowTitle().toStdString().rfind("Investor Assessment Report", 0), 0u);
}

TEST_F(ServicingReports, SubServicingAnswersAndPicksTheFileName)
{
    const std::unique_ptr<QWidget> w(core::CreateWindowOf("TfrmSubServ", nullptr, true));
    auto* dlg = static_cast<reports::TBorrowerReportDialog*>(w.get());
    EXPECT_EQ(dlg->values().choice("comboAgency"), "Fannie Mae");
    EXPECT_EQ(dlg->OKBtn->text().toStdString(), "Report");
    qvtest::prompts().expectMessage(rpttest::K::Warning, reports::kIncompleteConfiguration);
    dlg->OKBtnClick();
    EXPECT_EQ(dlg->modalResult(), ui::mrNone);
    qvtest::prompts().expectMessage(rpttest::K::Warning, reports::kIncompleteConfiguration);
    dlg->findChild<QPushButton*>(QStringLiteral("btnCreateFile"))->click();
    // The answer is a full path, but the field must show only the file name, without its folder.
    qvtest::prompts().answerText(rpttest::K::OpenFile, std::string("/some/folder/EXPORT.CSV"));
    dlg->findChild<QPushButton*>(QStringLiteral("btnBrowse"))->click();
    EXPECT_EQ(dlg->findChild<QLineEdit*>(QStringLiteral("edtFileName"))->text().toStdString(), "EXPORT.CSV");
    // Nothing left in the queue shows that both warnings and the file question really came up.
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    settle();
    EXPECT_EQ(ShownPreview(), nullptr);
}

} // namespace
