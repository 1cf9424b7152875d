// The payment import's batch check over a lockbox file of one payment per loan at 10,000 and
// 50,000 loans, against a SQLite program doing the same row work: each work row read, its
// borrower and loan sought by account, the loan's type and status read, the account looked up
// among those seen. Both must accept the batch, and both must refuse it when its last row
// repeats an account (the run fails otherwise). Prints `figure payment_check_<n>: <s> s`,
// `figure payment_check_sqlite_<n>: <s> s`, `ratio payment_check_<n>: <x>` and
// `ratio payment_check_growth: <x>`, and the processor times (`cpu payment_check_<n>`).
// QV_BENCH_SIZES="10000,50000" chooses the sizes.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/UserNames.h"
#include "servicing/PaymentImport.h"
#include "CpuTime.h"
#include "LoanFolder.h"
#include "QuietPrompt.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QApplication>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <stdlib.h>

namespace {

using bench::Seconds;
using bench::Sizes;

// Used for the loans, the lockbox files and the peer's tables alike, so every lockbox account
// exists on both sides. Loan 0 is L100000, loan 9,999 is L109999.
std::string Account(int i)
{
    return "L" + std::to_string(100000 + i);
}

// With repeatLast the last row takes the account of the first and keeps its own check number: at
// 10,000 loans row 9,999 reads L100000 with check 14999. The repeat sits at the very end, so the
// other rows come first. It takes at least two loans, since a single row has nothing to repeat.
void WriteLockbox(const std::string& path, int loans, bool repeatLast)
{
    // Binary mode keeps the \r\n as written on every platform.
    std::ofstream csv(path, std::ios::binary);
    csv << "LOCKBOX,ACCOUNT,AMT_REC,CHK_NUM,DATE_REC,COMMENTS\r\n";
    for (int i = 0; i < loans; ++i)
        csv << "LB," << Account(repeatLast && i == loans - 1 ? 0 : i) << ",1028.61," << 5000 + i << ",03/05/2024,\r\n";
}

// Whether the batch was accepted, for the good file and for the one repeating an account.
struct Outcome {
    bool good = false, repeatRefused = false;
};

Outcome RunEngine(int loans, double& seconds, double& cpuSeconds)
{
    char tmpl[] = "/tmp/qv_bench_pmtcheck_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    core::LayOutDataFolder(folder);
    bench::AddLoans(folder, loans, Account, {});
    WriteLockbox(folder + "/lockbox.csv", loans, false);
    WriteLockbox(folder + "/repeat.csv", loans, true);
    TfrmMain::SetDataPath(folder);
    Outcome o;
    {
        TData data;
        data.Connect(folder);
        Data = &data;
        data.UserName = "ADMIN";
        data.UserLevel = 5;
        // The name is derived from UserName, so that must be set first. Both files are read into
        // this one work table.
        const std::string work = folder + "/" + core::TempTableName(data.UserName) + ".DBF";
        for (const char* file : {"lockbox.csv", "repeat.csv"}) {
            const servicing::PaymentFileReading r = servicing::ReadPaymentFile(folder + "/" + file, work);
            xbase::Table t(work);
            t.open();
            // Parsing the file and opening the work table are over by now; only the check is
            // timed.
            const auto start = std::chrono::steady_clock::now();
            const double cpu = bench::CpuNow();
            // The check's result tests true when the batch is refused, hence the negation.
            const bool ok = !servicing::CheckPaymentBatch(data, t, r.header.headers, r.header.lockboxType);
            // Only the good file gives the figure; the repeating one adds a verdict and no time.
            if (std::string(file) == "lockbox.csv") {
                seconds = Seconds(start);
                cpuSeconds = bench::CpuSince(cpu);
                o.good = ok;
            } else {
                o.repeatRefused = !ok;
            }
            // Closed before the next pass reads its file into the same path.
            t.close();
        }
        // Cleared while data still exists, so the global never points at a destroyed object.
        Data = nullptr;
    }
    std::filesystem::remove_all(folder);
    return o;
}

void Exec(sqlite3* db, const char* sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

Outcome RunPeer(int loans, double& seconds, double& cpuSeconds)
{
    char tmpl[] = "/tmp/qv_bench_pmtcheck_sql_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/peer.sqlite").c_str(), &db);
    Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    // The text primary keys bring an index each, which the lookups by account use. The work table
    // has none, as it is read straight through.
    Exec(db, "CREATE TABLE borrower(account TEXT PRIMARY KEY, l_name TEXT);"
             "CREATE TABLE loan(account TEXT PRIMARY KEY, type_loan TEXT, pipestat TEXT);"
             "CREATE TABLE work(c1 TEXT, c2 TEXT, c3 TEXT, c4 TEXT, c5 TEXT, c6 TEXT);");
    Exec(db, "BEGIN");
    sqlite3_stmt* ib = nullptr;
    sqlite3_stmt* il = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO borrower VALUES(?, ?)", -1, &ib, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO loan VALUES(?, 'A', '')", -1, &il, nullptr);
    for (int i = 0; i < loans; ++i) {
        const std::string a = Account(i), name = "Borrower" + std::to_string(i);
        sqlite3_bind_text(ib, 1, a.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ib, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ib);
        // A statement must be reset before it can take new bindings and run again.
        sqlite3_reset(ib);
        sqlite3_bind_text(il, 1, a.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(il);
        sqlite3_reset(il);
    }
    sqlite3_finalize(ib);
    sqlite3_finalize(il);
    Exec(db, "COMMIT");
    Outcome o;
    // The good batch goes first and is timed, then the repeating one, as on the engine's side.
    for (bool repeat : {false, true}) {
        // Without this the second pass would also find the first pass's rows, and be refused for
        // the wrong repeat.
        Exec(db, "DELETE FROM work");
        Exec(db, "BEGIN");
        sqlite3_stmt* iw = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO work VALUES('LB', ?, '1028.61', ?, '03/05/2024', '')", -1, &iw, nullptr);
        for (int i = 0; i < loans; ++i) {
            // The same rule as in WriteLockbox; the two must change together, or the sides would
            // check different batches.
            const std::string a = Account(repeat && i == loans - 1 ? 0 : i), chk = std::to_string(5000 + i);
            sqlite3_bind_text(iw, 1, a.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(iw, 2, chk.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(iw);
            sqlite3_reset(iw);
        }
        sqlite3_finalize(iw);
        Exec(db, "COMMIT");
        // Starts before the statements are prepared, so compiling them counts towards the peer's
        // time.
        const auto start = std::chrono::steady_clock::now();
        const double cpu = bench::CpuNow();
        sqlite3_stmt* rows = nullptr;
        sqlite3_stmt* sb = nullptr;
        sqlite3_stmt* sl = nullptr;
        // Rowid order is the order of insertion, which leaves the repeated account for last.
        sqlite3_prepare_v2(db, "SELECT c2, c3, c4, c5, c6 FROM work ORDER BY rowid", -1, &rows, nullptr);
        sqlite3_prepare_v2(db, "SELECT l_name FROM borrower WHERE account = ?", -1, &sb, nullptr);
        sqlite3_prepare_v2(db, "SELECT type_loan, pipestat FROM loan WHERE account = ?", -1, &sl, nullptr);
        std::unordered_set<std::string> seen;
        bool ok = true;
        // ok is tested first, so the scan stops at the first refused row without fetching another.
        while (ok && sqlite3_step(rows) == SQLITE_ROW) {
            // Copied at once, because SQLite's text pointer holds only until the statement moves
            // on.
            const std::string a = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
            const std::string amount = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
            // May overwrite ok, since the loop is entered only while it is true.
            ok = !amount.empty();
            sqlite3_bind_text(sb, 1, a.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(sl, 1, a.c_str(), -1, SQLITE_TRANSIENT);
            // Each part runs only if the one before held: an empty amount skips both lookups, and
            // an unknown borrower skips the loan.
            ok = ok && sqlite3_step(sb) == SQLITE_ROW && sqlite3_step(sl) == SQLITE_ROW;
            if (ok) {
                const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(sl, 0));
                const std::string stat = reinterpret_cast<const char*>(sqlite3_column_text(sl, 1));
                ok = (type == "A" || type == "I" || type == "M") && stat != "P";
            }
            // Both are reset even when one was never stepped, which does no harm; a statement left
            // on a row would reject the next bind.
            sqlite3_reset(sb);
            sqlite3_reset(sl);
            // insert reports false for an account already in the set. In the repeating batch
            // L100000 went in with the first row, so the last row turns ok false.
            ok = ok && seen.insert(a).second;
        }
        for (sqlite3_stmt* s : {rows, sb, sl})
            sqlite3_finalize(s);
        if (!repeat) {
            // Taken after the statements are finalized, so their release is counted too.
            seconds = Seconds(start);
            cpuSeconds = bench::CpuSince(cpu);
            o.good = ok;
        } else {
            o.repeatRefused = !ok;
        }
    }
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
    return o;
}

} // namespace

int main(int argc, char** argv)
{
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
        std::printf("loans %d: accepted %d / %d, repeated account refused %d / %d\n", n, a.good, b.good,
                    a.repeatRefused, b.repeatRefused);
        // Asks for the right verdicts, not just equal ones: two sides that both refuse the good
        // batch, or both accept the repeat, fail as well.
        if (!a.good || !b.good || !a.repeatRefused || !b.repeatRefused) {
            std::printf("FAILED: the outcomes differ at %d loans\n", n);
            rc = 1;
        }
        std::printf("figure payment_check_%d: %.3f s\n", n, engine);
        std::printf("figure payment_check_sqlite_%d: %.3f s\n", n, peer);
        std::printf("ratio payment_check_%d: %.2f\n", n, engine / peer);
        std::printf("cpu payment_check_%d: %.3f s, peer %.3f s, ratio %.2f\n", n, engineCpu, peerCpu,
                    engineCpu / peerCpu);
        ours.push_back(engine);
        std::fflush(stdout);
    }
    // Only a run of exactly two sizes prints this, and the ratio is meaningful in the order given:
    // second size over first.
    if (ours.size() == 2 && ours[0] > 0)
        std::printf("ratio payment_check_growth: %.2f (sizes %.1fx)\n", ours[1] / ours[0], double(sizes[1]) / sizes[0]);
    (void)argc;
    (void)argv;
    return rc;
}
