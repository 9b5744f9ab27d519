#pragma once

// The rows of a PNG's image data, made from a bitmap's rows: each pixel's
// red, green and blue bytes (8-bit RGB, no alpha: the bitmaps hold opaque
// pictures), behind the filter byte that the row's filter type is chosen by.
//
// The filter type is chosen per row as libpng and ImageMagick choose it for
// a truecolour picture: every one of the five types (None, Sub, Up, Average,
// Paeth) is tried, and the one whose filtered bytes, read as signed numbers,
// have the least sum of magnitudes wins (the earliest type on a tie).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentriscal {

class PngRowFilter
{
public:
    explicit PngRowFilter(int width);

    // Bytes of one filtered row: the filter type, then 3 bytes a pixel.
    std::size_t RowBytes() const { return rowBytes_; }

    // Filters the bitmap row `row` (0xAARRGGBB pixels, alpha ignored) below
    // `above` (nullptr for the picture's first row) into out, RowBytes()
    // long. Rows filtered one after the other are converted to RGB once.
    void Filter(const std::uint32_t* above, const std::uint32_t* row, std::uint8_t* out);

private:
    std::size_t rowBytes_;
    std::vector<std::uint8_t> above_; // RGB bytes of the row above, zero for none
    std::vector<std::uint8_t> current_; // RGB bytes of the row
    std::vector<std::uint8_t> candidates_; // one filtered row a filter type
    const std::uint32_t* lastRow_ = nullptr; // the row current_ holds, if any
};

} // namespace zentriscal
