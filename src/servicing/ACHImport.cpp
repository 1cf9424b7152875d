/*
 * Loads a payment file into the user's work table, shows it in a grid for correction, and posts it
 * as a batch. The first show leads to FormActivate, which has the file read into the table, opens
 * it and binds the grid; the import button then checks the batch, posts it and retires the file.
 * The lockbox type and headers taken from the file are kept as members, because the grid, the
 * report, the check and the posting depend on them. A pending grid edit has to be settled before
 * the rows are printed or posted. FormClose detaches the controls before it closes the table.
 */
#include "servicing/ACHImport.h"

#include "core/ImportShell.h"
#include "core/BackupForm.h"
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/UserNames.h"
#include "servicing/PaymentImport.h"
#include "servicing/PaymentQuestions.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shows the wait cursor for the length of a scope. Qt stacks override cursors, so the set needs
// its matching restore, and the destructor gives it even when an exception leaves the scope.
class HourGlass {
public:
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmACHIMPORT::TfrmACHIMPORT(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmACHIMPORT"));
    setWindowTitle(QStringLiteral("Payment Import"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QHBoxLayout;
    lblRecordsCount = core::AddImportCount(this, panel);
    DBNavigator1 = core::MakeImportNavigator(this, false);
    panel->addWidget(DBNavigator1);
    btnImport = core::AddImportButton(this, panel, "btnImport", "Import", "Import this batch into Quorvane\rBackup First!");
    btnBackup = core::AddImportButton(this, panel, "btnBackup", "Backup", "Backup before Importing");
    PrintBtn = core::AddImportButton(this, panel, "PrintBtn", "&Print", nullptr);
    btnClose = core::AddImportButton(this, panel, "btnClose", "Close", "Exit Application");
    layout->addLayout(panel);
    DBGrid1 = core::AddImportGrid(this, layout, TempTable, srcTempTable);
    resize(900, 480);
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnBackup, &QPushButton::clicked, this, [this] { btnBackupClick(); });
    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    setCancelButton(btnClose);
}

TfrmACHIMPORT::~TfrmACHIMPORT()
{
    FormClose();
}

std::string TfrmACHIMPORT::WorkTablePath() const
{
    return core::ImportWorkTablePath();
}

void TfrmACHIMPORT::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    // Qt can send more than one show event to a window, so loading depends on FirstImportShow,
    // which is handed activated_ to tell the first show from later ones.
    if (core::FirstImportShow(*this, activated_, ImportFileName))
        FormActivate();
}

void TfrmACHIMPORT::resizeEvent(QResizeEvent* e)
{
    ui::ModalWindow::resizeEvent(e);
    // Resize events can arrive before the file is loaded; until the table is open there are no
    // columns to fit.
    if (TempTable.isOpen())
        FitGridColumns(DBGrid1, static_cast<int>(std::min<std::size_t>(headers_.size(),
                                                     servicing::PaymentImportWidth(lockboxType_))));
}

void TfrmACHIMPORT::FormActivate()
{
    // The extension is compared in lower case, so "BATCH.CSV" goes on while "batch.txt" leaves the
    // window empty without a message.
    if (QFileInfo(ui::toQ(ImportFileName)).suffix().toLower() != QStringLiteral("csv"))
        return;
    const servicing::PaymentFileReading r = servicing::ReadPaymentFile(ImportFileName, WorkTablePath());
    if (!r.read) {
        ui::prompt().error(r.message);
        return;
    }
    lockboxType_ = r.header.lockboxType;
    headers_ = r.header.headers;
    try {
        // The reading above was given this same path, so the table is opened only after it has
        // finished.
        TempTable.setPath(WorkTablePath());
        TempTable.open(xbase::OpenMode::Shared);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    if (r.rows > 0) {
        bindGrid();
    } else {
        ui::prompt().information(servicing::MsgNoDataImported);
        btnImport->setEnabled(false);
        lblRecordsCount->setText(QStringLiteral("Total Records: 0"));
    }
}

// Binds fields C1 to Cn, n being the width for the lockbox type. With a width of 5 and 3 headers,
// C4 and C5 are titled by their field names and then hidden by FitGridColumns, which gets the
// smaller number, 3.
void TfrmACHIMPORT::bindGrid()
{
    const int width = servicing::PaymentImportWidth(lockboxType_);
    std::vector<ui::GridColumn> columns;
    for (int n = 1; n <= width; ++n) {
        ui::GridColumn c;
        c.field = "C" + std::to_string(n);
        c.title = n <= static_cast<int>(headers_.size()) ? headers_[n - 1] : c.field;
        columns.push_back(c);
    }
    DBGrid1->setColumns(columns);
    DBGrid1->setDataSource(srcTempTable);
    DBNavigator1->setDataSource(srcTempTable);
    TempTable.first();
    updateCount();
    FitGridColumns(DBGrid1, static_cast<int>(std::min<std::size_t>(headers_.size(), width)));
}

void TfrmACHIMPORT::updateCount()
{
    core::ShowImportCount(lblRecordsCount, TempTable);
}

// Shares the free width equally among the first columns and hides the rest. A grid 900 wide, less
// 16 for the scroll bar, 20 for the row header and 2 for the frame, leaves 862; four columns get
// 215 each and 2 pixels stay unused. The early return also prevents a division by zero.
void TfrmACHIMPORT::FitGridColumns(ui::DbGrid* grid, int columns)
{
    if (!grid || columns <= 0)
        return;
    const int scroll = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int available = grid->width() - scroll - grid->verticalHeader()->width() - 2 * grid->frameWidth();
    const int share = available / columns;
    const int total = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < total; ++c) {
        grid->setColumnHidden(c, c >= columns);
        // In a very narrow window the share can be zero or negative; the columns then keep the
        // widths they had.
        if (c < columns && share > 0)
            grid->setColumnWidth(c, share);
    }
}

// Completes an edit still open in the grid. It may throw, so callers catch: printing and importing
// stop there, closing goes on.
void TfrmACHIMPORT::settleEdit()
{
    if (TempTable.isOpen())
        ui::DataSource::settleEdit(TempTable);
}

void TfrmACHIMPORT::btnBackupClick()
{
    const bool wasOpen = TempTable.isOpen();
    core::RunImportBackup(this);
    // The backup may close the work table. It is reopened under the path set in FormActivate, but
    // only if it was open beforehand.
    if (wasOpen && !TempTable.isOpen()) {
        try {
            TempTable.open(xbase::OpenMode::Shared);
            TempTable.first();
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
}

void TfrmACHIMPORT::PrintBtnClick()
{
    if (!TempTable.isOpen() || !Data || !frmCRpt)
        return;
    try {
        settleEdit();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    frmCRpt->ExecuteReport(servicing::PaymentImportReportRequest(Data->CompanyName, lockboxType_, headers_,
                                                                 core::TempTableName(Data->UserName) + ".DBF"));
}

void TfrmACHIMPORT::btnImportClick()
{
    TData& d = *Data;
    try {
        settleEdit();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    if (!TempTable.isOpen())
        return;
    // The whole batch is checked before the first row is posted, so a refusal leaves everything as
    // it was.
    if (const auto refusal = servicing::PaymentBatchRefusal(d, TempTable, headers_, lockboxType_)) {
        ui::prompt().warning(*refusal);
        return;
    }
    servicing::ImportRunOutcome out;
    {
        // This inner block ends before the messages appear, which gives back the normal cursor and
        // the grid's controls by then.
        HourGlass wait;
        ui::ControlsDisabled quiet(TempTable);
        out = servicing::ImportPaymentBatch(d, TempTable, headers_, lockboxType_, [this] {
            // Retired once its first payment has posted: the file is never read again.
            if (!retired_) {
                // The flag is a member, so a second click after a run that stopped midway does not
                // retire the file again. The message waits until a run completes.
                retired_ = true;
                retireMessage_ = servicing::RetireImportFile(ImportFileName);
            }
        });
    }
    // The posted rows' messages, in the order they were posted, then why the run stopped.
    servicing::ShowNotices(out.notices);
    TempTable.first();
    updateCount();
    if (!out.complete) {
        ui::prompt().error(out.message);
        return;
    }
    // Reached with the flag unset when the run completed without the callback having been called.
    if (!retired_) {
        retired_ = true;
        retireMessage_ = servicing::RetireImportFile(ImportFileName);
    }
    if (!retireMessage_.empty())
        ui::prompt().information(retireMessage_);
    setModalResult(ui::mrOk);
    if (!isModal())
        close();
}

void TfrmACHIMPORT::btnCloseClick()
{
    if (Data) {
        if (Data->tblServFile.isOpen())
            Data->tblServFile.setFilter("");
        if (Data->tblChkFile.isOpen())
            Data->tblChkFile.setFilter("");
    }
    setModalResult(ui::mrCancel);
    if (!isModal())
        close();
}

void TfrmACHIMPORT::FormClose()
{
    // Closing may be asked for explicitly and again by the destructor; the flag lets the work
    // happen once.
    if (closed_)
        return;
    closed_ = true;
    DBGrid1->setDataSource(nullptr);
    DBNavigator1->setDataSource(nullptr);
    // An exception must not escape here, since the destructor calls this method and the program
    // would be terminated.
    try {
        settleEdit();
    } catch (const std::exception&) {
    }
    TempTable.close();
    const QString dataPath = ui::toQ(TfrmMain::DataPath());
    if (!dataPath.isEmpty() && QDir::current() != QDir(dataPath))
        QDir::setCurrent(dataPath);
}
