// Backup and restore of a fixture data folder: the copy holds no logged-on user, the folder is
// remembered, one folder under two names is refused, a table another program holds stops both
// directions before anything is copied, a restore brings back the set's rows with indexes that
// find them, and a restore that fails part-way changes no table.
#include "base/Date.h"
#include "core/BackupCopy.h"
#include "core/BackupForm.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Layouts.h"
#include "core/Main.h"
#include "core/Reindex.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using K = qvtest::ScriptedPrompt::Kind;
using Strings = std::vector<std::string>;

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Backup : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data.Connect(folder.path());
        Data = &data;
        backupFolder = sets.path().toStdString() + "/set";
        fs::create_directories(backupFolder);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Data = nullptr;
    }

    Strings names() { return core::SplitTableList(data.ListDataTables()); }

    Strings column(const std::string& folderPath, const std::string& table, const std::string& field)
    {
        xbase::Table t(core::FileInFolder(folderPath, table));
        t.open(xbase::OpenMode::ReadOnly);
        Strings out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.asString(field));
        return out;
    }

    // Runs Continue of the window in the mode given; the folder box set to folderText.
    bool runWindow(bool restore, const std::string& folderText)
    {
        TfrmBackup w;
        if (restore)
            w.SetRestoreMode();
        w.edtDirectory->setText(ui::toQ(folderText));
        if (!w.ContinueBtnEnter())
            return false;
        w.ContinueBtnClick();
        return w.Succeeded;
    }

    qvtest::FixtureFolder folder;
    QTemporaryDir sets;
    std::string backupFolder;
    TData data;
};

TEST_F(Backup, TheCopyHoldsNoLoggedOnUserWhileTheDataFolderKeepsThem)
{
    folder.addUser("ANN", 5, "A", "W");
    folder.addUser("BOB", 3, "B", "W1");
    folder.addRow("USERS", {{"NAME", "CY"}, {"LEVEL", "2"}, {"LOGGED_ON", "T"}, {"SETTINGS", "X"}});
    folder.addUser("DEE", 2, "D", "");
    folder.writeFile("BORROWER.BAK", "old rows");
    folder.setCompany({{"LASTUPD", "12.420"}});

    qvtest::prompts().expectMessage(K::Information, "Backup Data Finished Successfully!");
    EXPECT_TRUE(runWindow(false, backupFolder));

    EXPECT_EQ(column(backupFolder, "USERS.DBF", "SETTINGS"), (Strings{"", "", "", ""}));
    EXPECT_EQ(column(backupFolder, "USERS.DBF", "LOGGED_ON"), (Strings{"False", "False", "False", "False"}));
    EXPECT_EQ(column(folder.path(), "USERS.DBF", "SETTINGS"), (Strings{"W", "W1", "X", ""}));
    EXPECT_EQ(column(folder.path(), "USERS.DBF", "LOGGED_ON"), (Strings{"False", "False", "True", "False"}));
    // Every table with its index file, the leftover .BAK where there is one, the memo file.
    for (const std::string& n : names()) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(core::FileExistsInFolder(backupFolder, n + ".DBF"));
        EXPECT_EQ(core::FileExistsInFolder(backupFolder, n + ".CDX"), folder.exists(n + ".CDX"));
    }
    EXPECT_TRUE(core::FileExistsInFolder(backupFolder, "NOTES.FPT"));
    EXPECT_EQ(Bytes(core::FileInFolder(backupFolder, "BORROWER.BAK")), "old rows");
    EXPECT_FALSE(core::FileExistsInFolder(backupFolder, "LOAN.BAK"));
    // The day and the folder are remembered, and offered next time.
    EXPECT_EQ(folder.company("LAST_BKUP"), base::Date::today().toMdy());
    EXPECT_EQ(folder.company("BACKUPDIR"), backupFolder);
    TfrmBackup again;
    EXPECT_EQ(ui::fromQ(again.edtDirectory->text()), backupFolder);
    EXPECT_EQ(ui::fromQ(again.lblLastBackup->text()), "Last Backup on " + base::Date::today().toMdy());
}

TEST_F(Backup, TheSetHoldsTheReportFilesAndTheMessageNamesTheFolderAndTheFiles)
{
    folder.writeFile("MyList.Rpt", "report as edited");
    folder.writeFile("LATETMP2.TXT", "second letter");
    folder.writeFile("IFUNDTMP.TXT", "funding text");
    folder.writeFile("SCRATCH.TXT", "no file of the program");

    qvtest::prompts().expectMessage(K::Information, "Backup Data Finished Successfully!\n\nFolder: " + backupFolder + "\n");
    ASSERT_TRUE(runWindow(false, backupFolder));
    const std::string text = qvtest::prompts().records().back().text;
    for (const char* file : {"COMPANY.DBF", "LOAN.CDX", "NOTES.FPT", "MyList.Rpt", "LATETMP2.TXT", "IFUNDTMP.TXT"})
        EXPECT_NE(text.find(file), std::string::npos) << file << " in " << text;
    EXPECT_EQ(text.find("SCRATCH.TXT"), std::string::npos);
    EXPECT_EQ(Bytes(backupFolder + "/MyList.Rpt"), "report as edited");
    EXPECT_EQ(Bytes(backupFolder + "/LATETMP2.TXT"), "second letter");
    EXPECT_EQ(Bytes(backupFolder + "/IFUNDTMP.TXT"), "funding text");
    EXPECT_FALSE(fs::exists(backupFolder + "/SCRATCH.TXT"));

    // The structure update's own backup makes the same set without a message.
    const std::string automatic = sets.path().toStdString() + "/auto";
    folder.setCompany({{"BACKUPDIR", automatic}});
    fs::create_directories(automatic);
    qvtest::prompts().clear();
    std::string made;
    ASSERT_TRUE(core::RunAutomaticBackup(nullptr, &made));
    EXPECT_EQ(made, automatic);
    EXPECT_EQ(Bytes(automatic + "/MyList.Rpt"), "report as edited");
    EXPECT_TRUE(qvtest::prompts().records().empty());
}

TEST_F(Backup, ARemovedOrTooLongFolderIsNeitherOfferedNorStored)
{
    folder.setCompany({{"BACKUPDIR", sets.path().toStdString() + "/gone"}});
    TfrmBackup w;
    EXPECT_EQ(ui::fromQ(w.edtDirectory->text()), folder.path() + "/Backup");

    // A folder the field cannot hold whole is used, but the field keeps its value.
    const std::string deep = sets.path().toStdString() + "/" + std::string(60, 'd');
    qvtest::prompts().expectMessage(K::Information, "Backup Data Finished Successfully!");
    EXPECT_TRUE(runWindow(false, deep));
    EXPECT_TRUE(fs::exists(deep + "/LOAN.DBF"));
    EXPECT_EQ(folder.company("BACKUPDIR"), sets.path().toStdString() + "/gone");
}

TEST_F(Backup, TheDataFolderUnderAnotherNameIsRefusedAndNothingIsCopied)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}});
    const std::string link = sets.path().toStdString() + "/link";
    fs::create_directory_symlink(folder.path(), link);
    const std::string parent = fs::path(folder.path()).parent_path().string();
    const std::string leaf = fs::path(folder.path()).filename().string();
    const auto before = qvtest::FolderFiles(folder.path());
    for (const std::string& other :
         {folder.path() + "/", folder.path() + "//", parent + "/" + leaf + "/../" + leaf, link, link + "/"}) {
        SCOPED_TRACE(other);
        qvtest::prompts().expectMessage(K::Warning, "Source and backup files cannot be in the same directory!");
        EXPECT_FALSE(runWindow(false, other));
        // The copies refuse it themselves too (the structure update's backup comes this way).
        for (bool restore : {false, true}) {
            const core::BackupOutcome out = restore ? core::RestoreTables(folder.path(), other, names())
                                                    : core::BackupTables(folder.path(), other, names());
            EXPECT_FALSE(out.ok);
            EXPECT_EQ(out.message, "Source and backup files cannot be in the same directory!");
        }
        EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);
    }
    EXPECT_FALSE(core::SameFolder(folder.path(), backupFolder));
}

TEST_F(Backup, ATableAnotherProgramHoldsStopsBothDirectionsBeforeAnyCopy)
{
    ASSERT_TRUE(core::BackupTables(folder.path(), backupFolder, names()).ok);
    folder.addRow("BORROWER", {{"ACCOUNT", "NEW"}});
    const auto dataBefore = qvtest::FolderFiles(folder.path());
    const auto setBefore = qvtest::FolderFiles(backupFolder);
    const Strings list = names();
    xbase::Table other(core::FileInFolder(folder.path(), "LOAN.DBF"));
    other.open(xbase::OpenMode::Shared);
    for (bool restore : {false, true}) {
        const std::string into = restore ? backupFolder : sets.path().toStdString() + "/second";
        fs::create_directories(into);
        const core::BackupOutcome out = restore ? core::RestoreTables(folder.path(), into, list)
                                                : core::BackupTables(folder.path(), into, list);
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.replacedAny);
        EXPECT_NE(out.message.find("Cannot lock files EXCLUSIVELY!"), std::string::npos);
        EXPECT_NE(out.message.find("LOAN.DBF"), std::string::npos);
        if (!restore) {
            EXPECT_TRUE(fs::is_empty(into));
        }
    }
    EXPECT_EQ(qvtest::FolderFiles(folder.path()), dataBefore);
    EXPECT_EQ(qvtest::FolderFiles(backupFolder), setBefore);

    // Through the window: the lock message, then the failure.
    qvtest::prompts()
        .expectMessage(K::Warning, "LOAN.DBF")
        .expectMessage(K::Error, "Backup Data Failed!");
    EXPECT_FALSE(runWindow(false, backupFolder));
}

TEST_F(Backup, ARestoreBringsBackTheSetWithIndexesThatFindItsRows)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}, {"BREF_NUM", "SMITH"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "1002"}, {"BREF_NUM", "JONES"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}});
    qvtest::prompts().expectMessage(K::Information, "Backup Data Finished Successfully!");
    ASSERT_TRUE(runWindow(false, backupFolder));
    // Afterwards the data folder changes: a row more, a row gone.
    folder.addRow("BORROWER", {{"ACCOUNT", "1003"}, {"BREF_NUM", "LATER"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1003"}});

    qvtest::prompts()
        .answer(K::YesCancel, ui::Answer::Cancel, "Are you sure you want to restore?")
        .expectMessage(K::Information, "Retore process cancelled!");
    EXPECT_FALSE(runWindow(true, backupFolder));
    EXPECT_EQ(folder.column("BORROWER", "ACCOUNT").size(), 3u);

    qvtest::prompts()
        .answer(K::YesCancel, ui::Answer::Yes, "Current data will be overwritten.")
        .expectMessage(K::Information, "Restore Data Finished Successfully!\n\nFrom: " + backupFolder + "\nInto: " +
                                           folder.path());
    EXPECT_TRUE(runWindow(true, backupFolder));
    EXPECT_EQ(folder.column("BORROWER", "ACCOUNT"), (Strings{"1001", "1002"}));
    EXPECT_EQ(folder.column("LOAN", "ACCOUNT"), (Strings{"1001"}));
    EXPECT_FALSE(AutoReindex);
    // Each tag of the restored tables reaches every row, and a seek finds the set's rows.
    for (const char* table : {"BORROWER.DBF", "LOAN.DBF", "USERS.DBF", "COMPANY.DBF"}) {
        xbase::Table t(core::FileInFolder(folder.path(), table));
        t.open(xbase::OpenMode::ReadOnly);
        for (const core::IndexTag& tag : core::IndexTags(table)) {
            SCOPED_TRACE(std::string(table) + " " + tag.name);
            t.setIndexTag(tag.name);
            std::size_t n = 0;
            for (t.first(); !t.eof(); t.next())
                ++n;
            EXPECT_EQ(n, t.recordCount());
        }
    }
    xbase::Table b(core::FileInFolder(folder.path(), "BORROWER.DBF"));
    b.open(xbase::OpenMode::ReadOnly);
    b.setIndexTag("ACCOUNT");
    EXPECT_TRUE(b.findKey("1002"));
    EXPECT_FALSE(b.findKey("1003"));
    // No temporary file stays behind.
    for (const auto& [name, bytes] : qvtest::FolderFiles(folder.path()))
        EXPECT_EQ(name.find(".RESTORE"), std::string::npos) << name;
}

TEST_F(Backup, ARestoreWhoseCopyFailsPartWayLeavesEveryTableAsItWas)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}});
    ASSERT_TRUE(core::BackupTables(folder.path(), backupFolder, names()).ok);
    folder.addRow("BORROWER", {{"ACCOUNT", "1002"}});
    folder.addRow("SERVFILE", {{"ACCOUNT", "1002"}});
    const auto before = qvtest::FolderFiles(folder.path());

    core::BackupHooks hooks;
    Strings copied;
    hooks.copyFile = [&copied](const std::string& from, const std::string& to) {
        if (fs::path(from).filename() == "SERVFILE.CDX")
            return false;
        copied.push_back(fs::path(from).filename().string());
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return true;
    };
    const core::BackupOutcome out = core::RestoreTables(folder.path(), backupFolder, names(), hooks);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.replacedAny);
    EXPECT_NE(out.message.find("SERVFILE.CDX"), std::string::npos);
    EXPECT_NE(out.message.find("No table was restored"), std::string::npos);
    EXPECT_GT(copied.size(), 5u);  // tables before it were copied under temporary names ...
    EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);  // ... and none of them was put in place
}

} // namespace

namespace {

// What a restore must check before it replaces anything, and what it keeps until it is through.
class Restore : public Backup {
protected:
    void SetUp() override
    {
        Backup::SetUp();
        folder.setCompany({{"CO_NAME", "FIRST LENDING"}, {"LASTUPD", "12.420"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "1001"}});
        folder.addRow("LOAN", {{"ACCOUNT", "1001"}});
        ASSERT_TRUE(core::BackupTables(folder.path(), backupFolder, names()).ok);
        folder.addRow("BORROWER", {{"ACCOUNT", "1002"}});
        folder.addRow("LOAN", {{"ACCOUNT", "1002"}});
        qvtest::prompts().tolerateMessages();
    }
    void expectNothingReplaced(const std::map<std::string, std::string>& before)
    {
        EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);
        EXPECT_EQ(folder.column("BORROWER", "ACCOUNT"), (Strings{"1001", "1002"}));
        EXPECT_FALSE(fs::exists(folder.path() + "/RESTORE.NEW"));
        EXPECT_FALSE(fs::exists(folder.path() + "/RESTORE.OLD"));
    }
};

TEST_F(Restore, ASetThatFailsItsChecksOrAPlaceThatFailsReplacesNothing)
{
    const auto before = qvtest::FolderFiles(folder.path());
    const auto set = qvtest::FolderFiles(backupFolder);
    // A LOAN.DBF cut short in the set: refused before the first rename.
    fs::resize_file(core::FileInFolder(backupFolder, "LOAN.DBF"), fs::file_size(core::FileInFolder(backupFolder, "LOAN.DBF")) - 300);
    core::BackupOutcome out = core::RestoreTables(folder.path(), backupFolder, names());
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.message.find("LOAN.DBF"), std::string::npos) << out.message;
    EXPECT_NE(out.message.find("No table was replaced"), std::string::npos) << out.message;
    expectNothingReplaced(before);
    // Through the window the same is a failed restore.
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "Current data will be overwritten.");
    EXPECT_FALSE(runWindow(true, backupFolder));
    EXPECT_TRUE(qvtest::prompts().saw("Restore Data Failed!"));
    expectNothingReplaced(before);

    // A sound set whose files fail to go in place part-way: every replaced file goes back.
    for (const auto& [name, bytes] : set)
        std::ofstream(backupFolder + "/" + name, std::ios::binary) << bytes;
    int renames = 0;
    core::BackupHooks hooks;
    hooks.renameFile = [&renames](const std::string& from, const std::string& to) {
        if (++renames == 9)
            return false;
        fs::rename(from, to);
        return true;
    };
    out = core::RestoreTables(folder.path(), backupFolder, names(), hooks);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.message.find("Every replaced file was put back"), std::string::npos) << out.message;
    EXPECT_EQ(renames, 9);  // eight files had been moved when the ninth failed
    expectNothingReplaced(before);

    // And a reindex that fails after the files are in place fails the restore the same way.
    hooks.renameFile = {};
    hooks.finish = [] { return std::string("injected"); };
    out = core::RestoreTables(folder.path(), backupFolder, names(), hooks);
    EXPECT_FALSE(out.ok);
    expectNothingReplaced(before);
}

TEST_F(Restore, ASetOfAnotherCompanyIsRestoredOnlyWhenTheUserSaysSo)
{
    {
        xbase::Table c(core::FileInFolder(backupFolder, "COMPANY.DBF"));
        c.open(xbase::OpenMode::Exclusive);
        c.first();
        c.edit();
        c.setString("CO_NAME", "OTHER MORTGAGE");
        c.post();
    }
    const auto before = qvtest::FolderFiles(folder.path());
    for (ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        qvtest::prompts()
            .answer(K::YesCancel, ui::Answer::Yes, "Current data will be overwritten.")
            .answer(K::YesNo, answer, "is of the company \"OTHER MORTGAGE\", this data folder of \"FIRST LENDING\"");
        EXPECT_EQ(runWindow(true, backupFolder), answer == ui::Answer::Yes);
        if (answer == ui::Answer::No)
            expectNothingReplaced(before);
    }
    EXPECT_EQ(folder.company("CO_NAME"), "OTHER MORTGAGE");
    EXPECT_EQ(folder.column("BORROWER", "ACCOUNT"), (Strings{"1001"}));
    EXPECT_EQ(folder.column("TAUD", "ENTRY"), (Strings{"DATA RESTORED FROM BACKUP"}));
}

TEST_F(Restore, AMissingTableComesFromTheSetAndOtherFilesAreOnlyListed)
{
    folder.removeFile("LOAN.DBF");
    folder.removeFile("LOAN.CDX");
    std::ofstream(backupFolder + "/MYNOTES.TXT") << "not a table";
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "Current data will be overwritten.");
    ASSERT_TRUE(runWindow(true, backupFolder));
    EXPECT_EQ(folder.column("LOAN", "ACCOUNT"), (Strings{"1001"}));
    EXPECT_TRUE(qvtest::prompts().saw("not restored:\nMYNOTES.TXT"));
    EXPECT_FALSE(folder.exists("MYNOTES.TXT"));
}

TEST_F(Restore, TheSetsReportFilesComeBackOnlyWhenTheUserSaysYesAskedBeforeAnyFileIsReplaced)
{
    std::ofstream(backupFolder + "/MYLIST.RPT") << "report of the set";
    std::ofstream(backupFolder + "/LATETMP1.TXT") << "letter of the set";
    folder.writeFile("LATETMP1.TXT", "letter of the folder");

    // Through the window: No keeps the folder's own, the tables are restored all the same.
    qvtest::prompts().tolerateMessages(false);
    qvtest::prompts()
        .answer(K::YesCancel, ui::Answer::Yes, "Current data will be overwritten.")
        .answer(K::YesNo, ui::Answer::No, "also holds report files and templates:")
        .expectMessage(K::Information, "The data folder kept its own report files and templates.");
    ASSERT_TRUE(runWindow(true, backupFolder));
    EXPECT_TRUE(qvtest::prompts().saw("\n    MYLIST.RPT\n"));
    EXPECT_EQ(folder.column("BORROWER", "ACCOUNT"), (Strings{"1001"}));
    EXPECT_EQ(Bytes(folder.file("LATETMP1.TXT")), "letter of the folder");
    EXPECT_FALSE(folder.exists("MYLIST.RPT"));
    EXPECT_FALSE(qvtest::prompts().saw("not restored"));

    // Yes puts them back; the question comes while every table is still the folder's.
    folder.addRow("BORROWER", {{"ACCOUNT", "1002"}});
    const std::string before = Bytes(folder.file("BORROWER.DBF"));
    core::BackupHooks hooks;
    Strings asked;
    hooks.confirmReportFiles = [&](const Strings& files) {
        asked = files;
        EXPECT_EQ(Bytes(folder.file("BORROWER.DBF")), before);
        return true;
    };
    const core::BackupOutcome out = core::RestoreTables(folder.path(), backupFolder, names(), hooks);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_TRUE(out.reportFilesRestored);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "MYLIST.RPT"), asked.end());
    EXPECT_EQ(Bytes(folder.file("MYLIST.RPT")), "report of the set");
    EXPECT_EQ(Bytes(folder.file("LATETMP1.TXT")), "letter of the set");
    EXPECT_EQ(folder.column("BORROWER", "ACCOUNT"), (Strings{"1001"}));
}

TEST_F(Restore, AWorkstationLoggedOnElsewhereRefusesEvenWhenItHoldsNoFile)
{
    folder.addUser("ADMIN", 5, "SECRET", "W");
    folder.addUser("CLERK", 2, "PLAIN", "W");
    data.UserName = "ADMIN";
    const auto before = qvtest::FolderFiles(folder.path());
    core::BackupHooks hooks;
    hooks.ownUser = "ADMIN";
    core::BackupOutcome out = core::RestoreTables(folder.path(), backupFolder, names(), hooks);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.message.find("User CLERK is logged on at another workstation"), std::string::npos) << out.message;
    expectNothingReplaced(before);

    // Once Logoff All Users cleared the stale marker, the restore goes through; the restoring
    // user's own marker never counts.
    {
        xbase::Table u(core::FileInFolder(folder.path(), "USERS.DBF"));
        u.open(xbase::OpenMode::Exclusive);
        for (u.first(); !u.eof(); u.next())
            if (u.asString("NAME") == "CLERK") {
                u.edit();
                u.setString("SETTINGS", "");
                u.post();
            }
    }
    out = core::RestoreTables(folder.path(), backupFolder, names(), hooks);
    EXPECT_TRUE(out.ok) << out.message;
    EXPECT_EQ(folder.column("BORROWER", "ACCOUNT"), (Strings{"1001"}));
}

} // namespace
