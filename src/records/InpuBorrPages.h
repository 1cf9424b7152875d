#pragma once
// The pages of the borrower and loan window as data: each page with its caption, and each bound
// field with the page and group it stands in, its table and field, the kind of control, its
// caption, the control's object name, a display pattern over the data module's and a hint.
// The window builds its pages from these tables; tests check them against the table layouts.
#include <span>
#include <string_view>
#include <vector>

namespace records {

// The tables the window's fields are bound to.
enum class LoanTable : unsigned char { Borrower, Loan, Property, Commerc, Encumber, CrossP };

enum class FieldControl : unsigned char {
    Edit,        // text or number
    Password,    // text typed as bullets
    DateEdit,    // a date typed through the date mask
    DatePicker,  // a date typed or picked from a calendar (F8 stamps today)
    CheckBox,    // a logical field
    Combo,       // fixed values
    Lookup,      // the codes of a LOOKUP.DBF view
    Memo,
};

struct PageInfo {
    const char* name;     // the page's object name ("tsBorrowerPage1")
    const char* caption;  // its tab caption
};

struct PageField {
    const char* page;     // PageInfo::name
    const char* group;    // caption of the group box it stands in ("" none)
    LoanTable table;
    const char* field;
    FieldControl control;
    const char* caption;  // the text beside or on the control ("" none)
    const char* name;     // the control's object name
    const char* label;    // the caption label's object name when others refer to it ("" none)
    const char* format;   // display pattern over the data module's ("" none)
    const char* hint;
    bool readOnly;        // shown, not typed into (until a rule unlocks it)
};

// The pages in the order of the page control.
std::span<const PageInfo> LoanWindowPages();
// The bound fields, page by page in tab order.
std::span<const PageField> LoanWindowFields();

// The table file a LoanTable stands for ("BORROWER.DBF").
const char* LoanTableFile(LoanTable t);

// The fixed values of a combo field: {shown, stored}.
struct ComboValue {
    const char* shown;
    const char* stored;
};
std::vector<ComboValue> ComboValues(std::string_view field);

// The LOOKUP.DBF view behind a lookup field, by its data-module component name
// ("tblLupAmort" for TYPE_LOAN); nullptr when the field has none.
const char* LookupComponent(std::string_view field);

// The 41 closing-cost fees in the order of their positions in LOAN.PPP_1 and PPP_3 (position
// n is element n - 1).
std::span<const char* const> FeeFields();

} // namespace records
