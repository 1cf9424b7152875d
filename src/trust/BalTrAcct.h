#pragma once
// "Balance Trust Account Form": the register of the current trust account balanced against the
// bank statement. The entries the bank cleared are marked on the marking face and made permanent
// when it is left; the cleared balance is compared with the statement. The figures and filters
// come from trust/Reconcile.
#include "ui/Window.h"
// moc reads headers as C++17 and cannot parse the C++20 library headers the money type brings.
#ifndef Q_MOC_RUN
#include "core/Balancing.h"
#include "base/Currency.h"
#include "trust/Register.h"
#endif

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
namespace ui {
class DatePicker;
class DbGrid;
class DbNavigator;
}

class TfrmBalTrAcct : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmBalTrAcct(QWidget* parent = nullptr);
    ~TfrmBalTrAcct() override;

    void FormCreate();
    void FormClose();
    void EntriesBtnClick();
    void MarkAllBtnClick();
    // "&Close": back from the marking face (the marks committed), else the window closes.
    void CloseBtnClick();
    void BalanceBtnClick();
    // False (the focus kept in the edit) when the statement balance is no amount.
    bool edtBankBalExit();
    void CalcBtnClick();
    void FindBtnClick();
    void ResetBtnClick();

    void done(int r) override;

    QWidget* MainPanel = nullptr;
    QLabel* lblBankBal = nullptr;
    QLabel* lblOurBal = nullptr;
    QLabel* lblDifference = nullptr;
    QLineEdit* edtBankBal = nullptr;
    QPushButton* EntriesBtn = nullptr;
    QPushButton* BalanceBtn = nullptr;
    QPushButton* CalcBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QWidget* MarkPanel = nullptr;
    ui::DbGrid* DBGrid1 = nullptr;
    ui::DbNavigator* DBNavigator1 = nullptr;
    QPushButton* MarkAllBtn = nullptr;
    QLabel* lblMessage = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QWidget* FindPanel = nullptr;
    QLineEdit* edtChkNum = nullptr;
    QLineEdit* edtChkAmount = nullptr;
    QLineEdit* edtDepAmount = nullptr;
    ui::DatePicker* dtpRecDate = nullptr;
    QPushButton* FindBtn = nullptr;
    QPushButton* ResetBtn = nullptr;

    base::Currency BankBalance, ClearedBalance, Difference;
    bool Marking = false;

protected:
    bool canClose() override;

private:
    void showMainButtons(bool on);
    core::BalanceAmounts amounts_;
    void setView(const std::string& filter);
    bool settle();
    std::optional<trust::TrustAccountRow> account_;
    bool created_ = false;
    bool closed_ = false;
};
