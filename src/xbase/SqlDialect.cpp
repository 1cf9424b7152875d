/*
 * Turns a statement in the program's own SQL dialect into text SQLite accepts, and describes the
 * columns of its select list. tokenize() cuts the text into tokens, and the later steps compare
 * and move tokens, so words inside strings, comments or quoted names are not taken for keywords.
 * rewrite() first sends an UPDATE that repeats its target in FROM through rewriteUpdateFrom() and
 * starts again on the result. Otherwise it numbers the bare parameters, notes the TOP and INTO
 * changes beside the tokens, and joins the pieces. Numbering must come before TOP's count moves.
 * No state is kept between calls.
 */
#include "xbase/SqlDialect.h"

#include "xbase/Error.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace xbase::sql {

namespace {

// Bytes from 0x80 up count as letters, so accented Windows-1252 names stay one word. A '$' may
// continue a word but not start one.
bool isWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// Only an unquoted word can match, so [FROM] or "select" can serve as a name without acting as a
// keyword. Case is ignored.
bool isWord(const Token& t, const char* w) {
    return t.kind == Token::Word && ::strcasecmp(t.text.c_str(), w) == 0;
}
bool isPunct(const Token& t, const char* p) { return t.kind == Token::Punct && t.text == p; }
bool isName(const Token& t) { return t.kind == Token::Word || t.kind == Token::Quoted; }

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the name early.
std::string quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// How a token is written for SQLite: bracketed names become double-quoted ones, comments and
// line breaks a blank.
std::string render(const Token& t) {
    if (t.kind == Token::Quoted)
        return quoteName(t.text);
    if (t.kind == Token::Space)
        return " ";  // comments go
    // The raw text keeps a string's quotes and doubled quotes. It also carries the number that
    // rewrite() writes into a bare ?.
    return t.raw;
}

std::string render(const std::vector<Token>& toks, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < toks.size(); ++i)
        out += render(toks[i]);
    return out;
}

// Gives toks.size() when only blanks are left, so callers compare the result with the size before
// they index.
std::size_t nextSolid(const std::vector<Token>& toks, std::size_t i) {
    while (i < toks.size() && toks[i].kind == Token::Space)
        ++i;
    return i;
}

// The positions of the non-blank tokens of [from, to).
std::vector<std::size_t> solids(const std::vector<Token>& toks, std::size_t from, std::size_t to) {
    // Unlike render(), this does not clamp `to`, which must not exceed toks.size().
    std::vector<std::size_t> out;
    for (std::size_t i = from; i < to; ++i)
        if (toks[i].kind != Token::Space)
            out.push_back(i);
    return out;
}

// The first token at nesting depth 0 of [from, to) for which pred holds; `to` when none.
template <class Pred>
std::size_t findTop(const std::vector<Token>& toks, std::size_t from, std::size_t to, Pred pred) {
    int depth = 0;
    for (std::size_t i = from; i < to; ++i) {
        const Token& t = toks[i];
        if (isPunct(t, "(")) {
            ++depth;
        } else if (isPunct(t, ")")) {
            // This parenthesis closes the group the search began in. Stopping here keeps a search
            // inside a sub-select from running on into the statement around it.
            if (depth == 0)
                return to;
            --depth;
        } else if (depth == 0 && pred(t)) {
            return i;
        }
    }
    return to;
}

// Where the SELECT starting at `select` ends: the closing parenthesis of its group, a ';' at
// its depth, or the end.
std::size_t selectEnd(const std::vector<Token>& toks, std::size_t select) {
    // Depth counts from the SELECT itself, so sub-selects inside it are stepped over. For "(SELECT
    // TOP 2 A FROM T)" the result is the index of the closing parenthesis, before which the LIMIT
    // must go.
    int depth = 0;
    for (std::size_t i = select + 1; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (isPunct(t, "(")) {
            ++depth;
        } else if (isPunct(t, ")")) {
            if (depth == 0)
                return i;
            --depth;
        } else if (depth == 0 && isPunct(t, ";")) {
            return i;
        }
    }
    return toks.size();
}

const char* const aggregates[] = {"SUM", "MAX", "MIN", "AVG", "TOTAL", "COUNT"};

// Tells whether the last token of a select item can be an alias. The listed keywords cannot:
// without them the END of a CASE, or the NULL of "A IS NULL", would be cut off as a name. A quoted
// name can be an alias even when it spells a keyword.
bool isAliasable(const Token& t) {
    static const char* const keywords[] = {"FROM", "WHERE", "AND", "OR", "NOT", "END", "IS", "NULL",
                                           "THEN", "ELSE", "LIKE", "IN", "BETWEEN", "ESCAPE"};
    if (t.kind == Token::Quoted)
        return true;
    if (t.kind != Token::Word)
        return false;
    for (const char* k : keywords)
        if (isWord(t, k))
            return false;
    return true;
}

// Sorts a select item by the number and kind of its solid tokens, once its alias is gone.
// "SUM(L.AMT) PAID" has seven tokens; dropping PAID leaves six, which gives aggregate SUM,
// qualifier L and column AMT. An expression of no known shape returns the item as it was
// constructed.
SelectItem analyseItem(const std::vector<Token>& toks, std::size_t from, std::size_t to) {
    std::vector<std::size_t> s = solids(toks, from, to);
    // Drop an alias: "... AS name" or "expr name".
    if (s.size() >= 3 && isWord(toks[s[s.size() - 2]], "AS")) {
        s.resize(s.size() - 2);
    } else if (s.size() >= 2 && isAliasable(toks[s.back()]) && !isPunct(toks[s[s.size() - 2]], ".")) {
        // An alias without AS is accepted only after something that can end an expression. After
        // an operator, as in "A + B", the last name is an operand and must stay.
        const Token& before = toks[s[s.size() - 2]];
        if (before.kind == Token::String || isPunct(before, ")") || isName(before) ||
            before.kind == Token::Number)
            s.pop_back();
    }
    SelectItem item;
    auto tok = [&](std::size_t k) -> const Token& { return toks[s[k]]; };
    if (s.size() == 1 && isPunct(tok(0), "*")) {
        item.star = true;
    } else if (s.size() == 3 && isName(tok(0)) && isPunct(tok(1), ".") && isPunct(tok(2), "*")) {
        item.star = true;
        item.qualifier = tok(0).text;
    } else if (s.size() == 1 && tok(0).kind == Token::String) {
        item.stringLiteral = true;
        // The length is that of the unescaped text: 'O''K' counts 3, not 4.
        item.literalLength = tok(0).text.size();
    } else if (s.size() == 1 && isName(tok(0))) {
        item.column = tok(0).text;
    } else if (s.size() == 3 && isName(tok(0)) && isPunct(tok(1), ".") && isName(tok(2))) {
        item.qualifier = tok(0).text;
        item.column = tok(2).text;
    } else if (s.size() >= 4 && isWord(tok(0), "COUNT") && isPunct(tok(1), "(") && isPunct(tok(s.size() - 1), ")")) {
        // COUNT is caught before the other aggregates because its argument does not matter:
        // COUNT(*) and COUNT(DISTINCT A) both match, and no column is recorded.
        item.aggregate = "COUNT";
    } else if ((s.size() == 4 || s.size() == 6) && tok(0).kind == Token::Word && isPunct(tok(1), "(") &&
               isPunct(tok(s.size() - 1), ")")) {
        // The name is stored as spelt in the table, so "sum" and "Sum" both give SUM. Four tokens
        // are SUM(A), six are SUM(L.A); an argument such as A * 2 matches neither test and leaves
        // the item unset.
        for (const char* a : aggregates) {
            if (!isWord(tok(0), a))
                continue;
            if (s.size() == 4 && isName(tok(2))) {
                item.aggregate = a;
                item.column = tok(2).text;
            } else if (s.size() == 6 && isName(tok(2)) && isPunct(tok(3), ".") && isName(tok(4))) {
                item.aggregate = a;
                item.qualifier = tok(2).text;
                item.column = tok(4).text;
            }
        }
    }
    return item;
}

// Only commas outside parentheses split the list, so IIF(A, 1, 0) stays one item. An empty range
// still gives one item.
std::vector<SelectItem> analyseList(const std::vector<Token>& toks, std::size_t from, std::size_t to) {
    std::vector<SelectItem> items;
    std::size_t start = from;
    for (;;) {
        std::size_t comma = findTop(toks, start, to, [](const Token& t) { return isPunct(t, ","); });
        items.push_back(analyseItem(toks, start, comma));
        if (comma >= to)
            break;
        start = comma + 1;
    }
    return items;
}

// Words that may follow a table name without being its alias. In "FROM T LEFT JOIN S" this keeps
// LEFT from being read as the alias of T.
bool isJoinWord(const Token& t) {
    static const char* const words[] = {"LEFT", "RIGHT", "FULL", "INNER", "OUTER", "CROSS", "NATURAL",
                                        "JOIN", "ON", "USING", "WHERE", "GROUP", "ORDER"};
    for (const char* w : words)
        if (isWord(t, w))
            return true;
    return false;
}

// UPDATE with the target repeated in its FROM part. Returns an empty text when the statement
// is not of that form (SQLite then runs it as written).
std::string rewriteUpdateFrom(const std::vector<Token>& toks) {
    std::size_t upd = nextSolid(toks, 0);
    std::size_t tgt = nextSolid(toks, upd + 1);
    if (tgt >= toks.size() || !isName(toks[tgt]))
        return {};
    const std::string target = toks[tgt].text;
    auto isKw = [](const char* w) { return [w](const Token& t) { return isWord(t, w); }; };
    std::size_t set = findTop(toks, tgt + 1, toks.size(), isKw("SET"));
    if (set >= toks.size())
        return {};
    // Only depth 0 is searched, so the FROM of a sub-select inside an assigned value is not taken
    // for the statement's own.
    std::size_t from = findTop(toks, set + 1, toks.size(), isKw("FROM"));
    if (from >= toks.size())
        return {};
    std::size_t where = findTop(toks, from + 1, toks.size(), isKw("WHERE"));
    // The statement ends at a ';' or at the last token. A WHERE beyond that end does not belong to
    // it, so `where` is pulled back and the FROM part stops there.
    std::size_t end = findTop(toks, from + 1, toks.size(), [](const Token& t) { return isPunct(t, ";"); });
    if (where > end)
        where = end;

    // Find the target among the tables of the FROM part, and its alias there.
    std::string ref;
    {
        int depth = 0;
        // True where a table name may stand: at the start, after a comma and after JOIN. A column
        // in an ON condition that has the target's name is thus passed over. Names inside
        // parentheses are skipped as well, which is also what stops rewrite() from converting its
        // own result again.
        bool tablePos = true;
        for (std::size_t i = from + 1; i < where; ++i) {
            const Token& t = toks[i];
            if (t.kind == Token::Space)
                continue;
            if (isPunct(t, "(")) {
                ++depth;
                tablePos = false;
                continue;
            }
            if (isPunct(t, ")")) {
                --depth;
                continue;
            }
            if (depth != 0)
                continue;
            if (tablePos && isName(t) && ::strcasecmp(t.text.c_str(), target.c_str()) == 0) {
                // Once a table has an alias, SQLite knows it only by that alias, so for "FROM
                // BORROWER B" the row id must be read as B.rowid. The first mention of the target
                // wins.
                ref = render(t);
                std::size_t a = nextSolid(toks, i + 1);
                if (a < where && isWord(toks[a], "AS")) {
                    std::size_t b = nextSolid(toks, a + 1);
                    if (b < where && isName(toks[b]))
                        ref = render(toks[b]);
                } else if (a < where && isName(toks[a]) && !isJoinWord(toks[a])) {
                    ref = render(toks[a]);
                }
                break;
            }
            tablePos = isPunct(t, ",") || isWord(t, "JOIN");
        }
    }
    if (ref.empty())
        return {};

    // The assignments: column = expression, split at the commas of depth 0.
    std::vector<std::pair<std::string, std::string>> sets;
    std::size_t start = set + 1;
    for (;;) {
        // Commas inside parentheses belong to the value. The first '=' at depth 0 ends the column,
        // and any later one is a comparison within the value.
        std::size_t comma = findTop(toks, start, from, [](const Token& t) { return isPunct(t, ","); });
        std::size_t eq = findTop(toks, start, comma, [](const Token& t) { return isPunct(t, "="); });
        if (eq >= comma)
            throw Error("", "cannot read the assignment \"" + render(toks, start, comma) + "\" of an UPDATE");
        // SQLite takes a bare column name on the left of SET, so only the last name is kept: T.A
        // becomes "A".
        std::vector<std::size_t> left = solids(toks, start, eq);
        if (left.empty() || !isName(toks[left.back()]))
            throw Error("", "cannot read the assignment \"" + render(toks, start, comma) + "\" of an UPDATE");
        std::string expr = render(toks, eq + 1, comma);
        sets.emplace_back(quoteName(toks[left.back()].text), expr);
        if (comma >= from)
            break;
        start = comma + 1;
    }

    // The sub-select computes the new values under the statement's own table names, and the outer
    // UPDATE matches them to target rows by row id. "UPDATE T SET A = S.B FROM T JOIN S ON T.K =
    // S.K" becomes: UPDATE T AS "__t" SET "A" = "__s"."__v1" FROM (SELECT T.rowid AS "__rid", (
    // S.B ) AS "__v1" FROM T JOIN S ON T.K = S.K) AS "__s" WHERE "__t".rowid = "__s"."__rid".
    // Values, joins and WHERE keep their order, so bare parameters number the same as before.
    std::string out = "UPDATE " + render(toks[tgt]) + " AS \"__t\" SET ";
    for (std::size_t k = 0; k < sets.size(); ++k) {
        if (k)
            out += ", ";
        out += sets[k].first + " = \"__s\".\"__v" + std::to_string(k + 1) + "\"";
    }
    out += " FROM (SELECT " + ref + ".rowid AS \"__rid\"";
    for (std::size_t k = 0; k < sets.size(); ++k)
        out += ", (" + sets[k].second + ") AS \"__v" + std::to_string(k + 1) + "\"";
    out += " FROM" + render(toks, from + 1, where);
    if (where < end)
        out += render(toks, where, end);
    out += ") AS \"__s\" WHERE \"__t\".rowid = \"__s\".\"__rid\"";
    return out;
}

} // namespace

// Cuts the text without gaps: the raw parts put together give the input again. `text` holds the
// meaning, without quotes or brackets. A string, bracket or block comment left open runs to the
// end of the input.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    const std::size_t n = s.size();
    // The raw part is measured up to `i`, so each branch must move `i` past its token before
    // calling this.
    auto push = [&](Token::Kind k, std::size_t from, std::string text) {
        out.push_back(Token{k, std::move(text), std::string(s.substr(from, i - from))});
    };
    while (i < n) {
        const std::size_t from = i;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            while (i < n && std::isspace(static_cast<unsigned char>(s[i])))
                ++i;
            push(Token::Space, from, " ");
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
            push(Token::Space, from, " ");
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            auto e = s.find("*/", i + 2);
            i = e == std::string_view::npos ? n : e + 2;
            push(Token::Space, from, " ");
        } else if (c == '\'' || c == '"') {
            std::string text;
            ++i;
            while (i < n) {
                if (s[i] == static_cast<char>(c)) {
                    // A doubled quote stands for one quote character and does not end the text.
                    if (i + 1 < n && s[i + 1] == static_cast<char>(c)) {
                        text += s[i];
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            push(c == '\'' ? Token::String : Token::Quoted, from, std::move(text));
        } else if (c == '[') {
            auto e = s.find(']', i + 1);
            std::string text(s.substr(i + 1, (e == std::string_view::npos ? n : e) - i - 1));
            i = e == std::string_view::npos ? n : e + 1;
            push(Token::Quoted, from, std::move(text));
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' ||
                             ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
                ++i;
            push(Token::Number, from, std::string(s.substr(from, i - from)));
        } else if (c == '?') {
            ++i;
            while (i < n && std::isdigit(static_cast<unsigned char>(s[i])))
                ++i;
            push(Token::Param, from, std::string(s.substr(from, i - from)));
        } else if ((c == ':' || c == '@' || c == '$') && i + 1 < n && isWordStart(static_cast<unsigned char>(s[i + 1]))) {
            ++i;
            while (i < n && isWordChar(static_cast<unsigned char>(s[i])))
                ++i;
            push(Token::Param, from, std::string(s.substr(from, i - from)));
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(static_cast<unsigned char>(s[i])))
                ++i;
            push(Token::Word, from, std::string(s.substr(from, i - from)));
        } else {
            // These operators stay whole, so the '=' inside "<=" or "!=" is not mistaken for the
            // lone '=' that splits an assignment.
            static const char* const two[] = {"<>", "<=", ">=", "!=", "==", "||", "<<", ">>"};
            std::size_t len = 1;
            for (const char* t : two)
                if (i + 1 < n && s[i] == t[0] && s[i + 1] == t[1])
                    len = 2;
            i += len;
            push(Token::Punct, from, std::string(s.substr(from, len)));
        }
    }
    return out;
}

// For "SELECT TOP ? A FROM T WHERE B = ?" the parameters become ?1 and ?2, TOP and its count are
// dropped, and the text ends in "B = ?2 LIMIT ?1". A value bound by position still reaches the
// place it was written for.
Statement rewrite(std::string_view sql) {
    std::vector<Token> toks = tokenize(sql);
    Statement st;
    std::size_t first = nextSolid(toks, 0);
    if (first < toks.size()) {
        if (isWord(toks[first], "SELECT") || isWord(toks[first], "WITH"))
            st.kind = Statement::Kind::Select;
        else if (isWord(toks[first], "UPDATE"))
            st.kind = Statement::Kind::Update;
        else if (isWord(toks[first], "DELETE"))
            st.kind = Statement::Kind::Delete;
    }

    if (st.kind == Statement::Kind::Update) {
        // An empty result means the form does not apply, and the UPDATE goes on through the steps
        // below like other statements.
        std::string u = rewriteUpdateFrom(toks);
        if (!u.empty()) {
            // The assignments and joins may hold TOP sub-selects or brackets of their own.
            Statement inner = rewrite(u);
            inner.kind = Statement::Kind::Update;
            return inner;
        }
    }

    // Bare ? parameters get their numbers written out, in the order they stand, so that moving
    // TOP's count to the end (LIMIT ?) does not renumber them. SQLite's own rule: a bare ? is one
    // more than the highest number so far.
    {
        // SQLite refuses a parameter number above 32766 anyway; saying so here also keeps the
        // count from overflowing on a number written with many digits.
        constexpr long kMaxParameter = 32766;
        long highest = 0;
        for (Token& t : toks) {
            if (t.kind != Token::Param || t.text[0] != '?')
                continue;
            if (t.text.size() == 1) {
                if (highest >= kMaxParameter)
                    throw Error("", "too many parameters (at most " + std::to_string(kMaxParameter) + ")");
                t.raw = "?" + std::to_string(++highest);
                t.text = t.raw;
            } else {
                // strtol stops at the largest long on overflow, so a number with too many digits
                // fails the range test too, as does ?0.
                long n = std::strtol(t.text.c_str() + 1, nullptr, 10);
                if (n < 1 || n > kMaxParameter)
                    throw Error("", "the parameter " + t.text + " is out of range (1 to " + std::to_string(kMaxParameter) + ")");
                highest = std::max(highest, n);
            }
        }
    }

    // Changes are noted beside the tokens instead of made in them, so indexes found earlier stay
    // valid. `before` has one slot more than there are tokens, for text that follows the last one.
    std::vector<bool> dropped(toks.size(), false);
    std::vector<std::string> before(toks.size() + 1);

    // SELECT ... INTO name FROM: the outermost SELECT list only.
    std::size_t outerSelect = toks.size();
    if (st.kind == Statement::Kind::Select)
        for (std::size_t i = first; i < toks.size(); ++i)
            if (isWord(toks[i], "SELECT")) {
                outerSelect = i;
                break;
            }

    // TOP n of every SELECT.
    std::size_t listStart = toks.size();
    for (std::size_t i = 0; i < toks.size(); ++i) {
        if (!isWord(toks[i], "SELECT"))
            continue;
        std::size_t j = nextSolid(toks, i + 1);
        std::size_t afterQuant = j;
        if (j < toks.size() && (isWord(toks[j], "DISTINCT") || isWord(toks[j], "ALL")))
            afterQuant = nextSolid(toks, j + 1);
        std::size_t top = toks.size();
        // TOP is recognised on either side of DISTINCT or ALL. A column named TOP that comes first
        // in the list must be bracketed, or it is read as the keyword.
        if (j < toks.size() && isWord(toks[j], "TOP"))
            top = j;
        else if (afterQuant < toks.size() && isWord(toks[afterQuant], "TOP"))
            top = afterQuant;
        std::size_t listFrom = i + 1;
        if (top < toks.size()) {
            std::size_t num = nextSolid(toks, top + 1);
            // The count must be a plain number or a parameter; one in parentheses, as in TOP (5),
            // is refused.
            if (num >= toks.size() || (toks[num].kind != Token::Number && toks[num].kind != Token::Param))
                throw Error("", "TOP must be followed by a number of rows");
            dropped[top] = dropped[num] = true;
            // LIMIT has to follow WHERE and ORDER BY, so it goes where this SELECT ends: before
            // the closing parenthesis of a sub-select, before a ';', or after the last token.
            before[selectEnd(toks, i)] += " LIMIT " + toks[num].raw;
            listFrom = num + 1;
            // TOP n DISTINCT: the quantifier after TOP stays where it is.
        }
        // The list begins after the quantifier. Otherwise "DISTINCT A" would look like a column
        // DISTINCT with the alias A.
        std::size_t q = nextSolid(toks, listFrom);
        if (q < toks.size() && (isWord(toks[q], "DISTINCT") || isWord(toks[q], "ALL")))
            listFrom = q + 1;
        if (i == outerSelect)
            listStart = listFrom;
    }

    if (outerSelect < toks.size()) {
        const std::size_t end = selectEnd(toks, outerSelect);
        auto isKw = [](const char* w) { return [w](const Token& t) { return isWord(t, w); }; };
        std::size_t into = findTop(toks, listStart, end, isKw("INTO"));
        std::size_t from = findTop(toks, listStart, end, isKw("FROM"));
        // findTop() gives `end` for a missing word, so this is false without INTO and still true
        // for a SELECT .. INTO that has no FROM.
        if (into < from) {
            // The name runs up to the next blank and may span tokens: OUT.DBF is three, joined
            // again here without brackets or quotes.
            std::size_t k = nextSolid(toks, into + 1);
            for (; k < from; ++k) {
                if (toks[k].kind == Token::Space)
                    break;
                st.intoTable += toks[k].text;
                dropped[k] = true;
            }
            if (st.intoTable.empty())
                throw Error("", "SELECT .. INTO needs the name of the table to write");
            // INTO and the blanks before the name go as well, because SQLite does not know SELECT
            // .. INTO. The caller gets the name in intoTable.
            for (std::size_t d = into; d < k; ++d)
                dropped[d] = true;
            st.items = analyseList(toks, listStart, into);
        } else {
            st.items = analyseList(toks, listStart, from);
        }
    }

    std::string out;
    for (std::size_t i = 0; i < toks.size(); ++i) {
        // Inserted text comes out even when the token at its place is dropped.
        out += before[i];
        if (!dropped[i])
            out += render(toks[i]);
    }
    out += before[toks.size()];
    st.sql = std::move(out);
    return st;
}

} // namespace xbase::sql
