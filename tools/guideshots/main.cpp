// guideshots: the pictures of the user guide, taken of the program's own windows.
//   QT_QPA_PLATFORM=offscreen guideshots OUTDIR
// lays out the demo company (as `qvdata demo` does) on a fixed day in a temporary folder, starts
// the main window on it, logs on, opens each window of the guide's road in turn and saves it as
// OUTDIR/<name>.png. Nothing outside the temporary folder is read or written but the pictures:
// the settings go to a settings folder of its own.
#include "Demo.h"

#include "base/Clock.h"
#include "base/Date.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "core/UpperEdit.h"
#include "core/logon.h"
#include "documents/Windows.h"
#include "records/Windows.h"
#include "reports/AmortStatus.h"
#include "reports/Windows.h"
#include "servicing/Windows.h"
#include "tax/Inve1099.h"
#include "tax/Windows.h"
#include "trust/Windows.h"
#include "ui/Prompt.h"
#include "ui/ReportPreview.h"
#include "ui/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace {

// The day the pictures show: January, with last year's payments to report on 1099s.
const base::Date kDay = base::Date::fromYmd(2025, 1, 21);

// Messages go to the console; every question takes its default button, as a user pressing
// Enter would; nothing is typed or chosen.
class ConsolePrompt : public ui::Prompt {
public:
    void information(const std::string& t, const std::string&) override { say("information", t); }
    void warning(const std::string& t, const std::string&) override { say("warning", t); }
    void error(const std::string& t, const std::string&) override { say("error", t); }
    ui::Answer yesNo(const std::string& t, ui::Answer d, const std::string&) override { return ask(t, d); }
    ui::Answer yesNoCancel(const std::string& t, ui::Answer d, const std::string&) override { return ask(t, d); }
    ui::Answer okCancel(const std::string& t, ui::Answer d, const std::string&) override { return ask(t, d); }
    ui::Answer yesCancel(const std::string& t, ui::Answer d, const std::string&) override { return ask(t, d); }
    std::optional<std::string> input(const std::string&, const std::string& l, const std::string&, bool) override
    {
        say("input", l);
        return std::nullopt;
    }
    std::optional<std::string> openFile(const std::string& t, const std::string&, const std::string&) override
    {
        say("open file", t);
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const std::string& t, const std::string&, const std::string&) override
    {
        say("save file", t);
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string& t, const std::string&) override
    {
        say("choose folder", t);
        return std::nullopt;
    }

private:
    static void say(const char* kind, const std::string& text)
    {
        std::fprintf(stderr, "guideshots: %s: %s\n", kind, text.c_str());
    }
    static ui::Answer ask(const std::string& text, ui::Answer answer)
    {
        say("question", text);
        return answer;
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(20);
    }
    QApplication::processEvents();
}

// The picture with a palette of at most 256 colours: exact where the window has no more, else
// with each channel rounded to fewer levels (windows are mostly flat colour, and the guide's
// pictures stay a few tens of kilobytes each); the full colours when even that is not enough.
QImage Compact(const QImage& rgb)
{
    for (const int drop : {0, 2, 3, 4}) {
        QHash<QRgb, int> index;
        QVector<QRgb> palette;
        QImage out(rgb.size(), QImage::Format_Indexed8);
        bool fits = true;
        for (int y = 0; fits && y < rgb.height(); ++y) {
            uchar* line = out.scanLine(y);
            for (int x = 0; x < rgb.width(); ++x) {
                QRgb c = rgb.pixel(x, y);
                if (drop) {
                    const auto level = [drop](int v) { return std::min(255, ((v >> drop) << drop) + (1 << (drop - 1))); };
                    c = qRgb(level(qRed(c)), level(qGreen(c)), level(qBlue(c)));
                }
                auto it = index.constFind(c);
                if (it == index.constEnd()) {
                    if (palette.size() == 256) {
                        fits = false;
                        break;
                    }
                    it = index.insert(c, static_cast<int>(palette.size()));
                    palette.push_back(c);
                }
                line[x] = static_cast<uchar>(*it);
            }
        }
        if (fits) {
            out.setColorTable(palette);
            return out;
        }
    }
    return rgb;
}

class Shooter {
public:
    explicit Shooter(QString folder) : folder_(std::move(folder)) {}

    // Saves the widget as <name>.png; the pictures are screen pictures, kept small by their
    // few colours.
    void save(QWidget* w, const char* name)
    {
        settle();
        const QImage image = Compact(w->grab().toImage().convertToFormat(QImage::Format_RGB32));
        const QString file = QDir(folder_).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!image.save(file, "PNG", 9)) {
            std::fprintf(stderr, "guideshots: cannot write %s\n", qPrintable(file));
            ++failures;
            return;
        }
        std::printf("guideshots: %s (%dx%d)\n", qPrintable(file), image.width(), image.height());
    }

    int failures = 0;

private:
    QString folder_;
};

// The window of a class as its menu command makes it; nullptr when it refused to open.
QWidget* Open(TfrmMain& main, const char* cls, const core::WindowSetup& setup = {})
{
    QWidget* w = core::CreateWindowOf(cls, &main, true, setup);
    if (w->property(core::kRefusedWindowProperty).toBool()) {
        std::fprintf(stderr, "guideshots: %s refused to open\n", cls);
        delete w;
        return nullptr;
    }
    if (auto* child = qobject_cast<ui::MdiChild*>(w); child && !qobject_cast<QDialog*>(w)) {
        ui::addMdiChild(main.mdiArea(), child);
        if (QMdiSubWindow* s = child->subWindow())
            s->showMaximized();
    } else {
        w->show();
    }
    settle();
    return w;
}

void Close(QWidget* w)
{
    if (!w)
        return;
    if (auto* child = qobject_cast<ui::MdiChild*>(w); child && child->subWindow())
        delete child->subWindow();
    else
        delete w;
    settle();
}

// Shows the page of a tab widget in the window whose caption starts so.
bool ShowPage(QWidget* w, const QString& caption)
{
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).remove(QLatin1Char('&')).startsWith(caption, Qt::CaseInsensitive)) {
                tabs->setCurrentIndex(i);
                settle();
                return true;
            }
    std::fprintf(stderr, "guideshots: no page %s\n", qPrintable(caption));
    return false;
}

// The report preview that the last step opened, if any.
ui::ReportPreview* LastPreview()
{
    ui::ReportPreview* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ui::ReportPreview*>(w); p && p->isVisible())
            found = p;
    return found;
}

void SavePreview(Shooter& shots, const char* name)
{
    settle();
    if (ui::ReportPreview* p = LastPreview()) {
        p->resize(900, 700);
        shots.save(p, name);
        p->close();
        delete p;
        settle();
    } else {
        std::fprintf(stderr, "guideshots: no preview for %s\n", name);
        ++shots.failures;
    }
}

// Answers the logon dialog of the start-up: the demo folder has no users yet, so the first
// name typed becomes its first user.
void LogOnWhenAsked(QTimer& timer)
{
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<TLogonDlg*>(QApplication::activeModalWidget())) {
            d->UserName->setText(QStringLiteral("ADMIN"));
            d->Password->setText(QStringLiteral("DEMO"));
            d->OKBtn->click();
        }
    });
    timer.start(50);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: QT_QPA_PLATFORM=offscreen guideshots OUTDIR\n");
        return 2;
    }
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // Settings of its own, so that the user's documents folder and addresses stay untouched.
    qputenv("XDG_CONFIG_HOME", QDir(work.path()).filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);

    base::clock::FixedClock day{kDay};
    const std::string folder = QDir(work.path()).filePath(QStringLiteral("demo")).toStdString();
    QSettings().setValue(QStringLiteral("Documents/Folder"), QDir(work.path()).filePath(QStringLiteral("LOANDOCS")));
    QDir().mkpath(QDir(work.path()).filePath(QStringLiteral("LOANDOCS")));
    try {
        qvdemo::LayOutDemoFolder(folder, QV_RESOURCE_DIR);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "guideshots: %s\n", e.what());
        return 1;
    }

    records::RegisterWindows();
    reports::RegisterWindows();
    servicing::RegisterWindows();
    trust::RegisterWindows();
    documents::RegisterWindows();
    tax::RegisterWindows();
    ConsolePrompt console;
    ui::installPrompt(&console);
    Shooter shots(out);
    int rc = 0;
    {
        TfrmMain::SetDataPath(folder);
        TfrmMain main;
        frmMain = &main;
        main.resize(1024, 720);
        QTimer logon;
        LogOnWhenAsked(logon);
        if (main.FormCreate() != TfrmMain::StartupResult::Ready) {
            std::fprintf(stderr, "guideshots: the program did not start on %s\n", folder.c_str());
            return 1;
        }
        logon.stop();
        main.show();
        settle();
        shots.save(&main, "main");

        {
            TLogonDlg d;
            d.UserName->setText(QStringLiteral("ADMIN"));
            d.show();
            shots.save(&d, "logon");
        }

        // Setup and the codes of its Lookups page.
        if (QWidget* w = Open(main, "TFrmSetup")) {
            shots.save(w, "setup");
            if (ShowPage(w, QStringLiteral("Lookups")))
                shots.save(w, "setup-codes");
            Close(w);
        }

        // An investor, paid by ACH.
        Data->CurInvestor = "I001";
        if (QWidget* w = Open(main, "TfrmInveInp2")) {
            shots.save(&main, "investor");
            Close(w);
        }

        // A borrower whose loan two investors share.
        Data->CurAccount = "1001";
        if (QWidget* w = Open(main, "TfrmInpuBorr")) {
            shots.save(&main, "borrower");
            if (ShowPage(w, QStringLiteral("Loan")))
                shots.save(&main, "loan");
            if (ShowPage(w, QStringLiteral("Distribution")) || ShowPage(w, QStringLiteral("Investor")))
                shots.save(&main, "loan-investors");
            Close(w);
        }

        // The payment window of the account.
        if (QWidget* w = Open(main, "TfrmServPaym")) {
            // Wide enough for the right-hand column of the payment's fields.
            w->resize(std::max(w->width(), 900), w->height());
            shots.save(w, "payment");
            Close(w);
        }

        // The check run and the ACH file.
        if (QWidget* w = Open(main, "TfrmPrintCheck")) {
            shots.save(w, "checks");
            Close(w);
        }
        if (QWidget* w = Open(main, "TDlgACHExport")) {
            shots.save(w, "ach");
            Close(w);
        }

        // The amortization schedule and its preview.
        if (QWidget* w = Open(main, "TfrmBorrInvAmort")) {
            auto* amort = static_cast<TfrmBorrInvAmort*>(w);
            amort->ckbWholeLoan->setChecked(true);
            amort->ckbWholeLoanClick();
            // The demo's loans carry no balloon months, from which the window takes the
            // number of months: the user types the loan's term.
            if (amort->Edit1->text().trimmed().toInt() <= 0)
                amort->Edit1->setText(QStringLiteral("360"));
            shots.save(w, "schedule");
            amort->PreviewBtnClick();
            SavePreview(shots, "schedule-preview");
            Close(w);
        }

        // The investors' 1099s of last year and the preview of the forms.
        if (QWidget* w = Open(main, "TDlgInve1099")) {
            shots.save(w, "1099");
            if (auto* dlg = qobject_cast<TDlgInve1099*>(w)) {
                dlg->OKBtn->click();
                SavePreview(shots, "1099-preview");
            }
            Close(w);
        }

        // Backup and reset.
        if (QWidget* w = Open(main, "TfrmBackup", {{"ContinueVisible", "True"}, {"CancelVisible", "True"}})) {
            shots.save(w, "backup");
            Close(w);
        }
        if (QWidget* w = Open(main, "TfrmReset")) {
            shots.save(w, "reset");
            Close(w);
        }

        for (QMdiSubWindow* s : main.mdiArea()->subWindowList())
            delete s;
        settle();
        main.FormClose();
        frmMain = nullptr;
        rc = shots.failures == 0 ? 0 : 1;
    }
    ui::installPrompt(nullptr);
    return rc;
}
