#pragma once
// The master password: asked before the maintenance commands, when one is set.
#include "ui/Window.h"

class QPushButton;

namespace core {
class UpperEdit;
}

class TPasswordMDlg : public ui::ModalWindow {
    Q_OBJECT
public:
    // Acquires tblCompany; the destructor releases it.
    explicit TPasswordMDlg(QWidget* parent = nullptr);
    ~TPasswordMDlg() override;

    core::UpperEdit* Password = nullptr;  // upper case, shown as "*", empty at first
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;     // mrCancel

    // mrOk when the password matches COMPANY.DEF_ACCT; otherwise "Password Incorrect! Please
    // Re-enter Password." and the dialog stays open for another attempt.
    void OKBtnClick();
};

// True at once when no master password is set; otherwise the dialog, true when it ends with
// mrOk. False when the company row cannot be read.
bool AskMasterPassword();
