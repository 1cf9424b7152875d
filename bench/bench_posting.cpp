// The posting of 10,000 payments with three investors each through the payment import's posting
// (servicing::PostImportedPayment: the payment row, the loan, the three investors' check entries,
// the shares), each payment one transaction, against the same posting with transactions switched
// off (each table's post journalled and standing on its own) in the same run, each on fresh data
// folders, twice alternated, synchronous writes off. Prints `figure posting_10000x3_transactions: <s> s`,
// `figure posting_10000x3_no_transactions: <s> s` and `ratio posting_transactions: <x>` (goal
// <= 1.3).
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/UserNames.h"
#include "servicing/PaymentImport.h"
#include "LoanFolder.h"
#include "QuietPrompt.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace {

int Loans()
{
    const char* n = std::getenv("QV_BENCH_LOANS");
    return n ? std::atoi(n) : 10000;
}

std::string Account(int i) { return "L" + std::to_string(100000 + i); }

void Fill(const std::string& folder, int loans)
{
    core::LayOutDataFolder(folder);
    auto investor = [](int k) { return [k](int i) { return "INV" + std::to_string(k * 400 + i % 400); }; };
    bench::AddLoans(folder, loans, Account, {{"50000", 0.5, investor(0)}, {"30000", 0.3, investor(1)}, {"20000", 0.2, investor(2)}});
    std::ofstream csv(folder + "/lockbox.csv", std::ios::binary);
    csv << "LOCKBOX,ACCOUNT,AMT_REC,CHK_NUM,DATE_REC,COMMENTS\r\n";
    for (int i = 0; i < loans; ++i)
        csv << "LB," << Account(i) << ",1028.61," << 5000 + i << ",03/05/2024,\r\n";
}

// Posts every payment of a fresh folder, each in a Transaction; the seconds of the posting.
double PostAll(int loans, bool transactions, int* posted)
{
    char tmpl[] = "/tmp/qv_bench_posting_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    Fill(folder, loans);
    TfrmMain::SetDataPath(folder);
    double seconds = 0;
    {
        TData data;
        data.Connect(folder);
        Data = &data;
        data.UserName = "ADMIN";
        data.UserLevel = 5;
        const std::string work = folder + "/" + core::TempTableName(data.UserName) + ".DBF";
        const servicing::PaymentFileReading r = servicing::ReadPaymentFile(folder + "/lockbox.csv", work);
        std::string missing;
        const auto columns = servicing::FindImportColumns(r.header.headers, r.header.lockboxType, &missing);
        xbase::Table t(work);
        t.open();
        xbase::Table* tables[] = {&data.tblBorrowers, &data.tblLoans, &data.tblServFile, &data.tblShare,
                                  &data.tblCompany,   &data.tblChkFile, &data.tblTrust1, &data.tblVendors};
        for (xbase::Table* x : tables)
            data.AcquireTable(*x);
        data.SetIndexName(data.tblBorrowers, "account");
        data.SetIndexName(data.tblLoans, "account");
        data.SetIndexName(data.tblServFile, "account");
        data.SetIndexName(data.tblShare, "account");
        data.SetIndexName(data.tblChkFile, "inv_num");
        std::vector<servicing::ImportRow> rows;
        int n = 0;
        for (t.first(); !t.eof(); t.next()) {
            std::string error;
            if (auto row = servicing::ReadImportRow(t, *columns, ++n, &error))
                rows.push_back(*row);
        }
        xbase::Transaction::switchOff(!transactions);
        *posted = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const servicing::ImportRow& row : rows) {
            xbase::Transaction tx;
            servicing::PostImportedPayment(data, row, columns->extended);
            tx.commit();
            ++*posted;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        xbase::Transaction::switchOff(false);
        for (xbase::Table* x : tables)
            data.ReleaseTable(*x);
        t.close();
        Data = nullptr;
    }
    std::filesystem::remove_all(folder);
    return seconds;
}

void BM_PostingTransactions(benchmark::State& state)
{
    bench::QuietPrompt quiet;
    ui::Prompt* old = ui::installPrompt(&quiet);
    const int loans = Loans();
    double with = 0, without = 0;
    int postedWith = 0, postedWithout = 0;
    for (auto _ : state) {
        // Alternated, the better of two rounds each: the machine's load moves between rounds.
        for (int round = 0; round < 2; ++round) {
            const double a = PostAll(loans, false, &postedWithout);
            const double b = PostAll(loans, true, &postedWith);
            without = round == 0 ? a : std::min(without, a);
            with = round == 0 ? b : std::min(with, b);
        }
    }
    ui::installPrompt(old);
    std::printf("payments posted: %d with transactions, %d without, of %d\n", postedWith, postedWithout, loans);
    std::printf("figure posting_%dx3_transactions: %.3f s\n", loans, with);
    std::printf("figure posting_%dx3_no_transactions: %.3f s\n", loans, without);
    std::printf("ratio posting_transactions: %.3f\n", without > 0 ? with / without : 0.0);
}

} // namespace

BENCHMARK(BM_PostingTransactions)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
