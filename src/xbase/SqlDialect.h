#pragma once
#include <string>
#include <string_view>
#include <vector>

// The SQL the program's windows write (the program's own dialect) turned into
// statements SQLite runs. Only the forms SQLite lacks are rewritten; everything else passes
// through untouched:
//   SELECT [DISTINCT] TOP n ...        -> SELECT [DISTINCT] ... LIMIT n   (at the end of that SELECT)
//   SELECT list INTO name FROM ...     -> SELECT list FROM ...            (the caller writes the rows)
//   [NAME]                             -> "NAME"
//   UPDATE T SET c = e FROM T [AS a] JOIN ... [WHERE w]
//       (the target repeated in FROM, as that engine writes an update over a join)
//                                      -> UPDATE T AS "__t" SET c = "__s"."__v1"
//                                         FROM (SELECT a.rowid AS "__rid", (e) AS "__v1" FROM T [AS a] JOIN ...
//                                               [WHERE w]) AS "__s" WHERE "__t".rowid = "__s"."__rid"
//     which keeps that engine's meaning: each target row takes the values of its own joined row,
//     an outer join's missing side gives NULL.
// LEFT OUTER JOIN, UPPER(..) LIKE, TRUE/FALSE, DELETE .. WHERE .. NOT IN (SELECT ..), SUM, MAX,
// GROUP BY and ORDER BY are SQLite's own.
namespace xbase::sql {

struct Token {
    enum Kind {
        Word,        // a keyword or bare name
        Quoted,      // "name" or [name]; text holds the name without quotes
        String,      // 'text'; text holds the value without quotes
        Number,
        Param,       // ?, ?1, :name, @name, $name
        Punct,       // one or two characters: ( ) , . ; * = <> <= >= || ...
        Space,       // blanks, line breaks and comments
    };
    Kind kind;
    std::string text;
    std::string raw;  // as written
};

// Splits a statement; an unterminated quote or comment runs to the end of the text.
std::vector<Token> tokenize(std::string_view sql);

// One item of a SELECT list, as far as its type can be told from the text.
struct SelectItem {
    bool star = false;          // * or T.*
    bool stringLiteral = false; // a lone 'text'
    std::size_t literalLength = 0;
    std::string aggregate;      // SUM, MAX, MIN, AVG or TOTAL around one column reference; COUNT(..)
    std::string qualifier;      // the column reference of a plain column or of the aggregate: T of T.C
    std::string column;         //                                                              C
};

struct Statement {
    enum class Kind { Select, Update, Delete, Other };
    Kind kind = Kind::Other;
    std::string sql;            // the text for SQLite
    std::string intoTable;      // SELECT .. INTO: the table named, unquoted; empty otherwise
    std::vector<SelectItem> items;  // the outer SELECT list (SELECT statements)
};

// Raises xbase::Error for a statement it cannot rewrite (TOP without a number, INTO without a
// table name).
Statement rewrite(std::string_view sql);

} // namespace xbase::sql
