#pragma once
// Stored passwords: the user passwords of USERS.DBF and the company's check-printing and master
// passwords. Each is kept as a salted one-way hash (libsodium's crypto_pwhash_str, Argon2id at
// its interactive limits) of the password upper-cased, so passwords do not depend on case.
// Older data kept them in plain text; such a value is still accepted by an exact comparison.
//
// Nothing here logs, shows or keeps a password: the texts pass through and are dropped.
#include <string>
#include <string_view>

namespace xbase {
class Table;
}

namespace core {

// The typed password in the form it is compared and hashed in (upper case, Windows-1252).
std::string NormalizedPassword(std::string_view typed);

// Whether a stored value is a hash this program writes, rather than plain text of older data.
bool IsPasswordHash(std::string_view stored);

// A new salted hash of the (normalized) password. Raises std::runtime_error when the hash
// library cannot give one (it cannot start, or runs out of memory).
std::string PasswordHash(std::string_view typed);

// Whether the typed password matches its stored form: the hash verified, or the plain text of
// older data equal to the normalized password. An empty stored value matches an empty password.
bool PasswordMatches(std::string_view stored, std::string_view typed);

// Writes the stored form of typed into a character field of the current row (which must be
// being edited or inserted). A field narrower than the hash (a layout not yet updated) is left
// untouched and the result is false: a hash is never cut to fit.
bool SetPasswordField(xbase::Table& table, std::string_view field, std::string_view typed);

// Whether a hash fits into the field (its width is at least the longest form written).
bool PasswordFieldHoldsHash(const xbase::Table& table, std::string_view field);

} // namespace core
