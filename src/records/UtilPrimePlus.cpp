#include "records/UtilPrimePlus.h"

#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "core/ReportRunner.h"
#include "records/PrimePlus.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

TUtilPrimePlus::TUtilPrimePlus(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("UtilPrimePlus"));
    setWindowTitle(QStringLiteral("Set Adjustable Rates"));
    auto* box = new QVBoxLayout(this);
    for (const char* line : {"This utility will reset the interest rate on ALL of your adjustable",
                             " loans based on the new index rate.", "Margin amounts are set per loan.",
                             "Be sure to backup first. This process is NOT REVERSABLE."})
        box->addWidget(new QLabel(QString::fromLatin1(line), this));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("New Index Rate"), this), 0, 0);
    edtPrimeRate = new QLineEdit(QStringLiteral("0"), this);
    edtPrimeRate->setObjectName(QStringLiteral("edtPrimeRate"));
    edtPrimeRate->setToolTip(QStringLiteral("Enter new Prime Rate (or other adjustable rate base %)"));
    grid->addWidget(edtPrimeRate, 0, 1);
    chkAdjDate = new QCheckBox(QStringLiteral("Update Adjustment Date"), this);
    chkAdjDate->setObjectName(QStringLiteral("chkAdjDate"));
    grid->addWidget(chkAdjDate, 1, 1);
    box->addLayout(grid);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    box->addWidget(ProgressBar);
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    SetRateBtn = button("SetRateBtn", "&Set Rate");
    ReportBtn = button("ReportBtn", "&Report");
    btnBackup = button("btnBackup", "Backup");
    btnCancel = button("btnCancel", "&Cancel");
    auto* row = new QHBoxLayout;
    row->addWidget(SetRateBtn);
    row->addWidget(ReportBtn);
    row->addWidget(btnBackup);
    row->addStretch();
    row->addWidget(btnCancel);
    box->addLayout(row);
    setCancelButton(btnCancel);
    setButtonResult(btnCancel, ui::mrCancel);
    connect(SetRateBtn, &QPushButton::clicked, this, [this] { SetRateBtnClick(); });
    connect(ReportBtn, &QPushButton::clicked, this, [this] { ReportBtnClick(); });
    connect(btnBackup, &QPushButton::clicked, this, [this] { btnBackupClick(); });
    FormCreate();
}

TUtilPrimePlus::~TUtilPrimePlus() { FormClose(); }

void TUtilPrimePlus::FormCreate()
{
    xbase::Table& loans = Data->tblLoans;
    Data->AcquireTable(loans);
    held_ = true;
    LoanCount = 0;
    try {
        Data->SetIndexName(loans, "account");
        loans.setFilter(records::kAdjustableFilter);
        LoanCount = records::CountPresentedRows(loans);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    // Changing rates is no task for a read-only user.
    SetRateBtn->setEnabled(!Data->ReadOnlyUser);
    if (LoanCount > 0) {
        ProgressBar->setRange(0, LoanCount);
        return;
    }
    FormClose();
    ui::prompt().information("No adjustable loans found!");
    setModalResult(ui::mrCancel);
}

void TUtilPrimePlus::FormClose()
{
    if (!held_)
        return;
    held_ = false;
    xbase::Table& loans = Data->tblLoans;
    try {
        if (loans.isOpen())
            loans.setFilter("");
    } catch (const std::exception&) {
    }
    Data->ReleaseTable(loans);
}

void TUtilPrimePlus::done(int r)
{
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

void TUtilPrimePlus::RecalcPayment()
{
    records::ShowLoanPaymentMessages(records::RecalcAdjustablePayment(Data->tblLoans, Data->ReadOnlyUser));
}

void TUtilPrimePlus::SetRateBtnClick()
{
    if (Data->ReadOnlyUser || !held_)
        return;
    const std::string text = edtPrimeRate->text().trimmed().toStdString();
    if (text.empty() || text == "0") {
        ui::prompt().warning("Index rate is zero. Please enter a different value to continue.");
        return;
    }
    // A text that is no number would leave every loan as it was and still report success.
    const std::optional<double> index = records::ParseIndexRate(text);
    if (!index) {
        ui::prompt().warning("Please enter a valid number!");
        return;
    }
    if (ui::prompt().okCancel("This will convert all adjustable loans. Are you sure?") != ui::Answer::Ok)
        return;
    ui::Progress progress(ProgressBar, LoanCount);
    progress.setPosition(0);
    btnBackup->setEnabled(false);
    btnCancel->setEnabled(false);
    records::AdjustableRateRun run;
    run.index = *index;
    run.updateAdjDate = chkAdjDate->isChecked();
    run.today = base::Date::today();
    run.readOnlyUser = Data->ReadOnlyUser;
    run.messages = [](const records::LoanPaymentResult& r) { records::ShowLoanPaymentMessages(r); };
    run.step = [&progress] { progress.step(); };
    records::AdjustableRateOutcome outcome;
    try {
        outcome = records::SetAdjustableRates(Data->tblLoans, run);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    btnBackup->setEnabled(true);
    btnCancel->setEnabled(true);
    ui::prompt().information(records::AdjustableRateMessage(outcome));
    progress.setPosition(0);
}

void TUtilPrimePlus::btnBackupClick()
{
    if (held_) {
        held_ = false;
        Data->tblLoans.setFilter("");
        Data->ReleaseTable(Data->tblLoans);
    }
    {
        std::unique_ptr<QWidget> w(
            core::CreateWindowOf("TfrmBackup", this, true, {{"ContinueVisible", "True"}, {"CancelVisible", "True"}}));
        if (auto* dialog = qobject_cast<QDialog*>(w.get()))
            core::ShowModalWindow(*dialog);
    }
    Data->AcquireTable(Data->tblLoans);
    held_ = true;
    try {
        Data->SetIndexName(Data->tblLoans, "account");
        Data->tblLoans.setFilter(records::kAdjustableFilter);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TUtilPrimePlus::ReportBtnClick() { PrintReport(); }

void TUtilPrimePlus::PrintReport()
{
    if (!frmCRpt)
        return;
    core::ReportRequest r;
    r.windowTitle = "Adjustable Rate Loans Report";
    r.reportFile = core::ChooseReportFile("QV_UtilPrimePlus.Rpt", "QX_UtilPrimePlus.Rpt");
    r.dataPath = ".";
    r.formulaNames = {"Co_Name"};
    r.formulaValues = {core::QuotedFormulaText(Data->CompanyName)};
    frmCRpt->ExecuteReport(r);
}
