#pragma once
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TData;
class TDesktop;

// The multi-document main window: it carries the main menu, the tool bar and the status bar,
// and every other window of the program is opened from its commands. Its start-up builds the
// data module and readies the program on the data folder.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QMdiArea* mdiArea() const;

    // ---- the data folder: the program's folder unless the command line names one (--data DIR).
    static std::string DataPath();
    static void SetDataPath(const std::string& folder);
    // Reads "--data DIR" (or "--data=DIR"); false with *error set for a "--data" without a folder.
    static bool ParseCommandLine(const QStringList& arguments, std::string* error);

    // ---- versions
    static std::vector<std::string> SplitVersion(std::string_view text);
    static bool IsOlderVersion(std::string_view programVersion, std::string_view databaseVersion, int digits);

    // ---- shared routines of the main window
    // Whether the switch ("EXCALC=TRUE", ...) is on in the data folder's option file QUORVANE.INI.
    static bool IniSwitch(std::string_view switchText);
    // Appends one row to the audit log TAUD.DBF for the logged-on user, dated today; the error of
    // a row that cannot be written reaches the caller.
    static void WriteAuditLog(std::string_view account, std::string_view kind, std::string_view entry);

    // ---- start-up and shutdown
    enum class StartupResult {
        Ready,           // the window may be shown and the message loop run
        Refused,         // a refusal was shown: the program ends at once
        LogonCancelled,  // nobody logged on: the program ends
    };
    StartupResult FormCreate();
    // Every way out of a logged-on program comes here once (File > Exit, the close button,
    // Logoff All Users, a failure of start-up after the logon): the temporary documents are
    // deleted, the editors closed, and the user logged off unless a reset did that already.
    void FormClose();
    void DeleteTempDocuments();
    void CloseEditors();
    // The structure update of the data folder; true when it was cancelled.
    bool RunStructureUpdate(int automatic);
    void Index1Click();
    void About1Click();
    void TaskTimerTimer();
    void ShowAppHint(const QString& hint);

    // ---- status bar: panel 0 hints and progress, 1 the data folder, 2 "Account#",
    // 3 "Investor#", 4 the trust account, 5 "User: " + user.
    static constexpr int PanelCount = 6;
    std::string PanelText(int panel) const;
    void SetPanelText(int panel, const std::string& text);
    QLabel* StatusPanel(int panel) const { return panels_[panel]; }
    // Shows the company values the data module holds again (the company name on the desktop,
    // the trust account in the status bar): Setup changed them.
    void CompanyValuesChanged();

    // ---- state of the main window
    bool LogonOk = false;
    // Set when Logoff All Users' reset window went through (its property "ResetCompleted"): it
    // has logged everybody off, so the close does not log off again.
    bool ResetCompleted = false;
    bool HelocListing = false;
    std::string ImageFolder;
    QPixmap Logo;
    QPixmap Cover;

    // ---- top menus
    QMenu* File1 = nullptr;
    QMenu* Edit1 = nullptr;
    QMenu* Docs1 = nullptr;
    QMenu* Servicing1 = nullptr;
    QMenu* Escrow1 = nullptr;
    QMenu* Utilities1 = nullptr;
    QMenu* Window1 = nullptr;
    QMenu* Help1 = nullptr;
    // ---- items the start-up shows, hides or enables
    QMenu* Reports1 = nullptr;           // Docs > Reports
    QMenu* mnuCaDreDp = nullptr;         // Docs > CA DRE
    QMenu* Disbursements1 = nullptr;     // Servicing > Disbursements
    QAction* ACHExport1 = nullptr;       // Servicing > Disbursements > ACH
    QMenu* Investor2 = nullptr;          // Servicing > Investor
    QAction* CanadianT5 = nullptr;       // Servicing > Investor > Canadian T5
    QMenu* mnuCaDreLS = nullptr;         // Servicing > CA DRE
    QAction* PaymentCalculator1 = nullptr;
    QAction* AmortizationSchedule1 = nullptr;
    QAction* UtilPrimePlus1 = nullptr;   // Utilities > Set Adjustable Rates
    QAction* Inventory1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* About1 = nullptr;

    // ---- main menu, tool bar and command dispatch (MainMenu.cpp, MainCommands.cpp)
    QToolBar* ToolBar1 = nullptr;
    QToolButton* CutButton = nullptr;
    QToolButton* CopyButton = nullptr;
    QToolButton* PasteButton = nullptr;

    // The pickers of the current borrower, investor and vendor: true at once when one is
    // current, else true when the picker ended with OK or Add.
    bool SelectBorrower(bool showAdd);
    bool SelectInvestor(bool showAdd);
    bool SelectVendor(bool showAdd);
    // Before the Docs, Servicing, Escrow and Utilities menus open: the open borrower editor
    // recalculates and the shared tables' pending edits are settled.
    void CheckInputForms();
    // Runs the gates of a menu item's command in order; false when one of them ended it.
    bool PassGates(const char* itemName);
    // The gates and then the window of a menu item's command, as the menu tree describes them.
    void Dispatch(const char* itemName);
    // The open single-instance window of a class, or nullptr.
    QWidget* FindOpenWindow(const char* className) const;
    // A single-instance child window of a class: the open one brought forward, else a new one
    // created and shown (the window).
    QWidget* ShowSingleWindow(const char* className);
    // A window just created shown as a child of the client area (freed when it closes).
    QWidget* ShowChildWindow(QWidget* window);
    // The loan window on an account, as Edit > Borrower opens it after its choice: the lock
    // test first (false when it refuses), then the account made current.
    bool ViewLoan(const std::string& account);
    // The Window menu, rebuilt each time it opens.
    void UpdateWindowMenu();

    void Exit1Click();
    void Borrower1Click();
    void Investor1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void CreateDocuments1Click();
    void CreateInvestorDocs1Click();
    void DocMaintenance1Click();
    void AccountListing1Click();
    void InvestorListing1Click();
    void AccountStatus1Click();
    void Pipeline1Click();
    void Pipeline2Click();
    void Tickler1Click();
    void Labels1Click();
    void Statistics1Click();
    void SignaturePage1Click();
    void DocPrepVariables1Click();
    void N852Report1Click();
    void ThresholdBrokerClick();
    void InvestorQuestionnaire1Click();
    void Payment1Click();
    void DepositSlip1Click();
    void PaymentDue1Click();
    void PaymentJournal1Click();
    void PreCheckReport1Click();
    void PrintChecks1Click();
    void CheckAdjustment1Click();
    void DepositLetter1Click();
    void BalanceCheckbook1Click();
    void ACHExport1Click();
    void PaymentHistory1Click();
    void OutstandingBalance1Click();
    void LoanBalance1Click();
    void YieldReport1Click();
    void LedgerCards1Click();
    void FirstPaymentLetter1Click();
    void Statement3Click();
    void Coupons1Click();
    void DelinquencyReport1Click();
    void Aging1Click();
    void DelinquencyLetter1Click();
    void Borrower1098s1Click();
    void RequestforDemand1Click();
    void BalloonNotice1Click();
    void UnappliedReport1Click();
    void OpenFunding1Click();
    void InterestDue1Click();
    void IncrStatement1Click();
    void NewFundings1Click();
    void Distribution1Click();
    void OpenFunding2Click();
    void InterestDue2Click();
    void HelocStatement1Click();
    void NewFundings2Click();
    void AmortizationSchedule2Click();
    void InvestorAssessments1Click();
    void InvPaymentHistory1Click();
    void Portfolio1Click();
    void ShareReport1Click();
    void Investor1099s1Click();
    void CanadianT5Click();
    void MailingLabel1Click();
    void LenderStatement1Click();
    void InvestmentBreakdown1Click();
    void DailyCash1Click();
    void BankReconciliation1Click();
    void FeesCollected1Click();
    void BankPortfolio1Click();
    void NMLSReport1Click();
    void SubServicingReports1Click();
    void ChooseBankAccount1Click();
    void EscrowDepositSlip1Click();
    void ReviewEntries1Click();
    void BalanceCheckBooks1Click();
    void InputVendorClick();
    void Listing1Click();
    void N1099s1Click();
    void VendorTransactions1Click();
    void DailyCash2Click();
    void BankReconciliationReport1Click();
    void BorrowerLedger1Click();
    void BorrowerBalance1Click();
    void InvestorLedger1Click();
    void InvestorBalance1Click();
    void AccountBalances1Click();
    void DRE856Report1Click();
    void GeneralLedgerReport1Click();
    void EscrowedAccounts1Click();
    void EscrowStatement2Click();
    void EscrowAnalysis3Click();
    void ResetPassword1Click();
    void Backup1Click();
    void Restore1Click();
    void Setup1Click();
    void CustomReports1Click();
    void PaymentCalculator1Click();
    void AmortizationSchedule1Click();
    void Calculator1Click();
    void Tasks1Click();
    void ExportImportAccount1Click();
    void UpdateWebData1Click();
    void ImportCalyxPointData1Click();
    void ExporttoAccounting1Click();
    void ChangeAccount1Click();
    void DeleteAccount1Click();
    void DaysBetweenDate1Click();
    void CopyInvestor1Click();
    void UtilPrimePlus1Click();
    void AuditLogReport1Click();
    void Inventory1Click();
    void UpdateDatabase1Click();
    void Cascade1Click();
    void Tile1Click();
    void UserManual1Click();
    void Support1Click();
    void WhatsNew1Click();

    // ---- desktop
    QLabel* Label1 = nullptr;
    QLabel* CompanyNameLabel = nullptr;
    QTimer* TaskTimer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void createMenus();
    void createStatusBar();
    // Start-up steps 6 to 14, once the logon is through.
    StartupResult FinishStartup();
    void ShowMenusByOptions();
    void FillStatusBar();
    void PaintDesktop();

    TDesktop* mdi_ = nullptr;
    QLabel* panels_[PanelCount] = {};
    std::unique_ptr<TData> data_;
    bool hintHandler_ = false;
};

extern TfrmMain* frmMain;

// The documents folder: temporary merge documents and the merge data files go there.
extern std::string DocFolder;
// Set while the reindex is to run unattended (start-up, restore, structure update).
extern bool AutoReindex;

// The start-up check that every table of the data module has an index file it can read; a
// missing one, one that cannot be opened and one that fails its verification are rebuilt
// unattended.
void CheckIndexFiles();

namespace core {
struct IndexFault;
}
// The unattended reindex for the faults found; a damaged index file is put out of the way first,
// so that the reindex meets it as a missing one.
void RebuildIndexFiles(const std::vector<core::IndexFault>& faults);
// The same for the tables start-up reads before the structure update (COMPANY, USERS): only
// those are reindexed.
void RebuildCoreIndexFiles(const std::vector<core::IndexFault>& faults);
