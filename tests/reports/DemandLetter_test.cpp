// The payoff demand letter: the per diem, the unapplied funds grown by their interest, the
// fixed-width payoff lines and the letter's formulas; the dialog driven through the payoff
// window as a user would; the two shipped report files printed to PDF.
#include "ReportsFixture.h"

#include "core/Placeholders.h"
#include "reports/DemandLetter.h"
#include "reports/DemandLetterWindow.h"
#include "servicing/PayoffInfo.h"
#include "servicing/Windows.h"
#include "support/ModalScript.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>
#include <sstream>

namespace {

using base::Currency;
using base::Date;
using K = qvtest::ScriptedPrompt::Kind;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }
// Amounts go in as text so that the expected figures are exact decimals and no binary fraction
// slips into a comparison.
Currency C(const char* s) { return Currency::parse(s); }
std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const Date kAsOf = D(2025, 3, 3);

// ---- the figures

TEST(DemandFigures, PerDiemOnTheBalanceInEitherYearAndOnTheTotalWhenAsked)
{
    // One row gives both bases. With onTotal false the balance earns the interest and the total is
    // ignored; with it true the total does, so 100,000 owed beside a total of 1,000 yields 0.27 a
    // day and not 27.40.
    struct Case {
        const char* balance;
        const char* total;
        bool onTotal;
        double rate;
        bool year365;
        const char* perDiem;
    } cases[] = {
        {"100000", "0", false, 10, true, "27.40"},   // 27.3973 a day
        {"100000", "0", false, 10, false, "27.78"},  // 27.7778 on a 360-day year
        {"0", "5000", false, 10, true, "0.00"},      // owes nothing: no interest a day
        {"0", "1000", true, 10, true, "0.27"},       // on the total of the lines
        {"100000", "1000", true, 10, true, "0.27"},
        {"125", "0", false, 36.5, true, "0.12"},     // 0.1250: half to the even cent
        {"375", "0", false, 36.5, true, "0.38"},     // 0.3750
    };
    for (const Case& c : cases) {
        // The yearly percentage first becomes a rate for one day, by 365 or 360, and the per diem
        // is the base times that rate, rounded to cents. For 125 at 36.5 %, that is 125 * 0.365 /
        // 365 = 0.125, which goes to 0.12, while 0.375 goes to 0.38.
        const Currency got =
            reports::DemandPerDiem(C(c.balance), C(c.total), c.onTotal, reports::DemandPerDiemRate(c.rate, c.year365));
        EXPECT_EQ(got, C(c.perDiem)) << c.balance << " " << c.total << " " << c.rate << " " << c.year365;
    }
}

TEST(DemandFigures, UnappliedFundsEarnWholeDaysUpToTheAsOfDateOnly)
{
    // The rate is for one day and is kept as a long double, unrounded. Thirty days on 1,000 give
    // 1000 * 0.10 * 30 / 365 = 8.2192, a figure that already differs in the cents if the daily
    // rate is rounded first.
    const long double rate = reports::DemandPerDiemRate(10, true);
    // Each row holds the date received, the amount and whether interest is charged. A row without
    // the flag, without a date, or dated on or after the as-of date keeps its amount; the result
    // carries four decimals, not cents.
    const std::pair<reports::UnappliedRow, const char*> cases[] = {
        {{kAsOf.addDays(-30), C("1000"), true}, "1008.2192"},  // grows by 30/365 of 10%
        {{kAsOf.addDays(-30), C("1000"), false}, "1000"},      // no interest charged
        {{kAsOf, C("1000"), true}, "1000"},
        {{kAsOf.addDays(5), C("1000"), true}, "1000"},         // received after the as-of date
        {{Date(), C("1000"), true}, "1000"},
    };
    for (const auto& [row, expected] : cases)
        EXPECT_EQ(reports::UnappliedAmountWithInterest(row, kAsOf, rate), C(expected)) << row.date.toMdy();
    // The as-of date comes first and the date received second. A receipt after the as-of date
    // counts as 0 days, never as a negative number, so later money cannot shrink.
    EXPECT_EQ(reports::UnappliedDays(kAsOf, kAsOf.addDays(-30)), 30);
    EXPECT_EQ(reports::UnappliedDays(kAsOf, kAsOf.addDays(1)), 0);
}

TEST(DemandFigures, PayoffAmountsAreReadWithoutCommasDollarsAndBlanks)
{
    // Two outcomes must stay apart: a blank field is an amount of zero, while text that is no
    // number gives no value at all. The letter goes on with the first and stops on the second.
    // Blanks inside a number are dropped too, so 1 200.5 reads as 1200.5.
    const std::pair<const char*, std::optional<Currency>> cases[] = {
        {"100,000.00", C("100000")}, {"$1,200.00", C("1200")}, {" 1 200.5 ", C("1200.5")}, {"", Currency()},
        {"   ", Currency()},         {"-50.00", C("-50")},     {"abc", std::nullopt},       {"12a", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(reports::PayoffAmount(text), expected) << "'" << text << "'";
}

TEST(DemandFigures, PayoffLinesStandInFixedColumns)
{
    const reports::DemandLoanFacts facts{D(2025, 2, 1), C("0.50")};
    // A line is 5 blanks, a title padded to 25 characters and an amount set flush right in 15.
    // Here the 14 letters of the title take 11 blanks and the 10 of the amount take 5 before them,
    // 45 characters in all.
    EXPECT_EQ(reports::PayoffLineText(1, "PRINCIPAL OWED", C("100000"), facts, kAsOf),
              B(5) + "PRINCIPAL OWED" + B(11) + B(5) + "100,000.00");
    EXPECT_EQ(reports::PayoffLineText(2, "INTEREST OWED TO DATE", C("821.92"), facts, kAsOf),
              B(5) + "INTEREST OWED TO DATE" + B(4) + B(9) + "821.92" + B(5) + "From 02/01/2025 To 03/03/2025");
    const std::string late = reports::PayoffLineText(3, "UNPAID LATE CHARGES", C("1.50"), facts, kAsOf);
    // The line is split at character 45, where the fixed columns end, so that the amount and the
    // remark behind it are checked apart.
    EXPECT_EQ(late.substr(0, 45), B(5) + "UNPAID LATE CHARGES" + B(6) + B(11) + "1.50");
    // The monthly charge comes from the facts, not from the amount owed (1.50), and a charge below
    // one dollar prints without a leading zero.
    EXPECT_EQ(late.substr(45), "     .50 Per Month");
    // Amounts of 0 keep their line, blank; the other lines add nothing after the amount.
    EXPECT_EQ(reports::PayoffLineText(2, "INTEREST OWED TO DATE", Currency(), facts, kAsOf), B(10));
    // 5 + 25 + 15 = 45: a line without a remark ends right at its amount, with no trailing blanks.
    EXPECT_EQ(reports::PayoffLineText(7, "RECONVEYANCE FEE", C("45"), facts, kAsOf).size(), 45u);
    // A long title is cut; an amount of a thousand million loses its leading digit.
    EXPECT_EQ(reports::PayoffLineText(5, "A TITLE MUCH LONGER THAN TWENTY-FIVE", C("1"), facts, kAsOf),
              B(5) + "A TITLE MUCH LONGER THAN " + B(11) + "1.00");
    // Cutting the first 30 characters, the indent and the title, leaves the 15 of the amount.
    // 1,234,567,890.00 needs 16, so its first digit is gone.
    EXPECT_EQ(reports::PayoffLineText(6, "BIG", C("1234567890"), facts, kAsOf).substr(30), ",234,567,890.00");
    // The total keeps the widths of the other lines: 18 letters and 7 blanks fill the title's 25
    // characters, and the amount stands in the same 15.
    EXPECT_EQ(reports::PayoffTotalLine(C("101237.50")), B(5) + "TOTAL AMOUNT DUE $" + B(7) + B(5) + "101,237.50");
}

// The tests below start from this input and change single fields of their own copy. Its four
// amounts add up to 101,880.14, so a change here moves the totals and per diems expected further
// down.
reports::DemandLetterInput LetterInput()
{
    reports::DemandLetterInput in;
    // The fields are name, street, city, state, phone and operator. The apostrophe in the
    // operator's name is there to try the quoting of the formulas.
    in.company = {"First Lending", "1 Main St", "Fresno", "CA", "555-0100", "Olive O'Oper"};
    in.asOf = kAsOf;
    in.validUntil = D(2025, 4, 2);
    in.sendTo = {"Mr. John Doe", "12 Elm St", "Apt 4", "Fresno, CA 93701"};
    in.account = "A100";
    // Four lines are filled; the other eight stay empty and must still give their formulas.
    in.titles = {"PRINCIPAL OWED", "INTEREST OWED TO DATE", "UNPAID LATE CHARGES", "OTHER UNPAID FUNDS"};
    in.amounts = {"100,000.00", "821.92", "50.00", "1,008.22"};
    // The breaks test how the footer becomes one formula text: CR and LF are dropped and no blank
    // takes their place.
    in.footer = "Wire funds to\r\nour bank.\n";
    in.rate = 10;
    in.remainingBalance = C("100000");
    in.loan = {D(2025, 2, 1), C("50")};
    return in;
}

TEST(DemandLetterFormulas, TheTwentyEightInTheirOrder)
{
    const reports::DemandLetter letter = reports::BuildDemandLetter(LetterInput());
    const reports::Formulas& f = letter.formulas;
    // Names and values are parallel lists, so a position in one is the position in the other: 12
    // head formulas, then 12 payoff lines from index 12, then 4 closing ones from index 24.
    std::vector<std::string> names = {"Co_Name", "Co_Address", "Co_CityStZip", "Co_Phone", "Co_Oper", "dValid",
                                      "dAsOfDate", "SendTo1", "SendTo2", "SendTo3", "SendTo4", "cAcct"};
    for (int n = 1; n <= 12; ++n)
        names.push_back("cPayOff" + std::to_string(n));
    for (const char* n : {"cPayOffTtl", "n_perdiem", "cFooter", "lLetterHead"})
        names.push_back(n);
    EXPECT_EQ(f.names, names);
    ASSERT_EQ(f.values.size(), 28u);
    // Three notations appear here: texts in double quotes, which let the apostrophe in O'Oper
    // stand as it is, the phone number in single quotes, and dates as a Date call with two-digit
    // month and day.
    const std::vector<std::string> head = {"\"First Lending\"", "\"1 Main St\"", "\"Fresno, CA\"", "'555-0100'",
                                           "\"Olive O'Oper\"", "Date(2025,04,02)", "Date(2025,03,03)",
                                           "\"Mr. John Doe\"", "\"12 Elm St\"", "\"Apt 4\"", "\"Fresno, CA 93701\"",
                                           "\"A100\""};
    EXPECT_EQ(std::vector<std::string>(f.values.begin(), f.values.begin() + 12), head);
    // Index 12 is the first payoff line. The quotes enclose the leading blanks too, since the
    // columns of the letter depend on them.
    EXPECT_EQ(f.values[12], "\"" + B(5) + "PRINCIPAL OWED" + B(11) + B(5) + "100,000.00\"");
    EXPECT_EQ(f.values[16], "\"" + B(10) + "\"");  // an empty amount
    EXPECT_EQ(letter.total, C("101880.14"));
    EXPECT_EQ(f.values[24], "\"" + B(5) + "TOTAL AMOUNT DUE $" + B(12) + "101,880.14\"");
    // The per diem is a bare number without quotes. It rests on the remaining balance of 100,000
    // and not on the total of 101,880.14, as perDiemOnTotal is off.
    EXPECT_EQ(f.values[25], "27.40");
    EXPECT_EQ(f.values[26], "\"\"");  // no text block asked for
    EXPECT_EQ(f.values[27], "False");

    reports::DemandLetterInput in = LetterInput();
    in.includeText = true;
    in.letterHead = true;
    in.perDiemOnTotal = true;
    in.sendTo[0] = "The \"Best\" Title";
    const reports::DemandLetter other = reports::BuildDemandLetter(in);
    // A double quote inside a text is doubled, otherwise it would end the formula's text after the
    // word The.
    EXPECT_EQ(other.formulas.values[7], "\"The \"\"Best\"\" Title\"");
    EXPECT_EQ(other.formulas.values[25], "27.91");  // 101,880.14 a year at 10%
    EXPECT_EQ(other.formulas.values[26], "\"Wire funds toour bank.\"");
    EXPECT_EQ(other.formulas.values[27], "True");
}

TEST(DemandLetterFormulas, AnAmountThatIsNoNumberStopsTheLetterWithItsLine)
{
    reports::DemandLetterInput in = LetterInput();
    in.amounts[4] = "$1,200.00";
    EXPECT_EQ(reports::BuildDemandLetter(in).total, C("103080.14"));
    in.amounts[5] = " abc ";
    try {
        reports::BuildDemandLetter(in);
        // Reached only when no exception came; without this failure a letter built from a bad
        // amount would pass the test.
        ADD_FAILURE() << "no error";
    } catch (const reports::PayoffAmountError& e) {
        EXPECT_STREQ(e.what(), "Payoff line 6: the amount abc is not a number.");
    }
}

// ---- the dialog over a data folder

class DemandLetters : public rpttest::ReportsTest {
protected:
    // The account is set last, and the dialogs take it when they are constructed, so a test that
    // wants another one must change data->CurAccount before it calls runDialog. The payoff window
    // has to be registered for the dialog to open it.
    void SetUp() override
    {
        ReportsTest::SetUp();
        servicing::RegisterWindows();
        folder.setCompany({{"CO_NAME", "First Lending"}, {"CO_STREET", "1 Main St"}, {"CO_CITY", "Fresno"},
                           {"CO_STATE", "CA"}, {"CO_PHONE", "555-0100"}, {"CO_OPER", "Olive Oper"}});
        // Another account stands first in every table.
        for (const char* account : {"A050", "A100"}) {
            // A050 is made to differ where a mix-up would show: another first name and a balance
            // of 5,000. Code that reads the first row of a table in place of the account's own
            // then prints the wrong figures.
            const bool ours = std::string(account) == "A100";
            folder.addRow("BORROWER", {{"ACCOUNT", account}, {"MR_MRS", "Mr."}, {"F_NAME", ours ? "John" : "Other"},
                                       {"L_NAME", "Doe"}, {"PRES_STRET", "12 Elm St"}, {"PRES_ADD2", "Apt 4"},
                                       {"PRES_CITY", "Fresno"}, {"PRES_ST", "CA"}, {"PRES_ZIP", "93701"},
                                       {"PROP_STRET", "12 Oak Ave"}, {"PROP_CITY", "Visalia"}});
            folder.addRow("PROPERTY", {{"ACCOUNT", account}, {"TITLE_AGT", "Jane Roe"}, {"TITLE_CO", "Valley Title"},
                                       {"TITLE_STR", "9 Main St"}, {"TITLE_CITY", "Clovis, CA"}});
            folder.addRow("LOAN", {{"ACCOUNT", account}, {"REM_BAL", ours ? "100000" : "5000"}, {"RATE", "10"},
                                   {"INT_PAID_2", "20250201"}, {"NEXT_PMT", "20250301"}, {"GRACE_DAYS", "10"},
                                   {"LATE_CHRG", "0.50"}, {"DATE_PMT_1", "20240101"}});
        }
        // As of 03/15/2025: 30 days with interest, none, and one received after the date.
        unapplied("A050", "20250213", "999", true);
        // 02/13/2025 to 03/15/2025 is 15 days left of February and 15 of March, 30 in all, so this
        // row grows to 1,008.2192. The A050 row above has the same date and must stay untouched.
        unapplied("A100", "20250213", "1000", true);
        unapplied("A100", "20250214", "500", false);
        unapplied("A100", "20250320", "200", true);
        data->CurAccount = "A100";
    }
    // AMOUNT_WI is left out, so it reads as 0.00 until the dialog stores a figure there. The
    // description repeats the amount, which lets a test look for one certain row in the printed
    // text.
    void unapplied(const char* account, const char* date, const char* amount, bool interest) const
    {
        folder.addRow("UNAPPLI", {{"ACCOUNT", account}, {"DATE", date}, {"AMOUNT", amount}, {"CODE", "UNA"},
                                  {"DESC", std::string("Held ") + amount}, {"CHARGE_INT", interest ? "T" : "F"}});
    }
    // AMOUNT_WI of the file's rows, in file order.
    std::vector<std::string> withInterest() const
    {
        // A table object of its own reads the file, so the check sees what was stored there and
        // not the state of the tables the dialog worked with.
        xbase::Table t(folder.file("UNAPPLI.DBF"));
        t.open(xbase::OpenMode::ReadOnly);
        std::vector<std::string> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.asCurrency("AMOUNT_WI").toString(2));
        return out;
    }
    // The texts of the previews the runner showed, by their titles.
    std::map<std::string, std::string> previews() const
    {
        // The window title is the key, so two previews with the same title would count as one.
        // Previews left by an earlier run are still found here as long as their windows exist.
        std::map<std::string, std::string> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::ReportPreview*>(w))
                out[ui::fromQ(p->windowTitle())] = qvtest::PdfText(p->model());
        return out;
    }
    // Opens the dialog on the current account, lets the caller change its controls and presses OK.
    // The payoff window opens during that click, so a test that gets that far must have its
    // ModalScript in place before the call.
    void runDialog(const std::function<void(reports::TDlgOnDemand&)>& setUp = {})
    {
        reports::TDlgOnDemand dlg(main.get());
        if (setUp)
            setUp(dlg);
        dlg.OKBtn->click();
        settle();
    }
    // Payoff lines are numbered from 1 as in the messages, while the edit fields count from 0.
    static std::string amount(const TfrmPayoffInfo& w, int line) { return ui::fromQ(w.edtPayoffAmt[line - 1]->text()); }

    // Both previews carry the same words in their title; only the report file at the end tells the
    // letter from the list of unapplied funds.
    static constexpr const char* kLetter = "Payoff Demand Unapplied Funds - QV_BDemd.Rpt";
    static constexpr const char* kUnapplied = "Payoff Demand Unapplied Funds - QV_BDUNA.Rpt";
};

TEST_F(DemandLetters, TheDialogOffersItsDefaultsOnTheCurrentAccount)
{
    EXPECT_TRUE(core::IsRegisteredWindowClass("TDlgOnDemand"));
    EXPECT_FALSE(core::IsPlaceholderClass("TDlgOnDemand"));
    reports::TDlgOnDemand dlg(main.get());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Borrower Request for Demand"));
    EXPECT_EQ(dlg.lblAccount->text(), QStringLiteral("A100"));
    EXPECT_EQ(dlg.AsOfDate->date(), D(2025, 3, 15));
    // The default validity is 30 days after the as-of date: 16 days to the end of March and 14 in
    // April.
    EXPECT_EQ(dlg.ValidDate->date(), D(2025, 4, 14));
    EXPECT_EQ(dlg.cbxAddressTo->currentText(), QStringLiteral("Borrower Mailing Address"));
    EXPECT_EQ(dlg.cbxPrintOn->currentText(), QStringLiteral("Plain Paper"));
    EXPECT_FALSE(dlg.ckbxInclText->isChecked());
    EXPECT_TRUE(dlg.ckbxPrintPastDue->isChecked());
    EXPECT_FALSE(dlg.ckbxPerDiemTtlDue->isChecked());
    EXPECT_TRUE(dlg.ckbx365->isChecked());
}

TEST_F(DemandLetters, PrintGrowsTheUnappliedFundsAndPrintsTheLetterFromThePayoffWindow)
{
    // Opened in the afternoon: the days are still whole days.
    base::clock::FixedClock afternoon(D(2025, 3, 15), 14, 0);
    {
        qvtest::ModalScript script;
        script.on<TfrmPayoffInfo>([](TfrmPayoffInfo& w) {
            EXPECT_EQ(w.Choice.asOf, D(2025, 3, 15));
            EXPECT_TRUE(w.Choice.perDiem365);
            EXPECT_EQ(w.Choice.address, servicing::PayoffAddress::BorrowerMailing);
            EXPECT_EQ(amount(w, 1), "100,000.00");  // the dialog's own account, not the first one
            EXPECT_EQ(amount(w, 4), "1,708.22");    // 1,008.2192 + 500 + 200
            w.edtPayoffAmt[9]->setText(QStringLiteral("$1,200.00"));
            w.NextBtn->click();
        });
        runDialog();
    }
    // The values stand in file order. The first is A050's row, still without a figure; the receipt
    // of 03/20 is stored with its plain 200.00, as it is later than the as-of date.
    EXPECT_EQ(withInterest(), (std::vector<std::string>{"0.00", "1008.22", "500.00", "200.00"}));
    // The run must leave no filter behind on this shared table, or later readers would miss rows.
    EXPECT_EQ(data->tblIFund.filter(), "");
    const auto shown = previews();
    ASSERT_EQ(shown.count(kUnapplied), 1u);
    ASSERT_EQ(shown.count(kLetter), 1u);
    const std::string& una = shown.at(kUnapplied);
    // The two sums are those of the account's rows: 1,000 + 500 + 200 = 1,700.00 as received and
    // 1,708.22 with interest.
    for (const char* s : {"As of 03/15/2025", "Valid until 04/14/2025", "Held 1000", "1,008.22", "Held 500",
                          "1,700.00", "1,708.22"})
        EXPECT_NE(una.find(s), std::string::npos) << s << "\n" << una;
    EXPECT_EQ(una.find("Held 999"), std::string::npos) << una;
    const std::string& letter = shown.at(kLetter);
    // The per diem stays at $27.40 although 1,200.00 was typed in, because it is figured on the
    // loan balance of 100,000 at 10 % over 365 days.
    for (const char* s : {"First Lending", "Mr. John Doe", "12 Elm St", "Fresno, CA 93701",
                          "Re: Loan # A100, Mr. John Doe, 12 Oak Ave, Visalia",
                          "as of 03/15/2025, valid until 04/14/2025", "PRINCIPAL OWED",
                          "OTHER UNPAID FUNDS", "1,708.22", "1,200.00",
                          "Interest after 03/15/2025 accrues at $27.40 per day.", "Olive Oper"})
        EXPECT_NE(letter.find(s), std::string::npos) << s << "\n" << letter;
}

TEST_F(DemandLetters, CancelInThePayoffWindowPrintsNoLetter)
{
    for (bool pastDue : {true, false}) {
        SCOPED_TRACE(pastDue);
        {
            qvtest::ModalScript script;
            script.on<TfrmPayoffInfo>([](TfrmPayoffInfo& w) { w.CancelBtn->click(); });
            runDialog([pastDue](reports::TDlgOnDemand& d) { d.ckbxPrintPastDue->setChecked(pastDue); });
        }
        const auto shown = previews();
        EXPECT_EQ(shown.count(kLetter), 0u);
        // The list of unapplied funds hangs on its check box alone; cancelling the payoff window
        // holds back the letter but not this list.
        EXPECT_EQ(shown.count(kUnapplied), pastDue ? 1u : 0u);
        // The amounts with interest are stored whatever the window ends with.
        EXPECT_EQ(withInterest()[1], "1008.22");
        // The second round counts previews again, so those of the first must be gone. Qt hands out
        // the widgets as a list of its own, which the deletions do not change during the loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::ReportPreview*>(w))
                delete w;
    }
}

TEST_F(DemandLetters, WithoutAnAccountNothingIsFiguredOrPrinted)
{
    data->CurAccount.clear();
    qvtest::prompts().expectMessage(K::Error, "No borrower account is chosen.");
    runDialog();
    EXPECT_TRUE(previews().empty());
    // The check for an account comes before the figures are stored, so AMOUNT_WI is still
    // untouched in all four rows.
    EXPECT_EQ(withInterest(), (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00"}));
}

TEST_F(DemandLetters, AnAmountThatIsNoNumberIsSaidAndTheWindowComesBackWithWhatWasTyped)
{
    qvtest::prompts().expectMessage(K::Error, "Payoff line 5: the amount abc is not a number.");
    {
        // The two handlers answer two openings in turn: the first types the bad amount and goes
        // on, the second finds the window open again after the error and cancels it.
        qvtest::ModalScript script;
        script.on<TfrmPayoffInfo>([](TfrmPayoffInfo& w) {
            w.edtPayoffAmt[4]->setText(QStringLiteral("abc"));
            w.NextBtn->click();
        });
        script.on<TfrmPayoffInfo>([](TfrmPayoffInfo& w) {
            EXPECT_EQ(amount(w, 5), "abc");
            w.CancelBtn->click();
        });
        // The list of unapplied funds is switched off so that an empty set of previews means that
        // no letter was printed.
        runDialog([](reports::TDlgOnDemand& d) { d.ckbxPrintPastDue->setChecked(false); });
    }
    EXPECT_TRUE(previews().empty());
}

TEST_F(DemandLetters, TheChoicesReachThePayoffWindowAndTheLetter)
{
    {
        qvtest::ModalScript script;
        script.on<TfrmPayoffInfo>([](TfrmPayoffInfo& w) {
            EXPECT_FALSE(w.Choice.perDiem365);
            EXPECT_EQ(w.Choice.address, servicing::PayoffAddress::TitleCompany);
            EXPECT_TRUE(w.grpFooter->isVisibleTo(&w));
            // The line break vanishes in the letter as it does in the formula test, which is why
            // the text looked for below reads fundsby.
            w.dfltFooter->setPlainText(QStringLiteral("Wire the funds\nby noon."));
            w.NextBtn->click();
        });
        runDialog([](reports::TDlgOnDemand& d) {
            d.ckbxPrintPastDue->setChecked(false);
            // With a 360-day year 100,000 at 10 % gives 27.7778 a day, hence the $27.78 looked for
            // in the letter.
            d.ckbx365->setChecked(false);
            d.cbxAddressTo->setCurrentText(QStringLiteral("Title Company"));
            d.cbxPrintOn->setCurrentText(QStringLiteral("Letter Head"));
            d.ckbxInclText->setChecked(true);
        });
    }
    const auto shown = previews();
    ASSERT_EQ(shown.count(kLetter), 1u);
    const std::string& letter = shown.at(kLetter);
    for (const char* s : {"Valley Title", "Wire the fundsby noon.", "accrues at $27.78 per day."})
        EXPECT_NE(letter.find(s), std::string::npos) << s << "\n" << letter;
    // The letterhead is printed on the paper already.
    EXPECT_EQ(letter.find("1 Main St"), std::string::npos) << letter;
}

// ---- the shipped report files

TEST_F(DemandLetters, TheLetterPrintsItsTwelveAmountsInOneColumn)
{
    // The input names no property. The street and city in the Re: line come from the BORROWER row
    // of A100, so the account here must match the one in the data folder.
    reports::DemandLetterInput in = LetterInput();
    in.titles[6] = "RECONVEYANCE FEE";
    in.amounts[6] = "45.00";
    in.titles[11] = "WIRE FEE";
    in.amounts[11] = "12,345.67";
    in.includeText = true;
    core::ReportRequest r = reports::DemandLetterRequest(reports::BuildDemandLetter(in).formulas);
    r.reportFile = "QV_BDemd.Rpt";
    const std::string text = PdfOf(r);
    for (const char* s : {"First Lending", "1 Main St", "Fresno, CA", "555-0100", "Mr. John Doe", "Fresno, CA 93701",
                          "Re: Loan # A100, Mr. John Doe, 12 Oak Ave, Visalia",
                          "as of 03/03/2025, valid until 04/02/2025",
                          "From 02/01/2025 To 03/03/2025", "50.00 Per Month", "TOTAL AMOUNT DUE $",
                          "Interest after 03/03/2025 accrues at $27.40 per day.", "Wire funds toour bank.",
                          "Olive O'Oper"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    // Each amount, the total's too, ends in the same column of the page: on the grid of the
    // monospaced font's pitch (Courier 10 points: 6 points a character).
    std::istringstream lines(qvtest::PdfTextFixedPitch(Run(r), 6));
    // Pairs each amount with the column just after its last character. Comparing the ends and not
    // the starts is what shows that amounts of different lengths are set flush right.
    std::vector<std::pair<std::string, std::size_t>> ends;
    // The 50.00 of the late charges is also the monthly charge in the remark, so a match directly
    // followed by Per Month is passed over. The blank in that search text does not count towards
    // the end column.
    for (std::string line; std::getline(lines, line);)
        for (const char* a : {"100,000.00", "821.92", "50.00 ", "1,008.22", "45.00", "12,345.67", "114,270.81"})
            if (const auto at = line.find(a); at != std::string::npos && line.find("Per Month") != at + 6) {
                ends.emplace_back(a, at + std::string(a).find_last_not_of(' ') + 1);
                break;
            }
    // Seven amounts are expected: four from LetterInput, the two added here and the total,
    // 101,880.14 + 45.00 + 12,345.67 = 114,270.81. The count catches an amount that was not found
    // and so never compared.
    ASSERT_EQ(ends.size(), 7u) << text;
    for (const auto& [a, e] : ends)
        EXPECT_EQ(e, ends.front().second) << a << "\n" << text;
}

TEST_F(DemandLetters, TheUnappliedReportListsTheAccountsRowsWithTheirSums)
{
    {
        HeldTable held(*data, data->tblUnApplied);
        // No dialog runs here, so the test stores the figures the report prints. The returned sum
        // keeps four decimals; the report rounds it to 1,708.22. The hold on the table ends with
        // this block, before the report is run.
        EXPECT_EQ(reports::StoreUnappliedWithInterest(data->tblUnApplied, "A100", D(2025, 3, 15),
                                                      reports::DemandPerDiemRate(10, true)),
                  C("1708.2192"));
    }
    core::ReportRequest r = reports::UnappliedFundsRequest("A100", D(2025, 3, 15), D(2025, 4, 14));
    r.reportFile = "QV_BDUNA.Rpt";
    const std::string text = PdfOf(r);
    // The list shows every row of the account, the one received on 03/20 after the as-of date
    // included; that row adds its plain 200.00 to both sums.
    for (const char* s : {"First Lending", "Demand Unapplied Funds", "Account A100", "John Doe",
                          "As of 03/15/2025", "Valid until 04/14/2025", "Charge Interest", "02/13/2025", "UNA", "Held 1000", "Yes",
                          "1,000.00", "1,008.22", "Held 500", "No", "03/20/2025", "1,700.00", "1,708.22"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find("Held 999"), std::string::npos) << text;
}

} // namespace
