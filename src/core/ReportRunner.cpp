#include "core/ReportRunner.h"

#include "core/Main.h"
#include "report/Report.h"

#include <exception>

namespace core {

namespace {

std::string Joined(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

std::string ReportFilePath(const std::string& dataFolder, const std::string& reportFile)
{
    if (auto found = report::findFileNoCase(dataFolder, reportFile))
        return *found;
    return Joined(dataFolder, reportFile);
}

bool ReportFileExists(const std::string& dataFolder, const std::string& reportFile)
{
    return !reportFile.empty() && report::findFileNoCase(dataFolder, reportFile).has_value();
}

std::string ReportTablePath(const std::string& dataFolder, const std::string& dataPath)
{
    std::string path = dataPath;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty())
        return path;
    if (path == "." || path == "./")
        return dataFolder;
    if (path.front() == '/')
        return path;
    if (path.rfind("./", 0) == 0)
        path.erase(0, 2);
    return Joined(dataFolder, path);
}

void ApplyReportSettings(report::Report& report, const ReportRequest& r, const std::string& tablePath)
{
    if (!r.reportTitle.empty())
        report.setTitle(r.reportTitle);
    report.setDataPath(tablePath);

    for (std::size_t i = 0; i < r.tableNames.size(); ++i) {
        if (r.tableNames[i].empty())
            continue;
        // Reading the report's own table in place of the work table the caller filled would
        // print other data without a word.
        if (!report.setTableName(i, r.tableNames[i]))
            throw report::ReportError(r.reportFile + ": the report has no table " + std::to_string(i + 1) +
                                      " to read " + r.tableNames[i] + " from");
    }

    report.setSortField(r.sortField);
    report.setSelection(r.recordSelection);

    for (std::size_t i = 0; i < r.formulaNames.size(); ++i) {
        if (r.formulaNames[i].empty() || i >= r.formulaValues.size())
            continue;
        try {
            report.setFormula(r.formulaNames[i], r.formulaValues[i]);
        } catch (const std::exception&) {
            // Callers send formulas that only some of their reports use.
        }
    }

    for (std::size_t i = 0; i < r.suppressNames.size(); ++i) {
        if (r.suppressNames[i].empty() || i >= r.suppressFlags.size())
            continue;
        report.setSectionShown(r.suppressNames[i], r.suppressFlags[i]);
    }
    for (std::size_t i = 0; i < r.newPageNames.size(); ++i) {
        if (r.newPageNames[i].empty() || i >= r.newPageFlags.size())
            continue;
        report.setNewPageAfter(r.newPageNames[i], r.newPageFlags[i]);
    }
}

std::string ReportDiagnostic(const ReportRequest& r)
{
    std::string text = "RptName      :" + r.reportFile + "\n";
    text += "RecSelection :" + r.recordSelection + "\n";
    text += "SortField    :" + r.sortField + "\n";
    text += "SortIndex    :" + std::to_string(r.sortIndex) + "\n";
    for (std::size_t i = 0; i < r.formulaNames.size(); ++i) {
        const std::string value = i < r.formulaValues.size() ? r.formulaValues[i] : std::string();
        text += "Formula \n" + r.formulaNames[i] + " :" + value + "\n";
    }
    return text;
}

std::string PreviewTitle(const ReportRequest& r)
{
    return r.windowTitle + " - " + r.reportFile;
}

std::string ChooseReportFile(const std::string& first, const std::string& second)
{
    return ChooseReportFile(TfrmMain::DataPath(), first, second);
}

std::string ChooseReportFile(const std::string& folder, const std::string& first, const std::string& second)
{
    return report::chooseReportFile(folder, {first, second});
}

} // namespace core
