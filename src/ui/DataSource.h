#pragma once
// Qt first: moc 6.4 cannot parse <compare> (pulled in by base/) when it comes before QObject.
#include <QObject>

#include "ui/Dataset.h"
#include "xbase/Error.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {
class Query;
}

namespace ui {

class FieldLink;

// Raised out of a post when a bound control holds text that cannot be stored (a half-typed
// date, a word in a number field). The control has already said so to the user.
class PostRefused : public xbase::Error {
public:
    explicit PostRefused(const std::string& file) : xbase::Error(file, "the row was not posted") {}
};

// What a field shows and how it is typed: display pattern (unfocused), edit pattern (focused,
// numbers), edit mask ("!99/99/0000;1;_").
struct FieldFormat {
    std::string displayFormat;
    std::string editFormat;
    std::string editMask;
};

// The link between a dataset (table cursor or query result) and the controls bound to it. It
// follows the dataset's state, position and data and tells the controls; a control's change
// puts the row into edit mode unless autoEdit is off (then only an explicit edit, from the
// program or a navigator, lets the controls change the row).
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    DataSource(xbase::Table& table, QObject* parent = nullptr);
    DataSource(xbase::Query& query, QObject* parent = nullptr);
    ~DataSource() override;

    // The table must outlive the source (or be unset first).
    void setTable(xbase::Table* table);
    // The query's result rows (read-only); the query must outlive the source.
    void setQuery(xbase::Query* query);
    void setDataset(std::shared_ptr<Dataset> dataset);
    Dataset* dataset() const { return ds_.get(); }
    xbase::Table* table() const { return ds_ ? ds_->table() : nullptr; }

    bool isActive() const { return ds_ && ds_->isOpen(); }
    xbase::State state() const;
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool on) { autoEdit_ = on; emit stateChanged(); }

    // Formats by field name (any case).
    void setDisplayFormat(std::string_view field, std::string pattern);
    void setEditFormat(std::string_view field, std::string pattern);
    void setEditMask(std::string_view field, std::string mask);
    // Formats by the field's name and type for every field of whatever table the source shows
    // (the data module's rules); a format set by name above wins over it.
    void setFormatProvider(std::function<FieldFormat(const xbase::FieldDef&)> provider);
    FieldFormat format(std::string_view field) const;

    // The current row's field as shown (display pattern) and as typed (edit pattern); empty
    // when there is no current row or the field is blank.
    // A pattern given overrides the source's for the field.
    std::string displayText(int field, std::string_view pattern = {}) const;
    std::string editText(int field) const;

    // Whether a bound control may change the row now: the row is being edited, or it is in
    // browse, writable, and autoEdit is on.
    bool canChange() const;
    // Called by a control the user changed: puts the row into edit mode (an empty dataset
    // gets a new row). False when the row cannot change; an engine refusal (a lock held
    // elsewhere) has been shown.
    bool startEditing();
    // Whether the last startEditing was refused because another user or window holds the row.
    bool heldElsewhere() const { return heldElsewhere_; }
    // The message for a row that another user or window holds: the row by its key (account,
    // investor, vendor, check) when the table has one, and that the typed entry is kept.
    std::string heldRowMessage(const xbase::RecordInUse& e) const;
    // Every bound control writes what it holds but has not stored yet. False when one refused
    // (it has shown why and kept the focus).
    bool updateRecord();
    // Whether the row or a bound control holds changes.
    bool modified() const;

    // Runs perRow on every row from first to last and returns to the row it started on; the
    // controls of every source over this dataset stay quiet meanwhile. Only in browse state.
    void walk(const std::function<void(Dataset&)>& perRow);
    // Runs perRow on at most count rows in the dataset's order from the row at `from` (0: the
    // first row, or the last when backward), that row first, then on towards the last row (or
    // back towards the first), and returns to the row it started on as walk does. Returns the
    // rows read: fewer than count when the walk met the end. Only in browse state.
    int walkFrom(Dataset::Position from, bool backward, int count, const std::function<void(Dataset&)>& perRow);

    // Controls of every source over the same table or query stop following it (a loop that
    // moves the cursor) until the matching enable, which brings them up to date.
    static void disableControls(const void* identity);
    // Before code outside the controls decides whether to post the row of a table (closing a
    // window, releasing a table): every control bound to it through any source stores what it
    // holds. Returns whether the row or any control then holds changes.
    static bool commitControlsOf(const xbase::Table& table);
    // Ends a pending edit or insert of the table: posted when it holds a change (in the row or
    // still in a control), cancelled otherwise. A table at rest is left alone.
    static void settleEdit(xbase::Table& table);
    static void enableControls(const void* identity);
    bool controlsDisabled() const;

    // For FieldLink.
    void attach(FieldLink* link);
    void detach(FieldLink* link);

signals:
    void activeChanged();         // opened, closed or another dataset: field numbers may differ
    void stateChanged();
    void recordChanged();         // another row is current, or the whole row changed
    void fieldChanged(int field);
    void datasetChanged();        // rows came, went or may be in another order

private:
    void onEvent(xbase::TableEvent e, int field);
    void resync();
    bool quiet() const;
    // Whether a walk over the dataset is under way, and whether its controls are disabled, as
    // last looked up; looked up again once a walk or a disable began or ended anywhere.
    struct QuietState {
        bool walking = false;
        bool disabled = false;
    };
    QuietState quietState() const;

    std::shared_ptr<Dataset> ds_;
    int listenerId_ = -1;
    bool autoEdit_ = true;
    std::map<std::string, FieldFormat> formats_;
    std::function<FieldFormat(const xbase::FieldDef&)> provider_;
    std::vector<FieldLink*> links_;
    bool needsResync_ = false;
    bool heldElsewhere_ = false;
    std::string viewKey_;
    mutable QuietState quietSeen_;
    mutable std::uint64_t quietSeenAt_ = 0;  // 0: not looked up for this dataset yet
};

// Scope of DataSource::disableControls.
class ControlsDisabled {
public:
    explicit ControlsDisabled(xbase::Table& table) : id_(&table) { DataSource::disableControls(id_); }
    explicit ControlsDisabled(const DataSource& src)
        : id_(src.dataset() ? src.dataset()->identity() : nullptr) { DataSource::disableControls(id_); }
    ~ControlsDisabled() { DataSource::enableControls(id_); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    const void* id_;
};

} // namespace ui
