// Borrower statements and the cash receipt: the statement rows from the tables, the report
// files read back from their PDF, and the windows.
#include "base/Trim.h"
#include "ReportsFixture.h"

#include "records/NewAccount.h"
#include "reports/Statements.h"
#include "servicing/ServPaym.h"
#include "core/Placeholders.h"
#include "ui/Text.h"
#include "ui/DatePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <map>

namespace {

using base::Currency;
using base::Date;
using rpttest::K;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }
// An empty optional prints as "unset", so a check can tell a value that was never filled in from a
// real 0.00.
std::string Money(const std::optional<Currency>& c) { return c ? c->toString(2) : "unset"; }

// Each test puts rows in the folder's tables first, then either builds statement rows directly,
// runs them through the work table into a PDF, or drives the windows. The as-of date is passed in
// by the helpers, so the expected figures do not move with the calendar.
class Statements : public rpttest::ReportsTest {
protected:
    // The worked account A100: three payments of 2025, the last on 2025-03-03, two unapplied rows.
    void AddA100()
    {
        // The apostrophe in the name has to survive being quoted as a report formula; the printed
        // text is expected in capitals, O'NEIL LENDING.
        folder.setCompany({{"CO_NAME", "O'Neil Lending"}, {"CO_STREET", "5 Main St"}, {"CO_CITY", "Reno"},
                           {"CO_STATE", "NV"}, {"CO_PHONE", "775-555-0100"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "A100"}, {"MR_MRS", "Ms"}, {"F_NAME", "Ann"}, {"L_NAME", "Able"},
                                   {"PRES_STRET", "12 Oak St"}, {"PRES_CITY", "Fresno"}, {"PRES_ST", "CA"},
                                   {"PRES_ZIP", "93701"}, {"PROP_STRET", "400 Pine Ave"}});
        // The figures are chosen to add up in the report: 1028.61 payment plus 150.00 impound
        // gives the total due of 1,178.61, and the due date 2025-04-01 plus 10 grace days gives
        // the 04/11/2025 of the late charge line.
        folder.addRow("LOAN", {{"ACCOUNT", "A100"}, {"LOAN_STAT", "C"}, {"PAYMENT", "1028.61"},
                               {"DRE_IMP_MO", "150.00"}, {"PER_PERIOD", "Monthly"}, {"NEXT_PMT", "20250401"},
                               {"BALLON_DAY", "20350101"}, {"DATE_PMT_1", "20250101"}, {"GRACE_DAYS", "10"},
                               {"LATE_CHRG", "51.43"}});
        // Interest and principal differ in the third payment (993.95 and 34.66), so finding those
        // amounts shows that the last payment was used. The three interests add up to 2990.35, the
        // figure for the year.
        struct P {
            int num;
            const char* rec;
            const char* next;
            const char* interest;
            const char* principal;
            const char* bal;
        } pays[] = {{1, "20250102", "20250201", "1000.00", "28.61", "99423.77"},
                    {2, "20250203", "20250301", "996.40", "28.61", "99395.16"},
                    {3, "20250303", "20250401", "993.95", "34.66", "99360.50"}};
        for (const P& p : pays)
            folder.addRow("SERVFILE", {{"ACCOUNT", "A100"}, {"PMT_NUM", std::to_string(p.num)}, {"DATE_REC", p.rec},
                                       {"NEXT_DUE", p.next}, {"AMT_REC", "1178.61"}, {"INTEREST", p.interest},
                                       {"PRINCIPAL", p.principal}, {"NEW_BAL", p.bal}, {"OTHER_VAMT", "150.00"},
                                       {"POSTED", "T"}});
        folder.addRow("UNAPPLI", {{"ACCOUNT", "A100"}, {"AMOUNT", "25.00"}});
        // A1000 begins with the same letters as A100, so a match on the prefix alone would add its
        // 99.00. The right sum is 25.00 + 10.00 = 35.00.
        folder.addRow("UNAPPLI", {{"ACCOUNT", "A1000"}, {"AMOUNT", "99.00"}});
        folder.addRow("UNAPPLI", {{"ACCOUNT", "A100"}, {"AMOUNT", "10.00"}});
    }
    // Adds a borrower and a loan under the same account. The defaults make a current monthly loan
    // of 500.00 with its balloon in 2035, so a test names just the fields its case depends on.
    void AddLoan(const std::string& account, qvtest::FieldValues loan, qvtest::FieldValues borrower = {})
    {
        borrower.insert(borrower.begin(), {"ACCOUNT", account});
        folder.addRow("BORROWER", borrower);
        qvtest::FieldValues base = {{"ACCOUNT", account}, {"LOAN_STAT", "C"}, {"PAYMENT", "500.00"},
                                    {"PER_PERIOD", "Monthly"}, {"NEXT_PMT", "20250401"}, {"BALLON_DAY", "20350101"}};
        // A given field replaces the default of the same name and is appended when there is none,
        // so no field stands twice in the row. For example, NEXT_PMT overwrites 20250401, while
        // PIPESTAT is added at the end.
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
    // Keys the rows by account for lookup. The map also sorts them, so the order in which
    // BuildStatementTable returned them is lost, and of two rows for one account the later would
    // replace the earlier.
    std::map<std::string, reports::StatementRow> Build(Date asOf, bool nextMonth = false)
    {
        reports::StatementOptions o;
        o.asOf = asOf;
        o.nextMonth = nextMonth;
        std::map<std::string, reports::StatementRow> rows;
        for (auto& r : reports::BuildStatementTable(*data, o))
            rows[r.account] = r;
        return rows;
    }
    // Takes the rows through the work table as a printed run does. Just the account range and the
    // as-of date go into the row options; the whole choice also goes into the formulas.
    core::ReportRequest StatementRun(const std::string& file, const reports::StatementChoice& c)
    {
        reports::GenTable gen(*data, reports::StatementFolder(*data));
        reports::StatementOptions o;
        o.startAcct = c.startAcct;
        o.endAcct = c.endAcct;
        o.asOf = c.asOf;
        reports::WriteStatementRows(gen.table(), reports::BuildStatementTable(*data, o));
        // The request is given the path of the work table, not the table object. gen goes out of
        // scope on return, so the file has to remain in place for the caller to print from.
        return reports::StatementRequest(file, gen.path(),
                                         reports::StatementFormulas(reports::ReadCompany(*data), ' ', {}, c));
    }
};

TEST_F(Statements, TheWorkedAccount)
{
    AddA100();
    const auto rows = Build(D(2025, 3, 15));
    // Stops the test here if the row is missing; otherwise at() below would throw.
    ASSERT_EQ(rows.count("A100"), 1u);
    const reports::StatementRow& r = rows.at("A100");
    EXPECT_EQ(r.status, "Current");
    EXPECT_EQ(r.dueDate, D(2025, 4, 1));
    EXPECT_EQ(r.nextDue, D(2025, 4, 1));
    EXPECT_EQ(r.lastPaid, D(2025, 3, 3));
    EXPECT_EQ(r.paymentNumber, 3);
    EXPECT_EQ(Money(r.paymentDue), "1028.61");
    EXPECT_EQ(Money(r.impound), "150.00");
    EXPECT_EQ(Money(r.impoundPaid), "150.00");
    EXPECT_EQ(Money(r.unapplied), "35.00");
    EXPECT_EQ(Money(r.received), "1178.61");
    EXPECT_EQ(Money(r.principal), "34.66");
    EXPECT_EQ(Money(r.interest), "993.95");
    EXPECT_EQ(r.balance, "99360.50");
    // This field is finished text with dollar sign and thousands comma, unlike the amounts around
    // it: 1000.00 + 996.40 + 993.95 = 2990.35.
    EXPECT_EQ(r.yearInterest, "$2,990.35");
    EXPECT_EQ(r.lateFees, "0.00");
    EXPECT_EQ(r.otherOwed, "");  // no unapplied, applied or paid code on the last payment
    EXPECT_EQ(Money(r.coupon), "-1.00");

    // Through the work table into the report, read back from its PDF.
    reports::StatementChoice c;
    c.endAcct = "ZZZ";
    c.asOf = D(2025, 3, 15);
    const std::string text = PdfOf(StatementRun("QV_STATEMENT.RPT", c));
    for (const char* part : {"O'NEIL LENDING", "Borrower Statement", "Ms Ann Able", "12 Oak St", "Fresno, CA 93701",
                             "400 Pine Ave", "Total due", "1,178.61", "$2,990.35", "Interest paid in 2025",
                             "99,360.50", "03/03/2025", "04/01/2025", "35.00", "Amount enclosed",
                             "After 04/11/2025 add $51.43 late charge"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The receipt prints from the same report file, so its heading must stay out when the formulas
    // ask for a statement.
    EXPECT_EQ(text.find("Cash Receipt"), std::string::npos);

    // The table as written: amounts as plain number text.
    xbase::Table gen(data->UserFolder + "/TRPT_GEN.DBF");
    // The run above has already let go of its work table, so it can be opened again here. A100 is
    // the one borrower in the folder, which makes the first record its row.
    gen.open(xbase::OpenMode::ReadOnly);
    gen.first();
    // Just the leading characters are compared, so blanks that fill up a character field do not
    // matter.
    EXPECT_EQ(gen.asString("C_FLD3").substr(0, 8), "99360.50");
    EXPECT_EQ(gen.asCurrency("N_FLD8").toString(2), "35.00");
}

// Each payment due counts as 1,178.61, starting from the next due date of 2025-04-01. By
// 2025-06-15 April, May and June are due, 3 x 1,178.61 = 3,535.83; by 2025-05-31 two are,
// 2,357.22. On 2025-03-15 none has come due yet, and the total is still one payment.
TEST_F(Statements, IncludePastDueCountsEveryPaymentDueUpToTheAsOfDate)
{
    AddA100();
    struct Case {
        Date asOf;
        const char* total;
    } cases[] = {{D(2025, 6, 15), "3,535.83"}, {D(2025, 3, 15), "1,178.61"}, {D(2025, 5, 31), "2,357.22"}};
    for (const Case& k : cases) {
        reports::StatementChoice c;
        c.endAcct = "ZZZ";
        c.asOf = k.asOf;
        const std::string text = PdfOf(StatementRun("QV_STATEMENT2.RPT", c));
        EXPECT_NE(text.find(k.total), std::string::npos) << k.asOf.toMdy() << "\n" << text;
    }
}

// One folder holds a loan for each rule, and all are judged as of 2025-03-15. The list of accounts
// below is what remains, so a loan that slips in or drops out shows up by name.
TEST_F(Statements, TheRulesOfInclusionStatusAndPaymentDue)
{
    AddLoan("D100", {{"LOAN_STAT", "D"}});
    // A quarterly loan gets a statement only once its payment is near: Q100, due 2025-05-01, is
    // left out and Q200, due 2025-03-01, is in. M100 shows that a monthly loan is kept even when
    // its next payment is as late as June.
    AddLoan("Q100", {{"PER_PERIOD", "Quarterly"}, {"NEXT_PMT", "20250501"}});
    AddLoan("Q200", {{"PER_PERIOD", "Quarterly"}, {"NEXT_PMT", "20250301"}});
    AddLoan("M100", {{"NEXT_PMT", "20250601"}});
    // A balloon date before the as-of date drops the loan, while a blank one in NOBAL does not
    // count as a past date.
    AddLoan("BAL1", {{"BALLON_DAY", "20250301"}});
    AddLoan("NOBAL", {{"BALLON_DAY", ""}});
    // From here to NOLOAN each account is left out for a single reason: one field that differs
    // from the defaults, or no loan row at all.
    AddLoan("PIPE1", {{"PIPESTAT", "P"}});
    AddLoan("SERV1", {{"TYPE_LOAN", "S"}});
    AddLoan("AGT1", {{"AGT_PRIN", "F"}});
    AddLoan("FORE1", {}, {{"FORECLOSE", "T"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "NOLOAN"}});
    // The step payment is the latest one whose date has been reached. STP1's first step is in
    // 2026, so the loan's 800.00 stands; STP2 has passed its steps of 2024-01-01 and 2025-03-01
    // but not that of 2026, which gives 750.00.
    AddLoan("STP1", {{"STEPRT_YN", "T"}, {"PAYMENT", "800.00"}, {"STEP1DATE", "20260101"}, {"STEP1PMT", "900.00"}});
    AddLoan("STP2", {{"STEPRT_YN", "T"}, {"STEP1DATE", "20240101"}, {"STEP1PMT", "700.00"},
                     {"STEP2DATE", "20250301"}, {"STEP2PMT", "750.00"}, {"STEP3DATE", "20260101"},
                     {"STEP3PMT", "800.00"}});
    // The first payment falls after the as-of date, so nothing is due yet and the amount is 0.00.
    // With the next month option it becomes 500.00.
    AddLoan("NM1", {{"DATE_PMT_1", "20250401"}});
    AddLoan("ZZZ1", {});
    // A split payment: its second part is the last row; a 2024 payment is not this year's interest.
    AddLoan("S100", {});
    folder.addRow("SERVFILE", {{"ACCOUNT", "S100"}, {"PMT_NUM", "4"}, {"DATE_REC", "20241202"},
                               {"NEXT_DUE", "20250101"}, {"INTEREST", "500.00"}});
    // Part 2 is added before part 1, so the order of adding cannot be what makes it the last
    // payment.
    folder.addRow("SERVFILE", {{"ACCOUNT", "S100"}, {"PMT_NUM", "5"}, {"PMT_NUM_2", "2"}, {"DATE_REC", "20250110"},
                               {"NEXT_DUE", "20250201"}, {"INTEREST", "20.00"}, {"PAST_CODE", "UNA"},
                               {"OTHER_OWED", "12.50"}, {"BANK_NUM", "1001"}});
    folder.addRow("SERVFILE", {{"ACCOUNT", "S100"}, {"PMT_NUM", "5"}, {"PMT_NUM_2", "1"}, {"DATE_REC", "20250105"},
                               {"NEXT_DUE", "20250201"}, {"INTEREST", "480.00"}});
    const auto rows = Build(D(2025, 3, 15));
    std::vector<std::string> got;
    for (const auto& [account, row] : rows)
        got.push_back(account);
    // The names are in alphabetical order because they come out of the map that Build fills.
    EXPECT_EQ(got, (std::vector<std::string>{"D100", "M100", "NM1", "NOBAL", "Q200", "S100", "STP1", "STP2", "ZZZ1"}));
    EXPECT_EQ(rows.at("D100").status, "Daily Interest Amount");
    EXPECT_EQ(Money(rows.at("STP1").paymentDue), "800.00");  // no step yet: the loan's payment
    EXPECT_EQ(Money(rows.at("STP2").paymentDue), "750.00");
    EXPECT_EQ(Money(rows.at("NM1").paymentDue), "0.00");
    EXPECT_EQ(Money(Build(D(2025, 3, 15), true).at("NM1").paymentDue), "500.00");
    const reports::StatementRow& s = rows.at("S100");
    EXPECT_EQ(s.part, "Part 2");
    EXPECT_EQ(s.lastPaid, D(2025, 1, 10));
    // The UNA code turns the 12.50 owed into a negative amount.
    EXPECT_EQ(s.otherOwed, "-12.50");
    EXPECT_EQ(s.bankNumber, "1001");
    // The due date follows NEXT_DUE of the last payment, 2025-02-01, and not the loan's own
    // NEXT_PMT of 2025-04-01.
    EXPECT_EQ(s.dueDate, D(2025, 2, 1));
    // Both parts of payment 5 count, 20.00 + 480.00. With the December 2024 payment the sum would
    // be $1,000.00.
    EXPECT_EQ(s.yearInterest, "$500.00");
    EXPECT_EQ(Money(s.impound), "0.00");
    EXPECT_EQ(Money(s.impoundPaid), "0.00");
    // A range: "ZZZ" is no bound, another "to" is.
    reports::StatementOptions o;
    o.asOf = D(2025, 3, 15);
    // Both ends take part by plain text order and the upper one is inclusive: STP1 is in, STP2 is
    // past it. SERV1 lies within the range too, but the other rules still leave it out.
    o.startAcct = "S";
    o.endAcct = "STP1";
    std::vector<std::string> ranged;
    for (const auto& r : reports::BuildStatementTable(*data, o))
        ranged.push_back(r.account);
    EXPECT_EQ(ranged, (std::vector<std::string>{"S100", "STP1"}));
    // ZZZ1 sorts after ZZY, so a real upper bound leaves nothing between Z and ZZY.
    o.endAcct = "ZZY";
    o.startAcct = "Z";
    EXPECT_TRUE(reports::BuildStatementTable(*data, o).empty());
    // The receipt's status text and its own rules.
    EXPECT_EQ(reports::ReceiptRow(*data, "D100")->status, "Default");
    EXPECT_FALSE(reports::ReceiptRow(*data, "BAL1"));
    EXPECT_FALSE(reports::ReceiptRow(*data, "PIPE1"));
    EXPECT_FALSE(reports::ReceiptRow(*data, "NOLOAN"));
    // The receipt does not apply the quarterly rule, so Q100 gets a row here although it has no
    // statement. Its impound stays unset, where the statement row of S100 has 0.00.
    EXPECT_TRUE(reports::ReceiptRow(*data, "Q100"));
    EXPECT_FALSE(reports::ReceiptRow(*data, "Q100")->impound);
}

TEST_F(Statements, TheStatusTextsAndTheLongStatusFitsTheTable)
{
    // The columns are the loan's code, the statement's text and the receipt's text. Just D differs
    // between the two, and the unknown code X comes back unchanged.
    const char* codes[][3] = {{"C", "Current", "Current"}, {"N", "NSF", "NSF"},     {"R", "Repay NSF", "Repay NSF"},
                              {"P", "Past Due", "Past Due"}, {"D", "Daily Interest Amount", "Default"},
                              {"B", "BK", "BK"},           {"Y", "Paid Off", "Paid Off"}, {"X", "X", "X"}};
    for (auto& c : codes) {
        EXPECT_EQ(reports::StatementStatus(c[0], false), c[1]);
        EXPECT_EQ(reports::StatementStatus(c[0], true), c[2]);
    }
    // The longest status text has 21 characters and the balance 11; a narrower field in the work
    // table would cut them.
    reports::StatementRow r;
    r.account = "D100";
    r.status = "Daily Interest Amount";
    r.balance = "12345678.90";
    {
        // The inner block ends the GenTable's hold on the file before the test opens it for
        // reading.
        reports::GenTable gen(*data, data->UserFolder);
        reports::WriteStatementRows(gen.table(), {r});
    }
    xbase::Table gen(data->UserFolder + "/TRPT_GEN.DBF");
    gen.open(xbase::OpenMode::ReadOnly);
    gen.first();
    EXPECT_EQ(gen.asString("C_FLD2"), "Daily Interest Amount");
    EXPECT_EQ(gen.asString("C_FLD3").substr(0, 11), "12345678.90");
}

TEST_F(Statements, TheCouponMessageIsCleanedAndCutIntoFourNotes)
{
    // Quotes of both kinds are dropped, while carriage return, line feed and tab each become a
    // space, hence the two spaces after the comma in the expected text. Only three characters are
    // lost, so a message of 1100 or more still fills four pieces of 250.
    std::string message = "Dear \"borrower\",\r\nit's\tdue.";
    while (message.size() < 1100)
        message += " x";
    const auto pieces = reports::CouponNotePieces(message);
    EXPECT_EQ(pieces[0].substr(0, 22), "Dear borrower,  its du");
    for (const auto& p : pieces) {
        EXPECT_EQ(p.size(), 250u);
        EXPECT_EQ(p.find_first_of("\"'\r\n\t"), std::string::npos);
    }
    EXPECT_EQ(reports::CouponNotePieces("short")[1], "");
    // Read from the notepad's row and sent only when the message is included.
    folder.addRow("NOTES", {{"ACCOUNT", "COUPNOTE"}, {"CODE", "COUPNOTE"}, {"COMMENT", message}});
    // The message comes back as stored, with its quotes and line breaks; the cleaning is left to
    // CouponNotePieces.
    EXPECT_EQ(reports::ReadCouponMessage(*data), message);
    EXPECT_EQ(data->UseCount(data->tblNotes), 0);
    reports::StatementChoice c;
    c.startAcct = "A'1";
    c.endAcct = "ZZZ";
    c.asOf = D(2025, 3, 15);
    // Names and values are parallel lists, so the indexes below depend on this order: 4 is
    // mmisc23, 5 to 8 are the notes, 9 and 10 the account range, 11 the date, 12 to 14 the
    // switches. A new formula in the middle would shift them.
    const auto off = reports::StatementFormulas({}, 'B', pieces, c);
    ASSERT_EQ(off.names.size(), 15u);
    EXPECT_EQ(off.names, (std::vector<std::string>{"Co_Name", "Co_Street", "Co_CityStZip", "Co_Phone", "mmisc23",
                                                   "Note1", "Note2", "Note3", "Note4", "StartAcct", "EndAcct",
                                                   "dAsOfDate", "xNextMo", "xNoIfLate", "lReceipt"}));
    EXPECT_EQ(off.values[4], "'B'");
    EXPECT_EQ(off.values[5], "''");
    // A quote inside a text value is doubled so that it does not end the formula's string: A'1
    // becomes 'A''1'.
    EXPECT_EQ(off.values[9], "'A''1'");
    EXPECT_EQ(off.values[11], "Date( 2025, 03, 15 )");
    EXPECT_EQ(off.values[14], "False");
    c.includeMessage = c.nextMonth = c.noIfLate = true;
    const auto on = reports::StatementFormulas({}, ' ', pieces, c);
    EXPECT_EQ(on.values[5], "'" + pieces[0] + "'");
    EXPECT_EQ(on.values[12], "'X'");
    EXPECT_EQ(on.values[13], "'X'");
    // The receipt uses the same layout but takes the notes without an include switch, and sets
    // lReceipt to True.
    const auto receipt = reports::ReceiptFormulas({}, ' ', pieces, "A100", D(2025, 3, 15));
    EXPECT_EQ(receipt.values[5], "'" + pieces[0] + "'");
    EXPECT_EQ(receipt.values[10], "'A100'");
    EXPECT_EQ(receipt.values[12], "' '");
    EXPECT_EQ(receipt.values[14], "True");
}

TEST_F(Statements, AnOpenWindowKeepsItsRowAndTheCurrentAccount)
{
    AddA100();
    AddLoan("B200", {});
    AddLoan("C300", {});
    // A loan window on B200: its tables open, positioned, with a range of its own on the payments.
    data->CurAccount = "B200";
    // These holds keep the three tables in use for the whole test, as an open window would, so the
    // use count of 1 at the end is the test's own.
    HeldTable loans(*data, data->tblLoans), pays(*data, data->tblServFile), borrs(*data, data->tblBorrowers);
    data->SetIndexName(data->tblLoans, "ACCOUNT");
    // The key is filled with blanks to ten characters, and the range on the payments below is
    // written the same way.
    data->tblLoans.findKey("B200      ");
    // An index other than ACCOUNT is set so that a run that switches the order and does not put it
    // back is noticed.
    data->SetIndexName(data->tblBorrowers, "L_NAME");
    data->tblBorrowers.first();
    const auto borrowerAt = data->tblBorrowers.recNo();
    data->SetIndexName(data->tblServFile, "ACCOUNT");
    data->tblServFile.setRange("B200      ", "B200      ");
    {
        TfrmStatements dlg;
        dlg.show();
        dlg.OKBtn->click();
        settle();
    }
    // The dialog is already destroyed at this point; the preview has to outlive it.
    ASSERT_NE(ShownPreview(), nullptr);
    EXPECT_EQ(data->CurAccount, "B200");
    EXPECT_EQ(base::trim(data->tblLoans.asString("ACCOUNT")), "B200");
    EXPECT_EQ(data->tblBorrowers.indexTag(), "L_NAME");
    EXPECT_EQ(data->tblBorrowers.recNo(), borrowerAt);
    // The range is an optional, so it must be known to be set before its ends are read.
    ASSERT_TRUE(data->tblServFile.range());
    EXPECT_EQ(data->tblServFile.range()->first, "B200      ");
    EXPECT_EQ(data->UseCount(data->tblLoans), 1);
    EXPECT_EQ(data->UseCount(data->tblCompany), 0);
    EXPECT_EQ(data->UseCount(data->tblUnApplied), 0);
}

TEST_F(Statements, TheDialogPrintsTheChosenFileWithItsFormulas)
{
    AddA100();
    folder.addRow("NOTES", {{"ACCOUNT", "COUPNOTE"}, {"CODE", "COUPNOTE"}, {"COMMENT", "Closed May 26."}});
    TfrmStatements dlg;
    EXPECT_EQ(dlg.windowTitle(), "Borrower Statements");
    EXPECT_EQ(dlg.AsofDate->date(), D(2025, 3, 15));
    dlg.show();
    dlg.cbxPastDue->setChecked(true);
    dlg.ckbxNotes->setChecked(true);
    dlg.AsofDate->setDate(D(2025, 6, 15));
    // The notepad opens first with its caption; it is closed as it stands.
    std::string caption;
    // Stands in for the modal loop, which would otherwise wait for a user. It notes the caption
    // and answers OK; caption is held by reference, so the runner must not be called after this
    // test has returned.
    core::setModalRunner([&caption](QDialog& d) {
        caption = ui::fromQ(d.windowTitle());
        return ui::mrOk;
    });
    dlg.OKBtn->click();
    settle();
    EXPECT_EQ(caption, "Borrower Coupon Notes");
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    // Ticking past due is what selects QV_STATEMENT2.RPT, and the date set above gives the three
    // payments of 3,535.83.
    EXPECT_EQ(p->windowTitle(), "Borrower Statement & Payment Coupon - QV_STATEMENT2.RPT");
    const std::string text = qvtest::PdfText(p->model());
    EXPECT_NE(text.find("3,535.83"), std::string::npos) << text;
    EXPECT_NE(text.find("Closed May 26."), std::string::npos) << text;
    EXPECT_EQ(main->PanelText(0), "");
}

TEST_F(Statements, TheReceiptPrintsTheLastPaymentAndTheNextDueDate)
{
    AddA100();
    data->CurAccount = "A100";
    {
        // The window is made from its class name, as other windows ask for it, so this also fails
        // if the name is not registered and a placeholder is returned.
        std::unique_ptr<QWidget> w(core::CreateWindowOf("TfrmReceipt", nullptr, true));
        EXPECT_FALSE(core::IsPlaceholder(w.get()));
        EXPECT_EQ(w->windowTitle(), "Cash Receipt");
        // As the payment window calls it.
        ASSERT_TRUE(QMetaObject::invokeMethod(w.get(), "PrintReceipt", Qt::DirectConnection,
                                              Q_ARG(QString, QStringLiteral("A100"))));
    }
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    const std::string text = qvtest::PdfText(p->model());
    for (const char* part : {"Cash Receipt", "1,178.61", "34.66", "993.95", "150.00", "04/01/2025", "1,028.61",
                             "99,360.50", "03/15/2025"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(text.find("Interest paid in"), std::string::npos);
    EXPECT_EQ(data->CurAccount, "A100");
    // Goes through all the tables of the data module, so one left open by the receipt is reported
    // by its name.
    for (xbase::Table* t : data->Components())
        EXPECT_EQ(data->UseCount(*t), 0) << data->ComponentName(*t);
}

TEST_F(Statements, ThePaymentWindowsReceiptButtonPrintsTheReceipt)
{
    AddA100();
    // The payment window is given a property row for the account; the receipt printed directly in
    // the test above does without one.
    folder.addRow("PROPERTY", {{"ACCOUNT", "A100"}});
    data->CurAccount = "A100";
    {
        TfrmServPaym pay;
        pay.show();
        settle();
        pay.BtnReceipt->click();
        settle();
        EXPECT_EQ(data->CurAccount, "A100");
    }
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "Borrower Statement & Payment Coupon - QV_STATEMENT.RPT");
    const std::string text = qvtest::PdfText(p->model());
    for (const char* part : {"Cash Receipt", "1,178.61", "34.66", "993.95", "04/01/2025"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// Ann's work table stays open while Bob prints, which works because each user has a folder of
// their own and so a separate work table. Afterwards Ann's file must still hold her statement.
TEST_F(Statements, OneUsersStatementsAndAnothersReceiptPrintAtOnce)
{
    AddA100();
    // Ann is in the middle of her statement run: her work table is open exclusively.
    std::string annPath;
    {
        reports::GenTable annRun(*data, reports::StatementFolder(*data));
        std::vector<reports::StatementRow> rows;
        for (auto& [account, row] : Build(D(2025, 3, 15)))
            rows.push_back(row);
        reports::WriteStatementRows(annRun.table(), rows);
        annPath = annRun.path();
        // Bob at the cashier's desk prints a receipt meanwhile.
        TData bob;
        bob.Connect(folder.path());
        bob.UserName = "BOB";
        bob.UserFolder = MakeUserFolder("BOB");
        // The windows reach the data module through the global Data, so it is pointed at Bob's for
        // the receipt. The receipt window must be gone before Data is switched back, and Data must
        // be switched back before bob is destroyed, or it would point at a dead object.
        TData* ann = Data;
        Data = &bob;
        {
            TfrmReceipt receipt;
            receipt.PrintReceipt(std::string("A100"));
        }
        Data = ann;
    }
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(qvtest::PdfText(p->model()).find("Cash Receipt"), std::string::npos);
    reports::StatementChoice c;
    c.endAcct = "ZZZ";
    c.asOf = D(2025, 3, 15);
    // Prints from Ann's path after her table has been closed, so the check covers what is really
    // in the file after Bob's run.
    const std::string annText =
        PdfOf(reports::StatementRequest("QV_STATEMENT.RPT", annPath, reports::StatementFormulas({}, ' ', {}, c)));
    EXPECT_NE(annText.find("Borrower Statement"), std::string::npos);
    EXPECT_NE(annText.find("1,178.61"), std::string::npos);
}

} // namespace
