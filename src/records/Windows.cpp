#include "records/Windows.h"

#include "core/Placeholders.h"
#include "records/Active.h"
#include "records/InpuBorr.h"

namespace records {

void RegisterWindows()
{
    core::RegisterWindowClass("TfrmActive", [](QWidget* parent) -> QWidget* { return new TfrmActive(parent); });
    // The editor is a child of the main window's client area, whoever asks for it.
    core::RegisterWindowClass("TfrmInpuBorr", [](QWidget*) -> QWidget* { return new TfrmInpuBorr(nullptr); });
}

} // namespace records
