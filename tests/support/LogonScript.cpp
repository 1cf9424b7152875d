#include "support/LogonScript.h"

#include "core/PassDlg.h"
#include "core/PassMDlg.h"
#include "core/UpperEdit.h"
#include "core/logon.h"
#include "ui/Text.h"

#include <QPushButton>

namespace qvtest {

void typeLogon(ModalScript& script, const std::string& name, const std::string& password)
{
    script.on<TLogonDlg>([name, password](TLogonDlg& d) {
        d.UserName->setText(ui::toQ(name));
        d.Password->setText(ui::toQ(password));
        d.OKBtn->click();
    });
}

void cancelLogon(ModalScript& script)
{
    script.on<TLogonDlg>([](TLogonDlg& d) { d.CancelBtn->click(); });
}

void typeMasterPassword(ModalScript& script, const std::string& password)
{
    script.on<TPasswordMDlg>([password](TPasswordMDlg& d) {
        d.Password->setText(ui::toQ(password));
        d.OKBtn->click();
    });
}

void cancelMasterPassword(ModalScript& script)
{
    script.on<TPasswordMDlg>([](TPasswordMDlg& d) { d.CancelBtn->click(); });
}

void typeCheckPassword(ModalScript& script, const std::string& password)
{
    script.on<TPasswordDlg>([password](TPasswordDlg& d) {
        d.Password->setText(ui::toQ(password));
        d.OKBtn->click();
    });
}

void cancelCheckPassword(ModalScript& script)
{
    script.on<TPasswordDlg>([](TPasswordDlg& d) { d.CancelBtn->click(); });
}

} // namespace qvtest
