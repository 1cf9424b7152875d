#include "documents/FannieMaeWindow.h"

#include "core/DataMod.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmUTIL_FNMAE32::TfrmUTIL_FNMAE32(QWidget* parent) : TfrmCsvImport(documents::CsvImportKind::FannieMae, parent)
{
    setObjectName(QStringLiteral("frmUTIL_FNMAE32"));
    Label1 = new QLabel(ui::toQ(documents::MsgFannieLabel), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertWidget(1, Label1);
    // Each column as wide as its field needs; the grid keeps these widths.
    std::vector<ui::GridColumn> columns;
    for (const documents::FannieMaeField& f : documents::FannieMaeFields()) {
        ui::GridColumn c;
        c.field = f.name;
        c.title = f.name;   // the import file's own column name, which the user matches to the file
        c.width = std::clamp(f.width * 7 + 16, 60, 240);
        columns.push_back(c);
    }
    DBGrid1->setColumns(columns);
}

bool TfrmUTIL_FNMAE32::CreateFannieMaeImportTable(const std::string& fileName)
{
    return documents::CreateFannieMaeImportTable(fileName);
}

void TfrmUTIL_FNMAE32::FormActivate()
{
    // Coming back after a message box reads nothing again and keeps the user's edits.
    if (activated_)
        return;
    activated_ = true;
    btnImport->setEnabled(false);
    updateCount();
    if (!CreateFannieMaeImportTable(WorkTablePath())) {
        ui::prompt().error(documents::MsgFannieCannotCreateTemp);
        return;
    }
    const documents::FannieMaeReading r = documents::ReadFannieMaeFile(ImportFileName);
    if (!r.message.empty()) {
        ui::prompt().error(r.message);
        return;
    }
    try {
        TempTable.setPath(WorkTablePath());
        TempTable.open(xbase::OpenMode::Shared);
        if (r.hasRow) {
            TempTable.append();
            for (const auto& [field, value] : r.row.values)
                TempTable.setString(field, value);
            TempTable.post();
        }
    } catch (const std::exception& e) {
        if (TempTable.isOpen())
            TempTable.close();
        ui::prompt().error(e.what());
        return;
    }
    read_ = r.row;
    if (!r.hasRow) {
        ui::prompt().information(documents::MsgNoData);
        updateCount();
        return;
    }
    DBGrid1->setDataSource(srcTempTable);
    DBNavigator1->setDataSource(srcTempTable);
    TempTable.first();
    updateCount();
    btnImport->setEnabled(true);
}

documents::FannieMaeRow TfrmUTIL_FNMAE32::currentRow()
{
    ui::DataSource::settleEdit(TempTable);
    documents::FannieMaeRow row;
    row.lines = read_.lines;
    TempTable.first();
    if (!TempTable.eof())
        for (const documents::FannieMaeField& f : documents::FannieMaeFields())
            row.values[f.name] = TempTable.asString(f.name);
    return row;
}

bool TfrmUTIL_FNMAE32::ValidateFannieMaeImport()
{
    if (!Data || !TempTable.isOpen())
        return false;
    documents::ImportOutcome out;
    try {
        const documents::FannieMaeRow row = currentRow();
        ImportHourGlass wait;
        out = documents::ValidateFannieMaeRow(*Data, row);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
    showMessages(out.messages);
    return out.valid;
}

void TfrmUTIL_FNMAE32::btnImportClick()
{
    // A file that gave no row has nothing to import.
    if (!Data || !TempTable.isOpen() || !btnImport->isEnabled())
        return;
    documents::ImportOutcome out;
    try {
        const documents::FannieMaeRow row = currentRow();
        ImportHourGlass wait;
        out = documents::ImportFannieMaeRow(*Data, row, base::Date::today());
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    showMessages(out.messages);
    if (out.written)
        finishImport();
}
