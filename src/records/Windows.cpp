/*
 * Pairs window class names with small factories, so that a window can be created from its name
 * given as text. A factory takes a parent widget and returns a newly allocated window as a plain
 * QWidget pointer. Nearly all hand the given parent on to the constructor; TfrmInpuBorr and
 * TfrmInveInp2 are built with a null parent instead. The factories capture nothing, so two windows
 * made under one name share only what their class itself keeps.
 */
#include "records/Windows.h"

#include "core/Placeholders.h"
#include "records/Active.h"
#include "records/CalcWindows.h"
#include "records/CrossE.h"
#include "records/DREDeflt.h"
#include "records/InpuBorr.h"
#include "records/InpuDefRate.h"
#include "records/InpuIncr.h"
#include "records/InpuIncrB.h"
#include "records/InpuPPP.h"
#include "records/Inventory.h"
#include "records/StepRate.h"
#include "records/UtilPrimePlus.h"
#include "records/TBill.h"
#include "records/TextSearch.h"
#include "records/ActiveI.h"
#include "records/CopyInv.h"
#include "records/InveInp2.h"
#include "records/InveNote.h"

namespace records {

// The names are plain text that the compiler cannot check against the class built beside them, so
// renaming a class means changing its string here by hand as well.
void RegisterWindows()
{
    // The written return type gives the lambdas one common signature; without it each would return
    // a pointer to its own class.
    core::RegisterWindowClass("TfrmActive", [](QWidget* parent) -> QWidget* { return new TfrmActive(parent); });
    core::RegisterWindowClass("TfrmTextSearch",
                              [](QWidget* parent) -> QWidget* { return new TfrmTextSearch(parent); });
    // A new search window for each Inventory command.
    core::RegisterWindowClass("TfrmInventory", [](QWidget* parent) -> QWidget* { return new TfrmInventory(parent); });
    core::RegisterWindowClass("TfrmActiveI", [](QWidget* parent) -> QWidget* { return new TfrmActiveI(parent); });
    core::RegisterWindowClass("TfrmCopyInv", [](QWidget* parent) -> QWidget* { return new TfrmCopyInv(parent); });
    core::RegisterWindowClass("TfrmInveNote", [](QWidget* parent) -> QWidget* { return new TfrmInveNote(parent); });
    // The editors are children of the main window's client area, whoever asks for them.
    core::RegisterWindowClass("TfrmInpuBorr", [](QWidget*) -> QWidget* { return new TfrmInpuBorr(nullptr); });
    // The loan's term and funding windows, which the loan window opens on its current loan.
    core::RegisterWindowClass("TfrmStepRate", [](QWidget* parent) -> QWidget* { return new TfrmStepRate(parent); });
    core::RegisterWindowClass("TfrmInpuDefRate",
                              [](QWidget* parent) -> QWidget* { return new TfrmInpuDefRate(parent); });
    core::RegisterWindowClass("TfrmInpuPPP", [](QWidget* parent) -> QWidget* { return new TfrmInpuPPP(parent); });
    core::RegisterWindowClass("TfrmInpuKestravin",
                              [](QWidget* parent) -> QWidget* { return new TfrmInpuKestravin(parent); });
    core::RegisterWindowClass("TfrmDREDeflt", [](QWidget* parent) -> QWidget* { return new TfrmDREDeflt(parent); });
    core::RegisterWindowClass("TfrmTBill", [](QWidget* parent) -> QWidget* { return new TfrmTBill(parent); });
    core::RegisterWindowClass("TdlgCrossE", [](QWidget* parent) -> QWidget* { return new TdlgCrossE(parent); });
    core::RegisterWindowClass("TfrmIncremental",
                              [](QWidget* parent) -> QWidget* { return new TfrmIncremental(parent); });
    core::RegisterWindowClass("TfrmIncrementalB",
                              [](QWidget* parent) -> QWidget* { return new TfrmIncrementalB(parent); });
    // The unnamed parameter drops the caller's widget, as for TfrmInpuBorr; handing it on would
    // tie the editor to whichever window asked for it.
    core::RegisterWindowClass("TfrmInveInp2", [](QWidget*) -> QWidget* { return new TfrmInveInp2(nullptr); });
    core::RegisterWindowClass("TfrmAmortization",
                              [](QWidget* parent) -> QWidget* { return new TfrmAmortization(parent); });
    core::RegisterWindowClass("TfrmDBD", [](QWidget* parent) -> QWidget* { return new TfrmDBD(parent); });
    core::RegisterWindowClass("TfrmPmtCalc", [](QWidget* parent) -> QWidget* { return new TfrmPmtCalc(parent); });
    // The string follows the class name exactly, which here has no "frm" after the T.
    core::RegisterWindowClass("TUtilPrimePlus", [](QWidget* parent) -> QWidget* { return new TUtilPrimePlus(parent); });
}

} // namespace records
