// The start-up check of the index files on a data folder with 150,000 payment rows (SERVFILE)
// over 5,000 loans: every table opened as its users open it, its index file checked at the open
// and then verified in full against the rows (Table::verifyIndex). Prints
// `figure startup_index_check_150000: <s> s` (and the open of the data module,
// `figure startup_connect_150000: <s> s`).
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/Startup.h"
#include "QuietPrompt.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StartupIndexCheck(benchmark::State& state)
{
    bench::QuietPrompt quiet;
    ui::Prompt* old = ui::installPrompt(&quiet);
    const int rows = 150000, loans = 5000;
    char tmpl[] = "/tmp/qv_bench_startup_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    core::LayOutDataFolder(folder);
    {
        xbase::Table l(core::FileInFolder(folder, "LOAN.DBF"));
        xbase::Table s(core::FileInFolder(folder, "SERVFILE.DBF"));
        l.open(xbase::OpenMode::Exclusive);
        s.open(xbase::OpenMode::Exclusive);
        for (int i = 0; i < loans; ++i) {
            l.append();
            l.setString("ACCOUNT", "L" + std::to_string(100000 + i));
            l.post();
        }
        for (int i = 0; i < rows; ++i) {
            s.append();
            s.setString("ACCOUNT", "L" + std::to_string(100000 + i % loans));
            s.setInteger("PMT_NUM", 1 + i / loans);
            s.setDate("DATE_REC", base::Date::fromYmd(2000 + i / 60000, 1 + i % 12, 1 + i % 28));
            s.setCurrency("AMT_REC", base::Currency::parse("1028.61"));
            s.post();
        }
    }
    double check = 0, connect = 0;
    std::size_t faults = 0;
    for (auto _ : state) {
        TfrmMain::SetDataPath(folder);
        auto start = std::chrono::steady_clock::now();
        TData data;
        data.Connect(folder);
        connect = Seconds(start);
        Data = &data;
        start = std::chrono::steady_clock::now();
        faults = core::IndexFaultsOfList(folder, data.ListDataTables()).size();
        check = Seconds(start);
        Data = nullptr;
    }
    std::filesystem::remove_all(folder);
    ui::installPrompt(old);
    std::printf("index faults found: %zu\n", faults);
    std::printf("figure startup_connect_%d: %.3f s\n", rows, connect);
    std::printf("figure startup_index_check_%d: %.3f s\n", rows, check);
}

} // namespace

BENCHMARK(BM_StartupIndexCheck)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
