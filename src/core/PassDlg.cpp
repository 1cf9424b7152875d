/*
 * Gates a command behind a company password. AskPassword looks up whether a password is set and
 * builds the dialog only then; the OK slot checks the typed text and ends the modal loop, and only
 * mrOk becomes true for the caller.
 */
#include "core/PassDlg.h"

#include "core/DataMod.h"
#include "core/UpperEdit.h"
#include "core/Users.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QPushButton>

TPasswordDlg::TPasswordDlg(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Enter Startup Password"));
    core::LayOutPasswordDialog(this, Password, OKBtn, CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    if (Data)
        Data->AcquireTable(Data->tblCompany);
}

TPasswordDlg::~TPasswordDlg()
{
    if (Data)
        Data->ReleaseTable(Data->tblCompany);
}

void TPasswordDlg::OKBtnClick()
{
    if (Data && core::MatchCompanyPassword(*Data, core::CheckPrintingPasswordField, Password->value())) {
        setModalResult(ui::mrOk);
        return;
    }
    ui::prompt().warning("Password Incorrect!");
    setModalResult(ui::mrNo);
}

bool AskPassword(const std::string& caption)
{
    if (!Data)
        return false;
    // The result has three cases: no value refuses the command, false lets it through without a
    // dialog, and true goes on to ask.
    const std::optional<bool> set = core::CompanyPasswordSet(*Data, core::CheckPrintingPasswordField);
    if (!set)
        return false;
    if (!*set)
        return true;
    TPasswordDlg dlg;
    // Replaces the constructor's title, so one dialog class can serve different captions.
    dlg.setWindowTitle(ui::toQ(caption));
    return dlg.showModal() == ui::mrOk;
}

bool AskCheckPrintingPassword()
{
    return AskPassword("Enter Check Printing Password");
}
