#pragma once
// What the company Setup window computes, without windows: the option strings to and from its
// boxes, the servicing fee kind, the servicing bank account row, the password boxes and the
// debug switch file.
#include <array>
#include <string>
#include <string_view>

class TData;

namespace xbase {
class Table;
}

namespace core {

// The texts of the 30 boxes of the "Advanced" page: box n holds character n of DEF_PPP2 padded
// to 40 (a blank shows as one blank).
std::array<std::string, 30> AdvancedOptionBoxes(std::string_view defPpp2);
// DEF_PPP2 as Setup stores it: the 30 box texts joined, an empty box counting as one blank
// (positions 31 to 40 are left off, so they become blank).
std::string AdvancedOptionString(const std::array<std::string, 30>& boxes);

// The 31 check boxes of the "A.P.R. Fees" page: box n ticked when character n of DEF_PPP is "Y".
std::array<bool, 31> AprFeeBoxes(std::string_view defPpp);
// DEF_PPP as Setup stores it: 40 characters, "Y" at each ticked position, blanks elsewhere.
std::string AprFeeString(const std::array<bool, 31>& boxes);

// DEF_D_P as Setup stores it: "$" stays, anything else becomes "%".
std::string ServicingFeeKind(std::string_view defDP);

// The value a pick-list text gives its box: its first character ("" for an empty text).
std::string PickListValue(std::string_view text);

// Puts the open BANKTRST.DBF on the row "SERVACCT", appending and posting that row first when
// the table has none. Raises xbase::Error.
void EnsureServicingAccount(xbase::Table& bankTrust);
// Puts the open BANKTRST.DBF on the row "SERVACCT"; false (cursor unchanged) when there is none.
bool ToServicingAccount(xbase::Table& bankTrust);

// The text a password box or cell shows for a stored password: a mark when one is set, nothing
// when none is. Never the stored value or its hash.
inline constexpr std::string_view PasswordMark = "********";
std::string ShownPassword(std::string_view stored);

enum class PasswordChange {
    Unchanged,  // nothing typed: the stored value stays byte for byte
    Stored,     // the typed password replaced the stored value by its hash
    Removed,    // the box was emptied: no password is set any longer
    Refused,    // the field cannot hold a hash (an old layout); the stored value stays
};

// Applies what was typed into a password box to a field of the current row (put into edit mode
// when it is not; the caller posts). `typed` is nothing when the box was left as it was. A
// refusal says so through the prompt service, naming the field's caption.
PasswordChange ApplyPasswordBox(xbase::Table& table, std::string_view field, const std::string* typed,
                                std::string_view caption);

// The message of a refused password: the field keeps its value until the tables are updated.
std::string PasswordNeedsUpdateMessage(std::string_view caption);


// Creates "debug.txt" in the folder when it is not there; false (after the message
// "Unexpected error have occured during file creation") when it cannot be created.
bool CreateDebugSwitchFile(const std::string& folder);

} // namespace core
