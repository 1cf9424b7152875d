// The import window: the header check of the two CSV formats that have one, and what "Continue"
// does with each kind of file and format.
#include "documents/CalyxIn.h"

#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "support/ScriptedPrompt.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using documents::CheckImportHeaderLine;
using documents::ImportHeaderKind;
using K = qvtest::ScriptedPrompt::Kind;

struct HeaderCase {
    const char* line;
    ImportHeaderKind kind;
    bool passes;
};

TEST(CalyxIn, TheHeaderCheckLooksAtTheThirdItemOnly)
{
    const std::vector<HeaderCase> cases = {
        {"IVERSION, ACCOUNT, MR_MRS, F_NAME\r\n", ImportHeaderKind::LoanCsv, true},
        {"iversion,account,mr_mrs", ImportHeaderKind::LoanCsv, true},
        {"IVERSION,,MR_MRS", ImportHeaderKind::LoanCsv, false},          // the empty item is dropped
        {"IVERSION,ACCOUNT,\"MR_MRS\"", ImportHeaderKind::LoanCsv, false},  // quotes stay part of it
        {"LOCKBOX,ACCOUNT,AMT_REC,CHK_NUM", ImportHeaderKind::PaymentCsv, true},
        {"  EXT1 , ACCOUNT , AMT_REC ", ImportHeaderKind::PaymentCsv, true},
        {"LOCKBOX,ACCOUNT", ImportHeaderKind::PaymentCsv, false},
        {"LOCKBOX,ACCOUNT,MR_MRS", ImportHeaderKind::PaymentCsv, false},
        {"", ImportHeaderKind::PaymentCsv, false},
        {"anything at all", ImportHeaderKind::Other, true},
    };
    for (const HeaderCase& c : cases)
        EXPECT_EQ(CheckImportHeaderLine(c.line, c.kind).empty(), c.passes) << c.line;
    EXPECT_EQ(CheckImportHeaderLine("A,B", ImportHeaderKind::PaymentCsv), "Invalid file structure.");
}

TEST(CalyxIn, TheFormatsAndTheirFileChoosers)
{
    const auto& f = documents::ImportFormats();
    ASSERT_EQ(f.size(), 7u);
    EXPECT_STREQ(f[1].text, "Quorvane PAYMENT CSV");
    EXPECT_STREQ(f[1].importer, "TfrmACHIMPORT");
    EXPECT_EQ(documents::QtFileFilter(f[1].filter), "(*.CSV) CSV File (*.CSV);;(*.*) All Files (*.*)");
    EXPECT_STREQ(f[5].defaultExt, "A");
}

class CalyxInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::setModalRunner([this](QDialog& d) {
            opened.push_back(d.objectName().toStdString());
            return int(ui::mrCancel);
        });
    }
    void TearDown() override { core::setModalRunner(nullptr); }
    std::string write(const char* name, const char* text)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path.toStdString();
    }
    void choose(TfrmCalyxIn& w, int item, const std::string& file)
    {
        w.ImportType->setCurrentIndex(item);
        w.ImportTypeExit();
        w.edtCalyxFile->setText(QString::fromStdString(file));
    }
    QTemporaryDir dir;
    std::vector<std::string> opened;
};

TEST_F(CalyxInWindow, ContinueChecksTheFileBeforeItOpensTheImporter)
{
    TfrmCalyxIn w;
    EXPECT_FALSE(w.btnOk->isEnabled());
    EXPECT_FALSE(w.CloseAllowed);
    choose(w, 1, dir.filePath("none.csv").toStdString());
    EXPECT_TRUE(w.btnOk->isEnabled());
    qvtest::prompts().expectMessage(K::Error, "Please select a valid import file");
    w.btnOkClick();
    EXPECT_FALSE(w.CloseAllowed);  // the window stays for another file

    choose(w, 1, write("short.csv", "LOCKBOX,ACCOUNT\r\n"));
    qvtest::prompts().expectMessage(K::Error, "Invalid file structure.");
    w.btnOkClick();
    EXPECT_TRUE(w.CloseAllowed);
    EXPECT_TRUE(opened.empty());
}

TEST_F(CalyxInWindow, AFileImportedBeforeIsAskedAboutAndEachFormatGoesItsWay)
{
    const std::string done = write("pay.csv._DONE", "LOCKBOX,ACCOUNT,AMT_REC\r\n");
    {
        TfrmCalyxIn w;
        choose(w, 1, done);
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "This File has been previously imported!");
        w.btnOkClick();
        EXPECT_TRUE(opened.empty());
    }
    {
        // The payment import's own suffix without the dot asks nothing.
        TfrmCalyxIn w;
        core::RegisterWindowClass("TfrmACHIMPORT", [](QWidget* parent) -> QWidget* {
            auto* d = new QDialog(parent);
            d->setObjectName("TfrmACHIMPORT");
            return d;
        });
        choose(w, 1, write("pay.csv_DONE", "LOCKBOX,ACCOUNT,AMT_REC\r\n"));
        w.btnOkClick();
        EXPECT_EQ(opened, (std::vector<std::string>{"TfrmACHIMPORT"}));
    }
    {
        TfrmCalyxIn w;
        choose(w, 4, write("a.xml", "<x/>"));
        qvtest::prompts().expectMessage(K::Information, "Under construction! Cannot continue");
        w.btnOkClick();
    }
    {
        TfrmCalyxIn w;
        choose(w, 5, write("a.A", "1|x"));
        qvtest::prompts().expectMessage(K::Information, "The Calyx Point import is not built yet.");
        w.btnOkClick();
    }
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST_F(CalyxInWindow, TheFormatsThatMakeAccountsNeedLevelFour)
{
    TData data;
    Data = &data;
    core::RegisterWindowClass("TfrmUTIL_UULD", [](QWidget* parent) -> QWidget* {
        auto* d = new QDialog(parent);
        d->setObjectName("TfrmUTIL_UULD");
        return d;
    });
    const std::string file = write("los.csv", "LEAD,ACCOUNT\r\n");
    for (const auto& [item, level, opens] : std::vector<std::tuple<int, int, bool>>{
             {0, 3, false}, {2, 3, false}, {6, 3, false}, {6, 4, true}}) {
        SCOPED_TRACE(item);
        data.UserLevel = level;
        opened.clear();
        TfrmCalyxIn w;
        choose(w, item, file);
        if (!opens)
            qvtest::prompts().expectMessage(K::Warning, "Not authorized. Contact an administrator");
        w.btnOkClick();
        EXPECT_EQ(opened.size(), opens ? 1u : 0u);
    }
    Data = nullptr;
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

} // namespace
