#pragma once
// "Balance Servicing Account": the checkbook of the servicing account balanced against the bank
// statement, the marking of cleared deposits and checks, and "Deposit Slip". Their figures and
// filters come from servicing/BankAccount.
// moc reads headers as C++17 and cannot parse the C++20 library headers the money type brings.
#ifndef Q_MOC_RUN
#include "core/Balancing.h"
#include "servicing/BankAccount.h"
#endif
#include "ui/Window.h"

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;
namespace xbase {
class Table;
}
namespace ui {
class DatePicker;
class DbGrid;
class DbNavigator;
}

class TdlgSortOption : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TdlgSortOption(QWidget* parent = nullptr);

    QRadioButton* rbCheckNumber = nullptr;
    QRadioButton* rbCheckDate = nullptr;
    QPushButton* OKBtn = nullptr;
};

class TfrmBalCkReg : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmBalCkReg(QWidget* parent = nullptr);
    ~TfrmBalCkReg() override;

    void FormCreate();
    void FormClose();
    void BalanceBtnClick();
    void CalcBtnClick();
    // False (the focus kept in the edit) when the statement balance is no money value.
    bool edtBankBalExit();
    void MarkEntries(bool checks);
    void MarkAllBtnClick();
    void QuitBtnClick();
    void btnClearFltrClick();
    void btnOkFilterClick();
    void btnPrintClick();
    void PrintReport();
    // The check grid's tag, chosen in the sort dialog.
    std::string pSortBy();

    void done(int r) override;

    QPushButton* BalanceBtn = nullptr;
    QPushButton* MarkDepBtn = nullptr;
    QPushButton* MarkChkBtn = nullptr;
    QPushButton* CalcBtn = nullptr;
    QPushButton* PrintBtn = nullptr;
    QPushButton* QuitBtn = nullptr;
    QLineEdit* edtBankBal = nullptr;
    QWidget* MainPanel = nullptr;
    QLabel* lblBankBal = nullptr;
    QLabel* lblOurBal = nullptr;
    QLabel* lblDifference = nullptr;
    ui::DbGrid* dbgDeposits = nullptr;
    ui::DbGrid* dbgChecks = nullptr;
    QWidget* FilterPanel = nullptr;
    QLineEdit* edtChkNum = nullptr;
    ui::DatePicker* dtpDate = nullptr;
    QLineEdit* edtAmount = nullptr;
    QPushButton* btnClearFltr = nullptr;
    QPushButton* btnOkFilter = nullptr;
    QWidget* MarkPanel = nullptr;
    QPushButton* MarkAllBtn = nullptr;
    ui::DbNavigator* DBNavigator1 = nullptr;
    QPushButton* ContinueBtn = nullptr;
    QLabel* lblMessage = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // The five amounts, 0 when the window opens.
    base::Currency ClearedDeposits, ClearedChecks, BankBalance, OurBalance, Difference;
    bool Marking = false;
    bool MarkingChecks = false;

private:
    void showMainButtons(bool on);
    // The table being marked (the check history or the payments), and its grid's typing stored
    // and posted; false when the typed value was refused.
    xbase::Table& markedTable() const;
    bool settleMarking();
    core::BalanceAmounts amounts_;
    void resizeEvent(QResizeEvent* e) override;
    bool closed_ = false;
};

class TDlgDepoSlip : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TDlgDepoSlip(QWidget* parent = nullptr);

    void FormCreate();
    void OKBtnClick();
    void RunReport(bool byDepositDate);

    ui::DatePicker* FromDate = nullptr;
    ui::DatePicker* ToDate = nullptr;
    QRadioButton* rbDepositDate = nullptr;
    QRadioButton* rbReceivedDate = nullptr;
    QComboBox* cbUser = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    servicing::DepositSlipChoice choice() const;
};
