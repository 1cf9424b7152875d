#pragma once
// The window of the loan, investor and Custom LOS CSV imports: the file's rows in the user's work
// table, where the user looks through, corrects, adds or deletes them before "Import" checks and
// writes them (CsvImport.h). One window class; each format configures its columns, caption,
// navigator buttons and progress bar.
#include "ui/Window.h"

#include "documents/CsvImport.h"
#include "xbase/Table.h"

#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {
class DataSource;
class DbGrid;
class DbNavigator;
} // namespace ui

// The hourglass while an import reads, checks or writes.
class ImportHourGlass {
public:
    ImportHourGlass();
    ~ImportHourGlass();
    ImportHourGlass(const ImportHourGlass&) = delete;
    ImportHourGlass& operator=(const ImportHourGlass&) = delete;
};

class TfrmCsvImport : public ui::ModalWindow {
    Q_OBJECT
public:
    TfrmCsvImport(documents::CsvImportKind kind, QWidget* parent = nullptr);
    ~TfrmCsvImport() override;

    // The full name of the file to import, set before the window is shown.
    std::string ImportFileName;

    virtual void FormActivate();
    void FitGridColumns(ui::DbGrid* grid, int columns);
    // Copies one column of the current work row into field (empty: the header name) of table's
    // current row; a column the file does not have leaves the field as it is.
    void CopyImportColumn(const std::string& headerName, const std::string& field, xbase::Table& table);
    // Checks one value of the current work row; false (its warning shown) when it does not pass.
    bool ValidateImportField(const std::string& account, const std::string& headerName, const char* kind);
    // Checks every row of the work table, writing nothing; false with its messages shown.
    bool ValidateRows();
    virtual void btnImportClick();
    void btnBackupClick();
    void btnCloseClick();
    void FormClose();

    // The header names of the file's second and later columns; empty until the file is read.
    const std::vector<std::string>& ImportColumns() const { return columns_; }
    std::string WorkTablePath() const;
    const documents::CsvImportConfig& Config() const { return config_; }

    ui::DbGrid* DBGrid1 = nullptr;
    ui::DbNavigator* DBNavigator1 = nullptr;
    QLabel* lblRecordsCount = nullptr;
    QPushButton *btnClose = nullptr, *btnBackup = nullptr, *btnImport = nullptr;
    QProgressBar* pgBar = nullptr;  // the loan window only
    xbase::Table TempTable;
    ui::DataSource* srcTempTable = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void updateCount();
    void showMessages(const std::vector<std::string>& messages);
    // After a complete write: the work table closed, the file retired, the window closing.
    void finishImport();

private:
    documents::ImportRows currentRows();
    void bindGrid();
    void setTitles();
    void step(std::size_t row, std::size_t rows);
    bool reopenWorkTable();

    const documents::CsvImportConfig& config_;
    std::vector<std::string> columns_;
    bool read_ = false;
    bool activated_ = false;
    bool closed_ = false;
};

// "Loan Import": the loan CSV file.
class TfrmUTIL_LOAN_IN : public TfrmCsvImport {
    Q_OBJECT
public:
    explicit TfrmUTIL_LOAN_IN(QWidget* parent = nullptr);
    bool ValidateImportRows() { return ValidateRows(); }
};

// "frmInvestorImport": the investor CSV file.
class TfrmInvestorImport : public TfrmCsvImport {
    Q_OBJECT
public:
    explicit TfrmInvestorImport(QWidget* parent = nullptr);
    bool ValidateInvestorImport() { return ValidateRows(); }
};

// "Loan Import": the Custom LOS file.
class TfrmUTIL_UULD : public TfrmCsvImport {
    Q_OBJECT
public:
    explicit TfrmUTIL_UULD(QWidget* parent = nullptr);
    bool ValidateLoanImport() { return ValidateRows(); }
};
