#pragma once
// "Set Adjustable Rates": a new index rate plus each adjustable loan's margin, with the loans'
// payments recomputed; the computation is records/PrimePlus.
#include "ui/Window.h"

#include <string>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TUtilPrimePlus : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TUtilPrimePlus(QWidget* parent = nullptr);
    ~TUtilPrimePlus() override;

    void FormCreate();
    void FormClose();
    void SetRateBtnClick();
    void RecalcPayment();
    void btnBackupClick();
    void ReportBtnClick();
    void PrintReport();

    void done(int r) override;

    QLineEdit* edtPrimeRate = nullptr;
    QCheckBox* chkAdjDate = nullptr;
    QPushButton* SetRateBtn = nullptr;
    QPushButton* ReportBtn = nullptr;
    QPushButton* btnBackup = nullptr;
    QPushButton* btnCancel = nullptr;
    QProgressBar* ProgressBar = nullptr;

    // The adjustable loans found when the window opened.
    int LoanCount = 0;

private:
    bool held_ = false;
};
