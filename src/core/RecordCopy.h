#pragma once
// Copying one row between tables by field name.
namespace xbase {
class Table;
}

namespace core {

// Copies the current row of source into destination, field by field by name.
// With insert, a new row is started in destination (its new-record defaults apply) and posted
// at the end; without, destination is put into edit mode when it is not being edited or
// inserted into already, and left so for the caller to post.
// For each destination field, in field order: a source field of the same name gives its value
// (a blank one leaves the field blank); a logical field still blank becomes false; and a payment
// row copied into SERVFILE.DBF with a blank INT_PAID_2 takes its DATE_DUE there. A field that
// cannot take the source's value (a type that does not convert, a number too wide) is skipped.
// A failing post cancels the new row and raises.
void CopyRecordFields(xbase::Table& source, xbase::Table& destination, bool insert);

// CopyRecordFields with insert: the source row appended to destination.
void AppendRecordCopy(xbase::Table& source, xbase::Table& destination);

} // namespace core
