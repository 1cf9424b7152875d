#pragma once
// Utilities > Update Database and the start-up's update of an older data folder: the window
// "Quorvane Structure Updates" over the steps of core/StructureUpdate.h.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TfrmMakeNews : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMakeNews(QWidget* parent = nullptr);

    QLabel* lblNotice = nullptr;
    QLabel* lblDirectory = nullptr;
    QLabel* lblTable = nullptr;
    QCheckBox* ckbxAutoBackup = nullptr;
    QPushButton* ContinueBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QProgressBar* PgBarDtl = nullptr;

    // Set by the caller: at start-up each missing table is created only once the user agrees.
    bool Ask = false;
    // Cancel was pressed: the program is to end.
    bool RestartRequested = false;
    // The tables to rebuild, as the window found them when it opened.
    std::vector<std::string> Tables;
    // Passed to the run as its checkpoint hook (tests make a step fail).
    std::function<void(const std::string&)> Checkpoint;

    void FormCreate();
    void ContinueBtnClick();
    void CancelBtnClick();
};

namespace core {
// Whether the last structure update window was left with its Cancel button (the program ends).
bool StructureUpdateEndsProgram();
// Whether the last Continue of the structure update window stopped before the update was done.
bool StructureUpdateFailed();
// The window shown modally with the ask flag; true when it ended with the Cancel result.
bool ShowStructureUpdate(QWidget* parent, bool ask);
}
