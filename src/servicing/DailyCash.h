#pragma once
// The servicing bank account's report dialogs: "Daily Cash Report " and "Bank Reconciliation
// Report ". Their figures come from servicing/BankAccount.
// moc reads headers as C++17 and cannot parse the C++20 library headers the money type brings.
#ifndef Q_MOC_RUN
#include "core/ReportRunner.h"
#include "servicing/BankAccount.h"
#endif
#include "ui/Window.h"

class QCheckBox;
class QProgressBar;
class QRadioButton;
namespace ui {
class DatePicker;
}

class TDlgServDailyCash : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TDlgServDailyCash(QWidget* parent = nullptr);

    void FormCreate();
    void OKBtnClick();
    void RunReport(base::Currency beginningBalance);

    ui::DatePicker* FromDate = nullptr;
    ui::DatePicker* ToDate = nullptr;
    QRadioButton* rbDepositDate = nullptr;
    QRadioButton* rbReceiptDate = nullptr;
    QCheckBox* cbComments = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    servicing::DailyCashOptions options() const;
};

class TDlgServBankRec : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TDlgServBankRec(QWidget* parent = nullptr);

    void FormCreate();
    void OKBtnClick();
    void RunReport(int reportNumber);

    ui::DatePicker* FromDate = nullptr;
    ui::DatePicker* ToDate = nullptr;
    QRadioButton* rbCheckNum = nullptr;
    QRadioButton* rbLoanNum = nullptr;
    QRadioButton* rbClearedYes = nullptr;
    QRadioButton* rbClearedNo = nullptr;
    QRadioButton* rbZeroYes = nullptr;
    QRadioButton* rbZeroNo = nullptr;
    QRadioButton* rbCombineYes = nullptr;
    QRadioButton* rbCombineNo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The choices and balance of the last OK, for the report runs.
    servicing::BankRecChoice Choice;
    base::Currency Balance;
    // The report files run by the last OK, in order (the first family names).
    std::vector<std::string> ReportsRun;

private:
    servicing::BankRecChoice choice() const;
};

inline constexpr const char* kDateRangeError = core::kDateOrderError;
