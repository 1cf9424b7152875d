// The loan CSV import of a file of 50,000 accounts, 91 columns each (the leading column, the named
// columns, the positional ones): read into the work table, read back as the window hands it over,
// every row checked, and the four tables written.
// Prints `figure loan_csv_import_50000: <s> s` (reading the file into the work table, then
// "Import": the work table read back, every row checked, the tables written), one figure per
// step and the process's peak
// memory (`figure loan_csv_import_peak_memory_50000: <MB> MB`); the goal is at most 15 s and 250 MB.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "documents/CsvImport.h"
#include "QuietPrompt.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <cstdlib>
#include <stdlib.h>
#include <sys/resource.h>

namespace {

// QV_BENCH_CSV_ROWS sets a smaller file, for a profiler's run (callgrind at 50,000 rows takes long).
const int Rows = [] {
    const char* n = std::getenv("QV_BENCH_CSV_ROWS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 50000;
}();

void WriteFile(const std::string& path)
{
    std::vector<std::string> names = {"LEAD",       "ACCOUNT",    "MR_MRS",    "F_NAME",    "L_NAME",   "PRES_STRET",
                                      "PRES_CITY",  "PRES_ZIP",   "SS_NUM",    "LOANAMT",   "REM_BAL",  "RATE",
                                      "DATE_FUND",  "DATE_PMT_1", "DATE_REC",  "INT_PAID_2", "NEXT_PMT", "BALLON_AMT",
                                      "BALLON_MOS", "BALLON_DAY", "PAYMENT",   "TERM",      "IMPOUNDAMT", "LATE_PRC",
                                      "LATE_CHRG",  "GRACE_DAYS", "NOTE_A",    "NOTE_B",    "APP_VALUE", "BKR_VALUE"};
    while (names.size() < 91)
        names.push_back("X" + std::to_string(names.size() + 1));
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < names.size(); ++i)
        out << (i ? "," : "") << names[i];
    out << "\r\n";
    for (int r = 0; r < Rows; ++r) {
        char account[16];
        std::snprintf(account, sizeof account, "B%06d", r);
        out << "12.4," << account << ",Mr,Ann,Lee,\"" << r << " Oak St, Unit 4\",Fresno,01234,012-34-5678,"
            << "150000.00,149000.50,8.125,03/01/2024,04/01/2024,03/02/2024,03/01/2024,04/01/2024,140000.00,60,"
            << "03/01/2029,1113.75,360,99.00,10,55.69,10,first note,\"second, note\",250000,240000";
        // File column 36 is the monthly impound, whatever its name.
        for (std::size_t c = 30; c < names.size(); ++c)
            out << (c + 1 == 36 ? ",1500.00" : ",v" + std::to_string(c + 1));
        out << "\r\n";
    }
}

// The process's processor time (user and system), which a loaded machine inflates less than the clock.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoanCsvImport(benchmark::State& state)
{
    bench::QuietPrompt quiet;
    ui::Prompt* old = ui::installPrompt(&quiet);
    double read = 0, work = 0, check = 0, write = 0, total = 0, cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_csvimport_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        core::LayOutDataFolder(folder);
        const std::string file = folder + "/loans.csv";
        WriteFile(file);
        TData data;
        data.Connect(folder);
        data.UserName = "ADMIN";
        Data = &data;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        auto step = start;
        // The window keeps the file's rows only until they are in the work table.
        auto reading = std::make_unique<documents::ImportReading>(
            documents::ReadImportFile(file, documents::CsvImportKind::Loan));
        read = Seconds(step);
        const std::string message = reading->message;
        step = std::chrono::steady_clock::now();
        const std::string table = folder + "/TEMPADMIN.DBF";
        documents::CreateImportTable(table, 90);
        documents::FillImportTable(table, reading->rows);
        const std::vector<std::string> columns = reading->rows.columns;
        reading.reset();
        const documents::ImportRows rows = documents::LoadImportTable(table, columns);
        work = Seconds(step);
        step = std::chrono::steady_clock::now();
        // The checks alone, as the window's ValidateRows runs them; "Import" runs them again
        // before it writes, so they are no part of the import's total.
        const double cpuBeforeCheck = CpuSeconds();
        const documents::ImportOutcome valid =
            documents::ValidateLoanRows(data, rows, documents::CsvImportKind::Loan);
        check = Seconds(step);
        const double cpuCheck = CpuSeconds() - cpuBeforeCheck;
        step = std::chrono::steady_clock::now();
        const documents::ImportOutcome out = documents::ImportLoanRows(data, rows, documents::CsvImportKind::Loan);
        write = Seconds(step);
        total = Seconds(start) - check;
        cpu = CpuSeconds() - cpuStart - cpuCheck;
        state.PauseTiming();
        Data = nullptr;
        // Every account stands in each of its tables.
        bool whole = true;
        for (const char* name : {"BORROWER", "LOAN", "PROPERTY", "COMMERC"}) {
            xbase::Table t(folder + "/" + name + ".DBF");
            t.open(xbase::OpenMode::ReadOnly);
            whole = whole && t.recordCount() == static_cast<std::uint32_t>(Rows);
        }
        std::filesystem::remove_all(folder);
        if (!message.empty() || !valid.valid || !out.written || rows.values.size() != static_cast<std::size_t>(Rows) ||
            !whole) {
            std::fprintf(stderr, "%s\n", message.c_str());
            for (const std::string& m : out.messages.empty() ? valid.messages : out.messages)
                std::fprintf(stderr, "%s\n", m.c_str());
            state.SkipWithError("the import failed");
            break;
        }
        state.ResumeTiming();
    }
    ui::installPrompt(old);
    std::printf("figure loan_csv_read_%d: %.2f s\n", Rows, read);
    std::printf("figure loan_csv_work_table_%d: %.2f s\n", Rows, work);
    std::printf("figure loan_csv_check_%d: %.2f s\n", Rows, check);
    std::printf("figure loan_csv_import_button_%d: %.2f s\n", Rows, write);
    std::printf("figure loan_csv_import_%d: %.2f s\n", Rows, total);
    std::printf("figure loan_csv_import_cpu_%d: %.2f s\n", Rows, cpu);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("figure loan_csv_import_peak_memory_%d: %.0f MB\n", Rows, usage.ru_maxrss / 1024.0);
}

} // namespace

BENCHMARK(BM_LoanCsvImport)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
