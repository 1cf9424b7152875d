#pragma once
// The small regulatory reports over a period (threshold broker, NMLS call report, investor
// questionnaire) and the Canadian T5: their dates, formulas and runs. The period reports' files
// select and total their loans themselves; the T5 prints the investor income of the 1099-INT.
#include "reports/ReportDialog.h"
#include "tax/Inv1099.h"

#include <string>

class TData;

namespace tax {

// The "Electronic Media" choice of the T5: not offered in this program.
inline constexpr const char* kT5ElectronicMediaError = "Error. Please contact support";
// The address of the page the investor questionnaire form is downloaded from.
inline constexpr const char* kQuestionnaireLinkSetting = "Links/InvestorQuestionnaire";

// The first day (firstDay) or the last day of the calendar quarter before the date's quarter.
base::Date PreviousQuarter(bool firstDay, base::Date date);

// StartDate, EndDate in date form 2 ("Date(2024,10,01)") and Co_Name quoted.
reports::Formulas PeriodFormulas(base::Date start, base::Date end, const std::string& companyName);

// Runs a period report: the window title, the base name of its file ("Threshold.rpt" for
// "QV_Threshold.rpt", else "QX_Threshold.rpt"), no report title, selection, sort or table names.
void RunPeriodReport(const std::string& windowTitle, const std::string& base, base::Date start, base::Date end,
                     const std::string& companyName);

// The T5 formulas, in their order: the investor range, the company, dYear and lGross.
reports::Formulas T5Formulas(TData& data, const Inv1099Options& o);

// Fills the 1099-INT work table with the year's reported investors and runs "QV_T5_report.Rpt"
// (the listing) or "QV_T5_form.Rpt" (one slip per investor).
void RunT5Report(TData& data, const Inv1099Options& o, bool slips);

} // namespace tax
