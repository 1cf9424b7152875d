#pragma once
#include "xbase/Table.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

class SqlEngine;

// The connection to one data folder: names of tables and files are taken relative to it and
// matched against what exists without regard to case (the program writes "Banktrst.DBF",
// "Notes_new.dbf" and "X.New" for files the folder holds as BANKTRST.DBF and so on), and the
// SQL statements of Query run over its tables.
class Connection {
public:
    Connection();
    explicit Connection(std::string folder);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Changing the folder closes every table this connection opened.
    void setPath(std::string folder);
    const std::string& path() const { return path_; }

    // The full path of a file named relative to the data folder (an absolute name stays where
    // it points). '/' and '\' both separate folders; each part is matched without regard to
    // case against the entries that exist (an exact match wins), and the parts from the first
    // that matches nothing on are kept as written: the name of a file about to be created.
    std::string resolve(std::string_view name) const;
    // The same for a table name: a name without an extension means NAME.DBF.
    std::string tablePath(std::string_view table) const;
    bool exists(std::string_view name) const;
    // The files whose names match a pattern of '*' and '?' without regard to case ("*.new",
    // "USERS\JOE\TEMP*.DBF"), as full paths in name order.
    std::vector<std::string> findFiles(std::string_view pattern) const;

    // Opens a table of the folder by name. The connection closes it in closeAll() and when it
    // is destroyed, unless the caller has let it go (or closed it) before.
    std::shared_ptr<Table> openTable(std::string_view name, OpenMode mode = OpenMode::Shared);
    void closeAll();

    // The SQL engine that runs this connection's statements (see Query).
    SqlEngine& sqlEngine();

private:
    std::string path_;
    std::vector<std::weak_ptr<Table>> opened_;
    std::unique_ptr<SqlEngine> sql_;
};

} // namespace xbase
