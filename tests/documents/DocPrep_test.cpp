#include "documents/DocPrep.h"
#include "documents/DocPrepRules.h"
#include "documents/Windows.h"

#include "base/Clock.h"
#include "core/MergeDocument.h"
#include "core/MergeTable.h"
#include "records/RecordsFixture.h"

#include <QLineEdit>
#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using K = qvtest::ScriptedPrompt::Kind;
namespace fs = std::filesystem;

TEST(DocPrepRules, CaptionsAndGroupFilters)
{
    EXPECT_EQ(documents::DocPrepCaption('7', "A100", "Smith"), "Merge MS Word 97 with A100 : Smith");
    EXPECT_EQ(documents::DocPrepCaption('D', "A100", "Smith"), "Merge MS Word 97 with A100 : Smith");
    EXPECT_EQ(documents::DocPrepCaption('R', "A100", "Smith"), "Merge MS Word 2000 with A100 : Smith");
    EXPECT_EQ(documents::DocPrepCaption(' ', "A100", "Smith"), "Merge Word Perfect with A100 : Smith");
    EXPECT_EQ(documents::GroupFilter("ALL"), "");
    EXPECT_EQ(documents::GroupFilter(""), "");
    EXPECT_EQ(documents::GroupFilter("I"), "GROUP = 'I'");
    EXPECT_EQ(documents::GroupFilter("O'NEIL"), "GROUP = 'O''NEIL'");
}

TEST(DocPrepRules, TheStatusTextIsCurrentAndRepaintedAtMostEvery100ms)
{
    std::string shown;
    int repaints = 0;
    const auto status = core::ThrottledStatus([&](const std::string& t) { shown = t; }, [&] { ++repaints; });
    for (int n = 1; n <= 5000; ++n)
        status("Writing record# " + std::to_string(n));
    EXPECT_EQ(shown, "Writing record# 5000");
    EXPECT_GE(repaints, 1);
    EXPECT_LE(repaints, 20);
}

class DocPrep : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        rectest::RecordsTest::SetUp();
        documents::RegisterWindows();
        data->UserName = "JSMITH";
        folder.setCompany({{"DOC_CTR", "99"}});
        docs = folder.docFolder();
        DocFolder = docs;
        folder.addRow("BORROWER", {{"ACCOUNT", "A100"}, {"L_NAME", "Smith"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "B200"}, {"L_NAME", "Jones"}});
        folder.addRow("LOAN", {{"ACCOUNT", "A100"}, {"LOANAMT", "100000"}, {"TOTPOINTS", "1000"}, {"APR", "6.5"}});
        folder.addRow("LOAN", {{"ACCOUNT", "B200"}, {"LOANAMT", "5000"}, {"TOTFEES", "12"}, {"STEPRT_YN", "T"}});
        folder.addRow("WPDOCS", {{"GROUP", "A"}, {"TITLE", "Note"}, {"FILE", "TEMPLATES\\NOTE.DOC"}, {"TYPE", "B"}});
        folder.addRow("WPDOCS", {{"GROUP", "I"}, {"TITLE", "Investor letter"}, {"FILE", "inv.doc"}, {"TYPE", "L"}});
        folder.addRow("WPDOCS", {{"GROUP", "A"}, {"TITLE", "Gone"}, {"FILE", "gone.doc"}, {"TYPE", "B"}});
        fs::create_directories(folder.path() + "/Templates");
        std::ofstream(folder.path() + "/Templates/Note.doc") << "template";
        // Whatever the previous document left.
        xbase::Table wp(folder.file("WPTABLE.DBF"));
        wp.open(xbase::OpenMode::Shared);
        for (int n : {1, 2, 3, 4, 500, 1023})
            core::SetMergeValue(wp, n, "old");
        wp.close();
        core::SetDocumentOpener([this](const std::string& p) {
            opened.push_back(p);
            return result;
        });
        data->CurAccount = "A100";
        setOptions({{6, '7'}});
    }
    void TearDown() override
    {
        core::SetDocumentOpener({});
        rectest::RecordsTest::TearDown();
    }
    std::vector<std::string> values()
    {
        xbase::Table wp(folder.file("WPTABLE.DBF"));
        wp.open(xbase::OpenMode::ReadOnly);
        return core::MergeValues(wp);
    }
    // The template list's row of a title.
    static void choose(const std::string& title)
    {
        xbase::Table& t = Data->tblWpDocs;
        for (t.first(); !t.eof(); t.next())
            if (t.asString("TITLE") == title)
                return;
        FAIL() << "no template " << title;
    }
    std::vector<std::string> titles()
    {
        std::vector<std::string> out;
        xbase::Table& t = Data->tblWpDocs;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.asString("TITLE"));
        return out;
    }
    bool closedAll() const
    {
        for (xbase::Table* t : {&data->tblWpDocs, &data->tblBorrowers, &data->tblCompany, &data->tblWpTable,
                                &data->tblLoans, &data->tblShare})
            if (t->isOpen())
                return false;
        return true;
    }

    std::string docs;
    std::vector<std::string> opened;
    int result = 0;
    base::clock::FixedClock fixed{base::Date::fromYmd(2024, 3, 5)};
};

TEST_F(DocPrep, CreationEmptiesEveryRecordButTheFirstThreeAndWritesTheDataFile)
{
    qvtest::prompts().tolerateMessages();
    auto w = std::make_unique<TfrmDocPrep>();
    ASSERT_FALSE(w->CreationFailed());
    const auto v = values();
    ASSERT_EQ(v.size(), 1023u);
    EXPECT_EQ(v[0], "B");
    EXPECT_EQ(v[1], "A100");
    EXPECT_EQ(v[2], "March 5, 2024");
    for (std::size_t i = 3; i < v.size(); ++i)
        ASSERT_EQ(v[i], "") << "record " << i + 1;
    EXPECT_TRUE(fs::exists(folder.file("WPFILE.DAT")));
    EXPECT_TRUE(fs::exists(docs + "/WPFILE.DAT"));
    EXPECT_TRUE(fs::exists(docs + "/WPFILE.HDR"));
    EXPECT_EQ(main->PanelText(0), "Status: Document Creation Done");
    EXPECT_EQ(w->EditGroup->text().toStdString(), "ALL");
    EXPECT_EQ(data->tblLoans.asFloat("TOTFEES"), 1000.0);
    EXPECT_TRUE(w->FormattedValues);
    EXPECT_EQ(w->BaseAmount, base::Currency::fromInt(100000));
    w->FormShow();
    EXPECT_EQ(w->windowTitle().toStdString(), "Merge MS Word 97 with A100 : Smith");
    setOptions({{6, 'R'}});
    w->FormShow();
    EXPECT_EQ(w->windowTitle().toStdString(), "Merge MS Word 2000 with A100 : Smith");
    w.reset();
    EXPECT_TRUE(closedAll());
    EXPECT_EQ(field("LOAN", "A100", "TOTFEES"), "1000");
    // The seeks' tag does not outlive the window.
    EXPECT_EQ(data->IndexName(data->tblBorrowers), "");
    EXPECT_EQ(data->IndexName(data->tblLoans), "");
}

TEST_F(DocPrep, ContinueCopiesUnderTheNextNameAndOpensTheCopy)
{
    qvtest::prompts().tolerateMessages();
    auto w = std::make_unique<TfrmDocPrep>();
    choose("Note");
    w->btnOKClick();
    EXPECT_EQ(opened, std::vector<std::string>{docs + "/JSMITH_1.DOC"});
    EXPECT_EQ(folder.company("DOC_CTR"), "1");
    EXPECT_EQ(w->DocumentType, "B");
    // A missing template: the message, nothing copied, nothing opened.
    qvtest::prompts().tolerateMessages(false);
    qvtest::prompts().expectMessage(K::Information, "Error... " + folder.path() +
                                                        "/gone.doc Not Found! Check Doc Maintenance and/or LOANDOCS Directory.");
    choose("Gone");
    w->btnOKClick();
    EXPECT_EQ(opened.size(), 1u);
    // The desktop's refusal.
    result = 31;
    qvtest::prompts().expectMessage(K::Error, "Error Opening Document. Error #31");
    choose("Note");
    w->btnOKClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_TRUE(fs::exists(docs + "/JSMITH_2.DOC"));
}

TEST_F(DocPrep, WordPerfectCopiesAreFrmAndOptionYNamesTheCopyAfterTheUser)
{
    qvtest::prompts().tolerateMessages();
    setOptions({{6, ' '}});
    {
        auto w = std::make_unique<TfrmDocPrep>();
        EXPECT_TRUE(fs::exists(docs + "/WPDATA.DAT"));
        choose("Note");
        w->btnOKClick();
        EXPECT_EQ(opened, std::vector<std::string>{docs + "/JSMITH_1.FRM"});
    }
    opened.clear();
    setOptions({{1, 'Y'}, {6, '7'}});
    DocFolder = folder.path();
    auto w = std::make_unique<TfrmDocPrep>();
    choose("Note");
    w->btnOKClick();
    EXPECT_EQ(opened, std::vector<std::string>{folder.path() + "/WPDOCUMENT_JSMITH.DOC"});
    EXPECT_EQ(folder.company("DOC_CTR"), "1");
}

TEST_F(DocPrep, DocumentGroupFiltersByTheTypedGroup)
{
    qvtest::prompts().tolerateMessages();
    auto w = std::make_unique<TfrmDocPrep>();
    struct Case {
        const char* typed;
        std::vector<std::string> titles;
    };
    const Case cases[] = {{"I", {"Investor letter"}},
                          {"ALL", {"Gone", "Investor letter", "Note"}},
                          {"O'NEIL", {}},
                          {"", {"Gone", "Investor letter", "Note"}},
                          {"a", {"Gone", "Note"}}};
    for (const Case& c : cases) {
        w->EditGroup->setText(QString::fromLatin1(c.typed));
        w->ButtonClick();
        EXPECT_EQ(titles(), c.titles) << c.typed;
    }
    w.reset();
    EXPECT_TRUE(data->tblWpDocs.filter().empty());
}

TEST_F(DocPrep, TheStepRateAprIsAskedUntilItIsANumber)
{
    qvtest::prompts().tolerateMessages();
    data->CurAccount = "B200";
    qvtest::prompts()
        .answerText(K::Input, "abc", "Please enter the Step Rate A.P.R.")
        .answerText(K::Input, "7.125", "Please enter the Step Rate A.P.R.");
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    w.reset();
    EXPECT_EQ(field("LOAN", "B200", "APR"), "7.125");
    EXPECT_EQ(field("LOAN", "B200", "TOTFEES"), "0");
}

TEST_F(DocPrep, InvestorDocumentsShowTheInvestorGroup)
{
    qvtest::prompts().tolerateMessages();
    data->InvestorDocs = true;
    data->CurInvestor = "INV1";
    data->CurAccount.clear();
    auto w = std::make_unique<TfrmDocPrep>();
    ASSERT_FALSE(w->CreationFailed());
    EXPECT_EQ(w->EditGroup->text().toStdString(), "I");
    EXPECT_EQ(titles(), std::vector<std::string>{"Investor letter"});
}

// The desktop itself: under an X server (xvfb-run), with a stand-in xdg-open first on the search
// path, Continue hands the copy's address to the desktop. (Under the offscreen platform Qt's
// opener refuses every file, so the test runs itself once more under xvfb-run.)
TEST_F(DocPrep, ContinueHandsTheCopysAddressToTheDesktop)
{
    core::SetDocumentOpener({});
    const QByteArray record = qgetenv("QV_DESKTOP_RECORD");
    if (!record.isEmpty()) {
        qvtest::prompts().tolerateMessages();
        auto w = std::make_unique<TfrmDocPrep>();
        choose("Note");
        w->btnOKClick();
        EXPECT_FALSE(qvtest::prompts().saw("Error Opening Document"));
        return;
    }
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const std::string stand = folder.path() + "/bin";
    fs::create_directories(stand);
    const std::string recorded = folder.path() + "/opened.txt";
    {
        std::ofstream script(stand + "/xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << recorded << "'\n";
    }
    fs::permissions(stand + "/xdg-open", fs::perms::owner_all);
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QString::fromStdString(stand) + ":" + env.value("PATH"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QV_DESKTOP_RECORD", QString::fromStdString(recorded));
    run.setProcessEnvironment(env);
    run.start("xvfb-run", {"-a", QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                           "--gtest_filter=DocPrep.ContinueHandsTheCopysAddressToTheDesktop"});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString() << run.readAllStandardError().toStdString();
    // The inner run works in a data folder of its own; its copy is JSMITH_1.DOC there.
    std::ifstream in(recorded);
    std::string url;
    std::getline(in, url);
    EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
    EXPECT_NE(url.find("/JSMITH_1.DOC"), std::string::npos) << url;
}

// ---- mends -----------------------------------------------------------------------------------

TEST_F(DocPrep, NoBorrowerRowStopsTheCreation)
{
    data->CurAccount = "Z999";
    qvtest::prompts().expectMessage("Unable to find Borrower Z999");
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_TRUE(w->CreationFailed());
    EXPECT_EQ(w->exec(), ui::mrAbort);
    EXPECT_TRUE(closedAll());
    EXPECT_FALSE(fs::exists(folder.file("WPFILE.DAT")));
    EXPECT_EQ(values()[0], "old");
}

TEST_F(DocPrep, NoLoanRowLeavesEveryLoanAlone)
{
    qvtest::prompts().tolerateMessages();
    folder.addRow("BORROWER", {{"ACCOUNT", "C300"}, {"L_NAME", "Nolan"}});
    data->CurAccount = "C300";
    // B200 has step rates: an APR box here would be another loan's.
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_FALSE(w->CreationFailed());
    w.reset();
    EXPECT_EQ(field("LOAN", "A100", "TOTFEES"), "0");
    EXPECT_EQ(field("LOAN", "B200", "TOTFEES"), "12");
    EXPECT_EQ(field("LOAN", "B200", "APR"), "0");
    for (const auto& r : qvtest::prompts().records())
        EXPECT_NE(r.kind, K::Input);
}

TEST_F(DocPrep, ADataFileThatCannotBeWrittenIsNamedAndEveryTableReleased)
{
    fs::create_directory(folder.file("WPFILE.DAT"));  // a folder where the file would go
    qvtest::prompts().expectMessage(K::Error, "Cannot write " + folder.file("WPFILE.DAT"));
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_TRUE(w->CreationFailed());
    EXPECT_TRUE(closedAll());
    // The lock went with the tables: the next preparation runs.
    fs::remove(folder.file("WPFILE.DAT"));
    qvtest::prompts().tolerateMessages();
    auto again = std::make_unique<TfrmDocPrep>();
    EXPECT_FALSE(again->CreationFailed());
}

TEST_F(DocPrep, AnotherProgramPreparingADocumentHoldsTheTable)
{
    // A second program holds the table's content lock as a preparation does.
    QProcess other;
    other.start("python3", {"-c",
                            "import fcntl,sys\n"
                            "f=open(sys.argv[1],'r+b')\n"
                            "fcntl.lockf(f,fcntl.LOCK_EX|fcntl.LOCK_NB,1,2**40+4)\n"
                            "print('held',flush=True)\n"
                            "sys.stdin.read()\n",
                            QString::fromStdString(folder.file("WPTABLE.DBF"))});
    ASSERT_TRUE(other.waitForReadyRead(60000)) << other.readAllStandardError().toStdString();
    ASSERT_EQ(other.readAllStandardOutput().trimmed().toStdString(), "held");
    qvtest::prompts().expectMessage(K::Warning, "Another user is preparing a document (WPTABLE.DBF). Please try again.");
    {
        auto w = std::make_unique<TfrmDocPrep>();
        EXPECT_TRUE(w->CreationFailed());
        EXPECT_TRUE(closedAll());
        EXPECT_EQ(values()[0], "old");
        EXPECT_FALSE(fs::exists(folder.file("WPFILE.DAT")));
    }
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(60000));
    qvtest::prompts().tolerateMessages();
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_FALSE(w->CreationFailed());
    EXPECT_EQ(values()[0], "B");
}

TEST_F(DocPrep, AReadOnlyUserGetsTheNextFreeNameWithoutStoringTheCounter)
{
    qvtest::prompts().tolerateMessages();
    data->ReadOnlyUser = true;
    data->AcquireTable(data->tblCompany);
    ASSERT_TRUE(data->tblCompany.readOnly());
    EXPECT_EQ(data->NextTempDocName(), "JSMITH_1");
    data->ReleaseTable(data->tblCompany);
    EXPECT_EQ(folder.company("DOC_CTR"), "99");
    std::ofstream(docs + "/JSMITH_1.DOC") << "open in the word processor";
    data->AcquireTable(data->tblCompany);
    EXPECT_EQ(data->NextTempDocName(), "JSMITH_2");
    data->ReleaseTable(data->tblCompany);
}

} // namespace
