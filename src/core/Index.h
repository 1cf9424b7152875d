#pragma once
// Utilities > Index: the window "Index Files" that packs every table of the data module and
// builds its index tags anew, started by the user with Continue or unattended (AutoReindex).
#include <QDialog>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

class TIndexDlg : public QDialog {
    Q_OBJECT
public:
    explicit TIndexDlg(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;      // "Index Databases"
    QLabel* TableName = nullptr;   // the table being built
    QLabel* Label2 = nullptr;      // the notice to the other users
    QProgressBar* Status = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The names of the table components that failed, separated by two blanks.
    std::string FailList;
    // The error that stopped the last run (a table another program holds); empty otherwise.
    std::string StopError;
    // Started by the program (start-up check, restore, structure update): no closing message.
    bool Unattended = false;
    // The tables whose index files the last run built.
    int TablesIndexed = 0;

    void FormShow();
    // The reindex of the data module's tables; Continue runs it, and so does the unattended way.
    void OKBtnClick();
};

namespace core {
// What Utilities > Index runs: the window shown modally for the user, or, while AutoReindex is
// set, shown without waiting with both buttons disabled and the reindex started at once
// (AutoReindex is cleared). Returns the error that stopped the run, empty when it went through.
std::string RunIndexDlg(QWidget* parent);
} // namespace core
