#include "core/RecordCopy.h"

#include "base/Text1252.h"
#include "xbase/Table.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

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

using Bytes = RecordCopier::Bytes;

bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

// A number field's bytes as a write of their value stores them: blank, or right-aligned with no
// leading zero but a lone one, a minus only before a value other than 0, and every decimal; the
// leading 0 of a fraction is left out only where it would not fit. Long numbers take the value's
// way, which decides what they read as.
bool StoredAsWritten(std::string_view b, int decimals)
{
    const std::size_t w = b.size();
    std::size_t i = 0;
    while (i < w && b[i] == ' ')
        ++i;
    if (i == w)
        return true;
    const bool negative = b[i] == '-';
    if (negative)
        ++i;
    const std::size_t intStart = i;
    bool nonZero = false;
    for (; i < w && Digit(b[i]); ++i)
        nonZero = nonZero || b[i] != '0';
    const std::size_t intLen = i - intStart;
    if (intLen > 1 && b[intStart] == '0')
        return false;
    const auto dec = static_cast<std::size_t>(decimals);
    if (intLen + dec > 14)
        return false;
    if (dec == 0)
        return i == w && intLen > 0 && !(negative && !nonZero);
    if (i == w || b[i] != '.' || w - i - 1 != dec)
        return false;
    for (++i; i < w; ++i) {
        if (!Digit(b[i]))
            return false;
        nonZero = nonZero || b[i] != '0';
    }
    if (negative && !nonZero)
        return false;
    return intLen > 0 || (negative ? 1u : 0u) + 2 + dec > w;
}

// Bytes a copy may take as they stand: what reading and writing the value would store.
bool CopiesAsStored(Bytes kind, std::string_view b, int decimals)
{
    switch (kind) {
    case Bytes::No:
        return false;
    case Bytes::Any:
        return true;
    case Bytes::Text:
        // Plain ASCII reads and writes alike in every code page; trailing blanks are the pad.
        for (char c : b)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                return false;
        return true;
    case Bytes::Number:
        return StoredAsWritten(b, decimals);
    case Bytes::Date: {
        if (b.size() != 8)
            return false;
        if (b == "        ")
            return true;
        for (char c : b)
            if (!Digit(c))
                return false;
        auto n = [&](std::size_t at, std::size_t len) {
            int v = 0;
            for (std::size_t k = at; k < at + len; ++k)
                v = v * 10 + (b[k] - '0');
            return v;
        };
        const int y = n(0, 4);
        return y >= 1 && base::Date::isValid(y, n(4, 2), n(6, 2));
    }
    case Bytes::Logical:
        return b == "T" || b == "F";
    }
    return false;
}

Bytes BytesCopy(const xbase::FieldDef& from, const xbase::FieldDef& to)
{
    using xbase::FieldType;
    // Numeric and float fields store their numbers alike, as text.
    auto numberText = [](FieldType t) { return t == FieldType::Numeric || t == FieldType::Float; };
    if (from.width != to.width)
        return Bytes::No;
    if (numberText(from.type) && numberText(to.type))
        return from.decimals == to.decimals && to.decimals <= 4 ? Bytes::Number : Bytes::No;
    if (from.type != to.type)
        return Bytes::No;
    switch (to.type) {
    case FieldType::Char:
        return Bytes::Text;
    case FieldType::Integer:
        return Bytes::Any;
    case FieldType::Date:
        return Bytes::Date;
    case FieldType::Logical:
        return Bytes::Logical;
    default:
        return Bytes::No;
    }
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
            s.bytes = BytesCopy(from, to);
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
            const std::string_view stored = s.bytes != Bytes::No ? source.storedBytes(s.from) : std::string_view();
            if (CopiesAsStored(s.bytes, stored, s.toDecimals)) {
                // A new row's field that holds these bytes already is left as it is.
                if (!newRow || destination.storedBytes(s.to) != stored)
                    destination.setStoredBytes(s.to, stored);
                holdsValue = s.logical;
            } else if (s.from >= 0) {
                holdsValue = CopyValue(source, destination, s, newRow);
            }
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
