#pragma once
// A window's own data source over a data-module table component, showing each field in the
// data module's display format and date mask. A window that must show a row of its own (or
// none) uses one; the data module's sources are shared with every other window.
#include "ui/DataSource.h"

namespace xbase {
class Table;
}

namespace records {

// A source over a table component (or a window's own table handed to the data module); its
// fields take their formats from the data module.
ui::DataSource* MakeDataSource(xbase::Table& table, QObject* parent);

} // namespace records
