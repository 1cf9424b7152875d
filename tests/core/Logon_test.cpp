// The logon dialog and the two password dialogs, headless on a fixture data folder: what is
// typed, which messages come, what USERS.DBF and COMPANY.DBF hold afterwards.
#include <QApplication>
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/PassDlg.h"
#include "core/PassMDlg.h"
#include "core/Passwords.h"
#include "core/UpperEdit.h"
#include "core/Users.h"
#include "core/logon.h"
#include "support/DataFolderFixture.h"
#include "support/LogonScript.h"
#include "support/ScriptedPrompt.h"
#include "xbase/Table.h"

#include <QPushButton>

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using K = qvtest::ScriptedPrompt::Kind;

namespace {

// Fixture for logon tests without the main window. GoogleTest builds a new instance for each test,
// so the folder, the data module and the dialog all start empty. The members exist before SetUp
// runs, which means dlg is built first and data is connected to the folder afterwards.
class Logon : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data.Connect(folder.path());
    }

    // One OK of the logon dialog with what is typed; whether it logged on.
    bool ok(const std::string& name, const std::string& password)
    {
        // The text passes through the upper-casing edits, so tests may type lower case. Bytes are
        // read as Latin-1, one byte to one character.
        dlg.UserName->setText(QString::fromLatin1(name.c_str()));
        dlg.Password->setText(QString::fromLatin1(password.c_str()));
        // click() returns after the whole logon has run, so each message or dialog it brings up
        // has to be scripted before ok() is called.
        dlg.OKBtn->click();
        return dlg.LogonOk;
    }

    // One entry per row in table order, so an empty vector means that no user exists and the
    // positions match the order of the addUser calls.
    std::vector<std::string> users(const char* field) const { return folder.column("USERS", field); }

    // USERS.DBF in the layout of older data, whose PW holds 8 characters.
    void oldUsersLayout()
    {
        const std::string path = core::FileInFolder(folder.path(), "USERS.DBF");
        // Replaces the fixture's USERS.DBF. Call it before adding users, because rows already in
        // the table are gone afterwards.
        xbase::createTable(path, "NAME,Char,8;PW,Char,8;LEVEL,Numeric,1,0;LOGGED_ON,Logical;UGROUP,Char,5;"
                                 "SETTINGS,Char,25;");
        xbase::Table t(path);
        t.open(xbase::OpenMode::Exclusive);
        // The replaced table needs its NAME tag again, as the logon works with tblUsers on that
        // index.
        t.addTag("NAME", "NAME");
    }

    // Members are destroyed in reverse order: the dialog goes first, then the script and the data
    // module, and the folder with the table files last.
    qvtest::FixtureFolder folder;
    TData data;
    qvtest::ModalScript modals;
    TLogonDlg dlg;
};

TEST_F(Logon, TheDialogStartsEmptyWithUpperCaseEditsOfTheirWidth)
{
    EXPECT_EQ(dlg.UserName->text(), "");
    EXPECT_EQ(dlg.Password->text(), "");
    EXPECT_EQ(dlg.UserName->maxLength(), 8);
    EXPECT_EQ(dlg.Password->echoMode(), QLineEdit::Password);
    dlg.UserName->setText(QStringLiteral("su\u00e9x"));
    EXPECT_EQ(dlg.UserName->text(), QStringLiteral("SU\u00c9X"));
    // Ten characters are set and the first eight stay, so the width limit also holds for text set
    // by the program and not just for typing.
    dlg.UserName->setText(QStringLiteral("abcdefghij"));
    EXPECT_EQ(dlg.UserName->text(), "ABCDEFGH");
    dlg.Password->setText(QStringLiteral("p\u4e2dw"));  // a character the program's text cannot hold
    EXPECT_EQ(dlg.Password->value(), "PW");
}

TEST_F(Logon, NameAndPasswordAreUpperCasedAndTheNameFilledUpToEight)
{
    // SUE is put in front of SU on purpose. Filled up to eight, "SU" becomes two letters and six
    // blanks, which differs from SUE at the third character; a search by the bare prefix could
    // stop at SUE and compare the wrong password.
    folder.addUser("SUE", 3, "X");
    folder.addUser("SU", 2, "ABC");
    folder.addUser("ABCDEFGH", 4, "P8");
    ASSERT_TRUE(ok("su", "abc"));
    EXPECT_EQ(data.UserName, "SU");  // not SUE, whose name begins the same
    EXPECT_EQ(data.UserLevel, 2);
    EXPECT_FALSE(data.ReadOnlyUser);
    // "W" in SETTINGS marks a user as logged on. It stands in the second place because SU is the
    // second row added.
    EXPECT_EQ(users("SETTINGS"), (std::vector<std::string>{"", "W", ""}));

    // A second dialog on the same data module replaces the current user. This name already fills
    // all eight characters, so nothing is added to it.
    TLogonDlg second;
    second.UserName->setText(QStringLiteral("abcdefgh"));
    second.Password->setText(QStringLiteral("p8"));
    second.OKBtn->click();
    EXPECT_TRUE(second.LogonOk);
    EXPECT_EQ(data.UserName, "ABCDEFGH");
}

TEST_F(Logon, RefusalsLeaveTheRowsAlone)
{
    folder.addUser("SU", 5, "ABC");
    // The fourth value puts "W" into SETTINGS, so CLERK counts as logged on before the test
    // begins.
    folder.addUser("CLERK", 2, "PW", "W");
    // Each case stops at a different check: a blank name, a wrong or empty password, a user
    // already marked, a name not found. CLERK gives the right password and is still refused,
    // because of the mark.
    struct Case { const char* name; const char* password; const char* message; } cases[] = {
        {"", "", "User Name Blank Is Not Allowed!"},
        {"   ", "ABC", "User Name Blank Is Not Allowed!"},
        {"su", "abd", "Password For User SU Is Incorrect!"},
        {"su", "", "Password For User SU Is Incorrect!"},
        {"clerk", "pw", "User CLERK Already Logged On. Run quorvane --reset To Log Everyone Off"},
        // Filled up to 8, the name is no prefix of a longer one.
        {"cler", "pw", "User CLER Is Not Found. An administrator sets the master password in Setup; new users are then "
                         "added at the logon."},
    };
    for (const auto& c : cases) {
        qvtest::prompts().expectMessage(c.message);
        EXPECT_FALSE(ok(c.name, c.password)) << c.name;
    }
    // One message per case and none besides, so a refusal does not go on to a second question.
    EXPECT_EQ(qvtest::prompts().texts().size(), std::size(cases));
    EXPECT_EQ(users("SETTINGS"), (std::vector<std::string>{"", "W"}));
    // The plain passwords are unchanged: a failed logon does not turn them into hashes.
    EXPECT_EQ(users("PW"), (std::vector<std::string>{"ABC", "PW"}));
    EXPECT_EQ(data.UserName, "");
    // Each way out of a refusal has to release tblUsers again; a forgotten release would leave the
    // count above 0.
    EXPECT_EQ(data.UseCount(data.tblUsers), 0);
    EXPECT_EQ(data.IndexName(data.tblUsers), "NAME");
}

TEST_F(Logon, ReadOnlyLevels)
{
    // Each level gets its own folder and data module, so the user and the logged-on mark of the
    // turn before cannot get in the way. Levels 0 and 1 are read-only, 2 and 5 are not.
    for (int level : {0, 1, 2, 5}) {
        qvtest::FixtureFolder f;
        qvtest::UseDataFolder(f);
        TData d;
        d.Connect(f.path());
        f.addUser("U", level, "P");
        // The callback answers false and the logon still succeeds, so a user who is found does not
        // depend on it.
        EXPECT_EQ(core::LogonUser(d, "U", "P", [] { return false; }), core::LogonOutcome::LoggedOn);
        EXPECT_EQ(d.UserLevel, level);
        EXPECT_EQ(d.ReadOnlyUser, level <= 1) << level;
    }
}

TEST_F(Logon, APlainTextPasswordOfOlderDataLogsOnOnceAndIsThenAHash)
{
    folder.addUser("SU", 3, "OLDPW");
    ASSERT_TRUE(ok("su", "oldpw"));
    const std::string stored = users("PW").front();
    EXPECT_TRUE(core::IsPasswordHash(stored));
    EXPECT_EQ(stored.find("OLDPW"), std::string::npos);
    EXPECT_TRUE(core::PasswordMatches(stored, "OLDPW"));

    // The next logon checks the hash.
    folder.addUser("X", 1, "");  // (a second row so the table is not rewritten alone)
    // Clears the "W" left by the first logon. Without this the next attempt would end at "Already
    // Logged On" and say nothing about the password check. The table is closed again before the
    // dialog uses it.
    xbase::Table t(core::FileInFolder(folder.path(), "USERS.DBF"));
    t.open();
    t.first();
    t.edit();
    t.setString("SETTINGS", "");
    t.post();
    t.close();
    TLogonDlg again;
    again.UserName->setText("SU");
    again.Password->setText("WRONG");
    qvtest::prompts().expectMessage("Password For User SU Is Incorrect!");
    again.OKBtn->click();
    EXPECT_FALSE(again.LogonOk);
    // The same dialog is used again after the refusal; the name is still in its edit, so a new
    // password is enough.
    again.Password->setText("OLDPW");
    again.OKBtn->click();
    EXPECT_TRUE(again.LogonOk);
    EXPECT_EQ(users("PW").front(), stored);  // a hash is not hashed again
}

TEST_F(Logon, ANarrowPasswordFieldKeepsThePlainValueAndTellsTheAdministratorOnce)
{
    // Has to come before addUser, since it creates USERS.DBF anew with a PW field too narrow for a
    // hash.
    oldUsersLayout();
    folder.addUser("BOSS", 5, "PW");
    folder.addUser("CLERK", 2, "PW");
    EXPECT_EQ(core::LogonUser(data, "CLERK", "PW", [] { return false; }), core::LogonOutcome::LoggedOn);
    EXPECT_TRUE(qvtest::prompts().texts().empty());  // a clerk is not told

    qvtest::prompts().expectMessage(K::Information, "Run Utilities > Update Database");
    ASSERT_TRUE(ok("boss", "pw"));
    EXPECT_EQ(users("PW"), (std::vector<std::string>{"PW", "PW"}));  // never a hash cut to 8
    EXPECT_EQ(users("SETTINGS"), (std::vector<std::string>{"W", "W"}));
    // Calling the note directly a second time must stay silent; no further message is scripted and
    // the count below stays at 1.
    core::NotePlainPasswordKept(data);  // once only
    EXPECT_EQ(qvtest::prompts().texts().size(), 1u);

    // A new user cannot be given a password there.
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "User NEW Is Not Found, Add New User?");
    qvtest::prompts().expectMessage("Run Utilities > Update Database first");
    // Users exist in this folder, so a master password must be set before the logon offers to add
    // NEW. The attempt then fails at the narrow PW field and no third row is written.
    folder.setCompany({{"DEF_ACCT", "MASTER"}});
    EXPECT_EQ(core::LogonUser(data, "NEW", "X", [] { return true; }), core::LogonOutcome::Failed);
    EXPECT_EQ(users("NAME").size(), 2u);
}

// ---- adding a user at the logon ----------------------------------------------------------

TEST_F(Logon, InANewFolderTheFirstNameTypedIsAddedAtLevel5AndThenLogsOn)
{
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "User ADMIN Is Not Found, Add New User?");
    EXPECT_FALSE(ok("admin", "secret"));  // added, not yet logged on
    EXPECT_EQ(users("NAME"), std::vector<std::string>{"ADMIN"});
    EXPECT_EQ(users("LEVEL"), std::vector<std::string>{"5"});
    // Adding leaves SETTINGS blank. A "W" here would make the second OK below fail as already
    // logged on.
    EXPECT_EQ(users("SETTINGS"), std::vector<std::string>{""});
    const std::string stored = users("PW").front();
    EXPECT_TRUE(core::IsPasswordHash(stored));
    EXPECT_TRUE(core::PasswordMatches(stored, "SECRET"));

    EXPECT_TRUE(ok("admin", "secret"));
    EXPECT_EQ(data.UserLevel, 5);
    EXPECT_EQ(users("SETTINGS"), std::vector<std::string>{"W"});
}

TEST_F(Logon, InANewFolderASetMasterPasswordIsAskedFirstAndCancelAddsNobody)
{
    // The stored hash is of the upper-case text, so "master" typed further down matches after the
    // edit has raised it to MASTER.
    folder.setCompany({{"DEF_ACCT", core::PasswordHash("MASTER")}});
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Add New User?");
    qvtest::cancelMasterPassword(modals);
    EXPECT_FALSE(ok("admin", "secret"));
    EXPECT_TRUE(users("NAME").empty());

    // Answering No ends the attempt before the master password is asked; no dialog is scripted for
    // this round.
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Add New User?");
    EXPECT_FALSE(ok("admin", "secret"));
    EXPECT_TRUE(users("NAME").empty());

    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Add New User?");
    qvtest::typeMasterPassword(modals, "master");
    EXPECT_FALSE(ok("admin", "secret"));
    EXPECT_EQ(users("NAME"), std::vector<std::string>{"ADMIN"});
    // Both scripted dialogs, the cancelled one and the answered one, were used up, so the password
    // was asked exactly twice.
    EXPECT_EQ(modals.pending(), 0u);
}

TEST_F(Logon, OnceUsersExistAddingNeedsASetMasterPassword)
{
    folder.addUser("SU", 5, "ABC");
    // None set: the question is not offered.
    qvtest::prompts().expectMessage(K::Information,
                                    "User NEWBIE Is Not Found. An administrator sets the master password in Setup; new "
                                    "users are then added at the logon.");
    EXPECT_FALSE(ok("newbie", "x"));
    EXPECT_EQ(users("NAME"), std::vector<std::string>{"SU"});

    // Set: asked for, again after a wrong one, and the user is added.
    folder.setCompany({{"DEF_ACCT", "MASTER"}});
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "User NEWBIE Is Not Found, Add New User?");
    // The yes/no question comes once and the password dialog handles the retry itself: wrong
    // entry, message, right entry.
    qvtest::typeMasterPassword(modals, "guess");
    qvtest::prompts().expectMessage("Password Incorrect! Please Re-enter Password.");
    qvtest::typeMasterPassword(modals, "master");
    EXPECT_FALSE(ok("newbie", "x"));
    EXPECT_EQ(users("NAME"), (std::vector<std::string>{"SU", "NEWBIE"}));
    // A user added later also gets level 5, like the first user of a new folder.
    EXPECT_EQ(users("LEVEL").back(), "5");
    EXPECT_TRUE(core::IsPasswordHash(users("PW").back()));
}

TEST_F(Logon, ANewNameHoldsOnlyLettersDigitsAndUnderscore)
{
    // The name later becomes part of a folder path, so dots, slashes and blanks are refused. The
    // last name starts with the Latin-1 byte for an accented E, a letter outside A to Z; the
    // escape ends before the M because M is no hex digit.
    for (const char* name : {"J.DOE", "A B", "..", "A/B", "\xc9MILE"}) {
        // The question comes before the check of the characters, so both have to be scripted in
        // this order.
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Is Not Found, Add New User?");
        qvtest::prompts().expectMessage("may hold only the letters A to Z, the digits 0 to 9 and \"_\"");
        EXPECT_EQ(core::LogonUser(data, name, "X", [] { return true; }), core::LogonOutcome::Failed) << name;
    }
    EXPECT_TRUE(users("NAME").empty());
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Is Not Found, Add New User?");
    // With an empty USERS.DBF and no master password, the accepted name is added at once. The
    // outcome is UserAdded, which is not a logon yet.
    EXPECT_EQ(core::LogonUser(data, "JOE_2", "X", [] { return true; }), core::LogonOutcome::UserAdded);
}

// ---- the program's logon loop ------------------------------------------------------------

class LogonAtStartUp : public ::testing::Test {
protected:
    void SetUp() override { qvtest::UseDataFolder(folder); }
    // Destroys the main window while the folder and the dialog script still exist.
    void TearDown() override { main.reset(); }

    qvtest::FixtureFolder folder;
    qvtest::ModalScript modals;
    std::unique_ptr<TfrmMain> main = std::make_unique<TfrmMain>();
};

TEST_F(LogonAtStartUp, AWrongPasswordBringsTheDialogBackAndCancelEndsTheProgram)
{
    folder.addUser("SU", 5, "ABC");
    // The script is filled before FormCreate, which runs the whole loop: two wrong tries, then
    // Cancel. Running out of tries does not end the loop here, Cancel does.
    qvtest::typeLogon(modals, "su", "wrong");
    qvtest::prompts().expectMessage("Password For User SU Is Incorrect!");
    qvtest::typeLogon(modals, "su", "wrong again");
    qvtest::prompts().expectMessage("Password For User SU Is Incorrect!");
    qvtest::cancelLogon(modals);
    EXPECT_EQ(main->FormCreate(), TfrmMain::StartupResult::LogonCancelled);
    EXPECT_FALSE(main->LogonOk);
    EXPECT_EQ(folder.column("USERS", "SETTINGS"), std::vector<std::string>{""});
}

TEST_F(LogonAtStartUp, AfterAWrongPasswordTheNameStaysAndThePasswordIsTypedAgain)
{
    folder.addUser("SU", 5, "ABC");
    qvtest::typeLogon(modals, "su", "wrong");
    qvtest::prompts().expectMessage("Password For User SU Is Incorrect!");
    // Handles the second showing by hand, to look at what the dialog kept before typing the
    // password again.
    modals.on<TLogonDlg>([](TLogonDlg& d) {
        EXPECT_EQ(d.UserName->text(), "SU");
        EXPECT_EQ(d.Password->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), d.Password);
        d.Password->setText(QStringLiteral("ABC"));
        d.OKBtn->click();
    });
    EXPECT_EQ(main->FormCreate(), TfrmMain::StartupResult::Ready);
    EXPECT_TRUE(main->LogonOk);
}

TEST_F(LogonAtStartUp, AnOlderNameWithOtherCharactersLogsOnWithASafeWorkFolder)
{
    // The row is written straight into the table, since the logon itself refuses to add a name
    // with these characters.
    folder.addUser("J.DOE/X", 2, "PW");
    qvtest::typeLogon(modals, "j.doe/x", "pw");
    ASSERT_EQ(main->FormCreate(), TfrmMain::StartupResult::Ready);
    EXPECT_TRUE(main->LogonOk);
    EXPECT_EQ(Data->UserName, "J.DOE/X");
    EXPECT_EQ(main->PanelText(5), "User: J.DOE/X");
    // Each character that does not suit a folder name becomes "_": J.DOE/X turns into J_DOE_X. An
    // unchanged slash would have made two folder levels, with X as the last.
    EXPECT_EQ(std::filesystem::path(Data->UserFolder).filename(), "J_DOE_X");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/USERS/J_DOE_X"));
    // Closing the main window takes back the "W" mark, so the user can log on again.
    main->FormClose();
    EXPECT_EQ(folder.column("USERS", "SETTINGS"), std::vector<std::string>{""});
}

// ---- the company passwords ---------------------------------------------------------------

class CompanyPasswords : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data.Connect(folder.path());
        // The user is set directly instead of by a logon; level 5 may write, which lets a matching
        // password be stored as a hash.
        data.UserName = "SU";
        data.UserLevel = 5;
    }

    qvtest::FixtureFolder folder;
    TData data;
    qvtest::ModalScript modals;
};

TEST_F(CompanyPasswords, NoneSetMeansNoDialog)
{
    EXPECT_TRUE(AskCheckPrintingPassword());
    EXPECT_TRUE(AskMasterPassword());
    EXPECT_TRUE(qvtest::prompts().texts().empty());
    EXPECT_EQ(data.UseCount(data.tblCompany), 0);
}

TEST_F(CompanyPasswords, TheCheckPasswordHasOneAttemptPerCommand)
{
    folder.setCompany({{"CK_PASS", core::PasswordHash("CHECKS")}});
    QString caption;
    modals.on<TPasswordDlg>([&](TPasswordDlg& d) {
        caption = d.windowTitle();
        EXPECT_EQ(d.Password->text(), "");
        // COMPANY stays in use while the dialog is open and is released at its end, as the count
        // of 0 further down shows.
        EXPECT_EQ(data.UseCount(data.tblCompany), 1);
        d.Password->setText("checks");
        d.OKBtn->click();
    });
    EXPECT_TRUE(AskCheckPrintingPassword());
    EXPECT_EQ(caption, "Enter Check Printing Password");

    // One wrong entry gives the message and returns false. No second dialog is scripted, in
    // contrast to the master password, which is asked again.
    qvtest::typeCheckPassword(modals, "chex");
    qvtest::prompts().expectMessage("Password Incorrect!");
    EXPECT_FALSE(AskCheckPrintingPassword());

    qvtest::cancelCheckPassword(modals);
    EXPECT_FALSE(AskPassword("Check Adjustments"));
    EXPECT_EQ(data.UseCount(data.tblCompany), 0);
    EXPECT_EQ(modals.pending(), 0u);

    TPasswordDlg plain;
    EXPECT_EQ(plain.windowTitle(), "Enter Startup Password");
}

TEST_F(CompanyPasswords, TheMasterPasswordDialogStaysOpenUntilRightOrCancelled)
{
    folder.setCompany({{"DEF_ACCT", core::PasswordHash("MASTER")}});
    QString caption;
    modals.on<TPasswordMDlg>([&](TPasswordMDlg& d) {
        caption = d.windowTitle();
        d.Password->setText("one");
        d.OKBtn->click();
    });
    qvtest::prompts().expectMessage("Password Incorrect! Please Re-enter Password.");
    qvtest::typeMasterPassword(modals, "two");
    qvtest::prompts().expectMessage("Password Incorrect! Please Re-enter Password.");
    // Mixed case matches too, because the edit raises the entry to MASTER.
    qvtest::typeMasterPassword(modals, "Master");
    EXPECT_TRUE(AskMasterPassword());
    EXPECT_EQ(caption, "Enter Master Password ");

    // The way out after a wrong entry is Cancel, which makes the question return false.
    qvtest::typeMasterPassword(modals, "three");
    qvtest::prompts().expectMessage("Password Incorrect! Please Re-enter Password.");
    qvtest::cancelMasterPassword(modals);
    EXPECT_FALSE(AskMasterPassword());
    EXPECT_EQ(data.UseCount(data.tblCompany), 0);
    EXPECT_EQ(modals.pending(), 0u);
}

TEST_F(CompanyPasswords, PlainTextCompanyPasswordsBecomeHashesAtTheirFirstMatch)
{
    folder.setCompany({{"CK_PASS", "CHECKS"}, {"DEF_ACCT", "MASTER"}});
    qvtest::typeCheckPassword(modals, "wrong");
    qvtest::prompts().expectMessage("Password Incorrect!");
    EXPECT_FALSE(AskCheckPrintingPassword());
    EXPECT_EQ(folder.company("CK_PASS"), "CHECKS");  // only a match rewrites

    qvtest::typeCheckPassword(modals, "checks");
    EXPECT_TRUE(AskCheckPrintingPassword());
    qvtest::typeMasterPassword(modals, "master");
    EXPECT_TRUE(AskMasterPassword());
    for (const char* field : {"CK_PASS", "DEF_ACCT"}) {
        const std::string stored = folder.company(field);
        EXPECT_TRUE(core::IsPasswordHash(stored)) << field;
    }
    EXPECT_TRUE(core::PasswordMatches(folder.company("CK_PASS"), "CHECKS"));
    EXPECT_TRUE(core::PasswordMatches(folder.company("DEF_ACCT"), "MASTER"));
}

TEST_F(CompanyPasswords, AReadOnlyUserLeavesThemAsTheyAre)
{
    folder.setCompany({{"CK_PASS", "CHECKS"}});
    // Level and flag are both set by hand, since no logon runs here to derive one from the other.
    data.UserLevel = 1;
    data.ReadOnlyUser = true;
    qvtest::typeCheckPassword(modals, "checks");
    EXPECT_TRUE(AskCheckPrintingPassword());
    // The password is accepted but left as plain text, because the rewrite to a hash would be a
    // write by a read-only user.
    EXPECT_EQ(folder.company("CK_PASS"), "CHECKS");
}

} // namespace
