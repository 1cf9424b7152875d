#pragma once
// The borrower listings, pipeline, ticklers, labels, payment history, letters, expected payments
// and unapplied funds: what each dialog reads from its inputs, and the report runs it asks for.
// The dialogs themselves are rows of one table over the dialog base (BorrowerDialogs.cpp); every
// computation lives here, as plain functions of the inputs.
#include "core/ReportRunner.h"
#include "reports/ReportDialog.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class TData;

namespace reports {

inline constexpr const char* MsgCombinationNotSupported = "This combination is not supported!";

// What a dialog read from its controls when OK was pressed.
struct DialogValues {
    std::string startAcct, endAcct, startInv, endInv;
    base::Date startDate, endDate, asOfDate;
    base::Date today;
    std::map<std::string, bool> checks;         // check boxes and radio buttons by name
    std::map<std::string, std::string> choices;  // combo boxes and radio groups by name: the chosen text
    std::string account;                         // TData.CurAccount, for the dialogs on one account
    std::string companyName;                     // TData.CompanyName
    std::string companyAccount;                  // TData.CompanyAccount
    std::string mainCompanyText;                 // the main window's company-name text
    bool investors = false;                      // the label dialog in its investor mode
    // The dialog's progress bar, when it has one: started with the number of steps a build takes,
    // then moved one at each step. Unset, a build runs without showing progress.
    std::function<void(int)> progressStart;
    std::function<void()> progressStep;

    bool check(const std::string& name) const;
    std::string choice(const std::string& name) const;
};

// The runs of one OK, in order; a refusal (shown as a warning) runs nothing.
struct Outcome {
    std::vector<core::ReportRequest> runs;
    std::string refusal;
};

// ---- borrower listing

std::string ListingSelection(bool inclPaidOff, bool inclAmounts, bool inclInactive);
std::string ListingSortField(const std::string& sortBy);
Outcome ListingRuns(const DialogValues& v);

// ---- pipeline

std::string PipelineSelection(const std::string& from, const std::string& to, base::Date start, base::Date end);
Outcome PipelineRuns(const DialogValues& v);

// ---- tickler

enum class TicklerKind { Balloon, RateAdjustment, InsuranceDue, StepRate };
std::string TicklerSelection(TicklerKind kind, base::Date start, base::Date end);
// The runs of a choice: "Print ALL" is balloon, rate adjustment, insurance due, then step rate.
std::vector<TicklerKind> TicklerKinds(const std::string& choice);
Outcome TicklerRuns(const DialogValues& v);

// ---- labels

std::string LabelSelection(bool investors, const std::string& from, const std::string& to, bool activeOnly);
Outcome LabelRuns(const DialogValues& v);

// ---- payment history

// The year of the end date when both dates lie in one year, else the current year.
int PaymentHistoryYear(base::Date start, base::Date end, base::Date today);

// The interest of the year and the balance the customer's history report prints per loan, and
// their sums.
struct HistoryTotals {
    base::Currency interest;  // TotYTD
    base::Currency balance;   // TotBegBal
};
// Customer "LUDVIK": for each loan of the account range funded on or before the end date, the
// interest of its payment rows received from 1 January of the start date's year to the end date
// into LOAN.TEMP1 and the last positive new balance of those rows (else REM_BAL) into LOAN.TEMP2;
// a loan without rows takes 0 and REM_BAL. Each loan's account is the current account while it
// is worked, the last one stays current.
HistoryTotals ComputeHistoryTemps(TData& data, const std::string& startAcct, const std::string& endAcct,
                                  base::Date start, base::Date end);
Formulas PaymentHistoryFormulas(const DialogValues& v, const HistoryTotals* totals);
Outcome PaymentHistoryRuns(TData& data, const DialogValues& v);

// ---- letters, expected payments, signature page, unapplied funds

Outcome BalloonRuns(const DialogValues& v);
Outcome FirstLetterRuns(const DialogValues& v, const CompanyRow& company);
Outcome PaymentDueRuns(const DialogValues& v);
Outcome SignPageRuns(const DialogValues& v);
Outcome UnappliedRuns(const DialogValues& v, const CompanyRow& company);

} // namespace reports
