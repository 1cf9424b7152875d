/*
 * Stores password hashes in table fields, and only in character fields wide enough for the longest
 * hash.
 */
#include "core/Passwords.h"

#include "xbase/Table.h"

#include <sodium.h>

namespace core {

namespace {

// The hash library's own bound on its text form (without the terminating NUL).
constexpr int kLongestHash = crypto_pwhash_STRBYTES - 1;

// A missing field or one of another type counts as width 0, so both callers treat it as too
// narrow.
int FieldWidth(const xbase::Table& table, std::string_view field)
{
    const int i = table.fieldIndex(field);
    if (i < 0)
        return 0;
    const auto& def = table.fields()[static_cast<std::size_t>(i)];
    return def.type == xbase::FieldType::Char ? def.width : 0;
}

} // namespace

bool PasswordFieldHoldsHash(const xbase::Table& table, std::string_view field)
{
    return FieldWidth(table, field) >= kLongestHash;
}

bool SetPasswordField(xbase::Table& table, std::string_view field, std::string_view typed)
{
    const int width = FieldWidth(table, field);
    // Tested before hashing, so a field that cannot take the result costs no slow hash and the row
    // is not touched.
    if (width < kLongestHash)
        return false;
    const std::string hash = PasswordHash(typed);
    if (static_cast<int>(hash.size()) > width)
        return false;
    table.setString(field, hash);
    return true;
}

} // namespace core
