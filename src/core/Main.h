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

    // ---- start-up and shutdown
    enum class StartupResult {
        Ready,           // the window may be shown and the message loop run
        Refused,         // a refusal was shown: the program ends at once
        LogonCancelled,  // nobody logged on: the program ends
    };
    StartupResult FormCreate();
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

    // ---- state of the main window
    bool LogonOk = false;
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

// The start-up check that every table of the data module has its index file.
void CheckIndexFiles();
