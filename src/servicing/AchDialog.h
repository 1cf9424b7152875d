#pragma once
// "ACH Check Export ": the NACHA file of the investor credits or the borrower debits of a date
// range, and the list report of either. The files come from servicing/AchExport.
// moc reads headers as C++17 and cannot parse the C++20 library headers the money type brings.
#ifndef Q_MOC_RUN
#include "servicing/AchExport.h"
#endif
#include "ui/Window.h"

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace ui {
class DatePicker;
}

class TDlgACHExport : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TDlgACHExport(QWidget* parent = nullptr);
    ~TDlgACHExport() override;

    void FormCreate();
    void FormClose();
    void btnPayInvestorClick();
    void btnChargeBorrowerClick();
    void SpeedButton1Click();
    void OKBtnClick();
    void btnReportClick();
    void CancelBtnClick();
    void PrintAchList();

    // The folder last chosen with "..." in this session (empty before any): relative file names
    // resolve against it, else against the data folder.
    static std::string& ChosenFolder();
    // Where the file named in edtFileName goes.
    std::string FilePath() const;

    QRadioButton* btnPayInvestor = nullptr;
    QRadioButton* btnChargeBorrower = nullptr;
    QLabel* Label1 = nullptr;
    ui::DatePicker* dTransactionFrom = nullptr;
    ui::DatePicker* dTransactionTo = nullptr;
    ui::DatePicker* dEffectiveD = nullptr;
    QLabel* lblEffectiveNote = nullptr;
    QLineEdit* edtFileName = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* btnReport = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    servicing::AchExportRequest request() const;
    bool acquired_ = false;
};
