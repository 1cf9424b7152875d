/*
 * Fills a combo box from the rows of one data source and stores the chosen key in a field of
 * another through link_. rebuild() fills model_ and rows_ in step, so a combo index also finds the
 * row's key and position; showKey() and chosen() rely on this. key_ holds the current key without
 * trailing spaces and outlasts a rebuild. Changes in the lookup source set dirty_ and start a
 * timer, so the list is read again shortly after or when it is opened. loading_ is set while the
 * code itself changes the model or the selection.
 */
#include "ui/LookupCombo.h"
#include "ui/DbControls.h"
#include "ui/Text.h"
#include "base/Text1252.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace ui {
namespace {

// Text of spaces alone becomes empty. Keys are trimmed this way wherever they enter, so that they
// compare equal whatever the field's width.
std::string rtrim(std::string s) {
    auto e = s.find_last_not_of(' ');
    s.erase(e == std::string::npos ? 0 : e + 1);
    return s;
}

} // namespace

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent), link_(this) {
    link_.load = [this] { load(); };
    model_ = new QStandardItemModel(this);
    setModel(model_);
    view_ = new QTableView;
    view_->setObjectName(QStringLiteral("LookupList"));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->hide();
    view_->setShowGrid(false);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The combo box takes ownership of the view, which is why it was created without a parent.
    setView(view_);
    // Each start() begins the interval again, so a burst of signals leads to one rebuild, 20 ms
    // after the last of them.
    rebuildTimer_.setSingleShot(true);
    rebuildTimer_.setInterval(20);
    connect(&rebuildTimer_, &QTimer::timeout, this, &LookupCombo::rebuild);
    // activated comes from the user's choice and not from setCurrentIndex(), so showKey() does not
    // store anything.
    connect(this, &QComboBox::activated, this, &LookupCombo::chosen);
}

LookupCombo::LookupCombo(const QString& objectName, QWidget* parent) : LookupCombo(parent) {
    setObjectName(objectName);
}

void LookupCombo::setLookupSource(DataSource* src) {
    if (lookup_) disconnect(lookup_, nullptr, this, nullptr);
    lookup_ = src;
    if (lookup_) {
        connect(lookup_, &DataSource::datasetChanged, this, &LookupCombo::scheduleRebuild);
        connect(lookup_, &DataSource::activeChanged, this, &LookupCombo::scheduleRebuild);
    }
    rebuild();
}

void LookupCombo::setLookupField(std::string name) {
    keyField_ = std::move(name);
    rebuild();
}

// Titles and widths go with the fields by index and may be shorter lists. A missing title falls
// back to the field name; a missing or zero width fits the column to its contents.
void LookupCombo::setListFields(std::vector<std::string> fields, std::vector<std::string> titles,
                                std::vector<int> widths) {
    listFields_ = std::move(fields);
    titles_ = std::move(titles);
    widths_ = std::move(widths);
    rebuild();
}

void LookupCombo::setDisplayField(std::string name) {
    displayField_ = std::move(name);
    rebuild();
}

void LookupCombo::setMeaningField(std::string name) {
    meaningField_ = std::move(name);
    rebuild();
}

std::string LookupCombo::lookupValue() const { return key_; }

// The key is kept even when no row has it; the box then shows no selection until a rebuild finds
// one. The linked field is not written and changed() is not emitted.
void LookupCombo::setLookupValue(std::string_view key) {
    key_ = rtrim(std::string(key));
    showKey(key_);
}

int LookupCombo::rowCount() const { return static_cast<int>(rows_.size()); }

void LookupCombo::refreshList() { rebuild(); }

void LookupCombo::scheduleRebuild() {
    dirty_ = true;
    rebuildTimer_.start();
}

void LookupCombo::rebuild() {
    // A rebuild still waiting is covered by this one.
    rebuildTimer_.stop();
    loading_ = true;
    model_->clear();
    rows_.clear();
    loading_ = false;
    if (!lookup_ || !lookup_->isActive() || keyField_.empty()) {
        // Without an active source the list stays marked, so opening it tries again. A missing key
        // field name does not mark it, as setting the name rebuilds anyway.
        dirty_ = !lookup_ || !lookup_->isActive();
        return;
    }
    // The rows are walked only while the source is browsing. Until then the list is empty and the
    // timer comes back every 20 ms.
    if (lookup_->state() != xbase::State::Browse) {
        // The rows are read again once the lookup source is back in browse.
        scheduleRebuild();
        return;
    }
    Dataset* ds = lookup_->dataset();
    int key = ds->fieldIndex(keyField_);
    if (key < 0) return;
    std::vector<std::string> shown = listFields_.empty() ? std::vector<std::string>{keyField_} : listFields_;
    std::vector<int> cols;
    // An unknown list field gives -1 and shows as an empty cell, which keeps the later columns
    // aligned with their titles and widths.
    for (const auto& f : shown) cols.push_back(ds->fieldIndex(f));
    // The key with its meaning stands in a last column, out of the list's sight.
    int meaning = meaningField_.empty() ? -1 : ds->fieldIndex(meaningField_);
    const bool withMeaning = meaning >= 0;
    loading_ = true;
    // Set before any row is added, so titles and widths have columns to go to even if the source
    // has no rows.
    model_->setColumnCount(static_cast<int>(cols.size()) + (withMeaning ? 1 : 0));
    try {
        lookup_->walk([&](Dataset& d) {
            // The position is kept so that chosen() can move the lookup source to this very row.
            rows_.push_back(Row{d.position(), rtrim(d.asString(key))});
            QList<QStandardItem*> items;
            for (int c : cols) {
                auto* item = new QStandardItem(c >= 0 ? toQ(lookup_->displayText(c)) : QString());
                item->setEditable(false);
                items.append(item);
            }
            if (withMeaning) {
                // Key "A1" with meaning "Active" reads "A1 = Active"; with an empty meaning just
                // "A1".
                std::string text = rows_.back().key;
                std::string m = rtrim(lookup_->displayText(meaning));
                if (!m.empty()) text += " = " + m;
                auto* item = new QStandardItem(toQ(text));
                item->setEditable(false);
                items.append(item);
            }
            model_->appendRow(items);
        });
    } catch (const std::exception&) {
        // A file that cannot be read to the end lists the rows read so far.
    }
    // The header shows only if at least one title was given; otherwise the field names are set but
    // stay hidden.
    bool titled = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        QString title = i < titles_.size() ? toQ(titles_[i]) : toQ(shown[i]);
        if (i < titles_.size() && !titles_[i].empty()) titled = true;
        model_->setHeaderData(static_cast<int>(i), Qt::Horizontal, title);
    }
    view_->horizontalHeader()->setVisible(titled);
    int total = 0;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        int w = i < widths_.size() ? widths_[i] : 0;
        if (w > 0) view_->setColumnWidth(static_cast<int>(i), w);
        else view_->resizeColumnToContents(static_cast<int>(i));
        total += view_->columnWidth(static_cast<int>(i));
    }
    // Keeps the popup at least as wide as the listed columns, even when the box itself is
    // narrower. The meaning column is not counted.
    view_->setMinimumWidth(total + 4);
    // The closed box shows the first column unless the display field is among the listed ones,
    // compared without regard to case. A meaning column overrides both: with two listed fields it
    // is column 2.
    int display = 0;
    if (!displayField_.empty())
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (base::cp1252::upper(shown[i]) == base::cp1252::upper(displayField_)) display = static_cast<int>(i);
    if (withMeaning) {
        display = static_cast<int>(cols.size());
        view_->setColumnHidden(display, true);
    }
    setModelColumn(display);
    loading_ = false;
    dirty_ = false;
    // Clearing the model lost the selection, so it is found again from the key.
    showKey(key_);
}

// An empty key matches no row, even one whose key is blank. Among duplicate keys the first row
// wins.
int LookupCombo::rowOfKey(const std::string& key) const {
    if (key.empty()) return -1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == key) return static_cast<int>(i);
    return -1;
}

void LookupCombo::showKey(const std::string& key) {
    loading_ = true;
    setCurrentIndex(rowOfKey(key));
    loading_ = false;
}

void LookupCombo::load() {
    if (!link_.bound()) return;
    std::string k;
    Dataset* ds = link_.dataset();
    // A browsing dataset without rows has no value to read, so the key becomes empty. A read that
    // fails gives an empty key too.
    if (!(link_.dataSource()->state() == xbase::State::Browse && ds->isEmpty())) {
        try { k = rtrim(ds->asString(link_.field())); } catch (const std::exception&) {}
    }
    key_ = k;
    showKey(key_);
}

void LookupCombo::chosen(int index) {
    if (loading_ || index < 0 || index >= static_cast<int>(rows_.size())) return;
    // A copy, so the key and position stay valid if a step below rebuilds rows_.
    Row r = rows_[static_cast<std::size_t>(index)];
    if (link_.bound()) {
        // If the row cannot be edited or the write fails, the box goes back to the field's value
        // and changed() is not emitted.
        if (!link_.beginChange() || !link_.write([&](Dataset& ds, int f) { storeText(ds, f, r.key); })) {
            link_.reload();
            return;
        }
        // write() has already stored the key, so commit() has nothing left to do.
        link_.setPending(false);
    }
    key_ = r.key;
    // The lookup source follows the choice only while browsing, so an edit open there is left
    // alone. If the move fails, the choice still stands.
    if (lookup_ && lookup_->isActive() && lookup_->state() == xbase::State::Browse) {
        try {
            lookup_->dataset()->setPosition(r.pos);
        } catch (const std::exception&) {
        }
    }
    // Emitted after key_ is set, so a slot calling lookupValue() gets the new key.
    emit changed();
}

void LookupCombo::showPopup() {
    // Does not wait for the timer, so the list opens with the current rows.
    if (dirty_) rebuild();
    QComboBox::showPopup();
}

void LookupCombo::focusInEvent(QFocusEvent* e) {
    QComboBox::focusInEvent(e);
    // Focus changes for other reasons reach the base class but emit no signal; focusOutEvent()
    // works the same way.
    if (isControlFocusChange(e->reason())) emit entered();
}

void LookupCombo::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    if (isControlFocusChange(e->reason())) emit exited();
}

} // namespace ui
