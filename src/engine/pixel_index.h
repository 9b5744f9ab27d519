#pragma once

#include <climits>

namespace zentriscal {

// A position becomes a pixel index by truncation toward zero: 3.9 gives 3,
// -0.7 gives 0, -3.7 gives -3. Positions beyond the int range, and NaN, give
// INT_MIN, which lies outside every picture.
inline int TruncToPixel(double position)
{
    if (!(position > -2147483648.0 && position < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(position);
}

} // namespace zentriscal
