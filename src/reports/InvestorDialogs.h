#pragma once
// The payment journal and investment breakdown dialogs over the dialog base: they read their
// controls and hand the values to the plain functions of InvestorReports.
#include "reports/InvestorReports.h"
#include "reports/ReportDialog.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QRadioButton;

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

} // namespace reports
