/*
 * Lets a data source read a query's result rows through the Dataset interface. Calls are passed on
 * to the query, whose record number serves as the position, with 0 for a closed query. Null values
 * become empty or zero ones. Listeners are registered on the query itself, so their ids are kept
 * here to be withdrawn later. The DataSource members that wrap a query are defined here too.
 */
#include "ui/QueryDataset.h"
#include "ui/DataSource.h"
#include "xbase/Query.h"

namespace ui {

QueryDataset::QueryDataset(xbase::Query& query) : q_(query) {}

// The query lives on after this object, so listeners still registered must be taken off it here.
QueryDataset::~QueryDataset() {
    for (int id : listeners_) q_.removeListener(id);
}

bool QueryDataset::isOpen() const { return q_.isOpen(); }
xbase::State QueryDataset::state() const { return q_.isOpen() ? xbase::State::Browse : xbase::State::Inactive; }

// The list is rebuilt when the number of columns or a name has changed, which ends references to
// its old elements.
const std::vector<xbase::FieldDef>& QueryDataset::fields() const {
    const auto& cols = q_.columns();
    bool same = cols.size() == fields_.size();
    for (std::size_t i = 0; same && i < cols.size(); ++i) same = cols[i].name == fields_[i].name;
    if (!same) {
        fields_.clear();
        for (const auto& c : cols) fields_.push_back(xbase::FieldDef{c.name, c.type, c.width, c.decimals});
    }
    return fields_;
}

int QueryDataset::fieldIndex(std::string_view name) const { return q_.fieldIndex(name); }

void QueryDataset::first() { q_.first(); }
void QueryDataset::last() { q_.last(); }
void QueryDataset::next() { q_.next(); }
void QueryDataset::prior() { q_.prior(); }
bool QueryDataset::eof() const { return q_.eof(); }
bool QueryDataset::bof() const { return q_.bof(); }
bool QueryDataset::isEmpty() const { return !q_.isOpen() || q_.isEmpty(); }
Dataset::Position QueryDataset::position() const { return q_.isOpen() ? static_cast<Position>(q_.recNo()) : 0; }
void QueryDataset::setPosition(Position p) {
    if (p == 0 || p == position()) return;
    q_.go(static_cast<int>(p));
}
void QueryDataset::refresh() {
    Position p = position();
    q_.close();
    q_.open();
    // Returns to the same row number, not the same record. From row 7, a rerun giving 5 rows stays
    // where open() left it.
    if (p && p <= static_cast<Position>(q_.recordCount())) q_.go(static_cast<int>(p));
}

std::string QueryDataset::asString(int field) const { return q_.isNull(field) ? std::string() : q_.asString(field); }
base::Currency QueryDataset::asCurrency(int field) const {
    if (q_.isNull(field)) return {};
    return base::Currency::parse(q_.asString(field));
}
double QueryDataset::asFloat(int field) const { return q_.isNull(field) ? 0.0 : q_.asFloat(field); }
base::Date QueryDataset::asDate(int field) const { return q_.isNull(field) ? base::Date() : q_.asDate(field); }
bool QueryDataset::asBoolean(int field) const { return !q_.isNull(field) && q_.asBoolean(field); }
bool QueryDataset::isBlank(int field) const { return q_.isNull(field); }

int QueryDataset::addListener(Listener l) {
    // The query's event has no field to report, so -1 is passed.
    int id = q_.addListener([l = std::move(l)](xbase::Query&, xbase::TableEvent e) { l(e, -1); });
    listeners_.push_back(id);
    return id;
}

void QueryDataset::removeListener(int id) {
    // Forgotten here as well, so the destructor doesn't remove the id again.
    std::erase(listeners_, id);
    q_.removeListener(id);
}

DataSource::DataSource(xbase::Query& query, QObject* parent) : DataSource(parent) { setQuery(&query); }

void DataSource::setQuery(xbase::Query* query) {
    setDataset(query ? std::make_shared<QueryDataset>(*query) : nullptr);
}

} // namespace ui
