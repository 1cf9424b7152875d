#pragma once
// The pages of the investor window as data: each bound field of INVESTOR.DBF with the page and
// group it stands in, the kind of control, its caption, the control's object name and a hint.
// The window builds its pages from these tables; tests check them against the table layout.
#include "records/InpuBorrPages.h"

#include <span>

namespace records {

// Where a control stands in its group: in the next of the two cells of a row, on a line of its
// own across the row, or beside the control before it on that line (city, state and ZIP).
enum class FieldPlace { Cell, Line, Beside };

struct InvestorField {
    const char* page;     // PageInfo::name
    const char* group;    // caption of the group box it stands in ("" none)
    const char* field;
    FieldControl control;
    const char* caption;  // the text beside or on the control ("" none)
    const char* name;     // the control's object name
    const char* hint;
    bool upper;           // typed in capitals
    FieldPlace place = FieldPlace::Cell;
};

std::span<const PageInfo> InvestorWindowPages();
std::span<const InvestorField> InvestorWindowFields();

// The fixed values of the investor window's combo fields: {shown, stored}.
std::vector<ComboValue> InvestorComboValues(std::string_view field);

} // namespace records
