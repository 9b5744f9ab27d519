#pragma once

#include "graphics/bitmap.h"

namespace zentriscal {

// The picture resized to width x height (each at least 1) through FFmpeg's
// scaler: bicubic where it grows, averaging where it shrinks. Every pixel
// comes out opaque.
TBitmap ScaledPicture(const TBitmap& picture, int width, int height);

} // namespace zentriscal
