// The yield reports: the per-loan work table and the two daily averages of the period, checked
// against a walk day by day and against figures worked by hand, the report file by the dialog's
// boxes, what each report file prints, and the dialog.
#include "ReportsFixture.h"

#include "core/Placeholders.h"
#include "reports/IncrDialogs.h"
#include "reports/YieldReport.h"
#include "ui/DatePicker.h"
#include "ui/Text.h"

#include <QCheckBox>

#include <cstdlib>
#include <random>

namespace {

using base::Currency;
using base::Date;
using reports::YieldLoan;
using reports::YieldPayment;
using reports::YieldTable;

Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }
Currency C(double v) { return Currency::fromReal(v); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

YieldPayment Pay(Date dep, double newBal, double interest, double late = 0)
{
    return YieldPayment{.DEP_DATE = dep, .NEW_BAL = C(newBal), .INTEREST = C(interest), .LATE_FEES = C(late)};
}

// The three loans worked by hand for January 2024: A held all month; B, a note bought for 45,000,
// paid down to 49,000 on the 10th; C, a note bought for 18,000, paid off on the 20th.
std::vector<YieldLoan> Worked()
{
    YieldLoan a{.ACCOUNT = "A", .DATE_FUND = D(2023, 6, 1), .LOANAMT = C(100000), .REM_BAL = C(100000)};
    a.payments = {Pay(D(2024, 1, 15), 100000, 1000)};
    YieldLoan b{.ACCOUNT = "B", .DATE_FUND = D(2023, 1, 1), .LOANAMT = C(50000), .NOTEPUR = C(45000),
                .REM_BAL = C(49000), .EXNOTE = true};
    // The new balance counts from the day of deposit: 50,000 for 9 days and 49,000 for 22 days
    // make 1,528,000, or 49,290.3226 a day over the 31 days.
    b.payments = {Pay(D(2024, 1, 10), 49000, 500, 25)};
    // The payoff day itself no longer counts, so C stands for 19 days: 20,000 x 19 = 380,000 of
    // balance and 18,000 x 19 = 342,000 of purchase price. Its discount is 20,500 - 18,000 =
    // 2,500.
    YieldLoan c{.ACCOUNT = "C", .DATE_FUND = D(2023, 1, 1), .PIPESTAT_D = D(2024, 1, 20), .PIPESTAT = "P",
                .LOANAMT = C(20000), .NOTEPUR = C(18000), .NOTESEL_L = C(20500), .EXNOTE = true};
    c.payments = {Pay(D(2024, 1, 20), 0, 150)};
    return {a, b, c};
}

// Gives a reference into the table's own rows, so the table must outlive it. A missing account
// throws, which fails the test.
const reports::YieldRow& Row(const YieldTable& t, const std::string& account)
{
    for (const reports::YieldRow& r : t.rows)
        if (r.ACCOUNT == account)
            return r;
    throw std::runtime_error("no row " + account);
}

// The daily pass as it reads: every day, every loan, every payment row.
std::pair<Currency, Currency> DayByDay(const std::vector<YieldLoan>& loans, Date start, Date end)
{
    Currency balances, purchases;
    for (Date day = start; day <= end; day = day.addDays(1))
        for (const YieldLoan& l : loans) {
            // A loan counts from its funding day on and stops on its payoff day; a payoff date
            // without the status P does not stop it.
            if (day < l.DATE_FUND || l.inactive || (l.PIPESTAT == "P" && l.PIPESTAT_D <= day))
                continue;
            Currency balance = l.LOANAMT;
            // There is no break: the last qualifying row in ledger order wins, even if an earlier
            // row has a later deposit date. A new balance of 0 leaves the balance before it
            // standing.
            for (const YieldPayment& p : l.payments)
                if (p.DEP_DATE <= day && !p.NEW_BAL.isZero())
                    balance = p.NEW_BAL;
            // An incremental loan counts at its loan amount even when it has a purchase price, and
            // so does a loan with no purchase price.
            Currency purchase = l.INCR_LOAN ? Currency() : l.NOTEPUR;
            if (purchase.isZero())
                purchase = l.LOANAMT;
            balances += balance;
            purchases += purchase;
        }
    return {balances, purchases};
}

TEST(YieldTable, TheWorkedMonth)
{
    const YieldTable t = reports::ComputeYieldTable(Worked(), "", "ZZZ", D(2024, 1, 1), D(2024, 1, 31));
    EXPECT_EQ(t.days, 31);
    // The balances come to 3,100,000 + 1,528,000 + 380,000 = 5,008,000 over 31 days, the purchase
    // side to 3,100,000 + 1,395,000 + 342,000 = 4,837,000 over the same days.
    EXPECT_EQ(t.AvgPrinBal, Currency::parse("161548.3871"));
    EXPECT_EQ(t.AvgTotNotePur, Currency::parse("156032.2581"));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(Row(t, "A").AVG_BAL, C(100000));
    EXPECT_EQ(Row(t, "B").AVG_BAL, Currency::parse("49290.3226"));
    EXPECT_EQ(Row(t, "B").AVG_PUR, C(45000));
    EXPECT_EQ(Row(t, "B").NOTE_PUR, C(45000));
    EXPECT_EQ(Row(t, "B").LATE_FEES, C(25));
    EXPECT_EQ(Row(t, "B").REM_BAL, C(49000));
    EXPECT_EQ(Row(t, "C").DISCOUNT, C(2500));
    EXPECT_EQ(Row(t, "C").REM_BAL, Currency());
    EXPECT_EQ(Row(t, "C").PIPESTAT, "P");
    EXPECT_EQ(Row(t, "A").NOTE_PUR, Currency());  // not a purchased note
    Currency income;
    for (const reports::YieldRow& r : t.rows)
        income += r.INTEREST + r.LATE_FEES + r.NSF_FEES + r.DISCOUNT;
    // Interest of 1,000 + 500 + 150, late fees of 25 and the discount of 2,500; the printed yields
    // further down rest on the same 4,175.
    EXPECT_EQ(income, C(4175));
}

TEST(YieldTable, EdgesOfThePeriod)
{
    // One day: the averages are that day's totals.
    YieldTable t = reports::ComputeYieldTable(Worked(), "", "ZZZ", D(2024, 1, 10), D(2024, 1, 10));
    EXPECT_EQ(t.days, 1);
    // B's payment of this very day already counts, so B stands at 49,000; C is still ten days from
    // its payoff.
    EXPECT_EQ(t.AvgPrinBal, C(100000 + 49000 + 20000));
    EXPECT_EQ(t.AvgTotNotePur, C(100000 + 45000 + 18000));

    // Paid off after the end date: no discount, and it counts every day.
    std::vector<YieldLoan> loans = Worked();
    // The payment of January 20 with new balance 0 stays in the ledger and does not lower the
    // balance, so C counts 20,000 x 31 = 620,000.
    loans[2].PIPESTAT_D = D(2024, 2, 5);
    t = reports::ComputeYieldTable(loans, "", "ZZZ", D(2024, 1, 1), D(2024, 1, 31));
    EXPECT_EQ(Row(t, "C").DISCOUNT, Currency());
    EXPECT_EQ(t.AvgPrinBal, Currency::fromInt(3100000 + 1528000 + 620000) / 31);

    // NSF fees come only with the exact words; a row deposited after the end changes nothing.
    loans = Worked();
    // With new balance 0 and no interest, these two rows bear only on the NSF fees; if the
    // lower-case one counted too, the fee would be 60.
    YieldPayment nsf = Pay(D(2024, 1, 12), 0, 0);
    nsf.COMMENTS = "Repay NSF";
    nsf.OTHER_B = C(30);
    YieldPayment other = nsf;
    other.COMMENTS = "repay nsf";
    loans[0].payments.push_back(nsf);
    loans[0].payments.push_back(other);
    const YieldTable before = reports::ComputeYieldTable(loans, "", "ZZZ", D(2024, 1, 1), D(2024, 1, 31));
    EXPECT_EQ(Row(before, "A").NSF_FEES, C(30));
    // Were this row counted, A's interest would go from 1,000 to 1,999.
    loans[0].payments.push_back(Pay(D(2024, 2, 1), 1, 999, 99));
    t = reports::ComputeYieldTable(loans, "", "ZZZ", D(2024, 1, 1), D(2024, 1, 31));
    EXPECT_EQ(Row(t, "A").INTEREST, Row(before, "A").INTEREST);
    EXPECT_EQ(Row(t, "A").REM_BAL, Row(before, "A").REM_BAL);
    EXPECT_EQ(t.AvgPrinBal, before.AvgPrinBal);

    // The range, an inactive borrower (out of the averages, still a row), a loan funded later.
    loans = Worked();
    // Only C is left in the averages, with 20,000 x 19 days = 380,000. A is outside the account
    // range as well as funded after the end, and B keeps its row without adding to the totals.
    loans[1].inactive = true;
    loans[0].DATE_FUND = D(2024, 2, 1);
    t = reports::ComputeYieldTable(loans, "B", "C", D(2024, 1, 1), D(2024, 1, 31));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].ACCOUNT, "B");
    EXPECT_EQ(t.AvgPrinBal, Currency::fromInt(380000) / 31);
}

TEST(YieldTable, TheBalanceChangesGiveTheTotalsOfADayByDayWalk)
{
    // Rows out of date order, rows of new balance 0, loans funded, paid off and bought within the
    // period, incremental loans: the last row in ledger order among those deposited stands.
    std::mt19937 rng(56);
    // The seed is fixed, but the distribution's mapping and the order in which Pay's arguments are
    // evaluated are left to the library and compiler, so the loans may differ between platforms.
    // The test therefore compares two computations and holds no figure of its own.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const Date start = D(2024, 1, 1), end = D(2024, 12, 31);
    std::vector<YieldLoan> loans;
    for (int i = 0; i < 40; ++i) {
        YieldLoan l;
        l.ACCOUNT = "L" + std::to_string(100 + i);
        l.DATE_FUND = start.addDays(pick(-400, 300));
        l.LOANAMT = C(pick(1000, 90000));
        l.NOTEPUR = pick(0, 2) ? C(pick(500, 80000)) : Currency();
        l.INCR_LOAN = pick(0, 4) == 0;
        l.inactive = pick(0, 9) == 0;
        if (pick(0, 3) == 0) {
            // The payoff can fall before the period, inside it, after it, or even before the
            // loan's own funding; both computations must treat each case alike.
            l.PIPESTAT = "P";
            l.PIPESTAT_D = start.addDays(pick(-30, 400));
        }
        // The number of rows is drawn once. Dates are drawn independently, so ledger order and
        // date order differ, and about one row in four has new balance 0.
        for (int k = pick(0, 12); k > 0; --k)
            l.payments.push_back(Pay(start.addDays(pick(-60, 400)), pick(0, 3) ? pick(1, 90000) : 0, pick(0, 900)));
        loans.push_back(l);
    }
    for (auto [from, to] : {std::pair{start, end}, {D(2024, 3, 1), D(2024, 3, 1)}, {D(2024, 6, 15), D(2024, 9, 2)}}) {
        const YieldTable t = reports::ComputeYieldTable(loans, "", "ZZZ", from, to);
        const auto [balances, purchases] = DayByDay(loans, from, to);
        // Both end dates count, so the single-day period divides by 1 and not by zero.
        const int days = to - from + 1;
        EXPECT_EQ(t.AvgPrinBal, balances / days) << from.toMdy();
        EXPECT_EQ(t.AvgTotNotePur, purchases / days) << from.toMdy();
        // Each loan's average is its part of the whole's (up to the rounding of each).
        Currency sumOfRows;
        for (const reports::YieldRow& r : t.rows)
            sumOfRows += r.AVG_BAL;
        // raw() counts the smallest units of Currency. Each row is rounded on its own, so the
        // allowed gap grows with the number of rows: 40 rows allow 41 units.
        EXPECT_LE(std::llabs((sumOfRows - t.AvgPrinBal).raw()), static_cast<long long>(t.rows.size()) + 1);
    }
}

TEST(YieldReportFile, TheTwoBoxesChooseTheFile)
{
    // The first argument is the box for purchased notes, the second the one for the actual yield;
    // YieldRuns takes them in the same order.
    EXPECT_EQ(reports::YieldReportFile(true, true), "QX_YieldExVsActual.Rpt");
    EXPECT_EQ(reports::YieldReportFile(true, false), "QX_BListEX.Rpt");
    EXPECT_EQ(reports::YieldReportFile(false, true), "QX_YieldVsActual.Rpt");
    EXPECT_EQ(reports::YieldReportFile(false, false), "QX_TYiel.Rpt");
}

// ---- over a data folder -------------------------------------------------------------------------

class YieldReports : public rpttest::ReportsTest {
protected:
    // Puts the three loans of Worked() into tables with the same dates and amounts, so the figures
    // worked there can be looked for in print; a change in one place needs the other. D is
    // inactive and would add 7,000 to each day's balance if it were counted.
    void SetUp() override
    {
        rpttest::ReportsTest::SetUp();
        auto borrower = [&](const char* account, const char* last, bool inactive = false) {
            folder.addRow("BORROWER", {{"ACCOUNT", account}, {"F_NAME", "Pat"}, {"L_NAME", last},
                                       {"INACTIVE", inactive ? "T" : "F"}});
        };
        borrower("A", "Able");
        borrower("B", "Baker");
        borrower("C", "Carter");
        borrower("D", "Dormant", true);
        folder.addRow("LOAN", {{"ACCOUNT", "A"}, {"LOANAMT", "100000"}, {"REM_BAL", "100000"}, {"RATE", "10"},
                               {"PAYMENT", "877.57"}, {"DATE_FUND", "20230601"}});
        folder.addRow("LOAN", {{"ACCOUNT", "B"}, {"LOANAMT", "50000"}, {"REM_BAL", "49000"}, {"RATE", "12"},
                               {"NOTEPUR", "45000"}, {"EXNOTE", "T"}, {"DATE_FUND", "20230101"}});
        folder.addRow("LOAN", {{"ACCOUNT", "C"}, {"LOANAMT", "20000"}, {"REM_BAL", "0"}, {"RATE", "9"},
                               {"NOTEPUR", "18000"}, {"EXNOTE", "T"}, {"NOTESEL_L", "20500"}, {"PIPESTAT", "P"},
                               {"PIPESTAT_D", "20240120"}, {"DATE_FUND", "20230101"}});
        folder.addRow("LOAN", {{"ACCOUNT", "D"}, {"LOANAMT", "7000"}, {"REM_BAL", "7000"}, {"RATE", "8"},
                               {"DATE_FUND", "20230101"}});
        auto pay = [&](const char* account, const char* dep, const char* newBal, const char* interest,
                       const char* late = "0") {
            folder.addRow("SERVFILE", {{"ACCOUNT", account}, {"DEP_DATE", dep}, {"NEW_BAL", newBal},
                                       {"INTEREST", interest}, {"LATE_FEES", late}});
        };
        pay("A", "20240115", "100000", "1000");
        pay("B", "20240110", "49000", "500", "25");
        pay("C", "20240120", "0", "150");
    }
    // The range up to ZZZ takes in all four loans. A customer goes in as the company account and
    // selects that customer's own report.
    reports::DialogValues values(const std::string& customer = {}) const
    {
        reports::DialogValues v;
        v.endAcct = "ZZZ";
        v.startDate = D(2024, 1, 1);
        v.endDate = D(2024, 1, 31);
        v.companyName = "First Lending";
        v.companyAccount = customer;
        return v;
    }
    std::string pdf(const reports::Outcome& o)
    {
        // These checks do not stop the test; returning an empty string when there is no run keeps
        // runs[0] from being read out of bounds.
        EXPECT_EQ(o.refusal, "");
        EXPECT_EQ(o.runs.size(), 1u);
        return o.runs.empty() ? std::string() : PdfOf(o.runs[0]);
    }
};

TEST_F(YieldReports, TheListingsPrintTheOpenLoansAndTheirYields)
{
    std::string text = pdf(reports::YieldRuns(*data, values(), false, false));
    EXPECT_TRUE(Has(text, "Able") && Has(text, "Baker")) << text;
    EXPECT_FALSE(Has(text, "Carter") || Has(text, "Dormant")) << text;  // paid off; inactive
    EXPECT_TRUE(Has(text, "149,000.00")) << text;
    // (10 x 100,000 + 12 x 49,000) / 149,000
    EXPECT_TRUE(Has(text, "10.658")) << text;
    EXPECT_TRUE(Has(text, "Loans: 2")) << text;

    text = pdf(reports::YieldRuns(*data, values(), true, false));
    EXPECT_TRUE(Has(text, "Baker") && Has(text, "45,000.00") && Has(text, "5,000.00")) << text;
    EXPECT_FALSE(Has(text, "Able")) << text;
    EXPECT_TRUE(Has(text, "13.067")) << text;  // 12 x 49,000 / 45,000
}

TEST_F(YieldReports, TheActualYieldsOfTheWorkedMonth)
{
    std::string text = pdf(reports::YieldRuns(*data, values(), false, true));
    // Income over the average balance, brought to a 365-day year: 1,000 / 100,000 x 365 / 31 =
    // 11.774 percent. B earns 525 on 49,290.3226, which gives 12.541.
    EXPECT_TRUE(Has(text, "11.774")) << text;  // A
    EXPECT_TRUE(Has(text, "12.541")) << text;  // B
    EXPECT_TRUE(Has(text, "4,175.00")) << text;
    EXPECT_TRUE(Has(text, "161,548.39")) << text;
    // This is 4,175 / 161,548.3871 x 365 / 31. Carter has no line, yet its 150 of interest and
    // 2,500 of discount are in the income, and its 19 days in the average.
    EXPECT_TRUE(Has(text, "30.429")) << text;
    EXPECT_FALSE(Has(text, "Carter")) << text;

    text = pdf(reports::YieldRuns(*data, values(), true, true));
    // The same income over the average purchase price: 4,175 / 156,032.2581 x 365 / 31.
    EXPECT_TRUE(Has(text, "31.505")) << text;
    EXPECT_TRUE(Has(text, "156,032.26")) << text;

    // The customer's own report over T.DBF.
    const reports::Outcome o = reports::YieldRuns(*data, values("BRAXOLIN"), false, false);
    ASSERT_EQ(o.runs.size(), 1u);
    EXPECT_EQ(o.runs[0].reportFile, "CR_BYield.Rpt");
    EXPECT_EQ(o.runs[0].tableNames, std::vector<std::string>{"TEMPANN.DBF"});
    const auto names = o.runs[0].formulaNames;
    // The two averages are the last formulas, in this order, so back() below is AvgPrinBal with
    // its four decimals.
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
              (std::vector<std::string>{"AvgTotNotePur", "AvgPrinBal"}));
    EXPECT_EQ(o.runs[0].formulaValues.back(), "161548.3871");
    EXPECT_TRUE(folder.exists("T.DBF"));
    // Four rows for four loans: the paid-off and the inactive one are in the table too.
    EXPECT_EQ(folder.column("T", "AVG_BAL").size(), 4u);
    text = PdfOf(o.runs[0]);
    EXPECT_TRUE(Has(text, "161,548.3871") && Has(text, "156,032.2581")) << text;
    EXPECT_TRUE(Has(text, "30.429") && Has(text, "31.505") && Has(text, "2,500.00")) << text;
}

TEST_F(YieldReports, TheDialogEnablesItsDatesWithTheActualYield)
{
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TdlgYieldRpt", nullptr, true));
    auto* dlg = qobject_cast<reports::TdlgYieldRpt*>(w.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(ui::fromQ(dlg->windowTitle()), "Yield Report");
    EXPECT_EQ(dlg->StartDate->date(), D(2025, 1, 1));
    EXPECT_EQ(dlg->EndDate->date(), D(2025, 3, 15));
    EXPECT_FALSE(dlg->StartDate->isEnabled());
    dlg->ckbxActualYield->setChecked(true);
    EXPECT_TRUE(dlg->StartDate->isEnabled() && dlg->EndDate->isEnabled());
    // The sample payments lie in January 2024, outside the dates the dialog opens with.
    dlg->StartDate->setDate(D(2024, 1, 1));
    dlg->EndDate->setDate(D(2024, 1, 31));
    dlg->OKBtnClick();
    settle();
    ASSERT_NE(ShownPreview(), nullptr);
    // Only the actual-yield box is ticked here, so the figure is the one over balances, not the
    // 31.505 over purchase prices.
    EXPECT_TRUE(Has(qvtest::PdfText(ShownPreview()->model()), "30.429"));
}

} // namespace
