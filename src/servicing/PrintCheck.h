#pragma once
// "Print Check Dialog": the investor check run. It numbers the pending check entries due by the
// hold date, prints them through the report runner and, once the user says that every check
// printed, pays them (the broker's fee check, the printed payments, the check history and the
// company's next check number); otherwise it clears the numbering so that the run can be repeated.
#include "ui/Window.h"

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ui {
class DatePicker;
}

namespace servicing {
struct CheckRunChoice;
}

class TfrmPrintCheck : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmPrintCheck(QWidget* parent = nullptr);
    ~TfrmPrintCheck() override;

    void FormCreate();
    void FormClose();
    void OkBtnClick();
    void OkBtnEnter();
    void cbxByLoanNumClick();
    void cbxByLoanNumKeyPress() { cbxByLoanNumClick(); }
    void MicrFontLabelClick();

    QComboBox* StartInv = nullptr;
    QComboBox* EndInv = nullptr;
    ui::DatePicker* HoldDate = nullptr;
    ui::DatePicker* CheckDate = nullptr;
    QLineEdit* NextChkNum = nullptr;
    QCheckBox* cbxByLoanNum = nullptr;
    QLineEdit* LoanNum = nullptr;
    QLabel* LoanNumLabel = nullptr;
    QLabel* StartInvLabel = nullptr;
    QLabel* EndInvLabel = nullptr;
    QLabel* MicrFontLabel = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The exact confirmation after the checks' preview.
    static const char* const PrintedQuestion;

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    servicing::CheckRunChoice choice() const;
    bool RunChecks(long first, std::optional<ui::BusyCursor>& busy);
    void PayChecks(const servicing::CheckRunChoice& c, long n);
    bool created_ = false;
    bool closed_ = false;
};
