// The report engine on a payment ledger of 20,000 rows grouped by investor and account, from the
// DBF tables to the page model and on into a PDF file.
#include "report/Render.h"
#include "report/Report.h"
#include "xbase/Table.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <sys/resource.h>

namespace {

// QV_REPORT_ROWS sets the ledger's size: 120000 rows give about 2,000 pages of "Page n of m".
int Rows = 20000;
// With 20 payments an account this makes 500 rows an investor, and main rounds Rows to a multiple
// of 500 so that no investor or account is left part full.
constexpr int AccountsPerInvestor = 25;  // 20 payments an account
// Follows from Rows: 20000 / 20 / 25 = 40. main works it out again once QV_REPORT_ROWS is read,
// which has to happen before buildData writes the investor table.
int Investors = 40;

// Set by buildData, so nothing that reads it may run earlier. The memo folders lie inside it too,
// and main removes the whole tree at the end.
std::string folder;

// The payment dates that buildData writes run from February 2022 to September 2023, so the
// selection is evaluated on each row but drops none. Each payment also finds its investor, as
// buildData numbers the investors from the same division. The total page count in the header can't
// be known until the last page has been laid out.
const char* LedgerReport = R"RPT(title "Investor Payment Ledger"
page size=letter margins=0.5in
font Body family="Arial" size=8
font Bold family="Arial" size=8 bold
table Pay file="PAYMENTS.DBF"
table Investor file="INVESTOR.DBF" join=left on="Pay.INV_NUM = INV_NUM"
selection {Pay.DATE_REC} in Date (2020, 01, 01) to Date (2029, 12, 31)
group {Pay.INV_NUM}
group {Pay.ACCOUNT}
sort {Pay.PMT_NUM}
formula InvName = IIF(IsNull({Investor.INV_NAME}), '(no investor row)', Trim({Investor.INV_NAME}))
section page-header height=30
  text 0 0 300 12 "Investor Payment Ledger" font=Bold
  field 340 0 200 12 "'Page ' & PageNumber & ' of ' & TotalPageCount" align=right
  text 0 16 60 10 "Pmt #"
  text 60 16 70 10 "Received"
  text 300 16 80 10 "Interest" align=right
  text 380 16 80 10 "Principal" align=right
  text 460 16 80 10 "Total" align=right
  line 0 28 540 28
end
section group-header group=1 height=14
  field 0 0 300 12 "{Pay.INV_NUM} + '  ' + {@InvName}" font=Bold
end
section group-header group=2 height=12
  field 10 0 200 10 "'Account ' + {Pay.ACCOUNT}"
end
section details height=10
  field 0 0 60 10 {Pay.PMT_NUM}
  field 60 0 70 10 {Pay.DATE_REC} format="mm/dd/yyyy"
  field 300 0 80 10 {Pay.INTEREST} format="###,###,##0.00" align=right
  field 380 0 80 10 {Pay.PRINCIPAL} format="###,###,##0.00" align=right
  field 460 0 80 10 "{Pay.INTEREST} + {Pay.PRINCIPAL}" format="###,###,##0.00" align=right
end
section group-footer group=2 height=14
  text 10 0 200 10 "Account total"
  summary 300 0 80 10 sum {Pay.INTEREST} group=2 format="###,###,##0.00" align=right
  summary 380 0 80 10 sum {Pay.PRINCIPAL} group=2 format="###,###,##0.00" align=right
end
section group-footer group=1 height=18
  text 0 0 200 12 "Investor total" font=Bold
  summary 300 0 80 12 sum {Pay.INTEREST} group=1 format="###,###,##0.00" align=right font=Bold
  summary 380 0 80 12 sum {Pay.PRINCIPAL} group=1 format="###,###,##0.00" align=right font=Bold
  summary 460 0 80 12 count {Pay.PMT_NUM} group=1 align=right
end
section report-footer height=20
  text 0 4 200 12 "Grand total" font=Bold
  summary 300 4 80 12 sum {Pay.INTEREST} format="###,###,##0.00" align=right font=Bold
  summary 380 4 80 12 sum {Pay.PRINCIPAL} format="###,###,##0.00" align=right font=Bold
end
)RPT";

void buildData() {
    // The process id keeps two runs at the same time out of each other's tables.
    folder = (std::filesystem::temp_directory_path() / ("qvbench-report-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    xbase::createTable(folder + "/INVESTOR.DBF", "INV_NUM,Char,8;INV_NAME,Char,40;");
    {
        // The inner block ends this exclusive handle's life before the payments table is made and
        // long before a report opens the file.
        xbase::Table t(folder + "/INVESTOR.DBF");
        t.open(xbase::OpenMode::Exclusive);
        for (int i = 0; i < Investors; ++i) {
            t.append();
            char num[16];
            std::snprintf(num, sizeof num, "I%05d", i);
            t.setString("INV_NUM", num);
            t.setString("INV_NAME", std::string("Investor number ") + std::to_string(i));
            t.post();
        }
    }
    xbase::createTable(folder + "/PAYMENTS.DBF",
                       "INV_NUM,Char,8;ACCOUNT,Char,10;PMT_NUM,Numeric,4;DATE_REC,Date,8;INTEREST,Numeric,12,2;PRINCIPAL,Numeric,12,2;");
    xbase::Table t(folder + "/PAYMENTS.DBF");
    t.open(xbase::OpenMode::Exclusive);
    // Rows in no useful order, so that the report has to sort them.
    for (int k = 0; k < Rows; ++k) {
        // Steps through the row numbers by a prime, so each i from 0 to Rows - 1 comes up once as
        // long as Rows is no multiple of 7919. With 20000 rows k = 1, 2, 3 give i = 7919, 15838,
        // 3757. The product is taken in long long because an int would overflow once k passes
        // 271,181.
        int i = static_cast<int>((static_cast<long long>(k) * 7919) % Rows);
        // The row number alone decides where a payment belongs: i = 7919 gives account 395 and
        // payment 20, and 395 / 25 puts it with investor 15.
        int account = i / 20, pmt = i % 20 + 1;
        int investor = account / AccountsPerInvestor;
        char inv[16], acct[16];
        std::snprintf(inv, sizeof inv, "I%05d", investor);
        std::snprintf(acct, sizeof acct, "A%06d", account);
        t.append();
        t.setString("INV_NUM", inv);
        t.setString("ACCOUNT", acct);
        t.setInteger("PMT_NUM", pmt);
        // Payment 1 falls on 2022-02-15 and payment 20 on 2023-09-15, inside the report's date
        // selection. Dates moved outside it would shrink the record count without any error here.
        t.setDate("DATE_REC", base::Date::fromYmd(2022, 1, 15).addMonths(pmt));
        t.setFloat("INTEREST", 400.0 + (i % 97) * 0.37);
        t.setFloat("PRINCIPAL", 150.0 + (i % 53) * 1.11);
        t.post();
    }
    // The benchmarks ask for this file as qv_ledger.rpt and QV_LEDGER.RPT, so on a file system
    // that tells cases apart they depend on Report::load finding it whatever the case.
    std::FILE* f = std::fopen((folder + "/QV_LEDGER.Rpt").c_str(), "w");
    std::fputs(LedgerReport, f);
    std::fclose(f);
}

// The benchmarks leave their results here for main to print after the library has finished. A
// benchmark left out by a command line filter leaves its fields at zero, which is why main tests
// them before dividing.
struct Figures {
    double modelMs = 0, pdfMs = 0;
    double buildMs = 0, writeMs = 0;  // the pages and the PDF file of the same run
    std::size_t pages = 0, records = 0;
} figures;

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Loading the report definition is inside the timed part here, while BM_ReportToPdf loads once
// before its loop. The two figures therefore differ by more than the PDF writing.
void BM_ReportModel(benchmark::State& state) {
    double best = 1e18;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        report::Report r = report::Report::load(folder + "/qv_ledger.rpt");
        r.setDataPath(folder);
        report::PageModel m = r.run();
        best = std::min(best, msSince(t0));
        figures.pages = m.pages.size();
        figures.records = m.records;
        benchmark::DoNotOptimize(m);
    }
    figures.modelMs = best;
    state.counters["pages"] = static_cast<double>(figures.pages);
}
// The fixed count makes the reported figure the best of three runs instead of leaving the number
// of runs to the library.
BENCHMARK(BM_ReportModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportToPdf(benchmark::State& state) {
    report::Report r = report::Report::load(folder + "/QV_LEDGER.RPT");
    r.setDataPath(folder);
    double best = 1e18;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        report::PageModel m = r.run();
        const double building = msSince(t0);
        auto t1 = std::chrono::steady_clock::now();
        report::writePdf(m, folder + "/ledger.pdf");
        const double writing = msSince(t1);
        // The two parts are kept as a pair from the fastest whole run. Taking the minimum of each
        // separately could mix two runs, and then buildMs + writeMs would no longer equal pdfMs.
        if (building + writing < best) {
            best = building + writing;
            figures.buildMs = building;
            figures.writeMs = writing;
        }
    }
    figures.pdfMs = best;
    // Each iteration writes to the same path, so this is the size of the last PDF.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder + "/ledger.pdf"));
}
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// A notes report whose one memo runs on over many pages, with "Page n of m": its cost should
// grow with the memo's length, not with the length times the pages.
const char* MemoReport = R"RPT(title "Account Notes"
page size=letter margins=0.5in
font Body family="Arial" size=9
table Notes file="NOTES.DBF"
section page-header height=14
  text 0 0 300 12 "Account notes"
end
section details
  field 0 0 60 12 {Notes.ACCOUNT}
  field 70 0 470 12 {Notes.NOTE} grow
end
section page-footer height=14
  field 340 0 200 12 "'Page ' & PageNumber & ' of ' & TotalPageCount" align=right
end
)RPT";

// A folder for each length, since both lengths use the same table and report file names.
std::string memoFolder(int lines) { return folder + "/memo" + std::to_string(lines); }

// Writes a single row whose memo holds all the lines, so the page count comes from one growing
// field and not from the number of records.
void buildMemo(int lines) {
    const std::string dir = memoFolder(lines);
    std::filesystem::create_directories(dir);
    xbase::createTable(dir + "/NOTES.DBF", "ACCOUNT,Char,10;NOTE,Memo;");
    std::string memo;
    for (int i = 1; i <= lines; ++i)
        memo += "Call " + std::to_string(i) + ": the borrower asked about the escrow shortage and the new payment; "
                "we sent the analysis again and agreed to call back next week.\r\n";
    xbase::Table t(dir + "/NOTES.DBF");
    t.open(xbase::OpenMode::Exclusive);
    t.append();
    t.setString("ACCOUNT", "A000001");
    t.setString("NOTE", memo);
    t.post();
    std::FILE* f = std::fopen((dir + "/QV_NOTES.RPT").c_str(), "w");
    std::fputs(MemoReport, f);
    std::fclose(f);
}

// Keyed by the number of lines. The map's order makes main print the shorter memo first.
std::map<int, double> memoMs;
std::map<int, std::size_t> memoPages;

// The memo is built before the loop and stays out of the time. No data path is set, unlike in the
// ledger runs: the report and its table lie in the same folder.
void BM_LongMemo(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    buildMemo(lines);
    double best = 1e18;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        report::Report r = report::Report::load(memoFolder(lines) + "/QV_NOTES.RPT");
        report::PageModel m = r.run();
        best = std::min(best, msSince(t0));
        memoPages[lines] = m.pages.size();
        benchmark::DoNotOptimize(m);
    }
    memoMs[lines] = best;
    state.counters["pages"] = static_cast<double>(memoPages[lines]);
}
// main looks up 1000 and 4000 by value for its ratio, so a change to these arguments has to be
// made there as well.
BENCHMARK(BM_LongMemo)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// One run of the ledger into a PDF in a process of its own, as a user's print run is: its wall
// time and its peak memory (the benchmarks above run it again and again in one process).
int oneRun(const char* dir) {
    // The clock starts with QGuiApplication already up, so process start and Qt's own start are
    // not in the wall time, though their memory does count towards the peak.
    auto t0 = std::chrono::steady_clock::now();
    report::Report r = report::Report::load(std::string(dir) + "/QV_LEDGER.RPT");
    r.setDataPath(dir);
    report::PageModel m = r.run();
    report::writePdf(m, std::string(dir) + "/one.pdf");
    const double ms = msSince(t0);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("figure report_one_run_wall: %.0f ms (%zu pages)\n", ms, m.pages.size());
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024.
    std::printf("figure report_one_run_peak_rss: %.0f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}

int main(int argc, char** argv) {
    // The variable holds the folder the parent has already filled. Returning here matters: the
    // child inherits the variable, and going on would make it build its own data and start a
    // further child.
    if (const char* dir = std::getenv("QV_REPORT_ONE_RUN")) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return oneRun(dir);
    }
    // Rounds down to whole investors, with 1000 as the floor: 120750 becomes 120500, and text that
    // isn't a number counts as 0 and becomes 1000.
    if (const char* rows = std::getenv("QV_REPORT_ROWS")) Rows = std::max(1000, std::atoi(rows)) / 500 * 500;
    Investors = std::max(1, Rows / 20 / AccountsPerInvestor);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    buildData();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("figure report_records: %zu records of %d rows\n", figures.records, Rows);
    std::printf("figure report_pages: %zu pages\n", figures.pages);
    std::printf("figure report_page_model: %.0f ms\n", figures.modelMs);
    std::printf("figure report_to_pdf: %.0f ms\n", figures.pdfMs);
    if (figures.pdfMs > 0) std::printf("figure report_rows_per_second: %.0f rows/s\n", Rows / (figures.pdfMs / 1000.0));
    std::printf("figure report_page_building: %.0f ms\n", figures.buildMs);
    std::printf("figure report_pdf_write: %.0f ms\n", figures.writeMs);
    if (figures.buildMs > 0) std::printf("ratio report_pdf_write_over_page_building: %.2f\n", figures.writeMs / figures.buildMs);
    // The child writes to the same stdout. Without the flush, figures still in this process's
    // buffer would come out after the child's when the output goes to a pipe or a file.
    std::fflush(stdout);
    // The link is resolved here because /proc/self inside the shell's command would name another
    // process.
    const std::string child = "QV_REPORT_ONE_RUN='" + folder + "' '" + std::filesystem::read_symlink("/proc/self/exe").string() + "'";
    if (std::system(child.c_str()) != 0) std::printf("figure report_one_run_wall: failed\n");
    for (auto& [lines, ms] : memoMs)
        std::printf("figure report_memo_%d_lines: %.0f ms (%zu pages)\n", lines, ms, memoPages[lines]);
    // The counts are tested first because operator[] would insert a missing length. Time that
    // grows with the memo gives a ratio near 4; time that grows with length times pages gives one
    // near 16.
    if (memoMs.count(1000) && memoMs.count(4000) && memoMs[1000] > 0)
        std::printf("ratio report_memo_4000_over_1000: %.2f\n", memoMs[4000] / memoMs[1000]);
    std::error_code ec;
    // With the error code the removal doesn't throw, so a folder that can't be deleted doesn't
    // fail a finished run.
    std::filesystem::remove_all(folder, ec);
    return 0;
}
