#include "core/MakeNews.h"

#include "core/BackupCopy.h"
#include "core/BackupForm.h"
#include "core/DataMod.h"
#include "core/Index.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/StructureUpdate.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "ui/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool g_endsProgram = false;
bool g_failed = false;

} // namespace

TfrmMakeNews::TfrmMakeNews(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMakeNews"));
    setWindowTitle(QStringLiteral("Quorvane Structure Updates"));
    auto* layout = new QVBoxLayout(this);
    lblNotice = new QLabel(
        QStringLiteral("Make sure that everyone is out of the program before proceeding.\nDO NOT CANCEL THIS PROCESS"), this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    layout->addWidget(lblNotice);
    layout->addWidget(new QLabel(QStringLiteral("This routine will update files on the directory"), this));
    lblDirectory = new QLabel(this);
    lblDirectory->setObjectName(QStringLiteral("lblDirectory"));
    lblTable = new QLabel(this);
    lblTable->setObjectName(QStringLiteral("lblTable"));
    ckbxAutoBackup = new QCheckBox(QStringLiteral("Create Automatic Backup Set"), this);
    ckbxAutoBackup->setObjectName(QStringLiteral("ckbxAutoBackup"));
    ckbxAutoBackup->setChecked(true);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    PgBarDtl = new QProgressBar(this);
    PgBarDtl->setObjectName(QStringLiteral("PgBarDtl"));
    layout->addWidget(lblDirectory);
    layout->addWidget(lblTable);
    layout->addWidget(ckbxAutoBackup);
    layout->addWidget(ProgressBar);
    layout->addWidget(PgBarDtl);
    auto* buttons = new QHBoxLayout;
    ContinueBtn = new QPushButton(QStringLiteral("Continue"), this);
    ContinueBtn->setObjectName(QStringLiteral("ContinueBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(ContinueBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(ContinueBtn, &QPushButton::clicked, this, [this] { ContinueBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    FormCreate();
}

void TfrmMakeNews::FormCreate()
{
    g_endsProgram = false;
    g_failed = false;
    Tables.clear();
    ProgressBar->setValue(0);
    lblTable->clear();
    lblDirectory->setText(ui::toQ(TfrmMain::DataPath()).toUpper());
    try {
        Tables = core::UpdateTableList(Data ? Data->ListDataTables() : std::string());
    } catch (const std::invalid_argument& e) {
        ui::prompt().warning(std::string("Error with conversion of STRING to NUMBER.  The error was: \r\n") + e.what());
        ContinueBtn->setEnabled(false);
        return;
    }
    ProgressBar->setMaximum(static_cast<int>(Tables.size()));
    if (Data && Data->ReadOnlyUser)
        ContinueBtn->setEnabled(false);
}

void TfrmMakeNews::ContinueBtnClick()
{
    if (!Data)
        return;
    ContinueBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    core::UpdateResult result = core::UpdateResult::Failed;
    {
        ui::BusyCursor busy;
        PgBarDtl->setValue(0);
        ProgressBar->setValue(0);
        core::UpdateHooks hooks;
        if (Ask)
            hooks.confirmCreate = [](const std::string& q) {
                return ui::prompt().yesNo(q, ui::Answer::Yes) == ui::Answer::Yes;
            };
        hooks.status = [this](const std::string& text) {
            lblTable->setText(ui::toQ(text));
            QCoreApplication::processEvents();
        };
        hooks.detailStart = [this](std::size_t n) {
            PgBarDtl->setMaximum(static_cast<int>(std::max<std::size_t>(n, 1)));
            PgBarDtl->setValue(0);
        };
        hooks.detailStep = [this] {
            PgBarDtl->setValue(PgBarDtl->value() + 1);
            if (PgBarDtl->value() % 256 == 0)
                QCoreApplication::processEvents();
        };
        hooks.tableStep = [this] { ProgressBar->setValue(ProgressBar->value() + 1); };
        if (ckbxAutoBackup->isChecked())
            hooks.backup = [this](std::string& set) { return core::RunAutomaticBackup(this, &set); };
        hooks.reindex = [this] {
            AutoReindex = true;
            return core::RunIndexDlg(this);
        };
        hooks.checkpoint = Checkpoint;
        result = core::RunUpdate(*Data, hooks);
        PgBarDtl->setValue(0);
        ProgressBar->setValue(0);
        lblTable->clear();
    }
    ContinueBtn->setEnabled(true);
    CancelBtn->setEnabled(true);
    g_failed = result != core::UpdateResult::Done;
    if (result == core::UpdateResult::Done) {
        if (frmMain)
            frmMain->ShowAppHint(QStringLiteral("Update Database Structure Successful!"));
        QCoreApplication::processEvents();
        accept();
    }
}

void TfrmMakeNews::CancelBtnClick()
{
    ui::prompt().information("Now restart Quorvane.");
    RestartRequested = true;
    g_endsProgram = true;
    reject();
}

namespace core {

bool StructureUpdateEndsProgram()
{
    return g_endsProgram;
}

bool StructureUpdateFailed()
{
    return g_failed;
}

bool ShowStructureUpdate(QWidget* parent, bool ask)
{
    TfrmMakeNews w(parent);
    w.Ask = ask;
    NotifyWindowCreated(w);
    // Anything but OK (Cancel, the close box) is the Cancel result.
    return ShowModalWindow(w) != mrOk;
}

} // namespace core
