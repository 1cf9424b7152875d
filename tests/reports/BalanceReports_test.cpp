// The balance and collection reports: the outstanding balance with its ledger repair, the loan
// balance as of a date, the bank portfolio, the ledger card, and the delinquency figures, each
// over a small data folder worked by hand.
#include "ReportsFixture.h"

#include "core/Placeholders.h"
#include "reports/BalanceReports.h"
#include "reports/BorrowerDialogs.h"
#include "ui/DatePicker.h"
#include "xbase/Field.h"
#include "xbase/Table.h"

#include <QComboBox>
#include <QProgressBar>
#include <QRadioButton>

#include <algorithm>

#include <filesystem>
#include <map>
#include <tuple>

namespace {

using base::Currency;
using base::Date;
using Row = std::map<std::string, std::string>;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }
Currency C(const char* s) { return Currency::parse(s); }

// DBF text fields are padded with spaces to their declared width, so values are stripped before
// they are compared with plain literals. A field of nothing but spaces comes back as an empty
// string.
std::string Trim(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    return s;
}

// Base for the tests here: it adds rows to the data folder and reads the result tables back as
// maps of field name to text. Expectations therefore name DBF fields directly. Indexing a row with
// brackets needs a non-const row and yields an empty string for an absent field, while at()
// throws.
class BalanceReports : public rpttest::ReportsTest {
protected:
    void borrower(const std::string& account, const std::string& first, const std::string& last)
    {
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"F_NAME", first}, {"L_NAME", last}});
    }
    // ACCOUNT goes in first and the given fields follow, so callers list just what matters to
    // their case. Pass an empty account for a check that belongs to no borrower.
    void add(const char* table, const std::string& account, qvtest::FieldValues more)
    {
        qvtest::FieldValues row = {{"ACCOUNT", account}};
        row.insert(row.end(), more.begin(), more.end());
        folder.addRow(table, row);
    }
    // Every row of a table file, its fields trimmed.
    static std::vector<Row> Rows(const std::string& path)
    {
        xbase::Table t;
        t.setPath(path);
        // The table is opened shared, read and closed within the call, so a test can read a file
        // between two builds without keeping it open itself.
        t.open(xbase::OpenMode::Shared);
        std::vector<Row> rows;
        for (t.first(); !t.eof(); t.next()) {
            Row r;
            for (const xbase::FieldDef& f : t.fields()) {
                // Dates become yyyymmdd text, which compares and sorts in calendar order. A blank
                // date is turned into an empty string explicitly, so tests can expect "" for a
                // date that was never written.
                if (f.type == xbase::FieldType::Date)
                    r[f.name] = t.asDate(f.name).isBlank() ? std::string() : t.asDate(f.name).toDbf();
                else if (f.type == xbase::FieldType::Logical)
                    r[f.name] = t.asBoolean(f.name) ? "T" : "F";
                else
                    r[f.name] = Trim(t.asString(f.name));
            }
            rows.push_back(r);
        }
        t.close();
        return rows;
    }
    // The builds for the outstanding balance, loan balance and ledger card leave their rows in
    // this file in the user's folder. It is read afresh on every call, so call it after the build
    // whose rows are wanted.
    std::vector<Row> gen() const { return Rows(data->UserFolder + "/TRPT_GEN.DBF"); }
    // Data tables are read from the test's data folder, not the user's folder, which is how ledger
    // repairs are observed after a build.
    std::vector<Row> table(const char* name) const { return Rows(folder.file(std::string(name) + ".DBF")); }

    // The worked account: receipts 1,000 (deposited 06-01) and 500 (07-01), one check of
    // 900 + 50 + 10 + 5 on 06-15. The newest row lost its flag; the older one holds it.
    void workedAccount()
    {
        borrower("A1", "Ann", "Able");
        add("LOAN", "A1", {{"REM_BAL", "90000"}, {"PIPESTAT", "A"}, {"PAST_DUE", "0"}});
        add("SERVFILE", "A1",
            {{"PMT_NUM", "1"}, {"AMT_REC", "1000"}, {"DEP_DATE", "20250601"}, {"HOLD_DATE", "20250710"},
             {"DATE_DUE", "20250601"}, {"NEXT_DUE", "20250701"}, {"NEW_BAL", "89000"}, {"LAST_REC", "T"}});
        add("SERVFILE", "A1",
            {{"PMT_NUM", "2"}, {"AMT_REC", "500"}, {"DEP_DATE", "20250701"}, {"HOLD_DATE", "20250620"},
             {"DATE_DUE", "20250701"}, {"NEXT_DUE", "20250801"}, {"PAST_DUE", "25"}, {"NEW_BAL", "88500"}, {"LAST_REC", "F"}});
        add("CHK_HIST", "A1",
            {{"INV_NUM", "I1"}, {"TOTAL_CHK", "900"}, {"SRVC_FEE", "50"}, {"OTHER_FEES", "10"}, {"SVCDIF_FEE", "5"},
             {"CHK_DATE", "20250615"}, {"HOLD_DATE", "20250705"}});
    }
    // The start account keeps its default and the end is ZZZ, the open end of the range, which
    // also admits checks that carry no account.
    reports::OutBalOptions outBal(Date asOf, reports::OutBalDate by = reports::OutBalDate::Deposit) const
    {
        reports::OutBalOptions o;
        o.to = "ZZZ";
        o.asOf = asOf;
        o.by = by;
        return o;
    }
};

// As of 06-30 the 06-01 receipt of 1,000 counts, the 07-01 receipt of 500 does not, and the check
// costs 900 + 50 + 10 + 5 = 965, leaving 35. The repair is not bound by that date: payment 2 is
// later than 06-30, yet it gets LAST_REC and its figures are carried to the loan.
TEST_F(BalanceReports, OutstandingBalanceSubtractsChecksAndRepairsTheNewestRow)
{
    workedAccount();
    // The build steps through the borrowers, so the account current before the call has to be the
    // same one afterwards. KEEP matches no borrower, which makes any leftover from the build show
    // up.
    data->CurAccount = "KEEP";
    reports::BuildOutstandingBalance(*data, outBal(D(2025, 6, 30)));
    auto rows = gen();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["C_FLD1"], "A1");
    EXPECT_EQ(rows[0]["C_FLD4"], "Ann Able");
    EXPECT_EQ(C(rows[0]["N_FLD1"].c_str()), C("35"));
    EXPECT_EQ(rows[0]["D_FLD1"], "20250701");
    EXPECT_EQ(data->CurAccount, "KEEP");

    const auto pay = table("SERVFILE");
    ASSERT_EQ(pay.size(), 2u);
    // The flag has to move rather than be added: the older row loses it in the same build that
    // gives it to the newest.
    EXPECT_EQ(pay[0].at("LAST_REC"), "F");
    EXPECT_EQ(pay[1].at("LAST_REC"), "T");
    const auto loan = table("LOAN");
    EXPECT_EQ(loan[0].at("INT_PAID_2"), "20250701");
    // NEXT_PMT had no value in the loan row, so 08-01 can only have come from NEXT_DUE of payment
    // 2. PAST_DUE likewise goes from 0 to that payment's 25.
    EXPECT_EQ(loan[0].at("NEXT_PMT"), "20250801");
    EXPECT_EQ(C(loan[0].at("PAST_DUE").c_str()), C("25"));
}

// The figure is worked out from receipts and checks and does not depend on the repair, so it is 35
// again although the LAST_REC flag stays on the wrong row.
TEST_F(BalanceReports, AReadOnlyUserGetsTheSameReportAndWritesNothing)
{
    workedAccount();
    data->ReadOnlyUser = true;
    // The time is taken after the rows are added and before the build. Comparing it later catches
    // a write that puts back identical values, which the field checks alone would miss.
    const auto before = std::filesystem::last_write_time(folder.file("SERVFILE.DBF"));
    reports::BuildOutstandingBalance(*data, outBal(D(2025, 6, 30)));
    auto rows = gen();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(C(rows[0]["N_FLD1"].c_str()), C("35"));
    EXPECT_EQ(table("SERVFILE")[1].at("LAST_REC"), "F");
    // The loan is left alone too: NEXT_PMT stays blank, where a user with write access would have
    // got 20250801.
    EXPECT_EQ(table("LOAN")[0].at("NEXT_PMT"), "");
    EXPECT_EQ(std::filesystem::last_write_time(folder.file("SERVFILE.DBF")), before);
}

// With the Hold choice only the 500 receipt falls by 06-30, as the 1,000 and the check are held
// into July, giving 500. With Due, the 1,000 due 06-01 counts, the 500 due 07-01 does not, and the
// check goes by its date of 06-15, giving 1,000 - 965 = 35.
TEST_F(BalanceReports, OutstandingBalanceDatesFollowTheChoice)
{
    // Hold date: both receipts (06-20 counts, 07-10 not) and the check held to 07-05 not paid.
    // Due date: the payments' due dates (06-01 counts) but the check's own date.
    struct Case {
        reports::OutBalDate by;
        const char* outstanding;
    } cases[] = {
        {reports::OutBalDate::Deposit, "35"},
        {reports::OutBalDate::Hold, "500"},
        {reports::OutBalDate::Due, "35"},
    };
    workedAccount();
    // The same folder serves all three choices. One row after each build shows that the result
    // table is refilled, not appended to, and that the repair made by the first pass does not
    // change the later figures.
    for (const Case& c : cases) {
        reports::BuildOutstandingBalance(*data, outBal(D(2025, 6, 30), c.by));
        auto rows = gen();
        ASSERT_EQ(rows.size(), 1u) << static_cast<int>(c.by);
        EXPECT_EQ(C(rows[0]["N_FLD1"].c_str()), C(c.outstanding)) << static_cast<int>(c.by);
    }
    // The label carries its own double quotes because it is handed to the report as a string
    // formula.
    EXPECT_EQ(reports::OutBalAsOfLabel(reports::OutBalDate::Due, D(2025, 6, 30)),
              "\"By Payment Due Date.  As of: 06/30/2025\"");
}

// The checks without an account by 06-30 total 100 + 20 = 120, with no receipts against them, so
// the extra row is -120. The 999 check is dated 07-10 and stays out.
TEST_F(BalanceReports, ChecksWithoutAccountMakeTheNoAccountRowOnlyToTheOpenEnd)
{
    workedAccount();
    add("CHK_HIST", "", {{"TOTAL_CHK", "100"}, {"SRVC_FEE", "20"}, {"CHK_DATE", "20250610"}});
    add("CHK_HIST", "", {{"TOTAL_CHK", "999"}, {"CHK_DATE", "20250710"}});  // after the date
    reports::BuildOutstandingBalance(*data, outBal(D(2025, 6, 30)));
    auto rows = gen();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["C_FLD1"], "NO ACCOUNT");
    EXPECT_EQ(rows[1]["C_FLD4"], "Check Adj with no Borrower");
    EXPECT_EQ(C(rows[1]["N_FLD1"].c_str()), C("-120"));

    auto o = outBal(D(2025, 6, 30));
    // B still covers account A1, so that row remains. A range with a definite end makes no row for
    // checks without an account.
    o.to = "B";
    reports::BuildOutstandingBalance(*data, o);
    EXPECT_EQ(gen().size(), 1u);
}

// Account E1 received 400 and paid out 390 + 10, which comes to zero, and N1 has no loan at all.
// Neither makes a row in a normal run.
TEST_F(BalanceReports, AnEvenAccountIsLeftOutUnlessDebugging)
{
    borrower("E1", "Eve", "Even");
    add("LOAN", "E1", {{"REM_BAL", "100"}});
    add("SERVFILE", "E1", {{"AMT_REC", "400"}, {"DEP_DATE", "20250101"}});
    add("CHK_HIST", "E1", {{"TOTAL_CHK", "390"}, {"SRVC_FEE", "10"}, {"CHK_DATE", "20250105"}});
    borrower("N1", "No", "Loan");
    reports::BuildOutstandingBalance(*data, outBal(D(2025, 6, 30)));
    EXPECT_TRUE(gen().empty());

    // The file is empty, so its presence is what counts and not its content. It is written after
    // the first build, which must run without it.
    folder.writeFile("debug.txt", "");
    auto o = outBal(D(2025, 6, 30));
    o.paidOff = true;
    reports::BuildOutstandingBalance(*data, o);
    auto rows = gen();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(C(rows[0]["N_FLD1"].c_str()), Currency());
    // In this mode the row shows the sum it was worked from, receipts then checks, and N1 appears
    // with the reason it has no figure.
    EXPECT_EQ(rows[0]["C_FLD5"], "400.00 -400.00 =0.00");
    EXPECT_EQ(rows[1]["C_FLD1"], "N1");
    EXPECT_EQ(rows[1]["C_FLD5"], "No Loan File");
}

// Five accounts take different routes to a balance as of 06-30. I1 adds up its fundings by that
// date, L1 and P1 use payment rows, R1 has no payment rows and keeps the loan's REM_BAL of 4,000,
// and F1, whose first payment is due 08-01, is left out.
TEST_F(BalanceReports, LoanBalanceAsOfADate)
{
    borrower("I1", "Inc", "Funded");
    add("LOAN", "I1", {{"INCR_LOAN", "T"}, {"REM_BAL", "15000"}, {"DATE_PMT_1", "20250201"}});
    // Of the two fundings only 10,000 falls by 06-30. The 5,000 of 08-01 is already in the loan's
    // REM_BAL of 15,000, so that field cannot be used for the earlier date.
    add("IFUND", "I1", {{"FUND_AMT", "10000"}, {"FUND_DATE", "20250110"}});
    add("IFUND", "I1", {{"FUND_AMT", "5000"}, {"FUND_DATE", "20250801"}});
    // Paid down since the date: the balance of that day, not today's.
    borrower("L1", "Late", "Row");
    add("LOAN", "L1", {{"REM_BAL", "99500"}, {"DATE_PMT_1", "20250601"}});
    // The sole payment is deposited after the date, so the balance of 06-30 is what it was before
    // that payment: OLD_BAL 100,000 and not NEW_BAL 99,500.
    add("SERVFILE", "L1", {{"DEP_DATE", "20250701"}, {"OLD_BAL", "100000"}, {"NEW_BAL", "99500"},
                           {"DATE_DUE", "20250701"}});
    borrower("P1", "Paid", "Rows");
    add("LOAN", "P1", {{"REM_BAL", "700"}, {"DATE_PMT_1", "20250101"}});
    add("SERVFILE", "P1", {{"PMT_NUM", "1"}, {"DEP_DATE", "20250105"}, {"NEW_BAL", "900"}, {"DATE_DUE", "20250101"}});
    // This is the last payment deposited by 06-30, so its NEW_BAL of 800 is the balance of the
    // day, and its due and deposit dates are the ones expected in D_FLD1 and D_FLD2.
    add("SERVFILE", "P1", {{"PMT_NUM", "2"}, {"DEP_DATE", "20250204"}, {"NEW_BAL", "800"}, {"DATE_DUE", "20250201"}});
    add("SERVFILE", "P1", {{"PMT_NUM", "3"}, {"DEP_DATE", "20250704"}, {"OLD_BAL", "800"}, {"NEW_BAL", "700"}});
    borrower("F1", "Future", "First");
    add("LOAN", "F1", {{"REM_BAL", "5000"}, {"DATE_PMT_1", "20250801"}});
    borrower("R1", "No", "Rows");
    add("LOAN", "R1", {{"REM_BAL", "4000"}, {"DATE_PMT_1", "20250301"}});

    reports::LoanBalOptions o;
    o.to = "ZZZ";
    o.asOf = D(2025, 6, 30);
    reports::BuildLoanBalance(*data, o);
    // Rows are looked up by account, so the checks do not depend on the order in which the build
    // writes them.
    std::map<std::string, Row> by;
    for (const Row& r : gen())
        by[r.at("C_FLD1")] = r;
    ASSERT_EQ(by.size(), 4u);
    EXPECT_EQ(by.count("F1"), 0u);
    EXPECT_EQ(C(by["I1"]["N_FLD1"].c_str()), C("10000"));
    EXPECT_EQ(C(by["L1"]["N_FLD1"].c_str()), C("100000"));
    // With no payment by the date to take it from, the date comes from the loan's first payment
    // date, 06-01.
    EXPECT_EQ(by["L1"]["D_FLD2"], "20250601");
    EXPECT_EQ(C(by["P1"]["N_FLD1"].c_str()), C("800"));
    EXPECT_EQ(by["P1"]["D_FLD1"], "20250201");
    EXPECT_EQ(by["P1"]["D_FLD2"], "20250204");
    EXPECT_EQ(by["P1"]["C_FLD4"], "Rows");
    EXPECT_EQ(C(by["R1"]["N_FLD1"].c_str()), C("4000"));
}

// Payments are chosen here by DATE_REC, not the deposit date. Payment 1, received 01-05, is the
// last by 06-30, so its 9,500 is reported instead of the loan's present 9,000. B2 was funded on
// 07-01, after the date, and makes no row.
TEST_F(BalanceReports, BankPortfolioTakesTheLastPaymentReceived)
{
    borrower("B1", "Bank", "Portfoliolongname");
    add("LOAN", "B1", {{"REM_BAL", "9000"}, {"LOANAMT", "10000"}, {"DATE_FUND", "20240101"}, {"TERM", "360"},
                       {"RATE", "9.5"}, {"DATE_PMT_1", "20240201"}, {"PAYMENT", "100"}, {"BORR_FEE", "5"}});
    add("SERVFILE", "B1", {{"PMT_NUM", "1"}, {"DATE_REC", "20250105"}, {"DATE_DUE", "20250101"}, {"NEW_BAL", "9500"},
                           {"PAST_DUE", "12"}, {"SRVC_FEE", "3"}});
    add("SERVFILE", "B1", {{"PMT_NUM", "2"}, {"DATE_REC", "20250705"}, {"NEW_BAL", "9000"}});
    borrower("B2", "Funded", "Later");
    add("LOAN", "B2", {{"REM_BAL", "9000"}, {"DATE_FUND", "20250701"}});
    ASSERT_TRUE(reports::BuildBankPortfolio(*data, "", "ZZZ", D(2025, 6, 30)));
    // The portfolio has its own table in the data folder, unlike the reports that share TRPT_GEN
    // in the user's folder.
    const auto rows = Rows(folder.file("TEMPANN.DBF"));
    ASSERT_EQ(rows.size(), 1u);
    // The name is cut to 12 characters, so a longer last name is shortened rather than refused.
    EXPECT_EQ(rows[0].at("BORR_LNAME"), "Portfoliolon");
    EXPECT_EQ(rows[0].at("I_PAID_TO"), "20250101");
    EXPECT_EQ(rows[0].at("LAST_PMT_D"), "20250105");
    EXPECT_EQ(C(rows[0].at("REM_BAL").c_str()), C("9500"));
    EXPECT_EQ(C(rows[0].at("PAST_DUE").c_str()), C("12"));
    // The two fees have different sources: SRVC_FEE comes from the payment row, COLL_FEE from the
    // loan's BORR_FEE.
    EXPECT_EQ(C(rows[0].at("SRVC_FEE").c_str()), C("3"));
    EXPECT_EQ(C(rows[0].at("COLL_FEE").c_str()), C("5"));
    EXPECT_EQ(rows[0].at("TERM"), "360");
}

TEST_F(BalanceReports, ABankPortfolioThatCannotBeCreatedFillsNothing)
{
    // A folder of the table's name (not empty) stands for a file that cannot be made.
    std::filesystem::create_directories(folder.file("TEMPANN.DBF"));
    // The file inside matters: an empty folder could be deleted by an ordinary remove, and the
    // table could then be created after all.
    folder.writeFile("TEMPANN.DBF/held", "x");
    // The failure is reported as false both by the creating step and by the whole build, so a
    // caller can test either one before printing.
    EXPECT_FALSE(reports::CreatePortfolioTable(*data, "TEMPANN.DBF"));
    EXPECT_FALSE(reports::BuildBankPortfolio(*data, "", "ZZZ", D(2025, 6, 30)));
}

// Adds one borrower whose activity spans the turn of the year, so a card starting 2025-01-01 needs
// a beginning balance. December leaves 1,000 - 965 = 35; January receives 600 and pays 540 + 55
// and then 7, ending at 33.
class LedgerCard : public BalanceReports {
protected:
    void SetUp() override
    {
        BalanceReports::SetUp();
        borrower("A1", "Ann", "Able");
        folder.addRow("INVESTOR", {{"INV_NUM", "I1"}, {"REF_NAME", "Ivy Investor"}});
        add("LOAN", "A1", {{"REM_BAL", "90000"}, {"LOANAMT", "100000"}, {"PAYMENT", "600"}});
        add("SERVFILE", "A1", {{"PMT_NUM", "1"}, {"AMT_REC", "1000"}, {"DATE_REC", "20241210"},
                               {"DEP_DATE", "20241210"}});
        add("CHK_HIST", "A1", {{"INV_NUM", "I1"}, {"TOTAL_CHK", "900"}, {"SRVC_FEE", "50"}, {"OTHER_FEES", "10"},
                               {"SVCDIF_FEE", "5"}, {"CHK_DATE", "20241215"}});
        add("SERVFILE", "A1", {{"PMT_NUM", "2"}, {"AMT_REC", "600"}, {"DATE_REC", "20250105"},
                               {"DEP_DATE", "20250105"}, {"DATE_DUE", "20250101"}});
        add("CHK_HIST", "A1", {{"INV_NUM", "I1"}, {"TOTAL_CHK", "540"}, {"CHK_NUM", "1001"}, {"SRVC_FEE", "50"},
                               {"SVCDIF_FEE", "5"}, {"CHK_DATE", "20250120"}, {"CLEARED", "Y"}});
        // A check with a zero total but a fee still gives two card rows, one for the check and one
        // for the fee. The text in BORR_LNAME changes the wording of its fee row.
        add("CHK_HIST", "A1", {{"INV_NUM", "I1"}, {"TOTAL_CHK", "0"}, {"OTHER_FEES", "7"}, {"CHK_DATE", "20250125"},
                               {"BORR_LNAME", "Y.E. carry forward"}});
    }
    // Receipts stand in N_FLD5 and payments in N_FLD4, so a row adds the first less the second to
    // the balance. A blank amount reads back as an empty string and is taken as zero.
    static Currency Signed(const Row& r)
    {
        return Currency::parse(r.at("N_FLD5").empty() ? "0" : r.at("N_FLD5")) -
               Currency::parse(r.at("N_FLD4").empty() ? "0" : r.at("N_FLD4"));
    }
    reports::LedgerOptions range(Date start, Date end) const
    {
        reports::LedgerOptions o;
        o.to = "ZZZ";
        o.start = start;
        o.end = end;
        return o;
    }
};

// The six rows are the opening balance, the receipt, and a check row with a fee row for each of
// two January checks. The balance runs 35, +600 = 635, -540 = 95, -55 = 40, -0 = 40, -7 = 33.
TEST_F(LedgerCard, RowsRunFromTheBeginningBalanceToTheOutstandingBalance)
{
    std::vector<std::string> statuses;
    reports::BuildLedgerCard(*data, range(D(2025, 1, 1), D(2025, 1, 31)),
                             [&](const std::string& s) { statuses.push_back(s); });
    auto rows = gen();
    ASSERT_EQ(rows.size(), 6u);
    // The type "0" row prints first; the rest in date order as they were written.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // False orders before true, so the opening row leads whatever its date. A check and its
        // fees share a date, which is why the sort must be stable: an unstable one could put the
        // fees first and change the running balances.
        return std::make_pair(a.at("C_FLD7") != "0", a.at("D_FLD1")) < std::make_pair(b.at("C_FLD7") != "0", b.at("D_FLD1"));
    });
    std::vector<std::string> types, balances;
    Currency running;
    for (const Row& r : rows) {
        types.push_back(r.at("C_FLD7"));
        running += Signed(r);
        balances.push_back(running.toString(2));
    }
    EXPECT_EQ(types, (std::vector<std::string>{"0", "1", "2", "3", "2", "3"}));
    EXPECT_EQ(balances, (std::vector<std::string>{"35.00", "635.00", "95.00", "40.00", "40.00", "33.00"}));
    EXPECT_EQ(rows[0].at("C_FLD4"), "Beginning Balance");
    EXPECT_EQ(rows[0].at("C_FLD9"), "Ann Able");
    EXPECT_EQ(rows[2].at("C_FLD3"), "1001");
    EXPECT_EQ(rows[2].at("C_FLD4"), "Ivy Investor");
    EXPECT_EQ(rows[2].at("C_FLD6"), "Y");
    EXPECT_EQ(rows[3].at("C_FLD4"), "Serv/Other Fees");
    EXPECT_EQ(rows[4].at("C_FLD5"), "VOID");
    // The voided check moves no money, so the running balance is 40.00 both before and after it.
    EXPECT_EQ(C(rows[4].at("N_FLD4").c_str()), Currency());
    EXPECT_EQ(rows[5].at("C_FLD4"), "Bal Forwrd Fees");
    EXPECT_EQ(statuses.front(), "Populating temporary file with A1.");

    // The outstanding balance of the end date agrees with the card's ending balance.
    auto o = outBal(D(2025, 1, 31));
    // By deposit date the receipts are 1,000 + 600 = 1,600 and the checks 965 + 595 + 7 = 1,567,
    // which leaves 33. The two reports reach this figure by separate builds, so a change to what
    // counts in one must be made in the other.
    reports::BuildOutstandingBalance(*data, o);
    EXPECT_EQ(C(gen()[0]["N_FLD1"].c_str()), C("33"));
}

// The sum of January's rows must equal the opening balance of February. The opening row is itself
// part of that sum, so 35 from December is carried through and 33 comes out.
TEST_F(LedgerCard, OneMonthsCardMeetsTheNext)
{
    reports::BuildLedgerCard(*data, range(D(2025, 1, 1), D(2025, 1, 31)));
    Currency january;
    for (const Row& r : gen())
        january += Signed(r);
    reports::BuildLedgerCard(*data, range(D(2025, 2, 1), D(2025, 2, 28)));
    auto feb = gen();
    EXPECT_TRUE(feb.empty());  // no activity in February

    auto o = range(D(2025, 2, 1), D(2025, 2, 28));
    // Without this option a borrower with no rows in the period is left off, even with a balance.
    // With it the card holds just the opening row, in N_FLD5.
    o.noActivity = true;
    reports::BuildLedgerCard(*data, o);
    feb = gen();
    ASSERT_EQ(feb.size(), 1u);
    EXPECT_EQ(C(feb[0].at("N_FLD5").c_str()), january);
}

// ---- delinquency and aging

TEST(Delinquency, FiguresOfTheWorkedLoans)
{
    const Date asOf = D(2025, 3, 15);
    struct Case {
        const char* name;
        Date next;
        const char *payment, *pastDue, *late;
        int grace;
        int days, months, charges;
        // The total takes in payments only once the grace days are exceeded. Y is 5 days late with
        // 10 of grace, so it totals 0 although months is 1; W is not late and owes just its 300
        // past due.
        const char* total;
        // P passes loans with a past-due amount, L those late beyond their grace days, and B those
        // that meet either test. Z passes L but not P, W passes P but not L, and Y passes none.
        bool p, l, b;
        // The column goes by days late alone, without regard to grace: Y falls in column 1
        // although it passes no choice. Column 0 holds loans that are not late, including one with
        // a blank next date.
        int column;
    } cases[] = {
        {"X", D(2025, 2, 1), "1000", "200", "50", 10, 42, 2, 2, "2300", true, true, true, 2},
        {"Z", D(2024, 12, 1), "500", "0", "25", 15, 104, 4, 3, "2075", false, true, true, 4},
        {"W", D(2025, 4, 1), "1000", "300", "50", 10, 0, 1, 0, "300", true, false, true, 0},
        {"Y", D(2025, 3, 10), "1000", "0", "50", 10, 5, 1, 0, "0", false, false, false, 1},
        {"blank", Date(), "1000", "0", "50", 10, 0, 1, 0, "0", false, false, false, 0},
    };
    for (const Case& c : cases) {
        const reports::Delinquency d = reports::DelinquencyOf(asOf, c.next, C(c.payment), C(c.pastDue), C(c.late), c.grace);
        EXPECT_EQ(d.daysLate, c.days) << c.name;
        EXPECT_EQ(d.months, c.months) << c.name;
        EXPECT_EQ(d.charges, c.charges) << c.name;
        EXPECT_EQ(d.totalDue, C(c.total)) << c.name;
        EXPECT_EQ(reports::PassesDelinquencyChoice('P', d, C(c.pastDue), c.grace), c.p) << c.name;
        EXPECT_EQ(reports::PassesDelinquencyChoice('L', d, C(c.pastDue), c.grace), c.l) << c.name;
        EXPECT_EQ(reports::PassesDelinquencyChoice('B', d, C(c.pastDue), c.grace), c.b) << c.name;
        EXPECT_EQ(reports::AgingColumn(d.daysLate), c.column) << c.name;
    }
    // Both sides of each boundary are tried: day 30 belongs to column 1 and 31 to column 2, and so
    // on up to 91, which opens the last column.
    for (auto [days, column] : {std::pair{30, 1}, {31, 2}, {60, 2}, {61, 3}, {90, 3}, {91, 4}})
        EXPECT_EQ(reports::AgingColumn(days), column) << days;
}

// ---- what the dialogs hand the reports

TEST(BalanceDialogs, DelinquencyAndAgingFormulas)
{
    reports::DialogValues v;
    v.asOfDate = D(2025, 3, 15);
    v.startAcct = "A";
    v.companyName = "First Lending";
    struct Case {
        const char* sortBy;
        const char* filter;
        bool lateOnly;
        std::string sort, choice;
    } cases[] = {
        {"Borrower Account", "Both", false, "", "'B'"},
        {"Days Delinquent", "Past Due", false, "{@DaysLateSort}", "'P'"},
        {"Status + Account#", "Past Due", true, "{@StatusAcctSort}", "'L'"},
    };
    for (const Case& c : cases) {
        v.choices["cbxSortBy"] = c.sortBy;
        v.choices["cbxFilterBy"] = c.filter;
        // The late-only box outranks the filter: the third case still says Past Due but must hand
        // over L instead of P.
        v.checks["ckbxLateOnly"] = c.lateOnly;
        const reports::Outcome o = reports::DelinquentRuns(v);
        ASSERT_EQ(o.runs.size(), 1u);
        EXPECT_EQ(o.runs[0].sortField, c.sort) << c.sortBy;
        EXPECT_EQ(o.runs[0].formulaNames,
                  (std::vector<std::string>{"dAsOfDate", "StartAcct", "EndAcct", "cChoice", "Co_Name"}));
        EXPECT_EQ(o.runs[0].formulaValues,
                  (std::vector<std::string>{"Date( 2025, 03, 15 )", "'A'", "'A'", c.choice, "'First Lending'"}));
    }

    struct Aging {
        bool chart, amounts, lateOnly;
        std::string file, choice;
    } aging[] = {
        {false, false, false, "BAgng.RPT", "'B'"},
        {true, false, true, "BAgngC.RPT", "'L'"},
        {true, true, false, "QX_BAgngAMT.RPT", "'B'"},
    };
    // Two boxes pick the report file: the chart gives the C variant, and the chart with loan
    // amounts a third file. Late-only changes just the choice formula.
    for (const Aging& a : aging) {
        v.checks["ckbxIncludeChart"] = a.chart;
        v.checks["ckbxShowLoanAmount"] = a.amounts;
        v.checks["ckbxLateOnly"] = a.lateOnly;
        const reports::Outcome o = reports::AgingRuns(v);
        ASSERT_EQ(o.runs.size(), 1u);
        EXPECT_NE(o.runs[0].reportFile.find(a.file), std::string::npos) << o.runs[0].reportFile;
        EXPECT_TRUE(o.runs[0].sortField.empty());
        EXPECT_EQ(o.runs[0].formulaValues[1], a.choice);
    }
}

// One set of values is reused and altered step by step, so the order matters: later runs see the
// start date, end account and boxes set before them.
TEST_F(LedgerCard, TheDialogsRunsCarryTheirFormulas)
{
    reports::DialogValues v;
    v.startDate = D(2025, 1, 1);
    v.endDate = D(2025, 1, 31);
    v.asOfDate = D(2025, 1, 31);
    v.startAcct = "A1";
    v.companyName = "First Lending";
    reports::Outcome o = reports::LedgerCardRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].dataPath, data->UserFolder);
    EXPECT_EQ(o.runs[0].formulaValues,
              (std::vector<std::string>{"Date(2025,01,01)", "Date(2025,01,31)", "True", "'First Lending'"}));
    EXPECT_EQ(o.runs[0].formulaNames.back(), "Co_Name");
    // Asking for the runs also fills the temporary table, so the six card rows exist before
    // anything is printed.
    EXPECT_EQ(gen().size(), 6u);

    // February 1 is now later than the end date of January 31. The card is refused with a message
    // and no run, while the next report goes by asOfDate and is not affected.
    v.startDate = D(2025, 2, 1);
    o = reports::LedgerCardRuns(*data, v);
    EXPECT_TRUE(o.runs.empty());
    EXPECT_EQ(o.refusal, reports::kDateOrderError);

    v.endAcct = "ZZZ";
    v.checks["rbDueDate"] = true;
    v.choices["cbxSortBy"] = "Borrower Name";
    o = reports::OutBalRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_NE(o.runs[0].reportFile.find("BOut2.Rpt"), std::string::npos);
    // The company name is upper-cased for this report, whereas the ledger card passes it as
    // entered.
    EXPECT_EQ(o.runs[0].formulaValues,
              (std::vector<std::string>{"'FIRST LENDING'", "\"By Payment Due Date.  As of: 01/31/2025\""}));

    // A portfolio table that cannot be made prints nothing and says so.
    std::filesystem::create_directories(folder.file("TEMPANN.DBF"));
    folder.writeFile("TEMPANN.DBF/held", "x");
    o = reports::BankPortRuns(*data, v);
    EXPECT_TRUE(o.runs.empty());
    EXPECT_EQ(o.refusal, "Error Creating Temp File TEMPANN.DBF");
}

// ---- the report files

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The printed total is 35.00 - 120.00 = -85.00, the borrower's balance with the unassigned check
// taken off.
TEST_F(BalanceReports, TheBalanceReportsPrintTheirFigures)
{
    workedAccount();
    add("CHK_HIST", "", {{"TOTAL_CHK", "120"}, {"CHK_DATE", "20250610"}});
    reports::DialogValues v;
    v.asOfDate = D(2025, 6, 30);
    v.endAcct = "ZZZ";
    v.companyName = "First Lending";
    v.checks["rbDepDate"] = true;
    std::string text = PdfOf(reports::OutBalRuns(*data, v).runs.at(0));
    for (const char* s : {"FIRST LENDING", "By Deposit Date.", "As of: 06/30/2025", "Ann Able", "35.00",
                          "Check Adj with no Borrower", "-120.00", "-85.00"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    EXPECT_LT(text.find("Ann Able"), text.find("NO ACCOUNT"));

    // The figure is NEW_BAL of the payment deposited 06-01, as the loan's present 90,000 is not
    // the balance of the date.
    text = PdfOf(reports::LoanBalRuns(*data, v).runs.at(0));
    for (const char* s : {"Loan Balance Report", "As of 06/30/2025", "Able", "89,000.00"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
}

// The progress bar of the outstanding balance, the bank portfolio and the ledger card: started
// with the borrowers the build steps through (every one, or those of the range for the ledger
// card) and moved once for each, so it ends full.
TEST_F(BalanceReports, TheBuildsMoveTheProgressBarOncePerBorrower)
{
    for (const char* a : {"A1", "B2", "C3", "D4"})
        borrower(a, "Bo", a);
    reports::DialogValues v;
    v.asOfDate = D(2025, 6, 30);
    v.startDate = D(2025, 1, 1);
    v.endDate = D(2025, 6, 30);
    v.startAcct = "B2";
    v.endAcct = "C3";
    int started = -1, steps = 0;
    // Starting resets the step count, so each report is counted on its own.
    v.progressStart = [&](int n) {
        started = n;
        steps = 0;
    };
    v.progressStep = [&] { ++steps; };
    struct Case {
        const char* name;
        reports::Outcome (*runs)(TData&, const reports::DialogValues&);
        int expected;
    } cases[] = {
        {"outstanding balance", &reports::OutBalRuns, 4},
        {"bank portfolio", &reports::BankPortRuns, 4},
        {"ledger card", &reports::LedgerCardRuns, 2},
    };
    for (const Case& c : cases) {
        // With -1 here, a build that never starts the bar fails the check instead of passing on
        // the previous report's number.
        started = -1;
        c.runs(*data, v);
        EXPECT_EQ(started, c.expected) << c.name;
        EXPECT_EQ(steps, c.expected) << c.name;
    }
    for (const char* cls : {"TDlgBorrOutBal", "TDlgBankPort", "TDlgBorrLedgerCard"}) {
        std::unique_ptr<reports::TBorrowerReportDialog> w(
            static_cast<reports::TBorrowerReportDialog*>(core::CreateWindowOf(cls, nullptr, true)));
        ASSERT_NE(w->pgBar, nullptr) << cls;
        // The dialog itself is never shown, so its children are not visible in any case. isHidden
        // tells that the bar was hidden in its own right.
        EXPECT_TRUE(w->pgBar->isHidden()) << cls;
    }
    std::unique_ptr<reports::TBorrowerReportDialog> w(
        static_cast<reports::TBorrowerReportDialog*>(core::CreateWindowOf("TDlgLoanBal", nullptr, true)));
    // The loan balance dialog has no bar, so code that uses pgBar has to allow for null.
    EXPECT_EQ(w->pgBar, nullptr);
}

// The average rate is weighted by balance: (30,000 x 9 + 10,000 x 5) / 40,000 = 8.000, where a
// plain average would give 7. The payments add up to 200.00.
TEST_F(BalanceReports, ThePortfolioPrintsItsSumsAndAverageRate)
{
    for (auto [account, bal, rate] : {std::tuple{"B1", "30000", "9"}, std::tuple{"B2", "10000", "5"}}) {
        borrower(account, "Bo", std::string("Port") + account);
        add("LOAN", account, {{"REM_BAL", bal}, {"LOANAMT", bal}, {"DATE_FUND", "20240101"}, {"RATE", rate},
                              {"PAYMENT", "100"}});
    }
    reports::DialogValues v;
    v.asOfDate = D(2025, 6, 30);
    v.endAcct = "ZZZ";
    const reports::Outcome o = reports::BankPortRuns(*data, v);
    ASSERT_EQ(o.runs.size(), 1u);
    const std::string text = PdfOf(o.runs[0]);
    for (const char* s : {"PortB1", "PortB2", "40,000.00", "200.00", "8.000"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
}

// Z1 receives 50 and pays 50, so its card ends at zero and is dropped although it has activity.
// The zero-balance box brings it back.
TEST_F(LedgerCard, TheCardPrintsTheRunningBalanceAndDropsZeroAccounts)
{
    borrower("Z1", "Zed", "Zero");
    add("LOAN", "Z1", {{"REM_BAL", "100"}});
    add("SERVFILE", "Z1", {{"AMT_REC", "50"}, {"DATE_REC", "20250110"}});
    add("CHK_HIST", "Z1", {{"TOTAL_CHK", "50"}, {"CHK_DATE", "20250112"}});
    reports::DialogValues v;
    v.startDate = D(2025, 1, 1);
    v.endDate = D(2025, 1, 31);
    v.endAcct = "ZZZ";
    std::string text = PdfOf(reports::LedgerCardRuns(*data, v).runs.at(0));
    for (const char* s : {"From 01/01/2025 to 01/31/2025", "Beginning Balance", "635.00", "95.00", "33.00",
                          "VOID", "Bal Forwrd Fees", "Ann Able"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    EXPECT_FALSE(Has(text, "Zed Zero")) << text;

    v.checks["ckbxZeroBal"] = true;
    text = PdfOf(reports::LedgerCardRuns(*data, v).runs.at(0));
    EXPECT_TRUE(Has(text, "Zed Zero")) << text;
}

// Stores the worked loans X, Z, W and Y as table rows, so the printed reports can be held to the
// same figures: 2,300, 2,075, 300 and 0 as of 2025-03-15.
class Delinquent : public BalanceReports {
protected:
    void SetUp() override
    {
        BalanceReports::SetUp();
        struct L {
            const char *account, *next, *payment, *pastDue, *late, *grace;
        } loans[] = {
            {"X", "20250201", "1000", "200", "50", "10"},
            {"Z", "20241201", "500", "0", "25", "15"},
            {"W", "20250401", "1000", "300", "50", "10"},
            {"Y", "20250310", "1000", "0", "50", "10"},
        };
        // The status meaning comes from the payment-status codes only.
        folder.addRow("LOOKUP", {{"TYPE", "P"}, {"VALUE", "C"}, {"MEANING", "Current"}});
        // The same code under another type. A lookup by value alone could print Decoy, so the
        // match has to include the type.
        folder.addRow("LOOKUP", {{"TYPE", "Z"}, {"VALUE", "C"}, {"MEANING", "Decoy"}});
        for (const L& l : loans) {
            borrower(l.account, "Bo", std::string("Late") + l.account);
            add("LOAN", l.account, {{"REM_BAL", "50000"}, {"LOANAMT", "60000"}, {"LOAN_STAT", "C"},
                                    {"NEXT_PMT", l.next}, {"PAYMENT", l.payment}, {"PAST_DUE", l.pastDue},
                                    {"LATE_CHRG", l.late}, {"GRACE_DAYS", l.grace}});
        }
    }
    reports::DialogValues values() const
    {
        reports::DialogValues v;
        v.asOfDate = D(2025, 3, 15);
        v.endAcct = "ZZZ";
        v.companyName = "First Lending";
        return v;
    }
};

// The order is Z with 104 days, X with 42, then W with none, and the total is 2,300 + 2,075 + 300
// = 4,675. Y is within its grace and has nothing past due, so it is not listed.
TEST_F(Delinquent, TheReportListsTheLateLoansMostDaysFirst)
{
    reports::DialogValues v = values();
    v.choices["cbxSortBy"] = "Days Delinquent";
    const std::string text = PdfOf(reports::DelinquentRuns(v).runs.at(0));
    // The status prints as its pick-list meaning, not its code.
    for (const char* s : {"LateX", "2,300.00", "42", "LateZ", "2,075.00", "104", "LateW", "300.00", "4,675.00",
                          "Current"})
        EXPECT_TRUE(Has(text, s)) << s << "\n" << text;
    EXPECT_FALSE(Has(text, "LateY")) << text;
    EXPECT_FALSE(Has(text, "Decoy")) << text;
    EXPECT_LT(text.find("LateZ"), text.find("LateX"));
    EXPECT_LT(text.find("LateX"), text.find("LateW"));

    // W has a past-due amount but is not late, so it drops out here, while Z stays.
    v.checks["ckbxLateOnly"] = true;
    const std::string late = PdfOf(reports::DelinquentRuns(v).runs.at(0));
    EXPECT_FALSE(Has(late, "LateW")) << late;
    EXPECT_TRUE(Has(late, "LateZ")) << late;
}

TEST_F(Delinquent, AgingPutsEachTotalInTheColumnOfItsDaysLate)
{
    reports::DialogValues v = values();
    for (bool chart : {false, true}) {
        v.checks["ckbxIncludeChart"] = chart;
        const std::string text = PdfOf(reports::AgingRuns(v).runs.at(0));
        // Checks are made on the totals line alone, as the same amounts also appear in the loan
        // lines. If that line is last, with no newline after it, substr simply stops at the end of
        // the text.
        const std::string sums = [&] {
            const std::size_t at = text.find("Total due");
            return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
        }();
        for (const char* s : {"300.00", "0.00", "2,300.00", "2,075.00"})
            EXPECT_TRUE(Has(sums, s)) << s << "\n" << text;
        // 300.00 is also the tail of 2,300.00, but found there it would lie after the start of
        // that amount. This order therefore needs a separate 300.00 in an earlier column.
        EXPECT_LT(sums.find("300.00"), sums.find("2,300.00")) << sums;
        EXPECT_LT(sums.find("2,300.00"), sums.find("2,075.00")) << sums;
        EXPECT_FALSE(Has(text, "LateY")) << text;
    }
    // The chart box is still set from the last pass of the loop, which the loan-amount report
    // needs. Three listed loans of 60,000 make 180,000; balances of 50,000 would make 150,000.
    v.checks["ckbxShowLoanAmount"] = true;
    const std::string amounts = PdfOf(reports::AgingRuns(v).runs.at(0));
    EXPECT_TRUE(Has(amounts, "180,000.00")) << amounts;
}

// ---- the dialogs

TEST_F(BalanceReports, TheSixDialogsAreBuiltWithTheirDefaults)
{
    // The caller owns the dialog, so it is destroyed at the end of the enclosing block. The blocks
    // below rely on this to close one dialog before the next opens.
    auto open = [](const char* cls) {
        return std::unique_ptr<reports::TBorrowerReportDialog>(
            static_cast<reports::TBorrowerReportDialog*>(core::CreateWindowOf(cls, nullptr, true)));
    };
    for (const char* cls : {"TDlgBorrOutBal", "TDlgLoanBal", "TDlgBankPort", "TDlgBorrLedgerCard", "TDlgDelinquent",
                            "TDlgAging"}) {
        EXPECT_FALSE(core::IsPlaceholderClass(cls)) << cls;
        auto w = open(cls);
        EXPECT_EQ(core::WindowClassOf(w.get()), cls);
    }
    {
        auto w = open("TDlgBorrOutBal");
        auto* dep = w->findChild<QRadioButton*>("rbDepDate");
        ASSERT_TRUE(dep);
        EXPECT_TRUE(dep->isChecked());
        EXPECT_EQ(w->endAcct(), "ZZZ");
        EXPECT_TRUE(data->tblBorrowers.isOpen());
    }
    // The dialog opened the borrowers table, and destroying it must close the table again;
    // otherwise it would stay open for whatever runs next.
    EXPECT_FALSE(data->tblBorrowers.isOpen());
    {
        auto w = open("TDlgDelinquent");
        auto* filter = w->findChild<QComboBox*>("cbxFilterBy");
        ASSERT_TRUE(filter);
        EXPECT_TRUE(filter->isHidden());
        EXPECT_EQ(filter->currentText(), "Both");
        // The filter is hidden from the user but its value is still collected, so the report
        // receives Both and not an empty choice.
        EXPECT_EQ(w->values().choice("cbxFilterBy"), "Both");
    }
    {
        auto w = open("TDlgBorrLedgerCard");
        EXPECT_EQ(w->StartDate->date(), D(2025, 1, 1));
        EXPECT_EQ(w->EndDate->date(), D(2025, 3, 15));
    }
}

} // namespace
