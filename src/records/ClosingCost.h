#pragma once
// The closing costs of a loan and its annual percentage rate as the loan window shows them: the
// fee totals, the prepaid finance charge, the per diem, the amount financed, the total of
// payments and the finance charge, and the APR of the loan's payments over the amount financed.
#include "base/Currency.h"
#include "base/Date.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
}

namespace records {

inline constexpr int kFeeCount = 41;

struct ClosingCostInput {
    std::array<base::Currency, kFeeCount> fees{};  // fee n at n - 1, in the order of FeeFields()
    std::array<bool, kFeeCount> inApr{};           // the "In APR" boxes
    std::array<bool, kFeeCount> toBroker{};        // the "To Broker" boxes
    base::Currency LOANAMT;
    base::Currency NOTEPUR;
    base::Currency PAYMENT;
    base::Currency BALLON_AMT;
    int BALLON_MOS = 0;
    double RATE = 0;
    std::string PER_PERIOD;
    bool INCR_LOAN = false;
    bool STEPRT_YN = false;
    std::array<int, 4> STEPTERM{};
    std::array<base::Currency, 4> STEPPMT{};
    bool incrementalOnLoanAmount = false;  // OptIncrementalOnLoanAmount is "Y"
    bool perDiem365 = false;               // Opt365DayInterest is "5"
};

struct ClosingCost {
    base::Currency total;                 // TOTFEES
    base::Currency toBroker;              // TOT_TO_BKR
    base::Currency toOthers;              // TOT_TO_OTH
    base::Currency prepaidFinanceCharge;  // APRFEES
    base::Currency perDiem;
    base::Currency baseAmount;            // the note amount of an incremental loan, else the loan amount
    base::Currency amountFinanced;        // APRAMTFIN
    base::Currency totalOfPayments;       // APRTOTPMTS
    base::Currency financeCharge;         // APRFINCHRG
    base::Currency netProceeds;
};

// The payments of a loan are counted in its payment period: BALLON_MOS months hold
// BALLON_MOS / months-per-period payments, the last of them the balloon; a loan without
// payments ("No") pays the balloon alone.
ClosingCost ComputeClosingCost(const ClosingCostInput& in);

// Whether the note amount stands for the loan amount: an incremental loan with a note amount
// whose interest is not charged on the full loan amount.
bool UsesNoteAmount(bool incrLoan, bool incrementalOnLoanAmount, base::Currency notePur);

// The closing costs that an Article 7 loan may carry are those besides title and recording.
base::Currency Article7Cost(base::Currency totalClosing, base::Currency title, base::Currency recording);
bool Article7Exceeded(std::string_view pipestat, base::Currency article7Cost);

struct LoanAprInput {
    base::Currency LOANAMT;
    base::Currency NOTEPUR;
    base::Currency PAYMENT;
    base::Currency BALLON_AMT;
    base::Currency APRFEES;
    int TERM = 0;
    int BALLON_MOS = 0;
    double RATE = 0;
    std::string PIPESTAT;
    std::string PER_PERIOD;
    bool incremental = false;  // UsesNoteAmount(...)
    // With both dates the payments are dated: the first on DATE_PMT_1, counted from DATE_FUND,
    // so a long or short first period counts as it is.
    base::Date DATE_FUND, DATE_PMT_1;
};

struct LoanApr {
    double apr = 0;        // percent per year
    bool solved = false;   // found by iteration (the window then shows its marker)
    bool warning = false;  // the fees do not leave an amount financed
};

// The APR of the loan's payments: the regular payment every period from the first, the balloon at
// BALLON_MOS, over the loan amount less the prepaid finance charge. With the funding and first
// payment dates the payments are dated from the funding (the first period as it is); without
// them the first period counts as a regular one. The note rate when nothing is prepaid; 0 when nothing can be solved.
LoanApr ComputeLoanApr(const LoanAprInput& in);

// May the loan be distributed: it is paid off, a straight note, or has its payment.
bool LoanPaymentEntered(std::string_view pipestat, std::string_view typeLoan, base::Currency payment);

// The closing-cost figures the current loan row feeds; the boxes are the caller's.
ClosingCostInput ClosingCostInputFromRow(const xbase::Table& loan);
// The loan's terms alone (the fees left at zero).
ClosingCostInput ClosingCostInputOf(const core::LoanRow& loan);
LoanAprInput LoanAprInputFromRow(const xbase::Table& loan, bool incrementalOnLoanAmount);
LoanAprInput LoanAprInputOf(const core::LoanRow& loan, bool incrementalOnLoanAmount);

inline constexpr const char* MsgArticle7 =
    "                      WARNING !!\rTHIS ARTICLE 7 LOAN EXCEEDS ALLOWED CLOSING COSTS.\r         YOU MAY NEED TO "
    "ADJUST YOUR FEES.";
inline constexpr const char* MsgAprErrors = "\"WARNING - A.P.R May have errors. Check All Fees & Amounts.";
inline constexpr const char* MsgBalloonIncludesLast =
    "Balloon amount should include last payment. Blank balloon amount to and tab past to fix.";
inline constexpr const char* MsgEnterPaymentFirst = "Enter Loan Monthly Payment First!";

} // namespace records
