#pragma once
// The records windows over a fresh data folder: a main window (its status bar and client area)
// and the data module connected to the folder, with a logged-on administrator.
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "records/Windows.h"
#include "support/DataFolderFixture.h"
#include "support/GridReads.h"
#include "support/ScriptedPrompt.h"
#include "core/FormCRpt.h"
#include "ui/ReportPreview.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace rectest {

using K = qvtest::ScriptedPrompt::Kind;

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        records::RegisterWindows();
        qvtest::UseDataFolder(folder);
        main = std::make_unique<TfrmMain>();
        data = std::make_unique<TData>();
        data->Connect(folder.path());
        data->UserName = "ADMIN";
        data->UserLevel = 5;
        data->CompanyName = "First Lending";
    }
    void TearDown() override
    {
        // Windows first: they give their tables back to the data module.
        if (main) {
            for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
                delete s;
        }
        frmCRpt = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::ReportPreview*>(w))
                delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        data.reset();
        core::setModalRunner(nullptr);
    }

    // The company's option letters by position (1 based).
    void setOptions(std::initializer_list<std::pair<int, char>> letters, const std::string& aprFlags = {})
    {
        std::string s(40, ' ');
        for (auto [pos, c] : letters)
            s[static_cast<std::size_t>(pos - 1)] = c;
        data->Options.assign(s, aprFlags);
    }

    // One field of a table's row for an account, as text ("" when there is no such row).
    std::string field(const char* table, const std::string& account, const char* name) const
    {
        const auto accounts = folder.column(table, "ACCOUNT");
        const auto values = folder.column(table, name);
        for (std::size_t i = 0; i < accounts.size(); ++i)
            if (accounts[i] == account)
                return values[i];
        return {};
    }
    int rowsOf(const char* table, const std::string& account) const
    {
        int n = 0;
        for (const std::string& a : folder.column(table, "ACCOUNT"))
            n += a == account;
        return n;
    }

    static void settle()
    {
        QApplication::processEvents();
        QTest::qWait(40);
        qvtest::WaitForGridReads();
    }

    // The report preview a report run left open (the newest), or nullptr.
    static ui::ReportPreview* shownPreview()
    {
        ui::ReportPreview* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::ReportPreview*>(w))
                preview = p;
        return preview;
    }
    // Whether a text item of the preview's pages reads text.
    static bool previewShows(const ui::ReportPreview& preview, const std::string& text)
    {
        const auto texts = preview.model().texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    qvtest::FixtureFolder folder;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TData> data;
};

} // namespace rectest
