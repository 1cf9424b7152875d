/*
 * Turns a report value into its display text and defines the ordering that operator== also rests
 * on. compare() settles pairs of dates and date-times first, then values of unlike types, and
 * reaches the switch by type only when both sides hold the same type, so each accessor there finds
 * the alternative it asks for.
 */
#include "report/Value.h"
#include "base/Format.h"

#include <algorithm>

namespace report {

std::string Value::toText() const {
    switch (type()) {
    case Type::Null: return {};
    case Type::Boolean: return asBool() ? "True" : "False";
    case Type::Number: return base::formatFloat("#,##0.00", asNumber());
    case Type::String: return asString();
    case Type::Date: return base::formatDate("mm/dd/yyyy", asDate());
    case Type::DateTime: return base::formatDateTime("mm/dd/yyyy hh:nn:ss", asDateTime());
    }
    return {};
}

namespace {
// A plain date counts as the start of its day: it equals a date-time of that day with msecs 0 and
// precedes one with msecs 1. Other types must not come here, since asDateTime() throws on them.
base::DateTime asMoment(const Value& v) {
    if (v.type() == Value::Type::Date) return base::DateTime{v.asDate(), 0};
    return v.asDateTime();
}
bool isTemporal(Value::Type t) { return t == Value::Type::Date || t == Value::Type::DateTime; }
} // namespace

std::weak_ordering compare(const Value& a, const Value& b) {
    using T = Value::Type;
    T ta = a.type(), tb = b.type();
    if (isTemporal(ta) && isTemporal(tb)) {
        if (ta == T::Date && tb == T::Date) return a.asDate() <=> b.asDate();
        auto x = asMoment(a), y = asMoment(b);
        if (auto c = x.date <=> y.date; c != 0) return c;
        return x.msecs <=> y.msecs;
    }
    // The enumerator order is the sort order, and type() casts the variant index to it, so the
    // enum and the variant must be reordered together.
    if (ta != tb) return static_cast<int>(ta) <=> static_cast<int>(tb);
    switch (ta) {
    case T::Null: return std::weak_ordering::equivalent;
    case T::Boolean: return static_cast<int>(a.asBool()) <=> static_cast<int>(b.asBool());
    case T::Number: {
        long double x = a.asNumber(), y = b.asNumber();
        // Spelled out because <=> on floating point gives a partial ordering, which does not
        // convert to a weak one.
        return x < y ? std::weak_ordering::less : x > y ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    case T::String: {
        // std::string compares char, which is signed here; Windows-1252 letters above 0x7F
        // must sort after ASCII, so compare as unsigned bytes.
        const auto& s = a.asString();
        const auto& t = b.asString();
        std::size_t n = std::min(s.size(), t.size());
        for (std::size_t i = 0; i < n; ++i) {
            auto x = static_cast<unsigned char>(s[i]), y = static_cast<unsigned char>(t[i]);
            if (x != y) return x <=> y;
        }
        // With an equal common part the shorter text comes first: "AB" before "ABC".
        return s.size() <=> t.size();
    }
    default: break;
    }
    return std::weak_ordering::equivalent;
}

const char* Value::typeName(Type t) {
    switch (t) {
    case Type::Null: return "null";
    case Type::Boolean: return "boolean";
    case Type::Number: return "number";
    case Type::String: return "text";
    case Type::Date: return "date";
    case Type::DateTime: return "date-time";
    }
    return "?";
}

} // namespace report
