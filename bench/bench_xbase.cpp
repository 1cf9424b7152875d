// The table engine beside SQLite doing the same work: 200,000 rows of a 30-field table
// appended (SQLite: inserts in one transaction), then scanned with a filter (SQLite: a SELECT
// with the same condition). Prints `figure` lines for each and `ratio` lines ours/SQLite.
// Our appends are posts on a table open exclusively, syncs off: each one is committed by the
// header's count under the journal's append rule (docs/journal.md).
#include "xbase/Table.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

constexpr int Rows = 200000;

struct Field { const char* name; char type; int width, dec; };
const Field Fields[30] = {
    {"ACCOUNT", 'C', 10, 0}, {"L_NAME", 'C', 30, 0},  {"F_NAME", 'C', 20, 0},  {"STREET", 'C', 40, 0},
    {"CITY", 'C', 20, 0},    {"STATE", 'C', 2, 0},    {"ZIP", 'C', 10, 0},     {"PHONE", 'C', 15, 0},
    {"LOANAMT", 'N', 12, 2}, {"REM_BAL", 'N', 12, 2}, {"RATE", 'N', 6, 3},     {"PMT", 'N', 10, 2},
    {"LATE_FEE", 'N', 8, 2}, {"ESCROW", 'N', 10, 2},  {"TAXES", 'N', 10, 2},   {"INSUR", 'N', 10, 2},
    {"TERM", 'N', 3, 0},     {"PMT_NUM", 'N', 4, 0},  {"DATE_FUND", 'D', 8, 0}, {"DATE_DUE", 'D', 8, 0},
    {"MATURITY", 'D', 8, 0}, {"LAST_DEP", 'D', 8, 0}, {"PAID_TO", 'D', 8, 0},  {"INACTIVE", 'L', 1, 0},
    {"ARM", 'L', 1, 0},      {"REPORT", 'L', 1, 0},   {"TYPE_LOAN", 'C', 1, 0}, {"PIPESTAT", 'C', 1, 0},
    {"INVESTOR", 'C', 8, 0}, {"COMMENT", 'C', 60, 0},
};

const char* const States[] = {"CA", "NV", "OR", "WA", "AZ", "TX", "NY", "FL"};
const char* const FilterExpr = "STATE = 'CA' .AND. REM_BAL > 50000 .AND. .NOT. INACTIVE";
const char* const FilterSql = "STATE = 'CA' AND REM_BAL > 50000 AND NOT INACTIVE";

// The value of field f in row i, the same for both engines.
struct RowValues {
    std::vector<std::string> text;
    std::vector<std::string> names;
    std::vector<std::string> streets;
    RowValues() {
        for (int k = 0; k < 97; ++k) {
            names.push_back("Name" + std::to_string(k * 7919 % 1000));
            streets.push_back(std::to_string(100 + k) + " Main Street");
        }
    }
};

double number(int f, int i) {
    switch (f) {
    case 8: return 10000 + (i % 1000) * 250.25;
    case 9: return (i % 997) * 100.5;
    case 10: return 5 + (i % 50) * 0.125;
    case 16: return 360;
    case 17: return i % 360;
    default: return (i % 500) * 1.75;
    }
}

base::Date date(int f, int i) { return base::Date::fromJulian(2451545 + (i * 13 + f * 101) % 9000); }
bool logical(int f, int i) { return (i + f) % (f == 23 ? 10 : 3) == 0; }

std::map<std::string, double> best;  // fastest seconds per measurement

void record(const std::string& name, double seconds) {
    auto it = best.find(name);
    if (it == best.end() || seconds < it->second) best[name] = seconds;
}

std::string workDir() {
    static std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench_xbase-XXXXXX").string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (!mkdtemp(name.data())) std::abort();
        return std::string(name.data());
    }();
    return dir;
}

std::string fieldList() {
    std::string list;
    for (const auto& f : Fields) {
        list += f.name;
        switch (f.type) {
        case 'C': list += ",Char," + std::to_string(f.width); break;
        case 'N': list += ",Numeric," + std::to_string(f.width) + "," + std::to_string(f.dec); break;
        case 'D': list += ",Date"; break;
        case 'L': list += ",Logical"; break;
        }
        list += ";";
    }
    return list;
}

void fillOurs(xbase::Table& t, const RowValues& v) {
    for (int i = 0; i < Rows; ++i) {
        t.append();
        for (int f = 0; f < 30; ++f) {
            const Field& fd = Fields[f];
            switch (fd.type) {
            case 'C': {
                const std::string& s = f == 1 ? v.names[static_cast<std::size_t>(i % 97)]
                                     : f == 3 ? v.streets[static_cast<std::size_t>(i % 89)]
                                     : f == 5 ? std::string(States[i % 8]) : v.text[static_cast<std::size_t>(f)];
                t.setString(fd.name, s);
                break;
            }
            case 'N': t.setFloat(fd.name, number(f, i)); break;
            case 'D': t.setDate(fd.name, date(f, i)); break;
            case 'L': t.setBoolean(fd.name, logical(f, i)); break;
            }
        }
        t.post();
    }
}

void fillSqlite(sqlite3* db, const RowValues& v) {
    std::string sql = "INSERT INTO T VALUES (";
    for (int f = 0; f < 30; ++f) sql += f ? ",?" : "?";
    sql += ")";
    sqlite3_stmt* st = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    for (int i = 0; i < Rows; ++i) {
        for (int f = 0; f < 30; ++f) {
            const Field& fd = Fields[f];
            switch (fd.type) {
            case 'C': {
                const std::string& s = f == 1 ? v.names[static_cast<std::size_t>(i % 97)]
                                     : f == 3 ? v.streets[static_cast<std::size_t>(i % 89)]
                                     : f == 5 ? std::string(States[i % 8]) : v.text[static_cast<std::size_t>(f)];
                sqlite3_bind_text(st, f + 1, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            case 'N': sqlite3_bind_double(st, f + 1, number(f, i)); break;
            case 'D': {
                std::string d = date(f, i).toDbf();
                sqlite3_bind_text(st, f + 1, d.data(), 8, SQLITE_TRANSIENT);
                break;
            }
            case 'L': sqlite3_bind_int(st, f + 1, logical(f, i)); break;
            }
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

RowValues& values() {
    static RowValues v = [] {
        RowValues r;
        r.text.resize(30);
        for (int f = 0; f < 30; ++f) r.text[static_cast<std::size_t>(f)] = std::string(static_cast<std::size_t>(Fields[f].width), 'a' + f % 26).substr(0, static_cast<std::size_t>(Fields[f].width) * 3 / 4 + 1);
        return r;
    }();
    return v;
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void BM_XbaseAppend(benchmark::State& state) {
    std::string path = workDir() + "/LOANS.DBF";
    for (auto _ : state) {
        xbase::createTable(path, fieldList());
        xbase::Table t(path);
        t.open(xbase::OpenMode::Exclusive);
        auto t0 = Clock::now();
        fillOurs(t, values());
        double s = since(t0);
        state.SetIterationTime(s);
        record("append", s);
    }
}

// A new database with the empty table (filled when asked).
sqlite3* createSqlite(const std::string& path, bool fill) {
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string ddl = "CREATE TABLE T (";
    for (int f = 0; f < 30; ++f) {
        ddl += std::string(f ? ", " : "") + Fields[f].name;
        ddl += Fields[f].type == 'N' ? " REAL" : Fields[f].type == 'L' ? " INTEGER" : " TEXT";
    }
    ddl += ")";
    sqlite3_exec(db, ddl.c_str(), nullptr, nullptr, nullptr);
    if (fill) fillSqlite(db, values());
    return db;
}

void BM_SqliteInsert(benchmark::State& state) {
    std::string path = workDir() + "/loans.db";
    for (auto _ : state) {
        sqlite3* db = createSqlite(path, false);
        auto t0 = Clock::now();
        fillSqlite(db, values());
        double s = since(t0);
        sqlite3_close(db);
        state.SetIterationTime(s);
        record("sqlite_insert", s);
    }
}

void BM_XbaseFilteredScan(benchmark::State& state) {
    std::string path = workDir() + "/LOANS.DBF";
    if (!std::filesystem::exists(path)) {  // run alone: make the rows first
        xbase::createTable(path, fieldList());
        xbase::Table t(path);
        t.open(xbase::OpenMode::Exclusive);
        fillOurs(t, values());
    }
    for (auto _ : state) {
        auto t0 = Clock::now();
        xbase::Table t(path);
        t.open(xbase::OpenMode::ReadOnly);
        t.setFilter(FilterExpr);
        long count = 0;
        double sum = 0;
        for (t.first(); !t.eof(); t.next()) {
            ++count;
            sum += t.asFloat("REM_BAL");
        }
        double s = since(t0);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = static_cast<double>(count);
        state.SetIterationTime(s);
        record("scan", s);
    }
}

void BM_SqliteFilteredSelect(benchmark::State& state) {
    std::string path = workDir() + "/loans.db";
    if (!std::filesystem::exists(path)) sqlite3_close(createSqlite(path, true));
    for (auto _ : state) {
        auto t0 = Clock::now();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        std::string sql = std::string("SELECT REM_BAL FROM T WHERE ") + FilterSql;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        long count = 0;
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++count;
            sum += sqlite3_column_double(st, 0);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        double s = since(t0);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = static_cast<double>(count);
        state.SetIterationTime(s);
        record("sqlite_select", s);
    }
}

BENCHMARK(BM_XbaseAppend)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteInsert)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XbaseFilteredScan)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteFilteredSelect)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto show = [](const char* name, const char* key) {
        if (best.count(key)) std::printf("figure %s: %.1f ms\n", name, best[key] * 1000);
    };
    show("xbase_append_200k", "append");
    show("sqlite_insert_200k", "sqlite_insert");
    show("xbase_filtered_scan_200k", "scan");
    show("sqlite_filtered_select_200k", "sqlite_select");
    if (best.count("append") && best.count("sqlite_insert"))
        std::printf("ratio xbase_append_vs_sqlite_insert: %.3f\n", best["append"] / best["sqlite_insert"]);
    if (best.count("scan") && best.count("sqlite_select"))
        std::printf("ratio xbase_filtered_scan_vs_sqlite_select: %.3f\n", best["scan"] / best["sqlite_select"]);
    std::error_code ec;
    std::filesystem::remove_all(workDir(), ec);
    return 0;
}
