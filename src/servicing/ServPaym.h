#pragma once
// "Loan Servicing Payments": the payment ledger of the current account, where payments are
// logged, looked through, corrected, undone and posted. The rows and their rules live in
// PaymentRows.h; this window reads its controls and the current rows, calls them and writes back.
#include "ui/Window.h"

#include "servicing/PaymentPosting.h"
#include "servicing/PaymentState.h"
#include "ui/DbNavigator.h"

class QCheckBox;
class QLabel;
class QStatusBar;
class QWidget;

namespace ui {
class DataSource;
class DatePicker;
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbGrid;
class LookupCombo;
} // namespace ui

class TfrmServPaym : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmServPaym(QWidget* parent = nullptr);
    ~TfrmServPaym() override;

    // ---- handlers
    void FormCreate();
    void FormActivate();
    // False while a row is being edited or added (the window stays open).
    bool FormClose();
    void SelectBtnClick();
    void CloseBtnClick();
    // False aborts the navigator's action.
    bool PaymentNavBeforeAction(ui::NavButton button);
    void PaymentNavClick(ui::NavButton button);
    void AddPmtBtnClick();
    void AddPmtBtnEnter();
    void NavigatorBtnClick();
    void DueDateGridCellClick();
    void DueDateGridKeyUp();
    void StuffDate(ui::DatePicker* picker);
    void EditCOMMENTSEnter();
    void EditCOMMENTSExit();
    void ScrollBoxEnter();
    void ScrollBoxExit();
    void BorrNotesBtnClick();
    void BtnReceiptClick();
    void CalculatorButtonClick();
    void btnSelectVendorClick();
    void ckbxClearedClick();
    void wwDBDateTimePicker3Exit();
    void EditNEW_BALEnter();
    void ExitTotPay();
    void EditPAST_DUEExit();
    void EditAMT_RECEnter() {}
    void PostBtnExit() {}
    void EditPMT_NUMKeyDown() {}
    void wwDBDateTimePicker2Exit() {}

    bool ValidateAll();
    // False when the new row was given up (a question answered Cancel).
    bool InitNewPmt();
    bool fAllInputVerified() { return true; }

    // ---- the steps of the status, breakdown, fee and posting that run in this window
    void TotPay();
    void RecalcLoanBalance();
    void PymtStatusEnter();
    void PymtStatusCloseUp();
    void EditPMT_NUMEnter();
    void EditPMT_NUMExit();
    void RecalcAmtDue();
    void EditLATE_FEESExit();
    // Exit of the broker (EditOTHER_B) and investor (EditOTHER_I) amounts.
    void FlagInvBrk(QWidget* sender);
    void EditSRVC_FEEEnter();
    void EditSRVC_FEEExit();
    void EdtUnaBtnClick();
    // Records the payment's over/under amount when asked and opens the unapplied editor.
    void Unappli(bool WriteEntry);
    // False ends the press silently (it does not reach PostBtnClick).
    bool PostBtnEnter();
    void PostBtnClick();
    void ServPost();

    // Whether the current row is being edited or added.
    bool RowInProgress() const;

    // The breakdown of the current row's amount received (Breakdown.h), written into the row.
    void fRecomputePPalInt();
    // Leaving the amount received, entering the interest or an owed amount.
    void AMT_REC_Exit_INTEREST_Enter(QWidget* sender);

    servicing::PaymentWindowState State;

    // ---- controls
    QLabel *lblBorrName = nullptr, *lblLoanNumber = nullptr, *lblLoanAmount = nullptr, *lblPayment = nullptr,
           *lblLateCharge = nullptr, *lblBalloonDate = nullptr, *lblLoanType = nullptr, *lblInterestIn = nullptr,
           *dspBorrCollFee = nullptr, *lblBorrCollFee = nullptr, *lblForeclosure = nullptr, *lblIntPaid2 = nullptr,
           *lblDateRec = nullptr, *TotalAmount = nullptr, *lbl_oInt_owed = nullptr, *lblExported = nullptr;
    ui::DbGrid* DueDateGrid = nullptr;
    ui::DbNavigator* PaymentNav = nullptr;
    ui::DbNavigator* NavigatorBtn = nullptr;
    QPushButton *AddPmtBtn = nullptr, *EdtUnaBtn = nullptr, *PostBtn = nullptr, *SelectBtn = nullptr,
                *CloseBtn = nullptr, *BorrNotesBtn = nullptr, *BtnReceipt = nullptr, *CalculatorButton = nullptr,
                *btnSelectVendor = nullptr;
    ui::LookupCombo* PymtStatus = nullptr;
    ui::DbEdit *EditPMT_NUM = nullptr, *EditPMT_NUM_2 = nullptr, *EditAMT_DUE = nullptr, *EditAMT_REC = nullptr,
               *EditBANK_NUM = nullptr, *EditCOMMENTS = nullptr, *EditINTEREST = nullptr, *EditPRINCIPAL = nullptr,
               *EditLATE_FEES = nullptr, *EditOTHER_B = nullptr, *EditOTHER_I = nullptr, *EditOTHER_VAMT = nullptr,
               *EditOTHER_V = nullptr, *EditSRVC_FEE = nullptr, *EditNEW_BAL = nullptr, *EditPAST_DUE = nullptr,
               *edtOther_owed = nullptr, *edtINT_OWED = nullptr, *edtPRINC_OWED = nullptr;
    ui::DatePicker *wwDBDateTimePicker1 = nullptr, *wwDBDateTimePicker2 = nullptr, *wwDBDateTimePicker3 = nullptr,
                   *wwDBDateTimePicker4 = nullptr, *wwDBDateTimePicker5 = nullptr, *dtIntPaid2 = nullptr;
    ui::DbComboBox* DBComboBox1 = nullptr;
    ui::DbCheckBox *ckbxPosted = nullptr, *ckbxPrinted = nullptr, *DBCheckBox1 = nullptr;
    QCheckBox* ckbxCleared = nullptr;
    QWidget* ScrollBox = nullptr;
    QStatusBar* PmtStatusBar = nullptr;
    ui::DataSource* srcServFile = nullptr;
    QLabel* lblBalDue = nullptr;

protected:
    bool canClose() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The status, payment-number, amount-due and unapplied handlers' signals.
    void connectStatusHandlers();
    // The payment number when its field was last entered.
    int pmtNumOnEnter_ = -1;
    void setStatusText(const std::string& text);
    void setBrowsing(bool browsing);
    void releaseTables();
    void loadHeader();
    void syncCleared();
    // What the window knows when it distributes the current payment.
    servicing::DistContext distContext() const;
    // What comes after a distribution's transaction: its messages, the review of the entries and
    // what the review leaves.
    void afterDistribution(const servicing::DistributionOutcome& out);

    // The press of "Post Payment": its enter step ran on focus and whether it let the press on.
    bool postEnterRan_ = false;
    bool postEnterPassed_ = false;
    // The payment (number, part) whose fee step moved the loan forward and that was not posted.
    int movedPmtNum_ = -1;
    int movedPmtNum2_ = 0;

    bool activated_ = false;
    bool released_ = false;
    // PAST_DUE of the row before the one shown, which the total of a row that spent a credit needs.
    base::Currency previousPastDue();
    base::Currency previousPastDue_;
};
