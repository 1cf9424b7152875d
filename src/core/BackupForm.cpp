/*
 * Runs the backup window in either of two modes, chosen by whether its caption contains "RESTORE".
 * The constructor builds the widgets and loads the suggested folder, property changes from the
 * opener then set texts, visible buttons and mode, and Continue checks the folder before the run
 * starts. The run reads the folder box, takes the table list from the data module and hands the
 * copying to core::BackupTables or core::RestoreTables, with hooks that feed the progress display
 * and ask the user questions. Succeeded carries the result from step to step, and the window
 * closes only when it is still true at the end. The automatic backup drives the same two Continue
 * steps without a click.
 */
#include "core/BackupForm.h"

#include "base/Date.h"
#include "base/Text1252.h"
#include "core/BackupCopy.h"
#include "core/ChangeDir.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Index.h"
#include "core/Main.h"
#include "core/AuditLog.h"
#include "core/Startup.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "ui/Window.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <filesystem>

namespace {

// A folder name of 50 bytes is still stored; one of 51 is skipped and the field is left alone.
constexpr std::size_t kBackupDirWidth = 50;  // COMPANY.BACKUPDIR

// Asked for again at each use instead of being kept in the window, so the folder check, the copies
// and the messages all follow the program's current data path.
std::string DataFolder()
{
    return TfrmMain::DataPath();
}

// The files of a run, as the closing message lists them.
std::string FileList(const std::vector<std::string>& files)
{
    // The separator goes in front of each name but the first: COMPANY.DBF and USERS.DBF give
    // "COMPANY.DBF, USERS.DBF", and no files give an empty text.
    std::string list;
    for (const std::string& f : files)
        list += (list.empty() ? "" : ", ") + f;
    return list;
}

// Accepts the text "True" in any case as well as a real bool, since Qt turns a true bool into
// "true". Anything else, a removed property included, counts as false.
bool True(const QVariant& v)
{
    return v.toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmBackup::TfrmBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup Data"));
    auto* layout = new QVBoxLayout(this);
    lblHeader = new QLabel(QStringLiteral("This routine will backup files to this backup directory\n"
                                          "Make sure that everyone is out of the program before proceeding."),
                           this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    layout->addWidget(lblHeader);
    auto* row = new QHBoxLayout;
    edtDirectory = new QLineEdit(this);
    edtDirectory->setObjectName(QStringLiteral("edtDirectory"));
    btnChgDir = new QPushButton(QStringLiteral("..."), this);
    btnChgDir->setObjectName(QStringLiteral("btnChgDir"));
    btnChgDir->setToolTip(QStringLiteral("Change Directory Location"));
    row->addWidget(edtDirectory);
    row->addWidget(btnChgDir);
    layout->addLayout(row);
    lblLastBackup = new QLabel(this);
    lblLastBackup->setObjectName(QStringLiteral("lblLastBackup"));
    lblTable = new QLabel(this);
    lblTable->setObjectName(QStringLiteral("lblTable"));
    lblWarning = new QLabel(QStringLiteral("WARNING - Your current data will be overwritten"), this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setVisible(false);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    layout->addWidget(lblLastBackup);
    layout->addWidget(lblTable);
    layout->addWidget(lblWarning);
    layout->addWidget(ProgressBar);

    PanelShow = new QFrame(this);
    PanelShow->setObjectName(QStringLiteral("PanelShow"));
    auto* panel = new QHBoxLayout(PanelShow);
    lblPanel = new QLabel(PanelShow);
    lblPanel->setObjectName(QStringLiteral("lblPanel"));
    ContinueBtn = new QPushButton(QStringLiteral("Continue"), PanelShow);
    ContinueBtn->setObjectName(QStringLiteral("ContinueBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), PanelShow);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Both buttons start hidden; the opener shows them through the properties ContinueVisible and
    // CancelVisible, handled in event().
    ContinueBtn->setVisible(false);
    CancelBtn->setVisible(false);
    panel->addWidget(lblPanel);
    panel->addStretch();
    panel->addWidget(ContinueBtn);
    panel->addWidget(CancelBtn);
    layout->addWidget(PanelShow);

    connect(btnChgDir, &QPushButton::clicked, this, [this] { btnChgDirClick(); });
    // The folder check stands before the run here, because ContinueBtnClick does not call it
    // itself. Other callers must keep the same order.
    connect(ContinueBtn, &QPushButton::clicked, this, [this] {
        if (ContinueBtnEnter())
            ContinueBtnClick();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come last: it writes into the folder box and labels and may disable Continue, so
    // those widgets must exist.
    FormCreate();
}

bool TfrmBackup::event(QEvent* e)
{
    // The opener sets the mode and which buttons show as properties of the window.
    if (e->type() == QEvent::DynamicPropertyChange) {
        // The event carries only the property's name, so the value is read back from the window.
        // Names not listed below are ignored. "Caption" does more than change the title, since
        // RestoreMode reads the mode from it.
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
        const QVariant v = property(name.constData());
        if (name == "Caption")
            setWindowTitle(v.toString());
        else if (name == "Header")
            lblHeader->setText(v.toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        else if (name == "ContinueVisible")
            ContinueBtn->setVisible(True(v));
        else if (name == "CancelVisible")
            CancelBtn->setVisible(True(v));
        else if (name == "OverwriteWarning")
            lblWarning->setText(v.toString());
        else if (name == "OverwriteWarningVisible")
            lblWarning->setVisible(True(v));
    }
    return QDialog::event(e);
}

bool TfrmBackup::RestoreMode() const
{
    // Compares in upper case, so "Restore Database" counts as restore mode and the constructor's
    // "Backup Data" does not. Rewording the title can therefore change what Continue does.
    return windowTitle().toUpper().contains(QStringLiteral("RESTORE"));
}

void TfrmBackup::SetRestoreMode()
{
    // This title is what switches the mode; the header and the warning only inform the user.
    setWindowTitle(QStringLiteral("Restore Database"));
    lblHeader->setText(QStringLiteral("This routine will RESTORE files to this backup directory\n"
                                      "Make sure that everyone is out of the program before proceeding."));
    lblWarning->setVisible(true);
}

void TfrmBackup::FormCreate()
{
    // Cleared first so that the test after the table read can tell whether a usable folder was
    // found. A failed read is swallowed, and the window still opens with the default folder.
    BackupFolder.clear();
    if (Data) {
        try {
            HeldTable held(*Data, Data->tblCompany);
            xbase::Table& c = Data->tblCompany;
            c.first();
            if (!c.eof()) {
                std::string version = c.asString("LASTUPD");
                // std::from_chars does not skip leading blanks, so they are removed first. An
                // entirely blank field becomes empty, fails to parse and leaves the label without
                // a date.
                version.erase(0, version.find_first_not_of(' '));
                // Read with a point whatever the user's locale.
                double v = 0;
                const auto [end, parsed] = std::from_chars(version.data(), version.data() + version.size(), v);
                // The comparison is numeric: "9.51" and "10.0" show the date, "9.5" does not.
                // Compared as text, "10.0" would sort below "9.51".
                if (parsed == std::errc() && end != version.data() && v >= 9.510)
                    lblLastBackup->setText(ui::toQ("Last Backup on " + c.asDate("LAST_BKUP").toMdy()));
                std::string dir = c.asString("BACKUPDIR");
                // Trailing blanks would become part of the path and could make the directory test
                // fail.
                while (!dir.empty() && dir.back() == ' ')
                    dir.pop_back();
                // The error_code overload makes an unreachable drive or malformed path count as no
                // directory instead of throwing. The stored folder is then passed over for the
                // default below.
                std::error_code ec;
                if (!dir.empty() && std::filesystem::is_directory(dir, ec))
                    BackupFolder = dir;
            }
        } catch (const std::exception&) {
        }
    }
    if (BackupFolder.empty())
        BackupFolder = DataFolder() + "/Backup";
    edtDirectory->setText(ui::toQ(BackupFolder));
    lblTable->clear();
    if (Data && Data->ReadOnlyUser)
        ContinueBtn->setEnabled(false);
}

void TfrmBackup::btnChgDirClick()
{
    // A cancelled choice returns nothing and leaves both the box and BackupFolder as they were.
    if (const auto chosen = core::ChooseFolder(ui::fromQ(edtDirectory->text())); chosen) {
        BackupFolder = *chosen;
        edtDirectory->setText(ui::toQ(BackupFolder));
    }
}

bool TfrmBackup::ContinueBtnEnter()
{
    // Tests the text in the box, not BackupFolder, because the user may have typed a path since
    // the last choice; ContinueBtnClick reads the same box.
    if (core::SameFolder(DataFolder(), ui::fromQ(edtDirectory->text()))) {
        ui::prompt().warning("Source and backup files cannot be in the same directory!");
        edtDirectory->setFocus();
        return false;
    }
    return true;
}

void TfrmBackup::ContinueBtnClick()
{
    // Read once, so a caption change while events are processed during the run cannot switch its
    // mode halfway.
    const bool restore = RestoreMode();
    // Starts true and is lowered by whichever step fails; the later steps test it before they do
    // anything.
    Succeeded = true;
    Summary.clear();
    bool ran = false;  // the copies started (their failure is then reported as such)
    bool replaced = false;
    bool olderSet = false;
    {
        ui::BusyCursor busy;
        BackupFolder = ui::fromQ(edtDirectory->text());
        std::error_code ec;
        // A missing folder stops a restore, while a backup tries to create it. create_directory
        // makes only the last level, so the parent must already exist.
        const bool exists = std::filesystem::is_directory(BackupFolder, ec);
        std::vector<std::string> names;
        if (!exists && restore) {
            ui::prompt().warning("Directory " + BackupFolder + " does not exist!");
            Succeeded = false;
        } else if (!exists && !std::filesystem::create_directory(BackupFolder, ec)) {
            ui::prompt().warning("Cannot create " + BackupFolder);
            Succeeded = false;
        }
        if (Succeeded) {
            // The list begins with its count, as in "2,COMPANY,USERS". A count that is no number
            // ends the run here, before any file is touched.
            try {
                names = core::SplitTableList(Data ? Data->ListDataTables() : std::string());
            } catch (const std::invalid_argument& e) {
                ui::prompt().warning(std::string("Error with conversion of STRING to NUMBER.  The error was: \r\n") +
                                     e.what());
                Succeeded = false;
            }
        }
        if (Succeeded) {
            // One step per listed table: "2,COMPANY,USERS" gives a maximum of 2, and the step hook
            // moves the bar by one after each table.
            ProgressBar->setMaximum(static_cast<int>(names.size()));
            ProgressBar->setValue(0);
            core::BackupHooks hooks;
            // The copies run on the window's own thread, so without processing events here the
            // label would not repaint until they were over.
            hooks.tableStarted = [this](const std::string& text) {
                lblTable->setText(ui::toQ(text));
                QCoreApplication::processEvents();
            };
            hooks.step = [this] { ProgressBar->setValue(ProgressBar->value() + 1); };
            core::BackupOutcome out;
            // Set by the report files hook, so that the summary can tell a declined offer from one
            // never made.
            bool askedReports = false;
            if (!restore) {
                out = core::BackupTables(DataFolder(), BackupFolder, names, hooks);
                ran = true;
            } else if (ui::prompt().yesCancel("Current data will be overwritten.\r\rAre you sure you want to restore?",
                                              ui::Answer::Cancel) != ui::Answer::Yes) {
                // Declining leaves ran false, so the user sees only this notice, not the failure
                // message, and the window stays open.
                ui::prompt().information("Retore process cancelled!");
                Succeeded = false;
            } else {
                if (Data)
                    names = core::RestoreNames(DataFolder(), BackupFolder, names, Data->DataTableNames());
                // Must follow RestoreNames: tables it has just added from the set would otherwise
                // be listed as not restored although they are.
                const std::vector<std::string> others = core::OtherSetFiles(BackupFolder, names);
                if (!others.empty()) {
                    std::string list;
                    for (const std::string& f : others)
                        list += "\n" + f;
                    ui::prompt().information("These files of the backup set are no tables of this program and are "
                                             "not restored:" + list);
                }
                hooks.ownUser = Data ? Data->UserName : std::string();
                hooks.confirmOtherCompany = [this](const std::string& set, const std::string& own) {
                    return ui::prompt().yesNo("The backup set in " + BackupFolder + " is of the company \"" + set +
                                                  "\", this data folder of \"" + own +
                                                  "\".\r\rRestore it all the same?",
                                              ui::Answer::No) == ui::Answer::Yes;
                };
                hooks.confirmReportFiles = [this, &askedReports](const std::vector<std::string>& files) {
                    askedReports = true;
                    std::string list;
                    for (const std::string& f : files)
                        list += "\n    " + f;
                    return ui::prompt().yesNo("The backup set in " + BackupFolder +
                                                  " also holds report files and templates:" + list +
                                                  "\n\nPut them back in place of the data folder's own?",
                                              ui::Answer::No) == ui::Answer::Yes;
                };
                // Runs inside RestoreTables with the set's files already in place, so the version
                // read here is that of the restored folder. An empty result accepts the restore;
                // any text makes RestoreTables put the replaced files back.
                hooks.finish = [this, &olderSet]() -> std::string {
                    // A set of an older version keeps its index files until the structure update
                    // brings its tables to today's layouts; its tags may not fit them before.
                    olderSet = core::FolderVersionIsOlder(DataFolder());
                    if (olderSet)
                        return {};
                    AutoReindex = true;
                    const std::string stop = core::RunIndexDlg(this);
                    return stop.empty() ? std::string() : "the reindex stopped: " + stop;
                };
                out = core::RestoreTables(DataFolder(), BackupFolder, names, hooks);
                ran = true;
                replaced = out.replacedAny;
            }
            // A refusal by BackupTables or RestoreTables, such as a table in use elsewhere, also
            // arrives here: its text is shown first and the general failure message follows below.
            if (ran) {
                Succeeded = out.ok;
                if (!out.message.empty())
                    ui::prompt().warning(out.message);
            }
            if (ran && out.ok) {
                if (!restore) {
                    // The number counts files, not tables: a table copied as a .DBF and a .CDX
                    // adds two.
                    Summary = "Backup Data Finished Successfully!\n\nFolder: " + BackupFolder + "\n" +
                              std::to_string(out.files.size()) + " files: " + FileList(out.files);
                } else {
                    Summary = "Restore Data Finished Successfully!\n\nFrom: " + BackupFolder + "\nInto: " +
                              DataFolder() + "\n" + std::to_string(out.files.size()) +
                              " files: " + FileList(out.files);
                    // Three cases: put back, offered but declined, and never offered, which adds
                    // no line.
                    if (out.reportFilesRestored)
                        Summary += "\nThe report files and templates of the set were put back.";
                    else if (askedReports)
                        Summary += "\nThe data folder kept its own report files and templates.";
                    if (!olderSet)
                        Summary += "\nThe index files were built anew.";
                }
            }
        }
        // The date is stored only after the copies have succeeded, so the COMPANY table inside the
        // new set still holds the previous backup date. A failure here only warns; the backup
        // still counts as successful.
        if (Succeeded && !restore && Data) {
            try {
                HeldTable held(*Data, Data->tblCompany);
                xbase::Table& c = Data->tblCompany;
                c.first();
                c.edit();
                c.setDate("LAST_BKUP", base::Date::today());
                // A name the field cannot hold whole would name another folder: the field keeps its value.
                if (BackupFolder.size() <= kBackupDirWidth) {
                    // Has its own handler so that a folder name the field rejects does not also
                    // lose the date, which is posted either way.
                    try {
                        c.setString("BACKUPDIR", BackupFolder);
                    } catch (const std::exception&) {
                    }
                }
                c.post();
            } catch (const std::exception& e) {
                ui::prompt().warning(std::string("The date of this backup could not be stored: ") + e.what());
            }
        }
        // Written after the restore, so no restored file can land on top of the new row. A failure
        // only warns, as the data is already in place.
        if (restore && Succeeded && Data) {
            try {
                core::WriteAuditLog(*Data, "", "EDIT", "DATA RESTORED FROM BACKUP");
            } catch (const std::exception& e) {
                ui::prompt().warning(std::string("The audit row of this restore could not be written: ") + e.what());
            }
            if (olderSet)
                ui::prompt().information("The restored tables are of an older version of Quorvane. Start Quorvane "
                                         "again now: the structure update brings them to today's layouts.");
        }
        (void)replaced;
        if (Succeeded) {
            // Painted before the closing message opens, since that message holds up the rest of
            // this method.
            lblPanel->setText(QStringLiteral("Backup Data Finished Successfully!"));
            QCoreApplication::processEvents();
            if (!Unattended && !Summary.empty())
                ui::prompt().information(Summary);
        } else if (ran) {
            // Only a run that reached the copies gets this message; earlier stops have already
            // shown their own. Cancel is made visible because the window stays open and needs a
            // way out.
            ui::prompt().error(restore ? "Restore Data Failed!" : "Backup Data Failed!");
            CancelBtn->setVisible(true);
        }
        lblTable->clear();
        ProgressBar->setValue(0);
    }
    // Outside the block, so the busy cursor is gone before the window closes.
    if (Succeeded)
        accept();
}

namespace core {

bool RunAutomaticBackup(QWidget* parent, std::string* folder)
{
    // The pointer becomes null if the window is destroyed while events are processed, so the
    // delete at the end cannot free it twice.
    QPointer<TfrmBackup> w = new TfrmBackup(parent);
    w->Unattended = true;
    // show() returns at once, unlike exec(), so the run below can start without waiting for the
    // user. The constructor's caption keeps the window in backup mode.
    w->show();
    QCoreApplication::processEvents();
    bool ok = false;
    if (w->ContinueBtnEnter()) {
        w->ContinueBtnClick();
        // Result and folder are copied out before the window is deleted. *folder is filled even
        // when the run failed, but stays untouched when the folder check refuses, so callers
        // should look at the return value first.
        ok = w->Succeeded;
        if (folder)
            *folder = w->BackupFolder;
    }
    delete w.data();
    QCoreApplication::processEvents();
    return ok;
}

} // namespace core
