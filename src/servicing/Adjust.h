#pragma once
// "Account Adjustment": the paid check history of the current investor, corrected by hand
// (entries edited or deleted behind the master password, manual entries added, entries marked
// cleared) and one check printed again, optionally under a new number and date. "Find Check"
// lists the investor's checks; "Search for any check" finds a number among all investors and
// switches the window to that check's investor.
#include "ui/Window.h"

#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace ui {
class DatePicker;
class DbComboBox;
class DbEdit;
class DbGrid;
class DbLabel;
class DbNavigator;
enum class NavButton;
} // namespace ui

class TfrmAdjustment : public ui::MdiChild {
    Q_OBJECT
public:
    explicit TfrmAdjustment(QWidget* parent = nullptr);
    ~TfrmAdjustment() override;

    // ---- handlers
    void FormCreate();
    void FormActivate();
    void FormClose();
    // A key pressed in one of the fee fields; true when it was Alt+F10 (handled).
    bool FormKeyDown(QWidget* field, int key, Qt::KeyboardModifiers modifiers);
    void CloseBtnClick();
    void BitBtn3Click();  // "&Select"
    void BitBtn1Click();  // "&List"
    void PrintCheckBtnClick();
    bool DBNavigator1BeforeAction(ui::NavButton b);
    void DBNavigator1Click(ui::NavButton b);
    void SelectBorrBtnClick();
    void wwDBDateTimePicker1Exit();

    // ---- controls
    ui::DbEdit *EditACCOUNT = nullptr, *EditBORR_LNAME = nullptr, *EditCOMMENTS = nullptr, *EditCHK_NUM = nullptr,
               *EditTOTAL_CHK = nullptr, *EditPRINCIPAL = nullptr, *EditINTEREST = nullptr, *EditLATE_FEE = nullptr,
               *EditINV_PPP = nullptr, *EditADVANCE = nullptr, *EditSRVC_FEE = nullptr, *EditOTHER_FEES = nullptr,
               *EditSVCDIF_FEE = nullptr, *EditSRVC_FEE_C = nullptr, *EditCLEARED = nullptr, *EditREM_BAL = nullptr;
    ui::DatePicker *wwDBDateTimePicker1 = nullptr;  // "Date Paid" CHK_DATE
    ui::DatePicker *EditSRVC_FEE_D = nullptr, *EditHOLD_DATE = nullptr;
    ui::DbComboBox* ComboDIRECT_ACH = nullptr;
    QLabel* lblSVCDIF_FEE = nullptr;
    QLabel* lblExported = nullptr;   // "Exported"
    QLabel* Panel1 = nullptr;        // the warning text
    ui::DbLabel* DBTextINV_NUM = nullptr;
    ui::DbLabel* DBTextREF_NAME = nullptr;
    QPushButton* SelectBorrBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;        // "&List"
    QPushButton* PrintCheckBtn = nullptr;  // "&Print"
    QPushButton* BitBtn3 = nullptr;        // "&Select"
    ui::DbNavigator* DBNavigator1 = nullptr;

    static const char* const NewNumberQuestion;
    static const char* const PrintedQuestion;
    static const char* const TempChkMessage;

protected:
    bool canClose() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The difference field and the "Exported" label as the current row says.
    void showRowMarks();
    void reprint();
    bool released_ = false;
};

// "Find Check": the investor's checks; the row current when it closes is the window's.
class TfrmFindCheck : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmFindCheck(QWidget* parent = nullptr);
    ~TfrmFindCheck() override;

    void FormCreate();
    void btnAdvClick();
    void DBGrid1DblClick();

    ui::DbGrid* DBGrid1 = nullptr;
    ui::DbNavigator* DBNavigator1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* btnAdv = nullptr;  // "&Advanced"
};

// "Search for any check": a check number among all investors.
class TfrmAdvFind : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmAdvFind(QWidget* parent = nullptr);

    void FormCreate();
    void btnSearchEnter();
    void btnSearchClick();

    QLineEdit* edtCheckNum = nullptr;
    QPushButton* btnSearch = nullptr;  // "Find"
    QPushButton* btnCancel = nullptr;

    static std::string NotFoundMessage(const std::string& number);
    static const char* const InvalidNumberMessage;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool entered_ = false;  // the Find button had the focus once
};
