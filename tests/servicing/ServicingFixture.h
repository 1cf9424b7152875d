/*
 * Lets a test put rows into the tables, drive the windows and read the results back from the same
 * folder. SetUp registers the windows and selects the folder before it creates the main window and
 * connects the data module. A test sets its option letters before the step that reads them, and
 * calls settle() after an action so that events and grid reads are finished before it checks the
 * tables.
 */
#pragma once
// The servicing windows over a fresh data folder: a main window and the data module connected
// to the folder, with a logged-on administrator, on a fixed day.
#include "base/Clock.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "records/Windows.h"
#include "servicing/Windows.h"
#include "support/DataFolderFixture.h"
#include "support/GridReads.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace servtest {

using K = qvtest::ScriptedPrompt::Kind;

class ServicingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        records::RegisterWindows();
        servicing::RegisterWindows();
        qvtest::UseDataFolder(folder);
        main = std::make_unique<TfrmMain>();
        data = std::make_unique<TData>();
        data->Connect(folder.path());
        data->UserName = "ADMIN";
        data->UserLevel = 5;
    }
    void TearDown() override
    {
        // Objects released with deleteLater() are destroyed here, while the main window and data
        // module still exist; processEvents() alone does not carry out such deletions outside an
        // event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        data.reset();
        core::setModalRunner(nullptr);
    }

    // Positions count from 1 and must lie within 1 to 40: {3, 'Y'} sets s[2]. Positions not named
    // are blank.
    void setOptions(std::initializer_list<std::pair<int, char>> letters)
    {
        std::string s(40, ' ');
        for (auto [pos, c] : letters)
            s[static_cast<std::size_t>(pos - 1)] = c;
        data->Options.assign(s, {});
    }

    // The rows of a table (in record order) whose ACCOUNT is account, one field each.
    std::vector<std::string> columnOf(const char* table, const std::string& account, const char* name) const
    {
        const auto accounts = folder.column(table, "ACCOUNT");
        const auto values = folder.column(table, name);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < accounts.size(); ++i)
            if (accounts[i] == account)
                out.push_back(values[i]);
        return out;
    }
    // Gives the first matching row's value; no matching row and an empty field both give an empty
    // string.
    std::string field(const char* table, const std::string& account, const char* name) const
    {
        const auto v = columnOf(table, account, name);
        return v.empty() ? std::string() : v.front();
    }

    static void settle()
    {
        QApplication::processEvents();
        QTest::qWait(20);
        qvtest::WaitForGridReads();
    }

    // Declared first and so destroyed last, after the objects that work on its files.
    qvtest::FixtureFolder folder;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TData> data;
    base::clock::FixedClock clock{base::Date::fromYmd(2024, 3, 5)};
};

} // namespace servtest
