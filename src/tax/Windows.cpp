#include "tax/Windows.h"

#include "core/Placeholders.h"
#include "tax/Inve1099.h"

namespace tax {

void RegisterWindows()
{
    core::RegisterWindowClass("TDlgInve1099", [](QWidget* parent) -> QWidget* { return new TDlgInve1099(parent); });
}

} // namespace tax
