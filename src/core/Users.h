#pragma once
// Logon and the company passwords, without windows: what the OK buttons of the logon dialog
// and the two password dialogs do. Messages go through the prompt service.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TData;

namespace core {

// Width of USERS.NAME: a typed name is looked up filled up with blanks to it.
inline constexpr int UserNameWidth = 8;

enum class LogonOutcome {
    LoggedOn,    // the user is logged on: the data module holds name, level and read-only state
    BlankName,   // no name was typed (the name edit takes the focus)
    Failed,      // refused (the reason was shown), or not added
    UserAdded,   // an unknown name became a new level-5 user, who now logs on with OK
};

// One OK of the logon dialog with what was typed (both upper-cased, as the edits do).
// A user found by name who is not logged on elsewhere (USERS.SETTINGS beginning with "W") and
// whose password matches is logged on and marked "W"; a password that older data kept in plain
// text is stored as a hash at the same time. An unknown name may be added as a level-5 user:
// while USERS.DBF holds no user, after the question and askMasterPassword; afterwards only
// when a master password is set, which askMasterPassword then asks for. A new name must hold
// only letters, digits and "_".
LogonOutcome LogonUser(TData& data, std::string_view typedName, std::string_view typedPassword,
                       const std::function<bool()>& askMasterPassword);

// The company password fields.
inline constexpr std::string_view CheckPrintingPasswordField = "CK_PASS";
inline constexpr std::string_view MasterPasswordField = "DEF_ACCT";

// Whether the company row holds a password in the field (empty: none is set); nullopt when the
// company row cannot be read. Acquires and releases tblCompany.
std::optional<bool> CompanyPasswordSet(TData& data, std::string_view field);

// Whether the typed password matches the company password in the field; tblCompany must be
// acquired. A plain-text password of older data that matches is stored as a hash, when the
// field can hold one and the user may write the company row (not a read-only user).
bool MatchCompanyPassword(TData& data, std::string_view field, std::string_view typed);

// The administrator (level 5) is told, once while the data module lives, that a plain-text
// password could not be stored as a hash because its field has the old width.
void NotePlainPasswordKept(TData& data);

} // namespace core
