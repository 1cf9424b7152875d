#include "trust/Windows.h"

#include "core/Placeholders.h"
#include "trust/ActiveV.h"
#include "trust/EscrowedAccounts.h"
#include "trust/ImpoundStatement.h"
#include "trust/InpuVend.h"
#include "trust/Review.h"
#include "trust/TrustSelect.h"

namespace trust {

void RegisterWindows()
{
    core::RegisterWindowClass("TfrmActiveV", [](QWidget* parent) -> QWidget* { return new TfrmActiveV(parent); });
    // The editor is a child of the main window's client area, whoever asks for it.
    core::RegisterWindowClass("TfrmInpuVend", [](QWidget*) -> QWidget* { return new TfrmInpuVend(nullptr); });
    core::RegisterWindowClass("TfrmTrustSelect",
                              [](QWidget* parent) -> QWidget* { return new TfrmTrustSelect(parent); });
    core::RegisterWindowClass("TfrmReview", [](QWidget* parent) -> QWidget* { return new TfrmReview(parent); });
    core::RegisterWindowClass("TfrmEscrowedAccounts",
                              [](QWidget* parent) -> QWidget* { return new TfrmEscrowedAccounts(parent); });
    core::RegisterWindowClass("TfrmEscrowedDetails",
                              [](QWidget* parent) -> QWidget* { return new TfrmEscrowedDetails(parent); });
    core::RegisterWindowClass("TfrmImpoundStatement",
                              [](QWidget* parent) -> QWidget* { return new TfrmImpoundStatement(parent); });
}

} // namespace trust
