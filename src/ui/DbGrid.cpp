/*
 * A table view and its model show the records of a data source, and the current row of the grid
 * and the current record of the source follow each other. The model copies cell texts into rows it
 * holds, either all of them or a window around the current record, and reads the record being
 * edited straight from the source. Changes in the source reach the model by signals, and most
 * re-reads end in reloaded, on which the grid sets widths and follows the source. Reading moves
 * the dataset's cursor, so rows are read only while no edit is open.
 */
#include "ui/DbGrid.h"
#include "ui/DbControls.h"
#include "ui/FieldLink.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cctype>
#include <iterator>

namespace ui {
namespace {

bool isNumberType(xbase::FieldType t) {
    return t == xbase::FieldType::Numeric || t == xbase::FieldType::Float || t == xbase::FieldType::Integer;
}

} // namespace

// The name is put in upper case first, so the lookup and the fallback both ignore the case given.
// A name not in the table is split at its underscores: "chk_date" becomes "CHK_DATE" and then "Chk
// Date".
std::string GridCaption(std::string_view field) {
    // Keys and captions are views of string literals, which live as long as the program, so the
    // static map owns no text.
    static const std::unordered_map<std::string_view, std::string_view> known = {
        {"ACCOUNT", "Account #"},      {"INV_NUM", "Investor #"},        {"INV_NAME", "Investor Name"},
        {"AMT_INVEST", "Amount Invested"}, {"PAYMENT", "Payment"},       {"PRCT_SHARE", "Percent Share"},
        {"SRVC_FEE", "Servicing Fee"}, {"SRVC_DIFF", "Diff Servicing Fee"}, {"SRVC_D_P", "Fee $ or %"},
        {"SRVC_MIN", "Minimum Fee"},   {"INV_PPP", "Inv PPP"},           {"INV_LATE", "Inv Late Fee"},
        {"DATE_IN", "Date In"},        {"DAYS_IN", "Days In"},           {"DATE_OUT", "Date Out"},
        {"REC_POS", "Position"},       {"REC_NUM", "Record #"},          {"Q_SENT", "Form Sent"},
        {"Q_RETURNED", "Returned"},    {"Q_REVIEWED", "Reviewed"},       {"FILE", "File Name"},
        {"PUB_DATE", "Date Published"}, {"YR_1", "1 Year"},              {"YR_2", "2 Years"},
        {"YR_3", "3 Years"},           {"YR_5", "5 Years"},              {"YR_7", "7 Years"},
        {"YR_10", "10 Years"},         {"YR_20", "20 Years"},            {"YR_30", "30 Years"},
    };
    std::string name(field);
    // toupper is undefined for negative values, so each char goes through unsigned char before it
    // is passed on.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (auto it = known.find(name); it != known.end()) return std::string(it->second);
    std::string out;
    bool start = true;
    for (char ch : name) {
        if (ch == '_') {
            // A blank is added only after a word, so leading and doubled underscores leave no
            // extra ones: "_A__B" gives "A B".
            if (!out.empty() && out.back() != ' ') out += ' ';
            start = true;
            continue;
        }
        out += start ? ch : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        start = false;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// ---------------------------------------------------------------- DatasetModel

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {
    // Each start() of a running timer begins the interval anew, so a burst of changes closer
    // together than 20 ms ends in one reload, 20 ms after the last of them.
    timer_.setSingleShot(true);
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, &DatasetModel::reload);
}

void DatasetModel::setDataSource(DataSource* src) {
    // The old source must be cut off first, or its signals would go on changing rows that now
    // belong to another source.
    if (src_) disconnect(src_, nullptr, this, nullptr);
    src_ = src;
    if (src_) {
        // A change of the rows waits for the timer, while opening or closing is read at once, so
        // that the grid doesn't keep showing the rows of a closed source.
        connect(src_, &DataSource::datasetChanged, this, &DatasetModel::schedule);
        connect(src_, &DataSource::activeChanged, this, &DatasetModel::reload);
        connect(src_, &DataSource::fieldChanged, this, &DatasetModel::fieldChanged);
        connect(src_, &DataSource::recordChanged, this, &DatasetModel::refreshCurrent);
        connect(src_, &DataSource::stateChanged, this, [this] {
            // The record being inserted has no entry in rows_; it is shown as row number
            // rows_.size(). With 5 rows held it is row 5, and the same number n serves for adding
            // and for removing it.
            bool inserting = src_->state() == xbase::State::Insert;
            int n = static_cast<int>(rows_.size());
            if (inserting && !insertRow_) {
                beginInsertRows({}, n, n);
                insertRow_ = true;
                endInsertRows();
            } else if (!inserting && insertRow_) {
                beginRemoveRows({}, n, n);
                insertRow_ = false;
                endRemoveRows();
                // A posted record belongs somewhere among the others and a cancelled one nowhere;
                // reading the rows again settles both.
                schedule();
            }
        });
    }
    reload();
}

void DatasetModel::setColumns(std::vector<GridColumn> columns) {
    columns_ = std::move(columns);
    reload();
}

void DatasetModel::schedule() { timer_.start(); }

// The result runs parallel to shown_. A negative number marks a column without a field, which
// cell() shows blank and flags() and setData() keep from being edited.
std::vector<int> DatasetModel::fieldNumbers() const {
    std::vector<int> out;
    Dataset* ds = src_ ? src_->dataset() : nullptr;
    for (const auto& c : shown_) out.push_back(ds ? ds->fieldIndex(c.field) : -1);
    return out;
}

// The text comes from the record the dataset stands on, not from a row number, so a caller must
// have the cursor on the record it wants.
QString DatasetModel::cell(int column) const {
    int f = fields_[static_cast<std::size_t>(column)];
    if (f < 0) return QString();
    const GridColumn& c = shown_[static_cast<std::size_t>(column)];
    // The hook gets the edit text, the same as in data() for an editor, so the cell and its editor
    // show the same replacement.
    if (c.shown) return toQ(c.shown(src_->editText(f)));
    return logicalText(f, src_->displayText(f));
}

// A logical field reads Yes or No in a grid, as a user says it ("True"/"False" are the
// program's words); typing Y or N (or T or F) into the cell stores it.
QString DatasetModel::logicalText(int field, const std::string& text) const {
    // An empty text stays empty, so a logical field without a value isn't shown as "No".
    if (text.empty() || src_->dataset()->fields()[static_cast<std::size_t>(field)].type != xbase::FieldType::Logical)
        return toQ(text);
    return src_->dataset()->asBoolean(field) ? QStringLiteral("Yes") : QStringLiteral("No");
}

void DatasetModel::reload() {
    // This read does the work of the pending one, so the timer is stopped even when the read is
    // put off below.
    timer_.stop();
    bool active = src_ && src_->isActive();
    // Reading the rows moves the cursor, which an edit in progress forbids; the post or cancel
    // that ends it asks again.
    if (active && src_->state() != xbase::State::Browse && src_->state() != xbase::State::Inactive) return;
    // The view must hear of the reset before the rows change. The return above comes earlier, so a
    // read that is put off leaves the rows shown as they are.
    beginResetModel();
    rows_.clear();
    index_.clear();
    insertRow_ = false;
    shown_.clear();
    if (active) {
        if (columns_.empty()) {
            for (const auto& f : src_->dataset()->fields()) shown_.push_back(GridColumn{f.name, {}, 0, false});
        } else {
            shown_ = columns_;
        }
    }
    // The numbers are found after shown_ is filled and before the first row is read, since readRow
    // makes one cell for each of them.
    fields_ = fieldNumbers();
    // Both ends count as reached unless readWindow finds otherwise, so a closed, empty or
    // unwindowed model has nothing more to fetch.
    atStart_ = atEnd_ = true;
    if (active) {
        try {
            if (windowed_) {
                readWindow();
            } else {
                src_->walk([&](Dataset& d) {
                    // The size before the push is the number the row is about to get: the first
                    // record is entered as 0.
                    index_[d.position()] = static_cast<int>(rows_.size());
                    rows_.push_back(readRow(d));
                });
            }
        } catch (const std::exception&) {
            // A file that cannot be read to the end shows the rows read so far.
            indexRows();
        }
    }
    endResetModel();
    // This comes after the reset has ended, because the grid answers by asking the model for its
    // columns and its current row.
    emit reloaded();
}

// Only the position is taken from d; the cells are read through src_. So d must be the source's
// own dataset, standing on the record to copy.
DatasetModel::Row DatasetModel::readRow(Dataset& d) const {
    Row r{d.position(), {}};
    r.cells.reserve(fields_.size());
    for (std::size_t c = 0; c < fields_.size(); ++c) r.cells.push_back(cell(static_cast<int>(c)));
    return r;
}

void DatasetModel::indexRows() {
    index_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) index_[rows_[i].pos] = static_cast<int>(i);
}

// One row more than count is asked for, because `from` is visited too. With count 100 and 40 rows
// beyond, 41 visits are fewer than 101 and metEnd becomes true. With exactly 100 beyond, it stays
// false, and the next call finds no rows and sets it.
std::vector<DatasetModel::Row> DatasetModel::readOn(Dataset::Position from, bool backward, int count, bool& metEnd) {
    std::vector<Row> rows;
    // The walk starts on `from` itself, which is held already.
    const int read = src_->walkFrom(from, backward, count + 1, [&](Dataset& d) {
        if (d.position() != from) rows.push_back(readRow(d));
    });
    metEnd = read < count + 1;
    // A backward walk meets the nearest row first; callers need the rows in the order of the
    // table.
    if (backward) std::reverse(rows.begin(), rows.end());
    return rows;
}

void DatasetModel::setWindowed(bool on) {
    if (windowed_ == on) return;
    windowed_ = on;
    reload();
}

void DatasetModel::readWindow() {
    Dataset* ds = src_->dataset();
    if (ds->isEmpty()) return;
    // Past the end the table still stands on its last row: the window ends there.
    const Dataset::Position anchor = ds->position();
    // Position 0 stands for no row here, as it does in positionOf.
    if (anchor == 0) return;
    // The rows before the anchor come without it, and the forward walk below begins on it, so it
    // is held once.
    rows_ = readOn(anchor, true, WindowRows, atStart_);
    const int before = static_cast<int>(rows_.size());
    src_->walkFrom(anchor, false, WindowRows, [&](Dataset& d) { rows_.push_back(readRow(d)); });
    // Only the rows from the anchor on are counted. If 70 came before it and 30 from it on, 30 is
    // less than 100 and the end is reached; a full 100 leaves the question to fetchMore.
    atEnd_ = static_cast<int>(rows_.size()) - before < WindowRows;
    indexRows();
}

// The view would ask for more rows by itself while a re-read is still being laid out (its last
// row seemingly on the screen); the grid asks instead, once its view stands at the end.
bool DatasetModel::canFetchMore(const QModelIndex&) const { return false; }

void DatasetModel::fetchMore(const QModelIndex& parent) {
    // While a row is being inserted, the number after the held rows is taken by it, and in any
    // state but Browse the cursor must not be moved.
    if (!windowed_ || parent.isValid() || atEnd_ || rows_.empty() || insertRow_ || !src_ || !src_->isActive() ||
        src_->state() != xbase::State::Browse)
        return;
    std::vector<Row> more;
    try {
        // The rows are read before the view is told, since beginInsertRows needs their number and
        // a failed read must leave the model unchanged.
        more = readOn(rows_.back().pos, false, WindowRows, atEnd_);
    } catch (const std::exception&) {
        // A failed read counts as the end, so that further scrolling doesn't repeat it; the next
        // reload sets the mark anew.
        atEnd_ = true;
    }
    if (more.empty()) return;
    const int n = static_cast<int>(rows_.size());
    // The last number is inclusive: with 100 rows held and 100 more read, the new ones are 100 to
    // 199. An empty range isn't allowed, hence the return above.
    beginInsertRows({}, n, n + static_cast<int>(more.size()) - 1);
    for (Row& r : more) {
        index_[r.pos] = static_cast<int>(rows_.size());
        rows_.push_back(std::move(r));
    }
    endInsertRows();
}

bool DatasetModel::canFetchBefore() const {
    return windowed_ && !atStart_ && !rows_.empty() && !insertRow_ && src_ && src_->isActive() &&
           src_->state() == xbase::State::Browse;
}

// The caller needs the number returned to find its rows again, since each row held before moves
// down by that many.
int DatasetModel::fetchBefore() {
    if (!canFetchBefore()) return 0;
    std::vector<Row> more;
    try {
        more = readOn(rows_.front().pos, true, WindowRows, atStart_);
    } catch (const std::exception&) {
        atStart_ = true;
    }
    if (more.empty()) return 0;
    const int n = static_cast<int>(more.size());
    beginInsertRows({}, 0, n - 1);
    rows_.insert(rows_.begin(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    // The old row numbers are all out of date now: after 100 new rows, row 0 is row 100. The index
    // is rebuilt before the view is told, so that currentRow answers correctly to whoever asks
    // during the signal.
    indexRows();
    endInsertRows();
    return n;
}

int DatasetModel::rowOf(Dataset::Position p) const {
    auto it = index_.find(p);
    return it == index_.end() ? -1 : it->second;
}

Dataset::Position DatasetModel::positionOf(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return 0;
    return rows_[static_cast<std::size_t>(row)].pos;
}

int DatasetModel::currentRow() const {
    if (!src_ || !src_->isActive()) return -1;
    // This is tested before the dataset is asked, because the record being inserted isn't in
    // index_ and may be the first of an empty table.
    if (insertRow_) return static_cast<int>(rows_.size());
    Dataset* ds = src_->dataset();
    if (ds->isEmpty()) return -1;
    return rowOf(ds->position());
}

bool DatasetModel::isCurrent(int row) const {
    if (!src_ || !src_->isActive()) return false;
    if (insertRow_) return row == static_cast<int>(rows_.size());
    return row < static_cast<int>(rows_.size()) && rows_[static_cast<std::size_t>(row)].pos == src_->dataset()->position();
}

void DatasetModel::fieldChanged(int field) {
    int r = currentRow();
    if (r < 0) return;
    // The loop goes on after a match, since the same field may stand in more than one column.
    for (std::size_t c = 0; c < fields_.size(); ++c) {
        if (fields_[c] != field) continue;
        // The row being inserted has no stored cells to bring up to date; data() reads it live, so
        // the signal alone is enough for it.
        if (r < static_cast<int>(rows_.size())) rows_[static_cast<std::size_t>(r)].cells[c] = cell(static_cast<int>(c));
        QModelIndex i = index(r, static_cast<int>(c));
        emit dataChanged(i, i);
    }
}

void DatasetModel::refreshCurrent() {
    int r = currentRow();
    // Without columns, the last column number in the signal below would be -1.
    if (r < 0 || fields_.empty()) return;
    if (r < static_cast<int>(rows_.size()))
        for (std::size_t c = 0; c < fields_.size(); ++c)
            rows_[static_cast<std::size_t>(r)].cells[c] = cell(static_cast<int>(c));
    emit dataChanged(index(r, 0), index(r, static_cast<int>(fields_.size()) - 1));
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(rows_.size()) + (insertRow_ ? 1 : 0);
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !src_) return {};
    int r = index.row(), c = index.column();
    if (c < 0 || c >= static_cast<int>(fields_.size())) return {};
    // Outside Browse, the current row is read from the source so that typed values show at once.
    // Other rows use their stored texts, as reading them would mean moving the cursor.
    bool live = isCurrent(r) && src_->state() != xbase::State::Browse;
    switch (role) {
    case Qt::DisplayRole:
        if (live || r >= static_cast<int>(rows_.size())) return isCurrent(r) ? cell(c) : QString();
        return rows_[static_cast<std::size_t>(r)].cells[static_cast<std::size_t>(c)];
    case Qt::EditRole: {
        int f = fields_[static_cast<std::size_t>(c)];
        // The edit text can be had only for the record the cursor is on. An editor opened on
        // another row starts with the stored display text.
        if (isCurrent(r) && f >= 0) {
            const GridColumn& col = shown_[static_cast<std::size_t>(c)];
            if (col.shown) return toQ(col.shown(src_->editText(f)));
            return logicalText(f, src_->editText(f));
        }
        if (r < static_cast<int>(rows_.size())) return rows_[static_cast<std::size_t>(r)].cells[static_cast<std::size_t>(c)];
        return {};
    }
    case Qt::TextAlignmentRole: {
        int f = fields_[static_cast<std::size_t>(c)];
        if (f >= 0 && isNumberType(src_->dataset()->fields()[static_cast<std::size_t>(f)].type))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return {};
    if (section < 0 || section >= static_cast<int>(shown_.size())) return {};
    const GridColumn& c = shown_[static_cast<std::size_t>(section)];
    return toQ(c.title.empty() ? GridCaption(c.field) : c.title);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    int c = index.column();
    // The source is asked at each call, so cells become editable or not along with it. A column
    // without a field is never editable, as there is nowhere to store its text.
    if (!readOnly_ && src_ && src_->canChange() && c < static_cast<int>(shown_.size()) &&
        !shown_[static_cast<std::size_t>(c)].readOnly && fields_[static_cast<std::size_t>(c)] >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !src_ || !src_->isActive()) return false;
    int c = index.column();
    int f = fields_[static_cast<std::size_t>(c)];
    if (f < 0) return false;
    Dataset* ds = src_->dataset();
    const std::string& name = ds->fields()[static_cast<std::size_t>(f)].name;
    // The text is checked before anything else happens, so a refused one neither moves the cursor
    // nor starts an edit.
    auto text = typedText(value.toString(), name);
    if (!text) return false;
    try {
        if (!isCurrent(index.row())) {
            // Writing to another row means moving to it, which is allowed only while no edit is
            // open. The move must come before startEditing, or the wrong record would be changed.
            if (src_->state() != xbase::State::Browse) return false;
            ds->setPosition(positionOf(index.row()));
        }
        if (!src_->startEditing()) return false;
        const GridColumn& col = shown_[static_cast<std::size_t>(c)];
        if (col.store) {
            if (!col.store(*ds, f, *text)) return false;
        } else {
            storeText(*ds, f, *text);
        }
    } catch (const std::exception& e) {
        prompt().error(e.what());
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

// ---------------------------------------------------------------- DbGrid

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), model_(new DatasetModel(this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The focus is watched for the whole application, because it may go to a child such as a cell
    // editor, which gives the grid itself no focus event on leaving.
    connect(qApp, &QApplication::focusChanged, this, &DbGrid::focusMoved);
    connect(model_, &DatasetModel::reloaded, this, [this] {
        applyWidths();
        follow();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Reading changes the scroll range, so it waits until this signal has been dealt with, and
        // the bar is looked at again then.
        if (value == verticalScrollBar()->minimum() && model_->canFetchBefore())
            QTimer::singleShot(0, this, &DbGrid::fetchAbove);
        if (value == verticalScrollBar()->maximum() && model_->windowed())
            QTimer::singleShot(0, this, [this] {
                const QScrollBar* bar = verticalScrollBar();
                // When the rows all fit, minimum and maximum are equal and the bar seems to be at
                // its end; the first test keeps that from setting off a read.
                if (bar->maximum() > bar->minimum() && bar->value() == bar->maximum()) model_->fetchMore({});
            });
    });
}

void DbGrid::fetchAbove() {
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() > bar->minimum() && bar->value() == bar->minimum()) readAbove();
}

void DbGrid::readAbove() {
    // rowAt gives -1 when no row lies at the top, which is taken as row 0.
    const int top = std::max(0, rowAt(0));
    const int n = model_->fetchBefore();
    if (n == 0) return;
    // The rows shown stay where they were on the screen.
    updateGeometries();
    // If row 3 was at the top and 100 rows came in before it, it is row 103 now and is scrolled
    // back to the top.
    scrollTo(model_->index(top + n, std::max(0, columnAt(0))), QAbstractItemView::PositionAtTop);
}

DbGrid::DbGrid(const QString& objectName, QWidget* parent) : DbGrid(parent) { setObjectName(objectName); }

// The focus moves while the widget part is torn down, after this part is gone.
DbGrid::~DbGrid() { disconnect(qApp, nullptr, this, nullptr); }

void DbGrid::setDataSource(DataSource* src) {
    if (DataSource* old = model_->dataSource()) disconnect(old, nullptr, this, nullptr);
    model_->setDataSource(src);
    if (src) {
        // The model connected its own slots just above, and Qt calls slots in the order of
        // connection. So the row being inserted has been added or removed by the time follow asks
        // for the current row.
        connect(src, &DataSource::recordChanged, this, &DbGrid::follow);
        connect(src, &DataSource::stateChanged, this, &DbGrid::follow);
    }
    follow();
}

void DbGrid::setColumns(std::vector<GridColumn> columns) { model_->setColumns(std::move(columns)); }

void DbGrid::setReadOnly(bool on) {
    model_->setReadOnly(on);
    // The model's flag refuses editing cell by cell; the triggers also keep the view from trying
    // to open an editor.
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
}

void DbGrid::setRowSelect(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DbGrid::applyWidths() {
    // Widths are set when the columns are new; a width the user dragged stays after a re-read.
    QString shape;
    // The titles, each ended by a separator, identify the set of columns; without it "AB", "C" and
    // "A", "BC" would look the same.
    for (int c = 0; c < model_->columnCount(); ++c)
        shape += model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() + QLatin1Char('\x01');
    if (shape == widthShape_) return;
    widthShape_ = shape;
    const auto& cols = model_->columns();
    for (int c = 0; c < model_->columnCount(); ++c) {
        // When no columns were given, the model shows every field and cols is empty, so each width
        // is fitted to the contents.
        int w = c < static_cast<int>(cols.size()) ? cols[static_cast<std::size_t>(c)].width : 0;
        if (w > 0) setColumnWidth(c, w);
        else resizeColumnToContents(c);
    }
}

std::string DbGrid::cellText(int row, int column) const {
    return fromQ(model_->data(model_->index(row, column), Qt::DisplayRole).toString());
}

int DbGrid::currentRowNumber() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// This is the way from the source to the grid; currentChanged is the way back. A pending reload
// needs no second one here, as it ends in reloaded, which calls this again.
void DbGrid::follow() {
    DataSource* src = dataSource();
    if (!src || !src->isActive()) return;
    int r = model_->currentRow();
    if (r < 0) {
        // A row the grid has not read (added elsewhere, another order): read the rows again.
        Dataset* ds = src->dataset();
        if (src->state() == xbase::State::Browse && !ds->isEmpty() && !model_->reloadPending() &&
            ds->position() != 0)
            QTimer::singleShot(0, model_, [m = QPointer<DatasetModel>(model_)] {
                // The row is looked for once more, since another reload may have brought it in
                // before this runs.
                if (m && m->currentRow() < 0) m->reload();
            });
        return;
    }
    if (currentIndex().row() == r) return;
    // setCurrentIndex calls currentChanged, which must not take this move for the user's and send
    // it back to the source.
    syncing_ = true;
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_->index(r, col));
    scrollTo(model_->index(r, col));
    syncing_ = false;
}

void DbGrid::mousePressEvent(QMouseEvent* e) {
    // The base class changes the current index within this call, so the flag is up exactly while
    // currentChanged may treat the move as the user's.
    userMove_ = true;
    QTableView::mousePressEvent(e);
    userMove_ = false;
}

void DbGrid::keyPressEvent(QKeyEvent* e) {
    if (model_->windowed()) {
        // The first and last rows held need not be the source's: a key that goes past them reads
        // on, and Ctrl+Home / Ctrl+End go to the source's own first and last rows.
        DataSource* src = dataSource();
        const int row = currentIndex().isValid() ? currentIndex().row() : -1;
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        if (ctrl && (e->key() == Qt::Key_Home || e->key() == Qt::Key_End) && src && src->isActive() &&
            src->state() == xbase::State::Browse) {
            try {
                if (e->key() == Qt::Key_Home) src->dataset()->first();
                else src->dataset()->last();
            } catch (const std::exception& ex) {
                prompt().error(ex.what());
            }
            // The base class is passed over, since it would go to the first or last row held, not
            // to those of the source.
            return;
        }
        // The rows must be there before the base class moves. Up needs them on row 0, PageUp on
        // rows 0 to 99, as a page may reach past the start. At the other end, with 200 rows held,
        // Down reads on from row 199 and PageDown from row 100.
        if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_PageUp) && row >= 0 &&
            row < (e->key() == Qt::Key_Up ? 1 : DatasetModel::WindowRows) && model_->canFetchBefore()) {
            readAbove();
        } else if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_PageDown) && row >= 0 &&
                   row >= model_->rowCount() - (e->key() == Qt::Key_Down ? 1 : DatasetModel::WindowRows)) {
            model_->fetchMore({});
        }
    }
    userMove_ = true;
    QTableView::keyPressEvent(e);
    userMove_ = false;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Only the user moves the source through the grid; the view also moves its current index
    // by itself when rows go or come, which must not move the source.
    if (syncing_ || !userMove_ || !current.isValid() || current.row() == previous.row()) return;
    DataSource* src = dataSource();
    if (!src || !src->isActive()) return;
    Dataset* ds = src->dataset();
    // The return to the source's row waits for the event loop, so the view finishes this change of
    // its current index before follow sets another.
    auto back = [this] { QTimer::singleShot(0, this, &DbGrid::follow); };
    if (model_->currentRow() == current.row()) return;
    try {
        if (src->state() == xbase::State::Edit || src->state() == xbase::State::Insert) {
            // Leaving a row that is being edited posts it (or drops an untouched one).
            if (!src->updateRecord()) { back(); return; }
            if (src->modified()) ds->post();
            else ds->cancel();
            // The rows are read again after the post; the click lands on the row it meant.
            Dataset::Position target = model_->positionOf(current.row());
            // The post only starts the timer for the re-read, so the held rows still have the
            // numbers the user saw. Position 0 means that no held row was meant, and the source
            // stays where it is.
            if (target) ds->setPosition(target);
            return;
        }
        Dataset::Position p = model_->positionOf(current.row());
        if (p) ds->setPosition(p);
    } catch (const PostRefused&) {
        // A refused post takes the grid back to its row without a message from here, unlike the
        // other errors below.
        back();
    } catch (const std::exception& e) {
        prompt().error(e.what());
        back();
    }
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableView::mouseDoubleClickEvent(e);
    emit dblClick();
}

void DbGrid::focusMoved(QWidget*, QWidget* now) {
    // No widget: the window lost the focus for a while, which is no leaving.
    if (!now) return;
    // A cell editor is a descendant of the grid, so moving between it and the cells counts as
    // staying inside. With inside_ remembered, entered and exited are sent once for each crossing.
    bool within = now == this || isAncestorOf(now);
    if (within && !inside_) {
        inside_ = true;
        emit entered();
    } else if (!within && inside_) {
        inside_ = false;
        emit exited();
    }
}

} // namespace ui
