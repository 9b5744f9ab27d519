#pragma once

#include "graphics/image.h"

namespace zentriscal {

// The picture resized to width x height (each at least 1) through FFmpeg's
// scaler: bicubic where it grows, averaging where it shrinks. Every pixel
// comes out opaque.
Image ScaledPicture(const Image& picture, int width, int height);

} // namespace zentriscal
