#pragma once
#include <string_view>

namespace core {

// Whether the installation's customer code (TData.CompanyAccount, or a copy of it a computation
// was handed) is `name`, the code of an installation with rules of its own. Blanks around the
// code do not count: the company row holds it as it was typed.
bool IsInstallation(std::string_view customerCode, std::string_view name);

} // namespace core
