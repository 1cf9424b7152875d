// "ACH Check Export ": its defaults and variants, the refusals that keep it open and write
// nothing, the questions before a file is replaced, the borrower file and its list of one range
// agreeing, and the two list reports read back from their PDF.
#include "servicing/AchDialog.h"

#include "AchReader.h"
#include "ServicingFixture.h"

#include "core/FormCRpt.h"
#include "core/UserNames.h"
#include "report/PageModel.h"
#include "servicing/AchExport.h"
#include "support/PdfText.h"
#include "ui/DatePicker.h"
#include "ui/ReportPreview.h"
#include "xbase/Table.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using servtest::K;
using Strings = std::vector<std::string>;
using base::Date;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every test runs on a folder with one company and one servicing bank account, at a fixed time,
// with report previews captured instead of left open. The report runner is reached through a
// global and the chosen folder is kept between dialogs, so SetUp and TearDown both have to put
// these in order.
class AchExportTest : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        frmCRpt = &runner;
        // The folder chosen with "..." outlives the dialog, so one left by an earlier test would
        // send this test's files there.
        TDlgACHExport::ChosenFolder().clear();
        folder.setCompany({{"CO_NAME", "TEST SERVICING CO"}, {"ID", "123456789"}, {"ACH_TYPE", "PPD"}});
        data->CompanyName = "TEST SERVICING CO";
        data->CompanyTaxId = "123456789";
        folder.addRow("BANKTRST", {{"TRUST_NAME", "SERVACCT"}, {"TR_BKNAME", "FIRST TEST BANK"},
                                   {"TR_BKIDM", "123456780"}, {"TRCKG_ACCT", "1234 5678 9012"}});
    }
    void TearDown() override
    {
        // Pending events run first, while the report runner and the data they may use are still
        // there.
        settle();
        // The global points to a member of this fixture; left as it is, it would dangle once the
        // fixture is destroyed.
        frmCRpt = nullptr;
        TDlgACHExport::ChosenFolder().clear();
        ServicingTest::TearDown();
    }

    void investor(const char* number, const char* aba, const char* code = "22", const char* name = nullptr)
    {
        folder.addRow("INVESTOR", {{"INV_NUM", number}, {"INV_NAME", name ? name : std::string("INVESTOR ") + number},
                                   {"INV_SSN", "111223333"}, {"DIRECT_DEP", "T"}, {"I_BK_ABA", aba},
                                   {"I_BK_ACCT", "9876 5432"}, {"I_BK_TCODE", code}});
    }
    void paid(const char* inv, const char* number, const char* total, const char* direct = "T",
              const char* exported = "")
    {
        // The check date is the fixture's today, February 3, which lies inside the range from
        // February 1 to 3 that the tests ask for. An "A" in DIRECT_ACH marks a check already put
        // in an export.
        folder.addRow("CHK_HIST", {{"INV_NUM", inv}, {"CHK_NUM", number}, {"CHK_DATE", "20240203"},
                                   {"TOTAL_CHK", total}, {"DIRECT_DEP", direct}, {"DIRECT_ACH", exported}});
    }
    void borrowerLoan(const char* account, const char* last, const char* aba, const char* firstPayment,
                      const char* payment)
    {
        folder.addRow("PROPERTY", {{"ACCOUNT", account}, {"B_BK_ACH", "T"}, {"B_BK_SKIP", "F"}, {"B_BK_ABA", aba},
                                   {"B_BK_ACCT", "5555 4444 3333"}, {"B_BK_TCODE", "27"}});
        // DRE_IMP_MO is collected on top of the payment, so a payment of 1,000 becomes a debit of
        // 1,100. The BALLON_DAY far beyond the tested ranges keeps the loan falling due; a loan
        // without one is left out.
        folder.addRow("LOAN", {{"ACCOUNT", account}, {"PER_PERIOD", "Monthly"}, {"BALLON_DAY", "20300101"},
                               {"NEXT_PMT", firstPayment}, {"DATE_PMT_1", firstPayment}, {"PAYMENT", payment},
                               {"DRE_IMP_MO", "100"}, {"BORR_FEE", "0"}, {"REM_BAL", "90000"}});
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"L_NAME", last}, {"F_NAME", "JO"}, {"SS_NUM", "999"}});
    }
    void emptyBank() const
    {
        xbase::Table t(folder.file("BANKTRST.DBF"));
        t.open(xbase::OpenMode::Exclusive);
        t.emptyTable();
    }
    Strings listColumn(const char* name) const
    {
        // The list lives in a temporary table named from the user name, so this reads what the
        // last list left there.
        return folder.column(core::TempTableName(data->UserName).c_str(), name);
    }
    void dates(TDlgACHExport& w, Date from, Date to, Date effective)
    {
        w.dTransactionFrom->setDate(from);
        w.dTransactionTo->setDate(to);
        w.dEffectiveD->setDate(effective);
    }

    TfrmCRpt runner;
    std::vector<std::pair<std::string, report::PageModel>> previews;
    // Each preview is read and closed as soon as it shows.
    ScopedPreviewHook user{[this](ui::ReportPreview& p) {
        // Title and pages are stored before the close, so a test can read them after the preview
        // is gone. The vector is declared above the hook and so outlives it.
        previews.push_back({p.windowTitle().toStdString(), p.model()});
        p.close();
    }};
    // 09:30 as milliseconds of the day: 570 minutes x 60,000 = 34,200,000. The dialog's default
    // dates and the creation stamp in the exported files depend on this clock.
    base::clock::FixedClock at{base::DateTime{D(2024, 2, 3), (9 * 60 + 30) * 60000}};
};

TEST_F(AchExportTest, DefaultsVariantsAndTheTwoDirections)
{
    struct Case { char option; Date from; };
    // Option 9 must be set before the dialog is built: blank and 'O' start the range on the first
    // of the month, '1' on today. The effective date is the day after today in each case.
    for (const Case& c : {Case{' ', D(2024, 2, 1)}, Case{'1', D(2024, 2, 3)}, Case{'O', D(2024, 2, 1)}}) {
        setOptions({{9, c.option}});
        TDlgACHExport w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("ACH Check Export "));
        EXPECT_EQ(w.dTransactionFrom->date(), c.from) << c.option;
        EXPECT_EQ(w.dTransactionTo->date(), D(2024, 2, 3));
        EXPECT_EQ(w.dEffectiveD->date(), D(2024, 2, 4));
        EXPECT_TRUE(w.btnPayInvestor->isChecked());
        EXPECT_EQ(w.edtFileName->text(), QStringLiteral("EXPORT1.ACH"));
        EXPECT_EQ(w.Label1->text(), QStringLiteral("Check Date From"));
    }
    TDlgACHExport w;
    w.btnChargeBorrower->click();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Payment From Date"));
    EXPECT_EQ(w.edtFileName->text(), QStringLiteral("EXPORT_BOR_PMT1.ACH"));
    w.btnPayInvestor->click();
    // Switching back gives "Check From Date", not the "Check Date From" that the dialog opens
    // with.
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Check From Date"));
    EXPECT_EQ(w.edtFileName->text(), QStringLiteral("EXPORT1.ACH"));
    // The open dialog holds the check history in check-number order. FormClose must put the index
    // back to INV_NUM, since the table is shared.
    EXPECT_EQ(data->IndexName(data->tblChkHist), "CHK_NUM");
    w.FormClose();
    EXPECT_EQ(data->IndexName(data->tblChkHist), "INV_NUM");
    // The three dialogs of the loop ended without FormClose, so a count of zero means that they
    // too have let go of the table.
    EXPECT_EQ(data->UseCount(data->tblChkHist), 0);
    EXPECT_EQ(data->UseCount(data->tblBankTrust), 0);
}

// Every refusal before writing keeps the dialog open, writes no file and marks no row.
TEST_F(AchExportTest, RefusalsKeepTheDialogOpenAndWriteNothing)
{
    investor("A0001", "222000037");
    // Weighted 3, 7, 1 in turn, the first eight digits give 6 + 14 + 2 + 21 = 43, so the ninth
    // must be 7 to reach 50.
    investor("A0002", "222000038");  // its ninth digit is not the check digit
    investor("A0003", "222000037", "27");  // a debit code for a credit
    paid("B0009", "5000", "10", "F");  // a paper check
    struct Case {
        const char* what;
        std::function<void()> setup;
        Date from, to, effective;
        const char* name;
        Strings messages;
    };
    // The cases build on each other: rows added by a setup stay for the cases after it, so their
    // order matters. The too-wide credit therefore still reports A0002 and A0003, while the last
    // case, with the bank table emptied, stops before any investor is reported. The wide amount is
    // 12,345,678,901 cents, eleven digits against the ten an entry holds; as the only credit it is
    // also the batch total, hence the second sentence of its message.
    const Case cases[] = {
        {"From after To", [] {}, D(2024, 2, 4), D(2024, 2, 3), D(2024, 2, 5), "EXPORT1.ACH",
         {"Check From Date must be earlier Check To Date"}},
        {"effective not after To", [] {}, D(2024, 2, 1), D(2024, 2, 3), D(2024, 2, 3), "EXPORT1.ACH",
         {"Effective Date must be at least one business day after Check To Date"}},
        {"no file name", [] {}, D(2024, 2, 1), D(2024, 2, 3), D(2024, 2, 5), "  ", {"Please enter file name!"}},
        {"nothing paid by ACH", [] {}, D(2024, 2, 1), D(2024, 2, 3), D(2024, 2, 5), "EXPORT1.ACH",
         {"No entries to export."}},
        {"bank data no longer usable", [this] { paid("A0002", "5002", "50"); paid("A0003", "5003", "60"); },
         D(2024, 2, 1), D(2024, 2, 3), D(2024, 2, 5), "EXPORT1.ACH",
         {"Investor A0002: Invalid ABA routing #.\nInvestor A0003: Transaction code must be 22 (checking) or 32 "
          "(savings).",
          "No entries to export."}},
        {"a credit too wide for its entry", [this] { paid("A0001", "5001", "123456789.01"); }, D(2024, 2, 1),
         D(2024, 2, 3), D(2024, 2, 5), "EXPORT1.ACH",
         {"Investor A0002: Invalid ABA routing #.\nInvestor A0003: Transaction code must be 22 (checking) or 32 "
          "(savings).",
          "Investor A0001: 123456789.01 is more than an ACH entry can carry (99,999,999.99).\nThe batch total "
          "123456789.01 is more than its offsetting entry can carry (99,999,999.99)."}},
        {"no servicing account", [this] { paid("A0001", "5001", "600"); emptyBank(); }, D(2024, 2, 1),
         D(2024, 2, 3), D(2024, 2, 5), "EXPORT1.ACH", {"Company ABA routing # error."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        // Messages are collected here and not announced beforehand, so the whole list can be
        // compared in order; clear() drops those of the case before.
        qvtest::prompts().tolerateMessages();
        qvtest::prompts().clear();
        TDlgACHExport w;
        dates(w, c.from, c.to, c.effective);
        w.edtFileName->setText(QString::fromLatin1(c.name));
        w.OKBtnClick();
        EXPECT_EQ(qvtest::prompts().texts(), c.messages);
        EXPECT_EQ(w.modalResult(), ui::mrNone);
        EXPECT_FALSE(std::filesystem::exists(folder.file("EXPORT1.ACH")));
        for (const std::string& mark : folder.column("CHK_HIST", "DIRECT_ACH"))
            EXPECT_EQ(mark, "");
    }
}

// The file goes beside the data unless a folder was chosen with "..."; an existing file is
// replaced only on Yes, and the rows are marked only once the file is in place.
TEST_F(AchExportTest, NamesResolveAndAnExistingFileIsReplacedOnlyOnYes)
{
    investor("A0001", "222000037", "22", "ALPHA INVESTOR");
    paid("A0001", "5001", "600");
    const std::string other = folder.file("BANKOUT");
    std::filesystem::create_directories(other);
    const std::string cwd = QDir::currentPath().toStdString();
    {
        TDlgACHExport w;
        qvtest::prompts().answerText(K::OpenFile, other + "/OUT.ACH");
        w.SpeedButton1Click();
        // The edit box shows the bare name; the folder is kept apart, and FilePath() joins the
        // two.
        EXPECT_EQ(w.edtFileName->text(), QStringLiteral("OUT.ACH"));
        EXPECT_EQ(w.FilePath(), other + "/OUT.ACH");
        EXPECT_EQ(QDir::currentPath().toStdString(), cwd) << "the current folder never changes";
    }
    const std::string path = other + "/OUT.ACH";
    {
        std::ofstream(path) << "old";
    }
    // No has to come first: it must leave "old" and the unmarked row for the second pass, where
    // Yes overwrites the file and marks the check.
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        TDlgACHExport w;  // the chosen folder is kept for the session
        dates(w, D(2024, 2, 1), D(2024, 2, 3), D(2024, 2, 5));
        w.edtFileName->setText(QStringLiteral("OUT.ACH"));
        qvtest::prompts().answer(K::YesNo, answer, path + " already exists. Replace it?");
        // The message is due only on Yes; pending() below would stay above zero if an expected
        // prompt never came.
        if (answer == ui::Answer::Yes)
            qvtest::prompts().expectMessage(K::Information, path + " Created");
        w.OKBtnClick();
        EXPECT_EQ(qvtest::prompts().pending(), 0u);
        const bool yes = answer == ui::Answer::Yes;
        EXPECT_EQ(w.modalResult(), yes ? ui::mrOk : ui::mrNone);
        EXPECT_EQ(Slurp(path) == "old", !yes);
        EXPECT_EQ(folder.column("CHK_HIST", "DIRECT_ACH"), (Strings{yes ? "A" : ""}));
    }
    // The file header carries the creation date and time, so the bytes match only under the
    // fixture's fixed clock and with this effective date.
    EXPECT_EQ(Slurp(path), achtest::Joined(achtest::HandWorkedInvestorFile()));
    EXPECT_FALSE(std::filesystem::exists(folder.file("OUT.ACH")));
}

// One credit per investor and check number; an already exported check paid again on Yes; the
// closing message counts the credits left out.
TEST_F(AchExportTest, CreditsPerInvestorAndCheckAndExportAgainOnYes)
{
    investor("A0001", "222000037");
    investor("A0002", "021000021", "32");
    // Five digits do not make a routing number, so this credit is left out and its row stays
    // unmarked.
    investor("A0003", "12345", "22");
    paid("A0001", "5001", "100");
    paid("A0002", "5001", "40");     // another investor's rows under the same number
    // Already exported, but with the same investor and number as the first row, so after Yes the
    // two make one credit of 150.00, or 15000 cents.
    paid("A0001", "5001", "50", "T", "A");
    paid("A0003", "5004", "5");
    const std::string path = folder.file("EXPORT1.ACH");
    TDlgACHExport w;
    dates(w, D(2024, 2, 1), D(2024, 2, 3), D(2024, 2, 5));
    qvtest::prompts()
        .answer(K::YesNo, ui::Answer::Yes, "Check #5001 was already added to an ACH export")
        .expectMessage(K::Warning, "Investor A0003: Invalid ABA routing #.")
        .expectMessage(K::Information, path + " Created\n1 entry was left out.");
    w.OKBtnClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    const std::string fields = achtest::ReadBackFile(path);
    EXPECT_EQ(achtest::Field(fields, "fault="), Strings{});
    EXPECT_EQ(achtest::Field(fields, "batches.0.entries.0.amount="), Strings{"batches.0.entries.0.amount=15000"});
    EXPECT_EQ(achtest::Field(fields, "batches.0.entries.1.amount="), Strings{"batches.0.entries.1.amount=4000"});
    EXPECT_EQ(achtest::Field(fields, "batches.0.entries.1.transactionCode="),
              Strings{"batches.0.entries.1.transactionCode=32"});
    // The entry after the credits is the offset, their sum: 15000 + 4000.
    EXPECT_EQ(achtest::Field(fields, "batches.0.entries.2.amount="), Strings{"batches.0.entries.2.amount=19000"});
    EXPECT_EQ(folder.column("CHK_HIST", "DIRECT_ACH"), (Strings{"A", "A", "A", ""}));
}

// The borrower file and the borrower list of one range hold the same debits, day by day; the
// list report prints them by due date with the file's batch total.
TEST_F(AchExportTest, BorrowerFileAndListOfOneRangeAgree)
{
    // 1002 falls due on the 5th and 1001 on the 10th, so 1002 comes first in the file although its
    // account number is higher.
    borrowerLoan("1002", "BAKER", "222000037", "20240105", "1000");
    borrowerLoan("1001", "ADAMS", "021000021", "20240110", "500");
    borrowerLoan("1003", "CROSS", "222000038", "20240105", "700");  // left out: routing
    // Left out: a loan whose maturity date is empty never falls due.
    folder.addRow("PROPERTY", {{"ACCOUNT", "1004"}, {"B_BK_ACH", "T"}, {"B_BK_SKIP", "F"}, {"B_BK_ABA", "222000037"},
                               {"B_BK_ACCT", "5555 4444 3333"}, {"B_BK_TCODE", "27"}});
    // BALLON_DAY is not given here; the loan's bank data is good, so the missing maturity date
    // alone leaves it out.
    folder.addRow("LOAN", {{"ACCOUNT", "1004"}, {"PER_PERIOD", "Monthly"}, {"NEXT_PMT", "20240105"},
                           {"DATE_PMT_1", "20240105"}, {"PAYMENT", "800"}, {"REM_BAL", "90000"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "1004"}, {"L_NAME", "DOYLE"}, {"F_NAME", "JO"}, {"SS_NUM", "999"}});
    const std::string path = folder.file("EXPORT_BOR_PMT1.ACH");
    {
        TDlgACHExport w;
        w.btnChargeBorrower->click();
        // Two due dates of each loan fall in this range, which makes four debits: 2 x 1,100 + 2 x
        // 600 = 3,400.
        dates(w, D(2024, 1, 1), D(2024, 2, 29), D(2024, 3, 1));
        qvtest::prompts()
            .expectMessage(K::Warning, "Borrower 1003: Invalid ABA routing #")
            .expectMessage(K::Information, path + " Created\n2 entries were left out.");
        w.OKBtnClick();
        EXPECT_EQ(qvtest::prompts().pending(), 0u);
        // The list is asked of the same dialog with its dates unchanged, so file and list cover
        // one range.
        w.btnReportClick();
        settle();
    }
    EXPECT_TRUE(folder.column("CHK_HIST", "DIRECT_ACH").empty()) << "the borrower file changes no table";
    const std::string fields = achtest::ReadBackFile(path);
    EXPECT_EQ(achtest::Field(fields, "fault="), Strings{});
    Strings fileRows;
    // The four debits come first in the batch. Each is cut down to the text behind "=" in its
    // addenda and its amount in cents, such as "BORR# 1002 110000".
    for (int i = 0; i < 4; ++i) {
        const std::string e = "batches.0.entries." + std::to_string(i) + ".";
        const auto info = achtest::Field(fields, e + "addenda.info=");
        const auto amount = achtest::Field(fields, e + "amount=");
        ASSERT_EQ(info.size(), 1u) << i;
        fileRows.push_back(info[0].substr(info[0].find('=') + 1) + " " + amount[0].substr(amount[0].find('=') + 1));
    }
    EXPECT_EQ(fileRows, (Strings{"BORR# 1002 110000", "BORR# 1001 60000", "BORR# 1002 110000", "BORR# 1001 60000"}));
    // The debits of the file, then every loan it leaves out with the reason.
    EXPECT_EQ(listColumn("ACCOUNT"), (Strings{"1002", "1001", "1002", "1001", "1003", "1004"}));
    // The list holds whole currency units where the file holds cents; a left-out loan has no
    // amount.
    EXPECT_EQ(listColumn("AMOUNT"), (Strings{"1100", "600", "1100", "600", "", ""}));
    // A left-out loan carries the last day of the range instead of a due date.
    EXPECT_EQ(listColumn("DETAILS"),
              (Strings{"PMT_DUE_01/05/2024", "PMT_DUE_01/10/2024", "PMT_DUE_02/05/2024", "PMT_DUE_02/10/2024",
                       "LEFTOUT_02/29/2024", "LEFTOUT_02/29/2024"}));
    EXPECT_EQ(listColumn("REASON"),
              (Strings{"", "", "", "", "Invalid ABA routing #", "no maturity date (BALLON_DAY)"}));

    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].first, "ACH Borrower List - QV_BAch.Rpt");
    const std::string text = qvtest::PdfText(previews[0].second);
    // Of the account's twelve digits only the last four are printed. The piece "ective" matches
    // however the letters before it come out of the PDF text.
    for (const char* want : {"TEST SERVICING CO", "ACH Borrower Payments",
                             "Payments due from 01/01/2024 to 02/29/2024", "ective 03/01/2024",
                             "Originating bank FIRST TEST BANK (123456780)", "Due 01/05/2024", "Due 02/10/2024",
                             "BAKERJO", "********3333", "3,400.00", "setting credit to the servicing account"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(text.find("5555 4444 3333"), std::string::npos) << "the account number is masked";
    for (const char* want : {"Loans collected by ACH that the", "CROSSJO", "Invalid ABA routing #", "DOYLEJO",
                             "no maturity date (BALLON_DAY)", "Loans left out: 2"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // Adding 1 steps over the line break to the D. When find fails, npos + 1 wraps to 0, which the
    // next line catches.
    const std::size_t debits = text.find("\nDebits ") + 1;
    ASSERT_NE(debits, 0u);
    // debits + 6 is just behind the word, so the first non-blank character there is the count: 4
    // debits, not the 6 loans listed.
    EXPECT_EQ(text[text.find_first_not_of(' ', debits + 6)], '4') << "the left-out loans are not debits";

    // The range was written: a second export of an overlapping range asks first; No writes nothing.
    std::filesystem::remove(path);
    {
        TDlgACHExport w;
        w.btnChargeBorrower->click();
        // This range shares February with the one already written; the question names that earlier
        // range, not the new one.
        dates(w, D(2024, 2, 1), D(2024, 3, 10), D(2024, 3, 11));
        qvtest::prompts().answer(K::YesNo, ui::Answer::No,
                                 "Borrower payments due in this range were already exported:\n01/01/2024 to "
                                 "02/29/2024\n\nExport them again?");
        w.OKBtnClick();
        EXPECT_EQ(qvtest::prompts().pending(), 0u);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(w.modalResult(), ui::mrNone);
    }
    // A range after it asks nothing.
    {
        TDlgACHExport w;
        w.btnChargeBorrower->click();
        dates(w, D(2024, 3, 1), D(2024, 3, 10), D(2024, 3, 11));
        qvtest::prompts().tolerateMessages();
        w.OKBtnClick();
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    // One entry stands for each range written; the range answered with No has left none.
    EXPECT_EQ(folder.column("TAUD", "ENTRY"), (Strings{"BORR ACH 01/01/2024-02/29/2024",
                                                       "BORR ACH 03/01/2024-03/10/2024"}));
}

// The investor list prints a line per credit with the marks of those the file leaves out, and
// counts and totals what the file pays.
TEST_F(AchExportTest, InvestorListMarksWhatTheFileLeavesOut)
{
    investor("A0001", "222000037", "22", "ALPHA INVESTOR");
    investor("A0002", "222000038", "32", "BETA INVESTOR");
    investor("A0003", "021000021", "32", "GAMMA INVESTOR");
    paid("A0001", "5001", "600");
    paid("A0002", "5002", "70");
    // Already exported: the list shows this credit with its mark but keeps its 30 out of the count
    // and total.
    paid("A0003", "5003", "30", "T", "A");
    {
        TDlgACHExport w;
        dates(w, D(2024, 2, 1), D(2024, 2, 3), D(2024, 2, 5));
        // The list is printed without an export before it, so the marks come from the data as it
        // stands.
        w.btnReportClick();
        settle();
    }
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].first, "ACH Investor List - QV_IAch.Rpt");
    const std::string text = qvtest::PdfText(previews[0].second);
    for (const char* want : {"TEST SERVICING CO", "ACH Investor Payments",
                             "Checks from 02/01/2024 to 02/03/2024", "ective 02/05/2024", "ALPHA INVESTOR",
                             "****5432", "222000038 *", "left out: bank data", "already exported", "Checking",
                             "Savings", "setting debit from the servicing account"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(text.find("9876 5432"), std::string::npos) << "the account number is masked";
    // One credit of 600.00 is in the file: count 1, total 600.00 under the line and beside the offset.
    std::istringstream lines(text);
    Strings totals;
    // rfind with position 0 tests for the start of the line. The two lines kept are the credits
    // total and the offset, in page order, on which the indexes below rely.
    for (std::string l; std::getline(lines, l);)
        if (l.rfind("Credits ", 0) == 0 || l.find("setting debit") != std::string::npos)
            totals.push_back(l);
    ASSERT_EQ(totals.size(), 2u) << text;
    EXPECT_NE(totals[0].find("1"), std::string::npos);
    EXPECT_NE(totals[0].find("600.00"), std::string::npos) << totals[0];
    EXPECT_NE(totals[1].find("600.00"), std::string::npos) << totals[1];
}

} // namespace
