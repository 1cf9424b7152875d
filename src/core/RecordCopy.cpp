#include "core/RecordCopy.h"

#include "base/Text1252.h"
#include "xbase/Table.h"

#include <cerrno>
#include <cstdlib>
#include <exception>

namespace core {

namespace {

enum class Kind { Text, Number, Date, Logical };

Kind KindOf(xbase::FieldType t)
{
    switch (t) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Integer:
        return Kind::Number;
    case xbase::FieldType::Date:
        return Kind::Date;
    case xbase::FieldType::Logical:
        return Kind::Logical;
    case xbase::FieldType::Char:
    case xbase::FieldType::Memo:
        break;
    }
    return Kind::Text;
}

// A number written as text ("12.50", " -3"); false for anything else.
bool ParseNumber(const std::string& text, double& value)
{
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return false;
    const char* start = text.c_str() + b;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(start, &end);
    if (end == start || errno == ERANGE)
        return false;
    while (*end == ' ')
        ++end;
    return *end == '\0';
}

void CopyValue(xbase::Table& source, const xbase::FieldDef& from, xbase::Table& destination,
               const xbase::FieldDef& to)
{
    const std::string& name = to.name;
    if (source.isBlank(from.name)) {
        destination.clearField(name);
        return;
    }
    const Kind sk = KindOf(from.type);
    const Kind dk = KindOf(to.type);
    if (sk == dk) {
        switch (dk) {
        case Kind::Text:
            destination.setString(name, source.asString(from.name));
            break;
        case Kind::Number:
            // Decimal values keep their exact digits where the four-decimal money type holds them.
            if (from.decimals == 0 && to.decimals == 0)
                destination.setInteger(name, source.asInteger(from.name));
            else if (from.decimals <= 4)
                destination.setCurrency(name, source.asCurrency(from.name));
            else
                destination.setFloat(name, source.asFloat(from.name));
            break;
        case Kind::Date:
            destination.setDate(name, source.asDate(from.name));
            break;
        case Kind::Logical:
            destination.setBoolean(name, source.asBoolean(from.name));
            break;
        }
        return;
    }
    if (dk == Kind::Text && sk == Kind::Number) {
        destination.setString(name, source.asString(from.name));
        return;
    }
    double value = 0;
    if (dk == Kind::Number && sk == Kind::Text && ParseNumber(source.asString(from.name), value)) {
        destination.setFloat(name, value);
        return;
    }
    throw std::invalid_argument("type mismatch");
}

bool IsServFile(const xbase::Table& table)
{
    return base::cp1252::upper(table.fileName()) == "SERVFILE.DBF";
}

} // namespace

void CopyRecordFields(xbase::Table& source, xbase::Table& destination, bool insert)
{
    if (insert)
        destination.insert();
    else if (destination.state() != xbase::State::Edit && destination.state() != xbase::State::Insert)
        destination.edit();

    const bool intoServFile = IsServFile(destination);
    const std::vector<xbase::FieldDef> fields = destination.fields();
    for (const xbase::FieldDef& to : fields) {
        try {
            const int s = source.fieldIndex(to.name);
            if (s >= 0)
                CopyValue(source, source.fields()[static_cast<std::size_t>(s)], destination, to);
        } catch (const std::exception&) {
            // This field keeps what it had; the others still come.
        }
        try {
            if (to.type == xbase::FieldType::Logical && destination.isBlank(to.name))
                destination.setBoolean(to.name, false);
            if (intoServFile && to.name == "INT_PAID_2" && source.hasField("INT_PAID_2") &&
                source.isBlank("INT_PAID_2"))
                destination.setDate(to.name, source.asDate("DATE_DUE"));
        } catch (const std::exception&) {
        }
    }

    if (insert) {
        try {
            destination.post();
        } catch (...) {
            try {
                destination.cancel();
            } catch (...) {
            }
            throw;
        }
    }
}

void AppendRecordCopy(xbase::Table& source, xbase::Table& destination)
{
    CopyRecordFields(source, destination, true);
}

} // namespace core
