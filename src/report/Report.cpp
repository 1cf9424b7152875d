#include "report/Report.h"
#include "report/Formula.h"
#include "report/Render.h"
#include "base/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <filesystem>

namespace report {

// ---------------------------------------------------------------------------------------------
// What callers set

Report::Report(ReportDef def, std::string folder) : def_(std::move(def)), folder_(std::move(folder)) {}

Report Report::load(const std::string& path) {
    ReportDef def = loadReport(path);
    auto slash = path.find_last_of('/');
    return Report(std::move(def), slash == std::string::npos ? std::string(".") : path.substr(0, slash));
}

void Report::setTitle(const std::string& title) {
    if (!title.empty()) def_.title = title;
}

bool Report::setTableName(std::size_t i, const std::string& file) {
    if (i >= def_.tables.size()) return false;
    if (!file.empty()) def_.tables[i].file = file;
    return true;
}

void Report::setSelection(const std::string& formula) {
    if (!formula.empty()) def_.selection = formula;
}

void Report::setSortField(const std::string& field) {
    if (field.empty()) return;
    def_.sorts.clear();
    def_.sorts.push_back(SortDef{field, false});
}

bool Report::setFormula(const std::string& name, const std::string& text) {
    if (name.empty()) return false;
    if (FormulaDef* f = def_.formula(name)) {
        f->text = text;
        return true;
    }
    return setParameter(name, text);
}

bool Report::setParameter(const std::string& name, const std::string& valueText) {
    if (ParamDef* p = def_.param(name)) {
        p->value = valueText;
        return true;
    }
    return false;
}

int Report::setSectionShown(const std::string& name, bool shown) {
    int n = 0;
    for (auto& s : def_.sections) {
        if (!equalsNoCase(s.name, name)) continue;
        s.suppressIf.clear();
        s.suppress = !shown;
        ++n;
    }
    return n;
}

int Report::setNewPageAfter(const std::string& name, bool on) {
    int n = 0;
    for (auto& s : def_.sections) {
        if (!equalsNoCase(s.name, name)) continue;
        s.newPageAfter = on;
        ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// The run

namespace {

// One formula text of the report, compiled.
struct Unit {
    std::string owner;   // "formula @Name", "the record selection", "the field on line 12"
    std::string text;
    NodePtr root;
};

struct LoadedTable {
    std::string file;
    std::vector<xbase::FieldDef> columns;  // the fields that the report reads
    std::vector<Value> cells;              // row-major
    std::size_t rows = 0;
    const Value& at(std::size_t row, int col) const { return cells[row * columns.size() + static_cast<std::size_t>(col)]; }
};

struct ValueLess {
    bool operator()(const Value& a, const Value& b) const { return compare(a, b) < 0; }
};

class Accum {
public:
    explicit Accum(SummaryOp op) : op_(op) {}
    void add(const Value& v, const Node& where) {
        if (v.isNull()) return;
        ++count_;
        switch (op_) {
        case SummaryOp::Sum:
        case SummaryOp::Average:
            if (v.type() != Value::Type::Number)
                throw FormulaError(where.pos, std::string(op_ == SummaryOp::Sum ? "Sum" : "Average") + " needs numbers, not " +
                                                  Value::typeName(v.type()) + " values");
            sum_ += v.asNumber();
            break;
        case SummaryOp::Count: break;
        case SummaryOp::DistinctCount: distinct_.insert(v); break;
        case SummaryOp::Minimum:
        case SummaryOp::Maximum:
            if (best_.isNull()) best_ = v;
            else {
                if (best_.type() != v.type()) throw FormulaError(where.pos, "cannot compare values of unlike kinds");
                auto c = compare(v, best_);
                if ((op_ == SummaryOp::Minimum && c < 0) || (op_ == SummaryOp::Maximum && c > 0)) best_ = v;
            }
            break;
        }
    }
    Value result() const {
        switch (op_) {
        case SummaryOp::Sum: return Value::number(sum_);
        case SummaryOp::Count: return Value::number(static_cast<long double>(count_));
        case SummaryOp::DistinctCount: return Value::number(static_cast<long double>(distinct_.size()));
        case SummaryOp::Average: return count_ ? Value::number(sum_ / static_cast<long double>(count_)) : Value();
        case SummaryOp::Minimum:
        case SummaryOp::Maximum: return best_;
        }
        return Value();
    }
    void reset() { sum_ = 0; count_ = 0; best_ = Value(); distinct_.clear(); }

private:
    SummaryOp op_;
    std::set<Value, ValueLess> distinct_;
    long double sum_ = 0;
    std::size_t count_ = 0;
    Value best_;
};

// A total over the records: a summary object, or a Sum(...) of a formula.
struct Summary {
    SummaryOp op = SummaryOp::Sum;
    const Node* expr = nullptr;
    const Unit* unit = nullptr;     // for messages
    int group = 0;                  // 0 report, n group level, -1 by the value of keyExpr
    const Node* keyExpr = nullptr;
    bool running = false;
    int state = 0;                  // 0 not computed, 1 computing, 2 done
    Value total;
    std::vector<Value> perInstance;
    std::map<Value, Value, ValueLess> byKey;
    std::vector<Value> byRow;       // running totals
};

struct ObjectUnits {
    const ReportObject* object = nullptr;
    Unit* value = nullptr;
    Unit* suppress = nullptr;
    Unit* label = nullptr;       // Chart
    const Section* section = nullptr;
    std::string picture;         // Picture: the file found
    int summary = -1;
    // Subreport: its file, the outer values of its links, and its last run.
    std::shared_ptr<const ReportDef> sub;
    std::vector<Unit*> links;
    std::vector<Unit*> passed;   // the outer formulas handed to the subreport's formulas
    std::int64_t subRow = -2;
    std::vector<Item> subItems;
    double subHeight = 0;           // as tall as it runs on one page
    // A subreport that runs on over pages: the room it had on its first page and on each later
    // one, and what it laid out on each (its items from the page's top, the height used).
    double subFirst = 0, subLater = 0;
    std::vector<std::vector<Item>> subPages;
    std::vector<double> subPageUsed;
    // A growing text as last wrapped: its text, the width, the lines (a long memo is measured
    // once a run, not again for each page it runs on over and for its height).
    std::string wrappedText;
    double wrappedWidth = -1;
    std::int64_t wrappedRow = -1;   // a plain field's: the record it was wrapped for
    std::vector<std::string> wrappedLines;
};

struct GroupFilter {
    int group;
    Unit* unit;
};

struct SectionUnits {
    const Section* section = nullptr;
    Unit* suppress = nullptr;
    Unit* newPageBefore = nullptr;
    Unit* newPageAfter = nullptr;
    std::vector<ObjectUnits> objects;
};

SummaryOp summaryOpOf(Fn f) {
    switch (f) {
    case Fn::Count:
    case Fn::RunningCount: return SummaryOp::Count;
    case Fn::DistinctCount: return SummaryOp::DistinctCount;
    case Fn::Maximum: return SummaryOp::Maximum;
    case Fn::Minimum: return SummaryOp::Minimum;
    case Fn::Average: return SummaryOp::Average;
    default: return SummaryOp::Sum;
    }
}

bool sameExpr(const Node& a, const Node& b) {
    if (a.kind != b.kind || a.args.size() != b.args.size()) return false;
    switch (a.kind) {
    case Node::Kind::Literal: if (!(a.literal == b.literal) || a.literal.type() != b.literal.type()) return false; break;
    case Node::Kind::Field: if (a.slot != b.slot || !equalsNoCase(a.field, b.field)) return false; break;
    case Node::Kind::Formula:
    case Node::Kind::Parameter: if (a.slot != b.slot) return false; break;
    case Node::Kind::Unary:
    case Node::Kind::Binary: if (a.op != b.op) return false; break;
    case Node::Kind::Call: if (a.fn != b.fn) return false; break;
    default: break;
    }
    for (std::size_t i = 0; i < a.args.size(); ++i) if (!sameExpr(*a.args[i], *b.args[i])) return false;
    return true;
}

class Run final : public Env {
public:
    Run(const Report& report, TableSource& source, base::Date today, ProgressFn progress, int nesting = 0)
        : report_(report), def_(report.def()), source_(source), today_(today), progress_(std::move(progress)), nesting_(nesting) {}

    PageModel execute() {
        compile();
        load();
        join();
        select();
        order();
        if (usesTotalPages_) {
            // First the pages are only counted, so that one layout is held at a time.
            counting_ = true;
            layout();
            counting_ = false;
        }
        PageModel model = layout();
        model.cuts = std::move(cuts_);
        if (exportAll_) {
            setRow(static_cast<std::int64_t>(order_.size()) - 1);
            for (std::size_t i = 0; i < def_.formulas.size(); ++i) {
                Value v;
                try {
                    v = evalUnit(*formulaUnits_[i]);
                } catch (const ReportError&) {
                }
                exported_[lowerName(def_.formulas[i].name)] = v;
            }
            setRow(-1);
        }
        return model;
    }

    // ---- Env
    Value field(const Node& n) override {
        if (!current_) return Value();
        std::int32_t r = current_[n.slot];
        if (r < 0) return Value();
        return tables_[static_cast<std::size_t>(n.slot)].at(static_cast<std::size_t>(r), n.slot2);
    }

    Value formula(const Node& n) override {
        auto i = static_cast<std::size_t>(n.slot);
        if (formulaGen_[i] == generation_) return formulaCache_[i];
        Value v = evalUnit(*formulaUnits_[i]);
        formulaCache_[i] = v;
        formulaGen_[i] = generation_;
        return v;
    }

    Value parameter(const Node& n) override { return params_[static_cast<std::size_t>(n.slot)]; }

    Value summary(const Node& call) override {
        if (phase_ == Phase::Selecting)
            throw FormulaError(call.pos, call.name + " totals the selected records and cannot stand in the record selection");
        if (phase_ == Phase::Sorting)
            throw FormulaError(call.pos, call.name + " totals the selected records and cannot order or group them");
        return summaryValue(static_cast<std::size_t>(call.slot2), call);
    }

    Value printValue(const Node& call) override {
        switch (call.fn) {
        case Fn::PageNumber: return Value::number(pageNumber_);
        case Fn::TotalPageCount: {
            std::size_t page = pagesOpened_ - 1;
            if (!counting_ && page < pageSegment_.size())
                return Value::number(segmentPages_[static_cast<std::size_t>(pageSegment_[page])]);
            return Value::number(pageNumber_);
        }
        case Fn::ReportTitle: return Value::string(def_.title);
        case Fn::RecordNumber: return Value::number(row_ >= 0 ? row_ + 1 : 0);
        case Fn::OnFirstRecord: return Value::boolean(row_ == 0);
        case Fn::OnLastRecord: return Value::boolean(row_ >= 0 && row_ + 1 == static_cast<std::int64_t>(order_.size()));
        case Fn::InRepeatedGroupHeader: return Value::boolean(inRepeat_);
        case Fn::SubreportValue: {
            auto s = subValues_.find(lowerName(call.name));
            if (s == subValues_.end()) return Value();
            auto v = s->second.find(lowerName(call.field));
            return v == s->second.end() ? Value() : v->second;
        }
        default: return Value();
        }
    }

    // Previous(x), Next(x): x computed at the record before or after the current one in print
    // order; null at either end.
    Value neighbor(const Node& call) override {
        if (phase_ == Phase::Selecting || phase_ == Phase::Sorting)
            throw FormulaError(call.pos, call.name + " reads the records in print order and cannot select, order or group them");
        std::int64_t other = row_ + (call.fn == Fn::Previous ? -1 : 1);
        if (row_ < 0 || other < 0 || other >= static_cast<std::int64_t>(order_.size())) return Value();
        const std::int64_t saved = row_;
        setRow(other);
        Value v;
        try {
            v = evaluate(*call.args[0], *this);
        } catch (...) {
            setRow(saved);
            throw;
        }
        setRow(saved);
        return v;
    }

    base::Date today() override { return today_; }

private:
    enum class Phase { Compiling, Selecting, Sorting, Printing };

    // ---- compiling

    [[noreturn]] void failAt(const Unit& u, const FormulaError& e) const {
        throw ReportError(def_.fileName + ": " + u.owner + ", " + describePlace(u.text, e.pos()) + ": " + e.message());
    }

    Unit* addUnit(std::string owner, std::string text) {
        auto u = std::make_unique<Unit>();
        u->owner = std::move(owner);
        u->text = std::move(text);
        try {
            u->root = parseFormula(u->text);
        } catch (const FormulaError& e) {
            failAt(*u, e);
        }
        units_.push_back(std::move(u));
        Unit* p = units_.back().get();
        bind(*p);
        return p;
    }

    // depth: how deep the formula's root stands in the text that refers to it.
    void compileFormula(std::size_t i, int depth) {
        if (formulaState_[i] == 2) return;
        const FormulaDef& f = def_.formulas[i];
        auto u = std::make_unique<Unit>();
        u->owner = "formula @" + f.name;
        u->text = f.text;
        try {
            u->root = parseFormula(u->text);
        } catch (const FormulaError& e) {
            failAt(*u, e);
        }
        formulaUnits_[i] = std::move(u);
        formulaState_[i] = 1;
        formulaDepth_[i] = bind(*formulaUnits_[i], depth);
        formulaState_[i] = 2;
    }

    // Binds the names of the unit's formula; returns its depth counting the formulas it refers
    // to, which may not pass MaxFormulaDepth (evaluation recurses that deep).
    int bind(Unit& u, int depth = 1) {
        try {
            return bindTree(u, *u.root, depth);
        } catch (const FormulaError& e) {
            failAt(u, e);
        }
    }

    static FormulaError tooDeep(const Node& n) {
        return FormulaError(n.pos, "the formula is nested too deeply (more than " + std::to_string(MaxFormulaDepth) + " levels)");
    }

    int bindTree(Unit& u, Node& n, int depth) {
        if (depth > MaxFormulaDepth) throw tooDeep(n);
        int below = bindNode(u, n, depth);
        for (auto& a : n.args) below = std::max(below, bindTree(u, *a, depth + 1));
        return below + 1;
    }

    int bindNode(Unit& u, Node& n, int depth) {
        switch (n.kind) {
        case Node::Kind::Field: {
            int t = def_.tableIndex(n.name);
            if (t < 0) throw FormulaError(n.pos, "the report has no table " + n.name);
            n.slot = t;
            fieldRefs_.push_back(FieldRef{&u, &n});
            break;
        }
        case Node::Kind::Formula: {
            auto it = std::find_if(def_.formulas.begin(), def_.formulas.end(),
                                   [&](const FormulaDef& f) { return equalsNoCase(f.name, n.name); });
            if (it == def_.formulas.end()) throw FormulaError(n.pos, "the report has no formula @" + n.name);
            auto i = static_cast<std::size_t>(it - def_.formulas.begin());
            n.slot = static_cast<int>(i);
            if (formulaState_[i] == 1) throw FormulaError(n.pos, "the formula @" + n.name + " refers to itself");
            compileFormula(i, depth + 1);
            if (depth + formulaDepth_[i] > MaxFormulaDepth) throw tooDeep(n);
            return formulaDepth_[i];
        }
        case Node::Kind::Parameter: {
            auto it = std::find_if(def_.params.begin(), def_.params.end(),
                                   [&](const ParamDef& p) { return equalsNoCase(p.name, n.name); });
            if (it == def_.params.end()) throw FormulaError(n.pos, "the report has no parameter ?" + n.name);
            n.slot = static_cast<int>(it - def_.params.begin());
            break;
        }
        case Node::Kind::Call:
            if (n.fn == Fn::TotalPageCount) usesTotalPages_ = true;
            if (isSummary(n.fn)) {
                Summary s;
                s.op = summaryOpOf(n.fn);
                s.expr = n.args[0].get();
                s.unit = &u;
                s.running = n.fn == Fn::RunningSum || n.fn == Fn::RunningCount;
                n.slot2 = static_cast<int>(summaries_.size());
                if (n.args.size() == 2) {
                    s.group = -1;
                    s.keyExpr = n.args[1].get();
                    pendingGroupMatch_.push_back(n.slot2);
                }
                summaries_.push_back(std::move(s));
            }
            break;
        default: break;
        }
        return 0;
    }

    void compile() {
        phase_ = Phase::Compiling;
        formulaUnits_.resize(def_.formulas.size());
        formulaState_.assign(def_.formulas.size(), 0);
        formulaDepth_.assign(def_.formulas.size(), 0);
        formulaCache_.assign(def_.formulas.size(), Value());
        formulaGen_.assign(def_.formulas.size(), 0);

        if (!def_.selection.empty()) selection_ = addUnit("the record selection", def_.selection);
        for (const auto& g : def_.groups)
            groups_.push_back(addUnit("group " + std::to_string(groups_.size() + 1) + " (line " + std::to_string(g.line) + ")", g.expr));
        for (std::size_t i = 0; i < def_.sorts.size(); ++i)
            sorts_.push_back(addUnit(def_.sorts.size() == 1 ? std::string("the sort field") : "sort field " + std::to_string(i + 1),
                                     def_.sorts[i].expr));
        for (const auto& s : def_.sections) {
            SectionUnits su;
            su.section = &s;
            if (!s.suppressIf.empty())
                su.suppress = addUnit("the suppress condition of section " + s.name, s.suppressIf);
            if (!s.newPageBeforeIf.empty())
                su.newPageBefore = addUnit("the new-page condition of section " + s.name, s.newPageBeforeIf);
            if (!s.newPageAfterIf.empty())
                su.newPageAfter = addUnit("the new-page condition of section " + s.name, s.newPageAfterIf);
            for (const auto& o : s.objects) {
                ObjectUnits ou;
                ou.object = &o;
                ou.section = &s;
                std::string where = " on line " + std::to_string(o.line);
                if (o.kind == ObjectKind::Picture) {
                    auto path = findFileNoCase(report_.folder(), o.text);
                    if (!path && !report_.dataPath().empty()) path = findFileNoCase(report_.dataPath(), o.text);
                    if (!path)
                        throw ReportError(def_.fileName + ", line " + std::to_string(o.line) + ": the picture " + o.text +
                                          " is not beside the report nor in the data folder");
                    ou.picture = *path;
                }
                if (o.kind == ObjectKind::Micr) ou.value = addUnit("the MICR line" + where, o.expr);
                if (o.kind == ObjectKind::Subreport) {
                    if (nesting_ >= 4) throw ReportError(def_.fileName + ", line " + std::to_string(o.line) + ": subreports nest too deeply");
                    auto path = findFileNoCase(report_.folder(), o.text);
                    if (!path) throw ReportError(def_.fileName + ", line " + std::to_string(o.line) + ": the subreport " + o.text + " is not beside the report");
                    // A report inside itself would run again for every record of every run.
                    std::string self = lowerName(std::filesystem::weakly_canonical(*path).string());
                    if (self == lowerName(std::filesystem::weakly_canonical(report_.folder() + "/" + def_.fileName).string()) ||
                        std::find(ancestors_.begin(), ancestors_.end(), self) != ancestors_.end())
                        throw ReportError(def_.fileName + ", line " + std::to_string(o.line) + ": the subreport " + o.text + " holds the report it stands in");
                    ou.sub = std::make_shared<const ReportDef>(loadReport(*path));
                    for (const auto& l : o.links) ou.links.push_back(addUnit("the link of the subreport" + where, l.second));
                    for (const auto& f : o.passed) {
                        if (!ou.sub->formula(f.first))
                            throw ReportError(def_.fileName + ", line " + std::to_string(o.line) + ": the subreport " + o.text +
                                              " has no formula @" + f.first);
                        ou.passed.push_back(addUnit("the formulas of the subreport" + where, "{@" + f.second + "}"));
                    }
                }
                if (o.kind == ObjectKind::Chart) {
                    ou.value = addUnit("the chart" + where, o.expr);
                    if (!o.label.empty()) ou.label = addUnit("the label of the chart" + where, o.label);
                }
                if (o.kind == ObjectKind::Field || o.kind == ObjectKind::Summary) {
                    ou.value = addUnit(std::string(o.kind == ObjectKind::Field ? "the field" : "the summary") + where, o.expr);
                    if (o.kind == ObjectKind::Summary) {
                        Summary sm;
                        sm.op = o.op;
                        sm.expr = ou.value->root.get();
                        sm.unit = ou.value;
                        sm.group = o.group;
                        sm.running = o.running;
                        ou.summary = static_cast<int>(summaries_.size());
                        summaries_.push_back(std::move(sm));
                    }
                }
                if (!o.suppressIf.empty()) ou.suppress = addUnit("the suppress condition" + where, o.suppressIf);
                su.objects.push_back(ou);
            }
            sections_.push_back(std::move(su));
        }
        // Parameters: constant values, typed as declared.
        for (const auto& p : def_.params) {
            Unit* u = addUnit("parameter ?" + p.name, p.value);
            Value v = evalUnit(*u);
            bool ok = (p.type == ParamType::String && v.type() == Value::Type::String) ||
                      (p.type == ParamType::Number && v.type() == Value::Type::Number) ||
                      (p.type == ParamType::Date && (v.type() == Value::Type::Date || v.isNull())) ||
                      (p.type == ParamType::Boolean && v.type() == Value::Type::Boolean);
            if (!ok) {
                static const char* words[] = {"a text", "a number", "a date", "True or False"};
                throw ReportError(def_.fileName + ": parameter ?" + p.name + " needs " + words[static_cast<int>(p.type)] +
                                  ", not " + (u->text.empty() ? std::string("nothing") : u->text));
            }
            params_.push_back(v);
        }
        // A subreport's formulas are all read by the report around it.
        if (exportAll_)
            for (std::size_t i = 0; i < def_.formulas.size(); ++i) compileFormula(i, 1);
        for (const auto& g : def_.groupSelections)
            groupSelections_.push_back({g.group, addUnit("the group selection (line " + std::to_string(g.line) + ")", g.formula)});
        // Sum(x, {Group.FIELD}) over a field the report groups by totals that group.
        for (int id : pendingGroupMatch_) {
            Summary& s = summaries_[static_cast<std::size_t>(id)];
            for (std::size_t g = 0; g < groups_.size(); ++g) {
                if (sameExpr(*s.keyExpr, *groups_[g]->root)) { s.group = static_cast<int>(g) + 1; break; }
            }
            if (s.running && s.group < 0)
                failAt(*s.unit, FormulaError(s.keyExpr->pos, "a running total restarts with a group: name a field or formula the report groups by"));
        }
    }

    // ---- loading and joining

    struct FieldRef {
        Unit* unit;
        Node* node;
    };

    void load() {
        // The fields each table must deliver: those the formulas name and the join keys.
        std::vector<std::vector<std::string>> wanted(def_.tables.size());
        auto want = [&](std::size_t t, const std::string& f) {
            auto& w = wanted[t];
            for (std::size_t i = 0; i < w.size(); ++i) if (equalsNoCase(w[i], f)) return static_cast<int>(i);
            w.push_back(f);
            return static_cast<int>(w.size() - 1);
        };
        joinCols_.assign(def_.tables.size(), {});
        for (std::size_t t = 0; t < def_.tables.size(); ++t) {
            for (const auto& k : def_.tables[t].keys) {
                auto lt = static_cast<std::size_t>(def_.tableIndex(k.leftTable));
                joinCols_[t].push_back({static_cast<int>(lt), want(lt, k.leftField), want(t, k.rightField)});
            }
        }
        for (auto& r : fieldRefs_) r.node->slot2 = want(static_cast<std::size_t>(r.node->slot), r.node->field);

        std::string folder = report_.dataPath().empty() ? report_.folder() : report_.dataPath();
        tables_.resize(def_.tables.size());
        for (std::size_t t = 0; t < def_.tables.size(); ++t) {
            const TableDef& td = def_.tables[t];
            LoadedTable& lt = tables_[t];
            lt.file = td.file;
            std::unique_ptr<TableReader> reader;
            try {
                reader = source_.open(folder, td.file);
            } catch (const ReportError& e) {
                throw ReportError(def_.fileName + ": table " + td.alias + ": " + e.what());
            }
            const auto& fields = reader->fields();
            std::vector<int> index;
            for (const auto& name : wanted[t]) {
                int found = -1;
                for (std::size_t i = 0; i < fields.size(); ++i) if (equalsNoCase(fields[i].name, name)) { found = static_cast<int>(i); break; }
                if (found < 0) {
                    // A field the report declares optional reads as null in a table without it.
                    bool optional = std::any_of(td.optional.begin(), td.optional.end(),
                                                [&](const std::string& f) { return equalsNoCase(f, name); });
                    if (!optional) missingField(t, name);
                    index.push_back(-1);
                    xbase::FieldDef none;
                    none.name = name;
                    lt.columns.push_back(none);
                    continue;
                }
                index.push_back(found);
                lt.columns.push_back(fields[static_cast<std::size_t>(found)]);
            }
            lt.cells.reserve(std::min<std::size_t>(reader->sizeHint(), std::size_t{1} << 26) * index.size());
            while (reader->next()) {
                for (int i : index) lt.cells.push_back(i < 0 ? Value() : reader->value(i));
                ++lt.rows;
                if ((lt.rows & 4095) == 0) progress(Stage::Reading, lt.rows, 0);
            }
            if (lt.cells.capacity() > lt.cells.size() + lt.cells.size() / 8) lt.cells.shrink_to_fit();  // held through the layout
        }
    }

    [[noreturn]] void missingField(std::size_t t, const std::string& name) {
        std::string what = "the table " + def_.tables[t].file + " (" + def_.tables[t].alias + ") has no field " + name;
        for (auto& r : fieldRefs_) {
            if (static_cast<std::size_t>(r.node->slot) == t && equalsNoCase(r.node->field, name))
                failAt(*r.unit, FormulaError(r.node->pos, what));
        }
        throw ReportError(def_.fileName + ", line " + std::to_string(def_.tables[t].line) + ": " + what);
    }

    struct JoinCol {
        int leftTable;
        int leftCol;
        int rightCol;
    };

    static std::string keyText(const Value& v) {
        // Text keys compare as xBase does: trailing blanks do not count (values are read
        // right-trimmed already); numbers and dates by value.
        switch (v.type()) {
        case Value::Type::Null: return std::string("\x01", 1);
        case Value::Type::String: return "s" + v.asString();
        case Value::Type::Number: return "n" + base::formatFloat("0.##########", v.asNumber());
        case Value::Type::Date: return "d" + std::to_string(v.asDate().julian());
        case Value::Type::Boolean: return v.asBool() ? "T" : "F";
        default: return "x" + v.toText();
        }
    }

    void join() {
        const std::size_t T = def_.tables.size();
        width_ = T;
        // A report without tables (a form of formulas only) prints its details once.
        if (T == 0) { combined_.clear(); rowCount_ = 1; return; }
        std::vector<std::int32_t> cur;
        for (std::size_t r = 0; r < tables_[0].rows; ++r) cur.push_back(static_cast<std::int32_t>(r));
        for (std::size_t t = 1; t < T; ++t) {
            const TableDef& td = def_.tables[t];
            const LoadedTable& right = tables_[t];
            std::vector<std::int32_t> next;
            std::size_t n = cur.size() / t;
            if (td.join == JoinKind::None) {
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t r = 0; r < right.rows; ++r) {
                        next.insert(next.end(), cur.begin() + static_cast<std::ptrdiff_t>(i * t), cur.begin() + static_cast<std::ptrdiff_t>((i + 1) * t));
                        next.push_back(static_cast<std::int32_t>(r));
                    }
            } else {
                std::map<std::string, std::vector<std::int32_t>> index;
                for (std::size_t r = 0; r < right.rows; ++r) {
                    std::string key;
                    for (const auto& jc : joinCols_[t]) { key += keyText(right.at(r, jc.rightCol)); key += '\x1f'; }
                    index[key].push_back(static_cast<std::int32_t>(r));
                }
                for (std::size_t i = 0; i < n; ++i) {
                    const std::int32_t* row = cur.data() + i * t;
                    std::string key;
                    bool nullKey = false;
                    for (const auto& jc : joinCols_[t]) {
                        std::int32_t lr = row[jc.leftTable];
                        if (lr < 0) { nullKey = true; break; }
                        key += keyText(tables_[static_cast<std::size_t>(jc.leftTable)].at(static_cast<std::size_t>(lr), jc.leftCol));
                        key += '\x1f';
                    }
                    auto it = nullKey ? index.end() : index.find(key);
                    if (it == index.end()) {
                        if (td.join == JoinKind::LeftOuter) {
                            next.insert(next.end(), row, row + t);
                            next.push_back(-1);
                        }
                        continue;
                    }
                    for (std::int32_t r : it->second) {
                        next.insert(next.end(), row, row + t);
                        next.push_back(r);
                    }
                }
            }
            cur.swap(next);
        }
        combined_.swap(cur);
        rowCount_ = combined_.size() / T;
    }

    void select() {
        phase_ = Phase::Selecting;
        selected_.clear();
        for (std::size_t i = 0; i < rowCount_; ++i) {
            if ((i & 4095) == 0) progress(Stage::Selecting, i, rowCount_);
            current_ = width_ ? combined_.data() + i * width_ : nullptr;
            ++generation_;
            if (selection_) {
                Value v = evalUnit(*selection_);
                if (!v.isNull() && v.type() != Value::Type::Boolean)
                    throw ReportError(def_.fileName + ": the record selection gives " + std::string(Value::typeName(v.type())) +
                                      " values, not true or false");
                if (!v.isTrue()) continue;
            }
            selected_.push_back(static_cast<std::int32_t>(i));
        }
        current_ = nullptr;
    }

    void setRow(std::int64_t r) {
        row_ = r;
        current_ = width_ && r >= 0 && r < static_cast<std::int64_t>(order_.size())
                       ? combined_.data() + static_cast<std::size_t>(order_[static_cast<std::size_t>(r)]) * width_
                       : nullptr;
        ++generation_;
    }

    void order() {
        phase_ = Phase::Sorting;
        const std::size_t n = selected_.size();
        const std::size_t G = groups_.size();
        std::vector<Unit*> keys(groups_.begin(), groups_.end());
        keys.insert(keys.end(), sorts_.begin(), sorts_.end());
        std::vector<bool> desc;
        for (const auto& g : def_.groups) desc.push_back(g.descending);
        for (const auto& s : def_.sorts) desc.push_back(s.descending);
        const std::size_t K = keys.size();
        std::vector<Value> keyValues(n * K);
        order_ = selected_;
        for (std::size_t i = 0; i < n; ++i) {
            setRow(static_cast<std::int64_t>(i));
            for (std::size_t k = 0; k < K; ++k) keyValues[i * K + k] = evalUnit(*keys[k]);
        }
        std::vector<std::size_t> idx(n);
        std::iota(idx.begin(), idx.end(), 0);
        std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
            for (std::size_t k = 0; k < K; ++k) {
                auto c = compare(keyValues[a * K + k], keyValues[b * K + k]);
                if (c != 0) return desc[k] ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<std::int32_t> sorted(n);
        for (std::size_t i = 0; i < n; ++i) sorted[i] = selected_[idx[i]];
        order_.swap(sorted);
        phase_ = Phase::Printing;
        // The group keys in print order, for the group levels.
        groupKeys_.resize(n * G);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t g = 0; g < G; ++g) groupKeys_[i * G + g] = keyValues[idx[i] * K + g];
        regroup();
        for (const auto& f : groupSelections_) dropGroups(f);
        setRow(-1);
    }

    // Group instances: a new instance of level g starts where any level up to g changes.
    void regroup() {
        const std::size_t n = order_.size();
        const std::size_t G = groups_.size();
        groupInstance_.assign(G, std::vector<std::int32_t>(n, 0));
        groupStarts_.assign(G, {});
        for (std::size_t i = 0; i < n; ++i) {
            bool changed = i == 0;
            for (std::size_t g = 0; g < G; ++g) {
                if (!changed && compare(groupKeys_[i * G + g], groupKeys_[(i - 1) * G + g]) != 0) changed = true;
                if (changed) groupStarts_[g].push_back(static_cast<std::int32_t>(i));
                groupInstance_[g][i] = static_cast<std::int32_t>(groupStarts_[g].size()) - 1;
            }
        }
    }

    // Leaves out the groups of one level for which the group selection is not true; totals are
    // then computed without them.
    void dropGroups(const GroupFilter& f) {
        const std::size_t n = order_.size();
        const std::size_t G = groups_.size();
        const auto level = static_cast<std::size_t>(f.group - 1);
        std::vector<char> keep(groupStarts_[level].size(), 0);
        for (std::size_t k = 0; k < keep.size(); ++k) {
            setRow(groupStarts_[level][k]);
            Value v = evalUnit(*f.unit);
            if (!v.isNull() && v.type() != Value::Type::Boolean)
                throw ReportError(def_.fileName + ": the group selection gives " + std::string(Value::typeName(v.type())) +
                                  " values, not true or false");
            keep[k] = v.isTrue() ? 1 : 0;
        }
        std::vector<std::int32_t> order;
        std::vector<Value> keys;
        for (std::size_t i = 0; i < n; ++i) {
            if (!keep[static_cast<std::size_t>(groupInstance_[level][i])]) continue;
            order.push_back(order_[i]);
            keys.insert(keys.end(), groupKeys_.begin() + static_cast<std::ptrdiff_t>(i * G),
                        groupKeys_.begin() + static_cast<std::ptrdiff_t>((i + 1) * G));
        }
        order_.swap(order);
        groupKeys_.swap(keys);
        regroup();
        for (auto& s : summaries_) {
            s.state = 0;
            s.total = Value();
            s.perInstance.clear();
            s.byKey.clear();
            s.byRow.clear();
        }
        setRow(-1);
    }

    // ---- evaluation

    Value evalUnit(const Unit& u) {
        try {
            return evaluate(*u.root, *this);
        } catch (const FormulaError& e) {
            failAt(u, e);
        }
    }

    Value summaryValue(std::size_t id, const Node& where) {
        Summary& s = summaries_[id];
        if (s.state == 1) throw FormulaError(where.pos, "a total refers to itself");
        if (s.state == 0) computeSummary(s);
        if (s.running) return row_ >= 0 ? s.byRow[static_cast<std::size_t>(row_)] : Value();
        if (s.group == 0) return s.total;
        if (row_ < 0) return Value();
        if (s.group > 0) {
            auto inst = groupInstance_[static_cast<std::size_t>(s.group - 1)][static_cast<std::size_t>(row_)];
            return s.perInstance[static_cast<std::size_t>(inst)];
        }
        Value key = evaluate(*s.keyExpr, *this);
        auto it = s.byKey.find(key);
        return it == s.byKey.end() ? Value() : it->second;
    }

    void computeSummary(Summary& s) {
        s.state = 1;
        const std::int64_t savedRow = row_;
        const std::size_t n = order_.size();
        try {
            Accum acc(s.op);
            if (s.running) {
                s.byRow.resize(n);
                for (std::size_t i = 0; i < n; ++i) {
                    if (s.group > 0 && i > 0 && groupInstance_[static_cast<std::size_t>(s.group - 1)][i] !=
                                                    groupInstance_[static_cast<std::size_t>(s.group - 1)][i - 1])
                        acc.reset();
                    setRow(static_cast<std::int64_t>(i));
                    acc.add(evaluate(*s.expr, *this), *s.expr);
                    s.byRow[i] = acc.result();
                }
            } else if (s.group == 0) {
                for (std::size_t i = 0; i < n; ++i) {
                    setRow(static_cast<std::int64_t>(i));
                    acc.add(evaluate(*s.expr, *this), *s.expr);
                }
                s.total = acc.result();
            } else if (s.group > 0) {
                const auto& inst = groupInstance_[static_cast<std::size_t>(s.group - 1)];
                for (std::size_t i = 0; i < n; ++i) {
                    if (i > 0 && inst[i] != inst[i - 1]) { s.perInstance.push_back(acc.result()); acc.reset(); }
                    setRow(static_cast<std::int64_t>(i));
                    acc.add(evaluate(*s.expr, *this), *s.expr);
                }
                if (n > 0) s.perInstance.push_back(acc.result());
            } else {
                std::map<Value, Accum, ValueLess> accs;
                for (std::size_t i = 0; i < n; ++i) {
                    setRow(static_cast<std::int64_t>(i));
                    Value key = evaluate(*s.keyExpr, *this);
                    auto it = accs.try_emplace(key, s.op).first;
                    it->second.add(evaluate(*s.expr, *this), *s.expr);
                }
                for (auto& [k, a] : accs) s.byKey.emplace(k, a.result());
            }
        } catch (const FormulaError& e) {
            setRow(savedRow);
            s.state = 0;
            failAt(*s.unit, e);
        } catch (...) {
            setRow(savedRow);
            s.state = 0;
            throw;
        }
        setRow(savedRow);
        s.state = 2;
    }

    // ---- layout

    struct Cursor {
        PageModel* model = nullptr;
        double y = 0;
        double bodyBottom = 0;
        bool pageOpen = false;
        bool pageHeaderPending = false;
        bool bodyUsed = false;         // something besides the page header stands on the page
        bool pendingNewPage = false;
        int column = 0;                // next detail column in the current row of details
        double rowHeight = 0;          // the tallest detail band of the current row
        int detailRows = 0;            // rows of details on this page
        std::int64_t lastRow = -1;     // the last record printed on the page
    };

    PageModel layout() {
        pageNumber_ = 0;
        pagesOpened_ = 0;
        segment_ = 0;
        openLevel_ = 0;
        PageModel model;
        model.title = def_.title;
        model.width = def_.page.width;
        model.height = def_.page.height;
        model.records = order_.size();
        Cursor c;
        c.model = &model;
        const std::size_t n = order_.size();
        const std::size_t G = groups_.size();
        pageHeaderHeight_ = 0;
        pageUsed_.clear();
        for (auto& su : sections_)
            if (su.section->kind == SectionKind::PageHeader && !su.section->suppress) pageHeaderHeight_ += su.section->height;

        setRow(n > 0 ? 0 : -1);
        for (auto& su : sections_) if (su.section->kind == SectionKind::ReportHeader) place(c, su);
        for (std::size_t i = 0; i < n; ++i) {
            if ((i & 1023) == 0) progress(counting_ ? Stage::Counting : Stage::Layout, i, n);
            setRow(static_cast<std::int64_t>(i));
            std::size_t first = G;
            for (std::size_t g = 0; g < G; ++g)
                if (groupStarts_[g][static_cast<std::size_t>(groupInstance_[g][i])] == static_cast<std::int32_t>(i)) { first = g; break; }
            if (first < G) {
                openLevel_ = first;
                if (restartsNumbering(first)) restartNumbering(c);
                keepWithFirstDetail(c, first);
                for (std::size_t g = first; g < G; ++g) {
                    openLevel_ = g;
                    for (auto& su : sections_)
                        if (su.section->kind == SectionKind::GroupHeader && su.section->group == static_cast<int>(g) + 1) place(c, su);
                    openLevel_ = g + 1;
                }
            }
            placeDetails(c);
            for (std::size_t g = G; g-- > 0;) {
                bool last = i + 1 == n || groupInstance_[g][i + 1] != groupInstance_[g][i];
                if (!last) continue;
                for (auto& su : sections_)
                    if (su.section->kind == SectionKind::GroupFooter && su.section->group == static_cast<int>(g) + 1) place(c, su);
                openLevel_ = g;
            }
        }
        // A new page asked for after the last record would hold the report footer alone.
        c.pendingNewPage = false;
        openLevel_ = 0;
        setRow(n > 0 ? static_cast<std::int64_t>(n) - 1 : -1);
        for (auto& su : sections_) if (su.section->kind == SectionKind::ReportFooter) place(c, su);
        flushDetailRow(c);
        contentBottom_ = c.y;
        if (!c.pageOpen) openPage(c);
        closePage(c);
        setRow(-1);
        return model;
    }

    double printableWidth() const { return def_.page.width - def_.page.left - def_.page.right; }

    // The room for the body on a page of its own, below the page header.
    double capacity(const Cursor& c) const { return c.bodyBottom - def_.page.top - pageHeaderHeight_; }

    void openPage(Cursor& c) {
        c.model->pages.emplace_back();
        ++pagesOpened_;
        ++pageNumber_;
        ++generation_;
        if (counting_) {
            pageSegment_.push_back(segment_);
            if (segmentPages_.size() <= static_cast<std::size_t>(segment_)) segmentPages_.resize(static_cast<std::size_t>(segment_) + 1, 0);
            ++segmentPages_[static_cast<std::size_t>(segment_)];
        }
        c.pageOpen = true;
        c.y = def_.page.top;
        double footer = 0;
        for (auto& su : sections_) if (su.section->kind == SectionKind::PageFooter && !su.section->suppress) footer += su.section->height;
        c.bodyBottom = def_.page.height - def_.page.bottom - footer;
        if (firstRoom_ > 0) c.bodyBottom = def_.page.top + (pagesOpened_ == 1 ? firstRoom_ : laterRoom_);
        c.pageHeaderPending = true;
        // A subreport that continues below the outer report's rows has its first page partly
        // filled: what does not fit in the room left there starts on the next page.
        c.bodyUsed = firstRoom_ > 0 && pagesOpened_ == 1;
        c.pendingNewPage = false;
        c.column = 0;
        c.rowHeight = 0;
        c.detailRows = 0;
        c.lastRow = row_;
    }

    bool restartsNumbering(std::size_t first) {
        for (auto& su : sections_) {
            const Section& s = *su.section;
            if (s.kind == SectionKind::GroupHeader && s.resetPageNumber && s.group > static_cast<int>(first) && !suppressed(su)) return true;
        }
        return false;
    }

    // The group starts a page of its own, numbered 1; "of m" counts the pages of the group.
    void restartNumbering(Cursor& c) {
        if (!c.pageOpen) openPage(c);
        else if (c.bodyUsed || !c.pageHeaderPending) newPage(c);
        if (counting_) {
            --segmentPages_[static_cast<std::size_t>(segment_)];
            ++segment_;
            segmentPages_.resize(static_cast<std::size_t>(segment_) + 1, 0);
            ++segmentPages_[static_cast<std::size_t>(segment_)];
            pageSegment_.back() = segment_;
        }
        pageNumber_ = 1;
    }

    // A page does not end with a group header: the headers that start here go to the next page
    // unless the first record's details fit below them.
    void keepWithFirstDetail(Cursor& c, std::size_t first) {
        if (!c.pageOpen || !c.bodyUsed || c.pendingNewPage) return;
        double need = 0;
        for (auto& su : sections_) {
            const Section& s = *su.section;
            if (s.kind != SectionKind::GroupHeader || s.group <= static_cast<int>(first) || suppressed(su)) continue;
            if (s.newPageBefore) return;
            need += sectionHeight(su, printableWidth());
        }
        if (need == 0) return;
        double details = 0;
        for (auto& su : sections_)
            if (su.section->kind == SectionKind::Details && !suppressed(su)) details += sectionHeight(su, printableWidth());
        if (need + details > capacity(c)) details = 0;  // runs on over pages anyway
        if (c.y + need + details > c.bodyBottom + 0.01) {
            flushDetailRow(c);
            newPage(c);
            printPageHeader(c);
        }
    }

    // The page header, then the group headers that repeat on every page of their group.
    void printPageHeader(Cursor& c, bool repeats = true) {
        c.pageHeaderPending = false;
        // A subreport's page headers are its captions, printed where its rows continue (and
        // InRepeatedGroupHeader is true there, for a "continued" mark).
        if (firstRoom_ > 0 && pagesOpened_ == 1) return;
        const bool captions = firstRoom_ > 0;
        if (captions) { inRepeat_ = true; ++generation_; }
        for (auto& su : sections_) {
            if (su.section->kind != SectionKind::PageHeader || suppressed(su)) continue;
            double h = sectionHeight(su, printableWidth());
            drawSlice(c, su, def_.page.left, c.y, 0, kAll);
            c.y += h;
        }
        if (captions) { inRepeat_ = false; ++generation_; }
        if (!repeats) return;
        for (std::size_t g = 0; g < openLevel_; ++g) {
            for (auto& su : sections_) {
                const Section& s = *su.section;
                if (s.kind != SectionKind::GroupHeader || !s.repeat || s.group != static_cast<int>(g) + 1) continue;
                inRepeat_ = true;
                ++generation_;
                if (!suppressed(su)) {
                    double h = sectionHeight(su, printableWidth());
                    drawSlice(c, su, def_.page.left, c.y, 0, kAll);
                    c.y += h;
                }
                inRepeat_ = false;
                ++generation_;
            }
        }
    }

    void closePage(Cursor& c) {
        flushDetailRow(c);
        if (c.pageHeaderPending) printPageHeader(c, false);
        pageUsed_.push_back(c.y - def_.page.top);
        const std::int64_t saved = row_;
        if (c.lastRow != row_) setRow(c.lastRow);
        double y = c.bodyBottom;
        for (auto& su : sections_) {
            if (su.section->kind != SectionKind::PageFooter || suppressed(su)) continue;
            double h = su.section->height;
            drawSlice(c, su, def_.page.left, y, 0, kAll);
            y += h;
        }
        if (row_ != saved) setRow(saved);
        // A finished page keeps no spare room: a long report holds thousands of them.
        if (!counting_) c.model->pages.back().items.shrink_to_fit();
        c.pageOpen = false;
    }

    void newPage(Cursor& c) {
        if (c.pageOpen) closePage(c);
        openPage(c);
    }

    // Readies the page for a body section: starts the page a previous section asked for, and
    // prints the page header (on the first page after the report header).
    void prepare(Cursor& c, bool reportHeader, bool newPageBefore) {
        if (!c.pageOpen) openPage(c);
        if (c.pendingNewPage || (newPageBefore && c.bodyUsed)) newPage(c);
        if (!reportHeader && c.pageHeaderPending) printPageHeader(c);
    }

    void flushDetailRow(Cursor& c) {
        if (c.column == 0) return;
        c.y += c.rowHeight;
        c.column = 0;
        c.rowHeight = 0;
        ++c.detailRows;
    }

    bool suppressed(SectionUnits& su) {
        if (su.section->suppress) return true;
        return su.suppress && evalUnit(*su.suppress).isTrue();
    }

    bool breaksBefore(SectionUnits& su) {
        return su.section->newPageBefore || (su.newPageBefore && evalUnit(*su.newPageBefore).isTrue());
    }
    bool breaksAfter(SectionUnits& su) {
        return su.section->newPageAfter || (su.newPageAfter && evalUnit(*su.newPageAfter).isTrue());
    }

    void place(Cursor& c, SectionUnits& su) {
        const Section& s = *su.section;
        if (!c.pageOpen) openPage(c);
        if (suppressed(su)) return;
        bool rh = s.kind == SectionKind::ReportHeader;
        flushDetailRow(c);
        prepare(c, rh, breaksBefore(su));
        double h = sectionHeight(su, printableWidth());
        putSection(c, su, def_.page.left, h, !rh);
        c.lastRow = row_;
        if (breaksAfter(su)) c.pendingNewPage = true;
    }

    // Places a section of height h at the cursor: on the next page when it does not fit what is
    // left of this one, and over as many pages as it needs when it is taller than a page (a long
    // memo), its lines carried on below the next page's header.
    void putSection(Cursor& c, SectionUnits& su, double x, double h, bool pageHeaders) {
        if (c.y + h > c.bodyBottom + 0.01 && c.bodyUsed && h <= capacity(c) + 0.01) {
            newPage(c);
            if (pageHeaders) printPageHeader(c);
        }
        if (c.y + h > c.bodyBottom + 0.01)
            for (auto& ou : su.objects) {
                const ReportObject& o = *ou.object;
                if (o.kind != ObjectKind::Subreport || o.hidden || objectSuppressed(ou)) continue;
                if (c.y + o.y + ou.subHeight > c.bodyBottom + 0.01) { putRunningSubreport(c, su, ou, x); return; }
            }
        double top = 0;
        for (;;) {
            double avail = c.bodyBottom - c.y;
            if (h - top <= avail + 0.01) {
                drawSlice(c, su, x, c.y, top, kAll);
                c.y += h - top;
                break;
            }
            double next = drawSlice(c, su, x, c.y, top, top + avail, false);
            if (next <= top + 0.01) {
                if (c.bodyUsed) {
                    newPage(c);
                    if (pageHeaders) printPageHeader(c);
                    continue;
                }
                // A line taller than the page (or no room at all below the headers): printed as
                // it is, past the bottom.
                if (avail <= 1) {
                    drawSlice(c, su, x, c.y, top, kAll);
                    c.y += h - top;
                    break;
                }
                double bottom = top + std::max(avail, 1.0);
                while (next <= top + 0.01 && bottom < h) {
                    bottom += std::max(avail, 1.0);
                    next = drawSlice(c, su, x, c.y, top, bottom, false);
                }
                if (next <= top + 0.01) {
                    drawSlice(c, su, x, c.y, top, kAll);
                    c.y += h - top;
                    break;
                }
                drawSlice(c, su, x, c.y, top, bottom);
            } else {
                drawSlice(c, su, x, c.y, top, top + avail);
            }
            c.bodyUsed = true;
            newPage(c);
            if (pageHeaders) printPageHeader(c);
            top = next;
        }
        c.bodyUsed = true;
    }

    // The room the page header and the repeated group headers leave for the body of a page.
    double roomBelowHeaders(const Cursor& c) {
        double used = 0;
        for (auto& su : sections_)
            if (su.section->kind == SectionKind::PageHeader && !suppressed(su)) used += sectionHeight(su, printableWidth());
        for (std::size_t g = 0; g < openLevel_; ++g)
            for (auto& su : sections_) {
                const Section& s = *su.section;
                if (s.kind != SectionKind::GroupHeader || !s.repeat || s.group != static_cast<int>(g) + 1) continue;
                inRepeat_ = true;
                ++generation_;
                if (!suppressed(su)) used += sectionHeight(su, printableWidth());
                inRepeat_ = false;
                ++generation_;
            }
        return c.bodyBottom - def_.page.top - used;
    }

    // A section whose subreport is taller than the room left: the subreport lays its rows out
    // page by page in the room each page leaves, and each later page carries on below the page
    // header (and the repeated group headers) with its captions and its repeated group headers.
    void putRunningSubreport(Cursor& c, SectionUnits& su, ObjectUnits& ou, double x) {
        const ReportObject& o = *ou.object;
        const double later = std::max(1.0, roomBelowHeaders(c));
        double first = c.bodyBottom - c.y - o.y;
        // A report header that runs on leaves room for the page header below its first part.
        if (c.pageHeaderPending && pagesOpened_ == 1)
            for (auto& ps : sections_)
                if (ps.section->kind == SectionKind::PageHeader && !suppressed(ps)) first -= sectionHeight(ps, printableWidth());
        if (first < 1 && c.bodyUsed) {
            newPage(c);
            printPageHeader(c);
            first = c.bodyBottom - c.y - o.y;
        }
        runSubreport(ou, std::max(1.0, first), later);
        const double top = c.y;
        drawSlice(c, su, x, c.y, 0, kAll);  // the section's objects, with the subreport's first page
        if (ou.subPages.size() <= 1) {
            c.y = top + std::max(su.section->height, o.y + (ou.subPageUsed.empty() ? 0 : ou.subPageUsed[0]));
            c.bodyUsed = true;
            return;
        }
        for (std::size_t k = 1; k < ou.subPages.size(); ++k) {
            c.bodyUsed = true;
            newPage(c);
            printPageHeader(c);
            if (!counting_) pasteItems(c.model->pages.back(), ou.subPages[k], x + o.x, c.y);
            c.y += ou.subPageUsed[k];
        }
        c.bodyUsed = true;
    }

    static void pasteItems(Page& page, const std::vector<Item>& items, double dx, double dy) {
        for (Item item : items) {
            std::visit([&](auto& it) {
                using T = std::decay_t<decltype(it)>;
                if constexpr (std::is_same_v<T, LineItem>) {
                    it.x1 += dx; it.x2 += dx; it.y1 += dy; it.y2 += dy;
                } else {
                    it.rect.x += dx;
                    it.rect.y += dy;
                }
            }, item);
            page.items.push_back(std::move(item));
        }
    }

    void placeDetails(Cursor& c) {
        std::vector<SectionUnits*> band;
        if (!c.pageOpen) openPage(c);
        for (auto& su : sections_)
            if (su.section->kind == SectionKind::Details && !suppressed(su)) band.push_back(&su);
        if (band.empty()) return;
        const PageSetup& p = def_.page;
        const int columns = std::max(1, p.columns);
        const double cellWidth = columns == 1 ? printableWidth()
                                 : p.columnWidth > 0 ? p.columnWidth
                                                     : (printableWidth() - p.columnGap * (columns - 1)) / columns;
        bool breakBefore = false, breakAfter = false;
        for (auto* su : band) {
            breakBefore = breaksBefore(*su) || breakBefore;
            breakAfter = breaksAfter(*su) || breakAfter;
        }
        std::vector<double> heights;
        double h = 0;
        for (auto* su : band) { heights.push_back(sectionHeight(*su, cellWidth)); h += heights.back(); }

        if (c.column == 0) {
            prepare(c, false, breakBefore);
            bool full = p.detailsPerPage > 0 && c.detailRows >= p.detailsPerPage;
            if ((full || (c.y + h > c.bodyBottom + 0.01 && h <= capacity(c) + 0.01)) && c.bodyUsed) {
                newPage(c);
                printPageHeader(c);
            }
            if (columns == 1 && c.y + h > c.bodyBottom + 0.01) {
                // Taller than a page: each section runs on over the pages it needs.
                for (std::size_t k = 0; k < band.size(); ++k) putSection(c, *band[k], p.left, heights[k], true);
                c.lastRow = row_;
                ++c.detailRows;
                if (breakAfter) c.pendingNewPage = true;
                return;
            }
        }
        double x = p.left + c.column * (cellWidth + p.columnGap);
        double y = c.y;
        for (std::size_t k = 0; k < band.size(); ++k) {
            drawSlice(c, *band[k], x, y, 0, kAll);
            y += heights[k];
        }
        c.bodyUsed = true;
        c.lastRow = row_;
        c.rowHeight = std::max(c.rowHeight, h);
        if (++c.column >= columns) flushDetailRow(c);
        if (breakAfter) {
            flushDetailRow(c);
            c.pendingNewPage = true;
        }
    }

    // ---- objects

    static constexpr double kAll = 1e300;

    const FontDef& fontOf(const ReportObject& o) const { return *fontRefOf(o); }
    // The object's font, shared by all the texts set in it.
    const FontRef& fontRefOf(const ReportObject& o) const {
        if (fontRefs_.empty())
            for (const FontDef& f : def_.fonts) fontRefs_.emplace_back(f);
        if (!o.font.empty())
            for (std::size_t k = 0; k < def_.fonts.size(); ++k)
                if (equalsNoCase(def_.fonts[k].name, o.font)) return fontRefs_[k];
        return fontRefs_.front();
    }

    static bool isText(const ReportObject& o) {
        return o.kind == ObjectKind::Text || o.kind == ObjectKind::Field || o.kind == ObjectKind::Summary;
    }

    std::string textOf(ObjectUnits& ou, bool* numeric = nullptr) {
        const ReportObject& o = *ou.object;
        if (numeric) *numeric = false;
        if (o.kind == ObjectKind::Text) return o.text;
        Value v = ou.summary >= 0 ? summaryValue(static_cast<std::size_t>(ou.summary), *ou.value->root) : evalUnit(*ou.value);
        switch (v.type()) {
        case Value::Type::Number: {
            if (numeric) *numeric = true;
            std::string pattern = o.format;
            if (pattern.empty()) pattern = defaultNumberFormat(ou);
            return base::formatFloat(pattern, v.asNumber());
        }
        case Value::Type::Date: return base::formatDate(o.format.empty() ? "mm/dd/yyyy" : o.format, v.asDate());
        case Value::Type::DateTime:
            return base::formatDateTime(o.format.empty() ? "mm/dd/yyyy hh:nn:ss" : o.format, v.asDateTime());
        default: return v.toText();
        }
    }

    // A numeric field shows its own decimals (whole numbers without grouping, as check and
    // payment numbers are read); a computed number shows "#,##0.00".
    std::string defaultNumberFormat(const ObjectUnits& ou) const {
        const ReportObject& o = *ou.object;
        if (o.kind == ObjectKind::Summary && (o.op == SummaryOp::Count || o.op == SummaryOp::DistinctCount)) return "0";
        const Node& root = *ou.value->root;
        if (root.kind == Node::Kind::Field) {
            const auto& col = tables_[static_cast<std::size_t>(root.slot)].columns[static_cast<std::size_t>(root.slot2)];
            if (col.decimals == 0) return o.kind == ObjectKind::Summary ? "#,##0" : "0";
            return "#,##0." + std::string(static_cast<std::size_t>(col.decimals), '0');
        }
        return "#,##0.00";
    }

    const std::vector<std::string>& wrapped(ObjectUnits& ou, const FontDef& font, double w) {
        // A field's text is the record's: the same row needs no second look at a long memo.
        const bool plainField = ou.object->kind != ObjectKind::Text && ou.summary < 0 && ou.value &&
                                ou.value->root->kind == Node::Kind::Field;
        if (plainField && w == ou.wrappedWidth && ou.wrappedRow == row_ && row_ >= 0) return ou.wrappedLines;
        ou.wrappedRow = plainField ? row_ : -1;
        std::string text = textOf(ou);
        if (w != ou.wrappedWidth || text != ou.wrappedText) {
            ou.wrappedLines = wrapText(font, text, w);
            ou.wrappedText = std::move(text);
            ou.wrappedWidth = w;
        }
        return ou.wrappedLines;
    }

    bool objectSuppressed(ObjectUnits& ou) { return ou.suppress && evalUnit(*ou.suppress).isTrue(); }

    double sectionHeight(SectionUnits& su, double width) {
        double h = su.section->height;
        for (auto& ou : su.objects) {
            const ReportObject& o = *ou.object;
            if (o.kind == ObjectKind::Subreport && !objectSuppressed(ou)) {
                runSubreport(ou);
                if (!o.hidden) h = std::max(h, o.y + std::max(o.h, ou.subHeight));
                continue;
            }
            if (!o.grow || !isText(o) || objectSuppressed(ou)) continue;
            double w = std::min(o.w, std::max(1.0, width - o.x));
            const auto& lines = wrapped(ou, fontOf(o), w);
            h = std::max(h, o.y + std::max(o.h, lines.size() * lineHeight(fontOf(o))));
        }
        return h;
    }

    // Draws the part of the section from its own height top to bottom at (x0, y0), and returns
    // where the next part starts: the first line of a growing text that did not fit, or bottom.
    // Objects stand in the part where their top lies; boxes and lines are cut at its edges.
    double drawSlice(Cursor& c, SectionUnits& su, double x0, double y0, double top, double bottom, bool draw = true) {
        constexpr double eps = 0.01;
        const bool first = top <= 0;
        const bool all = bottom >= kAll;
        double next = bottom;
        draw = draw && !counting_;
        Page* page = draw ? &c.model->pages.back() : nullptr;
        const double dy = y0 - top;
        for (auto& ou : su.objects) {
            const ReportObject& o = *ou.object;
            if (objectSuppressed(ou)) continue;
            if (o.grow && isText(o)) {
                if (all && first && !draw) continue;
                const FontDef& font = fontOf(o);
                double lh = lineHeight(font);
                const auto& lines = wrapped(ou, font, o.w);
                std::size_t k0 = lines.size(), k1 = 0;
                for (std::size_t k = 0; k < lines.size(); ++k) {
                    double lt = o.y + static_cast<double>(k) * lh;
                    if (lt < top - eps && !(first && k == 0)) continue;
                    if (lt + lh <= bottom + eps || all) {
                        if (k0 == lines.size()) k0 = k;
                        k1 = k + 1;
                    } else {
                        next = std::min(next, lt);
                        break;
                    }
                }
                if (!draw || k0 >= k1) continue;
                std::string text;
                for (std::size_t k = k0; k < k1; ++k) { if (k > k0) text += '\n'; text += lines[k]; }
                if (text.empty()) continue;
                TextItem t;
                t.font = fontRefOf(o);
                t.align = o.align;
                double lt = o.y + static_cast<double>(k0) * lh;
                double blockH = static_cast<double>(k1 - k0) * lh;
                t.rect = Rect{x0 + o.x, dy + lt, o.w, k0 == 0 && lines.size() == k1 ? std::max(o.h, blockH) : blockH};
                t.text = std::move(text);
                page->items.emplace_back(std::move(t));
                continue;
            }
            double objTop = o.kind == ObjectKind::Line ? std::min(o.y, o.h) : o.y;
            double objBottom = o.kind == ObjectKind::Line ? std::max(o.y, o.h) : o.y + o.h;
            if (o.kind == ObjectKind::Box || (o.kind == ObjectKind::Line && o.x == o.w)) {
                // Frames and rules run along with the text they stand beside.
                if (objBottom < top - eps || (objTop >= bottom - eps && !all) || (!first && objTop < top - eps && objBottom <= top + eps)) continue;
                if (!draw) continue;
                double a = first ? objTop : std::max(objTop, top);
                double b = all ? objBottom : std::min(objBottom, bottom);
                if (o.kind == ObjectKind::Box) page->items.emplace_back(BoxItem{Rect{x0 + o.x, dy + a, o.w, b - a}, o.lineWidth, o.fill});
                else page->items.emplace_back(LineItem{x0 + o.x, dy + a, x0 + o.w, dy + b, o.lineWidth});
                continue;
            }
            if (!(first || objTop >= top - eps) || !(all || objTop < bottom - eps)) continue;
            if (!draw) continue;
            drawObject(*page, ou, x0, dy);
        }
        return next;
    }

    void drawObject(Page& page, ObjectUnits& ou, double x0, double y0) {
        const ReportObject& o = *ou.object;
        switch (o.kind) {
        case ObjectKind::Text:
        case ObjectKind::Field:
        case ObjectKind::Summary: {
            TextItem t;
            t.font = fontRefOf(o);
            t.align = o.align;
            t.rect = Rect{x0 + o.x, y0 + o.y, o.w, o.h};
            bool numeric = false;
            std::string text = textOf(ou, &numeric);
            if (text.empty()) break;
            bool cut = false;
            t.text = fitText(t.font, text, o.w, o.h, numeric, &cut);
            if (cut) cuts_.push_back(def_.fileName + ", line " + std::to_string(o.line) + ": " + text);
            if (t.text.empty()) break;
            page.items.emplace_back(std::move(t));
            break;
        }
        case ObjectKind::Line:
            page.items.emplace_back(LineItem{x0 + o.x, y0 + o.y, x0 + o.w, y0 + o.h, o.lineWidth});
            break;
        case ObjectKind::Box:
            page.items.emplace_back(BoxItem{Rect{x0 + o.x, y0 + o.y, o.w, o.h}, o.lineWidth, o.fill});
            break;
        case ObjectKind::Picture:
            page.items.emplace_back(PictureItem{Rect{x0 + o.x, y0 + o.y, o.w, o.h}, ou.picture});
            break;
        case ObjectKind::Micr: {
            Value v = evalUnit(*ou.value);
            if (v.isNull()) break;
            if (v.type() != Value::Type::String)
                failAt(*ou.value, FormulaError(ou.value->root->pos, "a MICR line needs a text of digits and the symbols A B C D"));
            drawMicr(page, v.asString(), x0 + o.x + o.w, y0 + o.y + o.h, *ou.value);
            break;
        }
        case ObjectKind::Chart: drawChart(page, ou, x0, y0); break;
        case ObjectKind::Subreport: {
            // The run for this record, on one page or laid out over pages (its first page here).
            if (ou.subRow != row_ || ou.subRow == -2) runSubreport(ou);
            if (o.hidden) break;
            pasteItems(page, ou.subItems, x0 + o.x, y0 + o.y);
            break;
        }
        }
    }

    static std::string lowerName(std::string s) {
        for (char& ch : s) if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        return s;
    }

    // Runs the subreport for the current record (once a record): its own tables, groups and
    // totals, its records those whose link fields equal the outer values. Its page headers and
    // footers are left out; it lays out in the object's width, as tall as it needs.
    // With first > 0 it lays out over pages: first points of room on its first page, later on
    // each one after, its sections marked captions printed again at the top of those.
    void runSubreport(ObjectUnits& ou, double first = 0, double later = 0) {
        if (ou.subRow == row_ && ou.subRow != -2 && ou.subFirst == first && ou.subLater == later) return;
        const ReportObject& o = *ou.object;
        ReportDef def = *ou.sub;
        std::erase_if(def.sections, [](const Section& s) { return s.kind == SectionKind::PageHeader || s.kind == SectionKind::PageFooter; });
        if (first > 0) {
            std::vector<Section> captions;
            for (const Section& s : def.sections)
                if (s.kind == SectionKind::ReportHeader && s.captions) {
                    captions.push_back(s);
                    captions.back().kind = SectionKind::PageHeader;
                }
            def.sections.insert(def.sections.end(), captions.begin(), captions.end());
        }
        PageSetup page = def.page;
        page.width = std::max(1.0, o.w);
        page.left = page.right = page.top = page.bottom = 0;
        page.height = 1e9;
        page.detailsPerPage = 0;
        def.page = page;
        // What the report around it hands down: formula values at the outer record (the caller's
        // texts among them) and a record selection in place of the subreport's own.
        for (std::size_t k = 0; k < ou.passed.size(); ++k) {
            Value v = evalUnit(*ou.passed[k]);
            FormulaDef* f = def.formula(o.passed[k].first);
            f->text = literalText(v);
        }
        if (!o.subSelection.empty()) def.selection = o.subSelection;
        std::string cond;
        for (std::size_t k = 0; k < ou.links.size(); ++k) {
            Value v = evalUnit(*ou.links[k]);
            const std::string& inner = o.links[k].first;
            std::string term = v.isNull() ? "IsNull(" + inner + ")" : "(" + inner + ") = " + literalText(v);
            cond += (cond.empty() ? "" : " and ") + term;
        }
        if (!cond.empty()) def.selection = def.selection.empty() ? cond : "(" + def.selection + ") and " + cond;
        Report sub(std::move(def), report_.folder());
        sub.setDataPath(report_.dataPath().empty() ? report_.folder() : report_.dataPath());
        sub.setToday(today_);
        Run inner(sub, source_, today_, progress_ ? ProgressFn([this](Stage, std::size_t, std::size_t) {
            progress(Stage::Layout, 0, 0);
            return true;
        }) : ProgressFn(), nesting_ + 1);
        inner.exportAll_ = true;
        inner.firstRoom_ = first;
        inner.laterRoom_ = later;
        inner.ancestors_ = ancestors_;
        inner.ancestors_.push_back(lowerName(std::filesystem::weakly_canonical(report_.folder() + "/" + def_.fileName).string()));
        PageModel m = inner.execute();
        ou.subItems.clear();
        ou.subPages.clear();
        ou.subPageUsed.clear();
        if (first > 0) {
            for (auto& p : m.pages) ou.subPages.push_back(std::move(p.items));
            ou.subPageUsed = inner.pageUsed_;
            ou.subPageUsed.resize(ou.subPages.size(), 0);
            if (!ou.subPages.empty()) ou.subItems = ou.subPages.front();
        } else {
            for (auto& p : m.pages) for (auto& item : p.items) ou.subItems.push_back(std::move(item));
            ou.subHeight = inner.contentBottom_;
        }
        subValues_[lowerName(o.name)] = std::move(inner.exported_);
        if (!counting_) cuts_.insert(cuts_.end(), m.cuts.begin(), m.cuts.end());
        ou.subRow = row_;
        ou.subFirst = first;
        ou.subLater = later;
    }

    // Text that does not wrap stays in its box: lines below the box and characters past its
    // right edge are left out, and a number that does not fit shows "###" rather than a
    // figure with digits missing.
    static std::string fitText(const FontDef& font, std::string text, double w, double h, bool numeric, bool* cut = nullptr) {
        // Line breaks of a text that does not wrap: CR LF and CR read as LF.
        if (text.find('\r') != std::string::npos) {
            std::string norm;
            for (std::size_t k = 0; k < text.size(); ++k) {
                if (text[k] == '\r') { norm += '\n'; if (k + 1 < text.size() && text[k + 1] == '\n') ++k; }
                else norm += text[k];
            }
            text.swap(norm);
        }
        if (w <= 0) return text;
        // No glyph is wider than the font's size: a short text needs no measuring.
        if (text.find('\n') == std::string::npos && static_cast<double>(text.size()) * font.size <= w) return text;
        const double lh = lineHeight(font);
        const std::size_t maxLines = std::max<std::size_t>(1, static_cast<std::size_t>((h + 0.01) / lh));
        std::string out;
        std::size_t start = 0, count = 0;
        while (start <= text.size() && count < maxLines) {
            std::size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (textWidth(font, line) > w + 0.01) {
                if (cut) *cut = true;
                if (numeric) return "###";
                std::size_t lo = 0, hi = line.size();
                while (lo < hi) {
                    std::size_t mid = (lo + hi + 1) / 2;
                    if (textWidth(font, std::string_view(line).substr(0, mid)) <= w + 0.01) lo = mid;
                    else hi = mid - 1;
                }
                line.resize(lo);
            }
            if (count) out += '\n';
            out += line;
            ++count;
            if (nl == std::string::npos) { start = std::string::npos; break; }
            start = nl + 1;
        }
        // Lines left out below the box.
        if (cut && start < text.size() && text.find_first_not_of(" \n", start) != std::string::npos) *cut = true;
        return out;
    }


    // ---- MICR line and charts

    // The E-13B symbols on their grid of 0.013 inch squares, 7 wide and 9 high: the digits, then
    // A transit, B amount, C on-us, D dash.
    static const char* const* micrGlyph(char ch) {
        static const char* const glyphs[14][9] = {
            {".#####.", ".#...#.", ".#...#.", ".#...#.", "##...##", "##...##", "##...##", "##...##", ".#####."},
            {"..##...", "..##...", "..##...", "..##...", "..###..", "..###..", "..###..", "..###..", "..###.."},
            {"#####..", "....#..", "....#..", "....#..", "#####..", "##.....", "##.....", "##.....", "#######"},
            {"#####..", "....#..", "....#..", "..###..", "...###.", "....##.", "....##.", "....##.", "######."},
            {"##.....", "##.....", "##.....", "##..#..", "##..#..", "#######", "....##.", "....##.", "....##."},
            {"#####..", "#......", "#......", "#####..", "....##.", "....##.", "....##.", "....##.", "######."},
            {"#......", "#......", "#......", "#......", "#######", "##...##", "##...##", "##...##", "#######"},
            {"######.", "....##.", "....##.", "...##..", "...##..", "..##...", "..##...", "..##...", "..##..."},
            {".####..", ".#..#..", ".#..#..", ".####..", "##..##.", "##..##.", "##..##.", "##..##.", "######."},
            {"#####..", "#...#..", "#...#..", "#####..", "....##.", "....##.", "....##.", "....##.", "....##."},
            {"##.....", "##.....", "##..###", "##..###", "##.....", "##..###", "##..###", "##.....", "##....."},
            {"###....", "###....", "###.##.", "....##.", "....##.", "....##.", ".##.###", "....###", "....###"},
            {"##.##..", "##.##..", "##.##..", "##.##..", "##.##..", "##.##.#", "##.##.#", "##.##.#", "......."},
            {".......", ".......", ".##.##.", ".##.##.", ".##.##.", ".##.##.", ".##.##.", ".......", "......."},
        };
        if (ch >= '0' && ch <= '9') return glyphs[ch - '0'];
        if (ch >= 'a' && ch <= 'd') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch >= 'A' && ch <= 'D') return glyphs[10 + (ch - 'A')];
        return nullptr;
    }

    // The MICR line of a check whose lower right corner is (right, bottom): the last symbol in
    // the position 5/16 inch from the right edge, each symbol 1/8 inch to the left of the next,
    // their feet 3/16 inch above the bottom edge, 0.117 inch high. Drawn as filled shapes, so no
    // MICR font is needed.
    void drawMicr(Page& page, const std::string& text, double right, double bottom, const Unit& u) {
        constexpr double pitch = 0.125 * 72, unit = 0.013 * 72;
        const double base = bottom - 0.1875 * 72;
        const double edge = right - 0.3125 * 72;
        const std::size_t n = text.size();
        for (std::size_t i = 0; i < n; ++i) {
            char ch = text[i];
            if (ch == ' ') continue;
            const char* const* g = micrGlyph(ch);
            if (!g)
                failAt(u, FormulaError(u.root->pos, std::string("a MICR line holds digits, blanks and the symbols A (transit), B (amount), "
                                                                "C (on-us) and D (dash), not '") + ch + "'"));
            double cellRight = edge - static_cast<double>(n - 1 - i) * pitch;
            double left = cellRight - 7 * unit;
            for (int row = 0; row < 9; ++row) {
                const char* r = g[row];
                for (int col = 0; col < 7;) {
                    if (r[col] != '#') { ++col; continue; }
                    int end = col;
                    while (end < 7 && r[end] == '#') ++end;
                    page.items.emplace_back(BoxItem{Rect{left + col * unit, base - (9 - row) * unit, (end - col) * unit, unit}, 0, "#000000"});
                    col = end;
                }
            }
        }
    }

    // A bar or line chart of a value over the instances of a group: those inside the current
    // instance of an outer group when the chart stands in that group's header or footer, else
    // all of them.
    void drawChart(Page& page, ObjectUnits& ou, double x0, double y0) {
        const ReportObject& o = *ou.object;
        const auto level = static_cast<std::size_t>(o.group - 1);
        if (level >= groups_.size() || order_.empty()) return;
        std::size_t from = 0, to = order_.size();
        const Section* s = ou.section;
        if (row_ >= 0 && s && (s->kind == SectionKind::GroupHeader || s->kind == SectionKind::GroupFooter) && s->group <= o.group - 1 + 0) {
            auto outer = static_cast<std::size_t>(s->group - 1);
            auto inst = static_cast<std::size_t>(groupInstance_[outer][static_cast<std::size_t>(row_)]);
            from = static_cast<std::size_t>(groupStarts_[outer][inst]);
            to = inst + 1 < groupStarts_[outer].size() ? static_cast<std::size_t>(groupStarts_[outer][inst + 1]) : order_.size();
        }
        std::vector<long double> values;
        std::vector<std::string> labels;
        const std::int64_t saved = row_;
        for (std::int32_t start : groupStarts_[level]) {
            auto r = static_cast<std::size_t>(start);
            if (r < from || r >= to) continue;
            setRow(start);
            Value v = evalUnit(*ou.value);
            if (!v.isNull() && v.type() != Value::Type::Number) {
                setRow(saved);
                failAt(*ou.value, FormulaError(ou.value->root->pos, "a chart needs numbers, not " + std::string(Value::typeName(v.type())) + " values"));
            }
            values.push_back(v.isNull() ? 0 : v.asNumber());
            labels.push_back(ou.label ? evalUnit(*ou.label).toText() : std::string());
        }
        setRow(saved);
        const Rect box{x0 + o.x, y0 + o.y, o.w, o.h};
        page.items.emplace_back(BoxItem{box, 0.5, {}});
        if (values.empty()) return;
        FontRef font = fontRefOf(o);
        const double lh = lineHeight(font);
        const double labelRoom = lh + 2;
        const Rect plot{box.x + 4, box.y + lh + 4, box.w - 8, box.h - lh - 8 - labelRoom};
        if (plot.w <= 0 || plot.h <= 0) return;
        long double hi = 0, lo = 0;
        for (auto v : values) { hi = std::max(hi, v); lo = std::min(lo, v); }
        if (hi == lo) hi = lo + 1;
        auto yOf = [&](long double v) { return plot.y + plot.h * static_cast<double>((hi - v) / (hi - lo)); };
        const double zero = yOf(0);
        page.items.emplace_back(LineItem{plot.x, zero, plot.x + plot.w, zero, 0.5});
        page.items.emplace_back(TextItem{Rect{box.x + 4, box.y + 2, box.w - 8, lh}, base::formatFloat("#,##0.##", hi), font, Align::Left});
        const double step = plot.w / static_cast<double>(values.size());
        for (std::size_t k = 0; k < values.size(); ++k) {
            double cx = plot.x + step * (static_cast<double>(k) + 0.5);
            double y = yOf(values[k]);
            if (o.chart == ChartKind::Bar) {
                double bw = std::max(1.0, step * 0.6);
                page.items.emplace_back(BoxItem{Rect{cx - bw / 2, std::min(y, zero), bw, std::fabs(zero - y)}, 0, "#4a7ebb"});
            } else {
                if (k > 0) {
                    double px = plot.x + step * (static_cast<double>(k) - 0.5);
                    page.items.emplace_back(LineItem{px, yOf(values[k - 1]), cx, y, 1.0});
                }
                page.items.emplace_back(BoxItem{Rect{cx - 1.5, y - 1.5, 3, 3}, 0, "#4a7ebb"});
            }
            if (!labels[k].empty())
                page.items.emplace_back(TextItem{Rect{cx - step / 2, plot.y + plot.h + 2, step, lh}, fitText(font, labels[k], step, lh, false), font, Align::Center});
        }
    }

    void progress(Stage stage, std::size_t done, std::size_t total) {
        if (progress_ && !progress_(stage, done, total)) throw ReportCancelled(def_.fileName + ": the report was cancelled");
    }

    const Report& report_;
    const ReportDef& def_;
    TableSource& source_;
    base::Date today_;
    Phase phase_ = Phase::Compiling;

    std::vector<std::unique_ptr<Unit>> units_;
    std::vector<std::unique_ptr<Unit>> formulaUnits_;
    std::vector<int> formulaState_;
    std::vector<int> formulaDepth_;
    std::vector<Value> formulaCache_;
    std::vector<std::uint64_t> formulaGen_;
    std::uint64_t generation_ = 1;
    std::vector<Value> params_;
    std::vector<FieldRef> fieldRefs_;
    std::vector<Summary> summaries_;
    std::vector<int> pendingGroupMatch_;
    Unit* selection_ = nullptr;
    std::vector<GroupFilter> groupSelections_;
    std::vector<Unit*> groups_;
    std::vector<Unit*> sorts_;
    std::vector<SectionUnits> sections_;
    bool usesTotalPages_ = false;

    std::vector<LoadedTable> tables_;
    std::vector<std::vector<JoinCol>> joinCols_;
    std::vector<std::int32_t> combined_;   // rows of table row numbers (-1: none), width_ each
    std::size_t width_ = 0;
    std::size_t rowCount_ = 0;
    std::vector<std::int32_t> selected_;
    std::vector<std::int32_t> order_;      // combined rows in print order
    std::vector<Value> groupKeys_;         // group values of each printed record, level by level
    std::vector<std::vector<std::int32_t>> groupInstance_;
    std::vector<std::vector<std::int32_t>> groupStarts_;

    const std::int32_t* current_ = nullptr;
    std::int64_t row_ = -1;
    int pageNumber_ = 0;
    ProgressFn progress_;
    // The counting pass of a report that prints "Page n of m" lays the pages out without their
    // items; pageSegment_ and segmentPages_ then give each page its m.
    bool counting_ = false;
    int segment_ = 0;                      // pages numbered from 1 since the last restart
    std::vector<int> pageSegment_;
    std::vector<int> segmentPages_;
    std::size_t openLevel_ = 0;            // group levels open at the cursor
    bool inRepeat_ = false;                // drawing a group header again on a new page
    double pageHeaderHeight_ = 0;
    std::size_t pagesOpened_ = 0;
    int nesting_ = 0;                      // subreports around this run
    bool exportAll_ = false;               // a subreport: every formula is read at its last record
    std::vector<std::string> ancestors_;   // the report files around a subreport
    std::map<std::string, Value> exported_;
    std::map<std::string, std::map<std::string, Value>> subValues_;
    double contentBottom_ = 0;
    // A subreport laid out over pages: the room on its first page and on the later ones, and
    // the height each page used.
    double firstRoom_ = 0, laterRoom_ = 0;
    std::vector<double> pageUsed_;
    mutable std::vector<FontRef> fontRefs_;
    std::vector<std::string> cuts_;        // the texts cut to their boxes, for the model
};

} // namespace

PageModel Report::run(TableSource& source, ProgressFn progress) const {
    Run run(*this, source, today_ ? *today_ : base::Date::today(), std::move(progress));
    return run.execute();
}

ReportCancelled::~ReportCancelled() = default;

// ---------------------------------------------------------------------------------------------

FontRef::FontRef() {
    static const std::shared_ptr<const FontDef> standard = std::make_shared<const FontDef>();
    p_ = standard;
}

std::vector<std::string> Page::texts() const {
    std::vector<std::string> out;
    for (const auto& item : items)
        if (auto* t = std::get_if<TextItem>(&item)) out.push_back(t->text);
    return out;
}

std::vector<std::string> PageModel::texts() const {
    std::vector<std::string> out;
    for (const auto& p : pages) {
        auto t = p.texts();
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

int PageModel::pageOf(const std::string& text) const {
    for (std::size_t i = 0; i < pages.size(); ++i)
        for (const auto& t : pages[i].texts())
            if (t == text) return static_cast<int>(i) + 1;
    return 0;
}

} // namespace report
