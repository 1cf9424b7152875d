#include "core/RecordCopy.h"

#include "base/Text1252.h"
#include "xbase/Table.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>

namespace core {

namespace {

using Kind = RecordCopier::Kind;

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

// Copies one field; true when the destination's field (a logical) then holds a value. newRow:
// destination is a row being inserted, whose blank fields hold spaces as a clear writes them.
// Each value is read once, by the field's number: a row's fields are many and the rows of a run
// are as many as its entries.
bool CopyValue(xbase::Table& source, xbase::Table& destination, const RecordCopier::Step& s, bool newRow)
{
    const int from = s.from;
    // A new row's field still blank stays as it is: clearing it would write the same spaces.
    auto clear = [&] {
        if (!(newRow && s.blankIsSpaces && destination.isBlank(s.to)))
            destination.clearField(s.to);
    };
    const Kind sk = s.fromKind;
    const Kind dk = s.toKind;
    if (sk == dk) {
        switch (dk) {
        case Kind::Text:
            if (s.chars) {
                // Blank text (spaces, or zeros) reads as "", which is stored as the spaces of a clear.
                std::string text = source.asString(from);
                if (!text.empty() || !newRow || !destination.asString(s.to).empty())
                    destination.setString(s.to, text);
                return false;
            }
            if (source.isBlank(from))
                clear();
            else
                destination.setString(s.to, source.asString(from));
            return false;
        case Kind::Number:
            // Decimal values keep their exact digits where the four-decimal money type holds them.
            // A blank number reads as 0: only a 0 is asked whether it is blank.
            if (s.fromDecimals == 0 && s.toDecimals == 0) {
                const std::int64_t v = source.asInteger(from);
                if (v == 0 && source.isBlank(from))
                    clear();
                else
                    destination.setInteger(s.to, v);
            } else if (s.fromDecimals <= 4) {
                const base::Currency v = source.asCurrency(from);
                if (v.isZero() && source.isBlank(from))
                    clear();
                else
                    destination.setCurrency(s.to, v);
            } else {
                const double v = source.asFloat(from);
                if (v == 0 && source.isBlank(from))
                    clear();
                else
                    destination.setFloat(s.to, v);
            }
            return false;
        case Kind::Date: {
            // A blank date (or one that is no date) reads as blank, and is stored as the spaces of a clear.
            const base::Date v = source.asDate(from);
            if (v.isBlank())
                clear();
            else
                destination.setDate(s.to, v);
            return false;
        }
        case Kind::Logical:
            // A blank logical reads as false, which it becomes in the destination anyway.
            destination.setBoolean(s.to, source.asBoolean(from));
            return true;
        }
        return false;
    }
    if (source.isBlank(from)) {
        clear();
        return false;
    }
    if (dk == Kind::Text && sk == Kind::Number) {
        destination.setString(s.to, source.asString(from));
        return false;
    }
    double value = 0;
    if (dk == Kind::Number && sk == Kind::Text && ParseNumber(source.asString(from), value)) {
        destination.setFloat(s.to, value);
        return false;
    }
    throw std::invalid_argument("type mismatch");
}

bool IsServFile(const xbase::Table& table)
{
    return base::cp1252::upper(table.fileName()) == "SERVFILE.DBF";
}

} // namespace

RecordCopier::RecordCopier(const xbase::Table& source, const xbase::Table& destination)
{
    const bool intoServFile = IsServFile(destination);
    const int sourcePaid2 = source.fieldIndex("INT_PAID_2"), sourceDue = source.fieldIndex("DATE_DUE");
    const bool sourceDueRule = sourcePaid2 >= 0 && sourceDue >= 0;
    const std::vector<xbase::FieldDef>& fields = destination.fields();
    steps_.reserve(fields.size());
    for (const xbase::FieldDef& to : fields) {
        Step s;
        s.name = to.name;
        s.to = destination.fieldIndex(to.name);
        s.toKind = KindOf(to.type);
        s.toDecimals = to.decimals;
        s.from = source.fieldIndex(to.name);
        if (s.from >= 0) {
            const xbase::FieldDef& from = source.fields()[static_cast<std::size_t>(s.from)];
            s.fromKind = KindOf(from.type);
            s.fromDecimals = from.decimals;
        }
        s.logical = to.type == xbase::FieldType::Logical;
        s.chars = to.type == xbase::FieldType::Char && s.from >= 0 &&
                  source.fields()[static_cast<std::size_t>(s.from)].type == xbase::FieldType::Char;
        // A clear writes spaces (a logical's '?' becomes false below anyway).
        s.blankIsSpaces = to.type != xbase::FieldType::Memo && to.type != xbase::FieldType::Integer;
        s.dueDateRule = intoServFile && to.name == "INT_PAID_2" && sourceDueRule;
        if (s.dueDateRule) {
            s.sourcePaid2 = sourcePaid2;
            s.sourceDue = sourceDue;
        }
        steps_.push_back(std::move(s));
    }
}

void RecordCopier::copy(xbase::Table& source, xbase::Table& destination, bool insert) const
{
    if (insert)
        destination.insert();
    else if (destination.state() != xbase::State::Edit && destination.state() != xbase::State::Insert)
        destination.edit();

    const bool newRow = destination.state() == xbase::State::Insert;
    for (const Step& s : steps_) {
        bool holdsValue = false;
        try {
            if (s.from >= 0)
                holdsValue = CopyValue(source, destination, s, newRow);
        } catch (const std::exception&) {
            // This field keeps what it had; the others still come.
        }
        try {
            if (s.logical && !holdsValue && destination.isBlank(s.to))
                destination.setBoolean(s.to, false);
            if (s.dueDateRule && source.isBlank(s.sourcePaid2))
                destination.setDate(s.to, source.asDate(s.sourceDue));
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

void CopyRecordFields(xbase::Table& source, xbase::Table& destination, bool insert)
{
    RecordCopier(source, destination).copy(source, destination, insert);
}

void AppendRecordCopy(xbase::Table& source, xbase::Table& destination)
{
    CopyRecordFields(source, destination, true);
}

} // namespace core
