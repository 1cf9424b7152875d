// The investor ACH file of one month from the check history of 10,000 and 50,000 accounts (two
// investor shares each, 12 months of checks: 24 history rows an account, 800 investors paid by
// ACH), against a SQLite program doing the same row work: the range's rows read in check-number
// order through the date index, the investors read, one credit per investor and check, the rows
// of the credits written marked exported in one commit. Both write a file of the same entries; the
// run fails when the entries, their total or the rows marked differ. Prints
// `figure investor_ach_file_<n>: <s> s`, `figure investor_ach_file_sqlite_<n>: <s> s`,
// `ratio investor_ach_file_<n>: <x>` and `ratio investor_ach_file_growth: <x>` (50,000 over
// 10,000 time, 5.0 is linear), and the processor times (`cpu investor_ach_file_<n>`).
// QV_BENCH_SIZES="10000,50000" chooses the sizes; QV_BENCH_KEEP=<dir> keeps the data folders there.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "servicing/AchExport.h"
#include "CpuTime.h"
#include "LoanFolder.h"
#include "QuietPrompt.h"
#include "SqlitePeer.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QApplication>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

// Tied to RowOf, which gives investors 0 to 499 the first share and 500 to 799 the second, and
// steps the check numbers by this count each month. A smaller count would leave history rows
// without an investor record and let the check numbers of neighbouring months overlap.
constexpr int kInvestors = 800;
// Both sides export February 2024, which is month 10 counted from 0. With fewer than 11 months no
// row falls in that range, and main fails a run without entries.
constexpr int kMonths = 12;

using bench::Seconds;
using bench::Sizes;

std::string Inv(int k)
{
    char b[16];
    std::snprintf(b, sizeof b, "I%05d", k);
    return b;
}

// History row r of account i: month r / 2, investor share r % 2.
struct Row {
    std::string inv;
    long chkNum;
    long cents;
};
// Both sides take their rows from here, so their data can't drift apart. A check number belongs to
// one month and one investor, so accounts sharing an investor land on the same check. Account
// 1234, row 21: month 10, share 1, investor 500 + 34 = 534, check 10000 + 8000 + 534 = 18534,
// 41145 + 77 = 41222 cents.
Row RowOf(int i, int r)
{
    const int month = r / 2, share = r % 2;
    const int inv = share == 0 ? i % 500 : 500 + i % 300;
    return {Inv(inv), 10000L + month * kInvestors + inv, share == 0 ? 61717L + i % 97 : 41145L + i % 89};
}

// Month 0 is April 2023. Month 8 gives m = 12 and stays in 2023, month 9 gives 13 and becomes
// January 2024, month 10 is 10 February 2024. The year wraps once, so month must not pass 20.
base::Date MonthDate(int month)
{
    const int m = 4 + month;
    return base::Date::fromYmd(m > 12 ? 2024 : 2023, m > 12 ? m - 12 : m, 10);
}

struct Outcome {
    int entries = 0;
    long long cents = 0;
    // Counts history rows, not credits: at 10,000 accounts the two shares of one month make 20,000
    // rows for 800 entries.
    int marked = 0;
};

// ---- the engine
Outcome RunEngine(int accounts, double& seconds, double& cpuSeconds)
{
    // mkdtemp writes the unique folder name over the X's, so the template has to be a writable
    // array.
    char tmpl[] = "/tmp/qv_bench_invach_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    core::LayOutDataFolder(folder);
    {
        // The exclusive tables live in this block only, so they are gone before TData connects to
        // the same folder.
        xbase::Table k(core::FileInFolder(folder, "BANKTRST.DBF"));
        xbase::Table v(core::FileInFolder(folder, "INVESTOR.DBF"));
        for (xbase::Table* t : {&k, &v})
            t->open(xbase::OpenMode::Exclusive);
        k.append();
        k.setString("TRUST_NAME", "SERVACCT");
        k.setString("TR_BKIDM", "123456780");
        k.setString("TR_BKNAME", "FIRST TEST BANK");
        k.setString("TRCKG_ACCT", "1234 5678 9012");
        k.post();
        for (int j = 0; j < kInvestors; ++j) {
            v.append();
            v.setString("INV_NUM", Inv(j));
            v.setString("INV_NAME", "INVESTOR " + std::to_string(j));
            v.setString("I_BK_ABA", "222000037");
            v.setString("I_BK_ACCT", "9876 " + std::to_string(j));
            v.setString("I_BK_TCODE", "22");
            v.setString("INV_SSN", "123456789");
            v.setBoolean("DIRECT_DEP", true);
            v.post();
        }
        // Month after month, as the check runs write them.
        bench::FillWithoutIndex(folder, "CHK_HIST", [&](xbase::Table& f) {
            // The peer inserts in the same nesting, so both histories hold their rows in the same
            // order. Month m owns rows 2m and 2m + 1 of an account: 20 and 21 for February 2024.
            for (int m = 0; m < kMonths; ++m)
                for (int i = 0; i < accounts; ++i)
                    for (int r = 2 * m; r < 2 * m + 2; ++r) {
                        const Row row = RowOf(i, r);
                        f.append();
                        f.setString("ACCOUNT", std::to_string(100000 + i));
                        f.setString("INV_NUM", row.inv);
                        f.setInteger("CHK_NUM", row.chkNum);
                        f.setDate("CHK_DATE", MonthDate(r / 2));
                        // Scale / 100 is the raw amount of one cent, so whole cents become
                        // currency without floating point. The exported total is divided by the
                        // same factor below.
                        f.setCurrency("TOTAL_CHK", base::Currency::fromRaw(row.cents * (base::Currency::Scale / 100)));
                        f.setBoolean("DIRECT_DEP", true);
                        f.post();
                    }
        });
    }
    TfrmMain::SetDataPath(folder);
    Outcome o;
    {
        TData data;
        data.Connect(folder);
        // The global points at a local of this block, which is why it is set back to null before
        // the block ends.
        Data = &data;
        data.UserName = "ADMIN";
        data.CompanyName = "TEST SERVICING CO";
        data.CompanyTaxId = "123456789";
        for (xbase::Table* t : {&data.tblBankTrust, &data.tblInvestors, &data.tblChkHist})
            data.AcquireTable(*t);
        // Set before the clock starts, so choosing the order is not part of the figure.
        data.SetIndexName(data.tblChkHist, "CHK_NUM");
        servicing::AchExportRequest request;
        // These bounds must name the same days as the two date strings RunPeer binds. They take in
        // month 10 alone.
        request.from = base::Date::fromYmd(2024, 2, 1);
        request.to = base::Date::fromYmd(2024, 2, 29);
        request.effective = base::Date::fromYmd(2024, 3, 1);
        request.path = folder + "/EXPORT_INV_PMT1.ACH";
        request.created = base::DateTime{base::Date::fromYmd(2024, 2, 29), 0};
        const auto start = std::chrono::steady_clock::now();
        const double cpu = bench::CpuNow();
        const servicing::AchExportOutcome out = servicing::WriteInvestorAchFile(data, request, {});
        seconds = Seconds(start);
        cpuSeconds = bench::CpuSince(cpu);
        // A failed export does not end the run here; main's comparison with the peer decides the
        // exit code.
        if (!out.written)
            std::fprintf(stderr, "not written: %s\n", out.error.c_str());
        o.entries = out.entries;
        o.cents = out.total.raw() / (base::Currency::Scale / 100);
        xbase::Table& h = data.tblChkHist;
        // Walks the history outside the timed part and without regard to the date range, so a row
        // marked in another month would also show as a difference. Each comparison adds 0 or 1.
        for (h.first(); !h.eof(); h.next())
            o.marked += h.asString("DIRECT_ACH") == "A";
        for (xbase::Table* t : {&data.tblBankTrust, &data.tblInvestors, &data.tblChkHist})
            data.ReleaseTable(*t);
        Data = nullptr;
    }
    bench::RemoveFolder(folder, accounts);
    return o;
}

// ---- the peer
using namespace bench::sql;

Outcome RunPeer(int accounts, double& seconds, double& cpuSeconds)
{
    char tmpl[] = "/tmp/qv_bench_invach_sql_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/peer.sqlite").c_str(), &db);
    // Comes before the first BEGIN because SQLite can't switch to WAL inside a transaction. With
    // NORMAL, a commit in WAL mode doesn't wait for the log to be synced, which shortens the timed
    // commit.
    Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    // No index holds direct_ach, so the timed update changes table rows without index upkeep. The
    // default '' lets the insert leave that column out and reads as not exported.
    Exec(db, "CREATE TABLE investor(inv_num TEXT PRIMARY KEY, inv_name TEXT, aba TEXT, acct TEXT, tcode TEXT,"
             " ssn TEXT, direct_dep INTEGER);"
             "CREATE TABLE chk_hist(account TEXT, inv_num TEXT, chk_num INTEGER, chk_date TEXT, total_chk INTEGER,"
             " direct_dep INTEGER, direct_ach TEXT DEFAULT '');"
             "CREATE INDEX h_inv ON chk_hist(inv_num, account); CREATE INDEX h_acct ON chk_hist(account, inv_num, chk_date);"
             "CREATE INDEX h_num ON chk_hist(chk_num); CREATE INDEX h_invdate ON chk_hist(inv_num, chk_date);"
             "CREATE INDEX h_date ON chk_hist(chk_date);");
    Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO investor VALUES(?,?,?,?,?,?,1)", -1, &st, nullptr);
    for (int j = 0; j < kInvestors; ++j) {
        const std::string inv = Inv(j), name = "INVESTOR " + std::to_string(j), acct = "9876 " + std::to_string(j);
        sqlite3_bind_text(st, 1, inv.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        // Literals outlive the statement and can be bound as static; the strings built in each
        // pass don't, so SQLite is told to copy those.
        sqlite3_bind_text(st, 3, "222000037", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, acct.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, "22", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 6, "123456789", -1, SQLITE_STATIC);
        Check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO chk_hist(account, inv_num, chk_num, chk_date, total_chk, direct_dep) VALUES(?,?,?,?,?,1)",
                       -1, &st, nullptr);
    for (int m = 0; m < kMonths; ++m)
        for (int i = 0; i < accounts; ++i)
            for (int r = 2 * m; r < 2 * m + 2; ++r) {
                const Row row = RowOf(i, r);
                const std::string account = std::to_string(100000 + i), date = Dtos(MonthDate(r / 2));
                sqlite3_bind_text(st, 1, account.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, row.inv.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(st, 3, row.chkNum);
                sqlite3_bind_text(st, 4, date.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(st, 5, row.cents);
                Check(sqlite3_step(st), db, "insert");
                sqlite3_reset(st);
            }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");

    Outcome o;
    // From here the clock takes in the investors read, the credits gathered, the file written and
    // the marks committed; the load above stays out.
    const auto start = std::chrono::steady_clock::now();
    const double cpu = bench::CpuNow();
    struct Investor {
        std::string name, aba, acct, tcode, ssn;
    };
    std::map<std::string, Investor> investors;
    sqlite3_prepare_v2(db, "SELECT inv_num, inv_name, aba, acct, tcode, ssn FROM investor WHERE direct_dep", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        investors[Text(st, 0)] = {Text(st, 1), Text(st, 2), Text(st, 3), Text(st, 4), Text(st, 5)};
    sqlite3_finalize(st);
    // The rows of one check and investor, summed. The rowids are kept so that marking needs no
    // second search. One row already marked "A" makes the whole credit exported, and then it is
    // neither written nor marked.
    struct Credit {
        std::string inv;
        long chkNum;
        long long cents = 0;
        bool exported = false;
        std::vector<sqlite3_int64> rows;
    };
    std::vector<Credit> credits;
    // Holds positions in credits, not pointers, since the vector may move its elements as it
    // grows. The vector itself keeps the order of first sight, which is check-number order.
    std::map<std::pair<long, std::string>, std::size_t> index;
    // INDEXED BY makes the prepare fail rather than let SQLite pick another index. The date index
    // doesn't deliver check order, so the rows are sorted; rowid settles ties between rows of one
    // check.
    sqlite3_prepare_v2(db,
                       "SELECT rowid, inv_num, chk_num, total_chk, direct_ach FROM chk_hist INDEXED BY h_date"
                       " WHERE chk_date BETWEEN ? AND ? AND direct_dep ORDER BY chk_num, rowid",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, "20240201", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "20240229", -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string inv = Text(st, 1);
        const long num = static_cast<long>(sqlite3_column_int64(st, 2));
        // emplace leaves an existing key alone. For a new key it stores the position the push_back
        // below is about to fill, so the two steps belong together.
        auto [it, added] = index.emplace(std::make_pair(num, inv), credits.size());
        if (added)
            credits.push_back({inv, num, 0, false, {}});
        // Taken after the push_back, which could have left an earlier reference dangling.
        Credit& c = credits[it->second];
        c.cents += sqlite3_column_int64(st, 3);
        c.exported = c.exported || Text(st, 4) == "A";
        c.rows.push_back(sqlite3_column_int64(st, 0));
    }
    sqlite3_finalize(st);
    std::string file;
    for (const Credit& c : credits) {
        // Tested with count before the operator[] below, which would add an empty investor for an
        // unknown number. The marking loop repeats this condition, so the rows marked are those of
        // the entries written.
        if (c.exported || !investors.count(c.inv))
            continue;
        const Investor& v = investors[c.inv];
        char line[200];
        // The widths add up to 94 characters before the line end: 3 + 9 + 17 + 10 + 15 + 22 + 3 +
        // 15. They are minimums, so a longer value would shift the fields after it.
        std::snprintf(line, sizeof line, "622%-9s%-17s%010lld%-15s%-22s  0%015ld\r\n", v.aba.c_str(), v.acct.c_str(),
                      c.cents, v.ssn.c_str(), v.name.c_str(), c.chkNum);
        file += line;
        ++o.entries;
        o.cents += c.cents;
    }
    // The temporary stream is closed at the end of this statement, so handing the file over falls
    // within the timed part.
    std::ofstream(folder + "/EXPORT_INV_PMT1.ACH", std::ios::binary) << file;
    // One transaction for all the marks; without it each update would commit by itself.
    Exec(db, "BEGIN");
    sqlite3_prepare_v2(db, "UPDATE chk_hist SET direct_ach='A' WHERE rowid=?", -1, &st, nullptr);
    for (const Credit& c : credits)
        if (!c.exported && investors.count(c.inv))
            for (sqlite3_int64 r : c.rows) {
                sqlite3_bind_int64(st, 1, r);
                Check(sqlite3_step(st), db, "update");
                sqlite3_reset(st);
            }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    // Read after the COMMIT, so the commit counts towards the peer's time.
    seconds = Seconds(start);
    cpuSeconds = bench::CpuSince(cpu);
    sqlite3_prepare_v2(db, "SELECT count(*) FROM chk_hist WHERE direct_ach='A'", -1, &st, nullptr);
    sqlite3_step(st);
    o.marked = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::QuietPrompt quiet;
    ui::installPrompt(&quiet);
    std::vector<double> ours;
    int rc = 0;
    const std::vector<int> sizes = Sizes();
    for (int n : sizes) {
        double engine = 0, peer = 0, engineCpu = 0, peerCpu = 0;
        const Outcome a = RunEngine(n, engine, engineCpu);
        const Outcome b = RunPeer(n, peer, peerCpu);
        std::printf("accounts %d: entries %d / %d, total %lld / %lld cents, rows marked %d / %d\n", n, a.entries,
                    b.entries, a.cents, b.cents, a.marked, b.marked);
        // The test for zero entries keeps two equally empty outcomes from passing. A failure sets
        // the exit code, but the figures are still printed and the next size still runs.
        if (a.entries != b.entries || a.cents != b.cents || a.marked != b.marked || a.entries == 0) {
            std::printf("FAILED: the outcomes differ at %d accounts\n", n);
            rc = 1;
        }
        std::printf("figure investor_ach_file_%d: %.3f s\n", n, engine);
        std::printf("figure investor_ach_file_sqlite_%d: %.3f s\n", n, peer);
        std::printf("ratio investor_ach_file_%d: %.2f\n", n, engine / peer);
        std::printf("cpu investor_ach_file_%d: %.3f s, peer %.3f s, ratio %.2f\n", n, engineCpu, peerCpu,
                    engineCpu / peerCpu);
        ours.push_back(engine);
        std::fflush(stdout);
    }
    // Growth needs exactly two sizes and divides the second by the first: 0.2 s and 1.0 s at the
    // default sizes print 5.00 (sizes 5.0x).
    if (ours.size() == 2 && ours[0] > 0)
        std::printf("ratio investor_ach_file_growth: %.2f (sizes %.1fx)\n", ours[1] / ours[0],
                    double(sizes[1]) / sizes[0]);
    (void)argc;
    (void)argv;
    return rc;
}
