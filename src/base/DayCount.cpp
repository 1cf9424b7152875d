#include "base/DayCount.h"

#include <utility>

namespace base {

int Days360(Date a, Date b)
{
    if (b < a)
        std::swap(a, b);
    return (b.year() - a.year()) * 360 + (b.month() - a.month()) * 30 + (b.day() - a.day());
}

} // namespace base
