#pragma once

// Colours worked out plainly, for the tests to compare renders with: the
// sRGB curve in double precision, and how far apart two colours lie.

#include "graphics/colour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zentriscal::test {

// The linear light of an sRGB code (0 to 255), from 0 to 1.
inline double SrgbDecode(int code)
{
    const double v = code / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The sRGB code nearest linear light (0 to 1; beyond them, 0 or 255).
inline int SrgbEncode(double linear)
{
    const double v
        = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return std::clamp(int(std::lround(v * 255)), 0, 255);
}

// The largest difference of the red, green and blue codes of two colours
// (the top byte of a stored pixel plays no part).
inline int LargestChannelDifference(Colour a, Colour b)
{
    return std::max({ std::abs(int(RedOf(a)) - int(RedOf(b))),
        std::abs(int(GreenOf(a)) - int(GreenOf(b))), std::abs(int(BlueOf(a)) - int(BlueOf(b))) });
}

} // namespace zentriscal::test
