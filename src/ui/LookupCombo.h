#pragma once
#include <QComboBox>
#include <QPointer>
#include <QTimer>

#include "ui/FieldLink.h"

#include <string>
#include <vector>

class QStandardItemModel;
class QTableView;

namespace ui {

// A drop-down list of the rows of a lookup source (a table or a query: the active borrowers,
// investors, vendors ...), showing one or several of its columns. Choosing a row puts the lookup
// source on that row and, when the combo is bound to a field of another source, writes the
// chosen row's key there; the combo shows the row whose key the field holds.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget* parent = nullptr);
    LookupCombo(const QString& objectName, QWidget* parent);

    // The field that receives the key (optional).
    void setDataSource(DataSource* src) { link_.setDataSource(src); }
    void setDataField(std::string name) { link_.setFieldName(std::move(name)); }
    const std::string& dataField() const { return link_.fieldName(); }

    // The rows to choose from and their key field.
    void setLookupSource(DataSource* src);
    DataSource* lookupSource() const { return lookup_; }
    void setLookupField(std::string name);
    // The columns of the list, with titles and widths in pixels (0 = fit); the first is the
    // one the closed box shows unless setDisplayField names another.
    void setListFields(std::vector<std::string> fields, std::vector<std::string> titles = {},
                       std::vector<int> widths = {});
    void setDisplayField(std::string name);
    // The closed box shows the key with the meaning the lookup row gives it ("H = HELOC / Credit
    // Line"), so a stored code reads as what it means; "" shows the display field alone.
    void setMeaningField(std::string name);

    // The key of the chosen row ("" when none).
    std::string lookupValue() const;
    // Chooses the row with this key (no write to the bound field).
    void setLookupValue(std::string_view key);
    // Reads the lookup rows again now.
    void refreshList();
    int rowCount() const;

signals:
    void entered();
    void exited();
    // The user chose a row.
    void changed();

protected:
    void showPopup() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    void chosen(int index);
    void scheduleRebuild();
    void rebuild();
    int rowOfKey(const std::string& key) const;
    void showKey(const std::string& key);

    FieldLink link_;
    QPointer<DataSource> lookup_;
    std::string keyField_;
    std::vector<std::string> listFields_, titles_;
    std::vector<int> widths_;
    std::string displayField_;
    std::string meaningField_;
    struct Row {
        std::uint64_t pos;
        std::string key;
    };
    std::vector<Row> rows_;
    std::string key_;
    QStandardItemModel* model_;
    QTableView* view_;
    QTimer rebuildTimer_;
    bool dirty_ = true;
    bool loading_ = false;
};

} // namespace ui
