// The "xbase" virtual-table module: a DBF table as SQLite sees it. Reads go through a cursor
// (Table) of each SQLite cursor's own, straight from its record images; writes go through one
// more cursor of the table, so locks, index keys and other users' views stay right.
#include "base/Text1252.h"
#include "xbase/Cdx.h"
#include "xbase/SqlEngine.h"
#include "xbase/SqlValues.h"
#include "xbase/Table.h"
#include "xbase/detail/CodePageMap.h"
#include "xbase/detail/TableImpl.h"

#include <cmath>
#include <unistd.h>
#include <cstring>
#include <sqlite3.h>
#include <strings.h>
#include <unordered_map>

namespace xbase {

namespace {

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

std::string trimmedUpper(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}

// Table bytes of a code page to UTF-8, one entry per byte.
struct Utf8Map {
    std::string of[256];
};

const Utf8Map& utf8Map(const detail::CodePageMap& m) {
    static std::unordered_map<int, Utf8Map> maps;
    auto it = maps.find(static_cast<int>(m.codePage));
    if (it != maps.end())
        return it->second;
    Utf8Map& u = maps[static_cast<int>(m.codePage)];
    for (int b = 0; b < 256; ++b)
        u.of[b] = base::cp1252::toUtf8(std::string(1, static_cast<char>(m.toProgram[b])));
    return u;
}

// The bytes of a character field without its trailing blanks (and NULs), as UTF-8. Wide fields
// are mostly blank, so the blanks are skipped eight bytes at a time.
void charText(const unsigned char* p, int width, const Utf8Map& u, std::string& scratch, const char*& out,
              int& n) {
    constexpr std::uint64_t blanks = 0x2020202020202020ull, high = 0x8080808080808080ull;
    int len = width;
    while (len >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p + len - 8, 8);
        if (w != blanks)
            break;
        len -= 8;
    }
    while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == 0))
        --len;
    bool ascii = true;
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & high) {
            ascii = false;
            break;
        }
    }
    for (; ascii && i < len; ++i)
        if (p[i] >= 0x80)
            ascii = false;
    if (ascii) {
        out = reinterpret_cast<const char*>(p);
        n = len;
        return;
    }
    scratch.clear();
    for (int k = 0; k < len; ++k)
        scratch += u.of[p[k]];
    out = scratch.data();
    n = static_cast<int>(scratch.size());
}

// ---- the module's objects

struct XTable {
    sqlite3_vtab base;
    SqlEngine* engine = nullptr;
    std::string name;
    std::string path;
    std::unique_ptr<Table> table;        // structure, counts, and every write of the statement
    std::vector<FieldDef> fields;
    std::vector<std::string> names;      // the name each field is reached by
    std::vector<std::string> tagOf;      // a tag whose key is just this field (empty: none)
    const Utf8Map* utf8 = nullptr;
    // Equality lookups answered from a map of a column's values to record numbers, built once
    // per statement from the rows: for a column without a tag, and for a tagged one looked up
    // by text the tag cannot be searched with (characters beyond plain ASCII).
    std::unordered_map<int, std::unordered_map<std::string, std::vector<std::uint32_t>>> maps;
    std::unordered_map<int, int> tagLookups;
    // A tagged column's lookups past the first few are answered from the tag's entries, read
    // from the index once per statement (key bytes in key order and their record numbers), so
    // that a join reads no row it does not join.
    struct TagKeys {
        std::size_t length = 0;
        std::string keys;                // `length` bytes per entry, ascending
        std::vector<std::uint32_t> recNos;
    };
    std::unordered_map<int, TagKeys> tagKeys;
};

enum Plan { FullScan = 0, ByRecNo = 1, ByValue = 2, ByRange = 3 };
// A search along a tag (the index locked and read, the row read on its own) costs about as much
// as reading this many of the tag's entries in key order (a few bytes each, many to an index
// page): after rows / kLookupsPerTagRead searches on a tagged column, a join's lookups go to the
// tag's entries read in one pass.
constexpr std::uint32_t kLookupsPerTagRead = 1024;
constexpr int kLowBound = 1 << 20, kHighBound = 1 << 21;

struct XCursor {
    sqlite3_vtab_cursor base;
    XTable* vt = nullptr;
    std::unique_ptr<Table> t;
    Table::Impl* d = nullptr;
    std::string tag;                     // the tag the cursor's table is set to

    enum class Mode { Scan, List, Walk } mode = Mode::Scan;
    const std::vector<std::uint32_t>* list = nullptr;
    std::vector<std::uint32_t> own;
    std::size_t pos = 0;
    // A walk along a tag ends at a bound: the field's value must equal it (or not pass it).
    int col = -1;
    bool equal = false, bounded = false;
    std::string boundNative;             // character fields: the bound as key bytes
    double boundNumber = 0;              // numeric and date fields (dates as Julian days)
    bool eof = true;
    // The current row: its image (the table's row buffer, or a record of the file's read-ahead
    // buffer for visited records) and its number.
    const unsigned char* row = nullptr;
    std::uint32_t recNo = 0;
    std::string scratch;
};

int failWith(sqlite3_vtab* vt, SqlEngine* engine, std::exception_ptr e) {
    engine->fail(e);
    sqlite3_free(vt->zErrMsg);
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        vt->zErrMsg = sqlite3_mprintf("%s", ex.what());
    } catch (...) {
        vt->zErrMsg = sqlite3_mprintf("%s", "unexpected failure");
    }
    return SQLITE_ERROR;
}

// Statements read tables shared; a file this program may not write (a backup on a read-only
// medium) is read read-only, and a statement that would change it fails with the engine's error.
OpenMode modeFor(const std::string& path) { return ::access(path.c_str(), W_OK) == 0 ? OpenMode::Shared : OpenMode::ReadOnly; }

bool numberType(FieldType t) {
    return t == FieldType::Numeric || t == FieldType::Float || t == FieldType::Integer;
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
        vt->table->open(modeFor(vt->path));
        vt->fields = vt->table->fields();
        vt->names = accessNames(vt->fields);
        vt->utf8 = &utf8Map(vt->table->layout().codePageMap());
        vt->tagOf.assign(vt->fields.size(), {});
        Table::Impl& d = vt->table->impl();
        if (d.index) {
            for (const auto& tag : d.index->tagInfo()) {
                if (tag.descending || !trimmedUpper(tag.forExpression).empty())
                    continue;
                int f = vt->table->fieldIndex(trimmedUpper(tag.expression));
                if (f < 0 || vt->names[static_cast<std::size_t>(f)] != trimmedUpper(tag.expression))
                    continue;
                FieldType type = vt->fields[static_cast<std::size_t>(f)].type;
                if ((type == FieldType::Char || numberType(type) || type == FieldType::Date) &&
                    vt->tagOf[static_cast<std::size_t>(f)].empty())
                    vt->tagOf[static_cast<std::size_t>(f)] = tag.name;
            }
        }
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
    int recNoAt = -1, tagEqAt = -1, eqAt = -1, lowAt = -1, highAt = -1, rangeCol = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable)
            continue;
        if (c.iColumn < 0) {
            if (c.op == SQLITE_INDEX_CONSTRAINT_EQ)
                recNoAt = i;
            continue;
        }
        const auto col = static_cast<std::size_t>(c.iColumn);
        if (vt->fields[col].type == FieldType::Memo)
            continue;
        const char* coll = sqlite3_vtab_collation(info, i);
        if (coll && sqlite3_stricmp(coll, "BINARY") != 0)
            continue;
        const bool tagged = !vt->tagOf[col].empty();
        switch (c.op) {
        case SQLITE_INDEX_CONSTRAINT_EQ:
            if (tagged && tagEqAt < 0)
                tagEqAt = i;
            if (eqAt < 0)
                eqAt = i;
            break;
        case SQLITE_INDEX_CONSTRAINT_GT:
        case SQLITE_INDEX_CONSTRAINT_GE:
            if (tagged && (rangeCol < 0 || rangeCol == c.iColumn) && lowAt < 0) {
                lowAt = i;
                rangeCol = c.iColumn;
            }
            break;
        case SQLITE_INDEX_CONSTRAINT_LT:
        case SQLITE_INDEX_CONSTRAINT_LE:
            if (tagged && (rangeCol < 0 || rangeCol == c.iColumn) && highAt < 0) {
                highAt = i;
                rangeCol = c.iColumn;
            }
            break;
        default:
            break;
        }
    }
    // SQLite checks every condition again (omit stays 0): a lookup may give a few rows more than
    // match, never fewer.
    if (recNoAt >= 0) {
        info->aConstraintUsage[recNoAt].argvIndex = 1;
        info->aConstraintUsage[recNoAt].omit = 1;
        info->idxNum = ByRecNo;
        info->estimatedCost = 1;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    } else if (tagEqAt >= 0 || eqAt >= 0) {
        int at = tagEqAt >= 0 ? tagEqAt : eqAt;
        info->aConstraintUsage[at].argvIndex = 1;
        info->idxNum = ByValue | ((info->aConstraint[at].iColumn + 1) << 4);
        info->estimatedCost = tagEqAt >= 0 ? 10 + std::log2(rows) : 25;
        info->estimatedRows = 10;
    } else if (rangeCol >= 0) {
        int argv = 1;
        info->idxNum = ByRange | ((rangeCol + 1) << 4);
        if (lowAt >= 0) {
            info->aConstraintUsage[lowAt].argvIndex = argv++;
            info->idxNum |= kLowBound;
        }
        if (highAt >= 0) {
            info->aConstraintUsage[highAt].argvIndex = argv++;
            info->idxNum |= kHighBound;
        }
        const double part = lowAt >= 0 && highAt >= 0 ? 0.1 : 0.3;
        info->estimatedCost = 10 + rows * part;
        info->estimatedRows = static_cast<sqlite3_int64>(std::max(1.0, rows * part));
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
        cur->t->open(vt->table->mode());
        cur->d = &cur->t->impl();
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

void useTag(XCursor* cur, const std::string& tag) {
    if (cur->tag == tag)
        return;
    cur->t->setIndexTag(tag);
    cur->tag = tag;
}

// ---- reading the current row

const unsigned char* image(XCursor* cur) { return cur->row; }

// After the table's cursor moved (scans and walks along a tag).
void atTableRow(XCursor* cur) {
    cur->row = cur->d->rowImage();
    cur->recNo = cur->t->recNo();
}

std::string keyOfRow(XTable* vt, Table::Impl& d, const unsigned char* img, int col) {
    const FieldDef& f = vt->fields[static_cast<std::size_t>(col)];
    switch (f.type) {
    case FieldType::Char: {
        std::string scratch;
        const char* p;
        int n;
        charText(img + d.layout().offset(col), f.width, *vt->utf8, scratch, p, n);
        return std::string(p, static_cast<std::size_t>(n));
    }
    case FieldType::Date: {
        base::Date dt = d.readDate(img, col);
        return dt.isBlank() ? std::string() : isoDate(dt);
    }
    case FieldType::Logical:
        return lookupKey(f, std::int64_t(d.readBoolean(img, col) ? 1 : 0));
    default:
        return lookupKey(f, d.readFloat(img, col));
    }
}

void cellResult(XCursor* cur, sqlite3_context* ctx, int col) {
    XTable* vt = cur->vt;
    Table::Impl& d = *cur->d;
    const FieldDef& f = vt->fields[static_cast<std::size_t>(col)];
    const unsigned char* img = image(cur);
    switch (f.type) {
    case FieldType::Char: {
        const char* p;
        int n;
        charText(img + d.layout().offset(col), f.width, *vt->utf8, cur->scratch, p, n);
        if (n == 0) {
            resultText(ctx, "", 0);  // blank fields are the common case
        } else {
            if (p != cur->scratch.data())
                cur->scratch.assign(p, static_cast<std::size_t>(n));
            resultText(ctx, cur->scratch.c_str(), n);
        }
        return;
    }
    case FieldType::Memo: {
        std::string s = base::cp1252::toUtf8(d.readString(img, col));
        resultText(ctx, s.c_str(), static_cast<int>(s.size()));
        return;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        double v = d.readFloat(img, col);
        if (f.decimals == 0 && f.width <= 15)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::llround(v)));
        else
            sqlite3_result_double(ctx, v);
        return;
    }
    case FieldType::Integer:
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d.readFloat(img, col)));
        return;
    case FieldType::Date: {
        base::Date dt = d.readDate(img, col);
        if (dt.isBlank()) {
            sqlite3_result_null(ctx);
        } else {
            std::string s = isoDate(dt);
            resultText(ctx, s.c_str(), static_cast<int>(s.size()));
        }
        return;
    }
    case FieldType::Logical:
        sqlite3_result_int(ctx, d.readBoolean(img, col) ? 1 : 0);
        return;
    }
}

// ---- positioning

// Goes to the visited record at pos, skipping rows deleted meanwhile. The records come through
// the file's read-ahead buffer: a join visits them mostly in record order.
void settleOnList(XCursor* cur) {
    detail::TableFile& file = cur->d->file;
    while (cur->pos < cur->list->size()) {
        std::uint32_t r = (*cur->list)[cur->pos];
        if (r >= 1) {
            if (r > file.recordCount())
                file.reloadHeader();
            if (r <= file.recordCount()) {
                const unsigned char* img = file.record(r);
                if (img[0] != '*') {
                    cur->row = img;
                    cur->recNo = r;
                    cur->eof = false;
                    return;
                }
            }
        }
        ++cur->pos;
    }
    cur->eof = true;
}

// Whether the walk along a tag has passed its bound.
bool pastBound(XCursor* cur) {
    if (!cur->bounded)
        return false;
    XTable* vt = cur->vt;
    Table::Impl& d = *cur->d;
    const FieldDef& f = vt->fields[static_cast<std::size_t>(cur->col)];
    const unsigned char* img = image(cur);
    if (f.type == FieldType::Char) {
        int c = std::memcmp(img + d.layout().offset(cur->col), cur->boundNative.data(), static_cast<std::size_t>(f.width));
        return cur->equal ? c != 0 : c > 0;
    }
    double v = f.type == FieldType::Date ? d.readDate(img, cur->col).julian() : d.readFloat(img, cur->col);
    return cur->equal ? v != cur->boundNumber : v > cur->boundNumber;
}

void settleOnWalk(XCursor* cur) {
    if (cur->t->eof()) {
        cur->eof = true;
        return;
    }
    atTableRow(cur);
    cur->eof = pastBound(cur);
}

// A character value as the tag's key bytes (padded to the field, in the table's code page);
// false when it cannot stand in the field.
bool nativeKey(XCursor* cur, int col, const SqlCell& v, std::string& out, std::string* program = nullptr) {
    const FieldDef& f = cur->vt->fields[static_cast<std::size_t>(col)];
    std::string text = base::cp1252::fromUtf8(cellText(v));
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;  // tag order and SQLite's order agree for plain ASCII bounds only
    if (static_cast<int>(text.size()) > f.width)
        text.resize(static_cast<std::size_t>(f.width));
    text.resize(static_cast<std::size_t>(f.width), ' ');
    if (program)
        *program = text;
    return cur->d->layout().fromProgram(text, out);
}

const std::unordered_map<std::string, std::vector<std::uint32_t>>& valueMap(XCursor* cur, int col) {
    auto& maps = cur->vt->maps;
    auto it = maps.find(col);
    if (it != maps.end())
        return it->second;
    auto& m = maps[col];
    Table::Impl& d = *cur->d;
    const std::uint32_t count = cur->t->recordCount();
    for (std::uint32_t r = 1; r <= count; ++r) {
        const unsigned char* img = d.file.record(r);
        if (img[0] == '*')
            continue;
        m[keyOfRow(cur->vt, d, img, col)].push_back(r);
    }
    return m;
}

const XTable::TagKeys& tagKeys(XCursor* cur, int col) {
    auto& all = cur->vt->tagKeys;
    auto it = all.find(col);
    if (it != all.end())
        return it->second;
    XTable::TagKeys k;
    cur->d->index->tagEntries(cur->vt->tagOf[static_cast<std::size_t>(col)],
                              [&](const unsigned char* key, int length, std::uint32_t recNo) {
                                  k.length = static_cast<std::size_t>(length);
                                  k.keys.append(reinterpret_cast<const char*>(key), k.length);
                                  k.recNos.push_back(recNo);
                              });
    return all.emplace(col, std::move(k)).first->second;
}

// The rows whose tag key is `key` (key bytes as the tag holds them), in record order.
void listByTagKey(XCursor* cur, int col, std::string_view key) {
    const XTable::TagKeys& k = tagKeys(cur, col);
    cur->own.clear();
    // A character tag's keys are the field's bytes padded with blanks to the key length.
    std::string padded;
    if (key.size() < k.length) {
        padded.assign(key);
        padded.resize(k.length, ' ');
        key = padded;
    }
    if (k.length > 0) {
        key = key.substr(0, k.length);
        std::size_t lo = 0, hi = k.recNos.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (std::memcmp(k.keys.data() + mid * k.length, key.data(), k.length) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (; lo < k.recNos.size() && std::memcmp(k.keys.data() + lo * k.length, key.data(), k.length) == 0; ++lo)
            cur->own.push_back(k.recNos[lo]);
    }
    cur->mode = XCursor::Mode::List;
    cur->list = &cur->own;
    cur->pos = 0;
    settleOnList(cur);
}

void lookUp(XCursor* cur, int col, sqlite3_value* arg) {
    static const std::vector<std::uint32_t> none;
    const FieldDef& f = cur->vt->fields[static_cast<std::size_t>(col)];
    const SqlCell v = cellOf(arg);
    cur->mode = XCursor::Mode::List;
    cur->list = &none;
    cur->pos = 0;
    if (v.index() == 0) {
        cur->eof = true;
        return;
    }
    const std::string& tag = cur->vt->tagOf[static_cast<std::size_t>(col)];
    const auto lookups = static_cast<std::uint32_t>(++cur->vt->tagLookups[col]);
    if (!tag.empty()) {
        // A few lookups search the tag; more read the tag's entries once and search those.
        // (Without its index file now, the search says so.)
        const bool few = lookups <= std::max<std::uint32_t>(32, cur->t->recordCount() / kLookupsPerTagRead) ||
                         !cur->d->index;
        bool found = false;
        cur->col = col;
        cur->equal = cur->bounded = true;
        if (f.type == FieldType::Char) {
            std::string program;
            if (nativeKey(cur, col, v, cur->boundNative, &program)) {
                std::string original = base::cp1252::fromUtf8(cellText(v));
                while (!original.empty() && original.back() == ' ')
                    original.pop_back();
                if (static_cast<int>(original.size()) <= f.width) {
                    if (!few) {
                        listByTagKey(cur, col, cur->boundNative);
                        return;
                    }
                    useTag(cur, tag);
                    found = cur->t->findKey(program);
                }
                cur->mode = XCursor::Mode::Walk;
                cur->eof = !found;
                if (found)
                    settleOnWalk(cur);
                return;
            }
            // Characters beyond plain ASCII: the map below.
        } else {
            double number = 0;
            bool ok = false;
            if (f.type == FieldType::Date) {
                base::Date dt;
                ok = v.index() == 3 && parseIsoDate(std::get<3>(v), dt);
                number = dt.julian();
                if (ok && !few) {
                    listByTagKey(cur, col, cdxkey::fromDate(dt));
                    return;
                }
                if (ok) {
                    useTag(cur, tag);
                    found = cur->t->findKey(dt);
                }
            } else {
                ok = cellNumber(v, number);
                if (ok && !few) {
                    listByTagKey(cur, col, cdxkey::fromNumber(number));
                    return;
                }
                if (ok) {
                    useTag(cur, tag);
                    found = cur->t->findKey(number);
                }
            }
            cur->boundNumber = number;
            cur->mode = XCursor::Mode::Walk;
            cur->eof = !found;
            if (found)
                settleOnWalk(cur);
            return;
        }
    }
    const auto& m = valueMap(cur, col);
    auto it = m.find(lookupKey(f, v));
    if (it != m.end())
        cur->list = &it->second;
    settleOnList(cur);
}

// A range on a tagged field: from the low bound (or the first key) while the key does not pass
// the high bound. Returns false when the bounds do not suit the tag (the caller scans).
bool walkRange(XCursor* cur, int col, sqlite3_value* low, sqlite3_value* high) {
    const FieldDef& f = cur->vt->fields[static_cast<std::size_t>(col)];
    const std::string& tag = cur->vt->tagOf[static_cast<std::size_t>(col)];
    const SqlCell lo = low ? cellOf(low) : SqlCell{}, hi = high ? cellOf(high) : SqlCell{};
    if ((low && lo.index() == 0) || (high && hi.index() == 0)) {
        cur->mode = XCursor::Mode::Walk;
        cur->eof = true;  // a comparison with NULL holds for no row
        return true;
    }
    cur->col = col;
    cur->equal = false;
    cur->bounded = high != nullptr;
    if (f.type == FieldType::Char) {
        std::string lowKey, lowNative;
        if (low && !nativeKey(cur, col, lo, lowNative, &lowKey))
            return false;
        if (high && !nativeKey(cur, col, hi, cur->boundNative))
            return false;
        useTag(cur, tag);
        if (low)
            cur->t->findNearest(lowKey);
        else
            cur->t->first();
    } else if (f.type == FieldType::Date) {
        base::Date l, h;
        if ((low && (lo.index() != 3 || !parseIsoDate(std::get<3>(lo), l))) ||
            (high && (hi.index() != 3 || !parseIsoDate(std::get<3>(hi), h))))
            return false;
        cur->boundNumber = h.julian();
        useTag(cur, tag);
        if (low)
            cur->t->findNearest(l);
        else
            cur->t->first();
    } else {
        double l = 0, h = 0;
        if ((low && !cellNumber(lo, l)) || (high && !cellNumber(hi, h)))
            return false;
        cur->boundNumber = h;
        useTag(cur, tag);
        if (low)
            cur->t->findNearest(l);
        else
            cur->t->first();
    }
    cur->mode = XCursor::Mode::Walk;
    settleOnWalk(cur);
    return true;
}

// A whole table in record order, straight from the file's read-ahead buffer: no row is copied
// into the cursor's own buffer, the records come in large blocks, deleted rows are passed over.
void settleOnRecord(XCursor* cur) {
    detail::TableFile& file = cur->d->file;
    const std::uint32_t count = file.recordCount();
    for (; cur->recNo <= count; ++cur->recNo) {
        const unsigned char* img = file.record(cur->recNo);
        if (img[0] != '*') {
            cur->row = img;
            cur->eof = false;
            return;
        }
    }
    cur->eof = true;
}

void scan(XCursor* cur) {
    cur->mode = XCursor::Mode::Scan;
    cur->recNo = 1;
    settleOnRecord(cur);
}

int xFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* cur = reinterpret_cast<XCursor*>(base);
    try {
        cur->eof = true;
        cur->bounded = false;
        const int plan = idxNum & 0xF;
        const int col = ((idxNum >> 4) & 0xFFFF) - 1;
        if (plan == ByRecNo && argc >= 1) {
            cur->own.clear();
            if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) {
                sqlite3_int64 r = sqlite3_value_int64(argv[0]);
                if (r >= 1 && r <= 0xFFFFFFFFLL)
                    cur->own.push_back(static_cast<std::uint32_t>(r));
            }
            cur->mode = XCursor::Mode::List;
            cur->list = &cur->own;
            cur->pos = 0;
            settleOnList(cur);
        } else if (plan == ByValue && argc >= 1) {
            lookUp(cur, col, argv[0]);
        } else if (plan == ByRange) {
            int k = 0;
            sqlite3_value* low = (idxNum & kLowBound) && k < argc ? argv[k++] : nullptr;
            sqlite3_value* high = (idxNum & kHighBound) && k < argc ? argv[k++] : nullptr;
            if (!walkRange(cur, col, low, high))
                scan(cur);
        } else {
            scan(cur);
        }
    } catch (...) {
        return failWith(base->pVtab, cur->vt->engine, std::current_exception());
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* base) {
    auto* cur = reinterpret_cast<XCursor*>(base);
    try {
        switch (cur->mode) {
        case XCursor::Mode::Scan:
            ++cur->recNo;
            settleOnRecord(cur);
            break;
        case XCursor::Mode::List:
            ++cur->pos;
            settleOnList(cur);
            break;
        case XCursor::Mode::Walk:
            cur->t->next();
            settleOnWalk(cur);
            break;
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
        cellResult(cur, ctx, col);
    } catch (...) {
        return failWith(base->pVtab, cur->vt->engine, std::current_exception());
    }
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = reinterpret_cast<XCursor*>(base)->recNo;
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

sqlite3_module makeModule() {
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

} // namespace

const sqlite3_module& xbaseModule() {
    static const sqlite3_module m = makeModule();
    return m;
}

} // namespace xbase
