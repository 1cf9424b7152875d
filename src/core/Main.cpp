#include "core/Main.h"

#include "core/About.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Index.h"
#include "core/MainMenu.h"
#include "core/MakeNews.h"
#include "core/OptionFile.h"
#include "core/Placeholders.h"
#include "core/Reindex.h"
#include "core/Startup.h"
#include "core/UpdateJournal.h"
#include "core/StructureUpdate.h"
#include "core/UserNames.h"
#include "core/AuditLog.h"
#include "core/logon.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "ui/Window.h"
#include "xbase/Error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

TfrmMain* frmMain = nullptr;
std::string DocFolder;
bool AutoReindex = false;

// The client area of the frame: the cover picture tiled over it, the logo and the company name
// above the logo. Child windows lie on top.
class TDesktop : public QMdiArea {
public:
    explicit TDesktop(QWidget* parent) : QMdiArea(parent) {}

    QPixmap cover;
    QPixmap logo;
    QString companyName;
    QColor nameBackground = QColor(0, 0, 128);
    QColor nameColor = Qt::white;
    QFont nameFont;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QMdiArea::paintEvent(e);
        QPainter p(viewport());
        const int w = viewport()->width();
        const int h = viewport()->height();
        if (!cover.isNull()) {
            const int rows = h / cover.height() + 1;
            const int cols = w / cover.width() + 1;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    p.drawPixmap(c * cover.width(), r * cover.height(), cover);
        }
        if (!logo.isNull())
            p.drawPixmap((w - logo.width()) / 2, h / 3, logo);
        const QString name = companyName.trimmed();
        if (!name.isEmpty()) {
            p.setFont(nameFont);
            const QFontMetrics fm(nameFont);
            const int textWidth = fm.horizontalAdvance(name);
            const int x = (w - static_cast<int>(std::lround(1.3 * textWidth))) / 2;
            const int y = h / 3 - 24;
            const QRect box(x, y, textWidth, fm.height());
            p.fillRect(box, nameBackground);
            p.setPen(nameColor);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, name);
        }
    }
};

namespace {

std::string& StoredDataPath()
{
    static std::string path;
    return path;
}

// The tile and the logo the program brings along, drawn rather than shipped as files.
QPixmap BuiltInCover()
{
    QPixmap tile(48, 48);
    tile.fill(QColor(70, 96, 128));
    QPainter p(&tile);
    p.setPen(QColor(84, 112, 146));
    p.drawLine(0, 47, 47, 0);
    p.drawLine(0, 23, 23, 0);
    p.drawLine(24, 47, 47, 24);
    return tile;
}

QPixmap BuiltInLogo()
{
    QPixmap logo(360, 90);
    logo.fill(QColor(240, 244, 248));
    QPainter p(&logo);
    p.setPen(QPen(QColor(0, 0, 128), 3));
    p.drawRect(1, 1, logo.width() - 3, logo.height() - 3);
    QFont f = p.font();
    f.setPointSize(28);
    f.setBold(true);
    p.setFont(f);
    p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Quorvane"));
    return logo;
}

QString Q(const std::string& cp1252)
{
    return ui::toQ(cp1252);
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane"));
    mdi_ = new TDesktop(this);
    // A child window's buttons take their Alt+letter before the menus do.
    ui::installChildMnemonics(mdi_);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(mdi_);

    Label1 = new QLabel(mdi_->viewport());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 8);
    CompanyNameLabel = new QLabel(mdi_->viewport());
    CompanyNameLabel->setObjectName(QStringLiteral("CompanyNameLabel"));
    CompanyNameLabel->setAutoFillBackground(true);
    QPalette pal = CompanyNameLabel->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    CompanyNameLabel->setPalette(pal);
    // The desktop writes the name itself; the label holds its text and colours for others.
    CompanyNameLabel->hide();

    TaskTimer = new QTimer(this);
    TaskTimer->setObjectName(QStringLiteral("TaskTimer"));
    TaskTimer->setSingleShot(true);
    TaskTimer->setInterval(300);
    connect(TaskTimer, &QTimer::timeout, this, [this] { TaskTimerTimer(); });

    createMenus();
    createStatusBar();
    resize(1024, 768);
    if (!frmMain)
        frmMain = this;
}

TfrmMain::~TfrmMain()
{
    if (frmCRpt) {
        delete frmCRpt;
        frmCRpt = nullptr;
    }
    if (frmMain == this)
        frmMain = nullptr;
}

QMdiArea* TfrmMain::mdiArea() const
{
    return mdi_;
}

void TfrmMain::createMenus()
{
    core::BuildMainMenu(*this);
}

void TfrmMain::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < PanelCount; ++i) {
        panels_[i] = new QLabel(bar);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        bar->addPermanentWidget(panels_[i], i == 0 ? 1 : 0);
    }
}

std::string TfrmMain::PanelText(int panel) const
{
    if (panel < 0 || panel >= PanelCount)
        return {};
    return ui::fromQ(panels_[panel]->text());
}

void TfrmMain::SetPanelText(int panel, const std::string& text)
{
    if (panel >= 0 && panel < PanelCount)
        panels_[panel]->setText(Q(text));
}

// ---- data folder ------------------------------------------------------------------------------

std::string TfrmMain::DataPath()
{
    const std::string& stored = StoredDataPath();
    if (!stored.empty())
        return stored;
    return QCoreApplication::applicationDirPath().toStdString();
}

void TfrmMain::SetDataPath(const std::string& folder)
{
    if (folder.empty()) {
        StoredDataPath().clear();
        return;
    }
    StoredDataPath() = QDir::cleanPath(QDir(QString::fromStdString(folder)).absolutePath()).toStdString();
}

bool TfrmMain::ParseCommandLine(const QStringList& arguments, std::string* error)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        QString folder;
        if (a == QStringLiteral("--data")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                if (error)
                    *error = "--data needs the data folder after it";
                return false;
            }
            folder = arguments[++i];
        } else if (a.startsWith(QStringLiteral("--data="))) {
            folder = a.mid(7);
            if (folder.isEmpty()) {
                if (error)
                    *error = "--data needs the data folder after it";
                return false;
            }
        } else {
            continue;
        }
        SetDataPath(folder.toStdString());
    }
    return true;
}

// ---- versions ---------------------------------------------------------------------------------

std::vector<std::string> TfrmMain::SplitVersion(std::string_view text)
{
    const QString point = QLocale().decimalPoint();
    const char separator = point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode()) : '.';
    return core::SplitVersion(text, separator);
}

bool TfrmMain::IsOlderVersion(std::string_view programVersion, std::string_view databaseVersion, int digits)
{
    return core::IsOlderVersion(programVersion, databaseVersion, digits);
}

bool TfrmMain::RunStructureUpdate(int automatic)
{
    return core::ShowStructureUpdate(this, automatic != 0);
}

// ---- start-up ---------------------------------------------------------------------------------

TfrmMain::StartupResult TfrmMain::FormCreate()
{
    frmMain = this;
    ResetCompleted = false;
    core::ApplySyncWritesSetting();
    // 1. The data module on the data folder.
    data_.reset();
    data_ = std::make_unique<TData>();
    Data = data_.get();
    Data->Disconnect();
    Data->Connect(DataPath());

    const std::string folder = DataPath();
    // 2. A memo file of a very old version must be converted first.
    if (core::FileExistsInFolder(folder, "notes.dbt")) {
        ui::prompt().error("You are updating a very old version of Quorvane. Update Notes in QVReset tools first.\n\n" +
                           core::FaultLine(folder, "notes.dbt", "the memo file of a very old version"));
        return StartupResult::Refused;
    }

    // The tables read before the index check below must not meet an index file they cannot
    // read: theirs are checked, and rebuilt when wanting, first.
    core::FinishCoreTableOfUnfinishedUpdate(folder);
    RebuildCoreIndexFiles(core::IndexFaults(folder, core::CoreTables));

    // 3. The company row and the database version.
    static const char* const kCompanyRefusal = "Could Not open COMPANY.DBF -  Please try again or run quorvane --reset.";
    try {
        const core::CompanySettings s = core::ReadCompanySettings(*Data);
        DocFolder = core::DefaultDocFolder();
        ImageFolder = s.imageFolder;
        core::UpdateJournal journal;
        const bool unfinished = core::ReadUpdateJournal(folder, journal);
        if (s.updateInProgress) {
            QApplication::beep();
            ui::prompt().warning("Update Is In Progress -  Please wait or run quorvane --reset.\n\n" +
                                 (unfinished ? core::UnfinishedUpdateText(journal)
                                             : core::FaultLine(folder, "COMPANY.DBF",
                                                               "a structure update is marked as running")));
            return StartupResult::Refused;
        }
        bool older = false;
        try {
            older = IsOlderVersion(core::ProgramVersion, s.databaseVersion, 2);
        } catch (const std::exception& e) {
            throw std::runtime_error(core::FaultLine(folder, "COMPANY.DBF",
                                                     "the stored version \"" + s.databaseVersion + "\": " + e.what()));
        }
        // An update that did not finish is finished before anything reads the tables it changed.
        if (older || unfinished) {
            if (RunStructureUpdate(1) && core::StructureUpdateEndsProgram())
                return StartupResult::Refused;
            // The program does not go on over tables an update left half done or in their old layout.
            core::UpdateJournal after;
            if (core::ReadUpdateJournal(folder, after)) {
                ui::prompt().error(core::UnfinishedUpdateText(after));
                return StartupResult::Refused;
            }
            if (core::StructureUpdateFailed()) {
                ui::prompt().error("The structure update did not run; the data folder keeps its older layout. Start "
                                   "Quorvane again once everyone is out of the program.");
                return StartupResult::Refused;
            }
        }
    } catch (const xbase::Error& e) {
        ui::prompt().error(std::string(kCompanyRefusal) + "\n\n" +
                           core::FaultLine(folder, e.file().empty() ? "COMPANY.DBF" : e.file(), e.reason()));
        return StartupResult::Refused;
    } catch (const std::exception& e) {
        ui::prompt().error(std::string(kCompanyRefusal) + "\n\n" + e.what());
        return StartupResult::Refused;
    }

    // 4. Every table has an index file it can read.
    CheckIndexFiles();

    // 5. Logon, again and again until it succeeds or is cancelled.
    LogonOk = false;
    {
        TLogonDlg logon;
        while (logon.showModal() != ui::mrCancel && !logon.LogonOk) {
        }
        LogonOk = logon.LogonOk;
    }

    // From here on the user is logged on: a failure that ends start-up leaves by the same
    // closing steps as every other way out, so that no logged-on marker stays behind.
    try {
        return FinishStartup();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        FormClose();
        return StartupResult::Refused;
    }
}

TfrmMain::StartupResult TfrmMain::FinishStartup()
{
    // 6. Menus by the options.
    ShowMenusByOptions();

    // 7. Nobody logged on: the program ends once start-up is through.
    const StartupResult result = LogonOk ? StartupResult::Ready : StartupResult::LogonCancelled;

    // 8. Status bar, 9. desktop.
    FillStatusBar();
    PaintDesktop();

    // 10. The report runner.
    if (!frmCRpt)
        frmCRpt = new TfrmCRpt();
    Reports1->menuAction()->setEnabled(true);

    // 11 to 14 concern the logged-on user; without one there is nothing to prepare.
    if (!LogonOk)
        return result;

    // 11. The user's work folder, 12. with its copy of the report work table.
    try {
        Data->UserFolder = core::PrepareWorkFolder(DataPath(), core::UserFileName(Data->UserName));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return result;
    }
    const std::string copyMessage = core::CopyReportWorkTable(DataPath(), Data->UserFolder);
    if (!copyMessage.empty())
        ui::prompt().warning(copyMessage);

    // 13. The task list at start-up.
    if (Data->Options.OptShowTasksAtStartup() == 'Y')
        TaskTimer->start();

    // 14. Documents kept beside the data.
    if (Data->Options.OptDocsInProgramFolder() == 'Y')
        DocFolder = DataPath();
    return result;
}

void TfrmMain::ShowMenusByOptions()
{
    const core::OptionStrings& o = Data->Options;
    mnuCaDreDp->menuAction()->setVisible(false);
    mnuCaDreLS->menuAction()->setVisible(o.OptCaliforniaFeatures() == 'Y');
    UtilPrimePlus1->setVisible(o.OptAdjustableNoteUtility() == 'Y');
    ACHExport1->setEnabled(true);
    if (o.OptCanadianFeatures() == 'Y') {
        CanadianT5->setVisible(true);
        AmortizationSchedule1->setVisible(false);
        PaymentCalculator1->setVisible(false);
    }
    Inventory1->setVisible(o.OptInventoryModule() == 'L');
}

void TfrmMain::FillStatusBar()
{
    int screenWidth = 1024;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenWidth = screen->geometry().width();
    const int widths[PanelCount] = {std::max(0, screenWidth - 710), 250, 125, 125, 100, 100};
    for (int i = 0; i < PanelCount; ++i) {
        if (i == 0)
            panels_[i]->setMinimumWidth(widths[i]);
        else
            panels_[i]->setFixedWidth(widths[i]);
    }
    panels_[0]->clear();
    panels_[1]->setText(QString::fromStdString(DataPath()).toUpper());
    panels_[2]->setText(QStringLiteral("Account#"));
    panels_[3]->setText(QStringLiteral("Investor#"));
    panels_[4]->setText(Q(Data->TrustAccount));
    panels_[5]->setText(QStringLiteral("User: ") + Q(Data->UserName));
}

void TfrmMain::PaintDesktop()
{
    const std::string folder = DataPath();
    Logo = BuiltInLogo();
    Cover = BuiltInCover();
    if (core::FileExistsInFolder(folder, "SPLASH.BMP")) {
        QPixmap splash(QString::fromStdString(core::FileInFolder(folder, "SPLASH.BMP")));
        if (!splash.isNull())
            Logo = splash;
    }
    if (Data->Options.OptHistoryVersion() == 'Y') {
        QPixmap history(QString::fromStdString(core::FileInFolder(folder, "HISTORYCOVER.BMP")));
        if (!history.isNull())
            Cover = history;
        setWindowTitle(QStringLiteral("Quorvane History Version  (DO NOT EDIT/CHANGE)"));
    }
    CompanyNameLabel->setText(Q(Data->CompanyName));
    mdi_->cover = Cover;
    mdi_->logo = Logo;
    mdi_->companyName = Q(Data->CompanyName);
    mdi_->nameBackground = CompanyNameLabel->palette().color(QPalette::Window);
    mdi_->nameColor = CompanyNameLabel->palette().color(QPalette::WindowText);
    mdi_->nameFont = font();
    mdi_->viewport()->update();
    hintHandler_ = true;
}

void TfrmMain::CompanyValuesChanged()
{
    CompanyNameLabel->setText(Q(Data->CompanyName));
    mdi_->companyName = Q(Data->CompanyName);
    mdi_->viewport()->update();
    panels_[4]->setText(Q(Data->TrustAccount));
}

void RebuildIndexFiles(const std::vector<core::IndexFault>& faults)
{
    if (faults.empty() || !frmMain)
        return;
    for (const core::IndexFault& f : faults)
        if (f.cause != "missing")
            core::DiscardDamagedIndexFile(TfrmMain::DataPath(), f.table);
    AutoReindex = true;
    frmMain->Index1Click();
}

void RebuildCoreIndexFiles(const std::vector<core::IndexFault>& faults)
{
    // Only these tables: the others may still be in an older layout that their tags do not fit
    // until the structure update has run, and the check after it reindexes what they need.
    if (faults.empty() || !Data)
        return;
    for (const core::IndexFault& f : faults) {
        if (f.cause != "missing")
            core::DiscardDamagedIndexFile(TfrmMain::DataPath(), f.table);
        if (xbase::Table* t = core::ReindexComponent(*Data, f.table + ".DBF")) {
            try {
                core::ReindexTable(*Data, *t);
            } catch (const std::exception&) {
                // The company row's own read then names the cause.
            }
        }
    }
}

void CheckIndexFiles()
{
    if (!Data || !frmMain)
        return;
    const std::string list = Data->ListDataTables();
    std::vector<core::IndexFault> faults;
    try {
        faults = core::IndexFaultsOfList(TfrmMain::DataPath(), list);
    } catch (const std::invalid_argument& e) {
        ui::prompt().warning(std::string("Error with conversion of STRING to NUMBER.  The error was: \n") + e.what());
        return;
    }
    RebuildIndexFiles(faults);
    core::SetDefaultIndexTags(*Data);
}

void TfrmMain::Index1Click()
{
    core::RunIndexDlg(this);
}

void TfrmMain::TaskTimerTimer()
{
    TaskTimer->stop();
    if (!Data || Data->TasksWindowOpen)
        return;
    // The list is made to count the user's open tasks, and shown only when there are some.
    std::unique_ptr<QWidget> list(core::CreateWindowOf("TfrmTasks", this, false, {}, &Data->TasksWindowOpen));
    xbase::Table& tasks = Data->tblTasks;
    bool any = false;
    try {
        if (tasks.isOpen()) {
            tasks.first();
            any = !tasks.eof();
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    if (any)
        ShowChildWindow(list.release());
}

void TfrmMain::ShowAppHint(const QString& hint)
{
    panels_[0]->setText(hint);
}

bool TfrmMain::event(QEvent* e)
{
    if (hintHandler_ && e->type() == QEvent::StatusTip) {
        ShowAppHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

// ---- shutdown ---------------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}

void TfrmMain::FormClose()
{
    if (!Data || !LogonOk)
        return;
    // Once, whichever way out comes first.
    LogonOk = false;
    DeleteTempDocuments();
    CloseEditors();
    // A reset that went through has cleared every marker, this user's too.
    if (ResetCompleted)
        return;
    if (!core::LogOffUser(*Data))
        ui::prompt().error("Could not log off User " + Data->UserName + ". Run QVReset to log everyone off.");
}

void TfrmMain::DeleteTempDocuments()
{
    if (Data)
        core::DeleteTempDocuments(*Data, DocFolder);
}

bool TfrmMain::IniSwitch(std::string_view switchText)
{
    return core::IniSwitch(DataPath(), switchText);
}

void TfrmMain::WriteAuditLog(std::string_view account, std::string_view kind, std::string_view entry)
{
    if (!Data)
        throw std::runtime_error("The data module is not there.");
    core::WriteAuditLog(*Data, account, kind, entry);
}

void TfrmMain::About1Click()
{
    TAboutBox box(this);
    box.Version->setText(QString::fromLatin1(core::ProgramVersion.data(), static_cast<int>(core::ProgramVersion.size())));
    box.exec();
}
