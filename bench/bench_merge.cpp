// One document preparation's table work: records 1 to 1023 cleared, 2,000 variable writes and
// the merge data file, with the status text the preparation window shows (every text set, the
// repaint at most every 100 ms). Prints `figure merge_preparation: <ms> ms` (the median run).
#include "core/MergeFile.h"
#include "core/MergeTable.h"
#include "xbase/Table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

std::vector<double> g_runs;  // milliseconds per preparation

void BM_Preparation(benchmark::State& state)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "bench_merge").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/docs");
    core::CreateMergeTable(folder);
    xbase::Table table(folder + "/WPTABLE.DBF");
    table.open(xbase::OpenMode::Shared);
    std::string shown;
    int repaints = 0;
    const core::MergeStatus status = core::ThrottledStatus([&](const std::string& text) { shown = text; },
                                                           [&] { ++repaints; });
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        core::ClearMergeVariables(table, status);
        for (int i = 0; i < 2000; ++i)
            core::WriteMergeVariable(table, 1 + i % 1023, "Value " + std::to_string(i), status);
        core::WriteMergeDataFile(table, {folder, folder + "/docs", '7', false, {}}, status);
        g_runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // The last text shown is the data file's last record: the status was current throughout.
    if (shown != "Writing WPFILE.DAT.....1023")
        state.SkipWithError(("status not current: " + shown).c_str());
    state.counters["repaints"] = repaints;
    table.close();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Preparation)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_runs.empty()) {
        std::sort(g_runs.begin(), g_runs.end());
        std::printf("figure merge_preparation: %.1f ms\n", g_runs[g_runs.size() / 2]);
    }
    return 0;
}
