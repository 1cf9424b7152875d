/*
 * Trims only the customer code; the name must match exactly, case included.
 */
#include "core/Installation.h"

#include "base/Trim.h"

namespace core {

bool IsInstallation(std::string_view customerCode, std::string_view name)
{
    return base::trim(customerCode) == name;
}

} // namespace core
