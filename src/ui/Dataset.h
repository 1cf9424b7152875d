#pragma once
#include "base/Currency.h"
#include "base/Date.h"
#include "xbase/Field.h"
#include "xbase/Table.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The rows a data source shows: a table cursor or the result of a query. Data-aware controls
// only ever talk to this interface, so a grid or a lookup list works the same over either.
namespace ui {

class Dataset {
public:
    // An opaque row position; 0 means no row.
    using Position = std::uint64_t;
    using Listener = std::function<void(xbase::TableEvent, int field)>;

    virtual ~Dataset() = default;

    // What the rows come from: the table object or the query object. Data sources over the
    // same object share their quiet and disabled-controls state.
    virtual const void* identity() const = 0;
    // For messages ("LOAN.DBF").
    virtual std::string name() const = 0;
    virtual bool isOpen() const = 0;
    // Rows can be edited, appended and deleted (an open, writable table).
    virtual bool canModify() const = 0;
    virtual xbase::State state() const = 0;
    virtual const std::vector<xbase::FieldDef>& fields() const = 0;
    virtual int fieldIndex(std::string_view name) const = 0;

    virtual void first() = 0;
    virtual void last() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual bool isEmpty() const = 0;
    virtual Position position() const = 0;
    virtual void setPosition(Position p) = 0;
    // Re-reads the rows (another workstation's changes, a query run again).
    virtual void refresh() = 0;
    // Changes when the rows shown change without an event of their own (another filter or
    // index order on a table).
    virtual std::string viewKey() const { return {}; }

    // The current row's fields, by index into fields().
    virtual std::string asString(int field) const = 0;
    virtual base::Currency asCurrency(int field) const = 0;
    virtual double asFloat(int field) const = 0;
    virtual base::Date asDate(int field) const = 0;
    virtual bool asBoolean(int field) const = 0;
    virtual bool isBlank(int field) const = 0;

    // Writing; a read-only dataset raises xbase::Error naming itself.
    virtual void setString(int field, std::string_view value);
    virtual void setCurrency(int field, base::Currency value);
    virtual void setFloat(int field, double value);
    virtual void setDate(int field, base::Date value);
    virtual void setBoolean(int field, bool value);
    virtual void clearField(int field);
    virtual void edit();
    virtual void append();
    virtual void insert();
    virtual void post();
    virtual void cancel();
    virtual void deleteRecord();
    virtual bool modified() const { return false; }

    virtual int addListener(Listener l) = 0;
    virtual void removeListener(int id) = 0;

    // The table under this dataset, or nullptr for a query.
    virtual xbase::Table* table() const { return nullptr; }

protected:
    [[noreturn]] void refuseWrite() const;
};

// A data source's view of a table cursor. The table is not owned and must outlive it.
class TableDataset : public Dataset {
public:
    explicit TableDataset(xbase::Table& table);
    ~TableDataset() override;

    const void* identity() const override { return &t_; }
    std::string name() const override;
    bool isOpen() const override;
    bool canModify() const override;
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
    std::string viewKey() const override;

    std::string asString(int field) const override;
    base::Currency asCurrency(int field) const override;
    double asFloat(int field) const override;
    base::Date asDate(int field) const override;
    bool asBoolean(int field) const override;
    bool isBlank(int field) const override;

    void setString(int field, std::string_view value) override;
    void setCurrency(int field, base::Currency value) override;
    void setFloat(int field, double value) override;
    void setDate(int field, base::Date value) override;
    void setBoolean(int field, bool value) override;
    void clearField(int field) override;
    void edit() override;
    void append() override;
    void insert() override;
    void post() override;
    void cancel() override;
    void deleteRecord() override;
    bool modified() const override;

    int addListener(Listener l) override;
    void removeListener(int id) override;

    xbase::Table* table() const override { return &t_; }

private:
    const std::string& fieldName(int field) const;
    xbase::Table& t_;
    std::vector<int> listeners_;
};

} // namespace ui
