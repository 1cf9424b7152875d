#include "trust/AccountWindow.h"

#include "core/DataMod.h"
#include "trust/Register.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"

namespace trust {

void CloseAccountWindow(bool created, bool& closed, ui::DbGrid& grid, ui::DbNavigator& navigator)
{
    if (closed || !created || !Data)
        return;
    closed = true;
    grid.setDataSource(nullptr);
    navigator.setDataSource(nullptr);
    ReleaseAccountView(*Data);
}

} // namespace trust
