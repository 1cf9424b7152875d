/*
 * Declares the state and entry points of a report dialog driven by a year, a selection, three
 * check boxes and a progress bar, with the choice passed to RunReport as a number.
 */
#pragma once
// The borrower 1098 dialog: the listing, the borrowers' statements and the electronic file.
#include "reports/ReportDialog.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;

class TDlgBorr1098 : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TDlgBorr1098(QWidget* parent = nullptr);
    ~TDlgBorr1098() override;

    void FormCreate() override;
    void FormClose() override;
    void CancelBtnClick();
    void RunReport(int choice);
    void Write1098File();

    // The widget pointers are null until they are assigned, so nothing may use them before that.
    QLabel* Label5 = nullptr;
    QLineEdit* RptYear = nullptr;
    QComboBox* cbxSelection = nullptr;
    QCheckBox* ckbxInclLate = nullptr;
    QCheckBox* ckbxInclBorrColl = nullptr;
    QCheckBox* cbxIncludePoints = nullptr;
    QProgressBar* pgBar = nullptr;

protected:
    void Run() override;

private:
    bool acquired_ = false;
};
