#pragma once
// "Import Data from Other Sources": the user picks one of the pre-configured import formats and a
// file; "Continue" checks the file and opens the importer window of the format with its name, or
// runs the Calyx Point import itself.
#include "ui/Window.h"

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace documents {

enum class ImportHeaderKind { LoanCsv, PaymentCsv, Other };

// One item of the format list.
struct ImportFormat {
    const char* text;
    const char* importer;        // the importer window's class; empty: the item's own action
    ImportHeaderKind header;
    const char* defaultExt;
    const char* filter;          // "(*.CSV) CSV File|*.CSV|(*.*) All Files|*.*"
    const char* title;
};
const std::vector<ImportFormat>& ImportFormats();
// Whether the format of item (from 0) makes new loan or investor accounts (the loan, investor and
// Custom LOS CSV imports).
bool ImportCreatesAccounts(int item);

// The chooser's default extension: added to a name chosen without one that names no file.
std::string WithDefaultExtension(const std::string& fileName, const std::string& extension);

// The file chooser's filter in Qt's form.
std::string QtFileFilter(const std::string& filter);

// The header check on the file's first line: empty when it passes, else its refusal.
std::string CheckImportHeaderLine(const std::string& firstLine, ImportHeaderKind kind);

inline constexpr const char* MsgInvalidStructure = "Invalid file structure.";
inline constexpr const char* MsgFileOpen = "File is already open";
inline constexpr const char* MsgSelectValidFile = "Please select a valid import file";
inline constexpr const char* QuestionImportedBefore =
    "This File has been previously imported!\r\rAre you sure you want to import again?";
inline constexpr const char* MsgUnderConstruction = "Under construction! Cannot continue";
inline constexpr const char* MsgSelectFileType = "You must select a file type";

} // namespace documents

class TfrmCalyxIn : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmCalyxIn(QWidget* parent = nullptr);

    void FormCreate();
    void ImportTypeExit();
    void SpeedButton1Click();
    void btnOkClick();
    void CloseBtnClick();
    // The Calyx Point import of the file in edtCalyxFile.
    void ImportCalyxPointFile();
    // False (the header refused) with its message shown.
    bool CheckImportHeader(const std::string& fileName, documents::ImportHeaderKind kind);

    bool CloseAllowed = false;

    QComboBox* ImportType = nullptr;
    QLineEdit* edtCalyxFile = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton *btnOk = nullptr, *CloseBtn = nullptr;

protected:
    bool canClose() override { return CloseAllowed; }
};
