// The structure update of an old folder killed (SIGKILL) at chosen points: while payment rows
// are copied back, between renames, inside the trust merge and the notes step, before the
// stamp. After each kill start-up refuses, naming where the update stopped and the ways back;
// after the reset the next attempt takes up where the last one stopped. Once an attempt goes
// through, every payment row, trust entry and note of the old folder is there exactly once,
// and the backup set made before the first attempt is as it was made.
#include "core/BackupCopy.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Layouts.h"
#include "core/Main.h"
#include "core/MakeNews.h"
#include "core/Reindex.h"
#include "core/Reset.h"
#include "core/StructureUpdate.h"
#include "core/UpdateJournal.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"
#include "xbase/Field.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

// Where an attempt is killed: at a named point of the run, or at the n-th row stepped after it.
struct KillPoint {
    const char* point;
    std::size_t row;  // 0: at the point itself
};

std::string Memo(int i)
{
    return "note " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i * 37 % 700), 'm');
}

class UpdateKilled : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data.Connect(folder.path());
        Data = &data;
        qvtest::prompts().tolerateMessages();
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Data = nullptr;
    }

    // A folder of version 9.4: payments in a layout without PMT_NUM_2, one trust entry, a
    // ledger ESC2 of its own, notes with memo texts.
    void oldFolder(int payments, int ledgerRows, int notes)
    {
        folder.setCompany({{"LASTUPD", "9.4"}});
        const std::string serv = folder.file("SERVFILE.DBF");
        fs::remove(serv);
        folder.removeFile("SERVFILE.CDX");
        auto fields = xbase::parseFieldList(core::FieldList("SERVFILE.DBF"));
        fields.erase(std::find_if(fields.begin(), fields.end(), [](const auto& f) { return f.name == "PMT_NUM_2"; }));
        xbase::createTable(serv, fields);
        {
            xbase::Table t(serv);
            t.open(xbase::OpenMode::Exclusive);
            for (int i = 1; i <= payments; ++i) {
                t.append();
                t.setString("ACCOUNT", "A" + std::to_string(i));
                t.setFloat("AMT_REC", i + 0.25);
                t.setDate("DATE_DUE", base::Date::fromYmd(2020, 1, 1 + i % 28));
                t.post();
            }
        }
        folder.addRow("BANKTRST", {{"TRUST_NAME", "TRUST1"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "ESC2"}});
        folder.addRow("TRUST1", {{"DESC", "T0"}, {"TRUST_NAME", "OLD"}});
        xbase::createTable(folder.file("ESC2.DBF"), core::FieldList("TRUST1.DBF"));
        {
            xbase::Table t(folder.file("ESC2.DBF"));
            t.open(xbase::OpenMode::Exclusive);
            for (int i = 1; i <= ledgerRows; ++i) {
                t.append();
                t.setString("DESC", "E" + std::to_string(i));
                t.post();
            }
        }
        {
            xbase::Table t(folder.file("NOTES.DBF"));
            t.open(xbase::OpenMode::Exclusive);
            for (int i = 1; i <= notes; ++i) {
                t.append();
                t.setString("ACCOUNT", "A" + std::to_string(i));
                t.setString("CODE", "C");
                t.setString("COMMENT", Memo(i));
                t.post();
            }
        }
    }

    // One attempt in a child process, killed where `kill` says. False when it was not killed
    // there (the point never came).
    bool killedAttempt(const KillPoint& kill)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            TData d;
            d.Connect(folder.path());
            Data = &d;
            const std::string dataFolder = folder.path();
            bool armed = false;
            std::size_t rows = 0;
            core::UpdateHooks hooks;
            hooks.checkpoint = [&](const std::string& p) {
                if (p != kill.point)
                    return;
                if (kill.row == 0)
                    ::raise(SIGKILL);
                armed = true;
                rows = 0;
            };
            hooks.detailStep = [&] {
                if (armed && ++rows == kill.row)
                    ::raise(SIGKILL);
            };
            hooks.backup = [&](std::string& set) {
                set = dataFolder + "/Backup";
                fs::create_directory(set);
                return core::BackupTables(dataFolder, set, core::SplitTableList(d.ListDataTables())).ok;
            };
            hooks.reindex = [&]() -> std::string {
                try {
                    core::ReindexDataTables(d);
                } catch (const std::exception& e) {
                    return e.what();
                }
                return {};
            };
            core::RunUpdate(d, hooks);
            ::_exit(3);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // Start-up after a kill: refused, naming where the update stopped and the set to go back to.
    void expectStartupRefuses()
    {
        qvtest::prompts().clear();
        qvtest::prompts().tolerateMessages();
        TData* const keep = Data;
        {
            TfrmMain main;
            EXPECT_EQ(main.FormCreate(), TfrmMain::StartupResult::Refused);
        }
        Data = keep;
        frmMain = nullptr;
        EXPECT_TRUE(qvtest::prompts().saw("The structure update of this data folder did not finish: it stopped"));
        EXPECT_TRUE(qvtest::prompts().saw("Or restore the backup set made before the first attempt, in " +
                                          folder.path() + "/Backup"));
        EXPECT_FALSE(qvtest::prompts().saw("aside"));
        data.Connect(folder.path());
    }

    void round(int payments, int ledgerRows, const std::vector<KillPoint>& kills)
    {
        const int notes = 40;
        oldFolder(payments, ledgerRows, notes);
        std::map<std::string, std::string> set;
        for (const KillPoint& k : kills) {
            SCOPED_TRACE(std::string(k.point) + " row " + std::to_string(k.row));
            ASSERT_TRUE(killedAttempt(k)) << "the attempt was not killed there";
            if (set.empty())
                set = qvtest::FolderFiles(folder.path() + "/Backup");
            EXPECT_EQ(qvtest::FolderFiles(folder.path() + "/Backup"), set);
            // Stopped after the stamp, the marker is clear already: start-up then runs the
            // update to its end instead of refusing.
            if (std::string(k.point) != "stamped")
                expectStartupRefuses();
            else
                EXPECT_EQ(folder.company("CUR_CHOICE"), "0");
            ASSERT_TRUE(core::ResetLogons(folder.path()).ok);
        }

        // After the reset the update runs again from its window, the backup box ticked.
        qvtest::prompts().clear();
        qvtest::prompts().tolerateMessages();
        {
            TfrmMakeNews w;
            w.ckbxAutoBackup->setChecked(true);
            w.ContinueBtnClick();
            ASSERT_EQ(w.result(), QDialog::Accepted);
        }
        EXPECT_EQ(qvtest::FolderFiles(folder.path() + "/Backup"), set);
        EXPECT_FALSE(folder.exists(core::UpdateJournalFile));
        EXPECT_EQ(folder.company("LASTUPD"), "12.420");
        EXPECT_EQ(folder.company("CUR_CHOICE"), "0");
        EXPECT_FALSE(folder.exists("SERVFILE.BAK"));

        {
            xbase::Table t(folder.file("SERVFILE.DBF"));
            t.open(xbase::OpenMode::ReadOnly);
            int i = 0;
            for (t.first(); !t.eof(); t.next()) {
                ++i;
                ASSERT_EQ(t.asString("ACCOUNT"), "A" + std::to_string(i));
                ASSERT_DOUBLE_EQ(t.asFloat("AMT_REC"), i + 0.25);
            }
            EXPECT_EQ(i, payments);
        }
        {
            xbase::Table t(folder.file("TRUST1.DBF"));
            t.open(xbase::OpenMode::ReadOnly);
            Strings names;
            int ledger = 0;
            int own = 0;
            for (t.first(); !t.eof(); t.next()) {
                const std::string name = t.asString("TRUST_NAME");
                if (name == "TRUST1") {
                    ++own;
                    EXPECT_EQ(t.asString("DESC"), "T0");
                } else {
                    ASSERT_EQ(name, "ESC2");
                    ASSERT_EQ(t.asString("DESC"), "E" + std::to_string(++ledger));
                }
            }
            EXPECT_EQ(own, 1);
            EXPECT_EQ(ledger, ledgerRows);
        }
        EXPECT_TRUE(folder.exists("ESC2.OLD"));
        {
            xbase::Table t(folder.file("NOTES.DBF"));
            t.open(xbase::OpenMode::ReadOnly);
            EXPECT_EQ(t.tagNames(), (Strings{"ACCOUNT"}));
            int i = 0;
            for (t.first(); !t.eof(); t.next())
                ASSERT_EQ(t.asString("COMMENT"), Memo(++i));
            EXPECT_EQ(i, notes);
        }
    }

    qvtest::FixtureFolder folder;
    TData data;
};

TEST_F(UpdateKilled, EveryStopIsTakenUpAgainAndNothingOfTheOldFolderIsLost)
{
    const std::size_t n = 3000;
    round(static_cast<int>(n), 600,
          {
              {"started", 0},
              {"renamed COMPANY", 0},  // the table start-up and the reset read first
              {"copy USERS", 0},
              {"renamed SERVFILE", 0},  // between the renames of its files
              {"copy SERVFILE", 1},
              {"copy SERVFILE", n / 2},  // during the copy-back
              {"copy SERVFILE", n},
              {"copied SERVFILE", 0},
              {"renamed CHK_HIST", 0},
              {"rebuilt", 0},
              {"trust names set", 0},
              {"trust names set", 250},  // inside the trust merge
              {"trust names set", 599},
              {"merged ESC2", 0},
              {"notes copied", 0},
              {"notes renamed dbf", 0},  // between the notes renames
              {"notes new memo in place", 0},
              {"migrated 12.020", 0},
              {"stamped", 0},
          });
}

// The long round, outside the default run: --gtest_also_run_disabled_tests.
TEST_F(UpdateKilled, DISABLED_FullRoundOf150000PaymentsAndThirtyKills)
{
    const std::size_t n = 150000;
    const std::size_t ledger = 200050;
    std::vector<KillPoint> kills = {{"started", 0}, {"renamed COMPANY", 0}, {"renamed SERVFILE", 0}};
    for (std::size_t k = 1; k <= 10; ++k)
        kills.push_back({"copy SERVFILE", k * 14997 % n + 1});
    kills.insert(kills.end(), {{"copied SERVFILE", 0}, {"renamed CHK_HIST", 0}, {"rebuilt", 0}, {"reindexed", 0},
                               {"trust names set", 0}});
    for (std::size_t k = 1; k <= 8; ++k)
        kills.push_back({"trust names set", k * 24999 % ledger + 1});
    kills.insert(kills.end(), {{"merged ESC2", 0},
                               {"notes copied", 0},
                               {"notes renamed dbf", 0},
                               {"notes renamed cdx", 0},
                               {"notes new memo in place", 0},
                               {"migrated 12.020", 0},
                               {"stamped", 0}});
    round(static_cast<int>(n), static_cast<int>(ledger), kills);
}

} // namespace
