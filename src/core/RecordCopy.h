#pragma once
// Copying one row between tables by field name.
#include <string>
#include <vector>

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

// CopyRecordFields for many rows: the fields are matched by name once, when it is made from the
// two tables (open), and each copy follows that match. It copies between tables of those two
// layouts (the due-date rule follows the destination it was made for).
class RecordCopier {
public:
    RecordCopier(const xbase::Table& source, const xbase::Table& destination);
    void copy(xbase::Table& source, xbase::Table& destination, bool insert) const;
    void append(xbase::Table& source, xbase::Table& destination) const { copy(source, destination, true); }

    enum class Kind { Text, Number, Date, Logical };
    // Fields defined alike in both tables copy their bytes where those are what a write of the
    // value would store, which spares reading and writing each value.
    enum class Bytes { No, Any, Text, Number, Date, Logical };
    struct Step {
        std::string name;            // the destination field's name
        int to = -1;                 // its index (the first field of that name)
        int from = -1;               // the source field of the same name, -1: none
        Kind fromKind = Kind::Text, toKind = Kind::Text;
        int fromDecimals = 0, toDecimals = 0;
        bool logical = false;        // a destination logical still blank becomes false
        bool blankIsSpaces = false;  // a clear of the destination writes spaces (not memo, not integer)
        bool chars = false;          // character field to character field
        Bytes bytes = Bytes::No;     // how the stored bytes may be copied
        bool dueDateRule = false;    // SERVFILE.INT_PAID_2 takes a blank source's DATE_DUE
        int sourcePaid2 = -1, sourceDue = -1;  // the source's INT_PAID_2 and DATE_DUE (dueDateRule)
    };

private:
    std::vector<Step> steps_;
};

} // namespace core
