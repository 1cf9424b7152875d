// The Fannie Mae 3.2 import: a loan application file laid out from Fannie Mae's published
// positions read into the one work row, the refusals that name their line and column, the checks
// before the write, and the account written whole or not at all and read back by dbfread.
#include "documents/FannieMaeImport.h"
#include "documents/FannieMaeWindow.h"

#include "FannieMae32File.h"
#include "base/Clock.h"
#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "documents/CalyxIn.h"
#include "documents/Windows.h"
#include "ImportWindowFixture.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"
#include "ui/DbGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using K = qvtest::ScriptedPrompt::Kind;
using fnm32::Record;

// These numbers tie address, employer and income records to their applicant. Both fill the nine
// columns exactly, and any other number in the sample stands for somebody the import must pass
// over.
const char* const kBorrowerSsn = "111223333";
const char* const kCoSsn = "444556666";

// Makes a 03A record. The indicator decides the role: the sample uses BW for the borrower and QZ
// for the co-borrower. An empty argument leaves blanks, just as an unset field does.
Record Applicant(const char* indicator, const char* ssn, const char* first, const char* middle, const char* last,
                 const char* phone, const char* age)
{
    Record r("03A");
    r.set("Applicant / Co-Applicant Indicator", indicator)
        .set("Applicant Social Security Number", ssn)
        .set("Applicant First Name", first)
        .set("Applicant Middle Name", middle)
        .set("Applicant Last Name", last)
        .set("Home Phone", phone)
        .set("Age", age)
        .set("Yrs. School", "16")
        .set("Marital Status", "M")
        .set("Email Address", "someone@example.com");
    return r;
}

// Makes a 03C record. The kind tells the addresses of one applicant apart; in the sample only the
// borrower's ZG address reaches the work row, while F4 and BH are there to be ignored.
Record Residence(const char* ssn, const char* kind, const char* street, const char* city, const char* zip)
{
    Record r("03C");
    r.set("Applicant Social Security Number", ssn)
        .set("Present/Former", kind)
        .set("Residence Street Address", street)
        .set("Residence City", city)
        .set("Residence State", "CA")
        .set("Residence Zip Code", zip)
        .set("Own/Rent/Living Rent Free", "O")
        .set("No. Yrs.", "5");
    return r;
}

// Makes a 04A record. The fixed 4 months and 20 years in the profession appear in no expected
// value, so a reader that took the wrong years column would give 20 where the tests want 12 or 3.
Record Employer(const char* ssn, const char* name, const char* years, const char* title, const char* phone)
{
    Record r("04A");
    r.set("Applicant Social Security Number", ssn)
        .set("Employer Name", name)
        .set("Employer City", "Fresno")
        .set("Yrs. on this job", years)
        .set("Months on this job", "4")
        .set("Yrs. employed in this line of work/profession", "20")
        .set("Position/Title/Type of Business", title)
        .set("Business Phone", phone);
    return r;
}

// Makes a 05I record. The amount is passed as text so that a test can also give something that is
// not a number.
Record Income(const char* ssn, const char* code, const char* amount)
{
    Record r("05I");
    r.set("Applicant Social Security Number", ssn).set("Type of Income Code", code).set("Monthly Income Amount", amount);
    return r;
}

// Makes a 01A record with a valid rate and term; tests that need a bad one override it with a
// further set().
Record Loan(const char* caseNumber, const char* amount)
{
    Record r("01A");
    r.set("Mortgage Applied For", "03")
        .set("Agency Case Number", "AGENCY-7")
        .set("Case Number", caseNumber)
        .set("Loan Amount", amount)
        .set("Interest Rate", "7.500")
        .set("No. of Months", "360")
        .set("Amortization Type", "05");
    return r;
}

// A whole application: the envelope records the import skips, the loan, the property, both
// applicants with the borrower's present, former and mailing addresses, the co-borrower's
// address, two employers and a third applicant's, and incomes of codes 20, 17 and 30 for each.
std::vector<std::string> SampleLines()
{
    Record file("000");
    file.set("File Type", "1").set("File Version Number", "3.20").set("File Type Version", "W");
    Record company("00A");
    company.set("Name of Originating Company", "Sample Lending");
    Record property("02A");
    property.set("Property Street Address", "1 Main St")
        .set("Property City", "Fresno")
        .set("Property State", "CA")
        .set("Property Zip Code", "93701")
        .set("Property Zip Code Plus Four", "1234")
        .set("No. of Units", "1")
        .set("Year Built", "1988");
    return {
        file.line(),
        company.line(),
        Loan("LN0000012345", "250000.00").line(),
        property.line(),
        Applicant("BW", kBorrowerSsn, "Ann", "B", "Lee", "5595551212", "45").line(),
        Applicant("QZ", kCoSsn, "Cy", "D", "Lee", "5595551313", "38").line(),
        Residence(kBorrowerSsn, "ZG", "12 Oak St", "Fresno", "93702").line(),
        Residence(kBorrowerSsn, "F4", "9 Old Rd", "Clovis", "93611").line(),
        Residence(kBorrowerSsn, "BH", "PO Box 5", "Fresno", "93703").line(),
        Residence(kCoSsn, "ZG", "77 Elm Ave", "Madera", "93637").line(),
        Employer(kBorrowerSsn, "Acme Farms", "12", "Manager", "5595550000").line(),
        Employer(kCoSsn, "Valley Bank", "3", "Teller", "5595559999").line(),
        Employer("999887777", "Other Co", "9", "Clerk", "5595558888").line(),
        Income(kBorrowerSsn, "20", "6000.00").line(),
        Income(kBorrowerSsn, "17", "150.00").line(),
        Income(kBorrowerSsn, "30", "999.00").line(),
        Income(kCoSsn, "20", "3500.00").line(),
        Income(kCoSsn, "17", "25.50").line(),
        Income(kCoSsn, "30", "888.00").line(),
        Income("999887777", "20", "777.00").line(),
    };
}

// What the import must make of SampleLines(). The case number LN0000012345 appears cut to its
// first ten characters, LN00000123. Incomes of code 20 go to the _PMT_1 fields and those of code
// 17 to the _PMT_2 fields; code 30 has no place. A field not listed here is expected to be empty.
const std::map<std::string, std::string>& SampleRow()
{
    static const std::map<std::string, std::string> row = {
        {"ACCOUNT", "LN00000123"},  {"SS_NUM", kBorrowerSsn},   {"F_NAME", "Ann"},          {"M_NAME", "B"},
        {"L_NAME", "Lee"},          {"PRES_STRET", "12 Oak St"}, {"PRES_CITY", "Fresno"},    {"PRES_ST", "CA"},
        {"PRES_ZIP", "93702"},      {"HOME_NO", "5595551212"},   {"WORK_NO", "5595550000"},  {"PROP_STRET", "1 Main St"},
        {"PROP_CITY", "Fresno"},    {"PROP_ST", "CA"},           {"PROP_ZIP", "93701"},      {"LOANAMT", "250000.00"},
        {"RATE", "7.500"},          {"TERM", "360"},             {"EMP_NAME", "Acme Farms"}, {"EMP_TITLE", "Manager"},
        {"YRS_AT_JOB", "12"},       {"AGE", "45"},               {"CO_SS_NUM", kCoSsn},      {"SF_NAME", "Cy"},
        {"SM_NAME", "D"},           {"SL_NAME", "Lee"},          {"CO_EMP_NAM", "Valley Bank"}, {"CO_EMP_TIT", "Teller"},
        {"CO_YRS_JOB", "3"},        {"CO_AGE", "38"},            {"B_PMT_1", "6000.00"},     {"B_PMT_2", "150.00"},
        {"CR_PMT_1", "3500.00"},    {"CR_PMT_2", "25.50"}};
    return row;
}

// Every field of the work row, the empty ones too.
std::map<std::string, std::string> AllFields(const documents::FannieMaeRow& row)
{
    // Going through the import's own field list, and not only the values present, lets a
    // comparison show up a field that was filled by mistake.
    std::map<std::string, std::string> out;
    for (const documents::FannieMaeField& f : documents::FannieMaeFields())
        out[f.name] = row.value(f.name);
    return out;
}

// Shared steps for the tests below. The base class supplies the data folder and the data module
// that they use as folder and data.
class FannieMaeImport : public qvtest::ImportWindowTest {
protected:
    // Goes through a real file, so line splitting is tested along with the fields. Cases in a loop
    // reuse the same file name, each writing its own content just before it is read.
    documents::FannieMaeReading read(const std::vector<std::string>& lines, const char* name = "loan.fnm")
    {
        folder.writeFile(name, fnm32::File(lines));
        return documents::ReadFannieMaeFile(folder.file(name));
    }

    // Hands out a copy of the row, which tests can alter freely. The line numbers recorded while
    // reading stay with it, so a later refusal can still name the place.
    documents::FannieMaeRow sampleRow()
    {
        const documents::FannieMaeReading r = read(SampleLines());
        EXPECT_EQ(r.message, "");
        return r.row;
    }

    // The file name has to be set before show(), because the tests expect the file to have been
    // read, and its messages given, by the time this returns.
    std::unique_ptr<TfrmUTIL_FNMAE32> open(const std::string& file)
    {
        auto w = std::make_unique<TfrmUTIL_FNMAE32>();
        w->ImportFileName = folder.file(file);
        w->show();
        QApplication::processEvents();
        return w;
    }

    // The four tables an account is written into, as files.
    std::map<std::string, std::string> accountTables() const
    {
        std::map<std::string, std::string> out;
        // Takes each file whose name begins with one of the table names and its dot, whatever the
        // extension. The dot matters: "LOAN." does not match a table whose name merely starts with
        // LOAN. Comparing two such maps compares the files byte for byte.
        for (const auto& [name, bytes] : qvtest::FolderFiles(folder.path()))
            for (const char* t : {"BORROWER.", "LOAN.", "PROPERTY.", "COMMERC."})
                if (name.rfind(t, 0) == 0)
                    out[name] = bytes;
        return out;
    }

    // Reads a table through a Python script in a separate process, so what was written is judged
    // by a reader other than the program's own.
    static QJsonArray ReadBack(const std::string& dbf)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QV_TEST_SOURCE_DIR "/documents/read_dbf_rows.py"), QString::fromStdString(dbf)});
        // The exit code is looked at only once the process has finished within 30 seconds. A
        // failure is recorded with the script's error output and gives an empty array, which stops
        // the caller at its check for one row.
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << p.readAllStandardError().toStdString();
            return {};
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }
};

TEST_F(FannieMaeImport, AWholeApplicationFillsTheWorkRowFieldByField)
{
    const documents::FannieMaeReading r = read(SampleLines());
    EXPECT_EQ(r.message, "");
    EXPECT_TRUE(r.hasRow);
    std::map<std::string, std::string> expected;
    // Each known field gets an expectation, the empty string if SampleRow() does not name it.
    // Values of the former address, the third applicant or code 30 therefore cannot slip into
    // another field unnoticed.
    for (const documents::FannieMaeField& f : documents::FannieMaeFields())
        expected[f.name] = SampleRow().count(f.name) ? SampleRow().at(f.name) : "";
    EXPECT_EQ(AllFields(r.row), expected);
    // Each value knows its line: the refusals of a later check name it.
    EXPECT_EQ(r.row.lines.at("LOANAMT"), 3);
    // Lines count from 1 and take in the skipped envelope records: the address is at index 6 of
    // the sample, hence 7.
    EXPECT_EQ(r.row.lines.at("PRES_STRET"), 7);
}

TEST_F(FannieMaeImport, TheOrderOfTheRecordsAndTheirLinesDecideWhatIsRead)
{
    std::vector<std::string> blanks = SampleLines();
    // The second insertion counts the first one, so the line of six spaces lands between the
    // borrower's present and former addresses. One case is thus an empty line and the other a line
    // of blanks only.
    blanks.insert(blanks.begin() + 4, "");
    blanks.insert(blanks.begin() + 8, "      ");
    // The address comes first, when no applicant with its number has been read yet. The test
    // expects it to be dropped, not kept until the applicant turns up.
    std::vector<std::string> early = {Loan("E1", "1000").line(),
                                      Residence(kBorrowerSsn, "ZG", "Early St", "Fresno", "93701").line(),
                                      Applicant("BW", kBorrowerSsn, "Ann", "", "Lee", "", "45").line()};
    std::vector<std::string> later = SampleLines();
    // These are appended after a complete application, so both meet a value that is already set
    // and must replace it.
    later.push_back(Income(kBorrowerSsn, "20", "6100.00").line());
    later.push_back(Residence(kBorrowerSsn, "ZG", "3 New Ln", "Fresno", "93704").line());
    // A record that ends before a field's place gives the field the part there is.
    std::vector<std::string> cut = {Loan("C1", "1000").line(),
                                    Applicant("BW", kBorrowerSsn, "Ann", "", "Lee", "5595551212", "45").line().substr(0, 128)};
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::map<std::string, std::string> fields;
    };
    // In the last case 128 characters remain of the applicant line. Home Phone covers columns 124
    // to 133, so its first five digits, 55955, survive; Age starts at 134 and is empty; the last
    // name at 85 is untouched.
    const std::vector<Case> cases = {
        {"blank lines are skipped", blanks, SampleRow()},
        {"a 03C before its 03A is ignored", early, {{"PRES_STRET", ""}, {"SS_NUM", kBorrowerSsn}}},
        {"a later present address and income win", later, {{"PRES_STRET", "3 New Ln"}, {"B_PMT_1", "6100.00"}}},
        {"a line ending early", cut, {{"HOME_NO", "55955"}, {"AGE", ""}, {"L_NAME", "Lee"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const documents::FannieMaeReading r = read(c.lines);
        EXPECT_EQ(r.message, "");
        const auto all = AllFields(r.row);
        // Only the fields named by the case are compared, so a case can state just what its change
        // affects.
        for (const auto& [field, value] : c.fields)
            EXPECT_EQ(all.at(field), value) << field;
    }
}

TEST_F(FannieMaeImport, AShortLineOrAValueThatIsNoNumberRefusesTheFileNamingItsPlace)
{
    auto with = [](std::size_t at, const std::string& line) {
        std::vector<std::string> lines = SampleLines();
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        return lines;
    };
    std::vector<std::string> badAmount = SampleLines();
    // Replaces the loan instead of adding a second one, so the reported line stays 3.
    badAmount[2] = Loan("LN1", "12A").line();
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string where;
    };
    // The column reported is where the field starts, not where the bad text stands: "12A" is
    // right-aligned into columns 143 to 145, yet the message says 131. The added loan records
    // follow the good one, which shows that a repeated record is checked too. The bad term has the
    // letter O in place of a zero.
    const std::vector<Case> cases = {
        {"a line \"0\"", with(5, "0"), "Line 6, column 1"},
        {"a loan amount \"12A\"", badAmount, "'12A' is not a valid floating point value\r\nLine 3, column 131 (LOANAMT)"},
        {"a rate", with(3, Loan("LN1", "1").set("Interest Rate", "7,5").line()), "Line 4, column 146 (RATE)"},
        {"a term", with(3, Loan("LN1", "1").set("No. of Months", "3O0").line()), "Line 4, column 153 (TERM)"},
        {"the years at a job", with(11, Employer(kBorrowerSsn, "X", "1Y", "T", "").line()),
         "Line 12, column 130 (YRS_AT_JOB)"},
        {"an income", with(20, Income(kCoSsn, "17", "n/a").line()), "Line 21, column 15 (CR_PMT_2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const documents::FannieMaeReading r = read(c.lines);
        // One bad value refuses the whole file, although the records before it were fine. The
        // message must give the file's path as well as the place.
        EXPECT_FALSE(r.hasRow);
        EXPECT_NE(r.message.find(c.where), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(folder.file("loan.fnm")), std::string::npos) << r.message;
    }
    // Another applicant's income is not read, so it is not checked either.
    EXPECT_EQ(read(with(20, Income("999887777", "17", "n/a").line())).message, "");
}

// Files as other programs write them: envelope lines with their ids' padding trimmed are read as
// their records; a character the tables cannot hold stops the reading at its line, column and
// field, and nothing is kept.
TEST_F(FannieMaeImport, ShortEnvelopeLinesAreRecordsAndACharacterTheTablesCannotHoldIsPlaced)
{
    std::vector<std::string> lines = SampleLines();
    // Two-character lines are accepted here, at the start and at the end, while the single
    // character "0" is refused in the test above.
    lines.insert(lines.begin(), "EH");
    lines.insert(lines.begin() + 1, "TH");
    lines.push_back("TT");
    lines.push_back("ET");
    const documents::FannieMaeReading ordinary = read(lines);
    EXPECT_EQ(ordinary.message, "");
    EXPECT_TRUE(ordinary.hasRow);
    EXPECT_EQ(ordinary.row.value("F_NAME"), "Ann");

    // Each letter is one byte above 127. It is joined to the name at run time because in a single
    // literal the following "a" would be read as another digit of the hexadecimal escape.
    for (const char* letter : {"\xda", "\xcd", "\xd3", "\xc1"}) {  // Ú, Í, Ó, Á
        std::vector<std::string> bad = SampleLines();
        bad[4] = Applicant("BW", kBorrowerSsn, (std::string("M") + letter + "a").c_str(), "B", "Lee", "5595551212",
                           "45").line();
        const documents::FannieMaeReading r = read(bad);
        SCOPED_TRACE(r.message);
        EXPECT_FALSE(r.hasRow);
        EXPECT_NE(r.message.find(std::string("The character '") + letter + "' of F_NAME"), std::string::npos);
        EXPECT_NE(r.message.find("Line 5, column 16 (F_NAME)"), std::string::npos);
    }
}

TEST_F(FannieMaeImport, TheChecksBeforeTheWriteRefuseAndWriteNothing)
{
    // L9 exists only as a loan and B9 only as a borrower, so each of the two duplicate checks has
    // to catch its own case.
    folder.addRow("LOAN", {{"ACCOUNT", "L9"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "B9"}});
    struct Case {
        const char* what;
        std::map<std::string, std::string> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no account", {{"ACCOUNT", " "}}, documents::MsgFannieNoAccount},
        {"no name", {{"F_NAME", ""}, {"L_NAME", ""}}, documents::MsgFannieNoName},
        {"a loan of the account", {{"ACCOUNT", "L9"}}, "Loan #L9 already exist."},
        {"a borrower of the account", {{"ACCOUNT", "B9"}}, "Borrower #B9 already exist."},
        {"a typed amount", {{"LOANAMT", "abc"}}, "'abc' is not a valid floating point value\r\nLine 3, column 131"},
        {"an age too great for its field", {{"AGE", "100"}}, "failed validating field AGE"},
        {"a term too long for the balloon months", {{"TERM", "1000"}}, "Numeric 3.0"},
        {"a rate with more decimals than its field", {{"RATE", "6.8755"}}, "more decimals than the field"},
    };
    // Taken after the two rows were added, so that only the refused imports could make a
    // difference.
    const auto before = accountTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh row for each case, so that one change does not carry over into the next.
        documents::FannieMaeRow row = sampleRow();
        for (const auto& [field, value] : c.change)
            row.values[field] = value;
        const documents::ImportOutcome out = documents::ImportFannieMaeRow(*data, row, base::Date::today());
        EXPECT_FALSE(out.valid);
        EXPECT_FALSE(out.written);
        // The reason comes first and the general message last. This check is fatal because front()
        // and back() must not be called on an empty list.
        ASSERT_EQ(out.messages.size(), 2u);
        EXPECT_NE(out.messages.front().find(c.message), std::string::npos) << out.messages.front();
        EXPECT_EQ(out.messages.back(), documents::MsgValidationProblem);
        // Validation alone must come to the same verdict as the import, since it can be called
        // without a write.
        EXPECT_FALSE(documents::ValidateFannieMaeRow(*data, row).valid);
    }
    EXPECT_EQ(accountTables(), before);
    // The unchanged row passes against the same tables, so the refusals above come from the
    // changes and not from the sample.
    EXPECT_TRUE(documents::ValidateFannieMaeRow(*data, sampleRow()).valid);
}

TEST_F(FannieMaeImport, AWriteFailingAtTheLoanLeavesNoneOfTheFourRows)
{
    const documents::FannieMaeRow row = sampleRow();
    std::vector<std::string> stored;
    // The callback is told the table at each store, and throwing from it stands in for a failing
    // disk. Its record also fixes the order of writing: BORROWER does not appear, so it would come
    // after LOAN.
    const documents::ImportOutcome failed =
        documents::ImportFannieMaeRow(*data, row, base::Date::today(), [&](const std::string& table, std::size_t) {
            stored.push_back(table);
            if (table == "LOAN")
                throw std::runtime_error("disk full");
        });
    EXPECT_FALSE(failed.written);
    EXPECT_EQ(failed.messages, (std::vector<std::string>{"Error with Import \r\ndisk full", "Nothing was imported."}));
    // COMMERC and PROPERTY were stored before the loan failed, and taken back.
    EXPECT_EQ(stored, (std::vector<std::string>{"COMMERC", "PROPERTY", "LOAN"}));
    for (const char* t : {"LOAN", "BORROWER", "PROPERTY", "COMMERC"})
        EXPECT_TRUE(folder.column(t, "ACCOUNT").empty()) << t;
    // The same row then goes in without complaint. Had a loan or borrower row been left behind,
    // the duplicate check would refuse this second attempt.
    EXPECT_TRUE(documents::ImportFannieMaeRow(*data, row, base::Date::today()).written);
    for (const char* t : {"LOAN", "BORROWER", "PROPERTY", "COMMERC"})
        EXPECT_EQ(folder.column(t, "ACCOUNT"), (std::vector<std::string>{"LN00000123"})) << t;
}

TEST_F(FannieMaeImport, TheAccountIsStoredUpperCasedSoBothCasesAreOneAccount)
{
    documents::FannieMaeRow row = sampleRow();
    // Typed in lower case, as a user might do in the grid; the tables must hold LN7.
    row.values["ACCOUNT"] = "ln7";
    EXPECT_TRUE(documents::ImportFannieMaeRow(*data, row, base::Date::today()).written);
    for (const char* t : {"LOAN", "BORROWER", "PROPERTY", "COMMERC"})
        EXPECT_EQ(folder.column(t, "ACCOUNT"), (std::vector<std::string>{"LN7"})) << t;
    // By now both the loan and the borrower exist. The message about the loan is the first, so
    // that check comes before the one for the borrower.
    row.values["ACCOUNT"] = "LN7";
    const documents::ImportOutcome again = documents::ImportFannieMaeRow(*data, row, base::Date::today());
    EXPECT_FALSE(again.written);
    EXPECT_EQ(again.messages.front(), "Loan #LN7 already exist.");
}

TEST_F(FannieMaeImport, TheWindowImportsTheCorrectedRowAndRetiresTheFile)
{
    // Holds today's date at 9 March 2026, which the DATE_REC expected at the end relies on.
    base::clock::FixedClock clock(base::Date::fromYmd(2026, 3, 9));
    folder.writeFile("app.fnm", fnm32::File(SampleLines()));
    auto w = open("app.fnm");
    EXPECT_EQ(w->windowTitle(), "Loan Import");
    EXPECT_EQ(w->Label1->text(), "Add an Account # before Importing");
    EXPECT_EQ(w->lblRecordsCount->text(), "Total Records: 1");
    EXPECT_TRUE(w->btnImport->isEnabled());
    QAbstractItemModel* m = w->DBGrid1->model();
    // Fatal, because the lines below read and change the first row of the grid.
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "ACCOUNT");
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), "LN00000123");
    // The account cut to ten characters is corrected in the grid; the file is not read again.
    ASSERT_TRUE(m->setData(m->index(0, 0), QStringLiteral("FM1001")));
    // Activating the window again must not load the file a second time, or the typed account would
    // fall back to LN00000123.
    w->FormActivate();
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), "FM1001");

    const std::string file = folder.file("app.fnm");
    // The prompt has to be announced before the click, since it appears while the click is being
    // handled. The suffix is added after the full name: app.fnm becomes app.fnm._DONE.
    qvtest::prompts().expectMessage(K::Information, "Import complete. File renamed to " + file + "._DONE");
    w->btnImportClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(w->modalResult(), ui::mrOk);
    EXPECT_FALSE(folder.exists("app.fnm"));
    // An equal size shows that the file was kept whole under its new name.
    EXPECT_EQ(QFile(QString::fromStdString(file + "._DONE")).size(),
              static_cast<qint64>(fnm32::File(SampleLines()).size()));
    // The window goes first and the data module second, both before the Python process opens the
    // tables.
    w.reset();
    data.reset();

    auto rows = [&](const char* table) { return ReadBack(folder.file(std::string(table) + ".DBF")); };
    const QJsonArray borrowers = rows("BORROWER"), loans = rows("LOAN"), properties = rows("PROPERTY"),
                     commerc = rows("COMMERC");
    // Exactly one row in each table, under the corrected account. The check is fatal because the
    // lookups below take the first row without testing for it.
    for (const QJsonArray* t : {&borrowers, &loans, &properties, &commerc}) {
        ASSERT_EQ(t->size(), 1);
        EXPECT_EQ((*t)[0].toObject().value("ACCOUNT").toString(), "FM1001");
    }
    // A missing column, or one that is not text in the JSON, comes back as an empty string and so
    // fails against the expected values.
    auto field = [](const QJsonArray& t, const char* name) {
        return t[0].toObject().value(QString::fromUtf8(name)).toString().toStdString();
    };
    // Some values are stored under other names than in the work row: AGE 45 is found in YRS_AT_PRO
    // as 45.0, CO_YRS_JOB in YRS_AT_J_S and CO_AGE in YRS_AT_P_S. The added ".0" is the one
    // decimal these columns carry.
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"F_NAME", "Ann"}, {"M_NAME", "B"}, {"L_NAME", "Lee"}, {"SS_NUM", kBorrowerSsn},
             {"HOME_NO", "5595551212"}, {"WORK_NO", "5595550000"}, {"EMP_NAME", "Acme Farms"},
             {"EMP_TITLE", "Manager"}, {"YRS_AT_JOB", "12.0"}, {"YRS_AT_PRO", "45.0"}, {"B_PMT_1", "6000.00"},
             {"B_PMT_2", "150.00"}, {"CR_PMT_1", "3500.00"}, {"CR_PMT_2", "25.50"}, {"SF_NAME", "Cy"},
             {"SM_NAME", "D"}, {"SL_NAME", "Lee"}, {"CO_SS_NUM", kCoSsn}, {"YRS_AT_J_S", "3.0"},
             {"YRS_AT_P_S", "38.0"}, {"PRES_STRET", "12 Oak St"}, {"PRES_CITY", "Fresno"}, {"PRES_ST", "CA"},
             {"PRES_ZIP", "93702"}, {"PROP_STRET", "1 Main St"}, {"PROP_CITY", "Fresno"}, {"PROP_ST", "CA"},
             {"PROP_ZIP", "93701"}})
        EXPECT_EQ(field(borrowers, name), value) << name;
    // BALLON_MOS repeats the term, which is why validation also measures the term against that
    // field. DATE_REC is the fixed date. TYPE_LOAN, POSITION, ADJUSTABLE, P_OR_R and PIPESTAT have
    // no counterpart in SampleRow().
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"LOANAMT", "250000.00"}, {"RATE", "7.500"}, {"TERM", "360"}, {"BALLON_MOS", "360"},
             {"DATE_REC", "2026-03-09"}, {"TYPE_LOAN", "A"}, {"POSITION", "1"}, {"ADJUSTABLE", "F"},
             {"P_OR_R", "N"}, {"PIPESTAT", "I"}})
        EXPECT_EQ(field(loans, name), value) << name;
}

TEST_F(FannieMaeImport, AFileTheReaderRefusesLeavesTheWindowWithNothingToImport)
{
    const auto before = accountTables();
    struct Case {
        const char* what;
        std::string bytes;
        K kind;
        std::string message;
    };
    std::vector<std::string> shortLine = SampleLines();
    shortLine.insert(shortLine.begin() + 2, "0");
    // The two cases differ in kind: a malformed line is an error, while a file without data only
    // brings an information message.
    const std::vector<Case> cases = {
        {"a line \"0\"", fnm32::File(shortLine), K::Error, "Line 3, column 1"},
        {"an empty file", "", K::Information, documents::MsgNoData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.writeFile("bad.fnm", c.bytes);
        // Announced before open(), because the file is read while the window is being shown.
        qvtest::prompts().expectMessage(c.kind, c.message);
        auto w = open("bad.fnm");
        EXPECT_EQ(qvtest::prompts().pending(), 0u);
        EXPECT_FALSE(w->btnImport->isEnabled());
        EXPECT_EQ(w->lblRecordsCount->text(), "Total Records: 0");
        // Calling the handler directly gets past the disabled button, so the handler itself must
        // do nothing when there is no row: no result is set and the file keeps its name.
        w->btnImportClick();
        EXPECT_EQ(w->modalResult(), ui::mrNone);
        EXPECT_TRUE(folder.exists("bad.fnm"));
    }
    EXPECT_EQ(accountTables(), before);
}

TEST_F(FannieMaeImport, TheImportWindowOpensTheFannieMaeImporterWithTheFile)
{
    folder.writeFile("app.fnm", fnm32::File(SampleLines()));
    std::vector<std::string> shown;
    // Takes the place of running a dialog modally, which would wait for a user. The importer is
    // shown, clicked and its result returned; any other dialog is cancelled. The cast to int gives
    // both returns the same type, which a lambda without a declared return type requires.
    core::setModalRunner([&](QDialog& d) {
        shown.push_back(d.objectName().toStdString());
        if (auto* fnm = qobject_cast<TfrmUTIL_FNMAE32*>(&d)) {
            fnm->show();
            QApplication::processEvents();
            fnm->btnImportClick();
            return fnm->modalResult();
        }
        return int(ui::mrCancel);
    });
    // Only the beginning of the message is given; the file's full path follows it.
    qvtest::prompts().expectMessage(K::Information, "Import complete. File renamed to ");
    TfrmCalyxIn calyx;
    // The type is chosen first and its exit handler called by hand, as leaving the box would do;
    // the file name and OK come after that. Entry 3 is the one that leads to this importer.
    calyx.ImportType->setCurrentIndex(3);
    calyx.ImportTypeExit();
    calyx.edtCalyxFile->setText(QString::fromStdString(folder.file("app.fnm")));
    calyx.btnOkClick();
    // One entry means that no other dialog was opened on the way. The account is the one cut from
    // the file, since nobody corrected it in the grid this time.
    EXPECT_EQ(shown, (std::vector<std::string>{"frmUTIL_FNMAE32"}));
    EXPECT_EQ(folder.column("LOAN", "ACCOUNT"), (std::vector<std::string>{"LN00000123"}));
    EXPECT_TRUE(folder.exists("app.fnm._DONE"));
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

} // namespace
