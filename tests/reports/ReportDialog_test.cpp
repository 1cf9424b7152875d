// What every report dialog shares: the value forms, the selections, the file choice and the
// runner call, the work tables and their clean-up, and the dialog base.
#include "ReportsFixture.h"

#include "reports/ReportDialog.h"
#include "reports/Statements.h"
#include "ui/DatePicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <locale>
#include <sstream>

namespace {

using base::Currency;
using base::Date;
using rpttest::K;

// Keeps the expected dates short; arguments run year, month, day, so D(2024, 3, 5) is 5 March
// 2024.
Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// The expected texts are compared character by character because the forms differ only in blanks.
// Month and day are padded to two digits in each, so 5 March 2024 gives 03 and 05.
TEST(FormulaValues, TakeTheFormsTheReportsRead)
{
    const Date d = D(2024, 3, 5);
    EXPECT_EQ(reports::DateFormula(d, reports::DateForm::One), "Date( 2024, 03, 05 )");
    EXPECT_EQ(reports::DateFormula(d, reports::DateForm::Two), "Date(2024,03,05)");
    EXPECT_EQ(reports::DateFormula(d, reports::DateForm::Three), "Date(2024, 03, 05)");
    EXPECT_EQ(reports::SelectionDate(d), "Date (2024, 03, 05)");
    // Only the quote that also delimits the text is doubled. In single quotes the apostrophe of
    // Smith's becomes two and the double quotes stay as they are; the double-quoted form on the
    // next line does the reverse.
    EXPECT_EQ(reports::TextFormula("Smith's \"Best\""), "'Smith''s \"Best\"'");
    EXPECT_EQ(reports::DoubleTextFormula("Smith's \"Best\""), "\"Smith's \"\"Best\"\"\"");
    EXPECT_EQ(reports::LetterFormula('X'), "'X'");
    EXPECT_EQ(reports::LetterFormula(' '), "' '");
    // Four quotes: the outer pair delimits the text and the inner pair is the one apostrophe,
    // doubled.
    EXPECT_EQ(reports::LetterFormula('\''), "''''");
    EXPECT_EQ(reports::LogicalFormula(true), "True");
    EXPECT_EQ(reports::LogicalFormula(false), "False");
}

// A locale that writes numbers with a decimal comma and a point between thousands.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with the value 3, not the digit: groups of three, and the last size repeats
    // for the digits further left.
    std::string do_grouping() const override { return "\3"; }
};

TEST(FormulaValues, NumbersKeepThePointWhateverTheLocale)
{
    // The new locale owns the facet and deletes it with its last copy, so there is no delete here.
    // The call returns the locale that was global until now, kept for putting back at the end.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A stream takes the global locale when it is constructed, so the probe has to be made after
    // the switch.
    std::ostringstream probe;
    probe << 1234.5;
    EXPECT_EQ(probe.str(), "1.234,5");  // the locale is in force
    EXPECT_EQ(reports::NumberFormula(Currency::parse("1234.5")), "1234.50");
    EXPECT_EQ(reports::NumberFormula(1234.5L, 2), "1234.50");
    // An eighth is exact in binary, so three decimals show it without any rounding.
    EXPECT_EQ(reports::NumberFormula(-0.125L, 3), "-0.125");
    // This odd number lies above 2^53 (9007199254740992), where a double holds only even integers
    // and would end in 568. The check therefore needs the long double kept at full width all the
    // way to the text.
    EXPECT_EQ(reports::NumberFormula(12345678901234567.0L, 1), "12345678901234567.0");
    EXPECT_EQ(reports::NumberFormula(1234567LL), "1234567");
    // Both defaults are process-wide, so they are reset here or later tests would format with
    // commas. The checks above are EXPECT, not ASSERT, so a failed one still reaches these lines.
    QLocale::setDefault(QLocale::c());
    std::locale::global(before);
}

TEST(Selections, TakeTheSevenFormsAndLeaveZZZOpen)
{
    const std::string acct = reports::FieldRef("Borrower", "ACCOUNT");
    EXPECT_EQ(acct, "{Borrower.ACCOUNT}");
    EXPECT_EQ(reports::FormulaRef("BorrName"), "{@BorrName}");
    // A quote inside a bound is doubled, otherwise B"1 would end the literal after the B.
    EXPECT_EQ(reports::TextRange(acct, "A", "B\"1"), "{Borrower.ACCOUNT} in \"A\" to \"B\"\"1\"");
    EXPECT_EQ(reports::TextRange(acct, "A", "ZZZ"), "{Borrower.ACCOUNT} >= \"A\"");
    EXPECT_EQ(reports::TextBounds("{Loan.ACCOUNT}", "A", "M"),
              "{Loan.ACCOUNT} >= \"A\" and {Loan.ACCOUNT} <= \"M\"");
    // Only the upper bound is dropped for ZZZ. An empty lower bound is still written out, as a
    // comparison with the empty text.
    EXPECT_EQ(reports::TextBounds("{Loan.ACCOUNT}", "", "ZZZ"), "{Loan.ACCOUNT} >= \"\"");
    EXPECT_EQ(reports::DateRange("{Loan.BALLON_DAY}", D(2024, 3, 1), D(2024, 3, 31)),
              "{Loan.BALLON_DAY} in Date (2024, 03, 01) to Date (2024, 03, 31)");
    EXPECT_EQ(reports::DateBounds("{Loan.DATE_FUND}", D(2024, 1, 1), D(2024, 12, 31)),
              "{Loan.DATE_FUND} >= Date (2024, 01, 01) and {Loan.DATE_FUND} <= Date (2024, 12, 31)");
    EXPECT_EQ(reports::NotFlag("{Borrower.INACTIVE}"), "not {Borrower.INACTIVE}");
    EXPECT_EQ(reports::NotFlag("{Borrower.INACTIVE}", true), "(not {Borrower.INACTIVE})");
    // The flag changes the operator as well as adding the brackets: with true the test is > 0,
    // with false it is <> 0, so a negative balance passes only the second.
    EXPECT_EQ(reports::NotZero("{Loan.REM_BAL}", true), "({Loan.REM_BAL} > 0)");
    EXPECT_EQ(reports::NotZero("{Loan.REM_BAL}", false), "{Loan.REM_BAL} <> 0");
    // The null test comes first, so a row for which the outer join found no partner is kept
    // instead of being lost in the comparison with "L".
    EXPECT_EQ(reports::OuterJoinGuard("{LOOKUP.TYPE}", "L"), "IIF(ISNULL({LOOKUP.TYPE}), TRUE, {LOOKUP.TYPE} = \"L\")");
    // Empty parts are skipped together with their separator, so an unused condition leaves no
    // dangling AND; with nothing but empty parts the result is empty.
    EXPECT_EQ(reports::JoinSelection({"a", "", "b"}, " AND "), "a AND b");
    EXPECT_EQ(reports::JoinSelection({"", ""}), "");
}

// As plain text ZZZ1 and abc both sort after ZZZ, yet they are in range, because ZZZ as the "to"
// means no upper limit. With any other "to" the text order decides: ZZZ1 is beyond ZZY, and A1000
// is beyond A100 because it is the longer text with the same start.
TEST(Ranges, ZZZIsTheOpenEndAndAnyOtherToABound)
{
    struct Case {
        const char* key;
        const char* from;
        const char* to;
        bool in;
    } cases[] = {
        {"ZZZ1", "", "ZZZ", true}, {"ZZZ1", "", "ZZY", false}, {"abc", "", "ZZZ", true},
        {"A100", "A100", "A100", true}, {"A1000", "A100", "A100", false}, {"A099", "A100", "ZZZ", false},
        {"ZZZ", "", "ZZZ", true}, {"ZZY", "", "ZZY", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::InRange(c.key, c.from, c.to), c.in) << c.key << " " << c.from << ".." << c.to;
}

// A dialog of the base with every input, counting its runs.
class TestDialog : public reports::TReportDialog {
public:
    // FormCreate is called from the constructor body, once the base is built, so a test can read
    // the defaults and the pick lists before the dialog is shown.
    explicit TestDialog(QWidget* parent = nullptr)
        : reports::TReportDialog(
              reports::DialogInputs{.accounts = true, .investors = true, .asOfDate = true, .dateRange = true,
                                    .startDefault = reports::DateDefault::MonthStart,
                                    .endDefault = reports::DateDefault::MonthEnd},
              QStringLiteral("Test Report"), parent)
    {
        FormCreate();
    }
    int runs = 0;

protected:
    // Produces no report; the count tells a test whether OK got as far as running one.
    void Run() override { ++runs; }
};

class DialogBase : public rpttest::ReportsTest {};

// The borrower and investor rows are written before the dialog is made, since the pick lists are
// checked before it is shown. B200 is flagged inactive, which is why a single account is expected.
TEST_F(DialogBase, DefaultsRangesAndTheCompletedTo)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "A100"}, {"INACTIVE", "F"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "B200"}, {"INACTIVE", "T"}});
    folder.addRow("INVESTOR", {{"INV_NUM", "INV1"}, {"INACTIVE", "F"}});
    TestDialog dlg;
    EXPECT_EQ(dlg.windowTitle(), "Test Report");
    EXPECT_EQ(dlg.startAcct(), "");
    EXPECT_EQ(dlg.endAcct(), "ZZZ");
    EXPECT_EQ(dlg.endInv(), "ZZZ");
    // The three defaults agree on one current day, 15 March 2025: the day itself, the first of its
    // month and the last.
    EXPECT_EQ(dlg.AsofDate->date(), D(2025, 3, 15));
    EXPECT_EQ(dlg.StartDate->date(), D(2025, 3, 1));
    EXPECT_EQ(dlg.EndDate->date(), D(2025, 3, 31));
    EXPECT_EQ(reports::DefaultDate(reports::DateDefault::YearStart, D(2025, 3, 15)), D(2025, 1, 1));
    // The pick lists hold the active borrowers and investors only.
    ASSERT_EQ(dlg.StartAcct->count(), 1);
    EXPECT_EQ(dlg.StartAcct->itemText(0), "A100");
    EXPECT_EQ(dlg.StartInv->itemText(0), "INV1");
    // What is typed is upper-cased; an empty "to" takes the "from" when OK gets the focus.
    dlg.show();
    settle();
    // Focus only moves in a window that is shown, hence the show and settle before this.
    dlg.StartAcct->lineEdit()->setFocus();
    QTest::keyClicks(dlg.StartAcct->lineEdit(), QStringLiteral("a100"));
    EXPECT_EQ(dlg.startAcct(), "A100");
    // Clears the default ZZZ, so that the "to" is really empty when the focus reaches OK; it then
    // becomes A100, the account typed as the "from".
    dlg.EndAcct->setCurrentText(QString());
    dlg.OKBtn->setFocus();
    settle();
    EXPECT_EQ(dlg.endAcct(), "A100");
    EXPECT_TRUE(data->qryActiveB.isOpen());
    dlg.OKBtn->click();
    settle();
    EXPECT_EQ(dlg.runs, 1);
    EXPECT_EQ(dlg.modalResult(), ui::mrOk);
    EXPECT_FALSE(dlg.isVisible());
    // The query was still open just before the click, so it is the closing of the dialog that
    // shuts it.
    EXPECT_FALSE(data->qryActiveB.isOpen());
}

// The refusal stops the report only: Run is not reached, but the dialog still closes with mrOk and
// does not stay up for a correction.
TEST_F(DialogBase, AReversedDateRangeIsRefusedAndTheDialogStillCloses)
{
    TestDialog dlg;
    dlg.show();
    dlg.StartDate->setDate(D(2025, 4, 1));
    dlg.EndDate->setDate(D(2025, 3, 1));
    // Registered before the click, because the message comes up while the click is being handled.
    qvtest::prompts().expectMessage(K::Error, "ERROR - Start Date is greater than End Date - Please fix");
    dlg.OKBtn->click();
    settle();
    EXPECT_EQ(dlg.runs, 0);
    EXPECT_EQ(dlg.modalResult(), ui::mrOk);
    EXPECT_FALSE(dlg.isVisible());
}

// ReportFile takes the QV_ name when that file exists and falls back to QX_ otherwise, without
// requiring the QX_ file to exist. A missing report therefore surfaces only in the runner, under
// its QX_ name.
TEST_F(DialogBase, TheFamilyChoiceAndTheRunnersNotFoundMessage)
{
    folder.writeFile("QV_ONLYV.RPT", "title \"V\"\n");
    folder.writeFile("QX_ONLYX.RPT", "title \"X\"\n");
    EXPECT_EQ(reports::ReportFile("ONLYV.RPT"), "QV_ONLYV.RPT");
    EXPECT_EQ(reports::ReportFile("ONLYX.RPT"), "QX_ONLYX.RPT");
    folder.writeFile("QY_ESC.RPT", "title \"Y\"\n");
    EXPECT_EQ(reports::EscrowReportFile("ESC.RPT"), "QY_ESC.RPT");
    // Neither file: the runner names the second and no preview opens.
    const std::string missing = reports::ReportFile("NOWHERE.RPT");
    EXPECT_EQ(missing, "QX_NOWHERE.RPT");
    qvtest::prompts().expectMessage(K::Information, "Report - " + folder.path() + "/QX_NOWHERE.RPT not found.");
    reports::RunReport(reports::Request("Nowhere", missing, ".", "", "", {}));
    EXPECT_EQ(ShownPreview(), nullptr);
}

// The report file carries its own defaults, 'none' and 'other'. The request replaces Co_Name and
// leaves Other alone, so the printed line is O'Neil "Best"|other; the doubled apostrophe is single
// again once evaluated.
TEST_F(DialogBase, TheRunnerGetsTheRequestAndSkipsAnEmptyFormulaName)
{
    folder.writeFile("QV_ECHO.RPT", "title \"Echo\"\n"
                                    "table Company file=\"COMPANY.DBF\"\n"
                                    "formula Co_Name = 'none'\n"
                                    "formula Other = 'other'\n"
                                    "section details height=14\n"
                                    "  field 0 0 300 12 \"{@Co_Name} + '|' + {@Other}\"\n"
                                    "end\n");
    reports::Formulas f;
    f.add("", "'lost'");
    f.add("Co_Name", reports::TextFormula("O'Neil \"Best\""));
    reports::RunReport(reports::Request("Echo Report", reports::ReportFile("ECHO.RPT"), ".", "", "", f));
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "Echo Report - QV_ECHO.RPT");
    // Page items are of several kinds, so only the text items are compared, and the line may stand
    // anywhere among them.
    bool seen = false;
    for (const auto& item : p->model().pages.at(0).items)
        if (const auto* t = std::get_if<report::TextItem>(&item))
            seen = seen || t->text == "O'Neil \"Best\"|other";
    EXPECT_TRUE(seen);
}

TEST_F(DialogBase, ARequestThatWaitsForItsPreviewWaitsAndLearnsOfThePrint)
{
    folder.writeFile("QV_ECHO.RPT", "title \"Echo\"\n"
                                    "section details height=14\n"
                                    "  field 0 0 300 12 \"'echo'\"\n"
                                    "end\n");
    const std::string pdf = folder.file("echo.pdf");
    // The user prints the preview at once and closes it later, from the event loop.
    QPointer<ui::ReportPreview> shown;
    ScopedPreviewHook user([&](ui::ReportPreview& p) {
        shown = &p;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        EXPECT_TRUE(p.printTo(printer));
        // A zero timer fires only when control is back in the event loop, after this hook has
        // returned. Having the preview as its context, it is dropped if the preview is destroyed
        // first.
        QTimer::singleShot(0, &p, [&p] { p.close(); });
    });
    core::ReportRequest r = reports::Request("Echo Report", reports::ReportFile("ECHO.RPT"), ".", "", "", {});
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "waits" : "does not wait");
        r.waitForPreview = wait;
        shown = nullptr;
        reports::RunReport(r);
        ASSERT_FALSE(shown.isNull());
        // A waiting run is back once the preview has closed, the print known; the other at once.
        EXPECT_EQ(shown->isVisible(), !wait);
        // The hook has already printed in both rounds, yet without waiting the run returns before
        // the close and the print is not reported; only the waiting run reports it.
        EXPECT_EQ(frmCRpt->PreviewPrinted(), wait);
        // Lets the timer close the preview of the round that did not wait, so that it is gone
        // before the next round. A closed preview may be hidden or already deleted, and either
        // passes.
        settle();
        EXPECT_TRUE(!shown || !shown->isVisible());
    }
}

TEST_F(DialogBase, AWorkTableHeldByAnotherProgramLeavesEverythingReleased)
{
    const std::string gen = data->UserFolder + "/TRPT_GEN.DBF";
    xbase::Table other(gen);
    // The exclusive open is what keeps the work table from being built, and it must last through
    // both the direct attempt and the dialog's.
    other.open(xbase::OpenMode::Exclusive);
    bool raised = false;
    try {
        reports::StatementOptions o;
        o.asOf = D(2025, 3, 15);
        reports::GenTable table(*data, data->UserFolder);
        table.acquire(data->tblUnApplied);
    } catch (const std::exception&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    // By now the GenTable has been unwound by the exception, so a failed build must leave tblTemp
    // closed and without a path.
    EXPECT_FALSE(data->tblTemp.isOpen());
    EXPECT_TRUE(data->tblTemp.path().empty());
    // The dialog shows the engine's error and prints nothing; its tables go back at close.
    {
        TfrmStatements dlg;
        dlg.show();
        // No text is given, so only the kind of the message is fixed here.
        qvtest::prompts().expectMessage(K::Error);
        dlg.OKBtn->click();
        settle();
        EXPECT_EQ(ShownPreview(), nullptr);
        EXPECT_FALSE(data->tblTemp.isOpen());
        EXPECT_TRUE(data->tblTemp.path().empty());
    }
    // The dialog has gone out of scope, so no table may still be counted as in use; the name in
    // the output tells which one was left behind.
    for (xbase::Table* t : data->Components())
        EXPECT_EQ(data->UseCount(*t), 0) << data->ComponentName(*t);
    other.close();
    // Once free, the same build goes through and the table is given back reset again.
    {
        // The inner scope makes the GenTable's destructor do the giving back: the use count is 1
        // inside and 0 after it.
        reports::GenTable table(*data, data->UserFolder);
        table.acquire(data->tblUnApplied);
        EXPECT_TRUE(data->tblTemp.isOpen());
        EXPECT_EQ(data->UseCount(data->tblUnApplied), 1);
    }
    EXPECT_FALSE(data->tblTemp.isOpen());
    EXPECT_EQ(data->UseCount(data->tblUnApplied), 0);
}

TEST_F(DialogBase, TheUsersTempTableAndTheCopyToT)
{
    std::string file;
    {
        // Fields are parted by semicolons and each reads name, type, width, decimals, with the
        // later parts left out where the type has no use for them.
        reports::UserTempTable t(*data, "ACCOUNT,Char,10;AMOUNT,Numeric,12,2;DUE,Date,8;PAID,Logical");
        file = t.fileName();
        t.table().append();
        t.table().setString("ACCOUNT", "A100");
        t.table().post();
        // The row is posted and the table closed before the copy is taken, so the file that
        // CopyToT reads is complete.
        t.close();
        reports::CopyToT(folder.path(), folder.file(file));
    }
    EXPECT_EQ(file, "TEMPANN.DBF");
    // Read after the object is gone: its end leaves the table file and the row in place, while no
    // TEMPANN.CDX remains.
    EXPECT_EQ(folder.column("TEMPANN", "ACCOUNT"), std::vector<std::string>{"A100"});
    EXPECT_EQ(folder.column("T", "ACCOUNT"), std::vector<std::string>{"A100"});
    EXPECT_FALSE(folder.exists("TEMPANN.CDX"));
}

TEST_F(DialogBase, TheCompanyFormulasAreUpperCasedAndQuoted)
{
    folder.setCompany({{"CO_NAME", "O'Neil Lending"}, {"CO_STREET", "5 Main St"}, {"CO_CITY", "Reno"},
                       {"CO_STATE", "NV"}, {"CO_PHONE", "775-555-0100"}, {"CO_OPER", "Ann Able"}});
    const reports::Formulas f = reports::CompanyFormulas(reports::ReadCompany(*data));
    // Names and values are parallel lists, matched by position. City and state are joined into one
    // value, and as no zip is set, nothing follows NV.
    EXPECT_EQ(f.names, (std::vector<std::string>{"Co_Name", "Co_Street", "Co_CityStZip", "Co_Phone", "Co_Oper"}));
    EXPECT_EQ(f.values, (std::vector<std::string>{"'O''NEIL LENDING'", "'5 MAIN ST'", "'RENO, NV'", "'775-555-0100'",
                                                  "'ANN ABLE'"}));
    // Reading the company must also give its table back.
    EXPECT_EQ(data->UseCount(data->tblCompany), 0);
}

} // namespace
