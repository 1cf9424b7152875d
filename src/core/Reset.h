#pragma once
// Utilities > Logoff All Users: the reset window "Quorvane Reset" that clears every logged-on
// marker of a data folder through a connection of its own, and its tool kit of repairs.
#include "core/Repairs.h"

#include <QDialog>

#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace core {
class UpperEdit;
}

namespace core {

namespace settings {
// The user name every reset raises to level 5 (empty: "SU").
inline constexpr const char* RecoveryUser = "Reset/RecoveryUser";
}
std::string RecoveryUserName();

// The gates of the irreversible repairs: the master password, then level 4 for a logged-on user.
// Standalone nobody is logged on: a set master password alone, and without one the name and
// password of a level-4 user of the folder (asked here). *user: who passed them.
bool PassRepairGates(bool standalone, const std::string& folder, std::string* user = nullptr);
// Empty when the name and password are those of a user of level 4 or more in the folder's
// USERS.DBF (a logged-on marker does not refuse), else the refusal to show.
std::string RepairLogon(const std::string& folder, const std::string& name, const std::string& password);
// An audit row of the reset tools in the folder's TAUD.DBF; a failure is shown, not raised.
void WriteResetAudit(const std::string& folder, const std::string& user, std::string_view entry);

struct ResetOutcome {
    bool usersFound = false;   // USERS.DBF was in the folder
    bool ok = false;           // the company marker was cleared
    std::string error;         // what stopped it
};
// Logs everybody off in the folder: every USERS.DBF row not logged on, its settings blank, name
// (and a password still kept in plain text) upper case, the recovery user at level 5; USERS.CDX
// deleted; the same markers in an older UserC.dbf; COMPANY.CUR_CHOICE 0.
ResetOutcome ResetLogons(const std::string& folder);
// The users of the folder's USERS.DBF still marked as logged on, in table order, but except
// (empty: nobody excepted); empty when the table cannot be read.
std::vector<std::string> LoggedOnUsers(const std::string& folder, const std::string& except = {});

// quorvane --reset: the reset window on the folder before any start-up check and without a
// logon, its repairs on the same folder; the program ends when it closes.
int RunStandaloneReset(const std::string& folder);

} // namespace core

class TfrmReset : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReset(QWidget* parent = nullptr, std::string folder = {});

    QLabel* LblDataDir = nullptr;
    QPushButton* btnChgDir = nullptr;
    QPushButton* btnTools = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    const std::string& Folder() const { return folder_; }
    // Whether the repairs are reached without a logged-on user (quorvane --reset).
    bool Standalone = false;

    void OKBtnClick();
    void btnChgDirClick();
    void btnToolsClick();
    void CloseBtnClick();

private:
    std::string folder_;
};

// The tool kit: the repairs of the reset's folder.
class TfrmQvTools : public QDialog {
    Q_OBJECT
public:
    TfrmQvTools(QWidget* parent, std::string folder, bool standalone);
    QButtonGroup* rgOption = nullptr;
    QRadioButton* optResetRemBal = nullptr;
    QRadioButton* optRemoveSs = nullptr;
    QRadioButton* optConvertNotes = nullptr;
    QPushButton* BitBtn1 = nullptr;   // OK
    QPushButton* BitBtn2 = nullptr;   // Cancel
    QProgressBar* pgBar = nullptr;
    // Runs the chosen tool.
    void BitBtn1Click();

private:
    std::string folder_;
    bool standalone_;
};

class TfrmResetRemBal : public QDialog {
    Q_OBJECT
public:
    TfrmResetRemBal(QWidget* parent, std::string folder);
    core::UpperEdit* edtCont = nullptr;
    QProgressBar* pgBar = nullptr;
    QPushButton* btnContinue = nullptr;
    QPushButton* btnCancel = nullptr;
    void btnContinueClick();
    // Who passed the gates (the audit row's user).
    std::string User;

private:
    std::string folder_;
};

namespace core {
// The repair result as the user is told it: "Process Done!" only when the walk ran to its end.
void ReportRepair(const RepairResult& r);
}
