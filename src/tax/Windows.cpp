#include "tax/Windows.h"

#include "core/Placeholders.h"
#include "tax/Inve1099.h"
#include "tax/Serv1098.h"
#include "tax/Serv1099.h"

namespace tax {

void RegisterWindows()
{
    core::RegisterWindowClass("TDlgInve1099", [](QWidget* parent) -> QWidget* { return new TDlgInve1099(parent); });
    core::RegisterWindowClass("TDlgBorr1098", [](QWidget* parent) -> QWidget* { return new TDlgBorr1098(parent); });
    core::RegisterWindowClass("TDlg1099", [](QWidget* parent) -> QWidget* { return new TDlg1099(parent); });
}

} // namespace tax
