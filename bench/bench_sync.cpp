// Posts that wait for the disk (xbase::durability().sync: every acknowledged post survives a
// power loss) against SQLite with WAL and synchronous=FULL, on a table of three tags (an
// 18-byte character key, a number, a date) and SQLite with the same three indexes:
//   batch: 200,000 appends in one transaction (SQLite: one BEGIN ... COMMIT);
//   posts: new rows, one post each (SQLite: one autocommit INSERT each);
//   txn1:  new rows, each in a transaction of its own (SQLite: BEGIN, INSERT, COMMIT);
//   edits: a row's name key changed, one post each (SQLite: one autocommit UPDATE each).
// Each side's fdatasync and fsync calls are counted (the bench's own definitions stand in for
// the C library's) and printed per commit. The tables are compared row by row at the end; a
// difference fails the run. QV_BENCH_BATCH and QV_BENCH_POSTS set smaller runs;
// QV_BENCH_SYNC=0 runs our side without syncs (what the engine costs without the disk).
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include "SqlitePeer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace {
long fdatasyncs = 0, fsyncs = 0;
}

// Counting stand-ins for the C library's calls (the engine and SQLite both resolve to these).
extern "C" int fdatasync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    ++fdatasyncs;
    return real(fd);
}
extern "C" int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    ++fsyncs;
    return real(fd);
}

namespace {

using Clock = std::chrono::steady_clock;
using bench::sql::Check;
using bench::sql::Exec;
using bench::sql::Prepare;

int envInt(const char* name, int fallback) {
    const char* e = std::getenv(name);
    return e && *e ? std::atoi(e) : fallback;
}

struct Row {
    std::string name;
    double amount;
    int due;  // julian day
};

Row rowFor(std::uint64_t i) {
    std::uint64_t h = (i + 1) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    char name[32];
    std::snprintf(name, sizeof name, "NM%016llu", static_cast<unsigned long long>(h % 10000000000000000ull));
    return {name, double(h % 2000000) / 100.0, 2440000 + int(h % 20000)};
}

std::string editedName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "ED%016d", i);
    return name;
}

struct Counts {
    Clock::time_point t0 = Clock::now();
    long d0 = fdatasyncs, f0 = fsyncs;
    double seconds() const { return std::chrono::duration<double>(Clock::now() - t0).count(); }
    long syncs() const { return fdatasyncs - d0 + fsyncs - f0; }
};

struct Figure {
    double seconds = 0;
    long syncs = 0;
};

void report(const char* what, int commits, const Figure& ours, const Figure& peer) {
    std::printf("%-6s %7d commits  ours %8.3f s (%6.2f syncs/commit)  sqlite %8.3f s (%6.2f syncs/commit)  ratio %5.2f\n",
                what, commits, ours.seconds, double(ours.syncs) / commits, peer.seconds, double(peer.syncs) / commits,
                ours.seconds / peer.seconds);
}

struct Ours {
    xbase::Table t;
    explicit Ours(const std::string& path) : t(path) {
        xbase::createTable(path, "NAME,Char,18;AMOUNT,Numeric,12,2;DUE,Date;");
        {
            xbase::Table x(path);
            x.open(xbase::OpenMode::Exclusive);
            x.addTag("NAME", "NAME");
            x.addTag("AMOUNT", "AMOUNT");
            x.addTag("DUE", "DUE");
        }
        // Shared, as at a workstation: other programs may read and post meanwhile.
        t.open(xbase::OpenMode::Shared);
    }
    void append(const Row& r) {
        t.append();
        t.setString("NAME", r.name);
        t.setFloat("AMOUNT", r.amount);
        t.setDate("DUE", base::Date::fromJulian(r.due));
        t.post();
    }
    void edit(std::uint32_t recNo, const std::string& name) {
        t.go(recNo);
        t.edit();
        t.setString("NAME", name);
        t.post();
    }
};

struct Peer {
    sqlite3* db = nullptr;
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* upd = nullptr;
    explicit Peer(const std::string& path) {
        std::filesystem::remove(path);
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open SQLite");
        Exec(db, "PRAGMA journal_mode=WAL");
        Exec(db, "PRAGMA synchronous=FULL");
        Exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, amount REAL, due INTEGER)");
        Exec(db, "CREATE INDEX t_name ON t(name)");
        Exec(db, "CREATE INDEX t_amount ON t(amount)");
        Exec(db, "CREATE INDEX t_due ON t(due)");
        ins = Prepare(db, "INSERT INTO t(name, amount, due) VALUES(?,?,?)");
        upd = Prepare(db, "UPDATE t SET name=? WHERE id=?");
    }
    ~Peer() {
        sqlite3_finalize(ins);
        sqlite3_finalize(upd);
        sqlite3_close(db);
    }
    void append(const Row& r) {
        sqlite3_bind_text(ins, 1, r.name.c_str(), int(r.name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 2, r.amount);
        sqlite3_bind_int(ins, 3, r.due);
        bench::sql::Step(db, ins);
    }
    void edit(std::uint32_t id, const std::string& name) {
        sqlite3_bind_text(upd, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(upd, 2, id);
        bench::sql::Step(db, upd);
    }
};

// Both stores hold the same rows in the same order (and the engine's tags agree with its rows).
void compare(Ours& ours, Peer& peer) {
    ours.t.refresh();
    const std::uint64_t keys = ours.t.verifyIndex();
    sqlite3_stmt* st = Prepare(peer.db, "SELECT id, name, amount, due FROM t ORDER BY id");
    std::uint32_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++n;
        ours.t.go(n);
        const std::string name = bench::sql::Text(st, 1);
        char a[32], b[32];
        std::snprintf(a, sizeof a, "%.2f", sqlite3_column_double(st, 2));
        std::snprintf(b, sizeof b, "%.2f", ours.t.asFloat("AMOUNT"));
        if (sqlite3_column_int64(st, 0) != n || ours.t.asString("NAME") != name || std::string(a) != b ||
            ours.t.asDate("DUE").julian() != sqlite3_column_int(st, 3))
            throw std::runtime_error("row " + std::to_string(n) + " differs from SQLite's");
    }
    sqlite3_finalize(st);
    if (n != ours.t.recordCount()) throw std::runtime_error("the row counts differ");
    if (keys != 3ull * n) throw std::runtime_error("the index does not hold three keys per row");
}

} // namespace

int main() {
    const int batch = envInt("QV_BENCH_BATCH", 200000);
    const int posts = envInt("QV_BENCH_POSTS", 2000);
    const std::string dir = (std::filesystem::temp_directory_path() / "qv_bench_sync").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    xbase::durability().sync = envInt("QV_BENCH_SYNC", 1) != 0;
    try {
        Ours ours(dir + "/BENCH.DBF");
        Peer peer(dir + "/bench.sqlite");
        std::mt19937 gen(77);

        Figure a, b;
        {
            Counts c;
            xbase::Transaction tx;
            for (int i = 0; i < batch; ++i) ours.append(rowFor(std::uint64_t(i)));
            tx.commit();
            a = {c.seconds(), c.syncs()};
        }
        {
            Counts c;
            Exec(peer.db, "BEGIN");
            for (int i = 0; i < batch; ++i) peer.append(rowFor(std::uint64_t(i)));
            Exec(peer.db, "COMMIT");
            b = {c.seconds(), c.syncs()};
        }
        report("batch", 1, a, b);

        int next = batch;
        {
            Counts c;
            for (int i = 0; i < posts; ++i) ours.append(rowFor(std::uint64_t(next + i)));
            a = {c.seconds(), c.syncs()};
        }
        {
            Counts c;
            for (int i = 0; i < posts; ++i) peer.append(rowFor(std::uint64_t(next + i)));
            b = {c.seconds(), c.syncs()};
        }
        report("posts", posts, a, b);
        next += posts;

        {
            Counts c;
            for (int i = 0; i < posts; ++i) {
                xbase::Transaction tx;
                ours.append(rowFor(std::uint64_t(next + i)));
                tx.commit();
            }
            a = {c.seconds(), c.syncs()};
        }
        {
            Counts c;
            for (int i = 0; i < posts; ++i) {
                Exec(peer.db, "BEGIN");
                peer.append(rowFor(std::uint64_t(next + i)));
                Exec(peer.db, "COMMIT");
            }
            b = {c.seconds(), c.syncs()};
        }
        report("txn1", posts, a, b);
        next += posts;

        std::vector<std::uint32_t> targets(static_cast<std::size_t>(posts));
        std::uniform_int_distribution<std::uint32_t> pick(1, std::uint32_t(next));
        for (auto& t : targets) t = pick(gen);
        {
            Counts c;
            for (int i = 0; i < posts; ++i) ours.edit(targets[std::size_t(i)], editedName(i));
            a = {c.seconds(), c.syncs()};
        }
        {
            Counts c;
            for (int i = 0; i < posts; ++i) peer.edit(targets[std::size_t(i)], editedName(i));
            b = {c.seconds(), c.syncs()};
        }
        report("edits", posts, a, b);

        compare(ours, peer);
        std::printf("outcome: %d rows equal in both stores\n", next);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_sync: %s\n", e.what());
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
