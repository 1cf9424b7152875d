#pragma once
// The check-printing password: asked before checks are printed or adjusted, when one is set.
#include "ui/Window.h"

#include <string>

class QPushButton;

namespace core {
class UpperEdit;
}

class TPasswordDlg : public ui::ModalWindow {
    Q_OBJECT
public:
    // Acquires tblCompany; the destructor releases it.
    explicit TPasswordDlg(QWidget* parent = nullptr);
    ~TPasswordDlg() override;

    core::UpperEdit* Password = nullptr;  // upper case, shown as "*", empty at first
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;     // mrCancel

    // mrOk when the password matches COMPANY.CK_PASS; otherwise "Password Incorrect!" and mrNo:
    // one attempt per command.
    void OKBtnClick();
};

// True at once when no check-printing password is set; otherwise the dialog under the caption,
// true when it ends with mrOk. False when the company row cannot be read.
bool AskPassword(const std::string& caption);
// AskPassword("Enter Check Printing Password").
bool AskCheckPrintingPassword();
