#pragma once
// Two small tools around the check run: "Pre-Check Report Dialog", which prints the pending
// entries that a run with a hold date would pay, and "Prepare Non-Payment Check Entries", which
// the Print Checks command shows first when zero-payment entries are asked for
// (OptZeroPaymentChecks "Z"). Their work is in servicing/PreCheckReport and servicing/ZeroCheck.
#include "ui/Window.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
namespace ui {
class DatePicker;
}

class TDlgPreCheck : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TDlgPreCheck(QWidget* parent = nullptr);

    void FormCreate();
    void OKBtnClick();
    void PrintReport();

    ui::DatePicker* AsOfDate = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

class TfrmZeroCheck : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmZeroCheck(QWidget* parent = nullptr);

    void FormCreate();
    void YesBtnClick();

    QPlainTextEdit* Memo1 = nullptr;
    QLabel* StatusLine = nullptr;
    ui::DatePicker* HoldDate = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* YesBtn = nullptr;
    QPushButton* NoBtn = nullptr;
};

inline constexpr const char* kNoPostedPayments =
    "There are No Posted Payments at this time. Add Borrower Payments and Posting First.";
