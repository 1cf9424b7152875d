// The program's start-up on a data folder and its shutdown, driven headless: each test lays
// out a fresh data folder, scripts the logon dialog and runs FormCreate.
#include "core/About.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/MakeNews.h"
#include "core/Startup.h"
#include "core/Layouts.h"
#include "xbase/Field.h"
#include <QCheckBox>
#include "core/Passwords.h"
#include "support/DataFolderFixture.h"
#include "support/LogonScript.h"
#include "support/ScriptedPrompt.h"
#include "xbase/Table.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStatusTipEvent>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <unistd.h>

using K = qvtest::ScriptedPrompt::Kind;
using Result = TfrmMain::StartupResult;

namespace {

std::string Options(std::initializer_list<std::pair<int, char>> letters)
{
    std::string s(40, ' ');
    for (auto [pos, c] : letters)
        s[static_cast<std::size_t>(pos - 1)] = c;
    return s;
}


class StartUp : public ::testing::Test {
protected:
    void SetUp() override { qvtest::UseDataFolder(folder); }
    void TearDown() override { main.reset(); }

    void logon(const std::string& name, const std::string& password = "")
    {
        qvtest::typeLogon(modals, name, password);
    }
    void cancelLogon() { qvtest::cancelLogon(modals); }

    // Start-up with ADMIN (level 5, password SECRET) logging on.
    Result startAsAdmin()
    {
        folder.addUser("ADMIN", 5, "SECRET");
        logon("ADMIN", "SECRET");
        return main->FormCreate();
    }

    qvtest::FixtureFolder folder;
    qvtest::ModalScript modals;
    std::unique_ptr<TfrmMain> main = std::make_unique<TfrmMain>();
};

} // namespace

// ---- version texts -------------------------------------------------------------------------

TEST(Versions, StoredVersionsAgainstTheProgramVersion)
{
    struct Case {
        const char* stored;
        bool older;
    } cases[] = {
        {"12.420", false},  // the stored form of 12.4208: both minors are 42
        {"12.4208", false}, {"12.41", true}, {"11.99", true}, {"13.0", false},
        {"12.5", false},    // its minor becomes 50
        {"11.0", true},     {"12.42", false}, {"12.4", true},  // "40" < "42"
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmMain::IsOlderVersion("12.4208", c.stored, 2), c.older) << c.stored;
}

TEST(Versions, TextsThatAreNoVersion)
{
    auto message = [](const char* program, const char* database) -> std::string {
        try {
            core::IsOlderVersion(program, database, 2);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message("12.4208", ""), "Invalid database version!");
    EXPECT_EQ(message("12.4208", "12"), "Invalid database version!");
    EXPECT_EQ(message("12.4208", "1.2.3"), "Invalid database version!");
    EXPECT_EQ(message("12", "12.420"), "Invalid client version!");
    EXPECT_NE(message("12.4208", "ab.1"), "no error");  // a major that is no number
}

TEST(Versions, SplitAtThePointThenAtTheLocalesSeparator)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(core::SplitVersion("12.420"), (V{"12", "420"}));
    EXPECT_EQ(core::SplitVersion(""), V{});
    EXPECT_EQ(core::SplitVersion("12..5"), (V{"12", "5"}));  // empty parts are not counted
    EXPECT_EQ(core::SplitVersion("12"), V{"12"});
    EXPECT_EQ(core::SplitVersion("12,5", ','), (V{"12", "5"}));
    EXPECT_EQ(core::SplitVersion("12.5", ','), (V{"12", "5"}));
}

TEST(IndexFileCheck, MissingUnreadableAndStrayIndexFilesOfTheTableList)
{
    qvtest::FixtureFolder folder;
    folder.removeFile("LOAN.CDX");
    folder.writeFile("SHARE.CDX", "");                            // cut to nothing
    folder.writeFile("USERS.CDX", std::string(1536, '\x5a'));     // no index file at all
    folder.writeFile("WPTABLE.CDX", "x");                         // WPTABLE has no tags: never counts
    const auto faults = core::IndexFaultsOfList(folder.path(), "6,COMPANY,WPTABLE,LOAN,SHARE,USERS,TASKS");
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_EQ(faults[0].table, "LOAN");
    EXPECT_EQ(faults[0].cause, "missing");
    EXPECT_EQ(faults[1].table, "SHARE");
    EXPECT_NE(faults[1].cause.find("SHARE.CDX"), std::string::npos) << faults[1].cause;
    EXPECT_EQ(faults[2].table, "USERS");
    EXPECT_NE(faults[2].cause.find("USERS.CDX"), std::string::npos) << faults[2].cause;
    EXPECT_TRUE(core::IndexFaultsOfList(folder.path(), "2,COMPANY,WPTABLE").empty());
    EXPECT_THROW(core::IndexFaultsOfList(folder.path(), ""), std::invalid_argument);
    EXPECT_THROW(core::IndexFaultsOfList(folder.path(), "x,COMPANY"), std::invalid_argument);
}

TEST(IndexFileCheck, ATableAnotherProgramHoldsIsLeftAlone)
{
    qvtest::FixtureFolder folder;
    folder.writeFile("LOAN.CDX", "");
    xbase::Table other(folder.file("LOAN.DBF"));
    // Held exclusively: opening the table fails on the table, not on its index file.
    folder.removeFile("LOAN.CDX");
    other.open(xbase::OpenMode::Exclusive);
    folder.writeFile("LOAN.CDX", "");
    EXPECT_TRUE(core::IndexFaults(folder.path(), {"LOAN"}).empty());
    EXPECT_FALSE(core::DiscardDamagedIndexFile(folder.path(), "LOAN"));
    EXPECT_TRUE(folder.exists("LOAN.CDX"));
    other.close();
    EXPECT_EQ(core::IndexFaults(folder.path(), {"LOAN"}).size(), 1u);
}

// ---- refusals --------------------------------------------------------------------------------

TEST_F(StartUp, AnOldMemoFileEndsTheProgram)
{
    folder.writeFile("NOTES.DBT", "old memo");  // looked for as "notes.dbt", any case
    qvtest::prompts().expectMessage(
        "You are updating a very old version of Quorvane. Update Notes in QVReset tools first.\n\n" +
        folder.file("NOTES.DBT") + ": the memo file of a very old version");
    EXPECT_EQ(main->FormCreate(), Result::Refused);
}

namespace {
const std::string kCompanyRefusal = "Could Not open COMPANY.DBF -  Please try again or run quorvane --reset.\n\n";
}

TEST_F(StartUp, ACompanyTableThatCannotBeOpenedEndsTheProgramNamingFileAndCause)
{
    qvtest::prompts()
        .expectMessage("Could not open all databases (COMPANY.DBF). Run QV_reset.")
        .expectMessage(kCompanyRefusal + folder.file("COMPANY.DBF") + ": the file is missing");
    folder.removeFile("COMPANY.DBF");
    folder.removeFile("COMPANY.CDX");
    EXPECT_EQ(main->FormCreate(), Result::Refused);

    folder.writeFile("COMPANY.DBF", "this is no table");
    qvtest::prompts()
        .expectMessage("Could not open all databases (COMPANY.DBF)")
        .expectMessage(kCompanyRefusal + folder.file("COMPANY.DBF") + ": the engine cannot read it (COMPANY.DBF: ");
    main = std::make_unique<TfrmMain>();
    EXPECT_EQ(main->FormCreate(), Result::Refused);
}

TEST_F(StartUp, ACompanyTableHeldByAnotherProgramEndsTheProgramSayingSo)
{
    xbase::Table other(folder.file("COMPANY.DBF"));
    other.open(xbase::OpenMode::Exclusive);
    qvtest::prompts()
        .expectMessage("Could not open all databases (COMPANY.DBF)")
        .expectMessage(kCompanyRefusal + folder.file("COMPANY.DBF") + ": the file is held by another program");
    EXPECT_EQ(main->FormCreate(), Result::Refused);
}

TEST_F(StartUp, AMissingDataFolderEndsTheProgramNamingTheFolder)
{
    const std::string gone = folder.path() + "/no-such-folder";
    TfrmMain::SetDataPath(gone);
    qvtest::prompts()
        .expectMessage("Could not open all databases (COMPANY.DBF)")
        .expectMessage(kCompanyRefusal + gone + "/COMPANY.DBF: the data folder does not exist");
    EXPECT_EQ(main->FormCreate(), Result::Refused);
}

TEST_F(StartUp, AnUnreadableCompanyFileEndsTheProgramWithTheSystemsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    std::filesystem::permissions(folder.file("COMPANY.DBF"), std::filesystem::perms::none);
    qvtest::prompts()
        .expectMessage("Could not open all databases (COMPANY.DBF)")
        .expectMessage(kCompanyRefusal + folder.file("COMPANY.DBF") + ": the file cannot be read (Permission denied)");
    EXPECT_EQ(main->FormCreate(), Result::Refused);
    std::filesystem::permissions(folder.file("COMPANY.DBF"), std::filesystem::perms::owner_all);
}

TEST_F(StartUp, ACompanyTableWithoutItsRowEndsTheProgram)
{
    core::CreateTableWithTags(folder.path(), "COMPANY.DBF");
    qvtest::prompts().expectMessage(kCompanyRefusal + folder.file("COMPANY.DBF") + ": the table holds no company row");
    EXPECT_EQ(main->FormCreate(), Result::Refused);
}

TEST_F(StartUp, AnUpdateInProgressEndsTheProgramWithoutStartingAnother)
{
    // Older than the program, yet no structure update may start while one runs.
    folder.setCompany({{"CUR_CHOICE", "99"}, {"LASTUPD", "11.99"}});
    qvtest::prompts().expectMessage("Update Is In Progress -  Please wait or run quorvane --reset.\n\n" +
                                    folder.file("COMPANY.DBF") + ": a structure update is marked as running");
    EXPECT_EQ(main->FormCreate(), Result::Refused);  // no update window was scripted
    EXPECT_EQ(folder.company("CUR_CHOICE"), "99");
}

TEST_F(StartUp, AVersionWithAMajorThatIsNoNumberEndsTheProgram)
{
    folder.setCompany({{"LASTUPD", "ab.1"}});
    qvtest::prompts().expectMessage(kCompanyRefusal + folder.file("COMPANY.DBF") + ": the stored version \"ab.1\"");
    EXPECT_EQ(main->FormCreate(), Result::Refused);
}

// ---- the company row -------------------------------------------------------------------------

TEST_F(StartUp, TheStructureUpdateRunsExactlyForAnOlderDatabase)
{
    struct Case {
        const char* stored;
        bool update;
        const char* storedAfter;
    } cases[] = {
        {"12.420", false, "12.420"}, {"12.41", true, "12.41"}, {"11.99", true, "11.99"},
        {"13.0", false, "13.0"},     {"12.5", false, "12.5"},  {"", true, "11.0"},
        {"12", true, "11.0"},  // no version: taken as 11.0 and stored so
    };
    folder.addUser("ADMIN", 5, "SECRET");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        folder.setCompany({{"LASTUPD", c.stored}});
        main = std::make_unique<TfrmMain>();
        bool shown = false;
        if (c.update)
            // Left with its close box: the program goes on with the folder as it is.
            modals.on<TfrmMakeNews>([&shown](TfrmMakeNews& w) {
                shown = w.Ask;
                w.close();
            });
        logon("ADMIN", "SECRET");
        EXPECT_EQ(main->FormCreate(), Result::Ready);
        EXPECT_EQ(shown, c.update);
        EXPECT_EQ(folder.company("LASTUPD"), c.storedAfter);
        main->close();  // logs ADMIN off again
        qvtest::prompts().clear();
    }
}

TEST_F(StartUp, AnOldFolderIsUpdatedWithoutAReindexWarningFirst)
{
    // An older folder: no COMPANY.CDX, and a BORROWER.DBF whose layout lacks a field of a tag.
    folder.setCompany({{"LASTUPD", "12.41"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}});
    folder.removeFile("COMPANY.CDX");
    folder.removeFile("BORROWER.CDX");
    folder.removeFile("BORROWER.DBF");
    auto fields = xbase::parseFieldList(core::FieldList("BORROWER.DBF"));
    fields.erase(std::find_if(fields.begin(), fields.end(), [](const auto& f) { return f.name == "BREF_NUM"; }));
    xbase::createTable(folder.file("BORROWER.DBF"), fields);
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}});
    modals.on<TfrmMakeNews>([](TfrmMakeNews& w) {
        w.ckbxAutoBackup->setChecked(false);
        w.ContinueBtnClick();
    });
    qvtest::prompts().tolerateMessages();
    EXPECT_EQ(startAsAdmin(), Result::Ready);
    EXPECT_FALSE(qvtest::prompts().saw("Reindexing failed"));
    EXPECT_EQ(folder.company("LASTUPD"), "12.420");
    EXPECT_EQ(folder.column("BORROWER", "ACCOUNT"), (std::vector<std::string>{"1001"}));
}

TEST_F(StartUp, CancelOfTheStructureUpdateEndsTheProgram)
{
    folder.setCompany({{"LASTUPD", "12.41"}});
    modals.on<TfrmMakeNews>([](TfrmMakeNews& w) { w.CancelBtnClick(); });
    qvtest::prompts().expectMessage(K::Information, "Now restart Quorvane.");
    EXPECT_EQ(main->FormCreate(), Result::Refused);
    EXPECT_EQ(folder.company("LASTUPD"), "12.41");
}

TEST_F(StartUp, TheOldStartupPasswordIsClearedWithAMessage)
{
    folder.setCompany({{"CO_PA", "OLDPASS"}});
    qvtest::prompts().expectMessage(
        "Startup password process has changed. See Utilities, Setup, Users tab to reset passwords per user");
    EXPECT_EQ(startAsAdmin(), Result::Ready);
    EXPECT_EQ(folder.company("CO_PA"), "");
}

TEST_F(StartUp, TheCompanyValuesComeIntoTheDataModule)
{
    folder.setCompany({{"DEF_PPP2", "YN Y"},
                       {"DEF_PPP", "Y"},
                       {"CO_NAME", "Harbor Lending"},
                       {"ID", "12-3456789"},
                       {"ACCOUNT", "KESTRAVIN"},
                       {"TRUST_ACCT", "TRUST1"},
                       {"DOC_DIR", "/srv/pictures"}});
    EXPECT_EQ(startAsAdmin(), Result::Ready);
    EXPECT_EQ(Data->AdvancedOptions(), "YN Y" + std::string(36, ' '));
    EXPECT_EQ(Data->AprFeeFlags(), "Y" + std::string(39, ' '));
    EXPECT_EQ(Data->CompanyName, "Harbor Lending");
    EXPECT_EQ(Data->CompanyTaxId, "12-3456789");
    EXPECT_EQ(Data->CompanyAccount, "KESTRAVIN");
    EXPECT_EQ(Data->TrustAccount, "TRUST1");
    EXPECT_EQ(main->ImageFolder, "/srv/pictures");
    EXPECT_EQ(Data->ProductCode, "QUORVANE");
}

TEST_F(StartUp, InDebugModeTheOpenCompanyTableIsAnnounced)
{
    folder.writeFile("Debug.TXT", "");
    qvtest::prompts().expectMessage("Company.dbf now open");
    EXPECT_EQ(startAsAdmin(), Result::Ready);
}

TEST_F(StartUp, HintsGoToTheFirstPanel)
{
    ASSERT_EQ(startAsAdmin(), Result::Ready);
    QStatusTipEvent tip(QStringLiteral("Enter Borrower and Loan Information"));
    QApplication::sendEvent(main.get(), &tip);
    EXPECT_EQ(main->PanelText(0), "Enter Borrower and Loan Information");
}

// ---- index files -----------------------------------------------------------------------------

TEST_F(StartUp, AMissingIndexFileIsBuiltAnewAndTablesGetTheirDefaultTags)
{
    folder.addRow("LOAN", {{"ACCOUNT", "1002"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}});
    folder.removeFile("LOAN.CDX");
    EXPECT_EQ(startAsAdmin(), Result::Ready);
    EXPECT_TRUE(folder.exists("LOAN.CDX"));

    EXPECT_EQ(Data->IndexName(Data->tblLoans), "ACCOUNT");
    EXPECT_EQ(Data->IndexName(Data->tblCompany), "LINK");
    EXPECT_EQ(Data->IndexName(Data->tblLupPStat), "VALUE");
    EXPECT_EQ(Data->IndexName(Data->tblTrustDbf), "INV_NUM");
    EXPECT_EQ(Data->IndexName(Data->tblTBill), "PUB_DATE");
    Data->AcquireTable(Data->tblLoans);
    EXPECT_EQ(Data->tblLoans.indexTag(), "ACCOUNT");
    Data->tblLoans.first();
    EXPECT_EQ(Data->tblLoans.asString("ACCOUNT"), "1001");
    Data->ReleaseTable(Data->tblLoans);
}

namespace {
// Makes the first key of the leaf page that ends in `key` (a key of some tag) sort after the
// next one: the file still opens, but fails its verification.
bool DisorderLeafEndingIn(const std::string& path, const std::string& key)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (std::size_t page = 1024; page + 512 <= bytes.size(); page += 512) {
        if (bytes.compare(page + 512 - key.size(), key.size(), key) != 0)
            continue;
        f.seekp(static_cast<std::streamoff>(page + 511));
        f.put('9');
        return true;
    }
    return false;
}
} // namespace

TEST_F(StartUp, UnreadableIndexFilesAreRebuiltUnattendedAndTheLogonIsReached)
{
    folder.addUser("ADMIN", 5, "SECRET");
    folder.addUser("CLERK", 2, "PW");
    for (const char* account : {"1003", "1001", "1002"})
        folder.addRow("LOAN", {{"ACCOUNT", account}});
    ASSERT_TRUE(DisorderLeafEndingIn(folder.file("LOAN.CDX"), "1001"));
    ASSERT_NE(core::IndexFileFault(folder.path(), "LOAN"), "missing");
    ASSERT_NE(core::IndexFileFault(folder.path(), "LOAN"), "");
    folder.writeFile("COMPANY.CDX", "");                         // read before the logon
    folder.writeFile("USERS.CDX", std::string(3000, '\xA7'));   // read by the logon
    folder.writeFile("SHARE.CDX", "CDX");                        // read after it
    logon("CLERK", "PW");
    ASSERT_EQ(main->FormCreate(), Result::Ready);
    EXPECT_EQ(Data->UserName, "CLERK");
    EXPECT_EQ(folder.column("USERS", "SETTINGS"), (std::vector<std::string>{"", "W"}));
    for (const char* table : {"COMPANY", "USERS", "SHARE", "LOAN"})
        EXPECT_EQ(core::IndexFileFault(folder.path(), table), "") << table;
    Data->AcquireTable(Data->tblLoans);
    std::vector<std::string> order;
    for (Data->tblLoans.first(); !Data->tblLoans.eof(); Data->tblLoans.next())
        order.push_back(Data->tblLoans.asString("ACCOUNT"));
    Data->ReleaseTable(Data->tblLoans);
    EXPECT_EQ(order, (std::vector<std::string>{"1001", "1002", "1003"}));
    main->close();
    EXPECT_EQ(folder.column("USERS", "SETTINGS"), (std::vector<std::string>{"", ""}));
}

// ---- logon -----------------------------------------------------------------------------------

TEST_F(StartUp, CancellingTheLogonEndsTheProgram)
{
    folder.addUser("ADMIN", 5, "SECRET");
    cancelLogon();
    EXPECT_EQ(main->FormCreate(), Result::LogonCancelled);
    EXPECT_FALSE(main->LogonOk);
}

TEST_F(StartUp, TheFirstNameTypedInANewFolderBecomesItsAdministrator)
{
    logon("admin", "Secret");
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "User ADMIN Is Not Found, Add New User?");
    logon("admin", "Secret");
    EXPECT_EQ(main->FormCreate(), Result::Ready);
    EXPECT_EQ(folder.column("USERS", "NAME"), std::vector<std::string>{"ADMIN"});
    EXPECT_EQ(folder.column("USERS", "LEVEL"), std::vector<std::string>{"5"});
    EXPECT_EQ(folder.column("USERS", "SETTINGS"), std::vector<std::string>{"W"});
    const std::string stored = folder.column("USERS", "PW").front();
    EXPECT_NE(stored, "SECRET");  // kept as a salted hash
    EXPECT_TRUE(core::PasswordMatches(stored, "SECRET"));
    EXPECT_EQ(Data->UserName, "ADMIN");
    EXPECT_EQ(Data->UserLevel, 5);
    EXPECT_FALSE(Data->ReadOnlyUser);
}

TEST_F(StartUp, TheLogonAsksAgainUntilItSucceedsOrIsCancelled)
{
    folder.addUser("ADMIN", 5, "SECRET");
    folder.addUser("CLERK", 2, "PW", "W");
    logon("ADMIN", "WRONG");
    qvtest::prompts().expectMessage("Password For User ADMIN Is Incorrect!");
    logon("CLERK", "PW");
    qvtest::prompts().expectMessage("User CLERK Already Logged On. Run quorvane --reset To Log Everyone Off");
    logon("NOBODY", "X");
    qvtest::prompts().expectMessage("User NOBODY Is Not Found");
    logon("", "");
    qvtest::prompts().expectMessage("User Name Blank Is Not Allowed!");
    cancelLogon();
    EXPECT_EQ(main->FormCreate(), Result::LogonCancelled);
    EXPECT_EQ(folder.column("USERS", "SETTINGS"), (std::vector<std::string>{"", "W"}));
    EXPECT_EQ(folder.column("USERS", "NAME").size(), 2u);  // nobody was added
}

TEST_F(StartUp, AReadOnlyUserIsMarked)
{
    folder.addUser("VIEWER", 1, "PW");
    logon("viewer", "pw");
    EXPECT_EQ(main->FormCreate(), Result::Ready);
    EXPECT_EQ(Data->UserLevel, 1);
    EXPECT_TRUE(Data->ReadOnlyUser);
}

// ---- menus, status bar, desktop --------------------------------------------------------------

TEST_F(StartUp, MenusFollowTheOptionLetters)
{
    struct Case {
        const char* what;
        std::string options;
        bool caDreServicing, adjustableRates, canadianT5, calculators, inventory;
    } cases[] = {
        {"no option", Options({}), false, false, false, true, false},
        {"California", Options({{20, 'Y'}}), true, false, false, true, false},
        {"adjustable notes", Options({{28, 'Y'}}), false, true, false, true, false},
        {"Canadian", Options({{2, 'Y'}}), false, false, true, false, false},
        {"inventory L", Options({{29, 'L'}}), false, false, false, true, true},
        {"inventory Y is not L", Options({{29, 'Y'}}), false, false, false, true, false},
    };
    folder.addUser("ADMIN", 5, "SECRET");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.setCompany({{"DEF_PPP2", c.options}});
        main = std::make_unique<TfrmMain>();
        logon("ADMIN", "SECRET");
        ASSERT_EQ(main->FormCreate(), Result::Ready);
        EXPECT_FALSE(main->mnuCaDreDp->menuAction()->isVisible());
        EXPECT_EQ(main->mnuCaDreLS->menuAction()->isVisible(), c.caDreServicing);
        EXPECT_EQ(main->UtilPrimePlus1->isVisible(), c.adjustableRates);
        EXPECT_EQ(main->CanadianT5->isVisible(), c.canadianT5);
        EXPECT_EQ(main->PaymentCalculator1->isVisible(), c.calculators);
        EXPECT_EQ(main->AmortizationSchedule1->isVisible(), c.calculators);
        EXPECT_EQ(main->Inventory1->isVisible(), c.inventory);
        EXPECT_TRUE(main->ACHExport1->isEnabled());
        EXPECT_TRUE(main->Reports1->menuAction()->isEnabled());
        main->close();
    }
}

TEST_F(StartUp, TheMenuItemsStandInTheirMenusWithTheirCaptions)
{
    auto* docs = main->findChild<QMenu*>("Docs1");
    auto* utilities = main->findChild<QMenu*>("Utilities1");
    ASSERT_TRUE(docs && utilities);
    EXPECT_EQ(main->findChild<QMenu*>("mnuCaDreDp")->menuAction()->text(), "CA DRE");
    EXPECT_TRUE(docs->actions().contains(main->mnuCaDreDp->menuAction()));
    EXPECT_TRUE(docs->actions().contains(main->Reports1->menuAction()));
    EXPECT_TRUE(main->Servicing1->actions().contains(main->mnuCaDreLS->menuAction()));
    EXPECT_EQ(main->findChild<QAction*>("ACHExport1")->text(), "ACH");
    EXPECT_TRUE(main->Disbursements1->actions().contains(main->ACHExport1));
    EXPECT_EQ(main->findChild<QAction*>("CanadianT5")->text(), "Canadian T5");
    EXPECT_TRUE(main->Investor2->actions().contains(main->CanadianT5));
    EXPECT_EQ(main->findChild<QAction*>("UtilPrimePlus1")->text(), "Set Adjustable Rates");
    EXPECT_EQ(main->findChild<QAction*>("PaymentCalculator1")->text(), "Payment Calculator");
    EXPECT_EQ(main->findChild<QAction*>("AmortizationSchedule1")->text(), "Amortization Schedule");
    EXPECT_EQ(main->findChild<QAction*>("Inventory1")->text(), "Inventory");
    for (QAction* a : {main->UtilPrimePlus1, main->PaymentCalculator1, main->AmortizationSchedule1, main->Inventory1})
        EXPECT_TRUE(utilities->actions().contains(a)) << a->objectName().toStdString();
    // Until start-up has found the report runner, reports cannot run.
    EXPECT_FALSE(main->Reports1->menuAction()->isEnabled());
}

TEST_F(StartUp, TheStatusBarShowsFolderAccountInvestorTrustAccountAndUser)
{
    folder.setCompany({{"TRUST_ACCT", "TRUST1"}});
    ASSERT_EQ(startAsAdmin(), Result::Ready);
    EXPECT_EQ(main->PanelText(0), "");
    EXPECT_EQ(main->PanelText(1), QString::fromStdString(folder.path()).toUpper().toStdString());
    EXPECT_EQ(main->PanelText(2), "Account#");
    EXPECT_EQ(main->PanelText(3), "Investor#");
    EXPECT_EQ(main->PanelText(4), "TRUST1");
    EXPECT_EQ(main->PanelText(5), "User: ADMIN");
    EXPECT_EQ(main->StatusPanel(1)->width(), 250);
    EXPECT_EQ(main->StatusPanel(5)->width(), 100);
}

TEST_F(StartUp, TheDesktopShowsTheCompanyNameOnItsNavyBand)
{
    folder.setCompany({{"CO_NAME", "Harbor Lending"}});
    ASSERT_EQ(startAsAdmin(), Result::Ready);
    EXPECT_EQ(main->CompanyNameLabel->text(), "Harbor Lending");
    EXPECT_NE(main->findChild<QLabel*>("Label1"), nullptr);
    EXPECT_FALSE(main->HelocListing);
    EXPECT_EQ(main->windowTitle(), "Quorvane");

    main->resize(1000, 700);
    QWidget* desk = main->mdiArea()->viewport();
    const QImage shot = desk->grab().toImage();
    const int top = desk->height() / 3 - 24;
    const int nameWidth = QFontMetrics(main->font()).horizontalAdvance("Harbor Lending");
    const int left = (desk->width() - static_cast<int>(std::lround(1.3 * nameWidth))) / 2;
    // The band's top row lies above the letters.
    for (int x = left; x < left + nameWidth; x += 7)
        EXPECT_EQ(shot.pixelColor(x, top), QColor(0, 0, 128)) << x;
    EXPECT_NE(shot.pixelColor(left - 2, top), QColor(0, 0, 128));
    // The cover is tiled from the top-left corner.
    EXPECT_EQ(shot.pixelColor(1, 1), main->Cover.toImage().pixelColor(1, 1));
}

TEST_F(StartUp, PicturesBesideTheDataAndTheHistoryVersion)
{
    QImage splash(40, 20, QImage::Format_RGB32);
    splash.fill(Qt::red);
    ASSERT_TRUE(splash.save(QString::fromStdString(folder.file("splash.bmp")), "BMP"));
    QImage cover(10, 10, QImage::Format_RGB32);
    cover.fill(Qt::green);
    ASSERT_TRUE(cover.save(QString::fromStdString(folder.file("HISTORYCOVER.BMP")), "BMP"));
    folder.setCompany({{"DEF_PPP2", Options({{8, 'Y'}})}});
    ASSERT_EQ(startAsAdmin(), Result::Ready);
    EXPECT_EQ(main->Logo.size(), QSize(40, 20));
    EXPECT_EQ(main->Cover.size(), QSize(10, 10));
    EXPECT_EQ(main->windowTitle(), "Quorvane History Version  (DO NOT EDIT/CHANGE)");
}

// ---- report runner, work folder, task timer, documents folder -------------------------------

TEST_F(StartUp, TheReportRunnerAndTheUsersWorkFolder)
{
    ASSERT_EQ(startAsAdmin(), Result::Ready);
    EXPECT_NE(frmCRpt, nullptr);
    EXPECT_EQ(Data->UserFolder, folder.path() + "/USERS/ADMIN");
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/USERS/ADMIN/TRPT_GEN.DBF"));
    EXPECT_FALSE(main->TaskTimer->isActive());
    EXPECT_EQ(DocFolder, folder.docFolder());
}

TEST_F(StartUp, TasksAtStartupAndDocumentsInTheDataFolder)
{
    folder.setCompany({{"DEF_PPP2", Options({{1, 'Y'}, {3, 'Y'}})}});
    ASSERT_EQ(startAsAdmin(), Result::Ready);
    EXPECT_TRUE(main->TaskTimer->isActive());
    EXPECT_TRUE(main->TaskTimer->isSingleShot());
    EXPECT_EQ(main->TaskTimer->interval(), 300);
    EXPECT_EQ(DocFolder, folder.path());
}

TEST_F(StartUp, AWorkTableThatCannotBeCopiedIsNamedAndStartUpGoesOn)
{
    folder.removeFile("TRPT_GEN.DBF");
    folder.addUser("ADMIN", 5, "SECRET");
    logon("ADMIN", "SECRET");
    qvtest::prompts().expectMessage("Please copy file " + folder.path() + "/TRPT_GEN.DBF to " + folder.path() +
                                    "/USERS/ADMIN/TRPT_GEN.DBF manually");
    EXPECT_EQ(main->FormCreate(), Result::Ready);
}

TEST_F(StartUp, AWorkFolderThatCannotBeMadeSkipsTheLastSteps)
{
    folder.writeFile("USERS", "a file where the users' folder belongs");
    folder.setCompany({{"DEF_PPP2", Options({{1, 'Y'}, {3, 'Y'}})}});
    folder.addUser("ADMIN", 5, "SECRET");
    logon("ADMIN", "SECRET");
    qvtest::prompts().expectMessage(
        "Fail to create user working directory.\nYou might experiencing some problem running certain reports\n"
        "and/or creating documents.");
    EXPECT_EQ(main->FormCreate(), Result::Ready);
    EXPECT_FALSE(main->TaskTimer->isActive());
    EXPECT_EQ(DocFolder, folder.docFolder());
}

// ---- shutdown --------------------------------------------------------------------------------

TEST_F(StartUp, ClosingDeletesTheUsersTemporaryDocumentsAndLogsOff)
{
    folder.setCompany({{"DOC_CTR", "3"}});
    ASSERT_EQ(startAsAdmin(), Result::Ready);
    ASSERT_EQ(folder.column("USERS", "SETTINGS"), std::vector<std::string>{"W"});
    const std::string docs = folder.docFolder() + "/";
    for (const char* name : {"ADMIN_0.FRM", "admin_2.frm", "ADMIN_3.FRM", "ADMIN_4.FRM", "ADMIN1_1.FRM", "ADMIN_1.DOC"})
        std::ofstream(docs + name) << "x";
    main->close();
    EXPECT_FALSE(std::filesystem::exists(docs + "ADMIN_0.FRM"));
    EXPECT_FALSE(std::filesystem::exists(docs + "admin_2.frm"));
    EXPECT_FALSE(std::filesystem::exists(docs + "ADMIN_3.FRM"));
    EXPECT_TRUE(std::filesystem::exists(docs + "ADMIN_4.FRM"));   // above the counter: left from before it wrapped
    EXPECT_TRUE(std::filesystem::exists(docs + "ADMIN1_1.FRM"));  // another user's
    EXPECT_TRUE(std::filesystem::exists(docs + "ADMIN_1.DOC"));   // not the word processor's extension
    EXPECT_EQ(folder.column("USERS", "SETTINGS"), std::vector<std::string>{""});
}

TEST_F(StartUp, ALogOffThatFailsIsReportedAndTheProgramStillEnds)
{
    ASSERT_EQ(startAsAdmin(), Result::Ready);
    folder.removeFile("USERS.DBF");
    qvtest::prompts()
        .expectMessage("Could not open all databases (USERS.DBF)")
        .expectMessage("Could not log off User ADMIN. Run QVReset to log everyone off.");
    EXPECT_TRUE(main->close());
}

TEST_F(StartUp, TheAboutBoxNamesVersionConnectionAndFolder)
{
    ASSERT_EQ(startAsAdmin(), Result::Ready);
    TAboutBox box;
    EXPECT_EQ(box.myConnectionType->text(), "Connection Type: Local");
    EXPECT_EQ(box.myDirectory->text().toStdString(), "Data Directory: " + folder.path());
    QTimer::singleShot(0, [] {
        if (auto* about = qobject_cast<TAboutBox*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(about->Version->text(), "12.4208");
            about->accept();
        }
    });
    main->About1Click();
}

TEST_F(StartUp, SyncWritesSettingTurnsTheEnginesSyncsOnBeforeTheTablesOpen)
{
    const bool before = xbase::durability().sync;
    struct Restore {
        bool sync;
        ~Restore()
        {
            xbase::durability().sync = sync;
            QSettings().remove(QString::fromLatin1(core::SyncWritesSetting));
        }
    } restore{before};
    folder.addUser("ADMIN", 5, "SECRET");
    for (const char* value : {"true", "false", ""}) {
        xbase::durability().sync = std::string(value) != "true";  // the opposite of what the setting asks
        if (*value)
            QSettings().setValue(QString::fromLatin1(core::SyncWritesSetting), QString::fromLatin1(value));
        else
            QSettings().remove(QString::fromLatin1(core::SyncWritesSetting));
        main = std::make_unique<TfrmMain>();
        logon("ADMIN", "SECRET");
        ASSERT_EQ(main->FormCreate(), Result::Ready) << value;
        EXPECT_EQ(xbase::durability().sync, std::string(value) == "true") << "setting: \"" << value << "\"";
        main->FormClose();
    }
}
