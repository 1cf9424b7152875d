// The account utilities on a data folder of 10,000 accounts (a borrower, a loan, a property each,
// ten payment rows per account: 100,000 SERVFILE rows) with 500 orphan loans and payment rows,
// while the tables are held exclusively: the orphan cleaning, and the change of one account.
// Prints `figure orphan_cleaning_10000: <s> s` and `figure change_account_10000: <s> s`.
#include "core/AccountUtils.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "QuietPrompt.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

constexpr int Accounts = 10000;
constexpr int PaymentsPerAccount = 10;
constexpr int Orphans = 500;

std::string Account(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "A%06d", i);
    return buf;
}

void Fill(const std::string& folder)
{
    core::LayOutDataFolder(folder);
    xbase::Table b(core::FileInFolder(folder, "BORROWER.DBF"));
    xbase::Table l(core::FileInFolder(folder, "LOAN.DBF"));
    xbase::Table p(core::FileInFolder(folder, "PROPERTY.DBF"));
    xbase::Table s(core::FileInFolder(folder, "SERVFILE.DBF"));
    for (xbase::Table* t : {&b, &l, &p, &s})
        t->open(xbase::OpenMode::Exclusive);
    for (int i = 0; i < Accounts + Orphans; ++i) {
        const std::string a = Account(i);
        const bool orphan = i >= Accounts;
        if (!orphan) {
            b.append();
            b.setString("ACCOUNT", a);
            b.post();
            p.append();
            p.setString("ACCOUNT", a);
            p.post();
        }
        l.append();
        l.setString("ACCOUNT", a);
        l.setFloat("REM_BAL", 1000.0 + i);
        l.post();
        for (int k = 1; k <= (orphan ? 1 : PaymentsPerAccount); ++k) {
            s.append();
            s.setString("ACCOUNT", a);
            s.setInteger("PMT_NUM", k);
            s.post();
        }
    }
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AccountUtilities(benchmark::State& state)
{
    bench::QuietPrompt quiet;
    ui::Prompt* old = ui::installPrompt(&quiet);
    double orphanSeconds = 0, changeSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_accounts_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        Fill(folder);
        TData data;
        data.Connect(folder);
        Data = &data;
        if (!core::OpenExclusiveTables(data))
            state.SkipWithError("the tables could not be held");
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        const core::AccountRunResult orphans = core::DeleteAccount(data, core::AccountKind::Borrower, "");
        orphanSeconds = Seconds(start);
        start = std::chrono::steady_clock::now();
        const core::AccountRunResult change =
            core::ChangeAccount(data, core::AccountKind::Borrower, Account(Accounts / 2), "NEWACCT");
        changeSeconds = Seconds(start);
        state.PauseTiming();
        if (!orphans.failedTables.empty() || !change.failedTables.empty() || change.refused)
            state.SkipWithError("a step failed");
        core::ReleaseExclusiveTables(data);
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    ui::installPrompt(old);
    std::printf("figure orphan_cleaning_%d: %.2f s\n", Accounts, orphanSeconds);
    std::printf("figure change_account_%d: %.2f s\n", Accounts, changeSeconds);
}

} // namespace

BENCHMARK(BM_AccountUtilities)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
