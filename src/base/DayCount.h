#pragma once
#include "base/Date.h"

namespace base {

// Days between two dates in either order, never negative, on the 30/360 count: (y2 - y1) * 360 +
// (m2 - m1) * 30 + (d2 - d1) with no end-of-month rule (January 31 to March 1 is 30). The interest
// of a loan on a 360-day year counts its days so; the report engine offers it as Days360.
int Days360(Date a, Date b);

} // namespace base
