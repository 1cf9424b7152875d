#pragma once
// Payment coupons: the coupon rows of the report work table (the statement row, one per
// coupon) and the blank-paper coupon table T.DBF with the borrower's name and address.
#include "reports/Statements.h"

#ifndef Q_MOC_RUN
#include "base/Date.h"
#endif

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace reports {

struct CouponOptions {
    std::string startAcct;
    std::string endAcct = kOpenEnd;
    base::Date startMonth;      // any day of the starting month
    int count = 12;             // coupons per loan
    int firstNumber = 1;
    base::Date asOf;            // "Loan is Delinquent as of", its day
    std::function<void(const std::string& account)> status;
};

// The coupon rows of the loans in the account range (pipeline loans left out), in account
// order, numbered from the first number for every loan. The shared cursors are given back as
// they were.
std::vector<StatementRow> BuildCouponTable(TData& data, const CouponOptions& options);

// The blank-paper coupon table: T.DBF of the data folder, created anew and opened exclusively.
inline constexpr const char* kCouponTableFields =
    "BORRACCT,Char,10;BORRNAME,Char,100;BORRADDR,Char,70;BORRADDR2,Char,70;BORRCTZIP,Char,70;DUEDATE,Date;"
    "NORMALDUE,Float,20,4;IMPOUND,Float,20,4;LATEFEE,Float,20,4;GRACEDAY,Integer;COUPONNO,Integer;"
    "LASTCOUPON,Logical;BROK_NAME,Char,45;LINK,Char,1;";
inline constexpr const char* MsgCouponTableHeld =
    "Could not open Temporary table. Make sure no one else is creating coupons";
// Creates and opens T.DBF in folder; throws std::runtime_error(MsgCouponTableHeld) when another
// program holds it or it cannot be made.
void OpenCouponTable(xbase::Table& table, const std::string& folder);

struct BlankPaperOptions {
    std::string startAcct;
    std::string endAcct = kOpenEnd;
    base::Date startDate;
    int months = 12;
    int firstNumber = 1;
    std::function<void(const std::string& account)> status;  // after each account
};
// The rows of every loan in the range into the open T.DBF: one per due date in the months.
void BuildBlankPaperCoupons(TData& data, const BlankPaperOptions& options, xbase::Table& table);

// The borrower's name as the coupon prints it: first, middle and last name with single blanks.
std::string CouponBorrowerName(const std::string& first, const std::string& middle, const std::string& last);

// QVCOUPON.DBF of the data folder, the blank-paper coupons' remit-to heading (HEAD1..HEAD4,
// NOTE): made with one row from the company's name, street, city and state, and phone when it
// is missing; an existing one is left as it is.
void EnsureCouponHeading(TData& data);

// Co_Name, Co_Street, Co_CityStZip, Co_Phone, mmisc23 and Note1..Note4 of a coupon run.
Formulas CouponFormulas(const CompanyRow& company, char collectionFee, const std::array<std::string, 4>& notes);
// The coupon layout's file: "B" the coupon book, "F" the statement coupon, else the normal one.
std::string CouponReportFile(char layout);
inline constexpr const char* kCouponTitle = "Borrower Coupon";

} // namespace reports

class QLineEdit;

// "Print Borrower Coupon ".
class TDlgCoupon : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TDlgCoupon(QWidget* parent = nullptr);
    ~TDlgCoupon() override;

    void FormCreate() override;
    void FormClose() override;
    // Builds the coupon rows into the work table; false when the build failed (message shown).
    bool BuildCouponTable();
    void RunReport(char layout);

    ui::DatePicker* StartMonth = nullptr;   // "Starting "
    QLineEdit* NoOfCoupon = nullptr;        // "Print"
    QLineEdit* StartNo = nullptr;
    ui::DatePicker* dAsOf = nullptr;        // "Loan is Delinquent as of"
    QCheckBox* ckbxNotes = nullptr;         // "Edit Coupon Notes"

protected:
    void Run() override;

private:
    char layout_ = ' ';
    bool acquired_ = false;
    std::string genPath_;
};

// "Blank Paper Monthly Coupon".
class TfrmMainCoupon : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmMainCoupon(QWidget* parent = nullptr);
    ~TfrmMainCoupon() override;

    void FormCreate();
    void OkBtnClick();
    void RunReport();
    void FormClose();

    QLineEdit* StartAcct = nullptr;
    QLineEdit* EndAcct = nullptr;
    QLineEdit* NoofMonths = nullptr;
    ui::DatePicker* StartDate = nullptr;
    QLineEdit* FirstNumber = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QLabel* StatusBar = nullptr;

    void done(int r) override;

private:
    bool open_ = false;
    xbase::Table table_;
};
