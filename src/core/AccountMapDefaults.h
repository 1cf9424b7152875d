#pragma once
// The rows a new ACCTLINK.DBF starts with: one per GL number the accounting export posts to,
// with its category and what is posted there, and no accounting-package name yet, so that the
// first export asks the user to map every account.
#include <string_view>
#include <vector>

namespace xbase {
class Table;
}

namespace core {

struct AccountMapDefault {
    int gl;
    std::string_view category;    // GL_CAT
    std::string_view definition;  // ACCT_DEF
};

const std::vector<AccountMapDefault>& DefaultAccountMap();

// Appends the default rows to the open ACCTLINK.DBF and posts each. Raises xbase::Error.
void AddDefaultAccountMap(xbase::Table& acctLink);

} // namespace core
