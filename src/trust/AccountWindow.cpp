#include "trust/AccountWindow.h"

#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QWidget>

#include <exception>

namespace trust {

std::optional<TrustAccountRow> OpenAccountWindow(QWidget& window)
{
    TData& d = *Data;
    d.AcquireTable(d.tblBankTrust);
    d.AcquireTable(d.tblTrust1);
    try {
        if (d.tblBankTrust.isOpen())
            d.SetIndexName(d.tblBankTrust, "TRUST_NAME");
        if (d.tblTrust1.isOpen())
            d.SetIndexName(d.tblTrust1, "POOL_NUM");
        const std::optional<TrustAccountRow> account =
            d.tblBankTrust.isOpen() ? CurrentTrustAccountRow(d) : std::nullopt;
        if (!account) {
            ui::prompt().warning(kChooseBankAccountFirst);
            window.setProperty(core::kRefusedWindowProperty, true);
            return std::nullopt;
        }
        ShowAccount(d.tblTrust1, *account);
        return account;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        window.setProperty(core::kRefusedWindowProperty, true);
        return std::nullopt;
    }
}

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
