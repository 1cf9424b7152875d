/*
 * Ties window class names to factories, so that a window can be created later from its name alone.
 * No window is built during registration: each lambda runs when its class is asked for and passes
 * on the parent it is given. Windows with a C++ class of their own are registered one by one,
 * while the dialogs described by data share TBorrowerReportDialog and differ in the DialogSpec
 * they receive.
 */
#include "reports/Windows.h"

#include "core/Placeholders.h"
#include "reports/AmortStatus.h"
#include "reports/BorrowerDialogs.h"
#include "reports/Coupons.h"
#include "reports/DemandLetterWindow.h"
#include "reports/IncrDialogs.h"
#include "reports/InvestorDialogs.h"
#include "reports/InvestorServicingDialogs.h"
#include "reports/LateLetterWindows.h"
#include "reports/Statements.h"

namespace reports {

// The compiler does not check the name strings against the classes beside them, so renaming a
// class means changing its string here too, along with whatever asks for it by name.
void RegisterWindows()
{
    core::RegisterWindowClass("TfrmStatements",
                              [](QWidget* parent) -> QWidget* { return new TfrmStatements(parent); });
    // The payment window creates the receipt and hands it the account (PrintReceipt).
    core::RegisterWindowClass("TfrmReceipt", [](QWidget* parent) -> QWidget* { return new TfrmReceipt(parent); });
    core::RegisterWindowClass("TDlgCoupon", [](QWidget* parent) -> QWidget* { return new TDlgCoupon(parent); });
    core::RegisterWindowClass("TfrmMainCoupon", [](QWidget* parent) -> QWidget* { return new TfrmMainCoupon(parent); });
    core::RegisterWindowClass("TfrmBorrInvAmort",
                              [](QWidget* parent) -> QWidget* { return new TfrmBorrInvAmort(parent); });
    core::RegisterWindowClass("TDlgActStat", [](QWidget* parent) -> QWidget* { return new TDlgActStat(parent); });
    core::RegisterWindowClass("TDlgPmtJournal", [](QWidget* parent) -> QWidget* { return new TDlgPmtJournal(parent); });
    core::RegisterWindowClass("TDlgInvPmtHis", [](QWidget* parent) -> QWidget* { return new TDlgInvPmtHis(parent); });
    core::RegisterWindowClass("TDlgInveBrkD", [](QWidget* parent) -> QWidget* { return new TDlgInveBrkD(parent); });
    core::RegisterWindowClass("TDlgInveStmt", [](QWidget* parent) -> QWidget* { return new TDlgInveStmt(parent); });
    core::RegisterWindowClass("TDlgBorrIncFund", [](QWidget* parent) -> QWidget* { return new TDlgBorrIncFund(parent); });
    core::RegisterWindowClass("TDlgBorrHelocFund",
                              [](QWidget* parent) -> QWidget* { return new TDlgBorrHelocFund(parent); });
    core::RegisterWindowClass("TdlgYieldRpt", [](QWidget* parent) -> QWidget* { return new TdlgYieldRpt(parent); });
    core::RegisterWindowClass("TDlgDeliLett", [](QWidget* parent) -> QWidget* { return new TDlgDeliLett(parent); });
    core::RegisterWindowClass("TDlgOnDemand", [](QWidget* parent) -> QWidget* { return new TDlgOnDemand(parent); });
    // The lists are taken by address, so the specs are not copied and a dialog added to one of
    // them is registered without a change here.
    for (const auto* specs : {&BorrowerDialogSpecs(), &InvestorServicingDialogSpecs(), &IncrementalDialogSpecs()})
        for (const DialogSpec& spec : *specs)
            core::RegisterWindowClass(spec.className, [&spec](QWidget* parent) -> QWidget* {
                // The lambda holds a reference to the list's own element, so the three lists must
                // stay alive and must not reallocate as long as windows can be created.
                return new TBorrowerReportDialog(spec, parent);
            });
}

} // namespace reports
