#pragma once
// The tax runs over a fresh data folder: the company of the examples, five investors and their
// check history of 2023-2025, a logged-on user with his work folder, on a fixed day.
#include "base/Clock.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "report/Report.h"
#include "support/GridReads.h"
#include "support/DataFolderFixture.h"
#include "support/PdfText.h"
#include "support/ScriptedPrompt.h"
#include "tax/Inve1099.h"
#include "tax/IrsFile.h"
#include "ui/ReportPreview.h"

#include <QApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace taxtest {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the outside checker over a file; its complaints, or "" when the file is sound.
inline std::string P1220Check(const std::string& path, const std::string& form = "1099-INT")
{
    const std::string cmd = "python3 " QV_SOURCE_DIR "/tests/tax/p1220_check.py --form " + form + " '" + path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return "cannot run python3";
    std::string out;
    char buf[512];
    while (std::size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    const int rc = pclose(p);
    if (rc != 0 && out.empty())
        out = "checker failed with " + std::to_string(rc);
    return out;
}

// A PDF's text with the "fi" and "fl" ligatures its bold font draws spelled out.
inline std::string Unligated(std::string text)
{
    for (const auto& [lig, plain] : {std::pair<std::string, std::string>{"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}})
        for (std::size_t at = text.find(lig); at != std::string::npos; at = text.find(lig, at))
            text.replace(at, lig.size(), plain);
    return text;
}

// The record n (1-based) of a file's text, without CR LF.
inline std::string Record(const std::string& file, int n)
{
    return file.substr(static_cast<std::size_t>(n - 1) * 750, 748);
}
// Positions from..to (1-based) of a record.
inline std::string At(const std::string& rec, int from, int to)
{
    return rec.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

class TaxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        main = std::make_unique<TfrmMain>();
        data = std::make_unique<TData>();
        data->Connect(folder.path());
        data->UserName = "ANN";
        data->UserLevel = 5;
        const std::string dir = folder.file("USERS/ANN");
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(folder.file("TRPT_GEN.DBF"), dir + "/TRPT_GEN.DBF",
                                   std::filesystem::copy_options::overwrite_existing);
        data->UserFolder = dir;
        frmCRpt = &runner;
        AddInvestors();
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

    void AddInvestors() const
    {
        auto inv = [this](const char* num, const char* name, const char* ref, const char* ssn, const char* state,
                          bool excluded = false) {
            folder.addRow("INVESTOR", {{"INV_NUM", num}, {"INV_NAME", name}, {"REF_NAME", ref}, {"INV_SSN", ssn},
                                       {"INV_STREET", "1 Oak St"}, {"INV_CITY", "Fresno"}, {"INV_STATE", state},
                                       {"INV_ZIP", "93701-0001"}, {"NO_M1099", excluded ? "T" : "F"}});
        };
        inv("INV001", "John Smith", "Smith", "123-45-6789", "CA");
        inv("INV002", "Baker Family Trust", "Baker", "94-1234567", "CA");
        inv("INV003", "Carl Dunn", "Dunn", "912-70-1234", "NY");
        inv("INV004", "Dora Excluded", "Excl", "111-22-3333", "CA", true);
        inv("BROKER", "Our Brokerage", "Broker", "95-3456789", "CA");
        auto chk = [this](const char* num, const char* date, const char* interest, const char* late = "0",
                          const char* ppp = "0", const char* fee = "0", const char* dif = "0") {
            folder.addRow("CHK_HIST", {{"INV_NUM", num}, {"ACCOUNT", "L100"}, {"CHK_DATE", date}, {"INTEREST", interest},
                                       {"LATE_FEE", late}, {"INV_PPP", ppp}, {"SRVC_FEE", fee}, {"SVCDIF_FEE", dif}});
        };
        chk("INV001", "20231231", "500");
        chk("INV001", "20240102", "500", "0", "0", "12.50");
        chk("INV001", "20240601", "600", "10", "0", "25", "5");
        chk("INV001", "20241231", "400", "0", "150", "10");
        chk("INV001", "20250102", "400");
        chk("INV002", "20240315", "100", "0", "0", "99.99");
        chk("INV003", "20240315", "50", "0", "0", "60");
        chk("BROKER", "20240315", "1000");
        chk("INV004", "20240315", "300");
    }

    static tax::FilingCompany Company()
    {
        tax::FilingCompany c;
        c.id = "953456789";
        c.tcc = "AB12C";
        c.name = "Acme Lending Co";
        c.street = "100 Main St";
        c.city = "Sacramento";
        c.coState = "CA 95814-1234";
        c.oper = "Jane Roe";
        c.phone = "(916) 555-0100";
        c.email = "tax.department@acme-lending-example.com";
        c.vendorIndicator = "I";
        return c;
    }

    // The report preview the runner opened last, if any.
    static ui::ReportPreview* ShownPreview()
    {
        ui::ReportPreview* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::ReportPreview*>(w))
                found = p;
        return found;
    }
    // Closes every open preview, so that ShownPreview() finds the next one (the order of top-level
    // widgets says nothing about which opened last).
    static void CloseShownPreviews()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::ReportPreview*>(w)) {
                p->close();
                delete p;
            }
    }
    static std::string ShownText()
    {
        ui::ReportPreview* p = ShownPreview();
        return p ? qvtest::PdfText(p->model()) : std::string();
    }
    static void settle()
    {
        QApplication::processEvents();
        QTest::qWait(20);
        qvtest::WaitForGridReads();
    }
    void SetCompany() const
    {
        folder.setCompany({{"ID", "953456789"},
                           {"TCC", "AB12C"},
                           {"CO_NAME", "Acme Lending Co"},
                           {"CO_STREET", "100 Main St"},
                           {"CO_CITY", "Sacramento"},
                           {"CO_STATE", "CA 95814-1234"},
                           {"CO_OPER", "Jane Roe"},
                           {"CO_PHONE", "(916) 555-0100"},
                           {"IRS_EMAIL", "tax.department@acme-lending-example.com"},
                           {"IRS_VIND", "I"}});
    }

    // Runs `run` (a dialog's electronic filing); the filing options dialog is answered by `answer`
    // (it returns the modal result); any other modal window, or that one unasked, fails the
    // test. Returns whether the filing options dialog was shown.
    static bool AnswerFiling(const std::function<void()>& run, const std::function<int(TdlgReplacement&)>& answer = {})
    {
        bool shown = false;
        core::setModalRunner([&](QDialog& d) -> int {
            auto* r = qobject_cast<TdlgReplacement*>(&d);
            if (!r || !answer) {
                ADD_FAILURE() << "unexpected modal window";
                return ui::mrCancel;
            }
            shown = true;
            return answer(*r);
        });
        run();
        settle();
        core::setModalRunner(nullptr);
        return shown;
    }
    static void ClosePreviews()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::ReportPreview*>(w))
                delete w;
    }

    qvtest::FixtureFolder folder;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TData> data;
    TfrmCRpt runner;
    base::clock::FixedClock clock{base::Date::fromYmd(2025, 3, 15)};
};

} // namespace taxtest
