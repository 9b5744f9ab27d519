// Writing BMP files: 24 bits per pixel, uncompressed, bottom-up, with the
// 40-byte info header and rows padded to four bytes. Files are written the
// safe way of safe_file_write.h.
//
// A picture without pixels (a width or height of 0) is written as a valid
// bitmap of that size with no pixel data; the reader reads it back as such.

#include "bmp_codec.h"

#include "safe_file_write.h"

#include <algorithm>
#include <vector>

namespace zentriscal {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::int32_t kPixelsPerMetre = 2835; // 72 pixels per inch
// Rows are gathered into a buffer of about this size before each write.
constexpr std::size_t kWriteChunk = 64 * 1024;

void Put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

} // namespace

void WriteBmp(const Image& bitmap, const ByteSink& sink)
{
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    // Image holds at most 2^28 pixels, so the sizes fit in 32 bits.
    const std::size_t rowBytes = std::size_t(width) * 3;
    const std::size_t stride = (rowBytes + 3) & ~std::size_t(3);
    const std::size_t imageSize = width > 0 ? stride * std::size_t(height) : 0;
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;

    // A buffer of whole rows (at least one), reused for every write.
    const std::size_t rowsPerChunk
        = std::max<std::size_t>(1, kWriteChunk / std::max<std::size_t>(stride, 1));
    std::vector<std::uint8_t> buffer(
        std::max(offset, stride * std::min<std::size_t>(rowsPerChunk, std::size_t(height))));

    std::uint8_t* h = buffer.data();
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, std::uint32_t(offset + imageSize));
    Put32(h + 6, 0);
    Put32(h + 10, std::uint32_t(offset));
    Put32(h + 14, kInfoHeaderSize);
    Put32(h + 18, std::uint32_t(width));
    Put32(h + 22, std::uint32_t(height));
    Put16(h + 26, 1); // planes
    Put16(h + 28, 24); // bits per pixel
    Put32(h + 30, 0); // BI_RGB
    Put32(h + 34, std::uint32_t(imageSize));
    Put32(h + 38, kPixelsPerMetre);
    Put32(h + 42, kPixelsPerMetre);
    Put32(h + 46, 0); // colours used
    Put32(h + 50, 0); // important colours
    sink(h, offset);

    if (width > 0 && height > 0) {
        std::fill(buffer.begin(), buffer.end(), 0); // row padding stays zero
        std::size_t filled = 0;
        for (int y = height - 1; y >= 0; --y) {
            const std::uint32_t* src = bitmap.ScanLine(y);
            std::uint8_t* dst = buffer.data() + filled;
            for (int x = 0; x < width; ++x, dst += 3) {
                const std::uint32_t pixel = src[x];
                dst[0] = std::uint8_t(pixel);
                dst[1] = std::uint8_t(pixel >> 8);
                dst[2] = std::uint8_t(pixel >> 16);
            }
            filled += stride;
            if (filled + stride > buffer.size() || y == 0) {
                sink(buffer.data(), filled);
                filled = 0;
            }
        }
    }
}

void WriteBmpFile(const Image& bitmap, const std::string& fileName)
{
    WriteFileSafely(fileName, [&bitmap](const ByteSink& sink) { WriteBmp(bitmap, sink); });
}

} // namespace zentriscal
