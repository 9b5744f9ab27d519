#pragma once

#include "canvas.h"
#include "large_memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zentriscal {

// A picture held as one contiguous buffer of 32-bit pixels, row after row
// from the top, with a canvas to draw on it.
class Image
{
public:
    // The largest picture the program holds: 2^28 pixels (1 GiB of pixels).
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

    Image() { canvas.Attach(nullptr, 0, 0); }
    // A bitmap of the given size, every pixel white.
    Image(int width, int height);
    // A copy of the pixels, with a canvas of its own in its default state.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Gives the bitmap a new size with every pixel white. Throws
    // PictureTooLargeError for a size beyond kMaxPixels or a negative one.
    void SetSize(int width, int height);
    // The same, with pixels left as the memory comes: for a caller that
    // paints every pixel before anything reads one, so that the memory is
    // not filled first only to be painted over.
    void SetSizeUnfilled(int width, int height);

    // Raw rows for codecs and display: kOpaque | 0xRRGGBB per pixel.
    std::uint32_t* ScanLine(int y) { return pixels_.get() + std::size_t(y) * std::size_t(width_); }
    const std::uint32_t* ScanLine(int y) const
    {
        return pixels_.get() + std::size_t(y) * std::size_t(width_);
    }
    const std::uint32_t* Bits() const { return pixels_.get(); }

    Canvas canvas;

private:
    void Resize(int width, int height);

    // Large pictures' memory is mapped for them alone (LargeArray).
    LargeArray<std::uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace zentriscal
