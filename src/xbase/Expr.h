#pragma once
#include "base/Date.h"
#include "xbase/Layout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// xBase expressions (filters, index keys): parsed once against a record layout, then evaluated
// per row against a raw record image of that layout.
//
// Operands: field names (without regard to case; NAME_n for the n-th repeat of a name), text in
// '...' or "..." (the delimiter doubled inside stands for one), numbers, .T./.F. and TRUE/FALSE.
// Operators, loosest first: .OR.; .AND.; .NOT.; = == <> # != < > <= >= $; + -; * /; unary - +.
// AND, OR and NOT may be written as words in any case. Text compares byte by byte in the
// table's code page with trailing blanks ignored ('' and ' ' both equal a blank field; == is
// the same comparison); a date compared with text reads the text as MM/DD/YYYY.
// Functions: UPPER LOWER TRIM RTRIM LTRIM ALLTRIM SUBSTR LEFT RIGHT STR VAL DTOS DTOC CTOD STOD
// YEAR MONTH DAY DATE IIF EMPTY DELETED RECNO LEN SPACE.
namespace xbase {

enum class ValueType : char { Char = 'C', Numeric = 'N', Date = 'D', Logical = 'L' };

struct Value {
    ValueType type = ValueType::Logical;
    std::string text;        // Char: bytes in the table's code page
    double number = 0;       // Numeric
    base::Date date;         // Date (blank = the blank date)
    bool logical = false;    // Logical
};

// What an evaluation may need beyond the record image.
struct EvalContext {
    std::uint32_t recNo = 0;  // what RECNO() gives
    // The stored text of memo field `field` of the record (table code page). Without it a
    // memo field reads as empty.
    std::function<std::string(int field, const unsigned char* record)> memo;
};

namespace detail {
struct ExprImpl;
}

class Expr {
public:
    Expr();
    // Raises Error (file: the layout's file name) naming the expression and the position
    // (1-based) where it went wrong: a bad token, an unknown field or function, a wrong type.
    static Expr parse(std::string_view text, const RecordLayout& layout);

    bool empty() const { return !impl_; }
    const std::string& text() const;

    // The static result type; width: a field's width, STR(x) 10, DTOS(d) 8, UPPER(f) its
    // argument's, A+B the sum of widths, a text literal its length, D 8, L 1, N of a
    // computation 10 (what an index key of the expression is sized by).
    ValueType type() const;
    int width() const;
    int decimals() const;

    // record: an image of the layout the expression was parsed for (recordLength bytes).
    // Raises Error for a failure while evaluating (division by zero).
    Value evaluate(const unsigned char* record, const EvalContext& ctx = {}) const;
    // A logical expression's result (a filter); raises Error for another type.
    bool test(const unsigned char* record, const EvalContext& ctx = {}) const;
    // Whether two record images of the layout agree in every byte the expression reads, so that
    // it gives both the same result under the same context (RECNO(), the day). False when it
    // reads a memo's text, which lies outside the record.
    bool sameInputs(const unsigned char* a, const unsigned char* b) const;
    // Whether the result depends on nothing but the record's bytes (those sameInputs compares)
    // and RECNO(): neither a memo's text nor the day.
    bool readsRecordOnly() const;
    // The bytes of the record that sameInputs compares, one after another; and whether a record
    // holds the bytes such a copy kept.
    void copyInputs(const unsigned char* record, std::string& out) const;
    bool sameInputs(const unsigned char* record, std::string_view copied) const;
    // A character expression's result as index key bytes: cut or blank-padded to width().
    std::string keyText(const unsigned char* record, const EvalContext& ctx = {}) const;

private:
    std::shared_ptr<const detail::ExprImpl> impl_;
};

} // namespace xbase
