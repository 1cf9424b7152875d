#include "reports/Windows.h"

#include "core/Placeholders.h"
#include "reports/Statements.h"

namespace reports {

void RegisterWindows()
{
    core::RegisterWindowClass("TfrmStatements",
                              [](QWidget* parent) -> QWidget* { return new TfrmStatements(parent); });
    // The payment window creates the receipt and hands it the account (PrintReceipt).
    core::RegisterWindowClass("TfrmReceipt", [](QWidget* parent) -> QWidget* { return new TfrmReceipt(parent); });
}

} // namespace reports
