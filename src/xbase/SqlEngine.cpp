#include "xbase/SqlEngine.h"

#include "base/Text1252.h"
#include "xbase/Connection.h"
#include "xbase/SqlValues.h"
#include "xbase/Table.h"

#include <cstring>
#include <sqlite3.h>
#include <unordered_map>

namespace xbase {

namespace {

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string declaredType(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Char:
        return "CHAR(" + std::to_string(f.width) + ")";
    case FieldType::Numeric:
        return "NUMERIC(" + std::to_string(f.width) + "," + std::to_string(f.decimals) + ")";
    case FieldType::Float:
        return "FLOAT(" + std::to_string(f.width) + "," + std::to_string(f.decimals) + ")";
    case FieldType::Integer:
        return "INTEGER";
    case FieldType::Date:
        return "DATE";
    case FieldType::Logical:
        return "LOGICAL";
    case FieldType::Memo:
        return "MEMO TEXT";
    }
    return "TEXT";
}

std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// ---- the virtual-table module

struct XTable {
    sqlite3_vtab base;
    SqlEngine* engine = nullptr;
    std::string name;
    std::string path;
    std::unique_ptr<Table> table;        // structure, counts, and every write of the statement
    std::vector<FieldDef> fields;
    std::vector<std::string> names;      // the name each field is reached by
    // Equality lookups on a column without an index tag: its values mapped to record numbers,
    // built the first time the statement asks and kept for the rest of the run.
    std::unordered_map<int, std::unordered_map<std::string, std::vector<std::uint32_t>>> hashes;
};

struct XCursor {
    sqlite3_vtab_cursor base;
    XTable* vt = nullptr;
    std::unique_ptr<Table> t;
    bool scanning = false;               // walking the table in record order
    const std::vector<std::uint32_t>* list = nullptr;  // or visiting these records
    std::vector<std::uint32_t> own;
    std::size_t pos = 0;
    bool eof = true;
};

enum Plan { FullScan = 0, ByRecNo = 1, ByValue = 2 };

int failWith(sqlite3_vtab* vt, SqlEngine* engine, std::exception_ptr e) {
    engine->fail(e);
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        sqlite3_free(vt->zErrMsg);
        vt->zErrMsg = sqlite3_mprintf("%s", ex.what());
    } catch (...) {
        sqlite3_free(vt->zErrMsg);
        vt->zErrMsg = sqlite3_mprintf("%s", "unexpected failure");
    }
    return SQLITE_ERROR;
}

int xCreate(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
    auto* engine = static_cast<SqlEngine*>(aux);
    auto vt = std::make_unique<XTable>();
    std::memset(&vt->base, 0, sizeof vt->base);
    vt->engine = engine;
    vt->name = argc > 2 ? argv[2] : "";
    vt->path = engine->pathOf(vt->name);
    try {
        vt->table = std::make_unique<Table>(vt->path);
        vt->table->open(OpenMode::Shared);
        vt->fields = vt->table->fields();
        vt->names = accessNames(vt->fields);
        engine->noteLayout(vt->name, vt->fields, vt->names);
        std::string decl = "CREATE TABLE x(";
        for (std::size_t i = 0; i < vt->fields.size(); ++i) {
            if (i)
                decl += ", ";
            decl += quoted(vt->names[i]) + " " + declaredType(vt->fields[i]);
        }
        decl += ")";
        int rc = sqlite3_declare_vtab(db, decl.c_str());
        if (rc != SQLITE_OK) {
            *err = sqlite3_mprintf("%s: %s", baseName(vt->path).c_str(), sqlite3_errmsg(db));
            return rc;
        }
    } catch (const std::exception& e) {
        engine->fail(std::current_exception());
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    *out = &vt.release()->base;
    return SQLITE_OK;
}

int xDestroy(sqlite3_vtab* base) {
    delete reinterpret_cast<XTable*>(base);
    return SQLITE_OK;
}

int xBestIndex(sqlite3_vtab* base, sqlite3_index_info* info) {
    auto* vt = reinterpret_cast<XTable*>(base);
    double rows = 1;
    try {
        rows = std::max<double>(1, vt->table->recordCount());
    } catch (...) {
    }
    int recNoAt = -1, valueAt = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        if (c.iColumn < 0) {
            recNoAt = i;
        } else if (valueAt < 0 && vt->fields[static_cast<std::size_t>(c.iColumn)].type != FieldType::Memo) {
            const char* coll = sqlite3_vtab_collation(info, i);
            if (!coll || sqlite3_stricmp(coll, "BINARY") == 0)
                valueAt = i;
        }
    }
    if (recNoAt >= 0) {
        info->aConstraintUsage[recNoAt].argvIndex = 1;
        info->aConstraintUsage[recNoAt].omit = 1;
        info->idxNum = ByRecNo;
        info->estimatedCost = 1;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    } else if (valueAt >= 0) {
        info->aConstraintUsage[valueAt].argvIndex = 1;
        // SQLite checks the value again: the lookup may give a few rows more, never fewer.
        info->aConstraintUsage[valueAt].omit = 0;
        info->idxNum = ByValue | ((info->aConstraint[valueAt].iColumn + 1) << 4);
        info->estimatedCost = 20;
        info->estimatedRows = 10;
    } else {
        info->idxNum = FullScan;
        info->estimatedCost = rows;
        info->estimatedRows = static_cast<sqlite3_int64>(rows);
    }
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab* base, sqlite3_vtab_cursor** out) {
    auto* vt = reinterpret_cast<XTable*>(base);
    auto cur = std::make_unique<XCursor>();
    std::memset(&cur->base, 0, sizeof cur->base);
    cur->vt = vt;
    try {
        cur->t = std::make_unique<Table>(vt->path);
        cur->t->open(OpenMode::Shared);
    } catch (...) {
        return failWith(base, vt->engine, std::current_exception());
    }
    *out = &cur.release()->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* base) {
    delete reinterpret_cast<XCursor*>(base);
    return SQLITE_OK;
}

// Moves the cursor's table onto the visited record at pos, skipping rows deleted meanwhile.
void settleOnList(XCursor* cur) {
    while (cur->pos < cur->list->size()) {
        std::uint32_t r = (*cur->list)[cur->pos];
        if (r >= 1 && r <= cur->t->recordCount()) {
            cur->t->go(r);
            if (!cur->t->isDeleted()) {
                cur->eof = false;
                return;
            }
        }
        ++cur->pos;
    }
    cur->eof = true;
}

const std::unordered_map<std::string, std::vector<std::uint32_t>>& valueMap(XCursor* cur, int col) {
    auto& maps = cur->vt->hashes;
    auto it = maps.find(col);
    if (it != maps.end())
        return it->second;
    auto& m = maps[col];
    const FieldDef& f = cur->vt->fields[static_cast<std::size_t>(col)];
    const std::string& name = cur->vt->names[static_cast<std::size_t>(col)];
    Table& t = *cur->t;
    for (t.first(); !t.eof(); t.next())
        m[lookupKey(f, fieldCell(t, name, f))].push_back(t.recNo());
    return m;
}

int xFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* cur = reinterpret_cast<XCursor*>(base);
    try {
        cur->scanning = false;
        cur->list = nullptr;
        cur->pos = 0;
        cur->eof = true;
        const int plan = idxNum & 0xF;
        if (plan == ByRecNo && argc >= 1) {
            cur->own.clear();
            if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) {
                sqlite3_int64 r = sqlite3_value_int64(argv[0]);
                if (r >= 1 && r <= 0xFFFFFFFFLL)
                    cur->own.push_back(static_cast<std::uint32_t>(r));
            }
            cur->list = &cur->own;
            settleOnList(cur);
        } else if (plan == ByValue && argc >= 1) {
            const int col = (idxNum >> 4) - 1;
            const FieldDef& f = cur->vt->fields[static_cast<std::size_t>(col)];
            static const std::vector<std::uint32_t> none;
            cur->list = &none;
            if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
                const auto& m = valueMap(cur, col);
                auto it = m.find(lookupKey(f, cellOf(argv[0])));
                if (it != m.end())
                    cur->list = &it->second;
            }
            settleOnList(cur);
        } else {
            cur->scanning = true;
            cur->t->first();
            cur->eof = cur->t->eof();
        }
    } catch (...) {
        return failWith(base->pVtab, cur->vt->engine, std::current_exception());
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* base) {
    auto* cur = reinterpret_cast<XCursor*>(base);
    try {
        if (cur->scanning) {
            cur->t->next();
            cur->eof = cur->t->eof();
        } else {
            ++cur->pos;
            settleOnList(cur);
        }
    } catch (...) {
        return failWith(base->pVtab, cur->vt->engine, std::current_exception());
    }
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* base) { return reinterpret_cast<XCursor*>(base)->eof ? 1 : 0; }

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int col) {
    auto* cur = reinterpret_cast<XCursor*>(base);
    if (sqlite3_vtab_nochange(ctx))
        return SQLITE_OK;  // an UPDATE that leaves this column alone
    try {
        const FieldDef& f = cur->vt->fields[static_cast<std::size_t>(col)];
        resultCell(ctx, fieldCell(*cur->t, cur->vt->names[static_cast<std::size_t>(col)], f));
    } catch (...) {
        return failWith(base->pVtab, cur->vt->engine, std::current_exception());
    }
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = reinterpret_cast<XCursor*>(base)->t->recNo();
    return SQLITE_OK;
}

int xUpdate(sqlite3_vtab* base, int argc, sqlite3_value** argv, sqlite3_int64*) {
    auto* vt = reinterpret_cast<XTable*>(base);
    Table& t = *vt->table;
    try {
        if (argc == 1) {
            sqlite3_int64 r = sqlite3_value_int64(argv[0]);
            t.go(static_cast<std::uint32_t>(r));
            if (!t.isDeleted())
                t.deleteRecord();
            return SQLITE_OK;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            throw Error(baseName(vt->path), "SQL statements do not add rows to tables");
        sqlite3_int64 r = sqlite3_value_int64(argv[0]);
        if (sqlite3_value_int64(argv[1]) != r)
            throw Error(baseName(vt->path), "a row's record number cannot change");
        t.go(static_cast<std::uint32_t>(r));
        t.edit();
        try {
            for (std::size_t i = 0; i < vt->fields.size(); ++i) {
                sqlite3_value* v = argv[2 + i];
                if (sqlite3_value_nochange(v))
                    continue;
                storeCell(t, vt->names[i], vt->fields[i], cellOf(v));
            }
            t.post();
        } catch (...) {
            if (t.state() == State::Edit)
                t.cancel();
            throw;
        }
    } catch (...) {
        return failWith(base, vt->engine, std::current_exception());
    }
    return SQLITE_OK;
}

sqlite3_module xbaseModule() {
    sqlite3_module m;
    std::memset(&m, 0, sizeof m);
    m.iVersion = 1;
    m.xCreate = xCreate;
    m.xConnect = xCreate;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDestroy;
    m.xDestroy = xDestroy;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    m.xUpdate = xUpdate;
    return m;
}

const sqlite3_module& module() {
    static const sqlite3_module m = xbaseModule();
    return m;
}

// UPPER with the program's case mapping: the letters of Windows-1252 (é to É, š to Š), not
// only ASCII, so an upper-case search text finds accented names.
void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* in = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    std::string out;
    out.resize(static_cast<std::size_t>(n));
    int i = 0;
    std::size_t o = 0;
    while (i < n) {
        unsigned char c = in[i];
        if (c < 0x80) {
            out[o++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            ++i;
            continue;
        }
        // One UTF-8 sequence; only those the program's code page holds change.
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (i + len > n)
            len = n - i;
        char32_t cp = 0;
        if (len == 2)
            cp = ((c & 0x1F) << 6) | (in[i + 1] & 0x3F);
        else if (len == 3)
            cp = ((c & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
        int b = cp ? base::cp1252::fromUnicode(cp) : -1;
        if (b >= 0x80) {
            char u = base::cp1252::upper(static_cast<char>(b));
            char32_t ucp = base::cp1252::toUnicode(static_cast<unsigned char>(u));
            std::string enc = base::cp1252::toUtf8(std::string(1, u));
            if (ucp != cp && !enc.empty()) {
                if (o + enc.size() > out.size())
                    out.resize(o + enc.size() + static_cast<std::size_t>(n - i));
                std::memcpy(&out[o], enc.data(), enc.size());
                o += enc.size();
                i += len;
                continue;
            }
        }
        if (o + static_cast<std::size_t>(len) > out.size())
            out.resize(o + static_cast<std::size_t>(len) + static_cast<std::size_t>(n - i));
        std::memcpy(&out[o], in + i, static_cast<std::size_t>(len));
        o += static_cast<std::size_t>(len);
        i += len;
    }
    out.resize(o);
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

} // namespace

// ---- the engine

SqlEngine::SqlEngine(Connection& connection) : conn_(connection) {
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw Error("", "cannot start the SQL engine");
    sqlite3_create_module_v2(db_, "xbase", &module(), this, nullptr);
    sqlite3_create_function_v2(db_, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, upperFunction, nullptr, nullptr, nullptr);
}

SqlEngine::~SqlEngine() {
    finish();
    sqlite3_close_v2(db_);
}

void SqlEngine::makeTable(const std::string& name) {
    std::string path = conn_.tablePath(name);
    if (!conn_.exists(path))
        throw Error(baseName(path), "there is no such table in the data folder " + conn_.path());
    made_[upperAscii(name)] = Made{path, {}, {}};
    std::string sql = "CREATE VIRTUAL TABLE temp." + quoted(name) + " USING xbase";
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        made_.erase(upperAscii(name));
        if (auto f = takeFailure())
            std::rethrow_exception(f);
        throw Error(baseName(path), msg);
    }
}

sqlite3_stmt* SqlEngine::prepare(const std::string& sql, const std::string& shown) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
        if (rc == SQLITE_OK) {
            if (!st)
                throw Error("", "the statement is empty");
            for (; tail && *tail; ++tail)
                if (*tail != ' ' && *tail != ';' && *tail != '\n' && *tail != '\r' && *tail != '\t') {
                    sqlite3_finalize(st);
                    throw Error("", "one statement at a time: " + shown);
                }
            return st;
        }
        std::string msg = sqlite3_errmsg(db_);
        if (auto f = takeFailure())
            std::rethrow_exception(f);
        const std::string prefix = "no such table: ";
        if (msg.compare(0, prefix.size(), prefix) == 0) {
            std::string name = msg.substr(prefix.size());
            for (const char* schema : {"main.", "temp."})
                if (name.compare(0, std::strlen(schema), schema) == 0)
                    name = name.substr(std::strlen(schema));
            if (!made_.count(upperAscii(name))) {
                makeTable(name);
                continue;
            }
        }
        raise(shown);
    }
    throw Error("", "the statement names too many tables: " + shown);
}

void SqlEngine::finish() {
    for (auto& [key, made] : made_) {
        std::string sql = "DROP TABLE IF EXISTS temp." + quoted(key);
        sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    }
    made_.clear();
    failure_ = nullptr;
}

const SqlEngine::Made* SqlEngine::made(std::string_view name) const {
    auto it = made_.find(upperAscii(name));
    return it == made_.end() ? nullptr : &it->second;
}

void SqlEngine::noteLayout(std::string_view name, std::vector<FieldDef> fields, std::vector<std::string> names) {
    auto it = made_.find(upperAscii(name));
    if (it == made_.end())
        return;
    it->second.fields = std::move(fields);
    it->second.names = std::move(names);
}

std::string SqlEngine::pathOf(std::string_view name) const {
    auto it = made_.find(upperAscii(name));
    return it == made_.end() ? std::string() : it->second.path;
}

void SqlEngine::fail(std::exception_ptr e) {
    if (!failure_)
        failure_ = e;
}

std::exception_ptr SqlEngine::takeFailure() {
    auto f = failure_;
    failure_ = nullptr;
    return f;
}

void SqlEngine::raise(const std::string& shown) {
    if (auto f = takeFailure())
        std::rethrow_exception(f);
    throw Error("", std::string(sqlite3_errmsg(db_)) + " in the statement: " + shown);
}

} // namespace xbase
