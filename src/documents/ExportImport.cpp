/*
 * Carries one account between data folders through a text file. An export puts the account, the
 * target path and the export mode into shared state, then runs a hidden document preparation that
 * can find the path through AccountExportPath. An import locks and opens the merge table, fills it
 * from the file by position, and hands the values to the account builder while the table is still
 * held. BuildAccountFromMergeTable joins that path at BuildFrom. The borrower table acquired on
 * creation is given back once, on closing or destruction.
 */
#include "documents/ExportImport.h"

#include "base/Text1252.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/MergeTable.h"
#include "documents/AccountBuilder.h"
#include "documents/CalyxIn.h"
#include "documents/DocPrep.h"
#include "ui/LookupCombo.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <QDir>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace documents {

namespace {

// The one string behind the export. ExportAccountFile sets it, and AccountExportPath returns a
// reference to the same object, so a kept reference sees the path become empty when the export
// ends.
std::string& ExportPath()
{
    static std::string path;
    return path;
}

QString Qt1252(const std::string& text)
{
    return QString::fromStdString(base::cp1252::toUtf8(text));
}

constexpr const char* kOpenFilter = "Import Files (*.QV)|*.QV|All Files (*.*)|*.*";
constexpr const char* kSaveFilter = "Export Files (*.QV)|*.QV|All Files (*.*)|*.*";

} // namespace

// Neither branch looks at the disk; FormCreate checks that the folder exists and tries to create
// it.
std::string DefaultAccountFileFolder()
{
    const std::string set = core::settings::Text(AccountFilesSetting);
    if (!set.empty())
        return set;
    return QDir::homePath().toStdString() + "/LOANFILE";
}

// The comparison ignores case and looks at the last extension alone: "1001" becomes "1001.QV",
// "1001.qv" stays as typed, and "1001.txt" becomes "1001.txt.QV".
std::string AccountFileName(const std::string& chosenName)
{
    const std::string ext = fs::path(chosenName).extension().string();
    return base::cp1252::upper(ext) == ".QV" ? chosenName : chosenName + ".QV";
}

const std::string& AccountExportPath()
{
    return ExportPath();
}

// The file is read whole before the table is touched, so an unreadable file raises its error with
// the old records still in place. Values are matched to variables by position alone; nothing in
// the file names a variable.
AccountFileRead ReadAccountFileInto(xbase::Table& wpTable, const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    // A failed stream open need not set errno, so ENOENT supplies the message text when it is
    // zero.
    if (!in)
        throw std::runtime_error("Cannot read " + fileName + ": " + std::strerror(errno ? errno : ENOENT));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("Cannot read " + fileName);
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Splits at line feeds and drops one carriage return before each, so "A\r\n\r\nB\r\n" gives
    // three lines: "A", "" and "B". The empty line must be kept because it holds the place of its
    // record. The final line feed adds no fourth line, since the loop ends with the text.
    while (at < text.size()) {
        const auto nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    AccountFileRead read;
    // The previous preparation's values would build another borrower's data into this account.
    core::BlankMergeTable(wpTable);
    const std::size_t records = wpTable.recordCount();
    // Lines count from 0 and records from 1. With 5 lines and 3 records, three values are stored
    // and ignoredLines ends at 2; with 2 lines, record 3 stays empty from the blanking above.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i >= records) {
            ++read.ignoredLines;
            continue;
        }
        core::SetMergeValue(wpTable, static_cast<int>(i + 1), lines[i]);
    }
    // Read back from the table instead of taken from the lines, so the builder gets the values as
    // the table holds them, already cut to length.
    read.values = core::MergeValues(wpTable);
    read.ok = true;
    return read;
}

} // namespace documents

TdlgExportImport::TdlgExportImport(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("dlgExportImport"));
    setWindowTitle(QStringLiteral("Export / Import an Account"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::StyledPanel);
    auto* inside = new QGridLayout(Bevel1);
    lblInfo = new QLabel(Bevel1);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setWordWrap(true);
    lblInfo->setStyleSheet(QStringLiteral("color: palette(highlight);"));
    inside->addWidget(lblInfo, 0, 0, 1, 2);
    rbExport = new QRadioButton(QStringLiteral("Export"), Bevel1);
    rbExport->setObjectName(QStringLiteral("rbExport"));
    rbExport->setChecked(true);
    rbImport = new QRadioButton(QStringLiteral("Import"), Bevel1);
    rbImport->setObjectName(QStringLiteral("rbImport"));
    inside->addWidget(rbExport, 1, 0);
    inside->addWidget(rbImport, 1, 1);
    lblFromTo = new QLabel(QStringLiteral("From Account"), Bevel1);
    lblFromTo->setObjectName(QStringLiteral("lblFromTo"));
    inside->addWidget(lblFromTo, 2, 0);
    FromAcct = new ui::LookupCombo(QStringLiteral("FromAcct"), Bevel1);
    FromAcct->setMaxVisibleItems(10);
    inside->addWidget(FromAcct, 2, 1);
    ToAcct = new QLineEdit(Bevel1);
    ToAcct->setObjectName(QStringLiteral("ToAcct"));
    ToAcct->setMaxLength(10);
    ToAcct->setVisible(false);
    // setText does not emit textEdited, so the handler does not call itself. It does move the
    // cursor to the end, so the position is saved and put back; otherwise typing in the middle of
    // the account would jump.
    connect(ToAcct, &QLineEdit::textEdited, ToAcct, [this](const QString& t) {
        const int at = ToAcct->cursorPosition();
        ToAcct->setText(t.toUpper());
        ToAcct->setCursorPosition(at);
    });
    // Placed over FromAcct: the one shows while the other is hidden.
    inside->addWidget(ToAcct, 2, 1);
    layout->addWidget(Bevel1);
    auto* buttons = new QHBoxLayout;
    NextBtn = new QPushButton(QStringLiteral("&Next"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->installEventFilter(this);
    CancelBtn = new QPushButton(QStringLiteral("&Close"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    buttons->addWidget(NextBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    setCancelButton(CancelBtn);
    setButtonResult(CancelBtn, ui::mrCancel);
    // The clicked signal does not come from setChecked, so selecting a button in code neither
    // swaps the fields nor opens the file dialog.
    connect(rbExport, &QRadioButton::clicked, this, [this] { rbExportClick(); });
    connect(rbImport, &QRadioButton::clicked, this, [this] { rbImportClick(); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });
    // Must stay last: it uses FromAcct, lblInfo and NextBtn, which have to exist by then.
    FormCreate();
}

// Covers a window that was created hidden and never went through done.
TdlgExportImport::~TdlgExportImport()
{
    FormClose();
}

// The base class runs first and modalResult is read afterwards: while it is mrNone, the borrower
// table stays acquired.
void TdlgExportImport::done(int r)
{
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

void TdlgExportImport::FormCreate()
{
    TData& d = *Data;
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    // Matched by the one ReleaseTable in FormClose.
    d.AcquireTable(d.tblBorrowers);
    FromAcct->setLookupSource(&d.srcBorrowers);
    FromAcct->setLookupField("ACCOUNT");
    FromAcct->setListFields({"ACCOUNT", "F_NAME", "L_NAME"}, {"Account#", "First Name", "Last Name"}, {64, 96, 160});
    FileFolder = documents::DefaultAccountFileFolder();
    // The error_code overloads report a disk fault without an exception, which would otherwise
    // leave the constructor. The folder itself is tested again after the attempt, so its presence
    // decides and not the return value.
    std::error_code ec;
    if (!fs::is_directory(FileFolder, ec)) {
        fs::create_directories(FileFolder, ec);
        if (!fs::is_directory(FileFolder, ec))
            ui::prompt().error(FileFolder + "Directory creation failed! Please make sure you have the proper permission");
    }
    FillInfo();
    NextBtn->setEnabled(!d.ReadOnlyUser);
}

// May run twice, from done and again from the destructor; closed_ keeps the table from being
// released a second time. The combo is detached first so that it no longer refers to a table the
// window has given back.
void TdlgExportImport::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    FromAcct->setLookupSource(nullptr);
    if (Data)
        Data->ReleaseTable(Data->tblBorrowers);
}

void TdlgExportImport::FillInfo()
{
    lblInfo->setText(documents::Qt1252("Loans Can Be Saved Or Retrieved From The " + FileFolder + " Directory."));
}

// A value picked from the list wins; the typed text counts when that value is blank. An empty
// result means no account was given, which NextBtnEnter and NextBtnClick both test.
std::string TdlgExportImport::FromAccount() const
{
    std::string account = FromAcct->lookupValue();
    if (base::trim(account).empty())
        account = base::cp1252::fromUtf8(FromAcct->currentText().toUpper().toStdString());
    return base::trim(account);
}

std::string TdlgExportImport::ToAccount() const
{
    return base::trim(base::cp1252::fromUtf8(ToAcct->text().toUpper().toStdString()));
}

void TdlgExportImport::rbExportClick()
{
    lblFromTo->setText(QStringLiteral("From Account"));
    FromAcct->setVisible(true);
    ToAcct->setVisible(false);
}

void TdlgExportImport::rbImportClick()
{
    lblFromTo->setText(QStringLiteral("To Account"));
    FromAcct->setVisible(false);
    ToAcct->setVisible(true);
    const std::optional<std::string> chosen =
        ui::prompt().openFile("Open", FileFolder, documents::QtFileFilter(documents::kOpenFilter));
    // Cancelling the dialog also drops a file chosen earlier, and ToAcct stays disabled until a
    // file is chosen.
    ImportFile = chosen.value_or("");
    ToAcct->setEnabled(!ImportFile.empty());
}

// Only watches: the event still goes on to the base class, so the button takes the focus as usual.
bool TdlgExportImport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NextBtn && event->type() == QEvent::FocusIn)
        NextBtnEnter();
    return ui::ModalWindow::eventFilter(watched, event);
}

void TdlgExportImport::NextBtnEnter()
{
    if (rbExport->isChecked() && FromAccount().empty()) {
        ui::prompt().information("Please type the Account to export or select from the list");
        FromAcct->setFocus();
    } else if (rbImport->isChecked() && ToAccount().empty()) {
        ui::prompt().information("Please type the new Account#");
        ToAcct->setFocus();
    }
}

void TdlgExportImport::NextBtnClick()
{
    if (rbExport->isChecked()) {
        // Entering the button has said what is missing.
        const std::string account = FromAccount();
        if (account.empty())
            return;
        const std::optional<std::string> chosen = ui::prompt().saveFile(
            "Save As", FileFolder + "/" + account + ".QV", documents::QtFileFilter(documents::kSaveFilter));
        if (!chosen || chosen->empty())
            return;
        // The chosen folder is kept for the next dialog: "/data/out/1001" gives FileFolder
        // "/data/out" and FileName "1001.QV". The size test in the loop keeps a bare root "/" from
        // being stripped to nothing.
        const fs::path path(*chosen);
        FileFolder = path.parent_path().string();
        while (FileFolder.size() > 1 && (FileFolder.back() == '/' || FileFolder.back() == '\\'))
            FileFolder.pop_back();
        FileName = documents::AccountFileName(path.filename().string());
        FillInfo();
        repaint();
        if (ExportAccountFile(account))
            ui::prompt().information("Export process done sucessfully!");
        else
            ui::prompt().information("Export process failed!");
        return;
    }
    if (ToAccount().empty())
        return;
    if (ReadImportFile(ImportFile)) {
        std::string text = "Import process done sucessfully!";
        if (ignoredLines_ > 0)
            text += "\r\r" + std::to_string(ignoredLines_) +
                    " lines of the file lie past the last merge variable and were not imported.";
        ui::prompt().information(text);
    } else {
        ui::prompt().information("Import process failed!");
    }
}

// CurAccount, InvestorDocs, the path and the mode must all be set before the preparation window is
// constructed. The path and the mode are reset on leaving; CurAccount and InvestorDocs keep the
// values given here.
bool TdlgExportImport::ExportAccountFile(const std::string& account)
{
    TData& d = *Data;
    d.CurAccount = account;
    d.InvestorDocs = false;
    documents::ExportPath() = (fs::path(FileFolder) / FileName).string();
    d.AccountExportMode = true;
    // Off whatever happens: every other merge writes the word processor's data file.
    struct Off {
        TData& d;
        ~Off()
        {
            d.AccountExportMode = false;
            documents::ExportPath().clear();
        }
    } off{d};
    std::error_code ec;
    // An older file of the same name would pass the final test even if the preparation wrote
    // nothing.
    fs::remove(documents::ExportPath(), ec);
    bool ok = false;
    try {
        // The window is never shown: its construction is asked for success and it is closed at
        // once. It is destroyed at the end of this block, while the export mode is still on.
        auto prep = std::make_unique<TfrmDocPrep>(frmMain);
        ok = !prep->CreationFailed();
        prep->FormClose();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        ok = false;
    }
    // Evaluated before the destructor of off clears the path, so the path still names the file
    // here.
    return ok && fs::is_regular_file(documents::ExportPath(), ec);
}

bool TdlgExportImport::ReadImportFile(const std::string& fileName)
{
    ignoredLines_ = 0;
    const std::string dataFolder = TfrmMain::DataPath();
    // The table stays held, exclusively and under the preparation lock, until the build has
    // ended: another workstation's preparation would change the values under the builder.
    core::MergeTableLock lock;
    xbase::Table table;
    documents::AccountFileRead read;
    // Tells whether open returned, so that close is not called for a table that failed to open or
    // was never reached.
    bool opened = false;
    try {
        if (!lock.Acquire(dataFolder)) {
            ui::prompt().warning(std::string(core::MergeTableBusyText));
        } else {
            table.setPath(core::FileInFolder(dataFolder, core::MergeTableFile));
            table.open(xbase::OpenMode::Exclusive);
            opened = true;
            // With no file name read.ok stays false, so nothing is built and the result is false.
            if (!fileName.empty())
                read = documents::ReadAccountFileInto(table, fileName);
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        read.ok = false;
    }
    ImportLoanDetail = ui::prompt().yesNo("Import Loan Detail?") == ui::Answer::Yes;
    bool result = false;
    if (read.ok) {
        ignoredLines_ = read.ignoredLines;
        // Caught here so that the table is still closed and the lock released below, in that
        // order.
        try {
            result = BuildFrom(read.values);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
            result = false;
        }
    }
    if (opened)
        table.close();
    lock.Release();
    return result;
}

// Returns false when the target account is not confirmed. An exception of the builder passes
// through: ReadImportFile catches it, while callers of BuildAccountFromMergeTable receive it
// themselves.
bool TdlgExportImport::BuildFrom(const std::vector<std::string>& values)
{
    documents::AccountBuild build;
    build.account = ToAccount();
    build.importLoanDetail = ImportLoanDetail;
    if (!documents::ConfirmTargetAccount(build.account, build.newAccount)) {
        ui::prompt().information("Please type the new Account#");
        // A caller may use the window hidden, and then there is no field to send the user to.
        if (isVisible())
            ToAcct->setFocus();
        return false;
    }
    build.debug = documents::BuilderDebugSwitch(TfrmMain::DataPath());
    documents::BuildAccountFromMergeValues(values, build);
    return true;
}

bool TdlgExportImport::BuildAccountFromMergeTable()
{
    return BuildFrom(documents::ReadMergeTableValues());
}

bool TdlgExportImport::BuildAccountFromMergeTable(const std::vector<std::string>& values)
{
    return BuildFrom(values);
}
