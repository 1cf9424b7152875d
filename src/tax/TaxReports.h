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

// The TIN as a listing shows it: "MISSING" when blank or not 9 digits; below level 4 masked to its
// last four digits ("***-**-6789"); else as stored.
std::string ShownTin(const std::string& stored, bool showTin);
// "***-**-6789", or "MISSING".
std::string MaskedTin(const std::string& stored);

// One row per reported investor.
void Fill1099Table(TData& data, const Inv1099Options& o, xbase::Table& table, bool showTin);

// The report formulas of the 1099 dialog, in their order.
reports::Formulas Inv1099Formulas(TData& data, const Inv1099Options& o, bool showTin);

// Fills the work table and runs "QV_1099R.Rpt" (listing) or "QV_1099F.Rpt" (forms).
void Run1099Report(TData& data, const Inv1099Options& o, bool form);

} // namespace tax
