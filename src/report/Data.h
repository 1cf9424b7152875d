#pragma once
#include "report/Value.h"
#include "xbase/Field.h"

#include <memory>
#include <string>
#include <vector>

// Where a report's rows come from. The engine reads each table once, front to back, keeping
// only the fields its formulas use.
namespace report {

class TableReader {
public:
    virtual ~TableReader();
    virtual const std::vector<xbase::FieldDef>& fields() const = 0;
    // Moves to the next row (the first on the first call); false after the last.
    virtual bool next() = 0;
    // The current row's field: a text right-trimmed, a number, a date (blank: null), a flag.
    virtual Value value(int field) const = 0;
    // About how many rows it holds (0: not known), so that they are read into room made once.
    virtual std::size_t sizeHint() const { return 0; }
};

class TableSource {
public:
    virtual ~TableSource();
    // Opens file (a name such as "LOAN.DBF") in folder; raises ReportError when it cannot.
    virtual std::unique_ptr<TableReader> open(const std::string& folder, const std::string& file) = 0;
};

// The tables of a data folder, through the xBase engine. File names match without regard to
// case; rows flagged deleted are skipped.
class XbaseSource : public TableSource {
public:
    std::unique_ptr<TableReader> open(const std::string& folder, const std::string& file) override;
};

} // namespace report
