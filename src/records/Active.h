#pragma once
// The borrower picker "Select A Borrower": the user chooses the current loan account by typing
// its account number, last name or property street, or creates a new account with Add.
#include "ui/Window.h"

#include <QPointer>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class DbGrid;
class DbNavigator;
} // namespace ui

class TfrmActive : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmActive(QWidget* parent = nullptr);
    ~TfrmActive() override;

    // The calling command decides whether an account may be added here.
    void setShowAdd(bool show);

    // ---- handlers
    void FormCreate();
    void FormClose();
    // One key typed into the search edit; true when the key was consumed.
    bool edtBorrowerKeyPress(QChar key);
    void cbxSortByChange();
    void ckbxShowInactiveClick();
    void dbgBorrowerselDblClick();
    void btnCancelClick();
    void btnTextSearchClick();
    void AddBtnClick();

    const std::string& SearchText() const { return searchText_; }

    // ---- controls
    QLabel* lblSearchBy = nullptr;
    QLineEdit* edtBorrower = nullptr;
    QLabel* lblSortBy = nullptr;
    QComboBox* cbxSortBy = nullptr;
    QCheckBox* ckbxShowInactive = nullptr;
    QPushButton* btnTextSearch = nullptr;
    ui::DbGrid* dbgBorrowerSel = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;
    ui::DbNavigator* DBNavigator1 = nullptr;
    QPushButton* AddBtn = nullptr;
    ui::DataSource* srcBorrowers = nullptr;  // the data module's

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;

public:
    void done(int r) override;

private:
    enum class SortBy { Account, Property, LastName };
    void LocateSearchText();
    void showSearchText();
    void positionNearest();
    void focusSearch();
    const char* searchField() const;
    int searchWidth() const;

    std::string searchText_;
    SortBy sort_ = SortBy::Account;
    bool created_ = false;
    bool closed_ = false;
    bool syncing_ = false;
    static constexpr const char* InactiveFilter = "INACTIVE = FALSE";
};
