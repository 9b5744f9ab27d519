/*
 * Manages an image's pixel buffer and keeps its canvas pointing at it. Both ways of setting a size
 * go through Resize, which drops the old pixels.
 */
#include "image.h"

#include "exceptions.h"

#include <algorithm>
#include <cstring>

namespace zentriscal {

Image::Image(int width, int height)
{
    canvas.Attach(nullptr, 0, 0);
    SetSize(width, height);
}

Image::Image(const Image& other)
{
    const std::size_t count = std::size_t(other.width_) * std::size_t(other.height_);
    pixels_ = AllocateLarge<std::uint32_t>(count);
    // An empty picture has a null buffer, which memcpy must not be given.
    if (count > 0)
        std::memcpy(pixels_.get(), other.pixels_.get(), count * sizeof(std::uint32_t));
    width_ = other.width_;
    height_ = other.height_;
    canvas.Attach(pixels_.get(), width_, height_);
}

void Image::SetSize(int width, int height)
{
    Resize(width, height);
    std::fill(pixels_.get(), pixels_.get() + std::size_t(width_) * std::size_t(height_),
        Canvas::StoredColour(kWhite));
}

void Image::SetSizeUnfilled(int width, int height)
{
    Resize(width, height);
}

void Image::Resize(int width, int height)
{
    // The product is taken in 64 bits, so it cannot overflow: 16384 x 16384 is exactly the limit
    // and passes, 16385 x 16384 throws.
    if (width < 0 || height < 0 || std::int64_t(width) * std::int64_t(height) > kMaxPixels)
        throw PictureTooLargeError("Out of system resources");
    // Allocated before any member changes, so a failure leaves the old picture whole.
    LargeArray<std::uint32_t> pixels
        = AllocateLarge<std::uint32_t>(std::size_t(width) * std::size_t(height));
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    canvas.Attach(pixels_.get(), width_, height_);
}

} // namespace zentriscal
