#pragma once
// The 1098 and 1099-NEC listings and the recipients' statements: work tables filled by the payee
// routines of the files, so listing, form and file cannot differ.
#include "reports/ReportDialog.h"
#include "tax/Borr1098.h"
#include "tax/Vend1099.h"

#include <string>

class TData;

namespace tax {

// The work tables' field lists (TEMP<user>.DBF).
extern const char* const k1098TableFields;
extern const char* const kVendorTableFields;

// One row per reported borrower or vendor, the amounts as the file writes them (to the cent).
void Fill1098Table(TData& data, const Borr1098Options& o, xbase::Table& table, bool showTin);
void FillVendorTable(TData& data, const Vend1099Options& o, xbase::Table& table, bool showTin);

// The report formulas of the dialogs, in their order.
reports::Formulas Borr1098Formulas(TData& data, const Borr1098Options& o, bool inclBorrColl, bool inclPoints,
                                   bool showTin);
reports::Formulas Vendor1099Formulas(TData& data, const Vend1099Options& o, bool showTin);

// Fills the work table and runs the listing ("QV_1098R.Rpt") or the forms ("QV_1098F.Rpt").
void Run1098Report(TData& data, const Borr1098Options& o, bool form, bool inclBorrColl, bool inclPoints);
// Fills the work table and runs "QV_Es99R.Rpt" or "QV_Es99F.Rpt" ("QY_" when the first is missing).
void RunVendorReport(TData& data, const Vend1099Options& o, bool form);

} // namespace tax
