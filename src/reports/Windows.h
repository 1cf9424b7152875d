#pragma once
// The windows of the reports, statements and letters that the main window's commands create.
namespace reports {

// Registers the window classes of this subsystem with the main window's commands; called
// once at start-up.
void RegisterWindows();

} // namespace reports
