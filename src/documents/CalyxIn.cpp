/*
 * Lets the user pick an import format and a file, checks both, and passes the file to the importer
 * for that format. The format table drives the window: the combo box is filled from it in order,
 * so the combo index is also the table index used by the file chooser, the rights check and the
 * Continue handler. Picking a format enables Continue, which tests the file, the user's level and,
 * for loan and payment CSV files, the header line. It then creates the importer window by class
 * name, or runs the Calyx Point import itself. canClose refuses until a handler sets CloseAllowed.
 */
#include "documents/CalyxIn.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/MainMenu.h"
#include "core/Placeholders.h"
#include "base/Text1252.h"
#include "documents/CalyxPointImport.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "base/Trim.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>
#include <memory>

namespace documents {

namespace {

// Captions and patterns alternate between the bars. QtFileFilter turns this one into "(*.CSV) CSV
// File (*.CSV);;(*.*) All Files (*.*)".
constexpr const char* kCsvFilter = "(*.CSV) CSV File|*.CSV|(*.*) All Files|*.*";

} // namespace

const std::vector<ImportFormat>& ImportFormats()
{
    // Positions matter: ImportCreatesAccounts and btnOkClick test fixed numbers, such as 4 for
    // ULDD. Inserting or moving an entry means changing those numbers too.
    static const std::vector<ImportFormat> formats = {
        {"Quorvane LOAN CSV", "TfrmUTIL_LOAN_IN", ImportHeaderKind::LoanCsv, "CSV", kCsvFilter, "Open CSV Files"},
        {"Quorvane PAYMENT CSV", "TfrmACHIMPORT", ImportHeaderKind::PaymentCsv, "CSV", kCsvFilter, "Open CSV Files"},
        {"Quorvane INVESTOR CSV", "TfrmInvestorImport", ImportHeaderKind::Other, "CSV", kCsvFilter,
         "Open CSV Files"},
        {"Fannie Mae 3.2", "TfrmUTIL_FNMAE32", ImportHeaderKind::Other, "fnm",
         "(*.fnm) Fannie Mae 3.2 File|*.fnm|(*.*) All Files|*.*", "Open Fannie Mae 3.2 Files"},
        {"ULDD (Fannie / Freddie / Calyx)", "", ImportHeaderKind::Other, "xml",
         "(*.xml) Combined ULDD File|*.xml|(*.*) All Files|*.*", "Open Combined ULDD Files"},
        {"Calyx Point Old", "", ImportHeaderKind::Other, "A", "(*.A) Calyx Point Files|*.A|(*.*) All Files|*.*",
         "Open Calyx Point Files"},
        {"Custom LOS", "TfrmUTIL_UULD", ImportHeaderKind::Other, "CSV", kCsvFilter, "Open CSV Files"},
    };
    return formats;
}

bool ImportCreatesAccounts(int item)
{
    // Positions in ImportFormats(): loan CSV, investor CSV, Fannie Mae 3.2, Calyx Point Old and
    // Custom LOS. btnOkClick demands user level 4 for these; payments (1) and ULDD (4) pass
    // without it.
    return item == 0 || item == 2 || item == 3 || item == 5 || item == 6;
}

std::string WithDefaultExtension(const std::string& fileName, const std::string& extension)
{
    // With "CSV", "loans" becomes "loans.CSV", while "loans.txt" stays as it is. "loans" also
    // stays when a file of exactly that name exists. An error from exists() counts as no such
    // file.
    std::error_code ec;
    if (fileName.empty() || extension.empty() || std::filesystem::path(fileName).has_extension() ||
        std::filesystem::exists(fileName, ec))
        return fileName;
    return fileName + "." + extension;
}

std::string QtFileFilter(const std::string& filter)
{
    // "Caption|pattern|Caption|pattern" -> "Caption (pattern);;Caption (pattern)"
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::string out;
    // Parts are taken in pairs, so a last caption without a pattern is dropped: "A|*.A|B" gives "A
    // (*.A)". An empty filter gives an empty result.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (!out.empty())
            out += ";;";
        out += parts[i] + " (" + parts[i + 1] + ")";
    }
    return out;
}

std::string CheckImportHeaderLine(const std::string& firstLine, ImportHeaderKind kind)
{
    if (kind == ImportHeaderKind::Other)
        return {};
    std::vector<std::string> items;
    // Upper-casing makes the test blind to case, and the trim takes off the line end that readLine
    // leaves on.
    const std::string line = base::cp1252::upper(base::trim(firstLine, base::kWhiteSpace));
    std::size_t start = 0;
    for (;;) {
        const auto comma = line.find(',', start);
        std::string item = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto b = item.find_first_not_of(' ');
        item = b == std::string::npos ? std::string() : item.substr(b);
        // Empty items are not kept, so the third item means the third one with text: in
        // "A,,B,MR_MRS" that is MR_MRS.
        if (!item.empty())
            items.push_back(item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    const char* third = kind == ImportHeaderKind::LoanCsv ? "MR_MRS" : "AMT_REC";
    // The size test must come first, as items[2] does not exist on a shorter line. The second trim
    // removes blanks before the next comma, which the split leaves on.
    if (items.size() < 3 || base::trim(items[2], base::kWhiteSpace) != third)
        return MsgInvalidStructure;
    return {};
}

} // namespace documents

TfrmCalyxIn::TfrmCalyxIn(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmCalyxIn"));
    setWindowTitle(QStringLiteral("Import Data from Other Sources"));
    auto* grid = new QGridLayout(this);
    ImportType = new QComboBox(this);
    ImportType->setObjectName(QStringLiteral("ImportType"));
    ImportType->setToolTip(QStringLiteral("Select the pre-configured import format"));
    // Added in table order, which is what lets currentIndex() serve as an index into
    // ImportFormats().
    for (const documents::ImportFormat& f : documents::ImportFormats())
        ImportType->addItem(ui::toQ(f.text));
    grid->addWidget(new QLabel(QStringLiteral("Import format"), this), 0, 0);
    grid->addWidget(ImportType, 0, 1, 1, 2);
    edtCalyxFile = new QLineEdit(this);
    edtCalyxFile->setObjectName(QStringLiteral("edtCalyxFile"));
    edtCalyxFile->setToolTip(QStringLiteral("Enter file name or click button to select"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Select document or image"));
    grid->addWidget(new QLabel(QStringLiteral("File"), this), 1, 0);
    grid->addWidget(edtCalyxFile, 1, 1);
    grid->addWidget(SpeedButton1, 1, 2);
    btnOk = new QPushButton(QStringLiteral("Continue"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("Click to import file"));
    CloseBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    grid->addWidget(btnOk, 2, 1);
    grid->addWidget(CloseBtn, 2, 2);
    setCancelButton(CloseBtn);
    // Qt sends activated only for a choice made by the user, so the index set in FormCreate does
    // not come through here.
    connect(ImportType, QOverload<int>::of(&QComboBox::activated), this, [this] { ImportTypeExit(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    // Must stay last: it works on the widgets created above.
    FormCreate();
}

void TfrmCalyxIn::FormCreate()
{
    edtCalyxFile->clear();
    // No format is chosen until the user picks one.
    ImportType->setCurrentIndex(-1);
    ImportType->setPlaceholderText(QStringLiteral("Select File Type"));
    btnOk->setEnabled(false);
}

void TfrmCalyxIn::ImportTypeExit()
{
    btnOk->setEnabled(ImportType->currentIndex() >= 0);
}

void TfrmCalyxIn::SpeedButton1Click()
{
    const int item = ImportType->currentIndex();
    // Without a choice the index is -1, which the cast below would turn into a huge subscript.
    if (item < 0) {
        ui::prompt().warning(documents::MsgSelectFileType);
        ImportType->setCurrentIndex(-1);
        ImportType->setFocus();
        return;
    }
    const documents::ImportFormat& f = documents::ImportFormats()[static_cast<std::size_t>(item)];
    // A cancelled chooser leaves the name already in the edit untouched.
    const auto file = ui::prompt().openFile(f.title, {}, documents::QtFileFilter(f.filter));
    if (file)
        edtCalyxFile->setText(ui::toQ(documents::WithDefaultExtension(*file, f.defaultExt)));
}

bool TfrmCalyxIn::CheckImportHeader(const std::string& fileName, documents::ImportHeaderKind kind)
{
    QFile file(ui::toQ(fileName));
    // Opening is tested before the kind, so a format without a header check still reports a file
    // that cannot be opened.
    if (!file.open(QIODevice::ReadOnly)) {
        ui::prompt().error(documents::MsgFileOpen);
        return false;
    }
    if (kind == documents::ImportHeaderKind::Other)
        return true;
    const std::string line = file.readLine().toStdString();
    const std::string refusal = documents::CheckImportHeaderLine(line, kind);
    if (!refusal.empty()) {
        ui::prompt().error(refusal);
        return false;
    }
    return true;
}

void TfrmCalyxIn::btnOkClick()
{
    const int item = ImportType->currentIndex();
    if (item < 0)
        return;
    const std::string name = ui::fromQ(edtCalyxFile->text());
    const QFileInfo info(edtCalyxFile->text());
    // These early returns do not call done(), so the window stays up and the user can correct the
    // name. isFile() also refuses a folder.
    if (name.empty() || !info.exists() || !info.isFile()) {
        ui::prompt().error(documents::MsgSelectValidFile);
        setModalResult(ui::mrNone);
        return;
    }
    {
        // The block closes the probe before the importer opens the same file.
        QFile probe(edtCalyxFile->text());
        if (!probe.open(QIODevice::ReadOnly)) {
            ui::prompt().error(documents::MsgFileOpen);
            setModalResult(ui::mrNone);
            return;
        }
    }
    // The returns below go through done(), so closing has to be allowed from here on, even when
    // the import is refused.
    CloseAllowed = true;
    const documents::ImportFormat& f = documents::ImportFormats()[static_cast<std::size_t>(item)];
    // Loans and investors brought in from a file are new accounts: level 4, as adding them by hand.
    if (documents::ImportCreatesAccounts(item) && (!Data || Data->UserLevel < 4)) {
        ui::prompt().warning(std::string(core::NotAuthorizedText));
        done(ui::mrOk);
        return;
    }
    if (*f.importer) {
        // The mark is looked for anywhere in the name, folders included. Any answer but Yes closes
        // the window without importing.
        if (name.find("._DONE") != std::string::npos &&
            ui::prompt().yesNo(documents::QuestionImportedBefore, ui::Answer::No) != ui::Answer::Yes) {
            done(ui::mrOk);
            return;
        }
        // A refused header has shown its message by now; control then falls through to done() and
        // the window closes.
        if (CheckImportHeader(name, f.header)) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The pointer owns the importer window although it also has a parent: deleting a child
            // first takes it off the parent's list, so it is not deleted twice.
            std::unique_ptr<QWidget> w(
                core::CreateWindowOf(f.importer, this, true, {{"ImportFileName", name}}));
            // Restored before the importer is shown, or the user would work in it under the wait
            // cursor.
            QApplication::restoreOverrideCursor();
            if (auto* dlg = qobject_cast<QDialog*>(w.get())) {
                core::NotifyWindowCreated(*dlg);
                core::ShowModalWindow(*dlg);
            }
        }
    } else if (item == 4) {
        ui::prompt().information(documents::MsgUnderConstruction);
    } else {
        // Reached by the one other entry with an empty importer, Calyx Point Old at position 5.
        ImportCalyxPointFile();
    }
    done(ui::mrOk);
}

void TfrmCalyxIn::ImportCalyxPointFile()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back even when the import throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The status callback processes events, so a second click on Continue could otherwise start
    // another import inside this one.
    btnOk->setEnabled(false);
    const auto status = [](const std::string& text) {
        if (frmMain)
            frmMain->SetPanelText(0, text);
        ui::processEvents();
    };
    documents::ImportCalyxPoint(ui::fromQ(edtCalyxFile->text()), TfrmMain::DataPath(), status);
}

void TfrmCalyxIn::CloseBtnClick()
{
    // Set before done(), as canClose would still answer false.
    CloseAllowed = true;
    done(ui::mrCancel);
}
