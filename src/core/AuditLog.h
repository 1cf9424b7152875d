#pragma once
// The audit log TAUD.DBF: one row per logged change of an account.
#include "base/Date.h"

#include <string_view>

class TData;

namespace core {

// Appends one audit row: ACCOUNT, ADD_EDIT (kind: "ADD", "EDIT" or "DEL"), ENTRY (cut to its 30
// characters by the field), USER (the logged-on user) and ENTRY_DAY (today). tblTaud is acquired
// and given back also when the row cannot be written; the failure then reaches the caller.
void WriteAuditLog(TData& data, std::string_view account, std::string_view kind, std::string_view entry,
                   base::Date today = base::Date::today());

} // namespace core
