#include "core/FormCRpt.h"

TfrmCRpt* frmCRpt = nullptr;
