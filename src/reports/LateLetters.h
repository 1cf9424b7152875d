#pragma once
// The late letters to delinquent borrowers: the figures of an offered loan (by the delinquency
// report's own rule, so letter and report agree), the total that decides whether a loan is
// offered at all, the placeholders merged into a letter template, and the report variant's
// request.
#include "core/ReportRunner.h"
#include "reports/BalanceReports.h"
#include "reports/ReportDialog.h"
#include "reports/TemplateText.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TData;
namespace xbase {
class Table;
}

namespace core {
struct LoanRow;
}

namespace reports {

// What the late letters read of a loan row.
struct LateLoan {
    base::Date nextDue;
    base::Currency payment, pastDue, lateCharge;
    int graceDays = 0;
};
LateLoan LateLoanOf(const xbase::Table& loan);
LateLoan LateLoanOf(const core::LoanRow& loan);

// 1 under 20 days late, 2 from 20 to 29, 3 from 30 on (whatever the grace days).
int SuggestedLetter(int daysLate);

// The figures the preview shows, the letter prints and the report receives. Days late count
// whole calendar days from the next payment date to the as-of date; a next payment date before
// 1900 is none.
struct LateFigures {
    Delinquency d;
    int letter = 1;
    base::Currency paymentsDue;  // PAYMENT x months
    base::Currency lateFees;     // LATE_CHRG x late charges counted
};
LateFigures CalcDelinquency(base::Date asOf, const LateLoan& loan);

// The total that decides whether a loan is offered: the periods counted are the whole months
// late, one more when the month's days are beyond grace; "Late Payment Only" leaves out the
// past due.
base::Currency LateTotalDue(base::Date asOf, const LateLoan& loan, bool lateOnly);

// Whether the loan row (its borrower row found or not) is offered a late letter.
struct LateOffer {
    bool loanQualifies = false;      // not paid off, has a balance, not an in-file pipeline loan
    bool borrowerQualifies = false;  // the borrower row exists and is neither foreclosed nor inactive
    base::Currency selectionTotal;
    bool offered() const { return loanQualifies && borrowerQualifies && !selectionTotal.isZero(); }
};
LateOffer LateOfferOf(const xbase::Table& loan, const xbase::Table* borrower, base::Date asOf, bool lateOnly);

// ---- the letter templates

// "LATETMP" + number + ".TXT".
std::string LateTemplateFile(int letter);

// The twenty-two placeholders with their values, in the order they are replaced.
using Placeholders = std::vector<std::pair<std::string, std::string>>;
struct LateLetterFacts {
    base::Date today;
    int letter = 1;
    int daysLate = 0;
    base::Currency totalDue;
    bool letterHead = false;  // "Letter Head": the company's own block is printed on the paper
};
Placeholders LatePlaceholders(const xbase::Table& borrower, const xbase::Table& loan, const CompanyRow& company,
                              const LateLetterFacts& facts);
// Every occurrence on every line, case-sensitive, one placeholder after another in their order.
void ReplacePlaceholders(std::vector<std::string>& lines, const Placeholders& values);
// Reads COMPANY.DBF (acquired around the reading), replaces lines with the template's lines and
// fills in the placeholders of the current borrower and loan rows.
void MergeLateLetter(TData& data, const std::string& templatePath, std::vector<std::string>& lines,
                     const LateLetterFacts& facts);

// ---- the report variant

// On with "DELIRPT=TRUE" in the option file or the company's Crystal delinquency option.
bool LateReportVariant(bool iniSwitch, char crystalOption);
// The request of letter number n for the account: QV_BLat<n>.RPT (or QX_), the program folder
// as data path, the six formulas.
core::ReportRequest LateReportRequest(int letter, const std::string& account, const LateFigures& figures,
                                      bool letterHead);

} // namespace reports
