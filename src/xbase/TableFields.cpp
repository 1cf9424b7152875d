// The current row's fields by number. A loop over many rows (a row copy reads and writes every
// field of every row) looks its fields up once; each call here then costs what the value costs.
// Each does what the call by name does once the name has given the field.
#include "xbase/Table.h"
#include "xbase/detail/Numeric.h"
#include "xbase/detail/TableImpl.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace xbase {

// Reads and writes single fields of the current row, either as typed values or as raw bytes.
// Readers need an open table and decode from rowImage(); writers need the table in editing state,
// change the edit buffer buf and finish with afterSet. The state check runs first, then
// fieldOrThrow turns the caller's number into the index that the layout and the helpers take, so a
// bad number raises before a byte changes.
double Table::asFloat(int field) const {
    Impl& d = impl();
    d.requireOpen();
    const int i = d.fieldOrThrow(field);
    return d.readFloat(d.rowImage(), i);
}

base::Currency Table::asCurrency(int field) const {
    Impl& d = impl();
    d.requireOpen();
    const int i = d.fieldOrThrow(field);
    return d.readCurrency(d.rowImage(), i);
}

base::Date Table::asDate(int field) const {
    Impl& d = impl();
    d.requireOpen();
    const int i = d.fieldOrThrow(field);
    return d.readDate(d.rowImage(), i);
}

bool Table::asBoolean(int field) const {
    Impl& d = impl();
    d.requireOpen();
    const int i = d.fieldOrThrow(field);
    return d.readBoolean(d.rowImage(), i);
}

bool Table::isBlank(int field) const {
    Impl& d = impl();
    d.requireOpen();
    const int i = d.fieldOrThrow(field);
    return d.readBlank(d.rowImage(), i);
}

void Table::setFloat(int field, double value) {
    Impl& d = impl();
    d.requireEditing();
    const int i = d.fieldOrThrow(field);
    // Memo text has no room in the fixed-width row, so the number is turned into text and handed
    // over as a pending memo, leaving buf alone here.
    if (d.layout().field(i).type == FieldType::Memo)
        d.setPendingMemo(i, detail::generalNumber(detail::plainDecimal(value)));
    else
        d.storeFloat(d.buf.data(), i, value);
    d.afterSet(i);
}

void Table::setCurrency(int field, base::Currency value) {
    Impl& d = impl();
    d.requireEditing();
    const int i = d.fieldOrThrow(field);
    d.storeCurrency(d.buf.data(), i, value);
    d.afterSet(i);
}

void Table::setDate(int field, base::Date value) {
    Impl& d = impl();
    d.requireEditing();
    const int i = d.fieldOrThrow(field);
    d.storeDate(d.buf.data(), i, value);
    d.afterSet(i);
}

// The view points into the row image without copying, so it holds only as long as that memory
// does; it spans the full field width, padding included.
std::string_view Table::storedBytes(int field) const {
    Impl& d = impl();
    d.requireOpen();
    const int i = d.fieldOrThrow(field);
    return {reinterpret_cast<const char*>(d.rowImage()) + d.layout().offset(i),
            static_cast<std::size_t>(d.layout().field(i).width)};
}

void Table::setStoredBytes(int field, std::string_view bytes) {
    Impl& d = impl();
    d.requireEditing();
    const int i = d.fieldOrThrow(field);
    const FieldDef& f = d.layout().field(i);
    if (f.type == FieldType::Memo) d.fail("field " + f.name + " is a memo field");
    // The length must match exactly, as nothing is padded or cut: 5 bytes for a width of 8 are
    // refused, while 9 would run into the next field.
    if (bytes.size() != static_cast<std::size_t>(f.width))
        d.fail("field " + f.name + ": " + std::to_string(bytes.size()) + " bytes for a width of " +
               std::to_string(f.width));
    std::memcpy(d.buf.data() + d.layout().offset(i), bytes.data(), bytes.size());
    d.afterSet(i);
}

void Table::clearField(int field) {
    Impl& d = impl();
    d.requireEditing();
    const int i = d.fieldOrThrow(field);
    // Clearing a memo means pending an empty text; other types get their blank form written into
    // buf.
    if (d.layout().field(i).type == FieldType::Memo)
        d.setPendingMemo(i, std::string());
    else
        d.storeBlank(d.buf.data(), i);
    d.afterSet(i);
}

} // namespace xbase
