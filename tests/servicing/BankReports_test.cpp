// The shipped reports of the servicing bank account, run on the fixture as the runner runs them
// and read back from their PDF with pdftotext.
#include "servicing/BankAccount.h"

#include "BankFixture.h"
#include "core/Balancing.h"
#include "core/ReportRunner.h"
#include "report/Render.h"
#include "report/Report.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>

namespace {

using namespace banktest;

class BankReports : public BankAccount {
protected:
    std::string pdfText(const std::string& file, const servicing::ReportFormulas& f,
                        const std::string& title = {}, const std::string& selection = {})
    {
        report::Report r = report::Report::load(core::ReportFilePath(folder.path(), file));
        core::ReportRequest request;
        request.reportFile = file;
        request.reportTitle = title;
        request.recordSelection = selection;
        request.formulaNames = f.names;
        request.formulaValues = f.values;
        core::ApplyReportSettings(r, request, folder.path());
        const report::PageModel m = r.run();
        const std::string pdf = folder.file("out.pdf");
        report::writePdf(m, pdf);
        const std::string text = qvtest::PdfText(pdf);
        return text;
    }
    // Marks rows cleared: the ledger rows of an account, the history rows of a check number.
    void clear(const char* table, const char* field, const std::string& value)
    {
        xbase::Table t;
        t.setPath(folder.file(std::string(table) + ".DBF"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            if (t.asString(field) == value) {
                t.edit();
                t.setString("CLEARED", "X");
                t.post();
            }
    }
    // The line of the text that holds the words.
    static std::string lineWith(const std::string& text, const std::string& words)
    {
        std::size_t at = text.find(words);
        if (at == std::string::npos)
            return {};
        std::size_t b = text.rfind('\n', at);
        std::size_t e = text.find('\n', at);
        return text.substr(b == std::string::npos ? 0 : b + 1, e - (b == std::string::npos ? 0 : b + 1));
    }
    static bool has(const std::string& text, const std::string& s) { return text.find(s) != std::string::npos; }
};

TEST_F(BankReports, DailyCashListsEachRowUnderItsDayAndEndsAtTheAccountBalance)
{
    for (bool byDeposit : {true, false}) {
        SCOPED_TRACE(byDeposit);
        servicing::DailyCashOptions o{D(7, 1), D(7, 31), byDeposit, true, {}};
        const Currency begin = servicing::BuildDailyCash(data, o);
        const std::string text = pdfText("QV_DCash.RPT", servicing::DailyCashFormulas("O'Neil Lending", o, begin));
        EXPECT_TRUE(has(text, "O'Neil Lending")) << text;
        EXPECT_TRUE(has(text, byDeposit ? "BY DEPOSIT DATE" : "BY RECEIPT DATE"));
        EXPECT_TRUE(has(lineWith(text, "Ending Balance"), "2,100.00")) << text;
        EXPECT_EQ(servicing::AccountBalanceAsOf(data, D(7, 31)), C("2100.00"));
        EXPECT_TRUE(has(lineWith(text, "Beginning Balance"), byDeposit ? "1,600.00" : "2,600.00")) << text;
        // The broker's check stands under 5 July, the $0 check reads VOID.
        const std::size_t fifth = text.find("Date 07/05/2026"), broker = text.find("BROKER");
        ASSERT_NE(fifth, std::string::npos) << text;
        EXPECT_LT(fifth, broker);
        EXPECT_LT(broker, text.find("Total 07/05/2026"));
        EXPECT_TRUE(has(text, "VOID"));
        EXPECT_FALSE(has(text, "OTHER"));  // the 540 row
        // The June receipt deposited 1 July stands under 1 July by deposit date only.
        EXPECT_EQ(has(text, "Date 07/01/2026"), byDeposit);
        EXPECT_EQ(has(text, "JONES"), true);  // the checks for JONES are listed either way
        EXPECT_EQ(has(lineWith(text, "Report Totals"), byDeposit ? "1,300.00" : "300.00"), true) << text;
        EXPECT_TRUE(has(lineWith(text, "Report Totals"), "800.00"));
        EXPECT_FALSE(has(text, "Date 06/30/2026"));
    }
}

TEST_F(BankReports, ReceiptsShowClearedAndUnclearedTotalsAndTheBookBalance)
{
    clear("SERVFILE", "ACCOUNT", "A1");
    const Currency balance = servicing::AccountBalanceAsOf(data, D(7, 31));
    for (bool includeCleared : {true, false}) {
        SCOPED_TRACE(includeCleared);
        servicing::BankRecChoice choice;
        choice.includeCleared = includeCleared;
        const std::string text = pdfText(
            "QV_BRCN1.RPT", servicing::BankRecFormulas("Say \"Hi\" Co", D(7, 1), D(7, 31), choice, balance, 1));
        EXPECT_TRUE(has(text, "Say \"Hi\" Co")) << text;
        EXPECT_EQ(has(text, "JONES"), includeCleared);
        const std::string totals = lineWith(text, "Total Receipts");
        EXPECT_TRUE(has(totals, includeCleared ? "1,000.00" : "0.00")) << text;
        EXPECT_TRUE(has(totals, "-200.00"));
        EXPECT_TRUE(has(lineWith(text, "Book balance at 07/31/2026"), "2,100.00"));
        EXPECT_FALSE(has(text, "OTHER"));
    }
}

TEST_F(BankReports, DisbursementsByCheckNumberOrByLoanWithOrWithoutZeroChecks)
{
    // Check 902 has a second history row, not cleared: the check is only partly cleared.
    folder.addRow("CHK_HIST", {{"ACCOUNT", "A5"}, {"INV_NUM", "I1"}, {"TOTAL_CHK", "25.00"}, {"CHK_DATE", "20260715"},
                               {"CHK_NUM", "902"}, {"BORR_LNAME", "ADAMS"}});
    clear("CHK_HIST", "CHK_NUM", "901");
    xbase::Table t;
    t.setPath(folder.file("CHK_HIST.DBF"));
    t.open();
    for (t.first(); !t.eof(); t.next())
        if (t.asString("CHK_NUM") == "902" && t.asString("ACCOUNT") == "A1") {
            t.edit();
            t.setString("CLEARED", "X");
            t.post();
        }
    t.close();
    struct Case {
        const char* file;
        int type;
    };
    for (const Case& c : {Case{"QV_BRCN2.RPT", 2}, Case{"QV_BRCN20.RPT", 4}, Case{"QV_BRCN3.RPT", 3},
                          Case{"QV_BRCN30.RPT", 5}}) {
        SCOPED_TRACE(c.file);
        servicing::BankRecChoice choice;
        const std::string text =
            pdfText(c.file, servicing::BankRecFormulas("Co", D(7, 1), D(7, 31), choice, C("2100.00"), c.type));
        const bool byLoan = c.type == 3 || c.type == 5, zero = c.type == 4 || c.type == 5;
        EXPECT_EQ(has(text, "903"), zero) << text;
        EXPECT_FALSE(has(text, "904"));  // after the range
        EXPECT_FALSE(has(text, " 900 "));  // before it
        // Cleared 50 (901) + 250 (902's cleared row); uncleared 25 (902's other row).
        const std::string totals = lineWith(text, "Total Disbursements");
        EXPECT_TRUE(has(totals, "300.00")) << text;
        EXPECT_TRUE(has(totals, "25.00"));
        if (byLoan) {
            EXPECT_TRUE(has(lineWith(text, "Total Loan # A1"), "250.00")) << text;
            EXPECT_TRUE(has(lineWith(text, "Total Loan # A5"), "25.00"));
        } else {
            const std::string check = lineWith(text, "902");
            EXPECT_TRUE(has(check, "part")) << text;
            EXPECT_TRUE(has(check, "250.00"));
            EXPECT_TRUE(has(check, "25.00"));
            EXPECT_EQ(lineWith(text, "Loan #"), "");
        }
    }
}

TEST_F(BankReports, TheCombinedReportHoldsBothListsAndTheReconciliation)
{
    // Cleared before the range: the June deposit and the June check.
    clear("SERVFILE", "ACCOUNT", "A2");
    clear("CHK_HIST", "CHK_NUM", "900");
    const Currency balance = servicing::AccountBalanceAsOf(data, D(7, 31));
    const servicing::ClearedTotals cleared = servicing::ClearedTotalsOf(data);
    for (bool includeCleared : {true, false}) {
        for (int type : {2, 3, 4, 5}) {
            SCOPED_TRACE(std::to_string(type) + (includeCleared ? " with cleared" : " without"));
            servicing::BankRecChoice choice;
            choice.combine = true;
            choice.includeCleared = includeCleared;
            const std::string text = pdfText(
                "QV_BRCNC.RPT", servicing::BankRecFormulas("O'Neil \"Co\"", D(7, 1), D(7, 31), choice, balance, type));
            EXPECT_TRUE(has(text, "O'Neil \"Co\"")) << text;
            EXPECT_TRUE(has(text, "07/01/2026 to 07/31/2026"));
            // Both lists, each with its headings and totals, the receipts first.
            const std::size_t receipts = text.find("Receipts"), disb = text.find("Disbursements by");
            ASSERT_NE(receipts, std::string::npos) << text;
            ASSERT_NE(disb, std::string::npos);
            EXPECT_LT(receipts, disb);
            EXPECT_TRUE(has(text, type == 3 || type == 5 ? "Disbursements by Loan" : "Disbursements by Check Number"));
            EXPECT_TRUE(has(lineWith(text, "Total Receipts"), "800.00")) << text;
            EXPECT_TRUE(has(lineWith(text, "Total Disbursements"), "300.00"));
            EXPECT_EQ(has(text, "903"), type == 4 || type == 5);
            EXPECT_FALSE(has(text, "06/15/2026"));  // the June rows are outside the lists
            EXPECT_FALSE(has(text, "06/20/2026"));
            // The reconciliation over the whole history up to the To date: 2,100.00 + 300.00 -
            // 800.00, which is the cleared balance, as the bank should show it.
            EXPECT_TRUE(has(lineWith(text, "Book balance at 07/31/2026"), "2,100.00"));
            EXPECT_TRUE(has(lineWith(text, "Plus uncleared checks to 07/31/2026"), "300.00"));
            EXPECT_TRUE(has(lineWith(text, "Less uncleared deposits to 07/31/2026"), "800.00"));
            EXPECT_TRUE(has(lineWith(text, "Expected bank balance"), "1,600.00")) << text;
            EXPECT_EQ(cleared.balance(), C("1600.00"));
        }
    }
}

TEST_F(BankReports, ReceiptsTallerThanAPageRunOnWithTheirCaptionsAndTotals)
{
    // 150 more receipts of 100.00: the receipts alone fill more than two pages.
    for (int i = 1; i <= 150; ++i) {
        char account[16];
        std::snprintf(account, sizeof account, "R%03d", i);
        receipt(account, "100.00", "20260710", "20260710", "", "", "LONGLIST");
    }
    servicing::BankRecChoice choice;
    choice.combine = true;
    choice.includeCleared = true;
    const std::string text = pdfText("QV_BRCNC.RPT", servicing::BankRecFormulas("Co", D(7, 1), D(7, 31), choice,
                                                                               C("2100.00"), 2));
    for (int i = 1; i <= 150; ++i) {
        char account[16];
        std::snprintf(account, sizeof account, "R%03d", i);
        EXPECT_TRUE(has(text, account)) << account;
    }
    // 800.00 of the fixture's own receipts in the range, uncleared, and the 15,000.00.
    EXPECT_TRUE(has(lineWith(text, "Total Receipts"), "15,800.00")) << text;
    EXPECT_TRUE(has(lineWith(text, "Total Disbursements"), "300.00"));
    EXPECT_TRUE(has(text, "Expected bank balance"));
    // Every page after the first carries the page heading and, where the receipts go on, their
    // captions with the mark.
    std::vector<std::string> pages;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t ff = text.find('\f', at);
        pages.push_back(text.substr(at, ff == std::string::npos ? std::string::npos : ff - at));
        if (ff == std::string::npos) break;
        at = ff + 1;
    }
    ASSERT_GE(pages.size(), 3u) << text;
    EXPECT_TRUE(has(pages[1], "Receipts (continued)")) << pages[1];
    EXPECT_TRUE(has(pages[1], "Deposit Date"));
    EXPECT_TRUE(has(pages[1], "Bank Reconciliation"));
    const auto count = std::count(text.begin(), text.end(), '\f');  // pdftotext ends each page so
    EXPECT_TRUE(has(pages[1], "Page 2 of " + std::to_string(count))) << pages[1];
    EXPECT_FALSE(has(pages[0], "(continued)"));
    EXPECT_LT(pages[0].find("Bank Reconciliation"), pages[0].find("Receipts"));  // the heading on top
}

TEST_F(BankReports, TheBalancingReportShowsTheFiveAmountsAndTheMessage)
{
    const auto cmp = core::CompareBalance(C("10000"), C("7500"), C("2600"));
    const std::string text = pdfText("QV_BkBal.Rpt", servicing::BalanceFormulas("First Lending", C("10000"),
                                                                               C("7500"), cmp.ours, cmp.bank));
    EXPECT_TRUE(has(lineWith(text, "Cleared Deposits"), "$10,000.00")) << text;
    EXPECT_TRUE(has(lineWith(text, "Cleared Checks"), "$7,500.00"));
    EXPECT_TRUE(has(lineWith(text, "Your Cleared Balance"), "$2,500.00"));
    EXPECT_TRUE(has(lineWith(text, "Bank's Ending Statement Balance"), "$2,600.00"));
    // pdftotext reads the "ff" of "Difference" as one ligature.
    EXPECT_TRUE(has(lineWith(text, "erence"), "$100.00")) << text;
    EXPECT_TRUE(has(text, cmp.message));
}

TEST_F(BankReports, TheDepositSlipOfOneUserByReceivedDateLeavesOutNsfReversals)
{
    xbase::Table t;
    t.setPath(folder.file("SERVFILE.DBF"));
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        const std::string a = t.asString("ACCOUNT");
        t.setString("USER", a == "A4" ? "ANN" : "O\"BRIEN");
        if (a == "A3")
            t.setString("PAST_CODE", "NSF");
        t.post();
    }
    t.close();
    servicing::DepositSlipChoice c{D(6, 1), D(7, 31), false, "O\"BRIEN"};
    const std::string text = pdfText("QV_DSlip.Rpt", {{"Co_Name"}, {"'FIRST LENDING'"}},
                                     servicing::DepositSlipTitle(c), servicing::DepositSlipSelection(c));
    EXPECT_TRUE(has(text, "Received From 06/01/2026 To 07/31/2026")) << text;
    EXPECT_FALSE(has(text, "-500.00"));  // the NSF reversal
    EXPECT_FALSE(has(text, "OTHER"));    // another user's
    EXPECT_TRUE(has(lineWith(text, "Total deposit of 06/30/2026"), "1,000.00")) << text;
    EXPECT_TRUE(has(lineWith(text, "Total deposit of 06/15/2026"), "2,000.00"));
    EXPECT_TRUE(has(lineWith(text, "Grand Total"), "3,300.00"));
}

} // namespace
