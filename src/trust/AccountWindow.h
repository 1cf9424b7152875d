#pragma once
// What the windows over one trust account's register (the review, the balancing) do alike.
#include "trust/Register.h"

#include <optional>

class QWidget;

namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

namespace trust {

// A window over one account opening (its FormCreate): TRUST1 and BANKTRST acquired, on the tags
// POOL_NUM and TRUST_NAME, and the rows of the current trust account shown. Nothing, and the
// window refused before it is shown, when the trust account names no bank account row (the
// warning) or a table fails (the error): it would otherwise show and write whichever rows the
// table stands on.
std::optional<TrustAccountRow> OpenAccountWindow(QWidget& window);

// A window over one account closing: once, and only when its FormCreate ran, its grid and
// navigator let go of the register and ReleaseAccountView gives the register back. closed is
// the window's own flag, set here.
void CloseAccountWindow(bool created, bool& closed, ui::DbGrid& grid, ui::DbNavigator& navigator);

} // namespace trust
