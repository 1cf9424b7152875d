#pragma once
// The investor 1099 dialog, the filing options dialog every electronic run shows, and the
// dialog over the filing settings.
#include "reports/ReportDialog.h"
#include "tax/InvestorYearDialog.h"
#include "ui/Window.h"

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tax {
struct FilingCompany;
}

// Filing options: the TCC, the file name, the prior-year flag, the note on the IRS's rules.
class TdlgReplacement : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TdlgReplacement(QWidget* parent = nullptr);

    void FormCreate();
    // Opens the filing settings (level 4 and up).
    void btnSettingsClick();

    QLabel* Label3 = nullptr;
    QLineEdit* DBEdit1 = nullptr;  // COMPANY.TCC: written by the run on OK, discarded on Cancel
    QLabel* Label4 = nullptr;
    QLineEdit* edtFName = nullptr;
    QCheckBox* ckbxPreviousYear = nullptr;
    QPlainTextEdit* mNote = nullptr;
    QPushButton* btnSettings = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;
};

// The filing settings of COMPANY.DBF: OK posts them, Cancel discards.
class TdlgFilingSettings : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TdlgFilingSettings(QWidget* parent = nullptr);
    void OkBtnClick();

    QLineEdit *edtEmail = nullptr, *edtVName = nullptr, *edtVStreet = nullptr, *edtVCity = nullptr,
              *edtVState = nullptr, *edtVZip = nullptr, *edtVContact = nullptr, *edtVPhone = nullptr;
    QComboBox* cbxVendorInd = nullptr;  // "V", "I"
    QCheckBox* ckbxCombined = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

class TDlgInve1099 : public tax::TInvestorYearDialog {
    Q_OBJECT
public:
    explicit TDlgInve1099(QWidget* parent = nullptr);

    void CancelBtnClick();
    void RunReport(int choice);
    void Write1099File();

    QLabel* Label5 = nullptr;
    QProgressBar* pgBar = nullptr;

protected:
    void Run() override;
};
