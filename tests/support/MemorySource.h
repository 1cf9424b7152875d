#pragma once
#include "report/Data.h"
#include "report/ReportDef.h"

#include <map>
#include <string>
#include <vector>

// Tables held in memory for report tests: a name, its fields, its rows.
namespace qvtest {

struct MemoryTable {
    std::vector<xbase::FieldDef> fields;
    std::vector<std::vector<report::Value>> rows;
};

class MemorySource : public report::TableSource {
public:
    // Adds (or replaces) the table file name, matched without regard to case.
    MemoryTable& add(const std::string& file, std::vector<xbase::FieldDef> fields) {
        auto& t = tables_[upper(file)];
        t.fields = std::move(fields);
        t.rows.clear();
        return t;
    }
    std::vector<std::string> opened;  // the files opened, in order, with their folder

    std::unique_ptr<report::TableReader> open(const std::string& folder, const std::string& file) override {
        auto it = tables_.find(upper(file));
        if (it == tables_.end()) throw report::ReportError("the table " + file + " is not in " + folder);
        opened.push_back(folder + "/" + file);
        return std::make_unique<Reader>(it->second);
    }

private:
    struct Reader : report::TableReader {
        explicit Reader(const MemoryTable& t) : t_(t) {}
        const std::vector<xbase::FieldDef>& fields() const override { return t_.fields; }
        bool next() override { return ++i_ < static_cast<long>(t_.rows.size()); }
        report::Value value(int f) const override { return t_.rows[static_cast<std::size_t>(i_)][static_cast<std::size_t>(f)]; }
        const MemoryTable& t_;
        long i_ = -1;
    };
    static std::string upper(std::string s) {
        for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    }
    std::map<std::string, MemoryTable> tables_;
};

inline report::Value S(const char* s) { return report::Value::string(s); }
inline report::Value N(long double n) { return report::Value::number(n); }
inline report::Value B(bool b) { return report::Value::boolean(b); }
inline report::Value D(int y, int m, int d) { return report::Value::date(base::Date::fromYmd(y, m, d)); }
inline report::Value Null() { return report::Value(); }

} // namespace qvtest
