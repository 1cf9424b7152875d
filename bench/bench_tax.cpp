// The investor 1099-INT electronic filing file of 5,000 investors with 120 check-history rows
// each (600,000 CHK_HIST rows, two tax years): the payee walk and the file written and renamed.
// Prints `figure irs_1099_file_5000: <s> s`.
// The 881 summary over 10,000 loans, 240,000 payment rows and 600,000 check rows: the four passes
// with the dialog's per-row event processing, the 124 lines and the user's T.DBF.
// Prints `figure dre881_summary_10000: <s> s`.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "tax/Dre881.h"
#include "tax/Inv1099.h"
#include "tax/IrsFile.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace {

constexpr int Investors = 5000;
constexpr int RowsPerInvestor = 120;

// Pads the number to six digits, so 42 gives "I000042" and text order matches number order.
// Fill881 uses the same names for its SHARE and CHK_HIST rows.
std::string Investor(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "I%06d", i);
    return buf;
}

// Writes each investor followed directly by its 120 check rows, so one payee's rows lie together
// in CHK_HIST. Both tables are local and go out of scope on return, before the caller connects a
// TData to the folder.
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
        // The last group runs from 1000 to 5999 for 5,000 investors: four digits each time and no
        // number used twice. The remainder keeps it at four digits for larger counts, but numbers
        // repeat beyond 9,000 investors.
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
            // Steps of six days split the rows over two years. Rows 0 to 60 fall in 2024 (60 * 6 =
            // 360 days, December 26) and rows 61 to 119 in 2025, the last on December 15. A 2024
            // filing therefore has 61 rows per investor to take and 59 to pass over.
            ch.setDate("CHK_DATE", first.addDays(k * 6));
            ch.setFloat("INTEREST", 250.25);
            ch.setFloat("SRVC_FEE", 10.10);
            ch.post();
        }
    }
}

// Builds a fresh folder with the timer paused, then times the walk and the file writing together.
// The printed figure comes from the function's own clock, not from the framework's timer.
void BM_Irs1099File(benchmark::State& state)
{
    double seconds = 0;
    int payees = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // mkdtemp replaces the X characters in place, so the template must be a writable array,
        // made anew for each iteration.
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
        // The writer calls the outer lambda with a put function, and the payee walk feeds that
        // function one payee at a time. The lambdas collect no list of payees, so reading and
        // writing overlap and can only be timed as one span.
        const tax::FilingTotals t = tax::WriteFilingFile(
            folder + "/IRSTAX.002", c, tax::Form1099Int(), {"2024", false}, [&](const auto& put) {
                tax::Walk1099Payees(data, o, [&put](const tax::Inv1099Payee& p) {
                    // Payees the walk does not mark as reported never reach the file. The check on
                    // the count below expects all 5,000 to pass here.
                    if (p.reported)
                        put(tax::FilePayee(p));
                });
            });
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        payees = t.payees;

        state.PauseTiming();
        // A walk that lost investors would look fast, so any count other than 5,000 marks the
        // benchmark as failed.
        if (payees != Investors)
            state.SkipWithError("not every investor reported");
        // Data points at this iteration's local TData and must be cleared before that object goes
        // out of scope.
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    std::printf("payees: %d\n", payees);
    std::printf("figure irs_1099_file_%d: %.2f s\n", Investors, seconds);
}


constexpr int Loans881 = 10000;
constexpr int PaymentsPerLoan = 24;
constexpr int ChecksPerLoan = 60;

// Fills four tables side by side, loan by loan: 10,000 LOAN rows, 40,000 SHARE, 240,000 SERVFILE
// and 600,000 CHK_HIST. Values depend only on the loop counters, so each run sums the same data.
void Fill881(const std::string& folder)
{
    core::LayOutDataFolder(folder);
    xbase::Table loan(core::FileInFolder(folder, "LOAN.DBF"));
    xbase::Table serv(core::FileInFolder(folder, "SERVFILE.DBF"));
    xbase::Table chk(core::FileInFolder(folder, "CHK_HIST.DBF"));
    xbase::Table share(core::FileInFolder(folder, "SHARE.DBF"));
    for (xbase::Table* t : {&loan, &serv, &chk, &share})
        t->open(xbase::OpenMode::Exclusive);
    const base::Date first = base::Date::fromYmd(2024, 1, 1);
    for (int i = 0; i < Loans881; ++i) {
        char acct[16];
        std::snprintf(acct, sizeof acct, "L%06d", i);
        loan.append();
        loan.setString("ACCOUNT", acct);
        // Funding dates run from 2024-01-01 to 2025-11-30 and then start over, so 334 of each 700
        // successive loans are funded in the 2025 period that BM_Dre881Summary asks for.
        loan.setDate("DATE_FUND", first.addDays(i % 700));
        loan.setString("AGT_PRIN", i % 3 ? "A" : "P");
        // The flags below are not independent, because their divisors share factors. EXNOTE is set
        // on multiples of ten, which are also even and multiples of five, so those loans have
        // ARTICLE7 off, P_OR_R "P" and TYPE_LOAN "A". Loan 30 is one of them, with BENE_NUM 3.
        // Changing one divisor changes which combinations occur.
        loan.setBoolean("ARTICLE7", i % 2);
        loan.setBoolean("EXNOTE", i % 10 == 0);
        loan.setBoolean("DOC", i % 7 == 0);
        loan.setInteger("BENE_NUM", 1 + i % 4);
        loan.setString("P_OR_R", i % 2 ? "R" : "P");
        loan.setString("TYPE_LOAN", i % 5 ? "B" : "A");
        loan.setFloat("LOANAMT", 100000 + i);
        loan.setFloat("NOTESEL", 50000 + i);
        loan.setFloat("TOTPOINTS", 1000.5);
        loan.setFloat("APP_FEE", 100);
        loan.setFloat("PROC_FEE", 50);
        loan.setString("PPP_1", "NYNNNNNYNNNNNNNNNNNY");
        loan.post();
        // The same four investors share in each loan. The check rows below cycle through the same
        // four, 15 checks each, so a check's investor has a SHARE row for its loan.
        for (int k = 0; k < 4; ++k) {
            share.append();
            share.setString("ACCOUNT", acct);
            share.setString("INV_NUM", Investor(k));
            share.post();
        }
        for (int k = 0; k < PaymentsPerLoan; ++k) {
            serv.append();
            serv.setString("ACCOUNT", acct);
            serv.setInteger("PMT_NUM", k + 1);
            // Payments are 30 days apart, shifted by up to 29 days per loan. Day 366 is
            // 2025-01-01, so a loan has 11 payments in 2025, or 12 when its shift is six days or
            // more (12 * 30 + 6 = 366).
            serv.setDate("DEP_DATE", first.addDays(k * 30 + i % 30));
            serv.setFloat("AMT_REC", 1000);
            serv.setFloat("SRVC_FEE", 25);
            // Non-zero for payments 0, 6, 12 and 18, four of the 24.
            serv.setFloat("LATE_FEES", k % 6 ? 0 : 10);
            serv.post();
        }
        for (int k = 0; k < ChecksPerLoan; ++k) {
            chk.append();
            chk.setString("ACCOUNT", acct);
            chk.setString("INV_NUM", Investor(k % 4));
            chk.setDate("CHK_DATE", first.addDays(k * 12 + i % 12));
            // Seven of the 60 checks carry a fee: k = 0, 9, 18 and so on up to 54.
            chk.setFloat("LATE_FEE", k % 9 ? 0 : 2.5);
            chk.setFloat("INV_PPP", 0);
            chk.post();
        }
    }
}

void BM_Dre881Summary(benchmark::State& state)
{
    double seconds = 0;
    long long serviced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_881_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        Fill881(folder);
        TData data;
        data.Connect(folder);
        data.UserName = "BENCH";
        Data = &data;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        tax::Dre881Options o;
        o.start = base::Date::fromYmd(2025, 1, 1);
        o.end = base::Date::fromYmd(2025, 12, 31);
        // Event processing happens inside the timed span, so its cost is part of the figure. It
        // relies on the QApplication that main creates before the benchmarks run.
        const tax::Dre881Figures f = tax::ComputeDre881(data, o, [](std::size_t, std::size_t) {
            QCoreApplication::processEvents();
            return true;
        });
        // Still inside the timed span. The period's end is also passed as the last date, so no
        // date given here depends on the day of the run.
        tax::WriteReportText(folder + "/T.DBF", tax::Dre881Lines(f, reports::ReadCompany(data), o.start, o.end, o.end));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        serviced = f.viiiA;

        state.PauseTiming();
        // Fill881 gives each loan payments in the period, so a zero here means the passes did not
        // pick up the data and the time is worthless.
        if (serviced == 0)
            state.SkipWithError("no loan serviced");
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    std::printf("serviced: %lld\n", serviced);
    std::printf("figure dre881_summary_%d: %.2f s\n", Loans881, seconds);
}

} // namespace

// With one iteration the costly fill runs once, and the seconds kept after the loop are those of
// the only run.
BENCHMARK(BM_Irs1099File)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Dre881Summary)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, since that is when Qt picks its platform
    // plugin. Offscreen lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt has already taken its own arguments out of argc and argv; this call then takes the
    // benchmark flags from what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
