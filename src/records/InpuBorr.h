#pragma once
// The borrower and loan window "Edit Borrower Information": the editor of one loan account,
// its borrower, loan and property rows, encumbrances, commercial and custom data,
// cross-collateral properties and the loan's distribution among investors. A single-instance
// child of the main window that always shows the account held in TData.CurAccount.
// Qt first: moc cannot parse <compare>, which base/ pulls in, before QObject.
#include <QPointer>

#include "ui/Window.h"
#include "base/Currency.h"
#include "xbase/Table.h"
#include "records/Distribution.h"
#include "records/HighCost.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DataSource;
class DatePicker;
class DbGrid;
class DbEdit;
class DbNavigator;
class PageControl;
enum class NavButton;
} // namespace ui

namespace records {
// Raised by the distribution write-back when the user chose to stay (the caller's action is
// abandoned without a further message).
struct SilentAbort {};
} // namespace records

class TfrmInpuBorr : public ui::MdiChild {
    Q_OBJECT
public:
    explicit TfrmInpuBorr(QWidget* parent = nullptr);
    ~TfrmInpuBorr() override;

    // ---- the record: creation, activation, pages, leaving -------------------------------------
    void FormCreate();
    void FormActivate();
    void FormDeactivate();
    // The closing steps; false when the close is abandoned (the window stays open).
    bool FormClose();
    void CloseBtnClick();
    void SelectBtnClick();
    // Before the page control leaves page `from`.
    void pcBorrowerInfoChanging(QWidget* from);
    void pcBorrowerInfoChange();
    void pcBorrowerInfoExit();
    void DBNavigator1Click(ui::NavButton button);
    void pCheckLoanEntries();

    // ---- loan payment
    void AutoCalcFields();
    void ckbxCA_DREExit();
    void L_Balloon_DayEnter();
    // ---- closing costs and APR
    Q_INVOKABLE void CalcAll();
    void CalcClosingCost();
    void CloseAPR();
    void ComputeBtnClick();
    bool fLoanPmtOk();
    void SaveLoanPPP();
    // ---- high-cost test
    void sec32compute();
    // ---- odd days, points, reserves, ratios, loan-to-value, note yield
    void L_Date_pmt_1Exit();
    void Oddd_daysBtnClick();
    void CalcODD_DAYS();
    void EditODD_DAY_NExit();
    void EditPOINTSExit();
    void EditHAZ_R_AMTExit();
    void EditMOR_R_AMTExit();
    void EditPRO_R_AMTExit();
    void PCalcRatios();
    void ComputeLTVs();
    void ComputePmtWithImpound();
    void BitBtnDo_YldClick();
    // ---- distribution among investors
    void CreateTempShare();
    void DoTheCalc();
    int xDaysDance(base::Date periodStart, base::Date periodEnd);
    void tblTempShareBeforePost();
    void tblTempShareBeforeDelete();
    bool LoanDistNavBeforeAction(ui::NavButton button);
    void LoanDistNavClick(ui::NavButton button);
    void LoanDistGridDblClick();
    void dtTodayChange();
    // True when a loan row was current; raises records::SilentAbort when the user stays.
    bool PostLoanDist();
    void btnBeneCountClick();
    // ---- encumbrances and cross-collateral
    Q_INVOKABLE void pCheckEncumbrance();
    base::Currency fSnrEnc(const std::string& selector);
    bool EncumbranceNavBeforeAction(ui::NavButton button);
    void ckbxCCExit();
    bool navCrossPBeforeAction(ui::NavButton button);
    void navCrossPClick(ui::NavButton button);
    void BitBtn1Click();
    void btnUpdatePptyClick();
    // ---- 851D disclosure
    void btn851DClick();
    void pSetWpTableValue(int recordNumber, const std::string& value);
    void btnLoadDREDfltClick();
    void btnEditDREDfltClick();
    void btnEdit_TBillClick();
    // ---- incremental fundings
    void IncrementalBtnClick();
    void L_Incr_LoanExit();
    // ---- referral agents, notes, web links
    void btnLoanSourceClick(QPushButton* button);
    void L_ExNoteExit();
    void ShowNotesTab();
    void btnBorrNotesClick(QPushButton* button);
    void EditLegalBtnClick();
    void NotesMemoExit();
    void ViewBtnClick();
    void FolderButtonClick();
    void btnPresentAddressGMapxClick();
    void btnPresentCityGMapClick();
    void btnOpenInZillowClick();
    // ---- field rules and buttons
    void b_prop_stretExit();
    void CalcTotIncExp();
    void lShowGrpBoxAddl();
    void CheckBoxINC_Y_NClick();
    void L_Type_LoanCloseUp();
    void CheckIncremental();
    void L_PipeStatKeyUp();
    void checkInactive();
    void ckbxInactiveMouseUp();
    void ckbxInactiveKeyUp();
    void L_Date_fundExit();
    void L_AdjustableChanged();
    void L_AdjustableKeyUp();
    void CloseBtnEnter();
    void ckbxCommercialClick();
    void EdtCommOthLoanExit();
    void CheckStepRate();
    void ckbxStepRateMouseUp();
    void ckbxStepRateKeyUp();
    void StepRateButtonClick();
    void PPPButtonClick();
    void btnDefRateClick();
    // A key before the controls see it; true when it was consumed.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void btnClosingCostCustomEditClick();
    void UpdateClosingCostTabCustomLabels();
    void btnCustomEditClick();
    // A key in one of the date pickers; true when it was consumed.
    bool StuffDate(QWidget* picker, int key);
    void CalcTotalClosing();
    void EnvelopeBtnClick();

    // ---- window state
    // The closing-cost figures of the last recalculation.
    base::Currency PerDiem;
    base::Currency TotalClosing;
    base::Currency PaidToBroker;
    base::Currency PaidToOthers;
    base::Currency PrepaidFinanceCharge;
    base::Currency Article7Total;
    double ComputedApr = 0;
    base::Currency DistLoanAmount;
    base::Currency ServicingFeeTotal;
    base::Currency ShareFractionTotal;
    bool DistributionChanged = false;
    bool FirstDistributionCalc = false;
    bool ClosedByButton = false;
    std::string NewPropertyNumber;
    // The distribution's work table (the user's TEMPSHAR.DBF).
    xbase::Table tblTempShare;

    // ---- controls
    ui::PageControl* pcBorrowerInfo = nullptr;
    ui::DbEdit* EditACCOUNT = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* SelectBtn = nullptr;
    ui::DbNavigator* DBNavigator1 = nullptr;
    ui::DatePicker* dtToday = nullptr;
    ui::DbGrid* LoanDistGrid = nullptr;
    ui::DbNavigator* LoanDistNav = nullptr;
    ui::DbNavigator* EncumbranceNav = nullptr;
    ui::DbNavigator* navCrossP = nullptr;
    QCheckBox* ckbxCommercial = nullptr;
    QPushButton* StepRateButton = nullptr;
    QLabel* lbl_io = nullptr;

    // The data sources, by the data module's names ("srcLoans").
    ui::DataSource* srcCompany = nullptr;
    ui::DataSource* srcBorrowers = nullptr;
    ui::DataSource* srcLoans = nullptr;
    ui::DataSource* srcProperties = nullptr;
    ui::DataSource* srcCommerce = nullptr;
    ui::DataSource* srcEncum = nullptr;
    ui::DataSource* srcCrossP = nullptr;
    ui::DataSource* srcCrossE = nullptr;
    ui::DataSource* srcNotes = nullptr;
    ui::DataSource* srcTempShare = nullptr;

    // A control of the window by object name (nullptr when there is none).
    QWidget* control(const char* name) const;
    QWidget* page(const char* name) const;
    // The caption label of a field control (nullptr when it has none).
    QLabel* captionOf(const QWidget* control) const;

protected:
    bool canClose() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildPages();
    void wireHandlers();
    void hookMdiArea();
    void onSubWindowActivated(QMdiSubWindow* w);
    void applyKestravinLayout();
    void showField(const char* name, bool visible);
    void setPageVisible(const char* name, bool visible);
    void postPending(xbase::Table& t);
    bool mayEdit() const;
    // The source shows a row of the account (a missing row leaves it without a table).
    bool shows(const ui::DataSource* src) const;
    void releaseTables();
    void acquireTables();
    void loadFeeBoxes();
    // The "In APR" and "To Broker" boxes, by fee position.
    void readFeeBoxes(std::array<bool, 41>& inApr, std::array<bool, 41>& toBroker) const;
    void setLabel(const char* name, const std::string& text);
    // A result of the high-cost test with its colour.
    void setResultLabel(const char* name, records::HighCostResult result);
    void reserve(const char* months, const char* monthly, const char* reserveField);
    // Types "U", "V" and "W": no odd days, and the payment computed again.
    void engineTypeOddDays();
    // The account has a cross-collateral property of this number.
    bool crossPropertyExists(const std::string& number);
    // The liens shown are those of the current cross-collateral property.
    void followCrossProperty();
    // The account's COMMERC row, made when missing and the user says so; false without one.
    bool ensureCommercialRow(bool& created);
    // The status the remaining-balance rule last ran for.
    std::string checkedPipeStat_;
    // The widget that had the focus before the one now taking it.
    QPointer<QWidget> lastFocus_;
    void commercialPageRule();
    // The account's SHARE rows into the work table (after CreateTempShare).
    void loadTempShare();
    void emptyTempShare();
    records::ShareDefaults shareDefaults() const;

    std::map<std::string, QWidget*> controls_;
    std::map<const QWidget*, QLabel*> captions_;
    std::map<QWidget*, QWidget*> pageOf_;
    std::vector<ui::DataSource*> sources_;
    QWidget* lastPage_ = nullptr;
    QPointer<QMdiArea> area_;
    bool hooked_ = false;
    bool active_ = false;
    bool created_ = false;
    bool released_ = false;
    bool closing_ = false;
    bool loadingShares_ = false;
    // The account's SHARE rows as the work table was loaded from them.
    std::vector<records::ShareRowKey> loadedShares_;
};

extern QPointer<TfrmInpuBorr> frmInpuBorr;
