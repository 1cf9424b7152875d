#pragma once
#include "base/Date.h"

#include <compare>
#include <string>
#include <variant>

// The values report formulas compute with: null (a field of a row a left outer join did not
// find, a blank date), true/false, numbers, Windows-1252 texts, dates and date-times.
namespace report {

class Value {
public:
    enum class Type { Null, Boolean, Number, String, Date, DateTime };

    Value() = default;
    static Value boolean(bool b) { Value v; v.v_ = b; return v; }
    static Value number(long double n) { Value v; v.v_ = n; return v; }
    static Value string(std::string s) { Value v; v.v_ = std::move(s); return v; }
    // A blank date is null.
    static Value date(base::Date d) { Value v; if (!d.isBlank()) v.v_ = d; return v; }
    static Value dateTime(base::DateTime t) { Value v; v.v_ = t; return v; }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }
    bool asBool() const { return std::get<bool>(v_); }
    long double asNumber() const { return std::get<long double>(v_); }
    const std::string& asString() const { return std::get<std::string>(v_); }
    base::Date asDate() const { return std::get<base::Date>(v_); }
    const base::DateTime& asDateTime() const { return std::get<base::DateTime>(v_); }

    // Whether the value is true (null counts as false): the test of selections and conditions.
    bool isTrue() const { return type() == Type::Boolean && asBool(); }

    // The default display: numbers "#,##0.00", dates "mm/dd/yyyy", date-times
    // "mm/dd/yyyy hh:nn:ss", True/False; null is the empty text.
    std::string toText() const;

    // Ordering of two values of one type (dates and date-times compare with each other); null
    // sorts before everything; texts compare byte by byte. Values of unlike types order by type.
    friend std::weak_ordering compare(const Value& a, const Value& b);
    friend bool operator==(const Value& a, const Value& b) { return compare(a, b) == 0; }

    static const char* typeName(Type t);

private:
    std::variant<std::monostate, bool, long double, std::string, base::Date, base::DateTime> v_;
};

} // namespace report
