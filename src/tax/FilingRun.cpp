/*
 * Runs one electronic filing from the permission check to the transmittal sheet. The company is
 * checked, the options dialog is shown, and the company is read and checked again because settings
 * can change while the dialog is open. The form's walk is then run twice: once to check the
 * payees, once to feed WriteFilingFile. Each refusal or failure up to the written file returns
 * false, while a failing sheet is only reported, since the file exists by then.
 */
#include "tax/FilingRun.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "reports/ReportDialog.h"
#include "tax/Filing.h"
#include "tax/Inve1099.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <algorithm>
#include <exception>

namespace tax {

namespace {

void ShowStatus(const std::string& text)
{
    // The walks keep the interface thread busy, so events are processed here to let the new text
    // appear. Without a main window the status is dropped.
    if (frmMain) {
        frmMain->SetPanelText(0, text);
        ui::processEvents();
    }
}

// Shows every refusal together, one a line; true when there is none.
bool Accepted(const std::vector<std::string>& refusals)
{
    if (refusals.empty())
        return true;
    std::string m;
    for (const std::string& r : refusals)
        m += (m.empty() ? "" : "\n") + r;
    ui::prompt().error(m);
    return false;
}

} // namespace

bool RunElectronicFiling(QWidget* parent, QProgressBar* bar, const std::string& year, const ElectronicFiling& f)
{
    TData& d = *Data;
    if (d.UserLevel < 4) {
        ui::prompt().error(kNotAuthorized);
        return false;
    }
    FilingCompany company;
    try {
        company = ReadFilingCompany(d);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
    // Checked before the dialog opens, so nobody fills in options for a company that would be
    // refused anyway.
    if (!Accepted(CheckFilingCompany(company, f.idEmptyMessage)))
        return false;

    FilingRun run{year, false};
    std::string fileName;
    {
        TdlgReplacement dlg(parent);
        dlg.setWindowTitle(ui::toQ(f.caption));
        dlg.edtFName->setText(ui::toQ(f.defaultName));
        dlg.DBEdit1->setText(ui::toQ(company.tcc));
        if (!f.note.empty())
            dlg.mNote->setPlainText(ui::toQ(f.note));
        // Filing normally happens in the year after the tax year, so only older years count as
        // prior. In 2025, tax year 2024 gives 2024 < 2024, false, and 2023 gives true. std::stoi
        // relies on the caller having checked the year.
        const bool prior = std::stoi(year) < base::Date::today().year() - 1;
        dlg.ckbxPreviousYear->setVisible(prior);
        dlg.ckbxPreviousYear->setChecked(prior);
        if (core::ShowModalWindow(dlg) != ui::mrOk)
            return false;
        run.priorYear = prior && dlg.ckbxPreviousYear->isChecked();
        fileName = ui::fromQ(dlg.edtFName->text().trimmed());
        const std::string tcc = ui::fromQ(dlg.DBEdit1->text().trimmed().toUpper());
        // Settings edited from the dialog are in the company row by now.
        try {
            const FilingCompany now = ReadFilingCompany(d);
            // The typed TCC is compared with the one the dialog opened with, not with the row just
            // read, so the row is written only when the text differs. As the typed text is
            // upper-cased, a TCC stored in lower case counts as a change. The other values come
            // from the fresh read.
            const std::string keptTcc = company.tcc;
            company = now;
            company.tcc = keptTcc;
            if (tcc != keptTcc) {
                SaveTcc(d, tcc);
                company.tcc = tcc;
            }
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
            return false;
        }
    }
    // An empty name ends the run without a message, as cancelling does.
    if (fileName.empty())
        return false;
    if (!PlainFileName(fileName)) {
        ui::prompt().error(kFolderInName);
        return false;
    }
    // Left until after the dialog, because that is where a missing TCC can be typed in.
    const std::string tccError = CheckFilingTcc(company.tcc);
    if (!tccError.empty()) {
        ui::prompt().error(tccError);
        return false;
    }
    // The vendor block may have been changed in Filing Settings.
    if (!Accepted(CheckFilingCompany(company, f.idEmptyMessage)))
        return false;

    const std::string folder = d.UserFolder.empty() ? d.ConnectionPath() : d.UserFolder;
    FilingTotals totals;
    {
        ui::BusyCursor busy;
        int rows = 0;
        // The table is held just for the count; the hold ends with this block, before the walks
        // begin.
        if (f.payeeTable) {
            HeldTable held(d, *f.payeeTable);
            rows = static_cast<int>(f.payeeTable->recordCount());
        }
        // Both passes step once per row, so 50 rows give a maximum of 100. The floor of 1 matters
        // for an empty table: a QProgressBar with range 0 to 0 shows a busy animation instead of
        // progress.
        bar->setMaximum(std::max(1, 2 * rows));
        bar->setValue(0);
        bar->setVisible(true);
        // Clamped because QProgressBar ignores a value beyond its maximum, which could happen if
        // the walk meets more rows than were counted.
        auto stepBar = [bar] { bar->setValue(std::min(bar->maximum(), bar->value() + 1)); };
        try {
            ShowStatus("Calculating Payee...");
            // The first pass counts the payees and checks each before anything is written, so
            // that one refusal names every payee that cannot be filed.
            int counted = 0;
            std::vector<PayeeProblem> problems;
            f.walk(
                [&counted, &problems](const Payee& p) {
                    const std::vector<PayeeProblem> mine = CheckPayee(p);
                    problems.insert(problems.end(), mine.begin(), mine.end());
                    ShowStatus("Calculating Payee..." + std::to_string(++counted));
                },
                [&stepBar](const std::string&) { stepBar(); });
            // Thrown before WriteFilingFile is called, so a run with payee problems never starts
            // the file.
            if (!problems.empty())
                throw FilingRefused(std::move(problems));
            // Second pass: WriteFilingFile supplies `put`, and the walk hands it each reported
            // payee while the step callback moves the bar through its second half.
            totals = WriteFilingFile(folder + "/" + fileName, company, f.form, run,
                                     [&](const std::function<void(const Payee&)>& put) {
                                         f.walk(put, [&](const std::string& key) {
                                             stepBar();
                                             ShowStatus("Creating record for " + f.payeeWord + " " + key);
                                         });
                                     });
        } catch (const std::exception& e) {
            bar->setVisible(false);
            ui::prompt().error(e.what());
            return false;
        }
        bar->setVisible(false);
    }
    try {
        reports::Formulas sheet =
            TransmittalFormulas(fileName, company.name, company.tcc, f.formType, totals.payees, year, folder);
        // Names and values are parallel lists, so both need the insertion at the same index. It is
        // computed once, before either list grows: with seven formulas it is 6, and cFilePath
        // moves to 7 in both.
        if (f.electronicFormula) {
            // Before cFilePath, the last.
            const auto at = static_cast<std::ptrdiff_t>(sheet.names.size() - 1);
            sheet.names.insert(sheet.names.begin() + at, "lElectronic");
            sheet.values.insert(sheet.values.begin() + at, reports::LogicalFormula(true));
        }
        reports::RunReport(reports::Request(f.sheetTitle, "QX_Lbl99.Rpt", TfrmMain::DataPath(), "", "", sheet));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    return true;
}

} // namespace tax
