#pragma once
#include "xbase/Field.h"

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_module;

namespace xbase {

class Connection;

// The SQLite side of a connection: one in-memory SQLite database with the "xbase" virtual-table
// module over the data folder's DBF files and the program's UPPER. A statement's tables are made
// as virtual tables while the statement is prepared and dropped when its run ends, so no table
// stays open (or blocks another user's exclusive open) between statements, and a table whose
// layout changed meanwhile is seen as it is now.
class SqlEngine {
public:
    explicit SqlEngine(Connection& connection);
    ~SqlEngine();
    SqlEngine(const SqlEngine&) = delete;
    SqlEngine& operator=(const SqlEngine&) = delete;

    sqlite3* db() const { return db_; }
    Connection& connection() { return conn_; }

    // Prepares sql (already in SQLite's dialect), making the virtual table of every table it
    // names from the data folder. `shown` is the statement as the caller wrote it, for messages.
    // Raises Error.
    sqlite3_stmt* prepare(const std::string& sql, const std::string& shown);
    // Ends a run: drops the tables made for it.
    void finish();

    struct Made {
        std::string path;
        std::vector<FieldDef> fields;
        std::vector<std::string> names;  // the column name of each field
    };
    // A table made for the current run, by its name in the statement (any case); null when
    // there is none.
    const Made* made(std::string_view name) const;
    // Every table made for the current run.
    const std::map<std::string, Made>& madeTables() const { return made_; }
    // The full path of the file behind a table made for the current run.
    std::string pathOf(std::string_view name) const;
    // Called by the module once it has read a table's layout.
    void noteLayout(std::string_view name, std::vector<FieldDef> fields, std::vector<std::string> names);

    // A failure inside the module (an Error naming its file) is kept here to be raised as it
    // was, rather than as SQLite's text of it.
    void fail(std::exception_ptr e);
    std::exception_ptr takeFailure();
    // Raises the kept failure, or an Error of SQLite's message and the statement.
    [[noreturn]] void raise(const std::string& shown);

private:
    void makeTable(const std::string& name);

    Connection& conn_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Made> made_;   // by upper-case name
    std::exception_ptr failure_;
};

// The virtual-table module over DBF tables (SqlTable.cpp); its client data is the SqlEngine.
const sqlite3_module& xbaseModule();

// Ends the run of a statement on every way out.
class SqlRun {
public:
    explicit SqlRun(SqlEngine& e) : e_(e) {}
    ~SqlRun() { e_.finish(); }
    SqlRun(const SqlRun&) = delete;
    SqlRun& operator=(const SqlRun&) = delete;

private:
    SqlEngine& e_;
};

} // namespace xbase
