// The reset's repairs: the balance reset takes inactive and paid-off loans only and needs level 4
// and "YES"; the notes conversion keeps every memo of a dBASE III table written by an independent
// writer, leaves current notes alone beside a stale notes.dbt, and changes nothing without one.
#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "core/Repairs.h"
#include "core/Reset.h"
#include "core/UpperEdit.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"
#include "xbase/Table.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using K = qvtest::ScriptedPrompt::Kind;
using Strings = std::vector<std::string>;

namespace {

// Each test gets its own data folder with a TData connected to it, and drives the tool windows
// without showing them: the modal runner set here answers the dialogs, and the scripted prompts
// answer the message and input boxes.
class Repairs : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data.Connect(folder.path());
        data.UserName = "ANN";
        data.UserLevel = 4;
        Data = &data;
        // Dialogs run through this hook and not on screen. The balance reset window gets the
        // current value of typed and a press of its continue button; every other dialog just
        // returns 1. The text is read when the dialog runs, so a test can change it between two
        // runs.
        previous = core::setModalRunner([this](QDialog& d) {
            if (auto* w = dynamic_cast<TfrmResetRemBal*>(&d)) {
                QTest::keyClicks(w->edtCont, QString::fromStdString(typed));
                w->btnContinueClick();
            }
            return 1;
        });
    }
    void TearDown() override
    {
        // The lambda holds a pointer to this fixture, so it must be out of the hook before the
        // fixture is destroyed.
        core::setModalRunner(previous);
        // Deferred deletions wait for an event loop, which these tests don't run. They are carried
        // out here, while Data still points to a live object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Data = nullptr;
    }
    // Picks one repair by pointer to member, so that one helper serves every radio button, then
    // calls the button's handler directly. With standalone set, the repairs that cannot be undone
    // ask for a logon of their own and don't go by data.UserLevel.
    void runTool(QRadioButton* TfrmQvTools::*option, bool standalone = false)
    {
        TfrmQvTools tools(nullptr, folder.path(), standalone);
        (tools.*option)->setChecked(true);
        tools.BitBtn1Click();
    }

    // Declared before data, so it is destroyed after it: the folder outlives the TData connected
    // to it.
    qvtest::FixtureFolder folder;
    TData data;
    std::string typed;
    core::ModalRunner previous;
};

TEST_F(Repairs, ResetRemainingBalanceTakesInactiveAndPaidOffLoans)
{
    // Three cases: 1001 is active but its loan has status P, 1002 is inactive with status A, and
    // 9999 has a loan but no borrower row. The first two qualify, each for a different reason; the
    // third must stay as it is.
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}, {"INACTIVE", "F"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "1002"}, {"INACTIVE", "T"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}, {"PIPESTAT", "P"}, {"REM_BAL", "500"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1002"}, {"PIPESTAT", "A"}, {"REM_BAL", "600"}});
    folder.addRow("LOAN", {{"ACCOUNT", "9999"}, {"PIPESTAT", "A"}, {"REM_BAL", "700"}});
    const Strings before{"500", "600", "700"};

    // Part of the word is not enough: the balances stay, even at level 4.
    typed = "Y";
    runTool(&TfrmQvTools::optResetRemBal);
    EXPECT_EQ(folder.column("LOAN", "REM_BAL"), before);

    // Here the level refuses, not the word: the same lower-case "yes" stays in typed and is
    // accepted below, once the level is 4 again.
    data.UserLevel = 3;
    qvtest::prompts().expectMessage(K::Warning, "Not authorized. Contact an administrator");
    typed = "yes";
    runTool(&TfrmQvTools::optResetRemBal);
    EXPECT_EQ(folder.column("LOAN", "REM_BAL"), before);

    data.UserLevel = 4;
    qvtest::prompts().expectMessage(K::Information, "Process Done!");
    runTool(&TfrmQvTools::optResetRemBal);
    EXPECT_EQ(folder.column("LOAN", "REM_BAL"), (Strings{"0", "0", "700"}));
    // The reset also moves the inactive loan 1002 from status A to P; loan 9999 keeps both its
    // balance and its A.
    EXPECT_EQ(folder.column("LOAN", "PIPESTAT"), (Strings{"P", "P", "A"}));
}

TEST_F(Repairs, SocialSecurityRemovalAndAStoppedWalkSaySo)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}, {"SS_NUM", "123-45-6789"}, {"CO_SS_NUM", "987-65-4321"}});
    folder.addUser("BOSS", 4, "KEY");
    // The answers follow the order of the questions: name, password, then the confirmation. The
    // name typed in lower case finds the user BOSS.
    qvtest::prompts()
        .answerText(K::Input, "boss", "User name")
        .answerText(K::Input, "KEY", "Password")
        .answer(K::YesCancel, ui::Answer::Yes, "THIS CANNOT BE REVERSED, ARE YOU SURE?")
        .expectMessage(K::Information, "Process Done!");
    runTool(&TfrmQvTools::optRemoveSs, true);   // standalone, no master password: a level-4 logon
    EXPECT_EQ(folder.column("BORROWER", "SS_NUM"), Strings{""});
    EXPECT_EQ(folder.column("BORROWER", "CO_SS_NUM"), Strings{""});

    // Holding the table exclusively through a second object makes the repair fail to open it. The
    // failure must come back in the result, with no row counted as changed.
    xbase::Table other(folder.file("BORROWER.DBF"));
    other.open(xbase::OpenMode::Exclusive);
    const core::RepairResult r = core::RemoveSsNumbers(folder.path());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.changed, 0);
}

// Looks for the interpreter first, so no shell is started without it. Any status but 0 from the
// trial import, a failed start included, counts as not available and the test is skipped.
bool HavePythonDbf()
{
    return std::filesystem::exists("/usr/bin/python3") &&
           std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0;
}

TEST_F(Repairs, NotesConversionKeepsEveryMemo)
{
    if (!HavePythonDbf())
        GTEST_SKIP() << "python3-dbf is not installed";
    // Any notes files already in the folder go first, so that the table written by the script is
    // the only one the conversion can find.
    for (const char* f : {"NOTES.DBF", "NOTES.FPT", "NOTES.CDX"})
        if (folder.exists(f))
            folder.removeFile(f);
    // Longer than one 512-byte block of a dBASE III memo file: 1500 characters run into a third
    // block, so a reader that stopped after the first would lose text.
    const std::string longNote(1500, 'x');
    // The doubled backslashes leave \r\n for Python to turn into a line break inside the memo,
    // while the single \n ends a line of the script. The third row has an empty memo, which must
    // stay empty and not take a neighbour's text.
    const std::string script = "import dbf\n"
                               "t = dbf.Table('notes', 'ACCOUNT C(10); CODE C(8); COMMENT M', dbf_type='db3')\n"
                               "t.open(dbf.READ_WRITE)\n"
                               "t.append(('1001', 'GENERAL', 'first line\\r\\nsecond line'))\n"
                               "t.append(('1002', 'GENERAL', '" + longNote + "'))\n"
                               "t.append(('1003', 'INV_NOTE', ''))\n"
                               "t.close()\n";
    {
        // The unnamed stream is closed at the end of the statement, so the script is complete on
        // disk before Python reads it.
        std::ofstream(folder.file("make.py")) << script;
    }
    // The script names its table without a path, so it has to run from inside the data folder.
    ASSERT_EQ(std::system(("cd '" + folder.path() + "' && /usr/bin/python3 make.py").c_str()), 0);
    folder.removeFile("make.py");
    ASSERT_TRUE(folder.exists("notes.dbt"));

    qvtest::prompts()
        .answer(K::YesCancel, ui::Answer::Yes, "THIS CANNOT BE REVERSED")
        .expectMessage(K::Information, "Notes conversion complete.");
    runTool(&TfrmQvTools::optConvertNotes);
    // The old table and its memo file are kept under names starting with NTX, and the converted
    // rows stand in NOTES in their old order.
    EXPECT_FALSE(folder.exists("notes.dbt"));
    EXPECT_TRUE(folder.exists("NTXnotes.dbt"));
    EXPECT_TRUE(folder.exists("NTXnotes.dbf"));
    EXPECT_EQ(folder.column("NOTES", "COMMENT"), (Strings{"first line\r\nsecond line", longNote, ""}));
    EXPECT_EQ(folder.column("NOTES", "ACCOUNT"), (Strings{"1001", "1002", "1003"}));
    // The converted table must also take new memo text. No expectation is needed: an exception
    // from opening, editing or posting would fail the test.
    xbase::Table notes(folder.file("notes.dbf"));
    notes.open();
    notes.first();
    notes.edit();
    notes.setString("COMMENT", "written after");
    notes.post();
}

TEST_F(Repairs, AStaleDbtOrNoneChangesNoNote)
{
    folder.addRow("NOTES", {{"ACCOUNT", "1001"}, {"CODE", "GENERAL"}, {"COMMENT", "kept"}});
    // The listing is taken before the run and compared whole afterwards, so a file added, removed
    // or renamed on the way to the warning would show.
    auto before = qvtest::FolderFiles(folder.path());
    qvtest::prompts()
        .answer(K::YesCancel, ui::Answer::Yes, "THIS CANNOT BE REVERSED")
        .expectMessage(K::Warning, "Notes.dbt not found");
    runTool(&TfrmQvTools::optConvertNotes);
    EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);

    // Now a notes.dbt lies beside a table that doesn't use it. Calling the conversion directly
    // gives its outcome: only the stray file is renamed, and the note keeps its text.
    folder.writeFile("notes.dbt", std::string(512, '\0'));
    const core::NotesConversionResult r = core::ConvertNotesMemo(folder.path());
    EXPECT_EQ(r.outcome, core::NotesConversion::StaleDbtRenamed);
    EXPECT_FALSE(folder.exists("notes.dbt"));
    EXPECT_TRUE(folder.exists("NTXnotes.dbt"));
    EXPECT_EQ(folder.column("NOTES", "COMMENT"), Strings{"kept"});
}

} // namespace

namespace {

// quorvane --reset on a folder without a master password: the two repairs that cannot be undone
// take the logon of a level-4 user of that folder; each repair and Logoff All Users leave an
// audit row.
TEST_F(Repairs, StandaloneWithoutAMasterPasswordTheRepairsNeedALevelFourLogon)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}, {"SS_NUM", "123-45-6789"}, {"INACTIVE", "T"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}, {"PIPESTAT", "A"}, {"REM_BAL", "600"}});
    folder.addUser("CLERK", 3, "PLAIN");
    folder.addUser("BOSS", 4, "KEY", "W");  // a stale logon marker does not refuse
    // SetUp signed in a level-4 user. With that cleared, only the logon asked for by the repair
    // can give the right to run it.
    data.UserName.clear();
    data.UserLevel = 0;
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> password;
        const char* refusal;  // nullptr: passes
    } cases[] = {
        {std::nullopt, std::nullopt, nullptr},  // cancelled: nothing more asked
        {"CLERK", "PLAIN", "Not authorized. Contact an administrator"},
        {"BOSS", "WRONG", "Password For User BOSS Is Incorrect!"},
        {"NOBODY", "KEY", "User NOBODY Is Not Found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.value_or("(cancelled)"));
        qvtest::prompts().clear();
        qvtest::prompts().answerText(K::Input, c.name, "User name");
        // A cancelled name box ends the logon, so a password is scripted only when a name is
        // given.
        if (c.name)
            qvtest::prompts().answerText(K::Input, c.password, "Password");
        if (c.refusal)
            qvtest::prompts().expectMessage(K::Warning, c.refusal);
        runTool(&TfrmQvTools::optRemoveSs, true);
        // With the full word ready to be typed, an unchanged balance shows that the logon stopped
        // the repair and not the confirmation. The second repair asks for its own logon, so the
        // same answers are scripted again.
        typed = "YES";
        qvtest::prompts().answerText(K::Input, c.name, "User name");
        if (c.name)
            qvtest::prompts().answerText(K::Input, c.password, "Password");
        if (c.refusal)
            qvtest::prompts().expectMessage(K::Warning, c.refusal);
        runTool(&TfrmQvTools::optResetRemBal, true);
        EXPECT_EQ(folder.column("BORROWER", "SS_NUM"), Strings{"123-45-6789"});
        EXPECT_EQ(folder.column("LOAN", "REM_BAL"), Strings{"600"});
    }
    // Refused and cancelled attempts leave no audit row, so the rows checked at the end come from
    // the runs below alone.
    EXPECT_TRUE(folder.column("TAUD", "ENTRY").empty());

    qvtest::prompts().clear();
    qvtest::prompts().tolerateMessages();
    for (QRadioButton* TfrmQvTools::*option : {&TfrmQvTools::optRemoveSs, &TfrmQvTools::optResetRemBal}) {
        qvtest::prompts().answerText(K::Input, "BOSS", "User name").answerText(K::Input, "KEY", "Password");
        // Only the number removal asks by a Yes/Cancel box; the balance reset takes its
        // confirmation from typed, which still holds "YES" from the loop above.
        if (option == &TfrmQvTools::optRemoveSs)
            qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "THIS CANNOT BE REVERSED");
        runTool(option, true);
    }
    EXPECT_EQ(folder.column("BORROWER", "SS_NUM"), Strings{""});
    EXPECT_EQ(folder.column("LOAN", "REM_BAL"), Strings{"0"});

    // BOSS is listed as logged on because of the marker "W" given to addUser; CLERK was added
    // without one and is not in the list.
    TfrmReset reset(nullptr, folder.path());
    reset.Standalone = true;
    qvtest::prompts()
        .answer(K::YesNo, ui::Answer::Yes, "These users are still logged on:\n    BOSS")
        .expectMessage(K::Information, "Reset Finished Successfully!");
    reset.OKBtnClick();
    EXPECT_EQ(folder.column("TAUD", "ENTRY"),
              (Strings{"SOCIAL SECURITY NUMBERS GONE", "REMAINING BALANCES RESET", "ALL USERS LOGGED OFF"}));
    // Each repair is booked under the user who logged on for it. Logoff All Users asked for no
    // logon here, so its row has an empty user.
    EXPECT_EQ(folder.column("TAUD", "USER"), (Strings{"BOSS", "BOSS", ""}));
}

} // namespace
