// The data module on a fixture data folder: shared opening with use counts, display formats,
// new-record and after-insert defaults, the temporary document names, read-only users, the
// table list and the lock test.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"
#include "ui/DatePicker.h"

#include <QTest>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using K = qvtest::ScriptedPrompt::Kind;

namespace {

class DataModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        DocFolder = folder.docFolder();
        data.Connect(folder.path());
        data.UserName = "A";
    }

    qvtest::FixtureFolder folder;
    TData data;
};

} // namespace

TEST_F(DataModule, IsTheProgramsDataModuleWhileItLives)
{
    EXPECT_EQ(Data, &data);
    EXPECT_EQ(data.ProductCode, "QUORVANE");
    EXPECT_FALSE(data.InvestorDocs);
    EXPECT_EQ(data.ComponentName(data.tblTrustDbf), "tblTrustDbf");
    EXPECT_EQ(data.ComponentFile(data.tblTrustDbf), "TRUST1.DBF");
    EXPECT_EQ(data.ComponentFile(data.tblTemp), "");
    for (xbase::Table* t : data.Components())
        EXPECT_FALSE(t->isOpen()) << data.ComponentName(*t);
}

// ---- use counts ------------------------------------------------------------------------------

TEST_F(DataModule, TwoWindowsShareOneTableUntilTheLastGivesItBack)
{
    data.AcquireTable(data.tblLoans);  // the first window
    data.AcquireTable(data.tblLoans);  // the second
    EXPECT_EQ(data.UseCount(data.tblLoans), 2);
    EXPECT_TRUE(data.tblLoans.isOpen());
    data.ReleaseTable(data.tblLoans);
    EXPECT_TRUE(data.tblLoans.isOpen()) << "the other window still holds it";
    data.ReleaseTable(data.tblLoans);
    EXPECT_FALSE(data.tblLoans.isOpen());
    EXPECT_EQ(data.UseCount(data.tblLoans), 0);
}

TEST_F(DataModule, AReleaseWithoutAcquireStaysAtZeroAndClosesAnOpenTable)
{
    data.ReleaseTable(data.tblLoans);
    EXPECT_EQ(data.UseCount(data.tblLoans), 0);
    data.tblLoans.setPath(folder.file("LOAN.DBF"));
    data.tblLoans.open();
    data.ReleaseTable(data.tblLoans);
    EXPECT_EQ(data.UseCount(data.tblLoans), 0);
    EXPECT_FALSE(data.tblLoans.isOpen());
    data.AcquireTable(data.tblLoans);
    EXPECT_EQ(data.UseCount(data.tblLoans), 1);
    EXPECT_TRUE(data.tblLoans.isOpen());
}

TEST_F(DataModule, ReleasingSettlesThePendingEdit)
{
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}});
    data.AcquireTable(data.tblLoans);
    data.AcquireTable(data.tblLoans);
    data.tblLoans.first();
    data.tblLoans.edit();
    data.tblLoans.setFloat("LOANAMT", 1500);
    data.ReleaseTable(data.tblLoans);  // modified: posted, though the table stays open
    EXPECT_EQ(data.tblLoans.state(), xbase::State::Browse);
    data.tblLoans.edit();  // not modified: cancelled
    data.ReleaseTable(data.tblLoans);
    EXPECT_EQ(folder.column("LOAN", "LOANAMT"), std::vector<std::string>{"1500"});
}

TEST_F(DataModule, AFailedOpenIsShownCountedAndNamedAtTheNextUse)
{
    folder.removeFile("LOAN.DBF");
    qvtest::prompts().expectMessage("Could not open all databases (LOAN.DBF). Run QV_reset.");
    data.AcquireTable(data.tblLoans);
    EXPECT_EQ(data.UseCount(data.tblLoans), 1);
    EXPECT_FALSE(data.tblLoans.isOpen());
    // The window that meets the closed table gets an error naming it, never an empty table.
    try {
        data.tblLoans.first();
        FAIL() << "a closed table was read";
    } catch (const xbase::Error& e) {
        EXPECT_NE(std::string(e.what()).find("LOAN.DBF"), std::string::npos) << e.what();
    }
    EXPECT_THROW(data.tblLoans.findKey("1001"), xbase::Error);
    EXPECT_THROW(data.tblLoans.setIndexTag("ACCOUNT"), xbase::Error);
    EXPECT_THROW(data.tblLoans.asString("ACCOUNT"), xbase::Error);
    EXPECT_THROW(data.tblLoans.append(), xbase::Error);
    data.ReleaseTable(data.tblLoans);
    EXPECT_EQ(data.UseCount(data.tblLoans), 0);
}

// ---- formats ---------------------------------------------------------------------------------

TEST_F(DataModule, DisplayFormatsByFieldName)
{
    struct Case {
        xbase::Table* table;
        const char* field;
        const char* format;
    } cases[] = {
        {&data.tblShare, "SRVC_FEE", "##0.000"},           // a rate in a share table
        {&data.tblServFile, "SRVC_FEE", "###,###,##0.00"},  // an amount elsewhere
        {&data.tblShare, "PRCT_SHARE", "##0.00000"},
        {&data.tblChkHist, "INV_PRCT", "##0.00000"},
        {&data.tblLoans, "RATE", "##0.000"},
        {&data.tblLoans, "LOANAMT", "###,###,##0.00"},
        {&data.tblTBill, "YR_10", "##0.000"},
        {&data.tblCompany, "CHK_NUM", "#######0"},
        {&data.tblChkFile, "SRVC_FEE_C", "#######0"},
        {&data.tblAcctLink, "GL_ACT", "#######0"},
        {&data.tblCompany, "DOC_CTR", "#######0"},  // a counter without decimals
        {&data.tblLoans, "ACCOUNT", ""},  // not numeric
    };
    for (const Case& c : cases) {
        data.AcquireTable(*c.table);
        EXPECT_EQ(data.DisplayFormat(*c.table, c.field), c.format) << data.ComponentName(*c.table) << "." << c.field;
        data.ReleaseTable(*c.table);
    }
    data.AcquireTable(data.tblServFile);
    EXPECT_EQ(data.EditMask(data.tblServFile, "DATE_DUE"), "!99/99/0000;1;_");
    EXPECT_EQ(data.EditMask(data.tblServFile, "AMT_REC"), "");
    data.ReleaseTable(data.tblServFile);
}

TEST_F(DataModule, DataSourcesShowTheirComponentsFormats)
{
    folder.addRow("SHARE", {{"ACCOUNT", "1001"}, {"SRVC_FEE", "1.25"}, {"PRCT_SHARE", "0.5"}});
    folder.addRow("SERVFILE", {{"ACCOUNT", "1001"}, {"SRVC_FEE", "1234.5"}});
    data.AcquireTable(data.tblShare);
    data.AcquireTable(data.tblServFile);
    data.tblShare.first();
    data.tblServFile.first();
    EXPECT_EQ(data.srcShare.format("SRVC_FEE").displayFormat, "##0.000");
    EXPECT_EQ(data.srcServFile.format("SRVC_FEE").displayFormat, "###,###,##0.00");
    EXPECT_EQ(data.srcServFile.format("DATE_DUE").editMask, "!99/99/0000;1;_");
    const auto shown = [](ui::DataSource& src, const char* field) {
        return src.displayText(src.dataset()->fieldIndex(field));
    };
    EXPECT_EQ(shown(data.srcShare, "SRVC_FEE"), "1.250");
    EXPECT_EQ(shown(data.srcShare, "PRCT_SHARE"), "0.50000");
    EXPECT_EQ(shown(data.srcServFile, "SRVC_FEE"), "1,234.50");
    data.ReleaseTable(data.tblShare);
    data.ReleaseTable(data.tblServFile);
    EXPECT_FALSE(data.srcReferral.autoEdit());
    EXPECT_TRUE(data.srcLoans.autoEdit());
}

TEST_F(DataModule, WholeNumberFieldsShowWithoutDecimals)
{
    folder.addRow("SERVFILE", {{"ACCOUNT", "1001"}, {"PMT_NUM", "1"}, {"PMT_NUM_2", "12"}, {"AMT_REC", "1"}});
    folder.addRow("TASKS", {{"ACCOUNT", "1001"}, {"PRIORITY", "3"}});
    folder.addUser("SU", 5);
    const auto shown = [](ui::DataSource& src, const char* field) {
        return src.displayText(src.dataset()->fieldIndex(field));
    };
    struct Case {
        xbase::Table& table;
        ui::DataSource& source;
        const char* field;
        const char* text;
    } cases[] = {
        {data.tblServFile, data.srcServFile, "PMT_NUM", "1"},
        {data.tblServFile, data.srcServFile, "PMT_NUM_2", "12"},
        {data.tblServFile, data.srcServFile, "AMT_REC", "1.00"},  // an amount keeps its cents
        {data.tblTasks, data.srcTasks, "PRIORITY", "3"},
        {data.tblUsers, data.srcUsers, "LEVEL", "5"},
    };
    for (const Case& c : cases) {
        data.AcquireTable(c.table);
        c.table.first();
        EXPECT_EQ(shown(c.source, c.field), c.text) << c.field;
        EXPECT_EQ(c.source.format(c.field).displayFormat, c.text == std::string("1.00") ? "###,###,##0.00" : "#######0");
        data.ReleaseTable(c.table);
    }
}

TEST_F(DataModule, AWindowsOwnTableGetsTheFormatsOfItsComponentName)
{
    xbase::Table work(folder.file("SHARE.DBF"));
    work.open(xbase::OpenMode::ReadOnly);
    data.onAfterOpen(work, "tblTempShare");
    EXPECT_EQ(data.DisplayFormat(work, "SRVC_FEE"), "##0.000");
    EXPECT_EQ(data.DisplayFormat(work, "prct_share"), "##0.00000");
    data.ForgetTable(work);
    EXPECT_EQ(data.DisplayFormat(work, "SRVC_FEE"), "");
    EXPECT_EQ(TData::DisplayFormatFor("tblTrans", "SRVC_FEE"), "###,###,##0.00");
}

// ---- new rows --------------------------------------------------------------------------------

TEST_F(DataModule, NewRowsStartWithZerosFalseAndTheUser)
{
    data.AcquireTable(data.tblLoans);
    data.tblLoans.append();
    EXPECT_EQ(data.tblLoans.asString("LOANAMT"), "0");
    EXPECT_FALSE(data.tblLoans.isBlank("LOANAMT"));
    EXPECT_FALSE(data.tblLoans.isBlank("INCR_LOAN"));
    EXPECT_FALSE(data.tblLoans.asBoolean("INCR_LOAN"));
    data.tblLoans.cancel();
    data.ReleaseTable(data.tblLoans);

    data.AcquireTable(data.tblTaud);
    data.tblTaud.append();
    EXPECT_EQ(data.tblTaud.asString("USER"), "A");
    data.tblTaud.cancel();
    data.ReleaseTable(data.tblTaud);
}

TEST_F(DataModule, AfterInsertDefaultsOfFundingsLiensAndCrossCollateral)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}});
    folder.addRow("CROSSP", {{"ACCOUNT", "1001"}, {"PROPERTYNO", "02"}});
    data.CurAccount = "1001";

    data.AcquireTable(data.tblIFund);
    data.tblIFund.append();
    EXPECT_EQ(data.tblIFund.asString("ACCOUNT"), "1001");
    EXPECT_EQ(data.tblIFund.asDate("FUND_DATE"), base::Date::today());
    data.tblIFund.cancel();
    data.ReleaseTable(data.tblIFund);

    data.AcquireTable(data.tblBorrowers);
    data.tblBorrowers.first();
    data.AcquireTable(data.tblEncum);
    data.tblEncum.append();
    EXPECT_EQ(data.tblEncum.asString("ACCOUNT"), "1001");
    EXPECT_EQ(data.tblEncum.asString("ORIG_NATUR"), "Deed of Trust");
    EXPECT_TRUE(data.tblEncum.asBoolean("SENIOR"));
    EXPECT_TRUE(data.tblEncum.asBoolean("ORIG_CURR"));
    data.tblEncum.cancel();
    data.ReleaseTable(data.tblEncum);

    data.AcquireTable(data.tblCrossP);
    data.tblCrossP.first();
    data.AcquireTable(data.tblCrossE);
    data.tblCrossE.append();
    EXPECT_EQ(data.tblCrossE.asString("ACCOUNT"), "1001");
    EXPECT_EQ(data.tblCrossE.asString("PROPERTYNO"), "02");
    EXPECT_TRUE(data.tblCrossE.asBoolean("SENIOR"));
    data.tblCrossE.cancel();
    data.tblCrossP.append();  // a property row takes the account only
    EXPECT_EQ(data.tblCrossP.asString("ACCOUNT"), "1001");
    EXPECT_EQ(data.tblCrossP.asString("PROPERTYNO"), "");
    data.tblCrossP.cancel();
    data.ReleaseTable(data.tblCrossE);
    data.ReleaseTable(data.tblCrossP);
    data.ReleaseTable(data.tblBorrowers);
}

TEST_F(DataModule, TheLookupViewsShowOneCodeTypeWithAValueEach)
{
    folder.addRow("LOOKUP", {{"TYPE", "T"}, {"VALUE", "B"}, {"MEANING", "Prime"}});
    folder.addRow("LOOKUP", {{"TYPE", "T"}, {"VALUE", "A"}, {"MEANING", "Libor"}});
    folder.addRow("LOOKUP", {{"TYPE", "T"}, {"VALUE", ""}, {"MEANING", "no value"}});
    folder.addRow("LOOKUP", {{"TYPE", "P"}, {"VALUE", "C"}, {"MEANING", "Current"}});
    data.SetIndexName(data.tblLupAdj, "VALUE");
    data.AcquireTable(data.tblLupAdj);
    std::vector<std::string> values;
    for (data.tblLupAdj.first(); !data.tblLupAdj.eof(); data.tblLupAdj.next())
        values.push_back(data.tblLupAdj.asString("VALUE"));
    EXPECT_EQ(values, (std::vector<std::string>{"A", "B"}));
    data.ReleaseTable(data.tblLupAdj);
    data.AcquireTable(data.tblLupPStat);
    data.tblLupPStat.first();
    EXPECT_EQ(data.tblLupPStat.asString("MEANING"), "Current");
    data.ReleaseTable(data.tblLupPStat);
}

TEST_F(DataModule, TotalFeesSumsTheLoansFeeFields)
{
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}, {"TOTPOINTS", "1000.50"}, {"ESCROW", "250.25"},
                           {"OTHER_TI4", "10"}, {"PIA_OTH1", "0.25"}, {"LOANAMT", "99999"}});
    data.AcquireTable(data.tblLoans);
    data.tblLoans.first();
    data.TotalFees();
    EXPECT_EQ(data.tblLoans.state(), xbase::State::Browse);
    data.ReleaseTable(data.tblLoans);
    EXPECT_EQ(folder.column("LOAN", "TOTFEES"), std::vector<std::string>{"1261"});
}

// ---- temporary document names ----------------------------------------------------------------

TEST_F(DataModule, TemporaryDocumentNamesCountFrom1To99)
{
    struct Case {
        const char* counter;
        const char* name;
        const char* after;
    } cases[] = {{"0", "A_1", "1"}, {"10", "A_11", "11"}, {"98", "A_99", "99"}, {"99", "A_1", "1"}};
    for (const Case& c : cases) {
        folder.setCompany({{"DOC_CTR", c.counter}});
        EXPECT_EQ(data.NextTempDocName(), c.name) << c.counter;
        EXPECT_EQ(folder.company("DOC_CTR"), c.after);
    }
    // "A" and "A1" never share a name: the separator keeps "A_11" apart from "A1_1".
    EXPECT_NE(core::TempDocumentName("A", 11), core::TempDocumentName("A1", 1));
}

TEST_F(DataModule, ANumberWhoseDocumentIsStillThereIsPassedOver)
{
    folder.setCompany({{"DOC_CTR", "10"}});
    std::ofstream(folder.docFolder() + "/A_11.FRM") << "still open";
    EXPECT_EQ(data.NextTempDocName(), "A_12");
    EXPECT_EQ(folder.company("DOC_CTR"), "12");
}

TEST_F(DataModule, DocumentsInTheProgramFolderHaveOneNameAndNoCounter)
{
    folder.setCompany({{"DOC_CTR", "7"}});
    data.Options.assign("Y", "");
    EXPECT_EQ(data.NextTempDocName(), "WPDOCUMENT_A");
    EXPECT_EQ(folder.company("DOC_CTR"), "7");
}

// ---- read-only users -------------------------------------------------------------------------

TEST_F(DataModule, AReadOnlyUserCannotChangeAProtectedTableButMayAddNotes)
{
    data.ReadOnlyUser = true;
    data.AcquireTable(data.tblTasks);
    EXPECT_EQ(data.tblTasks.mode(), xbase::OpenMode::ReadOnly);
    EXPECT_THROW(
        {
            data.tblTasks.append();
            data.tblTasks.setString("ACCOUNT", "1001");
            data.tblTasks.post();
        },
        xbase::Error);
    if (data.tblTasks.state() != xbase::State::Browse)
        data.tblTasks.cancel();
    data.ReleaseTable(data.tblTasks);

    data.AcquireTable(data.tblNotes);
    EXPECT_EQ(data.tblNotes.mode(), xbase::OpenMode::Shared);
    data.tblNotes.append();
    data.tblNotes.setString("ACCOUNT", "1001");
    data.tblNotes.setString("COMMENT", "called the borrower");
    data.tblNotes.post();
    data.ReleaseTable(data.tblNotes);
    EXPECT_EQ(folder.column("TASKS", "ACCOUNT").size(), 0u);
    EXPECT_EQ(folder.column("NOTES", "COMMENT"), std::vector<std::string>{"called the borrower"});
    EXPECT_TRUE(data.IsProtected(data.tblTasks));
    EXPECT_FALSE(data.IsProtected(data.tblNotes));
}

// ---- table list and lock test ----------------------------------------------------------------

TEST_F(DataModule, TheTableListNamesEachExistingFileOnceInComponentOrder)
{
    data.AcquireTable(data.tblUsers);
    data.AcquireTable(data.tblUsers);
    EXPECT_EQ(data.ListDataTables(),
              "39,COMPANY,USERS,BORROWER,INVESTOR,LOAN,ENCUMBER,WPTABLE,PROPERTY,WPDOCS,NOTES,SHARE,LOOKUP,"
              "SERVFILE,CHK_HIST,REPORTS,COMMERC,CHK_FILE,UNAPPLI,BANKTRST,TRUST1,VENDOR,IFUND,WEBQV,WEBQVBOR,"
              "WEBQVBPM,WEBQVINV,WEBQVIST,WEBQVPW,CROSSP,CROSSE,REFERRAL,TBILL,TRPT_GEN,WEBQVIPM,WEBQVIPO,TASKS,"
              "ACCTLINK,TAUD,POSTUNDO");
    EXPECT_FALSE(data.tblUsers.isOpen());
    EXPECT_EQ(data.UseCount(data.tblUsers), 0);

    qvtest::FixtureFolder two;
    for (const std::string& t : core::PermanentTables())
        if (t != "COMPANY.DBF" && t != "USERS.DBF")
            two.removeFile(t);
    two.removeFile("NOTES.DBF");
    data.Connect(two.path());
    EXPECT_EQ(data.ListDataTables(), "2,COMPANY,USERS");
    two.removeFile("COMPANY.DBF");
    two.removeFile("USERS.DBF");
    EXPECT_EQ(data.ListDataTables(), "");
}

TEST_F(DataModule, TheLockTestPassesWhenEveryTableOpens)
{
    data.AcquireTable(data.tblLoans);  // open tables are not tested
    EXPECT_TRUE(data.CheckTableLocks());
    EXPECT_TRUE(data.tblLoans.isOpen());
    EXPECT_FALSE(data.tblServFile.isOpen());
    data.ReleaseTable(data.tblLoans);
}

TEST_F(DataModule, TheLockTestFailsOnATableAnotherProgramHoldsExclusively)
{
    // Another program: a child process holds SERVFILE.DBF exclusively until told to let go.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const std::string path = folder.file("SERVFILE.DBF");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = 0;
        xbase::Table t(path);
        try {
            t.open(xbase::OpenMode::Exclusive);
            c = 1;
        } catch (...) {
        }
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 1) << "the other program could not open the table exclusively";
    auto letGo = [&] {
        char go = 1;
        (void)!write(done[1], &go, 1);
        int status = 0;
        waitpid(child, &status, 0);
    };
    qvtest::prompts().expectMessage(std::string(14, ' ') + "Cannot lock files:\n\n" + std::string(13, ' ') +
                                    "SERVFILE.DBF\n\n" + std::string(14, ' ') +
                                    "Please make sure no one is doing account maintenance.");
    EXPECT_FALSE(data.CheckTableLocks());
    EXPECT_FALSE(data.tblServFile.isOpen());

    letGo();
    EXPECT_TRUE(data.CheckTableLocks());
}

TEST_F(DataModule, ReleaseStoresADateStillHeldByItsControl)
{
    // A date typed into a box and not yet left is part of the edit that the release posts.
    data.AcquireTable(data.tblLoans);
    data.tblLoans.append();
    data.tblLoans.setString("ACCOUNT", "D1");
    data.tblLoans.post();
    data.tblLoans.edit();
    {
        ui::DatePicker box(QStringLiteral("EditDATE_FUND"), nullptr);
        box.setDataSource(&data.srcLoans);
        box.setDataField("DATE_FUND");
        QTest::keyClicks(&box, "03/15/2025");
        data.ReleaseTable(data.tblLoans);
    }
    data.AcquireTable(data.tblLoans);
    data.tblLoans.first();
    EXPECT_EQ(data.tblLoans.asDate("DATE_FUND"), base::Date::fromYmd(2025, 3, 15));
    data.ReleaseTable(data.tblLoans);
}
