#pragma once
// The windows of the loan and investor records that the main window's commands create.
namespace records {

// Registers the window classes of this subsystem with the main window's commands; called
// once at start-up.
void RegisterWindows();

} // namespace records
