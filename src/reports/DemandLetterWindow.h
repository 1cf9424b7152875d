#pragma once
// "Borrower Request for Demand": the payoff demand letter of the current account. It grows the
// account's unapplied funds by their interest, opens the payoff window with that total on its
// fourth line, and prints the letter from the window's lines when the window ends with Print.
#include "reports/ReportDialog.h"

#ifndef Q_MOC_RUN
#include "base/Currency.h"
#include "base/Date.h"
#include "reports/DemandLetter.h"
#endif

class QCheckBox;
class QComboBox;
class QLabel;
namespace ui {
class DatePicker;
class ModalWindow;
}

namespace reports {

class TDlgOnDemand : public TReportDialog {
    Q_OBJECT
public:
    explicit TDlgOnDemand(QWidget* parent = nullptr);

    void FormCreate() override;
    // Stores the account's unapplied amounts with interest, prints their report when asked, and
    // gives their total.
    base::Currency UnappliedWithInterest();
    // The letter from the payoff window's lines as they stand; raises PayoffAmountError for an
    // amount that is not a number (nothing is printed then).
    void PrintDemandLetter(ui::ModalWindow& payoff);

    QLabel* lblAccount = nullptr;
    ui::DatePicker* AsOfDate = nullptr;
    ui::DatePicker* ValidDate = nullptr;
    QComboBox* cbxAddressTo = nullptr;
    QComboBox* cbxPrintOn = nullptr;
    QCheckBox* ckbxInclText = nullptr;
    QCheckBox* ckbxPrintPastDue = nullptr;
    QCheckBox* ckbxPerDiemTtlDue = nullptr;
    QCheckBox* ckbx365 = nullptr;

protected:
    // The whole run of OK.
    void Run() override;

private:
    std::string account_;
    bool loanFound_ = false;
    double rate_ = 0;
    base::Currency remBal_;
    DemandLoanFacts loan_;
};

} // namespace reports
