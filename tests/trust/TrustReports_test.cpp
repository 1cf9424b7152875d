// The trust report dialogs and their report files over one fixture folder, read back from the
// PDF: the figures worked by hand and those of the plain functions, the ledgers' three boxes,
// the general ledger's groups, the vendor report on the company's impound account, the account a
// dialog makes current (shown, not stored), the refusals, and the formulas' forms and quoting.
#include "TrustFixture.h"
#include "trust/TrustFigures.h"
#include "trust/TrustReports.h"
#include "tax/Dre856.h"

#include "base/Clock.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "support/PdfText.h"
#include "ui/DatePicker.h"
#include "ui/ReportPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QRadioButton>

#include <filesystem>
#include <sstream>

using base::Currency;
using base::Date;
using rectest::K;

namespace {

// Every fixture date falls in 2026, so the tests name only month and day.
Date D(int m, int d) { return Date::fromYmd(2026, m, d); }

// Each test drives a dialog by setting its controls and calling OKBtnClick directly, without
// running it modally. It then reads the report back through shown() and picks lines out of it with
// line().
class TrustReports : public trusttest::TrustTest {
protected:
    void SetUp() override
    {
        // The base fixture must come first, because it sets up the folder and the data module that
        // the rest of this method fills.
        TrustTest::SetUp();
        const std::string dir = folder.file("USERS/ADMIN");
        // copy_file does not create directories, so the user's folder has to exist before the
        // table is copied into it.
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(folder.file("TRPT_GEN.DBF"), dir + "/TRPT_GEN.DBF",
                                   std::filesystem::copy_options::overwrite_existing);
        data->UserFolder = dir;
        // The apostrophe is deliberate: in a quoted formula it must be doubled, yet the printed
        // heading must show it once. The daily cash test looks for the plain form in the report.
        data->CompanyName = "O'Brien & Co";
        data->TrustAccount = "T1";
        // gtest builds a new fixture, and with it a new runner, for each test, so the pointer is
        // set again every time.
        frmCRpt = &runner;

        // The stored company record names T1 as its trust account and T2 with vendor V1 for
        // impounds. The vendor dialog opens on that second pair, and the tests that switch
        // accounts read TRUST_ACCT back to see that it still says T1.
        folder.setCompany({{"CO_NAME", "O'Brien & Co"}, {"TRUST_ACCT", "T1"}, {"IMP_ACCT", "T2"}, {"IMP_VENDOR", "V1"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "T1"}, {"ACCT_DEF", "Main"}, {"TRCKG_ACCT", "123"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "T2"}, {"ACCT_DEF", "Impounds"}, {"TRCKG_ACCT", "456"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "A100"}, {"F_NAME", "Ann"}, {"L_NAME", "Able"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "A200"}, {"F_NAME", "Bob"}, {"L_NAME", "Baker"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "A300"}, {"F_NAME", "Cy"}, {"L_NAME", "Cole"}});
        folder.addRow("LOAN", {{"ACCOUNT", "A100"}});
        // Only this loan carries a PIPESTAT of P. It is the one that drops out of the borrower
        // ledger when the paid-off box is cleared.
        folder.addRow("LOAN", {{"ACCOUNT", "A200"}, {"PIPESTAT", "P"}});
        // A300 gets no trust rows at all, so its balance is zero and it is listed only when a zero
        // balance box is ticked.
        folder.addRow("LOAN", {{"ACCOUNT", "A300"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "I1"}, {"INV_NAME", "Ida Investor"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "I2"}, {"INV_NAME", "Ivan Second"}});
        folder.addRow("VENDOR", {{"VEND_NUM", "V1"}, {"VEND_NAME", "Water District"}, {"VEND_STR", "1 Main St"},
                                 {"VEND_CTY", "Fresno"}, {"VEND_ST", "CA"}, {"VEND_ZIP", "93701"}});
        // The daily cash example in T1.
        row("T1", "20260102", "500.00", "0", "D", "A100", "I1", "Ann Deposit", "A100", "X");
        // After this check T1 stands at 500.00 - 200.00 = 300.00, the opening figure of the
        // reports that start on January 6 or 10. The row has no investor, so it lowers A100's
        // balance but not I1's.
        row("T1", "20260105", "0", "200.00", "C", "A100", "", "County Tax", "B200", "", "1001");
        // A transfer carries the same amount on both sides and so never moves the balance. It does
        // add 300.00 to each column of the reports that count it, which is how the tests tell
        // whether it was included.
        row("T1", "20260107", "300.00", "300.00", "TR", "A200", "I2", "Fund Move", "");
        row("T1", "20260110", "100.00", "0", "D", "A200", "I2", "Bob Deposit", "A100");
        // The impound account: the vendor before and in the range.
        row("T2", "20260103", "75.00", "0", "I", "A100", "", "Impound In", "", "", "0", "V1");
        // T2 goes from 75.00 to 50.00 here. The check falls after January 10, so a report from
        // that day begins with 75.00 and shows only this row.
        row("T2", "20260112", "0", "25.00", "C", "A100", "", "Water Bill", "", "", "2001", "V1");
    }
    void TearDown() override
    {
        // Previews are top-level widgets that outlive the dialog. One left behind by a test that
        // stopped early would be picked up by the next test's shown(), so they go before the base
        // fixture is taken down.
        closePreviews();
        TrustTest::TearDown();
    }
    // The payee is stored in both PAID_TO and DESC, which is why a printed row can show the same
    // words twice. The defaults make a row that is uncleared, has check number 0 and names no
    // vendor.
    void row(const std::string& trust, const std::string& date, const std::string& dep, const std::string& chk,
             const std::string& code, const std::string& account, const std::string& inv, const std::string& paidTo,
             const std::string& gl, const std::string& cleared = {}, const std::string& check = "0",
             const std::string& vendor = {})
    {
        folder.addRow("TRUST1", {{"TRUST_NAME", trust}, {"REC_DATE", date},      {"DEP_AMOUNT", dep},
                                 {"CHK_AMOUNT", chk},   {"CODE", code},          {"ACCOUNT", account},
                                 {"INV_NUM", inv},      {"PAID_TO", paidTo},     {"DESC", paidTo},
                                 {"GL_ACCT2", gl},      {"CLEARED", cleared},    {"CHK_NUM", check},
                                 {"VENDOR_NUM", vendor}});
    }
    static void closePreviews()
    {
        // topLevelWidgets returns a list of its own, so deleting widgets inside the loop does not
        // disturb the iteration. A plain delete takes effect at once, where deleteLater would wait
        // for the event loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::ReportPreview*>(w))
                delete w;
    }
    // The text of the report the last OK showed, its preview then closed.
    static std::string shown()
    {
        // Qt promises no order for the top-level widgets, so this is the last report only as long
        // as one preview is open at a time. Closing the preview after each read keeps it that way.
        ui::ReportPreview* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::ReportPreview*>(w))
                found = p;
        // The refusal tests compare with this exact text to show that OK printed nothing.
        if (!found)
            return "(no report shown)";
        // The text is copied out before closePreviews deletes the widget that found points at.
        std::string text = qvtest::PdfText(found->model());
        closePreviews();
        return text;
    }
    // The first line of the text that holds label once its blanks are squeezed to one.
    static std::string line(const std::string& text, const std::string& label)
    {
        // Column spacing in the PDF text depends on the layout, so comparing squeezed lines keeps
        // the tests to words and figures. For example "  Ending Balance      400.00 " becomes
        // "Ending Balance 400.00".
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            std::string out;
            // A blank is kept only after a character that is not a blank. Leading blanks therefore
            // vanish and runs shrink to one, leaving at most one at the end for the loop below to
            // remove.
            for (char c : l)
                if (c != ' ' || (!out.empty() && out.back() != ' '))
                    out += c;
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            // The label may stand anywhere in the line and the first hit wins, so a caller must
            // pick a label that does not occur higher up in the report.
            if (out.find(label) != std::string::npos)
                return out;
        }
        // A missing label comes back as readable text instead of an empty string, so the failed
        // comparison says what was looked for.
        return "(no line with " + label + ")";
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    TfrmCRpt runner;
    // The dialogs take their default range from this date: January 31 gives January 1 to January
    // 31. Tests that leave a date control alone depend on it.
    base::clock::FixedClock clock{D(1, 31)};
};

// Names and values are parallel lists, so each value is checked by its position. The forms differ
// between reports and are pinned as they are: True or TRUE for a flag, single or double quotes
// around text, with the quote in use doubled inside.
TEST_F(TrustReports, FormulasKeepTheirOrderFormsAndQuoting)
{
    const trust::ReportAccount t1{"T1", "Main", "123"};
    // The amount goes in without padding, so 300 stays "300" and 12.5 stays "12.5", unlike the two
    // decimals the reports print.
    auto daily = trust::DailyCashFormulas(D(1, 10), D(1, 31), Currency::parse("300"), true, t1, "O'Brien & Co");
    EXPECT_EQ(daily.names, (std::vector<std::string>{"StartDate", "EndDate", "BegBalance", "IncludeTransfer",
                                                     "TrstAcctName", "PoolNum", "TrustAcct", "CO_Name"}));
    EXPECT_EQ(daily.values, (std::vector<std::string>{"Date( 2026, 01, 10 )", "Date( 2026, 01, 31 )", "300", "True",
                                                      "'Main'", "''", "'T1'", "'O''Brien & Co'"}));
    auto bank = trust::BankRecFormulas(D(1, 1), D(1, 31), false, true, t1, "X");
    EXPECT_EQ(bank.values[2], "FALSE");
    EXPECT_EQ(bank.values[3], "TRUE");
    EXPECT_EQ(bank.names[4], "AcctInfo");
    EXPECT_EQ(bank.values[4], "'T1 - Main - 123'");
    // This ledger's account range is put in double quotes, so the quote inside A"1 is doubled and
    // an apostrophe would need no change.
    auto ledger = trust::BorrLedgerFormulas(D(1, 1), D(1, 31), true, false, "A\"1", "ZZZ", false, "T1", "C");
    EXPECT_EQ(ledger.names, (std::vector<std::string>{"StartDate", "EndDate", "lShowBlank", "lShowNoBalance",
                                                      "StartAcct", "EndAcct", "lInclPaidOff", "PoolNum", "TrustAcct",
                                                      "Co_Name"}));
    EXPECT_EQ(ledger.values[4], "\"A\"\"1\"");
    EXPECT_EQ(ledger.values[6], "False");
    // Co_Name appears twice in this list, at positions 4 and 9, with different values and
    // different quoting. Looking a formula up by name would find only one of them, so both are
    // checked by index.
    auto balance = trust::BorrBalanceFormulas(D(1, 31), false, "", "ZZZ", "Row \"Co\"", "T1", true, "T1", "O'B");
    EXPECT_EQ(balance.names, (std::vector<std::string>{"dAsOfDate", "lShowZeroBalance", "StartAcct", "EndAcct",
                                                       "Co_Name", "Co_TrAcct", "lInclPaidOff", "PoolNum", "TrustAcct",
                                                       "Co_Name"}));
    EXPECT_EQ(balance.values[4], "\"Row \"\"Co\"\"\"");
    EXPECT_EQ(balance.values[9], "'O''B'");
    // The general ledger's bounds are turned to capitals: a1 becomes 'A1'. The later test that
    // types a small b as the starting account relies on this.
    auto gl = trust::GenLedgerFormulas(D(1, 1), D(1, 31), true, t1, "C", "a1", "zzz");
    EXPECT_EQ(gl.names.back(), "EndGL");
    EXPECT_EQ(gl.values[7], "'A1'");
    EXPECT_EQ(gl.values[8], "'ZZZ'");
    auto vend = trust::VendorTransFormulas(D(1, 1), D(1, 31), Currency::parse("12.5"), false, t1, "C", "V'1");
    EXPECT_EQ(vend.values[2], "12.5");
    EXPECT_EQ(vend.names.back(), "cVendor");
    EXPECT_EQ(vend.values.back(), "'V''1'");
}

// The opening figure is the sum of the rows before the start date, and the transfer of January 7
// cancels out in it: 500.00 - 200.00 + 300.00 - 300.00 = 300.00. The one row in the range then
// brings it to 400.00.
TEST_F(TrustReports, DailyCashBeginsWithTheEarlierRowsAndEndsAtTheRegistersBalance)
{
    TDlgDailyCash dlg;
    EXPECT_EQ(dlg.StartDate->date(), D(1, 1));
    EXPECT_EQ(dlg.EndDate->date(), D(1, 31));
    EXPECT_TRUE(dlg.cbxTransfer->isChecked());
    EXPECT_EQ(dlg.cbxTrust->currentText(), "T1");
    dlg.StartDate->setDate(D(1, 10));
    dlg.OKBtnClick();
    const std::string text = shown();
    EXPECT_TRUE(has(text, "O'Brien & Co")) << text;
    EXPECT_TRUE(has(text, "Trust Account T1 - Main")) << text;
    EXPECT_TRUE(has(text, "From 01/10/2026 to 01/31/2026")) << text;
    EXPECT_TRUE(has(text, "Page 1 of 1")) << text;
    EXPECT_EQ(line(text, "Beginning Balance"), "Beginning Balance 300.00");
    EXPECT_EQ(line(text, "Ending Balance"), "Ending Balance 400.00");
    // After the payee come account, investor, code, description, deposit, check and the running
    // balance: 300.00 + 100.00 = 400.00.
    EXPECT_EQ(line(text, "Bob Deposit"), "Bob Deposit A200 I2 D Bob Deposit 100.00 0.00 400.00");
    // The figure the report starts from is the plain function's.
    EXPECT_EQ(trust::BeginningBalance(*data, "T1", D(1, 10)).toString(2), "300.00");

    // Without transfers and over the whole month: the transfer row is gone, the balance the same.
    TDlgDailyCash again;
    again.cbxTransfer->setChecked(false);
    again.OKBtnClick();
    const std::string month = shown();
    EXPECT_FALSE(has(month, "Fund Move")) << month;
    EXPECT_EQ(line(month, "Ending Balance"), "Ending Balance 400.00");
    // With the transfer left out the columns are 500.00 + 100.00 and 200.00. Counting it would
    // have given 900.00 and 500.00, with the same ending balance.
    EXPECT_EQ(line(month, "Report Totals"), "Report Totals 600.00 200.00");
}

TEST_F(TrustReports, AReversedRangeIsRefusedAndAnEmptyOnePrintsItsLine)
{
    {
        TDlgDailyCash dlg;
        dlg.StartDate->setDate(D(1, 20));
        // One day before the start is the smallest reversal there is.
        dlg.EndDate->setDate(D(1, 19));
        // The message has to be scripted before the click, since it comes up while OKBtnClick is
        // still running.
        qvtest::prompts().expectMessage(K::Error, "ERROR - Start Date is greater than End Date - Please fix");
        dlg.OKBtnClick();
        EXPECT_EQ(shown(), "(no report shown)");
    }
    TDlgDailyCash dlg;
    dlg.StartDate->setDate(D(1, 20));
    dlg.EndDate->setDate(D(1, 25));
    dlg.OKBtnClick();
    const std::string text = shown();
    EXPECT_TRUE(has(text, "No records for this selection.")) << text;
    // An empty range still carries the balance forward: all of T1's rows lie before January 20, so
    // beginning and end are both 400.00.
    EXPECT_EQ(line(text, "Ending Balance"), "Ending Balance 400.00");
}

// The chosen account replaces the one in the data module and on the main window's panel, while the
// company record on disk keeps T1.
TEST_F(TrustReports, AnotherAccountIsCurrentForTheRunOnly)
{
    TDlgDailyCash dlg;
    dlg.cbxTrust->setCurrentText("T2");
    dlg.StartDate->setDate(D(1, 10));
    dlg.OKBtnClick();
    const std::string text = shown();
    EXPECT_TRUE(has(text, "Trust Account T2 - Impounds")) << text;
    EXPECT_EQ(line(text, "Beginning Balance"), "Beginning Balance 75.00");
    EXPECT_EQ(line(text, "Ending Balance"), "Ending Balance 50.00");
    EXPECT_EQ(data->TrustAccount, "T2");
    EXPECT_EQ(main->PanelText(4), "T2");
    EXPECT_EQ(folder.company("TRUST_ACCT"), "T1");
}

// Deposits and checks are subtotalled by their cleared mark. The uncleared transfer enters neither
// figure, or uncleared deposits would be 400.00 and uncleared checks 500.00.
TEST_F(TrustReports, BankReconciliationSubtotalsClearedAndUnclearedRows)
{
    TDlgBankRec dlg;
    EXPECT_TRUE(dlg.rbAll->isChecked());
    dlg.OKBtnClick();
    const std::string all = shown();
    EXPECT_TRUE(has(all, "Trust Account T1 - Main - 123")) << all;
    EXPECT_EQ(line(all, "Cleared Deposits"), "Cleared Deposits 500.00");
    EXPECT_EQ(line(all, "Uncleared Deposits"), "Uncleared Deposits 100.00");
    EXPECT_EQ(line(all, "Uncleared Checks"), "Uncleared Checks 200.00");
    EXPECT_EQ(line(all, "Ann Deposit"), "01/02/2026 Ann Deposit 500.00 X");

    TDlgBankRec uncleared;
    uncleared.rbUncleared->setChecked(true);
    uncleared.OKBtnClick();
    const std::string open = shown();
    EXPECT_FALSE(has(open, "Ann Deposit")) << open;
    EXPECT_TRUE(has(open, "County Tax")) << open;
    // Ann's cleared 500.00 is left out of this total as well as out of the list, which leaves
    // Bob's 100.00.
    EXPECT_EQ(line(open, "Total Deposits"), "Total Deposits 100.00");
}

// "Uncleared items only" lists every item still outstanding at the end of the range, also one
// written before it, and agrees with the DRE 856's outstanding figures of the same account.
TEST_F(TrustReports, UnclearedOnlyListsEveryOutstandingItemAsTheDre856CountsIt)
{
    // T3 has one row for each way in or out of the list: cleared before the range, open before it,
    // cleared in it, open in it, after it, and without a date.
    folder.addRow("BANKTRST", {{"TRUST_NAME", "T3"}, {"ACCT_DEF", "Escrow"}, {"TRCKG_ACCT", "789"}});
    row("T3", "20260501", "0", "20.00", "C", "A100", "", "Cleared In May", "", "X", "3001");
    row("T3", "20260520", "0", "45.00", "C", "A100", "", "May Check Open", "", "", "3002");
    row("T3", "20260605", "500.00", "0", "D", "A100", "", "June Deposit", "", "X");
    row("T3", "20260610", "0", "99.99", "C", "A100", "", "June Check Open", "", "", "3003");
    row("T3", "20260611", "30.00", "0", "D", "A100", "", "June Deposit Open", "");
    row("T3", "20260702", "0", "10.00", "C", "A100", "", "July Check", "", "", "3004");
    row("T3", "", "0", "7.00", "C", "A100", "", "Undated Check", "", "", "3005");
    // The dialog starts on the data module's current account, so this has to be set before dlg is
    // built.
    data->TrustAccount = "T3";
    TDlgBankRec dlg;
    dlg.StartDate->setDate(D(6, 1));
    dlg.EndDate->setDate(D(6, 30));
    dlg.rbUncleared->setChecked(true);
    dlg.OKBtnClick();
    const std::string text = shown();
    EXPECT_TRUE(has(text, "May Check Open")) << text;
    EXPECT_TRUE(has(text, "June Check Open")) << text;
    EXPECT_TRUE(has(text, "June Deposit Open")) << text;
    for (const char* absent : {"Cleared In May", "500.00", "July Check", "Undated Check"})
        EXPECT_FALSE(has(text, absent)) << absent << "\n" << text;
    // May's 45.00 and June's 99.99 make 144.99. The July check and the undated one would have
    // added 10.00 and 7.00.
    EXPECT_EQ(line(text, "Uncleared Checks"), "Uncleared Checks 144.99");
    EXPECT_EQ(line(text, "Uncleared Deposits"), "Uncleared Deposits 30.00");
    // Only the beginning of the line is compared; what follows "Printed" is left open.
    EXPECT_EQ(line(text, "Outstanding on").rfind("Outstanding on 06/30/2026 Printed", 0), 0u) << text;

    // The table is held only around the direct call, with each acquire matched by a release, and f
    // keeps the figures after that.
    data->AcquireTable(data->tblTrust1);
    const tax::Dre856Figures f = tax::ComputeDre856(data->tblTrust1, "T3", D(6, 30), {});
    data->ReleaseTable(data->tblTrust1);
    EXPECT_EQ(f.unclearedChecks, Currency::parse("144.99"));
    EXPECT_EQ(f.unclearedDeposits, Currency::parse("30.00"));
    EXPECT_EQ(f.unclearedCheckCount, 2);

    // The full listing of the month keeps its range.
    TDlgBankRec all;
    all.StartDate->setDate(D(6, 1));
    all.EndDate->setDate(D(6, 30));
    all.OKBtnClick();
    const std::string month = shown();
    EXPECT_FALSE(has(month, "May Check Open")) << month;
    EXPECT_EQ(line(month, "Uncleared Checks"), "Uncleared Checks 99.99");
}

// From January 6, A100 has 300.00 but no rows, A200 has rows and ends at 100.00 on the loan marked
// P, and A300 has nothing. Each case leaves out the accounts its boxes exclude, and the grand
// total follows: 300.00 + 100.00, or just one of them.
TEST_F(TrustReports, TheBorrowerLedgersBoxesChangeTheAccountsListed)
{
    struct Case {
        bool paidOff, noActivity, zero;
        std::vector<const char*> listed, left;
        const char* total;
    } cases[] = {
        {true, true, false, {"A100 Ann Able", "A200 Bob Baker"}, {"A300"}, "400.00"},
        {true, false, false, {"A200 Bob Baker"}, {"A100", "A300"}, "100.00"},
        {true, true, true, {"A100 Ann Able", "A200 Bob Baker", "A300 Cy Cole"}, {}, "400.00"},
        {false, true, false, {"A100 Ann Able"}, {"A200", "A300"}, "300.00"},
    };
    for (const Case& c : cases) {
        TDlgBorrLedger dlg;
        dlg.StartDate->setDate(D(1, 6));
        dlg.cbxPaidOff->setChecked(c.paidOff);
        dlg.cbxNoActivity->setChecked(c.noActivity);
        dlg.cbxZeroBalance->setChecked(c.zero);
        dlg.OKBtnClick();
        const std::string text = shown();
        for (const char* a : c.listed)
            EXPECT_TRUE(has(line(text, a), "Opening Balance")) << a << "\n" << text;
        // The blank after the number makes this look for the account as a word of its own,
        // followed by more text.
        for (const char* a : c.left)
            EXPECT_FALSE(has(text, std::string(a) + " ")) << a << "\n" << text;
        EXPECT_TRUE(has(line(text, "Grand Totals"), c.total)) << text;
    }
    // A200's rows of the range with their running balance.
    TDlgBorrLedger dlg;
    // The three boxes stay as the dialog opens them, and A100 is still listed although it has no
    // rows in the range.
    dlg.StartDate->setDate(D(1, 6));
    dlg.OKBtnClick();
    const std::string text = shown();
    // A200 opens at 0.00, the transfer adds and takes 300.00, and this deposit leaves 100.00.
    EXPECT_EQ(line(text, "Bob Deposit"), "01/10/2026 Bob Deposit D Bob Deposit 100.00 0.00 100.00");
    EXPECT_EQ(line(text, "A100 Ann Able"), "A100 Ann Able Opening Balance 300.00");
    EXPECT_EQ(line(text, "Closing Balance A100"), "Closing Balance A100 0.00 0.00 300.00");
}

TEST_F(TrustReports, BalancesAsOfADateAgreeWithTheLedger)
{
    {
        TDlgBorrBalance dlg;
        dlg.AsofDate->setDate(D(1, 6));
        dlg.OKBtnClick();
        const std::string text = shown();
        EXPECT_EQ(line(text, "Ann Able"), "A100 Ann Able 300.00");
        EXPECT_FALSE(has(text, "Bob Baker")) << text;  // 0.00 on the day
        EXPECT_EQ(line(text, "Total"), "Total 300.00");
    }
    {
        TDlgBorrBalance dlg;
        dlg.cbxZeroBalance->setChecked(true);
        dlg.OKBtnClick();
        const std::string text = shown();
        EXPECT_EQ(line(text, "Bob Baker"), "A200 Bob Baker 100.00");
        EXPECT_EQ(line(text, "Cy Cole"), "A300 Cy Cole 0.00");
        // The as-of date is left at its default, which takes in all of January: 300.00 + 100.00 +
        // 0.00.
        EXPECT_EQ(line(text, "Total"), "Total 400.00");
    }
    TDlgInvBalance dlg;
    EXPECT_EQ(dlg.windowTitle(), "Investor Balance ");
    dlg.OKBtnClick();
    const std::string text = shown();
    EXPECT_EQ(line(text, "Ida Investor"), "I1 Ida Investor 500.00");
    EXPECT_EQ(line(text, "Ivan Second"), "I2 Ivan Second 100.00");
    // Investors come to 600.00 where borrowers come to 400.00, because the 200.00 tax check names
    // a borrower but no investor.
    EXPECT_EQ(line(text, "Total"), "Total 600.00");
}

TEST_F(TrustReports, TheInvestorLedgerAndAnUnknownTrustName)
{
    {
        TDlgInvLedger dlg;
        EXPECT_EQ(dlg.windowTitle(), "Member Ledger");
        dlg.cbxTrust->setCurrentText("NOPE");
        qvtest::prompts().expectMessage(K::Error, "Trust NOPE not found!");
        dlg.OKBtnClick();
        EXPECT_EQ(shown(), "(no report shown)");
        // A refused name must not become the current account, so T1 is still in place.
        EXPECT_EQ(data->TrustAccount, "T1");
    }
    TDlgInvLedger dlg;
    dlg.StartDate->setDate(D(1, 6));
    dlg.OKBtnClick();
    const std::string text = shown();
    EXPECT_EQ(line(text, "I1 Ida Investor"), "I1 Ida Investor Opening Balance 500.00");
    // Here the transfer counts in both columns: 300.00 + 100.00 in, 300.00 out, 100.00 left.
    EXPECT_EQ(line(text, "Closing Balance I2"), "Closing Balance I2 400.00 300.00 100.00");
}

TEST_F(TrustReports, AccountBalancesPrintTheFunctionsFigures)
{
    TfrmEscBal dlg;
    // The dialog itself is never shown, so isVisible would be false whatever the bar's own state.
    // isVisibleTo asks whether the bar would appear once the dialog does.
    EXPECT_FALSE(dlg.ProgressBar1->isVisibleTo(&dlg));
    dlg.StartDate->setDate(D(1, 6));
    dlg.OKBtnClick();
    const std::string text = shown();
    const auto rows = trust::AccountBalances(*data, D(1, 6), D(1, 31));
    ASSERT_EQ(rows.size(), 2u);
    // The columns are beginning, deposits, checks and ending. The January 7 transfer lies in this
    // range but is not in the columns, or they would read 400.00 and 300.00.
    EXPECT_EQ(line(text, "T1"), "T1 300.00 100.00 0.00 400.00");
    EXPECT_EQ(line(text, "T2"), "T2 75.00 0.00 25.00 50.00");
    EXPECT_EQ(rows[0].ending().toString(2), "400.00");
    EXPECT_EQ(rows[1].ending().toString(2), "50.00");
    EXPECT_EQ(line(text, "Totals"), "Totals 375.00 100.00 25.00 450.00");
    EXPECT_TRUE(has(text, "From 01/06/2026 to 01/31/2026")) << text;
}

// Rows without a GL account are gathered under (none). Only T1 is counted: T2's rows have no GL
// account either and would have added 75.00 and 25.00 to that group.
TEST_F(TrustReports, TheGeneralLedgerGroupsByGlAccount)
{
    TfrmGenLedger dlg;
    EXPECT_EQ(dlg.EndGL->currentText(), "ZZZ");
    dlg.StartDate->setDate(D(1, 1));
    dlg.OKBtnClick();
    const std::string all = shown();
    for (const char* g : {"GL Account A100", "GL Account B200", "GL Account (none)"})
        EXPECT_TRUE(has(all, g)) << g << "\n" << all;
    EXPECT_EQ(line(all, "Total A100"), "Total A100 600.00 0.00 600.00");
    EXPECT_EQ(line(all, "Total (none)"), "Total (none) 300.00 300.00 0.00");
    EXPECT_EQ(line(all, "Grand Totals"), "Grand Totals 900.00 500.00 400.00");

    TfrmGenLedger some;
    some.StartDate->setDate(D(1, 1));
    // The small letter becomes B, which sorts after A100 and before B200. The blank group sorts
    // before any letter, so it is dropped too.
    some.StartGL->setCurrentText("b");
    some.OKBtnClick();
    const std::string b = shown();
    EXPECT_TRUE(has(b, "GL Account B200")) << b;
    EXPECT_FALSE(has(b, "GL Account A100")) << b;
    EXPECT_FALSE(has(b, "(none)")) << b;
}

// Nothing is chosen here but the start date. Account and vendor come from the company record, and
// OK then makes T2 current in the data module without storing it.
TEST_F(TrustReports, TheVendorReportStartsOnTheCompanysImpoundAccountAndVendor)
{
    TDlgVendorTrans dlg;
    EXPECT_EQ(dlg.cbxTrust->currentText(), "T2");
    EXPECT_EQ(dlg.cbxVendor->currentText(), "V1");
    EXPECT_FALSE(dlg.cbxTransfer->isChecked());
    dlg.StartDate->setDate(D(1, 10));
    dlg.OKBtnClick();
    const std::string text = shown();
    EXPECT_EQ(line(text, "Water District"), "Vendor V1 Water District");
    EXPECT_TRUE(has(text, "Fresno, CA 93701")) << text;
    EXPECT_TRUE(has(text, "Trust Account T2 - Impounds")) << text;
    EXPECT_EQ(line(text, "Beginning Balance"), "Beginning Balance 75.00");
    EXPECT_EQ(line(text, "Ending Balance"), "Ending Balance 50.00");
    EXPECT_EQ(data->TrustAccount, "T2");
    EXPECT_EQ(main->PanelText(4), "T2");
    EXPECT_EQ(folder.company("TRUST_ACCT"), "T1");
}

} // namespace
