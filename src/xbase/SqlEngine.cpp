#include "xbase/SqlEngine.h"
#include "xbase/detail/Ascii.h"

#include "base/Text1252.h"
#include "xbase/Connection.h"
#include "xbase/SqlValues.h"
#include "xbase/Table.h"

#include <cstring>
#include <sqlite3.h>
#include <unordered_map>

namespace xbase {

namespace {

using detail::upperAscii;

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

} // namespace

void resultText(sqlite3_context* ctx, const char* text, int n) {
    // Text handed over with its length is not known to SQLite to end in a NUL; the first
    // function that reads it as text (UPPER, LIKE) then grows a copy just to add one. Text
    // holding a NUL of its own keeps its length.
    if (std::memchr(text, 0, static_cast<std::size_t>(n)) == nullptr)
        sqlite3_result_text(ctx, text, -1, n == 0 ? SQLITE_STATIC : SQLITE_TRANSIENT);
    else
        sqlite3_result_text(ctx, text, n, SQLITE_TRANSIENT);
}

namespace {

// UPPER with the program's case mapping: the letters of Windows-1252 (é to É, š to Š), not
// only ASCII, so an upper-case search text finds accented names.
void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The length first: a blank value (most fields of a wide row) needs no terminated copy of
    // its text.
    const int n = sqlite3_value_bytes(argv[0]);
    if (n == 0) {
        resultText(ctx, "", 0);
        return;
    }
    const auto* in = sqlite3_value_text(argv[0]);
    if (!in) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // Upper-casing never makes a Windows-1252 letter's UTF-8 form longer than twice its input.
    // Field-sized values are cased on the stack and copied into the result's own buffer, which
    // SQLite keeps from row to row.
    unsigned char small[512];
    unsigned char* out = small;
    if (2 * n + 1 > static_cast<int>(sizeof small)) {
        out = static_cast<unsigned char*>(sqlite3_malloc(2 * n + 1));
        if (!out) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    int i = 0, o = 0;
    while (i < n) {
        unsigned char c = in[i];
        if (c < 0x80) {
            out[o++] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            ++i;
            continue;
        }
        // One UTF-8 sequence; only the letters the program's code page holds change.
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
            if (u != static_cast<char>(b)) {
                std::string enc = base::cp1252::toUtf8(std::string(1, u));
                if (!enc.empty() && o + static_cast<int>(enc.size()) <= 2 * n) {
                    std::memcpy(out + o, enc.data(), enc.size());
                    o += static_cast<int>(enc.size());
                    i += len;
                    continue;
                }
            }
        }
        std::memcpy(out + o, in + i, static_cast<std::size_t>(len));
        o += len;
        i += len;
    }
    out[o] = 0;
    resultText(ctx, reinterpret_cast<const char*>(out), o);
    if (out != small)
        sqlite3_free(out);
}

} // namespace

// ---- the engine

SqlEngine::SqlEngine(Connection& connection) : conn_(connection) {
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw Error("", "cannot start the SQL engine");
    sqlite3_create_module_v2(db_, "xbase", &xbaseModule(), this, nullptr);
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
