#pragma once
// What a borrower owes to pay the loan off at a date, line by line, for the payoff demand letter:
// principal, interest to the date from a per diem (or, on a loan funded in parts, on each
// funding), unpaid late charges, the prepayment penalty, the company's standard demand items and
// the accrued unpaid interest of a note sale. The rows come in as plain values; no Qt.
#include "base/Currency.h"
#include "base/Date.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
struct ServRow;
}

namespace servicing {

// Where the letter goes (the demand dialog's "Send To" choice).
enum class PayoffAddress { Blank, TitleCompany, BorrowerMailing };

// The demand dialog's choices.
struct PayoffChoice {
    base::Date asOf;
    bool perDiem365 = false;    // "365 Day Per Diem": actual days over 365, else 30/360 over 360
    PayoffAddress address = PayoffAddress::Blank;
    bool includeText = false;   // "Include Additional Text Block"
};

// The choice's text as the dialog's list holds it ("Blank", "Title Company", "Borrower Mailing
// Address"); any other text is Blank.
PayoffAddress PayoffAddressOf(const std::string& text);

// The LOAN fields the figures read.
struct PayoffLoan {
    base::Currency REM_BAL;
    double RATE = 0, DEFRATE = 0;
    int DEFRDAYS = 0;
    base::Date INT_PAID_2, NEXT_PMT, DATE_PMT_1;
    int GRACE_DAYS = 0;
    base::Currency LATE_CHRG;
    bool INCR_LOAN = false;
    std::string TYPE_LOAN;
    base::Currency NOTEUPI;
};
PayoffLoan PayoffLoanFromRow(const xbase::Table& loan);
PayoffLoan PayoffLoanOf(const core::LoanRow& loan);

// A row of the account's payment ledger.
struct PayoffLedgerRow {
    int PMT_NUM = 0, PMT_NUM_2 = 0;
    base::Date INT_PAID_2, NEXT_DUE;
};

// An advance of a loan funded in parts (IFUND.DBF).
struct PayoffFunding {
    base::Date FUND_DATE;
    base::Currency FUND_AMT;
};

struct DemandItem {
    std::string title;
    base::Currency amount;
};

struct PayoffInput {
    PayoffLoan loan;
    std::vector<PayoffLedgerRow> ledger;     // the account's rows, any order
    std::vector<PayoffFunding> fundings;     // the account's fundings
    base::Currency penalty;                  // the prepayment penalty at the as-of date
    std::array<DemandItem, 3> demandItems;   // COMPANY.DEF_DMDT1..3 with DEF_DMDN1..3
};

struct PayoffLine {
    std::string title;
    std::string amount;  // "###,###,##0.00"
};

struct PayoffFigures {
    base::Date paidTo, nextDue;   // where interest starts and the next payment was due
    int interestDays = 0;
    double rate = 0;              // the rate the per diem took (the default rate after DEFRDAYS)
    base::Currency perDiem, interest;
    int lateDays = 0, lateCharges = 0;
    std::array<PayoffLine, 12> lines;
};

// The interest owed on the fundings of a loan funded in parts: each funding dated before the
// as-of date earns RATE on its amount from its date (a credit line "H": always, in actual days
// over 365) or from the loan's interest-paid-to date when it was funded by then, in the per-diem
// basis chosen; the sum is kept to four decimals after each funding. Only days before the as-of
// date earn: a start on or after it earns nothing, and so does a start that is blank.
base::Currency IncrFundInterest(const PayoffLoan& loan, const std::vector<PayoffFunding>& fundings, base::Date asOf,
                                bool perDiem365);

// The figures and the twelve lines at the as-of date. Interest runs only from an interest-paid-to
// date that lies before the as-of date; line 4 is the caller's and reads "0.00" here.
PayoffFigures FigurePayoff(const PayoffChoice& choice, const PayoffInput& input);

// The four send-to lines of an address choice, from the current rows of the borrower and
// property tables (an absent row gives empty fields).
struct SendToSource {
    std::string MR_MRS, F_NAME, L_NAME, PRES_STRET, PRES_ADD2, PRES_CITY, PRES_ST, PRES_ZIP;
    std::string TITLE_AGT, TITLE_CO, TITLE_STR, TITLE_CITY;
};
std::array<std::string, 4> SendToLines(PayoffAddress address, const SendToSource& source);

// The account and code of the company-wide footer text of the payoff letter in NOTES.DBF.
inline constexpr const char* kPayoffFooterKey = "BLETTER";

} // namespace servicing
