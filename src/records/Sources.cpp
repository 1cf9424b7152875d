#include "records/Sources.h"

#include "core/DataMod.h"
#include "xbase/Table.h"

namespace records {

ui::DataSource* MakeDataSource(xbase::Table& table, QObject* parent)
{
    auto* src = new ui::DataSource(table, parent);
    xbase::Table* t = &table;
    src->setFormatProvider([t](const xbase::FieldDef& f) {
        ui::FieldFormat format;
        if (Data) {
            format.displayFormat = Data->DisplayFormat(*t, f.name);
            format.editMask = Data->EditMask(*t, f.name);
        }
        return format;
    });
    return src;
}

} // namespace records
