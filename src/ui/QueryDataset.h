#pragma once
#include "ui/Dataset.h"

namespace xbase {
class Query;
}

namespace ui {

// A data source's view of a query's result rows (read-only). The query is not owned and must
// outlive it; running it again (close and open) shows the new rows.
class QueryDataset : public Dataset {
public:
    explicit QueryDataset(xbase::Query& query);
    ~QueryDataset() override;

    const void* identity() const override { return &q_; }
    std::string name() const override { return "the query"; }
    bool isOpen() const override;
    bool canModify() const override { return false; }
    xbase::State state() const override;
    const std::vector<xbase::FieldDef>& fields() const override;
    int fieldIndex(std::string_view name) const override;

    void first() override;
    void last() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    bool bof() const override;
    bool isEmpty() const override;
    Position position() const override;
    void setPosition(Position p) override;
    void refresh() override;

    std::string asString(int field) const override;
    base::Currency asCurrency(int field) const override;
    double asFloat(int field) const override;
    base::Date asDate(int field) const override;
    bool asBoolean(int field) const override;
    bool isBlank(int field) const override;

    int addListener(Listener l) override;
    void removeListener(int id) override;

    xbase::Query& query() const { return q_; }

private:
    xbase::Query& q_;
    mutable std::vector<xbase::FieldDef> fields_;
    std::vector<int> listeners_;
};

} // namespace ui
