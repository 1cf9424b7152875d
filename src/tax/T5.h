#pragma once
// The Canadian T5 dialog: investor income of a calendar year as a listing or as slips.
#include "tax/InvestorYearDialog.h"

class TFrmT5 : public tax::TInvestorYearDialog {
    Q_OBJECT
public:
    explicit TFrmT5(QWidget* parent = nullptr);

    // Runs the chosen item; the dialog stays open after a report.
    void OKBtnClick();
    void RunReport(int choice);
    void T5ElectronicMediaError();

protected:
    void Run() override;
};
