/*
 * Turns the text of a report formula into a tree of nodes and computes a value from that tree. The
 * Lexer cuts the text into tokens, the Parser builds the tree by recursive descent, and evaluate()
 * walks it, asking the Env for whatever lies outside the formula: fields, other formulas,
 * parameters, summaries and print values. Errors in the text or the values are raised as
 * FormulaError with the position of the token or node concerned. A null value means "unknown" and
 * mostly passes through operators and functions instead of failing. The tree's depth is limited
 * while parsing, because evaluation and the visit functions recurse through it.
 */
#include "report/Formula.h"
#include "base/Currency.h"
#include "base/Error.h"
#include "base/DayCount.h"
#include "base/Words.h"
#include "base/Format.h"
#include "base/Text1252.h"
#include "base/Trim.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace report {
namespace {

// ---------------------------------------------------------------------------------------------
// Tokens

enum class Tok { End, Number, String, Brace, Ident, Sym };

// pos is where the token starts, which is what error messages point at. Quotes and braces are
// already stripped from text, and number is set for Tok::Number only.
struct Token {
    Tok kind = Tok::End;
    std::string text;     // identifier (as written), symbol, string contents, brace contents
    long double number = 0;
    SourcePos pos;
};

// Plain range tests, so the locale plays no part and an accented letter's byte, negative where
// char is signed, simply does not count as a letter.
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Changes A to Z only and leaves other bytes as they are. Keywords, function names and interval
// codes go through it, which is why they match in any case.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Works on a borrowed view, so the text must outlive the lexer; the tokens hold their own copies
// and do not depend on it.
class Lexer {
public:
    explicit Lexer(std::string_view text) : s_(text) {}

    // The list always ends with an End token, and an empty text gives that token alone. The Parser
    // relies on it to stop. A sign is never part of a number: "-5" comes out as a symbol and a
    // number.
    std::vector<Token> run() {
        std::vector<Token> out;
        for (;;) {
            skipBlanks();
            Token t;
            // Taken after the blanks are skipped, so that an error points at the token and not at
            // the space before it.
            t.pos = pos();
            if (i_ >= s_.size()) { t.kind = Tok::End; out.push_back(t); return out; }
            char c = s_[i_];
            // A point starts a number only when a digit follows: ".5" is one, while a lone "."
            // ends up as an unexpected character.
            if (isDigit(c) || (c == '.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1]))) {
                std::size_t start = i_;
                while (i_ < s_.size() && isDigit(s_[i_])) advance();
                // One decimal point at most, and no exponent. "1.2.3" becomes 1.2 and .3, and the
                // parser then refuses the second number.
                if (i_ < s_.size() && s_[i_] == '.') {
                    advance();
                    while (i_ < s_.size() && isDigit(s_[i_])) advance();
                }
                std::string_view num = s_.substr(start, i_ - start);
                t.kind = Tok::Number;
                t.text = std::string(num);
                // from_chars ignores the locale, so the point is the decimal sign on every
                // machine. The scan above lets through only digits and one point, which leaves the
                // range as the thing that can fail.
                auto r = std::from_chars(num.data(), num.data() + num.size(), t.number);
                if (r.ec != std::errc()) throw FormulaError(t.pos, "the number " + t.text + " is out of range");
            } else if (c == '\'' || c == '"') {
                t.kind = Tok::String;
                advance();
                for (;;) {
                    // The error carries the position of the opening quote, since the end of the
                    // text would not help to find it.
                    if (i_ >= s_.size()) throw FormulaError(t.pos, std::string("the text starting here has no closing ") + c);
                    if (s_[i_] == c) {
                        // A doubled quote stands for one, so 'it''s' gives it's. This has to be
                        // tested before the closing quote, or the text would end at the first of
                        // the two. The other kind of quote needs no doubling.
                        if (i_ + 1 < s_.size() && s_[i_ + 1] == c) { t.text.push_back(c); advance(); advance(); continue; }
                        advance();
                        break;
                    }
                    t.text.push_back(s_[i_]);
                    advance();
                }
            } else if (c == '{') {
                t.kind = Tok::Brace;
                advance();
                // The contents are kept raw, with no escape for a closing brace;
                // Parser::reference() takes them apart. Blanks and "//" in here are ordinary
                // characters.
                while (i_ < s_.size() && s_[i_] != '}') { t.text.push_back(s_[i_]); advance(); }
                if (i_ >= s_.size()) throw FormulaError(t.pos, "the field reference starting here has no closing }");
                advance();
            } else if (isIdentStart(c)) {
                t.kind = Tok::Ident;
                while (i_ < s_.size() && isIdentChar(s_[i_])) { t.text.push_back(s_[i_]); advance(); }
            } else {
                t.kind = Tok::Sym;
                static const char* two[] = {"<>", "<=", ">="};
                bool done = false;
                // The pairs are tried before the single characters; otherwise "<=" would be read
                // as "<" and then "=". At the end of the text substr() just returns one character,
                // which matches no pair.
                for (const char* sym : two) {
                    if (s_.substr(i_, 2) == sym) { t.text = sym; advance(); advance(); done = true; break; }
                }
                if (!done) {
                    static const std::string_view one = "+-*/&=<>()[],\\";
                    if (one.find(c) == std::string_view::npos)
                        throw FormulaError(t.pos, std::string("unexpected character '") + c + "'");
                    t.text = std::string(1, c);
                    advance();
                }
            }
            out.push_back(std::move(t));
        }
    }

private:
    SourcePos pos() const { return SourcePos{line_, col_}; }
    // The one place that moves i_, so that line_ and col_ stay in step with it. Needs i_ inside
    // the text. Columns count bytes, and a tab counts as one.
    void advance() {
        if (s_[i_] == '\n') { ++line_; col_ = 1; } else ++col_;
        ++i_;
    }
    // Runs between tokens only, so "//" inside a quoted text does not start a comment.
    void skipBlanks() {
        for (;;) {
            while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) advance();
            // The comment stops before its line break, which the next turn of the loop skips as a
            // blank. A single "/" is left for the division symbol.
            if (i_ + 1 < s_.size() && s_[i_] == '/' && s_[i_ + 1] == '/') {
                while (i_ < s_.size() && s_[i_] != '\n') advance();
                continue;
            }
            return;
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
    // The place of s_[i_], both counted from 1.
    int line_ = 1, col_ = 1;
};

// ---------------------------------------------------------------------------------------------
// Function table

struct FnInfo {
    Fn fn;
    int minArgs, maxArgs;  // -1 max: no parentheses needed (a named value)
    bool bare;             // may stand without parentheses
};

// Keys are in lower case because identifier() looks them up that way. Several names may share one
// Fn, as "today" and "currentdate" do. A new Fn needs an entry here and a case in evalCall().
// Fn::SubreportValue has no entry, since only the {#Subreport.Formula} form makes it.
const std::map<std::string, FnInfo>& functions() {
    static const std::map<std::string, FnInfo> table = {
        {"date", {Fn::Date, 1, 3, false}},
        {"currentdate", {Fn::CurrentDate, 0, 0, true}},
        {"today", {Fn::CurrentDate, 0, 0, true}},
        {"currentdatetime", {Fn::CurrentDateTime, 0, 0, true}},
        {"iif", {Fn::Iif, 3, 3, false}},
        {"isnull", {Fn::IsNull, 1, 1, false}},
        {"totext", {Fn::ToText, 1, 3, false}},
        {"cstr", {Fn::ToText, 1, 3, false}},
        {"trim", {Fn::Trim, 1, 1, false}},
        {"ltrim", {Fn::LTrim, 1, 1, false}},
        {"rtrim", {Fn::RTrim, 1, 1, false}},
        {"trimleft", {Fn::LTrim, 1, 1, false}},
        {"trimright", {Fn::RTrim, 1, 1, false}},
        {"uppercase", {Fn::UpperCase, 1, 1, false}},
        {"ucase", {Fn::UpperCase, 1, 1, false}},
        {"lowercase", {Fn::LowerCase, 1, 1, false}},
        {"lcase", {Fn::LowerCase, 1, 1, false}},
        {"left", {Fn::Left, 2, 2, false}},
        {"right", {Fn::Right, 2, 2, false}},
        {"mid", {Fn::Mid, 2, 3, false}},
        {"length", {Fn::Length, 1, 1, false}},
        {"len", {Fn::Length, 1, 1, false}},
        {"instr", {Fn::InStr, 2, 3, false}},
        {"replace", {Fn::Replace, 3, 3, false}},
        {"space", {Fn::Space, 1, 1, false}},
        {"replicatestring", {Fn::ReplicateString, 2, 2, false}},
        {"chr", {Fn::Chr, 1, 1, false}},
        {"tonumber", {Fn::ToNumber, 1, 1, false}},
        {"val", {Fn::ToNumber, 1, 1, false}},
        {"round", {Fn::Round, 1, 2, false}},
        {"truncate", {Fn::Truncate, 1, 2, false}},
        {"abs", {Fn::Abs, 1, 1, false}},
        {"year", {Fn::Year, 1, 1, false}},
        {"month", {Fn::Month, 1, 1, false}},
        {"day", {Fn::Day, 1, 1, false}},
        {"dayofweek", {Fn::DayOfWeek, 1, 1, false}},
        {"dateadd", {Fn::DateAdd, 3, 3, false}},
        {"datediff", {Fn::DateDiff, 3, 3, false}},
        {"days360", {Fn::Days360, 2, 2, false}},
        {"sum", {Fn::Sum, 1, 2, false}},
        {"count", {Fn::Count, 1, 2, false}},
        {"maximum", {Fn::Maximum, 1, 2, false}},
        {"minimum", {Fn::Minimum, 1, 2, false}},
        {"average", {Fn::Average, 1, 2, false}},
        {"amountinwords", {Fn::AmountInWords, 1, 1, false}},
        {"isnumeric", {Fn::IsNumeric, 1, 1, false}},
        {"distinctcount", {Fn::DistinctCount, 1, 2, false}},
        {"runningsum", {Fn::RunningSum, 1, 2, false}},
        {"runningcount", {Fn::RunningCount, 1, 2, false}},
        {"onfirstrecord", {Fn::OnFirstRecord, 0, 0, true}},
        {"onlastrecord", {Fn::OnLastRecord, 0, 0, true}},
        {"inrepeatedgroupheader", {Fn::InRepeatedGroupHeader, 0, 0, true}},
        {"previous", {Fn::Previous, 1, 1, false}},
        {"next", {Fn::Next, 1, 1, false}},
        {"pagenumber", {Fn::PageNumber, 0, 0, true}},
        {"totalpagecount", {Fn::TotalPageCount, 0, 0, true}},
        {"reporttitle", {Fn::ReportTitle, 0, 0, true}},
        {"recordnumber", {Fn::RecordNumber, 0, 0, true}},
    };
    return table;
}

// ---------------------------------------------------------------------------------------------
// Parser

class Parser {
public:
    // The list must not be empty and must end with Tok::End, as Lexer::run() leaves it; peek() and
    // take() count on both.
    explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

    NodePtr parseAll() {
        if (peek().kind == Tok::End) throw FormulaError(peek().pos, "the formula is empty");
        NodePtr n = expr();
        // Whatever is left over after one whole expression is an error, so "1 2" is refused and
        // does not quietly mean 1.
        if (peek().kind != Tok::End) throw FormulaError(peek().pos, "expected the end of the formula but found " + describe(peek()));
        return n;
    }

private:
    // Looking beyond the list gives its last token, the End token, again.
    const Token& peek(int ahead = 0) const {
        std::size_t k = std::min(i_ + static_cast<std::size_t>(ahead), t_.size() - 1);
        return t_[k];
    }
    // Stays on the End token once there. The token is returned as a copy, so its position and text
    // can be used after the parser has moved on.
    Token take() { Token t = t_[i_]; if (i_ + 1 < t_.size()) ++i_; return t; }
    bool isSym(const char* s) const { return peek().kind == Tok::Sym && peek().text == s; }
    bool isWord(const char* w) const { return peek().kind == Tok::Ident && lowerAscii(peek().text) == w; }
    void expectSym(const char* s) {
        if (!isSym(s)) throw FormulaError(peek().pos, std::string("expected '") + s + "' but found " + describe(peek()));
        take();
    }
    static std::string describe(const Token& t) {
        switch (t.kind) {
        case Tok::End: return "the end of the formula";
        case Tok::Number: return "the number " + t.text;
        case Tok::String: return "a text";
        case Tok::Brace: return "{" + t.text + "}";
        case Tok::Ident: return "'" + t.text + "'";
        case Tok::Sym: return "'" + t.text + "'";
        }
        return "?";
    }

    // A bare node. Literals and references are complete as they come from here; nodes with
    // arguments go on to finish(), which sets their depth.
    static NodePtr make(Node::Kind k, SourcePos pos) {
        auto n = std::make_unique<Node>();
        n->kind = k;
        n->pos = pos;
        return n;
    }
    // Sets n's depth from its arguments; a tree deeper than the limit is refused here, while it
    // is still shallow enough to be taken apart again.
    static NodePtr finish(NodePtr n) {
        int d = 0;
        for (const auto& a : n->args) d = std::max(d, a->depth);
        n->depth = d + 1;
        // Nest does not cover this case: a long chain such as 1+1+1+... is built by a loop without
        // recursion, yet each operator puts the tree one level deeper, and evaluate() and visit()
        // recurse through those levels.
        if (n->depth > MaxFormulaDepth) throw FormulaError(n->pos, tooDeep());
        return n;
    }
    static std::string tooDeep() { return "the formula is nested too deeply (more than " + std::to_string(MaxFormulaDepth) + " levels)"; }
    // The node takes the position of the operator, so that an error such as a division by zero
    // points at the "/" and not at the start of the formula.
    static NodePtr binary(Op op, SourcePos pos, NodePtr a, NodePtr b) {
        auto n = make(Node::Kind::Binary, pos);
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return finish(std::move(n));
    }

    // Counts the parser's own nesting (parentheses, signs, not, if): the text is refused before
    // the recursion could run out of stack.
    struct Nest {
        Nest(Parser& p, SourcePos pos) : p_(p) {
            // When a constructor throws, its destructor does not run, so the count is taken back
            // by hand before the throw.
            if (++p_.nest_ > MaxFormulaDepth) { --p_.nest_; throw FormulaError(pos, tooDeep()); }
        }
        ~Nest() { --p_.nest_; }
        Parser& p_;
    };

    // Start of the grammar. From loosest to tightest the levels are if, or, and, not, comparisons
    // and in, then + - &, then * / mod, then signs, then single values; each method calls the next
    // tighter one for its operands. An if is recognised only here, so as an operand it needs
    // parentheses: 1 + (if a then 2).
    NodePtr expr() {
        Nest nest(*this, peek().pos);
        if (isWord("if")) {
            SourcePos pos = take().pos;
            auto n = make(Node::Kind::If, pos);
            n->args.push_back(expr());
            if (!isWord("then")) throw FormulaError(peek().pos, "expected 'then' but found " + describe(peek()));
            take();
            n->args.push_back(expr());
            // In nested ifs an else goes to the nearest one, because the inner expr() call sees it
            // first. Without an else the node has two arguments, which evaluate() takes as
            // "otherwise null".
            if (isWord("else")) { take(); n->args.push_back(expr()); }
            return finish(std::move(n));
        }
        return orExpr();
    }

    NodePtr orExpr() {
        NodePtr a = andExpr();
        // The operands are whole and-expressions, so a or b and c reads as a or (b and c).
        while (isWord("or")) {
            SourcePos pos = take().pos;
            a = binary(Op::Or, pos, std::move(a), andExpr());
        }
        return a;
    }

    NodePtr andExpr() {
        NodePtr a = notExpr();
        while (isWord("and")) {
            SourcePos pos = take().pos;
            a = binary(Op::And, pos, std::move(a), notExpr());
        }
        return a;
    }

    // Binds looser than a comparison: not a = b reads as not (a = b).
    NodePtr notExpr() {
        if (isWord("not")) {
            SourcePos pos = take().pos;
            Nest nest(*this, pos);
            auto n = make(Node::Kind::Unary, pos);
            n->op = Op::Not;
            n->args.push_back(notExpr());
            return finish(std::move(n));
        }
        return compare();
    }

    // At most one comparison is read, with no loop, so a = b = c is not a chain: the second "=" is
    // left over and the formula is refused.
    NodePtr compare() {
        NodePtr a = additive();
        static const std::pair<const char*, Op> ops[] = {
            {"=", Op::Eq}, {"<>", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge}, {"<", Op::Lt}, {">", Op::Gt}};
        for (auto& [sym, op] : ops) {
            if (isSym(sym)) {
                SourcePos pos = take().pos;
                return binary(op, pos, std::move(a), additive());
            }
        }
        if (isWord("in")) {
            SourcePos pos = take().pos;
            // A bracket makes it a list, anything else a range. In a List node the first argument
            // is the tested value and the rest are the candidates, so x in [1, 2, 5] has four
            // arguments.
            if (isSym("[")) {
                auto n = make(Node::Kind::List, pos);
                n->args.push_back(std::move(a));
                take();
                // An empty list is allowed; evaluate() finds no match in it.
                if (!isSym("]")) {
                    for (;;) {
                        n->args.push_back(additive());
                        if (isSym(",")) { take(); continue; }
                        break;
                    }
                }
                expectSym("]");
                return finish(std::move(n));
            }
            // The arguments are the tested value, the low end and the high end, in this order. The
            // word "to" is no operator, so additive() stops in front of it.
            auto n = make(Node::Kind::Range, pos);
            n->args.push_back(std::move(a));
            n->args.push_back(additive());
            if (!isWord("to")) throw FormulaError(peek().pos, "expected 'to' but found " + describe(peek()));
            take();
            n->args.push_back(additive());
            return finish(std::move(n));
        }
        return a;
    }

    // The & shares a level with + and -, working from left to right. "Page " & 1 + 2 therefore
    // reads as ("Page " & 1) + 2, which arithmetic() refuses as a text plus a number.
    NodePtr additive() {
        NodePtr a = multiplicative();
        for (;;) {
            Op op;
            if (isSym("+")) op = Op::Add;
            else if (isSym("-")) op = Op::Sub;
            else if (isSym("&")) op = Op::Concat;
            else return a;
            SourcePos pos = take().pos;
            // The tree so far becomes the left operand, which makes the chain group from the left:
            // 10 - 3 - 2 is (10 - 3) - 2 = 5.
            a = binary(op, pos, std::move(a), multiplicative());
        }
    }

    // "mod" is a word on the same level as * and /, so 7 mod 4 * 2 is (7 mod 4) * 2 = 6.
    NodePtr multiplicative() {
        NodePtr a = unary();
        for (;;) {
            Op op;
            if (isSym("*")) op = Op::Mul;
            else if (isSym("/")) op = Op::Div;
            else if (isWord("mod")) op = Op::Mod;
            else return a;
            SourcePos pos = take().pos;
            a = binary(op, pos, std::move(a), unary());
        }
    }

    // A sign binds tighter than the operators around it and may follow one, as in 2 * -3. Signs
    // can repeat, and each goes one call deeper, hence the Nest.
    NodePtr unary() {
        if (isSym("-")) {
            SourcePos pos = take().pos;
            Nest nest(*this, pos);
            auto n = make(Node::Kind::Unary, pos);
            n->op = Op::Neg;
            n->args.push_back(unary());
            return finish(std::move(n));
        }
        if (isSym("+")) {
            SourcePos pos = take().pos;
            Nest nest(*this, pos);
            // A plus sign leaves no node in the tree, so its operand is not checked to be a
            // number.
            return unary();
        }
        return primary();
    }

    NodePtr primary() {
        // Refers into t_, which does not change while parsing, so t stays valid after take() has
        // moved on.
        const Token& t = peek();
        switch (t.kind) {
        case Tok::Number: {
            auto n = make(Node::Kind::Literal, t.pos);
            n->literal = Value::number(t.number);
            take();
            return n;
        }
        case Tok::String: {
            auto n = make(Node::Kind::Literal, t.pos);
            n->literal = Value::string(t.text);
            take();
            return n;
        }
        case Tok::Brace: return reference(take());
        case Tok::Ident: return identifier(take());
        case Tok::Sym:
            if (t.text == "(") {
                take();
                // Parentheses leave no node either; the grouping shows in the shape of the tree
                // alone.
                NodePtr n = expr();
                expectSym(")");
                return n;
            }
            break;
        case Tok::End: break;
        }
        throw FormulaError(t.pos, "expected a value but found " + describe(t));
    }

    // Splits the contents of a pair of braces by their first character: "#" a subreport's formula,
    // "@" a formula, "?" a parameter, and otherwise a table and a field. Whether the thing named
    // exists is not checked here.
    NodePtr reference(const Token& t) {
        std::string inner = base::trim(t.text);
        if (!inner.empty() && inner[0] == '#') {
            // Both parts must have at least one character. In "#Taxes.Total" the dot is at 6, so
            // the name is the 5 characters from 1, "Taxes", and the field is "Total".
            auto dot = inner.find('.');
            if (dot == std::string::npos || dot <= 1 || dot + 1 == inner.size())
                throw FormulaError(t.pos, "{" + t.text + "} is not a subreport's formula: write {#Subreport.Formula}");
            auto n = make(Node::Kind::Call, t.pos);
            // Becomes a Call without arguments, so evalCall() can pass it to the Env's print
            // values together with the page number and the like.
            n->fn = Fn::SubreportValue;
            n->name = base::trim(std::string_view(inner).substr(1, dot - 1));
            n->field = base::trim(std::string_view(inner).substr(dot + 1));
            return n;
        }
        if (!inner.empty() && (inner[0] == '@' || inner[0] == '?')) {
            auto n = make(inner[0] == '@' ? Node::Kind::Formula : Node::Kind::Parameter, t.pos);
            n->name = base::trim(std::string_view(inner).substr(1));
            if (n->name.empty()) throw FormulaError(t.pos, "{" + t.text + "} names nothing");
            return n;
        }
        // The first dot divides, so any later dot belongs to the field name.
        auto dot = inner.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == inner.size())
            throw FormulaError(t.pos, "{" + t.text + "} is not a field: write {TABLE.FIELD}");
        auto n = make(Node::Kind::Field, t.pos);
        n->name = base::trim(std::string_view(inner).substr(0, dot));
        n->field = base::trim(std::string_view(inner).substr(dot + 1));
        return n;
    }

    // Called with the name already taken, so peek() shows what follows it. Words such as "then" or
    // "to" are not in the table: in a place where a value is expected they are reported as unknown
    // names.
    NodePtr identifier(const Token& t) {
        std::string low = lowerAscii(t.text);
        if (low == "true" || low == "false") {
            auto n = make(Node::Kind::Literal, t.pos);
            n->literal = Value::boolean(low == "true");
            return n;
        }
        auto it = functions().find(low);
        if (it == functions().end()) {
            if (isSym("(")) throw FormulaError(t.pos, "unknown function '" + t.text + "'");
            throw FormulaError(t.pos, "unknown name '" + t.text + "'");
        }
        const FnInfo& info = it->second;
        auto n = make(Node::Kind::Call, t.pos);
        n->fn = info.fn;
        // Kept as written in the formula, since the error messages of several functions quote it.
        n->name = t.text;
        if (isSym("(")) {
            take();
            if (!isSym(")")) {
                for (;;) {
                    // An argument is a full expression, so an if may stand here without
                    // parentheses.
                    n->args.push_back(expr());
                    if (isSym(",")) { take(); continue; }
                    break;
                }
            }
            expectSym(")");
        } else if (!info.bare) {
            throw FormulaError(peek().pos, "expected '(' after " + t.text);
        }
        int count = static_cast<int>(n->args.size());
        // evalCall() indexes the arguments without looking at their count, which is sound because
        // of this test. A bare name such as Today passes with 0.
        if (count < info.minArgs || count > info.maxArgs) {
            std::string want = info.minArgs == info.maxArgs ? std::to_string(info.minArgs)
                                                            : std::to_string(info.minArgs) + " to " + std::to_string(info.maxArgs);
            throw FormulaError(t.pos, t.text + " takes " + want + " argument" + (info.maxArgs == 1 ? "" : "s") + ", not " + std::to_string(count));
        }
        // The table's 1 to 3 would let two arguments through, while evalDateCall() takes any count
        // but three as a single value.
        if (info.fn == Fn::Date && count == 2)
            throw FormulaError(t.pos, "Date takes a year, a month and a day, or one text or date-time");
        return finish(std::move(n));
    }

    std::vector<Token> t_;
    std::size_t i_ = 0;
    // The number of Nest guards alive at the moment.
    int nest_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Evaluation

[[noreturn]] void fail(const Node& n, const std::string& msg) { throw FormulaError(n.pos, msg); }

// The article is part of the result, so that it fits straight into a message: "needs a number, not
// a text".
std::string typeWord(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null: return "nothing";
    case Value::Type::Boolean: return "a true/false value";
    case Value::Type::Number: return "a number";
    case Value::Type::String: return "a text";
    case Value::Type::Date: return "a date";
    case Value::Type::DateTime: return "a date-time";
    }
    return "?";
}

bool isTemporal(const Value& v) { return v.type() == Value::Type::Date || v.type() == Value::Type::DateTime; }

// The need functions refuse null as well, as "nothing". A caller that wants null to pass through
// has to test for it first.
long double needNumber(const Node& n, const Value& v, const char* what) {
    if (v.type() != Value::Type::Number) fail(n, std::string(what) + " needs a number, not " + typeWord(v));
    return v.asNumber();
}
// The reference is good only as long as v is, so a caller that passes a temporary must copy the
// text in the same statement.
const std::string& needString(const Node& n, const Value& v, const char* what) {
    if (v.type() != Value::Type::String) fail(n, std::string(what) + " needs a text, not " + typeWord(v));
    return v.asString();
}
// A date-time is accepted and loses its time of day.
base::Date needDate(const Node& n, const Value& v, const char* what) {
    if (v.type() == Value::Type::DateTime) return v.asDateTime().date;
    if (v.type() != Value::Type::Date) fail(n, std::string(what) + " needs a date, not " + typeWord(v));
    return v.asDate();
}
// Rounds to the nearest whole number with halves away from zero, so 2.5 counts as 3 and -2.5 as
// -3. The range is tested first because llround() has no defined result for a value that does not
// fit.
long long needWhole(const Node& n, const Value& v, const char* what) {
    long double x = needNumber(n, v, what);
    if (!std::isfinite(x) || std::fabs(x) > 1e15L) fail(n, std::string(what) + ": the number is out of range");
    return static_cast<long long>(std::llround(x));
}

// A date moved beyond the years 1 to 9999 has no text, no DBF form and would overflow the day
// number, so such a shift is an error of the formula rather than a date.
constexpr long double kMaxDayShift = 3660000.0L;
// 10,000 years of 12 months, as the day limit is 10,000 years of 366 days. Both are wider than the
// span of valid dates, so no shift that could succeed is refused; checkedDate() does the exact
// test afterwards.
constexpr long double kMaxMonthShift = 120000.0L;
// A blank date passes, as it has no year to test.
base::Date checkedDate(const Node& n, base::Date d) {
    if (!d.isBlank() && (d.year() < 1 || d.year() > 9999)) fail(n, "the date is out of range");
    return d;
}
base::Date shiftDays(const Node& n, base::Date d, long double days) {
    // Comes before the cast, since a larger number might not fit the 32-bit day count. Within the
    // limit a fraction is rounded: adding 1.5 moves the date by 2 days.
    if (!std::isfinite(days) || std::fabs(days) > kMaxDayShift) fail(n, "the date is out of range");
    return checkedDate(n, d.addDays(static_cast<std::int32_t>(std::llround(days))));
}
base::Date shiftMonths(const Node& n, base::Date d, long double months) {
    if (!std::isfinite(months) || std::fabs(months) > kMaxMonthShift) fail(n, "the date is out of range");
    // A ValueError from the date arithmetic knows no place in the formula, so it is replaced with
    // an error at this node.
    try {
        return checkedDate(n, d.addMonths(static_cast<int>(std::llround(months))));
    } catch (const base::ValueError&) {
        fail(n, "the date is out of range");
    }
}

// Rounds to n decimals with halves away from zero, on the decimal value as written.
long double roundDecimals(long double x, int n) {
    // The value is written out with the wanted decimals and read back: n = 2 uses the pattern
    // "0.00", and n = 0 uses "0". If the text cannot be read, x is returned unrounded.
    std::string pattern = n > 0 ? "0." + std::string(static_cast<std::size_t>(n), '0') : "0";
    auto v = base::parseNumber(base::formatFloat(pattern, x));
    return v ? *v : x;
}

long double truncateDecimals(long double x, int n) {
    // The tiny push away from zero makes up for binary fractions. For 0.29 and n = 2 the product
    // may come out a hair under 29, and trunc() alone would make that 0.28. Real digits are still
    // cut: -1.239 becomes -123.9, then -123, then -1.23.
    long double scale = std::pow(10.0L, n);
    return std::trunc(x * scale + (x >= 0 ? 1e-9L : -1e-9L)) / scale;
}

// Takes off spaces only; tabs and line breaks stay.
std::string trimText(std::string_view s, bool left, bool right) {
    while (left && !s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (right && !s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// Three arguments are a year, a month and a day. A single one may be a date, returned as it is, a
// date-time, which loses its time, or a text; null stays null.
Value evalDateCall(const Node& n, Env& env) {
    if (n.args.size() == 3) {
        long long y = needWhole(*n.args[0], evaluate(*n.args[0], env), "Date");
        long long m = needWhole(*n.args[1], evaluate(*n.args[1], env), "Date");
        long long d = needWhole(*n.args[2], evaluate(*n.args[2], env), "Date");
        if (!base::Date::isValid(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d))) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "Date(%lld, %lld, %lld) is not a date", y, m, d);
            fail(n, buf);
        }
        return Value::date(base::Date::fromYmd(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)));
    }
    Value a = evaluate(*n.args[0], env);
    if (a.isNull()) return a;
    if (a.type() == Value::Type::Date) return a;
    if (a.type() == Value::Type::DateTime) return Value::date(a.asDateTime().date);
    const std::string& s = needString(n, a, "Date");
    // "yyyy, mm, dd" (the form some callers quote), "yyyy-mm-dd", "yyyy/mm/dd", or a typed date.
    std::string digits[3];
    // Index of the number being read; each separator moves it on. Spaces are skipped, and any
    // other character rules this form out.
    int part = 0;
    bool ok = true;
    for (char c : s) {
        if (isDigit(c)) { if (part < 3) digits[part] += c; }
        else if (c == ',' || c == '-' || c == '/') ++part;
        else if (c != ' ') ok = false;
    }
    // Only a four-digit year in front is taken here: "2024-3-5" is, while "3/5/2024" goes on to
    // parseDate(). The length limits also keep stoi() within range.
    if (ok && part == 2 && digits[0].size() == 4 && !digits[1].empty() && !digits[2].empty() &&
        digits[1].size() <= 2 && digits[2].size() <= 2) {
        int y = std::stoi(digits[0]), m = std::stoi(digits[1]), d = std::stoi(digits[2]);
        // A text of the right form with an impossible day, such as "2024-02-30", is not tried as a
        // typed date; it falls through to the error below.
        if (base::Date::isValid(y, m, d)) return Value::date(base::Date::fromYmd(y, m, d));
    } else if (auto d = base::parseDate(s)) {
        return Value::date(*d);
    }
    // A text of nothing but spaces is a date not filled in, so it gives null where other
    // unreadable text is an error.
    if (trimText(s, true, true).empty()) return Value();
    fail(n, "Date(\"" + s + "\"): the text is not a date");
}

// What the second argument means depends on the first: for a number it is a count of decimals or a
// pattern, for a date or date-time a pattern, and for other types it has no effect.
Value evalToText(const Node& n, Env& env) {
    Value v = evaluate(*n.args[0], env);
    if (n.args.size() == 1) {
        // A number without a format gets thousands separators and two decimals: 1234.5 reads
        // "1,234.50".
        if (v.type() == Value::Type::Number) return Value::string(base::formatFloat("#,##0.00", v.asNumber()));
        return Value::string(v.toText());
    }
    // Worked out before the null test, so a mistake in the format shows even on a row that has no
    // value.
    Value f = evaluate(*n.args[1], env);
    if (v.isNull()) return Value::string("");
    switch (v.type()) {
    case Value::Type::Number: {
        if (f.type() == Value::Type::Number) {
            long long dec = needWhole(*n.args[1], f, "ToText");
            if (dec < 0 || dec > 15) fail(*n.args[1], "ToText: decimals must lie between 0 and 15");
            bool group = true;
            // Only whether this text is empty counts: "" turns the grouping off, and any other
            // text leaves the usual separator. ToText(1234.5, 1, "") therefore uses the pattern
            // "0.0".
            if (n.args.size() == 3) group = !needString(*n.args[2], evaluate(*n.args[2], env), "ToText").empty();
            std::string pattern = group ? "#,##0" : "0";
            if (dec > 0) pattern += "." + std::string(static_cast<std::size_t>(dec), '0');
            return Value::string(base::formatFloat(pattern, v.asNumber()));
        }
        return Value::string(base::formatFloat(needString(*n.args[1], f, "ToText"), v.asNumber()));
    }
    case Value::Type::Date:
        return Value::string(base::formatDate(needString(*n.args[1], f, "ToText"), v.asDate()));
    case Value::Type::DateTime:
        return Value::string(base::formatDateTime(needString(*n.args[1], f, "ToText"), v.asDateTime()));
    case Value::Type::Boolean:
        // ToText(flag, "Yes", "No")-style texts are not part of the language; the flag reads as
        // its word.
        return Value::string(v.toText());
    default:
        return Value::string(v.toText());
    }
}

// The order of the tests matters. Joining texts comes before the null test, so null + "a" is "a",
// while null + 5 is null.
Value arithmetic(const Node& n, Op op, const Value& a, const Value& b) {
    using T = Value::Type;
    if (op == Op::Concat) {
        // & joins anything; a number joins in its plain form ("Page " & 3 is "Page 3").
        auto text = [](const Value& v) { return v.type() == T::Number ? base::formatFloat("", v.asNumber()) : v.toText(); };
        return Value::string(text(a) + text(b));
    }
    if (op == Op::Add && (a.type() == T::String || b.type() == T::String)) {
        // A missing text (a row an outer join did not find) joins as nothing.
        if ((a.type() == T::String || a.isNull()) && (b.type() == T::String || b.isNull()))
            return Value::string((a.isNull() ? std::string() : a.asString()) + (b.isNull() ? std::string() : b.asString()));
        fail(n, "cannot add " + typeWord(a) + " and " + typeWord(b) + " (ToText turns a value into text)");
    }
    // Comes before the types are looked at, so a null operand gives null here even beside a type
    // the operator could not take.
    if (a.isNull() || b.isNull()) return Value();
    if (a.type() == T::Number && b.type() == T::Number) {
        long double x = a.asNumber(), y = b.asNumber();
        switch (op) {
        case Op::Add: return Value::number(x + y);
        case Op::Sub: return Value::number(x - y);
        case Op::Mul: return Value::number(x * y);
        case Op::Div:
            // Raised as an error of the formula, because the floating-point division would go on
            // silently with an infinity.
            if (y == 0) fail(n, "division by zero");
            return Value::number(x / y);
        case Op::Mod:
            if (y == 0) fail(n, "division by zero");
            // The result has the sign of the left operand and may be a fraction: -7 mod 3 is -1,
            // and 5.5 mod 2 is 1.5.
            return Value::number(std::fmod(x, y));
        default: break;
        }
    }
    if (op == Op::Add || op == Op::Sub) {
        // A number may be added on either side of a date but subtracted on the right only. A
        // date-time plus a number has no case and ends in the error below.
        if (a.type() == T::Date && b.type() == T::Number)
            return Value::date(shiftDays(n, a.asDate(), op == Op::Add ? b.asNumber() : -b.asNumber()));
        if (op == Op::Add && a.type() == T::Number && b.type() == T::Date)
            return Value::date(shiftDays(n, b.asDate(), a.asNumber()));
        if (op == Op::Sub && isTemporal(a) && isTemporal(b)) {
            // Times of day are left out, so from 23:00 to 01:00 the next morning counts as a full
            // day.
            base::Date x = a.type() == T::Date ? a.asDate() : a.asDateTime().date;
            base::Date y = b.type() == T::Date ? b.asDate() : b.asDateTime().date;
            return Value::number(x - y);
        }
    }
    // Indexed by the enumerator's value, which ties this list to Op starting with Add, Sub, Mul,
    // Div and Mod in this order. No other operator gets this far: Concat has returned above, and
    // evaluate() handles the rest.
    static const char* words[] = {"add", "subtract", "multiply", "divide", "divide"};
    fail(n, std::string("cannot ") + words[static_cast<int>(op)] + " " + typeWord(a) + " and " + typeWord(b));
}

// A date and a date-time may be compared with each other; otherwise the types must be the same.
// Two nulls would pass too, so callers test for null first.
bool comparable(const Value& a, const Value& b) {
    return a.type() == b.type() || (isTemporal(a) && isTemporal(b));
}

Value comparison(const Node& n, Op op, const Value& a, const Value& b) {
    // Even null = null is unknown and not true; a formula has to use IsNull to find a missing
    // value.
    if (a.isNull() || b.isNull()) return Value();
    if (!comparable(a, b)) fail(n, "cannot compare " + typeWord(a) + " with " + typeWord(b));
    auto c = compare(a, b);
    bool r = false;
    switch (op) {
    case Op::Eq: r = c == 0; break;
    case Op::Ne: r = c != 0; break;
    case Op::Lt: r = c < 0; break;
    case Op::Gt: r = c > 0; break;
    case Op::Le: r = c <= 0; break;
    case Op::Ge: r = c >= 0; break;
    default: break;
    }
    return Value::boolean(r);
}

// Three-valued truth: null stands for "unknown".
int truth(const Node& n, const Value& v, const char* what) {
    // The callers rely on -1 for unknown beside 0 and 1: a test for "== 1" takes it as not true, a
    // test for "< 0" singles it out.
    if (v.isNull()) return -1;
    if (v.type() != Value::Type::Boolean) fail(n, std::string(what) + " needs true or false, not " + typeWord(v));
    return v.asBool() ? 1 : 0;
}

// An argument is evaluated at the moment arg() is called, and again on a second call. That lets a
// function skip arguments it does not need.
Value evalCall(const Node& n, Env& env) {
    auto arg = [&](std::size_t i) { return evaluate(*n.args[i], env); };
    switch (n.fn) {
    case Fn::Date: return evalDateCall(n, env);
    case Fn::CurrentDate: return Value::date(env.today());
    case Fn::CurrentDateTime: {
        base::DateTime now = base::DateTime::now();
        // The day comes from the Env, so that it agrees with CurrentDate; only the time of day is
        // the clock's.
        now.date = env.today();
        return Value::dateTime(now);
    }
    case Fn::Iif: {
        Value c = arg(0);
        int t = truth(*n.args[0], c, "IIF");
        // Only the chosen branch is evaluated, so IIF(n = 0, 0, 10 / n) does not divide by zero.
        // An unknown condition takes the third argument.
        return t == 1 ? arg(1) : arg(2);
    }
    case Fn::IsNull: return Value::boolean(arg(0).isNull());
    case Fn::ToText: return evalToText(n, env);
    case Fn::Trim:
    case Fn::LTrim:
    case Fn::RTrim: {
        Value v = arg(0);
        if (v.isNull()) return v;
        const std::string& s = needString(n, v, n.name.c_str());
        // Trim passes both tests and works on both ends; LTrim and RTrim each switch off the
        // other's end.
        return Value::string(trimText(s, n.fn != Fn::RTrim, n.fn != Fn::LTrim));
    }
    case Fn::UpperCase:
    case Fn::LowerCase: {
        Value v = arg(0);
        if (v.isNull()) return v;
        const std::string& s = needString(n, v, n.name.c_str());
        return Value::string(n.fn == Fn::UpperCase ? base::cp1252::upper(s) : base::cp1252::lower(s));
    }
    case Fn::Left:
    case Fn::Right: {
        Value v = arg(0);
        if (v.isNull()) return v;
        const std::string& s = needString(n, v, n.name.c_str());
        // A negative count is taken as 0, and one longer than the text as the whole text:
        // Left("ab", 5) is "ab".
        long long k = std::max(0LL, needWhole(*n.args[1], arg(1), n.name.c_str()));
        std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(k), s.size());
        return Value::string(n.fn == Fn::Left ? s.substr(0, len) : s.substr(s.size() - len));
    }
    case Fn::Mid: {
        Value v = arg(0);
        if (v.isNull()) return v;
        const std::string& s = needString(n, v, "Mid");
        long long start = needWhole(*n.args[1], arg(1), "Mid");
        if (start < 1) fail(*n.args[1], "Mid: the start must be 1 or more");
        // Without a length the size of the whole text is used, and substr() stops at the end by
        // itself. Mid("abcdef", 3, 2) takes 2 characters from index 2, "cd".
        long long len = n.args.size() == 3 ? std::max(0LL, needWhole(*n.args[2], arg(2), "Mid")) : static_cast<long long>(s.size());
        // Needed before substr(), which throws for a position beyond the end.
        if (static_cast<std::size_t>(start) > s.size()) return Value::string("");
        return Value::string(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len)));
    }
    case Fn::Length: {
        Value v = arg(0);
        // A missing text has length 0, unlike most text functions here, which hand null on.
        if (v.isNull()) return Value::number(0);
        return Value::number(static_cast<long double>(needString(n, v, "Length").size()));
    }
    case Fn::InStr: {
        std::size_t k = 0;
        long long start = 1;
        // The optional start comes first, so the two texts move along by one argument.
        if (n.args.size() == 3) { start = needWhole(*n.args[0], arg(0), "InStr"); k = 1; }
        Value a = arg(k), b = arg(k + 1);
        if (a.isNull() || b.isNull()) return Value::number(0);
        const std::string& s = needString(n, a, "InStr");
        const std::string& t = needString(n, b, "InStr");
        if (start < 1) start = 1;
        // Positions count from 1 and the result counts from the start of the whole text: InStr(3,
        // "banana", "an") searches from index 2, finds index 3 and returns 4. Not found is 0, also
        // when the start lies beyond the end.
        auto p = s.find(t, static_cast<std::size_t>(start - 1));
        return Value::number(p == std::string::npos ? 0 : static_cast<long double>(p + 1));
    }
    case Fn::Replace: {
        Value v = arg(0);
        if (v.isNull()) return v;
        std::string s = needString(n, v, "Replace");
        // A copy and not a reference, because the value from arg() is gone at the end of the
        // statement.
        const std::string find = needString(*n.args[1], arg(1), "Replace");
        const std::string with = needString(*n.args[2], arg(2), "Replace");
        // An empty search text would match at every step without moving on, and the loop below
        // would not end.
        if (find.empty()) return Value::string(s);
        std::string out;
        std::size_t at = 0;
        for (;;) {
            auto p = s.find(find, at);
            if (p == std::string::npos) break;
            out += s.substr(at, p - at);
            out += with;
            // The search goes on behind the match and the inserted text is not searched again:
            // Replace("aa", "a", "ab") gives "abab".
            at = p + find.size();
        }
        out += s.substr(at);
        return Value::string(out);
    }
    case Fn::Space: {
        long long k = needWhole(*n.args[0], arg(0), "Space");
        if (k < 0 || k > 65535) fail(n, "Space: the count is out of range");
        return Value::string(std::string(static_cast<std::size_t>(k), ' '));
    }
    case Fn::ReplicateString: {
        std::string s = needString(*n.args[0], arg(0), "ReplicateString");
        long long k = needWhole(*n.args[1], arg(1), "ReplicateString");
        if (k < 0 || static_cast<unsigned long long>(k) * s.size() > 65535) fail(n, "ReplicateString: the count is out of range");
        std::string out;
        for (long long i = 0; i < k; ++i) out += s;
        return Value::string(out);
    }
    case Fn::Chr: {
        long long k = needWhole(*n.args[0], arg(0), "Chr");
        if (k < 0 || k > 255) fail(n, "Chr: the code must lie between 0 and 255");
        return Value::string(std::string(1, static_cast<char>(k)));
    }
    case Fn::ToNumber: {
        Value v = arg(0);
        if (v.isNull()) return v;
        if (v.type() == Value::Type::Number) return v;
        if (v.type() == Value::Type::Boolean) return Value::number(v.asBool() ? 1 : 0);
        const std::string& s = needString(n, v, "ToNumber");
        auto x = base::parseNumber(s);
        if (!x) {
            // Blank text counts as 0, while null has been handed on above; any other unreadable
            // text is an error.
            if (trimText(s, true, true).empty()) return Value::number(0);
            fail(n, "ToNumber(\"" + s + "\"): the text is not a number");
        }
        return Value::number(*x);
    }
    case Fn::Round:
    case Fn::Truncate: {
        Value v = arg(0);
        if (v.isNull()) return v;
        long double x = needNumber(n, v, n.name.c_str());
        long long dec = n.args.size() == 2 ? needWhole(*n.args[1], arg(1), n.name.c_str()) : 0;
        if (dec < 0 || dec > 15) fail(n, n.name + ": decimals must lie between 0 and 15");
        return Value::number(n.fn == Fn::Round ? roundDecimals(x, static_cast<int>(dec)) : truncateDecimals(x, static_cast<int>(dec)));
    }
    case Fn::Abs: {
        Value v = arg(0);
        if (v.isNull()) return v;
        return Value::number(std::fabs(needNumber(n, v, "Abs")));
    }
    case Fn::Year:
    case Fn::Month:
    case Fn::Day:
    case Fn::DayOfWeek: {
        Value v = arg(0);
        if (v.isNull()) return v;
        base::Date d = needDate(n, v, n.name.c_str());
        // Day of the week is one more than the Date class's own number; the other three are used
        // as they are.
        int r = n.fn == Fn::Year ? d.year() : n.fn == Fn::Month ? d.month() : n.fn == Fn::Day ? d.day() : d.dayOfWeek() + 1;
        return Value::number(r);
    }
    case Fn::DateAdd: {
        // The interval and the count are checked before the date's null test, so a wrong argument
        // is reported even on a row without a date.
        std::string unit = lowerAscii(needString(*n.args[0], arg(0), "DateAdd"));
        long long k = needWhole(*n.args[1], arg(1), "DateAdd");
        Value v = arg(2);
        if (v.isNull()) return v;
        base::Date d = needDate(*n.args[2], v, "DateAdd");
        // "w" moves by single days, just like "d" and "y"; a week is "ww".
        if (unit == "d" || unit == "y" || unit == "w") return Value::date(shiftDays(n, d, static_cast<long double>(k)));
        if (unit == "ww") return Value::date(shiftDays(n, d, 7.0L * static_cast<long double>(k)));
        if (unit == "m") return Value::date(shiftMonths(n, d, static_cast<long double>(k)));
        // Quarters and years are turned into months, so shiftMonths() decides the day of the month
        // for these too.
        if (unit == "q") return Value::date(shiftMonths(n, d, 3.0L * static_cast<long double>(k)));
        if (unit == "yyyy") return Value::date(shiftMonths(n, d, 12.0L * static_cast<long double>(k)));
        fail(*n.args[0], "DateAdd: unknown interval \"" + unit + "\" (d, ww, m, q, yyyy)");
    }
    case Fn::DateDiff: {
        std::string unit = lowerAscii(needString(*n.args[0], arg(0), "DateDiff"));
        Value a = arg(1), b = arg(2);
        if (a.isNull() || b.isNull()) return Value();
        // The result is the second date minus the first, so it is negative when the second is
        // earlier.
        base::Date x = needDate(*n.args[1], a, "DateDiff"), y = needDate(*n.args[2], b, "DateDiff");
        if (unit == "d" || unit == "y") return Value::number(y - x);
        if (unit == "ww") return Value::number((y - x) / 7);
        // Counts changes of the month and not full months, so January 31 to February 1 is 1. The
        // year interval works the same way.
        if (unit == "m") return Value::number((y.year() - x.year()) * 12 + (y.month() - x.month()));
        // Numbers the quarters through all years and subtracts. For March 2024 it is (24288 + 2) /
        // 3 = 8096 and for April (24288 + 3) / 3 = 8097, so the difference is 1.
        if (unit == "q") return Value::number((y.year() * 12 + y.month() - 1) / 3 - (x.year() * 12 + x.month() - 1) / 3);
        if (unit == "yyyy") return Value::number(y.year() - x.year());
        fail(*n.args[0], "DateDiff: unknown interval \"" + unit + "\" (d, ww, m, q, yyyy)");
    }
    case Fn::Days360: {
        Value a = arg(0), b = arg(1);
        if (a.isNull() || b.isNull()) return Value();
        return Value::number(base::Days360(needDate(*n.args[0], a, "Days360"), needDate(*n.args[1], b, "Days360")));
    }
    case Fn::AmountInWords: {
        Value v = arg(0);
        if (v.isNull()) return v;
        long double x = needNumber(n, v, "AmountInWords");
        // Tested before the conversion, so that fromReal() is not given an infinity or a huge
        // amount.
        if (!std::isfinite(x) || std::fabs(x) >= 1e14L) fail(n, "AmountInWords: the amount is out of range");
        return Value::string(base::AmountInWords(base::Currency::fromReal(x)));
    }
    // Does not fail for the type of its argument: null, dates and flags give false. Text is judged
    // by the same parseNumber() that ToNumber tries first, so true here means that ToNumber can
    // convert it.
    case Fn::IsNumeric: {
        Value v = arg(0);
        if (v.type() == Value::Type::Number) return Value::boolean(true);
        if (v.type() != Value::Type::String) return Value::boolean(false);
        return Value::boolean(base::parseNumber(v.asString()).has_value());
    }
    case Fn::Sum:
    case Fn::Count:
    case Fn::Maximum:
    case Fn::Minimum:
    case Fn::Average:
    case Fn::DistinctCount:
    case Fn::RunningSum:
    // The node itself is passed on with its arguments not evaluated, since a summary needs them
    // for many rows and not just the current one.
    case Fn::RunningCount: return env.summary(n);
    case Fn::PageNumber:
    case Fn::TotalPageCount:
    case Fn::ReportTitle:
    case Fn::RecordNumber:
    case Fn::OnFirstRecord:
    case Fn::OnLastRecord:
    case Fn::InRepeatedGroupHeader:
    case Fn::SubreportValue: return env.printValue(n);
    case Fn::Previous:
    // Also passed on unevaluated: the argument has to be worked out on a different row.
    case Fn::Next: return env.neighbor(n);
    }
    fail(n, "unknown function");
}

} // namespace

// Lists the same functions that evalCall() sends to Env::summary(); a new summary belongs in both
// places.
bool isSummary(Fn f) {
    return f == Fn::Sum || f == Fn::Count || f == Fn::Maximum || f == Fn::Minimum || f == Fn::Average ||
           f == Fn::DistinctCount || f == Fn::RunningSum || f == Fn::RunningCount;
}
// Narrower than the group that goes to Env::printValue(): the record number and the report title,
// for example, are not included.
bool isPrintTime(Fn f) { return f == Fn::PageNumber || f == Fn::TotalPageCount; }

// Returns a complete tree or throws FormulaError, never null. The nodes own their texts, so the
// caller may drop the formula text afterwards.
NodePtr parseFormula(std::string_view text) {
    Lexer lex(text);
    Parser p(lex.run());
    return p.parseAll();
}

Value evaluate(const Node& n, Env& env) {
    switch (n.kind) {
    case Node::Kind::Literal: return n.literal;
    case Node::Kind::Field: return env.field(n);
    case Node::Kind::Formula: return env.formula(n);
    case Node::Kind::Parameter: return env.parameter(n);
    case Node::Kind::Call: return evalCall(n, env);
    case Node::Kind::If: {
        Value c = evaluate(*n.args[0], env);
        // An unknown condition counts as not true and goes to the else branch, or gives null where
        // there is none.
        if (truth(*n.args[0], c, "if") == 1) return evaluate(*n.args[1], env);
        if (n.args.size() == 3) return evaluate(*n.args[2], env);
        return Value();
    }
    case Node::Kind::Unary: {
        Value v = evaluate(*n.args[0], env);
        if (n.op == Op::Not) {
            int t = truth(n, v, "not");
            // The opposite of unknown is still unknown.
            return t < 0 ? Value() : Value::boolean(t == 0);
        }
        if (v.isNull()) return v;
        return Value::number(-needNumber(n, v, "a minus sign"));
    }
    case Node::Kind::Binary: {
        if (n.op == Op::And || n.op == Op::Or) {
            const char* word = n.op == Op::And ? "and" : "or";
            int a = truth(n, evaluate(*n.args[0], env), word);
            // When the left side settles the answer, the right side is not evaluated, so n <> 0
            // and 10 / n > 2 does not divide by zero.
            if (n.op == Op::And && a == 0) return Value::boolean(false);
            if (n.op == Op::Or && a == 1) return Value::boolean(true);
            // Also evaluated when the left side is unknown, because the right side alone can
            // settle it: null and false is false, null or true is true. Otherwise the unknown side
            // makes the result null.
            int b = truth(n, evaluate(*n.args[1], env), word);
            if (n.op == Op::And) {
                if (b == 0) return Value::boolean(false);
                if (a < 0 || b < 0) return Value();
                return Value::boolean(true);
            }
            if (b == 1) return Value::boolean(true);
            if (a < 0 || b < 0) return Value();
            return Value::boolean(false);
        }
        Value a = evaluate(*n.args[0], env);
        Value b = evaluate(*n.args[1], env);
        switch (n.op) {
        case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge:
            return comparison(n, n.op, a, b);
        default: return arithmetic(n, n.op, a, b);
        }
    }
    case Node::Kind::Range: {
        Value x = evaluate(*n.args[0], env);
        Value lo = evaluate(*n.args[1], env);
        Value hi = evaluate(*n.args[2], env);
        if (x.isNull() || lo.isNull() || hi.isNull()) return Value();
        if (!comparable(x, lo) || !comparable(x, hi))
            fail(n, "cannot test " + typeWord(x) + " against a range of " + typeWord(lo) + " to " + typeWord(hi));
        // Both ends belong to the range, so 5 in 1 to 5 is true. The ends are not swapped: 3 in 5
        // to 1 is false.
        return Value::boolean(compare(x, lo) >= 0 && compare(x, hi) <= 0);
    }
    case Node::Kind::List: {
        Value x = evaluate(*n.args[0], env);
        if (x.isNull()) return x;
        for (std::size_t i = 1; i < n.args.size(); ++i) {
            Value y = evaluate(*n.args[i], env);
            // A null candidate is passed over, so a list without a match gives false and not
            // unknown, unlike a comparison with "=".
            if (y.isNull()) continue;
            if (!comparable(x, y)) fail(*n.args[i], "cannot compare " + typeWord(x) + " with " + typeWord(y));
            // Stops at the first match; candidates behind it are neither evaluated nor checked for
            // their type.
            if (compare(x, y) == 0) return Value::boolean(true);
        }
        return Value::boolean(false);
    }
    }
    return Value();
}

// Calls f for a node before its arguments, and for the arguments from left to right.
void visit(const Node& n, const std::function<void(const Node&)>& f) {
    f(n);
    for (const auto& a : n.args) visit(*a, f);
}

// The arguments are read after f has run, so if f replaces them, the new ones are visited. f can
// change the contents of a node but not the pointer its parent holds.
void visitMutable(Node& n, const std::function<void(Node&)>& f) {
    f(n);
    for (auto& a : n.args) visitMutable(*a, f);
}

std::string describePlace(std::string_view text, SourcePos pos) {
    bool multiLine = text.find('\n') != std::string_view::npos;
    std::string col = "column " + std::to_string(pos.column);
    return multiLine ? "line " + std::to_string(pos.line) + ", " + col : col;
}

// Writes a value in the form a formula would use for it. Two types change on the way: null becomes
// an empty text, and a date-time keeps only its date.
std::string literalText(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null: return "\"\"";
    case Value::Type::Boolean: return v.asBool() ? "True" : "False";
    case Value::Type::Number: {
        std::string s = base::formatFloat("0.###############", v.asNumber());
        // Guards against the pattern producing no characters at all, which would leave a hole in
        // the formula.
        return s.empty() ? "0" : s;
    }
    case Value::Type::String: {
        std::string out = "'";
        // Doubles each single quote, the reverse of what the Lexer does: it's is written as
        // 'it''s'.
        for (char c : v.asString()) { out += c; if (c == '\'') out += '\''; }
        return out + "'";
    }
    case Value::Type::Date: return "Date(" + base::formatDate("yyyy,mm,dd", v.asDate()) + ")";
    case Value::Type::DateTime: return "Date(" + base::formatDate("yyyy,mm,dd", v.asDateTime().date) + ")";
    }
    return {};
}

} // namespace report
