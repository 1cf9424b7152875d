// The investor 1099-INT electronic filing file of 5,000 investors with 120 check-history rows
// each (600,000 CHK_HIST rows, two tax years): the payee walk and the file written and renamed.
// Prints `figure irs_1099_file_5000: <s> s`.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "tax/Inv1099.h"
#include "tax/IrsFile.h"
#include "xbase/Table.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

constexpr int Investors = 5000;
constexpr int RowsPerInvestor = 120;

std::string Investor(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "I%06d", i);
    return buf;
}

void Fill(const std::string& folder)
{
    core::LayOutDataFolder(folder);
    xbase::Table inv(core::FileInFolder(folder, "INVESTOR.DBF"));
    xbase::Table ch(core::FileInFolder(folder, "CHK_HIST.DBF"));
    inv.open(xbase::OpenMode::Exclusive);
    ch.open(xbase::OpenMode::Exclusive);
    const base::Date first = base::Date::fromYmd(2024, 1, 1);
    for (int i = 0; i < Investors; ++i) {
        const std::string n = Investor(i);
        inv.append();
        inv.setString("INV_NUM", n);
        inv.setString("INV_NAME", "Investor " + std::to_string(i));
        inv.setString("REF_NAME", "Investor");
        inv.setString("INV_SSN", "123-45-" + std::to_string(1000 + i % 9000));
        inv.setString("INV_STREET", std::to_string(i) + " Oak St");
        inv.setString("INV_CITY", "Fresno");
        inv.setString("INV_STATE", i % 2 ? "CA" : "NV");
        inv.setString("INV_ZIP", "93701");
        inv.post();
        for (int k = 0; k < RowsPerInvestor; ++k) {
            ch.append();
            ch.setString("INV_NUM", n);
            ch.setString("ACCOUNT", "L" + std::to_string(k % 10));
            ch.setDate("CHK_DATE", first.addDays(k * 6));
            ch.setFloat("INTEREST", 250.25);
            ch.setFloat("SRVC_FEE", 10.10);
            ch.post();
        }
    }
}

void BM_Irs1099File(benchmark::State& state)
{
    double seconds = 0;
    int payees = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_tax_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        Fill(folder);
        TData data;
        data.Connect(folder);
        data.UserName = "BENCH";
        Data = &data;
        tax::FilingCompany c;
        c.id = "953456789";
        c.tcc = "AB12C";
        c.name = "Bench Lending";
        c.coState = "CA 95814";
        c.oper = "Jane Roe";
        c.phone = "9165550100";
        c.vendorIndicator = "I";
        c.combinedFederalState = true;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const tax::Inv1099Options o{"", "ZZZ", "2024", false};
        const tax::FilingTotals t = tax::WriteFilingFile(
            folder + "/IRSTAX.002", c, tax::Form1099Int(), {"2024", false}, [&](const auto& put) {
                tax::Walk1099Payees(data, o, [&put](const tax::Inv1099Payee& p) {
                    if (p.reported)
                        put(tax::FilePayee(p));
                });
            });
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        payees = t.payees;

        state.PauseTiming();
        if (payees != Investors)
            state.SkipWithError("not every investor reported");
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    std::printf("payees: %d\n", payees);
    std::printf("figure irs_1099_file_%d: %.2f s\n", Investors, seconds);
}

} // namespace

BENCHMARK(BM_Irs1099File)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
