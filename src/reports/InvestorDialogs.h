#pragma once
// The payment journal and investment breakdown dialogs over the dialog base: they read their
// controls and hand the values to the plain functions of InvestorReports.
#include "reports/InvestorReports.h"
#include "reports/LenderStatement.h"
#include "reports/ReportDialog.h"
#include "ui/Window.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace ui {
class DatePicker;
}

namespace reports {

class TDlgPmtJournal : public TReportDialog {
    Q_OBJECT
public:
    explicit TDlgPmtJournal(QWidget* parent = nullptr);
    // The dates, and the user list: "<ALL> Users" then every user.
    void FormCreate() override;
    DialogValues values() const;

    QComboBox* cbxUser = nullptr;
    QRadioButton* rbSortbyAcct = nullptr;
    QRadioButton* rbSortbyDepDate = nullptr;
    QProgressBar* ProgressBar = nullptr;

protected:
    void Run() override;
};

class TDlgInveBrkD : public TReportDialog {
    Q_OBJECT
public:
    explicit TDlgInveBrkD(QWidget* parent = nullptr);
    // 1 January to 31 December of the current year.
    void FormCreate() override;
    DialogValues values() const;

    QCheckBox* ckbxInclPaidOff = nullptr;
    QProgressBar* pgBar = nullptr;

protected:
    void Run() override;
};

class TDlgInvPmtHis : public TReportDialog {
    Q_OBJECT
public:
    explicit TDlgInvPmtHis(QWidget* parent = nullptr);
    void FormCreate() override;
    // "Loan #" opens the account range; any other subtotal resets it to all accounts.
    void cbxSubTotalChange();
    DialogValues values() const;

    QComboBox* cbx1099 = nullptr;
    QComboBox* cbxSubTotal = nullptr;
    QCheckBox* ckbxExcludeZero = nullptr;
    QCheckBox* ckbxInclBorrName = nullptr;
    QCheckBox* ckbxInclBroker = nullptr;

protected:
    void Run() override;
};

// ---- lender statement

class TDlgInveStmt : public TReportDialog {
    Q_OBJECT
public:
    explicit TDlgInveStmt(QWidget* parent = nullptr);
    // The investors empty to "ZZZ", 1 January to today, the statement dated today.
    void FormCreate() override;
    DialogValues values() const;

    ui::DatePicker* StatementDate = nullptr;
    QRadioButton* rbGross = nullptr;
    QRadioButton* rbNet = nullptr;
    QCheckBox* ckbxIncludeChart = nullptr;
    QCheckBox* chkMessage = nullptr;
    QCheckBox* ckbxIncludeNonPerforming = nullptr;
    QProgressBar* pgBar = nullptr;
    QLabel* txt_cInv = nullptr;

protected:
    // The notepad first when the message is included, then the rows and the report.
    void Run() override;
};

// The message printed on every lender statement, kept in NOTES.
class TfrmInveStmtNote : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmInveStmtNote(QWidget* parent = nullptr);
    ~TfrmInveStmtNote() override;

    void FormCreate();
    // With the notepad's caption: the stored message into the memo.
    void FormShow();
    // Writes a changed memo (never for a read-only user).
    void SaveMemo();
    void FormClose();

    QPlainTextEdit* MemoField = nullptr;
    QPushButton* OkBtn = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    bool keyed_ = false;
    bool acquired_ = false;
    bool closed_ = false;
    std::string shown_;
};

} // namespace reports
