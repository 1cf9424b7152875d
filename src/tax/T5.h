#pragma once
// The Canadian T5 dialog: investor income of a calendar year as a listing or as slips.
#include "reports/ReportDialog.h"

class QComboBox;
class QLineEdit;

class TFrmT5 : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TFrmT5(QWidget* parent = nullptr);
    ~TFrmT5() override;

    void FormCreate() override;
    void FormClose() override;
    // Runs the chosen item; the dialog stays open after a report.
    void OKBtnClick();
    void RunReport(int choice);
    void T5ElectronicMediaError();

    QLineEdit* RptYear = nullptr;
    QComboBox* cbxSelection = nullptr;
    QComboBox* cbxReportType = nullptr;

protected:
    void Run() override;

private:
    bool acquired_ = false;
};
