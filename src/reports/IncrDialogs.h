#pragma once
// The incremental funding and credit-line dialogs, and the yield report dialog.
#include "reports/BorrowerDialogs.h"
#include "reports/ReportDialog.h"

#include <string>
#include <vector>

class QCheckBox;
class QProgressBar;
class QRadioButton;

namespace reports {

// The new fundings, the open-funding listing and the distribution, as rows of the data-driven
// dialogs.
const std::vector<DialogSpec>& IncrementalDialogSpecs();

// Opens a statement template in the notepad and writes the text back when it closes. False (the
// platform's error shown) when the file cannot be read or written.
bool EditStatementTemplate(const std::string& fileName);
bool EditHelocTemplate(const std::string& fileName);
// The template's line formulas (the company row read for its texts). Raises when the file
// cannot be read.
std::vector<std::string> ConvertStatementTemplate(const std::string& fileName);
std::vector<std::string> ExpandHelocTemplate(const std::string& fileName);

// Interest due and statement of incremental loans.
class TDlgBorrIncFund : public TReportDialog {
    Q_OBJECT
public:
    explicit TDlgBorrIncFund(QWidget* parent = nullptr) : TDlgBorrIncFund(false, parent) {}
    ~TDlgBorrIncFund() override;

    void FormCreate() override;
    void FormClose() override;
    // 1 interest due, 2 statement.
    void RunReport(int kind);

    QRadioButton* rbReport = nullptr;
    QRadioButton* rbStatement = nullptr;
    QCheckBox* ckbxInclDetail = nullptr;
    QCheckBox* ckbxTotalDue = nullptr;  // the incremental dialog only
    QProgressBar* pgBar = nullptr;

protected:
    TDlgBorrIncFund(bool heloc, QWidget* parent);
    void Run() override;
    bool event(QEvent* e) override;

private:
    bool heloc_;
    bool acquired_ = false;
};

// The same for credit lines.
class TDlgBorrHelocFund : public TDlgBorrIncFund {
    Q_OBJECT
public:
    explicit TDlgBorrHelocFund(QWidget* parent = nullptr) : TDlgBorrIncFund(true, parent) {}
};

class TdlgYieldRpt : public TReportDialog {
    Q_OBJECT
public:
    explicit TdlgYieldRpt(QWidget* parent = nullptr);
    ~TdlgYieldRpt() override;

    void FormCreate() override;
    void ckbxActualYieldClick();
    void OKBtnExit();

    QCheckBox* ckbxExisting = nullptr;
    QCheckBox* ckbxActualYield = nullptr;

protected:
    void Run() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace reports
