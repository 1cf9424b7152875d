// The structure update on fixture folders of older layouts: every header comes out in today's
// layout with its old rows, read back by an independent reader (python3-dbfread); the
// migrations that are due run once each, also over a retry; a table another program holds or a
// copy-back that fails leaves no row lost and no retry that could lose one.
#include "core/BackupForm.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Layouts.h"
#include "core/MakeNews.h"
#include "core/Main.h"
#include "core/Passwords.h"
#include "core/RecordCopy.h"
#include "core/LookupCodes.h"
#include "core/AccountMapDefaults.h"
#include "core/StructureUpdate.h"
#include "core/Users.h"
#include "core/UpdateJournal.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"
#include "xbase/Field.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QPushButton>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using K = qvtest::ScriptedPrompt::Kind;
using Strings = std::vector<std::string>;
using Fields = std::vector<xbase::FieldDef>;

namespace {

// The shell's exit status decides: 0 only when the interpreter starts and the import succeeds. A
// missing interpreter and a missing module therefore both give false, and the caller can skip
// instead of failing. Output is thrown away so that the test log stays readable.
bool HavePython()
{
    return std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0;
}

// The table as python3-dbfread reads it (recfactory=None): one line per row, the fields asked
// for separated by tabs (a name that stands twice gives its first value); the first line holds
// the field names of the header.
Strings ReadWithDbfread(const std::string& path, const std::string& fields)
{
    // The script lies beside the table for the time of one call and is removed before the return,
    // so later looks at the folder's files do not meet it.
    const std::string script = fs::path(path).parent_path().string() + "/read.py";
    {
        // The inner block closes the stream, and so flushes the script to disk, before the
        // interpreter is started on it.
        std::ofstream py(script);
        // Values arrive as Python prints them, and the expected texts are written in that form: a
        // numeric 500 comes as 500.0, a logical as False, the date 20240115 as 2024-01-15, and a
        // value of None as an empty text.
        py << "import sys, dbfread\n"
              "t = dbfread.DBF(sys.argv[1], recfactory=None, encoding='cp437', ignore_missing_memofile=True)\n"
              "print(','.join(t.field_names))\n"
              "want = sys.argv[2].split(',')\n"
              "for r in t:\n"
              "    d = {}\n"
              "    for k, v in r:\n"
              "        d.setdefault(k, v)\n"
              "    print('\\t'.join('' if d.get(f) is None else str(d.get(f)) for f in want))\n";
    }
    const std::string cmd = "/usr/bin/python3 " + script + " '" + path + "' '" + fields + "'";
    Strings lines;
    // When the pipe cannot be opened the result stays empty, and a caller using at() gets an
    // exception instead of a read past the end.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[8192];
        std::string line;
        // A buffer may hold only part of a line, so pieces are joined until the newline arrives. A
        // last line without a newline would be dropped, but the script's print ends each one.
        while (fgets(buf, sizeof buf, p)) {
            line += buf;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                lines.push_back(line);
                line.clear();
            }
        }
        pclose(p);
    }
    fs::remove(script);
    return lines;
}

// Each test makes today's empty folder look older, through oldLayout and an earlier LASTUPD, runs
// the real update window on it with runUpdate, and then inspects the files left on disk. The
// window takes no data module as an argument, so the fixture lends its own through the global
// Data.
class StructureUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data.Connect(folder.path());
        Data = &data;
        qvtest::prompts().tolerateMessages();
    }
    void TearDown() override
    {
        // No event loop runs here, so objects handed to deleteLater would linger. They are
        // destroyed now, while Data still points at a live module, and only then is the pointer
        // cleared. The member itself goes after TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Data = nullptr;
    }

    // The table rewritten in an older layout (its field list changed by `change`), its rows kept,
    // without an index file.
    void oldLayout(const std::string& file, const std::function<void(Fields&)>& change)
    {
        const std::string path = core::FileInFolder(folder.path(), file);
        const std::string base = file.substr(0, file.find('.'));
        const std::string tmp = folder.path() + "/OLDTMP.DBF";
        // The table moves out of the way first, because its own name is needed for the new file in
        // the older layout. The rows are then copied back from the temporary file.
        fs::rename(path, tmp);
        // The index file was built for the layout being replaced, so it must not stay beside the
        // rewritten table.
        core::DeleteFileInFolder(folder.path(), base + ".CDX");
        Fields fields = xbase::parseFieldList(core::FieldList(file));
        change(fields);
        xbase::createTable(path, fields);
        {
            // Both tables live in an inner block so that they are closed before the temporary file
            // is deleted. No tag is set on the source, so the rows are read and appended in record
            // order, which later checks by row position rely on.
            xbase::Table from(tmp);
            from.open(xbase::OpenMode::ReadOnly);
            xbase::Table to(path);
            to.open(xbase::OpenMode::Exclusive);
            for (from.first(); !from.eof(); from.next())
                core::AppendRecordCopy(from, to);
        }
        fs::remove(tmp);
    }
    static void setWidth(Fields& f, const std::string& name, int width)
    {
        // Every field of that name gets the width, and a name that is not in the list changes
        // nothing without a word. A misspelt name would leave a test running on today's layout.
        for (auto& d : f)
            if (d.name == name)
                d.width = width;
    }
    static void drop(Fields& f, const std::string& name)
    {
        // Removes the first field of that name only. The name must be in the list, since erasing
        // at the end position is undefined.
        f.erase(std::find_if(f.begin(), f.end(), [&](const xbase::FieldDef& d) { return d.name == name; }));
    }

    // Continue of a fresh window; true when the update went through.
    bool runUpdate(bool autoBackup = false, bool ask = false,
                   std::function<void(const std::string&)> checkpoint = {})
    {
        // A new window for each run means that a retry knows only what the earlier attempt left on
        // disk. A checkpoint that throws plays the part of a failure at that named point, and the
        // dialog result then is not Accepted.
        TfrmMakeNews w;
        w.Ask = ask;
        w.ckbxAutoBackup->setChecked(autoBackup);
        w.Checkpoint = std::move(checkpoint);
        w.ContinueBtnClick();
        return w.result() == QDialog::Accepted;
    }

    void expectHeadersAsLayouts()
    {
        // Both sides pass through formatFieldList, so the comparison covers the fields as parsed
        // and not how the layout text happens to be spelt. Tables the folder lacks are passed
        // over, which means this check alone does not prove that a table was created.
        for (const std::string& file : core::PermanentTables()) {
            if (!folder.exists(file))
                continue;
            SCOPED_TRACE(file);
            xbase::Table t(core::FileInFolder(folder.path(), file));
            t.open(xbase::OpenMode::ReadOnly);
            EXPECT_EQ(xbase::formatFieldList(t.fields()),
                      xbase::formatFieldList(xbase::parseFieldList(core::FieldList(file))));
        }
    }
    Strings newFiles()
    {
        // These are the working files of a rebuild, so an empty list after a run shows that no
        // table was left half done. Extensions are compared in upper case, and the cast to
        // unsigned char is needed because toupper is undefined for negative char values.
        Strings out;
        for (const auto& e : fs::directory_iterator(folder.path())) {
            std::string ext = e.path().extension().string();
            for (char& c : ext)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (ext == ".NEW" || ext == ".BAK")
                out.push_back(e.path().filename().string());
        }
        return out;
    }
    std::size_t rows(const std::string& file)
    {
        xbase::Table t(core::FileInFolder(folder.path(), file));
        t.open(xbase::OpenMode::ReadOnly);
        // Counts the rows a reader actually reaches by walking the table, independently of any
        // record count kept in the header.
        std::size_t n = 0;
        for (t.first(); !t.eof(); t.next())
            ++n;
        return n;
    }

    // The folder is declared before the data module and is therefore destroyed after it, so the
    // module closes down while its files still exist.
    qvtest::FixtureFolder folder;
    TData data;
};

TEST_F(StructureUpdate, AnOlderFolderComesOutInTodaysLayoutsWithItsRows)
{
    if (!HavePython())
        GTEST_SKIP() << "python3-dbfread is not installed (scripts/setup installs it)";
    folder.setCompany({{"LASTUPD", "12.25"}, {"CK_PASS", "CHECKS"}, {"IMP_ACCT", "IMP"}});
    folder.addUser("ADMIN", 5, "SECRET");
    folder.addUser("CLERK", 2, "PLAIN");
    // 45 characters fit the older width of 50 but not today's 40, so the update has to cut exactly
    // the last five and report it.
    const std::string longRef(45, 'R');  // BREF_NUM is Char 40 today
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}, {"BASE_INC", "1234.56"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}, {"REM_BAL", "500"}, {"PIPESTAT", "N"}});
    folder.addRow("SERVFILE", {{"ACCOUNT", "1001"}, {"DATE_DUE", "20240115"}, {"AMT_REC", "100.25"}});
    folder.addRow("SERVFILE", {{"ACCOUNT", "1001"}, {"DATE_DUE", "20240215"}, {"INT_PAID_2", "20240210"}});
    folder.addRow("TRUST1", {{"DESC", "Monthly Impounds"}, {"CODE", "D"}});
    folder.addRow("INVESTOR", {{"INV_NUM", "I1"}, {"INV_NAME", "FIRST INVESTOR"}});
    folder.addRow("WEBQVX1", {});
    folder.writeFile("bankrec.dbf", "old");
    folder.writeFile("pmt_in.dbf", "old");
    // The older layouts: password fields of 8, a field the old LOAN lacks and one it had more, a
    // SERVFILE without INT_PAID_2's neighbours, an INVESTOR without the second INV_NAME, and a
    // BORROWER reference wider than today's.
    oldLayout("USERS.DBF", [](Fields& f) { setWidth(f, "PW", 8); });
    oldLayout("COMPANY.DBF", [](Fields& f) {
        setWidth(f, "CK_PASS", 8);
        setWidth(f, "DEF_ACCT", 8);
    });
    oldLayout("LOAN.DBF", [](Fields& f) {
        drop(f, "INCR_LOAN");
        f.push_back({"OLD_FIELD", xbase::FieldType::Char, 5, 0});
    });
    oldLayout("INVESTOR.DBF", [](Fields& f) {
        // The counter is captured by reference because remove_if may copy its predicate; a count
        // held inside the lambda could start again in a copy. Only the second INV_NAME matches,
        // and the first stays. The drop helper would have taken the first one.
        int seen = 0;
        f.erase(std::remove_if(f.begin(), f.end(), [&](const xbase::FieldDef& d) {
                    return d.name == "INV_NAME" && ++seen == 2;
                }),
                f.end());
    });
    oldLayout("BORROWER.DBF", [](Fields& f) { setWidth(f, "BREF_NUM", 50); });
    {
        // The long reference is written only after the table was widened, since the row added
        // earlier went into today's field of 40.
        xbase::Table b(core::FileInFolder(folder.path(), "BORROWER.DBF"));
        b.open();
        b.first();
        b.edit();
        b.setString("BREF_NUM", longRef);
        b.post();
    }

    ASSERT_TRUE(runUpdate(true));

    expectHeadersAsLayouts();
    EXPECT_TRUE(newFiles().empty());
    EXPECT_FALSE(folder.exists("bankrec.dbf"));
    EXPECT_FALSE(folder.exists("pmt_in.dbf"));
    EXPECT_EQ(folder.company("LASTUPD"), "12.420");
    EXPECT_EQ(folder.company("CUR_CHOICE"), "0");
    EXPECT_EQ(folder.column("TRUST1", "CODE"), (Strings{"D"}));  // 12.240 is not due after 12.25
    EXPECT_EQ(rows("WEBQVX1.DBF"), 0u);
    // The automatic backup holds the old layout.
    {
        // The backup must still show a password width of 8. A copy taken after the rebuild would
        // show today's 128 and be useless for going back.
        xbase::Table old(core::FileInFolder(folder.path() + "/Backup", "USERS.DBF"));
        old.open(xbase::OpenMode::ReadOnly);
        EXPECT_EQ(old.fields()[static_cast<std::size_t>(old.fieldIndex("PW"))].width, 8);
    }
    // The cut reference is named, not dropped silently.
    EXPECT_TRUE(qvtest::prompts().saw("BORROWER.DBF record 1 field BREF_NUM"));
    EXPECT_FALSE(qvtest::prompts().saw("field INT_PAID_2"));  // filled as the layout asks, not lost

    // Read back by another reader: the old values where they were.
    const std::string dir = folder.path();
    // The expected first line is the header as the same reader returns it, so only the rows are
    // really compared here. The passwords are still plain text at this point: the update widens
    // the field and hashes nothing.
    EXPECT_EQ(ReadWithDbfread(core::FileInFolder(dir, "USERS.DBF"), "NAME,PW,LEVEL"),
              (Strings{ReadWithDbfread(core::FileInFolder(dir, "USERS.DBF"), "")[0], "ADMIN\tSECRET\t5",
                       "CLERK\tPLAIN\t2"}));
    EXPECT_EQ(ReadWithDbfread(core::FileInFolder(dir, "COMPANY.DBF"), "CK_PASS,IMP_ACCT").at(1), "CHECKS\tIMP");
    EXPECT_EQ(ReadWithDbfread(core::FileInFolder(dir, "LOAN.DBF"), "ACCOUNT,REM_BAL,PIPESTAT,INCR_LOAN").at(1),
              "1001\t500.0\tN\tFalse");
    EXPECT_EQ(ReadWithDbfread(core::FileInFolder(dir, "BORROWER.DBF"), "ACCOUNT,BASE_INC,BREF_NUM").at(1),
              "1001\t1234.56\t" + longRef.substr(0, 40));
    const Strings pays = ReadWithDbfread(core::FileInFolder(dir, "SERVFILE.DBF"), "DATE_DUE,INT_PAID_2,AMT_REC");
    EXPECT_EQ(pays.at(1), "2024-01-15\t2024-01-15\t100.25");  // an empty INT_PAID_2 takes DATE_DUE
    EXPECT_EQ(pays.at(2), "2024-02-15\t2024-02-10\t0.0");
    const Strings inv = ReadWithDbfread(core::FileInFolder(dir, "INVESTOR.DBF"), "INV_NAME");
    Strings names;
    std::stringstream header(inv.at(0));
    for (std::string n; std::getline(header, n, ',');)
        names.push_back(n);
    // Position matters as well as presence: the second INV_NAME has to stand at index 20, where
    // today's layout has it, not at the end of the old fields.
    ASSERT_EQ(names.size(), 47u);
    EXPECT_EQ(names[1], "INV_NAME");
    EXPECT_EQ(names[20], "INV_NAME");
    EXPECT_EQ(inv.at(1), "FIRST INVESTOR");
    {
        xbase::Table t(core::FileInFolder(dir, "INVESTOR.DBF"));
        t.open(xbase::OpenMode::ReadOnly);
        t.first();
        // Read by position, because the name alone cannot tell the two fields apart. The blank
        // shows that the value of the first was not copied into both.
        EXPECT_EQ(t.asString(20), "");  // the second INV_NAME stays blank
    }

    // A plain password of the old folder still logs on, and is kept as a hash from then on.
    qvtest::prompts().clear();
    // Earlier messages are dropped so that the check below sees only what the logon itself says.
    qvtest::prompts().tolerateMessages();
    data.UserLevel = 5;
    // The password is typed in lower case while PLAIN is stored, so the logon also has to ignore
    // case for a password not yet hashed.
    EXPECT_EQ(core::LogonUser(data, "CLERK", "plain", [] { return false; }), core::LogonOutcome::LoggedOn);
    EXPECT_FALSE(qvtest::prompts().saw("plain text"));
    EXPECT_TRUE(core::IsPasswordHash(folder.column("USERS", "PW").at(1)));
}

TEST_F(StructureUpdate, AnOldFolderGetsEveryMigrationOnceAlsoOverARetry)
{
    // With 9.4 stored, the 9.5 step that combines the trust ledgers is due, and so are the later
    // steps checked below.
    folder.setCompany({{"LASTUPD", "9.4"}});
    // The four names cover the cases of the combining step: TRUST1 is the ledger that receives the
    // rows, ESC2 has a table of its own to merge, BORROWER is the name of a table that is no
    // ledger, and ../X points outside the folder. The last two must be refused with a message.
    folder.addRow("BANKTRST", {{"TRUST_NAME", "TRUST1"}});
    folder.addRow("BANKTRST", {{"TRUST_NAME", "ESC2"}});
    folder.addRow("BANKTRST", {{"TRUST_NAME", "BORROWER"}});
    folder.addRow("BANKTRST", {{"TRUST_NAME", "../X"}});
    folder.addRow("TRUST1", {{"DESC", "FIRST"}, {"TRUST_NAME", "OLD"}});
    xbase::createTable(folder.file("ESC2.DBF"), core::FieldList("TRUST1.DBF"));
    folder.addRow("ESC2", {{"DESC", "E1"}});
    folder.addRow("ESC2", {{"DESC", "E2"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}});
    // Both loans start with PIPESTAT N and differ in balance. Loan 1001 with 500 ends as S with
    // INCR_LOAN true, while 1002 with 0 keeps N and false.
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}, {"REM_BAL", "500"}, {"PIPESTAT", "N"}, {"REPORT", "T"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1002"}, {"REM_BAL", "0"}, {"PIPESTAT", "N"}, {"REPORT", "T"}});
    // The amount has four decimals, so the migrated LAST_PAMT shows rounding: 12.3456 becomes
    // 12.35.
    folder.addRow("SERVFILE", {{"ACCOUNT", "1001"}, {"LAST_REC", "T"}, {"PMT_NUM", "7"}, {"AMT_REC", "12.3456"},
                               {"DEP_DATE", "20240301"}});

    // A failure right after the trust ledgers were combined: the version records it.
    EXPECT_FALSE(runUpdate(true, false, [](const std::string& point) {
        if (point == "migrated 9.5")
            throw std::runtime_error("injected");
    }));
    // The step's own version is stored as soon as it is done. On the retry 9.5 is no longer below
    // 9.5, so the step is skipped; run again, it could append the rows of ESC2 a second time.
    EXPECT_EQ(folder.company("LASTUPD"), "9.5");
    EXPECT_EQ(folder.company("CUR_CHOICE"), "99");
    EXPECT_TRUE(qvtest::prompts().saw("Trust Accounts combined. Please verify Escrow Accounts"));
    EXPECT_TRUE(qvtest::prompts().saw("The trust account BORROWER was not combined"));
    EXPECT_TRUE(qvtest::prompts().saw("The trust account ../X was not combined"));
    const auto backupAfterFirst = qvtest::FolderFiles(folder.path() + "/Backup");

    qvtest::prompts().clear();
    qvtest::prompts().tolerateMessages();
    ASSERT_TRUE(runUpdate(true));
    EXPECT_FALSE(qvtest::prompts().saw("Trust Accounts combined"));
    // The retry made no backup over the set taken before the first attempt.
    EXPECT_EQ(qvtest::FolderFiles(folder.path() + "/Backup"), backupAfterFirst);

    // The row that was in TRUST1 takes the name TRUST1 in place of OLD, and the two rows of ESC2
    // follow under their ledger's name. Exactly three rows also prove that the retry doubled none.
    EXPECT_EQ(folder.column("TRUST1", "TRUST_NAME"), (Strings{"TRUST1", "ESC2", "ESC2"}));
    EXPECT_EQ(folder.column("TRUST1", "DESC"), (Strings{"FIRST", "E1", "E2"}));
    // The merged ledger is renamed, not deleted, so its rows remain on disk although the program
    // no longer finds the table.
    EXPECT_TRUE(folder.exists("ESC2.OLD"));
    EXPECT_FALSE(folder.exists("ESC2.DBF"));
    EXPECT_EQ(folder.column("BORROWER", "ACCOUNT"), (Strings{"1001"}));
    EXPECT_EQ(folder.column("LOAN", "PIPESTAT"), (Strings{"S", "N"}));
    EXPECT_EQ(folder.column("LOAN", "INCR_LOAN"), (Strings{"True", "False"}));
    EXPECT_EQ(folder.column("LOAN", "LAST_PNUM").at(0), "7");
    EXPECT_EQ(folder.column("LOAN", "LAST_PAMT").at(0), "12.35");
    EXPECT_TRUE(qvtest::prompts().saw("New Loan Field `Incremental Funding` was updated."));
    EXPECT_TRUE(qvtest::prompts().saw("New Loan Field `Last Payment` was updated."));
    EXPECT_EQ(folder.company("LASTUPD"), "12.420");
    EXPECT_EQ(folder.company("CUR_CHOICE"), "0");
    // The notes came through their own rebuild with the memo file and their tag.
    xbase::Table notes(core::FileInFolder(folder.path(), "NOTES.DBF"));
    notes.open(xbase::OpenMode::ReadOnly);
    EXPECT_EQ(notes.tagNames(), (Strings{"ACCOUNT"}));
    EXPECT_TRUE(folder.exists("Notes_old.dbf"));
}

TEST_F(StructureUpdate, MigrationsAreDueByThreeMinorDigits)
{
    // The major parts decide first, so 11.9 lies before 12.020. With equal majors the minors are
    // compared as three digits, filled up on the right: 12.25 counts as 250, which is past 240 but
    // before 270. Read as plain numbers, 25 would wrongly lie before 240.
    struct Case {
        const char* stored;
        const char* migration;
        bool due;
    } cases[] = {
        {"9.4", "9.5", true},     {"9.5", "9.5", false},    {"10.030", "10.033", true},
        {"10.032", "10.033", true}, {"10.033", "10.033", false}, {"12.25", "12.240", false},
        {"12.25", "12.270", true}, {"12.420", "12.270", false}, {"11.9", "12.020", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::MigrationDue(c.stored, c.migration), c.due) << c.stored << " " << c.migration;
}

TEST_F(StructureUpdate, AMissingTableIsCreatedAtStartUpOnlyWhenTheUserAgrees)
{
    folder.removeFile("WPTABLE.DBF");
    // Declining leaves the table out, yet the update as a whole still counts as done.
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Create table WPTABLE.DBF?");
    ASSERT_TRUE(runUpdate(false, true));
    EXPECT_FALSE(folder.exists("WPTABLE.DBF"));

    // The run before has already completed, so this one shows that a missing table is made whether
    // or not the database is older than the program.
    ASSERT_TRUE(runUpdate(false, false));  // from the menu: no question
    EXPECT_TRUE(folder.exists("WPTABLE.DBF"));
    EXPECT_EQ(rows("WPTABLE.DBF"), 1023u);
}

TEST_F(StructureUpdate, ALookupTableItMakesHoldsTheDefaultCodes)
{
    folder.removeFile("LOOKUP.DBF");
    ASSERT_TRUE(runUpdate(false, false));
    ASSERT_TRUE(folder.exists("LOOKUP.DBF"));
    EXPECT_EQ(rows("LOOKUP.DBF"), core::DefaultLookupCodes().size());
}

TEST_F(StructureUpdate, TheAccountMapItMakesHasItsRowsAndAnExistingOneIsKept)
{
    // The folder's own map rows stay as they are, not doubled.
    ASSERT_TRUE(runUpdate(false, false));
    // The fixture's table already holds the default map, so any seeding of an existing table would
    // show as a larger count.
    EXPECT_EQ(folder.column("ACCTLINK", "QB_DESC").size(), core::DefaultAccountMap().size());

    folder.removeFile("ACCTLINK.DBF");
    folder.removeFile("ACCTLINK.CDX");
    ASSERT_TRUE(runUpdate(false, false));
    EXPECT_EQ(folder.column("ACCTLINK", "GL_ACT").size(), 12u);
    EXPECT_EQ(folder.column("ACCTLINK", "GL_ACT").front(), "100");
}

TEST_F(StructureUpdate, ATableAnotherProgramHoldsChangesNothing)
{
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}});
    folder.setCompany({{"LASTUPD", "11.9"}});
    // The picture of the folder is taken after the set-up, so any later difference comes from the
    // refused update.
    const auto before = qvtest::FolderFiles(folder.path());
    xbase::Table other(core::FileInFolder(folder.path(), "LOAN.DBF"));
    // Even a shared open is enough to stop the update, because it needs each table exclusively.
    other.open(xbase::OpenMode::Shared);
    qvtest::prompts().clear();
    qvtest::prompts().expectMessage(K::Warning, "LOAN.DBF");
    EXPECT_FALSE(runUpdate(true));
    EXPECT_TRUE(qvtest::prompts().saw("Cannot lock files EXCLUSIVELY!"));
    other.close();
    EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);
    EXPECT_EQ(folder.company("CUR_CHOICE"), "0");
    // No backup folder means that the locks are tried before anything is written, the automatic
    // backup included.
    EXPECT_FALSE(fs::exists(folder.path() + "/Backup"));
}

TEST_F(StructureUpdate, ACopyBackThatFailsKeepsTheOldRowsAndARetryFinishesFromThem)
{
    folder.addUser("ADMIN", 5, "SECRET");
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1002"}});
    oldLayout("USERS.DBF", [](Fields& f) { setWidth(f, "PW", 8); });
    // The failure comes while LOAN's rows are due to be copied back, when LOAN.BAK holds the full
    // old set. USERS was handled earlier and is already finished.
    EXPECT_FALSE(runUpdate(false, false, [](const std::string& point) {
        if (point == "copy LOAN")
            throw std::runtime_error("injected");
    }));
    EXPECT_TRUE(qvtest::prompts().saw("Update Process Failed!"));
    // The mark stays at 99 after a failure, and FormCreate refuses to start on such a folder. Only
    // an update that goes through sets it back to 0.
    EXPECT_EQ(folder.company("CUR_CHOICE"), "99");
    ASSERT_TRUE(folder.exists("LOAN.BAK"));
    EXPECT_EQ(rows("LOAN.BAK"), 2u);
    {
        // Tables before it keep their new layout and rows.
        xbase::Table users(core::FileInFolder(folder.path(), "USERS.DBF"));
        users.open(xbase::OpenMode::ReadOnly);
        EXPECT_EQ(users.fields()[static_cast<std::size_t>(users.fieldIndex("PW"))].width, 128);
    }
    EXPECT_EQ(folder.column("USERS", "NAME"), (Strings{"ADMIN"}));

    // The retry takes LOAN up again from its source copy and goes through.
    qvtest::prompts().clear();
    qvtest::prompts().tolerateMessages();
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(folder.column("LOAN", "ACCOUNT"), (Strings{"1001", "1002"}));
    EXPECT_EQ(folder.column("USERS", "NAME"), (Strings{"ADMIN"}));
    EXPECT_EQ(folder.company("CUR_CHOICE"), "0");
    EXPECT_TRUE(newFiles().empty());
    // Once the update is complete its journal must be gone, for a later run would otherwise take
    // leftovers for its own work.
    EXPECT_FALSE(folder.exists(core::UpdateJournalFile));

    // A LOAN.BAK that no record of an update accounts for is never replaced nor advised away.
    folder.writeFile("LOAN.BAK", "rows of some older run");
    folder.setCompany({{"LASTUPD", "12.41"}});
    qvtest::prompts().clear();
    qvtest::prompts().tolerateMessages();
    EXPECT_FALSE(runUpdate());
    EXPECT_TRUE(qvtest::prompts().saw("LOAN.BAK is left from an earlier update that did not finish"));
    EXPECT_FALSE(qvtest::prompts().saw("aside"));
    EXPECT_EQ(folder.column("LOAN", "ACCOUNT"), (Strings{"1001", "1002"}));
}

TEST_F(StructureUpdate, TheTableListLeavesOutTheNotesAndEndsWithTheCheckHistory)
{
    // The leading 4 is the count and not a table. NOTES drops out because it has its own rebuild,
    // CHK_HIST moves to the end, and the others keep their order.
    EXPECT_EQ(core::UpdateTableList("4,COMPANY,CHK_HIST,NOTES,LOAN"), (Strings{"COMPANY", "LOAN", "CHK_HIST"}));
    EXPECT_THROW(core::UpdateTableList(""), std::invalid_argument);
}

} // namespace

namespace {

TEST_F(StructureUpdate, TheNotesRebuildKeepsTheMemosAndAFailureLeavesTheOldNotesInPlace)
{
    // The good run and the failing run each get their own folder and data module, so nothing from
    // the first can help the second.
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        qvtest::FixtureFolder f;
        qvtest::UseDataFolder(f);
        TData d;
        d.Connect(f.path());
        Data = &d;
        f.setCompany({{"LASTUPD", "12.0"}});
        f.addRow("NOTES", {{"ACCOUNT", "1001"}, {"CODE", "B"}, {"COMMENT", std::string(300, 'n')}});
        // The rows are added against the order of ACCOUNT. Record order then gives 1001 first and
        // the tag gives 1000 first, so the later checks can tell a working index from a plain walk
        // through the file.
        f.addRow("NOTES", {{"ACCOUNT", "1000"}, {"CODE", "A"}, {"COMMENT", "short"}});
        qvtest::prompts().clear();
        qvtest::prompts().tolerateMessages();
        auto run = [](std::function<void(const std::string&)> checkpoint) {
            TfrmMakeNews w;
            w.ckbxAutoBackup->setChecked(false);
            w.Checkpoint = std::move(checkpoint);
            w.ContinueBtnClick();
            return w.result() == QDialog::Accepted;
        };
        const bool done = run([fail](const std::string& point) {
            if (fail && point == "notes renamed dbf")
                throw std::runtime_error("injected");
        });
        // A failed notes step stops the update unstamped; a rerun then goes through.
        EXPECT_EQ(done, !fail);
        EXPECT_EQ(qvtest::prompts().saw("Notes update failed. Please contact support!"), fail);
        // Checked for both rounds before any rerun: after the failure the old notes must already
        // be readable again under their own name, with the memo texts whole.
        EXPECT_EQ(f.column("NOTES", "COMMENT"), (Strings{std::string(300, 'n'), "short"}));
        EXPECT_EQ(f.company("LASTUPD"), fail ? "12.0" : "12.420");
        if (fail) {
            ASSERT_TRUE(run({}));
        }
        xbase::Table notes(core::FileInFolder(f.path(), "NOTES.DBF"));
        notes.open(xbase::OpenMode::ReadOnly);
        notes.setIndexTag("ACCOUNT");
        notes.first();
        EXPECT_EQ(notes.asString("ACCOUNT"), "1000");
        EXPECT_EQ(f.column("NOTES", "COMMENT"), (Strings{std::string(300, 'n'), "short"}));
        EXPECT_EQ(f.company("LASTUPD"), "12.420");
        // The pointer goes back to the fixture's module before the local one leaves scope, or Data
        // would point at a destroyed object.
        Data = &data;
    }
}

} // namespace

namespace {

TEST_F(StructureUpdate, AReadOnlyUserCanNeitherUpdateNorBackUp)
{
    for (bool readOnly : {false, true}) {
        // The flag is set before the windows are built, because their buttons are checked straight
        // after construction. Cancel stays usable so that such a user can still leave.
        data.ReadOnlyUser = readOnly;
        TfrmMakeNews update;
        EXPECT_EQ(update.ContinueBtn->isEnabled(), !readOnly);
        EXPECT_TRUE(update.CancelBtn->isEnabled());
        TfrmBackup backup;
        EXPECT_EQ(backup.ContinueBtn->isEnabled(), !readOnly);
    }
}

} // namespace

namespace {

TEST_F(StructureUpdate, AnIndexFileTheEngineCannotReadDoesNotStopTheUpdate)
{
    // An older folder's LOAN.CDX that this engine cannot read (another engine's, or damaged).
    folder.addRow("LOAN", {{"ACCOUNT", "B2"}});
    folder.addRow("LOAN", {{"ACCOUNT", "A1"}});
    folder.setCompany({{"LASTUPD", "12.41"}});
    // 700 bytes is less than the 1024-byte header of a CDX file, so not even the header is whole.
    fs::resize_file(core::FileInFolder(folder.path(), "LOAN.CDX"), 700);
    ASSERT_TRUE(runUpdate());
    xbase::Table loans(core::FileInFolder(folder.path(), "LOAN.DBF"));
    loans.open(xbase::OpenMode::ReadOnly);
    // The rows were added as B2, A1. Reading A1 first through the tag shows that the index was
    // built anew and not just dropped.
    loans.setIndexTag("ACCOUNT");
    Strings order;
    for (loans.first(); !loans.eof(); loans.next())
        order.push_back(loans.asString("ACCOUNT"));
    EXPECT_EQ(order, (Strings{"A1", "B2"}));
}

} // namespace
