#pragma once

namespace tax {

// Registers the tax windows with the window factory.
void RegisterWindows();

} // namespace tax
