/*
 * Works out the dates, formulas and runs of the small period reports and of the T5. A period
 * report needs only its dates and the company name, which PeriodFormulas turns into formulas for
 * RunPeriodReport. The T5 instead fills a temporary 1099 table first and then points its report at
 * that file. Errors are not caught here but pass to the caller.
 */
#include "tax/Regulatory.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "tax/TaxReports.h"

#include <algorithm>

namespace tax {

base::Date PreviousQuarter(bool firstDay, base::Date date)
{
    int year = date.year();
    // The first month of the date's quarter, then of the quarter before it.
    int month = (date.month() - 1) / 3 * 3 + 1 - 3;
    // A date in the first quarter gives month -2, which becomes 10 of the year before: 15 February
    // 2025 leads to 1 October and 31 December 2024.
    if (month < 1) {
        month += 12;
        --year;
    }
    if (firstDay)
        return base::Date::fromYmd(year, month, 1);
    const int last = month + 2;
    return base::Date::fromYmd(year, last, base::Date::daysInMonth(year, last));
}

reports::Formulas PeriodFormulas(base::Date start, base::Date end, const std::string& companyName)
{
    reports::Formulas f;
    f.add("StartDate", reports::DateFormula(start, reports::DateForm::Two));
    f.add("EndDate", reports::DateFormula(end, reports::DateForm::Two));
    std::string name = companyName;
    // Strips trailing blanks only; a name of nothing but blanks becomes empty.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    f.add("Co_Name", reports::TextFormula(name));
    return f;
}

void RunPeriodReport(const std::string& windowTitle, const std::string& base, base::Date start, base::Date end,
                     const std::string& companyName)
{
    reports::RunReport(reports::Request(windowTitle, reports::ReportFile(base), TfrmMain::DataPath(), "", "",
                                        PeriodFormulas(start, end, companyName)));
}

reports::Formulas T5Formulas(TData& data, const Inv1099Options& o)
{
    reports::Formulas f = Inv1099Formulas(data, o, data.UserLevel >= 4);
    // The T5 files print the identification number as the work table holds it (masked below
    // level 4), so they take no switch for it.
    const auto at = std::find(f.names.begin(), f.names.end(), "lShowTin");
    // Names and values are parallel lists, so both must lose the same position. The value goes
    // first because erasing from names invalidates the iterator that gives the position.
    if (at != f.names.end()) {
        f.values.erase(f.values.begin() + (at - f.names.begin()));
        f.names.erase(at);
    }
    return f;
}

void RunT5Report(TData& data, const Inv1099Options& o, bool slips)
{
    reports::UserTempTable temp(data, k1099TableFields);
    Fill1099Table(data, o, temp.table(), data.UserLevel >= 4, false);
    // The table is closed before the report opens its file, and temp stays in scope until
    // RunReport has returned.
    temp.close();
    core::ReportRequest r = reports::Request(slips ? "T5 Slips" : "T5 Report",
                                             reports::ReportFile(slips ? "T5_form.Rpt" : "T5_report.Rpt"),
                                             TfrmMain::DataPath(), "", "", T5Formulas(data, o));
    r.tableNames = {temp.fileName()};
    reports::RunReport(r);
}

} // namespace tax
