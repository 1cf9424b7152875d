/*
 * Shows the reindex window and runs the reindex of the data module's tables from it. RunIndexDlg
 * either waits for the user in a modal loop or presses Continue itself; both ways end in
 * OKBtnClick, which hands ReindexDataTables a set of hooks that drive the table name, the counter
 * and the progress bar. Failures of single tables are collected in FailList and the window closes
 * after reporting them, while an exception lands in StopError and leaves the window open. The
 * dialog deletes itself on closing, so it must be created with new.
 */
#include "core/Index.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/Reindex.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr int kTableCount = 38;

// Ties the wait cursor to a scope, so it is also taken back when an exception leaves the block. Qt
// stacks override cursors, and a copy would restore one too many.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The hooks hold the dialog by reference and must not be called after it is gone.
core::ReindexHooks HooksOf(TIndexDlg& dlg)
{
    core::ReindexHooks hooks;
    hooks.tableStarted = [&dlg](const std::string& fileName) {
        // Counted when a table starts, so the total includes tables that later land in FailList.
        ++dlg.TablesIndexed;
        dlg.TableName->setText(ui::toQ(fileName));
        // The reindex runs in the GUI thread; without this the new name would not be painted until
        // the run ended.
        QCoreApplication::processEvents();
    };
    hooks.step = [&dlg] { dlg.Status->setValue(dlg.Status->value() + 1); };
    return hooks;
}

} // namespace

TIndexDlg::TIndexDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IndexDlg"));
    setWindowTitle(QStringLiteral("Index Files"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Index Databases"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    TableName = new QLabel(this);
    TableName->setObjectName(QStringLiteral("TableName"));
    Label2 = new QLabel(QStringLiteral("Make sure that everyone is out of the program before proceeding."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Status = new QProgressBar(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setMinimum(0);
    Status->setMaximum(kTableCount);
    OKBtn = new QPushButton(QStringLiteral("Continue"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setToolTip(QStringLiteral("Press To Index Files"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    layout->addWidget(Label1);
    layout->addWidget(TableName);
    layout->addWidget(Label2);
    layout->addWidget(Status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Must come last, since it uses the progress bar and the button created above.
    FormShow();
}

void TIndexDlg::FormShow()
{
    Status->setValue(0);
    FailList.clear();
    // A read-only user can open the window but not start the run.
    if (Data && Data->ReadOnlyUser)
        OKBtn->setEnabled(false);
}

void TIndexDlg::OKBtnClick()
{
    if (!Data)
        return;
    FailList.clear();
    StopError.clear();
    // Results of an earlier run are cleared first, because after a stopped run the user may press
    // Continue again in the same window.
    TablesIndexed = 0;
    // The run lets the message queue run between tables: no second run, no closing meanwhile.
    const bool okEnabled = OKBtn->isEnabled();
    // The states are remembered rather than assumed: in an unattended run both buttons are already
    // disabled and must come back that way.
    const bool cancelEnabled = CancelBtn->isEnabled();
    OKBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    {
        // The inner block ends the wait cursor before any message box opens.
        BusyCursor busy;
        Status->setMaximum(kTableCount);
        Status->setValue(0);
        try {
            FailList = core::JoinFailures(core::ReindexDataTables(*Data, HooksOf(*this)));
        } catch (const std::exception& e) {
            StopError = e.what();
        }
        TableName->setText(QStringLiteral(" "));
    }
    // Tested before FailList, which stays empty when the run throws and would otherwise lead to
    // the success message.
    if (!StopError.empty()) {
        // A table that cannot be had exclusively ends the run; the tables after it keep their
        // index files, and the window stays for the user to close.
        OKBtn->setEnabled(okEnabled);
        CancelBtn->setEnabled(cancelEnabled);
        ui::prompt().error(StopError);
        return;
    }
    if (!FailList.empty())
        ui::prompt().warning(core::ReindexFailureMessage(FailList));
    else if (!Unattended)
        ui::prompt().information("Reindex Finished Successfully!\n\nThe index files of " +
                                 std::to_string(TablesIndexed) + " tables in " + Data->ConnectionPath() +
                                 " were built anew.");
    // With WA_DeleteOnClose this also schedules the deletion of the dialog, so nothing should
    // follow it.
    close();
}

namespace core {

std::string RunIndexDlg(QWidget* parent)
{
    // The flag is read and cleared before the run, so it counts for one call only and the next one
    // waits for the user again.
    const bool unattended = AutoReindex;
    AutoReindex = false;
    // QPointer turns null when the dialog is destroyed, which lets the return below test for it.
    QPointer<TIndexDlg> dlg = new TIndexDlg(parent);
    if (unattended) {
        // Silences only the success message; failures and a stopping error are still shown.
        dlg->Unattended = true;
        dlg->OKBtn->setEnabled(false);
        dlg->CancelBtn->setEnabled(false);
        dlg->show();
        // Lets the window be painted before the run takes over the thread.
        QCoreApplication::processEvents();
        dlg->OKBtnClick();
    } else {
        dlg->exec();
    }
    // The window closes (and goes) only after a run that went through.
    return dlg ? dlg->StopError : std::string();
}

} // namespace core
