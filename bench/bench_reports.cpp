// Borrower statements of 10,000 accounts (a borrower and a loan each, 24 payment rows per
// account: 240,000 SERVFILE rows, and an unapplied row every tenth account): the statement rows
// built into the user's TRPT_GEN.DBF, then QV_STATEMENT.RPT run to the page model.
// Prints `figure statements_build_10000: <s> s`, `figure statements_run_10000: <s> s` and
// `figure statements_peak_rss_10000: <MB> MB` (the peak resident size of the whole process).
// Then the outstanding balance and the ledger card over 10,000 accounts with 24 payment rows and
// 48 check rows each: `figure outstanding_balance_10000: <s> s`, `figure ledger_card_10000: <s> s`.
// Then the yield work table of the year 2024 over 1,000 loans with 24 payment rows each (read,
// both passes, the table written and copied to T.DBF): `figure yield_table_1000: <s> s`.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/ReportRunner.h"
#include "report/Report.h"
#include "reports/BalanceReports.h"
#include "reports/Statements.h"
#include "reports/YieldReport.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <sys/resource.h>

namespace {

constexpr int Accounts = 10000;
constexpr int PaymentsPerAccount = 24;

// The zero padding makes text order the same as number order, from A000000 to A009999, and all of
// these sort before the "ZZZ" that the benchmarks give as the end of the account range.
std::string Account(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "A%06d", i);
    return buf;
}

// Writes the statement data with exclusive handles. They are locals, so they are gone when the
// function returns and before the benchmark connects its TData to the folder.
void Fill(const std::string& folder)
{
    core::LayOutDataFolder(folder);
    // QV_RESOURCE_DIR is supplied by the build. Overwriting means that the copy works whether or
    // not laying out the folder has already put a report of that name there.
    std::filesystem::copy_file(std::string(QV_RESOURCE_DIR) + "/QV_STATEMENT.RPT", folder + "/QV_STATEMENT.RPT",
                               std::filesystem::copy_options::overwrite_existing);
    xbase::Table b(core::FileInFolder(folder, "BORROWER.DBF"));
    xbase::Table l(core::FileInFolder(folder, "LOAN.DBF"));
    xbase::Table s(core::FileInFolder(folder, "SERVFILE.DBF"));
    xbase::Table u(core::FileInFolder(folder, "UNAPPLI.DBF"));
    for (xbase::Table* t : {&b, &l, &s, &u})
        t->open(xbase::OpenMode::Exclusive);
    // Payment 1 is received on 2023-04-01 and payment 24 on 2025-03-01, with the next one due on
    // 2025-04-01. The statement date of 2025-03-15 used below falls between the two, after the
    // whole history.
    const base::Date first = base::Date::fromYmd(2023, 4, 1);
    for (int i = 0; i < Accounts; ++i) {
        const std::string a = Account(i);
        b.append();
        b.setString("ACCOUNT", a);
        b.setString("F_NAME", "Ann");
        b.setString("L_NAME", "Borrower " + std::to_string(i));
        b.setString("PRES_STRET", std::to_string(i) + " Oak St");
        b.setString("PRES_CITY", "Fresno");
        b.setString("PRES_ST", "CA");
        b.post();
        l.append();
        l.setString("ACCOUNT", a);
        l.setString("LOAN_STAT", "C");
        l.setString("PER_PERIOD", "Monthly");
        l.setFloat("PAYMENT", 1028.61);
        l.setFloat("DRE_IMP_MO", 150);
        l.setDate("BALLON_DAY", base::Date::fromYmd(2040, 1, 1));
        l.post();
        for (int k = 1; k <= PaymentsPerAccount; ++k) {
            s.append();
            s.setString("ACCOUNT", a);
            s.setInteger("PMT_NUM", k);
            s.setDate("DATE_REC", first.addMonths(k - 1));
            s.setDate("NEXT_DUE", first.addMonths(k));
            // The amounts add up: 990 interest + 38.61 principal + 150 other = 1178.61, which is
            // also the loan's payment of 1028.61 plus its 150. Change them together.
            s.setFloat("AMT_REC", 1178.61);
            s.setFloat("INTEREST", 990);
            s.setFloat("PRINCIPAL", 38.61);
            s.setFloat("OTHER_VAMT", 150);
            // The balance falls by the principal of each row, from 99961.39 after payment 1 to
            // 99073.36 after payment 24.
            s.setFloat("NEW_BAL", 100000 - 38.61 * k);
            s.post();
        }
        // Accounts 0, 10, 20 and so on up to 9990 get a row, 1,000 in all, so both kinds of
        // account go through the statement build.
        if (i % 10 == 0) {
            u.append();
            u.setString("ACCOUNT", a);
            u.setFloat("AMOUNT", 25);
            u.post();
        }
    }
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration makes a fresh folder, times the build and the run one after the other with its
// own clock, then tears everything down. The run reads the table the build has just written, so
// the two can't change places.
void BM_Statements(benchmark::State& state)
{
    double buildSeconds = 0, runSeconds = 0;
    std::size_t pages = 0;
    for (auto _ : state) {
        // Keeps the filling out of the library's own time. The printed figures don't depend on
        // this, as they come from Seconds.
        state.PauseTiming();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array, and it is set afresh in each iteration.
        char tmpl[] = "/tmp/qv_bench_reports_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        Fill(folder);
        const std::string user = folder + "/USERS/BENCH";
        std::filesystem::create_directories(user);
        // The build writes into the user's copy of this table, so the folder and the copy must
        // exist before it starts.
        std::filesystem::copy_file(folder + "/TRPT_GEN.DBF", user + "/TRPT_GEN.DBF");
        TData data;
        data.Connect(folder);
        data.UserName = "BENCH";
        data.UserFolder = user;
        // The global points at a local of this loop body, so it must be cleared before the body
        // ends or it would dangle.
        Data = &data;
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        std::string genPath;
        {
            reports::StatementOptions o;
            o.asOf = base::Date::fromYmd(2025, 3, 15);
            // The inner block destroys gen before the report opens the table, and that cost counts
            // as building. Only the path is carried out of the block.
            reports::GenTable gen(data, reports::StatementFolder(data));
            reports::WriteStatementRows(gen.table(), reports::BuildStatementTable(data, o));
            genPath = gen.path();
        }
        buildSeconds = Seconds(start);

        start = std::chrono::steady_clock::now();
        reports::StatementChoice c;
        c.endAcct = "ZZZ";
        c.asOf = base::Date::fromYmd(2025, 3, 15);
        // The request brings together the report's name, the table just built and the formula
        // values. Reading the company and making the formulas therefore count towards the run
        // time, not the build time.
        const core::ReportRequest request = reports::StatementRequest(
            "QV_STATEMENT.RPT", genPath, reports::StatementFormulas(reports::ReadCompany(data), ' ', {}, c));
        report::Report r = report::Report::load(core::ReportFilePath(folder, request.reportFile));
        // The settings have to be on the report before run, which is where the pages are made from
        // them.
        core::ApplyReportSettings(r, request, core::ReportTablePath(folder, request.dataPath));
        const report::PageModel model = r.run();
        pages = model.pages.size();
        runSeconds = Seconds(start);

        state.PauseTiming();
        // A check on the result as well as the speed: lost accounts, or statements that spill onto
        // a second page, would make the time incomparable. The error is only recorded, so the
        // clean-up below still takes place.
        if (pages != static_cast<std::size_t>(Accounts))
            state.SkipWithError("not one page per account");
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("pages: %zu\n", pages);
    std::printf("figure statements_build_%d: %.2f s\n", Accounts, buildSeconds);
    std::printf("figure statements_run_%d: %.2f s\n", Accounts, runSeconds);
    // The peak covers the life of the process, so it includes filling the tables and the yield and
    // balance benchmarks, which are registered earlier and run first.
    std::printf("figure statements_peak_rss_%d: %.1f MB\n", Accounts, ru.ru_maxrss / 1024.0);
}

// Unlike Fill it copies no report, since the benchmark calls the two table builders and lays out
// no pages.
void FillBalances(const std::string& folder)
{
    core::LayOutDataFolder(folder);
    xbase::Table b(core::FileInFolder(folder, "BORROWER.DBF"));
    xbase::Table l(core::FileInFolder(folder, "LOAN.DBF"));
    xbase::Table s(core::FileInFolder(folder, "SERVFILE.DBF"));
    xbase::Table c(core::FileInFolder(folder, "CHK_HIST.DBF"));
    for (xbase::Table* t : {&b, &l, &s, &c})
        t->open(xbase::OpenMode::Exclusive);
    const base::Date first = base::Date::fromYmd(2023, 4, 1);
    for (int i = 0; i < Accounts; ++i) {
        const std::string a = Account(i);
        b.append();
        b.setString("ACCOUNT", a);
        b.setString("F_NAME", "Ann");
        b.setString("L_NAME", "Borrower " + std::to_string(i));
        b.post();
        l.append();
        l.setString("ACCOUNT", a);
        l.setFloat("REM_BAL", 90000);
        l.setFloat("LOANAMT", 100000);
        l.setFloat("PAYMENT", 1000);
        l.post();
        for (int k = 1; k <= PaymentsPerAccount; ++k) {
            s.append();
            s.setString("ACCOUNT", a);
            s.setInteger("PMT_NUM", k);
            s.setDate("DATE_REC", first.addMonths(k - 1));
            s.setDate("DEP_DATE", first.addMonths(k - 1));
            s.setDate("DATE_DUE", first.addMonths(k - 1));
            s.setDate("NEXT_DUE", first.addMonths(k));
            s.setFloat("AMT_REC", 1000);
            // True on payment 24 alone, so each account has exactly one row marked this way.
            s.setBoolean("LAST_REC", k == PaymentsPerAccount);
            s.post();
        }
        for (int k = 1; k <= 2 * PaymentsPerAccount; ++k) {
            c.append();
            c.setString("ACCOUNT", a);
            c.setString("INV_NUM", k % 2 ? "I1" : "I2");
            // Two checks a month, one for each investor: k = 1 and 2 give (k - 1) / 2 = 0, April
            // 2023, and k = 47 and 48 give 23, March 2025. The checks thus span the same months as
            // the payments.
            c.setDate("CHK_DATE", first.addMonths((k - 1) / 2));
            c.setFloat("TOTAL_CHK", 480);
            c.setFloat("SRVC_FEE", 10);
            c.post();
        }
    }
}

// Both builders run on the same connected data and are timed apart. The ledger card comes second,
// so it starts with whatever the first builder has already read or written.
void BM_Balances(benchmark::State& state)
{
    double outSeconds = 0, ledgerSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_balances_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        FillBalances(folder);
        const std::string user = folder + "/USERS/BENCH";
        std::filesystem::create_directories(user);
        std::filesystem::copy_file(folder + "/TRPT_GEN.DBF", user + "/TRPT_GEN.DBF");
        TData data;
        data.Connect(folder);
        data.UserName = "BENCH";
        data.UserFolder = user;
        Data = &data;
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        reports::OutBalOptions o;
        o.to = "ZZZ";
        o.asOf = base::Date::fromYmd(2025, 3, 15);
        reports::BuildOutstandingBalance(data, o);
        outSeconds = Seconds(start);

        start = std::chrono::steady_clock::now();
        reports::LedgerOptions lo;
        lo.to = "ZZZ";
        // The year 2024 takes in payments 10 to 21 and checks 19 to 42 of each account, leaving
        // rows on both sides of the period for the builder to deal with.
        lo.start = base::Date::fromYmd(2024, 1, 1);
        lo.end = base::Date::fromYmd(2024, 12, 31);
        reports::BuildLedgerCard(data, lo);
        ledgerSeconds = Seconds(start);

        state.PauseTiming();
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    std::printf("figure outstanding_balance_%d: %.2f s\n", Accounts, outSeconds);
    std::printf("figure ledger_card_%d: %.2f s\n", Accounts, ledgerSeconds);
}

constexpr int YieldLoans = 1000;

// The same shape as the other two benchmarks, but with the filling written inline and a smaller
// set of loans.
void BM_Yield(benchmark::State& state)
{
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_yield_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        core::LayOutDataFolder(folder);
        {
            // The enclosing block ends these exclusive handles before the TData below connects to
            // the folder.
            xbase::Table b(core::FileInFolder(folder, "BORROWER.DBF"));
            xbase::Table l(core::FileInFolder(folder, "LOAN.DBF"));
            xbase::Table s(core::FileInFolder(folder, "SERVFILE.DBF"));
            for (xbase::Table* t : {&b, &l, &s})
                t->open(xbase::OpenMode::Exclusive);
            // Payments run from 2023-01-15 to 2024-12-15, so numbers 1 to 12 lie before the 2024
            // period asked for and 13 to 24 inside it.
            const base::Date first = base::Date::fromYmd(2023, 1, 15);
            for (int i = 0; i < YieldLoans; ++i) {
                const std::string a = Account(i);
                b.append();
                b.setString("ACCOUNT", a);
                b.post();
                l.append();
                l.setString("ACCOUNT", a);
                l.setFloat("LOANAMT", 100000);
                l.setFloat("REM_BAL", 90000);
                // Loans 0, 3, 6 and so on, 334 of the 1,000, get a purchase amount and the EXNOTE
                // flag together. The two tests must agree, or a loan would have one without the
                // other.
                l.setFloat("NOTEPUR", i % 3 ? 0 : 95000);
                l.setBoolean("EXNOTE", i % 3 == 0);
                l.setDate("DATE_FUND", base::Date::fromYmd(2022, 12, 1));
                l.post();
                for (int k = 1; k <= PaymentsPerAccount; ++k) {
                    s.append();
                    s.setString("ACCOUNT", a);
                    s.setInteger("PMT_NUM", k);
                    s.setDate("DEP_DATE", first.addMonths(k - 1));
                    s.setFloat("NEW_BAL", 100000 - 400 * k);
                    s.setFloat("INTEREST", 800);
                    s.post();
                }
            }
        }
        TData data;
        data.Connect(folder);
        data.UserName = "BENCH";
        Data = &data;
        reports::DialogValues v;
        v.endAcct = "ZZZ";
        v.startDate = base::Date::fromYmd(2024, 1, 1);
        v.endDate = base::Date::fromYmd(2024, 12, 31);
        v.companyAccount = reports::kYieldCustomer;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const reports::Outcome o = reports::YieldRuns(data, v, false, true);
        // The clock stops before DoNotOptimize and the clean-up, so the figure holds the YieldRuns
        // call and nothing after it.
        seconds = Seconds(start);
        benchmark::DoNotOptimize(o);

        state.PauseTiming();
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    std::printf("figure yield_table_%d: %.2f s\n", YieldLoans, seconds);
}

} // namespace

// Benchmarks run in the order they are registered. One iteration each is enough because every
// iteration builds its folder again, and the printed seconds are those of the last iteration, not
// a mean.
BENCHMARK(BM_Yield)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Balances)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Statements)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // The work table's busy cursor needs an application; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform when the application object is built, so the variable above has to be
    // set first.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
