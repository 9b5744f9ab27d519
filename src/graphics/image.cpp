#include "image.h"

#include "exceptions.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace zentriscal {

namespace {

// Pictures from this size on get memory mapped for them alone.
constexpr std::size_t kMappedFrom = std::size_t(4) << 20;

} // namespace

void PixelRelease::operator()(std::uint32_t* pixels) const
{
    if (mappedBytes > 0)
        ::munmap(pixels, mappedBytes);
    else
        delete[] pixels;
}

Image::PixelBuffer Image::AllocatePixels(std::size_t count)
{
    if (count == 0)
        return {};
    const std::size_t bytes = count * sizeof(std::uint32_t);
    if (bytes < kMappedFrom)
        return PixelBuffer(new std::uint32_t[count], PixelRelease {});
    void* memory
        = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    ::madvise(memory, bytes, MADV_HUGEPAGE); // a hint: without it, ordinary pages
#endif
    return PixelBuffer(static_cast<std::uint32_t*>(memory), PixelRelease { bytes });
}

Image::Image(int width, int height)
{
    canvas.Attach(nullptr, 0, 0);
    SetSize(width, height);
}

Image::Image(const Image& other)
{
    const std::size_t count = std::size_t(other.width_) * std::size_t(other.height_);
    pixels_ = AllocatePixels(count);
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
    if (width < 0 || height < 0 || std::int64_t(width) * std::int64_t(height) > kMaxPixels)
        throw PictureTooLargeError("Out of system resources");
    PixelBuffer pixels = AllocatePixels(std::size_t(width) * std::size_t(height));
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    canvas.Attach(pixels_.get(), width_, height_);
}

} // namespace zentriscal
