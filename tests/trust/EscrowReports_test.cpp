// The escrow analysis window and the escrow reports over a fixture folder: the formulas the
// statement gets, the window's figures, what "Create Statement" saves and prints, what moving
// between loans leaves alone, the work table held by another program, and the listing and the
// account statements read back from their PDF.
#include "TrustFixture.h"
#include "base/Clock.h"
#include "support/PdfText.h"
#include "trust/EscrowReports.h"
#include "trust/EscrowedAccounts.h"
#include "trust/ImpoundStatement.h"

#include "ui/DatePicker.h"
#include "xbase/Table.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sstream>

using base::Currency;
using base::Date;

namespace {

Currency C(const char* s) { return Currency::parse(s); }

// The lines of a text that hold a part.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part)
{
    // Matching is by case-sensitive substring and keeps the order of the text. "MARCH" therefore
    // finds the statement's rows but not "March", and the tests can index the result as history
    // row first, projection row second. With no match the result is empty, which is why tests
    // assert the size before indexing.
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

// Each test builds its company, loans and ledger as table rows in a fixture folder, opens the real
// window or dialog on them, and checks the widgets, the stored fields or the text of the printed
// report. The rows must be in place before the window is constructed, because the constructor
// already reads the loans.
class Escrow : public trusttest::TrustTest {
protected:
    void SetUp() override
    {
        TrustTest::SetUp();
        // The global points at a member of the fixture, so it is valid just as long as the test
        // object lives.
        frmCRpt = &runner;
        // DEF_CUSH is the cushion the window opens with, and IMP_ACCT names the same trust account
        // that impound() writes its ledger rows to.
        folder.setCompany({{"CO_STREET", "1 Main St"}, {"CO_CITY", "Springfield"}, {"CO_STATE", "IL"},
                           {"CO_PHONE", "555-0100"}, {"DEF_CUSH", "1"}, {"IMP_ACCT", "IMPOUND"},
                           {"IMP_VENDOR", "IMPV"}});
    }
    // A monthly amount of "0" makes a loan that the window and the listing pass over. The 2020
    // funding date lies before the computation years used here, so the window opens on a statement
    // with history. Payment 1,000.00 and fee 5.00 are the non-impound part of the total payment.
    void loan(const std::string& account, const char* monthly, const qvtest::FieldValues& more = {})
    {
        qvtest::FieldValues v = {{"ACCOUNT", account}, {"DRE_IMP_MO", monthly}, {"DATE_FUND", "20200115"},
                                  {"PAYMENT", "1000"}, {"BORR_FEE", "5"}};
        v.insert(v.end(), more.begin(), more.end());
        folder.addRow("LOAN", v);
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"F_NAME", "Ann"}, {"L_NAME", "Lee " + account},
                                   {"PRES_STRET", "9 Elm St"}, {"PRES_CITY", "Salem"}, {"PRES_ST", "OR"},
                                   {"PRES_ZIP", "97301"}});
    }
    // Dates are YYYYMMDD text, and the unused one of deposit and check is "0". Code "I" marks an
    // impound entry; tests pass "P" for a row on the same account that the reports must leave out.
    void impound(const std::string& account, const char* date, const char* deposit, const char* check,
                 const char* desc, const char* code = "I")
    {
        folder.addRow("TRUST1", {{"TRUST_NAME", "IMPOUND"}, {"ACCOUNT", account}, {"REC_DATE", date},
                                 {"CODE", code}, {"DEP_AMOUNT", deposit}, {"CHK_AMOUNT", check}, {"DESC", desc}});
    }
    // The loan of the worked case: hazard 1,200.00 in March, taxes 2,400.00 with no month.
    void workedLoan(const std::string& account)
    {
        // The 300.00 stored is a twelfth of the 3,600.00 need. Both change flags are set so that a
        // test can see the mark in the history and see the flags cleared by a save. The taxes come
        // from the PROPERTY row, not the loan, and having no month they fall due in January.
        loan(account, "300", {{"DRE_IMP_HZ", "1200"}, {"MO_IMP_HZ", "3"}, {"CH_IMP_HZ", "T"}, {"CH_IMP_TX", "T"}});
        folder.addRow("PROPERTY", {{"ACCOUNT", account}, {"TAXES", "2400"}});
    }
    // Reads the preview now on screen, so call it after settle(). Without a preview it returns a
    // marker text, and the checks that follow fail with a readable message instead of
    // dereferencing null.
    std::string pdf()
    {
        ui::ReportPreview* p = shownPreview();
        return p ? qvtest::PdfText(p->model()) : std::string("(no report)");
    }
    TfrmCRpt runner;
    // With today held at March 1, 2026 the default computation year is calendar 2025 and the
    // statement date January 1, 2026. Being a member, the clock is constructed before SetUp runs.
    // Moving this date shifts the expected years and balances in the tests below.
    base::clock::FixedClock clock{Date::fromYmd(2026, 3, 1)};
};

} // namespace

TEST_F(Escrow, TheStatementFormulasComeInOrderWithTheCushionTheFiguresUsed)
{
    trust::ImpoundItems items;
    items.hazard = C("1200");
    items.hazardMonth = 3;
    items.taxes = C("2400");
    trust::EscrowStatementValues v;
    v.account = "A100";
    v.yearStart = Date::fromYmd(2025, 1, 1);
    v.yearEnd = Date::fromYmd(2025, 12, 31);
    v.statementDate = Date::fromYmd(2026, 1, 1);
    v.paymentAndFee = C("1234.5");
    v.oldImpound = C("250");
    // No ledger entries means nothing is carried into the year, so the new impound is the need
    // plus one month's cushion over twelve: (3,600.00 + 300.00) / 12 = 325.00.
    v.analysis = trust::AnalyseEscrow(items, {}, v.yearStart, v.yearEnd, 1, std::nullopt);
    v.newImpound = v.analysis.newImpound;
    trust::EscrowCompany co{"O'Neil Lending", "1 Main St", "Springfield", "IL", "555", "IMPOUND", "IMPV"};
    const auto f = trust::EscrowAnalysisFormulas(co, v);
    const std::vector<std::string> names = {
        "Co_Name",     "Co_Street",     "Co_CityStZip",  "StartAcct",  "StartDate",       "EndDate",
        "IMP_ACCT",    "IMP_VENDOR",    "AsOfDate",      "Co_Phone",   "MoPmtAmt",        "MoImpAmt",
        "MoPmtPITI",   "begProjBal",    "impound_old",   "impound_old12", "tbal_low",     "tbal_high",
        "tbal_low_actual", "tbal_hist_end", "tbal_proj_start", "tbal_surplus", "tbal_cushion"};
    // Compares the whole list, so an added, missing or reordered formula fails here, not just a
    // renamed one.
    EXPECT_EQ(f.names, names);
    // Looks a value up by its formula name, relying on names and values being parallel lists. An
    // unknown name gives "(none)", which matches no expected value.
    auto value = [&f](const std::string& name) {
        for (std::size_t i = 0; i < f.names.size(); ++i)
            if (f.names[i] == name)
                return f.values[i];
        return std::string("(none)");
    };
    // Text values are quoted formula literals, so an apostrophe inside one has to be doubled or it
    // would end the literal early.
    EXPECT_EQ(value("Co_Name"), "'O''Neil Lending'");
    EXPECT_EQ(value("Co_CityStZip"), "'Springfield, IL'");
    EXPECT_EQ(value("StartDate"), "Date( 2025, 01, 01 )");
    EXPECT_EQ(value("MoPmtAmt"), "'1,234.50'");
    EXPECT_EQ(value("MoImpAmt"), "'325.00'");
    // Payment and fee plus the new impound: 1,234.50 + 325.00.
    EXPECT_EQ(value("MoPmtPITI"), "'1,559.50'");
    // Twelve times the old impound of 250.00.
    EXPECT_EQ(value("impound_old12"), "'3,000.00'");
    EXPECT_EQ(value("tbal_low"), "'0.00'");
    // The cushion of the figures (one month's need), not the stored impound's multiple.
    EXPECT_EQ(value("tbal_cushion"), "'300.00'");

    const auto d = trust::EscrowedDetailsFormulas(co, "A1", "ZZZ", Date::fromYmd(2025, 1, 1),
                                                  Date::fromYmd(2025, 12, 31));
    EXPECT_EQ(d.names, (std::vector<std::string>{"Co_Name", "StartAcct", "EndAcct", "StartDate", "EndDate", "IMP_ACCT",
                                                 "IMP_VENDOR", "Co_Street", "Co_CityStZip", "Co_Phone"}));
    EXPECT_EQ(d.values[0], "'O''Neil Lending'");
    // The statement year is the whole calendar year before the given date, whatever the day within
    // the current year.
    const auto year = trust::EscrowStatementYear(Date::fromYmd(2026, 3, 1));
    EXPECT_EQ(year.first, Date::fromYmd(2025, 1, 1));
    EXPECT_EQ(year.second, Date::fromYmd(2025, 12, 31));
}

TEST_F(Escrow, WithoutImpoundedLoansTheWindowSaysSo)
{
    loan("A100", "0");
    // The message is raised by the window's constructor, so it has to be expected before the
    // window exists.
    qvtest::prompts().expectMessage(rectest::K::Information, trust::kNoImpoundLoans);
    TfrmImpoundStatement w(main.get());
    EXPECT_TRUE(qvtest::prompts().saw(trust::kNoImpoundLoans));
    // The window object is still alive here, yet it must no longer hold the loan table once it has
    // found nothing to show.
    EXPECT_EQ(data->UseCount(data->tblLoans), 0);
}

TEST_F(Escrow, TheWindowShowsTheWorkedCaseAndItsWarning)
{
    workedLoan("A100");
    TfrmImpoundStatement w(main.get());
    w.show();
    EXPECT_EQ(w.CompStart->date(), Date::fromYmd(2025, 1, 1));
    EXPECT_EQ(w.CompEnd->date(), Date::fromYmd(2025, 12, 31));
    EXPECT_EQ(w.StatementDate->date(), Date::fromYmd(2026, 1, 1));
    EXPECT_EQ(w.cbxCushion->currentText(), QStringLiteral("1"));
    EXPECT_EQ(w.lblNeeded->text(), QStringLiteral("$300.00"));
    EXPECT_EQ(w.lblNeeded12->text(), QStringLiteral("$3,600.00"));
    EXPECT_EQ(w.edtNewImpound->text(), QStringLiteral("325.00"));
    // The projection starts from zero: January 325.00 - 2,400.00 = -2,075.00, February -1,750.00,
    // March -1,750.00 + 325.00 - 1,200.00 = -2,625.00. From April on there are only deposits, so
    // March is the lowest month.
    EXPECT_EQ(w.lblWarning->text(), QStringLiteral("The account would be overdrawn in March by 2,625.00"));
    EXPECT_TRUE(w.ckHistory->isChecked());
    EXPECT_FALSE(w.ckInitial->isChecked());
    // The two statement kinds exclude each other: choosing the initial statement clears the
    // history box.
    w.ckInitial->click();
    EXPECT_FALSE(w.ckHistory->isChecked());
    // A cushion of 2 is stored in the company row and raises the impound by a twelfth of 300.00.
    w.cbxCushion->setCurrentIndex(2);
    // The handler is called directly, so the check does not depend on which signal of the combo
    // box leads to it. The expected impound is (3,600.00 + 600.00) / 12 = 350.00.
    w.cbxCushionChange();
    EXPECT_EQ(w.edtNewImpound->text(), QStringLiteral("350.00"));
    // The cushion is stored on the change itself; no statement has been created at this point.
    EXPECT_EQ(folder.company("DEF_CUSH"), "2");
}

TEST_F(Escrow, TheOverageFieldCarriesWhatIsNotReturned)
{
    // Month 13 makes the item fall due in each month, so 100.00 here is a need of 1,200.00 a year.
    loan("A100", "100", {{"DRE_IMP_OT", "100"}, {"MO_IMP_OT", "13"}});
    // Dated before 2025, the deposit is the starting balance, and with no entries in the year also
    // the ending one. Of the 80.00, 50.00 is carried and 30.00 offered as overage.
    impound("A100", "20241201", "80", "0", "carried");
    TfrmImpoundStatement w(main.get());
    w.show();
    EXPECT_TRUE(w.lblOverage->isVisibleTo(&w));
    EXPECT_EQ(w.edtOverage->text(), QStringLiteral("30.00"));
    EXPECT_EQ(w.analysis().split.carried, C("50"));
    w.edtOverage->setText(QStringLiteral("10"));
    // setText does not move the focus, so the exit handler is called by hand. Returning 10.00 of
    // the 80.00 leaves 70.00 carried.
    w.edtOverageExit();
    EXPECT_EQ(w.analysis().split.carried, C("70"));
    EXPECT_EQ(w.analysis().split.overage, C("10"));
    qvtest::prompts().expectMessage(rectest::K::Error, "'ten' is not a valid floating point value");
    w.edtOverage->setText(QStringLiteral("ten"));
    w.edtOverageExit();
    EXPECT_TRUE(qvtest::prompts().saw("'ten' is not a valid floating point value"));
    // Text that is not a number is reported and the last accepted split stays in force; it is not
    // reset to the default 50.00 / 30.00.
    EXPECT_EQ(w.analysis().split.carried, C("70"));
}

TEST_F(Escrow, CreateStatementSavesAndPrintsNextSavesNothing)
{
    workedLoan("A100");
    workedLoan("B200");
    TfrmImpoundStatement w(main.get());
    w.show();
    EXPECT_EQ(w.lblCounter->text(), QStringLiteral("1"));
    EXPECT_FALSE(w.BackBtn->isEnabled());
    // Saving is switched on before moving between the loans, so the unchanged fields below show
    // that Next and Back do not store anything even then.
    w.ckSave->setChecked(true);
    w.NextBtn->click();
    EXPECT_EQ(w.lblCounter->text(), QStringLiteral("2"));
    EXPECT_FALSE(w.NextBtn->isEnabled());
    EXPECT_EQ(data->CurAccount, "B200");
    EXPECT_EQ(field("LOAN", "A100", "DRE_IMP_MO"), "300");
    w.BackBtn->click();
    EXPECT_EQ(field("LOAN", "A100", "DRE_IMP_MO"), "300");
    EXPECT_EQ(field("LOAN", "A100", "DRE_IMP_LA"), "0");

    w.PreviewBtn->click();
    settle();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(qvtest::prompts().records().empty()) << qvtest::prompts().texts().front();
    // Saving moves the impound in force, 300.00, to DRE_IMP_LA before the new 325.00 takes its
    // place in DRE_IMP_MO.
    EXPECT_EQ(field("LOAN", "A100", "DRE_IMP_LA"), "300");
    EXPECT_EQ(field("LOAN", "A100", "DRE_IMP_MO"), "325");
    // The change flags are used up by the saved statement of this loan; B200, which was visited
    // but not printed, keeps its own.
    EXPECT_EQ(field("LOAN", "A100", "CH_IMP_HZ"), "False");
    EXPECT_EQ(field("LOAN", "A100", "CH_IMP_TX"), "False");
    EXPECT_EQ(field("LOAN", "B200", "CH_IMP_HZ"), "True");
    // Twelve history rows and twelve projection rows.
    EXPECT_EQ(folder.column("TRPT_GEN", "C_FLD3").size(), 24u);

    const std::string text = pdf();
    EXPECT_FALSE(LinesWith(text, "Account history").empty()) << text;
    const auto march = LinesWith(text, "MARCH");  // the history row, the projection row, the lowest
    ASSERT_EQ(march.size(), 3u) << text;
    // The star comes from the hazard change flag. It has to reach the printed history even though
    // the same click clears the flag in the loan.
    EXPECT_NE(march[0].find('*'), std::string::npos) << march[0];
    EXPECT_NE(march[1].find("Hazard Insurance"), std::string::npos) << march[1];
    EXPECT_NE(march[1].find("-2,625.00"), std::string::npos) << march[1];
    const auto january = LinesWith(text, "JANUARY");
    // Two lines, not three as for March, because January is neither the lowest nor the highest
    // month of the projection.
    ASSERT_EQ(january.size(), 2u) << text;
    EXPECT_NE(january[1].find("Taxes"), std::string::npos) << january[1];
    EXPECT_NE(january[1].find("2,400.00"), std::string::npos) << january[1];
    EXPECT_FALSE(LinesWith(text, "-2,625.00 in MARCH").empty()) << text;
    // The highest projected balance: after March's -2,625.00 nine deposits of 325.00 add 2,925.00,
    // which ends the year at 300.00.
    EXPECT_FALSE(LinesWith(text, "300.00 in DECEMBER").empty()) << text;
    // Projection totals: 12 x 325.00 in, 3,600.00 out.
    EXPECT_FALSE(LinesWith(text, "3,900.00").empty()) << text;
    const auto piti = LinesWith(text, "New total payment");
    ASSERT_EQ(piti.size(), 1u) << text;
    // 1,000.00 payment + 5.00 fee + 325.00 new impound.
    EXPECT_NE(piti[0].find("1,330.00"), std::string::npos) << piti[0];
    const auto cushion = LinesWith(text, "Cushion held");
    ASSERT_EQ(cushion.size(), 1u);
    EXPECT_NE(cushion[0].find("300.00"), std::string::npos) << cushion[0];
    EXPECT_FALSE(LinesWith(text, "Lee A100").empty()) << text;
}

// Another computation year typed into the window: every figure of the statement (and the impound
// "Save" stores) comes from that year, never from the year the window opened on.
TEST_F(Escrow, ANewComputationYearRecomputesTheStatementsFigures)
{
    loan("A100", "100", {{"DRE_IMP_OT", "100"}, {"MO_IMP_OT", "13"}});
    // The three deposits tell the years apart. Calendar 2025 starts with 400.00 + 100.00 = 500.00
    // and ends at 570.00; July 2024 to June 2025 starts with 400.00 and ends at 500.00, because
    // the August 2025 deposit falls after it. Carrying 50.00 gives overages of 520.00 and 450.00.
    impound("A100", "20240301", "400", "0", "before both years");
    impound("A100", "20240901", "100", "0", "in the new year only");
    impound("A100", "20250801", "70", "0", "in the old year only");
    TfrmImpoundStatement w(main.get());
    w.show();
    EXPECT_EQ(w.lblStartBal->text(), QStringLiteral("$500.00"));
    EXPECT_EQ(w.lblEndBal->text(), QStringLiteral("$570.00"));
    EXPECT_EQ(w.edtOverage->text(), QStringLiteral("520.00"));

    // Set as a program would, without leaving the boxes: "Create Statement" still recomputes.
    w.CompStart->setDate(Date::fromYmd(2024, 7, 1));
    w.CompEnd->setDate(Date::fromYmd(2025, 6, 30));
    w.ckSave->setChecked(true);
    w.PreviewBtn->click();
    settle();
    EXPECT_TRUE(qvtest::prompts().records().empty()) << qvtest::prompts().texts().front();
    EXPECT_EQ(w.analysis().totals.starting, C("400"));
    EXPECT_EQ(w.analysis().totals.ending(), C("500"));
    EXPECT_EQ(w.analysis().split.overage, C("450"));
    // The statement date follows the typed year: it is the day after the computation year ends.
    EXPECT_EQ(w.StatementDate->date(), Date::fromYmd(2025, 7, 1));
    EXPECT_EQ(w.lblStartBal->text(), QStringLiteral("$400.00"));
    // 12 x 100.00 and a month's cushion less the 50.00 carried, over 12.
    EXPECT_EQ(field("LOAN", "A100", "DRE_IMP_MO"), "104.17");
    const std::string text = pdf();
    // Checks the first line holding the caption. The ASSERT leaves just this lambda, so a missing
    // caption does not stop the figures after it from being checked.
    auto figure = [&](const char* caption, const char* value) {
        const auto lines = LinesWith(text, caption);
        ASSERT_FALSE(lines.empty()) << caption << "\n" << text;
        EXPECT_NE(lines[0].find(value), std::string::npos) << lines[0];
    };
    figure("Statement date", "07/01/2025");
    figure("Computation year", "07/01/2024");
    figure("Starting balance", "400.00");
    figure("Ending balance", "500.00");
    figure("Overage returned", "450.00");

    // A date the user picks recomputes at once.
    w.CompStart->showCalendar();
    // The signal is what the calendar sends when a day is clicked, in contrast to the setDate
    // calls above. No button is pressed before the new totals are read.
    emit w.CompStart->calendar()->clicked(QDate(2025, 1, 1));
    w.CompEnd->showCalendar();
    emit w.CompEnd->calendar()->clicked(QDate(2025, 12, 31));
    EXPECT_EQ(w.analysis().totals.starting, C("500"));
    EXPECT_EQ(w.StatementDate->date(), Date::fromYmd(2026, 1, 1));
}

// The projection's heading prints whole, and a borrower (or company) without an address prints
// no lone comma.
TEST_F(Escrow, TheStatementOfABorrowerWithoutAnAddressPrintsNoLoneComma)
{
    folder.setCompany({{"CO_CITY", ""}, {"CO_STATE", ""}, {"DEF_CUSH", "0"}});
    // Built by hand because loan() would add an address. Funding in January 2026 lies after the
    // 2025 computation year, so there is no history to show and the window opens on the initial
    // statement.
    folder.addRow("LOAN", {{"ACCOUNT", "N100"}, {"DRE_IMP_MO", "100"}, {"DRE_IMP_OT", "100"}, {"MO_IMP_OT", "13"},
                           {"DATE_FUND", "20260115"}, {"PAYMENT", "1000"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "N100"}, {"F_NAME", "Nia"}, {"L_NAME", "Noaddress"}});
    TfrmImpoundStatement w(main.get());
    w.show();
    EXPECT_TRUE(w.ckInitial->isChecked());
    w.PreviewBtn->click();
    settle();
    const std::string text = pdf();
    EXPECT_FALSE(LinesWith(text, "Payment to escrow").empty()) << text;
    std::istringstream in(text);
    // A lone comma shows up as a line whose first character other than a space is a comma, as when
    // city and state are both blank but their separator is printed.
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(' ');
        EXPECT_FALSE(first != std::string::npos && line[first] == ',') << line;
    }
    // Shows that the borrower's block was printed at all; the comma check would also pass on a
    // page without it.
    EXPECT_FALSE(LinesWith(text, "Noaddress").empty()) << text;
}

TEST_F(Escrow, AnotherProgramHoldingTheWorkTableStopsTheStatement)
{
    workedLoan("A100");
    TfrmImpoundStatement w(main.get());
    w.show();
    w.ckSave->setChecked(true);
    // Opened after the window, so the conflict arises when the statement is created and not when
    // the window opens. The exclusive hold lasts until the end of the test.
    xbase::Table other(folder.file("TRPT_GEN.DBF"));
    other.open(xbase::OpenMode::Exclusive);
    qvtest::prompts().expectMessage(rectest::K::Error, trust::kEscrowGenLocked);
    w.PreviewBtn->click();
    EXPECT_TRUE(qvtest::prompts().saw(trust::kEscrowGenLocked));
    // Saving was switched on, so the work table must be secured before the loan is written: a
    // statement that cannot be printed leaves the old impound in place.
    EXPECT_EQ(field("LOAN", "A100", "DRE_IMP_MO"), "300");
    EXPECT_EQ(shownPreview(), nullptr);
}

TEST_F(Escrow, TheListingTotalsTheEscrowedLoans)
{
    loan("A100", "300", {{"DRE_IMP_LA", "250"}, {"DRE_IMP_HZ", "1200"}, {"DRE_IMP_OT", "10"}, {"MO_IMP_OT", "13"}});
    folder.addRow("PROPERTY", {{"ACCOUNT", "A100"}, {"TAXES", "2400"}});
    // The hazard amount alone does not make a loan escrowed; with a monthly impound of 0 it stays
    // out of the listing and its totals.
    loan("B200", "0", {{"DRE_IMP_HZ", "5000"}});
    loan("D400", "100", {{"DRE_IMP_HZ", "600"}});
    impound("A100", "20241220", "500", "0", "before");
    impound("A100", "20250105", "300", "0", "deposit");
    impound("A100", "20250310", "0", "1200", "Hazard premium");
    // The listing's balance covers impound entries up to today, March 1, 2026. This row has
    // another code and the next is dated in April, so the balance is 500.00 + 300.00 - 1,200.00 =
    // -400.00.
    impound("A100", "20250601", "999", "0", "not an impound", "P");
    impound("A100", "20260405", "300", "0", "after today");
    TfrmEscrowedAccounts dlg(main.get());
    dlg.show();
    dlg.OKBtn->click();
    settle();
    const std::string text = pdf();
    const auto a = LinesWith(text, "Lee A100");
    ASSERT_EQ(a.size(), 1u) << text;
    EXPECT_NE(a[0].find("3,720.00"), std::string::npos) << a[0];  // 1,200 + 2,400 + 10 x 12
    EXPECT_NE(a[0].find("-400.00"), std::string::npos) << a[0];
    EXPECT_TRUE(LinesWith(text, "Lee B200").empty()) << text;
    // Totals of A100 and D400: impounds 300.00 + 100.00, yearly need 3,720.00 + 600.00, and
    // balances -400.00 + 0.00, as D400 has no ledger entries.
    const auto total = LinesWith(text, "Loans: 2");
    ASSERT_EQ(total.size(), 1u) << text;
    EXPECT_NE(total[0].find("400.00"), std::string::npos) << total[0];
    EXPECT_NE(total[0].find("4,320.00"), std::string::npos) << total[0];
    EXPECT_NE(total[0].find("-400.00"), std::string::npos) << total[0];
}

TEST_F(Escrow, TheStatementsGiveEachAccountItsPagesAndBalances)
{
    loan("A100", "300");
    // Unlike the listing, the statements go by ledger entries and not by the monthly impound: B200
    // gets one for its June deposit, while C300, without entries, gets none.
    loan("B200", "0");
    loan("C300", "0");
    impound("A100", "20241220", "500", "0", "before");
    impound("A100", "20250105", "300", "0", "January deposit");
    impound("A100", "20250310", "0", "1200", "Hazard premium");
    impound("A100", "20250601", "999", "0", "not an impound", "P");
    impound("A100", "20260105", "300", "0", "after the range");
    impound("B200", "20250601", "100", "0", "June deposit");
    TfrmEscrowedDetails dlg(main.get());
    EXPECT_EQ(dlg.FromDate->date(), Date::fromYmd(2025, 1, 1));
    EXPECT_EQ(dlg.ToDate->date(), Date::fromYmd(2025, 12, 31));
    EXPECT_EQ(dlg.EndAcct->currentText(), QStringLiteral("ZZZ"));
    dlg.show();
    dlg.OKBtn->click();
    settle();
    const std::string text = pdf();
    // Page numbers restart with each account, so two one-page statements each read "Page 1 of 1".
    EXPECT_EQ(LinesWith(text, "Page 1 of 1").size(), 2u) << text;
    const auto beginning = LinesWith(text, "Beginning balance");
    ASSERT_EQ(beginning.size(), 2u) << text;
    EXPECT_NE(beginning[0].find("500.00"), std::string::npos) << beginning[0];
    EXPECT_NE(beginning[1].find("0.00"), std::string::npos) << beginning[1];
    const auto ending = LinesWith(text, "Ending balance");
    ASSERT_EQ(ending.size(), 2u) << text;
    EXPECT_NE(ending[0].find("-400.00"), std::string::npos) << ending[0];
    EXPECT_NE(ending[1].find("100.00"), std::string::npos) << ending[1];
    const auto hazard = LinesWith(text, "Hazard premium");
    ASSERT_EQ(hazard.size(), 1u) << text;
    // Each entry line carries the running balance after it: 500.00 + 300.00 - 1,200.00.
    EXPECT_NE(hazard[0].find("-400.00"), std::string::npos) << hazard[0];
    EXPECT_TRUE(LinesWith(text, "not an impound").empty()) << text;
    EXPECT_TRUE(LinesWith(text, "after the range").empty()) << text;
    EXPECT_TRUE(LinesWith(text, "Lee C300").empty()) << text;

    // "From" alone prints that one account.
    frmCRpt = nullptr;
    // The first report's preview has to go, so that pdf() below reads the second report and not
    // this one. topLevelWidgets() returns a list of its own, which deleting a preview does not
    // change during the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ui::ReportPreview*>(w))
            delete w;
    frmCRpt = &runner;
    TfrmEscrowedDetails one(main.get());
    one.show();
    one.StartAcct->setCurrentText(QStringLiteral("B200"));
    // The dialog opens with "ZZZ" as the last account, so the field has to be emptied to get the
    // single-account case.
    one.EndAcct->setCurrentText(QString());
    one.OKBtn->click();
    settle();
    const std::string single = pdf();
    EXPECT_EQ(LinesWith(single, "Beginning balance").size(), 1u) << single;
    EXPECT_FALSE(LinesWith(single, "June deposit").empty()) << single;
}
