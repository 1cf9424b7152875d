/*
 * Converts between the text form of a field list and a vector of FieldDef. The parser cuts the
 * text into items and then into parts, working on views into the caller's string, and checks each
 * item against the limits of its type before it is stored. The first bad item throws, so a caller
 * gets the whole list or nothing. The formatter goes the other way and checks nothing, relying on
 * definitions that are already valid.
 */
#include "xbase/Error.h"
#include "xbase/Field.h"

#include <charconv>

namespace xbase {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, independent of the locale; other bytes must match exactly.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Items are counted from 1 and empty ones are not counted. Being noreturn, it lets the callers'
// checks go on without a return.
[[noreturn]] void bad(int item, std::string_view text, const std::string& why) {
    throw Error({}, "field list item " + std::to_string(item) + " \"" + std::string(text) + "\": " + why);
}

int number(int item, std::string_view text, std::string_view part, const char* what) {
    int v = 0;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    // from_chars stops at the first character it can't use, so "12x" is caught by p falling short
    // of the end. It accepts a minus sign, hence the test of v, and reports a value too large for
    // int through ec.
    if (part.empty() || ec != std::errc() || p != part.data() + part.size() || v < 0)
        bad(item, text, std::string("the ") + what + " \"" + std::string(part) + "\" is not a number");
    return v;
}

} // namespace

std::vector<FieldDef> parseFieldList(std::string_view list) {
    std::vector<FieldDef> out;
    int item = 0;
    while (!list.empty()) {
        auto end = list.find(';');
        std::string_view text = trim(list.substr(0, end));
        // Without a closing ";" the rest of the text is the last item, and the emptied list ends
        // the loop.
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
        if (text.empty()) continue;
        ++item;

        std::vector<std::string_view> parts;
        for (std::string_view rest = text;;) {
            auto comma = rest.find(',');
            // Pushed before the test for a comma, so "A,Char," yields three parts, the last one
            // empty; an empty width or decimals part counts as not given.
            parts.push_back(trim(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
        if (parts.size() < 2) bad(item, text, "a name and a type are needed");
        if (parts.size() > 4) bad(item, text, "too many parts");

        FieldDef f;
        std::string_view name = parts[0];
        if (name.empty() || name.size() > 10) bad(item, text, "a field name has 1 to 10 characters");
        for (std::size_t i = 0; i < name.size(); ++i) {
            char c = name[i];
            bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            bool digit = c >= '0' && c <= '9';
            if (!letter && !(digit && i > 0)) bad(item, text, "the field name \"" + std::string(name) + "\" is not valid");
            f.name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }

        std::string_view type = parts[1];
        bool hasWidth = parts.size() >= 3 && !parts[2].empty();
        bool hasDec = parts.size() >= 4 && !parts[3].empty();
        int width = hasWidth ? number(item, text, parts[2], "width") : 0;
        int dec = hasDec ? number(item, text, parts[3], "decimals") : 0;
        // An explicit width must match, even 0: "OK,Logical,0" is refused, while "OK,Logical" and
        // "OK,Logical,1" both pass.
        auto fixedWidth = [&](FieldType t, int w) {
            f.type = t;
            if (hasWidth && width != w) bad(item, text, "the width must be " + std::to_string(w));
            if (dec != 0) bad(item, text, "this type has no decimals");
            f.width = w;
        };
        if (equalNoCase(type, "Char")) {
            f.type = FieldType::Char;
            if (!hasWidth) bad(item, text, "a Char field needs a width");
            if (width < 1 || width > 65534) bad(item, text, "a Char field is 1 to 65534 wide");
            if (dec != 0) bad(item, text, "a Char field has no decimals");
            f.width = width;
        } else if (equalNoCase(type, "Numeric") || equalNoCase(type, "Float")) {
            f.type = equalNoCase(type, "Float") ? FieldType::Float : FieldType::Numeric;
            if (!hasWidth) bad(item, text, "a number field needs a width");
            if (width < 1 || width > 20) bad(item, text, "a number field is 1 to 20 wide");
            // Decimals leave at least two characters of the width over: width 5 allows 3, not 4.
            // Zero decimals are exempt, so width 1 is still possible.
            if (dec > 15 || (dec > 0 && dec > width - 2))
                bad(item, text, "the decimals do not fit the width");
            f.width = width;
            f.decimals = dec;
        } else if (equalNoCase(type, "Date")) {
            fixedWidth(FieldType::Date, 8);
        } else if (equalNoCase(type, "Logical")) {
            fixedWidth(FieldType::Logical, 1);
        } else if (equalNoCase(type, "Memo")) {
            fixedWidth(FieldType::Memo, 10);
        } else if (equalNoCase(type, "Integer")) {
            fixedWidth(FieldType::Integer, 4);
        } else {
            bad(item, text, "unknown type \"" + std::string(type) + "\"");
        }
        // Names are not compared with earlier ones, so a repeated name gives a second field.
        out.push_back(std::move(f));
    }
    // Reached for empty text and for text of only blanks and semicolons.
    if (out.empty()) throw Error({}, "the field list names no field");
    return out;
}

// Decimals are written even when 0, so "AMT,Numeric,12" comes back as "AMT,Numeric,12,0;". An
// empty vector gives an empty string, which parseFieldList refuses.
std::string formatFieldList(const std::vector<FieldDef>& fields) {
    std::string out;
    for (const auto& f : fields) {
        out += f.name;
        switch (f.type) {
        case FieldType::Char: out += ",Char," + std::to_string(f.width); break;
        case FieldType::Numeric: out += ",Numeric," + std::to_string(f.width) + "," + std::to_string(f.decimals); break;
        case FieldType::Float: out += ",Float," + std::to_string(f.width) + "," + std::to_string(f.decimals); break;
        case FieldType::Date: out += ",Date,8"; break;
        case FieldType::Logical: out += ",Logical"; break;
        case FieldType::Memo: out += ",Memo"; break;
        case FieldType::Integer: out += ",Integer"; break;
        }
        out += ';';
    }
    return out;
}

} // namespace xbase
