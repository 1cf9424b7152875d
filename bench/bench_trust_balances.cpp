// Account Balances on a data folder of 20 bank accounts (19 trust accounts and SERVACCT) with
// 200,000 register rows and 500,000 rows each of SERVFILE and CHK_HIST, dates over four years,
// for one year's range: the figures summed and written into the user's TRPT_GEN.DBF. Prints
// `figure account_balances_200000_500000: <s> s`.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "QuietPrompt.h"
#include "trust/TrustFigures.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

constexpr int Accounts = 20;
constexpr int RegisterRows = 200000;
constexpr int ServicingRows = 500000;

// The last index, 19, gives the servicing account's name in place of TR19, so the names are TR00
// to TR18 plus that one.
std::string AccountName(int i)
{
    if (i == Accounts - 1)
        return trust::kServicingAccount;
    char buf[16];
    std::snprintf(buf, sizeof buf, "TR%02d", i);
    return buf;
}

// Maps row r of rows onto the 1,461 days from 2023-01-01 to 2026-12-31, for r from 0 to rows - 1.
// Halfway, 250,000 of 500,000 gives 730.5, cut to 730, which is 2024-12-31. Tables of different
// sizes thus cover the same four years.
base::Date Spread(int r, int rows)
{
    return base::Date::fromYmd(2023, 1, 1).addDays(static_cast<std::int32_t>(static_cast<long long>(r) * 1461 / rows));
}

// Fills the register first, then the two servicing tables in step. Of each servicing table's
// 500,000 rows, 124,914 are dated in 2025, the year the benchmark asks for.
void Fill(const std::string& folder)
{
    core::LayOutDataFolder(folder);
    xbase::Table b(core::FileInFolder(folder, "BANKTRST.DBF"));
    b.open(xbase::OpenMode::Exclusive);
    for (int i = 0; i < Accounts; ++i) {
        b.append();
        b.setString("TRUST_NAME", AccountName(i));
        b.post();
    }
    xbase::Table t(core::FileInFolder(folder, "TRUST1.DBF"));
    t.open(xbase::OpenMode::Exclusive);
    for (int r = 0; r < RegisterRows; ++r) {
        t.append();
        // Only the 19 trust accounts get register rows; the servicing account has its BANKTRST row
        // and nothing here.
        t.setString("TRUST_NAME", AccountName(r % (Accounts - 1)));
        // The pool alternates within an account because 19 is odd: TR00 has row 0 with a blank
        // pool and row 19 with P1.
        t.setString("POOL_NUM", r % 2 ? "P1" : "");
        t.setDate("REC_DATE", Spread(r, RegisterRows));
        // This test comes first, so a row divisible by both 7 and 3, such as 21, lands here. These
        // rows carry a deposit and a check of the same 10.00, which leaves the account's balance
        // unchanged.
        if (r % 7 == 0) {
            t.setString("CODE", "TR");
            t.setCurrency("DEP_AMOUNT", base::Currency::parse("10.00"));
            t.setCurrency("CHK_AMOUNT", base::Currency::parse("10.00"));
        } else if (r % 3 == 0) {
            t.setCurrency("DEP_AMOUNT", base::Currency::parse("125.00"));
        } else {
            t.setCurrency("CHK_AMOUNT", base::Currency::parse("40.00"));
        }
        t.post();
    }
    xbase::Table s(core::FileInFolder(folder, "SERVFILE.DBF"));
    s.open(xbase::OpenMode::Exclusive);
    xbase::Table c(core::FileInFolder(folder, "CHK_HIST.DBF"));
    c.open(xbase::OpenMode::Exclusive);
    // Row r has the same account and date in both tables, so receipts and checks match one for
    // one.
    for (int r = 0; r < ServicingRows; ++r) {
        s.append();
        s.setString("ACCOUNT", "L" + std::to_string(r % 5000));
        s.setDate("DEP_DATE", Spread(r, ServicingRows));
        // One row in fifty is negative. Since 50 divides 5,000, these fall on the same 100
        // accounts each time: L0, L50, L100 and so on.
        s.setCurrency("AMT_REC", base::Currency::parse(r % 50 == 0 ? "-100.00" : "1000.00"));
        // 97 and 50 share no factor, so this amount falls on negative and positive receipts alike;
        // row 0 and row 4850 have both.
        if (r % 97 == 0)
            s.setFloat("PRIN_OWED", 540);
        s.post();
        c.append();
        c.setString("ACCOUNT", "L" + std::to_string(r % 5000));
        c.setDate("CHK_DATE", Spread(r, ServicingRows));
        c.setCurrency("TOTAL_CHK", base::Currency::parse("900.00"));
        c.post();
    }
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times only BuildAccountBalances, which includes writing the user's report table. The figures are
// then computed again with the timer paused, to print one line that can be compared between runs.
void BM_AccountBalances(benchmark::State& state)
{
    bench::QuietPrompt quiet;
    ui::Prompt* old = ui::installPrompt(&quiet);
    double seconds = 0;
    std::string first;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_balances_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        Fill(folder);
        const std::string user = folder + "/USERS/BENCH";
        std::filesystem::create_directories(user);
        // The build writes to a table in the user's own folder, so the blank copy must be there
        // before the timed call.
        std::filesystem::copy_file(core::FileInFolder(folder, "TRPT_GEN.DBF"), user + "/TRPT_GEN.DBF");
        TData data;
        data.Connect(folder);
        Data = &data;
        data.UserLevel = 5;
        data.UserFolder = user;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        trust::BuildAccountBalances(data, base::Date::fromYmd(2025, 1, 1), base::Date::fromYmd(2025, 12, 31));
        seconds = Seconds(start);

        state.PauseTiming();
        // Uses the same dates as the build, so the printed line describes the period that was
        // timed.
        const auto rows = trust::AccountBalances(data, base::Date::fromYmd(2025, 1, 1), base::Date::fromYmd(2025, 12, 31));
        // Takes the last row returned, despite the variable's name.
        first = rows.back().name + " opening " + rows.back().opening.toString(2) + " in " + rows.back().in.toString(2) +
                " out " + rows.back().out.toString(2);
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    // Puts the earlier prompt back while quiet still exists.
    ui::installPrompt(old);
    std::printf("%s\n", first.c_str());
    std::printf("figure account_balances_%d_%d: %.3f s\n", RegisterRows, ServicingRows, seconds);
}

} // namespace

BENCHMARK(BM_AccountBalances)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt reads this when the QApplication is constructed, so it cannot be moved below that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
