#include "documents/CsvImportWindow.h"

#include "base/Text1252.h"
#include "core/ImportShell.h"
#include "core/BackupForm.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/UserNames.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

ImportHourGlass::ImportHourGlass()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

ImportHourGlass::~ImportHourGlass()
{
    QApplication::restoreOverrideCursor();
}

namespace {

using HourGlass = ImportHourGlass;

std::string Column(std::size_t i)
{
    return "C" + std::to_string(i + 1);
}

} // namespace

TfrmCsvImport::TfrmCsvImport(documents::CsvImportKind kind, QWidget* parent)
    : ui::ModalWindow(parent), config_(documents::ImportConfig(kind))
{
    setWindowTitle(QString::fromUtf8(config_.caption));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QHBoxLayout;
    panel->setObjectName(QStringLiteral("Panel1"));
    lblRecordsCount = core::AddImportCount(this, panel);
    btnClose = core::AddImportButton(this, panel, "btnClose", "Close", "Exit Application");
    DBNavigator1 = core::MakeImportNavigator(this, config_.navigatorEdit);
    DBNavigator1->setToolTip(QStringLiteral("Navigate Records on Import Table"));
    panel->addWidget(DBNavigator1);
    btnBackup = core::AddImportButton(this, panel, "btnBackup", "Backup", "Backup before Importing");
    btnImport = core::AddImportButton(this, panel, "btnImport", "Import", "Import this batch into Quorvane\rBackup First!");
    layout->addLayout(panel);
    DBGrid1 = core::AddImportGrid(this, layout, TempTable, srcTempTable);
    if (config_.progress) {
        pgBar = new QProgressBar(this);
        pgBar->setObjectName(QStringLiteral("pgBar"));
        pgBar->setRange(0, 100);
        pgBar->setValue(0);
        layout->addWidget(pgBar);
    }
    resize(900, 480);
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnBackup, &QPushButton::clicked, this, [this] { btnBackupClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    setCancelButton(btnClose);
}

TfrmCsvImport::~TfrmCsvImport()
{
    FormClose();
}

std::string TfrmCsvImport::WorkTablePath() const
{
    return core::ImportWorkTablePath();
}

void TfrmCsvImport::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    if (core::FirstImportShow(*this, activated_, ImportFileName))
        FormActivate();
}

void TfrmCsvImport::resizeEvent(QResizeEvent* e)
{
    ui::ModalWindow::resizeEvent(e);
    if (TempTable.isOpen())
        FitGridColumns(DBGrid1, static_cast<int>(columns_.size()));
}

void TfrmCsvImport::step(std::size_t row, std::size_t rows)
{
    if (!pgBar)
        return;
    pgBar->setMaximum(static_cast<int>(std::max<std::size_t>(rows, 1)));
    pgBar->setValue(static_cast<int>(row + 1));
    // Repaint, but no click or key reaches the window while its rows are being read or written.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmCsvImport::FormActivate()
{
    if (read_)
        return;
    read_ = true;
    const documents::ImportReading r = documents::ReadImportFile(ImportFileName, config_.kind);
    if (!r.message.empty()) {
        ui::prompt().error(r.message);
        return;
    }
    for (const std::string& note : r.notes)
        ui::prompt().information(note);
    if (!documents::CreateImportTable(WorkTablePath(), config_.width)) {
        ui::prompt().error(documents::MsgCannotCreateTemp);
        return;
    }
    columns_ = r.rows.columns;
    try {
        HourGlass wait;
        const std::size_t rows = r.rows.values.size();
        documents::FillImportTable(WorkTablePath(), r.rows, [&](std::size_t row) { step(row, rows); });
        if (pgBar)
            pgBar->setValue(0);
        TempTable.setPath(WorkTablePath());
        TempTable.open(xbase::OpenMode::Shared);
    } catch (const std::exception& e) {
        if (pgBar)
            pgBar->setValue(0);
        ui::prompt().error(e.what());
        return;
    }
    if (!r.rows.values.empty()) {
        bindGrid();
    } else {
        ui::prompt().information(documents::MsgNoData);
        btnImport->setEnabled(false);
        lblRecordsCount->setText(QStringLiteral("Total Records: 0"));
    }
}

void TfrmCsvImport::bindGrid()
{
    setTitles();
    DBGrid1->setDataSource(srcTempTable);
    DBNavigator1->setDataSource(srcTempTable);
    TempTable.first();
    updateCount();
    FitGridColumns(DBGrid1, static_cast<int>(columns_.size()));
}

void TfrmCsvImport::setTitles()
{
    // Column n shows entry n of ImportColumns; the work table's row line stays out of sight.
    std::vector<ui::GridColumn> grid;
    for (int n = 0; n < config_.width; ++n) {
        ui::GridColumn c;
        c.field = Column(static_cast<std::size_t>(n));
        c.title = static_cast<std::size_t>(n) < columns_.size() ? columns_[static_cast<std::size_t>(n)] : c.field;
        c.width = 64;
        grid.push_back(c);
    }
    DBGrid1->setColumns(grid);
}

void TfrmCsvImport::updateCount()
{
    core::ShowImportCount(lblRecordsCount, TempTable);
}

void TfrmCsvImport::FitGridColumns(ui::DbGrid* grid, int columns)
{
    if (!grid || columns <= 0 || !grid->model())
        return;
    const int total = grid->model()->columnCount();
    const int n = std::min(columns, total);
    if (columns >= 13) {
        for (int c = 0; c < n; ++c)
            grid->setColumnWidth(c, 100);
        return;
    }
    const int scroll = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int indicator = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
    const int available = grid->width() - scroll - indicator - 2 * grid->frameWidth();
    int used = grid->showGrid() ? n : 0;
    for (int c = 0; c < n; ++c)
        used += grid->columnWidth(c);
    int change = 0;
    if (used < available)
        change = (available - used) / n;
    else if (used > available)
        change = -((used - available) / n + ((used - available) % n ? 1 : 0));
    for (int c = 0; c < n; ++c)
        grid->setColumnWidth(c, std::max(1, grid->columnWidth(c) + change));
    for (int c = 0; c < total; ++c)
        grid->setColumnHidden(c, c >= n);
}

documents::ImportRows TfrmCsvImport::currentRows()
{
    ui::DataSource::settleEdit(TempTable);
    return documents::LoadImportTable(WorkTablePath(), columns_);
}

void TfrmCsvImport::CopyImportColumn(const std::string& headerName, const std::string& field, xbase::Table& table)
{
    documents::ImportRows header;
    header.columns = columns_;
    const int c = header.columnOf(headerName);
    if (c < 0 || !TempTable.isOpen())
        return;
    std::string text = TempTable.asString(Column(static_cast<std::size_t>(c)));
    const std::string target = field.empty() ? headerName : field;
    if (config_.kind == documents::CsvImportKind::Investor && base::cp1252::upper(target) == "INV_NUM")
        text = base::cp1252::upper(text.substr(0, 8));
    documents::StoreImportText(table, target, text);
}

bool TfrmCsvImport::ValidateImportField(const std::string& account, const std::string& headerName, const char* kind)
{
    documents::ImportRows header;
    header.columns = columns_;
    const int c = header.columnOf(headerName);
    if (c < 0 || !TempTable.isOpen())
        return false;
    const std::string m = documents::CheckImportValue(
        account, {headerName, kind}, TempTable.asString(Column(static_cast<std::size_t>(c))),
        static_cast<int>(TempTable.asInteger("LINE_NO")), c + 2, config_.kind == documents::CsvImportKind::Loan);
    if (!m.empty()) {
        ui::prompt().warning(m);
        return false;
    }
    return true;
}

void TfrmCsvImport::showMessages(const std::vector<std::string>& messages)
{
    for (const std::string& m : messages)
        ui::prompt().warning(m);
}

bool TfrmCsvImport::ValidateRows()
{
    if (!Data || !TempTable.isOpen())
        return false;
    documents::ImportOutcome out;
    try {
        const documents::ImportRows rows = currentRows();
        HourGlass wait;
        auto progress = [&](std::size_t row) { step(row, rows.values.size()); };
        out = config_.kind == documents::CsvImportKind::Investor
                  ? documents::ValidateInvestorRows(*Data, rows, progress)
                  : documents::ValidateLoanRows(*Data, rows, config_.kind, progress);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
    if (pgBar)
        pgBar->setValue(0);
    showMessages(out.messages);
    return out.valid;
}

void TfrmCsvImport::btnImportClick()
{
    if (!Data || !TempTable.isOpen())
        return;
    documents::ImportOutcome out;
    try {
        const documents::ImportRows rows = currentRows();
        HourGlass wait;
        ui::ControlsDisabled quiet(TempTable);
        const std::size_t count = rows.values.size();
        auto progress = [&](std::size_t row) { step(row, count); };
        if (config_.kind == documents::CsvImportKind::Investor)
            out = documents::ImportInvestorRows(*Data, rows, {}, progress);
        else
            out = documents::ImportLoanRows(
                *Data, rows, config_.kind,
                [&](const std::string& table, std::size_t row) {
                    if (table == "PROPERTY")
                        step(row, count);
                },
                progress);
    } catch (const std::exception& e) {
        if (pgBar)
            pgBar->setValue(0);
        ui::prompt().error(e.what());
        return;
    }
    if (pgBar)
        pgBar->setValue(0);
    showMessages(out.messages);
    if (out.written)
        finishImport();
}

void TfrmCsvImport::finishImport()
{
    DBGrid1->setDataSource(nullptr);
    DBNavigator1->setDataSource(nullptr);
    TempTable.close();
    const std::string retired = documents::RetireCsvImport(ImportFileName);
    if (!retired.empty())
        ui::prompt().information(retired);
    setModalResult(ui::mrOk);
}

bool TfrmCsvImport::reopenWorkTable()
{
    if (TempTable.isOpen())
        return true;
    try {
        TempTable.open(xbase::OpenMode::Shared);
        TempTable.first();
        return true;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
}

void TfrmCsvImport::btnBackupClick()
{
    const bool wasOpen = TempTable.isOpen();
    // The backup copies the data folder, the work table with it: it is closed while the copy runs.
    if (wasOpen && config_.kind != documents::CsvImportKind::Loan) {
        try {
            ui::DataSource::settleEdit(TempTable);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
            return;
        }
        TempTable.close();
    }
    core::RunImportBackup(this);
    if (!wasOpen || !reopenWorkTable())
        return;
    if (config_.kind == documents::CsvImportKind::Loan)
        setTitles();
    FitGridColumns(DBGrid1, static_cast<int>(columns_.size()));
}

void TfrmCsvImport::btnCloseClick()
{
    setModalResult(ui::mrCancel);
}

void TfrmCsvImport::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    columns_.clear();
    DBGrid1->setDataSource(nullptr);
    DBNavigator1->setDataSource(nullptr);
    if (TempTable.isOpen()) {
        try {
            ui::DataSource::settleEdit(TempTable);
        } catch (const std::exception&) {
        }
        TempTable.close();
    }
    const QString dataPath = ui::toQ(TfrmMain::DataPath());
    if (!dataPath.isEmpty() && QDir::current() != QDir(dataPath))
        QDir::setCurrent(dataPath);
}

TfrmUTIL_LOAN_IN::TfrmUTIL_LOAN_IN(QWidget* parent) : TfrmCsvImport(documents::CsvImportKind::Loan, parent)
{
    setObjectName(QStringLiteral("frmUTIL_LOAN_IN"));
}

TfrmInvestorImport::TfrmInvestorImport(QWidget* parent) : TfrmCsvImport(documents::CsvImportKind::Investor, parent)
{
    setObjectName(QStringLiteral("frmInvestorImport"));
}

TfrmUTIL_UULD::TfrmUTIL_UULD(QWidget* parent) : TfrmCsvImport(documents::CsvImportKind::CustomLos, parent)
{
    setObjectName(QStringLiteral("frmUTIL_UULD"));
}
