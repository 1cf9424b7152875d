/*
 * Drives the document preparation window against a data folder filled with sample rows and reads
 * back the merge records it leaves in WPTABLE.DBF. Creating a TfrmDocPrep fills the records;
 * Continue copies the chosen template and passes the copy to an opener, which the fixture replaces
 * by a recorder. The fixtures build on one another: the first supplies the rows and the folder,
 * later ones script the investor dialog and add share, loan and property rows. Options, current
 * account and scripted answers have to be set before the window is created, because creation
 * already uses them.
 */
#include "documents/DocPrep.h"
#include "documents/DocPrepRules.h"
#include "documents/Windows.h"

#include "base/Clock.h"
#include "core/MergeDocument.h"
#include "core/MergeTable.h"
#include "core/Vem32.h"
#include "records/RecordsFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using K = qvtest::ScriptedPrompt::Kind;
namespace fs = std::filesystem;

// The caption follows the option letter, and 7 and D share one text. A group name goes into the
// filter as a quoted literal, so the quote in O'NEIL is doubled to keep the literal whole; ALL and
// the empty name give no filter at all.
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

// The two callbacks are held to different rules: the text must end up as the last of the 5000
// messages, while repaints are limited by time. At one per 100 ms, the bound of 20 leaves the loop
// nearly two seconds on a slow machine.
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

// Two borrowers with a loan each, three templates and a merge table with leftovers. A100 is the
// plain case; B200 carries a step rate and a fee total that no fee in its row accounts for.
class DocPrep : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        rectest::RecordsTest::SetUp();
        documents::RegisterWindows();
        data->UserName = "JSMITH";
        // From 99 the counter goes round to 1, so the first copy of a test is JSMITH_1 and not
        // JSMITH_100.
        folder.setCompany({{"DOC_CTR", "99"}});
        docs = folder.docFolder();
        DocFolder = docs;
        folder.addRow("BORROWER", {{"ACCOUNT", "A100"}, {"L_NAME", "Smith"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "B200"}, {"L_NAME", "Jones"}});
        folder.addRow("LOAN", {{"ACCOUNT", "A100"}, {"LOANAMT", "100000"}, {"TOTPOINTS", "1000"}, {"APR", "6.5"}});
        // None of the fees behind the 12 is in the row, so a recount turns it into 0 and an
        // untouched row keeps 12. Tests tell from this whether the window wrote to the loan.
        folder.addRow("LOAN", {{"ACCOUNT", "B200"}, {"LOANAMT", "5000"}, {"TOTFEES", "12"}, {"STEPRT_YN", "T"}});
        // The stored name has a backslash and capitals, while the file made below is
        // Templates/Note.doc. The template is found only if both the separator and the case are
        // matched loosely.
        folder.addRow("WPDOCS", {{"GROUP", "A"}, {"TITLE", "Note"}, {"FILE", "TEMPLATES\\NOTE.DOC"}, {"TYPE", "B"}});
        folder.addRow("WPDOCS", {{"GROUP", "I"}, {"TITLE", "Investor letter"}, {"FILE", "inv.doc"}, {"TYPE", "L"}});
        // Has a row but no file on disk, for the message about a missing template.
        folder.addRow("WPDOCS", {{"GROUP", "A"}, {"TITLE", "Gone"}, {"FILE", "gone.doc"}, {"TYPE", "B"}});
        fs::create_directories(folder.path() + "/Templates");
        std::ofstream(folder.path() + "/Templates/Note.doc") << "template";
        // Whatever the previous document left.
        xbase::Table wp(folder.file("WPTABLE.DBF"));
        wp.open(xbase::OpenMode::Shared);
        // The first three records, a few beyond them and the last one, 1023, so that emptying
        // which starts late or stops early would leave an old behind.
        for (int n : {1, 2, 3, 4, 500, 1023})
            core::SetMergeValue(wp, n, "old");
        wp.close();
        // Stands in for the desktop: it notes the path and returns result as the opener's code,
        // where 0 is success and 31 is reported as an error. The lambda holds this fixture's
        // address.
        core::SetDocumentOpener([this](const std::string& p) {
            opened.push_back(p);
            return result;
        });
        data->CurAccount = "A100";
        setOptions({{6, '7'}});
    }
    // The opener refers to members of this fixture, so it is taken out before they are gone.
    void TearDown() override
    {
        core::SetDocumentOpener({});
        rectest::RecordsTest::TearDown();
    }
    // Reads the table through a handle of its own, apart from the window's, so it shows what has
    // been written to the file. Records count from 1 and the vector from 0: record 3 is element 2.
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
    // Walks the table the window uses, with whatever filter and order are set on it, so the result
    // is what the template list offers. The walk ends past the last row; a template must be chosen
    // again before Continue.
    std::vector<std::string> titles()
    {
        std::vector<std::string> out;
        xbase::Table& t = Data->tblWpDocs;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.asString("TITLE"));
        return out;
    }
    // Looks at the six tables a preparation opens. One left open would show that a path out of the
    // window skipped its release.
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
    // Fixes today at 5 March 2024, which is what makes the date text in record 3 predictable.
    base::clock::FixedClock fixed{base::Date::fromYmd(2024, 3, 5)};
};

TEST_F(DocPrep, CreationEmptiesEveryRecordButTheFirstThreeAndWritesTheDataFile)
{
    // A100 has no funding date, property or share row, and creation reports each of these. This
    // test does not look at the messages, so they are let through.
    qvtest::prompts().tolerateMessages();
    auto w = std::make_unique<TfrmDocPrep>();
    ASSERT_FALSE(w->CreationFailed());
    const auto v = values();
    ASSERT_EQ(v.size(), 1023u);
    EXPECT_EQ(v[0], "B");
    EXPECT_EQ(v[1], "A100");
    EXPECT_EQ(v[2], "March 5, 2024");
    // What the previous document left is gone; a record no row names stays empty.
    EXPECT_EQ(v[3], "");
    // Element 3 is record 4. Many later records are rightly filled from the borrower and the loan,
    // so the loop checks just those whose field name starts with UNUSED_, which nothing may write.
    for (std::size_t i = 3; i < v.size(); ++i)
        if (core::MergeFieldName(static_cast<int>(i + 1)).rfind("UNUSED_", 0) == 0) {
            ASSERT_EQ(v[i], "") << "record " << i + 1;
        }
    EXPECT_TRUE(fs::exists(folder.file("WPFILE.DAT")));
    EXPECT_TRUE(fs::exists(docs + "/WPFILE.DAT"));
    EXPECT_TRUE(fs::exists(docs + "/WPFILE.HDR"));
    EXPECT_EQ(main->PanelText(0), "Status: Document Creation Done");
    EXPECT_EQ(w->EditGroup->text().toStdString(), "ALL");
    // The row came without a TOTFEES; the 1000 is the sum of its fees, here TOTPOINTS alone,
    // worked out as the window opens.
    EXPECT_EQ(data->tblLoans.asFloat("TOTFEES"), 1000.0);
    EXPECT_TRUE(w->FormattedValues);
    EXPECT_EQ(w->BaseAmount, base::Currency::fromInt(100000));
    w->FormShow();
    EXPECT_EQ(w->windowTitle().toStdString(), "Merge MS Word 97 with A100 : Smith");
    // The option is read again each time the form is shown, so the same window changes its title
    // without being created anew.
    setOptions({{6, 'R'}});
    w->FormShow();
    EXPECT_EQ(w->windowTitle().toStdString(), "Merge MS Word 2000 with A100 : Smith");
    // Destroying the window is what releases its tables. The fee total is read from the file after
    // that, which proves it was stored and not just held in the open row.
    w.reset();
    EXPECT_TRUE(closedAll());
    EXPECT_EQ(field("LOAN", "A100", "TOTFEES"), "1000");
    // The seeks' tag does not outlive the window.
    EXPECT_EQ(data->IndexName(data->tblBorrowers), "");
    EXPECT_EQ(data->IndexName(data->tblLoans), "");
}

// Three runs of Continue in one window: a copy that opens, a template that is missing, and a copy
// the desktop refuses.
TEST_F(DocPrep, ContinueCopiesUnderTheNextNameAndOpensTheCopy)
{
    qvtest::prompts().tolerateMessages();
    auto w = std::make_unique<TfrmDocPrep>();
    choose("Note");
    w->btnOKClick();
    EXPECT_EQ(opened, std::vector<std::string>{docs + "/JSMITH_1.DOC"});
    // The counter stood at 99 and has gone round to 1, and the new value is stored with the
    // company row.
    EXPECT_EQ(folder.company("DOC_CTR"), "1");
    EXPECT_EQ(w->DocumentType, "B");
    // A missing template: the message, nothing copied, nothing opened.
    qvtest::prompts().tolerateMessages(false);
    // From here on the messages are expected by their text, in the order they should come.
    qvtest::prompts().expectMessage(K::Information, "Error... " + folder.path() +
                                                        "/gone.doc Not Found! Check Doc Maintenance and/or LOANDOCS Directory.");
    choose("Gone");
    w->btnOKClick();
    // Still the one entry of the first run: a missing template stops the work before the opener is
    // called.
    EXPECT_EQ(opened.size(), 1u);
    // The desktop's refusal.
    result = 31;
    qvtest::prompts().expectMessage(K::Error, "Error Opening Document. Error #31");
    choose("Note");
    w->btnOKClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    // The copy is made before the opener is asked, so it stays on disk after the refusal. Its
    // number is 2, not 3: the missing template in between used up no number.
    EXPECT_TRUE(fs::exists(docs + "/JSMITH_2.DOC"));
}

// Option 6 picks the word processor: a blank gives the data file WPDATA.DAT and copies ending in
// FRM. With option 1 set to Y the copy has a fixed name with the user in it instead of a number.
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
    // The document folder becomes the data folder itself, and the copy is expected there.
    DocFolder = folder.path();
    auto w = std::make_unique<TfrmDocPrep>();
    choose("Note");
    w->btnOKClick();
    EXPECT_EQ(opened, std::vector<std::string>{folder.path() + "/WPDOCUMENT_JSMITH.DOC"});
    // Still the 1 left by the WordPerfect copy above: a name built from the user does not draw on
    // the counter.
    EXPECT_EQ(folder.company("DOC_CTR"), "1");
}

// The typed group takes effect at ButtonClick, not while typing. ALL and an empty box both show
// the three templates, a small a finds group A, and O'NEIL must give an empty list instead of a
// broken filter. Titles come back in alphabetical order, not in the order the rows were added.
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
    // The template table is shared with the rest of the program and outlives the window, so the
    // filter has to be taken off again when the window goes.
    w.reset();
    EXPECT_TRUE(data->tblWpDocs.filter().empty());
}

// B200 has STEPRT_YN set, so creation asks for the rate and repeats the same question after abc.
// No answer may be left over, and 7.125 must end up in the loan row. The fee total drops from 12
// to 0 because the row holds no fees.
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
    // An empty function takes the fixture's recorder out, so that Continue goes through the real
    // desktop call.
    core::SetDocumentOpener({});
    // The variable is set for the inner run alone and tells the two runs apart. Without the early
    // return below, the inner run would start a further one of itself.
    const QByteArray record = qgetenv("QV_DESKTOP_RECORD");
    if (!record.isEmpty()) {
        qvtest::prompts().tolerateMessages();
        auto w = std::make_unique<TfrmDocPrep>();
        choose("Note");
        w->btnOKClick();
        EXPECT_FALSE(qvtest::prompts().saw("Error Opening Document"));
        return;
    }
    // The shell's command -v finds out whether the program can be run at all; where it is not
    // installed the test is skipped, not failed.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const std::string stand = folder.path() + "/bin";
    fs::create_directories(stand);
    const std::string recorded = folder.path() + "/opened.txt";
    {
        std::ofstream script(stand + "/xdg-open");
        // The script appends its first argument, the address to open, as a line of the record
        // file.
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << recorded << "'\n";
    }
    // Without the execute permission the script would be passed over in the search for xdg-open.
    fs::permissions(stand + "/xdg-open", fs::perms::owner_all);
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QString::fromStdString(stand) + ":" + env.value("PATH"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QV_DESKTOP_RECORD", QString::fromStdString(recorded));
    run.setProcessEnvironment(env);
    // The link /proc/self/exe leads to the running test program, so the inner run is the same
    // binary, narrowed by the filter to this one test. With -a, xvfb-run looks for a free display
    // number, which lets several runs go on side by side.
    run.start("xvfb-run", {"-a", QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                           "--gtest_filter=DocPrep.ContinueHandsTheCopysAddressToTheDesktop"});
    ASSERT_TRUE(run.waitForFinished(60000));
    // Checks made in the inner run reach this one through its exit code; its output is shown when
    // the code is not 0.
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString() << run.readAllStandardError().toStdString();
    // The inner run works in a data folder of its own; its copy is JSMITH_1.DOC there.
    std::ifstream in(recorded);
    std::string url;
    std::getline(in, url);
    // The desktop must be given an address with the file scheme and an absolute path, not a bare
    // file name.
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

// C300 has a borrower row but no loan row, and that is not a reason to stop. The search leaves the
// loan table somewhere else, so a recount or a rate written without checking the account would
// land in A100 or B200.
TEST_F(DocPrep, NoLoanRowLeavesEveryLoanAlone)
{
    qvtest::prompts().tolerateMessages();
    folder.addRow("BORROWER", {{"ACCOUNT", "C300"}, {"L_NAME", "Nolan"}});
    data->CurAccount = "C300";
    // B200 has step rates: an APR box here would be another loan's.
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_FALSE(w->CreationFailed());
    w.reset();
    // A recount would have made this 1000; it stays 0 because A100 was not the account being
    // prepared.
    EXPECT_EQ(field("LOAN", "A100", "TOTFEES"), "0");
    EXPECT_EQ(field("LOAN", "B200", "TOTFEES"), "12");
    EXPECT_EQ(field("LOAN", "B200", "APR"), "0");
    for (const auto& r : qvtest::prompts().records())
        EXPECT_NE(r.kind, K::Input);
}

TEST_F(DocPrep, ADataFileThatCannotBeWrittenIsNamedAndEveryTableReleased)
{
    // A file cannot be opened for writing where a folder of that name stands, so the failure comes
    // late, after the three missing-data messages and with the tables open and locked.
    fs::create_directory(folder.file("WPFILE.DAT"));  // a folder where the file would go
    qvtest::prompts().expectMessage(K::Information, "Please fill in the FUNDING DATE for Loan A100");
    qvtest::prompts().expectMessage(K::Information, "Unable to find Property A100");
    qvtest::prompts().expectMessage(K::Information, "No distribution found for Loan# A100");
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

// The lock is taken by another process because fcntl locks belong to a process and do not conflict
// within it. Python locks a single byte at 2**40+4, far past the end of the table, so the content
// itself stays readable; values() relies on that below.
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
    // Waits for the word held, so the window is not created before the lock is in place.
    ASSERT_TRUE(other.waitForReadyRead(60000)) << other.readAllStandardError().toStdString();
    ASSERT_EQ(other.readAllStandardOutput().trimmed().toStdString(), "held");
    qvtest::prompts().expectMessage(K::Warning, "Another user is preparing a document (WPTABLE.DBF). Please try again.");
    {
        auto w = std::make_unique<TfrmDocPrep>();
        EXPECT_TRUE(w->CreationFailed());
        EXPECT_TRUE(closedAll());
        // Being locked out has to show before the table is emptied: the other preparation's values
        // would be lost otherwise.
        EXPECT_EQ(values()[0], "old");
        EXPECT_FALSE(fs::exists(folder.file("WPFILE.DAT")));
    }
    // Closing its input ends the read the script is waiting in; the process then exits and its
    // lock goes with it.
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(60000));
    qvtest::prompts().tolerateMessages();
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_FALSE(w->CreationFailed());
    EXPECT_EQ(values()[0], "B");
}

// A read-only user cannot store the counter, which stays at 99. The name after it is JSMITH_1, and
// once a file of that name exists the next call moves on to JSMITH_2. So the files in the document
// folder decide here, not the counter.
TEST_F(DocPrep, AReadOnlyUserGetsTheNextFreeNameWithoutStoringTheCounter)
{
    qvtest::prompts().tolerateMessages();
    data->ReadOnlyUser = true;
    // The counter is in the company row, so the table is acquired before a name is asked for and
    // released after it.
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

// ---- the company, investor, share, borrower, slot and fee-total variables -------------------

class DocPrepVariables : public DocPrep {
protected:
    void SetUp() override
    {
        DocPrep::SetUp();
        qvtest::prompts().tolerateMessages();
        // Gives the lender template a file, which the base fixture leaves out, so that Continue
        // can go through to the copy.
        std::ofstream(folder.path() + "/inv.doc") << "lender template";
        // Takes the place of running the investor dialog. It notes what the dialog shows, sets the
        // two choices of the next queued answer and returns its button. With the queue empty it
        // answers Cancel, so a dialog nobody planned for ends the walk and still shows up in
        // shown.
        documents::SetSingleAllRunner([this](TfrmSingleAll& d) {
            shown.push_back(d.lblInvTitle->text().toStdString());
            items.push_back(d.rbItem->text().toStdString());
            // The dialog is not put on the screen, so isVisible would be false in any case.
            // isVisibleTo tells whether the group would be seen if the dialog were.
            based.push_back(d.grpBased->isVisibleTo(&d));
            if (answers.empty())
                return static_cast<int>(ui::mrCancel);
            const Answer a = answers.front();
            answers.erase(answers.begin());
            d.rbAll->setChecked(a.all);
            d.rbNoteAmt->setChecked(a.note);
            return a.result;
        });
    }
    // The runner holds this fixture's address and is removed first, ahead of the base fixture's
    // own clean-up.
    void TearDown() override
    {
        documents::SetSingleAllRunner({});
        DocPrep::TearDown();
    }
    // Takes the record number as counted from 1. The table is read again at each call, so the
    // value is that of the moment.
    std::string v(int record) { return values()[static_cast<std::size_t>(record - 1)]; }
    // Answers are used up in the order queued, one for each dialog; queue them before the window
    // or the click that brings the dialog up.
    void answer(int result, bool all = false, bool note = false) { answers.push_back({result, all, note}); }
    // Counts how often a question was asked, which tells a remembered answer from a repeated
    // question.
    int inputs(const std::string& label) const
    {
        int n = 0;
        for (const auto& r : qvtest::prompts().records())
            n += r.kind == K::Input && r.text == label;
        return n;
    }

    struct Answer {
        int result;
        bool all;
        bool note;
    };
    std::vector<Answer> answers;
    std::vector<std::string> shown, items;
    std::vector<bool> based;
};

// The two sections are written without a loan account: record 1 is L for a lender document and
// record 2 stays empty.
TEST_F(DocPrepVariables, CompanyAndInvestorOfAnInvestorDocument)
{
    data->CompanyName = "Acme Lending";
    folder.setCompany({{"CO_STREET", "1 Main St"}, {"CO_CITY", "Fresno"}, {"CO_STATE", "CA"}, {"CO_PHONE", "555-0100"},
                       {"CO_LICENSE", "LIC-7"}, {"CO_OPER", "Ann Oper"}, {"CO_FAX", "555-0101"}, {"ID", "94-1234567"},
                       {"CO_BANK_N", "First Bank"}, {"NMLS_NUM", "NM123"}, {"DTOTPOINTS", "Points"},
                       {"DAPP_FEE", "Application"}, {"DMOR_RESER", "Mortgage reserve"}, {"DCREDIT_LI", "Credit life"}});
    // 120 characters, of which record 363 holds the first 70: the 60 of V and 10 of W.
    const std::string vesting = std::string(60, 'V') + std::string(60, 'W');
    // Stands ahead of INV9 in the table, so taking the first row instead of searching would show
    // another investor's name and number.
    folder.addRow("INVESTOR", {{"INV_NUM", "INV1"}, {"INV_NAME", "Other Investor"}, {"INV_SSN", "111-11-1111"}});
    folder.addRow("INVESTOR", {{"INV_NUM", "INV9"}, {"INV_NAME", "Nine Trust"}, {"INV_CO", "Nine Co"},
                               {"INV_STREET", "9 Oak Ave"}, {"INV_CITY", "Clovis"}, {"INV_STATE", "CA"},
                               {"INV_ZIP", "93612"}, {"INV_DEAR", "Dear Nine"}, {"INV_SSN", "999-99-9999"},
                               {"VESTING", vesting}, {"PAY_TO_4", "Payee four"}, {"EMAIL", "nine@example.com"}});
    data->InvestorDocs = true;
    data->CurInvestor = "INV9";
    data->CurAccount.clear();
    {
        auto w = std::make_unique<TfrmDocPrep>();
        ASSERT_FALSE(w->CreationFailed());
    }
    const std::pair<int, std::string> expected[] = {
        {80, "Acme Lending"}, {81, "1 Main St"},  {82, "Fresno"},       {83, "CA"},        {84, "555-0100"},
        {85, "LIC-7"},        {86, "Ann Oper"},   {87, "555-0101"},     {577, "94-1234567"}, {578, "First Bank"},
        {671, "NM123"},       {890, "Points"},    {892, "Application"}, {891, ""},         {903, "Mortgage reserve"},
        {907, "Credit life"}, {1, "L"},           {3, "March 5, 2024"}, {37, "INV9"},      {38, "Nine Trust"},
        {39, "Nine Co"},      {40, "9 Oak Ave"},  {41, "Clovis, CA 93612"}, {44, "Dear Nine"}, {233, "999-99-9999"},
        {363, vesting.substr(0, 70)}, {515, "Payee four"}, {646, "nine@example.com"}, {2, ""}};
    for (const auto& [record, text] : expected)
        EXPECT_EQ(v(record), text) << "record " << record;

    // An investor that is not there writes no investor variable at all.
    qvtest::prompts().clear();
    // With no such row the table is left on some other investor, whose data must not get into the
    // document. The company section does not depend on the search and is still written.
    data->CurInvestor = "INV5";
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_TRUE(qvtest::prompts().saw("Unable to find Investor INV5"));
    EXPECT_EQ(v(38), "");
    EXPECT_EQ(v(233), "");
    EXPECT_EQ(v(80), "Acme Lending");
}

// Two borrowers with opposite settings. The XX marks come in groups, so beside the record that is
// marked the others of its group are checked to be empty.
TEST_F(DocPrepVariables, TheBorrowerSection)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "D400"}, {"L_NAME", "Doe"}, {"PRES_CITY", "Fresno"}, {"PRES_ST", "CA"},
                               {"PRES_ZIP", "93701"}, {"SS_NUM", "123-45-6789"}, {"CO_SS_NUM", "987-65-4321"},
                               {"B_PMT_5", "1500.50"}, {"CR_PMT_5", "1500.50"}, {"PO_DEL", "F"}, {"CORP", "F"},
                               {"WEB_PWDB", "secret"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "E500"}, {"L_NAME", "Roe"}, {"SF_NAME", "Jane"}, {"PO_DEL", "T"},
                               {"PO_NEED", "0"}, {"PO_NATUR", "First"}, {"CORP", "T"}, {"CORP_AUDIT", "T"}});
    data->CurAccount = "D400";
    {
        auto w = std::make_unique<TfrmDocPrep>();
        // Record 15 joins city, state and ZIP with two blanks before the ZIP, while 880 to 882
        // hold the parts. The same 1500.50 appears as 1,500.50 in record 273 and as 1500.5 in 274,
        // because the two records have different formats.
        const std::pair<int, std::string> expected[] = {
            {1, "B"}, {2, "D400"}, {7, "Doe"}, {8, ""}, {10, ""}, {15, "Fresno, CA  93701"}, {880, "Fresno"},
            {881, "CA"}, {882, "93701"}, {68, "123-45-6789"}, {647, "secret"}, {273, "1,500.50"}, {274, "1500.5"},
            {315, "XX"}, {314, ""}, {316, ""}, {317, ""}, {318, ""}, {319, ""}, {320, ""}, {321, ""}, {580, ""},
            {581, ""}, {582, ""}, {583, ""}, {295, ""}, {296, "XX"}, {297, ""}, {298, ""}, {299, ""}, {300, ""},
            {210, "XX"}, {209, ""}, {650, "XX"}, {649, ""}, {292, "XX"}, {240, "0.0"}, {265, "0.00"}};
        for (const auto& [record, text] : expected)
            EXPECT_EQ(v(record), text) << "record " << record;
    }
    data->CurAccount = "E500";
    auto w = std::make_unique<TfrmDocPrep>();
    // A second name brings the word and in record 8; without one both 8 and 10 are empty. A
    // PO_NEED of 0 is printed as 0.00 here, whereas D400, with PO_DEL off, leaves record 583
    // empty.
    const std::pair<int, std::string> expected[] = {{8, "and"}, {10, "Jane"}, {314, "XX"}, {315, ""}, {318, "XX"},
                                                    {317, ""}, {580, "First"}, {583, "0.00"}, {320, "XX"},
                                                    {295, "XX"}, {299, "XX"}, {300, ""}, {296, "XX"}};
    for (const auto& [record, text] : expected)
        EXPECT_EQ(v(record), text) << "record " << record;
}

// Eight slots describe liens: 1 to 4 have their holders in records 143 to 146, and 5 to 8 in 181
// to 184. Slot 5 is therefore record 181 and slot 7 is 183. Existing liens start at slot 1,
// outstanding ones again at 5, and expected ones take 3 and 4 as well as 7 and 8.
TEST_F(DocPrepVariables, EncumbranceSlots)
{
    struct Lien {
        std::string who;
        bool paidOff;
        bool expected;
        // Written as yyyymmdd; an empty text stands for a lien without a date, whose record then
        // has to stay empty.
        std::string maturity;
    };
    struct Case {
        const char* account;
        std::vector<Lien> liens;
        std::vector<std::pair<int, std::string>> records;
        bool addendum;
    };
    const Case cases[] = {
        // One outstanding lien: existing slot 1 and remaining slot 5 describe it; no balloon.
        {"S1",
         {{"First Bank", false, false, "20300101"}},
         {{135, "Deed"}, {143, "First Bank"}, {147, "1,000.00"}, {163, "January 1, 2030"}, {151, "Deed"},
          {181, "First Bank"}, {185, "1,000.00"}, {155, "7.500"}, {326, ""}, {327, "XX"}, {171, ""}},
         false},
        // Paid off and without a maturity date: slot 1 alone.
        {"S2",
         {{"Paid Bank", true, false, ""}},
         {{143, "Paid Bank"}, {163, ""}, {151, ""}, {155, ""}, {167, ""}, {170, ""}, {173, ""}, {181, ""}, {188, ""},
          {327, ""}, {171, ""}},
         false},
        // Paid off in slot 1, outstanding in slots 2 and 5: slot 1 keeps its own holder and dates.
        {"S3",
         {{"Paid Bank", true, false, "20250101"}, {"Second Bank", false, false, "20350101"}},
         {{143, "Paid Bank"}, {163, "January 1, 2025"}, {144, "Second Bank"}, {164, "January 1, 2035"},
          {181, "Second Bank"}, {151, "Deed"}},
         false},
        // Five liens: the mark of more liens than slots.
        {"S4",
         {{"A", true, false, ""}, {"B", true, false, ""}, {"C", true, false, ""}, {"D", true, false, ""},
          {"E", true, false, ""}},
         {{143, "A"}, {146, "D"}, {171, "XX"}},
         true},
        // Three expected liens: slots 7 and 8 keep the first two.
        {"S5",
         {{"X1", false, true, ""}, {"X2", false, true, ""}, {"X3", false, true, ""}},
         {{145, "X1"}, {183, "X1"}, {146, "X2"}, {184, "X2"}, {171, "XX"}},
         true},
    };
    // The rows of earlier accounts stay in the tables, so later ones also show that liens are
    // taken by account.
    for (const Case& c : cases) {
        folder.addRow("BORROWER", {{"ACCOUNT", c.account}, {"L_NAME", "Lien"}});
        folder.addRow("LOAN", {{"ACCOUNT", c.account}, {"LOANAMT", "1000"}});
        for (const Lien& l : c.liens)
            folder.addRow("ENCUMBER", {{"ACCOUNT", c.account}, {"ORIG_WHO", l.who}, {"ORIG_NATUR", "Deed"},
                                       {"ORIG_BAL", "1000"}, {"ORIG_RATE", "7.5"}, {"ORIG_BAMT", "0"},
                                       {"ORIG_PAYOF", l.paidOff ? "T" : "F"}, {"EXPECTED", l.expected ? "T" : "F"},
                                       {"ORIG_MATUR", l.maturity}});
        // Clears what earlier accounts caused, so the addendum message below is judged for this
        // account alone.
        qvtest::prompts().clear();
        data->CurAccount = c.account;
        auto w = std::make_unique<TfrmDocPrep>();
        for (const auto& [record, text] : c.records)
            EXPECT_EQ(v(record), text) << c.account << " record " << record;
        EXPECT_EQ(qvtest::prompts().saw("NOTE : Addendum will be needed for Encumbrances."),
                  std::string(c.account) == "S5")
            << c.account;
    }
}

// The letters in PPP_3 decide which total a fee goes to. The marked fees, 2000 and 100, make
// 2,100.00 and leave 97,900.00 of the loan; the unmarked application fee of 500 and a payoff of 0
// take that down to 97,400.00.
TEST_F(DocPrepVariables, FeeTotalsAndTheRefinancePayoffAskedOncePerWindow)
{
    std::string flags(50, ' ');
    flags[0] = 'Y';
    // Counted from 1 these are positions 1 and 32; the other 48 are blank and mark nothing.
    flags[31] = 'Y';
    folder.addRow("BORROWER", {{"ACCOUNT", "F600"}, {"L_NAME", "Fee"}});
    folder.addRow("LOAN", {{"ACCOUNT", "F600"}, {"LOANAMT", "100000"}, {"PPP_3", flags}, {"TOTPOINTS", "2000"},
                           {"OTHER_FEE2", "100"}, {"APP_FEE", "500"}, {"P_OR_R", "R"}});
    folder.addRow("INVESTOR", {{"INV_NUM", "INV1"}, {"INV_NAME", "One"}});
    folder.addRow("SHARE", {{"ACCOUNT", "F600"}, {"INV_NUM", "INV1"}, {"AMT_INVEST", "100000"}, {"PRCT_SHARE", "1"},
                            {"DATE_IN", "20240101"}});
    data->CurAccount = "F600";
    // Unlike the step rate, this question is not repeated: abc counts as 0, which record 625
    // shows. One answer is queued, for one question.
    qvtest::prompts().answerText(K::Input, "abc", "Amount to pay off Refinance $");
    auto w = std::make_unique<TfrmDocPrep>();
    // Run after creation and again after the lender template, since the totals have to come out
    // the same both times.
    const auto check = [this](const char* when) {
        const std::pair<int, std::string> expected[] = {
            {627, "2,100.00"}, {626, "500.00"}, {623, "97,900.00"}, {625, "0.00"}, {624, "97,400.00"}};
        for (const auto& [record, text] : expected)
            EXPECT_EQ(v(record), text) << when << " record " << record;
    };
    check("creation");
    EXPECT_TRUE(shown.empty());  // option 7: no dialog at creation
    answer(ui::mrYes);
    choose("Investor letter");
    // A lender template brings up the investor dialog even under option 7 and rewrites the table
    // for that investor, with record 1 changed from B to L.
    w->btnOKClick();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Create Document for Investor INV1 - One");
    EXPECT_EQ(items[0], "This Amount $100,000.00  Dated 01/01/2024");
    check("lender template");
    EXPECT_EQ(v(1), "L");
    EXPECT_EQ(v(42), "100,000.00");
    // The refinance payoff is kept by the window, so writing the totals a second time does not ask
    // again.
    EXPECT_EQ(inputs("Amount to pay off Refinance $"), 1);
    EXPECT_EQ(opened.size(), 1u);
}

// One loan with round figures for the share calculations. Shares are added by each test, since
// their number and order decide which dialogs appear.
class DocPrepShares : public DocPrepVariables {
protected:
    void SetUp() override
    {
        DocPrepVariables::SetUp();
        // The loan of the figures: base 100,000.00, payment 1,028.61, note 95,000.00.
        folder.addRow("BORROWER", {{"ACCOUNT", "H700"}, {"L_NAME", "Share"}});
        folder.addRow("LOAN", {{"ACCOUNT", "H700"}, {"LOANAMT", "100000"}, {"PAYMENT", "1028.61"},
                               {"NOTEPUR", "95000"}, {"REM_BAL", "100000"}, {"BALLON_AMT", "80000"},
                               {"INCR_LOAN", "T"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "INV1"}, {"INV_NAME", "One"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "INV2"}, {"INV_NAME", "Two"}});
        data->CurAccount = "H700";
        // With D the dialog comes up during creation, which 7 does not do, so the answers have to
        // be queued before the window is made.
        setOptions({{6, 'D'}});
    }
    // The fraction is a part of 1, so 0.4 is a share of 40%. The kind says whether the fee is a
    // percentage or a dollar amount.
    void share(const std::string& account, const std::string& inv, const std::string& amount,
               const std::string& fraction, const std::string& kind = "%", const std::string& fee = "1.5")
    {
        folder.addRow("SHARE", {{"ACCOUNT", account}, {"INV_NUM", inv}, {"AMT_INVEST", amount},
                                {"PRCT_SHARE", fraction}, {"DATE_IN", "20240101"}, {"SRVC_D_P", kind},
                                {"SRVC_FEE", fee}});
    }
};

// 40% of the payment of 1,028.61 is 411.44, which with the 40,000.00 gives the 40,411.44 of record
// 231. Record 337 sets the share against the note of 95,000: 40,000 of it is 42.1053%.
TEST_F(DocPrepShares, OneShareRow)
{
    share("H700", "INV1", "40000", "0.4");
    answer(ui::mrYes);
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_TRUE(w->Proceed);
    ASSERT_EQ(based.size(), 1u);
    EXPECT_TRUE(based[0]);  // INCR_LOAN: the base amount can be chosen
    const std::pair<int, std::string> expected[] = {
        {42, "40,000.00"}, {43, "40.0000"}, {230, "411.44"}, {231, "40,411.44"}, {234, "40,000.00"},
        {337, "42.1053"},  {232, "1.500%"}, {675, ""},       {38, "One"},        {1, "L"}, {261, ""}};
    for (const auto& [record, text] : expected)
        EXPECT_EQ(v(record), text) << "record " << record;
}

// Choosing all takes the investor's rows together: 25,000 + 25,000 - 5,000 is 45,000.00, and the
// two fractions of 0.25 make 50%. The withdrawal has a fraction of 0, so it lowers the amount but
// not the percentage. The 47,500.00 is half of the 95,000 note, and the fee shown is that of the
// last row.
TEST_F(DocPrepShares, TheWholeHoldingWithAWithdrawal)
{
    share("H700", "INV1", "25000", "0.25", "%", "1.0");
    share("H700", "INV1", "25000", "0.25", "%", "1.5");
    share("H700", "INV1", "-5000", "0", "$", "25.50");
    answer(ui::mrYes, true);
    auto w = std::make_unique<TfrmDocPrep>();
    const std::pair<int, std::string> expected[] = {
        {42, "45,000.00"}, {43, "50.0000"}, {675, "50000.0000"}, {337, "47,500.00"}, {231, "40,000.00"},
        {232, "$25.5"}};
    for (const auto& [record, text] : expected)
        EXPECT_EQ(v(record), text) << "record " << record;
}

// Choosing the note amount makes 95,000 the base, and 40,000 of that is 42.1053% instead of 40%.
// The choice belongs to the window: the next one starts from the loan amount of 100,000 again.
TEST_F(DocPrepShares, TheNoteAmountIsTheBaseOfThisWindowOnly)
{
    share("H700", "INV1", "40000", "0.4", "$", "25");
    answer(ui::mrYes, false, true);
    {
        auto w = std::make_unique<TfrmDocPrep>();
        EXPECT_EQ(w->BaseAmount, base::Currency::fromInt(95000));
        EXPECT_EQ(v(43), "42.1053");
        EXPECT_EQ(v(623), "95,000.00");
        EXPECT_EQ(v(232), "$25");
    }
    answer(ui::mrCancel);
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_EQ(w->BaseAmount, base::Currency::fromInt(100000));
    EXPECT_EQ(v(623), "100,000.00");
    // Cancel leaves Proceed false, yet the window is created and its loan figures are written.
    EXPECT_FALSE(w->Proceed);
}

// The dialog comes once for each share row. Yes takes the row, No moves to the next one and Cancel
// ends the walk.
TEST_F(DocPrepShares, TheDialogPerShareUntilOkOrCancelAndNeverForWord97)
{
    share("H700", "INV1", "40000", "0.4");
    share("H700", "INV2", "60000", "0.6");
    // Next on every row: the table as the creation wrote it, no lender document.
    answer(ui::mrNo);
    answer(ui::mrNo);
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_EQ(shown.size(), 2u);
    // Kept as the state to return to: a lender template for which no share is chosen must leave
    // the table exactly like this and open nothing.
    const auto created = values();
    EXPECT_EQ(v(42), "");
    answer(ui::mrNo);
    answer(ui::mrNo);
    choose("Investor letter");
    w->btnOKClick();
    EXPECT_EQ(values(), created);
    EXPECT_TRUE(opened.empty());
    w.reset();
    // Cancel on the first row ends the walk.
    shown.clear();
    answer(ui::mrCancel);
    w = std::make_unique<TfrmDocPrep>();
    // Two shares exist, so a single dialog shows that the second was not offered after Cancel.
    EXPECT_EQ(shown.size(), 1u);
    w.reset();
    shown.clear();
    setOptions({{6, '7'}});
    w = std::make_unique<TfrmDocPrep>();
    EXPECT_TRUE(shown.empty());
}

// A share whose investor is missing is reported and passed over without a dialog, so the one
// queued answer goes to INV1. A missing date in is reported too, but the share can still be used
// and its caption just ends after Dated.
TEST_F(DocPrepShares, AMissingInvestorOrDateInOnlyWarns)
{
    share("H700", "INV0", "1000", "0.01");  // no such investor: its row offers nothing
    folder.addRow("SHARE", {{"ACCOUNT", "H700"}, {"INV_NUM", "INV1"}, {"AMT_INVEST", "40000"}, {"PRCT_SHARE", "0.4"}});
    answer(ui::mrYes);
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_TRUE(qvtest::prompts().saw("Unable to find Investor INV0"));
    EXPECT_TRUE(qvtest::prompts().saw("Please fill the DATE IN for Investor INV1"));
    EXPECT_EQ(shown, std::vector<std::string>{"Create Document for Investor INV1 - One"});
    EXPECT_EQ(items[0], "This Amount $40,000.00  Dated ");
    EXPECT_EQ(v(38), "One");
    EXPECT_EQ(v(42), "40,000.00");
}

TEST_F(DocPrepShares, NoShareRowAndNoLoanRow)
{
    // Without a share row record 261 is marked. The window is created all the same, with the
    // message as the only notice.
    auto w = std::make_unique<TfrmDocPrep>();
    EXPECT_EQ(v(261), "XX");
    EXPECT_TRUE(qvtest::prompts().saw("No distribution found for Loan# H700"));
    w.reset();
    // Another loan row is current: no fee totals, no share figures of that loan.
    folder.addRow("BORROWER", {{"ACCOUNT", "C300"}, {"L_NAME", "Nolan"}});
    // C300 has a share but no loan. Amounts and percentages need the loan and stay empty, the base
    // is zero, and the investor's name, which comes from another table, is still written.
    share("C300", "INV1", "40000", "0.4");
    data->CurAccount = "C300";
    answer(ui::mrYes);
    w = std::make_unique<TfrmDocPrep>();
    EXPECT_EQ(w->BaseAmount, base::Currency{});
    for (int record : {623, 624, 625, 626, 627, 42, 43, 230, 231, 232, 234, 337, 675})
        EXPECT_EQ(v(record), "") << "record " << record;
    EXPECT_EQ(v(38), "One");
}

// The investor is already known from creation, so no dialog appears and the share amount of record
// 42 stays empty, even though INV1 does hold a share in a loan.
TEST_F(DocPrepShares, AnInvestorWindowRunsNoShareWriterOnALenderTemplate)
{
    share("H700", "INV1", "40000", "0.4");
    data->InvestorDocs = true;
    data->CurInvestor = "INV1";
    auto w = std::make_unique<TfrmDocPrep>();
    choose("Investor letter");
    w->btnOKClick();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(v(42), "");
    EXPECT_EQ(v(38), "One");
}

// ---- the loan terms, closing costs and note sale ---------------------------------------------

class LoanVariables : public DocPrepVariables {
protected:
    using Records = std::vector<std::pair<int, std::string>>;
    // A borrower with this loan row; its documents prepared once, the table's values kept.
    void prepare(const std::string& account, qvtest::FieldValues loan)
    {
        // Adds the borrower and the loan under the same account; the account goes in front of the
        // fields the test supplies, so a case lists nothing but what it is about.
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"L_NAME", "Case"}});
        loan.insert(loan.begin(), {"ACCOUNT", account});
        folder.addRow("LOAN", loan);
        data->CurAccount = account;
        auto w = std::make_unique<TfrmDocPrep>();
        // A failed creation returns from here before the values are read, leaving those of the
        // account before.
        ASSERT_FALSE(w->CreationFailed()) << account;
        prepared = values();
    }
    // Compares with the values kept by the last prepare and does not read the table again, so
    // prepare has to come first.
    void expect(const std::string& what, const Records& records) const
    {
        for (const auto& [record, text] : records)
            EXPECT_EQ(prepared[static_cast<std::size_t>(record - 1)], text) << what << ", record " << record;
    }
    struct Case {
        const char* what;
        qvtest::FieldValues loan;
        Records records;
    };
    // Accounts are numbered from L1 in the order of the cases, and messages name them that way:
    // the fourth case is L4. Moving a case changes its account. Rows of earlier cases stay in the
    // tables.
    void run(const std::vector<Case>& cases)
    {
        int n = 0;
        for (const Case& c : cases) {
            prepare("L" + std::to_string(++n), c.loan);
            expect(c.what, c.records);
        }
    }
    std::vector<std::string> prepared;
};

// The term of 360 months is 30.0 years and 100 months are 8.3. A first payment on the 1st is
// written 1st, one on the 15th just 15. Positions 1 and 2 become First and Second, while 4 and 0
// stay numbers. Letters count by case: P is Principal where a small p gives Agent.
TEST_F(LoanVariables, TermsDatesPositionAndType)
{
    // One case has P_OR_R set to R, which makes the window ask for the payoff; one answer is
    // enough for the four windows.
    qvtest::prompts().answerText(K::Input, "0", "Amount to pay off Refinance $");  // the refinance
    run({
        {"term of 30 years, a five-year balloon",
         {{"TERM", "360"}, {"CLOSE_DATE", "20240115"}, {"BALLON_DAY", "20290114"}, {"BALLON_MOS", "60"},
          {"DATE_FUND", "20240110"}, {"DATE_PMT_1", "20240201"}, {"POSITION", "2"}, {"TYPE_LOAN", "M"},
          {"RATE", "9.5"}, {"AGT_PRIN", "P"}, {"ADJUSTABLE", "F"}, {"P_OR_R", "R"},
          {"BENE_NUM", "2"}, {"LATE_CHRG", "25"}},
         {{23, "360"}, {673, "30.0"}, {674, "60.0"}, {26, "60"}, {665, "5.0"}, {220, "March 10, 2024"},
          {27, "01/14/2029"}, {30, "01/10/2024"}, {29, ""}, {22, "9.500"}, {45, "1st"}, {65, "Second"},
          {67, "M"}, {215, ""}, {216, ""}, {217, ""}, {66, "Principal"}, {214, "XX"}, {213, ""}, {223, "XX"},
          {222, ""}, {227, "XX"}, {485, ""}, {228, ""}, {219, "XX"}, {218, ""}, {408, "XX"}, {409, ""}}},
        {"a term of 100 months, the 15th, position 4",
         {{"TERM", "100"}, {"DATE_PMT_1", "20240215"}, {"POSITION", "4"}, {"TYPE_LOAN", "A"}, {"AGT_PRIN", "p"},
          {"ADJUSTABLE", "f"}, {"P_OR_R", "p"}},
         {{673, "8.3"}, {45, "15"}, {65, "4"}, {67, "Amortized"}, {215, "XX"}, {66, "Agent"}, {213, "XX"},
          {214, ""}, {222, "XX"}, {223, ""}, {228, "XX"}, {485, ""}, {218, "XX"}, {409, "XX"}}},
        // Nothing counted from 30 December 1899: no first payment, no closing or balloon date.
        {"blank dates, position 0",
         {{"TERM", "0"}, {"POSITION", "0"}, {"TYPE_LOAN", "P"}, {"BALLON_DAY", "20290114"}},
         {{45, ""}, {674, ""}, {65, "0"}, {67, "Partially Amortized"}, {217, "XX"}, {673, "0.0"}, {31, ""}}},
        {"a closing date without a balloon date",
         {{"CLOSE_DATE", "20240115"}, {"POSITION", "1"}, {"TYPE_LOAN", "I"}},
         {{674, ""}, {65, "First"}, {67, "Interest Only"}, {216, "XX"}, {584, "01/15/2024"}}},
    });
    // The funding date is asked for, the writing goes on.
    EXPECT_TRUE(qvtest::prompts().saw("Please fill in the FUNDING DATE for Loan L4"));
}

// 100,000 less 3,000 points, 50,000 payoff, 250 and 750 leaves 46,000.00. Exactly 0 still counts
// as proceeds to the borrower; below 0 the other mark is set. The closing costs run from 1 to 13
// plus 14.25, together 105.25, with the LENDORIG of 99 left out, and the seven charges make
// 2,800.50.
TEST_F(LoanVariables, NetProceedsAmountFinancedAndDeductions)
{
    // TOTFEES is summed from the fees when the window opens: the points are the fees here.
    run({
        {"proceeds to the borrower",
         {{"LOANAMT", "100000"}, {"TOTPOINTS", "3000"}, {"ENC_PAYOFF", "50000"}, {"CREDIT_LIF", "250"},
          {"OTHER_OBL", "750"}, {"APRFEES", "2500"}, {"APP_FEE", "0"}},
         {{20, "100,000.00"}, {129, "3,000.00"}, {130, "46,000.00"}, {258, "XX"}, {259, ""}, {484, "54,000.00"},
          {134, "97,500.00"}, {512, "2,500.00"}, {372, "0.00"}, {128, "50,000.00"}}},
        {"nothing left", {{"LOANAMT", "3000"}, {"TOTPOINTS", "3000"}}, {{130, "0.00"}, {258, "XX"}, {259, ""}}},
        {"the borrower owes",
         {{"LOANAMT", "1000"}, {"TOTPOINTS", "3000"}},
         {{130, "-2,000.00"}, {258, ""}, {259, "XX"}, {484, "3,000.00"}}},
        {"the fourteen closing costs and the seven charges",
         {{"PROC_FEE", "1"}, {"DOC_PREP", "2"}, {"APP_FEE", "3"}, {"ESCROW", "4"}, {"ODD_DAYS", "5"}, {"TITLE", "6"},
          {"NOTORY", "7"}, {"RECORDING", "8"}, {"CR_REPORT", "9"}, {"OTHER_FEES", "10"}, {"OTHER_FEE2", "11"},
          {"OTHER_FEE3", "12"}, {"OTHER_FEE4", "13"}, {"OTHER_FEE5", "14.25"}, {"CREDIT_INS", "100"},
          {"BENE_STAT", "200"}, {"RECON", "300"}, {"ENC_PAYOFF", "400"}, {"PROP_TAXES", "500"}, {"TAX_SERV", "600"},
          {"OTHER_OUT", "700.5"}, {"LENDORIG", "99"}},
         {{127, "105.25"}, {128, "2,800.50"}}},
    });
}

// The penalty is six months of interest at 10% on 80% of the loan: 80,000 x 10% / 12 x 6 =
// 4,000.00. The years until it ends need a funding date, so without one record 678 is empty while
// the amount stands.
TEST_F(LoanVariables, PrepaymentPenalty)
{
    const qvtest::FieldValues penalty = {{"PPP_USED", "T"}, {"PPP_MO", "6"},          {"RATE", "10"},
                                         {"PPP_BAL", "80"},  {"LOANAMT", "100000"},   {"PPP_UNPBAL", "F"},
                                         {"DATE_FUND", "20240101"}, {"PPP_EXP", "20260101"}};
    // Puts the changed fields behind the common ones. A field named twice then takes the later
    // value, which is how PPP_USED turns from T to F.
    auto with = [&](qvtest::FieldValues more) {
        qvtest::FieldValues all = penalty;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    run({
        {"on the loan amount",
         penalty,
         {{679, "4,000.00"}, {667, "80 % of loan amount"}, {666, "6"}, {677, "6"}, {257, "XX"}, {256, ""},
          {668, "01/01/2026"}, {678, "2.0"}}},
        {"on the unpaid balance", with({{"PPP_UNPBAL", "T"}}), {{667, "80 % of the unpaid loan balance"}}},
        {"without a funding date", with({{"DATE_FUND", ""}}), {{678, ""}, {679, "4,000.00"}}},
        {"none",
         with({{"PPP_USED", "F"}}),
         {{677, "No pre-payment penalty"}, {256, "XX"}, {257, ""}, {666, ""}, {667, ""}, {668, ""}, {678, ""},
          {679, ""}}},
    });
}

// 20 shows the base, now 90,000, and interest per day follows it: 90,000 x 10% / 360 = 25.00. The
// penalty would be 3,600.00 on that base; 4,000.00 shows that it is still worked out on the loan
// amount of 100,000.
TEST_F(LoanVariables, TheNoteAmountIsTheBaseButThePenaltyStaysOnTheLoanAmount)
{
    setOptions({{6, 'D'}});
    folder.addRow("INVESTOR", {{"INV_NUM", "INV1"}, {"INV_NAME", "One"}});
    folder.addRow("SHARE", {{"ACCOUNT", "N1"}, {"INV_NUM", "INV1"}, {"AMT_INVEST", "90000"}, {"PRCT_SHARE", "1"},
                            {"DATE_IN", "20240101"}});
    // Queued before prepare, because under option D the dialog comes up while the window is
    // created.
    answer(ui::mrYes, false, true);
    prepare("N1", {{"LOANAMT", "100000"}, {"NOTEPUR", "90000"}, {"NOTESEL", "90000"}, {"INCR_LOAN", "T"},
                   {"RATE", "10"}, {"PPP_USED", "T"}, {"PPP_MO", "6"}, {"PPP_BAL", "80"}, {"ENC_SENIOR", "10000"},
                   {"APRFEES", "1000"}});
    expect("after the Note Amount choice",
           {{20, "90,000.00"}, {130, "90,000.00"}, {134, "89,000.00"}, {229, "100,000.00"}, {264, "25.00"},
            {340, "0.00"}, {342, "10.00"}, {679, "4,000.00"},
            {206, vem32::AmountInWords(base::Currency::fromInt(90000))}});
}

// The limit lies just above 1.00: at 1.00 the last payment is called FINAL, at 1.01 BALLOON. The
// number of payments follows another rule, since any amount but 0 gives the 60 months less one,
// 59, and 0 gives the full term of 360.
TEST_F(LoanVariables, BalloonAndRegularPayments)
{
    run({
        {"a balloon of 1.00 is none, yet one payment fewer",
         {{"BALLON_AMT", "1"}, {"BALLON_MOS", "60"}, {"TERM", "360"}},
         {{224, ""}, {225, "XX"}, {226, "FINAL"}, {263, "59"}, {25, "1.00"}}},
        {"no balloon", {{"BALLON_AMT", "0"}, {"BALLON_MOS", "60"}, {"TERM", "360"}}, {{225, "XX"}, {263, "360"}}},
        {"a balloon",
         {{"BALLON_AMT", "1.01"}, {"BALLON_MOS", "60"}, {"TERM", "360"}},
         {{224, "XX"}, {225, ""}, {226, "BALLOON"}, {263, "59"}}},
    });
}

// A fee goes into one of two records, depending on its letter: the application fee of 100 is in 93
// when its letter is Y and in 94 otherwise. Just a capital Y counts, and an empty letter field
// sends the fees to the second record.
TEST_F(LoanVariables, ClosingCostItemsByTheirBrokerLetter)
{
    // The string counts from 0 and the positions from 1, so index 1 is position 2.
    std::string letters(12, 'N');
    letters[1] = letters[2] = letters[9] = 'Y';  // positions 2, 3 and 10
    const qvtest::FieldValues fees = {{"APP_FEE", "100"}, {"ESCROW", "200"},    {"TITLE", "300"},
                                      {"ODD_DAYS", "40"}, {"OTHER_FEE2", "55"}, {"OTHER_FEED", "Courier"},
                                      {"ODD_DAY_N", "12"}, {"OTHER_FEES", "0"}};
    auto with = [&](const std::string& ppp1) {
        qvtest::FieldValues all = fees;
        all.push_back({"PPP_1", ppp1});
        return all;
    };
    run({
        {"paid to the broker at 2, 3 and 10",
         with(letters),
         {{93, "100.00"}, {94, ""}, {95, "200.00"}, {96, ""}, {97, ""}, {98, "300.00"}, {46, "40.00"}, {77, ""},
          {99, ""}, {100, "0.00"}, {461, ""}, {462, "55.00"}, {111, "Courier"}, {371, "12"}, {109, "0.00"}}},
        {"no letters",
         with(""),
         {{93, ""}, {94, "100.00"}, {96, "200.00"}, {98, "300.00"}, {77, "40.00"}, {46, ""}, {462, "55.00"},
          {437, "0.00"}, {436, ""}}},
        {"a lower-case y is not the broker's", with("Ny"), {{93, ""}, {94, "100.00"}}},
    });
}

// A day's interest is 100,000 x 12% / 360 = 33.33. Liens that stay, less the senior ones, give the
// difference in record 244: equal sums give 0.00 and one mark, 60,000 against 50,000 gives
// 10,000.00 and the other. Months of 0 leave their record empty, though the amount beside them is
// still printed.
TEST_F(LoanVariables, ReservesLienTotalsPerDiemAndWords)
{
    const qvtest::FieldValues loan = {{"RATE", "12"},          {"LOANAMT", "100000"},  {"PAYMENT", "1028.61"},
                                      {"ENC_STAY", "50000"},   {"ENC_SENIOR", "50000"}, {"HAZ_R_MO", "0"},
                                      {"HAZ_R_AMT", "150"},    {"LEND_ADDIT", "0"},     {"MOR_R_MO", "3"},
                                      {"ENC_PAYOFF", "1234567890.12"}};
    run({
        {"360-day basis",
         loan,
         {{264, "33.33"}, {244, "0.00"}, {322, ""}, {323, "XX"}, {245, "50,000.00"}, {229, "150,000.00"},
          {438, ""}, {439, "150.00"}, {440, "3"}, {441, ""}, {444, "XX"}, {445, ""}, {446, ""}, {208, ""},
          {260, "1,234,567,890.12"}, {280, "0.00"},
          {205, vem32::AmountInWords(base::Currency::fromReal(1028.61))},
          {206, vem32::AmountInWords(base::Currency::fromInt(100000))}}},
        {"more liens stay than are senior",
         {{"ENC_STAY", "60000"}, {"ENC_SENIOR", "50000"}, {"INT_PAID_2", "20240301"}, {"LEND_ADDIT", "500"},
          {"HAZ_R_MO", "2"}},
         {{244, "10,000.00"}, {322, "XX"}, {323, ""}, {208, "March 1, 2024"}, {445, "XX"}, {446, "500.00"},
          {444, ""}, {438, "2"}, {264, "0.00"}}},
    });
    // Option 13 set to 5 changes the year to 365 days, and the same loan gives 12,000 / 365 =
    // 32.88.
    setOptions({{6, '7'}, {13, '5'}});
    prepare("P365", loan);
    expect("365-day basis", {{264, "32.88"}});
}

// A sale at 95,000 is 5% below the loan, and 10% on 100,000 is a yield of 10.53% on 95,000. With a
// price or a base of 0 the yield is written as 0.00, as there is nothing to divide by. A date of
// 31 December 1900 is treated as blank, while 2 January 1901 is printed.
TEST_F(LoanVariables, NoteSaleAndDisclosureTexts)
{
    run({
        {"sold at a discount",
         {{"NOTESEL", "95000"}, {"LOANAMT", "100000"}, {"RATE", "10"}, {"CLOSE_DATE", "20240615"},
          {"PRELIMDATE", "19001231"}, {"TYPE_LOAN", "5"}, {"NOTESEL_D", "T"}, {"COMM_OTHLN", "C"},
          {"NOTED", "20240301"}, {"NOTEO", "Note Owner"}, {"NOTESEL_Y", "9.1234"}, {"BALLON_MOS", "60"},
          {"DRE_PRNMAX", "24"}},
         {{340, "-5.00"}, {342, "10.53"}, {828, "June 14, 2024"}, {823, ""}, {837, "365"}, {656, "XX"}, {662, "E"},
          {657, "C"}, {343, "March 1, 2024"}, {207, "Note Owner"}, {486, "9.123"}, {336, "95,000.00"}, {351, ""},
          {822, "24"}, {681, ""}}},
        {"given away",
         {{"NOTESEL", "0"}, {"LOANAMT", "100000"}, {"RATE", "10"}, {"BALLON_MOS", "60"}, {"DRE_PRNMAX", "24"},
          {"PRELIMDATE", "19010102"}, {"TYPE_LOAN", "D"}, {"COMM_OTHLN", "c"}},
         {{340, "-100.00"}, {342, "0.00"}, {828, "36"}, {823, "January 2, 1901"}, {837, "365"}, {656, ""},
          {662, ""}, {657, ""}}},
        {"no base amount",
         {{"NOTESEL", "95000"}, {"LOANAMT", "0"}, {"RATE", "10"}, {"TYPE_LOAN", "A"}, {"DRE_PRNMAX", "11.5"},
          {"BALLON_MOS", "24"}},
         {{340, "0.00"}, {342, "0.00"}, {837, "360"}, {828, "12"}}},
    });
}

// Payments of a step are interest on the loan at the step's rate: 100,000 at 7.5% over 12 is
// 625.00 and at 8% it is 666.67. The step's date decides whether it exists: with STEP3DATE empty
// record 635 is blank, though the rate and its payment are still given.
TEST_F(LoanVariables, StepRates)
{
    run({
        {"a second step, no third",
         {{"LOANAMT", "100000"}, {"STEP1TERM", "12"}, {"STEP2DATE", "20250601"}, {"STEP2TERM", "24"},
          {"STEP2RATE", "7.5"}, {"STEP2PMT", "700"}, {"STEP3RATE", "8"}, {"INCR_LOAN", "T"}},
         {{367, "12"}, {630, "Starting June 1, 2025"}, {631, "24"}, {632, "7.500%"}, {633, "$700.00"},
          {634, "$625.00"}, {635, ""}, {637, "8.000%"}, {639, "$666.67"}, {640, ""}, {644, "$0.00"}, {669, "XX"},
          {670, ""}, {695, "XX"}}},
        {"a step dated 1900 is no step",
         {{"LOANAMT", "1000"}, {"STEP2DATE", "19001231"}, {"INCR_LOAN", "F"}},
         {{630, ""}, {669, ""}, {670, "XX"}}},
    });
}

// Another account's loan row must not fill this borrower's documents.
TEST_F(LoanVariables, ABorrowerWithoutALoanRowGetsNoLoanVariables)
{
    // Puts a complete loan of another account into the table, with values that would be seen at
    // once in the wrong document.
    prepare("WITH", {{"LOANAMT", "100000"}, {"TERM", "360"}, {"PPP_USED", "F"}, {"NOTESEL", "1"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "WITHOUT"}, {"L_NAME", "Nolan"}});
    data->CurAccount = "WITHOUT";
    qvtest::prompts().clear();
    {
        auto w = std::make_unique<TfrmDocPrep>();
        ASSERT_FALSE(w->CreationFailed());
        // The window's table is where the failed search left it; put another loan row there.
        data->tblLoans.first();
        ASSERT_FALSE(data->tblLoans.eof());
        // Called by hand with a stranger's row current. The writer has to compare the account
        // itself; a row being there is not enough.
        w->WriteLoanVariables();
    }
    EXPECT_TRUE(qvtest::prompts().saw("Unable to find Loan WITHOUT"));
    // That message belongs to the loan terms, so its absence shows that the writer gave up before
    // reaching them.
    EXPECT_FALSE(qvtest::prompts().saw("FUNDING DATE"));
    const auto v = values();
    EXPECT_EQ(v[1], "WITHOUT");
    // Goes through the rows of the five loan sections and not a fixed list of numbers, so a record
    // added to one of them is covered as well.
    for (const core::MergeSection s :
         {core::MergeSection::LoanTerms, core::MergeSection::ClosingCosts, core::MergeSection::NoteSale,
          core::MergeSection::StepRates, core::MergeSection::Disclosure})
        for (const core::MergeRow& row : core::MergeSectionRows(s))
            EXPECT_EQ(v[static_cast<std::size_t>(row.record - 1)], "") << "record " << row.record;
}

class PropertyVariables : public LoanVariables {
protected:
    // An account with this loan and property row (none when property is empty).
    void prepareWith(const std::string& account, qvtest::FieldValues loan, qvtest::FieldValues property)
    {
        // An empty list means that the account has no property row at all, which is not the same
        // as a row with empty fields.
        if (!property.empty()) {
            property.insert(property.begin(), {"ACCOUNT", account});
            folder.addRow("PROPERTY", property);
        }
        // Messages of earlier accounts are cleared here, so a later look at the prompts concerns
        // this account.
        qvtest::prompts().clear();
        prepare(account, std::move(loan));
    }
    void SetUp() override
    {
        LoanVariables::SetUp();
        data->CompanyName = "Acme Lending";
        folder.setCompany({{"CO_STREET", "1 Main St"}, {"CO_CITY", "Fresno"}, {"CO_STATE", "CA"},
                           {"CO_PHONE", "555-0100"}, {"CO_LICENSE", "LIC-7"}, {"NMLS_NUM", "NM123"}});
        // Another account's property and notes come first in the tables: none of them may be taken.
        folder.addRow("PROPERTY", {{"ACCOUNT", "A1"}, {"ESCROW_CO", "Other Escrow"}, {"TAX_DEL", "0"},
                                   {"OWNER_OCC", "F"}, {"INS_ONAME", "Other Owner"}});
        folder.addRow("NOTES", {{"ACCOUNT", "A1"}, {"CODE", "LEGAL_DE"}, {"COMMENT", "Other lot"}});
    }
};

// The broker's value counts unless it is 0, then the appraised one. With 250,000 and liens of
// 150,000 in total, 100,000.00 is left and the ratio is 60.00%; with 260,000 it is 57.69%. Without
// a value the ratio is blank, as it would divide by 0, and the rest is -150,000.00. Blanks and
// case around tax notice do not matter, but further words do.
TEST_F(PropertyVariables, ValueForLendingEquityTaxesAndIncome)
{
    const qvtest::FieldValues loan = {{"LOANAMT", "100000"}, {"ENC_SENIOR", "50000"}};
    struct Case {
        const char* what;
        qvtest::FieldValues property;
        Records records;
    };
    const Case cases[] = {
        {"the broker's value",
         {{"BKR_VALUE", "250000"}, {"APP_VALUE", "260000"}, {"TAX_SOURCE", "  tax notice "}, {"TAX_DEL", "0"},
          {"INC_Y_N", "F"}, {"INC_GROSS", "1000"}, {"OWNER_OCC", "T"}, {"ESCROW_CO", "Sure Escrow"},
          {"APP_STREET", "1 Elm St"}, {"APP_CITY", "Fresno"}, {"IMP_AGE", "12"}, {"RE_FEE", "1500.5"},
          {"INS_AMT", "300000"}, {"TAXES", "2400"}, {"INS_DUE", "20250101"}},
         {{247, "250,000.00"}, {246, "100,000.00"}, {172, "60.00"}, {250, "260,000.00"}, {255, "250,000.00"},
          {301, "XX"}, {302, ""}, {303, "XX"}, {304, ""}, {249, ""}, {653, ""}, {310, ""}, {311, ""}, {211, "XX"},
          {212, ""}, {47, "Sure Escrow"}, {254, "1 Elm St, Fresno"}, {490, "Fresno"}, {307, "12"}, {664, "1500.5"},
          {56, "300,000.00"}, {248, "2,400.00"}, {57, "January 1, 2025"}}},
        {"the appraised value, a year after the words, delinquent taxes and income",
         {{"BKR_VALUE", "0"}, {"APP_VALUE", "260000"}, {"TAX_SOURCE", "TAX NOTICE 2024"}, {"TAX_DEL", "12.5"},
          {"INC_Y_N", "T"}, {"INC_GROSS", "1000"}, {"INC_NET", "800"}, {"OWNER_OCC", "F"}},
         {{247, "260,000.00"}, {246, "110,000.00"}, {172, "57.69"}, {301, ""}, {302, "XX"}, {304, "XX"},
          {249, "12.50"}, {303, ""}, {653, "XX"}, {310, "1,000.00"}, {311, "800.00"}, {211, ""}, {212, "XX"},
          {57, ""}, {254, ","}}},
        {"no value", {{"BKR_VALUE", "0"}, {"APP_VALUE", "0"}}, {{247, "0.00"}, {246, "-150,000.00"}, {172, ""}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        prepareWith("P" + std::to_string(++n), loan, c.property);
        expect(c.what, c.records);
        EXPECT_FALSE(qvtest::prompts().saw("Unable to find Property")) << c.what;
    }
}

// Option 25 set to Y puts the broker of the property row in the company's records. A field the
// broker lacks stays empty: the company's state or licence beside another firm's name would be
// wrong.
TEST_F(PropertyVariables, TheCompanyOrTheBrokerOfAnOutsideServicer)
{
    const qvtest::FieldValues property = {{"RE_CO", "Broker Co"}, {"RE_STREET", "2 Oak"}, {"RE_CITY", "Clovis"},
                                          {"RE_PHONE", "555-0200"}, {"RE_LIC", ""}, {"RE_NMLS", "RN9"}};
    prepareWith("OWN", {{"LOANAMT", "1000"}}, property);
    expect("the company's own",
           {{80, "Acme Lending"}, {81, "1 Main St"}, {82, "Fresno"}, {83, "CA"}, {84, "555-0100"}, {85, "LIC-7"},
            {671, "NM123"}, {492, "Broker Co"}});
    setOptions({{6, '7'}, {25, 'Y'}});
    prepareWith("OUT", {{"LOANAMT", "1000"}}, property);
    expect("an outside servicer",
           {{80, "Broker Co"}, {81, "2 Oak"}, {82, "Clovis"}, {83, ""}, {84, "555-0200"}, {85, ""}, {671, "RN9"}});
    // Even with no broker at all the company's own data does not come back.
    prepareWith("EMPTY", {{"LOANAMT", "1000"}}, {{"RE_CO", ""}});
    expect("an outside servicer without broker data", {{80, ""}, {81, ""}, {83, ""}, {671, ""}});
}

// Another account's property must not describe this loan's security.
TEST_F(PropertyVariables, NoPropertyRowWritesNoPropertyRecord)
{
    // Commercial data and the company do not depend on the property, so they must still be written
    // when the property section is left empty.
    folder.addRow("COMMERC", {{"ACCOUNT", "NOPROP"}, {"BCORP_NAME", "Corp"}});
    prepareWith("NOPROP", {{"LOANAMT", "100000"}, {"ENC_SENIOR", "50000"}}, {});
    EXPECT_TRUE(qvtest::prompts().saw("Unable to find Property NOPROP"));
    for (const core::MergeRow& row : core::MergeSectionRows(core::MergeSection::Property))
        EXPECT_EQ(prepared[static_cast<std::size_t>(row.record - 1)], "") << "record " << row.record;
    expect("no property", {{629, ""}, {80, "Acme Lending"}, {83, "CA"}, {590, "Corp"}});
}

// The description fills six records of 65 characters, 390 in all, and the clause five of 70, 350
// in all. Line breaks are taken out first: the 50 A's are followed at once by 15 B's, and the
// other 33 go to the next record.
TEST_F(PropertyVariables, LegalDescriptionAndPrepaymentClause)
{
    const std::string legal100 = std::string(50, 'A') + "\r\n" + std::string(48, 'B');
    std::string legal500;
    // Each turn adds 10 characters, and the changing digit makes it visible when a piece is cut at
    // the wrong place. The sixth piece starts at 5 x 65 = 325.
    for (int i = 0; i < 50; ++i)
        legal500 += "Lot" + std::to_string(i % 10) + "abcdef";
    ASSERT_EQ(legal500.size(), 500u);
    // The clause is kept under the account PPP. PPP1 merely starts with the same letters and must
    // not be taken for it.
    folder.addRow("NOTES", {{"ACCOUNT", "PPP1"}, {"CODE", "X"}, {"COMMENT", "Not the clause"}});
    folder.addRow("NOTES", {{"ACCOUNT", "LG1"}, {"CODE", "OTHER"}, {"COMMENT", "Not legal"}});
    folder.addRow("NOTES", {{"ACCOUNT", "LG1"}, {"CODE", "LEGAL_DE"}, {"COMMENT", legal100}});
    folder.addRow("NOTES", {{"ACCOUNT", "LG2"}, {"CODE", "LEGAL_DE"}, {"COMMENT", legal500}});
    folder.addRow("NOTES", {{"ACCOUNT", "LG3"}, {"CODE", "legal_de"}, {"COMMENT", "lower case"}});
    prepareWith("LG1", {{"LOANAMT", "1"}}, {{"TAX_DEL", "0"}});
    expect("100 characters",
           {{189, std::string(50, 'A') + std::string(15, 'B')}, {190, std::string(33, 'B')}, {191, ""}, {194, ""},
            {195, ""}, {199, ""}});
    EXPECT_FALSE(qvtest::prompts().saw("characters; the documents hold"));

    // 371 characters with the break, 370 without it, which is the number the message gives.
    // Records 196 to 199 take 280 of the 300 q's.
    const std::string clause = std::string(70, 'p') + "\n" + std::string(300, 'q');
    // Added after LG1 was prepared, whose clause records were therefore empty. The clause belongs
    // to no loan, so LG2 and LG3 both get it.
    folder.addRow("NOTES", {{"ACCOUNT", "PPP"}, {"CODE", ""}, {"COMMENT", clause}});
    prepareWith("LG2", {{"LOANAMT", "1"}}, {{"TAX_DEL", "0"}});
    expect("500 characters and the clause",
           {{189, legal500.substr(0, 65)}, {194, legal500.substr(325, 65)}, {195, std::string(70, 'p')},
            {196, std::string(70, 'q')}, {199, std::string(70, 'q')}});
    EXPECT_TRUE(qvtest::prompts().saw("The legal description of LG2 has 500 characters; the documents hold the first 390."));
    EXPECT_TRUE(qvtest::prompts().saw("The prepayment clause has 370 characters; the documents hold the first 350."));

    // The code must be LEGAL_DE in capitals, so the description stays empty while the clause,
    // found by its account, is still there.
    prepareWith("LG3", {{"LOANAMT", "1"}}, {{"TAX_DEL", "0"}});
    expect("a lower-case code", {{189, ""}, {195, std::string(70, 'p')}});
}

TEST_F(PropertyVariables, NoteHolderCommercialDataAndTheLastValues)
{
    qvtest::FieldValues commercial = {
        {"ACCOUNT", "CM1"}, {"BCORP_NAME", "Borrow Corp"}, {"FUNDCNTFEE", "1.5"}, {"TAXINFODTE", "20240301"}};
    // Names have two digits, CUSTOM01 to CUSTOM40, and go to the records from 840 on: number n is
    // in 839 + n, so 20 is in 859 and 40 in 879.
    for (int n = 1; n <= 40; ++n)
        commercial.push_back({"CUSTOM" + std::string(n < 10 ? "0" : "") + std::to_string(n), "c" + std::to_string(n)});
    folder.addRow("COMMERC", commercial);
    const qvtest::FieldValues loan = {{"LOANAMT", "1000"},      {"NOTEH_RATE", "8.5"}, {"NOTEPUR", "1234567.8"},
                                      {"NOTEO", "Holder"},      {"DOC", "T"},          {"NOTEL_INT", "20240105"},
                                      {"NOTEH_PAMT", "0"}};
    prepareWith("CM1", loan, {{"INS_ONAME", "Owner Name"}});
    expect("a commercial loan",
           {{533, "8.500%"}, {529, "$1,234,567.80"}, {539, "$0.00"}, {523, "Holder"}, {532, "01/05/2024"},
            {590, "Borrow Corp"}, {622, "1.5"}, {611, "03/01/2024"}, {840, "c1"}, {879, "c40"}, {859, "c20"},
            {628, "True"}, {629, "Owner Name"}});
    // The same loan without a commercial row. The row of CM1 is still in the table, and none of
    // its values may be found in records 590 to 622 or 840 to 879.
    prepareWith("CM2", loan, {{"INS_ONAME", "Second Owner"}});
    for (int r = 590; r <= 622; ++r)
        EXPECT_EQ(prepared[static_cast<std::size_t>(r - 1)], "") << "record " << r;
    for (int r = 840; r <= 879; ++r)
        EXPECT_EQ(prepared[static_cast<std::size_t>(r - 1)], "") << "record " << r;
    expect("no commercial row", {{628, "True"}, {629, "Second Owner"}, {533, "8.500%"}});
}

TEST_F(PropertyVariables, DisclosureScenariosImpoundsAndTheLoansSummary)
{
    // prepare adds a further borrower row for DR1, without income. This one comes first and is the
    // one found: the 7,416.67 below is 8,000 less 583.33.
    folder.addRow("BORROWER", {{"ACCOUNT", "DR1"}, {"L_NAME", "Income"}, {"TOT_INC", "8000"}});
    const qvtest::FieldValues loan = {{"LOANAMT", "100000"}, {"DRE_AMT_RT", "0"},  {"DRE_INT_RT", "7"},
                                      {"DRE_IMP_MI", "0"},    {"DRE_IMP_HZ", "600"}, {"TYPE_LOAN", "A"},
                                      {"RATE", "6"},          {"TERM", "360"},      {"PAYMENT", "599.55"},
                                      {"ADJUSTABLE", "F"}};
    prepareWith("DR1", loan, {{"TAXES", "2400"}});
    // Taxes of 2,400 and hazard insurance of 600 make the 3,000.00 of record 736, each with its
    // mark. The loan's own part is worked out apart from the scenario: 8,000 less the payment of
    // 599.55 is 7,400.45.
    expect("an interest-only scenario",
           {{746, "7.000%"}, {747, "$583.33"}, {751, "$7,416.67"}, {740, ""}, {739, "0.000"}, {734, "$0.00"},
            {732, "XX"}, {733, "XX"}, {736, "$3,000.00"}, {735, "XX"}, {730, ""}, {727, "$59.00"}, {707, "12"},
            {709, "60"}, {717, "60"}, {719, "1"}, {811, "$93,054.36"}, {812, "Yes"}, {813, "Decrease"},
            {801, "Fixed"}, {802, "Amortized"}, {803, "Fixed Rate 6.000%"}, {808, "$7,400.45"}, {804, "$599.55"}});
    qvtest::FieldValues mortgageInsurance = loan;
    mortgageInsurance.push_back({"DRE_IMP_MI", "25"});
    // Takes out the earlier DRE_IMP_MI of 0, the fourth field of the list, so the 25 just added is
    // the only one. A change in the order of the list above moves this position. The 25 and the
    // 600 for hazard insurance then make 625.00.
    mortgageInsurance.erase(mortgageInsurance.begin() + 3);
    prepareWith("DR2", mortgageInsurance, {});
    // Without the account's property its taxes count as 0 and are not marked.
    expect("mortgage insurance, no property", {{734, "XX"}, {732, ""}, {736, "$625.00"}});
}

} // namespace
