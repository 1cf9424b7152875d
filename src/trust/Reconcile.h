#pragma once
// Balancing a trust account against its bank statement: the marking view of the uncleared
// entries and its Find, the temporary marks made permanent, and the cleared balance. The
// statement comparison is core::CompareBalance, which the servicing account uses too. The
// table is the register showing one account (trust::ShowAccount); the filters below stand on
// top of that view.
#include "base/Currency.h"
#include "base/Date.h"

#include <functional>
#include <optional>
#include <string>

namespace xbase {
class Table;
}

namespace trust {

// The marking view: the account's entries not cleared yet.
inline constexpr const char* kUnclearedFilter = "EMPTY(CLEARED)";

// What the find panel holds; empty texts and a blank date set no condition.
struct ClearedFind {
    std::string deposit, checkNumber, checkAmount;
    base::Date entryDate;
};
// The marking view's filter narrowed by the find panel, the values validated and written as
// numeric and date literals. Nothing, and *error says which value is wrong, when one is no number.
std::optional<std::string> ClearedFindFilter(const ClearedFind& find, std::string* error);

// Whether a temporary mark stands for cleared: "X" in any case, blanks around it ignored.
bool ClearedMark(const std::string& mark);

// CLEARED_T := "X" on every row of the table's current view, first to last; the rows marked.
int MarkAllEntries(xbase::Table& trust1, const std::function<void()>& step = {});

// Every row of the table's current view with a temporary mark: CLEARED := "X", CLEARED_T blank.
// The rows committed.
int CommitClearedMarks(xbase::Table& trust1, const std::function<void()>& step = {});

// Over the table's current view: DEP_AMOUNT - CHK_AMOUNT of the cleared rows, transfers left out.
base::Currency ClearedBalance(xbase::Table& trust1);

// The rows the table's current view shows (the progress bar's maximum).
int ViewRows(xbase::Table& trust1);

} // namespace trust
