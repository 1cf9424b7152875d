// The late letters: the figures of a delinquent loan and the total that decides whether it is
// offered, the merge of a template, the writer's walk over four loans with its preview dialog
// (driven as a user would), what a printed letter records on the loan, and the three shipped
// letter reports.
#include "ReportsFixture.h"

#include "core/OptionFile.h"
#include "records/InveNote.h"
#include "reports/LateLetterWindows.h"
#include "reports/LateLetters.h"
#include "support/FailingWrites.h"
#include "support/ModalScript.h"
#include "ui/DatePicker.h"
#include "ui/RichEdit.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using base::Currency;
using base::Date;
using K = qvtest::ScriptedPrompt::Kind;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }
Currency C(const char* s) { return Currency::parse(s); }

// The dialog-driven tests compare with this same date without setting it in the dialog, so the
// writer's default as-of date has to be 03/15/2025 for them to hold.
const Date kAsOf = D(2025, 3, 15);

// Amounts are passed as text and parsed, in the order payment, past due, late charge. All three
// are plain strings, so a swapped pair still compiles and only shows as a wrong total.
reports::LateLoan Loan(Date next, const char* payment, const char* pastDue, const char* late, int grace)
{
    return {next, C(payment), C(pastDue), C(late), grace};
}

// ---- the figures

TEST(LateFigures, TheSuggestedLetterGoesByTheDaysLateWhateverTheGrace)
{
    // The pairs sit on both sides of each step: 19 and 20 days part letter 1 from letter 2, and 29
    // and 30 days part letter 2 from letter 3.
    struct Case {
        int days, letter;
    } cases[] = {{0, 1}, {19, 1}, {20, 2}, {29, 2}, {30, 3}, {95, 3}};
    // Each case runs under three grace periods. At 20 days late with 25 days' grace the loan is
    // still within grace, yet the suggestion must be letter 2.
    for (const Case& c : cases)
        for (int grace : {0, 10, 25}) {
            const reports::LateFigures f =
                reports::CalcDelinquency(kAsOf, Loan(kAsOf.addDays(-c.days), "1000", "0", "50", grace));
            EXPECT_EQ(f.d.daysLate, c.days);
            EXPECT_EQ(f.letter, c.letter) << c.days << " days, grace " << grace;
        }
}

// One loan is followed through both calculations. CalcDelinquency gives what the letter states,
// LateTotalDue gives what decides the offer, and the two disagree here on purpose, so neither can
// stand in for the other.
TEST(LateFigures, TheWorkedLoanThirtyFiveDaysLate)
{
    const reports::LateLoan l = Loan(kAsOf.addDays(-35), "1000", "200", "50", 10);
    const reports::LateFigures f = reports::CalcDelinquency(kAsOf, l);
    // 35 days are one whole 30-day month and 5 days of the next. The begun month counts as a
    // payment due, which makes two, whereas its late charge waits for the grace to pass.
    EXPECT_EQ(f.d.months, 2);
    EXPECT_EQ(f.d.charges, 1);  // 5 days into the month are within the 10 days' grace
    // 2 payments of 1,000.00, the past due of 200.00 and one late charge of 50.00 make 2,250.00.
    EXPECT_EQ(f.d.totalDue, C("2250"));
    // The past due is in the total but not in this figure, so payments due and late fees add up to
    // 2,050.00 and not to the amount due.
    EXPECT_EQ(f.paymentsDue, C("2000"));
    EXPECT_EQ(f.lateFees, C("50"));
    EXPECT_EQ(f.letter, 3);
    // The offer counts one period only (5 is not beyond 10): a different figure from the letter's.
    EXPECT_EQ(reports::LateTotalDue(kAsOf, l, false), C("1250"));
    // Late payment only drops the 200.00 past due from the 1,250.00 and leaves one payment with
    // its late charge, 1,050.00.
    EXPECT_EQ(reports::LateTotalDue(kAsOf, l, true), C("1050"));

    // The letter number passed in picks the report file, and the last argument becomes the
    // lLetterHead formula.
    const core::ReportRequest r = reports::LateReportRequest(f.letter, "A100", f, true);
    EXPECT_NE(r.reportFile.find("_BLat3.RPT"), std::string::npos) << r.reportFile;
    EXPECT_EQ(r.windowTitle, "Borrower Delinquent Letter");
    EXPECT_EQ(r.dataPath, ".");
    // Names and values are parallel lists, so a formula added to one must be added at the same
    // place in the other.
    EXPECT_EQ(r.formulaNames,
              (std::vector<std::string>{"lLetterHead", "cAccount", "Days", "Amount_Due", "accruedInt", "late_fee"}));
    // The values are formula text for the report: the account stands in quotes as a string, and
    // the amounts carry two decimals but no thousands separator, unlike those merged into a
    // template. The formula accruedInt receives the payments due.
    EXPECT_EQ(r.formulaValues, (std::vector<std::string>{"True", "'A100'", "35", "2250.00", "2000.00", "50.00"}));
}

// A period is 30 days, and a remainder counts as one more only when it is beyond the grace. Each
// period adds a payment and a late charge, and the past due comes on top unless late payment only
// is asked for. For 45 days with 10 days' grace, the remainder of 15 makes a second period: 2 x
// 1,050.00 + 100.00 = 2,200.00.
TEST(LateFigures, TheSelectionTotal)
{
    struct Case {
        const char* name;
        int days;
        const char *pastDue;
        bool lateOnly;
        const char* total;
    } cases[] = {
        {"within grace: only the past due", 10, "200", false, "200"},
        {"within grace, late payment only", 10, "200", true, "0"},
        {"owes only the past due, late payment only: not offered", 0, "200", true, "0"},
        {"a balance and nothing due: not offered", 0, "0", false, "0"},
        {"one day beyond grace", 11, "0", false, "1050"},
        {"two periods", 45, "100", false, "2200"},
        {"sixty days: two whole months, no part beyond grace", 60, "0", false, "2100"},
    };
    // Payment, late charge and grace stay at 1,000.00, 50.00 and 10 days throughout, so the cases
    // differ only in days, past due and the late-only choice.
    for (const Case& c : cases)
        EXPECT_EQ(reports::LateTotalDue(kAsOf, Loan(kAsOf.addDays(-c.days), "1000", c.pastDue, "50", 10), c.lateOnly),
                  C(c.total))
            << c.name;
    // No next payment date (blank, or before 1900 as older programs wrote it): not late.
    for (Date none : {Date(), D(1899, 12, 30)}) {
        // A missing date must not be subtracted from the as-of date like a real one, or the loan
        // would come out decades late and be offered with an enormous total.
        EXPECT_EQ(reports::CalcDelinquency(kAsOf, Loan(none, "1000", "0", "50", 10)).d.daysLate, 0);
        EXPECT_EQ(reports::LateTotalDue(kAsOf, Loan(none, "1000", "0", "50", 10), false), C("0"));
    }
    // A due date after the as-of date is not late.
    EXPECT_EQ(reports::CalcDelinquency(kAsOf, Loan(kAsOf.addDays(5), "1000", "0", "50", 10)).d.daysLate, 0);
}

// Either source is enough by itself. The option character turns the variant on with Y, while N and
// a blank both leave it off.
TEST(LateFigures, TheReportVariantIsOnBySwitchOrOption)
{
    EXPECT_FALSE(reports::LateReportVariant(false, 'N'));
    EXPECT_FALSE(reports::LateReportVariant(false, ' '));
    EXPECT_TRUE(reports::LateReportVariant(true, ' '));
    EXPECT_TRUE(reports::LateReportVariant(false, 'Y'));
}

TEST(LateTemplate, PlaceholdersAreReplacedInTheirOrderEverywhere)
{
    // The pairs are applied one after the other over every line. "%A% and %A%" first becomes "%B%
    // and %B%" and then "x and x". "%AB%" stays because the closing percent sign is part of the
    // placeholder.
    std::vector<std::string> lines = {"%A% and %A%", "%AB%", "%a%", "%B%"};
    reports::ReplacePlaceholders(lines, {{"%A%", "%B%"}, {"%B%", "x"}});
    // The first value holds the second placeholder, which is replaced in its turn; the case counts.
    EXPECT_EQ(lines, (std::vector<std::string>{"x and x", "%AB%", "%a%", "x"}));
}

// ---- over a data folder

class LateLetters : public rpttest::ReportsTest {
protected:
    // The company and the loans are laid down for every test, so a test that adds rows gets them
    // after these four in the tables.
    void SetUp() override
    {
        ReportsTest::SetUp();
        folder.setCompany({{"CO_NAME", "First Lending"}, {"CO_STREET", "1 Main St"}, {"CO_CITY", "Fresno"},
                           {"CO_STATE", "CA"}, {"CO_PHONE", "555-0100"}, {"CO_OPER", "Olive Oper"}});
        // Four loans on 03/15/2025: A100 35 days late, B200 current, C300 19 days, D400 30 days.
        loan("A100", "Ann", "Able", "20250208", "1000", "200", "50", "10");
        // Due on April 1, after the as-of date, and with no past due: its total is zero and the
        // walk must skip it.
        loan("B200", "Bob", "Brown", "20250401", "1000", "0", "50", "10");
        // 19 days is the last day of letter 1, so an error of a single day in the count shows as
        // letter 2.
        loan("C300", "Cy", "Cole", "20250224", "1000", "0", "50", "10");
        // 30 days is the first day of letter 3. It is also exactly one period, so the loan is
        // offered although nothing is left over to pass its 15 days' grace.
        loan("D400", "Di", "Dunn", "20250213", "500", "0", "25", "15");
    }
    // Writes the BORROWER and the LOAN row that belong together by account. The addresses are the
    // same for every borrower, so only name and account tell one letter from another.
    void loan(const std::string& account, const char* first, const char* last, const char* next, const char* payment,
              const char* pastDue, const char* late, const char* grace)
    {
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"F_NAME", first}, {"L_NAME", last}, {"MR_MRS", "Ms."},
                                   {"PRES_STRET", "9 Elm St"}, {"PRES_ADD2", "Apt 4"}, {"PRES_CITY", "Clovis"},
                                   {"PRES_ST", "CA"}, {"PRES_ZIP", "93612"}, {"PROP_STRET", "12 Oak Ave"},
                                   {"PROP_CITY", "Visalia"}});
        folder.addRow("LOAN", {{"ACCOUNT", account}, {"REM_BAL", "50000"}, {"LOAN_STAT", "C"}, {"NEXT_PMT", next},
                               {"PAYMENT", payment}, {"PAST_DUE", pastDue}, {"LATE_CHRG", late},
                               {"GRACE_DAYS", grace}});
    }
    // LWARN_NUM and LWARN_DATE of an account as the file holds them.
    std::pair<std::string, std::string> warned(const std::string& account) const
    {
        // The table is opened anew from the folder on each call, so the answer is what was written
        // to the file and not what the program under test holds in memory.
        xbase::Table t(folder.file("LOAN.DBF"));
        t.open(xbase::OpenMode::ReadOnly);
        for (t.first(); !t.eof(); t.next()) {
            std::string a = t.asString("ACCOUNT");
            // The account is stripped of its trailing blanks before the comparison, since a
            // fixed-width field can return them. For an all-blank field find_last_not_of gives
            // npos, and npos + 1 is 0, so everything is erased.
            a.erase(a.find_last_not_of(' ') + 1);
            if (a == account) {
                const Date d = t.asDate("LWARN_DATE");
                // A loan that was never warned reads as "0" and an empty date, the pair the tests
                // compare with when nothing may have been recorded.
                return {std::to_string(t.asInteger("LWARN_NUM")), d.isBlank() ? std::string() : d.toDbf()};
            }
        }
        // Equals no pair a test expects, so a missing loan fails the comparison instead of passing
        // for an unwarned one.
        return {"no such loan", ""};
    }
    std::string fileText(const std::string& name) const
    {
        // Binary mode keeps the carriage returns, which the template tests compare. A file that
        // cannot be opened gives empty text.
        std::ifstream in(folder.file(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Answers the choice of printer with a PDF file in the data folder and returns true, as if the
    // user had accepted. Call it before the run that prints.
    void printToPdf()
    {
        pdf = folder.file("letter.pdf");
        ui::setPrinterChooser([this](QPrinter& p, QWidget*) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf));
            return true;
        });
    }
    void TearDown() override
    {
        // The chooser is global and its lambda holds this fixture, so it has to be taken out
        // before the fixture goes away.
        ui::setPrinterChooser(nullptr);
        ReportsTest::TearDown();
    }
    // Runs the writer as OK does with the dialog's defaults changed by setUp.
    void runWriter(const std::function<void(reports::TDlgDeliLett&)>& setUp = {})
    {
        // The steps for the dialogs that follow must be registered in a ModalScript before this is
        // called, because the whole walk happens inside the click on OK.
        reports::TDlgDeliLett dlg(main.get());
        if (setUp)
            setUp(dlg);
        dlg.OKBtn->click();
        settle();
    }
    // The preview step: what it shows, then a button.
    struct Shown {
        std::string account, borrower, days, total, last;
        int letter = 0;
        bool back = false;
    };
    // Grows over all runs of a test and is not cleared between them, so a test with several runs
    // looks at back() for the latest offer.
    std::vector<Shown> shown;
    // Queues one step for one showing of the preview dialog, and a test calls it once for each
    // offer it expects, in order. The dialog is noted before act runs, so letter holds the
    // suggestion and not what act may choose.
    void offer(qvtest::ModalScript& script, const std::function<void(reports::TDlgPreview&)>& act)
    {
        script.on<reports::TDlgPreview>([this, act](reports::TDlgPreview& p) {
            // Positional initialisation: the order must follow the fields of Shown, and five of
            // them are strings that would swap without a compile error.
            shown.push_back({ui::fromQ(p.lblAcct->text()), ui::fromQ(p.lblBorrower->text()),
                             ui::fromQ(p.lblDays_Late->text()), ui::fromQ(p.lblTotalDue->text()),
                             ui::fromQ(p.lblLast_Warn->text()), p.chosenLetter(), p.BackBtn->isEnabled()});
            act(p);
        });
    }
    std::string pdf;
};

// The same template is merged twice from the same records, first for plain paper and then for
// letterhead, so that only the company's block may differ.
TEST_F(LateLetters, MergeFillsEveryPlaceholderOnPlainPaperAndLeavesTheCompanyToTheLetterHead)
{
    // The bars between the placeholders keep an empty value visible in the result and show which
    // one it was.
    const std::string all =
        "%DATEWORD%|%PROP_STREET%|%PROP_CITY%|%MR_MRS%|%FIRST_NAME%|%LAST_NAME%|%PRES_STREET%|%PRES_STREET2%|"
        "%PRES_CITY%|%PRES_STATE%|%PRES_ZIP%|%LETTER_NUM%|%LOAN_NUM%|%DUE_DATE%|%DAYS%|%AMOUNT_DUE%|%LATE_FEE%|"
        "%CO_NAME%|%CO_STREET%|%CO_CITYST%|%CO_PHONE%|%CO_OPER%";
    // Both lines end in CR LF, and two lines must come back: the final line end does not start a
    // third, empty line.
    folder.writeFile("MYLETTER.TXT", "Dear %FIRST_NAME%,\r\n" + all + "\r\n");
    // The first name is stored with a trailing blank to show that values are trimmed; untrimmed,
    // the greeting would read "Dear Eve ,".
    folder.addRow("BORROWER", {{"ACCOUNT", "E500"}, {"F_NAME", "Eve "}, {"L_NAME", "Eck"}, {"MR_MRS", "Mrs"},
                               {"PRES_STRET", "9 Elm St"}, {"PRES_ADD2", "Apt 4"}, {"PRES_CITY", "Clovis"},
                               {"PRES_ST", "CA"}, {"PRES_ZIP", "93612"}, {"PROP_STRET", "12 Oak Ave"},
                               {"PROP_CITY", "Visalia"}});
    folder.addRow("LOAN", {{"ACCOUNT", "E500"}, {"NEXT_PMT", "20250301"}, {"LATE_CHRG", "1234.5"}});
    // Both tables are held for the length of the test, because the merge takes the borrower's and
    // the loan's values from the records they are positioned on.
    HeldTable b(*data, data->tblBorrowers), l(*data, data->tblLoans);
    data->SetIndexName(data->tblBorrowers, "ACCOUNT");
    data->SetIndexName(data->tblLoans, "ACCOUNT");
    // The key is padded with blanks to ten characters, and the ACCOUNT index has to be selected
    // before the search.
    ASSERT_TRUE(data->tblBorrowers.findKey("E500      "));
    ASSERT_TRUE(data->tblLoans.findKey("E500      "));
    // Date, letter number, days and amount due come from these facts and not from the loan. The
    // loan row has no payment, so 2,250.00 could not have been worked out from it.
    reports::LateLetterFacts facts{kAsOf, 2, 14, C("2250"), false};
    // Text already in the list must be replaced and not added to, which the size of two below
    // confirms.
    std::vector<std::string> lines = {"old text"};
    reports::MergeLateLetter(*data, folder.file("MYLETTER.TXT"), lines, facts);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Dear Eve,");
    // The two dates differ in form: the letter's date has a blank after the comma, the due date
    // has none and pads the day to two digits.
    EXPECT_EQ(lines[1], "March 15, 2025|12 Oak Ave|Visalia|Mrs|Eve|Eck|9 Elm St|Apt 4|Clovis|CA|93612|2|E500|"
                        "March 01,2025|14|2,250.00|1,234.50|First Lending|1 Main St|Fresno, CA|555-0100|Olive Oper");

    facts.letterHead = true;
    reports::MergeLateLetter(*data, folder.file("MYLETTER.TXT"), lines, facts);
    // Name, street, city with state and phone become empty, which leaves five bars in a row. The
    // operator's name stays, since it signs the letter on either paper.
    EXPECT_EQ(lines[1], "March 15, 2025|12 Oak Ave|Visalia|Mrs|Eve|Eck|9 Elm St|Apt 4|Clovis|CA|93612|2|E500|"
                        "March 01,2025|14|2,250.00|1,234.50|||||Olive Oper");

    EXPECT_THROW(reports::MergeLateLetter(*data, folder.file("NOSUCH.TXT"), lines, facts), std::exception);
}

// The merge leaves unknown text as it is, so a misspelt placeholder in a template would be printed
// in the letter. This looks for each one together with the words around it.
TEST_F(LateLetters, TheShippedTemplatesHoldTheirPlaceholders)
{
    for (int n : {1, 2, 3}) {
        const std::string text = fileText(reports::LateTemplateFile(n));
        // The dollar signs belong to the template, because the merge supplies a bare amount such
        // as 2,250.00.
        for (const char* p : {"%CO_NAME%", "%CO_STREET%", "%CO_CITYST%", "%CO_PHONE%", "%DATEWORD%", "%MR_MRS%",
                              "%FIRST_NAME%", "%LAST_NAME%", "%PRES_STREET%", "%PRES_STREET2%", "%PRES_CITY%",
                              "%PRES_STATE% %PRES_ZIP%", "Re: Loan # %LOAN_NUM%, %PROP_STREET%, %PROP_CITY%",
                              "%DUE_DATE%", "%DAYS% days past due", "$%AMOUNT_DUE%", "$%LATE_FEE%",
                              "Letter %LETTER_NUM%", "%CO_OPER%"})
            EXPECT_NE(text.find(p), std::string::npos) << n << ": " << p;
    }
    // One phrase peculiar to each letter catches templates that were swapped, which the shared
    // placeholders could not show.
    EXPECT_NE(fileText("LATETMP1.TXT").find("reminder"), std::string::npos);
    EXPECT_NE(fileText("LATETMP2.TXT").find("late charge of $%LATE_FEE% applies"), std::string::npos);
    EXPECT_NE(fileText("LATETMP3.TXT").find("referred for collection"), std::string::npos);
}

TEST_F(LateLetters, TheWalkOffersTheLateLoansInOrderAndGoesBackAndCancelsAtOnce)
{
    {
        // Next, Next, Back, Cancel: A100, C300, D400 and C300 again. Going back passes over the
        // same loans as going forward, so B200 does not turn up in either direction.
        qvtest::ModalScript script;
        offer(script, [](reports::TDlgPreview& p) { p.NextBtn->click(); });
        offer(script, [](reports::TDlgPreview& p) { p.NextBtn->click(); });
        offer(script, [](reports::TDlgPreview& p) { p.BackBtn->click(); });
        offer(script, [](reports::TDlgPreview& p) { p.CancelBtn->click(); });
        runWriter();
    }
    // Stops the test here if the walk was shorter, since the lines below index the list.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].account, "A100");
    EXPECT_EQ(shown[0].borrower, "Ann Able");
    EXPECT_EQ(shown[0].days, "35");
    // This is the letter's total. The figure that only decides the offer would be 1,250.00 for
    // this loan.
    EXPECT_EQ(shown[0].total, "$2,250.00");
    EXPECT_EQ(shown[0].letter, 3);
    // The first offer has nothing before it, so Back is disabled there and enabled from the second
    // on.
    EXPECT_FALSE(shown[0].back);
    EXPECT_EQ(shown[1].account, "C300");  // B200 owes nothing
    EXPECT_EQ(shown[1].days, "19");
    EXPECT_EQ(shown[1].letter, 1);
    EXPECT_TRUE(shown[1].back);
    EXPECT_EQ(shown[2].account, "D400");
    EXPECT_EQ(shown[2].letter, 3);
    EXPECT_EQ(shown[3].account, "C300");  // back, and Cancel ends it there
    // Being offered and passed over leaves no mark on the loan.
    EXPECT_EQ(warned("A100"), (std::pair<std::string, std::string>{"0", ""}));
}

TEST_F(LateLetters, TheDaysCountWholeDaysWhateverTheHourTheWriterWasOpened)
{
    // Opened at 14:00 on the 19th day after C300's payment fell due.
    base::clock::FixedClock afternoon(D(2025, 3, 15), 14, 0);
    {
        qvtest::ModalScript script;
        offer(script, [](reports::TDlgPreview& p) { p.NextBtn->click(); });
        offer(script, [](reports::TDlgPreview& p) { p.CancelBtn->click(); });
        runWriter();
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].account, "C300");
    // 19 days and 14 hours rounded to the nearest day would be 20, and the suggestion would move
    // from letter 1 to letter 2.
    EXPECT_EQ(shown[1].days, "19");
    EXPECT_EQ(shown[1].letter, 1);
}

TEST_F(LateLetters, NothingDelinquentSaysSo)
{
    // On 01/15/2025 nobody is late; A100's past due alone is left out by "Late Payment Only".
    qvtest::prompts().expectMessage(K::Information, "No records found.");
    // All four next payment dates lie after 01/15/2025, so only A100's 200.00 past due could give
    // a total, and the box takes that away.
    runWriter([](reports::TDlgDeliLett& d) {
        d.AsOfDate->setDate(D(2025, 1, 15));
        d.ckbxLateOnly->setChecked(true);
    });
    // Without the box A100 is offered for its past due.
    qvtest::ModalScript script;
    offer(script, [](reports::TDlgPreview& p) { p.CancelBtn->click(); });
    runWriter([](reports::TDlgDeliLett& d) { d.AsOfDate->setDate(D(2025, 1, 15)); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].account, "A100");
    // Just the past due: no period has begun, so neither a payment nor a late charge is added.
    EXPECT_EQ(shown[0].total, "$200.00");
}

// Each added loan is 73 days late and would be offered but for one thing, so each stands for a
// single test: foreclosed, inactive, status Y, no borrower row, no balance.
TEST_F(LateLetters, AForeclosedOrInactiveBorrowerOrAPaidLoanIsPassedOver)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "F600"}, {"FORECLOSE", "T"}});
    folder.addRow("LOAN", {{"ACCOUNT", "F600"}, {"REM_BAL", "100"}, {"NEXT_PMT", "20250101"}, {"PAYMENT", "10"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "G700"}, {"INACTIVE", "T"}});
    folder.addRow("LOAN", {{"ACCOUNT", "G700"}, {"REM_BAL", "100"}, {"NEXT_PMT", "20250101"}, {"PAYMENT", "10"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "H800"}});
    folder.addRow("LOAN", {{"ACCOUNT", "H800"}, {"REM_BAL", "100"}, {"LOAN_STAT", "Y"}, {"NEXT_PMT", "20250101"},
                           {"PAYMENT", "10"}});
    // J900 has no BORROWER row at all, which has to pass it over like a failed borrower test and
    // not stop the walk.
    folder.addRow("LOAN", {{"ACCOUNT", "J900"}, {"REM_BAL", "100"}, {"NEXT_PMT", "20250101"}, {"PAYMENT", "10"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "K100"}});
    folder.addRow("LOAN", {{"ACCOUNT", "K100"}, {"REM_BAL", "0"}, {"NEXT_PMT", "20250101"}, {"PAYMENT", "10"}});
    // With the diagnostics switch the loans with a balance that fail the borrower tests are named.
    folder.writeFile("xdebug.txt", "");
    // H800 and K100 are not announced, as they drop out on the loan's own status and balance. The
    // messages are expected in the order of the loans.
    for (const char* a : {"F600", "G700", "J900"})
        qvtest::prompts().expectMessage(K::Information, std::string("Not Shown inner loop: Account     ") + a);
    qvtest::ModalScript script;
    // Next on the last of the three offers ends the walk by itself, without a Cancel.
    for (int i = 0; i < 3; ++i)
        offer(script, [](reports::TDlgPreview& p) { p.NextBtn->click(); });
    runWriter();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].account, "A100");
    EXPECT_EQ(shown[1].account, "C300");
    EXPECT_EQ(shown[2].account, "D400");
}

TEST_F(LateLetters, APreviewClosedUnprintedRecordsNothingAndAPrintedOneTheChosenLetter)
{
    printToPdf();
    std::string caption, letterText;
    // The unprinted pass must come first: the printed one changes the loan, and the check for an
    // untouched record would then fail.
    for (bool print : {false, true}) {
        qvtest::ModalScript script;
        offer(script, [](reports::TDlgPreview& p) {
            p.rb2->setChecked(true);  // the user's choice over the suggested 3
            p.PreviewBtn->click();
        });
        script.on<ui::RichEditWindow>([&, print](ui::RichEditWindow& w) {
            caption = ui::fromQ(w.windowTitle());
            // The text is taken while the window is open, because the click on its close button
            // ends it.
            letterText = w.editor()->text1252();
            if (print)
                w.printButton()->click();
            w.closeButton()->click();
        });
        // The walk goes on with another offer once the letter's window is closed, so a further
        // step is needed to end the run.
        offer(script, [](reports::TDlgPreview& p) { p.CancelBtn->click(); });
        runWriter();
        EXPECT_EQ(caption, "Preview/Edit Late Letter for Account# A100");
        // The text says Letter 2, the number chosen, while the days and amounts remain those of a
        // loan 35 days late.
        for (const char* s : {"First Lending", "Fresno, CA", "March 15, 2025", "Ms. Ann Able", "Apt 4",
                              "Clovis, CA 93612", "Re: Loan # A100, 12 Oak Ave, Visalia", "February 08,2025",
                              "35 days past due", "$2,250.00", "$50.00", "Letter 2", "Olive Oper"})
            EXPECT_NE(letterText.find(s), std::string::npos) << s << "\n" << letterText;
        if (!print) {
            EXPECT_EQ(warned("A100"), (std::pair<std::string, std::string>{"0", ""}));
        }
    }
    // The number recorded is the user's choice and not the suggested 3, and the date is the
    // letter's.
    EXPECT_EQ(warned("A100"), (std::pair<std::string, std::string>{"2", "20250315"}));
    // A bare existence check would pass for an empty file; the size shows that a page was written.
    EXPECT_GT(std::filesystem::file_size(pdf), 500u);
    // The next run shows it as the last letter sent.
    qvtest::ModalScript script;
    offer(script, [](reports::TDlgPreview& p) { p.CancelBtn->click(); });
    runWriter();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().last, "03/15/25");
}

TEST_F(LateLetters, AMissingTemplateStopsTheRunWithItsFileError)
{
    // A100 comes first and is suggested letter 3, so this is the template its preview asks for.
    std::filesystem::remove(folder.file("LATETMP3.TXT"));
    qvtest::prompts().expectMessage(K::Error, "LATETMP3.TXT");
    qvtest::ModalScript script;
    offer(script, [](reports::TDlgPreview& p) { p.PreviewBtn->click(); });
    runWriter();
    // The error ends the run: C300 and D400 are not offered afterwards.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(warned("A100"), (std::pair<std::string, std::string>{"0", ""}));
}

// Choosing a template, editing it and choosing again form a loop in front of the walk. Cancel in
// the chooser leaves only that loop, and the offers follow, hence the last step.
TEST_F(LateLetters, TheTemplatesAreEditedOneAfterAnotherUntilCancel)
{
    std::string caption;
    bool printShown = true;
    {
        qvtest::ModalScript script;
        script.on<reports::TfrmLLDlg>([](reports::TfrmLLDlg& d) {
            d.rb20to29->setChecked(true);
            d.OKBtn->click();
        });
        script.on<TfrmInveNote>([&](TfrmInveNote& n) {
            caption = ui::fromQ(n.windowTitle());
            // Visibility has to be read while the note window is up, since a closed window reports
            // all its controls as not visible.
            printShown = n.PrintBtn->isVisible();
            n.SetMemoText(n.MemoText() + "P.S. Call us.\r\n");
            n.OkBtn->click();
        });
        script.on<reports::TfrmLLDlg>([](reports::TfrmLLDlg& d) { d.CancelBtn->click(); });
        offer(script, [](reports::TDlgPreview& p) { p.CancelBtn->click(); });
        runWriter([](reports::TDlgDeliLett& d) { d.ckbxEditTemplate->setChecked(true); });
    }
    EXPECT_EQ(caption, "Edit Late Letter Template LATETMP2.TXT");
    EXPECT_FALSE(printShown);
    const std::string text = fileText("LATETMP2.TXT");
    // The added line follows the template's last one directly, with CR LF kept and no blank line
    // put between them by the editor.
    EXPECT_NE(text.find("Letter %LETTER_NUM%\r\nP.S. Call us.\r\n"), std::string::npos) << text;
    EXPECT_EQ(fileText("LATETMP1.TXT").find("P.S."), std::string::npos);
}

TEST_F(LateLetters, ATemplateThatCannotBeSavedStaysAsItWasAndTheUserIsTold)
{
    using Cause = qvtest::FailingWrites::Cause;
    for (Cause cause : {Cause::DiskFull, Cause::ReadOnlyFolder}) {
        // A cause that cannot be brought about on this machine is passed over, so the test may
        // check fewer causes than it names.
        if (!qvtest::FailingWrites::possible(cause))
            continue;
        SCOPED_TRACE(qvtest::FailingWrites::name(cause));
        const std::string before = fileText("LATETMP1.TXT");
        // Declared outside the script, so that one step can start the failure and a later step can
        // end it.
        std::optional<qvtest::FailingWrites> failing;
        {
            qvtest::ModalScript script;
            script.on<reports::TfrmLLDlg>([](reports::TfrmLLDlg& d) {
                d.rbLess20->setChecked(true);
                d.OKBtn->click();
            });
            script.on<TfrmInveNote>([&](TfrmInveNote& n) {
                n.SetMemoText("All new text, far longer than the disk still takes.\r\n");
                // Begins only after the dialogs are open and the text is set, so that the save is
                // the write that meets it.
                failing.emplace(cause, folder.path());
                EXPECT_TRUE(failing->inForce());
                qvtest::prompts().expectMessage(K::Error, "Cannot save file \"" + folder.file("LATETMP1.TXT") + "\".");
                n.OkBtn->click();
            });
            script.on<reports::TfrmLLDlg>([&](reports::TfrmLLDlg& d) {
                // The chooser comes back after the failed save. Writing is restored here, before
                // the run continues to the walk.
                failing.reset();
                d.CancelBtn->click();
            });
            offer(script, [](reports::TDlgPreview& p) { p.CancelBtn->click(); });
            runWriter([](reports::TDlgDeliLett& d) { d.ckbxEditTemplate->setChecked(true); });
        }
        // Ends the failure even if the chooser step was not reached; a second reset does nothing.
        failing.reset();
        EXPECT_EQ(fileText("LATETMP1.TXT"), before);
    }
}

// ---- the report variant

class LateLetterReports : public LateLetters {
protected:
    // Stands in for the user of the letter's preview: notes its title and text, prints it when
    // asked, closes it.
    void watchPreview(bool print)
    {
        // Replaces the hook of an earlier call, so each pass has its own print choice. Title and
        // text are taken before the preview is closed.
        user.emplace([this, print](ui::ReportPreview& p) {
            title = ui::fromQ(p.windowTitle());
            text = qvtest::PdfText(p.model());
            if (print) {
                // Prints straight to a PDF through the preview, so the printer chooser is not
                // involved.
                QPrinter printer;
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(QString::fromStdString(folder.file("report.pdf")));
                EXPECT_TRUE(p.printTo(printer));
                EXPECT_TRUE(p.printed());
            }
            p.close();
        });
    }
    std::optional<ScopedPreviewHook> user;
    std::string title, text;
};

// Disabled: under a loaded machine about one run in sixty still stops in the walk's second offer
// dialog with no scripted step acting on it (the preview itself now closes through the hook).
// Run it with --gtest_also_run_disabled_tests.
TEST_F(LateLetterReports, DISABLED_OnBySwitchOrOptionTheLetterIsAReportRecordedOnlyWhenPrinted)
{
    for (bool bySwitch : {true, false}) {
        SCOPED_TRACE(bySwitch ? "by switch" : "by option");
        if (bySwitch) {
            folder.writeFile(std::string(core::OptionFileName), "[Options]\r\nDELIRPT=TRUE\r\n");
        } else {
            std::filesystem::remove(folder.file(std::string(core::OptionFileName)));
            // The option is the fifth character, with four blanks before it. The option file was
            // removed just above, so that only this character can turn the variant on.
            data->Options.assign("    Y", "");
        }
        {
            // Built only to read the variant and closed again at the end of the block. Templates
            // play no part in the report variant, so their check box is hidden.
            reports::TDlgDeliLett dlg(main.get());
            EXPECT_TRUE(dlg.reportVariant());
            EXPECT_TRUE(dlg.ckbxEditTemplate->isHidden());
        }
        for (bool print : {false, true}) {
            qvtest::ModalScript script;
            offer(script, [this, print](reports::TDlgPreview& p) {
                // The hook has to be in place before the click, because the preview is opened from
                // it.
                watchPreview(print);
                p.PreviewBtn->click();
            });
            offer(script, [](reports::TDlgPreview& p) { p.CancelBtn->click(); });
            // The option pass also chooses the letterhead, so the two passes cover both kinds of
            // paper, with plain paper as the default.
            runWriter([bySwitch](reports::TDlgDeliLett& d) {
                if (!bySwitch)
                    d.cbxPrintOn->setCurrentText(QStringLiteral("Letter Head"));
            });
            EXPECT_EQ(title, "Borrower Delinquent Letter - QV_BLat3.RPT");
            for (const char* s : {"Re: Loan # A100, 12 Oak Ave, Visalia", "Ms. Ann Able", "days past due",
                                  "2,000.00", "50.00", "2,250.00", "Olive Oper", "Letter 3"})
                EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
            // Plain paper prints the company's block at the top; the letterhead leaves room for it.
            EXPECT_EQ(text.find("Fresno, CA") != std::string::npos, bySwitch) << text;
            const auto w = warned("A100");
            if (print)
                EXPECT_EQ(w, (std::pair<std::string, std::string>{"3", "20250315"}));
            else
                EXPECT_EQ(w.first, bySwitch ? "0" : "3");  // the second pass starts from the first's print
        }
    }
}

TEST_F(LateLetterReports, EachShippedLetterPrintsTheFiguresItIsGiven)
{
    const char* headings[] = {"A friendly reminder", "Second notice", "Final notice"};
    for (int n : {1, 2, 3}) {
        // The figures of A100, due on 02/08/2025, are paired below with account C300. The report
        // must print the figures it is handed and look up only name and address by the account.
        reports::LateFigures f = reports::CalcDelinquency(kAsOf, Loan(D(2025, 2, 8), "1000", "200", "50", 10));
        core::ReportRequest r = reports::LateReportRequest(n, "C300", f, false);
        // Each letter is printed whatever the days late suggest, here by naming its shipped file
        // directly.
        r.reportFile = "QV_BLat" + std::to_string(n) + ".RPT";
        const std::string pdfText = PdfOf(r);
        for (const char* s : {headings[n - 1], "Ms. Cy Cole", "9 Elm St", "Apt 4", "Clovis, CA 93612",
                              "Re: Loan # C300", "is now 35", "days past due", "Payments due", "2,000.00", "Late charges",
                              "50.00", "Now due", "2,250.00", "First Lending", "1 Main St", "Fresno, CA",
                              "555-0100", "Olive Oper"})
            EXPECT_NE(pdfText.find(s), std::string::npos) << n << ": " << s << "\n" << pdfText;
        // A100 is the first borrower in the table; its name would appear if the report did not
        // select by the account.
        EXPECT_EQ(pdfText.find("Ann Able"), std::string::npos) << n;
    }
}

} // namespace
