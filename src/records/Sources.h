#pragma once
// Data sources of the records windows over the data module's table components, showing each
// field in the data module's display format and date mask.
#include "ui/DataSource.h"

namespace xbase {
class Table;
}

namespace records {

// A source over a table component (or a window's own table handed to the data module); its
// fields take their formats from the data module.
ui::DataSource* MakeDataSource(xbase::Table& table, QObject* parent);

} // namespace records
