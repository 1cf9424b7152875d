/*
 * Provides three dialogs that differ mainly in their starting dates and in the report file they
 * name. Each constructor ends with FormCreate, and each Run hands the two pickers to RunPeriod,
 * which adds the company name and shows any error as a message. The questionnaire dialog hides its
 * pickers and adds a button that opens the form's page.
 */
#include "tax/RegulatoryWindows.h"

#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "platform/Shell.h"
#include "tax/Regulatory.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The period reports: what the report can't do is said, the dialog is not left on an error.
void RunPeriod(const std::string& title, const std::string& base, const ui::DatePicker* start,
               const ui::DatePicker* end)
{
    // The error stops here, so Run returns normally and the dialog closes after the message as it
    // does after a report.
    try {
        tax::RunPeriodReport(title, base, start->date(), end->date(), Data->CompanyName);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// 1 January of this year to today, unless a dialog sets its own.
const reports::DialogInputs kPeriod{.dateRange = true};

} // namespace

// ---- threshold broker

TfrmThreshold::TfrmThreshold(QWidget* parent)
    : reports::TReportDialog(kPeriod, QStringLiteral("Threshold Report Dialog"), parent)
{
    setObjectName(QStringLiteral("frmThreshold"));
    // Called in the constructor, where the base class constructor could not yet have reached an
    // override of this class.
    FormCreate();
}

void TfrmThreshold::Run() { RunPeriod("Threshold Broker Report", "Threshold.rpt", StartDate, EndDate); }

// ---- NMLS call report

TfrmNMLS::TfrmNMLS(QWidget* parent) : reports::TReportDialog(kPeriod, QStringLiteral("NMLS Call Report"), parent)
{
    setObjectName(QStringLiteral("frmNMLS"));
    FormCreate();
}

base::Date TfrmNMLS::PreviousQuarter(bool firstDay, base::Date date) { return tax::PreviousQuarter(firstDay, date); }

void TfrmNMLS::FormCreate()
{
    // The base version must run first, since the quarter dates below are meant to replace its own
    // starting dates.
    reports::TReportDialog::FormCreate();
    // Today is read once, so both ends belong to the same quarter even around midnight. On 10
    // August 2024 the range is 1 April to 30 June 2024.
    const base::Date today = base::Date::today();
    StartDate->setDate(PreviousQuarter(true, today));
    EndDate->setDate(PreviousQuarter(false, today));
}

void TfrmNMLS::Run() { RunPeriod("NMLS Call Report", "NMLS.rpt", StartDate, EndDate); }

// ---- investor questionnaire

TfrmInv_Questionnaire::TfrmInv_Questionnaire(QWidget* parent)
    : reports::TReportDialog(kPeriod, QStringLiteral("Investor Questionaire Report"), parent)
{
    setObjectName(QStringLiteral("frmInv_Questionnaire"));
    // The range is always this year's: the pickers and their labels are not shown.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QStringLiteral("From Date") || l->text() == QStringLiteral("To"))
            l->setVisible(false);
    // The pickers are hidden, not removed, because Run still reads the period from them. Their
    // labels are found by caption, so a changed caption in the base dialog would leave a label
    // showing.
    StartDate->setVisible(false);
    EndDate->setVisible(false);
    btnOpenHelp = new QPushButton(QStringLiteral("Download Questionnaire Form"), this);
    btnOpenHelp->setObjectName(QStringLiteral("btnOpenHelp"));
    btnOpenHelp->setToolTip(QStringLiteral("Click to download form"));
    body()->addWidget(btnOpenHelp);
    connect(btnOpenHelp, &QPushButton::clicked, this, [this] { btnOpenHelpClick(); });
    FormCreate();
}

void TfrmInv_Questionnaire::btnOpenHelpClick()
{
    // With the local help option at 'Y' the page is not opened; the user is told that internet
    // access is needed, and the address is not even read.
    if (core::commandHost().Options().OptLocalHelp() == 'Y') {
        ui::prompt().information("Internet access required");
        return;
    }
    const std::string address = core::settings::Text(tax::kQuestionnaireLinkSetting);
    // The address is repeated in the message, so a wrong setting can be recognised.
    if (platform::openWithDesktop(address) != platform::ShellOk)
        ui::prompt().error(" Error Opening Link - " + address);
}

void TfrmInv_Questionnaire::Run()
{
    RunPeriod("Investor Questionaire Report", "InvQuestionnaire.rpt", StartDate, EndDate);
}
