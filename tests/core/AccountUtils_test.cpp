// The account utilities on a fixture folder: a delete or change reaches every row of the key and
// nothing of the keys that begin like it, a new key that any table holds is refused with nothing
// changed, the orphan cleaning takes only keys without a borrower, and a table another program
// holds keeps the window from opening. The reset clears every log-on marker.
#include "core/AccountForms.h"
#include "core/AccountUtils.h"
#include "core/DataMod.h"
#include "core/Reset.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>

using K = qvtest::ScriptedPrompt::Kind;
using Strings = std::vector<std::string>;

namespace {

class AccountUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data.Connect(folder.path());
        data.UserName = "ANN";
        Data = &data;
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Data = nullptr;
    }
    Strings col(const char* table, const char* field = "ACCOUNT") { return folder.column(table, field); }
    void choose(TfrmAccountUtility& w, QRadioButton* kind, const std::string& key)
    {
        kind->setChecked(true);
        w.rbGrpClick();
        if (!key.empty()) {
            const int i = w.cbxAccount->findData(ui::toQ(key));
            ASSERT_GE(i, 0) << key;
            w.cbxAccount->setCurrentIndex(i);
        }
        w.cbxAccountCloseUp();
    }

    qvtest::FixtureFolder folder;
    TData data;
};

const char* const kAccountTables[] = {"PROPERTY", "ENCUMBER", "LOAN",    "SHARE",    "IFUND",    "UNAPPLI",
                                      "COMMERC",  "SERVFILE", "CHK_HIST", "CHK_FILE", "CROSSP", "CROSSE",
                                      "POSTUNDO"};

TEST_F(AccountUtils, DeleteBorrowerTakesOnlyItsRowsAndKeepsItsTask)
{
    for (const char* acct : {"1001", "10010", "100"}) {
        folder.addRow("BORROWER", {{"ACCOUNT", acct}});
        for (const char* t : kAccountTables)
            folder.addRow(t, {{"ACCOUNT", acct}});
        folder.addRow("NOTES", {{"ACCOUNT", acct}, {"CODE", "GENERAL"}});
    }
    folder.addRow("NOTES", {{"ACCOUNT", "1001"}, {"CODE", "INV_NOTE"}});   // investor 1001's note
    folder.addRow("TASKS", {{"ACCOUNT", "1001"}, {"DESC", "CALL"}});
    data.CurAccount = "1001";
    data.CurVendor = "V1";
    {
        TfrmDeleteAcct w;
        ASSERT_TRUE(w.Ready());
        choose(w, w.rbBorrower, "1001");
        ASSERT_TRUE(w.DeleteBtn->isEnabled());
        qvtest::prompts()
            .answer(K::YesNo, ui::Answer::Yes, "ARE YOU SURE YOU WANT TO CONTINUE?")
            .expectMessage(K::Information, "Account 1001 was successfully deleted!");
        w.DeleteBtnClick();
        w.reject();
    }
    const Strings kept{"10010", "100"};
    EXPECT_EQ(col("BORROWER"), kept);
    for (const char* t : kAccountTables)
        EXPECT_EQ(col(t), kept) << t;
    EXPECT_EQ(col("NOTES", "CODE"), (Strings{"GENERAL", "GENERAL", "INV_NOTE"}));
    EXPECT_EQ(col("TASKS"), Strings{""});
    EXPECT_EQ(col("TASKS", "DESC"), Strings{"CALL"});
    EXPECT_EQ(col("TAUD"), Strings{"1001"});
    EXPECT_EQ(col("TAUD", "ADD_EDIT"), Strings{"DEL"});
    EXPECT_EQ(col("TAUD", "ENTRY"), Strings{"ACCOUNT DELETED"});
    EXPECT_TRUE(data.CurAccount.empty());
    EXPECT_TRUE(data.CurVendor.empty());
}

TEST_F(AccountUtils, ChangeInvestorIsCutToItsWidthAndReachesEveryTable)
{
    folder.addRow("INVESTOR", {{"INV_NUM", "INV00001"}, {"INV_NAME", "ONE"}});
    for (const char* t : {"SHARE", "CHK_HIST", "CHK_FILE", "TRUST1"})
        folder.addRow(t, {{"INV_NUM", "INV00001"}, {"ACCOUNT", "1001"}});
    folder.addRow("NOTES", {{"ACCOUNT", "INV00001"}, {"CODE", "INV_NOTE"}});
    {
        TfrmChangeAcct w;
        ASSERT_TRUE(w.Ready());
        choose(w, w.rbInvestor, "INV00001");
        ASSERT_TRUE(w.ChangeBtn->isEnabled());
        w.edtNewAcct->setText(QStringLiteral("NEWINVESTOR"));
        qvtest::prompts()
            .answer(K::YesNo, ui::Answer::Yes, "ARE YOU SURE")
            .expectMessage(K::Information, "Account INV00001 is successfully changed to new account NEWINVES!");
        w.ChangeBtnClick();
        EXPECT_EQ(w.edtNewAcct->text(), QStringLiteral("NEWINVES"));
        w.reject();
    }
    for (const char* t : {"INVESTOR", "SHARE", "CHK_HIST", "CHK_FILE", "TRUST1"})
        EXPECT_EQ(col(t, "INV_NUM"), Strings{"NEWINVES"}) << t;
    EXPECT_EQ(col("NOTES"), Strings{"NEWINVES"});
    EXPECT_EQ(col("SHARE"), Strings{"1001"});
    EXPECT_EQ(col("TAUD", "ENTRY"), Strings{"ACCOUNT CHANGED TO NEWINVES"});
    EXPECT_EQ(col("TAUD", "ADD_EDIT"), Strings{"EDIT"});
}

TEST_F(AccountUtils, ChangeIsExactToTheKeyAndRefusesAKeyAnyTableHolds)
{
    for (const char* acct : {"12", "123X", "2001"}) {
        folder.addRow("BORROWER", {{"ACCOUNT", acct}});
        folder.addRow("LOAN", {{"ACCOUNT", acct}});
        folder.addRow("SERVFILE", {{"ACCOUNT", acct}});
        folder.addRow("POSTUNDO", {{"ACCOUNT", acct}});
    }
    folder.addRow("LOAN", {{"ACCOUNT", "2002"}});   // an orphan loan
    folder.addRow("TRUST1", {{"ACCOUNT", "2001"}});
    folder.addRow("VENDOR", {{"VEND_NUM", "v100"}});
    folder.addRow("TRUST1", {{"VENDOR_NUM", "v100"}});
    ASSERT_TRUE(core::OpenExclusiveTables(data));

    auto r = core::ChangeAccount(data, core::AccountKind::Borrower, "12", "123");
    EXPECT_FALSE(r.refused);
    EXPECT_TRUE(r.failedTables.empty());
    r = core::ChangeAccount(data, core::AccountKind::Vendor, "V100", "V200");
    EXPECT_FALSE(r.refused);
    for (const char* target : {"2002", "2001"}) {
        r = core::ChangeAccount(data, core::AccountKind::Borrower, "123", target);
        EXPECT_TRUE(r.refused) << target;
    }
    core::ReleaseExclusiveTables(data);
    EXPECT_EQ(col("BORROWER"), (Strings{"123", "123X", "2001"}));
    EXPECT_EQ(col("LOAN"), (Strings{"123", "123X", "2001", "2002"}));
    EXPECT_EQ(col("SERVFILE"), (Strings{"123", "123X", "2001"}));
    EXPECT_EQ(col("POSTUNDO"), (Strings{"123", "123X", "2001"}));   // an undo after the change finds them
    EXPECT_EQ(col("TRUST1"), (Strings{"2001", ""}));
    EXPECT_EQ(col("VENDOR", "VEND_NUM"), Strings{"V200"});
    EXPECT_EQ(col("TRUST1", "VENDOR_NUM"), (Strings{"", "V200"}));
}

TEST_F(AccountUtils, OrphanCleaningTakesOnlyKeysWithoutABorrower)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}});
    folder.addRow("BORROWER", {{"ACCOUNT", ""}});
    for (const char* t : {"LOAN", "SHARE", "SERVFILE"}) {
        folder.addRow(t, {{"ACCOUNT", "1001"}});
        folder.addRow(t, {{"ACCOUNT", "9999"}});
    }
    folder.addRow("PROPERTY", {{"ACCOUNT", "9999"}});   // only blank keys go elsewhere
    folder.addRow("PROPERTY", {{"ACCOUNT", ""}});
    folder.addRow("TASKS", {{"ACCOUNT", ""}, {"DESC", "FREE"}});
    {
        TfrmDeleteAcct w;
        ASSERT_TRUE(w.Ready());
        choose(w, w.rbBorrower, "");
        qvtest::prompts()
            .answer(K::YesNo, ui::Answer::Yes, "THIS WILL DELETE ORPHAN RECORDS")
            .expectMessage(K::Information, "Operation complete!");
        w.DeleteBtnClick();
        w.reject();
    }
    EXPECT_EQ(col("BORROWER"), Strings{"1001"});
    for (const char* t : {"LOAN", "SHARE", "SERVFILE"})
        EXPECT_EQ(col(t), Strings{"1001"}) << t;
    EXPECT_EQ(col("PROPERTY"), Strings{"9999"});
    EXPECT_EQ(col("TASKS", "DESC"), Strings{"FREE"});
    EXPECT_EQ(col("TAUD"), Strings{""});
    EXPECT_EQ(col("TAUD", "ENTRY"), Strings{"ORPHAN RECORDS DELETED"});
}

TEST_F(AccountUtils, ATableHeldElsewhereKeepsTheWindowClosed)
{
    folder.addRow("SERVFILE", {{"ACCOUNT", "1001"}});
    xbase::Table other(folder.file("SERVFILE.DBF"));
    other.open(xbase::OpenMode::Shared);
    const auto before = qvtest::FolderFiles(folder.path());
    qvtest::prompts().expectMessage(K::Warning, "EXCLUSIVE USE OF DATABASES REQUIRED.");
    TfrmDeleteAcct w;
    EXPECT_FALSE(w.Ready());
    EXPECT_FALSE(w.property("Ready").toBool());
    other.close();
    EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);
    EXPECT_FALSE(data.tblServFile.isOpen());
}

TEST_F(AccountUtils, ResetClearsEveryLogOnAndRaisesTheRecoveryUser)
{
    folder.addRow("USERS", {{"NAME", "su"}, {"LEVEL", "1"}, {"LOGGED_ON", "T"}});
    folder.addUser("BOB", 3, "B", "W");
    folder.setCompany({{"CUR_CHOICE", "99"}});
    ASSERT_TRUE(folder.exists("USERS.CDX"));
    {
        // Those still logged on are named first; No logs nobody off.
        TfrmReset w(nullptr, folder.path());
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "These users are still logged on:\n    SU\n    BOB\n\nLog them off?");
        w.OKBtnClick();
        EXPECT_FALSE(w.property("ResetCompleted").toBool());
        EXPECT_EQ(folder.column("USERS", "SETTINGS"), (Strings{"", "W"}));
        // No UserC.dbf: no message but the closing one, which says where and who.
        qvtest::prompts()
            .answer(K::YesNo, ui::Answer::Yes, "BOB")
            .expectMessage(K::Information, "Reset Finished Successfully!\n\nEvery user of " + folder.path() +
                                               " is logged off (SU, BOB were still logged on).");
        w.OKBtnClick();
        EXPECT_TRUE(w.property("ResetCompleted").toBool());
    }
    EXPECT_EQ(qvtest::prompts().records().size(), 3u);
    EXPECT_EQ(folder.column("USERS", "NAME"), (Strings{"SU", "BOB"}));
    EXPECT_EQ(folder.column("USERS", "LEVEL"), (Strings{"5", "3"}));
    EXPECT_EQ(folder.column("USERS", "LOGGED_ON"), (Strings{"False", "False"}));
    EXPECT_EQ(folder.column("USERS", "SETTINGS"), (Strings{"", ""}));
    EXPECT_FALSE(folder.exists("USERS.CDX"));
    EXPECT_EQ(folder.company("CUR_CHOICE"), "0");
}

} // namespace

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Change an Account is all or nothing: a table the change writes that another workstation holds
// (TRUST1.DBF too) refuses it before the first write, and a write that fails part-way takes every
// table back.
class AccountChangeWhole : public AccountUtils {
protected:
    void SetUp() override
    {
        AccountUtils::SetUp();
        qvtest::prompts().tolerateMessages();
        folder.addUser("ANN", 5, "A", "W");
        folder.addUser("CLERK", 2, "C", "W");
        folder.addRow("BORROWER", {{"ACCOUNT", "1001"}});
        folder.addRow("LOAN", {{"ACCOUNT", "1001"}});
        folder.addRow("SERVFILE", {{"ACCOUNT", "1001"}});
        folder.addRow("CHK_HIST", {{"ACCOUNT", "1001"}});
        folder.addRow("TRUST1", {{"ACCOUNT", "1001"}, {"DESC", "IMPOUND"}});
    }
    void expectNothingMoved()
    {
        for (const char* t : {"BORROWER", "LOAN", "SERVFILE", "CHK_HIST", "TRUST1"}) {
            SCOPED_TRACE(t);
            EXPECT_EQ(col(t), Strings{"1001"});
        }
    }
};

TEST_F(AccountChangeWhole, ATrustEntryHeldByAnotherProgramRefusesTheChangeUpFront)
{
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const std::string path = folder.file("TRUST1.DBF");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other workstation edits TRUST1 record 1 of account 1001.
        char c = 0;
        xbase::Table t(path);
        try {
            t.open(xbase::OpenMode::Shared);
            t.first();
            t.edit();
            c = 1;
        } catch (...) {
        }
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 1);
    {
        qvtest::prompts().clear();
        qvtest::prompts().tolerateMessages();
        TfrmChangeAcct w;
        EXPECT_TRUE(qvtest::prompts().saw("TRUST1.DBF is in use by another program. User CLERK is logged on at "
                                          "another workstation."));
        EXPECT_FALSE(w.ChangeBtn->isEnabled());
        // The change itself, asked without the window, finds TRUST1.DBF cannot be written and
        // takes every table back.
        const core::AccountRunResult r = core::ChangeAccount(data, core::AccountKind::Borrower, "1001", "2002");
        EXPECT_TRUE(r.refused || r.rolledBack);
    }
    expectNothingMoved();
    char go = 1;
    (void)!write(done[1], &go, 1);
    int status = 0;
    waitpid(child, &status, 0);
}

TEST_F(AccountChangeWhole, AWriteThatFailsPartWayTakesEveryTableBack)
{
    ASSERT_TRUE(core::OpenExclusiveTables(data));
    // TRUST1.DBF, the last table of the change, cannot keep the originals of its write.
    const std::string journal = folder.file("TRUST1.DBF.journal");
    std::filesystem::remove(journal);
    std::filesystem::create_directory(journal);
    const core::AccountRunResult r = core::ChangeAccount(data, core::AccountKind::Borrower, "1001", "2002");
    core::ReleaseExclusiveTables(data);
    std::filesystem::remove(journal);
    EXPECT_TRUE(r.rolledBack);
    EXPECT_EQ(r.failedTables, Strings{"TRUST1.DBF"});
    expectNothingMoved();
    EXPECT_EQ(core::RolledBackMessage("The change of account 1001", r.failedTables),
              "The change of account 1001 did not go through: TRUST1.DBF could not be written. No table was changed.");

    // With nothing in the way the same change moves every table.
    ASSERT_TRUE(core::OpenExclusiveTables(data));
    const core::AccountRunResult ok = core::ChangeAccount(data, core::AccountKind::Borrower, "1001", "2002");
    core::ReleaseExclusiveTables(data);
    EXPECT_TRUE(ok.failedTables.empty());
    for (const char* t : {"BORROWER", "LOAN", "SERVFILE", "CHK_HIST", "TRUST1"})
        EXPECT_EQ(col(t), Strings{"2002"}) << t;
}

} // namespace
