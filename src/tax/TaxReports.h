#pragma once
// The investor 1099 listing and the recipient's statements: a work table filled by the payee
// routine of the file, so listing, form and file cannot differ.
#include "reports/ReportDialog.h"
#include "tax/Inv1099.h"

#include <string>

class TData;

namespace tax {

// The work table's field list (TEMP<user>.DBF: the names are wider than TRPT_GEN.DBF's columns).
extern const char* const k1099TableFields;

// The TIN as a listing shows it: "MISSING" when the file gets none (FiledTin); below level 4
// masked to its last four digits ("***-**-6789"); else as stored. With `usTin` off (the Canadian
// T5) any number of nine digits is shown.
std::string ShownTin(const std::string& stored, bool showTin, bool foreign = false, bool usTin = true);
// "***-**-6789", or "MISSING".
std::string MaskedTin(const std::string& stored, bool foreign = false, bool usTin = true);

// What the listings show of a payee that cannot be filed: each problem's field and why, joined
// by "; " (empty when it can be filed).
std::string ProblemsText(const std::vector<PayeeProblem>& problems);

// "Smith, John" when the name's last word is the investor's reference name (a person, no
// company); else the name as stored.
std::string LastNameFirst(const std::string& name, const std::string& refName, const std::string& company);

// One row per reported investor. `usTin` off fills the Canadian T5's table (the number as stored).
void Fill1099Table(TData& data, const Inv1099Options& o, xbase::Table& table, bool showTin, bool usTin = true);

// The report formulas of the 1099 dialog, in their order.
reports::Formulas Inv1099Formulas(TData& data, const Inv1099Options& o, bool showTin);

// Fills the work table and runs "QV_1099R.Rpt" (listing) or "QV_1099F.Rpt" (forms).
void Run1099Report(TData& data, const Inv1099Options& o, bool form);

} // namespace tax
