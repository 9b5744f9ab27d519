#pragma once

#include "common/reference_kaleidoscope.h"
#include "graphics/image.h"

#include <gtest/gtest.h>

namespace zentriscal::test {

// The colours of a bitmap as a plain picture.
inline ReferencePicture ReferenceOf(const Image& bitmap)
{
    ReferencePicture picture { bitmap.Width(), bitmap.Height(), {} };
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            picture.rgb.push_back(bitmap.canvas.GetPixel(x, y));
    return picture;
}

// Compares a bitmap with a picture pixel for pixel, in the columns from
// firstColumn to lastColumn (all by default); names the first difference.
inline ::testing::AssertionResult SamePicture(
    const Image* actual, const ReferencePicture& expected, int firstColumn = 0, int lastColumn = -1)
{
    if (!actual)
        return ::testing::AssertionFailure() << "no bitmap";
    if (actual->Width() != expected.width || actual->Height() != expected.height)
        return ::testing::AssertionFailure()
            << "size " << actual->Width() << " x " << actual->Height() << ", expected "
            << expected.width << " x " << expected.height;
    if (lastColumn < 0)
        lastColumn = expected.width - 1;
    long differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < expected.height; ++y)
        for (int x = firstColumn; x <= lastColumn; ++x)
            if (actual->canvas.GetPixel(x, y) != expected.rgb[std::size_t(y) * expected.width + x]
                && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << differing << " pixels differ, the first at (" << firstX << ", " << firstY << ")";
}

} // namespace zentriscal::test
