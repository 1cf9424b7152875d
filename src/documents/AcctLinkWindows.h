#pragma once
// The accounting link windows: the export dialog, the account map grid and the review of the
// written file.
#include "core/ReportRunner.h"
#include "ui/Window.h"

#ifndef Q_MOC_RUN
#include "documents/AcctLink.h"
#endif

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class HeldTable;
namespace ui {
class DatePicker;
class DbGrid;
class DbNavigator;
}

namespace documents {

// What "Create File" runs once its inputs passed: the map check, the file, the flags. Each
// refusal or failure has been shown; true when the file was written.
bool CreateAccountingFile(TData& data, const BatchRange& range, const std::string& path, int failAfterLines = -1);
// The report run over the filled work table of that name.
core::ReportRequest AccountLinkReport(const std::string& dataFolder, const std::string& companyName,
                                      const std::string& workTable, base::Date from, base::Date to);
// What "Report" runs: the work table TEMP<user>.DBF filled from the batch, then the report.
void PrintAccountingReport(TData& data, const BatchRange& range);
// The instructions page, or the message why it did not open.
void OpenInstructions();

} // namespace documents

class TfrmAcctLinkExp : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmAcctLinkExp(QWidget* parent = nullptr);
    ~TfrmAcctLinkExp() override;

    void FormCreate();
    void FormClose();
    void SelectFolderBtnClick();
    // False when the file name is empty (said, and the focus is back on it).
    bool OKBtnEnter();
    void OKBtnClick();
    void ReportBtnClick();
    void PrintAccountLinkReport();
    void SetupButtonClick();
    void SpeedButton1Click();
    void qryTtlExportAfterOpen() {}
    void tblTtlExportAfterOpen() {}

    documents::BatchRange range() const;
    std::string PropertyAgentCode(const std::string& account) const;

    ui::DatePicker* StartDate = nullptr;
    ui::DatePicker* EndDate = nullptr;
    QLineEdit* edtFileName = nullptr;
    QToolButton* SelectFolderBtn = nullptr;
    QCheckBox* cbIncludeFundings = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* SetupButton = nullptr;
    QPushButton* ReportBtn = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void done(int r) override;

private:
    bool customerVariant_ = false;
    bool closed_ = false;
    std::vector<std::unique_ptr<HeldTable>> held_;
};

class TfrmAcctLinkGrid : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmAcctLinkGrid(QWidget* parent = nullptr);
    ~TfrmAcctLinkGrid() override;

    ui::DbGrid* grid = nullptr;
    ui::DbNavigator* navigator = nullptr;
    QPushButton* CloseBtn = nullptr;

private:
    std::unique_ptr<HeldTable> held_;
};

class TfrmAcctLinkReview : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmAcctLinkReview(QWidget* parent = nullptr);

    void FormActivate();

    std::string ExportFileName;
    QPlainTextEdit* memo = nullptr;
    QLabel* tbFilePath = nullptr;
    QPushButton* CloseBtn = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};
