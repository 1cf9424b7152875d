// The program as a user starts it: scripts/run on its demo data folder, offscreen, and a first
// user logging on to that folder.
#include "core/DataMod.h"
#include "core/Main.h"
#include "support/LogonScript.h"
#include "support/ScriptedPrompt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using K = qvtest::ScriptedPrompt::Kind;

namespace {

// Starts scripts/run with the demo folder in `demo` and waits until the program has been up
// for a few seconds (it then waits at its logon); stops it and returns whether it got there.
bool RunUntilLogon(const QString& home, const QString& demo, std::string* output)
{
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QV_SKIP_BUILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QV_DEMO_DATA"), demo);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(QV_SOURCE_DIR "/scripts/run"), {});
    if (!run.waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    bool up = false;
    while (clock.elapsed() < 60000) {
        if (run.state() == QProcess::NotRunning)
            break;
        if (QFileInfo::exists(demo + QStringLiteral("/COMPANY.DBF")) && clock.elapsed() > 4000) {
            up = true;
            break;
        }
        run.waitForFinished(200);
    }
    const bool stillRunning = run.state() == QProcess::Running;
    run.terminate();
    if (!run.waitForFinished(10000)) {
        run.kill();
        run.waitForFinished(5000);
    }
    *output = run.readAll().toStdString();
    return up && stillRunning;
}

} // namespace

TEST(ScriptsRun, StartsTheProgramOnItsDemoFolderWhereAFirstUserLogsOn)
{
    QTemporaryDir tmp;
    const QString demo = tmp.path() + QStringLiteral("/demo-data");
    std::string output;
    ASSERT_TRUE(RunUntilLogon(tmp.path(), demo, &output)) << output;
    EXPECT_TRUE(QFileInfo::exists(demo + QStringLiteral("/COMPANY.DBF")));
    EXPECT_TRUE(QFileInfo::exists(demo + QStringLiteral("/NOTES.FPT")));

    // A first user logs on to the demo folder and closes the program again.
    QSettings().setValue(QStringLiteral("Documents/Folder"), tmp.path() + QStringLiteral("/LOANDOCS"));
    TfrmMain::SetDataPath(demo.toStdString());
    qvtest::ModalScript modals;
    qvtest::typeLogon(modals, "demo", "demo");
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "User DEMO Is Not Found, Add New User?");
    qvtest::typeLogon(modals, "demo", "demo");
    {
        auto main = std::make_unique<TfrmMain>();
        ASSERT_EQ(main->FormCreate(), TfrmMain::StartupResult::Ready);
        EXPECT_EQ(main->PanelText(5), "User: DEMO");
        EXPECT_EQ(Data->UserLevel, 5);
        EXPECT_TRUE(QFileInfo::exists(demo + QStringLiteral("/USERS/DEMO/TRPT_GEN.DBF")));
        main->close();
    }

    // The next start keeps the folder and its user.
    ASSERT_TRUE(RunUntilLogon(tmp.path(), demo, &output)) << output;
    qvtest::typeLogon(modals, "DEMO", "DEMO");
    auto main = std::make_unique<TfrmMain>();
    EXPECT_EQ(main->FormCreate(), TfrmMain::StartupResult::Ready);
    EXPECT_EQ(Data->UserName, "DEMO");
    main->close();
    TfrmMain::SetDataPath({});
}

namespace {

// What scripts/setup would install, one package a line.
QStringList SetupList(const QStringList& arguments)
{
    QProcess setup;
    setup.start(QStringLiteral(QV_SOURCE_DIR "/scripts/setup"), arguments + QStringList{QStringLiteral("--list")});
    EXPECT_TRUE(setup.waitForFinished(30000));
    EXPECT_EQ(setup.exitCode(), 0);
    return QString::fromUtf8(setup.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(ScriptsRun, TheProgramsSetupInstallsNothingOnlyTheTestsUse)
{
    // scripts/run runs the plain setup; scripts/test the one with --tests.
    const QStringList program = SetupList({});
    const QStringList tests = SetupList({QStringLiteral("--tests")});
    for (const char* p : {"qt6-base-dev", "libsodium-dev", "libjpeg62-turbo-dev", "libcsv-dev"}) {
        EXPECT_TRUE(program.contains(QString::fromLatin1(p))) << p;
        EXPECT_TRUE(tests.contains(QString::fromLatin1(p))) << p;
    }
    for (const char* p : {"nodejs", "npm", "libgtest-dev", "libbenchmark-dev", "poppler-utils", "python3-dbfread",
                          "clang", "npm: tests/servicing/ach"}) {
        EXPECT_FALSE(program.contains(QString::fromLatin1(p))) << p;
        EXPECT_TRUE(tests.contains(QString::fromLatin1(p))) << p;
    }
}
