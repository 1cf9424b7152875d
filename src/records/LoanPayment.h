#pragma once
#include "base/Currency.h"
#include "base/Date.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The derived payment fields of a loan row: periodic payment, balloon, late charge and the
// remaining balance of a loan not yet funded, by amortization type. Plain values in, plain
// values out: the loan window reads its controls into LoanTerms, calls ComputeLoanPayment,
// writes back the fields the result carries and shows its messages.
namespace records {

// The LOAN fields the computation reads. Texts without trailing blanks; 0 stands for an empty
// number.
struct LoanTerms {
    std::string TYPE_LOAN;
    std::string PER_PERIOD;
    std::string PIPESTAT;
    base::Currency LOANAMT;
    double RATE = 0;              // annual, percent
    int TERM = 0;                 // months
    bool INCR_LOAN = false;
    bool CA_DRE = false;
    bool STEPRT_YN = false;
    std::array<int, 4> STEPTERM{};             // STEP1TERM .. STEP4TERM
    std::array<base::Currency, 4> STEPPMT{};   // STEP1PMT .. STEP4PMT
    base::Date DATE_FUND;
    base::Date DATE_PMT_1;
    base::Date BALLON_DAY;
    double LATE_PRC = 0;          // percent of the payment
    base::Currency PAYMENT;
    base::Currency BALLON_AMT;
    int BALLON_MOS = 0;
    base::Currency LATE_CHRG;
    base::Currency REM_BAL;
};

struct LoanPaymentOptions {
    bool readOnlyUser = false;      // TData.ReadOnlyUser
    bool canadianFeatures = false;  // OptCanadianFeatures is "Y"
    // The rules of the adjustable-rate utility, which recomputes every adjustable loan after a
    // new index rate: an interest-only loan's balloon months and amount always follow the
    // terms; only "A", "D" and "5" get a level payment ("T", "Y" and "X" keep their typed
    // payment and refresh the balloon from the running balance), always with a fresh balloon;
    // "U", "V" and "W" take the closed-form payment on the 30/360 days from funding to the first
    // payment ("U" and "W" keep the final payment of their schedule, "V" the payment itself).
    bool adjustableRateUtility = false;
};

struct LoanMessage {
    enum class Kind { Information, Warning };
    Kind kind = Kind::Information;
    std::string text;
    friend bool operator==(const LoanMessage&, const LoanMessage&) = default;
};

// What the computation writes. Only the fields that hold a value are written, after the row
// has been put into edit mode when `edit` says so (unless it is already being edited).
struct LoanPaymentResult {
    bool edit = false;
    std::optional<base::Currency> PAYMENT;
    std::optional<int> BALLON_MOS;
    std::optional<base::Currency> BALLON_AMT;
    std::optional<base::Currency> LATE_CHRG;
    std::optional<base::Currency> REM_BAL;
    std::optional<std::string> TYPE_LOAN;
    std::optional<std::string> PER_PERIOD;
    std::optional<std::string> lblPaymentCaption;  // the payment label's new caption
    std::vector<LoanMessage> messages;             // to show in this order
    // Whether the loan-to-value and payment-with-impound figures are refreshed afterwards;
    // false only when the amortization engine could not be reached.
    bool refreshFigures = true;

    // The written fields copied into terms.
    void applyTo(LoanTerms& terms) const;
};

LoanPaymentResult ComputeLoanPayment(const LoanTerms& terms, const LoanPaymentOptions& options);

// Shows the result's messages through ui::prompt(), in order.
void ShowLoanPaymentMessages(const LoanPaymentResult& result);

// The final payment date filled in when the user enters an empty balloon date field; nullopt
// when nothing is written (read-only user, a date already there, no first payment date, no
// months to count).
std::optional<base::Date> BalloonDayOnEnter(const LoanTerms& terms, bool readOnlyUser);

// The one rounding of a periodic payment: the unrounded value to cents, halves away from zero,
// in a single step (no four-decimal stage before it).
base::Currency PaymentCents(long double value);

// The monthly rate of an annual rate in percent compounded twice a year (Canadian mortgages):
// (1 + rate / 200) to the power 1/6, less 1.
long double CanadianMonthlyRate(double rate);

// The level payment of a loan, unrounded: the loan amount at the periodic rate of the
// frequency over TERM months. plus365 raises the periodic rate by 365/360; canadian compounds
// the rate semi-annually. nullopt when the loan has no payments to spread it over (a term of 0
// or less, or the frequency "No"). The loan window and the amortization schedule both take
// their payment from here, rounded by PaymentCents.
std::optional<long double> LevelPayment(base::Currency loanAmount, double rate, int term,
                                        std::string_view frequency, bool plus365, bool canadian);

// The interest-only payment of one period at the frequency, in cents: the loan amount times the
// rate over 1200 (times 365/360 with plus365) times the months of the period, worked exactly
// and rounded once.
base::Currency InterestOnlyPayment(base::Currency loanAmount, double rate, std::string_view frequency, bool plus365);

inline constexpr const char* MsgIncrementalType = "Incrementally Funding Loans must be HELOC or Interest Only.";
inline constexpr const char* MsgNoPaymentsStraightNote = "Set Amortization type to Straight Note if No Payments";
inline constexpr const char* MsgDatesNeeded = "Date Funded and 1st Payment Date needed to compute payment";
inline constexpr const char* MsgBalloonTooLarge = "The balloon amount is too large to compute for these loan terms.";

} // namespace records
