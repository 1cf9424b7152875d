#pragma once
#include "base/Currency.h"
#include "base/Date.h"
#include "xbase/Field.h"
#include "xbase/Table.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace xbase {

class Connection;

// A value bound to a statement parameter. Text is Windows-1252, like all program text; a blank
// date binds as NULL (a blank date field reads as NULL too).
class SqlValue {
public:
    using Data = std::variant<std::monostate, std::string, std::int64_t, double, base::Date, bool>;
    SqlValue() = default;
    SqlValue(std::string s) : v_(std::move(s)) {}
    SqlValue(std::string_view s) : v_(std::string(s)) {}
    SqlValue(const char* s) : v_(std::string(s)) {}
    SqlValue(int i) : v_(std::int64_t(i)) {}
    SqlValue(std::int64_t i) : v_(i) {}
    SqlValue(double d) : v_(d) {}
    SqlValue(base::Currency c) : v_(c.toDouble()) {}
    SqlValue(base::Date d) : v_(d) {}
    SqlValue(bool b) : v_(b) {}
    const Data& data() const { return v_; }

private:
    Data v_;
};

// One column of a result.
struct ResultColumn {
    std::string name;        // as the statement names it (an alias, a field name, or the expression)
    FieldType type = FieldType::Char;
    int width = 0;
    int decimals = 0;
};

// An SQL statement run over the tables of a connection's data folder, through SQLite: every
// table the statement names (BORROWER, or a work table TEMPJOE) is its DBF file, matched without
// regard to case, seen as a virtual table; index tags serve equality and range conditions. The
// statement text may use the program's own SQL dialect (SELECT TOP n, SELECT .. INTO,
// UPDATE .. SET .. FROM a join, [bracketed] names; see SqlDialect.h). Values typed by a user
// never go into the text: they are bound as parameters (?, ?n or :name).
//
// Values inside statements: character and memo fields are their text without trailing blanks;
// numeric fields numbers (integers when they have no decimals); dates 'YYYY-MM-DD' text, a blank
// date NULL; logical fields 1 and 0 (TRUE and FALSE).
//
// open() runs a statement that gives rows and keeps them as a read-only cursor (row count,
// columns with their types, navigation, values). execute() runs any statement:
//  - UPDATE and DELETE change rows through the table cursor (Table), so record locks, index
//    keys and the other users' view stay right; a row another user is editing fails the
//    statement with the engine's in-use error, the rows changed before it stay changed.
//  - SELECT .. INTO name writes a new DBF table `name` in the data folder (an existing one is
//    an error). Each column's field: a plain field of a table keeps its type, width and
//    decimals; a text literal gives Char of its length; MAX and MIN of a field keep the field's
//    type; SUM and TOTAL of a field keep its decimals with four more integer digits (at most
//    20 wide); COUNT gives Numeric 10; any other expression is typed by its values: text gives
//    Char of the longest value (1 to 254), 'YYYY-MM-DD' dates give Date, whole numbers Numeric
//    of the widest value, other numbers Numeric with as many decimals as they need (at most 4);
//    a column without any value gives Char 1. Names are the result column names made into
//    field names (upper case, letters, digits and '_', at most 10, repeats made unique as NAME_n).
// Failures raise xbase::Error: a table that is not in the data folder, a bad column or
// statement (SQLite's reason and the statement), a table another user holds exclusively.
class Query {
public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(std::string statement);      // closes the cursor and clears the parameters
    const std::string& sql() const { return sql_; }
    // Parameters by position (1-based, in the order the ? stand in the text, or ?n) or by name
    // (":name", given with or without the colon). A parameter that is never set is NULL.
    void setParam(int index, SqlValue value);
    void setParam(std::string_view name, SqlValue value);
    void clearParams();

    void open();                             // SELECT (without INTO)
    // Returns the rows changed (UPDATE, DELETE), written (SELECT .. INTO) or given (SELECT).
    std::int64_t execute();
    void close();
    bool isOpen() const { return open_; }

    // ---- the result cursor (after open)
    const std::vector<ResultColumn>& columns() const { return columns_; }
    int fieldCount() const { return static_cast<int>(columns_.size()); }
    // Without regard to case; a repeated name reaches the first, the n-th repeat NAME_n. -1
    // when there is none.
    int fieldIndex(std::string_view name) const;
    int recordCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int n);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const { return rows_.empty() ? 0 : pos_ + 1;}  // 1-based row, 0 when empty
    void go(int row);                        // 1-based; raises Error out of range

    // Values of the current row (raise Error without a current row or for an unknown field).
    // Text comes back Windows-1252; a number as text has the column's decimals; a date as text
    // is "MM/DD/YYYY"; a logical "True" or "False" (as Table gives them).
    std::string asString(std::string_view field) const;
    std::string asString(int field) const;
    double asFloat(std::string_view field) const;
    double asFloat(int field) const;
    std::int64_t asInteger(std::string_view field) const;
    base::Currency asCurrency(std::string_view field) const;
    base::Date asDate(std::string_view field) const;
    base::Date asDate(int field) const;
    bool asBoolean(std::string_view field) const;
    bool asBoolean(int field) const;
    bool isNull(std::string_view field) const;
    bool isNull(int field) const;

    // Observers (a grid): AfterOpen, AfterClose and AfterScroll.
    using Listener = std::function<void(Query&, TableEvent)>;
    int addListener(Listener l);
    void removeListener(int id);

    // The values of a row as SQLite gives them: NULL, integer, real or text (UTF-8).
    using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

private:
    std::int64_t run(bool wantRows);
    const Cell& cell(int field) const;
    int requireField(std::string_view field) const;
    void notify(TableEvent e);

    Connection& conn_;
    std::string sql_;
    std::map<int, SqlValue> byIndex_;
    std::map<std::string, SqlValue> byName_;
    bool open_ = false;
    std::vector<ResultColumn> columns_;
    std::vector<std::string> accessNames_;
    std::vector<std::vector<Cell>> rows_;
    int pos_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
};

} // namespace xbase
