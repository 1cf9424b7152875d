#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include "ui/DataSource.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

class Dataset;

// The caption a grid column of the field shows when its window names none: the field's usual
// name ("INV_NUM" is "Investor #"), else its words in ordinary case ("CHK_DATE" is "Chk Date").
std::string GridCaption(std::string_view field);

struct GridColumn {
    std::string field;
    std::string title{};    // GridCaption(field) when empty
    int width = 0;          // pixels; 0 = fit the contents
    bool readOnly = false;
    // The text the cell and its editor show for the stored text, in place of the field itself
    // (a password column shows a mark, never the stored value).
    std::function<std::string(const std::string& stored)> shown{};
    // Stores what was typed into the cell of the current row (being edited) in place of the
    // plain write; false refuses it (the hook has said why) and leaves the field as it was.
    std::function<bool(Dataset& dataset, int field, const std::string& typed)> store{};
};

// The rows of a data source as a table model: one row per visible row of the table or query,
// in its order, with the columns asked for. It reads the rows when the source opens or its rows
// change, a moment later (so a loop that posts row after row reads them once), and shows the
// current row's fields as they are being edited.
//
// Windowed, it holds only a stretch of the rows around the source's current row (WindowRows
// before it, the row and WindowRows - 1 after it; the last rows when the source stands past its
// end) and reads more, a stretch at a time, as the view scrolls to either end of it; a current row
// outside the stretch is read with its own stretch. A large table then opens, changes order and
// finds a typed key in the time of the rows shown, whatever its size.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);

    void setDataSource(DataSource* src);
    DataSource* dataSource() const { return src_; }
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    void setReadOnly(bool on) { readOnly_ = on; }
    bool readOnly() const { return readOnly_; }
    static constexpr int WindowRows = 100;
    void setWindowed(bool on);
    bool windowed() const { return windowed_; }
    // Windowed: whether rows lie before the first row held, and reads WindowRows more of them
    // (returns how many came).
    bool canFetchBefore() const;
    int fetchBefore();

    // The model row of the source's current row, -1 when it is not among the rows read.
    int currentRow() const;
    Dataset::Position positionOf(int row) const;
    int rowOf(Dataset::Position p) const;
    // Reads the rows again now (a pending re-read is dropped).
    void reload();
    bool reloadPending() const { return timer_.isActive(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Windowed: fetchMore reads WindowRows more rows after the last row held. The grid asks once
    // its view stands at the end; canFetchMore tells the view no, since it would also ask while a
    // re-read is still being laid out.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The rows were read again.
    void reloaded();

private:
    void schedule();
    void fieldChanged(int field);
    void refreshCurrent();
    std::vector<int> fieldNumbers() const;
    bool isCurrent(int row) const;
    QString cell(int column) const;
    QString logicalText(int field, const std::string& text) const;

    QPointer<DataSource> src_;
    std::vector<GridColumn> columns_;
    std::vector<GridColumn> shown_;   // columns_, or every field when none were given
    std::vector<int> fields_;
    struct Row {
        Dataset::Position pos;
        std::vector<QString> cells;
    };
    Row readRow(Dataset& d) const;
    // Windowed: the rows on from `from` (excluded) towards the end, or back towards the start.
    std::vector<Row> readOn(Dataset::Position from, bool backward, int count, bool& metEnd);
    void readWindow();
    void indexRows();
    std::vector<Row> rows_;
    std::unordered_map<Dataset::Position, int> index_;
    bool insertRow_ = false;          // the row being inserted, shown after the others
    bool readOnly_ = false;
    bool windowed_ = false;
    bool atStart_ = true, atEnd_ = true;  // windowed: rows_ reach the first / the last row
    QTimer timer_;
};

// A grid over a data source (table or query). The grid's current row follows the source's and
// the other way round; typing in an editable grid changes the current row, which is posted
// when the grid moves to another row.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    DbGrid(const QString& objectName, QWidget* parent);
    ~DbGrid() override;

    void setDataSource(DataSource* src);
    DataSource* dataSource() const { return model_->dataSource(); }
    void setColumns(std::vector<GridColumn> columns);
    void setReadOnly(bool on);
    bool readOnly() const { return model_->readOnly(); }
    // The whole row is selected, not one cell.
    void setRowSelect(bool on);
    // Reads only the rows around the current one, more as the user scrolls (DatasetModel).
    void setWindowed(bool on) { model_->setWindowed(on); }
    DatasetModel* datasetModel() const { return model_; }

    int rows() const { return model_->rowCount(); }
    std::string cellText(int row, int column) const;
    // The model row of the current row.
    int currentRowNumber() const;

signals:
    void entered();
    void exited();
    // A double click on a row (after the source moved to it).
    void dblClick();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void focusMoved(QWidget* old, QWidget* now);
    // Windowed: the rows before the first one held, read once the view stands at its top.
    void fetchAbove();
    void readAbove();
    void follow();
    void applyWidths();

    DatasetModel* model_;
    bool syncing_ = false;
    bool inside_ = false;
    bool userMove_ = false;
    QString widthShape_;
};

} // namespace ui
