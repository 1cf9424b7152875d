#include "platform/Shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

TEST(Shell, StartingAProgramGivesOurErrorNumbers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string plainFile = dir.filePath(QStringLiteral("notes.txt")).toStdString();
    {
        QFile f(QString::fromStdString(plainFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text");
    }
    const std::string script = dir.filePath(QStringLiteral("tool.sh")).toStdString();
    {
        QFile f(QString::fromStdString(script));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    EXPECT_EQ(platform::startProgram(""), platform::ShellNotConfigured);
    EXPECT_EQ(platform::startProgram("   "), platform::ShellNotConfigured);
    EXPECT_EQ(platform::startProgram(dir.filePath(QStringLiteral("none")).toStdString()), platform::ShellFileNotFound);
    EXPECT_EQ(platform::startProgram("no-such-program-of-ours"), platform::ShellFileNotFound);
    EXPECT_EQ(platform::startProgram(plainFile), platform::ShellNotExecutable);
    EXPECT_EQ(platform::startProgram(dir.path().toStdString()), platform::ShellNotExecutable);
    // Arguments go to the program as they are, never through a shell.
    EXPECT_EQ(platform::startProgram(script, {"; rm -rf /", "$(x)"}), platform::ShellOk);
    EXPECT_EQ(platform::startProgram("true"), platform::ShellOk);
}

TEST(Shell, OpeningWithTheDesktopNeedsAFileOrAnAddress)
{
    QTemporaryDir dir;
    EXPECT_EQ(platform::openWithDesktop(""), platform::ShellNotConfigured);
    EXPECT_EQ(platform::openWithDesktop(dir.filePath(QStringLiteral("missing.pdf")).toStdString()),
              platform::ShellFileNotFound);
    EXPECT_EQ(platform::openWithDesktop("http://exa mple.com/%%"), platform::ShellNoAssociation);
    // A file address is a file too.
    EXPECT_EQ(platform::openWithDesktop(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.html"))).toString().toStdString()),
              platform::ShellFileNotFound);
}

} // namespace
