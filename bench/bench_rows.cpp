// What reading a whole typed row costs the walks that read a few fields of every row: a folder of
// 10,000 loans with 10 ledger rows each is walked, in one process and in turns, once with the
// yield report's own partial reads (10 loan fields, 6 ledger fields) and once through
// core::ReadLoanRow / core::ReadServRow and the report's fill from them; the same for the
// license report's loan walk (18 fields).
// Prints `figure loan_row_read: <us> us/row`, `figure serv_row_read: <us> us/row` (whole rows,
// CPU time), and `ratio yield_walk_rows: <ours/theirs>`, `ratio dre881_loan_walk_rows: <ours/theirs>`
// (CPU time of the walks, best of the turns).
#include "LoanFolder.h"

#include "core/LoanRow.h"
#include "core/ServRow.h"
#include "reports/YieldReport.h"
#include "tax/Dre881.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {

constexpr int Loans = 10000;
// Also serves as the month of the last payment's date below, so it can't go above 12.
constexpr int PaymentsPerLoan = 10;
constexpr int Turns = 5;

std::string Account(int i)
{
    return std::to_string(100000 + i);
}

// Processor time of this process, not wall time, so waiting for the disk or for other programs
// doesn't count in the comparison.
double Cpu(std::clock_t start)
{
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// The yield report's reads as they were before the rows: its own fields only.
reports::YieldLoan PartialYieldLoan(const xbase::Table& loan)
{
    reports::YieldLoan l;
    l.ACCOUNT = loan.asString("ACCOUNT");
    l.DATE_FUND = loan.asDate("DATE_FUND");
    l.PIPESTAT = loan.asString("PIPESTAT");
    l.PIPESTAT_D = loan.asDate("PIPESTAT_D");
    l.LOANAMT = loan.asCurrency("LOANAMT");
    l.INCR_LOAN = loan.asBoolean("INCR_LOAN");
    l.NOTEPUR = loan.asCurrency("NOTEPUR");
    l.REM_BAL = loan.asCurrency("REM_BAL");
    l.EXNOTE = loan.asBoolean("EXNOTE");
    l.NOTESEL_L = loan.asCurrency("NOTESEL_L");
    return l;
}

// The values are matched to the fields of YieldPayment by position, so their order here must
// follow the struct's.
reports::YieldPayment PartialYieldPayment(const xbase::Table& pay)
{
    return {pay.asDate("DEP_DATE"), pay.asCurrency("NEW_BAL"), pay.asCurrency("INTEREST"),
            pay.asCurrency("LATE_FEES"), pay.asCurrency("OTHER_B"), pay.asString("COMMENTS")};
}

tax::Dre881Loan PartialDre881Loan(const xbase::Table& t)
{
    // front() on an empty string is undefined, so a blank field becomes a space.
    auto first = [](const std::string& s) { return s.empty() ? ' ' : s.front(); };
    tax::Dre881Loan l;
    l.account = t.asString("ACCOUNT");
    l.dateFund = t.asDate("DATE_FUND");
    l.doc = t.asBoolean("DOC");
    l.exNote = t.asBoolean("EXNOTE");
    l.article7 = t.asBoolean("ARTICLE7");
    l.sec32 = t.asBoolean("SEC32");
    l.incrLoan = t.asBoolean("INCR_LOAN");
    l.agtPrin = first(t.asString("AGT_PRIN"));
    l.pOrR = first(t.asString("P_OR_R"));
    l.typeLoan = first(t.asString("TYPE_LOAN"));
    l.pipeStat = first(t.asString("PIPESTAT"));
    l.beneNum = t.asInteger("BENE_NUM");
    l.loanAmt = t.asFloat("LOANAMT");
    l.notePur = t.asFloat("NOTEPUR");
    l.noteSel = t.asFloat("NOTESEL");
    l.noteSelL = t.asFloat("NOTESEL_L");
    l.totPoints = t.asFloat("TOTPOINTS");
    l.lendOrig = t.asFloat("LENDORIG");
    return l;
}

} // namespace

int main()
{
    const std::string folder = (std::filesystem::temp_directory_path() / "qv_bench_rows").string();
    // The folder name is fixed, so what an interrupted run left behind has to go before the tables
    // are laid out again. Two runs at once would share the folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    core::LayOutDataFolder(folder);
    bench::AddLoans(folder, Loans, Account, {});
    bench::FillWithoutIndex(folder, "SERVFILE", [](xbase::Table& t) {
        for (int i = 0; i < Loans; ++i)
            for (int k = 1; k <= PaymentsPerLoan; ++k) {
                t.append();
                // The same Account function numbers the loans, so each loan gets its ten payments,
                // dated the 5th of January to October 2024.
                t.setString("ACCOUNT", Account(i));
                t.setInteger("PMT_NUM", k);
                t.setDate("DEP_DATE", base::Date::fromYmd(2024, k, 5));
                t.setCurrency("NEW_BAL", base::Currency::parse("99000.5"));
                t.setCurrency("INTEREST", base::Currency::parse("1000"));
                t.setString("COMMENTS", "Regular payment");
                t.post();
            }
    });

    xbase::Table loan(core::FileInFolder(folder, "LOAN.DBF"));
    xbase::Table pay(core::FileInFolder(folder, "SERVFILE.DBF"));
    loan.open(xbase::OpenMode::ReadOnly);
    pay.open(xbase::OpenMode::ReadOnly);
    loan.setIndexTag("");
    pay.setIndexTag("");

    double sink = 0;  // keeps the reads from being optimised away
    // The flag chooses between whole rows and partial reads. Both ways end in the same struct and
    // add the same field to sink, so the difference in time comes from the reading and filling.
    // One call goes over 10,000 loans and 100,000 payments.
    auto yieldWalk = [&](bool rows) {
        const std::clock_t c = std::clock();
        for (loan.first(); !loan.eof(); loan.next()) {
            const reports::YieldLoan l = rows ? reports::YieldLoanOf(core::ReadLoanRow(loan)) : PartialYieldLoan(loan);
            sink += static_cast<double>(l.LOANAMT.real());
        }
        for (pay.first(); !pay.eof(); pay.next()) {
            const reports::YieldPayment p =
                rows ? reports::YieldPaymentOf(core::ReadServRow(pay)) : PartialYieldPayment(pay);
            sink += static_cast<double>(p.NEW_BAL.real());
        }
        return Cpu(c);
    };
    // Needs the loan table only. The whole-row side goes through the license report's own reader,
    // so a change to that reader shows up in this ratio.
    auto dreWalk = [&](bool rows) {
        const std::clock_t c = std::clock();
        for (loan.first(); !loan.eof(); loan.next()) {
            const tax::Dre881Loan l = rows ? tax::ReadDre881Loan(loan) : PartialDre881Loan(loan);
            sink += l.loanAmt;
        }
        return Cpu(c);
    };
    // Counts the rows as it goes and gives microseconds for each: 0.5 s over 100,000 rows is 5 us.
    // The table must not be empty, as the time is divided by the count.
    auto wholeRows = [&](xbase::Table& t, bool isLoan) {
        const std::clock_t c = std::clock();
        int n = 0;
        for (t.first(); !t.eof(); t.next(), ++n)
            sink += isLoan ? static_cast<double>(core::ReadLoanRow(t).REM_BAL.real())
                           : static_cast<double>(core::ReadServRow(t).NEW_BAL.real());
        return Cpu(c) / n * 1e6;
    };

    double yieldOurs = 1e9, yieldTheirs = 1e9, dreOurs = 1e9, dreTheirs = 1e9, loanRow = 1e9, servRow = 1e9;
    for (int turn = 0; turn < Turns; ++turn) {
        // Partial and whole reads take turns, so a slow spell of the machine is likely to touch
        // both sides, and the minimum over the turns drops the disturbed ones. An untimed first
        // pass isn't needed, as a cold first turn loses to a later one.
        yieldTheirs = std::min(yieldTheirs, yieldWalk(false));
        yieldOurs = std::min(yieldOurs, yieldWalk(true));
        dreTheirs = std::min(dreTheirs, dreWalk(false));
        dreOurs = std::min(dreOurs, dreWalk(true));
        loanRow = std::min(loanRow, wholeRows(loan, true));
        servRow = std::min(servRow, wholeRows(pay, false));
    }
    std::printf("figure loan_row_read: %.2f us/row\n", loanRow);
    std::printf("figure serv_row_read: %.2f us/row\n", servRow);
    std::printf("figure yield_walk_rows_cpu: %.3f s (partial reads %.3f s)\n", yieldOurs, yieldTheirs);
    // Above 1 means whole rows cost more: 0.30 s against 0.20 s prints 1.50.
    std::printf("ratio yield_walk_rows: %.2f\n", yieldOurs / yieldTheirs);
    std::printf("figure dre881_loan_walk_rows_cpu: %.3f s (partial reads %.3f s)\n", dreOurs, dreTheirs);
    std::printf("ratio dre881_loan_walk_rows: %.2f\n", dreOurs / dreTheirs);
    // Printing the sum makes it a used result. It goes to stderr so that stdout carries just the
    // figures and ratios.
    std::fprintf(stderr, "(%g)\n", sink);
    // Both handles are closed before their files are removed.
    loan.close();
    pay.close();
    std::filesystem::remove_all(folder);
    return 0;
}
