#include "records/Sources.h"

#include "core/DataMod.h"
#include "xbase/Table.h"

namespace records {

ui::DataSource* MakeDataSource(xbase::Table& table, QObject* parent)
{
    auto* src = new ui::DataSource(table, parent);
    src->setFormatProvider(Data->FormatProvider(table));
    return src;
}

} // namespace records
