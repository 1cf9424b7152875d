/*
 * Ties class names, given as text, to functions that build the servicing windows, so that other
 * code can open a window by name without including its header. RegisterWindows has to run before
 * the first such lookup. It creates no window itself; a window comes into being when its function
 * is called.
 */
#include "servicing/Windows.h"

#include "core/Placeholders.h"
#include "servicing/ServPaym.h"
#include "servicing/ACHImport.h"
#include "servicing/AchDialog.h"
#include "servicing/Adjust.h"
#include "servicing/BalCkReg.h"
#include "servicing/DailyCash.h"
#include "servicing/PaymentDialogs.h"
#include "servicing/PayoffInfo.h"
#include "servicing/PreCheck.h"
#include "servicing/PrintCheck.h"
#include "servicing/ReviewCheckEntry.h"
#include "servicing/UnappliedEditor.h"

namespace servicing {

// The names are plain strings that the compiler does not check against the classes, so renaming a
// class means changing its string and whatever looks it up.
void RegisterWindows()
{
    // Each call makes a new window. A parent passed in deletes it under Qt's rules; with a null
    // parent the caller has to see to that. The spelled-out return type makes the lambda yield the
    // common base pointer.
    core::RegisterWindowClass("TfrmServPaym", [](QWidget* parent) -> QWidget* { return new TfrmServPaym(parent); });
    core::RegisterWindowClass("TDlgServDailyCash",
                              [](QWidget* parent) -> QWidget* { return new TDlgServDailyCash(parent); });
    core::RegisterWindowClass("TDlgServBankRec",
                              [](QWidget* parent) -> QWidget* { return new TDlgServBankRec(parent); });
    core::RegisterWindowClass("TdlgCategory", [](QWidget* parent) -> QWidget* { return new TdlgCategory(parent); });
    core::RegisterWindowClass("TdlgPmtHold", [](QWidget* parent) -> QWidget* { return new TdlgPmtHold(parent); });
    core::RegisterWindowClass("TfrmReviewCheckEntry",
                              [](QWidget* parent) -> QWidget* { return new TfrmReviewCheckEntry(parent); });
    core::RegisterWindowClass("TfrmPrintCheck", [](QWidget* parent) -> QWidget* { return new TfrmPrintCheck(parent); });
    // The constructor attaches to the Data module's unapplied table, so Data must exist when this
    // function is called, though not yet at registration.
    core::RegisterWindowClass("TfrmUnapplied", [](QWidget* parent) -> QWidget* { return new TfrmUnapplied(parent); });
    core::RegisterWindowClass("TfrmBalCkReg", [](QWidget* parent) -> QWidget* { return new TfrmBalCkReg(parent); });
    core::RegisterWindowClass("TfrmACHIMPORT", [](QWidget* parent) -> QWidget* { return new TfrmACHIMPORT(parent); });
    core::RegisterWindowClass("TDlgACHExport", [](QWidget* parent) -> QWidget* { return new TDlgACHExport(parent); });
    core::RegisterWindowClass("TfrmAdjustment", [](QWidget* parent) -> QWidget* { return new TfrmAdjustment(parent); });
    core::RegisterWindowClass("TDlgDepoSlip", [](QWidget* parent) -> QWidget* { return new TDlgDepoSlip(parent); });
    core::RegisterWindowClass("TDlgPreCheck", [](QWidget* parent) -> QWidget* { return new TDlgPreCheck(parent); });
    core::RegisterWindowClass("TfrmZeroCheck", [](QWidget* parent) -> QWidget* { return new TfrmZeroCheck(parent); });
    core::RegisterWindowClass("TfrmPayoffInfo", [](QWidget* parent) -> QWidget* { return new TfrmPayoffInfo(parent); });
}

} // namespace servicing
