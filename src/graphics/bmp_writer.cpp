// Writing BMP files: 24 bits per pixel, uncompressed, bottom-up, with the
// 40-byte info header and rows padded to four bytes. Files are written the
// safe way of safe_file_write.h.
//
// A picture without pixels (a width or height of 0) is written as a valid
// bitmap of that size with no pixel data; the reader reads it back as such.

#include "bmp_codec.h"

#include "safe_file_write.h"
#include "vector_clones.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace zentriscal {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::int32_t kPixelsPerMetre = 2835; // 72 pixels per inch
// Rows are gathered into a buffer of about this size before each write:
// few calls, and a buffer that stays in the cache.
constexpr std::size_t kWriteChunk = 256 * 1024;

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

// A row's pixels as blue, green, red bytes: four pixels at a time by one
// byte shuffle, which each vector clone builds from its own instructions.
ZENTRISCAL_VECTOR_CLONES void PackRow(const std::uint32_t* pixels, int width, std::uint8_t* out)
{
    int x = 0;
    // The shuffle takes the pixels' bytes in memory order: little-endian.
    for (; std::endian::native == std::endian::little && x + 4 <= width; x += 4, out += 12) {
        Bytes16 four;
        std::memcpy(&four, pixels + x, sizeof four);
        const Bytes16 packed = __builtin_shufflevector(
            four, four, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15);
        std::memcpy(out, &packed, 12);
    }
    for (; x < width; ++x, out += 3) {
        out[0] = std::uint8_t(pixels[x]);
        out[1] = std::uint8_t(pixels[x] >> 8);
        out[2] = std::uint8_t(pixels[x] >> 16);
    }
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

    std::array<std::uint8_t, kFileHeaderSize + kInfoHeaderSize> header {};
    std::uint8_t* h = header.data();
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
    if (imageSize == 0)
        return;

    // Chunks of whole rows (at least one), from the bottom row up, each
    // converted and then written while it is in the cache. Converting is
    // far quicker than the sink, so a thread beside it would only add the
    // cost of waking it for every chunk.
    const std::size_t rowsPerChunk = std::max<std::size_t>(1, kWriteChunk / stride);
    std::vector<std::uint8_t> buffer(
        stride * std::min<std::size_t>(rowsPerChunk, std::size_t(height)), 0);
    for (int top = height - 1; top >= 0;) {
        const int bottom = std::max(0, top + 1 - int(rowsPerChunk));
        std::uint8_t* row = buffer.data();
        for (int y = top; y >= bottom; --y, row += stride)
            PackRow(bitmap.ScanLine(y), width, row); // the row's padding stays zero
        sink(buffer.data(), std::size_t(row - buffer.data()));
        top = bottom - 1;
    }
}

void WriteBmpFile(const Image& bitmap, const std::string& fileName)
{
    WriteFileSafely(fileName, [&bitmap](const ByteSink& sink) { WriteBmp(bitmap, sink); });
}

} // namespace zentriscal
