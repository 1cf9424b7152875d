#include "documents/Windows.h"

#include "core/Placeholders.h"
#include "documents/AcctLinkWindows.h"
#include "documents/CalyxIn.h"
#include "documents/CsvImportWindow.h"
#include "documents/DocMaint.h"
#include "documents/DocPrep.h"
#include "documents/ExportImport.h"
#include "documents/FannieMaeWindow.h"
#include "documents/Wptable.h"

namespace documents {

void RegisterWindows()
{
    core::RegisterWindowClass("TfrmDocPrep", [](QWidget* parent) -> QWidget* { return new TfrmDocPrep(parent); });
    core::RegisterWindowClass("TfrmDocMaint", [](QWidget* parent) -> QWidget* { return new TfrmDocMaint(parent); });
    core::RegisterWindowClass("TfrmAcctLinkExp",
                              [](QWidget* parent) -> QWidget* { return new TfrmAcctLinkExp(parent); });
    core::RegisterWindowClass("TfrmCalyxIn", [](QWidget* parent) -> QWidget* { return new TfrmCalyxIn(parent); });
    core::RegisterWindowClass("TfrmUTIL_LOAN_IN",
                              [](QWidget* parent) -> QWidget* { return new TfrmUTIL_LOAN_IN(parent); });
    core::RegisterWindowClass("TfrmInvestorImport",
                              [](QWidget* parent) -> QWidget* { return new TfrmInvestorImport(parent); });
    core::RegisterWindowClass("TfrmUTIL_UULD", [](QWidget* parent) -> QWidget* { return new TfrmUTIL_UULD(parent); });
    core::RegisterWindowClass("TfrmUTIL_FNMAE32",
                              [](QWidget* parent) -> QWidget* { return new TfrmUTIL_FNMAE32(parent); });
    core::RegisterWindowClass("TdlgExportImport",
                              [](QWidget* parent) -> QWidget* { return new TdlgExportImport(parent); });
    core::RegisterWindowClass("TfrmWptable", [](QWidget* parent) -> QWidget* { return new TfrmWptable(parent); });
}

} // namespace documents
