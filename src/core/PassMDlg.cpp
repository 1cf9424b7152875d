/*
 * Asks for the master password in a dialog that allows repeated attempts. AskMasterPassword
 * settles the cases that need no dialog, then waits in showModal until the OK slot accepts the
 * text or the user leaves.
 */
#include "core/PassMDlg.h"

#include "core/DataMod.h"
#include "core/UpperEdit.h"
#include "core/Users.h"
#include "ui/Prompt.h"

#include <QPushButton>

TPasswordMDlg::TPasswordMDlg(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("PasswordMDlg"));
    setWindowTitle(QStringLiteral("Enter Master Password "));
    core::LayOutPasswordDialog(this, Password, OKBtn, CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, &TPasswordMDlg::OKBtnClick);
    if (Data)
        Data->AcquireTable(Data->tblCompany);
}

TPasswordMDlg::~TPasswordMDlg()
{
    if (Data)
        Data->ReleaseTable(Data->tblCompany);
}

void TPasswordMDlg::OKBtnClick()
{
    if (Data && core::MatchCompanyPassword(*Data, core::MasterPasswordField, Password->value())) {
        setModalResult(ui::mrOk);
        return;
    }
    ui::prompt().warning("Password Incorrect! Please Re-enter Password.");
    // No modal result is set on this path, which keeps the dialog open. Selecting the rejected
    // text lets the next keystroke replace it.
    Password->selectAll();
    Password->setFocus();
}

bool AskMasterPassword()
{
    if (!Data)
        return false;
    const std::optional<bool> set = core::CompanyPasswordSet(*Data, core::MasterPasswordField);
    if (!set)
        return false;
    if (!*set)
        return true;
    TPasswordMDlg dlg;
    return dlg.showModal() == ui::mrOk;
}
