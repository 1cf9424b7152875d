/*
 * Runs the main window's menu commands, with the hooks, settings and text helpers they rest on. A
 * click handler usually passes its item name to Dispatch, which looks up the menu entry, has
 * PassGates work through the entry's conditions and then opens the window as its kind asks.
 * Handlers that must set a flag, ask a question or pass setup values do so themselves around
 * RunModal. The current borrower, investor and vendor live in the command host, where gates and
 * pickers change them before the window is created. Modal windows go through ShowModalWindow,
 * where an installed hook can replace the dialog's own loop.
 */
#include "core/MainCommands.h"
#include "core/MakeNews.h"

#include "core/FormCRpt.h"

#include "core/Main.h"
#include "core/MainMenu.h"
#include "core/PassDlg.h"
#include "core/PassMDlg.h"
#include "core/Placeholders.h"
#include "core/ReportRunner.h"
#include "platform/Shell.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaObject>
#include <QSettings>
#include <QThread>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace core {

namespace {

// Not owned: whoever sets a host must keep it alive until another one, or null, is set. Null means
// the data module's host.
CommandHost* g_host = nullptr;
// An empty runner, observer or end handler means normal behaviour: the dialog runs its own loop,
// nobody is told of new windows, and EndProgramNow closes the program itself.
ModalRunner g_modalRunner;
WindowObserver g_windowObserver;
EndProgramHandler g_endProgram;

} // namespace

// The host is looked up on each call, so a host set later takes effect at once. A reference kept
// from an earlier call still points to the former host.
CommandHost& commandHost()
{
    return g_host ? *g_host : dataModuleHost();
}

void setCommandHost(CommandHost* host)
{
    g_host = host;
}

// Hands back the runner that was in place, so that a caller can install its own for a while and
// then restore the old one. Passing an empty runner brings back the dialog's own exec.
ModalRunner setModalRunner(ModalRunner runner)
{
    ModalRunner old = std::move(g_modalRunner);
    g_modalRunner = std::move(runner);
    return old;
}

int ShowModalWindow(QDialog& window)
{
    // Tested before the runner, so a refused window is not shown even when a runner is installed.
    // The caller sees mrCancel, just as if the user had closed the window, and the pickers take
    // that as nothing chosen.
    if (window.property(kRefusedWindowProperty).toBool())
        return mrCancel;
    if (g_modalRunner)
        return g_modalRunner(window);
    return window.exec();
}

WindowObserver setWindowObserver(WindowObserver observer)
{
    WindowObserver old = std::move(g_windowObserver);
    g_windowObserver = std::move(observer);
    return old;
}

// Callers announce a window after it is created and before it is shown or run, so the observer can
// still look at it or set its properties, including the one ShowModalWindow tests for a refusal.
void NotifyWindowCreated(QWidget& window)
{
    if (g_windowObserver)
        g_windowObserver(window);
}

EndProgramHandler setEndProgramHandler(EndProgramHandler handler)
{
    EndProgramHandler old = std::move(g_endProgram);
    g_endProgram = std::move(handler);
    return old;
}

void EndProgramNow()
{
    // An installed handler replaces the whole ending: neither the main window nor the event loop
    // is touched here afterwards.
    if (g_endProgram) {
        g_endProgram();
        return;
    }
    // Through the main window's own close, so that its closing steps run as on File > Exit.
    if (frmMain)
        frmMain->close();
    // Other windows left open must not keep the program. Outside a running loop an exit would
    // only make every later modal loop return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

namespace settings {

namespace {
// The key is compared as text, not by its address, so an equal key held in another array finds its
// default too. A key without a default gives an empty string, which callers such as
// BalanceCheckbook1Click read as not configured.
QString defaultOf(const char* key)
{
    // The outside programs have no default: the installation names them. The web pages have
    // the product's addresses.
    const std::string_view k(key);
    if (k == UserManual)
        return QString::fromStdString(ShippedGuideAddress());
    if (k == Support)
        return QStringLiteral("https://www.quorvane.example/support");
    if (k == WhatsNew)
        return QStringLiteral("https://www.quorvane.example/whatsnew");
    // The published Treasury-rate release the high-cost test's yields come from.
    if (k == "Links/TreasuryRates")
        return QStringLiteral("https://www.federalreserve.gov/releases/h15/");
    if (k == MapSearch)
        return QStringLiteral("https://maps.google.com/maps?q=");
    if (k == Listing)
        return QStringLiteral("https://www.zillow.com/homes/");
    return {};
}
} // namespace

namespace {
// A static inside a function is built on first use, so the path can be read or set whatever the
// order in which other static objects start up.
std::string& settingsFile()
{
    static std::string file;
    return file;
}

// Opens the settings anew for each read or write. A path given to UseFile therefore counts from
// the next call on, and a written value is stored when the QSettings object is destroyed at the
// end of the call.
std::unique_ptr<QSettings> store()
{
    // Without a file, QSettings finds its place from the organization and application names, which
    // must be set on the application before the first call.
    if (settingsFile().empty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(QString::fromStdString(settingsFile()), QSettings::IniFormat);
}
} // namespace

// The default stands in only for a key that is absent. A key stored with an empty value comes back
// empty, which is why UserManualAddress tests for that case itself.
std::string Text(const char* key)
{
    return store()->value(QString::fromLatin1(key), defaultOf(key)).toString().toStdString();
}

void SetText(const char* key, const std::string& value)
{
    store()->setValue(QString::fromLatin1(key), QString::fromStdString(value));
}

// An empty path returns to the application's usual settings store.
void UseFile(const std::string& path)
{
    settingsFile() = path;
}

std::string ShippedGuideAddress()
{
    // Beside the program file wherever it was started from, as the build and an installation
    // lay it out.
    const QString index = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("guide/index.html"));
    // The result is a file URL rather than a plain path, as the desktop is asked to open an
    // address. Whether the guide exists is not tested here.
    return QUrl::fromLocalFile(index).toString().toStdString();
}

std::string UserManualAddress()
{
    // A setting emptied by hand names no manual either: the shipped guide stands in.
    const std::string set = Text(UserManual);
    // Trimming only serves the test: a value of blanks counts as empty, while any other value is
    // returned exactly as it was stored.
    if (QString::fromStdString(set).trimmed().isEmpty())
        return ShippedGuideAddress();
    return set;
}

} // namespace settings

namespace {

// Makes a string literal for a report formula by doubling each quote character found inside the
// text. With a single quote, O'Brien becomes 'O''Brien', and an empty text becomes ''. Without the
// doubling, the quote in the name would end the literal early.
std::string QuotedIn(char quote, const std::string& text)
{
    std::string out(1, quote);
    for (char c : text) {
        if (c == quote)
            out += quote;
        out += c;
    }
    return out + quote;
}

} // namespace

std::string QuotedFormulaText(const std::string& text) { return QuotedIn('\'', text); }

std::string DoubleQuotedFormulaText(const std::string& text) { return QuotedIn('"', text); }

std::string VendorListingReportFile(const std::string& dataFolder)
{
    return ChooseReportFile(dataFolder, "QV_VLIST.RPT", "QY_VLIST.RPT");
}

} // namespace core

using core::commandHost;
using core::GateKind;
using core::MenuEntry;
using core::SingleWindow;
using core::WindowKind;
using core::WindowSetup;

namespace {

// The names come from the handlers as constants, so a missing entry is a programming error and
// throws instead of quietly doing nothing. The pointer is tested before it is turned into a
// reference.
const MenuEntry& entryOf(const char* itemName)
{
    const MenuEntry* e = core::FindMenuEntry(itemName);
    if (!e)
        throw std::logic_error(std::string("no menu item ") + itemName);
    return *e;
}


// Cut, copy or paste on the focused control.
void EditFocused(const char* method)
{
    QWidget* focus = QApplication::focusWidget();
    // The edit methods belong to the line edit inside a combo box, not to the box. A combo box
    // that cannot be typed into has no line edit, so the pointer becomes null and the command does
    // nothing.
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        focus = combo->lineEdit();
    if (!focus)
        return;
    // The lookup wants the full signature, such as "cut()", while invokeMethod wants the bare
    // name. Asking first lets a control without that method, a button for example, be passed over
    // without a runtime warning from Qt.
    const QByteArray signature = QByteArray(method) + "()";
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(focus, method, Qt::DirectConnection);
}

// Finds only methods known to Qt's meta-object, such as slots and invokable ones. The signature
// must be in normalized form, without spaces, and a null object simply gives false.
bool HasMethod(QObject* o, const char* signature)
{
    return o && o->metaObject()->indexOfMethod(signature) >= 0;
}

// Shows a modal window of a class and frees it; the modal result.
int RunModal(TfrmMain& w, const char* className, const WindowSetup& setup = {})
{
    // Stays null for a class that is not among the single windows. For those that are, the host's
    // open flag goes along to the window's creation, so that a modal window can be tracked in the
    // same way as an editor.
    bool* flag = nullptr;
    SingleWindow which{};
    if (core::SingleWindowOf(className, &which))
        flag = &commandHost().OpenFlag(which);  // the payment window is modal and flagged
    // The main window is the parent, yet the pointer frees the dialog on return. Qt takes a
    // destroyed child off its parent's list, so it is not deleted twice. Anything needed from the
    // dialog besides the modal result must be read before that, which is why ResetPassword1Click
    // does not use this function.
    std::unique_ptr<QWidget> window(core::CreateWindowOf(className, &w, true, setup, flag));
    core::NotifyWindowCreated(*window);
    auto* dialog = qobject_cast<QDialog*>(window.get());
    if (!dialog)
        throw std::logic_error(std::string(className) + " is not a dialog");
    return core::ShowModalWindow(*dialog);
}

void ShowShellError(const std::string& text)
{
    ui::prompt().error(text);
}

} // namespace

// ---- gates ---------------------------------------------------------------------------------

bool TfrmMain::PassGates(const char* itemName)
{
    // Works through the entry's gates in their listed order and stops at the first refusal. What
    // earlier gates changed stays changed: an account cleared for a new choice is not put back
    // when a later gate refuses.
    core::CommandHost& h = commandHost();
    for (const core::Gate& g : entryOf(itemName).gates) {
        switch (g.kind) {
        case GateKind::Lock:
            if (!h.CheckTableLocks())
                return false;
            break;
        case GateKind::Borrower:
            // SelectBorrower accepts an account that is already set without asking, so clearing it
            // first is what forces the picker to open. Without newChoice, a current account such
            // as 1001 passes straight through. The investor and vendor gates work alike.
            if (g.newChoice)
                h.CurAccount().clear();
            if (!SelectBorrower(g.add))
                return false;
            break;
        case GateKind::Investor:
            if (g.newChoice)
                h.CurInvestor().clear();
            if (!SelectInvestor(g.add))
                return false;
            break;
        case GateKind::Vendor:
            if (g.newChoice)
                h.CurVendor().clear();
            if (!SelectVendor(g.add))
                return false;
            break;
        case GateKind::CheckPassword:
            if (!AskCheckPrintingPassword())
                return false;
            break;
        case GateKind::MasterPassword:
            if (!AskMasterPassword())
                return false;
            break;
        case GateKind::Level:
            // The gate's level is the lowest that passes: with a gate of 3, a user of level 2 gets
            // the warning and is refused, while level 3 goes on.
            if (h.UserLevel() < g.level) {
                ui::prompt().warning(std::string(core::NotAuthorizedText));
                return false;
            }
            break;
        case GateKind::Writable:
            // Refuses without a message of its own, unlike the level gate, so the command just
            // does not start.
            if (h.ReadOnlyUser())
                return false;
            break;
        case GateKind::AskBorrowerChoice:
            // A question, not a barrier: either answer lets the command go on. Yes clears the
            // account, so a Borrower gate listed after this one opens its picker. With no current
            // account the question is skipped, as that gate would ask anyway.
            if (!h.CurAccount().empty() &&
                ui::prompt().yesNo("Do you need to choose a borrower?", ui::Answer::Yes) == ui::Answer::Yes)
                h.CurAccount().clear();
            break;
        case GateKind::AskInvestorChoice:
            if (!h.CurInvestor().empty() &&
                ui::prompt().yesNo("Do you need to choose an investor?", ui::Answer::Yes) == ui::Answer::Yes) {
                // The borrower goes together with the investor, so the command does not continue
                // with an account left over from the earlier choice.
                h.CurAccount().clear();
                h.CurInvestor().clear();
            }
            break;
        case GateKind::ChecksPending:
            if (!h.ChecksPending())
                return false;
            break;
        case GateKind::CloseEditors:
            CloseEditors();
            break;
        }
    }
    return true;
}

void TfrmMain::Dispatch(const char* itemName)
{
    // Looked up before the gates, so that a wrong item name throws before the user is asked
    // anything.
    const MenuEntry& e = entryOf(itemName);
    if (!PassGates(itemName))
        return;
    switch (e.kind) {
    case WindowKind::Modal:
        RunModal(*this, e.target);
        break;
    case WindowKind::Single:
        ShowSingleWindow(e.target);
        break;
    case WindowKind::Modeless: {
        // No smart pointer here, because the window must outlive this call. Delete-on-close makes
        // it free itself when the user closes it.
        QWidget* window = core::CreateWindowOf(e.target, this, false);
        window->setAttribute(Qt::WA_DeleteOnClose);
        core::NotifyWindowCreated(*window);
        window->show();
        break;
    }
    case WindowKind::CreateOnly: {
        // Creating the window is the whole command: it is destroyed at the end of this block
        // without being shown. Only a placeholder leads to a message, so that the user is not left
        // with a click that does nothing.
        std::unique_ptr<QWidget> window(core::CreateWindowOf(e.target, this, true));
        core::NotifyWindowCreated(*window);
        if (core::IsPlaceholder(window.get()))
            ui::prompt().information("The window " + std::string(e.target) + " is not built yet.");
        break;
    }
    // Entries of these kinds open nothing here; the gates have already run by this point.
    case WindowKind::None:
    case WindowKind::Command:
        break;
    }
}

// Keeps one window per class. An open one is brought to the front and returned, otherwise a new
// one is created with a pointer to its flag in the host.
QWidget* TfrmMain::ShowSingleWindow(const char* className)
{
    SingleWindow which{};
    core::SingleWindowOf(className, &which);
    if (commandHost().OpenFlag(which)) {
        if (QWidget* open = FindOpenWindow(className)) {
            // A window in the MDI area has the subwindow frame as its parent, and the frame is
            // what must be shown and activated. If the cast fails, the window stands on its own on
            // the desktop and is raised directly.
            auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget());
            if (sub) {
                // Showing a minimized subwindow would leave it minimized, so it is restored first.
                if (sub->isMinimized())
                    sub->showNormal();
                sub->show();
                mdiArea()->setActiveSubWindow(sub);
            } else {
                open->show();
                open->raise();
                open->activateWindow();
            }
            return open;
        }
        // The flag outlived its window: open a new one rather than nothing.
    }
    return ShowChildWindow(core::CreateWindowOf(className, this, false, {}, &commandHost().OpenFlag(which)));
}

// Puts a window into the MDI area and activates it. The returned pointer is good only until the
// user closes the window.
QWidget* TfrmMain::ShowChildWindow(QWidget* window)
{
    core::NotifyWindowCreated(*window);
    QMdiSubWindow* sub = mdiArea()->addSubWindow(window);
    // Set on the frame, because the frame is what gets closed; deleting it takes the window inside
    // along.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->show();
    mdiArea()->setActiveSubWindow(sub);
    return window;
}

bool TfrmMain::ViewLoan(const std::string& account)
{
    // Checked before the current account is changed, so a refusal leaves the former account in
    // place.
    if (!commandHost().CheckTableLocks())
        return false;
    // Set before the editor is opened, so that an editor created by the next call finds the new
    // account already in the host.
    commandHost().CurAccount() = account;
    ShowSingleWindow("TfrmInpuBorr");
    return true;
}

// Searches the MDI area first and then the windows on the desktop, and returns the first match or
// null. On the desktop a hidden window does not count as open, while a subwindow is found even
// when minimized.
QWidget* TfrmMain::FindOpenWindow(const char* className) const
{
    for (QMdiSubWindow* sub : mdiArea()->subWindowList())
        if (sub->widget() && core::WindowClassOf(sub->widget()) == className)
            return sub->widget();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (core::WindowClassOf(top) == className && top->isVisible())
            return top;
    return nullptr;
}

// ---- pickers ---------------------------------------------------------------------------------

namespace {
// Shared by the investor and vendor pickers. Both mrOk and mrYes count as a choice; a caller that
// must tell them apart passes a result pointer, others pass null.
bool RunPicker(TfrmMain& w, const char* className, const char* caption, std::string& current, bool showAdd, int* result)
{
    std::unique_ptr<QDialog> picker(core::CreatePickerOf(className, caption, current, showAdd, &w));
    core::NotifyWindowCreated(*picker);
    const int r = core::ShowModalWindow(*picker);
    if (result)
        *result = r;
    return r == core::mrOk || r == core::mrYes;
}
} // namespace

bool TfrmMain::SelectBorrower(bool showAdd)
{
    // With an account already chosen there is nothing to ask, so the picker stays closed. A caller
    // wanting a fresh choice must clear the account first, as PassGates does.
    std::string& current = commandHost().CurAccount();
    if (!current.empty())
        return true;
    // Runs its picker here and not through RunPicker, because the picker object is still needed
    // after it closes, for the placeholder test below.
    std::unique_ptr<QDialog> picker(core::CreatePickerOf("TfrmActive", "Select A Borrower", current, showAdd, this));
    core::NotifyWindowCreated(*picker);
    const int r = core::ShowModalWindow(*picker);
    // The picker shows the account in the status bar on every close; its stand-in does too.
    if (core::IsPlaceholder(picker.get()))
        SetPanelText(2, "Account# " + commandHost().CurAccount());
    return r == core::mrOk || r == core::mrYes;
}

bool TfrmMain::SelectInvestor(bool showAdd)
{
    std::string& current = commandHost().CurInvestor();
    if (!current.empty())
        return true;
    return RunPicker(*this, "TfrmActiveI", "Investor Selection", current, showAdd, nullptr);
}

bool TfrmMain::SelectVendor(bool showAdd)
{
    core::CommandHost& h = commandHost();
    // Reset before the early return, so that a vendor added in an earlier selection is not taken
    // as new for this command.
    h.VendorAdded() = false;
    if (!h.CurVendor().empty())
        return true;
    int result = core::mrCancel;
    const bool chosen = RunPicker(*this, "TfrmActiveV", "Vendor Selection", h.CurVendor(), showAdd, &result);
    // mrYes marks a vendor added in the picker, mrOk an existing one. Both return true, so callers
    // that care about the difference read this flag.
    h.VendorAdded() = result == core::mrYes;
    return chosen;
}

// ---- settling the input windows ----------------------------------------------------------------

void TfrmMain::CheckInputForms()
{
    // Brings the open editors' unsaved input to rest before other work relies on the tables.
    // Editors that are not flagged open are left out.
    core::CommandHost& h = commandHost();
    if (h.OpenFlag(SingleWindow::BorrowerEditor)) {
        if (QWidget* editor = FindOpenWindow("TfrmInpuBorr")) {
            // The editor's own checks and sums run before its edits are settled, so that what they
            // change is part of what gets stored. The direct connection makes each call finish
            // before the next step starts.
            if (HasMethod(editor, "pCheckEncumbrance()"))
                QMetaObject::invokeMethod(editor, "pCheckEncumbrance", Qt::DirectConnection);
            if (HasMethod(editor, "CalcAll()"))
                QMetaObject::invokeMethod(editor, "CalcAll", Qt::DirectConnection);
        }
        h.SettlePendingEdits({"tblCompany", "tblBorrowers", "tblLoans", "tblProperties", "tblNotes", "tblEncum",
                              "tblShare", "tblInvestors", "tblCommerce", "tblLookUp", "tblLupAdj", "tblLupFund",
                              "tblLupLStat", "tblLupLType", "tblLupAmort"});
    }
    // Needed for an investor editor open on its own; when the borrower editor is open too, this
    // table has already been settled above.
    if (h.OpenFlag(SingleWindow::InvestorEditor))
        h.SettlePendingEdits({"tblInvestors"});
}

// ---- the Window menu ---------------------------------------------------------------------------

void TfrmMain::CloseEditors()
{
    core::CommandHost& h = commandHost();
    for (SingleWindow which : core::SingleWindows) {
        if (!h.OpenFlag(which))
            continue;
        QWidget* window = FindOpenWindow(core::SingleWindowClass(which));
        if (!window)
            continue;
        // Closes the frame where there is one, since ShowChildWindow put delete-on-close on the
        // frame. A window on the desktop has no frame and is closed itself.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            sub->close();
        else
            window->close();
    }
}

void TfrmMain::UpdateWindowMenu()
{
    // Clearing deletes the entries the menu itself made for windows on the last call. Cascade,
    // tile and close-all belong to the main window, so they survive and are added again below.
    Window1->clear();
    for (const char* name : {"Cascade1", "Tile1", "CloseAll1"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            Window1->addAction(a);
    const QList<QMdiSubWindow*> windows = mdiArea()->subWindowList();
    if (windows.isEmpty())
        return;
    Window1->addSeparator();
    QMdiSubWindow* active = mdiArea()->activeSubWindow();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* sub = windows[i];
        const QString title = sub->windowTitle().isEmpty() && sub->widget() ? sub->widget()->windowTitle()
                                                                              : sub->windowTitle();
        // The first nine windows get their digit as the keyboard shortcut: the first reads "&1
        // title", the tenth "10 title" without a shortcut. The title is filled in last, so a
        // percent sign within it is not taken for a place marker.
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title)
                                   : QStringLiteral("%1 %2").arg(i + 1).arg(title);
        QAction* a = Window1->addAction(text);
        a->setCheckable(true);
        a->setChecked(sub == active);
        // Holds the bare subwindow pointer, so the menu must be rebuilt after a window closes and
        // before it is used again.
        connect(a, &QAction::triggered, this, [this, sub] {
            if (sub->isMinimized())
                sub->showNormal();
            mdiArea()->setActiveSubWindow(sub);
        });
    }
}

void TfrmMain::Cascade1Click()
{
    mdiArea()->cascadeSubWindows();
}

void TfrmMain::Tile1Click()
{
    // Horizontal tiling: each window the full width, stacked from the top.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdiArea()->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            windows << sub;
    // Also keeps the division below from dividing by zero.
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea()->viewport()->rect();
    const int height = area.height() / static_cast<int>(windows.size());
    for (int i = 0; i < windows.size(); ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        // The division drops the remainder, so the last window takes what is left. An area 700
        // high with three windows gives 233, 233 and 700 - 466 = 234, leaving no gap at the
        // bottom.
        const int h = i + 1 == windows.size() ? area.height() - i * height : height;
        windows[i]->setGeometry(0, i * height, area.width(), h);
    }
}

// ---- File and Edit ---------------------------------------------------------------------------

void TfrmMain::Exit1Click()
{
    close();
}

// Handlers of this shape leave the gates, the window class and the way of opening to the menu
// table. The string must match an entry's item name exactly, or the click throws from entryOf.
void TfrmMain::Borrower1Click() { Dispatch("Borrower1"); }
void TfrmMain::Investor1Click() { Dispatch("Investor1"); }
void TfrmMain::Cut1Click() { EditFocused("cut"); }
void TfrmMain::Copy1Click() { EditFocused("copy"); }
void TfrmMain::Paste1Click() { EditFocused("paste"); }

// ---- Docs ------------------------------------------------------------------------------------

void TfrmMain::CreateDocuments1Click()
{
    if (!PassGates("CreateDocuments1"))
        return;
    // Set between the gates and the window: a refused command leaves the flags alone, and the
    // window finds them in place when it is created. CreateInvestorDocs1Click opens the same class
    // with InvestorDocs on.
    commandHost().InvestorDocs() = false;
    commandHost().AccountExportMode() = false;
    RunModal(*this, "TfrmDocPrep");
}

void TfrmMain::CreateInvestorDocs1Click()
{
    if (!PassGates("CreateInvestorDocs1"))
        return;
    commandHost().InvestorDocs() = true;
    RunModal(*this, "TfrmDocPrep");
}

void TfrmMain::DocMaintenance1Click() { Dispatch("DocMaintenance1"); }
void TfrmMain::AccountListing1Click() { Dispatch("AccountListing1"); }
void TfrmMain::InvestorListing1Click() { Dispatch("InvestorListing1"); }
void TfrmMain::AccountStatus1Click() { Dispatch("AccountStatus1"); }
void TfrmMain::Pipeline1Click() { Dispatch("Pipeline1"); }
void TfrmMain::Pipeline2Click() { Dispatch("Pipeline2"); }
void TfrmMain::Tickler1Click() { Dispatch("Tickler1"); }
void TfrmMain::Labels1Click() { Dispatch("Labels1"); }
void TfrmMain::Statistics1Click() { Dispatch("Statistics1"); }
void TfrmMain::SignaturePage1Click() { Dispatch("SignaturePage1"); }
void TfrmMain::DocPrepVariables1Click() { Dispatch("DocPrepVariables1"); }
void TfrmMain::N852Report1Click() { Dispatch("N852Report1"); }
void TfrmMain::ThresholdBrokerClick() { Dispatch("ThresholdBroker"); }
void TfrmMain::InvestorQuestionnaire1Click() { Dispatch("InvestorQuestionnaire1"); }

// ---- Servicing -------------------------------------------------------------------------------

void TfrmMain::Payment1Click() { Dispatch("Payment1"); }
void TfrmMain::DepositSlip1Click() { Dispatch("DepositSlip1"); }
void TfrmMain::PaymentDue1Click() { Dispatch("PaymentDue1"); }
void TfrmMain::PaymentJournal1Click() { Dispatch("PaymentJournal1"); }
void TfrmMain::PreCheckReport1Click() { Dispatch("PreCheckReport1"); }

void TfrmMain::PrintChecks1Click()
{
    if (!PassGates("PrintChecks1"))
        return;
    if (ui::prompt().yesNo("Do you want to do a Backup Before Printing Checks?", ui::Answer::Yes) == ui::Answer::Yes) {
        // Editors are closed before the backup window opens, so that none of them holds a table
        // while it works.
        CloseEditors();
        RunModal(*this, "TfrmBackup", {{"ContinueVisible", "True"}, {"CancelVisible", "True"}});
    }
    // The steps run in a fixed order: backup, zero checks, review, printing. Their modal results
    // are not read, so closing one window leads on to the next.
    if (commandHost().Options().OptZeroPaymentChecks() == 'Z')
        RunModal(*this, "TfrmZeroCheck");
    if (ui::prompt().yesNo("Do you want to Review the Checks before Printing?", ui::Answer::Yes) == ui::Answer::Yes)
        RunModal(*this, "TfrmReviewCheckEntry", {{"StatusBarVisible", "False"}});
    RunModal(*this, "TfrmPrintCheck");
}

void TfrmMain::CheckAdjustment1Click() { Dispatch("CheckAdjustment1"); }
void TfrmMain::DepositLetter1Click() { Dispatch("DepositLetter1"); }

void TfrmMain::BalanceCheckbook1Click()
{
    const std::string program = core::settings::Text(core::settings::BankReconciliation);
    // With no outside program configured, the built-in window does the work; otherwise that
    // program is started instead.
    if (program.empty()) {
        RunModal(*this, "TfrmBalCkReg");
        return;
    }
    const int rc = platform::startProgram(program);
    if (rc != platform::ShellOk)
        ShowShellError("Could not load BANKREC.EXE. Open from My Computer. Error #" + std::to_string(rc));
}

void TfrmMain::ACHExport1Click() { Dispatch("ACHExport1"); }
void TfrmMain::PaymentHistory1Click() { Dispatch("PaymentHistory1"); }
void TfrmMain::OutstandingBalance1Click() { Dispatch("OutstandingBalance1"); }
void TfrmMain::LoanBalance1Click() { Dispatch("LoanBalance1"); }
void TfrmMain::YieldReport1Click() { Dispatch("YieldReport1"); }
void TfrmMain::LedgerCards1Click() { Dispatch("LedgerCards1"); }
void TfrmMain::FirstPaymentLetter1Click() { Dispatch("FirstPaymentLetter1"); }
void TfrmMain::Statement3Click() { Dispatch("Statement3"); }

void TfrmMain::Coupons1Click()
{
    const core::CommandHost& h = commandHost();
    if (h.Options().OptCouponLayout() == 'C' || h.IniSwitch("QCOUPON=TRUE"))
        RunModal(*this, "TfrmMainCoupon");
    else
        RunModal(*this, "TDlgCoupon");
}

void TfrmMain::DelinquencyReport1Click() { Dispatch("DelinquencyReport1"); }
void TfrmMain::Aging1Click() { Dispatch("Aging1"); }
void TfrmMain::DelinquencyLetter1Click() { Dispatch("DelinquencyLetter1"); }
void TfrmMain::Borrower1098s1Click() { Dispatch("Borrower1098s1"); }
void TfrmMain::RequestforDemand1Click() { Dispatch("RequestforDemand1"); }
void TfrmMain::BalloonNotice1Click() { Dispatch("BalloonNotice1"); }
void TfrmMain::UnappliedReport1Click() { Dispatch("UnappliedReport1"); }

void TfrmMain::OpenFunding1Click()
{
    // The listing kind is a member that keeps its value between commands, so each of the four
    // funding handlers sets it before Dispatch creates the window. OpenFunding2 and NewFundings2
    // set it to true.
    HelocListing = false;
    Dispatch("OpenFunding1");
}

void TfrmMain::InterestDue1Click()
{
    // Opens its dialog directly, without gates. IncrStatement1Click uses the same dialog class
    // with the Choice value Statement, and the HELOC pair further down follows the same pattern.
    RunModal(*this, "TDlgBorrIncFund", {{"Caption", "Interest Due"}, {"Choice", "Report"}});
}

void TfrmMain::IncrStatement1Click()
{
    RunModal(*this, "TDlgBorrIncFund", {{"IncludeDetailVisible", "False"}, {"Choice", "Statement"}});
}

void TfrmMain::NewFundings1Click()
{
    HelocListing = false;
    Dispatch("NewFundings1");
}

void TfrmMain::Distribution1Click() { Dispatch("Distribution1"); }

void TfrmMain::OpenFunding2Click()
{
    HelocListing = true;
    Dispatch("OpenFunding2");
}

void TfrmMain::InterestDue2Click()
{
    RunModal(*this, "TDlgBorrHelocFund", {{"Caption", "HELOC Interest Due"}, {"Choice", "Report"}});
}

void TfrmMain::HelocStatement1Click()
{
    RunModal(*this, "TDlgBorrHelocFund", {{"IncludeDetailVisible", "False"}, {"Choice", "Statement"}});
}

void TfrmMain::NewFundings2Click()
{
    HelocListing = true;
    Dispatch("NewFundings2");
}

void TfrmMain::AmortizationSchedule2Click() { Dispatch("AmortizationSchedule2"); }
void TfrmMain::InvestorAssessments1Click() { Dispatch("InvestorAssessments1"); }
void TfrmMain::InvPaymentHistory1Click() { Dispatch("InvPaymentHistory1"); }
void TfrmMain::Portfolio1Click() { Dispatch("Portfolio1"); }
void TfrmMain::ShareReport1Click() { Dispatch("ShareReport1"); }
void TfrmMain::Investor1099s1Click() { Dispatch("Investor1099s1"); }
void TfrmMain::CanadianT5Click() { Dispatch("CanadianT5"); }

void TfrmMain::MailingLabel1Click()
{
    // Setup values travel as text, numbers and switches included, hence "1" and "False".
    RunModal(*this, "TDlgLabelPrint",
             {{"ActiveOnlyCaption", "Active Members Only"},
              {"ListChoice", "1"},
              {"AccountRangeVisible", "False"},
              {"InvestorRangeVisible", "True"}});
}

void TfrmMain::LenderStatement1Click() { Dispatch("LenderStatement1"); }
void TfrmMain::InvestmentBreakdown1Click() { Dispatch("InvestmentBreakdown1"); }
void TfrmMain::DailyCash1Click() { Dispatch("DailyCash1"); }
void TfrmMain::BankReconciliation1Click() { Dispatch("BankReconciliation1"); }
void TfrmMain::FeesCollected1Click() { Dispatch("FeesCollected1"); }
void TfrmMain::BankPortfolio1Click() { Dispatch("BankPortfolio1"); }
void TfrmMain::NMLSReport1Click() { Dispatch("NMLSReport1"); }
void TfrmMain::SubServicingReports1Click() { Dispatch("SubServicingReports1"); }

// ---- Escrow ----------------------------------------------------------------------------------

void TfrmMain::ChooseBankAccount1Click() { Dispatch("ChooseBankAccount1"); }
void TfrmMain::EscrowDepositSlip1Click() { Dispatch("EscrowDepositSlip1"); }
void TfrmMain::ReviewEntries1Click() { Dispatch("ReviewEntries1"); }
void TfrmMain::BalanceCheckBooks1Click() { Dispatch("BalanceCheckBooks1"); }
void TfrmMain::InputVendorClick() { Dispatch("InputVendor"); }

void TfrmMain::Listing1Click()
{
    // The vendor listing through the report runner.
    const core::CommandHost& h = commandHost();
    if (!frmCRpt)
        return;
    // The company name goes in as a quoted formula literal, so an apostrophe in it does not cut
    // the formula short. The formula name and its value sit in two separate lists and must stay in
    // the same order.
    frmCRpt->ExecuteReport("Vendor Listing", "", core::VendorListingReportFile(h.DataFolder()), h.DataFolder(), "", 0,
                           "", {}, {"CO_Name"}, {core::QuotedFormulaText(h.CompanyName())}, {}, {}, {}, {}, 1);
}

void TfrmMain::N1099s1Click() { Dispatch("N1099s1"); }
void TfrmMain::VendorTransactions1Click() { Dispatch("VendorTransactions1"); }
void TfrmMain::DailyCash2Click() { Dispatch("DailyCash2"); }
void TfrmMain::BankReconciliationReport1Click() { Dispatch("BankReconciliationReport1"); }
void TfrmMain::BorrowerLedger1Click() { Dispatch("BorrowerLedger1"); }
void TfrmMain::BorrowerBalance1Click() { Dispatch("BorrowerBalance1"); }
void TfrmMain::InvestorLedger1Click() { Dispatch("InvestorLedger1"); }
void TfrmMain::InvestorBalance1Click() { Dispatch("InvestorBalance1"); }
void TfrmMain::AccountBalances1Click() { Dispatch("AccountBalances1"); }
void TfrmMain::DRE856Report1Click() { Dispatch("DRE856Report1"); }
void TfrmMain::GeneralLedgerReport1Click() { Dispatch("GeneralLedgerReport1"); }
void TfrmMain::EscrowedAccounts1Click() { Dispatch("EscrowedAccounts1"); }
void TfrmMain::EscrowStatement2Click() { Dispatch("EscrowStatement2"); }
void TfrmMain::EscrowAnalysis3Click() { Dispatch("EscrowAnalysis3"); }

// ---- Utilities -------------------------------------------------------------------------------

void TfrmMain::ResetPassword1Click()
{
    // The reset rewrites the user and company tables through a connection of its own: the
    // editors store their pending edits and close first, as for Change an Account.
    CloseEditors();
    {
        // The inner block destroys the reset window before EndProgramNow runs. The outcome is read
        // from the window's property before that, and a window without the property counts as not
        // completed.
        std::unique_ptr<QWidget> window(core::CreateWindowOf("TfrmReset", this, true));
        core::NotifyWindowCreated(*window);
        if (auto* dialog = qobject_cast<QDialog*>(window.get()))
            core::ShowModalWindow(*dialog);
        // Only a reset that went through has logged everybody off; a cancelled one has not.
        ResetCompleted = window->property("ResetCompleted").toBool();
    }
    // The program ends either way.
    core::EndProgramNow();
}

void TfrmMain::Backup1Click()
{
    // The table list closes every table of the data module: no editor may keep one meanwhile.
    CloseEditors();
    RunModal(*this, "TfrmBackup",
             {{"ContinueVisible", "True"}, {"CancelVisible", "True"}, {"OverwriteWarningVisible", "False"}});
}

void TfrmMain::Restore1Click()
{
    // The gates come first, so a refused restore leaves the open editors as they are.
    if (!PassGates("Restore1"))
        return;
    CloseEditors();
    RunModal(*this, "TfrmBackup",
             {{"Caption", "Restore Database"},
              {"Header", "This routine will RESTORE files to this backup directory\r\n"
                         "Make sure that everyone is out of the program before proceeding."},
              {"ContinueVisible", "True"},
              {"CancelVisible", "True"},
              {"OverwriteWarning", "WARNING - Your current data will be overwritten"},
              {"OverwriteWarningVisible", "True"}});
}

void TfrmMain::Setup1Click() { Dispatch("Setup1"); }
void TfrmMain::CustomReports1Click() { Dispatch("CustomReports1"); }
void TfrmMain::PaymentCalculator1Click() { Dispatch("PaymentCalculator1"); }
void TfrmMain::AmortizationSchedule1Click() { Dispatch("AmortizationSchedule1"); }

void TfrmMain::Calculator1Click()
{
    const int rc = platform::startProgram(core::settings::Text(core::settings::Calculator));
    if (rc != platform::ShellOk)
        ShowShellError("Error Starting Calculator. Error #" + std::to_string(rc));
}

void TfrmMain::Tasks1Click() { Dispatch("Tasks1"); }

void TfrmMain::ExportImportAccount1Click()
{
    if (!PassGates("ExportImportAccount1"))
        return;
    // The export mode is the export's own, on only while it writes the account file.
    RunModal(*this, "TdlgExportImport");
}

void TfrmMain::UpdateWebData1Click()
{
    const int rc = platform::startProgram(core::settings::Text(core::settings::WebDataUpdater));
    if (rc != platform::ShellOk)
        ShowShellError(" Webqv.exe not found");
}

void TfrmMain::ImportCalyxPointData1Click() { Dispatch("ImportCalyxPointData1"); }
void TfrmMain::ExporttoAccounting1Click() { Dispatch("ExporttoAccounting1"); }

namespace {
// The account utilities open their tables exclusively while they are created; they are shown
// only when that worked.
void RunAccountUtility(TfrmMain& w, const char* className)
{
    std::unique_ptr<QWidget> window(core::CreateWindowOf(className, &w, true));
    core::NotifyWindowCreated(*window);
    const QVariant ready = window->property("Ready");
    // Only a Ready property that exists and is false keeps the window from being shown. A window
    // without the property gives an invalid value and is shown as usual.
    if (ready.isValid() && !ready.toBool())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window.get()))
        core::ShowModalWindow(*dialog);
}
} // namespace

void TfrmMain::ChangeAccount1Click()
{
    if (PassGates("ChangeAccount1"))
        RunAccountUtility(*this, "TfrmChangeAcct");
}

void TfrmMain::DeleteAccount1Click()
{
    if (PassGates("DeleteAccount1"))
        RunAccountUtility(*this, "TfrmDeleteAcct");
}

void TfrmMain::DaysBetweenDate1Click() { Dispatch("DaysBetweenDate1"); }
void TfrmMain::CopyInvestor1Click() { Dispatch("CopyInvestor1"); }
void TfrmMain::UtilPrimePlus1Click() { Dispatch("UtilPrimePlus1"); }
void TfrmMain::AuditLogReport1Click() { Dispatch("AuditLogReport1"); }
void TfrmMain::Inventory1Click() { Dispatch("Inventory1"); }

void TfrmMain::UpdateDatabase1Click()
{
    CloseEditors();
    // A true result is not the plain success case here: false plays the completion sound and keeps
    // the program open, while true closes it if StructureUpdateEndsProgram says so.
    if (!RunStructureUpdate(0))
        core::PlayWaveFile("Complete.wav");
    else if (core::StructureUpdateEndsProgram())
        close();
}

// ---- Help ------------------------------------------------------------------------------------

void TfrmMain::UserManual1Click()
{
    // Taken through UserManualAddress and not Text, so that a blank setting falls back to the
    // shipped guide.
    const std::string address = core::settings::UserManualAddress();
    if (platform::openWithDesktop(address) != platform::ShellOk)
        ShowShellError(" Cannot Open: " + address);
}

void TfrmMain::Support1Click()
{
    const std::string address = core::settings::Text(core::settings::Support);
    const int rc = platform::openWithDesktop(address);
    if (rc != platform::ShellOk)
        ShowShellError("Cannot open the support page " + address +
                       ". An Internet connection is required. Error #" + std::to_string(rc));
}

void TfrmMain::WhatsNew1Click()
{
    // With local help chosen, the command stops here, before any address is read or opened.
    if (commandHost().Options().OptLocalHelp() == 'Y') {
        ui::prompt().information("Internet access required");
        return;
    }
    const std::string address = core::settings::Text(core::settings::WhatsNew);
    const int rc = platform::openWithDesktop(address);
    if (rc != platform::ShellOk)
        ShowShellError("Cannot open the page " + address + ". Error #" + std::to_string(rc));
}
