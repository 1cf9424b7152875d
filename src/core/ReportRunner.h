#pragma once
// What the report runner does to a report before it shows it, as plain functions over the
// report engine: where the report file and its tables lie, the caller's settings applied in
// their fixed order, the diagnostic text of debug mode, and the choice between the two report
// families that every caller makes.
#include <string>
#include <vector>

namespace report {
class Report;
}

namespace core {

// The refusal of a reversed date range, the same in every report dialog.
inline constexpr const char* kDateOrderError = "ERROR - Start Date is greater than End Date - Please fix";

// The arguments of one run, in the runner's order.
struct ReportRequest {
    std::string windowTitle;
    std::string reportTitle;                  // empty keeps the report's own
    std::string reportFile;                   // a file name in the data folder
    std::string dataPath;                     // the folder of every table of the report
    std::string recordSelection;              // empty keeps the report's own
    int sortIndex = -1;                       // shown in the diagnostic text only
    std::string sortField;                    // empty keeps the report's sorting
    std::vector<std::string> tableNames;      // entry i renames table i; empty entries skipped
    std::vector<std::string> formulaNames;
    std::vector<std::string> formulaValues;   // the formula text for the name of the same index
    std::vector<std::string> suppressNames;
    std::vector<bool> suppressFlags;          // true shows the section, false suppresses it
    std::vector<std::string> newPageNames;
    std::vector<bool> newPageFlags;           // a new page after the section or not
    int copies = 1;
    // The runner returns only after the preview window has closed (a caller that asks the user
    // about the printed pages, or records what was printed: TfrmCRpt::PreviewPrinted); otherwise
    // it returns as soon as the preview is shown.
    bool waitForPreview = false;
};

// <data folder>/<report file>: the file whose name matches without regard to case when there is
// one, else the name as given (for the not-found message).
std::string ReportFilePath(const std::string& dataFolder, const std::string& reportFile);
bool ReportFileExists(const std::string& dataFolder, const std::string& reportFile);

// The folder the report's tables are read from. "." (also written ".\" or "./") is the current
// folder, which is the data folder; a relative folder lies inside the data folder; backslashes
// separate folders as slashes do. Empty stays empty (the report file's own folder).
std::string ReportTablePath(const std::string& dataFolder, const std::string& dataPath);

// Sets the request on the report in the runner's order: title, table folder, table names, sort
// field, record selection, formulas, suppressed sections, new-page sections. A formula name the
// report does not have is passed over and the next one still set; list entries with an empty
// name, or without a value or flag of the same index, are skipped. Raises report::ReportError
// for a table name given for a table the report does not have.
void ApplyReportSettings(report::Report& report, const ReportRequest& request, const std::string& tablePath);

// The parameter text shown in debug mode before the report runs.
std::string ReportDiagnostic(const ReportRequest& request);

// The preview window's title: the window title, " - " and the report file.
std::string PreviewTitle(const ReportRequest& request);

// The report file of a family pair ("QV_AMORT.RPT" then "QX_AMORT.RPT", "QYV_..." then
// "QY_..."): the first when it lies in the data folder (its name matched without regard to
// case), otherwise the second. Every caller chooses its report file through this.
std::string ChooseReportFile(const std::string& first, const std::string& second);
// The same in the given folder.
std::string ChooseReportFile(const std::string& folder, const std::string& first, const std::string& second);

} // namespace core
