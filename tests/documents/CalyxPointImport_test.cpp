// The Calyx Point import: the reading of the file's lines, the copy into the merge table by the
// map, and the whole import into an account with its prompts and refusals.
#include "documents/CalyxPointImport.h"

#include "base/Clock.h"
#include "documents/CalyxIn.h"
#include "core/MergeTable.h"
#include "documents/DetailPrompt.h"
#include "documents/ExportImport.h"
#include "documents/Windows.h"
#include "records/RecordsFixture.h"
#include "xbase/Table.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <set>

namespace {

using documents::CalyxReading;
using documents::ReadCalyxPointText;
using K = qvtest::ScriptedPrompt::Kind;

const char* const kWorkedExample =
    "1|LN1001\r\n100|John\r\n101|Smith\r\n32|Fresno\r\n34|93701\r\n11|250000\r\n12|7.5\r\n13|360\r\n"
    "2903|First Bank\r\n2905|120000\r\n";

// Reads raw bytes, so two calls can show that a table was not changed at all. A file that cannot
// be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Blanks before the number and at the end of the line are dropped, while blanks right after the
// bar belong to the value. Only the first bar divides, so "2214|a|b" gives "a|b".
TEST(CalyxPointLines, EachLineIsANumberABarAndTheRestAsTheValue)
{
    const std::string eighty(80, 'v');
    // The text mixes "\r\n", a lone "\r" and a lone "\n" as line ends, and the last line has none.
    // Blank lines give no field, "9|" gives a field with an empty value, and "0012" is read as 12.
    const CalyxReading r = ReadCalyxPointText("  1|LN1001  \r\n\r\n   \n2214|a|b\r" + ("7|" + eighty) +
                                              "\n9|\n3|  lead kept\n0012|x");
    ASSERT_TRUE(r.ok);
    // The value of 80 characters is cut to 70.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "LN1001"}, {2214, "a|b"}, {7, std::string(70, 'v')}, {9, ""}, {3, "  lead kept"}, {12, "x"}};
    // Stops the test on a wrong count, since the loop indexes both lists by the expected size.
    ASSERT_EQ(r.fields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.fields[i].number, expected[i].first) << i;
        EXPECT_EQ(r.fields[i].value, expected[i].second) << i;
    }
}

TEST(CalyxPointLines, ALineThatIsNoFieldRefusesTheWholeFileNamingLineAndColumn)
{
    struct Case {
        const char* text;
        int line, column;
    };
    // Columns count from 1 and include leading blanks: in "  123  " the digits fill columns 3 to
    // 5, so the missing bar is reported at 6. In "1 2|x" the blank at column 2 is where the number
    // breaks off.
    const std::vector<Case> cases = {
        {"abc", 1, 1},
        {"1|x\r\n\r\n12a|y\r\n", 3, 3},   // empty lines count in the numbering
        {"1|x\n  123  \n", 2, 6},         // no "|": it is missing after the number
        {"|value", 1, 1},                 // no number at all
        {" -5|x", 1, 2},
        {"123456789|x", 1, 1},            // wider than CAL_NUM
        {"1 2|x", 1, 2},
    };
    for (const Case& c : cases) {
        const CalyxReading r = ReadCalyxPointText(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // Holds also where good lines came before the bad one, as with "1|x" in the second case:
        // no partial reading is handed on.
        EXPECT_TRUE(r.fields.empty()) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text;
        EXPECT_EQ(r.column, c.column) << c.text;
    }
    // Filled by hand, so the message is tested apart from the reader; it takes the line and column
    // as they stand.
    CalyxReading bad;
    bad.ok = false;
    bad.line = 3;
    bad.column = 2;
    EXPECT_EQ(documents::CalyxExtractMessage("/in/loan.A", bad), "Problem extracting file /in/loan.A (line 3, column 2)");
}

TEST(CalyxPointMap, EveryVariableIsWrittenOnceAndEachLienBalanceTwice)
{
    const auto& map = documents::CalyxMergeMap();
    std::set<int> variables;
    std::map<documents::CalyxSource, int> kinds;
    for (const auto& w : map) {
        // insert reports false for a number already in the set, so a variable listed twice in the
        // map fails here with its number.
        EXPECT_TRUE(variables.insert(w.variable).second) << w.variable;
        ++kinds[w.source];
    }
    EXPECT_EQ(kinds[documents::CalyxSource::Field], 88);  // 85 of the map and the three balances again
    EXPECT_EQ(kinds[documents::CalyxSource::Composite], 1);
    EXPECT_EQ(kinds[documents::CalyxSource::Literal] + kinds[documents::CalyxSource::Today], 4);
    // Each balance goes to its second variable right after its first.
    for (const auto& [field, first, second] : std::vector<std::tuple<int, int, int>>{
             {2905, 147, 185}, {2915, 148, 186}, {2925, 149, 187}}) {
        // Finds the entry by its first variable and then looks at its neighbour. Both assertions
        // must hold before either entry is read.
        const auto at = std::find_if(map.begin(), map.end(), [&](const auto& w) { return w.variable == first; });
        ASSERT_NE(at, map.end());
        ASSERT_NE(at + 1, map.end());
        EXPECT_EQ(at->field, field);
        EXPECT_EQ((at + 1)->field, field);
        EXPECT_EQ((at + 1)->variable, second);
    }
}

// The staging table and the merge table in a folder of their own.
class CalyxPointTables : public ::testing::Test {
protected:
    // Creates the WPTABLE.DBF that each call of write opens.
    void SetUp() override
    {
        folder = dir.path().toStdString();
        core::CreateMergeTable(folder);
    }
    // Runs the steps of the import without its prompts: read the text, stage the fields, copy them
    // into the merge table by the map. Returns the variables that are not empty, by number; shown,
    // when given, collects the progress texts.
    std::map<int, std::string> write(const std::string& text, std::vector<std::string>* shown = nullptr)
    {
        const CalyxReading r = ReadCalyxPointText(text);
        EXPECT_TRUE(r.ok);
        // Each call starts a new staging table, so a second write in the same test does not see
        // the rows of the first.
        documents::CreateCalyxInTable(folder);
        xbase::Table in(folder + "/CALYXIN.DBF");
        in.open(xbase::OpenMode::Exclusive);
        // The tag is chosen before the rows go in and stays selected for the copy that follows.
        in.setIndexTag("CAL_NUM");
        documents::FillCalyxInTable(in, r.fields);
        xbase::Table wp(folder + "/WPTABLE.DBF");
        wp.open(xbase::OpenMode::Exclusive);
        documents::WriteCalyxMergeTable(in, wp, "03/05/2024",
                                        [shown](const std::string& s) {
                                            if (shown)
                                                shown->push_back(s);
                                        });
        // Taken from the staging table, and kept in a member because the return value is already
        // used for the variables.
        defaultAccount = documents::CalyxDefaultAccount(in);
        std::map<int, std::string> filled;
        const auto values = core::MergeValues(wp);
        // The values start at index 0 and the variables at 1, hence i + 1. Empty ones are left
        // out, so comparing the whole map also proves that all other variables are empty.
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!values[i].empty())
                filled[static_cast<int>(i + 1)] = values[i];
        return filled;
    }
    QTemporaryDir dir;
    std::string folder;
    std::string defaultAccount;
};

TEST_F(CalyxPointTables, TheWorkedExampleFillsItsVariablesAndEmptiesTheRest)
{
    {
        // In a block of its own, so that the table is closed before write opens it exclusively
        // again.
        xbase::Table wp(folder + "/WPTABLE.DBF");
        wp.open(xbase::OpenMode::Exclusive);
        // 2 and 19 are filled again by the example, while 600 and 1023 are not. Old text in any of
        // them would show up in the comparison below.
        for (int n : {2, 19, 600, 1023})
            core::SetMergeValue(wp, n, "the last preparation");
    }
    std::vector<std::string> shown;
    const auto filled = write(kWorkedExample, &shown);
    // One line can fill several variables: 13|360 goes to 23 and 26, and 2905|120000 to 147 and
    // 185. Variables 3, 213, 215 and 527 are filled though no line of the example carries their
    // values.
    const std::map<int, std::string> expected = {
        {2, "LN1001"},   {3, "03/05/2024"}, {5, "John"},       {7, "Smith"},     {19, "Fresno,  93701"},
        {20, "250000"},  {22, "7.5"},       {23, "360"},       {26, "360"},      {143, "First Bank"},
        {147, "120000"}, {185, "120000"},   {213, "XX"},       {215, "XX"},      {527, "0"},
    };
    EXPECT_EQ(filled, expected);
    // The account offered is the value of the file's second line, here 100|John, and not the
    // LN1001 of its first.
    EXPECT_EQ(defaultAccount, "John");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Preparing table...");
    // One text for the opening step and then one for each entry of the map.
    EXPECT_EQ(shown.size(), 1 + documents::CalyxMergeMap().size());

    // The staging table stays, one row per line in file order, found by its tag.
    xbase::Table in(folder + "/CALYXIN.DBF");
    in.open(xbase::OpenMode::ReadOnly);
    EXPECT_EQ(in.recordCount(), 10u);
    in.setIndexTag("CAL_NUM");
    // Searched with a number, as the tag is numeric. The assertion keeps the next line from
    // reading some other row.
    ASSERT_TRUE(in.findKey(2905.0));
    EXPECT_EQ(in.asString("CAL_VALU"), "120000");
}

TEST_F(CalyxPointTables, ValuesGoAsTheyStandAndTheFirstOfARepeatedFieldWins)
{
    const auto filled =
        write("1|A1\n101|O\"Brien!\n33|CA\n32|Fresno\n34|93701\n101|Second\n103|Fresno, CA 93701\n"
              "2214|a|b\n550|X\n2915|5000\n");
    EXPECT_EQ(filled.at(7), "O\"Brien!");   // no merge file is written from these values
    EXPECT_EQ(filled.at(19), "Fresno, CA 93701");
    EXPECT_EQ(filled.at(15), "Fresno, CA 93701");  // the builder splits it
    EXPECT_EQ(filled.at(25), "a|b");
    EXPECT_EQ(filled.at(223), "X");
    EXPECT_EQ(filled.at(148), "5000");
    EXPECT_EQ(filled.at(186), "5000");
    // The second line again, which this time is field 101 with its quote unchanged.
    EXPECT_EQ(defaultAccount, "O\"Brien!");

    // One line only: no second line to offer as the account.
    write("1|A1\n");
    EXPECT_EQ(defaultAccount, "");
}

// The whole import over a data folder with a main window and the data module.
class CalyxPointImport : public rectest::RecordsTest {
protected:
    // The base class comes first because it provides the folder used for the account files
    // setting.
    void SetUp() override
    {
        rectest::RecordsTest::SetUp();
        documents::RegisterWindows();
        core::settings::SetText(documents::AccountFilesSetting, folder.path() + "/LOANFILE");
    }
    void TearDown() override
    {
        // The setting outlives the fixture, so it is emptied before the folder it points into is
        // given up.
        core::settings::SetText(documents::AccountFilesSetting, "");
        rectest::RecordsTest::TearDown();
    }
    std::string file(const std::string& text, const char* name = "loan.A")
    {
        const std::string path = folder.path() + "/" + name;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Returns the number of the account that was built, or an empty string when there is none.
    std::string run(const std::string& path) { return documents::ImportCalyxPoint(path, folder.path()); }
    // Compares amounts as numbers, whatever decimals the table stores. An empty field gives -1,
    // which matches none of the expected values.
    double number(const char* table, const std::string& account, const char* name) const
    {
        const std::string v = field(table, account, name);
        return v.empty() ? -1 : std::stod(v);
    }
    // Holds the date still for the whole test, so that nothing depends on the day it is run.
    base::clock::FixedClock fixed{base::Date::fromYmd(2024, 3, 5)};
};

TEST_F(CalyxPointImport, TheWorkedExampleBecomesTheTypedAccount)
{
    const std::string path = file(kWorkedExample);
    qvtest::DetailPrompt detail;
    qvtest::prompts().answerText(K::Input, "LN1001", "Enter New Quorvane Account #");
    qvtest::prompts().expectMessage(K::Information, "Account# LN1001 Imported successfully!");
    EXPECT_EQ(run(path), "LN1001");
    // "John" was offered and "LN1001" typed over it; the account takes the typed number.
    EXPECT_EQ(detail.initials, std::vector<std::string>{"John"});
    EXPECT_EQ(qvtest::prompts().records().front().title, "New Loan#");

    EXPECT_EQ(field("BORROWER", "LN1001", "F_NAME"), "John");
    EXPECT_EQ(field("BORROWER", "LN1001", "L_NAME"), "Smith");
    EXPECT_EQ(number("LOAN", "LN1001", "LOANAMT"), 250000);
    EXPECT_EQ(number("LOAN", "LN1001", "RATE"), 7.5);
    EXPECT_EQ(number("LOAN", "LN1001", "TERM"), 360);
    EXPECT_EQ(number("LOAN", "LN1001", "BALLON_MOS"), 360);
    // No line of the file holds this "A" or the one below, so both come from the import itself.
    EXPECT_EQ(field("LOAN", "LN1001", "AGT_PRIN"), "A");
    EXPECT_EQ(field("LOAN", "LN1001", "TYPE_LOAN"), "A");
    ASSERT_EQ(rowsOf("ENCUMBER", "LN1001"), 1);
    EXPECT_EQ(field("ENCUMBER", "LN1001", "ORIG_WHO"), "First Bank");
    EXPECT_EQ(number("ENCUMBER", "LN1001", "ORIG_BAL"), 120000);
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST_F(CalyxPointImport, ALineThatIsNoFieldChangesNothing)
{
    const std::string path = file("1|LN2\n100|Ann\nabc\n");
    {
        xbase::Table wp(folder.file("WPTABLE.DBF"));
        wp.open(xbase::OpenMode::Exclusive);
        // A mark from earlier work, to show that a refused file does not empty the merge table
        // either.
        core::SetMergeValue(wp, 5, "the last preparation");
    }
    const std::string before = ReadAll(folder.file("WPTABLE.DBF"));
    qvtest::prompts().expectMessage(K::Error, "Problem extracting file " + path + " (line 3, column 1)");
    EXPECT_EQ(run(path), "");
    EXPECT_EQ(ReadAll(folder.file("WPTABLE.DBF")), before);
    // The staging table is not even created, since the refusal comes first.
    EXPECT_FALSE(folder.exists("CALYXIN.DBF"));
    EXPECT_EQ(rowsOf("BORROWER", "LN2"), 0);
    EXPECT_FALSE(qvtest::prompts().saw("Imported successfully"));
}

TEST_F(CalyxPointImport, TheAccountPromptComesBackUntilAnAccountIsBuiltOrTheUserCancels)
{
    const std::string path = file(kWorkedExample);
    // This first run builds LN1001, so that the second one finds the number taken.
    qvtest::prompts().answerText(K::Input, "LN1001");
    qvtest::prompts().expectMessage(K::Information, "Imported successfully!");
    ASSERT_EQ(run(path), "LN1001");

    // An empty number is refused; No to overwriting brings the prompt back with the number typed;
    // Cancel ends without an account and without a success message.
    qvtest::prompts().clear();
    qvtest::DetailPrompt detail;
    qvtest::prompts().answerText(K::Input, "   ");
    qvtest::prompts().expectMessage(K::Information, "Please type the new Account#");
    qvtest::prompts().answerText(K::Input, "LN1001");
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "LN1001 exist, do you want to overwrite?");
    qvtest::prompts().expectMessage(K::Information, "Please type the new Account#");
    // No text at all stands for Cancel, unlike the blank text above, which is refused and asked
    // again.
    qvtest::prompts().answerText(K::Input, std::nullopt);
    EXPECT_EQ(run(path), "");
    // The first prompt offers the file's value, and each later one offers what was typed before
    // it, blanks included.
    EXPECT_EQ(detail.initials, (std::vector<std::string>{"John", "   ", "LN1001"}));
    EXPECT_FALSE(qvtest::prompts().saw("Imported successfully"));
    EXPECT_EQ(rowsOf("BORROWER", "LN1001"), 1);
    EXPECT_EQ(rowsOf("BORROWER", "JOHN"), 0);
    EXPECT_EQ(qvtest::prompts().pending(), 0u);

    // Cancel at once: no account at all.
    qvtest::prompts().answerText(K::Input, std::nullopt);
    // NEW7 is on the second line and so would be the number offered; cancelling must not build it.
    EXPECT_EQ(run(file("1|X\n100|NEW7\n")), "");
    EXPECT_EQ(rowsOf("BORROWER", "NEW7"), 0);
    EXPECT_FALSE(qvtest::prompts().saw("Imported successfully"));
}

// The two cases are told apart by the kind of message: an open table is an error, a held lock a
// warning. Each block ends by releasing its hold, so the second does not run into the first.
TEST_F(CalyxPointImport, AMergeTableHeldElsewhereIsNamedAndNothingChanges)
{
    const std::string path = file(kWorkedExample);
    const std::string before = ReadAll(folder.file("WPTABLE.DBF"));
    {
        // Another program with the table open.
        xbase::Table other(folder.file("WPTABLE.DBF"));
        // Even a shared open is enough to stop the import.
        other.open(xbase::OpenMode::Shared);
        qvtest::prompts().expectMessage(K::Error, "WPTABLE.DBF");
        EXPECT_EQ(run(path), "");
    }
    {
        // Another user's preparation under way.
        core::MergeTableLock other;
        ASSERT_TRUE(other.Acquire(folder.path()));
        qvtest::prompts().expectMessage(K::Warning, "WPTABLE.DBF");
        EXPECT_EQ(run(path), "");
    }
    EXPECT_EQ(ReadAll(folder.file("WPTABLE.DBF")), before);
    // The merge table is claimed before the staging table is made, so a refusal leaves no new file
    // behind.
    EXPECT_FALSE(folder.exists("CALYXIN.DBF"));
    EXPECT_EQ(rowsOf("BORROWER", "LN1001"), 0);
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST_F(CalyxPointImport, AStagingOrMergeTableThatCannotBeWrittenBuildsNoAccount)
{
    const std::string path = file(kWorkedExample);
    {
        // Something in the way of the staging table: the merge table is not touched.
        const std::string before = ReadAll(folder.file("WPTABLE.DBF"));
        // A folder with the table's name keeps a file of that name from being created.
        ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder.file("CALYXIN.DBF"))));
        qvtest::prompts().expectMessage(K::Error, "Cannot create temporary table CALYXIN.DBF");
        EXPECT_EQ(run(path), "");
        EXPECT_EQ(ReadAll(folder.file("WPTABLE.DBF")), before);
        // Removed again, so that the next part gets past the staging step and fails at the merge
        // table.
        ASSERT_TRUE(QDir().rmdir(QString::fromStdString(folder.file("CALYXIN.DBF"))));
    }
    {
        // A merge table too short for the map: no account from a half-written table.
        xbase::Table wp(folder.file("WPTABLE.DBF"));
        wp.open(xbase::OpenMode::Exclusive);
        // Keeps the first ten rows. Deleting only marks a row, so the numbers and the count stay
        // the same during the loop, and pack then removes the marked rows. The map writes
        // variables as high as 527, which no longer have a row.
        for (std::uint32_t n = 11; n <= wp.recordCount(); ++n) {
            wp.go(n);
            wp.deleteRecord();
        }
        wp.pack();
    }
    qvtest::prompts().expectMessage(K::Error, "Problem converting CALYXIN.DBF to WPTABLE.DBF!");
    EXPECT_EQ(run(path), "");
    EXPECT_EQ(rowsOf("BORROWER", "LN1001"), 0);
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

// The same import, started from the window's button, with the main window's status bar showing the
// progress.
TEST_F(CalyxPointImport, TheImportWindowRunsItForCalyxPointOldWithTheStatusBar)
{
    TfrmCalyxIn w;
    w.ImportType->setCurrentIndex(5);
    w.ImportTypeExit();
    w.edtCalyxFile->setText(QString::fromStdString(file(kWorkedExample, "export.A")));
    // Typed in small letters; the message and the table below have it in capitals.
    qvtest::prompts().answerText(K::Input, "ln1001");
    // The account as the builder writes it.
    qvtest::prompts().expectMessage(K::Information, "Account# LN1001 Imported successfully!");
    w.btnOkClick();
    EXPECT_EQ(rowsOf("BORROWER", "LN1001"), 1);
    // The last progress text stays in the panel once the import is over.
    EXPECT_EQ(main->StatusPanel(0)->text().toStdString(), "Populating borrower and loan tables...");
    EXPECT_FALSE(w.btnOk->isEnabled());
    // The staging table is left in the folder after a successful import as well.
    EXPECT_TRUE(folder.exists("CALYXIN.DBF"));
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

} // namespace
