#include "report/ReportDef.h"
#include "report/Data.h"
#include "report/Formula.h"
#include "base/Text1252.h"
#include "base/Trim.h"

#include <cmath>
#include <functional>
#include <charconv>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace report {
namespace {

char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerChar(c);
    return out;
}

// The items of a list separated by commas, trimmed; empty items left out.
std::vector<std::string> commaList(std::string_view v) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= v.size()) {
        auto comma = v.find(',', start);
        if (comma == std::string_view::npos) comma = v.size();
        std::string item = base::trim(v.substr(start, comma - start), " \t\r");
        if (!item.empty()) out.push_back(std::move(item));
        start = comma + 1;
    }
    return out;
}

struct Tok {
    std::string key;       // before '=' (lower case), empty for a plain token
    std::string text;      // the value (quotes removed)
    bool quoted = false;   // the value was written in quotes
    bool brace = false;    // the value is a {...} reference
};

class LineReader {
public:
    LineReader(const std::string& file, int line) : file_(file), line_(line) {}

    [[noreturn]] void fail(const std::string& msg) const {
        throw ReportError(file_ + ", line " + std::to_string(line_) + ": " + msg);
    }

    std::vector<Tok> split(std::string_view s) const {
        std::vector<Tok> out;
        std::size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
            if (i >= s.size()) break;
            Tok t;
            // key=
            std::size_t j = i;
            while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '=' && s[j] != '"' && s[j] != '{') ++j;
            if (j < s.size() && s[j] == '=' && j > i) {
                t.key = lower(s.substr(i, j - i));
                i = j + 1;
            }
            if (i < s.size() && s[i] == '"') {
                t.quoted = true;
                ++i;
                for (;;) {
                    if (i >= s.size()) fail("a quoted text has no closing \"");
                    if (s[i] == '"') {
                        if (i + 1 < s.size() && s[i + 1] == '"') { t.text += '"'; i += 2; continue; }
                        ++i;
                        break;
                    }
                    t.text += s[i++];
                }
            } else if (i < s.size() && s[i] == '{') {
                t.brace = true;
                std::size_t close = s.find('}', i);
                if (close == std::string_view::npos) fail("a { has no closing }");
                t.text = std::string(s.substr(i, close - i + 1));
                i = close + 1;
            } else {
                while (i < s.size() && s[i] != ' ' && s[i] != '\t') t.text += s[i++];
            }
            out.push_back(std::move(t));
        }
        return out;
    }

    double length(const Tok& t) const { return length(t.text); }
    double length(std::string_view s) const {
        double scale = 1;
        std::string_view num = s;
        auto ends = [&](std::string_view suf) {
            if (num.size() > suf.size() && lower(num.substr(num.size() - suf.size())) == suf) {
                num.remove_suffix(suf.size());
                return true;
            }
            return false;
        };
        if (ends("in")) scale = 72;
        else if (ends("mm")) scale = 72 / 25.4;
        else if (ends("cm")) scale = 72 / 2.54;
        else if (ends("pt")) scale = 1;
        double v = 0;
        auto r = std::from_chars(num.data(), num.data() + num.size(), v);
        if (r.ec != std::errc() || r.ptr != num.data() + num.size() || num.empty() || !std::isfinite(v) ||
            std::fabs(v) > 1e6)
            fail("'" + std::string(s) + "' is not a length (write 72, 72pt, 1in, 25.4mm or 2.54cm)");
        return v * scale;
    }

    int integer(const Tok& t, int min, int max) const {
        int v = 0;
        auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
        if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size() || v < min || v > max)
            fail("'" + t.text + "' is not a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        return v;
    }

private:
    const std::string& file_;
    int line_;
};

SectionKind sectionKind(const LineReader& r, const std::string& word) {
    static const std::map<std::string, SectionKind> kinds = {
        {"report-header", SectionKind::ReportHeader}, {"rh", SectionKind::ReportHeader},
        {"page-header", SectionKind::PageHeader},     {"ph", SectionKind::PageHeader},
        {"group-header", SectionKind::GroupHeader},   {"gh", SectionKind::GroupHeader},
        {"details", SectionKind::Details},            {"detail", SectionKind::Details},
        {"d", SectionKind::Details},
        {"group-footer", SectionKind::GroupFooter},   {"gf", SectionKind::GroupFooter},
        {"page-footer", SectionKind::PageFooter},     {"pf", SectionKind::PageFooter},
        {"report-footer", SectionKind::ReportFooter}, {"rf", SectionKind::ReportFooter},
    };
    auto it = kinds.find(lower(word));
    if (it == kinds.end())
        r.fail("unknown section kind '" + word + "' (report-header, page-header, group-header, details, "
               "group-footer, page-footer, report-footer)");
    return it->second;
}

std::string sectionPrefix(const Section& s) {
    switch (s.kind) {
    case SectionKind::ReportHeader: return "RH";
    case SectionKind::PageHeader: return "PH";
    case SectionKind::GroupHeader: return "GH" + std::to_string(s.group);
    case SectionKind::Details: return "D";
    case SectionKind::GroupFooter: return "GF" + std::to_string(s.group);
    case SectionKind::PageFooter: return "PF";
    case SectionKind::ReportFooter: return "RF";
    }
    return "S";
}

Align alignment(const LineReader& r, const std::string& word) {
    std::string w = lower(word);
    if (w == "left") return Align::Left;
    if (w == "center" || w == "centre") return Align::Center;
    if (w == "right") return Align::Right;
    r.fail("unknown alignment '" + word + "' (left, center, right)");
}

class Parser {
public:
    Parser(std::string_view text, const std::string& file) : file_(file) {
        std::size_t start = 0;
        while (start <= text.size()) {
            auto nl = text.find('\n', start);
            if (nl == std::string_view::npos) nl = text.size();
            lines_.push_back(text.substr(start, nl - start));
            start = nl + 1;
        }
        def_.fileName = file;
    }

    ReportDef run() {
        for (index_ = 0; index_ < lines_.size(); ++index_) {
            std::string line = base::trim(lines_[index_], " \t\r");
            if (line.empty() || line.front() == '#') continue;
            statement(line);
        }
        if (section_)
            throw ReportError(file_ + ", line " + std::to_string(section_->line) + ": the section started here has no line \"end\"");
        finish();
        return std::move(def_);
    }

private:
    int lineNo() const { return static_cast<int>(index_) + 1; }
    LineReader reader() const { return LineReader(file_, lineNo()); }

    static std::pair<std::string, std::string> firstWord(std::string_view line) {
        std::size_t i = 0;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        return {lower(line.substr(0, i)), base::trim(line.substr(i), " \t\r")};
    }

    // A line that starts a statement of its own: a formula block has lost its "end" before it.
    static bool startsStatement(std::string_view line) {
        static const char* const words[] = {"section", "formula", "table", "font", "page", "parameter",
                                            "selection", "group-selection", "title", "report"};
        std::string word = firstWord(base::trim(line, " \t\r")).first;
        for (const char* w : words) if (word == w) return true;
        return false;
    }

    // The text of a block that ends with a line "end".
    std::string block() {
        int start = lineNo();
        std::string out;
        for (++index_; index_ < lines_.size(); ++index_) {
            std::string_view l = lines_[index_];
            if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            if (lower(base::trim(l, " \t\r")) == "end") return out;
            if (startsStatement(l)) {
                int at = lineNo();
                index_ = static_cast<std::size_t>(start - 1);
                reader().fail("the block started here has no line \"end\" before line " + std::to_string(at));
            }
            if (!out.empty()) out += '\n';
            out += std::string(l);
        }
        index_ = static_cast<std::size_t>(start - 1);
        reader().fail("the block started here has no line \"end\"");
    }

    void statement(std::string_view line) {
        auto [word, rest] = firstWord(line);
        LineReader r = reader();
        if (section_) {
            if (word == "end") { closeSection(); return; }
            if (word == "section")
                throw ReportError(file_ + ", line " + std::to_string(section_->line) + ": the section started here has no line \"end\" before line " +
                                  std::to_string(lineNo()));
            object(word, rest);
            return;
        }
        if (word == "report" || word == "title") {
            auto toks = r.split(rest);
            for (auto& t : toks) {
                if (t.key == "title" || (t.key.empty() && word == "title")) def_.title = t.text;
                else r.fail("unknown setting '" + (t.key.empty() ? t.text : t.key) + "' of " + word);
            }
        } else if (word == "page") {
            page(r, rest);
        } else if (word == "font") {
            font(r, rest);
        } else if (word == "table") {
            table(r, rest);
        } else if (word == "parameter") {
            parameter(r, rest);
        } else if (word == "selection") {
            def_.selection = rest.empty() ? block() : std::string(rest);
        } else if (word == "group-selection") {
            GroupSelection g;
            g.line = lineNo();
            auto [first, more] = firstWord(rest);
            if (first.rfind("group=", 0) == 0) {
                g.group = r.integer(Tok{"group", first.substr(6)}, 1, 99);
                rest = more;
            }
            g.formula = rest.empty() ? block() : std::string(rest);
            def_.groupSelections.push_back(std::move(g));
        } else if (word == "sort" || word == "group") {
            auto [dir, expr] = firstWord(rest);
            bool descending = false;
            if (dir == "descending" || dir == "ascending") { descending = dir == "descending"; rest = expr; }
            if (rest.empty()) r.fail(word + " needs a field or formula, as {Borrower.ACCOUNT}");
            if (word == "sort") def_.sorts.push_back(SortDef{std::string(rest), descending});
            else def_.groups.push_back(GroupDef{std::string(rest), descending, lineNo()});
        } else if (word == "formula") {
            auto eq = rest.find('=');
            std::string name(base::trim(eq == std::string_view::npos ? rest : rest.substr(0, eq), " \t\r"));
            if (name.empty() || name.find(' ') != std::string::npos) r.fail("a formula needs one name: formula Name = text");
            if (!formulaNames_.insert(lower(name)).second) r.fail("the formula " + name + " is defined twice");
            int at = lineNo();
            std::string text = eq == std::string_view::npos ? block() : std::string(base::trim(rest.substr(eq + 1), " \t\r"));
            def_.formulas.push_back(FormulaDef{name, text, at});
        } else if (word == "section") {
            startSection(r, rest);
        } else {
            r.fail("unknown statement '" + word + "'");
        }
    }

    void page(const LineReader& r, std::string_view rest) {
        PageSetup& p = def_.page;
        bool landscape = false;
        for (auto& t : r.split(rest)) {
            if (t.key == "size") {
                std::string s = lower(t.text);
                if (s == "letter") { p.width = 612; p.height = 792; }
                else if (s == "legal") { p.width = 612; p.height = 1008; }
                else if (s == "a4") { p.width = 595.28; p.height = 841.89; }
                else r.fail("unknown page size '" + t.text + "' (letter, legal, a4, or width= and height=)");
            } else if (t.key == "width") p.width = r.length(t);
            else if (t.key == "height") p.height = r.length(t);
            else if (t.key == "orientation") {
                std::string o = lower(t.text);
                if (o == "landscape") landscape = true;
                else if (o != "portrait") r.fail("orientation is portrait or landscape");
            } else if (t.key == "margins") {
                std::vector<double> m;
                std::string_view v = t.text;
                std::size_t start = 0;
                while (start <= v.size()) {
                    auto comma = v.find(',', start);
                    if (comma == std::string_view::npos) comma = v.size();
                    m.push_back(r.length(base::trim(v.substr(start, comma - start), " \t\r")));
                    start = comma + 1;
                }
                if (m.size() == 1) p.left = p.top = p.right = p.bottom = m[0];
                else if (m.size() == 4) { p.left = m[0]; p.top = m[1]; p.right = m[2]; p.bottom = m[3]; }
                else r.fail("margins are one length, or four: left,top,right,bottom");
            } else if (t.key == "left") p.left = r.length(t);
            else if (t.key == "top") p.top = r.length(t);
            else if (t.key == "right") p.right = r.length(t);
            else if (t.key == "bottom") p.bottom = r.length(t);
            else if (t.key == "columns") p.columns = r.integer(t, 1, 50);
            else if (t.key == "column-width") p.columnWidth = r.length(t);
            else if (t.key == "column-gap") p.columnGap = r.length(t);
            else if (t.key == "details-per-page") p.detailsPerPage = r.integer(t, 1, 1000);
            else r.fail("unknown page setting '" + (t.key.empty() ? t.text : t.key) + "'");
        }
        if (landscape && p.width < p.height) std::swap(p.width, p.height);
        if (p.width <= p.left + p.right || p.height <= p.top + p.bottom) r.fail("the margins leave no room on the page");
    }

    void font(const LineReader& r, std::string_view rest) {
        auto toks = r.split(rest);
        if (toks.empty() || !toks[0].key.empty()) r.fail("a font needs a name: font Body family=\"Arial\" size=10");
        FontDef f;
        f.name = toks[0].text;
        for (std::size_t i = 1; i < toks.size(); ++i) {
            auto& t = toks[i];
            if (t.key == "family") f.family = t.text;
            else if (t.key == "size") {
                f.size = r.length(t);
                if (f.size <= 0 || f.size > 500) r.fail("a font size lies between 0 and 500 points");
            } else if (t.key.empty() && lower(t.text) == "bold") f.bold = true;
            else if (t.key.empty() && lower(t.text) == "italic") f.italic = true;
            else if (t.key.empty() && lower(t.text) == "underline") f.underline = true;
            else if (t.key.empty() && lower(t.text) == "monospace") f.monospace = true;
            else r.fail("unknown font setting '" + (t.key.empty() ? t.text : t.key) + "'");
        }
        if (def_.font(f.name)) r.fail("the font " + f.name + " is defined twice");
        def_.fonts.push_back(f);
    }

    void table(const LineReader& r, std::string_view rest) {
        auto toks = r.split(rest);
        if (toks.empty() || !toks[0].key.empty()) r.fail("a table needs a name: table Loan file=\"LOAN.DBF\"");
        TableDef t;
        t.alias = toks[0].text;
        t.line = lineNo();
        std::string on;
        for (std::size_t i = 1; i < toks.size(); ++i) {
            auto& k = toks[i];
            if (k.key == "file") t.file = k.text;
            else if (k.key == "join") {
                std::string j = lower(k.text);
                if (j == "inner") t.join = JoinKind::Inner;
                else if (j == "left" || j == "left-outer") t.join = JoinKind::LeftOuter;
                else r.fail("join is inner or left");
            } else if (k.key == "on") on = k.text;
            else if (k.key == "optional") {
                for (std::string_view f : commaList(k.text)) t.optional.emplace_back(f);
            }
            else r.fail("unknown table setting '" + (k.key.empty() ? k.text : k.key) + "'");
        }
        if (t.file.empty()) {
            t.file = t.alias + ".DBF";
            for (char& c : t.file) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        if (def_.tableIndex(t.alias) >= 0) r.fail("the table " + t.alias + " is named twice");
        if (def_.tables.empty() && t.join != JoinKind::None) r.fail("the first table joins nothing");
        if (!def_.tables.empty() && t.join != JoinKind::None && on.empty())
            r.fail("a join needs its fields: on=\"Borrower.ACCOUNT = ACCOUNT\"");
        if (t.join == JoinKind::None && !on.empty()) r.fail("on= needs join=inner or join=left");
        // on="Earlier.FIELD = FIELD, Earlier.F2 = F2" (or "... and ...")
        std::string list = on;
        for (std::size_t p; (p = lower(list).find(" and ")) != std::string::npos;) list.replace(p, 5, ",");
        std::size_t start = 0;
        while (!on.empty() && start <= list.size()) {
            auto comma = list.find(',', start);
            if (comma == std::string::npos) comma = list.size();
            std::string pair = base::trim(std::string_view(list).substr(start, comma - start), " \t\r");
            start = comma + 1;
            auto eq = pair.find('=');
            if (eq == std::string_view::npos) r.fail("a join field pair is written Earlier.FIELD = FIELD");
            std::string left = base::trim(pair.substr(0, eq), " \t\r"), right = base::trim(pair.substr(eq + 1), " \t\r");
            auto strip = [](std::string_view s) {
                if (s.size() >= 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, s.size() - 2);
                return s;
            };
            left = strip(left);
            right = strip(right);
            auto dot = left.find('.');
            if (dot == std::string_view::npos) r.fail("the left side of a join names a table: Borrower.ACCOUNT");
            JoinKey key;
            key.leftTable = std::string(base::trim(left.substr(0, dot), " \t\r"));
            key.leftField = std::string(base::trim(left.substr(dot + 1), " \t\r"));
            auto rdot = right.find('.');
            if (rdot != std::string_view::npos) {
                if (!equalsNoCase(base::trim(right.substr(0, rdot), " \t\r"), t.alias))
                    r.fail("the right side of a join is a field of " + t.alias);
                right = right.substr(rdot + 1);
            }
            key.rightField = std::string(base::trim(right, " \t\r"));
            int li = def_.tableIndex(key.leftTable);
            if (li < 0) r.fail("the join names " + key.leftTable + ", which is not an earlier table");
            if (key.leftField.empty() || key.rightField.empty()) r.fail("a join field is missing");
            t.keys.push_back(std::move(key));
        }
        def_.tables.push_back(std::move(t));
    }

    void parameter(const LineReader& r, std::string_view rest) {
        auto toks = r.split(rest);
        if (toks.empty() || !toks[0].key.empty()) r.fail("a parameter needs a name: parameter AsOf type=date");
        ParamDef p;
        p.name = toks[0].text;
        p.line = lineNo();
        bool haveValue = false;
        for (std::size_t i = 1; i < toks.size(); ++i) {
            auto& t = toks[i];
            if (t.key == "type") {
                std::string ty = lower(t.text);
                if (ty == "string" || ty == "text") p.type = ParamType::String;
                else if (ty == "number") p.type = ParamType::Number;
                else if (ty == "date") p.type = ParamType::Date;
                else if (ty == "boolean") p.type = ParamType::Boolean;
                else r.fail("a parameter type is string, number, date or boolean");
            } else if (t.key == "value" || t.key == "default") {
                p.value = t.text;
                haveValue = true;
            } else r.fail("unknown parameter setting '" + (t.key.empty() ? t.text : t.key) + "'");
        }
        if (!haveValue) {
            switch (p.type) {
            case ParamType::String: p.value = "''"; break;
            case ParamType::Number: p.value = "0"; break;
            case ParamType::Date: p.value = "CurrentDate"; break;
            case ParamType::Boolean: p.value = "False"; break;
            }
        }
        if (def_.param(p.name)) r.fail("the parameter " + p.name + " is defined twice");
        def_.params.push_back(std::move(p));
    }

    void startSection(const LineReader& r, std::string_view rest) {
        auto toks = r.split(rest);
        if (toks.empty() || !toks[0].key.empty()) r.fail("a section needs its kind: section details height=14pt");
        Section s;
        s.kind = sectionKind(r, toks[0].text);
        s.line = lineNo();
        bool grouped = s.kind == SectionKind::GroupHeader || s.kind == SectionKind::GroupFooter;
        if (grouped) s.group = 1;
        heightGiven_ = false;
        for (std::size_t i = 1; i < toks.size(); ++i) {
            auto& t = toks[i];
            std::string flag = t.key.empty() ? lower(t.text) : std::string();
            if (t.key == "name") s.name = t.text;
            else if (t.key == "height") {
                s.height = r.length(t);
                if (!(s.height > 0)) r.fail("a section's height must be more than 0 (leave height= out to take its objects' extent)");
                heightGiven_ = true;
            }
            else if (t.key == "group") {
                if (!grouped) r.fail("only group headers and footers belong to a group");
                s.group = r.integer(t, 1, 99);
            } else if (t.key == "suppress-if") s.suppressIf = t.text;
            else if (flag == "suppress") s.suppress = true;
            else if (flag == "new-page-before") s.newPageBefore = true;
            else if (flag == "new-page-after") s.newPageAfter = true;
            else if (t.key == "new-page-before-if") s.newPageBeforeIf = t.text;
            else if (t.key == "new-page-after-if") s.newPageAfterIf = t.text;
            else if (flag == "repeat" && s.kind == SectionKind::GroupHeader) s.repeat = true;
            else if (flag == "reset-page-number" && s.kind == SectionKind::GroupHeader) s.resetPageNumber = true;
            else if (flag == "captions" && s.kind == SectionKind::ReportHeader) s.captions = true;
            else r.fail("unknown section setting '" + (t.key.empty() ? t.text : t.key) + "'");
        }
        section_ = std::move(s);
    }

    void object(const std::string& word, std::string_view rest) {
        LineReader r = reader();
        auto toks = r.split(rest);
        ReportObject o;
        o.line = lineNo();
        if (word == "text") o.kind = ObjectKind::Text;
        else if (word == "field" || word == "formula") o.kind = ObjectKind::Field;
        else if (word == "summary") o.kind = ObjectKind::Summary;
        else if (word == "line") o.kind = ObjectKind::Line;
        else if (word == "box") o.kind = ObjectKind::Box;
        else if (word == "picture") o.kind = ObjectKind::Picture;
        else if (word == "micr") o.kind = ObjectKind::Micr;
        else if (word == "chart") o.kind = ObjectKind::Chart;
        else if (word == "subreport") o.kind = ObjectKind::Subreport;
        else r.fail("unknown object '" + word + "' (text, field, formula, summary, line, box, picture, micr, chart) or a missing \"end\"");
        std::size_t i = 0;
        auto positional = [&]() -> const Tok& {
            if (i >= toks.size() || !toks[i].key.empty()) r.fail(word + " needs x, y, width and height first");
            return toks[i++];
        };
        o.x = r.length(positional());
        o.y = r.length(positional());
        o.w = r.length(positional());
        o.h = r.length(positional());
        if (o.kind != ObjectKind::Line && (o.w < 0 || o.h < 0)) r.fail("a width or height is negative");
        if (o.kind == ObjectKind::Summary) {
            if (i >= toks.size() || !toks[i].key.empty()) r.fail("summary needs its kind: sum, count, min, max or average");
            std::string op = lower(toks[i++].text);
            if (op == "sum") o.op = SummaryOp::Sum;
            else if (op == "count") o.op = SummaryOp::Count;
            else if (op == "min" || op == "minimum") o.op = SummaryOp::Minimum;
            else if (op == "max" || op == "maximum") o.op = SummaryOp::Maximum;
            else if (op == "average") o.op = SummaryOp::Average;
            else if (op == "distinctcount" || op == "distinct-count") o.op = SummaryOp::DistinctCount;
            else r.fail("unknown summary '" + op + "' (sum, count, distinct-count, min, max, average)");
        }
        if (o.kind == ObjectKind::Chart) {
            if (i >= toks.size() || !toks[i].key.empty()) r.fail("chart needs its kind: bar or line");
            std::string kind = lower(toks[i++].text);
            if (kind == "bar") o.chart = ChartKind::Bar;
            else if (kind == "line") o.chart = ChartKind::Line;
            else r.fail("unknown chart '" + kind + "' (bar, line)");
            o.group = 1;
        }
        bool wantsContent = o.kind == ObjectKind::Text || o.kind == ObjectKind::Field ||
                            o.kind == ObjectKind::Summary || o.kind == ObjectKind::Picture ||
                            o.kind == ObjectKind::Micr || o.kind == ObjectKind::Chart || o.kind == ObjectKind::Subreport;
        if (wantsContent) {
            if (i >= toks.size() || !toks[i].key.empty() || (!toks[i].quoted && !toks[i].brace))
                r.fail(word == "text" ? "text needs its text in quotes"
                       : word == "picture" ? "picture needs its file in quotes"
                                           : word + " needs a {field}, a {@formula} or a formula text in quotes");
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Picture || o.kind == ObjectKind::Subreport) {
                if (!toks[i].quoted) r.fail(word + " needs its " + (word == "text" ? "text" : "file") + " in quotes");
                o.text = toks[i].text;
            } else {
                o.expr = toks[i].text;
            }
            ++i;
        }
        for (; i < toks.size(); ++i) {
            auto& t = toks[i];
            std::string flag = t.key.empty() ? lower(t.text) : std::string();
            if (t.key == "font") o.font = t.text;
            else if (t.key == "align") o.align = alignment(r, t.text);
            else if (t.key == "format") o.format = t.text;
            else if (t.key == "suppress-if") o.suppressIf = t.text;
            else if (t.key == "width" && (o.kind == ObjectKind::Line || o.kind == ObjectKind::Box)) o.lineWidth = r.length(t);
            else if (t.key == "fill" && o.kind == ObjectKind::Box) o.fill = t.text;
            else if (t.key == "label" && o.kind == ObjectKind::Chart) o.label = t.text;
            else if (t.key == "name" && o.kind == ObjectKind::Subreport) o.name = t.text;
            else if (t.key == "link" && o.kind == ObjectKind::Subreport) {
                // "{Inner.FIELD} = outer formula, ..."
                for (std::string_view pair : commaList(t.text)) {
                    auto eq = pair.find('=');
                    if (eq == std::string_view::npos || base::trim(pair.substr(0, eq), " \t\r").empty() || base::trim(pair.substr(eq + 1), " \t\r").empty())
                        r.fail("a subreport link is written {Inner.FIELD} = outer field or formula");
                    o.links.emplace_back(std::string(base::trim(pair.substr(0, eq), " \t\r")), std::string(base::trim(pair.substr(eq + 1), " \t\r")));
                }
            }
            else if (t.key == "formulas" && o.kind == ObjectKind::Subreport) {
                // "Name, Inner = Outer, ..."
                for (std::string_view item : commaList(t.text)) {
                    auto eq = item.find('=');
                    std::string inner(base::trim(item.substr(0, eq), " \t\r"));
                    std::string outer(eq == std::string_view::npos ? inner : std::string(base::trim(item.substr(eq + 1), " \t\r")));
                    if (inner.empty() || outer.empty() || inner.find_first_of("{}@ ") != std::string::npos ||
                        outer.find_first_of("{}@ ") != std::string::npos)
                        r.fail("the formulas of a subreport are written Name or Inner = Outer, separated by commas");
                    o.passed.emplace_back(std::move(inner), std::move(outer));
                }
            }
            else if (t.key == "selection" && o.kind == ObjectKind::Subreport) o.subSelection = t.text;
            else if (flag == "hidden" && o.kind == ObjectKind::Subreport) o.hidden = true;
            else if (t.key == "group" && o.kind == ObjectKind::Chart) o.group = r.integer(t, 1, 99);
            else if (t.key == "group" && o.kind == ObjectKind::Summary) {
                o.group = lower(t.text) == "report" ? 0 : r.integer(t, 1, 99);
            } else if (flag == "running" && o.kind == ObjectKind::Summary) o.running = true;
            else if (flag == "grow") o.grow = true;
            else r.fail("unknown setting '" + (t.key.empty() ? t.text : t.key) + "' of " + word);
        }
        if (o.kind == ObjectKind::Subreport && o.name.empty()) {
            o.name = o.text.substr(o.text.find_last_of('/') + 1);
            if (auto dot = o.name.find('.'); dot != std::string::npos) o.name.resize(dot);
        }
        section_->objects.push_back(std::move(o));
    }

    // A section without height= is as tall as its objects reach.
    void closeSection() {
        Section& s = *section_;
        if (!heightGiven_) {
            double h = 0;
            for (const auto& o : s.objects) h = std::max(h, o.kind == ObjectKind::Line ? std::max(o.y, o.h) : o.y + o.h);
            s.height = h;
        }
        def_.sections.push_back(std::move(s));
        section_.reset();
    }

    void finish() {
        std::map<std::string, int> counts;
        for (auto& s : def_.sections) {
            if ((s.kind == SectionKind::GroupHeader || s.kind == SectionKind::GroupFooter) &&
                s.group > static_cast<int>(def_.groups.size()))
                throw ReportError(file_ + ", line " + std::to_string(s.line) + ": the report has no group " + std::to_string(s.group));
            std::string prefix = sectionPrefix(s);
            int n = counts[prefix]++;
            if (s.name.empty()) {
                s.name = prefix;
                if (n < 26) s.name += static_cast<char>('a' + n);
                else s.name += std::to_string(n + 1);
            }
            for (auto& o : s.objects) {
                if (!o.font.empty() && !def_.font(o.font))
                    throw ReportError(file_ + ", line " + std::to_string(o.line) + ": no font named " + o.font);
                if ((o.kind == ObjectKind::Summary || o.kind == ObjectKind::Chart) && o.group > static_cast<int>(def_.groups.size()))
                    throw ReportError(file_ + ", line " + std::to_string(o.line) + ": the report has no group " + std::to_string(o.group));
            }
        }
        if (def_.fonts.empty()) def_.fonts.push_back(FontDef{"Default"});
        for (const auto& g : def_.groupSelections)
            if (g.group > static_cast<int>(def_.groups.size()))
                throw ReportError(file_ + ", line " + std::to_string(g.line) + ": the report has no group " + std::to_string(g.group));
        checkHeights();
        checkFormulas();
    }

    // Every section must fit on a page below the page headers and above the page footers;
    // sections that grow may run on over pages, but their fixed height must fit.
    void checkHeights() {
        const PageSetup& p = def_.page;
        double headers = 0, footers = 0;
        for (const auto& s : def_.sections) {
            if (s.kind == SectionKind::PageHeader) headers += s.height;
            if (s.kind == SectionKind::PageFooter) footers += s.height;
        }
        const double body = p.height - p.top - p.bottom;
        auto fail = [&](const Section& s, const std::string& why) {
            throw ReportError(file_ + ", line " + std::to_string(s.line) + ": " + why);
        };
        if (headers + footers >= body)
            fail(def_.sections.front(), "the page headers and footers (" + std::to_string(static_cast<int>(headers + footers)) +
                                            " points) leave no room on the page (" + std::to_string(static_cast<int>(body)) + " points)");
        for (const auto& s : def_.sections) {
            if (s.kind == SectionKind::PageHeader || s.kind == SectionKind::PageFooter) continue;
            double room = body - headers - footers;
            if (s.height > room + 0.01)
                fail(s, "the section is " + std::to_string(static_cast<int>(std::ceil(s.height))) + " points high and cannot fit the page (" +
                            std::to_string(static_cast<int>(room)) + " points between the page header and footer)");
        }
    }

    // Every formula text of the file is compiled now, so that a fault shows when the file is
    // read, also in a formula that no section uses.
    void checkFormulas() {
        const std::size_t F = def_.formulas.size();
        std::vector<NodePtr> roots(F);
        std::vector<int> state(F, 0), eff(F, 0);
        std::map<std::string, std::size_t> byName;
        for (std::size_t i = 0; i < F; ++i) byName.emplace(lower(def_.formulas[i].name), i);
        auto where = [&](const std::string& owner, int line) {
            return file_ + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ": " + owner;
        };
        auto parse = [&](const std::string& owner, int line, const std::string& text) {
            try {
                return parseFormula(text);
            } catch (const FormulaError& e) {
                throw ReportError(where(owner, line) + ", " + describePlace(text, e.pos()) + ": " + e.message());
            }
        };
        std::function<int(std::size_t, int)> formulaDepth;
        // The depth of n counting the formulas it refers to; depth is how deep n stands already.
        std::function<int(const Node&, int, const std::string&, int, const std::string&)> walk =
            [&](const Node& n, int depth, const std::string& owner, int line, const std::string& text) -> int {
            auto fail = [&](const std::string& msg) {
                throw ReportError(where(owner, line) + ", " + describePlace(text, n.pos) + ": " + msg);
            };
            if (depth > MaxFormulaDepth) fail("the formula is nested too deeply (more than " + std::to_string(MaxFormulaDepth) + " levels)");
            int below = 0;
            switch (n.kind) {
            case Node::Kind::Field:
                if (def_.tableIndex(n.name) < 0) fail("the report has no table " + n.name);
                break;
            case Node::Kind::Parameter:
                if (!def_.param(n.name)) fail("the report has no parameter ?" + n.name);
                break;
            case Node::Kind::Formula: {
                auto found = byName.find(lower(n.name));
                if (found == byName.end()) fail("the report has no formula @" + n.name);
                std::size_t i = found->second;
                if (state[i] == 1) fail("the formula @" + n.name + " refers to itself");
                below = formulaDepth(i, depth + 1);
                if (depth + below > MaxFormulaDepth)
                    fail("the formula is nested too deeply (more than " + std::to_string(MaxFormulaDepth) + " levels)");
                break;
            }
            default: break;
            }
            for (const auto& a : n.args) below = std::max(below, walk(*a, depth + 1, owner, line, text));
            return below + 1;
        };
        formulaDepth = [&](std::size_t i, int depth) -> int {
            if (state[i] == 2) return eff[i];
            const FormulaDef& f = def_.formulas[i];
            state[i] = 1;
            if (!roots[i]) roots[i] = parse("formula @" + f.name, f.line, f.text);
            eff[i] = walk(*roots[i], depth, "formula @" + f.name, f.line, f.text);
            state[i] = 2;
            return eff[i];
        };
        for (std::size_t i = 0; i < F; ++i) formulaDepth(i, 1);
        auto check = [&](const std::string& owner, int line, const std::string& text) {
            if (text.empty()) return;
            NodePtr root = parse(owner, line, text);
            walk(*root, 1, owner, line, text);
        };
        check("the record selection", 0, def_.selection);
        for (const auto& g : def_.groups) check("the group", g.line, g.expr);
        for (const auto& s : def_.sorts) check("the sort field", 0, s.expr);
        for (const auto& g : def_.groupSelections) check("the group selection", g.line, g.formula);
        for (const auto& p : def_.params) check("parameter ?" + p.name, p.line, p.value);
        for (const auto& s : def_.sections) {
            check("the suppress condition of section " + s.name, s.line, s.suppressIf);
            check("the new-page condition of section " + s.name, s.line, s.newPageBeforeIf);
            check("the new-page condition of section " + s.name, s.line, s.newPageAfterIf);
            for (const auto& o : s.objects) {
                if (o.kind == ObjectKind::Field || o.kind == ObjectKind::Summary || o.kind == ObjectKind::Micr || o.kind == ObjectKind::Chart)
                    check("the " + objectWord(o.kind), o.line, o.expr);
                check("the label of the chart", o.line, o.label);
                for (const auto& l : o.links) check("the link of the subreport", o.line, l.second);
                for (const auto& f : o.passed) check("the formulas of the subreport", o.line, "{@" + f.second + "}");
                check("the suppress condition", o.line, o.suppressIf);
            }
        }
    }

    static std::string objectWord(ObjectKind k) {
        switch (k) {
        case ObjectKind::Summary: return "summary";
        case ObjectKind::Micr: return "MICR line";
        case ObjectKind::Chart: return "chart";
        default: return "field";
        }
    }

    const std::string& file_;
    std::vector<std::string_view> lines_;
    std::size_t index_ = 0;
    ReportDef def_;
    std::optional<Section> section_;
    bool heightGiven_ = false;
    std::set<std::string> formulaNames_;
};

// Report files are UTF-8 (a byte order mark is skipped); the engine's text is Windows-1252.
// A file that is not valid UTF-8 is an older one written in Windows-1252 and is taken as it is.
std::string decodeReportText(std::string text, const std::string& file) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // A control character other than a tab, a line or page break belongs to no text file: the
    // file is some other kind (a picture, a DBF, a report of another program), and none of its
    // bytes goes into the message.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F)
            throw ReportError(file + ": not a report file (it holds binary data, not text)");
    bool ascii = true;
    for (unsigned char c : text) if (c >= 0x80) { ascii = false; break; }
    if (ascii) return text;
    // Valid UTF-8?
    std::size_t i = 0;
    bool valid = true;
    while (i < text.size() && valid) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || (extra == 1 && c < 0xC2) || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) { valid = false; break; }
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) valid = false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    if (!valid) return text;
    bool lossless = true;
    std::string out = base::cp1252::fromUtf8(text, &lossless);
    if (!lossless) {
        int line = 1;
        std::string probe;
        for (std::size_t k = 0; k < text.size(); ++k) {
            if (text[k] == '\n') { ++line; continue; }
            auto c = static_cast<unsigned char>(text[k]);
            if (c >= 0x80 && (c & 0xC0) != 0x80) {
                std::size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
                bool ok = true;
                base::cp1252::fromUtf8(std::string_view(text).substr(k, len), &ok);
                if (!ok) break;
            }
        }
        throw ReportError(file + ", line " + std::to_string(line) + ": a character that Windows-1252 cannot hold");
    }
    return out;
}

bool exists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

ReportError::~ReportError() = default;
TableReader::~TableReader() = default;
TableSource::~TableSource() = default;

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) if (lowerChar(a[i]) != lowerChar(b[i])) return false;
    return true;
}

const FontDef* ReportDef::font(std::string_view name) const {
    for (auto& f : fonts) if (equalsNoCase(f.name, name)) return &f;
    return nullptr;
}
FormulaDef* ReportDef::formula(std::string_view name) {
    for (auto& f : formulas) if (equalsNoCase(f.name, name)) return &f;
    return nullptr;
}
const FormulaDef* ReportDef::formula(std::string_view name) const {
    for (auto& f : formulas) if (equalsNoCase(f.name, name)) return &f;
    return nullptr;
}
ParamDef* ReportDef::param(std::string_view name) {
    for (auto& p : params) if (equalsNoCase(p.name, name)) return &p;
    return nullptr;
}
const ParamDef* ReportDef::param(std::string_view name) const {
    for (auto& p : params) if (equalsNoCase(p.name, name)) return &p;
    return nullptr;
}
int ReportDef::tableIndex(std::string_view alias) const {
    for (std::size_t i = 0; i < tables.size(); ++i) if (equalsNoCase(tables[i].alias, alias)) return static_cast<int>(i);
    return -1;
}

ReportDef parseReport(std::string_view text, const std::string& file) {
    return Parser(text, file).run();
}

ReportDef loadReport(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto found = findFileNoCase(folder, name);
    if (!found) throw ReportError("Report - " + path + " not found.");
    std::ifstream in(*found, std::ios::binary);
    if (!in) throw ReportError(name + ": the file cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return parseReport(decodeReportText(ss.str(), name), name);
}

namespace {

std::string points(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 100) / 100);
    return buf;
}

// Nothing of the report may lie outside the printable area: each object within the width its
// section prints in (a label's column, a subreport's box, else the page inside the margins) and
// within its section's height where that is fixed, and the label columns within the page.
std::string checkLayout(const ReportDef& def, double boxWidth) {
    constexpr double eps = 0.01;
    const PageSetup& p = def.page;
    const std::string file = def.fileName;
    if (p.left < 0 || p.right < 0 || p.top < 0 || p.bottom < 0 || p.left + p.right >= p.width || p.top + p.bottom >= p.height)
        return file + ": the margins leave no printable area on the page";
    const double printable = boxWidth > 0 ? boxWidth : p.width - p.left - p.right;
    const int columns = std::max(1, p.columns);
    double cell = printable;
    if (columns > 1) {
        cell = p.columnWidth > 0 ? p.columnWidth : (printable - p.columnGap * (columns - 1)) / columns;
        const double across = columns * cell + (columns - 1) * p.columnGap;
        if (across > printable + eps)
            return file + ": " + std::to_string(columns) + " columns of " + points(cell) + " with gaps of " + points(p.columnGap) +
                   " need " + points(across) + " points, more than the printable width of " + points(printable) +
                   ": the last column would stand past the right margin (column " + std::to_string(columns) + " at x = " +
                   points(p.left + (columns - 1) * (cell + p.columnGap)) + ")";
    }
    for (const Section& s : def.sections) {
        // A subreport prints without its page headers and footers.
        if (boxWidth > 0 && (s.kind == SectionKind::PageHeader || s.kind == SectionKind::PageFooter)) continue;
        const double limit = s.kind == SectionKind::Details ? cell : printable;
        for (const ReportObject& o : s.objects) {
            if (o.kind == ObjectKind::Subreport && o.hidden) continue;
            const bool line = o.kind == ObjectKind::Line;
            const double left = line ? std::min(o.x, o.w) : o.x, right = line ? std::max(o.x, o.w) : o.x + o.w;
            const double top = line ? std::min(o.y, o.h) : o.y, bottom = line ? std::max(o.y, o.h) : o.y + o.h;
            const std::string at = file + ", line " + std::to_string(o.line) + ": ";
            if (left < -eps || top < -eps) return at + "the object starts before its section's corner (x or y below 0)";
            if (right > limit + eps)
                return at + "the object reaches x = " + points(right) + ", past the " +
                       (columns > 1 && s.kind == SectionKind::Details ? "label column's width of " : boxWidth > 0 ? "subreport box's width of " : "printable width of ") +
                       points(limit) + " (the right margin)";
            if (s.kind == SectionKind::PageFooter && bottom > s.height + eps)
                return at + "the object reaches y = " + points(bottom) + " in a page footer " + points(s.height) + " high: past the bottom margin";
        }
    }
    return {};
}

std::string lintAt(const std::string& path, int depth, double boxWidth = 0) {
    ReportDef def;
    try {
        def = loadReport(path);
    } catch (const ReportError& e) {
        return e.what();
    }
    if (std::string m = checkLayout(def, boxWidth); !m.empty()) return m;
    // The subreports it holds must lie beside it and be sound themselves.
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    for (const auto& s : def.sections)
        for (const auto& o : s.objects) {
            if (o.kind != ObjectKind::Subreport) continue;
            auto sub = findFileNoCase(folder, o.text);
            if (!sub) return def.fileName + ", line " + std::to_string(o.line) + ": the subreport " + o.text + " is not beside the report";
            if (depth < 4)
                if (std::string m = lintAt(*sub, depth + 1, o.hidden ? 0 : o.w); !m.empty()) return m;
        }
    return {};
}

} // namespace

std::string lintReport(const std::string& path) { return lintAt(path, 0); }

std::optional<std::string> findFileNoCase(const std::string& folder, const std::string& name) {
    std::string dir = folder.empty() ? "." : folder;
    std::string base = name;
    auto slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        dir = name.front() == '/' ? name.substr(0, slash) : dir + "/" + name.substr(0, slash);
        base = name.substr(slash + 1);
    }
    if (base.empty()) return std::nullopt;
    std::string exact = dir + "/" + base;
    if (exists(exact)) return exact;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(d)) {
        if (equalsNoCase(e->d_name, base) && exists(dir + "/" + e->d_name)) { found = dir + "/" + e->d_name; break; }
    }
    ::closedir(d);
    return found;
}

std::string chooseReportFile(const std::string& folder, const std::vector<std::string>& names) {
    for (auto& n : names) if (findFileNoCase(folder, n)) return n;
    return names.empty() ? std::string() : names.back();
}

} // namespace report
