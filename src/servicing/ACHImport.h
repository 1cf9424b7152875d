#pragma once
// "Payment Import": the rows of a lockbox payment file in the user's work table, where the user
// corrects or deletes them before the batch is checked and posted (PaymentImport.h).
#include "ui/Window.h"

#include "xbase/Table.h"

#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace ui {
class DataSource;
class DbGrid;
class DbNavigator;
} // namespace ui

class TfrmACHIMPORT : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmACHIMPORT(QWidget* parent = nullptr);
    ~TfrmACHIMPORT() override;

    // The full name of the file to import, set before the window is shown.
    std::string ImportFileName;

    void FormActivate();
    void FitGridColumns(ui::DbGrid* grid, int columns);
    void btnBackupClick();
    void PrintBtnClick();
    void btnImportClick();
    void btnCloseClick();
    void FormClose();

    // What the file gave.
    const std::string& LockboxType() const { return lockboxType_; }
    const std::vector<std::string>& ImportColumns() const { return headers_; }
    std::string WorkTablePath() const;

    ui::DbGrid* DBGrid1 = nullptr;
    ui::DbNavigator* DBNavigator1 = nullptr;
    QLabel* lblRecordsCount = nullptr;
    QPushButton *btnImport = nullptr, *btnBackup = nullptr, *PrintBtn = nullptr, *btnClose = nullptr;
    xbase::Table TempTable;
    ui::DataSource* srcTempTable = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void bindGrid();
    void settleEdit();
    void updateCount();
    bool activated_ = false;
    bool closed_ = false;
    bool retired_ = false;
    std::string retireMessage_;
    std::string lockboxType_;
    std::vector<std::string> headers_;
};
