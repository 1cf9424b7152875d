/*
 * Runs one SQL statement through SQLite and, when opened, holds all its rows in memory behind a
 * movable cursor. run does the work for both open and execute: it rewrites the text, prepares it,
 * binds the stored parameters, steps through it, and then returns a change count, writes a new
 * table, or keeps the rows. Column types come from the source field where SQLite names one, else
 * from the select item, else from the values fetched. The cursor methods share rows_, pos_, bof_
 * and eof_, and the typed getters read the cell at pos_. Parameters must be set after setSql,
 * which clears them, and they outlast close.
 */
#include "xbase/Query.h"
#include "xbase/detail/Ascii.h"

#include "base/Text1252.h"
#include "xbase/Connection.h"
#include "xbase/SqlDialect.h"
#include "xbase/SqlEngine.h"
#include "xbase/SqlValues.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <sqlite3.h>
#include <strings.h>

namespace xbase {

namespace {

// Lets StmtPtr finalize the statement on whatever way run is left, exceptions included.
struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

using detail::upperAscii;

// Binds one value at a 1-based position. SQLite works in UTF-8 here, so text is converted from
// code page 1252 on the way in, and run converts column names back.
void bindValue(sqlite3_stmt* st, int index, const SqlValue& v) {
    const auto& d = v.data();
    int rc = SQLITE_OK;
    // The cases follow the order of the alternatives in SqlValue, so reordering those would bind
    // values as the wrong type.
    switch (d.index()) {
    case 0:
        rc = sqlite3_bind_null(st, index);
        break;
    case 1: {
        std::string u = base::cp1252::toUtf8(std::get<1>(d));
        // SQLITE_TRANSIENT makes SQLite take its own copy; u is gone at the end of this case, well
        // before the statement is stepped.
        rc = sqlite3_bind_text(st, index, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case 2:
        rc = sqlite3_bind_int64(st, index, std::get<2>(d));
        break;
    case 3:
        rc = sqlite3_bind_double(st, index, std::get<3>(d));
        break;
    case 4: {
        base::Date date = std::get<4>(d);
        // A blank date is bound as NULL, so it does not reach SQLite as text.
        if (date.isBlank()) {
            rc = sqlite3_bind_null(st, index);
        } else {
            std::string s = isoDate(date);
            rc = sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        break;
    }
    case 5:
        rc = sqlite3_bind_int(st, index, std::get<5>(d) ? 1 : 0);
        break;
    }
    if (rc != SQLITE_OK)
        throw Error("", "cannot set parameter " + std::to_string(index) + " of the statement");
}

// ---- column types

int digitsOf(double v) {
    // Counts the digits before the point: 1234 gives 4 and 0 gives 1. The limit of 20 also ends
    // the loop for an infinity, which division never makes smaller.
    double a = std::fabs(v);
    int n = 1;
    while (a >= 10 && n < 20) {
        a /= 10;
        ++n;
    }
    return n;
}

// Typed by the values the column holds (the rule for expressions; see Query.h).
ResultColumn typeByValues(const std::vector<std::vector<SqlCell>>& rows, std::size_t col) {
    // One pass gathers facts about the column, and the checks after it decide in order. A text
    // cell makes the column Char, unless all non-null cells are ten-character ISO dates, which
    // make it Date. Numbers alone make it Numeric. A column with nothing but nulls, or no rows at
    // all, becomes Char of width 1.
    ResultColumn rc;
    bool anyText = false, anyNumber = false, allDates = true, allWhole = true;
    std::size_t longest = 0;
    int intDigits = 1, decimals = 0;
    bool negative = false;
    for (const auto& row : rows) {
        const SqlCell& c = row[col];
        if (c.index() == 0)
            continue;
        if (c.index() == 3) {
            anyText = true;
            const std::string& s = std::get<3>(c);
            // Measured in code page 1252 characters, as field widths are: an accented letter takes
            // two bytes in UTF-8 but counts as one.
            longest = std::max(longest, base::cp1252::fromUtf8(s).size());
            base::Date d;
            if (!parseIsoDate(s, d) || s.size() != 10)
                allDates = false;
            continue;
        }
        anyNumber = true;
        double v = c.index() == 1 ? static_cast<double>(std::get<1>(c)) : std::get<2>(c);
        if (v < 0)
            negative = true;
        intDigits = std::max(intDigits, digitsOf(std::trunc(v)));
        if (c.index() == 2 && v != std::trunc(v)) {
            allWhole = false;
            char buf[64];
            // At most four decimals are considered. 2.5 prints as "2.5000", is cut to "2.5" and
            // needs one decimal.
            std::snprintf(buf, sizeof buf, "%.4f", std::fabs(v));
            std::string s = buf;
            while (!s.empty() && s.back() == '0')
                s.pop_back();
            auto dot = s.find('.');
            if (dot != std::string::npos)
                decimals = std::max(decimals, static_cast<int>(s.size() - dot - 1));
        }
        // Numbers count towards the text length too, because one text cell elsewhere in the column
        // turns all of it into Char.
        longest = std::max(longest, cellText(c).size());
    }
    if (anyText) {
        if (allDates && !anyNumber) {
            rc.type = FieldType::Date;
            rc.width = 8;
            return rc;
        }
        rc.type = FieldType::Char;
        rc.width = static_cast<int>(std::clamp<std::size_t>(longest, 1, 254));
        return rc;
    }
    if (!anyNumber) {
        rc.type = FieldType::Char;
        rc.width = 1;
        return rc;
    }
    rc.type = FieldType::Numeric;
    if (allWhole)
        decimals = 0;
    rc.decimals = decimals;
    // Room for the digits, a minus if one occurs, and the point with its decimals: -12.5 and 3.25
    // together need 2 + 1 + 3 = 6.
    rc.width = std::min(20, intDigits + (negative ? 1 : 0) + (decimals ? decimals + 1 : 0));
    return rc;
}

// The field a column reference of the statement stands for, when it can be told.
const FieldDef* findField(const SqlEngine& eng, const std::string& qualifier, const std::string& column) {
    // A qualifier that names a table settles the matter, found or not. One that made does not know
    // is taken for an alias, and the search falls through to the column name alone.
    if (!qualifier.empty()) {
        if (const auto* m = eng.made(qualifier)) {
            for (std::size_t i = 0; i < m->names.size(); ++i)
                if (::strcasecmp(m->names[i].c_str(), column.c_str()) == 0)
                    return &m->fields[i];
            return nullptr;
        }
    }
    // Unqualified (or qualified by an alias): the one field of that name among the statement's
    // tables, or several that agree.
    const FieldDef* found = nullptr;
    for (const auto& [key, m] : eng.madeTables()) {
        for (std::size_t i = 0; i < m.names.size(); ++i) {
            if (::strcasecmp(m.names[i].c_str(), column.c_str()) != 0)
                continue;
            const FieldDef& f = m.fields[i];
            // Fields of the same name that differ in type, width or decimals leave the reference
            // ambiguous. The null result sends the column on to typeByValues.
            if (found && (found->type != f.type || found->width != f.width || found->decimals != f.decimals))
                return nullptr;
            found = &f;
        }
    }
    return found;
}

// Types a column from its select item without looking at the rows, so the result is the same for
// an empty query. False means the item does not settle the type and the caller must go by the
// values.
bool typeByItem(const SqlEngine& eng, const sql::SelectItem& item, ResultColumn& rc) {
    if (item.stringLiteral) {
        rc.type = FieldType::Char;
        rc.width = static_cast<int>(std::clamp<std::size_t>(item.literalLength, 1, 254));
        return true;
    }
    if (item.aggregate == "COUNT") {
        rc.type = FieldType::Numeric;
        rc.width = 10;
        rc.decimals = 0;
        return true;
    }
    if (item.aggregate.empty() || item.column.empty())
        return false;
    const FieldDef* f = findField(eng, item.qualifier, item.column);
    if (!f)
        return false;
    // The largest or smallest value is one the field already holds, so the field's own definition
    // fits.
    if (item.aggregate == "MAX" || item.aggregate == "MIN") {
        rc.type = f->type;
        rc.width = f->width;
        rc.decimals = f->decimals;
        return true;
    }
    if ((item.aggregate == "SUM" || item.aggregate == "TOTAL") &&
        (f->type == FieldType::Numeric || f->type == FieldType::Float || f->type == FieldType::Integer)) {
        rc.type = f->type == FieldType::Integer ? FieldType::Numeric : f->type;
        // A sum gets four more places than its field, up to 20: width 8 gives 12. An Integer field
        // counts as 11 and so gives a Numeric of width 15.
        rc.width = std::min(20, (f->type == FieldType::Integer ? 11 : f->width) + 4);
        rc.decimals = f->decimals;
        return true;
    }
    return false;
}

// A column name made into a field name: upper case, letters, digits and '_', at most 10.
std::string fieldNameOf(const std::string& column, int position) {
    // A run of other characters becomes a single '_', and none is kept at either end that came
    // from such a run: "total (net)" gives "TOTAL_NET".
    std::string out;
    for (char c : upperAscii(column)) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    // A name may not be empty or start with a digit, so the column's 1-based position names it
    // instead, as in "EXPR3".
    if (out.empty() || (out[0] >= '0' && out[0] <= '9'))
        out = "EXPR" + std::to_string(position + 1);
    if (out.size() > 10)
        out.resize(10);
    return out;
}

// Builds the field list for SELECT .. INTO. Names must differ after shortening, so a repeated one
// gets a numbered suffix: three columns called AMOUNT become AMOUNT, AMOUNT_1 and AMOUNT_2.
std::vector<FieldDef> fieldsForTable(const std::vector<ResultColumn>& cols) {
    std::vector<FieldDef> out;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        std::string name = fieldNameOf(cols[i].name, static_cast<int>(i));
        if (taken.count(name)) {
            for (int n = 1;; ++n) {
                std::string suffix = "_" + std::to_string(n);
                // The name is cut to make room for the suffix within ten characters: a second
                // "SUM_AMOUNT" becomes "SUM_AMOU_1".
                std::string cand = name.substr(0, 10 - suffix.size()) + suffix;
                if (!taken.count(cand)) {
                    name = cand;
                    break;
                }
            }
        }
        taken.insert(name);
        FieldDef f;
        f.name = name;
        f.type = cols[i].type;
        f.width = cols[i].width;
        f.decimals = cols[i].decimals;
        // These types have a fixed size, which replaces whatever width the column was given.
        switch (f.type) {
        case FieldType::Date:
            f.width = 8;
            f.decimals = 0;
            break;
        case FieldType::Logical:
            f.width = 1;
            f.decimals = 0;
            break;
        case FieldType::Memo:
            f.width = 10;
            f.decimals = 0;
            break;
        case FieldType::Integer:
            f.width = 4;
            f.decimals = 0;
            break;
        default:
            break;
        }
        out.push_back(f);
    }
    return out;
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// ---- Query

Query::Query(Connection& connection) : conn_(connection) {}

Query::~Query() = default;

// Closes the current result and drops the parameters, since they belong to the old statement.
void Query::setSql(std::string statement) {
    close();
    sql_ = std::move(statement);
    clearParams();
}

// The upper limit is checked in run, where the prepared statement tells how many parameters it
// has.
void Query::setParam(int index, SqlValue value) {
    if (index < 1)
        throw Error("", "statement parameters are numbered from 1");
    byIndex_[index] = std::move(value);
}

// The prefix is dropped, so ":id", "@id" and "id" set the same parameter; run looks for the prefix
// the statement really uses.
void Query::setParam(std::string_view name, SqlValue value) {
    std::string n(name);
    if (!n.empty() && (n[0] == ':' || n[0] == '@' || n[0] == '$'))
        n.erase(0, 1);
    if (n.empty())
        throw Error("", "a statement parameter needs a name");
    byName_[n] = std::move(value);
}

void Query::clearParams() {
    byIndex_.clear();
    byName_.clear();
}

// open_ is set after run has succeeded, so a statement that throws leaves the query closed and
// sends no AfterOpen. With no rows both bof_ and eof_ are true.
void Query::open() {
    close();
    run(true);
    open_ = true;
    pos_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    notify(TableEvent::AfterOpen);
}

// Accepts any kind of statement. The result is the change count, or for a SELECT the number of
// rows fetched or written.
std::int64_t Query::execute() {
    close();
    return run(false);
}

// Does nothing when the query is not open, so an open result sends AfterClose once. The statement
// and its parameters stay, ready for another open.
void Query::close() {
    if (!open_)
        return;
    open_ = false;
    rows_.clear();
    columns_.clear();
    accessNames_.clear();
    pos_ = 0;
    eof_ = bof_ = true;
    notify(TableEvent::AfterClose);
}

// Prepares, binds and steps the statement, then ends in one of three ways: a change count for
// anything but a SELECT, a new table for SELECT .. INTO, or rows_ and columns_ filled for the
// cursor. With wantRows set, anything but a plain SELECT is refused before it is prepared.
std::int64_t Query::run(bool wantRows) {
    sql::Statement st = sql::rewrite(sql_);
    const bool into = !st.intoTable.empty();
    if (wantRows && (st.kind != sql::Statement::Kind::Select || into))
        throw Error("", "the statement gives no rows to show (run it with execute): " + sql_);

    SqlEngine& eng = conn_.sqlEngine();
    // Declared before stmt so that it is destroyed after it: the statement is finalized while the
    // guard still holds.
    SqlRun runGuard(eng);
    StmtPtr stmt(eng.prepare(st.sql, sql_));
    sqlite3_stmt* s = stmt.get();

    // Parameters that were never set are not reported; SQLite treats an unbound parameter as NULL.
    const int params = sqlite3_bind_parameter_count(s);
    for (const auto& [i, v] : byIndex_) {
        if (i > params)
            throw Error("", "the statement has no parameter " + std::to_string(i) + ": " + sql_);
        bindValue(s, i, v);
    }
    for (const auto& [name, v] : byName_) {
        int i = 0;
        // SQLite counts the prefix as part of a parameter's name and returns 0 when there is no
        // such name, so each spelling is tried until one matches.
        for (const char* prefix : {":", "@", "$"})
            if (!i)
                i = sqlite3_bind_parameter_index(s, (prefix + name).c_str());
        if (!i)
            throw Error("", "the statement has no parameter :" + name + ": " + sql_);
        bindValue(s, i, v);
    }

    if (st.kind != sql::Statement::Kind::Select) {
        // Rows that such a statement may give back are stepped over and dropped; it must run to
        // SQLITE_DONE to finish its work.
        for (;;) {
            int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                eng.raise(sql_);
        }
        return sqlite3_changes64(eng.db());
    }

    // Columns: a plain field of a table keeps its field; the rest are typed below.
    const int n = sqlite3_column_count(s);
    std::vector<ResultColumn> cols(static_cast<std::size_t>(n));
    std::vector<bool> known(static_cast<std::size_t>(n), false);
    for (int c = 0; c < n; ++c) {
        ResultColumn& rc = cols[static_cast<std::size_t>(c)];
        const char* name = sqlite3_column_name(s, c);
        rc.name = name ? base::cp1252::fromUtf8(name) : "";
        // SQLite gives the real table and column even behind an alias, and null for an expression.
        // These two calls need a library built with column metadata enabled.
        const char* table = sqlite3_column_table_name(s, c);
        const char* origin = sqlite3_column_origin_name(s, c);
        if (table && origin) {
            if (const auto* m = eng.made(table)) {
                for (std::size_t i = 0; i < m->names.size(); ++i) {
                    if (::strcasecmp(m->names[i].c_str(), origin) == 0) {
                        rc.type = m->fields[i].type;
                        rc.width = m->fields[i].width;
                        rc.decimals = m->fields[i].decimals;
                        known[static_cast<std::size_t>(c)] = true;
                        break;
                    }
                }
            }
        }
    }
    // The select list tells literals and aggregates apart, when its items line up with the
    // columns (at most one * among them).
    int stars = 0;
    for (const auto& item : st.items)
        stars += item.star ? 1 : 0;
    std::vector<const sql::SelectItem*> itemOf(static_cast<std::size_t>(n), nullptr);
    if (stars <= 1 && static_cast<int>(st.items.size()) - stars <= n) {
        // The star covers whatever the other items leave over. With five columns and the items *,
        // 'x', it is 5 - 1 = 4 wide, and 'x' belongs to the column at index 4. Two stars could not
        // be told apart this way.
        const int starWidth = n - (static_cast<int>(st.items.size()) - stars);
        if (stars == 1 || starWidth == 0) {
            int c = 0;
            for (const auto& item : st.items) {
                if (item.star) {
                    c += starWidth;
                    continue;
                }
                itemOf[static_cast<std::size_t>(c++)] = &item;
            }
        }
    }

    // All rows are read before any untyped column is settled, because typeByValues needs the whole
    // column.
    std::vector<std::vector<SqlCell>> rows;
    for (;;) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            eng.raise(sql_);
        std::vector<SqlCell> row(static_cast<std::size_t>(n));
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL:
                // The cell keeps its default first alternative, and index 0 is what the rest of
                // the class takes for null.
                break;
            case SQLITE_INTEGER:
                row[static_cast<std::size_t>(c)] = static_cast<std::int64_t>(sqlite3_column_int64(s, c));
                break;
            case SQLITE_FLOAT:
                row[static_cast<std::size_t>(c)] = sqlite3_column_double(s, c);
                break;
            default: {
                // The text must be asked for before the byte count, so that the count is for the
                // UTF-8 form just returned. Blobs come this way too and are kept as text.
                const auto* t = sqlite3_column_text(s, c);
                row[static_cast<std::size_t>(c)] =
                    std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
            }
            }
        }
        rows.push_back(std::move(row));
    }

    // Source fields were settled above; the select item is tried next, and the values are the last
    // resort.
    for (int c = 0; c < n; ++c) {
        const auto k = static_cast<std::size_t>(c);
        if (known[k])
            continue;
        ResultColumn& rc = cols[k];
        if (itemOf[k] && typeByItem(eng, *itemOf[k], rc))
            continue;
        ResultColumn byValues = typeByValues(rows, k);
        rc.type = byValues.type;
        rc.width = byValues.width;
        rc.decimals = byValues.decimals;
    }

    if (into) {
        const std::vector<FieldDef> fields = fieldsForTable(cols);
        const std::string path = conn_.tablePath(st.intoTable);
        // Ends the read before the new table is made. s points to the finalized statement from
        // here on and must not be used.
        stmt.reset();
        if (conn_.exists(path))
            throw Error(baseName(path), "the table already exists; SELECT .. INTO writes a new table");
        createTable(path, fields);
        Table out(path);
        out.open(OpenMode::Exclusive);  // nobody sees the work table before it is whole
        const std::vector<std::string> names = accessNames(fields);
        for (const auto& row : rows) {
            out.append();
            try {
                // Null cells are skipped, which leaves the field as append set it up.
                for (std::size_t i = 0; i < fields.size(); ++i)
                    if (row[i].index() != 0)
                        storeCell(out, names[i], fields[i], row[i]);
                out.post();
            } catch (...) {
                out.cancel();
                throw;
            }
        }
        out.close();
        return static_cast<std::int64_t>(rows.size());
    }

    // The members are filled last, so an error while fetching or typing leaves no partial result
    // behind.
    columns_ = std::move(cols);
    rows_ = std::move(rows);
    std::vector<FieldDef> asFields;
    for (const auto& c : columns_)
        asFields.push_back(FieldDef{c.name, c.type, c.width, c.decimals});
    // Runs parallel to columns_: fieldIndex finds a name here and uses its position for the
    // column.
    accessNames_ = accessNames(asFields);
    return static_cast<std::int64_t>(rows_.size());
}

// ---- the result cursor

int Query::fieldIndex(std::string_view name) const {
    // Just the name asked for is raised to upper case, so this relies on accessNames giving
    // upper-case names. The first match wins.
    std::string up = upperAscii(name);
    for (std::size_t i = 0; i < accessNames_.size(); ++i)
        if (accessNames_[i] == up)
            return static_cast<int>(i);
    return -1;
}

int Query::requireField(std::string_view field) const {
    int i = fieldIndex(field);
    if (i < 0)
        throw Error("", "the query has no column " + std::string(field));
    return i;
}

void Query::notify(TableEvent e) {
    // The copy lets a listener add or remove listeners while it is being called. One removed
    // during the round still gets this event.
    auto copy = listeners_;
    for (auto& [id, l] : copy)
        l(*this, e);
}

void Query::first() {
    pos_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    notify(TableEvent::AfterScroll);
}

// Sets eof_ although the cursor stands on a real row, so a following moveBy with a positive count
// does not move.
void Query::last() {
    pos_ = rows_.empty() ? 0 : static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    notify(TableEvent::AfterScroll);
}

// At the last row pos_ stays where it is, eof_ is set and no AfterScroll is sent. With three rows,
// two calls reach the last row with eof_ still false and the third sets it, so a loop that tests
// eof_ sees the last row as well.
void Query::next() {
    bof_ = false;
    if (rows_.empty() || pos_ + 1 >= static_cast<int>(rows_.size())) {
        eof_ = true;
        return;
    }
    ++pos_;
    eof_ = false;
    notify(TableEvent::AfterScroll);
}

// Mirror of next: at the first row it sets bof_ without moving or sending an event. An empty
// result keeps both flags true.
void Query::prior() {
    eof_ = false;
    if (rows_.empty() || pos_ == 0) {
        bof_ = true;
        eof_ = rows_.empty();
        return;
    }
    --pos_;
    bof_ = false;
    notify(TableEvent::AfterScroll);
}

// Returns the rows really moved, negative when going back: from the second of three rows,
// moveBy(5) returns 1. It goes through next and prior, so listeners get one AfterScroll per row.
int Query::moveBy(int n) {
    int moved = 0;
    while (n > 0 && !eof_) {
        int before = pos_;
        next();
        if (pos_ == before)
            break;
        ++moved;
        --n;
    }
    while (n < 0 && !bof_) {
        int before = pos_;
        prior();
        if (pos_ == before)
            break;
        --moved;
        ++n;
    }
    return moved;
}

// Rows are numbered from 1 here while pos_ counts from 0. Both flags are cleared, even on the
// first or last row.
void Query::go(int row) {
    if (row < 1 || row > static_cast<int>(rows_.size()))
        throw Error("", "the query has no row " + std::to_string(row));
    pos_ = row - 1;
    eof_ = bof_ = false;
    notify(TableEvent::AfterScroll);
}

// pos_ is not checked because the cursor methods keep it inside a non-empty rows_. The reference
// is good until the rows are cleared or replaced.
const Query::Cell& Query::cell(int field) const {
    if (rows_.empty())
        throw Error("", "the query has no current row");
    if (field < 0 || field >= static_cast<int>(columns_.size()))
        throw Error("", "the query has no column " + std::to_string(field));
    return rows_[static_cast<std::size_t>(pos_)][static_cast<std::size_t>(field)];
}

std::string Query::asString(std::string_view field) const { return asString(requireField(field)); }

// Formats the cell by the column's type, with null as empty text. Where the cell does not suit a
// numeric column, as with text that is no number, the switch is left and the cell's own text is
// returned.
std::string Query::asString(int field) const {
    const Cell& c = cell(field);
    const ResultColumn& col = columns_[static_cast<std::size_t>(field)];
    if (c.index() == 0)
        return {};
    switch (col.type) {
    case FieldType::Date: {
        base::Date d = asDate(field);
        return d.isBlank() ? std::string() : d.toMdy();
    }
    case FieldType::Logical:
        return asBoolean(field) ? "True" : "False";  // as the table cursor gives them
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer: {
        double v;
        if (!cellNumber(c, v))
            break;
        // An integer is printed directly, since a double would lose digits above 2^53. It shows no
        // decimals even if the column has some.
        if (c.index() == 1)
            return std::to_string(std::get<1>(c));
        char buf[64];
        // Shows the column's decimals, so 3.5 in a column with two gives "3.50".
        std::snprintf(buf, sizeof buf, "%.*f", col.decimals, v);
        return buf;
    }
    default:
        break;
    }
    return base::cp1252::fromUtf8(cellText(c));
}

double Query::asFloat(std::string_view field) const { return asFloat(requireField(field)); }

// Null and text that is no number both give 0; isNull tells a null from a real zero.
double Query::asFloat(int field) const {
    double v = 0;
    if (!cellNumber(cell(field), v))
        return 0;
    return v;
}

std::int64_t Query::asInteger(std::string_view field) const {
    const Cell& c = cell(requireField(field));
    // Returned as it is to keep large values exact. Other numbers are rounded below, halves away
    // from zero: 2.5 gives 3 and -2.5 gives -3.
    if (c.index() == 1)
        return std::get<1>(c);
    double v = 0;
    if (!cellNumber(c, v))
        return 0;
    return static_cast<std::int64_t>(std::llround(v));
}

base::Currency Query::asCurrency(std::string_view field) const {
    const Cell& c = cell(requireField(field));
    // Whole amounts skip the conversion to double, which could not hold the largest of them
    // exactly.
    if (c.index() == 1)
        return base::Currency::fromInt(std::get<1>(c));
    double v = 0;
    if (!cellNumber(c, v))
        return base::Currency();
    return base::Currency::fromDouble(v);
}

base::Date Query::asDate(std::string_view field) const { return asDate(requireField(field)); }

// Dates are held as ISO text, so a numeric or null cell, or text that does not parse, gives a
// blank date.
base::Date Query::asDate(int field) const {
    const Cell& c = cell(field);
    base::Date d;
    if (c.index() == 3 && parseIsoDate(std::get<3>(c), d))
        return d;
    return base::Date();
}

bool Query::asBoolean(std::string_view field) const { return asBoolean(requireField(field)); }

bool Query::asBoolean(int field) const {
    const Cell& c = cell(field);
    double v = 0;
    // Numbers are tried first, with non-zero as true; other text must be one of the words below,
    // in either case. Anything else, null included, is false.
    if (cellNumber(c, v))
        return v != 0;
    if (c.index() == 3) {
        std::string s = upperAscii(std::get<3>(c));
        return s == "T" || s == ".T." || s == "Y" || s == "TRUE";
    }
    return false;
}

bool Query::isNull(std::string_view field) const { return isNull(requireField(field)); }

// True for SQL NULL alone; an empty string is a value.
bool Query::isNull(int field) const { return cell(field).index() == 0; }

// The id is the handle for removeListener. Ids count upwards, so a removed one is not given out
// again.
int Query::addListener(Listener l) {
    int id = nextListener_++;
    listeners_[id] = std::move(l);
    return id;
}

void Query::removeListener(int id) { listeners_.erase(id); }

} // namespace xbase
