// The payment import on a data folder of 10,000 amortized loans with two investors each: a
// lockbox file of one payment per loan read into the work table, the batch check, and the
// posting of all 10,000 payments with their 20,000 check entries. Prints
// `figure payment_import_read_10000: <s> s`, `figure payment_import_check_10000: <s> s` and
// `figure payment_import_post_10000: <s> s`.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/UserNames.h"
#include "servicing/AchExport.h"
#include "servicing/AchFile.h"
#include "servicing/PaymentImport.h"
#include "LoanFolder.h"
#include "QuietPrompt.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

// Times three servicing jobs: importing a lockbox file, building an ACH file from loans held in
// memory, and writing one from tables on disk. The two that use tables make a temporary data
// folder with the benchmark timer paused, point the global Data at a module connected to it, run
// the job, then clear Data and delete the folder. The printed figures come from steady_clock
// readings taken inside the loops, not from the benchmark library's own report, and show the last
// iteration. Each job is registered for a single iteration.
int Loans()
{
    const char* n = std::getenv("QV_BENCH_LOANS");
    // The override reaches the payment import only. Text without leading digits becomes 0, which
    // means no loans at all.
    return n ? std::atoi(n) : 10000;
}

std::string Account(int i)
{
    // Fill uses this for both the loans and the lockbox lines, so a payment finds its loan: i = 0
    // gives L100000, i = 9999 gives L109999.
    return "L" + std::to_string(100000 + i);
}

void Fill(const std::string& folder, int loans)
{
    core::LayOutDataFolder(folder);
    // The two investor ranges do not overlap, INV0 to INV499 and INV500 to INV799, so no loan gets
    // the same investor twice. Loan 1234 gets INV234 and INV534.
    bench::AddLoans(folder, loans, Account,
                    {{"60000", 0.6, [](int i) { return "INV" + std::to_string(i % 500); }},
                     {"40000", 0.4, [](int i) { return "INV" + std::to_string(500 + i % 300); }}});
    // Binary mode keeps the written CR LF pairs as they are. The stream closes when Fill returns,
    // so the file is complete before it is read.
    std::ofstream csv(folder + "/lockbox.csv", std::ios::binary);
    csv << "LOCKBOX,ACCOUNT,AMT_REC,CHK_NUM,DATE_REC,COMMENTS\r\n";
    // Check numbers start at 5000 and differ from line to line; the trailing comma leaves COMMENTS
    // empty.
    for (int i = 0; i < loans; ++i)
        csv << "LB," << Account(i) << ",1028.61," << 5000 + i << ",03/05/2024,\r\n";
}

using bench::Seconds;

void BM_PaymentImport(benchmark::State& state)
{
    // The prompt lives on this stack frame, so the previous one has to be put back before the
    // function returns.
    bench::QuietPrompt quiet;
    ui::Prompt* old = ui::installPrompt(&quiet);
    const int loans = Loans();
    double readSeconds = 0, checkSeconds = 0, postSeconds = 0;
    int posted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // mkdtemp overwrites the X characters in place, which needs a writable array rather than a
        // string literal.
        char tmpl[] = "/tmp/qv_bench_servicing_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        Fill(folder, loans);
        TfrmMain::SetDataPath(folder);
        TData data;
        data.Connect(folder);
        Data = &data;
        data.UserName = "ADMIN";
        data.UserLevel = 5;
        // The work table is named after the user, so UserName has to be set before this line.
        const std::string work = folder + "/" + core::TempTableName(data.UserName) + ".DBF";
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        const servicing::PaymentFileReading r = servicing::ReadPaymentFile(folder + "/lockbox.csv", work);
        readSeconds = Seconds(start);
        // Opened after the read figure is taken and before the clock restarts, so the open counts
        // in neither the read nor the check.
        xbase::Table t(work);
        t.open();
        start = std::chrono::steady_clock::now();
        // A result that tests true stops the import, hence the negation.
        const bool ok = !servicing::CheckPaymentBatch(data, t, r.header.headers, r.header.lockboxType);
        checkSeconds = Seconds(start);
        start = std::chrono::steady_clock::now();
        // When the check stops the batch, nothing is posted and the post figure covers only the
        // making of an empty outcome.
        const servicing::ImportRunOutcome out =
            ok ? servicing::ImportPaymentBatch(data, t, r.header.headers, r.header.lockboxType, {})
               : servicing::ImportRunOutcome{};
        postSeconds = Seconds(start);
        posted = out.posted;
        if (!out.complete)
            std::fprintf(stderr, "stopped: %s\n", out.message.c_str());

        state.PauseTiming();
        t.close();
        // data ends with this pass of the loop, so the global pointer is cleared before it would
        // dangle.
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    ui::installPrompt(old);
    std::printf("payments posted: %d of %d\n", posted, loans);
    std::printf("figure payment_import_read_%d: %.3f s\n", loans, readSeconds);
    std::printf("figure payment_import_check_%d: %.3f s\n", loans, checkSeconds);
    std::printf("figure payment_import_post_%d: %.3f s\n", loans, postSeconds);
}

// The borrower ACH file for a 31-day range over 50,000 loans collected by ACH (monthly, quarterly
// and twice-monthly, due days spread over the month), from the loans as read, each once. Prints
// `figure borrower_ach_file_50000_31d: <s> s`.
void BM_BorrowerAchFile(benchmark::State& state)
{
    const int loans = 50000;
    std::vector<servicing::AchLoan> rows;
    rows.reserve(loans);
    for (int i = 0; i < loans; ++i) {
        servicing::AchLoan l;
        l.account = std::to_string(100000 + i);
        // The test for 10 comes first, so loan 70, divisible by both, is twice-monthly. That gives
        // 5,000 loans with 24 periods, 6,428 with 4 and 38,572 with 12.
        l.periodsPerYear = i % 10 == 0 ? 24 : i % 7 == 0 ? 4 : 12;
        // Days stop at 28, so the date is valid in February too. Loan 100 gets 17 May 2019: 2015 +
        // 4, 1 + 4, 1 + 16.
        l.firstPayment = base::Date::fromYmd(2015 + i % 8, 1 + i % 12, 1 + i % 28);
        l.nextPayment = base::Date::fromYmd(2024, 3, 1);
        l.balloon = base::Date::fromYmd(2045, 1, 1);
        l.payment = base::Currency::fromInt(500 + i % 900);
        l.remainingBalance = base::Currency::fromInt(90000);
        l.collectByAch = true;
        l.routing = "222000037";
        l.bankAccount = "1234 5678";
        l.tcode = "27";
        l.lastName = "BORROWER";
        l.firstName = "B";
        rows.push_back(std::move(l));
    }
    servicing::AchOrigin origin{"123456780", "FIRST TEST BANK", "1234 5678 9012", "TEST SERVICING CO", "123456789",
                                "PPD", ' '};
    double seconds = 0;
    std::size_t debits = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto list = servicing::BorrowerDebits(rows, base::Date::fromYmd(2024, 3, 1), base::Date::fromYmd(2024, 3, 31));
        std::vector<servicing::AchEntry> entries;
        // The copying of the entries out of the debits is part of the measured time.
        entries.reserve(list.size());
        for (const auto& d : list)
            entries.push_back(d.entry);
        const auto file = servicing::BuildAchFile(servicing::AchDirection::Borrower, origin, entries,
                                                  base::DateTime{base::Date::fromYmd(2024, 2, 29), 0},
                                                  base::Date::fromYmd(2024, 3, 1));
        // Keeps the compiler from dropping the building of the text as unused work.
        benchmark::DoNotOptimize(file.text.data());
        seconds = Seconds(start);
        debits = file.written.size();
    }
    std::printf("borrower debits: %zu\n", debits);
    std::printf("figure borrower_ach_file_%d_31d: %.3f s\n", loans, seconds);
}

// The same file from the data folder: 50,000 loans collected by ACH in PROPERTY, LOAN and
// BORROWER, each read once (its LOAN and BORROWER rows sought by account), the debits of 31 days
// ordered by day and account, and the file written in place. Prints
// `figure borrower_ach_file_tables_50000_31d: <s> s`.
void BM_BorrowerAchFileFromTables(benchmark::State& state)
{
    bench::QuietPrompt quiet;
    ui::Prompt* old = ui::installPrompt(&quiet);
    const int loans = 50000;
    double seconds = 0;
    int entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_ach_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        core::LayOutDataFolder(folder);
        {
            // The inner block closes these exclusively opened tables before the data module
            // connects to the same folder.
            xbase::Table p(core::FileInFolder(folder, "PROPERTY.DBF"));
            xbase::Table l(core::FileInFolder(folder, "LOAN.DBF"));
            xbase::Table b(core::FileInFolder(folder, "BORROWER.DBF"));
            xbase::Table k(core::FileInFolder(folder, "BANKTRST.DBF"));
            for (xbase::Table* t : {&p, &l, &b, &k})
                t->open(xbase::OpenMode::Exclusive);
            // The same bank details as the origin of the in-memory benchmark; the company name and
            // tax number are set on the data module below.
            k.append();
            k.setString("TRUST_NAME", "SERVACCT");
            k.setString("TR_BKIDM", "123456780");
            k.setString("TR_BKNAME", "FIRST TEST BANK");
            k.setString("TRCKG_ACCT", "1234 5678 9012");
            k.post();
            for (int i = 0; i < loans; ++i) {
                const std::string account = std::to_string(100000 + i);
                p.append();
                p.setString("ACCOUNT", account);
                p.setBoolean("B_BK_ACH", true);
                p.setString("B_BK_ABA", "222000037");
                p.setString("B_BK_ACCT", "1234 5678");
                p.setString("B_BK_TCODE", "27");
                p.post();
                l.append();
                l.setString("ACCOUNT", account);
                // The wording follows the same tests on i as the 24, 4 and 12 periods of the
                // in-memory benchmark, so both describe the same mix of loans.
                l.setString("PER_PERIOD", i % 10 == 0 ? "Bi Monthly" : i % 7 == 0 ? "Quarterly" : "Monthly");
                l.setDate("DATE_PMT_1", base::Date::fromYmd(2015 + i % 8, 1 + i % 12, 1 + i % 28));
                l.setDate("NEXT_PMT", base::Date::fromYmd(2024, 3, 1));
                l.setDate("BALLON_DAY", base::Date::fromYmd(2045, 1, 1));
                l.setCurrency("PAYMENT", base::Currency::fromInt(500 + i % 900));
                l.setCurrency("REM_BAL", base::Currency::fromInt(90000));
                l.post();
                b.append();
                b.setString("ACCOUNT", account);
                b.setString("L_NAME", "BORROWER");
                b.setString("F_NAME", "B");
                b.post();
            }
        }
        TfrmMain::SetDataPath(folder);
        TData data;
        data.Connect(folder);
        Data = &data;
        data.UserName = "ADMIN";
        data.CompanyName = "TEST SERVICING CO";
        data.CompanyTaxId = "123456789";
        // Acquired while the timer is paused, so its cost stays out of the figure; the matching
        // release comes after the run, before Data is cleared.
        data.AcquireTable(data.tblBankTrust);
        servicing::AchExportRequest request;
        request.from = base::Date::fromYmd(2024, 3, 1);
        request.to = base::Date::fromYmd(2024, 3, 31);
        request.effective = base::Date::fromYmd(2024, 4, 1);
        request.path = folder + "/EXPORT_BOR_PMT1.ACH";
        request.created = base::DateTime{base::Date::fromYmd(2024, 2, 29), 0};
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const servicing::AchExportOutcome out = servicing::WriteBorrowerAchFile(data, request, {});
        seconds = Seconds(start);
        entries = out.entries;
        // Goes to stderr, which keeps the figures on stdout easy to pick out; the figure is
        // printed even then.
        if (!out.written)
            std::fprintf(stderr, "not written: %s\n", out.error.c_str());

        state.PauseTiming();
        data.ReleaseTable(data.tblBankTrust);
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    ui::installPrompt(old);
    std::printf("borrower debits from the tables: %d\n", entries);
    std::printf("figure borrower_ach_file_tables_%d_31d: %.3f s\n", loans, seconds);
}

} // namespace

// One fixed iteration keeps the library from repeating the costly set-up to reach its usual
// minimum time.
BENCHMARK(BM_PaymentImport)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BorrowerAchFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BorrowerAchFileFromTables)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, as that is when Qt chooses its platform
    // plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
