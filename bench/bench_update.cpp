// The structure update of a data folder of 10,000 accounts (a borrower, a loan and a property
// each, ten payment rows per account) from version 9.4: every table rebuilt and its rows copied
// back, every migration, the reindex and the stamp. Prints `figure structure_update_10000: <s> s`.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Reindex.h"
#include "core/StructureUpdate.h"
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

std::string Account(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "A%06d", i);
    return buf;
}

void Fill(const std::string& folder)
{
    core::LayOutDataFolder(folder);
    {
        xbase::Table c(core::FileInFolder(folder, "COMPANY.DBF"));
        c.open(xbase::OpenMode::Exclusive);
        c.first();
        c.edit();
        c.setString("LASTUPD", "9.4");
        c.post();
    }
    // Rows written into tables without their index files; the update's reindex builds them.
    for (const char* t : {"BORROWER", "LOAN", "PROPERTY", "SERVFILE"})
        core::DeleteFileInFolder(folder, std::string(t) + ".CDX");
    for (const char* t : {"BORROWER.DBF", "LOAN.DBF", "PROPERTY.DBF", "SERVFILE.DBF"}) {
        const std::string path = core::FileInFolder(folder, t);
        const std::string list = core::FieldList(t);
        std::filesystem::remove(path);
        xbase::createTable(path, list);
    }
    xbase::Table b(core::FileInFolder(folder, "BORROWER.DBF"));
    xbase::Table l(core::FileInFolder(folder, "LOAN.DBF"));
    xbase::Table p(core::FileInFolder(folder, "PROPERTY.DBF"));
    xbase::Table s(core::FileInFolder(folder, "SERVFILE.DBF"));
    for (xbase::Table* t : {&b, &l, &p, &s})
        t->open(xbase::OpenMode::Exclusive);
    for (int i = 0; i < Accounts; ++i) {
        const std::string a = Account(i);
        b.append();
        b.setString("ACCOUNT", a);
        b.setString("BREF_NUM", "REF " + a);
        b.post();
        l.append();
        l.setString("ACCOUNT", a);
        l.setFloat("REM_BAL", 1000.0 + i);
        l.setString("PIPESTAT", i % 3 == 0 ? "N" : "S");
        l.setBoolean("REPORT", i % 5 != 0);
        l.post();
        p.append();
        p.setString("ACCOUNT", a);
        p.post();
        for (int k = 1; k <= PaymentsPerAccount; ++k) {
            s.append();
            s.setString("ACCOUNT", a);
            s.setInteger("PMT_NUM", k);
            s.setFloat("AMT_REC", 123.45 + k);
            s.setDate("DATE_DUE", base::Date::fromYmd(2024, k, 1));
            s.setBoolean("LAST_REC", k == PaymentsPerAccount);
            s.post();
        }
    }
}

void BM_StructureUpdate(benchmark::State& state)
{
    bench::QuietPrompt quiet;
    ui::Prompt* old = ui::installPrompt(&quiet);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_update_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        Fill(folder);
        TData data;
        data.Connect(folder);
        core::UpdateHooks hooks;
        hooks.reindex = [&data] {
            core::ReindexDataTables(data);
            return std::string();
        };
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const core::UpdateResult r = core::RunUpdate(data, hooks);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (r != core::UpdateResult::Done)
            state.SkipWithError("the update failed");
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    ui::installPrompt(old);
    std::printf("figure structure_update_%d: %.2f s\n", Accounts, seconds);
}

} // namespace

BENCHMARK(BM_StructureUpdate)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
