// The trust register review on a data folder of 200,000 register rows over 20 trust accounts
// (10,000 rows each, dates spread over four years): opening the review of one account on its
// newest row (the key range, the last row and the grid's rows read), and a date filter on top
// of it (one month of the account). Prints `figure review_open_200000: <s> s` and
// `figure review_date_filter_200000: <s> s`.
// The balancing of one trust account with 50,000 uncleared entries: "&All Entries" marking every
// row of the marking view, and the commit of those marks on "&Close". Prints
// `figure mark_all_entries_50000: <s> s` and `figure commit_cleared_marks_50000: <s> s`.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "trust/Reconcile.h"
#include "trust/Register.h"
#include "trust/Review.h"
#include "ui/DbGrid.h"
#include "QuietPrompt.h"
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

// Rows should stay a multiple of this, so that the accounts get equal shares: 200,000 / 20 =
// 10,000 rows each.
constexpr int Accounts = 20;
constexpr int Rows = 200000;

std::string AccountName(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "TR%02d", i);
    return buf;
}

// Deals the register rows out to the accounts in turn, so the rows of one account lie 20 apart in
// the file: TR07 has rows 7, 27, 47 and so on. Reading one account therefore touches the whole
// length of the table.
void Fill(const std::string& folder)
{
    core::LayOutDataFolder(folder);
    xbase::Table b(core::FileInFolder(folder, "BANKTRST.DBF"));
    xbase::Table t(core::FileInFolder(folder, "TRUST1.DBF"));
    b.open(xbase::OpenMode::Exclusive);
    t.open(xbase::OpenMode::Exclusive);
    for (int i = 0; i < Accounts; ++i) {
        b.append();
        b.setString("TRUST_NAME", AccountName(i));
        // Odd accounts are in pool P1 and even ones have a blank pool. The register rows below use
        // the same test on the same number, so the two tables agree on each account's pool.
        b.setString("POOL_NUM", i % 2 ? "P1" : "");
        b.setString("ACCT_DEF", "Trust account " + std::to_string(i));
        b.post();
    }
    const base::Date start = base::Date::fromYmd(2023, 1, 1);
    for (int r = 0; r < Rows; ++r) {
        const int i = r % Accounts;
        t.append();
        t.setString("TRUST_NAME", AccountName(i));
        t.setString("POOL_NUM", i % 2 ? "P1" : "");
        // Spreads the rows evenly over the 1,461 days of 2023 to 2026, in ascending order. The
        // last row gives 199,999 * 1461 / 200,000 = 1460, which is 2026-12-31. The product is
        // taken in long long so that a much larger Rows does not overflow an int.
        t.setDate("REC_DATE", start.addDays(static_cast<std::int32_t>(static_cast<long long>(r) * 1461 / Rows)));
        // 5,000 is a multiple of 20, so a loan account stays within one trust account: L7 appears
        // in rows 7, 5007, 10007 and so on, which all belong to TR07.
        t.setString("ACCOUNT", "L" + std::to_string(r % 5000));
        // One row in three is a deposit, the others numbered checks. Three does not divide 20, so
        // each account gets both kinds: for TR07, row 7 is a check and row 27 a deposit.
        if (r % 3 == 0) {
            t.setCurrency("DEP_AMOUNT", base::Currency::parse("125.00"));
        } else {
            t.setCurrency("CHK_AMOUNT", base::Currency::parse("40.00"));
            t.setInteger("CHK_NUM", 1000 + r);
        }
        t.setString("DESC", "Entry " + std::to_string(r));
        t.setString("PAID_TO", "Payee " + std::to_string(r % 300));
        t.post();
    }
}

// Reads the clock when called, so it belongs directly after the step being timed. The steady clock
// is not moved by changes to the system time.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times two steps on the same open form: building it with its first grid load, then filtering the
// account it shows. The second step depends on the first, since it reuses the form and its table
// position.
void BM_Review(benchmark::State& state)
{
    bench::QuietPrompt quiet;
    // The quiet prompt is a local object, so the previous one is kept and put back before this
    // function returns; otherwise the installed pointer would outlive it.
    ui::Prompt* old = ui::installPrompt(&quiet);
    double openSeconds = 0, filterSeconds = 0;
    int openRows = 0, filterRows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_trust_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        Fill(folder);
        TData data;
        data.Connect(folder);
        // TfrmReview is built without arguments, so the global Data, the user level and the trust
        // account must be in place beforehand.
        Data = &data;
        data.UserLevel = 5;
        data.TrustAccount = AccountName(7);
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        auto review = std::make_unique<TfrmReview>();
        // The reload is timed with the form, so the figure includes reading the grid's rows. The
        // row count is taken after the clock is read.
        review->DBGrid1->datasetModel()->reload();
        openSeconds = Seconds(start);
        openRows = review->DBGrid1->rows();

        start = std::chrono::steady_clock::now();
        // March 2026 covers register rows 158,111 to 162,354, which is 4,244 rows, and 212 of them
        // belong to TR07. The filter thus keeps 212 of the account's 10,000 rows.
        trust::RegisterFilter f{"03/01/2026", "03/31/2026", "", "", "", ""};
        std::string why;
        data.tblTrust1.setFilter(trust::RegisterFilterExpression(f, &why).value_or(""));
        // Moves to the newest row that passes the filter before the grid reloads, as on opening,
        // so both figures cover the same kind of work.
        data.tblTrust1.last();
        review->DBGrid1->datasetModel()->reload();
        filterSeconds = Seconds(start);
        filterRows = review->DBGrid1->rows();

        state.PauseTiming();
        // The form goes first, while Data and the tables behind it still exist.
        review.reset();
        Data = nullptr;
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    ui::installPrompt(old);
    std::printf("rows shown: %d on opening, %d under the date filter\n", openRows, filterRows);
    std::printf("figure review_open_%d: %.3f s\n", Rows, openSeconds);
    std::printf("figure review_date_filter_%d: %.3f s\n", Rows, filterSeconds);
}

constexpr int UnclearedRows = 50000;

// Puts the whole register in one account, so the account's view spans the entire table. No field
// for clearing is written, which leaves the rows open for the marking view's filter.
void FillUncleared(const std::string& folder)
{
    core::LayOutDataFolder(folder);
    xbase::Table b(core::FileInFolder(folder, "BANKTRST.DBF"));
    xbase::Table t(core::FileInFolder(folder, "TRUST1.DBF"));
    b.open(xbase::OpenMode::Exclusive);
    t.open(xbase::OpenMode::Exclusive);
    b.append();
    b.setString("TRUST_NAME", "TR01");
    b.post();
    const base::Date start = base::Date::fromYmd(2025, 1, 1);
    for (int r = 0; r < UnclearedRows; ++r) {
        t.append();
        t.setString("TRUST_NAME", "TR01");
        // Dates start over after each 365 rows, so file order is not date order here, unlike in
        // Fill: row 364 is 2025-12-31 and row 365 is 2025-01-01 again.
        t.setDate("REC_DATE", start.addDays(r % 365));
        if (r % 3 == 0) {
            t.setCurrency("DEP_AMOUNT", base::Currency::parse("125.00"));
        } else {
            t.setCurrency("CHK_AMOUNT", base::Currency::parse("40.00"));
            t.setInteger("CHK_NUM", 1000 + r);
        }
        t.setString("DESC", "Entry " + std::to_string(r));
        t.post();
    }
}

// Times marking and committing separately on one table. Commit works on the marks the first call
// leaves, so the two cannot be swapped or run alone.
void BM_MarkAllEntries(benchmark::State& state)
{
    bench::QuietPrompt quiet;
    ui::Prompt* old = ui::installPrompt(&quiet);
    double markSeconds = 0, commitSeconds = 0;
    int marked = 0, committed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        char tmpl[] = "/tmp/qv_bench_trust_XXXXXX";
        const std::string folder = mkdtemp(tmpl);
        FillUncleared(folder);
        {
            // The inner block destroys this object before the folder is removed.
            TData data;
            data.Connect(folder);
            Data = &data;
            data.TrustAccount = "TR01";
            // No form is opened here, so the bench prepares the view itself: acquire both tables,
            // choose their indexes, find the account's row, show that account, then filter. Each
            // step works on what the earlier ones set up.
            data.AcquireTable(data.tblBankTrust);
            data.AcquireTable(data.tblTrust1);
            data.SetIndexName(data.tblBankTrust, "TRUST_NAME");
            data.SetIndexName(data.tblTrust1, "POOL_NUM");
            const auto account = trust::CurrentTrustAccountRow(data);
            // The dereference relies on the TR01 row that FillUncleared writes to BANKTRST, the
            // same name that was put in TrustAccount.
            trust::ShowAccount(data.tblTrust1, *account);
            data.tblTrust1.setFilter(trust::kUnclearedFilter);
            state.ResumeTiming();

            auto start = std::chrono::steady_clock::now();
            // Marks whatever the account view and filter let through, so both must be set by now.
            marked = trust::MarkAllEntries(data.tblTrust1);
            markSeconds = Seconds(start);
            start = std::chrono::steady_clock::now();
            committed = trust::CommitClearedMarks(data.tblTrust1);
            commitSeconds = Seconds(start);

            state.PauseTiming();
            // The view is released while data is still alive and Data still points at it.
            trust::ReleaseAccountView(data);
            Data = nullptr;
        }
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
    }
    ui::installPrompt(old);
    // The counts are printed but not checked; with the data above, 50,000 is the number to look
    // for in both.
    std::printf("rows marked: %d, committed: %d\n", marked, committed);
    std::printf("figure mark_all_entries_%d: %.3f s\n", UnclearedRows, markSeconds);
    std::printf("figure commit_cleared_marks_%d: %.3f s\n", UnclearedRows, commitSeconds);
}

} // namespace

// The unit applies to the framework's own report; the figure lines printed by the functions are in
// seconds.
BENCHMARK(BM_Review)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkAllEntries)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which the review form and its grid need in order to
    // exist at all.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
