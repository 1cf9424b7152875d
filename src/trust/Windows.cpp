#include "trust/Windows.h"

#include "core/Placeholders.h"
#include "trust/ActiveV.h"
#include "trust/BalTrAcct.h"
#include "trust/EscrowedAccounts.h"
#include "trust/ImpoundStatement.h"
#include "trust/InpuVend.h"
#include "trust/Review.h"
#include "trust/TrustReports.h"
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
    core::RegisterWindowClass("TfrmBalTrAcct", [](QWidget* parent) -> QWidget* { return new TfrmBalTrAcct(parent); });
    core::RegisterWindowClass("TfrmEscrowedAccounts",
                              [](QWidget* parent) -> QWidget* { return new TfrmEscrowedAccounts(parent); });
    core::RegisterWindowClass("TfrmEscrowedDetails",
                              [](QWidget* parent) -> QWidget* { return new TfrmEscrowedDetails(parent); });
    core::RegisterWindowClass("TfrmImpoundStatement",
                              [](QWidget* parent) -> QWidget* { return new TfrmImpoundStatement(parent); });
    core::RegisterWindowClass("TDlgDailyCash", [](QWidget* parent) -> QWidget* { return new TDlgDailyCash(parent); });
    core::RegisterWindowClass("TDlgBankRec", [](QWidget* parent) -> QWidget* { return new TDlgBankRec(parent); });
    core::RegisterWindowClass("TDlgBorrLedger", [](QWidget* parent) -> QWidget* { return new TDlgBorrLedger(parent); });
    core::RegisterWindowClass("TDlgBorrBalance",
                              [](QWidget* parent) -> QWidget* { return new TDlgBorrBalance(parent); });
    core::RegisterWindowClass("TDlgInvLedger", [](QWidget* parent) -> QWidget* { return new TDlgInvLedger(parent); });
    core::RegisterWindowClass("TDlgInvBalance", [](QWidget* parent) -> QWidget* { return new TDlgInvBalance(parent); });
    core::RegisterWindowClass("TfrmEscBal", [](QWidget* parent) -> QWidget* { return new TfrmEscBal(parent); });
    core::RegisterWindowClass("TfrmGenLedger", [](QWidget* parent) -> QWidget* { return new TfrmGenLedger(parent); });
    core::RegisterWindowClass("TDlgVendorTrans",
                              [](QWidget* parent) -> QWidget* { return new TDlgVendorTrans(parent); });
}

} // namespace trust
