/*
 * Holds a picture as one block of 32-bit pixels owned by the bitmap, with a canvas that draws
 * straight into it. The canvas is only attached to the block, so each change of block or size must
 * be followed by a new Attach.
 */
#include "bitmap.h"

#include "exceptions.h"

#include <algorithm>
#include <cstring>

namespace zentriscal {

TBitmap::TBitmap(int width, int height)
{
    Canvas.Attach(nullptr, 0, 0);
    SetSize(width, height);
}

// The canvas is attached to the copy's own pixels, not to those of other. An empty picture keeps a
// null block.
TBitmap::TBitmap(const TBitmap& other)
    : TGraphic()
{
    const std::size_t count = std::size_t(other.width_) * std::size_t(other.height_);
    if (count > 0) {
        pixels_ = std::make_unique_for_overwrite<std::uint32_t[]>(count);
        std::memcpy(pixels_.get(), other.pixels_.get(), count * sizeof(std::uint32_t));
    }
    width_ = other.width_;
    height_ = other.height_;
    Canvas.Attach(pixels_.get(), width_, height_);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    return std::make_unique<TBitmap>(*this);
}

void TBitmap::SetSize(int width, int height)
{
    // Multiplied in 64 bits, so that large sides cannot overflow before the comparison.
    if (width < 0 || height < 0 || std::int64_t(width) * std::int64_t(height) > kMaxPixels)
        throw EOutOfResources("Out of system resources");
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::unique_ptr<std::uint32_t[]> pixels;
    if (count > 0) {
        pixels = std::make_unique_for_overwrite<std::uint32_t[]>(count);
        std::fill(pixels.get(), pixels.get() + count, TCanvas::StoredColour(clWhite));
    }
    // The old picture is given up only after the new block is allocated and filled, so a failed
    // allocation leaves the bitmap as it was.
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    Canvas.Attach(pixels_.get(), width_, height_);
}

} // namespace zentriscal
