#pragma once
// The land inventory: "Inventory Search" finds units by any piece of their text, and "Land
// Details" edits one unit. INVENTORY.DBF is made the first time the search opens on a folder.
#include "ui/Window.h"
#include "xbase/Query.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QPushButton;

class TData;
namespace core {
class UpperEdit;
}
namespace ui {
class DataSource;
class DbGrid;
class DbNavigator;
class LookupCombo;
struct GridColumn;
} // namespace ui

namespace records {

// Makes INVENTORY.DBF with its tags UNIT_NUM and ACCOUNT when the folder has none; true when
// it was made.
bool EnsureInventoryTable(const std::string& folder);
// The search window's grid columns, in order (field, title).
const std::vector<ui::GridColumn>& InventoryColumns();
// Every unit whose grid columns hold the pattern SearchPatternParam, in unit order.
std::string InventorySearchStatement();
inline constexpr const char* InventoryOpeningStatement = "SELECT TOP 10 * FROM INVENTORY ORDER BY UNIT_NUM";

} // namespace records

class TfrmInventoryDetailLand;

class TfrmInventory : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInventory(QWidget* parent = nullptr);
    ~TfrmInventory() override;

    void FormCreate();
    void FormClose();
    void btnTextSearchClick();
    void InventoryGridDblClick();
    void AddBtnClick();
    void CancelBtnClick();

    core::UpperEdit* SearchText = nullptr;
    QPushButton* btnTextSearch = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    ui::DbGrid* InventoryGrid = nullptr;
    xbase::Query qryInventory;
    ui::DataSource* srcInventory = nullptr;
    bool FullMode = false;

    // The one detail window of the program (nullptr when none is open).
    static TfrmInventoryDetailLand* detail();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TfrmInventoryDetailLand* detailWindow();
    bool closed_ = false;
};

class TfrmInventoryDetailLand : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInventoryDetailLand(QWidget* parent = nullptr);
    ~TfrmInventoryDetailLand() override;

    void FormCreate();
    void FormClose();
    void CloseBtnClick();
    void btnLoanClick();
    // Backspace in the loan list empties the unit's loan at once; true when the key was taken.
    bool AccountKeyPress(int key);
    // Remembers the asking window, then adds an empty unit (posted at once) or goes to the first
    // unit numbered unit.
    void OpenUnit(const std::string& unit, bool add, TfrmInventory* search);

    ui::LookupCombo* ACCOUNT = nullptr;
    ui::LookupCombo* INV_NUM = nullptr;
    ui::DbNavigator* navUnits = nullptr;
    QPushButton* btnLoan = nullptr;
    QPushButton* CloseBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ui::DataSource* srcActiveB = nullptr;
    ui::DataSource* srcActiveI = nullptr;
    QPointer<TfrmInventory> search_;
    bool closed_ = false;
};
