// The current row's fields by number. A loop over many rows (a row copy reads and writes every
// field of every row) looks its fields up once; each call here then costs what the value costs.
// Each does what the call by name does once the name has given the field.
#include "xbase/Table.h"
#include "xbase/detail/Numeric.h"
#include "xbase/detail/TableImpl.h"

#include <cstdint>
#include <string>

namespace xbase {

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

void Table::clearField(int field) {
    Impl& d = impl();
    d.requireEditing();
    const int i = d.fieldOrThrow(field);
    if (d.layout().field(i).type == FieldType::Memo)
        d.setPendingMemo(i, std::string());
    else
        d.storeBlank(d.buf.data(), i);
    d.afterSet(i);
}

} // namespace xbase
