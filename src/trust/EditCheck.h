#pragma once
// "Add or Edit Trust Account Entries": one register row of a trust account at a time, with
// the loan, investor and vendor lookups that fill in the payee, the deposit date, the transfer
// test and the entry's longer description.
// Qt first: moc cannot parse <compare>, which base/ pulls in, before QObject.
#include "ui/Window.h"
#include "trust/Register.h"

class QLabel;
class QPushButton;

namespace ui {
class DatePicker;
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbNavigator;
enum class NavButton;
} // namespace ui

class TfrmEditCheck : public ui::ModalWindow {
    Q_OBJECT
public:
    TfrmEditCheck(trust::TrustAccountRow account, QWidget* parent = nullptr);
    ~TfrmEditCheck() override;

    // ---- handlers
    void FormCreate();
    void FormClose();
    bool DBNavigator1BeforeAction(ui::NavButton button);
    void DBNavigator1Click(ui::NavButton button);
    // F8 in a date picker; true when the key was taken.
    bool StuffDate(ui::DatePicker* picker, int key);
    void VendorLookupClick();
    void LoanLookupClick();
    void InvestorLookupClick();
    void EditCHK_AMOUNTExit();
    void EditDEP_AMOUNTExit();
    void TransCheck();
    void CheckTO_PRINTExit();
    void MoreDescClick();
    void ComboCODEExit();
    void BtnChkPrintClick();
    void CloseBtnClick();

    // ---- controls
    ui::DbNavigator* DBNavigator1 = nullptr;
    QLabel* lblTrustName = nullptr;
    ui::DatePicker* DateREC_DATE = nullptr;
    ui::DatePicker* DateCHK_DATE = nullptr;  // hidden
    ui::DatePicker* DateDEP_DATE = nullptr;  // hidden
    ui::DbEdit* EditCHK_AMOUNT = nullptr;
    ui::DbEdit* EditDEP_AMOUNT = nullptr;
    ui::DbEdit* EditPAID_TO = nullptr;
    ui::DbEdit* EditADDRESS = nullptr;
    ui::DbEdit* EditADDRESS2 = nullptr;
    ui::DbEdit* EditCITY_ST = nullptr;
    ui::DbEdit* EditDESC = nullptr;
    ui::DbEdit* EditCHK_NUM = nullptr;
    ui::DbEdit* EditACCOUNT = nullptr;
    ui::DbEdit* EditINV_NUM = nullptr;
    ui::DbEdit* EditVENDOR_NUM = nullptr;
    ui::DbComboBox* ComboCODE = nullptr;
    ui::DbEdit* EditCLEARED = nullptr;
    ui::DbEdit* EditGL_ACCT2 = nullptr;
    ui::DbCheckBox* CheckTO_PRINT = nullptr;
    QPushButton* BtnMoreDesc = nullptr;
    QPushButton* BtnLoan = nullptr;
    QPushButton* BtnInvestor = nullptr;
    QPushButton* BtnVendor = nullptr;
    QPushButton* BtnChkPrint = nullptr;
    QPushButton* CloseBtn = nullptr;

    void done(int r) override;

protected:
    // The row is settled before the window closes; a row that cannot be stored keeps it open.
    bool canClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row being written: the current row put into edit when it is not being edited yet.
    // False when there is no row.
    bool toEdit();
    // A row being inserted is posted when it holds something, else cancelled; an edited row is
    // posted when modified, else cancelled. False when the controls refused their text.
    bool settleRow();
    bool postRow();
    // Asks whether the payee goes into Paid To.
    static bool askPayee();

    trust::TrustAccountRow account_;
    bool created_ = false;
    bool closed_ = false;
};
