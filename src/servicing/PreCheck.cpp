/*
 * Two modal dialogs that gather a hold date and hand the work to the servicing functions. The
 * first builds the pre-check work table and then runs a report over it; the second creates the
 * zero-payment entries while a progress bar and a status line follow along. Both constructors lay
 * out the widgets and end with FormCreate, which fills in today's date, so the widgets must exist
 * before it runs. Errors thrown by the servicing calls are caught in the handlers and shown as
 * messages, and without Data the handlers do no servicing work.
 */
#include "servicing/PreCheck.h"

#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/ReportRunner.h"
#include "core/WorkTables.h"
#include "servicing/PreCheckReport.h"
#include "servicing/ZeroCheck.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>

// ---- pre-check report

TDlgPreCheck::TDlgPreCheck(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("DlgPreCheck"));
    setWindowTitle(QStringLiteral("Pre-Check Report Dialog"));
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Check Hold Date As of"), this));
    AsOfDate = new ui::DatePicker(QStringLiteral("AsOfDate"), this);
    row->addWidget(AsOfDate);
    box->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    box->addLayout(buttons);
    setDefaultButton(OKBtn);
    setCancelButton(CancelBtn);
    // Cancel needs no handler, since its result is bound here; OK gets its result from OKBtnClick
    // once the report has been run.
    setButtonResult(CancelBtn, ui::mrCancel);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    FormCreate();
}

void TDlgPreCheck::FormCreate()
{
    AsOfDate->setDate(base::Date::today());
}

void TDlgPreCheck::OKBtnClick()
{
    PrintReport();
    setModalResult(ui::mrOk);
}

void TDlgPreCheck::PrintReport()
{
    if (!Data)
        return;
    const base::Date hold = AsOfDate->date();
    const std::string folder = TfrmMain::DataPath();
    // The path carries the user's own file name, so two users running the report in one data
    // folder don't write to the same work table.
    const std::string work = servicing::PreCheckTablePath(folder, Data->UserName);
    std::string companyName;
    try {
        // The cursor lives inside the try block, so unwinding has already destroyed it when the
        // handler below shows its message.
        ui::BusyCursor busy;
        {
            // The company table is held for this block only and let go before the work table is
            // built. The name stays empty when the table isn't open or has no row.
            HeldTable company(*Data, Data->tblCompany);
            if (Data->tblCompany.isOpen()) {
                Data->tblCompany.first();
                if (!Data->tblCompany.eof())
                    companyName = Data->tblCompany.asString("CO_NAME");
            }
        }
        servicing::BuildPreCheckTable(*Data, hold, work);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    if (!frmCRpt)
        return;
    const servicing::ReportFormulas f = servicing::PreCheckFormulas(companyName, hold);
    core::ReportRequest r;
    r.windowTitle = "Pre-Check Report";
    r.reportTitle = "Pre-Check Report";
    r.reportFile = core::ChooseReportFile(folder, "QV_PreCk.Rpt", "QX_PreCk.Rpt");
    r.dataPath = folder;
    // The report wants the bare file name. "/data/TEMPX.DBF" gives "TEMPX.DBF"; without a slash
    // find_last_of returns npos, npos + 1 wraps to 0 and the whole string is taken.
    r.tableNames = {work.substr(work.find_last_of('/') + 1)};
    r.formulaNames = f.names;
    r.formulaValues = f.values;
    r.copies = 1;
    frmCRpt->ExecuteReport(r);
}

// ---- zero-payment entries

TfrmZeroCheck::TfrmZeroCheck(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmZeroCheck"));
    setWindowTitle(QStringLiteral("Prepare Non-Payment Check Entries"));
    auto* box = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("Prepare Non-payment Entries\n"
                                       "This will notify Investors if no payments were received\n"
                                       "By creating a $ 0.00 payment entry on the Check."));
    box->addWidget(Memo1);
    StatusLine = new QLabel(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    box->addWidget(StatusLine);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Hold Date"), this));
    HoldDate = new ui::DatePicker(QStringLiteral("HoldDate"), this);
    row->addWidget(HoldDate);
    box->addLayout(row);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    box->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    YesBtn = new QPushButton(QStringLiteral("&Yes"), this);
    YesBtn->setObjectName(QStringLiteral("YesBtn"));
    NoBtn = new QPushButton(QStringLiteral("&No"), this);
    NoBtn->setObjectName(QStringLiteral("NoBtn"));
    buttons->addWidget(YesBtn);
    buttons->addWidget(NoBtn);
    box->addLayout(buttons);
    // No is both the default and the cancel button, so creating entries takes a deliberate Yes.
    setDefaultButton(NoBtn);
    setCancelButton(NoBtn);
    setButtonResult(NoBtn, ui::mrNo);
    connect(YesBtn, &QPushButton::clicked, this, [this] { YesBtnClick(); });
    FormCreate();
}

void TfrmZeroCheck::FormCreate()
{
    StatusLine->clear();
    // This is a warning only: the dialog still opens and Yes stays available.
    if (Data && !core::ChecksPending(*Data))
        ui::prompt().warning(kNoPostedPayments);
    HoldDate->setDate(base::Date::today());
}

void TfrmZeroCheck::YesBtnClick()
{
    if (!Data)
        return;
    {
        ui::BusyCursor busy;
        ui::Progress progress(ProgressBar1);
        servicing::ZeroCheckProgress p;
        // These callbacks capture the local progress object by reference, so p must not be kept or
        // called after this block ends.
        p.start = [&](int total) { progress.setMaximum(total); };
        p.step = [&] { progress.step(); };
        p.status = [this](const std::string& text) {
            StatusLine->setText(ui::toQ(text));
            // The work runs inside the click handler and doesn't go back to the event loop, where
            // setText alone would leave its paint waiting; repaint draws the text at once.
            StatusLine->repaint();
        };
        try {
            servicing::PrepareZeroEntries(*Data, HoldDate->date(), p);
        } catch (const std::exception& e) {
            // Clears the last step's text so that it doesn't stand beside the error as if work
            // were still going on.
            StatusLine->clear();
            ui::prompt().error(e.what());
        }
    }
    setModalResult(ui::mrYes);
}
