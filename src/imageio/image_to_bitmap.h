#pragma once

#include "graphics/image.h"

#include <QImage>

#include <memory>

namespace zentriscal {

// Copies a decoded image into a new bitmap of the same size. A pixel with
// alpha a (of the largest value m) shows over white:
//   straight alpha:       c' = (c * a + m * (m - a)) / m
//   premultiplied alpha:  c' = min(c + m - a, m)
// computed exactly, and each channel of m = 2^n - 1 is then reduced to eight
// bits as round(c' * 255 / m), halves rounded up, in one step: the BMP
// reader's rounding for an opaque pixel of any channel width. Images of
// other formats (palettes, grey levels, ten-bit or floating-point channels)
// are converted by Qt, a strip of rows at a time, to eight or sixteen bits a
// channel first. Throws PictureTooLargeError for a picture beyond
// Image::kMaxPixels.
std::unique_ptr<Image> BitmapFromImage(const QImage& image);

} // namespace zentriscal
