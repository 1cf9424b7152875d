#pragma once
// Utilities > Backup and Restore: the window "Backup Data" that copies the data module's tables
// into a backup folder, and in restore mode (its caption holds "RESTORE") copies them back and
// reindexes. The copies themselves are in core/BackupCopy.h.
#include <QDialog>

#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TfrmBackup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget* parent = nullptr);

    QLabel* lblHeader = nullptr;
    QLineEdit* edtDirectory = nullptr;
    QPushButton* btnChgDir = nullptr;
    QLabel* lblLastBackup = nullptr;
    QLabel* lblTable = nullptr;
    QLabel* lblWarning = nullptr;
    QFrame* PanelShow = nullptr;
    QLabel* lblPanel = nullptr;   // the text of the bottom panel
    QPushButton* ContinueBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QProgressBar* ProgressBar = nullptr;

    std::string BackupFolder;
    bool Succeeded = false;
    // Run by the program itself (the structure update's backup): no closing message, the caller
    // reports.
    bool Unattended = false;
    // The closing message of the last run that went through: what was done and where.
    std::string Summary;

    // The mode the opener chose: the caption holds "RESTORE".
    bool RestoreMode() const;
    // What the restore mode's opener sets.
    void SetRestoreMode();

    void FormCreate();
    void btnChgDirClick();
    // False (with the message, the focus back in the folder box) when the folder box names the
    // data folder.
    bool ContinueBtnEnter();
    void ContinueBtnClick();

protected:
    bool event(QEvent* e) override;
};

namespace core {
// The automatic backup of the structure update: the window shown without waiting, its Continue
// run at once; true when it succeeded, with the folder of the set in *folder.
bool RunAutomaticBackup(QWidget* parent, std::string* folder = nullptr);
}
