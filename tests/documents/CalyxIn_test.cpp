// The import window: the header check of the two CSV formats that have one, and what "Continue"
// does with each kind of file and format.
#include "documents/CalyxIn.h"

#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "documents/DetailPrompt.h"
#include "support/ScriptedPrompt.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using documents::CheckImportHeaderLine;
using documents::ImportHeaderKind;
using K = qvtest::ScriptedPrompt::Kind;

// One row of the header table. The check returns a message, and an empty message means the line
// was accepted, so passes is compared with whether the text is empty.
struct HeaderCase {
    const char* line;
    ImportHeaderKind kind;
    bool passes;
};

// The check reads the name in third place, in any letter case and with blanks around it dropped.
// "IVERSION,,MR_MRS" fails because the empty item does not count, which leaves MR_MRS in second
// place.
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
    // The loop only tells empty from not empty, so the wording is checked once here, on a line
    // with no third item.
    EXPECT_EQ(CheckImportHeaderLine("A,B", ImportHeaderKind::PaymentCsv), "Invalid file structure.");
}

// The positions matter as much as the texts: the window tests below pick a format by its index in
// the list, such as 1 for the payment CSV and 5 for Calyx Point.
TEST(CalyxIn, TheFormatsAndTheirFileChoosers)
{
    const auto& f = documents::ImportFormats();
    // An assertion that stops the test, because the subscripts below would run past a shorter
    // list.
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
        // No dialog is really run. The runner notes its object name and reports Cancel, so a test
        // can tell which importer was opened without waiting on a window.
        core::setModalRunner([this](QDialog& d) {
            opened.push_back(d.objectName().toStdString());
            return int(ui::mrCancel);
        });
    }
    // The runner holds a pointer to this fixture, which is destroyed after each test, so it has to
    // be taken out again.
    void TearDown() override { core::setModalRunner(nullptr); }
    std::string write(const char* name, const char* text)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        // Opened without text translation, so the "\r\n" in the test data reaches the disk
        // unchanged. The file is closed when f goes out of scope, before the caller uses the path.
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path.toStdString();
    }
    // Nothing here moves the focus, so the handler for leaving the format list is called directly;
    // after it the OK button is enabled.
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
    // This path is never written, so the click meets a file that does not exist.
    choose(w, 1, dir.filePath("none.csv").toStdString());
    EXPECT_TRUE(w.btnOk->isEnabled());
    // Prompts are scripted before the click, because the message comes up while btnOkClick is
    // still running.
    qvtest::prompts().expectMessage(K::Error, "Please select a valid import file");
    w.btnOkClick();
    EXPECT_FALSE(w.CloseAllowed);  // the window stays for another file

    choose(w, 1, write("short.csv", "LOCKBOX,ACCOUNT\r\n"));
    qvtest::prompts().expectMessage(K::Error, "Invalid file structure.");
    w.btnOkClick();
    // Unlike the missing file, a wrong header does allow the window to close, though no importer
    // was opened.
    EXPECT_TRUE(w.CloseAllowed);
    EXPECT_TRUE(opened.empty());
}

TEST_F(CalyxInWindow, AFileImportedBeforeIsAskedAboutAndEachFormatGoesItsWay)
{
    // The header is a good one, so only the "._DONE" ending gives the window something to ask
    // about.
    const std::string done = write("pay.csv._DONE", "LOCKBOX,ACCOUNT,AMT_REC\r\n");
    {
        TfrmCalyxIn w;
        choose(w, 1, done);
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "This File has been previously imported!");
        w.btnOkClick();
        EXPECT_TRUE(opened.empty());
    }
    // A QPointer turns null when its dialog is destroyed, which is how the test sees the release.
    QPointer<QDialog> importer;
    {
        // The payment import's own suffix without the dot asks nothing.
        TfrmCalyxIn w;
        core::RegisterWindowClass("TfrmACHIMPORT", [&importer](QWidget* parent) -> QWidget* {
            auto* d = new QDialog(parent);
            // The modal runner records the object name, so it has to match the name expected in
            // opened.
            d->setObjectName("TfrmACHIMPORT");
            // With this off, closing does not delete the dialog, so a null pointer afterwards
            // shows that the import window deleted it.
            d->setAttribute(Qt::WA_DeleteOnClose, false);
            importer = d;
            return d;
        });
        choose(w, 1, write("pay.csv_DONE", "LOCKBOX,ACCOUNT,AMT_REC\r\n"));
        w.btnOkClick();
        EXPECT_EQ(opened, (std::vector<std::string>{"TfrmACHIMPORT"}));
        // Released when it closed, by the import window alone, before the window itself goes.
        EXPECT_TRUE(importer.isNull());
    }
    {
        // The Fannie Mae format asks as the CSV formats do.
        TData data;
        data.UserLevel = 4;
        // The global points at a local object, so it is set back to null before the block ends and
        // data is destroyed.
        Data = &data;
        TfrmCalyxIn w;
        choose(w, 3, write("app.fnm._DONE", "01A"));
        // opened still holds the payment importer from the block above, so the sizes are compared
        // instead of expecting an empty list.
        const std::size_t before = opened.size();
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "This File has been previously imported!");
        w.btnOkClick();
        EXPECT_EQ(opened.size(), before);
        Data = nullptr;
    }
    {
        TfrmCalyxIn w;
        choose(w, 4, write("a.xml", "<x/>"));
        qvtest::prompts().expectMessage(K::Information, "Under construction! Cannot continue");
        w.btnOkClick();
    }
    {
        // The Calyx Point format runs its own import: no question about an earlier import, and a
        // file it cannot read is refused by the import.
        TData data;
        data.UserLevel = 4;
        Data = &data;
        TfrmCalyxIn w;
        const std::string calyx = write("a.A._DONE", "1|x\nabc\n");
        choose(w, 5, calyx);
        const std::size_t before = qvtest::prompts().records().size();
        qvtest::prompts().expectMessage(K::Error, "Problem extracting file " + calyx + " (line 2, column 1)");
        w.btnOkClick();
        EXPECT_EQ(qvtest::prompts().records().size(), before + 1);  // the refusal, and no question
        EXPECT_TRUE(w.CloseAllowed);
        Data = nullptr;
    }
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST_F(CalyxInWindow, TheFannieMaeAndCalyxChoosersOfferTheirOwnFiles)
{
    // chosen is the name the file chooser hands back, and name is what the edit field must show
    // afterwards.
    struct Case {
        int item;
        const char* title;
        const char* filter;
        const char* chosen;
        const char* name;
    };
    // "app" and "loan" have no extension and name no existing file, so the format's own extension
    // is added. "loan.txt" already has one and is kept.
    const std::vector<Case> cases = {
        {3, "Open Fannie Mae 3.2 Files", "(*.fnm) Fannie Mae 3.2 File (*.fnm);;(*.*) All Files (*.*)", "app",
         "app.fnm"},
        {5, "Open Calyx Point Files", "(*.A) Calyx Point Files (*.A);;(*.*) All Files (*.*)", "loan", "loan.A"},
        {5, "Open Calyx Point Files", "(*.A) Calyx Point Files (*.A);;(*.*) All Files (*.*)", "loan.txt", "loan.txt"},
    };
    qvtest::DetailPrompt detail;
    // A name without extension that is a file stays as it is.
    const std::string plain = write("plain", "1|x");
    for (const Case& c : cases) {
        TfrmCalyxIn w;
        choose(w, c.item, "");
        const std::string chosen = dir.filePath(c.chosen).toStdString();
        qvtest::prompts().answerText(K::OpenFile, chosen, c.title);
        w.SpeedButton1Click();
        EXPECT_EQ(w.edtCalyxFile->text().toStdString(), dir.filePath(c.name).toStdString());
        ASSERT_FALSE(detail.filters.empty());
        // detail gathers the filters of all rows, so the last entry belongs to this one.
        EXPECT_EQ(detail.filters.back(), c.filter);
    }
    TfrmCalyxIn w;
    choose(w, 5, "");
    qvtest::prompts().answerText(K::OpenFile, plain);
    w.SpeedButton1Click();
    EXPECT_EQ(w.edtCalyxFile->text().toStdString(), plain);
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST_F(CalyxInWindow, TheFormatsThatMakeAccountsNeedLevelFour)
{
    TData data;
    Data = &data;
    // Plain dialogs under the importers' names, so that the rows with level four have something to
    // open.
    for (const char* importer : {"TfrmUTIL_UULD", "TfrmUTIL_FNMAE32"})
        core::RegisterWindowClass(importer, [importer](QWidget* parent) -> QWidget* {
            auto* d = new QDialog(parent);
            d->setObjectName(importer);
            return d;
        });
    const std::string file = write("los.csv", "LEAD,ACCOUNT\r\n");
    // Format 1 is not listed: the test above opens its importer with no data module set. Format 4
    // only reports that it is under construction.
    for (const auto& [item, level, opens] : std::vector<std::tuple<int, int, bool>>{
             {0, 3, false}, {2, 3, false}, {3, 3, false}, {5, 3, false}, {6, 3, false}, {6, 4, true},
             {3, 4, true}}) {
        SCOPED_TRACE(item);
        data.UserLevel = level;
        // Emptied for each row, so the count below is 0 or 1 for that row alone.
        opened.clear();
        TfrmCalyxIn w;
        choose(w, item, file);
        if (!opens)
            qvtest::prompts().expectMessage(K::Warning, "Not authorized. Contact an administrator");
        w.btnOkClick();
        EXPECT_EQ(opened.size(), opens ? 1u : 0u);
    }
    Data = nullptr;
    // Nothing left over means that each refusal scripted above was really shown.
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

} // namespace
