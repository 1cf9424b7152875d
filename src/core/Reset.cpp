#include "core/Reset.h"

#include "core/AuditLog.h"
#include "core/ChangeDir.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/MainMenu.h"
#include "core/PassMDlg.h"
#include "core/Passwords.h"
#include "core/StructureUpdate.h"
#include "core/UpperEdit.h"
#include "core/Users.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Connection.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QApplication>
#include <QButtonGroup>
#include <QProgressBar>
#include <QRadioButton>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>
#include <filesystem>

namespace core {

namespace {

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void ClearMarkers(xbase::Table& t)
{
    t.edit();
    t.setBoolean("LOGGED_ON", false);
    t.setString("SETTINGS", "");
}

} // namespace

std::string RecoveryUserName()
{
    const std::string name = base::trim(settings::Text(settings::RecoveryUser));
    return name.empty() ? std::string("SU") : Upper(name);
}

std::vector<std::string> LoggedOnUsers(const std::string& folder, const std::string& except)
{
    std::vector<std::string> names;
    try {
        xbase::Connection connection(folder);
        if (!connection.exists("USERS.DBF"))
            return names;
        auto users = connection.openTable("USERS.DBF", xbase::OpenMode::ReadOnly);
        users->setIndexTag("");
        for (users->first(); !users->eof(); users->next()) {
            const std::string name = Upper(base::trim(users->asString("NAME")));
            const bool on = users->asBoolean("LOGGED_ON") || users->asString("SETTINGS").rfind('W', 0) == 0;
            if (on && !name.empty() && name != Upper(base::trim(except)))
                names.push_back(name);
        }
    } catch (const std::exception&) {
        // The reset that follows says what is wrong with the table.
    }
    return names;
}

ResetOutcome ResetLogons(const std::string& folder)
{
    ResetOutcome out;
    // A company or user table an update left half rebuilt is finished first: the reset reads both.
    FinishCoreTableOfUnfinishedUpdate(folder);
    xbase::Connection connection(folder);
    const std::string recovery = RecoveryUserName();
    try {
        if (connection.exists("USERS.DBF")) {
            out.usersFound = true;
            // The index file is deleted below and rebuilt by the next start-up: it is not read.
            const std::string cdx = connection.resolve("USERS.CDX");
            {
                auto users = connection.openTable("USERS.DBF", xbase::OpenMode::Exclusive);
                users->setIndexTag("");
                for (users->first(); !users->eof(); users->next()) {
                    ClearMarkers(*users);
                    const std::string name = Upper(users->asString("NAME"));
                    users->setString("NAME", name);
                    const std::string pw = users->asString("PW");
                    if (!IsPasswordHash(pw))
                        users->setString("PW", NormalizedPassword(pw));
                    if (base::trim(name) == recovery)
                        users->setInteger("LEVEL", 5);
                    users->post();
                }
                users->close();
            }
            std::error_code ec;
            std::filesystem::remove(cdx, ec);
        }
        if (connection.exists("USERC.DBF")) {
            auto userc = connection.openTable("USERC.DBF", xbase::OpenMode::Exclusive);
            for (userc->first(); !userc->eof(); userc->next()) {
                ClearMarkers(*userc);
                userc->post();
            }
            userc->close();
        }
        auto company = connection.openTable("COMPANY.DBF", xbase::OpenMode::Shared);
        company->first();
        if (company->eof())
            throw std::runtime_error("COMPANY.DBF holds no row");
        company->edit();
        company->setInteger("CUR_CHOICE", 0);
        company->post();
        company->close();
        out.ok = true;
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    connection.closeAll();
    return out;
}

int RunStandaloneReset(const std::string& folder)
{
    // The master password of the repairs is read through a data module of the folder; nobody
    // logs on.
    TData* const previous = Data;
    TData data;
    data.Connect(folder);
    Data = &data;
    {
        TfrmReset w(nullptr, folder);
        w.Standalone = true;
        ShowModalWindow(w);
    }
    Data = previous;
    return 0;
}

} // namespace core

TfrmReset::TfrmReset(QWidget* parent, std::string folder) : QDialog(parent), folder_(std::move(folder))
{
    setObjectName(QStringLiteral("frmReset"));
    setWindowTitle(QStringLiteral("Quorvane Reset"));
    if (folder_.empty())
        folder_ = Data ? Data->ConnectionPath() : TfrmMain::DataPath();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Use this Utility to Reset All User Logons"), this));
    layout->addWidget(new QLabel(QStringLiteral("Make Sure Everyone Is Out of the Program!!"), this));
    layout->addWidget(new QLabel(QStringLiteral("v 2.6"), this));
    auto* dirRow = new QHBoxLayout;
    LblDataDir = new QLabel(ui::toQ(folder_), this);
    LblDataDir->setObjectName(QStringLiteral("LblDataDir"));
    btnChgDir = new QPushButton(QStringLiteral("..."), this);
    btnChgDir->setObjectName(QStringLiteral("btnChgDir"));
    btnChgDir->setToolTip(QStringLiteral("Change Directory Location"));
    dirRow->addWidget(LblDataDir);
    dirRow->addWidget(btnChgDir);
    layout->addLayout(dirRow);
    auto* row = new QHBoxLayout;
    btnTools = new QPushButton(QStringLiteral("Tools"), this);
    btnTools->setObjectName(QStringLiteral("btnTools"));
    btnTools->setToolTip(QStringLiteral("Quorvane Utility Tools"));
    OKBtn = new QPushButton(QStringLiteral("Continue"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CloseBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    row->addWidget(btnTools);
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(CloseBtn);
    layout->addLayout(row);
    setProperty("ResetCompleted", false);
    connect(btnChgDir, &QPushButton::clicked, this, [this] { btnChgDirClick(); });
    connect(btnTools, &QPushButton::clicked, this, [this] { btnToolsClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
}

void TfrmReset::btnChgDirClick()
{
    if (const auto chosen = core::ChooseFolder(folder_)) {
        folder_ = *chosen;
        LblDataDir->setText(ui::toQ(folder_));
        // Standalone, the module only serves the master password: it follows the folder.
        if (Standalone && Data)
            Data->Connect(folder_);
    }
}

void TfrmReset::btnToolsClick()
{
    TfrmQvTools tools(this, folder_, Standalone);
    core::ShowModalWindow(tools);
}

void TfrmReset::CloseBtnClick() { reject(); }

void TfrmReset::OKBtnClick()
{
    // Whoever is still logged on is named before being logged off.
    const std::vector<std::string> on =
        core::LoggedOnUsers(folder_, !Standalone && Data ? Data->UserName : std::string());
    if (!on.empty()) {
        std::string list;
        for (const std::string& name : on)
            list += "\n    " + name;
        if (ui::prompt().yesNo("These users are still logged on:" + list +
                                   "\n\nLog them off? Ask them to leave the program first.",
                               ui::Answer::No) != ui::Answer::Yes)
            return;
    }
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const core::ResetOutcome r = core::ResetLogons(folder_);
    QApplication::restoreOverrideCursor();
    if (!r.usersFound)
        ui::prompt().warning("USERS.DBF not found ");
    if (!r.ok) {
        ui::prompt().error("Reset Failed! Please make sure everyone is exit from the program!\n\n" + r.error);
        return;
    }
    // Only a reset that went through in the program's own folder logged this user off too.
    const bool ownFolder = !Data || std::filesystem::path(Data->ConnectionPath()).lexically_normal() ==
                                        std::filesystem::path(folder_).lexically_normal();
    setProperty("ResetCompleted", ownFolder);
    core::WriteResetAudit(folder_, Data && !Standalone ? Data->UserName : std::string(), "ALL USERS LOGGED OFF");
    std::string done = "Reset Finished Successfully!\n\nEvery user of " + folder_ + " is logged off";
    if (!on.empty()) {
        std::string names;
        for (const std::string& name : on)
            names += (names.empty() ? "" : ", ") + name;
        done += " (" + names + " were still logged on)";
    }
    ui::prompt().information(done + ".");
    accept();
}

// ---- the tool kit ----------------------------------------------------------------------------

namespace core {

std::string RepairLogon(const std::string& folder, const std::string& name, const std::string& password)
{
    const std::string wanted = base::trim(Upper(name));
    if (wanted.empty())
        return "No user name was given.";
    xbase::Connection connection(folder);
    try {
        if (!connection.exists("USERS.DBF"))
            return "USERS.DBF not found ";
        auto users = connection.openTable("USERS.DBF", xbase::OpenMode::ReadOnly);
        users->setIndexTag("");
        for (users->first(); !users->eof(); users->next()) {
            if (base::trim(Upper(users->asString("NAME"))) != wanted)
                continue;
            // A logged-on marker is no reason to refuse: the reset is the way out of stale ones.
            if (!PasswordMatches(users->asString("PW"), password))
                return "Password For User " + wanted + " Is Incorrect!";
            if (users->asInteger("LEVEL") < 4)
                return std::string(NotAuthorizedText);
            return {};
        }
        return "User " + wanted + " Is Not Found.";
    } catch (const std::exception& e) {
        return e.what();
    }
}

bool PassRepairGates(bool standalone, const std::string& folder, std::string* user)
{
    if (!Data)
        return false;
    const std::optional<bool> masterSet = CompanyPasswordSet(*Data, MasterPasswordField);
    if (!masterSet)
        return false;
    if (!AskMasterPassword())
        return false;
    if (!standalone) {
        if (Data->UserLevel < 4) {
            ui::prompt().warning(std::string(NotAuthorizedText));
            return false;
        }
        if (user)
            *user = Data->UserName;
        return true;
    }
    if (*masterSet)
        return true;
    // Without a master password nothing above stood in the way: the repairs then take the logon
    // of a level-4 user of the folder.
    const auto name = ui::prompt().input("Quorvane Tool Kit", "User name (level 4 or more):");
    if (!name)
        return false;
    const auto password = ui::prompt().input("Quorvane Tool Kit", "Password:", {}, true);
    if (!password)
        return false;
    const std::string refusal = RepairLogon(folder, *name, *password);
    if (!refusal.empty()) {
        ui::prompt().warning(refusal);
        return false;
    }
    if (user)
        *user = base::trim(Upper(*name));
    return true;
}

void WriteResetAudit(const std::string& folder, const std::string& user, std::string_view entry)
{
    try {
        TData module;
        module.Connect(folder);
        module.UserName = user;
        WriteAuditLog(module, "", "EDIT", entry);
    } catch (const std::exception& e) {
        ui::prompt().warning(std::string("The audit row could not be written: ") + e.what());
    }
}

void ReportRepair(const RepairResult& r)
{
    if (r.ok())
        ui::prompt().information("Process Done!");
    else
        ui::prompt().error("The process stopped after " + std::to_string(r.changed) + " changed rows: " + r.error);
}

} // namespace core

namespace {

struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

core::RepairProgress BarProgress(QProgressBar* bar)
{
    bar->setVisible(true);
    return [bar](int done, int all) {
        if (bar->maximum() != all)
            bar->setMaximum(all);
        bar->setValue(done);
        if (done % 256 == 0)
            QCoreApplication::processEvents();
    };
}

} // namespace

TfrmQvTools::TfrmQvTools(QWidget* parent, std::string folder, bool standalone)
    : QDialog(parent), folder_(std::move(folder)), standalone_(standalone)
{
    setObjectName(QStringLiteral("frmQvTools"));
    setWindowTitle(QStringLiteral("Quorvane Tool Kit"));
    auto* layout = new QVBoxLayout(this);
    rgOption = new QButtonGroup(this);
    optResetRemBal = new QRadioButton(QStringLiteral("Reset Remaining Balance"), this);
    optRemoveSs = new QRadioButton(QStringLiteral("Social Security# Removal"), this);
    optConvertNotes = new QRadioButton(QStringLiteral("Convert Notes (DBT to FPT)"), this);
    int id = 0;
    for (QRadioButton* b : {optResetRemBal, optRemoveSs, optConvertNotes}) {
        rgOption->addButton(b, id++);
        layout->addWidget(b);
    }
    pgBar = new QProgressBar(this);
    pgBar->setVisible(false);
    layout->addWidget(pgBar);
    auto* row = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    row->addStretch();
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    layout->addLayout(row);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmQvTools::BitBtn1Click()
{
    const int option = rgOption->checkedId();
    if (option < 0) {
        ui::prompt().information("Under Construction!");
        return;
    }
    // Zeroing balances and removing numbers cannot be undone: they take the gates of Delete an
    // Account. A folder holding notes.dbt cannot start, so its conversion stays open to all.
    std::string user;
    if (option != 2 && !core::PassRepairGates(standalone_, folder_, &user))
        return;
    if (option == 0) {
        TfrmResetRemBal w(this, folder_);
        w.User = user;
        core::ShowModalWindow(w);
        return;
    }
    if (ui::prompt().yesCancel("THIS CANNOT BE REVERSED, ARE YOU SURE?", ui::Answer::Cancel) != ui::Answer::Yes)
        return;
    if (option == 1) {
        core::RepairResult r;
        {
            BusyCursor busy;
            r = core::RemoveSsNumbers(folder_, BarProgress(pgBar));
        }
        if (r.changed > 0)
            core::WriteResetAudit(folder_, user, "SOCIAL SECURITY NUMBERS GONE");
        core::ReportRepair(r);
        return;
    }
    core::NotesConversionResult r;
    {
        BusyCursor busy;
        r = core::ConvertNotesMemo(folder_);
    }
    switch (r.outcome) {
    case core::NotesConversion::NoDbt:
        ui::prompt().warning("Notes.dbt not found");
        break;
    case core::NotesConversion::Converted:
        ui::prompt().information("Notes conversion complete. Please note: Custom reports may need updating");
        break;
    case core::NotesConversion::StaleDbtRenamed:
        ui::prompt().information("The notes already keep their texts in notes.fpt: the old notes.dbt was renamed "
                                 "to NTXnotes.dbt and no note was changed.");
        break;
    case core::NotesConversion::Failed:
        ui::prompt().error("Notes conversion failed. Please contact support!\n\n" + r.error);
        break;
    }
}

TfrmResetRemBal::TfrmResetRemBal(QWidget* parent, std::string folder) : QDialog(parent), folder_(std::move(folder))
{
    setObjectName(QStringLiteral("frmResetRemBal"));
    setWindowTitle(QStringLiteral("Reset Remaining Balance"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("This tools will reset the Loan Remaining Balance to Zero\nfor Inactive and \"P\"aid off loans"),
        this));
    layout->addWidget(new QLabel(QStringLiteral("To continue, type 'YES'"), this));
    edtCont = new core::UpperEdit(QStringLiteral("edtCont"), this);
    layout->addWidget(edtCont);
    layout->addWidget(new QLabel(QStringLiteral("Please make sure you backup your data first!!!"), this));
    pgBar = new QProgressBar(this);
    pgBar->setVisible(false);
    layout->addWidget(pgBar);
    auto* row = new QHBoxLayout;
    btnContinue = new QPushButton(QStringLiteral("&Continue"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    row->addWidget(btnContinue);
    row->addWidget(btnCancel);
    layout->addLayout(row);
    connect(btnContinue, &QPushButton::clicked, this, [this] {
        btnContinueClick();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmResetRemBal::btnContinueClick()
{
    if (edtCont->value() != "YES")
        return;
    core::RepairResult r;
    {
        BusyCursor busy;
        r = core::ResetRemainingBalances(folder_, BarProgress(pgBar));
    }
    if (r.changed > 0)
        core::WriteResetAudit(folder_, User, "REMAINING BALANCES RESET");
    core::ReportRepair(r);
}
