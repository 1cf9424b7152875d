/*
 * Ties window class names to functions that create the windows, so that code can open one by its
 * name alone. RegisterWindows has to run before the first of these names is looked up. The
 * functions capture nothing and build a new window on each call.
 */
#include "tax/Windows.h"

#include "core/Placeholders.h"
#include "tax/Inve1099.h"
#include "tax/Serv1098.h"
#include "tax/Serv1099.h"
#include "tax/RegulatoryWindows.h"
#include "tax/T5.h"
#include "tax/LoanStat.h"
#include "tax/Form856.h"

namespace tax {

void RegisterWindows()
{
    // The text is the lookup key and is not checked against the class, so renaming a class must
    // leave it as callers use it. Qt deletes a widget along with its parent; one created without a
    // parent belongs to the caller.
    core::RegisterWindowClass("TDlgInve1099", [](QWidget* parent) -> QWidget* { return new TDlgInve1099(parent); });
    core::RegisterWindowClass("TDlgBorr1098", [](QWidget* parent) -> QWidget* { return new TDlgBorr1098(parent); });
    core::RegisterWindowClass("TDlg1099", [](QWidget* parent) -> QWidget* { return new TDlg1099(parent); });
    core::RegisterWindowClass("TFrmT5", [](QWidget* parent) -> QWidget* { return new TFrmT5(parent); });
    core::RegisterWindowClass("TfrmThreshold", [](QWidget* parent) -> QWidget* { return new TfrmThreshold(parent); });
    core::RegisterWindowClass("TfrmNMLS", [](QWidget* parent) -> QWidget* { return new TfrmNMLS(parent); });
    core::RegisterWindowClass("TfrmInv_Questionnaire",
                              [](QWidget* parent) -> QWidget* { return new TfrmInv_Questionnaire(parent); });
    core::RegisterWindowClass("TDlgLoanStat", [](QWidget* parent) -> QWidget* { return new TDlgLoanStat(parent); });
    core::RegisterWindowClass("TDlgLStat852", [](QWidget* parent) -> QWidget* { return new TDlgLStat852(parent); });
    core::RegisterWindowClass("Tfrm856", [](QWidget* parent) -> QWidget* { return new Tfrm856(parent); });
}

} // namespace tax
