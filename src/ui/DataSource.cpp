#include "ui/DataSource.h"
#include "ui/FieldLink.h"
#include "ui/Prompt.h"
#include "base/Format.h"
#include "base/Text1252.h"
#include "base/Trim.h"

#include <algorithm>

namespace ui {
namespace {

std::vector<DataSource*>& allSources() {
    static std::vector<DataSource*> v;
    return v;
}
std::map<const void*, int>& disabledCounts() {
    static std::map<const void*, int> m;
    return m;
}
std::map<const void*, int>& walkingCounts() {
    static std::map<const void*, int> m;
    return m;
}
// Counts every change of the two maps above: a source asks them again only after one, not at
// every field of every row a batch writes while its controls are disabled.
std::uint64_t quietChanges = 1;

bool isNumeric(xbase::FieldType t) {
    return t == xbase::FieldType::Numeric || t == xbase::FieldType::Float || t == xbase::FieldType::Integer;
}

} // namespace

DataSource::DataSource(QObject* parent) : QObject(parent) { allSources().push_back(this); }

DataSource::DataSource(xbase::Table& table, QObject* parent) : DataSource(parent) { setTable(&table); }

DataSource::~DataSource() {
    auto links = std::move(links_);
    links_.clear();
    for (FieldLink* l : links) l->setDataSource(nullptr);
    if (ds_ && listenerId_ >= 0) ds_->removeListener(listenerId_);
    ds_.reset();
    std::erase(allSources(), this);
}

void DataSource::setTable(xbase::Table* table) {
    setDataset(table ? std::make_shared<TableDataset>(*table) : nullptr);
}

void DataSource::setDataset(std::shared_ptr<Dataset> dataset) {
    if (ds_ && listenerId_ >= 0) ds_->removeListener(listenerId_);
    listenerId_ = -1;
    ds_ = std::move(dataset);
    quietSeenAt_ = 0;
    if (ds_) listenerId_ = ds_->addListener([this](xbase::TableEvent e, int f) { onEvent(e, f); });
    resync();
}

xbase::State DataSource::state() const { return ds_ ? ds_->state() : xbase::State::Inactive; }

void DataSource::setDisplayFormat(std::string_view field, std::string pattern) {
    formats_[base::cp1252::upper(field)].displayFormat = std::move(pattern);
    emit recordChanged();
    emit datasetChanged();
}
void DataSource::setEditFormat(std::string_view field, std::string pattern) {
    formats_[base::cp1252::upper(field)].editFormat = std::move(pattern);
    emit recordChanged();
}
void DataSource::setEditMask(std::string_view field, std::string mask) {
    formats_[base::cp1252::upper(field)].editMask = std::move(mask);
    emit activeChanged();
}

void DataSource::setFormatProvider(std::function<FieldFormat(const xbase::FieldDef&)> provider) {
    provider_ = std::move(provider);
    emit activeChanged();
    emit recordChanged();
    emit datasetChanged();
}

FieldFormat DataSource::format(std::string_view field) const {
    FieldFormat f;
    if (provider_ && ds_ && ds_->isOpen()) {
        int i = ds_->fieldIndex(field);
        if (i >= 0) f = provider_(ds_->fields()[static_cast<std::size_t>(i)]);
    }
    auto it = formats_.find(base::cp1252::upper(field));
    if (it != formats_.end()) {
        if (!it->second.displayFormat.empty()) f.displayFormat = it->second.displayFormat;
        if (!it->second.editFormat.empty()) f.editFormat = it->second.editFormat;
        if (!it->second.editMask.empty()) f.editMask = it->second.editMask;
    }
    return f;
}

std::string DataSource::displayText(int field, std::string_view given) const {
    if (!isActive() || field < 0 || field >= static_cast<int>(ds_->fields().size())) return {};
    if (state() == xbase::State::Browse && ds_->isEmpty()) return {};
    const xbase::FieldDef& fd = ds_->fields()[static_cast<std::size_t>(field)];
    try {
        if (isNumeric(fd.type)) {
            if (ds_->isBlank(field)) return {};
            std::string pattern = given.empty() ? format(fd.name).displayFormat : std::string(given);
            if (pattern.empty()) return base::trim(ds_->asString(field));
            if (fd.type != xbase::FieldType::Float && fd.decimals <= 4)
                return base::formatCurrency(pattern, ds_->asCurrency(field));
            return base::formatFloat(pattern, ds_->asFloat(field));
        }
        if (fd.type == xbase::FieldType::Date) {
            base::Date d = ds_->asDate(field);
            if (d.isBlank()) return {};
            std::string pattern = given.empty() ? format(fd.name).displayFormat : std::string(given);
            return pattern.empty() ? d.toMdy() : base::formatDate(pattern, d);
        }
        if (fd.type == xbase::FieldType::Logical) return ds_->asBoolean(field) ? "True" : "False";
        return ds_->asString(field);
    } catch (const std::exception&) {
        return {};
    }
}

std::string DataSource::editText(int field) const {
    if (!isActive() || field < 0 || field >= static_cast<int>(ds_->fields().size())) return {};
    if (state() == xbase::State::Browse && ds_->isEmpty()) return {};
    const xbase::FieldDef& fd = ds_->fields()[static_cast<std::size_t>(field)];
    try {
        if (isNumeric(fd.type)) {
            if (ds_->isBlank(field)) return {};
            std::string pattern = format(fd.name).editFormat;
            if (pattern.empty()) return base::trim(ds_->asString(field));
            if (fd.type != xbase::FieldType::Float && fd.decimals <= 4)
                return base::formatCurrency(pattern, ds_->asCurrency(field));
            return base::formatFloat(pattern, ds_->asFloat(field));
        }
        if (fd.type == xbase::FieldType::Date) return ds_->asDate(field).toMdy();
        if (fd.type == xbase::FieldType::Logical) return ds_->asBoolean(field) ? "T" : "F";
        return ds_->asString(field);
    } catch (const std::exception&) {
        return {};
    }
}

bool DataSource::canChange() const {
    if (!isActive()) return false;
    auto s = ds_->state();
    if (s == xbase::State::Edit || s == xbase::State::Insert) return true;
    return s == xbase::State::Browse && autoEdit_ && ds_->canModify();
}

bool DataSource::startEditing() {
    if (!isActive()) return false;
    auto s = ds_->state();
    if (s == xbase::State::Edit || s == xbase::State::Insert) return true;
    if (s != xbase::State::Browse || !autoEdit_ || !ds_->canModify()) return false;
    heldElsewhere_ = false;
    try {
        if (ds_->isEmpty()) ds_->append();
        else ds_->edit();
    } catch (const xbase::RecordInUse& e) {
        heldElsewhere_ = true;
        prompt().error(heldRowMessage(e));
        return false;
    } catch (const std::exception& e) {
        prompt().error(e.what());
        return false;
    }
    return ds_->state() == xbase::State::Edit || ds_->state() == xbase::State::Insert;
}

std::string DataSource::heldRowMessage(const xbase::RecordInUse& e) const {
    // The fields that name a row to its users, first found first.
    static const std::pair<const char*, const char*> keys[] = {
        {"ACCOUNT", "Account"}, {"INV_NUM", "Investor"}, {"VENDOR", "Vendor"}, {"VEND_NUM", "Vendor"},
        {"CHECK_NUM", "Check"}, {"CHECK_NO", "Check"}, {"CHECKNUM", "Check"}, {"USERNAME", "User"}};
    std::string row;
    if (ds_)
        for (const auto& [field, word] : keys) {
            const int f = ds_->fieldIndex(field);
            if (f < 0) continue;
            std::string value = ds_->asString(f);
            while (!value.empty() && value.back() == ' ') value.pop_back();
            while (!value.empty() && value.front() == ' ') value.erase(value.begin());
            if (value.empty()) continue;
            row = std::string(word) + " " + value;
            break;
        }
    if (row.empty()) row = "This row";
    return row + " is being changed by another user or window. What you typed is kept: try again once it is saved there, or press Esc to take your entry back.\n\n(" +
           e.file() + ", record " + std::to_string(e.recNo()) + ")";
}

bool DataSource::updateRecord() {
    // A copy: committing may make a control reload, never attach or detach, but be safe.
    auto links = links_;
    for (FieldLink* l : links)
        if (!l->commit()) return false;
    return true;
}

bool DataSource::commitControlsOf(const xbase::Table& table) {
    bool changed = false;
    auto sources = allSources();
    for (DataSource* src : sources) {
        if (src->table() != &table) continue;
        src->updateRecord();
        changed = changed || src->modified();
    }
    return changed || table.modified();
}

void DataSource::settleEdit(xbase::Table& table) {
    if (!table.isOpen()) return;
    const xbase::State s = table.state();
    if (s != xbase::State::Edit && s != xbase::State::Insert) return;
    if (commitControlsOf(table))
        table.post();
    else
        table.cancel();
}

bool DataSource::modified() const {
    if (ds_ && ds_->modified()) return true;
    return std::any_of(links_.begin(), links_.end(), [](FieldLink* l) { return l->pending(); });
}

namespace {

// Puts a dataset back on the row a walk started from, its end flags included: a table at its
// end (a search that found nothing) must still be there, or a choice would take the last row.
// The controls of every source over it stay quiet meanwhile.
class WalkScope {
public:
    explicit WalkScope(Dataset& ds)
        : ds_(ds), id_(ds.identity()), start_(ds.position()), atEof_(ds.eof()), atBof_(ds.bof()) {
        ++walkingCounts()[id_];
        ++quietChanges;
    }
    ~WalkScope() {
        try {
            if (start_ == 0) {
                if (atEof_) { ds_.last(); ds_.next(); }
                else ds_.first();
            } else if (ds_.position() != start_ || ds_.eof() != atEof_ || ds_.bof() != atBof_) {
                ds_.setPosition(start_);
                // From the last row a step on sets the end again (from the first, a step back).
                if (atEof_ && !ds_.eof()) ds_.next();
                else if (atBof_ && !ds_.bof()) ds_.prior();
            }
        } catch (...) {
        }
        if (--walkingCounts()[id_] == 0) walkingCounts().erase(id_);
        ++quietChanges;
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    Dataset& ds_;
    const void* id_;
    Dataset::Position start_;
    bool atEof_, atBof_;
};

} // namespace

void DataSource::walk(const std::function<void(Dataset&)>& perRow) {
    if (!isActive() || ds_->state() != xbase::State::Browse) return;
    WalkScope scope(*ds_);
    Dataset::Position prev = 0;
    for (ds_->first(); !ds_->eof() && !ds_->isEmpty(); ds_->next()) {
        Dataset::Position p = ds_->position();
        if (p == 0 || p == prev) break;   // a cursor that stopped moving
        prev = p;
        perRow(*ds_);
    }
}

int DataSource::walkFrom(Dataset::Position from, bool backward, int count,
                         const std::function<void(Dataset&)>& perRow) {
    if (!isActive() || ds_->state() != xbase::State::Browse || count <= 0) return 0;
    WalkScope scope(*ds_);
    if (from) ds_->setPosition(from);
    else if (backward) ds_->last();
    else ds_->first();
    if (ds_->isEmpty()) return 0;
    int read = 0;
    Dataset::Position prev = 0;
    // The end flags are no guide here: a table stands on its first row with bof set and on its
    // last with eof set; a step that finds no row leaves the position where it was.
    while (read < count) {
        Dataset::Position p = ds_->position();
        if (p == 0 || p == prev) break;
        prev = p;
        perRow(*ds_);
        ++read;
        if (backward) ds_->prior();
        else ds_->next();
    }
    return read;
}

void DataSource::disableControls(const void* identity) {
    if (!identity) return;
    ++disabledCounts()[identity];
    ++quietChanges;
}

void DataSource::enableControls(const void* identity) {
    auto it = disabledCounts().find(identity);
    if (it == disabledCounts().end()) return;
    if (--it->second > 0) return;
    disabledCounts().erase(it);
    ++quietChanges;
    auto sources = allSources();
    for (DataSource* s : sources)
        if (s->ds_ && s->ds_->identity() == identity && s->needsResync_) s->resync();
}

DataSource::QuietState DataSource::quietState() const {
    if (!ds_) return {};
    if (quietSeenAt_ != quietChanges) {
        const void* id = ds_->identity();
        quietSeen_.walking = walkingCounts().count(id) > 0;
        quietSeen_.disabled = disabledCounts().count(id) > 0;
        quietSeenAt_ = quietChanges;
    }
    return quietSeen_;
}

bool DataSource::controlsDisabled() const {
    return quietState().disabled;
}

bool DataSource::quiet() const {
    const QuietState q = quietState();
    return q.walking || q.disabled;
}

void DataSource::attach(FieldLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void DataSource::detach(FieldLink* link) { std::erase(links_, link); }

void DataSource::resync() {
    needsResync_ = false;
    viewKey_ = ds_ ? ds_->viewKey() : std::string();
    emit activeChanged();
    emit stateChanged();
    emit recordChanged();
    emit datasetChanged();
}

void DataSource::onEvent(xbase::TableEvent e, int field) {
    using E = xbase::TableEvent;
    const QuietState q = quietState();
    if (q.walking) return;
    if (e == E::BeforePost) {
        // Text still held by a control goes into the row before it is written; a control
        // that cannot store its text stops the post.
        if (!updateRecord()) throw PostRefused(ds_->name());
        return;
    }
    if (q.disabled) {
        needsResync_ = true;
        return;
    }
    switch (e) {
    case E::AfterOpen:
    case E::AfterClose:
        resync();
        break;
    case E::StateChanged:
        emit stateChanged();
        break;
    case E::AfterScroll:
        if (std::string key = ds_->viewKey(); key != viewKey_) {
            viewKey_ = key;
            emit datasetChanged();
        }
        emit recordChanged();
        break;
    case E::NewRecord:
    case E::AfterInsert:
        emit recordChanged();
        break;
    case E::DataChanged:
        if (field >= 0) emit fieldChanged(field);
        else { emit recordChanged(); emit datasetChanged(); }
        break;
    case E::AfterPost:
    case E::AfterCancel:
    case E::AfterDelete:
        emit stateChanged();
        emit recordChanged();
        emit datasetChanged();
        break;
    default:
        break;
    }
}

} // namespace ui
