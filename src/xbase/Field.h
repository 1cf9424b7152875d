#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

enum class FieldType : char {
    Char = 'C',
    Numeric = 'N',
    Float = 'F',
    Date = 'D',
    Logical = 'L',
    Memo = 'M',
    Integer = 'I',
};

struct FieldDef {
    std::string name;     // upper case, at most 10 characters
    FieldType type = FieldType::Char;
    int width = 0;        // bytes in the record (D 8, L 1, M 10, I 4)
    int decimals = 0;
};

// The field-list strings the structure update hands to the create-table operation:
// "NAME,Char,10;AMT,Numeric,12,2;DUE,Date,8;OK,Logical;TXT,Memo;" — items ended by ";", parts by ",",
// blanks around parts ignored, type words in any case (Char, Numeric, Float, Date, Logical, Memo,
// Integer), Numeric without decimals = 0 decimals, Date with 8 or no width. Raises xbase::Error for
// a malformed list.
std::vector<FieldDef> parseFieldList(std::string_view list);
// The same list written back in that notation.
std::string formatFieldList(const std::vector<FieldDef>& fields);

} // namespace xbase
