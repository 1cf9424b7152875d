#pragma once
// The payoff demand letter: the loan's unapplied funds grown by their interest to the as-of date,
// the per diem after it, the twelve payoff lines and their total as fixed-width texts that stand
// in one column in a monospaced font, and the requests of the letter and of the unapplied funds
// report.
#include "core/ReportRunner.h"
#include "reports/ReportDialog.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

class TData;
namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
}

namespace reports {

inline constexpr const char* kDemandWindowTitle = "Payoff Demand Unapplied Funds";

// The interest of a day per unit of money: RATE / 36500, or RATE / 36000 on a 360-day year (the
// rate is a percentage).
long double DemandPerDiemRate(double rate, bool perDiem365);

// ---- unapplied funds

struct UnappliedRow {
    base::Date date;
    base::Currency amount;
    bool chargeInt = false;
};
// The whole calendar days a row earns up to the as-of date; a row dated after it earns none.
int UnappliedDays(base::Date asOf, base::Date rowDate);
// The amount with its interest, kept to four decimals: a row that charges no interest keeps
// its amount.
base::Currency UnappliedAmountWithInterest(const UnappliedRow& row, base::Date asOf, long double perDiemRate);
// Walks the account's rows of UNAPPLI.DBF (the table open, any tag; its tag and position are
// given back), stores each amount with interest in AMOUNT_WI and returns their sum at four
// decimals.
base::Currency StoreUnappliedWithInterest(xbase::Table& unappli, const std::string& account, base::Date asOf,
                                          long double perDiemRate);

// ---- the per diem

// Per diem on the remaining balance (a loan that owes nothing has none), or on the total of the
// payoff lines; kept to four decimals, then rounded to cents, each half to even.
base::Currency DemandPerDiem(base::Currency remainingBalance, base::Currency linesTotal, bool onTotalDue,
                             long double perDiemRate);

// ---- the payoff lines

// A payoff amount as typed: ",", "$" and blanks are left out; empty is 0; nullopt when what is
// left is not a number.
std::optional<base::Currency> PayoffAmount(const std::string& text);

// What lines 2 and 3 add after the amount.
struct DemandLoanFacts {
    base::Date intPaidTo;      // LOAN.INT_PAID_2
    base::Currency lateCharge; // LOAN.LATE_CHRG
};
DemandLoanFacts DemandLoanFactsOf(const core::LoanRow& loan);
// Line n (1 to 12): 10 blanks for an amount of 0, else 5 blanks, the title cut or filled to 25,
// the amount right-aligned in 15; line 2 adds the interest period, line 3 the monthly late charge.
std::string PayoffLineText(int n, const std::string& title, base::Currency amount, const DemandLoanFacts& facts,
                           base::Date asOf);
// "TOTAL AMOUNT DUE $" filled to 25 after 5 blanks, the total right-aligned in 15.
std::string PayoffTotalLine(base::Currency total);

// A payoff amount that is not a number: the letter is not printed.
class PayoffAmountError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the letter is made of: the payoff window's lines as they stand, the dialog's choices and
// the loan's figures.
struct DemandLetterInput {
    CompanyRow company;  // as stored, not upper-cased
    base::Date asOf, validUntil;
    std::array<std::string, 4> sendTo;
    std::string account;
    std::array<std::string, 12> titles, amounts;
    std::string footer;  // the text block, used when includeText
    bool includeText = false;
    bool letterHead = false;
    bool perDiemOnTotal = false;
    bool perDiem365 = true;
    double rate = 0;
    base::Currency remainingBalance;
    DemandLoanFacts loan;
};

struct DemandLetter {
    Formulas formulas;  // the 28, in their order
    base::Currency total, perDiem;
};
// Raises PayoffAmountError ("Payoff line n: the amount ... is not a number.") for the first
// amount that is not a number.
DemandLetter BuildDemandLetter(const DemandLetterInput& input);

// QV_BDemd.Rpt (or QX_), the data folder as data path, the letter's formulas.
core::ReportRequest DemandLetterRequest(const Formulas& formulas);
// QV_BDUNA.Rpt (or QX_): the account's unapplied funds with the two dates.
core::ReportRequest UnappliedFundsRequest(const std::string& account, base::Date asOf, base::Date validUntil);

} // namespace reports
