/*
 * Feeds the report engine rows from xbase table files. XbaseSource::open finds the file, and the
 * reader it returns opens the table read-only and takes its field list once; next() then moves the
 * record that value() reads from. Report::run without a source uses this one.
 */
#include "report/Data.h"
#include "report/Report.h"
#include "report/ReportDef.h"
#include "xbase/Table.h"

namespace report {
namespace {

class XbaseReader : public TableReader {
public:
    explicit XbaseReader(const std::string& path) : table_(path) {
        table_.open(xbase::OpenMode::ReadOnly);
        table_.setIndexTag("");
        fields_ = table_.fields();
    }

    const std::vector<xbase::FieldDef>& fields() const override { return fields_; }
    std::size_t sizeHint() const override { return table_.recordCount(); }

    // The first call goes to the first record and later calls step on, so next() must return true
    // before value() is read. An empty table gives false at once.
    bool next() override {
        if (!started_) { table_.first(); started_ = true; }
        else table_.next();
        return !table_.eof();
    }

    // The field argument is a position in fields(), not range-checked here. Numeric, float and
    // integer fields all become numbers, and a blank date becomes null through Value::date.
    Value value(int field) const override {
        const xbase::FieldDef& f = fields_[static_cast<std::size_t>(field)];
        const std::string& name = f.name;
        switch (f.type) {
        case xbase::FieldType::Numeric:
        case xbase::FieldType::Float:
        case xbase::FieldType::Integer:
            return Value::number(table_.asFloat(name));
        case xbase::FieldType::Date: return Value::date(table_.asDate(name));
        case xbase::FieldType::Logical: return Value::boolean(table_.asBoolean(name));
        case xbase::FieldType::Char:
        case xbase::FieldType::Memo: return Value::string(table_.asString(name));
        }
        return Value();
    }

private:
    // Mutable so that the const value() can call the table's accessors.
    mutable xbase::Table table_;
    std::vector<xbase::FieldDef> fields_;
    bool started_ = false;
};

} // namespace

std::unique_ptr<TableReader> XbaseSource::open(const std::string& folder, const std::string& file) {
    auto path = findFileNoCase(folder, file);
    if (!path) throw ReportError("the table " + file + " is not in " + (folder.empty() ? std::string(".") : folder));
    try {
        // Opening happens in the reader's constructor, so xbase errors surface here and are
        // rethrown as ReportError; other exceptions pass through unchanged.
        return std::make_unique<XbaseReader>(*path);
    } catch (const xbase::Error& e) {
        throw ReportError(std::string("the table cannot be opened: ") + e.what());
    }
}

} // namespace report

namespace report {

PageModel Report::run(ProgressFn progress) const {
    XbaseSource source;
    return run(source, std::move(progress));
}

} // namespace report
