/*
 * Turns the text of a table expression into a tree of nodes and evaluates that tree against raw
 * record bytes. Parser descends one method per precedence level, checks operand types, works out
 * result widths and replaces constant subtrees by their value, so that type errors surface at
 * parse time and not per record. Expr keeps the finished tree and calls the node method that
 * matches the root's type: num, logic, date or str. Text results travel as views into the record,
 * a constant or the thread's Arena, so Expr copies them out before it gives the arena strings
 * back. During parsing the fields read are also recorded, which later lets sameInputs() tell
 * whether two records would feed the expression the same bytes.
 */
#include "xbase/Expr.h"

#include "xbase/Error.h"
#include "xbase/detail/CodePageMap.h"
#include "xbase/detail/Numeric.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace xbase::detail {

// Scratch strings for one evaluation: results that are not a view into the record live here.
struct Arena {
    // A deque, because emplace_back leaves references to its existing elements valid. One node may
    // hold a view into an earlier string while its sibling takes a new one; a vector would move
    // short strings and break such views.
    std::deque<std::string> pool;
    // Strings below this index belong to evaluations still running. Lowering it releases them for
    // reuse without freeing them, and any view into them must be gone by then.
    std::size_t used = 0;
    std::string& take() {
        if (used == pool.size()) pool.emplace_back();
        std::string& s = pool[used++];
        s.clear();
        return s;
    }
};

// What a node needs while it runs, passed down by reference so that the tree itself stays
// unchanged by an evaluation. rec is null while the parser folds constants, so a node marked
// constant must not touch it.
struct Ctx {
    const unsigned char* rec;
    const EvalContext* ec;
    Arena* arena;
    const ExprImpl* expr;
};

[[noreturn]] void evalFailure(const Ctx& c, const std::string& why);

// Base of the tree. The caller picks the method by type; a method the node does not override gives
// a neutral value instead of an error, so correctness rests on the parser's type checks. width is
// worked out at parse time and fixes the length of an index key.
struct Node {
    ValueType type = ValueType::Logical;
    int width = 0;
    int decimals = 0;
    int pos = 0;             // where the node starts in the text, for messages
    bool constant = false;   // depends on neither the record nor the day
    int depth = 1;           // of the tree below, which evaluation recurses through
    virtual ~Node() = default;
    virtual double num(Ctx&) const { return 0; }
    virtual bool logic(Ctx&) const { return false; }
    virtual std::int32_t date(Ctx&) const { return 0; }
    virtual std::string_view str(Ctx&) const { return {}; }
    // The text result added to out: an index key is built in one string, without the copies of
    // each part that str() leaves in the arena.
    virtual void appendStr(Ctx& c, std::string& out) const { out.append(str(c)); }
};
using NodePtr = std::unique_ptr<Node>;

// The parsed expression behind an Expr. The text and file name are kept for the messages of
// evalFailure(), which may come long after parsing.
struct ExprImpl {
    std::string text;
    std::string fileName;
    NodePtr root;
    // The bytes of the record the result depends on (offset, length); memo: it also reads a
    // memo's text, which the record does not hold.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;
    bool memo = false;
    bool day = false;   // reads the day (DATE())
};

// Used for faults that only the data shows, such as a divisor field that is zero. The exception
// passes through the evaluation, whose Reset guard still restores the arena.
void evalFailure(const Ctx& c, const std::string& why) {
    throw Error(c.expr->fileName, "expression \"" + c.expr->text + "\": " + why);
}

namespace {

// Gives text() something to return by reference when there is no implementation behind the Expr; a
// temporary would dangle.
const std::string& emptyString() {
    static const std::string s;
    return s;
}

// A zero byte counts as a blank too, so a text field holding only zero bytes trims to nothing and
// EMPTY() is true for it.
bool blankByte(unsigned char c) { return c == ' ' || c == 0; }

std::string_view rtrim(std::string_view s) {
    while (!s.empty() && blankByte(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}
std::string_view ltrim(std::string_view s) {
    while (!s.empty() && blankByte(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    return s;
}

// Byte comparison in the table's code page, the shorter text read as padded with blanks.
int compareText(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    // With an empty side there is no common part, and memcmp must not be handed the null pointer
    // an empty view may carry.
    if (n) {
        int c = std::memcmp(a.data(), b.data(), n);
        if (c) return c < 0 ? -1 : 1;
    }
    // The rest of the longer text is weighed against blanks. "AB" and "AB  " are equal and "ABC"
    // is greater than "AB", but "AB" followed by a tab is less than "AB", since a tab sorts below
    // the blank.
    for (std::size_t i = n; i < a.size(); ++i) {
        auto ch = static_cast<unsigned char>(a[i]);
        if (!blankByte(ch)) return ch < ' ' ? -1 : 1;
    }
    for (std::size_t i = n; i < b.size(); ++i) {
        auto ch = static_cast<unsigned char>(b[i]);
        if (!blankByte(ch)) return ch < ' ' ? 1 : -1;
    }
    return 0;
}

// Day number 0 is the blank date throughout the evaluation. An impossible date such as February 30
// becomes blank here instead of failing.
std::int32_t julianOf(int y, int m, int d) {
    if (!base::Date::isValid(y, m, d)) return 0;
    return base::Date::fromYmd(y, m, d).julian();
}

// Reads exactly eight digits YYYYMMDD, so the caller must guarantee eight readable bytes.
// "20240315" gives 2024, 3 and 15; a field of blanks stops at its first byte and gives the blank
// date.
std::int32_t parseDbfDate(const unsigned char* p) {
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9') return 0;
        v[i] = p[i] - '0';
    }
    int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    int m = v[4] * 10 + v[5];
    int d = v[6] * 10 + v[7];
    return julianOf(y, m, d);
}

// CTOD: the blank date for a text that is no date.
std::int32_t parseMdy(std::string_view s) {
    auto d = parseDateText(s);
    return d ? *d : 0;
}

// A blank date keeps the length of a filled one, 8 characters for DTOS and 10 for DTOC, so the
// text still matches the width that parseFunction() states for these functions.
std::string dateText(std::int32_t jdn, bool dbf) {
    if (jdn == 0) return dbf ? std::string(8, ' ') : std::string("  /  /    ");
    base::Date d = base::Date::fromJulian(jdn);
    return dbf ? d.toDbf() : d.toMdy();
}

// ---- leaves

struct ConstNode : Node {
    std::string s;
    double n = 0;
    std::int32_t d = 0;
    bool l = false;
    ConstNode() { constant = true; }
    double num(Ctx&) const override { return n; }
    bool logic(Ctx&) const override { return l; }
    std::int32_t date(Ctx&) const override { return d; }
    std::string_view str(Ctx&) const override { return s; }
};

struct FieldNode : Node {
    std::uint32_t offset = 0;
    int index = 0;
    FieldType ftype = FieldType::Char;
    // An Integer field is four binary bytes, lowest first, in two's complement: FF FF FF FF gives
    // -1. The top byte is made unsigned before its shift, as shifting it into the sign bit of an
    // int could overflow. Other numeric fields hold their number as text.
    double num(Ctx& c) const override {
        const unsigned char* p = c.rec + offset;
        if (ftype == FieldType::Integer) {
            auto u = static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t>(p[3]) << 24);
            return static_cast<double>(static_cast<std::int32_t>(u));
        }
        return parseFieldNumber(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(width)));
    }
    // Any other byte, a blank or '?' included, reads as false.
    bool logic(Ctx& c) const override {
        unsigned char v = c.rec[offset];
        return v == 'T' || v == 't' || v == 'Y' || v == 'y';
    }
    std::int32_t date(Ctx& c) const override { return parseDbfDate(c.rec + offset); }
    // A character field is returned as a view with its trailing blanks, without a copy. A memo's
    // text is not in the record, so it is fetched through the context's callback and kept in the
    // arena; with no callback the memo reads as empty.
    std::string_view str(Ctx& c) const override {
        if (ftype == FieldType::Memo) {
            if (!c.ec->memo) return {};
            std::string& out = c.arena->take();
            out = c.ec->memo(index, c.rec);
            return out;
        }
        return std::string_view(reinterpret_cast<const char*>(c.rec + offset), static_cast<std::size_t>(width));
    }
};

// ---- operators

struct UnaryNode : Node {
    char op;  // '-', '+', '!'
    NodePtr a;
    double num(Ctx& c) const override { return op == '-' ? -a->num(c) : a->num(c); }
    // Reached only for '!', which parseNot() builds over a logical operand.
    bool logic(Ctx& c) const override { return !a->logic(c); }
};

struct ArithNode : Node {
    char op;
    NodePtr a, b;
    double num(Ctx& c) const override {
        // Subtracting two dates gives the days between them: March 15 minus March 1 is 14. This is
        // the only numeric result the parser builds from date operands.
        if (a->type == ValueType::Date) return static_cast<double>(a->date(c) - b->date(c));  // D - D
        double x = a->num(c), y = b->num(c);
        switch (op) {
        case '+': return x + y;
        case '-': return x - y;
        case '*': return x * y;
        default:
            // A divisor read from the record can be zero even though the expression parsed; a
            // constant zero divisor was already refused by parseTerm().
            if (y == 0) evalFailure(c, "division by zero");
            return x / y;
        }
    }
    std::int32_t date(Ctx& c) const override {
        // D + N, N + D, D - N; a blank date stays blank.
        bool dateFirst = a->type == ValueType::Date;
        std::int32_t d = dateFirst ? a->date(c) : b->date(c);
        double n = dateFirst ? b->num(c) : a->num(c);
        if (d == 0) return 0;
        // Only whole days count, and the number is floored, not cut: D + 1.5 adds one day, D - 1.5
        // takes one away, and D + -1.5 goes back two.
        double r = op == '-' ? d - std::floor(n) : d + std::floor(n);
        // The test is made on the double, before the cast, because a large number added to the
        // date might not fit 32 bits.
        if (r < 1721426 || r > 5373484) evalFailure(c, "date out of range");
        return static_cast<std::int32_t>(r);
    }
    // Both operands are evaluated before take(), and their views stay valid because the arena does
    // not move its strings. For '-', "AB  " minus "CD" gives "ABCD  ": the length is the sum of
    // both sides either way, as the width from parseSum() assumes.
    std::string_view str(Ctx& c) const override {
        std::string_view x = a->str(c);
        std::string_view y = b->str(c);
        std::string& out = c.arena->take();
        if (op == '+') {
            out.reserve(x.size() + y.size());
            out.append(x).append(y);
        } else {
            // A - B: A's trailing blanks move to the end.
            std::string_view t = rtrim(x);
            out.reserve(x.size() + y.size());
            out.append(t).append(y).append(x.size() - t.size(), ' ');
        }
        return out;
    }
    // Builds the same bytes as str(), directly at the end of the key.
    void appendStr(Ctx& c, std::string& out) const override {
        if (op == '+') {
            a->appendStr(c, out);
            b->appendStr(c, out);
            return;
        }
        // Marks where this node's text begins, so that the trimming below cannot eat blanks that
        // an earlier part of the key left at the end of out.
        const std::size_t from = out.size();
        a->appendStr(c, out);
        // With "AB  " just appended, 4 bytes less 2 after trimming gives 2 blanks. They are cut
        // off, the right side is added, and 2 blanks follow it. Only the size of the trimmed view
        // is used, since the view itself would not survive the change of out.
        const std::size_t blanks = out.size() - from - rtrim(std::string_view(out).substr(from)).size();
        out.resize(out.size() - blanks);
        b->appendStr(c, out);
        out.append(blanks, ' ');
    }
};

enum class Cmp { Eq, Ne, Lt, Gt, Le, Ge, Contains };

struct CompareNode : Node {
    Cmp op;
    NodePtr a, b;
    // Maps a three-way result (below, equal, above zero) to the operator. Contains has no ordering
    // and is answered in logic() before this is called.
    static bool result(Cmp op, int c) {
        switch (op) {
        case Cmp::Eq: return c == 0;
        case Cmp::Ne: return c != 0;
        case Cmp::Lt: return c < 0;
        case Cmp::Gt: return c > 0;
        case Cmp::Le: return c <= 0;
        case Cmp::Ge: return c >= 0;
        default: return false;
        }
    }
    // Switching on the left operand's type is enough, because parseCompare() has already made both
    // sides the same type.
    bool logic(Ctx& c) const override {
        switch (a->type) {
        case ValueType::Char: {
            std::string_view x = a->str(c), y = b->str(c);
            if (op == Cmp::Contains) {
                // find() would report an empty text as present in everything; here it is contained
                // in nothing. The search is byte for byte, so trailing blanks of a character field
                // on the left must be found as well unless it is trimmed.
                if (x.empty()) return false;
                return y.find(x) != std::string_view::npos;
            }
            return result(op, compareText(x, y));
        }
        case ValueType::Numeric: {
            double x = a->num(c), y = b->num(c);
            return result(op, x < y ? -1 : (x > y ? 1 : 0));
        }
        case ValueType::Date: {
            std::int32_t x = a->date(c), y = b->date(c);
            return result(op, x < y ? -1 : (x > y ? 1 : 0));
        }
        case ValueType::Logical: {
            // false is 0 and true is 1, so false sorts before true.
            int x = a->logic(c), y = b->logic(c);
            return result(op, x - y);
        }
        }
        return false;
    }
};

struct LogicNode : Node {
    bool isAnd;
    NodePtr a, b;
    // The right side runs only when the left leaves the answer open. QTY <> 0 .AND. SUM / QTY > 5
    // therefore never divides by a zero QTY.
    bool logic(Ctx& c) const override {
        if (isAnd) return a->logic(c) && b->logic(c);
        return a->logic(c) || b->logic(c);
    }
};

// ---- functions

enum class Fn {
    Upper, Lower, Trim, Ltrim, Alltrim, Substr, Left, Right, Str, Val, Dtos, Dtoc, Ctod, Stod,
    Year, Month, Day, Date, Iif, Empty, Deleted, Recno, Len, Space,
};

// One node type serves every function; fn selects the work, and the method called depends on the
// function's result type. The number and types of args were checked by parseFunction(), so they
// are indexed here without a test.
struct FnNode : Node {
    Fn fn;
    std::vector<NodePtr> args;
    const CodePageMap* map = nullptr;

    double num(Ctx& c) const override {
        switch (fn) {
        // Takes the longest leading part that looks like a number: "  -12.5kg" gives -12.5 and
        // "1.2.3" stops at the second point with 1.2.
        case Fn::Val: {
            std::string_view s = ltrim(args[0]->str(c));
            std::size_t i = 0;
            std::string t;
            if (i < s.size() && (s[i] == '-' || s[i] == '+')) t += s[i++];
            bool point = false;
            for (; i < s.size(); ++i) {
                char ch = s[i];
                if (ch >= '0' && ch <= '9') t += ch;
                else if (ch == '.' && !point) { t += ch; point = true; }
                else break;
            }
            return parseFieldNumber(t);
        }
        case Fn::Year: case Fn::Month: case Fn::Day: {
            std::int32_t d = args[0]->date(c);
            // The blank date has no parts, so YEAR, MONTH and DAY give 0 for it.
            if (!d) return 0;
            base::Date bd = base::Date::fromJulian(d);
            return fn == Fn::Year ? bd.year() : fn == Fn::Month ? bd.month() : bd.day();
        }
        case Fn::Recno: return c.ec->recNo;
        // Counts the bytes of the text including trailing blanks, so a character field gives its
        // full width unless it is trimmed first.
        case Fn::Len: return static_cast<double>(args[0]->str(c).size());
        // Only the chosen branch is evaluated, here and in the other result types, so the
        // condition can shield a division in the branch not taken.
        case Fn::Iif: return args[0]->logic(c) ? args[1]->num(c) : args[2]->num(c);
        default: return 0;
        }
    }
    bool logic(Ctx& c) const override {
        switch (fn) {
        case Fn::Iif: return args[0]->logic(c) ? args[1]->logic(c) : args[2]->logic(c);
        // The first byte of a record is its deletion flag, '*' when the record is marked deleted.
        case Fn::Deleted: return c.rec[0] == '*';
        case Fn::Empty: {
            const Node& a = *args[0];
            // Blank depends on the argument's type: text of blanks only, the number zero, the
            // blank date, or false.
            switch (a.type) {
            case ValueType::Char: return rtrim(a.str(c)).empty();
            case ValueType::Numeric: return a.num(c) == 0;
            case ValueType::Date: return a.date(c) == 0;
            case ValueType::Logical: return !a.logic(c);
            }
            return false;
        }
        default: return false;
        }
    }
    std::int32_t date(Ctx& c) const override {
        switch (fn) {
        case Fn::Ctod: return parseMdy(args[0]->str(c));
        case Fn::Stod: {
            std::string_view s = rtrim(ltrim(args[0]->str(c)));
            // parseDbfDate() reads eight bytes without knowing the length, so a shorter text must
            // be turned away first. Text longer than eight after trimming is no date either.
            if (s.size() != 8) return 0;
            return parseDbfDate(reinterpret_cast<const unsigned char*>(s.data()));
        }
        // Asked at each evaluation, so the same record can give another result tomorrow; the
        // parser keeps this node from being folded and sets day.
        case Fn::Date: return base::Date::today().julian();
        case Fn::Iif: return args[0]->logic(c) ? args[1]->date(c) : args[2]->date(c);
        default: return 0;
        }
    }
    static constexpr std::size_t kStrTextSize = 256;
    // STR(): the number right-aligned in its length with as many of the decimals asked for as
    // fit, asterisks when its whole part does not; written into out (kStrTextSize bytes) on the
    // stack, as index keys of a number field make one at every post.
    std::size_t strText(Ctx& c, char* out) const {
        auto count = [&](int i) {
            double v = args[static_cast<std::size_t>(i)]->num(c);
            if (!(v > 0)) return std::size_t{0};
            return v > 1e6 ? std::size_t{1000000} : static_cast<std::size_t>(v);
        };
        double v = args[0]->num(c);
        // The cap of 255 keeps the text inside a buffer of kStrTextSize bytes, whatever length the
        // expression asks for.
        int len = args.size() > 1 ? static_cast<int>(std::min<std::size_t>(count(1), 255)) : 10;
        int dec = args.size() > 2 ? static_cast<int>(std::min<std::size_t>(count(2), 18)) : 0;
        char plain[kPlainDecimalSize];
        const std::size_t n = plainDecimalInto(v, plain);
        // Drops one decimal at a time until the number fits: STR(1234.5, 6, 2) fails as "1234.50",
        // seven characters, and succeeds with one decimal as "1234.5". If no attempt fits, or
        // there is no plain text to fit (n is 0), the asterisks below are written.
        for (int d = dec; n > 0 && d >= 0; --d)
            if (fitNumberInto(std::string_view(plain, n), len, d, out)) return static_cast<std::size_t>(len);
        std::memset(out, '*', static_cast<std::size_t>(len));
        return static_cast<std::size_t>(len);
    }
    // Must give the same bytes as str(), because evaluate() uses that one and keyText() this one.
    // Only the functions that would otherwise need an arena string, or can pass the work on, have
    // their own case.
    void appendStr(Ctx& c, std::string& out) const override {
        switch (fn) {
        case Fn::Str: {
            char text[kStrTextSize];
            out.append(text, strText(c, text));
            return;
        }
        case Fn::Upper: case Fn::Lower: {
            std::string_view s = args[0]->str(c);
            const unsigned char* t = fn == Fn::Upper ? map->upper : map->lower;
            const std::size_t from = out.size();
            // Growing out may move its buffer, but s views the record, a constant or the arena,
            // not out, so it stays readable.
            out.resize(from + s.size());
            for (std::size_t i = 0; i < s.size(); ++i) out[from + i] = static_cast<char>(t[static_cast<unsigned char>(s[i])]);
            return;
        }
        case Fn::Iif:
            if (args[0]->logic(c)) args[1]->appendStr(c, out);
            else args[2]->appendStr(c, out);
            return;
        default:
            out.append(str(c));
            return;
        }
    }
    std::string_view str(Ctx& c) const override {
        // Turns a number into a character count. The negated test sends NaN as well as zero and
        // negative numbers to 0, and the upper limit applies before the cast, since converting a
        // double that is out of range is undefined.
        auto count = [&](int i) {
            double v = args[static_cast<std::size_t>(i)]->num(c);
            if (!(v > 0)) return std::size_t{0};
            return v > 1e6 ? std::size_t{1000000} : static_cast<std::size_t>(v);
        };
        switch (fn) {
        case Fn::Upper: case Fn::Lower: {
            std::string_view s = args[0]->str(c);
            std::string& out = c.arena->take();
            out.resize(s.size());
            const unsigned char* t = fn == Fn::Upper ? map->upper : map->lower;
            for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char>(t[static_cast<unsigned char>(s[i])]);
            return out;
        }
        // The trimming functions only narrow the view their argument returned, so they need no
        // arena string.
        case Fn::Trim: return rtrim(args[0]->str(c));
        case Fn::Ltrim: return ltrim(args[0]->str(c));
        case Fn::Alltrim: return rtrim(ltrim(args[0]->str(c)));
        case Fn::Substr: {
            std::string_view s = args[0]->str(c);
            double start = std::floor(args[1]->num(c));
            // Positions count from 1: SUBSTR('ABCDEF', 3, 2) has from 2 and n 2 and gives "CD". A
            // start below 1 is read as 1, and a huge one becomes the end of the text before any
            // cast could overflow.
            std::size_t from = start < 1 ? 0 : (start > 1e9 ? s.size() : static_cast<std::size_t>(start) - 1);
            // string_view::substr throws when the start lies past the end, so a start beyond the
            // text returns empty here. A count that is too large needs no test, as substr shortens
            // it.
            if (from >= s.size()) return {};
            std::size_t n = args.size() > 2 ? count(2) : s.size() - from;
            return s.substr(from, n);
        }
        case Fn::Left: {
            std::string_view s = args[0]->str(c);
            return s.substr(0, count(1));
        }
        case Fn::Right: {
            std::string_view s = args[0]->str(c);
            // Limited to the text's size, because s.size() - n is unsigned and would wrap round to
            // a huge start.
            std::size_t n = std::min(count(1), s.size());
            return s.substr(s.size() - n);
        }
        case Fn::Str: {
            char text[kStrTextSize];
            std::string& out = c.arena->take();
            out.assign(text, strText(c, text));
            return out;
        }
        case Fn::Dtos: case Fn::Dtoc: {
            std::string& out = c.arena->take();
            out = dateText(args[0]->date(c), fn == Fn::Dtos);
            return out;
        }
        case Fn::Space: {
            std::string& out = c.arena->take();
            out.assign(count(0), ' ');
            return out;
        }
        case Fn::Iif: return args[0]->logic(c) ? args[1]->str(c) : args[2]->str(c);
        default: return {};
        }
    }
};

// ---- parser

class Parser {
public:
    // Keeps only a view of the text and a reference to the layout; both must outlive the parser.
    Parser(std::string_view text, const RecordLayout& layout) : s_(text), layout_(layout) {}

    // What the expression reads of the record (ExprImpl::reads, memo).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reads;
    bool memo = false;
    bool day = false;

    // parseOr() stops at the first thing it cannot use, so whatever remains is an error: in "A B"
    // the second word is reported as unexpected.
    NodePtr parseAll() {
        NodePtr n = parseOr();
        skip();
        if (i_ < s_.size()) fail("unexpected \"" + tokenAt(i_) + "\"", i_);
        return n;
    }

    // The whole word at a position, or the single character when no word starts there; used to
    // quote the offending piece in a message.
    std::string tokenAt(std::size_t at) const {
        std::size_t j = at;
        if (j < s_.size() && identChar(s_[j]))
            while (j < s_.size() && identChar(s_[j])) ++j;
        else
            ++j;
        return std::string(s_.substr(at, j - at));
    }

private:
    // Positions are offsets from 0 inside the parser and counted from 1 in the message.
    [[noreturn]] void fail(const std::string& why, std::size_t at) const {
        throw Error(layout_.fileName(), "bad expression \"" + std::string(s_) + "\": " + why + " at position " +
                                            std::to_string(at + 1));
    }

    static bool identStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool identChar(char c) { return identStart(c) || (c >= '0' && c <= '9'); }
    static char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

    void skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }

    // The word at the current position (upper-cased) without moving.
    std::string peekWord() {
        skip();
        std::size_t j = i_;
        if (j >= s_.size() || !identStart(s_[j])) return {};
        std::string w;
        while (j < s_.size() && identChar(s_[j])) w += up(s_[j++]);
        return w;
    }

    // .AND. / AND, .OR. / OR, .NOT. / NOT at the current position: consumed when present.
    bool takeKeyword(const char* word) {
        skip();
        std::size_t n = std::strlen(word);
        if (i_ < s_.size() && s_[i_] == '.') {
            // The dotted form takes n + 2 characters, 5 for ".AND.", and both points must be
            // there. On a mismatch nothing is consumed, which leaves ".T." for parsePrimary() to
            // read as a value.
            if (i_ + n + 2 <= s_.size() && s_[i_ + n + 1] == '.') {
                bool ok = true;
                for (std::size_t k = 0; k < n; ++k) ok = ok && up(s_[i_ + 1 + k]) == word[k];
                if (ok) { i_ += n + 2; return true; }
            }
            return false;
        }
        // peekWord() reads the complete word, so a field named ORDER is not taken for OR. It has
        // also skipped the blanks, so i_ stands on the word and can move by n.
        if (peekWord() == word) {
            // A word followed by "(" is a function or a field, never an operator word.
            i_ += n;
            return true;
        }
        return false;
    }

    bool takeChar(char c) {
        skip();
        if (i_ < s_.size() && s_[i_] == c) { ++i_; return true; }
        return false;
    }

    // Replaces a constant node by its value, so that it is worked out once and not per record.
    // Nodes are folded from the bottom up, which leaves each constant operand a ConstNode. The new
    // node starts again at depth 1, so long constant chains do not count towards the depth limit.
    static NodePtr fold(NodePtr n) {
        if (!n->constant) return n;
        auto c = std::make_unique<ConstNode>();
        Arena arena;
        EvalContext ec;
        ExprImpl dummy;
        // No record is needed, because a node is marked constant only when its operands are and it
        // reads neither the record nor the day.
        Ctx ctx{nullptr, &ec, &arena, &dummy};
        c->type = n->type;
        c->width = n->width;
        c->decimals = n->decimals;
        c->pos = n->pos;
        switch (n->type) {
        // The text is copied because the view may point into the local arena or into the node n,
        // and both are gone when this function returns.
        case ValueType::Char: c->s = std::string(n->str(ctx)); break;
        case ValueType::Numeric: c->n = n->num(ctx); break;
        case ValueType::Date: c->d = n->date(ctx); break;
        case ValueType::Logical: c->l = n->logic(ctx); break;
        }
        return c;
    }

    static const char* typeName(ValueType t) {
        switch (t) {
        case ValueType::Char: return "text";
        case ValueType::Numeric: return "a number";
        case ValueType::Date: return "a date";
        default: return "a logical value";
        }
    }

    void need(const Node& n, ValueType t, const std::string& what) const {
        if (n.type != t) fail(what + " needs " + typeName(t) + ", not " + typeName(n.type), static_cast<std::size_t>(n.pos));
    }

    // Lowest precedence. The chain runs OR, AND, NOT, comparison, sum, product, sign, operand,
    // each level calling the next for its operands. The loops group from the left, so 10 - 4 - 3
    // is 3.
    NodePtr parseOr() {
        Nest nest(*this);
        NodePtr a = parseAnd();
        for (;;) {
            // Blanks are skipped first so that at points to the operator itself; the message and
            // the node's pos then name the right place.
            std::size_t at = (skip(), i_);
            if (!takeKeyword("OR")) return a;
            a = logic(std::move(a), parseAnd(), false, at);
        }
    }

    // Shared by AND and OR. The node's type is not set because Logical is already the default.
    NodePtr logic(NodePtr a, NodePtr b, bool isAnd, std::size_t at) {
        const char* op = isAnd ? "AND" : "OR";
        need(*a, ValueType::Logical, op);
        need(*b, ValueType::Logical, op);
        auto n = std::make_unique<LogicNode>();
        n->isAnd = isAnd;
        n->pos = static_cast<int>(at);
        n->constant = a->constant && b->constant;
        n->a = std::move(a);
        n->b = std::move(b);
        // Read through n, since a and b were moved from just above.
        n->depth = depthOf(*n->a, *n->b);
        return deep(fold(std::move(n)), at);
    }

    NodePtr parseAnd() {
        NodePtr a = parseNot();
        for (;;) {
            std::size_t at = (skip(), i_);
            if (!takeKeyword("AND")) return a;
            a = logic(std::move(a), parseNot(), true, at);
        }
    }

    NodePtr parseNot() {
        Nest nest(*this);
        std::size_t at = (skip(), i_);
        if (takeKeyword("NOT")) {
            // Calls itself, so NOT NOT X works, and otherwise takes a whole comparison: NOT A = B
            // means NOT (A = B).
            NodePtr a = parseNot();
            need(*a, ValueType::Logical, "NOT");
            auto n = std::make_unique<UnaryNode>();
            n->op = '!';
            n->type = ValueType::Logical;
            n->width = 1;
            n->pos = static_cast<int>(at);
            n->constant = a->constant;
            n->depth = depthOf(*a);
            n->a = std::move(a);
            return deep(fold(std::move(n)), at);
        }
        return parseCompare();
    }

    bool takeCompare(Cmp& op) {
        skip();
        auto rest = s_.substr(i_);
        auto starts = [&](const char* t) { return rest.substr(0, std::strlen(t)) == t; };
        // The two-character signs come first. With "<" ahead of "<=", the text "A <= B" would
        // match "<" and leave "=" where an operand is expected.
        struct { const char* t; Cmp op; } ops[] = {
            {"==", Cmp::Eq}, {"<>", Cmp::Ne}, {"!=", Cmp::Ne}, {"<=", Cmp::Le}, {">=", Cmp::Ge},
            {"=", Cmp::Eq},  {"#", Cmp::Ne},  {"<", Cmp::Lt},  {">", Cmp::Gt},  {"$", Cmp::Contains},
        };
        for (auto& o : ops) {
            if (starts(o.t)) {
                i_ += std::strlen(o.t);
                op = o.op;
                return true;
            }
        }
        return false;
    }

    // Text on one side of a date comparison is read as MM/DD/YYYY.
    NodePtr asDate(NodePtr text) {
        auto n = std::make_unique<FnNode>();
        n->fn = Fn::Ctod;
        n->type = ValueType::Date;
        n->width = 8;
        n->pos = text->pos;
        n->constant = text->constant;
        n->depth = depthOf(*text);
        n->args.push_back(std::move(text));
        return fold(std::move(n));
    }

    NodePtr parseCompare() {
        NodePtr a = parseSum();
        for (;;) {
            std::size_t at = (skip(), i_);
            Cmp op;
            if (!takeCompare(op)) return a;
            NodePtr b = parseSum();
            // Only a mix of date and text is converted, on either side. Any other mix of types
            // falls through to the error below.
            if (a->type == ValueType::Date && b->type == ValueType::Char) b = asDate(std::move(b));
            else if (a->type == ValueType::Char && b->type == ValueType::Date) a = asDate(std::move(a));
            if (a->type != b->type)
                fail(std::string("cannot compare ") + typeName(a->type) + " with " + typeName(b->type), at);
            if (op == Cmp::Contains && a->type != ValueType::Char) fail("$ needs text on both sides", at);
            auto n = std::make_unique<CompareNode>();
            n->op = op;
            n->type = ValueType::Logical;
            n->width = 1;
            n->pos = static_cast<int>(at);
            n->constant = a->constant && b->constant;
            n->a = std::move(a);
            n->b = std::move(b);
            n->depth = depthOf(*n->a, *n->b);
            a = deep(fold(std::move(n)), at);
        }
    }

    NodePtr parseSum() {
        NodePtr a = parseTerm();
        for (;;) {
            std::size_t at = (skip(), i_);
            char op;
            if (takeChar('+')) op = '+';
            else if (takeChar('-')) op = '-';
            else return a;
            NodePtr b = parseTerm();
            auto n = std::make_unique<ArithNode>();
            n->op = op;
            n->pos = static_cast<int>(at);
            ValueType ta = a->type, tb = b->type;
            if (ta == ValueType::Numeric && tb == ValueType::Numeric) {
                n->type = ValueType::Numeric;
                // One more place than the wider side, for a carry: 99 + 9 has operands of width 2
                // and 1 and needs 3.
                n->width = std::max(a->width, b->width) + 1;
                n->decimals = std::max(a->decimals, b->decimals);
            } else if (ta == ValueType::Char && tb == ValueType::Char) {
                n->type = ValueType::Char;
                n->width = a->width + b->width;
            } else if (ta == ValueType::Date && tb == ValueType::Numeric) {
                // The number may stand on either side of '+', but a number minus a date or a date
                // plus a date ends in the error below.
                n->type = ValueType::Date;
                n->width = 8;
            } else if (op == '+' && ta == ValueType::Numeric && tb == ValueType::Date) {
                n->type = ValueType::Date;
                n->width = 8;
            } else if (op == '-' && ta == ValueType::Date && tb == ValueType::Date) {
                n->type = ValueType::Numeric;
                n->width = 10;
            } else {
                fail(std::string("cannot ") + (op == '+' ? "add " : "subtract ") + typeName(tb) +
                         (op == '+' ? " to " : " from ") + typeName(ta), at);
            }
            n->constant = a->constant && b->constant;
            n->a = std::move(a);
            n->b = std::move(b);
            n->depth = depthOf(*n->a, *n->b);
            a = deep(fold(std::move(n)), at);
        }
    }

    NodePtr parseTerm() {
        NodePtr a = parseUnary();
        for (;;) {
            std::size_t at = (skip(), i_);
            char op;
            if (takeChar('*')) op = '*';
            else if (takeChar('/')) op = '/';
            else return a;
            NodePtr b = parseUnary();
            need(*a, ValueType::Numeric, std::string(1, op));
            need(*b, ValueType::Numeric, std::string(1, op));
            auto n = std::make_unique<ArithNode>();
            n->op = op;
            n->type = ValueType::Numeric;
            n->width = 10;
            n->decimals = std::max(a->decimals, b->decimals);
            n->pos = static_cast<int>(at);
            n->constant = a->constant && b->constant;
            n->a = std::move(a);
            n->b = std::move(b);
            n->depth = depthOf(*n->a, *n->b);
            // Tested before folding, so that the message gives the position of the operator. The
            // divisor can be evaluated without a record because it is constant; one that depends
            // on the record is tested when it is evaluated.
            if (n->b->constant && op == '/') {
                // A constant division by zero is the expression's fault: say so now.
                Arena arena;
                EvalContext ec;
                ExprImpl dummy;
                Ctx ctx{nullptr, &ec, &arena, &dummy};
                if (n->b->num(ctx) == 0) fail("division by zero", at);
            }
            a = deep(fold(std::move(n)), at);
        }
    }

    NodePtr parseUnary() {
        Nest nest(*this);
        std::size_t at = (skip(), i_);
        char op = 0;
        if (takeChar('-')) op = '-';
        else if (takeChar('+')) op = '+';
        if (!op) return parsePrimary();
        // The sign binds tighter than '*' and may repeat, as in 5 - -3, where parseSum() takes the
        // first '-' and this method the second.
        NodePtr a = parseUnary();
        need(*a, ValueType::Numeric, std::string("unary ") + op);
        auto n = std::make_unique<UnaryNode>();
        n->op = op;
        n->type = ValueType::Numeric;
        n->width = a->width + (op == '-' ? 1 : 0);
        n->decimals = a->decimals;
        n->pos = static_cast<int>(at);
        n->constant = a->constant;
        n->depth = depthOf(*a);
        n->a = std::move(a);
        return deep(fold(std::move(n)), at);
    }

    // Starts a constant node; for text and numbers the caller fills in the width, since it depends
    // on what was written.
    NodePtr constant(ValueType t, std::size_t at) {
        auto c = std::make_unique<ConstNode>();
        c->type = t;
        c->pos = static_cast<int>(at);
        c->width = t == ValueType::Logical ? 1 : (t == ValueType::Date ? 8 : 0);
        return c;
    }

    NodePtr parsePrimary() {
        skip();
        std::size_t at = i_;
        if (i_ >= s_.size()) fail("an operand is missing", at);
        char ch = s_[i_];

        if (ch == '(') {
            ++i_;
            NodePtr n = parseOr();
            if (!takeChar(')')) fail("\")\" expected", (skip(), i_));
            return n;
        }
        if (ch == '\'' || ch == '"') {
            ++i_;
            std::string text;
            for (;;) {
                if (i_ >= s_.size()) fail("the text is not closed", at);
                if (s_[i_] == ch) {
                    // A doubled quote stands for one quote inside the text: 'O''NEIL' gives
                    // O'NEIL. Quotes of the other kind need no doubling.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == ch) { text += ch; i_ += 2; continue; }
                    ++i_;
                    break;
                }
                text += s_[i_++];
            }
            auto c = std::make_unique<ConstNode>();
            c->type = ValueType::Char;
            c->pos = static_cast<int>(at);
            c->width = static_cast<int>(text.size());
            char bad = 0;
            // Constants are converted once to the table's code page, so that comparisons work on
            // the same bytes the fields hold. A character the code page lacks is refused here
            // instead of never matching.
            if (!layout_.fromProgram(text, c->s, &bad))
                fail(std::string("the character '") + bad + "' has no place in the table's code page", at);
            return c;
        }
        if ((ch >= '0' && ch <= '9') || (ch == '.' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9')) {
            std::size_t j = i_;
            while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9') ++j;
            int dec = 0;
            // A point belongs to the number only when a digit follows. In "A=1.AND.B=2" the number
            // ends after 1, and ".AND." remains for takeKeyword().
            if (j < s_.size() && s_[j] == '.' && j + 1 < s_.size() && s_[j + 1] >= '0' && s_[j + 1] <= '9') {
                ++j;
                while (j < s_.size() && s_[j] >= '0' && s_[j] <= '9') { ++j; ++dec; }
            }
            auto c = constant(ValueType::Numeric, at);
            auto* cn = static_cast<ConstNode*>(c.get());
            cn->n = parseFieldNumber(s_.substr(i_, j - i_));
            // The width is the number as written: 12.50 has width 5 and 2 decimals.
            cn->width = static_cast<int>(j - i_);
            cn->decimals = dec;
            i_ = j;
            return c;
        }
        if (ch == '.') {
            // Logical constants are three characters, .T., .F., .Y. or .N., in either case.
            if (i_ + 2 < s_.size() && s_[i_ + 2] == '.') {
                char v = up(s_[i_ + 1]);
                if (v == 'T' || v == 'F' || v == 'Y' || v == 'N') {
                    i_ += 3;
                    auto c = constant(ValueType::Logical, at);
                    static_cast<ConstNode*>(c.get())->l = v == 'T' || v == 'Y';
                    return c;
                }
            }
            fail("an operand is missing", at);
        }
        if (std::strchr("*/=<>#!$),", ch)) fail("an operand is missing", at);
        if (!identStart(ch)) fail("unexpected \"" + tokenAt(at) + "\"", at);

        std::string word;
        while (i_ < s_.size() && identChar(s_[i_])) word += up(s_[i_++]);
        skip();
        if (i_ < s_.size() && s_[i_] == '(') {
            // Blanks are allowed before the parenthesis, and a word followed by one is looked up
            // only as a function, even if a field has the same name.
            ++i_;
            return parseFunction(word, at);
        }
        // Tested before the field lookup, so a field named TRUE or FALSE cannot be reached by its
        // bare name.
        if (word == "TRUE" || word == "FALSE") {
            auto c = constant(ValueType::Logical, at);
            static_cast<ConstNode*>(c.get())->l = word == "TRUE";
            return c;
        }
        if (word == "AND" || word == "OR" || word == "NOT") fail("an operand is missing", at);
        int idx = layout_.fieldIndex(word);
        if (idx < 0) fail("field " + word + " not found", at);
        const FieldDef& f = layout_.field(idx);
        auto n = std::make_unique<FieldNode>();
        n->pos = static_cast<int>(at);
        n->offset = layout_.offset(idx);
        n->index = idx;
        // Records the field's stored width, before the node's width is changed for Integer fields
        // below. sameInputs() must compare the bytes in the record, not the length of the printed
        // number.
        reads.emplace_back(n->offset, static_cast<std::uint32_t>(f.width));
        memo = memo || f.type == FieldType::Memo;
        n->ftype = f.type;
        n->width = f.width;
        n->decimals = f.decimals;
        switch (f.type) {
        case FieldType::Char: case FieldType::Memo: n->type = ValueType::Char; break;
        case FieldType::Numeric: case FieldType::Float: case FieldType::Integer: n->type = ValueType::Numeric; break;
        case FieldType::Date: n->type = ValueType::Date; break;
        case FieldType::Logical: n->type = ValueType::Logical; break;
        }
        // The stored four bytes say nothing about the printed length; the longest value,
        // -2147483648, takes 11 characters.
        if (f.type == FieldType::Integer) n->width = 11;
        return n;
    }

    NodePtr parseFunction(const std::string& name, std::size_t at) {
        // The range of allowed arguments is checked against this table before anything indexes
        // args, so a new function needs its correct limits here as well as a case in the switch
        // below.
        struct Spec { const char* name; Fn fn; int minArgs, maxArgs; };
        static const Spec specs[] = {
            {"UPPER", Fn::Upper, 1, 1},   {"LOWER", Fn::Lower, 1, 1},     {"TRIM", Fn::Trim, 1, 1},
            {"RTRIM", Fn::Trim, 1, 1},    {"LTRIM", Fn::Ltrim, 1, 1},     {"ALLTRIM", Fn::Alltrim, 1, 1},
            {"SUBSTR", Fn::Substr, 2, 3}, {"LEFT", Fn::Left, 2, 2},       {"RIGHT", Fn::Right, 2, 2},
            {"STR", Fn::Str, 1, 3},       {"VAL", Fn::Val, 1, 1},         {"DTOS", Fn::Dtos, 1, 1},
            {"DTOC", Fn::Dtoc, 1, 1},     {"CTOD", Fn::Ctod, 1, 1},       {"STOD", Fn::Stod, 1, 1},
            {"YEAR", Fn::Year, 1, 1},     {"MONTH", Fn::Month, 1, 1},     {"DAY", Fn::Day, 1, 1},
            {"DATE", Fn::Date, 0, 0},     {"IIF", Fn::Iif, 3, 3},         {"EMPTY", Fn::Empty, 1, 1},
            {"DELETED", Fn::Deleted, 0, 0}, {"RECNO", Fn::Recno, 0, 0},   {"LEN", Fn::Len, 1, 1},
            {"SPACE", Fn::Space, 1, 1},
        };
        const Spec* spec = nullptr;
        for (const auto& s : specs)
            if (name == s.name) spec = &s;
        if (!spec) fail("unknown function " + name, at);

        auto n = std::make_unique<FnNode>();
        n->fn = spec->fn;
        n->pos = static_cast<int>(at);
        // The pointer is kept for evaluation, not a copy of the map, so the code page map must
        // outlive the parsed expression.
        n->map = &layout_.codePageMap();
        if (!takeChar(')')) {
            for (;;) {
                // Each argument is a full expression. parseOr() stops at "," or ")" because
                // neither is an operator.
                n->args.push_back(parseOr());
                if (takeChar(')')) break;
                if (!takeChar(',')) fail("\",\" or \")\" expected", (skip(), i_));
            }
        }
        int argc = static_cast<int>(n->args.size());
        if (argc < spec->minArgs || argc > spec->maxArgs) {
            std::string count = spec->minArgs == spec->maxArgs ? std::to_string(spec->minArgs)
                                                               : std::to_string(spec->minArgs) + " or " + std::to_string(spec->maxArgs);
            fail(name + " takes " + count + (spec->maxArgs == 1 ? " argument" : " arguments"), at);
        }
        auto arg = [&](int i, ValueType t) { need(*n->args[static_cast<std::size_t>(i)], t, name); };
        // The value of a constant numeric argument, held between 0 and 65535, or the fallback when
        // it is known only per record. The cast is valid because fold() has made each constant
        // node a ConstNode; call arg() first, so that its n is the one that is filled.
        auto constNum = [&](int i, int fallback) {
            const Node& a = *n->args[static_cast<std::size_t>(i)];
            if (!a.constant) return fallback;
            double v = static_cast<const ConstNode&>(a).n;
            return v < 0 ? 0 : (v > 65535 ? 65535 : static_cast<int>(v));
        };
        auto result = [&](ValueType t, int w) { n->type = t; n->width = w; };

        bool pure = true;
        switch (spec->fn) {
        case Fn::Upper: case Fn::Lower: case Fn::Trim: case Fn::Ltrim: case Fn::Alltrim:
            arg(0, ValueType::Char);
            result(ValueType::Char, n->args[0]->width);
            break;
        case Fn::Substr: {
            arg(0, ValueType::Char);
            arg(1, ValueType::Numeric);
            if (argc > 2) arg(2, ValueType::Numeric);
            int w = n->args[0]->width;
            int start = constNum(1, 1);
            // SUBSTR(NAME, 5) on a 20-character field leaves 20 - 4 = 16. With a constant length
            // the result takes that length instead, so SUBSTR(NAME, 5, 3) is 3 wide.
            int rest = std::max(0, w - std::max(0, start - 1));
            result(ValueType::Char, argc > 2 ? constNum(2, rest) : rest);
            break;
        }
        case Fn::Left: case Fn::Right:
            arg(0, ValueType::Char);
            arg(1, ValueType::Numeric);
            result(ValueType::Char, constNum(1, n->args[0]->width));
            break;
        case Fn::Str:
            arg(0, ValueType::Numeric);
            if (argc > 1) arg(1, ValueType::Numeric);
            if (argc > 2) arg(2, ValueType::Numeric);
            result(ValueType::Char, argc > 1 ? constNum(1, 10) : 10);
            break;
        case Fn::Val: arg(0, ValueType::Char); result(ValueType::Numeric, 10); break;
        case Fn::Dtos: arg(0, ValueType::Date); result(ValueType::Char, 8); break;
        case Fn::Dtoc: arg(0, ValueType::Date); result(ValueType::Char, 10); break;
        case Fn::Ctod: case Fn::Stod: arg(0, ValueType::Char); result(ValueType::Date, 8); break;
        case Fn::Year: case Fn::Month: case Fn::Day:
            arg(0, ValueType::Date);
            result(ValueType::Numeric, spec->fn == Fn::Year ? 4 : 2);
            break;
        // DATE, DELETED and RECNO have no arguments, so the test for constant arguments alone
        // would pass them. Clearing pure keeps them from being folded into one fixed value, or
        // evaluated without a record.
        case Fn::Date: result(ValueType::Date, 8); pure = false; day = true; break;
        case Fn::Iif: {
            arg(0, ValueType::Logical);
            const Node& a = *n->args[1];
            const Node& b = *n->args[2];
            if (a.type != b.type)
                fail(std::string("IIF gives ") + typeName(a.type) + " or " + typeName(b.type) + "; both must be alike", at);
            // The wider branch sets the width, so a key has the same length whichever branch a
            // record takes.
            result(a.type, std::max(a.width, b.width));
            n->decimals = std::max(a.decimals, b.decimals);
            break;
        }
        case Fn::Empty: result(ValueType::Logical, 1); break;
        // The deletion flag is the byte at offset 0; listing it makes sameInputs() notice when a
        // record is marked or unmarked.
        case Fn::Deleted: result(ValueType::Logical, 1); pure = false; reads.emplace_back(0, 1); break;
        case Fn::Recno: result(ValueType::Numeric, 10); pure = false; break;
        case Fn::Len: arg(0, ValueType::Char); result(ValueType::Numeric, 5); break;
        case Fn::Space: arg(0, ValueType::Numeric); result(ValueType::Char, constNum(0, 0)); break;
        }
        bool allConst = true;
        for (const auto& a : n->args) {
            allConst = allConst && a->constant;
            // The deepest argument decides, as evaluation goes down one argument at a time and
            // returns before it starts the next.
            n->depth = std::max(n->depth, a->depth + 1);
        }
        n->constant = pure && allConst;
        return deep(fold(std::move(n)), at);
    }

    // Nesting is bounded so that neither the parser nor an evaluation runs out of stack.
    static constexpr int MaxDepth = 300;
    // Counts parser recursion for as long as the calling method runs. One pair of parentheses
    // passes parseOr(), parseNot() and parseUnary() and so costs 3; with the outermost level
    // itself counted, 99 nested pairs reach the limit of 300.
    struct Nest {
        Parser& p;
        explicit Nest(Parser& parser) : p(parser) {
            if (++p.depth_ > MaxDepth) p.fail("the expression is nested too deeply", p.i_);
        }
        ~Nest() { --p.depth_; }
    };
    // Bounds the height of the tree, which Nest does not see: A + B + C + ... is parsed in a loop
    // but adds one level per operator on the left side. The limit is 1200 levels, so a chain of
    // 1199 operators on fields still passes.
    NodePtr deep(NodePtr n, std::size_t at) {
        if (n->depth > MaxDepth * 4) fail("the expression is too long", at);
        return n;
    }
    static int depthOf(const Node& a) { return a.depth + 1; }
    static int depthOf(const Node& a, const Node& b) { return std::max(a.depth, b.depth) + 1; }

    std::string_view s_;
    std::size_t i_ = 0;
    int depth_ = 0;
    const RecordLayout& layout_;
};

// One arena per thread, so evaluations on different threads share no scratch strings and need no
// lock, and the strings are reused from one record to the next.
thread_local Arena tlsArena;

} // namespace
} // namespace xbase::detail

namespace xbase {

using detail::Ctx;

// An Expr without an implementation is valid: test() is true, sameInputs() finds two records alike
// and text() is empty. The methods check impl_ for this case, while a parsed Expr has a root
// whenever impl_ is set.
Expr::Expr() = default;

// Gives a complete expression or throws Error; a partly built tree is never handed out.
Expr Expr::parse(std::string_view text, const RecordLayout& layout) {
    auto impl = std::make_shared<detail::ExprImpl>();
    impl->text = std::string(text);
    impl->fileName = layout.fileName();
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    if (t.empty())
        throw Error(layout.fileName(), "bad expression \"" + impl->text + "\": the expression is empty at position 1");
    detail::Parser p(text, layout);
    impl->root = p.parseAll();
    // Taken over only after parseAll(), which fills these while it meets the fields and functions.
    impl->reads = std::move(p.reads);
    impl->memo = p.memo;
    impl->day = p.day;
    Expr e;
    e.impl_ = std::move(impl);
    return e;
}

const std::string& Expr::text() const { return impl_ ? impl_->text : detail::emptyString(); }
ValueType Expr::type() const { return impl_ ? impl_->root->type : ValueType::Logical; }
int Expr::width() const { return impl_ ? impl_->root->width : 0; }
int Expr::decimals() const { return impl_ ? impl_->root->decimals : 0; }

Value Expr::evaluate(const unsigned char* record, const EvalContext& ctx) const {
    Value v;
    if (!impl_) return v;
    detail::Arena& arena = detail::tlsArena;
    // Restoring to this mark instead of to zero allows nesting: if the memo callback evaluates
    // another expression on the same thread, the strings of the outer one stay untouched.
    std::size_t mark = arena.used;
    Ctx c{record, &ctx, &arena, impl_.get()};
    // A destructor does the reset, so the arena is restored as well when evalFailure() throws in
    // the middle of the tree.
    struct Reset { detail::Arena& a; std::size_t m; ~Reset() { a.used = m; } } reset{arena, mark};
    const detail::Node& n = *impl_->root;
    v.type = n.type;
    switch (n.type) {
    // The copy is needed: the view may point into the arena, which is released on return, or into
    // the caller's record buffer.
    case ValueType::Char: v.text = std::string(n.str(c)); break;
    case ValueType::Numeric: v.number = n.num(c); break;
    case ValueType::Date: v.date = base::Date::fromJulian(n.date(c)); break;
    case ValueType::Logical: v.logical = n.logic(c); break;
    }
    return v;
}

bool Expr::test(const unsigned char* record, const EvalContext& ctx) const {
    if (!impl_) return true;
    // Without this test a text or number expression would reach the default logic() of its node,
    // and a wrong filter could quietly match nothing.
    if (impl_->root->type != ValueType::Logical)
        throw Error(impl_->fileName, "expression \"" + impl_->text + "\" is not a condition");
    detail::Arena& arena = detail::tlsArena;
    std::size_t mark = arena.used;
    Ctx c{record, &ctx, &arena, impl_.get()};
    struct Reset { detail::Arena& a; std::size_t m; ~Reset() { a.used = m; } } reset{arena, mark};
    return impl_->root->logic(c);
}

bool Expr::sameInputs(const unsigned char* a, const unsigned char* b) const {
    if (!impl_) return true;
    // A memo's text lies outside the record, so equal record bytes prove nothing and the answer
    // must be "may differ".
    if (impl_->memo) return false;
    for (const auto& [offset, length] : impl_->reads)
        if (std::memcmp(a + offset, b + offset, length) != 0) return false;
    return true;
}

// Joins the bytes read in the order of reads. With reads of (1, 10) and (25, 8) the copy is 18
// bytes long; the overload of sameInputs() below walks the same order, so the two must change
// together.
void Expr::copyInputs(const unsigned char* record, std::string& out) const {
    out.clear();
    if (!impl_) return;
    for (const auto& [offset, length] : impl_->reads) out.append(reinterpret_cast<const char*>(record + offset), length);
}

bool Expr::sameInputs(const unsigned char* record, std::string_view copied) const {
    if (!impl_) return copied.empty();
    if (impl_->memo) return false;
    std::size_t at = 0;
    for (const auto& [offset, length] : impl_->reads) {
        // The length is tested first, so memcmp never reads past a copy that is too short.
        if (at + length > copied.size() || std::memcmp(record + offset, copied.data() + at, length) != 0) return false;
        at += length;
    }
    // Bytes left over mean that the copy was not made by this expression, so it does not count as
    // equal.
    return at == copied.size();
}

// True when neither a memo's text nor the current day enters the result, the two inputs tracked
// here that can change while the record's bytes stay the same.
bool Expr::readsRecordOnly() const { return !impl_ || (!impl_->memo && !impl_->day); }

// Index keys need one fixed length, so the result is padded with blanks or cut to the expression's
// width. TRIM(NAME) on a 10-character field holding "ABC" gives "ABC" and 7 blanks.
std::string Expr::keyText(const unsigned char* record, const EvalContext& ctx) const {
    const std::size_t w = static_cast<std::size_t>(width());
    if (!impl_ || impl_->root->type != ValueType::Char) {
        Value v = evaluate(record, ctx);
        std::string out = std::move(v.text);
        out.resize(w, ' ');
        return out;
    }
    detail::Arena& arena = detail::tlsArena;
    std::size_t mark = arena.used;
    Ctx c{record, &ctx, &arena, impl_.get()};
    struct Reset { detail::Arena& a; std::size_t m; ~Reset() { a.used = m; } } reset{arena, mark};
    std::string out;
    // Reserving the final width lets the parts be appended without regrowing the string, as long
    // as the text does not run past that width.
    out.reserve(w);
    impl_->root->appendStr(c, out);
    out.resize(w, ' ');
    return out;
}

} // namespace xbase
