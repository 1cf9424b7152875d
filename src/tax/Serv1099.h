#pragma once
// The vendor 1099 dialog: the listing, the vendors' statements and the electronic file, all as
// Form 1099-NEC.
#include "reports/ReportDialog.h"

#include <string>

class QComboBox;
class QLabel;
class QProgressBar;

class TDlg1099 : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TDlg1099(QWidget* parent = nullptr);
    ~TDlg1099() override;

    void FormCreate() override;
    void FormClose() override;
    void CancelBtnClick();
    void RunReport(int choice);
    void WriteVendor1099File();
    // Label5 states the threshold of the year in cbxYear.
    void cbxYearChange();

    QLabel* Label5 = nullptr;
    QComboBox* cbxYear = nullptr;
    QComboBox* StartAcct = nullptr;  // vendors, over qryActiveV
    QComboBox* EndAcct = nullptr;
    QComboBox* cbxSelection = nullptr;
    QProgressBar* pgBar = nullptr;

    // The texts of the refusals of this dialog.
    static constexpr const char* kEmptyTo = "Please choose the last vendor of the range (To)";
    static constexpr const char* kBeforeNec =
        "The vendor file is Form 1099-NEC, which starts with tax year 2020; an earlier year cannot be filed";
    static constexpr const char* kInvalidChoice = "Invalid Choice";

protected:
    void Run() override;

private:
    std::string year() const;
    std::string startVend() const;
    std::string endVend() const;
    bool queryOpened_ = false;
};
