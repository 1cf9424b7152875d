/*
 * Fills database table files for tests: makeTable creates one, then appends and posts row by row,
 * while setValue hands each value to the setter that matches the type the variant holds.
 */
#pragma once
#include "xbase/ShareFolder.h"
#include "xbase/Table.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qvtest {

// A field value of a fixture row.
using FixtureValue = std::variant<std::string, double, base::Date, bool>;
using FixtureRow = std::vector<std::pair<std::string, FixtureValue>>;

inline void setValue(xbase::Table& t, const std::string& field, const FixtureValue& v) {
    if (auto s = std::get_if<std::string>(&v))
        t.setString(field, *s);
    else if (auto d = std::get_if<double>(&v))
        t.setFloat(field, *d);
    else if (auto dt = std::get_if<base::Date>(&v))
        t.setDate(field, *dt);
    else
        t.setBoolean(field, std::get<bool>(v));
}

// Creates a table in the folder from its field list and appends the rows.
inline void makeTable(const ShareFolder& dir, const std::string& file, const std::string& fieldList,
                      const std::vector<FixtureRow>& rows) {
    const std::string path = dir.file(file);
    xbase::createTable(path, fieldList);
    xbase::Table t(path);
    t.open(xbase::OpenMode::Shared);
    for (const auto& row : rows) {
        t.append();
        // Fields a row leaves out are not set here and keep what append gave them; a field named
        // twice ends with the later value.
        for (const auto& [field, value] : row)
            setValue(t, field, value);
        t.post();
    }
    t.close();
}

} // namespace qvtest
