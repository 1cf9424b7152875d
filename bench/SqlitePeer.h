#pragma once
// The small helpers of the benchmarks' SQLite peers: statements run, prepared and stepped with
// their error raised, a text column read, a date as the peers store it ("20240301").
#include "base/Date.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace bench::sql {

inline void Check(int rc, sqlite3* db, const std::string& what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

inline void Exec(sqlite3* db, const std::string& sql)
{
    Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql);
}

inline sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, sql);
    return st;
}

// One step of a statement that returns no rows, then reset for the next binding.
inline void Step(sqlite3* db, sqlite3_stmt* st)
{
    Check(sqlite3_step(st), db, sqlite3_sql(st));
    sqlite3_reset(st);
}

inline std::string Text(sqlite3_stmt* st, int column)
{
    const auto* p = sqlite3_column_text(st, column);
    return p ? reinterpret_cast<const char*>(p) : "";
}

inline std::string Dtos(base::Date d)
{
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", d.year(), d.month(), d.day());
    return b;
}

} // namespace bench::sql
