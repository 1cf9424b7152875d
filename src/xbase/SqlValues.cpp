/*
 * Converts between SQLite values and table fields in both directions. A value from SQLite becomes
 * a variant whose index tells null, integer, real or text apart (0 to 3), and the switches below
 * rely on that order. cellText and cellNumber read such a cell, and lookupKey and storeCell build
 * on those two. Text inside a cell is UTF-8; it turns into Windows-1252 where storeCell hands it
 * to the table or puts it in an error.
 */
#include "xbase/SqlValues.h"
#include "xbase/detail/Ascii.h"

#include "base/Text1252.h"
#include "xbase/Table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>

namespace xbase {

namespace {

using detail::upperAscii;

// Empty input counts as no digits, so a caller may pass the text on to atoi after a true result.
bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

std::string realText(double d) {
    char buf[64];
    // With the '!' flag SQLite's printf keeps a digit after the decimal point: 1 comes out as
    // "1.0", which still reads as a real.
    sqlite3_snprintf(sizeof buf, buf, "%!.15g", d);
    return buf;
}

} // namespace

// Works in two passes, so that a repeat cannot take a name a later field owns. For NAME, NAME,
// NAME_1 the first pass settles fields 1 and 3; the second finds NAME_1 taken and calls field 2
// NAME_2.
std::vector<std::string> accessNames(const std::vector<FieldDef>& fields) {
    std::vector<std::string> names(fields.size());
    std::unordered_set<std::string> taken;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string up = upperAscii(fields[i].name);
        if (taken.insert(up).second)
            names[i] = up;
    }
    std::unordered_map<std::string, int> repeats;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!names[i].empty())
            continue;
        std::string up = upperAscii(fields[i].name);
        // The counter lives on between repeats of one name, so a third NAME goes on from the last
        // number tried.
        int& n = repeats[up];
        std::string alias;
        do
            alias = up + "_" + std::to_string(++n);
        while (taken.count(alias));
        taken.insert(alias);
        names[i] = alias;
    }
    return names;
}

std::string isoDate(base::Date d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return buf;
}

bool parseIsoDate(std::string_view s, base::Date& out) {
    int y, m, d;
    // The length is tested first, which keeps the indexing and the substr calls within the text.
    if (s.size() == 10 && s[4] == '-' && s[7] == '-' && allDigits(s.substr(0, 4)) && allDigits(s.substr(5, 2)) &&
        allDigits(s.substr(8, 2))) {
        y = std::atoi(std::string(s.substr(0, 4)).c_str());
        m = std::atoi(std::string(s.substr(5, 2)).c_str());
        d = std::atoi(std::string(s.substr(8, 2)).c_str());
    } else if (s.size() == 8 && allDigits(s)) {
        y = std::atoi(std::string(s.substr(0, 4)).c_str());
        m = std::atoi(std::string(s.substr(4, 2)).c_str());
        d = std::atoi(std::string(s.substr(6, 2)).c_str());
    } else {
        return false;
    }
    if (!base::Date::isValid(y, m, d))
        return false;
    out = base::Date::fromYmd(y, m, d);
    return true;
}

SqlCell cellOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::monostate{};
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        const auto* t = sqlite3_value_text(v);
        return std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v)));
    }
    }
}

std::string cellText(const SqlCell& c) {
    switch (c.index()) {
    case 0:
        return {};
    case 1:
        return std::to_string(std::get<1>(c));
    case 2:
        return realText(std::get<2>(c));
    default:
        return std::get<3>(c);
    }
}

// Blanks around the number are allowed, other trailing text is not: " 12 " gives 12, "12a" and
// blank text give false. out is written only when the result is true.
bool cellNumber(const SqlCell& c, double& out) {
    switch (c.index()) {
    case 1:
        out = static_cast<double>(std::get<1>(c));
        return true;
    case 2:
        out = std::get<2>(c);
        return true;
    case 3: {
        const std::string& s = std::get<3>(c);
        const char* p = s.c_str();
        while (*p == ' ')
            ++p;
        if (!*p)
            return false;
        char* end = nullptr;
        double d = std::strtod(p, &end);
        while (end && *end == ' ')
            ++end;
        if (!end || *end)
            return false;
        out = d;
        return true;
    }
    default:
        return false;
    }
}

// Numeric kinds are keyed by their value as a double, so the integer 5, the real 5.0 and the text
// "5" share the key "5". A cell that is no number gets a \x01 in front, which keeps it apart from
// the number keys.
std::string lookupKey(const FieldDef& f, const SqlCell& c) {
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Logical: {
        double d;
        if (!cellNumber(c, d))
            return "\x01" + cellText(c);
        if (d == 0)
            d = 0;  // -0 and 0 are equal
        char buf[40];
        // Seventeen significant digits tell two different doubles apart.
        std::snprintf(buf, sizeof buf, "%.17g", d);
        return buf;
    }
    default:
        return cellText(c);
    }
}

void storeCell(Table& t, const std::string& name, const FieldDef& f, const SqlCell& c) {
    if (c.index() == 0) {
        t.clearField(name);
        return;
    }
    switch (f.type) {
    case FieldType::Char:
    case FieldType::Memo:
        t.setString(name, base::cp1252::fromUtf8(cellText(c)));
        return;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer: {
        // Integers skip the way through double, which would lose digits beyond 2^53.
        if (c.index() == 1) {
            t.setInteger(name, std::get<1>(c));
            return;
        }
        double d;
        if (!cellNumber(c, d)) {
            std::string s = cellText(c);
            if (s.find_first_not_of(' ') == std::string::npos) {
                t.clearField(name);
                return;
            }
            throw Error(t.fileName(), "the value '" + base::cp1252::fromUtf8(s) + "' is not a number for field " + name);
        }
        // strtod also accepts words such as "inf" and "nan", so text can bring a non-finite value
        // this far.
        if (!std::isfinite(d))
            throw Error(t.fileName(), "the value for field " + name + " is not a finite number");
        t.setFloat(name, d);
        return;
    }
    case FieldType::Date: {
        // Goes by the text whatever the cell's type: the integer 20240315 becomes "20240315" and
        // is read as 2024-03-15.
        std::string s = cellText(c);
        if (s.find_first_not_of(' ') == std::string::npos) {
            t.clearField(name);
            return;
        }
        base::Date d;
        if (!parseIsoDate(s, d))
            throw Error(t.fileName(), "the value '" + base::cp1252::fromUtf8(s) + "' is not a date for field " + name);
        t.setDate(name, d);
        return;
    }
    case FieldType::Logical: {
        double d;
        // A number is tried first, text included: "0" stores false and "2" stores true.
        if (cellNumber(c, d)) {
            t.setBoolean(name, d != 0);
            return;
        }
        std::string s = upperAscii(cellText(c));
        t.setBoolean(name, s == "T" || s == ".T." || s == "Y" || s == "TRUE");
        return;
    }
    }
}

} // namespace xbase
