#pragma once
// Steps for the logon and password dialogs, for tests that run code which shows them.
#include "support/ModalScript.h"

#include <string>

namespace qvtest {

// The logon dialog: name and password typed, then OK (or Cancel).
void typeLogon(ModalScript& script, const std::string& name, const std::string& password);
void cancelLogon(ModalScript& script);
// The master password dialog (TPasswordMDlg) and the check-printing one (TPasswordDlg): the
// password typed, then OK (or Cancel).
void typeMasterPassword(ModalScript& script, const std::string& password);
void cancelMasterPassword(ModalScript& script);
void typeCheckPassword(ModalScript& script, const std::string& password);
void cancelCheckPassword(ModalScript& script);

} // namespace qvtest
