#pragma once
// The investor and servicing report dialogs as rows over the dialog base: the direct deposit
// letter, fees collected, investor portfolio, share report, investor listing, escrow deposit slip,
// investor assessment and sub servicing reports.
#include "reports/BorrowerDialogs.h"
#include "reports/InvestorServicing.h"

#include <string_view>
#include <vector>

namespace reports {

const std::vector<DialogSpec>& InvestorServicingDialogSpecs();
const DialogSpec* FindInvestorServicingDialog(std::string_view className);

} // namespace reports
