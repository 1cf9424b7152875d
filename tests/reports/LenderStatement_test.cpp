// The lender statement: the investor's payment rule, the rows of the holdings, checks and chart
// months built over a data folder, the work table and formulas handed to the report, what the two
// report files print, and the dialog with its notepad.
#include "ReportsFixture.h"

#include "core/Placeholders.h"
#include "report/PageModel.h"
#include "reports/InvestorDialogs.h"
#include "reports/LenderStatement.h"
#include "support/ModalScript.h"
#include "ui/DatePicker.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace {

using base::Currency;
using base::Date;
using reports::DialogValues;
using reports::LenderRow;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }
Currency C(const char* text) { return Currency::parse(text); }

std::string Value(const reports::Formulas& f, const std::string& name)
{
    const auto it = std::find(f.names.begin(), f.names.end(), name);
    return it == f.names.end() ? std::string("<none>") : f.values[it - f.names.begin()];
}

// ---- the payment rule -----------------------------------------------------------------------

TEST(InvestorPaymentRule, GrossAndEachNetKind)
{
    // 60 % of a 1,000.00 payment on a balance of 90,000.00 at 12 %.
    struct Case {
        // The investor's part of the balance is 54,000.00, so a fee of 1 % a year comes to 45.00 a
        // month. A minimum of 75.00 replaces it and leaves 525.00, whereas a minimum of 10.00 does
        // not apply.
        const char* name;
        // Without net the fees are ignored altogether: the payment is the plain 60 % and the rate
        // stays at 12.
        bool net;
        const char* kind;
        // For the percent kind both figures are yearly rates and lower the investor's rate, 12 - 1
        // - 0.5 = 10.5. For the dollar kind fee is an amount per payment, so only diff lowers the
        // rate, to 11.5.
        double fee, diff;
        const char* minimum;
        const char* payment;
        double rate;
    } cases[] = {
        {"gross", false, "%", 1, 0.5, "75", "600.00", 12},
        {"percent, the minimum above the fee", true, "%", 1, 0, "75", "525.00", 11},
        {"percent, the fee above the minimum", true, "%", 1, 0.5, "10", "532.50", 10.5},  // 600 - 1.5 x 54,000 / 1200
        {"percent fee 0: no minimum", true, "%", 0, 0, "75", "600.00", 12},
        {"dollars", true, "$", 10, 0.5, "0", "567.50", 11.5},  // 600 - 10 - 0.5 x 54,000 / 1200
        {"other kind keeps the gross rate", true, " ", 10, 0.5, "0", "567.50", 12},
    };
    for (const Case& c : cases) {
        reports::ShareFees fees;
        fees.kind = c.kind;
        fees.srvcFee = c.fee;
        fees.srvcDiff = c.diff;
        fees.srvcMin = C(c.minimum);
        fees.amtInvest = C("60000");
        // The share is handed in as a fraction, 0.6, and not as a percentage.
        const reports::InvestorPayment p = reports::InvestorPaymentRule(C("1000"), C("90000"), 0.6L, 12, fees, c.net);
        EXPECT_EQ(p.payment.toString(2), c.payment) << c.name;
        EXPECT_DOUBLE_EQ(p.rate, c.rate) << c.name;
    }
}

// ---- the rows -------------------------------------------------------------------------------

class Statement : public rpttest::ReportsTest {
protected:
    // Every test starts with one investor, one loan and its borrower but no share, so no row
    // appears until the test says who holds what.
    void SetUp() override
    {
        rpttest::ReportsTest::SetUp();
        investor("I1", "Ida Penn");
        loan("A1");
        borrower("A1", "Smith");
    }
    void investor(const std::string& num, const std::string& name, bool inactive = false)
    {
        folder.addRow("INVESTOR", {{"INV_NUM", num}, {"INV_NAME", name}, {"INV_STREET", "1 Oak St"},
                                   {"INV_CITY", "Reno"}, {"INV_STATE", "NV"}, {"INV_ZIP", "89501"},
                                   {"INACTIVE", inactive ? "T" : "F"}});
    }
    // A loan of 100,000.00 at 12 % with a payment of 1,000.00 and a balance of 90,000.00, funded
    // long ago and paid to the statement date.
    void loan(const std::string& account, const std::string& funded = "20200101",
              const std::string& paidTo = "20250315", bool incremental = false)
    {
        // The full loan amount of 100,000.00 makes the percentages easy to read: a share of
        // 60,000.00 is 60 %. The default paid-to date equals the statement date, so no interest is
        // unpaid unless a test changes it.
        folder.addRow("LOAN", {{"ACCOUNT", account}, {"LOANAMT", "100000"}, {"REM_BAL", "90000"},
                               {"PAYMENT", "1000"}, {"RATE", "12"}, {"DATE_FUND", funded}, {"INT_PAID_2", paidTo},
                               {"LOAN_STAT", "C"}, {"TERM", "360"}, {"BALLON_DAY", "20300101"},
                               {"INCR_LOAN", incremental ? "T" : "F"}});
    }
    // Kept apart from loan() because the foreclosed and inactive flags that hide a holding sit on
    // the borrower and not on the loan.
    void borrower(const std::string& account, const std::string& name, bool foreclosed = false,
                  bool inactive = false)
    {
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"L_NAME", name}, {"FORECLOSE", foreclosed ? "T" : "F"},
                                   {"INACTIVE", inactive ? "T" : "F"}});
    }
    // An empty dateOut means the share is still held. The default fee of 1 % with a minimum of
    // 75.00 only matters when a test asks for net figures.
    void share(const std::string& inv, const std::string& account, const std::string& amount,
               const std::string& dateIn = "20200101", const std::string& dateOut = "",
               const std::string& kind = "%", const std::string& fee = "1", const std::string& minimum = "75")
    {
        folder.addRow("SHARE", {{"INV_NUM", inv}, {"ACCOUNT", account}, {"AMT_INVEST", amount},
                                {"DATE_IN", dateIn}, {"DATE_OUT", dateOut}, {"SRVC_D_P", kind},
                                {"SRVC_FEE", fee}, {"SRVC_MIN", minimum}});
    }
    // Only the interest varies. TOTAL_CHK is a fixed 400.00 and not the sum of the other columns,
    // so a test can tell whether the total was read or worked out.
    void check(const std::string& inv, const std::string& account, const std::string& date, const std::string& num,
               const std::string& interest)
    {
        folder.addRow("CHK_HIST", {{"INV_NUM", inv}, {"ACCOUNT", account}, {"CHK_DATE", date}, {"CHK_NUM", num},
                                   {"PRINCIPAL", "100"}, {"INTEREST", interest}, {"LATE_FEE", "10"},
                                   {"SRVC_FEE", "30"}, {"SVCDIF_FEE", "5"}, {"TOTAL_CHK", "400"}});
    }
    // The range from an empty number to "ZZZ" takes in all investors used here. Net, chart and
    // non-performing are left at their defaults, and the tests switch them on one by one.
    reports::LenderOptions options() const
    {
        reports::LenderOptions o;
        o.startInv = "";
        o.endInv = "ZZZ";
        o.start = D(2025, 1, 1);
        o.end = D(2025, 3, 15);
        o.statementDate = D(2025, 3, 15);
        return o;
    }
    std::vector<LenderRow> rows(const reports::LenderOptions& o) { return reports::BuildStatementRows(*data, o); }
    std::vector<LenderRow> rows() { return rows(options()); }
    // Picks the rows of one kind and keeps their order: A for holdings, B for checks, C for chart
    // months.
    static std::vector<LenderRow> Group(const std::vector<LenderRow>& all, char g)
    {
        std::vector<LenderRow> out;
        for (const LenderRow& r : all)
            if (r.group == g)
                out.push_back(r);
        return out;
    }
};

TEST_F(Statement, HoldingOfTheWorkedShare)
{
    share("I1", "A1", "60000");
    const auto a = Group(rows(), 'A');
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].invNum, "I1");
    EXPECT_EQ(a[0].borrName, "Smith");
    // 60,000.00 of the loan amount of 100,000.00. The same fraction is then applied to the payment
    // and to the balance.
    EXPECT_NEAR(static_cast<double>(a[0].prctShare), 0.6, 1e-12);
    EXPECT_EQ(a[0].payment, C("600"));
    EXPECT_EQ(a[0].invBal, C("54000"));
    EXPECT_EQ(a[0].remBal, C("90000"));
    // One month's interest on the investor's part: 54,000.00 x 12 / 1200 = 540.00.
    EXPECT_EQ(a[0].intDue, C("540"));
    EXPECT_EQ(a[0].intUnpaid, C("0"));
    EXPECT_DOUBLE_EQ(a[0].rate, 12);
    // In a holding row yield carries the days for which interest is unpaid, here none; in a chart
    // row the same field is the yearly yield.
    EXPECT_DOUBLE_EQ(a[0].yield, 0);

    reports::LenderOptions net = options();
    net.net = true;
    const auto n = Group(rows(net), 'A');
    ASSERT_EQ(n.size(), 1u);
    // The fee of 1 % would be 45.00, so the minimum of 75.00 is taken from the 600.00, while the
    // rate still drops by the full 1 %.
    EXPECT_EQ(n[0].payment, C("525"));
    EXPECT_DOUBLE_EQ(n[0].rate, 11);
}

// A day's interest on the part of 54,000.00 is 18.00, with a year of 360 days. Interest due covers
// a month of 540.00 at most, or only the days since a later funding: 10 days make 180.00.
TEST_F(Statement, InterestDueAndUnpaidAreTheInvestorsPart)
{
    struct Case {
        const char* name;
        std::string funded, paidTo;
        const char* due;
        const char* unpaid;
        // Expected in the row's yield field. From 02/15 to 03/15 there are 28 calendar days, but
        // the interest goes by a month of 30 days and is 540.00, not 28 x 18.00 = 504.00.
        double days;
    } cases[] = {
        {"a month", "20200101", "20250315", "540.00", "0.00", 0},
        {"funded 10 days before", "20250305", "20250315", "180.00", "0.00", 0},
        {"paid to 30 days before", "20200101", "20250215", "540.00", "540.00", 28},
        {"paid to after the statement", "20200101", "20250415", "540.00", "0.00", 0},
        {"no paid-to date", "20200101", "", "540.00", "0.00", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case its own investor and loan, in one folder.
        const std::string inv = "K" + std::to_string(n), account = "B" + std::to_string(n++);
        investor(inv, c.name);
        folder.addRow("LOAN", {{"ACCOUNT", account}, {"LOANAMT", "100000"}, {"REM_BAL", "90000"}, {"PAYMENT", "1000"},
                               {"RATE", "12"}, {"DATE_FUND", c.funded}, {"INT_PAID_2", c.paidTo}});
        borrower(account, "Jones");
        share(inv, account, "60000");
        reports::LenderOptions o = options();
        // Narrows the run to this case's investor, as the folder also keeps the rows of the
        // earlier cases.
        o.startInv = o.endInv = inv;
        const auto a = Group(rows(o), 'A');
        ASSERT_EQ(a.size(), 1u) << c.name;
        EXPECT_EQ(a[0].intDue.toString(2), c.due) << c.name;
        EXPECT_EQ(a[0].intUnpaid.toString(2), c.unpaid) << c.name;
        EXPECT_DOUBLE_EQ(a[0].yield, c.days) << c.name;
    }
}

// Interest is worked out once for an investor's whole part in a loan. If every share row carried
// it, the sums on the statement would count it twice.
TEST_F(Statement, TwoRowsInOneLoanCarryTheInterestOnce)
{
    folder.addRow("LOAN", {{"ACCOUNT", "B1"}, {"LOANAMT", "100000"}, {"REM_BAL", "90000"}, {"PAYMENT", "1000"},
                           {"RATE", "12"}, {"DATE_FUND", "20200101"}, {"INT_PAID_2", "20250215"}});
    borrower("B1", "Jones");
    share("I1", "B1", "20000", "20190101", "20250101");  // sold before the end date
    share("I1", "B1", "30000");
    share("I1", "B1", "30000");
    check("I1", "B1", "20250110", "501", "300");
    const auto all = rows();
    const auto a = Group(all, 'A');
    ASSERT_EQ(a.size(), 2u);
    // The payment, unlike the interest, belongs to the single row: 30 % of 1,000.00.
    EXPECT_EQ(a[0].payment, C("300"));
    // The first row has the interest on both shares together: 60 % of 90,000.00 at 12 % for a
    // month is 540.00. The second row shows zero.
    EXPECT_EQ(a[0].intDue, C("540"));
    EXPECT_EQ(a[0].intUnpaid, C("540"));
    EXPECT_EQ(a[1].intDue, C("0"));
    EXPECT_EQ(a[1].intUnpaid, C("0"));
    // Three share rows point at the loan, one of them sold, and the check must still be listed
    // once.
    EXPECT_EQ(Group(all, 'B').size(), 1u);
}

// Holdings and checks follow different rules: a share sold by the end date is dropped from the
// holdings, but the checks paid on the loan are still reported to the investor.
TEST_F(Statement, ASoldPartIsNoHoldingButItsChecksAreListed)
{
    share("I1", "A1", "60000", "20200101", "20250201");
    share("I1", "A1", "10000", "20200101", "20250401");  // sold after the end date: still held
    check("I1", "A1", "20241215", "400", "250");  // before the period, listed since one lies in it
    check("I1", "A1", "20250115", "401", "300");
    check("I1", "A1", "20250320", "402", "300");  // after the end date
    const auto all = rows();
    // Only the share of 10,000.00 remains, since its sale on 04/01 comes after the end date of
    // 03/15.
    const auto a = Group(all, 'A');
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].amtInvest, C("10000"));
    const auto b = Group(all, 'B');
    // Check 402 falls after the end date and is left out. Check 400 is older than the period and
    // comes along because 401 lies within it.
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].chkNum, 400);
    EXPECT_EQ(b[1].chkNum, 401);
    EXPECT_EQ(b[1].borrName, "Smith");
    EXPECT_EQ(b[1].totalChk, C("400"));
}

// The counterpart of the test above: with no check inside the period, the older ones are not
// listed either.
TEST_F(Statement, ChecksOnlyBeforeThePeriodGiveNoRows)
{
    share("I1", "A1", "60000");
    check("I1", "A1", "20241215", "400", "250");
    EXPECT_TRUE(Group(rows(), 'B').empty());
}

// The balance is rebuilt from the payment history, since the loan record only knows today's. The
// last payment received by the end date gives its new balance; if all came later, the old balance
// of the first one is what was owed before it.
TEST_F(Statement, BalanceAsOfTheEndDate)
{
    struct Pay {
        const char* received;
        const char* oldBal;
        const char* newBal;
    };
    struct Case {
        const char* name;
        // In the second case the payment of 03/20 is past the end date of 03/15, so the one of
        // 02/10 decides with 90,500.00.
        std::vector<Pay> pays;
        const char* balance;
    } cases[] = {
        {"no payment rows: today's", {}, "90000.00"},
        {"the last row by the end date", {{"20250110", "92000", "91000"}, {"20250210", "91000", "90500"},
                                          {"20250320", "90500", "90000"}}, "90500.00"},
        {"every row later: before the first", {{"20250320", "95000", "94000"}}, "95000.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string inv = "K" + std::to_string(n), account = "B" + std::to_string(n++);
        investor(inv, c.name);
        loan(account);
        borrower(account, "Jones");
        share(inv, account, "60000");
        // Payments are numbered from 1 for each loan, in the order of their dates.
        int pmt = 1;
        for (const Pay& p : c.pays)
            folder.addRow("SERVFILE", {{"ACCOUNT", account}, {"PMT_NUM", std::to_string(pmt++)},
                                       {"DATE_REC", p.received}, {"OLD_BAL", p.oldBal}, {"NEW_BAL", p.newBal}});
        reports::LenderOptions o = options();
        o.startInv = o.endInv = inv;
        const auto a = Group(rows(o), 'A');
        ASSERT_EQ(a.size(), 1u) << c.name;
        EXPECT_EQ(a[0].remBal.toString(2), c.balance) << c.name;
    }
}

// The loan's own amounts cover all three fundings. Only 40,000.00 and 20,000.00 were paid out by
// the end date, and balance, share, payment and interest all have to go by those.
TEST_F(Statement, IncrementalLoanFromItsFundings)
{
    folder.addRow("LOAN", {{"ACCOUNT", "F1"}, {"LOANAMT", "100000"}, {"REM_BAL", "70000"}, {"RATE", "12"},
                           {"INCR_LOAN", "T"}, {"DATE_FUND", "20240101"}, {"INT_PAID_2", "20250215"}});
    borrower("F1", "Draw");
    folder.addRow("IFUND", {{"ACCOUNT", "F1"}, {"FUND_DATE", "20240101"}, {"FUND_AMT", "40000"}});
    folder.addRow("IFUND", {{"ACCOUNT", "F1"}, {"FUND_DATE", "20250301"}, {"FUND_AMT", "20000"}});
    folder.addRow("IFUND", {{"ACCOUNT", "F1"}, {"FUND_DATE", "20250401"}, {"FUND_AMT", "10000"}});  // after
    share("I1", "F1", "30000");
    const auto a = Group(rows(), 'A');
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].remBal, C("60000"));
    // 30,000.00 of the 60,000.00 funded so far, and not of the loan amount of 100,000.00, which
    // would give 0.3.
    EXPECT_NEAR(static_cast<double>(a[0].prctShare), 0.5, 1e-12);
    EXPECT_EQ(a[0].payment, C("300"));  // 60,000 x 12 / 1200 x 0.5
    EXPECT_EQ(a[0].invBal, C("30000"));
    // 40,000 x 12 / 36000 x 30 days + 20,000 x 12 / 36000 x 14 days, half of it
    EXPECT_EQ(a[0].intUnpaid.toString(2), "246.67");
}

// Every loan and investor added here fails for one reason, and each run must leave only those that
// pass, in the order of investor and account.
TEST_F(Statement, WhichHoldingsAndInvestorsAreListed)
{
    share("I1", "A1", "60000");
    loan("P1");  // paid off by the end date
    borrower("P1", "Paid");
    // The loan record still shows 90,000.00. It is the payment history that brings the balance to
    // zero by the end date and removes the holding.
    folder.addRow("SERVFILE", {{"ACCOUNT", "P1"}, {"DATE_REC", "20250201"}, {"OLD_BAL", "500"}, {"NEW_BAL", "0"}});
    share("I1", "P1", "10000");
    loan("F1");
    borrower("F1", "Fore", true);
    share("I1", "F1", "10000");
    loan("X1");
    borrower("X1", "Gone", false, true);
    share("I1", "X1", "10000");
    // A second share in a loan that is already listed. If it were taken, "I1 A1" would appear
    // twice.
    share("I1", "A1", "5000", "20250401");  // dated in after the end date
    investor("I2", "Out", true);
    share("I2", "A1", "10000");
    investor("J1", "Jay");
    share("J1", "A1", "10000");

    auto accounts = [&](const reports::LenderOptions& o) {
        std::vector<std::string> out;
        for (const LenderRow& r : Group(rows(o), 'A'))
            out.push_back(r.invNum + " " + r.account);
        return out;
    };
    reports::LenderOptions o = options();
    EXPECT_EQ(accounts(o), (std::vector<std::string>{"I1 A1", "J1 A1"}));
    // Brings in the foreclosed F1 alone. The inactive X1, the paid-off P1 and the inactive
    // investor I2 stay out.
    o.nonPerforming = true;
    EXPECT_EQ(accounts(o), (std::vector<std::string>{"I1 A1", "I1 F1", "J1 A1"}));
    o.startInv = "I1";
    // An empty end number means the start investor alone and not an open range, so J1 is no longer
    // listed.
    o.endInv = "";
    EXPECT_EQ(accounts(o), (std::vector<std::string>{"I1 A1", "I1 F1"}));
}

TEST_F(Statement, ChartMonthsPerInvestor)
{
    share("I1", "A1", "60000", "20240101");
    check("I1", "A1", "20241210", "700", "300");
    investor("I2", "Second");
    share("I2", "A1", "30000", "20250105");
    reports::LenderOptions o = options();
    // The period starts and ends in mid-month, yet November and February each get a full row: four
    // months for each of two investors make eight rows.
    o.start = D(2024, 11, 15);
    o.end = D(2025, 2, 10);
    o.chart = true;
    const auto all = rows(o);
    const auto c = Group(all, 'C');
    ASSERT_EQ(c.size(), 8u);
    const std::vector<Date> months = {D(2024, 11, 1), D(2024, 12, 1), D(2025, 1, 1), D(2025, 2, 1)};
    // Chart rows reuse holding fields: iPaidTo is the first day of the month, srvcFee the month's
    // running number from 0, and principal the amount invested.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c[i].invNum, "I1");
        EXPECT_EQ(c[i].iPaidTo, months[i]);
        EXPECT_EQ(c[i].srvcFee, Currency::fromInt(i));
        EXPECT_EQ(c[i].principal, C("60000"));
        EXPECT_EQ(c[4 + i].invNum, "I2");
    }
    EXPECT_EQ(c[1].interest, C("310"));  // interest and late fee of the December check
    // The month's income taken for a year over the amount invested: 310.00 x 12 / 60,000.00 =
    // 0.062, kept as a fraction.
    EXPECT_NEAR(c[1].yield, 310.0 * 12 / 60000, 1e-12);
    EXPECT_EQ(c[0].interest, C("0"));
    // I2 came in on 01/05/2025, so November shows nothing invested, while January counts the full
    // 30,000.00 although the share began after the 1st.
    EXPECT_EQ(c[4].principal, C("0"));
    EXPECT_EQ(c[6].principal, C("30000"));
    // The December check on the shared loan went to I1 and must not appear as income of I2.
    EXPECT_EQ(c[5].interest, C("0"));
    // With nothing invested the yield is set to 0, since dividing by the amount would not give a
    // usable number.
    EXPECT_DOUBLE_EQ(c[4].yield, 0);
    // Rows come investor by investor: A, B, C of the first, then the second's.
    std::string order;
    for (const LenderRow& r : all)
        order += std::string(1, r.group) + r.invNum.back();
    // Each pair is the group letter and the last character of the investor number. I2 has no B row
    // because it received no check.
    EXPECT_EQ(order, "A1B1C1C1C1C1A2C2C2C2C2");
}

// ---- the run and the report files -----------------------------------------------------------

class StatementRun : public Statement {
protected:
    // Investor I1 holds 60 % and has one check before the period and one within it, so both are
    // listed. J1 holds 20 % and has no checks.
    void SetUp() override
    {
        Statement::SetUp();
        // The state field also carries the zip code here, which is why the formula for the city
        // line ends in "NV 89501".
        folder.setCompany({{"CO_NAME", "First Lending"}, {"CO_STREET", "9 Main St"}, {"CO_CITY", "Reno"},
                           {"CO_STATE", "NV 89501"}, {"CO_PHONE", "775-555-0100"}});
        share("I1", "A1", "60000", "20240101");
        check("I1", "A1", "20241210", "700", "300");
        check("I1", "A1", "20250110", "701", "250");
        investor("J1", "Jay Lee");
        share("J1", "A1", "20000", "20240101");
    }
    // Stands for what the dialog would hand over. The checks map is keyed by control name, and a
    // box left out of it counts as not ticked.
    DialogValues values() const
    {
        DialogValues v;
        v.startInv = "";
        v.endInv = "ZZZ";
        v.startDate = D(2025, 1, 1);
        v.endDate = D(2025, 3, 15);
        v.asOfDate = D(2025, 3, 15);
        return v;
    }
};

TEST_F(StatementRun, WorkTableAndFormulas)
{
    // The quotes and the line break are there on purpose, because the note has to fit inside a
    // one-line string literal of the report.
    ASSERT_TRUE(reports::SaveStatementNote(*data, "Office \"closed\"\non Friday"));
    DialogValues v = values();
    v.checks["rbNet"] = true;
    v.checks["chkMessage"] = true;
    const reports::Outcome o = reports::LenderStatementRuns(*data, v);
    ASSERT_EQ(o.refusal, "");
    ASSERT_EQ(o.runs.size(), 1u);
    const core::ReportRequest& r = o.runs[0];
    EXPECT_EQ(r.windowTitle, "Investor Portfolio Report");
    EXPECT_EQ(r.reportFile, "QV_IStmt.RPT");
    EXPECT_EQ(r.tableNames, (std::vector<std::string>{"TEMPANN.DBF"}));
    EXPECT_EQ(r.formulaNames, (std::vector<std::string>{"StartInv", "EndInv", "CoName", "CoStreet", "CoCityStZip",
                                                        "CoPhone", "StartDate", "EndDate", "lShowNet",
                                                        "StatementDate", "MessageBox"}));
    reports::Formulas f{r.formulaNames, r.formulaValues};
    EXPECT_EQ(Value(f, "CoCityStZip"), "'Reno NV 89501'");
    EXPECT_EQ(Value(f, "lShowNet"), "True");
    EXPECT_EQ(Value(f, "StatementDate"), "Date( 2025, 03, 15 )");
    // The double quotes are dropped and the line break becomes a blank.
    EXPECT_EQ(Value(f, "MessageBox"), "'Office closed on Friday'");
    EXPECT_TRUE(std::filesystem::exists(folder.file("T.DBF")));

    xbase::Table t(folder.file("TEMPANN.DBF"));
    t.open(xbase::OpenMode::Shared);
    std::vector<std::string> names;
    for (const xbase::FieldDef& d : t.fields())
        names.push_back(d.name);
    // The report is laid out over these columns, so the number of fields and the names at both
    // ends are held fixed.
    ASSERT_EQ(names.size(), 29u);
    EXPECT_EQ(names.front(), "GROUP");
    EXPECT_EQ(names.back(), "YIELD");
    std::vector<std::string> got;
    // Payment, share and check total are enough to tell the kinds of row apart: a holding has no
    // check total, and a check row has neither payment nor share.
    for (t.first(); !t.eof(); t.next())
        got.push_back(t.asString("GROUP") + " " + t.asString("INV_NUM") + " " + t.asCurrency("PAYMENT").toString(2) +
                      " " + Currency::fromReal(t.asFloat("PRCT_SHARE")).toString(4) + " " +
                      t.asCurrency("TOTAL_CHK").toString(2));
    // J1: 20 % of the payment, 200.00, less the minimum fee of 75.00
    EXPECT_EQ(got, (std::vector<std::string>{"A I1 525.00 0.6000 0.00", "B I1 0.00 0.0000 400.00",
                                             "B I1 0.00 0.0000 400.00", "A J1 125.00 0.2000 0.00"}));

    v.checks["chkMessage"] = false;
    v.checks["ckbxIncludeChart"] = true;
    const reports::Outcome chart = reports::LenderStatementRuns(*data, v);
    ASSERT_EQ(chart.runs.size(), 1u);
    EXPECT_EQ(chart.runs[0].reportFile, "QV_IStmtC.RPT");
    // Without the message the formula is still passed, as an empty literal, so an earlier note
    // cannot show through.
    EXPECT_EQ(Value(reports::Formulas{chart.runs[0].formulaNames, chart.runs[0].formulaValues}, "MessageBox"), "''");
}

TEST_F(StatementRun, ReportPrintsHoldingsChecksAndSums)
{
    ASSERT_TRUE(reports::SaveStatementNote(*data, "Happy holidays"));
    DialogValues v = values();
    v.checks["chkMessage"] = true;
    const reports::Outcome o = reports::LenderStatementRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    const report::PageModel m = Run(o.runs[0]);
    const std::string pdf = qvtest::PdfText(m);
    // 550.00 is the interest of both checks, 300.00 and 250.00, though the first lies before the
    // period. 18,000.00 is J1's 20 % of the balance. "Page 1 of 1" shows that page numbers start
    // again for each investor, as the model has at least two pages.
    for (const char* part : {"Lender Statement", "First Lending", "Ida Penn", "1 Oak St", "Reno", "Holdings",
                             "Smith", "60.0000", "54,000.00", "600.00", "540.00", "Checks received", "701",
                             "250.00", "Since your", "550.00", "Gross", "Happy holidays",
                             "Jay Lee", "20.0000", "18,000.00", "Page 1 of 1"})
        EXPECT_NE(pdf.find(part), std::string::npos) << part << "\n" << pdf;
    EXPECT_GE(m.pages.size(), 2u);  // a page per investor
}

TEST_F(StatementRun, ChartReportDrawsTheMonths)
{
    DialogValues v = values();
    v.startDate = D(2024, 11, 15);
    v.endDate = D(2025, 2, 10);
    v.checks["ckbxIncludeChart"] = true;
    const reports::Outcome o = reports::LenderStatementRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    const report::PageModel m = Run(o.runs[0]);
    const std::string pdf = qvtest::PdfText(m);
    // December: 300.00 interest + 10.00 late fee on 60,000.00 invested, 6.20 % a year.
    for (const char* part : {"Ida Penn", "12/2024", "310.00", "60,000.00", "6.20", "Yield"})
        EXPECT_NE(pdf.find(part), std::string::npos) << part << "\n" << pdf;
    // Bars are recognised by their fill colour. The height limit leaves out boxes too flat to
    // stand for an income.
    int bars = 0;
    for (const report::Page& page : m.pages)
        for (const auto& item : page.items)
            if (const auto* b = std::get_if<report::BoxItem>(&item); b && b->fill == "#4a7ebb" && b->rect.h > 3)
                ++bars;
    // December has 310.00 and January 260.00, each the interest of one check and its late fee of
    // 10.00. November and February have no checks.
    EXPECT_GE(bars, 2);  // the December and January income bars
}

// ---- the dialog and the notepad ---------------------------------------------------------------

TEST_F(StatementRun, DialogDefaultsAndRunsTheStatement)
{
    // The dialog is made by its class name, as the program's menu of windows does it, so this also
    // fails when the class is not registered.
    const std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgInveStmt", nullptr, true));
    auto* dlg = dynamic_cast<reports::TDlgInveStmt*>(w.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(core::IsPlaceholderClass("TDlgInveStmt"));
    EXPECT_EQ(dlg->StartDate->date(), D(2025, 1, 1));
    EXPECT_EQ(dlg->EndDate->date(), D(2025, 3, 15));
    EXPECT_EQ(dlg->StatementDate->date(), D(2025, 3, 15));
    EXPECT_EQ(dlg->endInv(), "ZZZ");
    EXPECT_TRUE(dlg->rbGross->isChecked());
    dlg->StartInv->setCurrentText(QStringLiteral("I1"));
    // An empty end number is filled from the start number when OK is entered, so the range becomes
    // I1 to I1.
    dlg->EndInv->setCurrentText(QString());
    // Called by hand, because the test never moves the focus onto the button, and it must come
    // before the click that reads the range.
    dlg->OKBtnEnter();
    EXPECT_EQ(dlg->endInv(), "I1");
    dlg->OKBtnClick();
    settle();
    ASSERT_NE(ShownPreview(), nullptr);
    // Compares only the beginning of the title; more text may follow it.
    EXPECT_EQ(ShownPreview()->windowTitle().toStdString().rfind("Investor Portfolio Report", 0), 0u);
    // The bar counts investors, and just one is left in the range.
    EXPECT_EQ(dlg->pgBar->maximum(), 1);
    EXPECT_EQ(dlg->pgBar->value(), 1);
    EXPECT_EQ(dlg->txt_cInv->text().toStdString(), "I1");
    EXPECT_EQ(main->PanelText(0), "Investor# I1");
}

TEST_F(StatementRun, DialogRefusesAReversedRange)
{
    const std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgInveStmt", nullptr, true));
    auto* dlg = dynamic_cast<reports::TDlgInveStmt*>(w.get());
    ASSERT_NE(dlg, nullptr);
    // Later than the dialog's default end date of 03/15/2025, so the range is reversed.
    dlg->StartDate->setDate(D(2025, 4, 1));
    // Announced before the click, since the message comes up while the click is being handled.
    qvtest::prompts().expectMessage(rpttest::K::Error, reports::kDateOrderError);
    dlg->OKBtnClick();
    settle();
    EXPECT_EQ(ShownPreview(), nullptr);
}

// The note is a single text kept with the data and shared by all statements. The form is driven
// through its handlers without being shown.
TEST_F(StatementRun, NotepadShowsAndSavesTheMessage)
{
    ASSERT_TRUE(reports::SaveStatementNote(*data, "Old text"));
    {
        reports::TfrmInveStmtNote note;
        note.setWindowTitle(QStringLiteral("Investor Statement Notepad"));
        note.FormShow();
        EXPECT_EQ(note.MemoField->toPlainText().toStdString(), "Old text");
        EXPECT_EQ(note.MemoField->toolTip().toStdString(), "Add comments that will show on ALL statements");
        note.MemoField->setPlainText(QStringLiteral("New text"));
        // Closing the form is what writes the text, and the read below goes to the stored note and
        // not to the form.
        note.FormClose();
    }
    EXPECT_EQ(reports::ReadStatementNote(*data), "New text");
    // From here on the user may look at the note but not change it.
    data->ReadOnlyUser = true;
    {
        reports::TfrmInveStmtNote note;
        note.setWindowTitle(QStringLiteral("Investor Statement Notepad"));
        note.FormShow();
        EXPECT_EQ(note.MemoField->toPlainText().toStdString(), "New text");
        note.MemoField->setPlainText(QStringLiteral("Not kept"));
    }
    EXPECT_EQ(reports::ReadStatementNote(*data), "New text");
    // Each form opened the notes table for itself, and none of them may leave it in use after it
    // is gone.
    EXPECT_EQ(data->UseCount(data->tblNotes), 0);
}

TEST_F(StatementRun, IncludeMessageOpensTheNotepadFirst)
{
    const std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgInveStmt", nullptr, true));
    auto* dlg = dynamic_cast<reports::TDlgInveStmt*>(w.get());
    ASSERT_NE(dlg, nullptr);
    dlg->chkMessage->setChecked(true);
    qvtest::ModalScript script;
    // The notepad runs modally inside the click on OK, so its step has to be registered before
    // that click or nothing would close it.
    script.on<reports::TfrmInveStmtNote>([](reports::TfrmInveStmtNote& note) {
        EXPECT_EQ(note.windowTitle().toStdString(), "Investor Statement Notepad");
        note.MemoField->setPlainText(QStringLiteral("Typed now"));
        note.OkBtn->click();
    });
    dlg->OKBtnClick();
    settle();
    // The text typed in the notepad is stored by its OK button, and the statement's preview
    // follows in the same run.
    EXPECT_EQ(reports::ReadStatementNote(*data), "Typed now");
    ASSERT_NE(ShownPreview(), nullptr);
}

} // namespace
