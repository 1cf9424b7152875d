#pragma once
// What the windows over one trust account's register (the review, the balancing) do alike.

namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

namespace trust {

// A window over one account closing: once, and only when its FormCreate ran, its grid and
// navigator let go of the register and ReleaseAccountView gives the register back. closed is
// the window's own flag, set here.
void CloseAccountWindow(bool created, bool& closed, ui::DbGrid& grid, ui::DbNavigator& navigator);

} // namespace trust
