#include "tax/Windows.h"

#include "core/Placeholders.h"
#include "tax/Inve1099.h"
#include "tax/LoanStat.h"

namespace tax {

void RegisterWindows()
{
    core::RegisterWindowClass("TDlgInve1099", [](QWidget* parent) -> QWidget* { return new TDlgInve1099(parent); });
    core::RegisterWindowClass("TDlgLoanStat", [](QWidget* parent) -> QWidget* { return new TDlgLoanStat(parent); });
}

} // namespace tax
