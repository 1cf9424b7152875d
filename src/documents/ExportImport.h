#pragma once
// "Export / Import an Account": one account carried between data folders as a text file of its
// merge variables. The export is a hidden borrower-document preparation that writes the account
// file; the import reads such a file into the merge-variable table and builds the account. The
// Calyx Point import creates the window hidden, sets ToAcct and ImportLoanDetail and calls
// BuildAccountFromMergeTable.
#include "ui/Window.h"

#include <string>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
namespace ui {
class LookupCombo;
}
namespace xbase {
class Table;
}

namespace documents {

// The setting of the account files' folder; without it the folder LOANFILE of the user's home.
inline constexpr const char* AccountFilesSetting = "Documents/AccountFiles";
std::string DefaultAccountFileFolder();

// The name the save dialog's choice is stored under: ".QV" appended unless the name's
// extension, upper-cased, is ".QV".
std::string AccountFileName(const std::string& chosenName);

// The account file the document preparation writes while an export runs (empty otherwise).
const std::string& AccountExportPath();

// The result of reading an account file into the merge-variable table.
struct AccountFileRead {
    bool ok = false;
    std::vector<std::string> values;  // the table's values after the read
    int ignoredLines = 0;             // lines past the table's last record
};
// Every record emptied, then line i into record i (cut at 70 characters). The table must be open.
// Raises std::runtime_error naming the file when it cannot be read.
AccountFileRead ReadAccountFileInto(xbase::Table& wpTable, const std::string& fileName);

} // namespace documents

class TdlgExportImport : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TdlgExportImport(QWidget* parent = nullptr);
    ~TdlgExportImport() override;

    void FormCreate();
    void FormClose();
    void rbExportClick();
    void rbImportClick();
    void NextBtnEnter();
    void NextBtnClick();

    bool ExportAccountFile(const std::string& account);
    bool ReadImportFile(const std::string& fileName);
    // Builds the account in ToAcct from the merge-variable table; false when the user declined to
    // overwrite an existing account.
    bool BuildAccountFromMergeTable();
    // The same from the values of a merge table the caller holds exclusively (the first value is
    // record 1).
    bool BuildAccountFromMergeTable(const std::vector<std::string>& values);
    // The account the build writes: ToAcct trimmed and upper-cased.
    std::string ToAccount() const;

    std::string FileFolder;
    std::string FileName;
    bool ImportLoanDetail = true;
    // The file the open dialog chose ("" when none).
    std::string ImportFile;

    QFrame* Bevel1 = nullptr;
    QLabel* lblInfo = nullptr;
    QLabel* lblFromTo = nullptr;
    QRadioButton* rbExport = nullptr;
    QRadioButton* rbImport = nullptr;
    ui::LookupCombo* FromAcct = nullptr;
    QLineEdit* ToAcct = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string FromAccount() const;
    void FillInfo();
    // The build from given values (the import holds the table while it builds).
    bool BuildFrom(const std::vector<std::string>& values);

    bool closed_ = false;
    int ignoredLines_ = 0;
};
