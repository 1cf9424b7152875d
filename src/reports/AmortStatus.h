#pragma once
// The work-table side of the amortization schedule and the account status projection: the rows
// of AmortReports written into TRPT_GNA.DBF.
#include "reports/ReportDialog.h"

#ifndef Q_MOC_RUN
#include "reports/AmortReports.h"
#endif

#include <string>
#include <vector>

namespace reports {

// Schedule rows: D_FLD1 date, N_FLD1 row number, N_FLD2 payment, N_FLD3 interest, N_FLD4
// principal, N_FLD5 balance.
void WriteScheduleRows(xbase::Table& table, const std::vector<records::ScheduleRow>& rows);
// Projection rows: C_FLD1 account, D_FLD1 due date, N_FLD1 interest, N_FLD2 principal, N_FLD3
// balance, N_FLD5 payment index.
void WriteProjectionRows(xbase::Table& table, const std::vector<ProjectionRow>& rows);

// The projection of every loan (in table order) over `months` into the data folder's
// TRPT_GNA.DBF; raises the engine's error when another user holds the table.
void BuildAmortSchedule(TData& data, int months, base::Date today);

// The schedule rows into TRPT_GNA.DBF of the user's work folder (the data folder without one);
// its path.
std::string FillScheduleTable(TData& data, const std::vector<records::ScheduleRow>& rows);

} // namespace reports

namespace reports {

inline constexpr const char* MsgUnsupportedSelection = "This selection combination is not supported!";

struct ActStatChoice {
    std::string startAcct, endAcct;
    std::string attachment = "None";  // "None", "Distribution", "Amortization", "Investor Address", "Vesting"
    bool multiInvestor = false;
    bool paidOff = false;
    bool nonPerforming = false;
};
// The report file of the attachment ("QV_BSTAT.RPT" and the others, or their "QX_" files).
std::string ActStatReportFile(const std::string& attachment);
// The record selection of the account status report.
std::string ActStatSelection(const ActStatChoice& choice);
// The run of the account status report.
core::ReportRequest ActStatRequest(const ActStatChoice& choice, const std::string& companyName);

} // namespace reports

class QCheckBox;

// "Borrower Account Status ".
class TDlgActStat : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TDlgActStat(QWidget* parent = nullptr);
    ~TDlgActStat() override;

    void FormCreate() override;
    void FormClose() override;
    // false: the combination is refused (message shown, focus on the check box).
    bool OKBtnEnter();

    QComboBox* cbxAttachment = nullptr;
    QCheckBox* ckbxMultiInv = nullptr;
    QCheckBox* ckbxPaidOff = nullptr;
    QCheckBox* ckbxNonPerforming = nullptr;

protected:
    void Run() override;

private:
    bool acquired_ = false;
};

namespace reports {

// One investor of the loan: its SHARE rows summed.
struct AmortInvestor {
    std::string INV_NUM;
    std::string INV_NAME;
    base::Currency invested;    // the sum of AMT_INVEST
    double share = 0;           // the largest PRCT_SHARE
    base::Currency payment;     // its entry of the payment list
};

// What the schedule window shows of the current loan.
struct AmortLoan {
    bool found = false;
    records::LoanTerms terms;
    std::string account;
    std::string borrowerName;   // trimmed F_NAME, a blank, L_NAME
    base::Currency payment;     // the whole loan's
    std::vector<records::LoanMessage> messages;
    std::vector<AmortInvestor> investors;  // in INV_NUM order
};
// Reads the loan, its borrower and its investors (the tables acquired around the reading).
AmortLoan ReadAmortLoan(TData& data, const std::string& account);

// The run of QX_BAMORT.RPT over the schedule table.
core::ReportRequest AmortScheduleRequest(const AmortLoan& loan, const std::string& companyName, bool wholeLoan,
                                         const AmortInvestor* investor, base::Currency amount,
                                         base::Currency payment, const std::string& gnaPath);

} // namespace reports

class QLineEdit;

// "Amortization Schedule".
class TfrmBorrInvAmort : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmBorrInvAmort(QWidget* parent = nullptr);
    ~TfrmBorrInvAmort() override;

    void FormActivate();
    void ckbWholeLoanClick();
    void NextBtnClick();
    void PreviewBtnClick();
    void FormClose();
    void Label1Click();
    // The rows of the amount's schedule into the work table; false when it could not be built.
    bool BuildInvestorAmortSchedule(base::Currency amount, double share);
    void RunReport();

    QLabel* lblInvName = nullptr;
    QLabel* lbl_InvNum = nullptr;
    QLabel* lblAccountNumber = nullptr;
    QLabel* lblAccountName = nullptr;
    QPushButton* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    ui::DatePicker* DateTimePicker1 = nullptr;
    QCheckBox* ckbWholeLoan = nullptr;
    QPushButton* PreviewBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void done(int r) override;

protected:
    void changeEvent(QEvent* e) override;

private:
    void showInvestor();
    bool held_ = false;
    reports::AmortLoan loan_;
    std::size_t investor_ = 0;
    base::Currency amount_, payment_;
    std::string gnaPath_;
};
