#pragma once
// What the main window's commands need around them: the data module's values and tests that
// the gates read, how a window is shown modally (so that tests can answer a modal window
// instead of a user), and how the program is ended at once.
#include "core/MainMenu.h"
#include "core/Options.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QWidget;

namespace core {

// Modal results as the windows end with them (QDialog::Accepted is mrOk, Rejected counts as
// mrCancel).
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// The data-module side of the commands.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // TData.CheckTableLocks: shows its own message and gives false when a table cannot be opened.
    virtual bool CheckTableLocks() = 0;
    virtual int UserLevel() const = 0;
    virtual bool ReadOnlyUser() const = 0;
    // ChecksPending: CHK_FILE.DBF holds at least one entry.
    virtual bool ChecksPending() = 0;

    virtual std::string& CurAccount() = 0;
    virtual std::string& CurInvestor() = 0;
    virtual std::string& CurVendor() = 0;
    virtual bool& VendorAdded() = 0;
    virtual bool& InvestorDocs() = 0;
    virtual bool& AccountExportMode() = 0;
    virtual bool& OpenFlag(SingleWindow w) = 0;

    virtual const OptionStrings& Options() const = 0;
    // TfrmMain.IniSwitch: the option file holds the switch.
    virtual bool IniSwitch(std::string_view switchText) const = 0;
    virtual std::string CompanyName() const = 0;
    // A field of the company row as text ("" when it cannot be read).
    virtual std::string CompanyField(const char* field) = 0;
    // Settles the pending edit of each named table component (posted when modified, else
    // cancelled).
    virtual void SettlePendingEdits(const std::vector<std::string>& components) = 0;
    // The folder that holds the tables, the report files and the option file.
    virtual std::string DataFolder() const = 0;
};

// The host the commands use: the one over the data module `Data` unless another is installed.
CommandHost& commandHost();
void setCommandHost(CommandHost* host);
CommandHost& dataModuleHost();

// Shows a window modally and returns its modal result. Tests install a runner that answers the
// window instead (nullptr restores exec()).
// A window that refused to open while it was being created (it has said why) carries this
// property set to true: ShowModalWindow then shows nothing and gives mrCancel.
inline constexpr const char* kRefusedWindowProperty = "qvRefused";
using ModalRunner = std::function<int(QDialog&)>;
ModalRunner setModalRunner(ModalRunner runner);
int ShowModalWindow(QDialog& window);

// Called with every window a command creates (modal or not), before it is shown.
using WindowObserver = std::function<void(QWidget&)>;
WindowObserver setWindowObserver(WindowObserver observer);
void NotifyWindowCreated(QWidget& window);

// Ends the program at once after Logoff All Users, through the main window's close (its
// closing steps run as on File > Exit). Tests install their own handler.
using EndProgramHandler = std::function<void()>;
EndProgramHandler setEndProgramHandler(EndProgramHandler handler);
void EndProgramNow();

// Plays <data folder>/<file name> when that file exists (core/Sound.cpp); silent when it does
// not or the machine has no sound.
void PlayWaveFile(const std::string& fileName);

// Outside programs and web pages, each a setting (empty: none).
namespace settings {
inline constexpr const char* Calculator = "Programs/Calculator";
inline constexpr const char* BankReconciliation = "Programs/BankReconciliation";
inline constexpr const char* WebDataUpdater = "Programs/WebDataUpdater";
inline constexpr const char* UserManual = "Links/UserManual";
inline constexpr const char* Support = "Links/Support";
inline constexpr const char* WhatsNew = "Links/WhatsNew";
// The loan window's address links: a map search ending in its query key "q=", and a real-estate
// listing address ending in "homes/".
inline constexpr const char* MapSearch = "Links/MapSearch";
inline constexpr const char* Listing = "Links/Listing";
// The user guide shipped with the program, guide/index.html beside the program file, as a file
// address. It is what the User Manual command opens while its setting holds no address.
std::string ShippedGuideAddress();
// The address the User Manual command opens: its setting, else the shipped guide.
std::string UserManualAddress();
// Values are UTF-8 text.
std::string Text(const char* key);
void SetText(const char* key, const std::string& value);
// Keeps the settings in an INI file of its own instead of the user's (tests); empty restores.
void UseFile(const std::string& path);
} // namespace settings

// The report file the vendor listing runs: "QV_VLIST.RPT", or "QY_VLIST.RPT" when the first is
// not in the data folder.
std::string VendorListingReportFile(const std::string& dataFolder);
// A report formula text in single quotes; a quote inside is doubled, so that a company name
// such as "O'Neil Lending" stays one text.
std::string QuotedFormulaText(const std::string& text);
// The same in double quotes, an inner double quote doubled; also the form of a text placed into
// a record selection.
std::string DoubleQuotedFormulaText(const std::string& text);

} // namespace core
