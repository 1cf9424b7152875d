// The accounting link export: the balanced transactions of the range, the import file the
// accounting package reads (checked by an outside reader of the format), its customer variant,
// the flags, the refusals, the account map of a new folder and the report.
#include "reports/ReportsFixture.h"

#include "documents/AcctLink.h"
#include "documents/AcctLinkWindows.h"
#include "support/IifFile.h"
#include "ui/DatePicker.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPlainTextEdit>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using base::Date;
using rpttest::K;

const std::string kTab = "\t";

// Builds a line as the file holds it, with tabs between the columns and none at the end, so that a
// whole line can be compared at once.
std::string Tabbed(const std::vector<std::string>& cols)
{
    std::string s;
    for (std::size_t i = 0; i < cols.size(); ++i)
        s += (i ? kTab : "") + cols[i];
    return s;
}

// The outside check of an IIF file: empty when it passes, else its faults.
std::string IifFaults(const std::string& path)
{
    QProcess run;
    // The script is found through the source folder that the build passes in as a macro, so the
    // test does not depend on the folder it is started from.
    run.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral(QV_TEST_SOURCE_DIR "/tools/iif_check.py"), QString::fromStdString(path)});
    run.waitForFinished(30000);
    const std::string out = run.readAllStandardOutput().toStdString();
    // An empty result means that the file passed. A script that ends with an error of its own and
    // prints nothing would look the same, so its error text is returned as a fault.
    if (run.exitCode() != 0 && out.empty())
        return "the checker did not run: " + run.readAllStandardError().toStdString();
    return out;
}

class AcctLink : public rpttest::ReportsTest {
protected:
    // The map rows exist in a new folder but have blank names, and a blank name stops the export.
    // Naming them all first lets each test reach the part it is about.
    void SetUp() override
    {
        rpttest::ReportsTest::SetUp();
        MapAll();
    }

    // Names an account by editing its row, which must already exist. It opens the table for itself
    // and lets it go at the end. The assertion leaves only this helper, not the test that called
    // it, and needs the void return type.
    void Map(int gl, const std::string& name) const
    {
        xbase::Table t(folder.file("ACCTLINK.DBF"));
        t.open();
        t.setIndexTag("GL_ACT");
        ASSERT_TRUE(t.findKey(static_cast<double>(gl))) << gl;
        t.edit();
        t.setString("QB_DESC", name);
        t.post();
    }
    // Removes the row altogether. That is a different case from a blank name: a blank stops the
    // export, a missing row does not.
    void Unmap(int gl) const
    {
        xbase::Table t(folder.file("ACCTLINK.DBF"));
        t.open();
        t.setIndexTag("GL_ACT");
        ASSERT_TRUE(t.findKey(static_cast<double>(gl)));
        t.deleteRecord();
    }
    void MapAll() const
    {
        // Each name is used once, so the account column of an exported line tells which number it
        // came from.
        const std::vector<std::pair<int, std::string>> names = {
            {100, "Checking"}, {105, "Broker Fees"}, {160, "Notes Rec"}, {250, "Investor Funds"},
            {380, "Suspense"}, {410, "Int Inc"},     {420, "Late Fees"}, {430, "Other B"},
            {440, "Other I"},  {450, "Other V"},     {470, "Svc Fee"},   {510, "Investor Paid"}};
        for (const auto& [gl, name] : names)
            Map(gl, name);
    }

    // Adds a receipt with the usual columns, followed by the amounts that the test cares about.
    // Nothing here makes the parts add up to AMT_REC; a test that leaves a difference expects it
    // on the suspense account. Dates are written as YYYYMMDD.
    void AddDeposit(const std::string& account, const std::string& date, const qvtest::FieldValues& amounts,
                    const std::string& bankNum = "1234", const std::string& cleared = "") const
    {
        qvtest::FieldValues v = {{"ACCOUNT", account}, {"DEP_DATE", date}, {"BANK_NUM", bankNum}, {"CLEARED", cleared}};
        v.insert(v.end(), amounts.begin(), amounts.end());
        folder.addRow("SERVFILE", v);
    }
    // Adds one row of a check. Rows with the same chkNum belong to one check, and the investor is
    // the same on each row. What TOTAL_CHK holds beyond PRINCIPAL is expected on the "Investor
    // Paid" account.
    void AddCheckRow(int chkNum, const std::string& account, const std::string& total, const std::string& principal,
                     const std::string& date = "20240320") const
    {
        folder.addRow("CHK_HIST", {{"CHK_NUM", std::to_string(chkNum)}, {"ACCOUNT", account}, {"INV_NUM", "I200"},
                                   {"TOTAL_CHK", total}, {"PRINCIPAL", principal}, {"CHK_DATE", date}});
    }

    // The range most tests use. The values are given by position, so their order must match the
    // members of BatchRange: start, end, fundings, customer variant.
    documents::BatchRange March(bool fundings = false, bool customer = false) const
    {
        return {Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 3, 31), fundings, customer};
    }
    // EXPORTED of each row: "T" when set, else "F" (a blank flag too).
    std::vector<std::string> Flags(const std::string& table) const
    {
        std::vector<std::string> out;
        for (const std::string& v : folder.column(table, "EXPORTED"))
            out.push_back(v == "True" ? "T" : "F");
        return out;
    }
    // The name that the dialog proposes too, so a test that runs the dialog with its defaults
    // finds the file here.
    std::string Target() const { return folder.file("_QB_QV.IIF"); }

    // Writes the file of the range and checks it with the outside reader.
    qvtest::IifFile Export(const documents::BatchRange& range)
    {
        // Neither expectation ends the test, so the lines are read and returned even after a fault
        // and the caller's comparisons can show more of what is wrong.
        EXPECT_TRUE(documents::CreateAccountingFile(*data, range, Target()));
        EXPECT_EQ(IifFaults(Target()), "");
        return qvtest::ReadIifFile(Target());
    }

    // The transactions as (type, amount, account) per line.
    static std::vector<std::vector<std::string>> Lines(const std::vector<std::vector<std::string>>& t)
    {
        std::vector<std::vector<std::string>> out;
        // Column 0 is the line's keyword, which puts TRNSTYPE at 2, ACCNT at 4 and AMOUNT at 7.
        // Only TRNS and SPL lines may be in a transaction here, since ENDTRNS has no such columns.
        for (const auto& cols : t)
            out.push_back({cols[2], cols[7], cols[4]});
        return out;
    }
};

// Also the key to the column numbers used in the tests below: 1 is the running number, 5 the name
// and 8 the document number.
const std::vector<std::string> kHeader1 = {"!TRNS", "TRNSID", "TRNSTYPE", "DATE", "ACCNT", "NAME",
                                           "CLASS", "AMOUNT", "DOCNUM", "CLEAR"};

TEST_F(AcctLink, ADepositIsBalancedFlaggedAndWrittenAgainWithTheWarning)
{
    // The parts leave 50 over. The fee of 10 comes out of the interest, 150 - 10 = 140, and has
    // its own line. So 1000 - 800 - 140 - 10 = 50 goes to suspense, and the six amounts, the
    // receipt positive and the rest negative, add up to zero.
    AddDeposit("A100", "20240315", {{"AMT_REC", "1000.00"}, {"PRINCIPAL", "800.00"}, {"INTEREST", "150.00"},
                                    {"SRVC_FEE", "10.00"}});
    const qvtest::IifFile first = Export(March());
    const std::vector<std::string> expected = {
        "TRNS\t1\tDEPOSIT\t03/15/2024\tChecking\tA100\t\t1000\t1234\tN",
        "SPL\t2\tDEPOSIT\t03/15/2024\tNotes Rec\tA100\t\t-800\t1234\tN",
        "SPL\t3\tDEPOSIT\t03/15/2024\tInt Inc\tA100\t\t-140\t1234\tN",
        "SPL\t4\tDEPOSIT\t03/15/2024\tSvc Fee\tA100\t\t-10\t1234\tN",
        "SPL\t5\tDEPOSIT\t03/15/2024\tSuspense\tA100\t\t-50\t1234\tN",
        "ENDTRNS"};
    // Three header lines come first, then the transaction with its closing line.
    ASSERT_EQ(first.lines.size(), 3 + expected.size());
    EXPECT_EQ(first.lines[0], Tabbed(kHeader1));
    EXPECT_EQ(first.lines[2], "!ENDTRNS");
    EXPECT_EQ(std::vector<std::string>(first.lines.begin() + 3, first.lines.end()), expected);
    EXPECT_EQ(Flags("SERVFILE"), std::vector<std::string>{"T"});

    // The flag does not keep a deposit out of a later file. It only brings up the warning, and the
    // second file is the same as the first, down to the running numbers.
    qvtest::prompts().expectMessage(K::Warning, "Warning - This batch may have already be imported");
    const qvtest::IifFile second = Export(March());
    EXPECT_EQ(second.lines, first.lines);
    // Shows that the warning did appear: an expected message that never came would still be
    // pending.
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST_F(AcctLink, AChecksLinesShareItsTypeAndEveryRowIsFlagged)
{
    // Three rows make check 101: 300 + 300 + 25 = 625 leaves the bank. The FEES row goes to the
    // broker's account. The others give 200 + 200 = 400 of principal and 100 + 100 = 200 of the
    // rest.
    AddCheckRow(101, "A100", "300.00", "200.00");
    AddCheckRow(101, "A101", "300.00", "200.00");
    AddCheckRow(101, "FEES", "25.00", "0");
    // A negative check is money coming in, so its lines become a deposit with the signs turned:
    // 300 to the bank, -200 and -100 against the investor accounts. The type must change on all
    // its lines, as the file format wants one type per transaction.
    AddCheckRow(102, "A100", "-300.00", "-200.00");
    AddCheckRow(103, "A100", "50.00", "0", "20240401");  // outside the range
    const qvtest::IifFile f = Export(March());
    ASSERT_EQ(f.transactions.size(), 2u);
    using L = std::vector<std::vector<std::string>>;
    EXPECT_EQ(Lines(f.transactions[0]), (L{{"CHECK", "-625", "Checking"},
                                            {"CHECK", "25", "Broker Fees"},
                                            {"CHECK", "400", "Investor Funds"},
                                            {"CHECK", "200", "Investor Paid"}}));
    EXPECT_EQ(Lines(f.transactions[1]), (L{{"DEPOSIT", "300", "Checking"},
                                            {"DEPOSIT", "-200", "Investor Funds"},
                                            {"DEPOSIT", "-100", "Investor Paid"}}));
    EXPECT_EQ(f.transactions[0][0][8], "101");
    // Once at the top of the file and once before each of the two checks makes 3.
    EXPECT_EQ(f.transactions[0][0][5], "I200");
    // The two header lines come again before each check.
    EXPECT_EQ(std::count(f.lines.begin(), f.lines.end(), Tabbed(kHeader1)), 3);
    // The three rows of check 101 are all flagged, not just the first. Check 103 lies outside the
    // range and stays unflagged.
    EXPECT_EQ(Flags("CHK_HIST"), (std::vector<std::string>{"T", "T", "T", "T", "F"}));
}

TEST_F(AcctLink, FundingsAreJournalEntriesAndZeroLinesAreLeftOut)
{
    // Of the four shares only the first makes an entry: the others are zero, negative or dated in
    // April.
    folder.addRow("SHARE", {{"ACCOUNT", "A100"}, {"INV_NUM", "I1"}, {"DATE_IN", "20240305"}, {"AMT_INVEST", "50000.00"}});
    folder.addRow("SHARE", {{"ACCOUNT", "A101"}, {"INV_NUM", "I1"}, {"DATE_IN", "20240305"}, {"AMT_INVEST", "0"}});
    folder.addRow("SHARE", {{"ACCOUNT", "A102"}, {"INV_NUM", "I1"}, {"DATE_IN", "20240305"}, {"AMT_INVEST", "-1000.00"}});
    folder.addRow("SHARE", {{"ACCOUNT", "A103"}, {"INV_NUM", "I1"}, {"DATE_IN", "20240405"}, {"AMT_INVEST", "10.00"}});
    // Nothing was received and nothing is split, so this deposit makes no transaction at all. The
    // next one also received 0 but moves 100 from interest to principal, so it is kept, with a
    // bank line of 0.
    AddDeposit("A200", "20240310", {{"AMT_REC", "0"}});
    AddDeposit("A201", "20240311", {{"AMT_REC", "0"}, {"PRINCIPAL", "100.00"}, {"INTEREST", "-100.00"}});
    using L = std::vector<std::vector<std::string>>;

    qvtest::IifFile f = Export(March(true));
    ASSERT_EQ(f.transactions.size(), 2u);
    EXPECT_EQ(Lines(f.transactions[0]),
              (L{{"GENERAL JOURNAL", "50000", "Notes Rec"}, {"GENERAL JOURNAL", "-50000", "Investor Funds"}}));
    EXPECT_EQ(f.transactions[0][0][5], "A100");
    EXPECT_EQ(Lines(f.transactions[1]),
              (L{{"DEPOSIT", "0", "Checking"}, {"DEPOSIT", "-100", "Notes Rec"}, {"DEPOSIT", "100", "Int Inc"}}));
    // The funding used the numbers 1 and 2.
    EXPECT_EQ(f.transactions[1][0][1], "3");  // the running number goes on over the sections

    // The first export flagged the deposits, hence the warning. Without the fundings only the
    // deposit of A201 is left.
    qvtest::prompts().expectMessage(K::Warning, "Warning - This batch may have already be imported");
    f = Export(March(false));
    ASSERT_EQ(f.transactions.size(), 1u);
    EXPECT_EQ(f.transactions[0][0][5], "A201");
}

TEST_F(AcctLink, AmountsAreTheShortestDecimalText)
{
    // Zeros at the end go, and the decimal point with them when nothing follows it. There are no
    // thousands separators, and large amounts keep their cents.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1500.00", "1500"}, {"12.50", "12.5"}, {"-0.05", "-0.05"}, {"0", "0"}, {"1234567.89", "1234567.89"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(documents::IifAmount(base::Currency::parse(in)), out) << in;
    // These are the three types the export writes. The format has no type for a funding, which is
    // why fundings go out as journal entries.
    for (const char* t : {"CHECK", "DEPOSIT", "GENERAL JOURNAL"})
        EXPECT_TRUE(documents::IsImportableType(t));
    EXPECT_FALSE(documents::IsImportableType("FUNDING"));
}

TEST_F(AcctLink, TheCustomerVariantQuotesWhatWouldShiftItsColumns)
{
    // The agent's name holds the separator of this variant. Unquoted it would be read as two
    // columns, 12 on the line in place of 11.
    folder.addRow("PROPERTY", {{"ACCOUNT", "A100"}, {"RE_AGT", "Smith, Jones"}});
    AddDeposit("A100", "20240315", {{"AMT_REC", "100.00"}, {"PRINCIPAL", "100.00"}});
    AddDeposit("A300", "20240316", {{"AMT_REC", "10.00"}, {"PRINCIPAL", "10.00"}});
    const std::string path = folder.file("_QB_QV.CSV");
    ASSERT_TRUE(documents::CreateAccountingFile(*data, March(false, true), path));
    // The same reader as for the tab format, told to split at commas.
    const qvtest::IifFile f = qvtest::ReadIifFile(path, ',');
    ASSERT_GE(f.lines.size(), 2u);
    EXPECT_TRUE(f.lines[0].ends_with(",CUST_NUM"));
    // Both header lines need the extra column, because the split lines carry it as well.
    EXPECT_TRUE(f.lines[1].ends_with(",CUST_NUM"));
    ASSERT_EQ(f.transactions.size(), 2u);
    EXPECT_EQ(f.transactions[0][0].back(), "Smith, Jones");
    EXPECT_EQ(f.transactions[0][1].back(), "Smith, Jones");
    // A300 has no property row, so its last column is empty but still there.
    EXPECT_EQ(f.transactions[1][0].back(), "");

    // Python's own CSV reader sees the header's column count on every line.
    QProcess run;
    // The closing lines are left out of the count. What is printed is the set of column counts
    // found, followed by the last column of each TRNS line.
    run.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import csv,sys\n"
                              "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                              "print(sorted({len(r) for r in rows if r[0] not in ('ENDTRNS','!ENDTRNS')}),"
                              " [r[-1] for r in rows if r[0]=='TRNS'])"),
               QString::fromStdString(path)});
    run.waitForFinished(30000);
    // A single count of 11, the ten columns of the plain format plus CUST_NUM, means that no line
    // is shifted.
    EXPECT_EQ(run.readAllStandardOutput().trimmed().toStdString(), "[11] ['Smith, Jones', '']");
}

TEST_F(AcctLink, TheDialogsDefaultsAndItsRefusals)
{
    // Must be in place before the dialog is built, because its default dates are worked out from
    // today.
    base::clock::FixedClock day{Date::fromYmd(2024, 3, 10)};
    {
        TfrmAcctLinkExp w;
        // The default range is the whole month before today. From March 10, 2024 that is February
        // 1 to 29, as 2024 is a leap year.
        EXPECT_EQ(w.StartDate->date(), Date::fromYmd(2024, 2, 1));
        EXPECT_EQ(w.EndDate->date(), Date::fromYmd(2024, 2, 29));
        EXPECT_EQ(w.edtFileName->text().toStdString(), folder.path() + "/_QB_QV.IIF");
        EXPECT_FALSE(w.cbIncludeFundings->isChecked());

        // An empty file name is refused already when the OK button is entered, before any click.
        w.edtFileName->clear();
        qvtest::prompts().expectMessage("Type or select the file name");
        EXPECT_FALSE(w.OKBtnEnter());

        w.edtFileName->setText(QString::fromStdString(Target()));
        // The start is one day after the end. The click must stop before anything is written.
        w.StartDate->setDate(Date::fromYmd(2024, 3, 2));
        w.EndDate->setDate(Date::fromYmd(2024, 3, 1));
        qvtest::prompts().expectMessage("ERROR - Start Date is greater than End Date");
        w.OKBtnClick();
        EXPECT_FALSE(folder.exists("_QB_QV.IIF"));
    }
    // The dialog went out of scope with the block above, so its hold on the tables must be gone.
    EXPECT_EQ(data->UseCount(data->tblServFile), 0);
    EXPECT_EQ(data->UseCount(data->tblAcctLink), 0);

    // This company account has defaults of its own: today for both dates and the comma variant's
    // file name. It is set before the dialog is built, because the dialog takes its defaults at
    // that point.
    data->CompanyAccount = "DUXA";
    TfrmAcctLinkExp duxa;
    EXPECT_EQ(duxa.StartDate->date(), Date::fromYmd(2024, 3, 10));
    EXPECT_EQ(duxa.EndDate->date(), Date::fromYmd(2024, 3, 10));
    EXPECT_EQ(duxa.edtFileName->text().toStdString(), folder.path() + "/_QB_QV.CSV");
}

TEST_F(AcctLink, TheMapStopsTheExportAndAnUnmappedNumberIsWrittenAsItself)
{
    // 60 + 40 = 100, so there is no suspense line and the late fee is the third line of the
    // transaction.
    AddDeposit("A100", "20240315", {{"AMT_REC", "100.00"}, {"PRINCIPAL", "60.00"}, {"LATE_FEES", "40.00"}});
    // A single blank counts as no name.
    Map(420, " ");
    qvtest::prompts().expectMessage(
        "GL Account# 420 has a blank corresponding Quickbooks GL. Update before doing export");
    EXPECT_FALSE(documents::CreateAccountingFile(*data, March(), Target()));
    // A tab inside a name would move all later columns of its line by one, so it is refused as
    // well.
    Map(420, "Late\tFees");
    qvtest::prompts().expectMessage("GL Account# 420 has a corresponding Quickbooks GL holding a tab");
    EXPECT_FALSE(documents::CreateAccountingFile(*data, March(), Target()));
    // Both refusals come before any writing: there is no file, and the deposit can still be
    // exported as new.
    EXPECT_FALSE(folder.exists("_QB_QV.IIF"));
    EXPECT_EQ(Flags("SERVFILE"), std::vector<std::string>{"F"});

    // With no row at all there is no name to find fault with, so the export goes through and
    // writes the number itself as the account.
    Unmap(420);
    const qvtest::IifFile f = Export(March());
    ASSERT_EQ(f.transactions.size(), 1u);
    EXPECT_EQ(f.transactions[0][2][4], "420");
}

TEST_F(AcctLink, AFailedWriteLeavesTheEarlierFileAndNoFlag)
{
    AddDeposit("A100", "20240315", {{"AMT_REC", "100.00"}, {"PRINCIPAL", "100.00"}});
    // Runs once with no file at the target and once with one from before, since a failed write has
    // to leave either state as it was.
    for (const bool earlier : {false, true}) {
        if (earlier)
            folder.writeFile("_QB_QV.IIF", "earlier\r\n");
        qvtest::prompts().expectMessage(K::Error, "Fail to create export file!");
        // The extra argument makes the write fail; the calls in the other tests leave it out.
        EXPECT_FALSE(documents::CreateAccountingFile(*data, March(), Target(), 3));
        EXPECT_EQ(folder.exists("_QB_QV.IIF"), earlier);
        if (earlier) {
            EXPECT_EQ(qvtest::ReadIifFile(Target()).lines, std::vector<std::string>{"earlier"});
        }
        // A flag set before the file is complete would mark a deposit as exported although no file
        // holds it.
        EXPECT_EQ(Flags("SERVFILE"), std::vector<std::string>{"F"});
        // The working file must not stay behind either.
        EXPECT_FALSE(folder.exists("_QB_QV.IIF.tmp"));
    }
}

TEST_F(AcctLink, AReadOnlyUserGetsTheReportButNoFile)
{
    AddDeposit("A100", "20240315", {{"AMT_REC", "100.00"}, {"PRINCIPAL", "100.00"}});
    // Set after the deposit was added, and for the rest of this test.
    data->UserLevel = 1;
    data->ReadOnlyUser = true;
    qvtest::prompts().expectMessage("Not authorized. Contact an administrator");
    EXPECT_FALSE(documents::CreateAccountingFile(*data, March(), Target()));
    EXPECT_FALSE(folder.exists("_QB_QV.IIF"));

    // The report takes the same transactions but puts them into TEMPANN and leaves the source rows
    // unflagged, so a user who may not export can still look at them.
    documents::PrintAccountingReport(*data, March());
    EXPECT_EQ(folder.column("TEMPANN", "GL_ACCT"), (std::vector<std::string>{"100", "160"}));
    EXPECT_EQ(folder.column("TEMPANN", "QB_ACCT"), (std::vector<std::string>{"Checking", "Notes Rec"}));
    EXPECT_EQ(Flags("SERVFILE"), std::vector<std::string>{"F"});
}

TEST(AcctLinkNewFolder, HasTheTwelveMapRowsAndTheFirstExportStopsAtGl100)
{
    // A bare fixture folder and not the AcctLink fixture, whose setup would already have named the
    // accounts.
    qvtest::FixtureFolder folder;
    EXPECT_EQ(folder.column("ACCTLINK", "GL_ACT"),
              (std::vector<std::string>{"100", "105", "160", "250", "380", "410", "420", "430", "440", "450", "470",
                                        "510"}));
    for (const std::string& name : folder.column("ACCTLINK", "QB_DESC"))
        EXPECT_EQ(name, "");
    // The definitions come filled in, so that the user can tell what each number stands for while
    // naming it.
    for (const std::string& def : folder.column("ACCTLINK", "ACCT_DEF"))
        EXPECT_FALSE(def.empty());
    TData data;
    data.Connect(folder.path());
    // The rows are checked in order and the first blank one ends the export, so a single message
    // is expected and not twelve. This test adds no deposit or check, so the refusal does not
    // depend on having something to export.
    qvtest::prompts().expectMessage(
        "GL Account# 100 has a blank corresponding Quickbooks GL. Update before doing export");
    EXPECT_FALSE(documents::CreateAccountingFile(data, {Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 3, 31)},
                                                 folder.file("_QB_QV.IIF")));
}

} // namespace

namespace {

class AcctLinkReport : public AcctLink {};

TEST_F(AcctLinkReport, PrintsEachGlWithItsTotalAndAGrandTotalOfZero)
{
    AddDeposit("A100", "20240315", {{"AMT_REC", "1000.00"}, {"PRINCIPAL", "800.00"}, {"INTEREST", "150.00"},
                                    {"SRVC_FEE", "10.00"}});
    AddCheckRow(101, "A100", "300.00", "200.00");
    AddCheckRow(101, "FEES", "25.00", "0");
    // Must run before the report is made, since it fills the TEMPANN table that the report then
    // prints.
    documents::PrintAccountingReport(*data, March());
    EXPECT_EQ(Flags("SERVFILE"), std::vector<std::string>{"F"});
    const std::string text = PdfOf(documents::AccountLinkReport(folder.path(), "First Lending", "TEMPANN.DBF",
                                                                Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 3, 31)));
    // Account 100 takes the deposit and the check: 1000 - 300 - 25 = 675. Account 160 has only the
    // principal of the deposit, -800. Each transaction balances by itself, so all of them together
    // come to zero.
    for (const char* part : {"First Lending", "Accounting Link", "From 03/01/2024 to 03/31/2024",
                             "Bank: deposits received and checks written", "(Checking)", "Total GL 100", "675.00",
                             "Total GL 160", "-800.00", "Total GL 250", "Broker Fees", "CHECK", "1234", "101",
                             "Grand Total"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    const auto grand = text.find("Grand Total");
    ASSERT_NE(grand, std::string::npos);
    // Searched from the grand total on, because the text has other amounts that end in 0.00.
    EXPECT_NE(text.find("0.00", grand), std::string::npos) << text;
    // A sum that should be zero must not be printed with a minus sign.
    EXPECT_EQ(text.find("-0.00"), std::string::npos);
}

} // namespace

namespace {

TEST_F(AcctLink, CreateFileShowsTheFileInTheReviewAndSetupEditsTheMap)
{
    AddDeposit("A100", "20240315", {{"AMT_REC", "100.00"}, {"PRINCIPAL", "100.00"}});
    // Makes March the default range, so the deposit of March 15 is covered without setting any
    // date.
    base::clock::FixedClock day{Date::fromYmd(2024, 4, 2)};
    TfrmAcctLinkExp w;
    std::vector<std::string> shown;
    std::string memo, where;
    // Takes the place of showing a modal dialog: each one that is opened comes here, is looked at,
    // and is closed with the returned result.
    core::setModalRunner([&](QDialog& d) {
        shown.push_back(d.windowTitle().toStdString());
        if (auto* review = qobject_cast<TfrmAcctLinkReview*>(&d)) {
            // Called by hand, because the dialog is never really shown and so is not activated by
            // the window system. Its text is read after that.
            review->FormActivate();
            memo = review->memo->toPlainText().toStdString();
            where = review->tbFilePath->text().toStdString();
        }
        if (auto* grid = qobject_cast<TfrmAcctLinkGrid*>(&d)) {
            std::vector<std::string> titles;
            for (int i = 0; i < grid->grid->model()->columnCount(); ++i)
                titles.push_back(grid->grid->model()->headerData(i, Qt::Horizontal).toString().toStdString());
            EXPECT_EQ(titles, (std::vector<std::string>{"QV GL #", "GL Category", "Account Definition",
                                                        "QuickBooks GL #"}));
            // Rows are edited here, never added or deleted.
            EXPECT_TRUE(grid->navigator->button(ui::NavButton::Insert)->isHidden());
            EXPECT_TRUE(grid->navigator->button(ui::NavButton::Delete)->isHidden());
            EXPECT_FALSE(grid->navigator->button(ui::NavButton::Edit)->isHidden());
        }
        return int(ui::mrOk);
    });
    w.SetupButtonClick();
    w.OKBtnClick();
    // The runner holds references to local variables of this test, so it has to be taken out
    // before they are gone.
    core::setModalRunner(nullptr);
    // The setup opens the grid and the export opens the review, in the order of the two clicks.
    EXPECT_EQ(shown, (std::vector<std::string>{"Account Link Grid", "Accounting Export Data"}));
    EXPECT_NE(memo.find("TRNS\t1\tDEPOSIT\t03/15/2024\tChecking\tA100\t\t100\t1234\tN"), std::string::npos) << memo;
    // The test never types a file name, so this also shows that the default one was used.
    EXPECT_EQ(where, "File Location: " + Target());
    EXPECT_EQ(w.modalResult(), int(ui::mrOk));
    EXPECT_EQ(IifFaults(Target()), "");
}

// Tests the checker itself. The other tests take an empty result as a pass, which means something
// only if the checker does report faults.
TEST(IifChecker, FindsTheFaultsTheImportRefuses)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("bad.iif")).toStdString();
    // A correct header for every case, so that the fault lies in the body alone.
    const std::string header = "!TRNS\tTRNSID\tTRNSTYPE\tDATE\tACCNT\tNAME\tCLASS\tAMOUNT\tDOCNUM\tCLEAR\r\n"
                               "!SPL\tSPLID\tTRNSTYPE\tDATE\tACCNT\tNAME\tCLASS\tAMOUNT\tDOCNUM\tCLEAR\r\n!ENDTRNS\r\n";
    const struct {
        // The body of the file, and a part of the message that must be reported for it.
        std::string body, fault;
    } cases[] = {
        {"TRNS\t1\tFUNDING\t03/15/2024\tA\tN\t\t10\t\t\r\nSPL\t2\tFUNDING\t03/15/2024\tB\tN\t\t-10\t\t\r\nENDTRNS\r\n",
         "'FUNDING' is not a transaction type"},
        {"TRNS\t1\tCHECK\t03/15/2024\tA\tN\t\t-10\t\t\r\nSPL\t2\tDEPOSIT\t03/15/2024\tB\tN\t\t10\t\t\r\nENDTRNS\r\n",
         "differs from its TRNS line"},
        {"TRNS\t1\tCHECK\t03/15/2024\tA\tN\t\t-10\t\t\r\nSPL\t2\tCHECK\t03/15/2024\tB\tN\t\t9.999\t\t\r\nENDTRNS\r\n",
         "at most two decimals"},
        {"TRNS\t1\tCHECK\t03/15/2024\tA\tN\t\t-10\t\t\r\nSPL\t2\tCHECK\t03/15/2024\tB\tN\t\t9\t\t\r\nENDTRNS\r\n",
         "sums to"},
        {"TRNS\t1\tCHECK\t3/15/2024\tA\tN\t\t-10\t\t\r\nSPL\t2\tCHECK\t3/15/2024\tB\tN\t\t10\t\t\r\nENDTRNS\r\n",
         "is not MM/DD/YYYY"},
        {"TRNS\t1\tCHECK\t03/15/2024\tA\tN\t\t-10\t\r\nSPL\t2\tCHECK\t03/15/2024\tB\tN\t\t10\t\t\r\nENDTRNS\r\n",
         "columns, its header has"},
        {"SPL\t2\tCHECK\t03/15/2024\tB\tN\t\t10\t\t\r\nENDTRNS\r\n", "SPL outside a transaction"},
        {"TRNS\t1\tCHECK\t03/15/2024\tA\tN\t\t-10\t\t\nSPL\t2\tCHECK\t03/15/2024\tB\tN\t\t10\t\t\r\nENDTRNS\r\n",
         "bare line break"},
        {"TRNS\t1\tCHECK\t03/15/2024\t\tN\t\t-10\t\t\r\nSPL\t2\tCHECK\t03/15/2024\tB\tN\t\t10\t\t\r\nENDTRNS\r\n",
         "ACCNT is empty"},
        {"TRNS\t1\tCHECK\t03/15/2024\tA\tN\t\t-10\t\t\r\nSPL\t2\tCHECK\t03/15/2024\tB\tN\t\t10\t\t\r\n", "no ENDTRNS"},
    };
    for (const auto& c : cases) {
        // The stream is a temporary, so the file is written and closed at the end of this line,
        // before the checker opens it. Binary mode keeps the line ends as they are, which the case
        // of the bare line break needs. Each case replaces the file of the one before.
        std::ofstream(path, std::ios::binary) << header << c.body;
        // Looks for the message among all that are reported, because one mistake can cause a
        // second: 9.999 against -10 has too many decimals and does not balance either.
        EXPECT_NE(IifFaults(path).find(c.fault), std::string::npos) << c.fault << "\n" << IifFaults(path);
    }
    // A transaction without any header, which the cases above cannot show as they all start with
    // one.
    std::ofstream(path, std::ios::binary) << "TRNS\t1\tCHECK\t03/15/2024\tA\tN\t\t-10\t\t\r\n";
    EXPECT_NE(IifFaults(path).find("before its header"), std::string::npos);
}

} // namespace
