#pragma once
// The pre-check report: the pending check entries that a check run with a given hold date would
// pay, each with the check it would go on, worked out by the check run's own rules without
// touching the entries.
#include "base/Date.h"
#include "servicing/BankAccount.h"

#include <string>

class TData;

namespace servicing {

// The report's work table in the data folder: the user's own ("TEMP" + the user's file name).
std::string PreCheckTablePath(const std::string& dataFolder, const std::string& userName);

// Writes the work table at path afresh (the layout of CHK_FILE.DBF): the entries of every
// investor held no later than holdDate, in the run's order, CHK_NUM the run's check count of
// the entry (1 for the first check), DIRECT_DEP as the run would set it; CHK_PAID as it stands
// (the entry still carries the number of a run that was not confirmed). Returns the rows
// written. CHK_FILE and INVESTOR are held meanwhile; nothing of them changes.
int BuildPreCheckTable(TData& data, base::Date holdDate, const std::string& path);

// The report's formulas: "Co_Name", the upper-cased company name quoted, and "HoldDate",
// Date ("yyyy, mm, dd").
ReportFormulas PreCheckFormulas(const std::string& companyName, base::Date holdDate);

} // namespace servicing
