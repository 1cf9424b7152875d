/*
 * Tests exporting a loan account to a .QV text file and importing it under a new account number,
 * through the window TdlgExportImport and on real table files in a temporary data folder. An
 * export writes the account as numbered lines; an import loads those lines into WPTABLE.DBF as
 * numbered merge records and then fills the account's tables from them. Answers to dialogs and
 * messages are queued in qvtest::prompts() before the step that raises them, and pending() being 0
 * afterwards shows that each was used. The last test makes the whole trip between two data folders
 * and compares the tables field by field.
 */
#include "documents/ExportImport.h"
#include "documents/AccountBuilder.h"
#include "documents/DocPrep.h"
#include "documents/Windows.h"

#include "base/Clock.h"
#include "core/Layouts.h"
#include "core/MainCommands.h"
#include "core/MergeTable.h"
#include "records/RecordsFixture.h"
#include "ui/LookupCombo.h"
#include "xbase/Field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

namespace {

using K = qvtest::ScriptedPrompt::Kind;
namespace fs = std::filesystem;

// Runs a shell command and returns all it prints to standard output; error output is caught only
// if the command redirects it, as the caller does with 2>&1. The status is the raw value from
// pclose, 0 on success, or -1 when the pipe could not be opened.
std::string RunCommand(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    // Reading to the end before pclose matters: a child with output left to write could otherwise
    // be cut off, and its status would no longer tell how the command itself went.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

// The ending is recognised in either case and kept as typed, so abc.qv stays as it is. Another
// extension is not replaced but extended: ABC.txt becomes ABC.txt.QV.
TEST(ExportImportRules, AccountFileNamesEndInQV)
{
    EXPECT_EQ(documents::AccountFileName("ABC.txt"), "ABC.txt.QV");
    EXPECT_EQ(documents::AccountFileName("abc.qv"), "abc.qv");
    EXPECT_EQ(documents::AccountFileName("A100.QV"), "A100.QV");
    EXPECT_EQ(documents::AccountFileName("A100"), "A100.QV");
}

// Shared set-up for the window tests: points the account files setting at a LOANFILE folder inside
// the temporary data folder and answers the TfrmSingleAll window without showing it.
class ExportImport : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        rectest::RecordsTest::SetUp();
        documents::RegisterWindows();
        // The folder is only named here, not made; the first test relies on that to show that
        // opening the window creates it.
        files = folder.path() + "/LOANFILE";
        core::settings::SetText(documents::AccountFilesSetting, files);
        DocFolder = folder.docFolder();
        setOptions({{6, 'D'}});
        // The runner takes the place of the modal window and returns Yes at once, so no test waits
        // for a user.
        documents::SetSingleAllRunner([](TfrmSingleAll&) { return static_cast<int>(ui::mrYes); });
    }
    void TearDown() override
    {
        // The runner and the setting live outside the fixture object, so they are put back here,
        // or the next test would inherit them.
        documents::SetSingleAllRunner({});
        core::settings::SetText(documents::AccountFilesSetting, "");
        rectest::RecordsTest::TearDown();
    }
    std::vector<std::string> values(const qvtest::FixtureFolder& f) const
    {
        xbase::Table wp(f.file("WPTABLE.DBF"));
        wp.open(xbase::OpenMode::ReadOnly);
        return core::MergeValues(wp);
    }
    void writeLines(const std::string& path, int count, const std::string& prefix = "L")
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 1; i <= count; ++i)
            out << prefix << i << "\r\n";
    }
    // A table of the folder with one row per account, by field.
    static std::map<std::string, std::string> rowOf(const qvtest::FixtureFolder& f, const char* table,
                                                    const std::string& keyField, const std::string& key,
                                                    const std::vector<std::string>& fields)
    {
        // Stays empty when no row has the key, which callers use to notice a missing row. If
        // several rows share the key, the last one wins.
        std::map<std::string, std::string> row;
        // The key column and each field column are matched by row index, so both must list the
        // rows in the same order.
        const auto keys = f.column(table, keyField);
        for (const std::string& name : fields) {
            const auto col = f.column(table, name);
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (keys[i] == key)
                    row[name] = col[i];
        }
        return row;
    }
    std::string files;
    // Holds today's date at 5 March 2024 for the whole test, so results do not depend on the day
    // of the run. As a member it exists before SetUp starts.
    base::clock::FixedClock fixed{base::Date::fromYmd(2024, 3, 5)};
};

TEST_F(ExportImport, FolderAndControlsAtStart)
{
    auto w = std::make_unique<TdlgExportImport>();
    // The folder did not exist before the window was constructed, so this shows that the
    // constructor makes it.
    EXPECT_TRUE(fs::is_directory(files));
    EXPECT_EQ(w->windowTitle().toStdString(), "Export / Import an Account");
    EXPECT_EQ(w->lblInfo->text().toStdString(), "Loans Can Be Saved Or Retrieved From The " + files + " Directory.");
    EXPECT_TRUE(w->rbExport->isChecked());
    EXPECT_FALSE(w->ToAcct->isVisibleTo(w.get()));
    EXPECT_TRUE(w->NextBtn->isEnabled());
    EXPECT_TRUE(data->tblBorrowers.isOpen());
    // The window opens the borrowers table and closes it again when destroyed, so the window must
    // go before the data module does.
    w.reset();
    EXPECT_FALSE(data->tblBorrowers.isOpen());

    data->ReadOnlyUser = true;
    w = std::make_unique<TdlgExportImport>();
    EXPECT_FALSE(w->NextBtn->isEnabled());
    w.reset();

    // A folder that cannot be made is said, with the folder.
    folder.writeFile("blocked", "a file, not a folder");
    // "blocked" is a plain file, so no directory can be created beneath it, whatever the user's
    // permissions are.
    core::settings::SetText(documents::AccountFilesSetting, folder.path() + "/blocked/LOANFILE");
    qvtest::prompts().expectMessage(K::Error, folder.path() + "/blocked/LOANFILEDirectory creation failed! Please "
                                              "make sure you have the proper permission");
    w = std::make_unique<TdlgExportImport>();
    // The message was shown during construction, and the constructor still finished and gave a
    // window.
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST_F(ExportImport, NextSaysWhatIsMissing)
{
    auto w = std::make_unique<TdlgExportImport>();
    // The check for a missing account runs when the Next button is entered, before any click, so
    // the handler is called directly.
    qvtest::prompts().expectMessage(K::Information, "Please type the Account to export or select from the list");
    w->NextBtnEnter();
    // Choosing Import opens the file dialog, so its answer must be queued first; nullopt stands
    // for Cancel.
    qvtest::prompts().answerText(K::OpenFile, std::nullopt);
    w->rbImport->setChecked(true);
    w->rbImportClick();
    // After the cancelled dialog the account box is disabled, although its label already reads as
    // for an import.
    EXPECT_FALSE(w->ToAcct->isEnabled());
    EXPECT_EQ(w->lblFromTo->text().toStdString(), "To Account");
    qvtest::prompts().expectMessage(K::Information, "Please type the new Account#");
    w->NextBtnEnter();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST_F(ExportImport, SaveDialogNamesEndInQVAndACancelWritesNothing)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "A100"}, {"L_NAME", "Smith"}});
    auto w = std::make_unique<TdlgExportImport>();
    // Both the looked-up key and the visible text are set, so the combo is in the state it has
    // after a user picks A100.
    w->FromAcct->setLookupValue("A100");
    w->FromAcct->setEditText(QStringLiteral("A100"));
    qvtest::prompts().tolerateMessages();
    const std::string other = folder.path() + "/elsewhere";
    fs::create_directories(other);
    // The dialog returns a name with a foreign extension in a folder other than the configured
    // one. The export must add .QV to it and remember the chosen folder in FileFolder.
    qvtest::prompts().answerText(K::SaveFile, other + "/ABC.txt");
    w->NextBtnClick();
    EXPECT_TRUE(fs::is_regular_file(other + "/ABC.txt.QV"));
    EXPECT_FALSE(fs::exists(other + "/ABC.txt"));
    EXPECT_EQ(w->FileFolder, other);
    EXPECT_TRUE(qvtest::prompts().saw("Export process done sucessfully!"));
    EXPECT_FALSE(data->AccountExportMode);

    qvtest::prompts().answerText(K::SaveFile, other + "/abc.qv");
    w->NextBtnClick();
    EXPECT_TRUE(fs::is_regular_file(other + "/abc.qv"));

    // Dropping the earlier records makes the count below cover this click only, and ending the
    // tolerance means an unexpected message no longer passes unnoticed.
    qvtest::prompts().clear();
    qvtest::prompts().tolerateMessages(false);
    qvtest::prompts().answerText(K::SaveFile, std::nullopt);
    // Comparing the folder before and after shows that a cancelled dialog neither adds a file nor
    // touches the two exported earlier.
    const auto before = qvtest::FolderFiles(other);
    w->NextBtnClick();
    EXPECT_EQ(qvtest::FolderFiles(other), before);
    EXPECT_EQ(qvtest::prompts().records().size(), 1u);  // the dialog alone
}

// AccountExportMode redirects the document writers' output to the account file. It must be off
// again after success and after failure, or the next document would not write WPFILE.DAT.
TEST_F(ExportImport, ExportModeIsOnOnlyWhileTheAccountFileIsWrittenAndAFileReaderReadsIt)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "A100"},
                               {"L_NAME", "Smith"},
                               {"PRES_CITY", "Fresno"},
                               {"PRES_ST", "CA"},
                               {"PRES_ZIP", "93701"}});
    folder.addRow("LOAN", {{"ACCOUNT", "A100"}, {"LOANAMT", "1000"}, {"DATE_FUND", "20240101"}});
    qvtest::prompts().tolerateMessages();
    auto w = std::make_unique<TdlgExportImport>();
    EXPECT_FALSE(data->AccountExportMode);
    // ExportAccountFile is called without the save dialog, so the folder and name that the dialog
    // would supply are set by hand.
    w->FileFolder = files;
    w->FileName = "A100.QV";
    ASSERT_TRUE(w->ExportAccountFile("A100"));
    EXPECT_FALSE(data->AccountExportMode);
    EXPECT_FALSE(fs::exists(folder.file("WPFILE.DAT")));
    int status = 0;
    const std::string out = RunCommand("python3 '" QV_TEST_SOURCE_DIR "/documents/read_account_file.py' '" + files +
                                           "/A100.QV' 7 15 2>&1",
                                       &status);
    // On failure the captured output is shown, which includes the script's error text.
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "1022\nline7=Smith\nline15=Fresno, CA  93701\n");

    // The next document writes the word processor's file again.
    auto prep = std::make_unique<TfrmDocPrep>();
    EXPECT_FALSE(prep->CreationFailed());
    prep.reset();
    EXPECT_TRUE(fs::exists(folder.file("WPFILE.DAT")));
    EXPECT_FALSE(data->AccountExportMode);

    // A file that cannot be written fails the export.
    w->FileFolder = folder.path() + "/missing";
    // The folder "missing" was never made, so the file cannot be opened; the export returns false
    // and the mode is still switched off.
    EXPECT_FALSE(w->ExportAccountFile("A100"));
    EXPECT_FALSE(data->AccountExportMode);
}

TEST_F(ExportImport, TheImportEmptiesTheTableFirstAndIgnoresLinesPastItsEnd)
{
    {
        // The inner block closes this shared handle before the import, which needs the table for
        // itself. Filling all 1023 records makes any record the import fails to clear show up as
        // "previous".
        xbase::Table wp(folder.file("WPTABLE.DBF"));
        wp.open(xbase::OpenMode::Shared);
        for (int n = 1; n <= 1023; ++n)
            core::SetMergeValue(wp, n, "previous");
    }
    auto w = std::make_unique<TdlgExportImport>();
    w->ToAcct->setText(QStringLiteral("N1"));
    writeLines(files + "/short.QV", 10);
    // With No, the loan detail is left out; the borrower row is still written, as the L_NAME check
    // below shows.
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Import Loan Detail?");
    ASSERT_TRUE(w->ReadImportFile(files + "/short.QV"));
    const auto v = values(folder);
    EXPECT_EQ(v[0], "L1");
    EXPECT_EQ(v[9], "L10");
    // The file has 10 lines, so v[0] to v[9] come from it and everything from record 11 on must be
    // empty.
    for (std::size_t i = 10; i < v.size(); ++i)
        ASSERT_EQ(v[i], "") << "record " << i + 1;
    EXPECT_EQ(field("BORROWER", "N1", "L_NAME"), "L7");

    // 1100 lines against 1023 records leave 1100 - 1023 = 77 lines over, the number the message
    // must state. The last record still takes its own line, M1023.
    writeLines(files + "/long.QV", 1100, "M");
    w->ToAcct->setText(QStringLiteral("N2"));
    w->rbImport->setChecked(true);
    // Setting ImportFile directly passes by the open dialog, while NextBtnClick still runs the
    // complete import path with its closing message.
    w->ImportFile = files + "/long.QV";
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Import Loan Detail?");
    qvtest::prompts().expectMessage(K::Information, "77 lines");
    w->NextBtnClick();
    EXPECT_EQ(values(folder)[1022], "M1023");
    EXPECT_TRUE(qvtest::prompts().saw("Import process done sucessfully!"));
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST_F(ExportImport, TheSameFileTwiceIntoOneNewNumberAsksToOverwrite)
{
    auto w = std::make_unique<TdlgExportImport>();
    writeLines(files + "/a.QV", 20);
    w->rbImport->setChecked(true);
    w->ImportFile = files + "/a.QV";
    w->ToAcct->setText(QStringLiteral("N9"));
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Import Loan Detail?");
    qvtest::prompts().expectMessage(K::Information, "Import process done sucessfully!");
    w->NextBtnClick();
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Import Loan Detail?");
    // Answering No to the overwrite question is treated as having no account number: the window
    // asks for a new one and reports a failed import. The row count of 1 shows that nothing was
    // added.
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "N9 exist, do you want to overwrite?");
    qvtest::prompts().expectMessage(K::Information, "Please type the new Account#");
    qvtest::prompts().expectMessage(K::Information, "Import process failed!");
    w->NextBtnClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(rowsOf("BORROWER", "N9"), 1);

    // No file chosen: the question still comes, then the failure.
    w->ImportFile.clear();
    // A number not yet in use keeps the overwrite question out of this case, so only the missing
    // file can stop the import.
    w->ToAcct->setText(QStringLiteral("N10"));
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Import Loan Detail?");
    qvtest::prompts().expectMessage(K::Information, "Import process failed!");
    w->NextBtnClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(rowsOf("BORROWER", "N10"), 0);
}

TEST_F(ExportImport, AnotherPreparationHoldingTheTableMakesTheImportRefuse)
{
    auto w = std::make_unique<TdlgExportImport>();
    writeLines(files + "/a.QV", 20);
    w->ToAcct->setText(QStringLiteral("N1"));
    // A second lock object on the same data folder plays the other user. While it is held, the
    // import must return false before any borrower row is written.
    core::MergeTableLock other;
    ASSERT_TRUE(other.Acquire(folder.path()));
    qvtest::prompts().expectMessage(K::Warning, "Another user is preparing a document");
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Import Loan Detail?");
    EXPECT_FALSE(w->ReadImportFile(files + "/a.QV"));
    EXPECT_EQ(rowsOf("BORROWER", "N1"), 0);
    // Released so that the second half is refused because of the open table alone, not because of
    // the lock.
    other.Release();

    // A workstation with the table open: no exclusive use, no import.
    xbase::Table open(folder.file("WPTABLE.DBF"));
    // Even a shared handle elsewhere prevents exclusive use. The import needs that because it
    // empties the table first, which would pull the records from under another reader.
    open.open(xbase::OpenMode::Shared);
    qvtest::prompts().expectMessage(K::Error, "WPTABLE");
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Import Loan Detail?");
    EXPECT_FALSE(w->ReadImportFile(files + "/a.QV"));
    EXPECT_EQ(rowsOf("BORROWER", "N1"), 0);
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

// ---- the round trip ----------------------------------------------------------------------

// The fields of a table's layout by name.
std::map<std::string, xbase::FieldDef> Layout(const char* file)
{
    // Keyed by name so that Filled can look up a field's type, width and decimals.
    std::map<std::string, xbase::FieldDef> out;
    for (const xbase::FieldDef& f : xbase::parseFieldList(core::FieldList(file)))
        out[f.name] = f;
    return out;
}

// Every field named, filled with a value of its type that the documents print without loss;
// overrides win.
qvtest::FieldValues Filled(const char* file, const std::vector<std::string>& names,
                           const std::map<std::string, std::string>& overrides)
{
    // A name without an override must exist in this layout, since at() throws for an unknown one.
    // A misspelt or dropped field therefore stops the test instead of being left out quietly.
    const auto layout = Layout(file);
    qvtest::FieldValues out;
    std::set<std::string> done;
    int k = 0;
    for (const std::string& name : names) {
        // Lists joined from several maps may repeat a name; a row takes one value for each, so
        // later mentions are skipped and do not advance k.
        if (!done.insert(name).second)
            continue;
        // k counts overridden names too, so a field's value depends only on its place in the list:
        // adding an override does not shift the others.
        ++k;
        if (const auto o = overrides.find(name); o != overrides.end()) {
            out.emplace_back(name, o->second);
            continue;
        }
        const xbase::FieldDef& f = layout.at(name);
        std::string v;
        switch (f.type) {
        case xbase::FieldType::Char:
        case xbase::FieldType::Memo:
            // Cut to the field's width so that the table holds exactly what is compared later:
            // with k = 12, a field of width 2 gets "V1". Memo fields have no useful width here and
            // are held to 60.
            v = ("V" + std::to_string(k)).substr(0, static_cast<std::size_t>(f.type == xbase::FieldType::Memo ? 60 : f.width));
            break;
        case xbase::FieldType::Date:
            // Each k gives its own day: k = 31 gives 1 February 2024, stored as 20240201.
            v = base::Date::fromYmd(2024, 1, 1).addDays(k).toDbf();
            break;
        case xbase::FieldType::Logical:
            v = k % 2 ? "T" : "F";
            break;
        default:
            // The whole part runs from 1 to 7, so it fits the narrowest field and is never zero,
            // which could not be told from an empty one. With k = 9 it is 1 + 2 = 3, or 3.5 when
            // the field has decimals.
            v = std::to_string(1 + k % 7) + (f.decimals > 0 ? ".5" : "");
            break;
        }
        out.emplace_back(name, v);
    }
    // Overrides for names outside the list, such as a key field, are added at the end.
    for (const auto& [name, value] : overrides)
        if (!done.count(name))
            out.emplace_back(name, value);
    return out;
}

// Joins the field names of several read maps in order, keeping duplicates; Filled drops them.
// Pointers are passed because an initializer list of vectors would copy each map.
std::vector<std::string> Names(std::initializer_list<const std::vector<documents::MergeFieldRead>*> maps)
{
    std::vector<std::string> out;
    for (const auto* m : maps)
        for (const auto& r : *m)
            out.push_back(r.field);
    return out;
}

// The lien fields that are both filled and compared. ORIG_PAYOF and EXPECTED are not among them;
// they are set per lien below to steer which slots it takes.
const std::vector<std::string> kLienFields = {
    "ORIG_NATUR", "ORIG_TYPE", "ORIG_WHO",   "ORIG_BAL",   "ORIG_RATE",  "ORIG_PMT",   "ORIG_MATUR", "ORIG_BAMT",
    "ORIG_AMT",   "ORIG_W_ST", "ORIG_W_CTY", "REC_BOOK",   "REC_PAGE",   "REC_COUNTY", "TRUSTEE",    "TRUST_ST",
    "TRUST_CTY",  "REC_NUM",   "REC_DATE",   "ORIG_TERM",  "ORIG_PMTPR", "ORIG_BALON", "DEL_MO",     "ADJ_FIX",
    "TAX_INS",    "DEL_AMT",   "TRUST_LNNO", "TRUST_PHNO", "SENIOR"};

// Fills one account across all its tables, exports it, connects to a second empty folder, imports
// it there as B500 and compares both sides.
TEST_F(ExportImport, AnAccountTravelsToAnotherDataFolderWhole)
{
    // The legal description: a blank at its 65th character, a word across the 130th.
    std::string legal = std::string(64, 'a') + " " + std::string(60, 'b') + " LOT" + "EIGHTEEN" +
                        " OF TRACT NUMBER FOUR THOUSAND AND TWO";
    // The text so far is 175 characters long, so 25 fillers bring it to 200.
    legal += std::string(200 - legal.size(), 'z');
    ASSERT_EQ(legal.size(), 200u);
    ASSERT_EQ(legal[64], ' ');
    ASSERT_NE(legal[129], ' ');
    ASSERT_NE(legal[130], ' ');

    const std::map<std::string, std::string> borrower = {
        {"ACCOUNT", "A100"}, {"L_NAME", "Smith"}, {"F_NAME", "John"}, {"SF_NAME", "Jane"}, {"SL_NAME", "Smith"},
        {"PRES_CITY", "Fresno"}, {"PRES_ST", "CA"}, {"PRES_ZIP", "93701"}, {"PROP_CITY", "Clovis"},
        {"PROP_ST", "CA"}, {"PROP_ZIP", "93611"}, {"DEL", "T"}, {"NO_P1098", "T"}, {"NO_M1098", "F"},
        {"SUBORD", "T"}, {"BANKRUPT", "T"}, {"BR_TYPE", "F"}, {"CORP", "T"}, {"CORP_AUDIT", "F"},
        {"PO_ENC", "F"}, {"PO_DEL", "T"}, {"DEL_CUR", "T"}};
    folder.addRow("BORROWER", Filled("BORROWER.DBF", Names({&documents::BorrowerReads()}), borrower));
    // One mark per position, counted from 0. The field is compared whole later, so a mark that
    // came back one place off would be noticed.
    std::string ppp1(35, ' ');
    ppp1[1] = 'Y';   // APP_FEE paid to the broker
    ppp1[3] = 'Y';   // TITLE: a credit paid to the broker
    ppp1[12] = 'Y';  // HAZARD_INS
    std::vector<std::string> loanNames = Names({&documents::LoanReads(), &documents::LoanSecondReads()});
    for (const auto& f : documents::FeePairReads())
        loanNames.push_back(f.field);
    const std::map<std::string, std::string> loan = {
        {"ACCOUNT", "A100"}, {"LOANAMT", "100000"}, {"POSITION", "2"}, {"TYPE_LOAN", "I"}, {"AGT_PRIN", "P"},
        {"ADJUSTABLE", "F"}, {"P_OR_R", "P"}, {"COMM_OTHLN", "C"}, {"NOTESEL_D", "T"}, {"EXNOTE", "F"},
        {"EXNOT_TYPE", ""}, {"STEPRT_YN", "F"}, {"CROSSCOL", "T"}, {"ARTICLE7", "F"}, {"SEC32", "T"},
        {"DOC", "T"}, {"PPP_USED", "T"}, {"PPP_MO", "6"}, {"PPP_BAL", "80"}, {"PPP_UNPBAL", "F"},
        {"PPP_EXP", "20260301"}, {"PPP_1", ppp1}, {"TITLE", "-250"}, {"INCR_LOAN", "F"},
        {"APP_FEE", "1250"}, {"APRFEES", "33.5"}};
    folder.addRow("LOAN", Filled("LOAN.DBF", loanNames, loan));
    std::vector<std::string> propertyNames = Names({&documents::PropertyReads()});
    // Added by hand because this list serves both to fill the row and to compare it.
    propertyNames.push_back("APP_STREET");
    folder.addRow("PROPERTY", Filled("PROPERTY.DBF", propertyNames,
                                     {{"ACCOUNT", "A100"}, {"APP_STREET", "12 Oak St"}, {"APP_CITY", "Fresno"},
                                      {"OWNER_OCC", "T"}, {"INC_Y_N", "T"}}));
    folder.addRow("NOTES", {{"ACCOUNT", "A100"}, {"CODE", "LEGAL_DE"}, {"COMMENT", legal}});
    // The paid-off lien first: it takes slot 1 alone, the lien that stays slot 2 and remaining
    // slot 5, the expected lien remaining slot 7 (and slot 3's holder).
    const std::map<std::string, std::string> liens[] = {
        {{"ACCOUNT", "A100"}, {"ORIG_WHO", "Paid Bank"}, {"SENIOR", "T"}, {"ORIG_PAYOF", "T"}, {"ORIG_RATE", "9.5"}},
        {{"ACCOUNT", "A100"}, {"ORIG_WHO", "First Bank"}, {"SENIOR", "T"}, {"ORIG_BAL", "90000"},
         {"ORIG_RATE", "4.25"}, {"ORIG_PMT", "610.5"}},
        {{"ACCOUNT", "A100"}, {"ORIG_WHO", "Future Bank"}, {"SENIOR", "T"}, {"EXPECTED", "T"}, {"ORIG_BAL", "25000"}}};
    // Fields without an override get the same value in all three liens, since k follows the list
    // position. The values given above, such as the rates 9.5 and 4.25, are what tell the liens
    // apart.
    for (const auto& lien : liens)
        folder.addRow("ENCUMBER", Filled("ENCUMBER.DBF", kLienFields, lien));
    std::vector<std::string> investorNames = Names({&documents::InvestorReads()});
    for (const char* n : {"INV_CITY", "INV_STATE", "INV_ZIP"})
        investorNames.push_back(n);
    folder.addRow("INVESTOR", Filled("INVESTOR.DBF", investorNames,
                                     {{"INV_NUM", "INV1"}, {"INV_CITY", "Fresno"}, {"INV_STATE", "CA"},
                                      {"INV_ZIP", "93701"}}));
    folder.addRow("SHARE", {{"ACCOUNT", "A100"}, {"INV_NUM", "INV1"}, {"AMT_INVEST", "50000"},
                            {"PRCT_SHARE", "0.5"}, {"BORR_LNAME", "Smith"}, {"DATE_IN", "20240101"}});
    folder.addRow("COMMERC", Filled("COMMERC.DBF", Names({&documents::CommercialReads()}), {{"ACCOUNT", "A100"}}));

    qvtest::prompts().tolerateMessages();
    auto w = std::make_unique<TdlgExportImport>();
    w->FileFolder = files;
    w->FileName = "A100.QV";
    ASSERT_TRUE(w->ExportAccountFile("A100"));
    // The window works on the data module's tables, so it is destroyed before that module is
    // replaced below.
    w.reset();
    const std::string file = files + "/A100.QV";

    // The second data folder.
    qvtest::FixtureFolder target;
    // The order matters: the old module lets go of the first folder, the new folder becomes
    // current, and only then is a new module made and connected to it.
    data.reset();
    qvtest::UseDataFolder(target);
    data = std::make_unique<TData>();
    data->Connect(target.path());
    data->UserLevel = 5;
    w = std::make_unique<TdlgExportImport>();
    w->ToAcct->setText(QStringLiteral("B500"));
    // Yes brings in the loan detail as well; without it most of the comparisons below would have
    // nothing to find.
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Import Loan Detail?");
    ASSERT_TRUE(w->ReadImportFile(file));
    w.reset();

    // What the numbering does not carry, each with its reason.
    const std::map<std::string, const char*> notCarried = {
        {"LOAN.EXNOTE", "656 carries the note-sale discount mark (NOTESEL_D)"},
        {"LOAN.EXNOT_TYPE", "662 carries the note-sale discount letter E"},
    };
    // The key value is held once per side because the account changes from A100 to B500, while the
    // investor keeps INV1.
    struct Table {
        const char* name;
        const char* file;
        const char* key;
        std::string source, imported;
        std::vector<std::string> fields;
    };
    std::vector<std::string> borrowerFields = Names({&documents::BorrowerReads()});
    for (const char* n : {"PRES_ST", "PRES_ZIP", "PROP_ST", "PROP_ZIP"})  // the city splits of 15 and 19
        borrowerFields.push_back(n);
    std::vector<std::string> loanFields = loanNames;
    for (const char* n : {"PPP_1", "PPP_USED", "PPP_MO", "PPP_BAL", "PPP_UNPBAL", "PPP_EXP"})  // fees, penalty
        loanFields.push_back(n);
    const Table tables[] = {
        {"BORROWER", "BORROWER.DBF", "ACCOUNT", "A100", "B500", borrowerFields},
        {"LOAN", "LOAN.DBF", "ACCOUNT", "A100", "B500", loanFields},
        {"PROPERTY", "PROPERTY.DBF", "ACCOUNT", "A100", "B500", propertyNames},  // APP_STREET: 254 less 490
        {"INVESTOR", "INVESTOR.DBF", "INV_NUM", "INV1", "INV1", investorNames},
        {"COMMERC", "COMMERC.DBF", "ACCOUNT", "A100", "B500", Names({&documents::CommercialReads()})},
    };
    int compared = 0;
    for (const Table& t : tables) {
        const auto from = rowOf(folder, t.name, t.key, t.source, t.fields);
        const auto to = rowOf(target, t.name, t.key, t.imported, t.fields);
        for (const std::string& name : t.fields) {
            // The account number differs on purpose.
            if (name == "ACCOUNT")
                continue;
            const std::string qualified = std::string(t.name) + "." + name;
            if (notCarried.count(qualified))
                continue;
            ++compared;
            // A row missing from the target reads as "(no row)" and fails field by field instead
            // of throwing, so the other tables are still compared.
            EXPECT_EQ(to.count(name) ? to.at(name) : "(no row)", from.at(name)) << qualified;
        }
    }
    // The floor keeps the loop from passing merely because a map came back short and little was
    // compared.
    EXPECT_GT(compared, 350);  // every field the maps name, the splits and the penalty
    // The mended fields by name: each would come back otherwise.
    const std::tuple<const char*, const char*, const char*, std::string> mended[] = {
        {"BORROWER", "ACCOUNT", "NO_P1098", "True"},        // the writers' mark "XX"
        {"BORROWER", "ACCOUNT", "DEL", "True"},
        {"BORROWER", "ACCOUNT", "PRES_ST", "CA"},           // "Fresno, CA  93701"
        {"LOAN", "ACCOUNT", "TITLE", "-250"},               // a credit paid to the broker
        {"LOAN", "ACCOUNT", "APRFEES", "33.5"},             // record 512, not APP_FEE's 372
        {"LOAN", "ACCOUNT", "APP_FEE", "1250"},
        {"LOAN", "ACCOUNT", "PPP_USED", "True"},            // record 257 and its terms
        {"LOAN", "ACCOUNT", "PPP_MO", "6"},
        {"LOAN", "ACCOUNT", "PPP_BAL", "80"},
        {"LOAN", "ACCOUNT", "PPP_UNPBAL", "False"},
        {"PROPERTY", "ACCOUNT", "APP_STREET", "12 Oak St"}, // record 254 less ", " and 490
        {"COMMERC", "ACCOUNT", "CUSTOM40", "V73"},          // records 840 to 879
    };
    // These are checked against fixed values, not against the source row, so a field lost on both
    // sides would fail here. Logical fields written as T or F read back as True or False.
    for (const auto& [table, key, name, expected] : mended)
        EXPECT_EQ(rowOf(target, table, key, "B500", {name})[name], expected) << table << "." << name;
    // The share as a fraction, the investor's and the borrower's names on it.
    EXPECT_EQ(rowOf(target, "SHARE", "ACCOUNT", "B500", {"PRCT_SHARE"})["PRCT_SHARE"], "0.5");
    EXPECT_EQ(rowOf(target, "SHARE", "ACCOUNT", "B500", {"AMT_INVEST"})["AMT_INVEST"], "50000");
    EXPECT_EQ(rowOf(target, "SHARE", "ACCOUNT", "B500", {"BORR_LNAME"})["BORR_LNAME"], "Smith");
    // The legal description whole.
    EXPECT_EQ(rowOf(target, "NOTES", "ACCOUNT", "B500", {"COMMENT"})["COMMENT"], legal);
    // The liens by holder: the paid-off lien has no remaining slot for its terms, the expected
    // lien only its remaining slot.
    const std::map<std::string, std::set<std::string>> lienNotCarried = {
        {"First Bank", {}},
        {"Paid Bank", {"ORIG_RATE", "ORIG_PMT", "ORIG_BAMT", "ORIG_AMT"}},
        {"Future Bank", {"ORIG_W_ST", "ORIG_W_CTY", "REC_BOOK", "REC_PAGE", "REC_COUNTY", "TRUSTEE", "TRUST_ST",
                         "TRUST_CTY", "REC_NUM", "ORIG_TERM", "ORIG_PMTPR", "DEL_MO", "ADJ_FIX", "TAX_INS",
                         "DEL_AMT", "TRUST_LNNO", "TRUST_PHNO"}}};
    // The exact count shows that a lien named in more than one slot, as the expected one is, comes
    // back as a single row.
    EXPECT_EQ(target.column("ENCUMBER", "ACCOUNT").size(), 3u);
    // Each holder is paired with the fields its slots cannot carry. The paid-off lien's rate is
    // left out here and checked afterwards as 0: neither its own 9.5 nor First Bank's 4.25.
    for (const auto& [holder, skip] : lienNotCarried) {
        // Rows are found by holder, so the order in which the import writes them does not matter.
        const auto from = rowOf(folder, "ENCUMBER", "ORIG_WHO", holder, kLienFields);
        const auto to = rowOf(target, "ENCUMBER", "ORIG_WHO", holder, kLienFields);
        // Stops before at() would throw on an empty row, and names the holder that is missing.
        ASSERT_FALSE(to.empty()) << holder;
        for (const std::string& name : kLienFields)
            if (!skip.count(name)) {
                EXPECT_EQ(to.at(name), from.at(name)) << holder << " " << name;
            }
    }
    // The paid-off lien in slot 1 does not take the terms of the lien that stays.
    EXPECT_EQ(rowOf(target, "ENCUMBER", "ORIG_WHO", "Paid Bank", {"ORIG_RATE"})["ORIG_RATE"], "0");
}

} // namespace
