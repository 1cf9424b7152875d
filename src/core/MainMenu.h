#pragma once
// The main menu and the tool bar of the main window, described as data: which item stands under
// which menu, its caption, object name, shortcut and hint, the gates its command runs in order,
// and the window class it opens. BuildMainMenu turns the description into Qt menus and actions;
// the commands themselves are the TfrmMain handlers.
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class TfrmMain;

namespace core {

// One step a command must pass before its window opens; a failing step ends the command.
enum class GateKind {
    Lock,               // TData.CheckTableLocks (its own message on failure)
    Borrower,           // TfrmMain.SelectBorrower: silent when the picker is cancelled
    Investor,           // TfrmMain.SelectInvestor
    Vendor,             // TfrmMain.SelectVendor
    CheckPassword,      // AskCheckPrintingPassword
    MasterPassword,     // AskMasterPassword
    Level,              // TData.UserLevel >= level, else "Not authorized. Contact an administrator"
    Writable,           // a read-only user gets nothing, silently
    AskBorrowerChoice,  // with a current account: "Do you need to choose a borrower?", Yes clears it
    AskInvestorChoice,  // with a current investor: "Do you need to choose an investor?", Yes clears
                        // the current account and investor
    ChecksPending,      // CHK_FILE.DBF holds an entry, else the command ends silently
    CloseEditors,       // the single-instance editors are closed first (never fails)
};

struct Gate {
    GateKind kind;
    int level = 0;          // Level
    bool add = false;       // Borrower, Investor, Vendor: the picker shows its Add button
    bool newChoice = false; // Borrower, Investor: the current value is cleared first

    friend bool operator==(const Gate&, const Gate&) = default;
};

// The refusal of a user level below what a command needs.
inline constexpr std::string_view NotAuthorizedText = "Not authorized. Contact an administrator";

// How a command shows its window.
enum class WindowKind {
    None,        // no window of a class (submenus, Exit, the Window menu, outside programs)
    Modal,       // created, shown modally, freed on return
    Single,      // one MDI child at a time, brought forward when its open flag is set
    Modeless,    // a new non-modal window on every use
    CreateOnly,  // created and freed without being shown (its creation does the work)
    Command,     // the handler's own steps (check run, backup, utilities ...)
};

// The single-instance windows, each with its open flag in the data module.
enum class SingleWindow {
    BorrowerEditor,    // TfrmInpuBorr, TData.BorrowerEditorOpen
    InvestorEditor,    // TfrmInveInp2, TData.InvestorEditorOpen
    PaymentWindow,     // TfrmServPaym (modal, but flagged while open), TData.PaymentWindowOpen
    VendorEditor,      // TfrmInpuVend, TData.VendorWindowOpen
    AdjustmentEditor,  // TfrmAdjustment, TData.AdjustmentEditorOpen
    TasksWindow,       // TfrmTasks, TData.TasksWindowOpen
};
// In the order in which TfrmMain.CloseEditors closes them.
inline constexpr SingleWindow SingleWindows[] = {
    SingleWindow::BorrowerEditor, SingleWindow::InvestorEditor, SingleWindow::PaymentWindow,
    SingleWindow::VendorEditor,   SingleWindow::AdjustmentEditor, SingleWindow::TasksWindow,
};
const char* SingleWindowClass(SingleWindow w);
// The single-instance window of a class name; false when the class is not one of them.
bool SingleWindowOf(std::string_view className, SingleWindow* which);

using MainHandler = void (TfrmMain::*)();

struct MenuEntry {
    const char* parent;     // object name of the menu it stands in; "" for the menu bar
    const char* name;       // object name of the item (of the QMenu for a submenu)
    const char* caption;    // with its accelerator mark
    bool submenu = false;
    std::vector<Gate> gates = {};
    const char* target = "";  // window class the command opens
    WindowKind kind = WindowKind::None;
    MainHandler handler = nullptr;
    const char* hint = "";      // tool tip and status-bar text
    const char* shortcut = "";  // in QKeySequence's portable text form
    bool separatorBefore = false;
    bool initiallyVisible = true;  // before the start-up shows or hides items by the options
    bool initiallyEnabled = true;
};

// The whole tree in menu order (a parent comes before its children).
const std::vector<MenuEntry>& MainMenuEntries();
// The entry of an object name; nullptr when there is none.
const MenuEntry* FindMenuEntry(std::string_view name);

struct ToolButtonEntry {
    const char* name;     // object name of the tool button
    const char* hint;     // "short|long": tool tip | status-bar text; one text serves both
    const char* command;  // object name of the menu item whose command it runs
};
const std::vector<ToolButtonEntry>& ToolBarEntries();

// The tool tip and status-bar parts of a hint written "short|long".
std::string ShortHint(std::string_view hint);
std::string LongHint(std::string_view hint);

// Creates the menus, actions and tool bar of the main window from the description: QMenu
// objects for submenus (their menu action named name + "Item"), QAction objects for items,
// each item's triggered signal bound to its handler; the Docs, Servicing, Escrow and Utilities
// menus settle the input windows before they open, and the Window menu lists the child
// windows each time it opens.
void BuildMainMenu(TfrmMain& w);

} // namespace core
