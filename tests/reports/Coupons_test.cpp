// Payment coupons and the projection of the account status report from the tables: the coupon
// rows of the work table, the blank-paper table read back by an independent reader, and the
// projection rows.
#include "ReportsFixture.h"

#include "reports/AmortStatus.h"
#include "reports/Coupons.h"

#include <QProcess>

#include <map>

namespace {

using base::Currency;
using base::Date;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// Tests the calculations by the rows they produce, without printing. AddLoan gives each test a
// plain monthly loan and changes just the fields that matter to it, so the values in a test are
// the ones its expectations depend on.
class Coupons : public rpttest::ReportsTest {
protected:
    // Adds a borrower and a loan under the same account. A field given in loan replaces the
    // default of that name, and any other is appended: {"PAYMENT", "600.00"} takes the place of
    // 500.00, while {"RATE", "12"} becomes a new field. An empty value replaces a default too,
    // which is how a test blanks a date. Both lists are taken by value, so the caller's are left
    // as they were.
    void AddLoan(const std::string& account, qvtest::FieldValues loan, qvtest::FieldValues borrower = {})
    {
        borrower.insert(borrower.begin(), {"ACCOUNT", account});
        folder.addRow("BORROWER", borrower);
        qvtest::FieldValues base = {{"ACCOUNT", account}, {"LOAN_STAT", "C"}, {"PAYMENT", "500.00"},
                                    {"PER_PERIOD", "Monthly"}, {"NEXT_PMT", "20250101"}, {"BALLON_DAY", "20350101"},
                                    {"DATE_PMT_1", "20240131"}, {"GRACE_DAYS", "10"}};
        // Replacing in place keeps each field once in the row; appending without the search would
        // list it twice, with two values.
        for (auto& [k, v] : loan) {
            bool set = false;
            for (auto& b : base)
                if (b.first == k)
                    b.second = v, set = true;
            if (!set)
                base.emplace_back(k, v);
        }
        folder.addRow("LOAN", base);
    }
};

TEST_F(Coupons, RowsPerLoanNumberedFromTheFirstNumber)
{
    // A100 has a payment on file, A200 is shut out by PIPESTAT "P", and A300 is quarterly with no
    // payment history. Two loans of three coupons each give the six rows expected below.
    AddLoan("A100", {});
    AddLoan("A200", {{"PIPESTAT", "P"}});
    AddLoan("A300", {{"DATE_PMT_1", "20240115"}, {"PER_PERIOD", "Quarterly"}, {"NEXT_PMT", "20241201"}});
    folder.addRow("SERVFILE", {{"ACCOUNT", "A100"}, {"PMT_NUM", "7"}, {"DATE_REC", "20241203"}, {"NEXT_DUE", "20250101"},
                               {"AMT_REC", "500.00"}, {"INTEREST", "400.00"}, {"PRINCIPAL", "100.00"},
                               {"NEW_BAL", "39900.00"}, {"OTHER_OWED", "12.50"}, {"PAST_CODE", "LAT"}, {"POSTED", "T"}});
    reports::CouponOptions o;
    o.startMonth = D(2025, 1, 1);
    o.count = 3;
    o.firstNumber = 101;
    o.asOf = D(2025, 1, 12);
    std::vector<std::string> seen;
    // The callback records each account as it is reported. The second run at the end of this test
    // calls it again, so seen has to be compared before that.
    o.status = [&](const std::string& a) { seen.push_back(a); };
    const auto rows = reports::BuildCouponTable(*data, o);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(seen, (std::vector<std::string>{"A100", "A300"}));
    // The first payment fell on the 31st. February shortens it to the 28th, and March counts on
    // from there instead of returning to the 31st.
    const Date a100[] = {D(2025, 1, 31), D(2025, 2, 28), D(2025, 3, 28)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].account, "A100");
        EXPECT_EQ(rows[i].dueDate, a100[i]);
        EXPECT_EQ(*rows[i].coupon, Currency::fromInt(101 + i));
        // 1 January plus ten days of grace is 11 January, so on the 12th the loan is late.
        EXPECT_EQ(rows[i].status, "Late");
        EXPECT_EQ(rows[i].paymentNumber, 7);
        EXPECT_EQ(rows[i].balance, "39900.00");
        EXPECT_EQ(rows[i].otherOwed, "12.50");
        EXPECT_EQ(rows[i].nextDue, D(2025, 1, 1));
    }
    // Row 3 is the first of A300: the day comes from its first payment on the 15th, and the
    // quarterly period moves the next coupon from January to April. Numbering starts again at 101
    // for each loan, and without a payment on file the balance is 0.00 and the payment number 1.
    EXPECT_EQ(rows[3].dueDate, D(2025, 1, 15));
    EXPECT_EQ(rows[4].dueDate, D(2025, 4, 15));
    EXPECT_EQ(*rows[3].coupon, Currency::fromInt(101));
    EXPECT_EQ(rows[3].status, "Late");
    EXPECT_EQ(rows[3].balance, "0.00");
    EXPECT_EQ(rows[3].paymentNumber, 1);

    // One day earlier the grace period still holds. The payment row with PAST_CODE "LAT" is
    // unchanged, so the status follows from the dates and not from that code.
    o.asOf = D(2025, 1, 11);
    EXPECT_EQ(reports::BuildCouponTable(*data, o).front().status, "Current");
}

TEST_F(Coupons, TheBlankPaperTableReadsBackWhole)
{
    // Payments fall on the 10th and the balloon is on 20 May 2025, so a run from January gives
    // five coupons, 10 January to 10 May. A sixth on 10 June would be past the balloon.
    AddLoan("ACCT-12345", {{"DATE_PMT_1", "20240110"}, {"BALLON_DAY", "20250520"}, {"PAYMENT", "1028.61"},
                           {"DRE_IMP_MO", "150.25"}, {"LATE_CHRG", "51.43"}},
            {{"F_NAME", "Ann"}, {"L_NAME", "Able"}, {"PRES_STRET", "12 Oak St"}, {"PRES_CITY", "Fresno"},
             {"PRES_ST", "CA"}, {"PRES_ZIP", "93701"}});
    xbase::Table t;
    reports::OpenCouponTable(t, data->ConnectionPath());
    reports::BlankPaperOptions o;
    o.startDate = D(2025, 1, 1);
    o.firstNumber = 1;
    reports::BuildBlankPaperCoupons(*data, o, t);
    // The table is closed first so that the separate Python process finds complete rows in the
    // file.
    t.close();

    // Reading with dbfread checks the file format itself, which the program's own reader could get
    // wrong in the same way as its writer. Strict decoding turns a bad character into an error,
    // which then shows in the exit code.
    const char* script = R"PY(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], char_decode_errors='strict'):
    print('|'.join([r['BORRACCT'], r['BORRNAME'], r['BORRCTZIP'], r['DUEDATE'].isoformat(), '%.2f' % r['NORMALDUE'],
                    '%.2f' % r['IMPOUND'], '%.2f' % r['LATEFEE'], str(r['GRACEDAY']), str(r['COUPONNO']),
                    str(r['LASTCOUPON']), repr(r['BROK_NAME'])]))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(folder.file("T.DBF"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Trimming drops the last line break; otherwise split would return an empty sixth line.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 5);
    // The regular payment and the impound are stored apart, 1028.61 and 150.25, not as one sum.
    // Just the fifth row below has the last-coupon flag set.
    EXPECT_EQ(lines[0].toStdString(), "ACCT-12345|Ann Able|Fresno, CA 93701|2025-01-10|1028.61|150.25|51.43|10|1|False|''");
    EXPECT_EQ(lines[3].toStdString(), "ACCT-12345|Ann Able|Fresno, CA 93701|2025-04-10|1028.61|150.25|51.43|10|4|False|''");
    EXPECT_EQ(lines[4].toStdString(), "ACCT-12345|Ann Able|Fresno, CA 93701|2025-05-10|1028.61|150.25|51.43|10|5|True|''");

    // Another program holding the table: the run is refused and its table stays.
    xbase::Table other(folder.file("T.DBF"));
    other.open();
    xbase::Table mine;
    try {
        reports::OpenCouponTable(mine, data->ConnectionPath());
        FAIL() << "opened a held table";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), reports::MsgCouponTableHeld);
    }
    // The five rows are still there, so the refused open neither emptied nor replaced the table.
    EXPECT_EQ(other.recordCount(), 5u);
}

TEST_F(Coupons, TheProjectionFillsTheSharedWorkTable)
{
    // Three cases: B1 is paid off early, B2 has no next payment date, and B3 has no balloon date.
    AddLoan("B1", {{"REM_BAL", "1000.00"}, {"RATE", "12"}, {"PAYMENT", "600.00"}, {"NEXT_PMT", "20250401"}});
    AddLoan("B2", {{"REM_BAL", "5000.00"}, {"RATE", "6"}, {"PAYMENT", "100.00"}, {"NEXT_PMT", ""}});
    AddLoan("B3", {{"REM_BAL", "5000.00"}, {"RATE", "6"}, {"PAYMENT", "100.00"}, {"BALLON_DAY", ""}});
    reports::BuildAmortSchedule(*data, 12, D(2025, 3, 15));
    xbase::Table t(folder.file("TRPT_GNA.DBF"));
    t.open();
    std::map<std::string, int> count;
    std::vector<std::string> b1;
    for (t.first(); !t.eof(); t.next()) {
        // The account is cut to its first two characters, which is enough to tell these three
        // loans apart.
        const std::string a = t.asString("C_FLD1").substr(0, 2);
        ++count[a];
        if (a == "B1")
            b1.push_back(std::to_string(t.asDate("D_FLD1").day()) + " " + t.asCurrency("N_FLD1").toString(2) + " " +
                         t.asCurrency("N_FLD2").toString(2) + " " + t.asCurrency("N_FLD3").toString(2) + " " +
                         std::to_string(t.asInteger("N_FLD5")));
        // N_FLD5 counts a loan's rows from 0. With no next payment date, the first row of B2 takes
        // the date passed to the run, 15 March 2025.
        if (a == "B2" && t.asInteger("N_FLD5") == 0) {
            EXPECT_EQ(t.asDate("D_FLD1"), D(2025, 3, 15));
        }
    }
    // B1 needs two payments. B2 pays 100.00 against 25.00 of first interest on 5,000.00, so it is
    // far from paid off and stops at the limit of 12 months. B3 gets no rows.
    EXPECT_EQ(count["B1"], 2);
    EXPECT_EQ(count["B2"], 12);
    EXPECT_EQ(count["B3"], 0);
    ASSERT_EQ(b1.size(), 2u);
    // 1% of 1,000.00 is 10.00 interest, so 590.00 of the 600.00 payment goes to principal and
    // 410.00 is left. The next month owes 4.10 interest, and its principal is held to the
    // remaining 410.00, so the balance ends at exactly 0.00 and not below.
    EXPECT_NE(b1[0].find("10.00 590.00 410.00 0"), std::string::npos) << b1[0];
    EXPECT_NE(b1[1].find("4.10 410.00 0.00 1"), std::string::npos) << b1[1];
    EXPECT_EQ(b1[1].substr(0, 2), "1 ");  // 1 May after 1 April
}

} // namespace
