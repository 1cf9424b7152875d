#pragma once
// The trust bank accounts of BANKTRST.DBF: their names, which of them the program treats as the
// current trust account, and the rules that keep every register entry in the account it was
// made in.
#include <string>
#include <string_view>

class TData;

namespace trust {

// The servicing (collection) account, which Setup creates and the check run prints from.
inline constexpr const char* ServicingAccount = "SERVACCT";

// A trust name as it is stored: trimmed and upper-cased (the index orders it upper-cased).
std::string StoredTrustName(std::string_view typed);

// Whether a register row, a borrower or the company row names the account (compared
// upper-cased, as the tags are).
bool TrustNameInUse(TData& data, std::string_view name);

// Why a bank account row may not be stored with the name newName ("" when it may). oldName is
// the name the row has on file ("" for a new row).
std::string TrustNameRefusal(TData& data, std::string_view oldName, std::string_view newName);
// Why the bank account named name may not be deleted ("" when it may).
std::string TrustDeleteRefusal(TData& data, std::string_view name);

// Makes name the current trust account and, unless the user is read-only, stores it in the
// company row for the next start.
void MakeCurrentTrustAccount(TData& data, const std::string& name);

// Positions BANKTRST.DBF (held by the caller) on the row of the current trust account; false,
// and the table where it stood, when no row has that name.
bool ToCurrentTrustAccount(TData& data);

} // namespace trust
