#pragma once
// The report dialogs over a fresh data folder: a main window and the data module connected to
// the folder, a logged-on user with a work folder holding his copy of the report work table,
// on a fixed day, and a report runner.
#include "base/Clock.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/ReportRunner.h"
#include "records/Windows.h"
#include "report/Report.h"
#include "reports/Windows.h"
#include "support/GridReads.h"
#include "support/DataFolderFixture.h"
#include "support/PdfText.h"
#include "support/ScriptedPrompt.h"
#include "ui/ReportPreview.h"

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rpttest {

using K = qvtest::ScriptedPrompt::Kind;

class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        records::RegisterWindows();
        reports::RegisterWindows();
        qvtest::UseDataFolder(folder);
        main = std::make_unique<TfrmMain>();
        data = std::make_unique<TData>();
        data->Connect(folder.path());
        data->UserName = "ANN";
        data->UserLevel = 5;
        data->CompanyName = "First Lending";
        data->UserFolder = MakeUserFolder("ANN");
        frmCRpt = &runner;
    }
    void TearDown() override
    {
        frmCRpt = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::ReportPreview*>(w))
                delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        data.reset();
        core::setModalRunner(nullptr);
    }

    // USERS/<name> with a copy of the folder's TRPT_GEN.DBF, as start-up makes it.
    std::string MakeUserFolder(const std::string& name) const
    {
        const std::string dir = folder.file("USERS/" + name);
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(folder.file("TRPT_GEN.DBF"), dir + "/TRPT_GEN.DBF",
                                   std::filesystem::copy_options::overwrite_existing);
        return dir;
    }

    // Runs a report file of the folder as the runner does and gives the page model.
    report::PageModel Run(const core::ReportRequest& request) const
    {
        report::Report r = report::Report::load(core::ReportFilePath(folder.path(), request.reportFile));
        core::ApplyReportSettings(r, request, core::ReportTablePath(folder.path(), request.dataPath));
        return r.run();
    }
    std::string PdfOf(const core::ReportRequest& request) const { return qvtest::PdfText(Run(request)); }

    // The report preview the runner opened last, if any.
    static ui::ReportPreview* ShownPreview()
    {
        ui::ReportPreview* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::ReportPreview*>(w))
                found = p;
        return found;
    }

    static void settle()
    {
        QApplication::processEvents();
        QTest::qWait(20);
        qvtest::WaitForGridReads();
    }

    qvtest::FixtureFolder folder;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TData> data;
    TfrmCRpt runner;
    base::clock::FixedClock clock{base::Date::fromYmd(2025, 3, 15)};
};

} // namespace rpttest
