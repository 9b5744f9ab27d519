// Writing BMP files: 24 bits per pixel, uncompressed, bottom-up, with the
// 40-byte info header and rows padded to four bytes. Files are written the
// safe way of safe_file_write.h.
//
// A picture without pixels (a width or height of 0) is written as a valid
// bitmap of that size with no pixel data; the reader reads it back as such.

#include "bmp_codec.h"

#include "safe_file_write.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>
#include <vector>

namespace zentriscal {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::int32_t kPixelsPerMetre = 2835; // 72 pixels per inch
// Rows are gathered into a buffer of about this size before each write.
constexpr std::size_t kWriteChunk = 64 * 1024;
// From this many bytes of pixels on, rows are converted beside the writing,
// in chunks of kOverlapChunk.
constexpr std::size_t kOverlapFrom = 4 << 20;
constexpr std::size_t kOverlapChunk = 1 << 20;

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

    // Chunks of whole rows (at least one), from the bottom row up. Two
    // buffers: while the sink takes one chunk, the next is converted into
    // the other on a thread of its own, where the picture is large.
    const bool overlap = imageSize >= kOverlapFrom;
    const std::size_t rowsPerChunk
        = std::max<std::size_t>(1, (overlap ? kOverlapChunk : kWriteChunk) / stride);
    const int chunks = int((std::size_t(height) + rowsPerChunk - 1) / rowsPerChunk);
    const std::size_t chunkBytes
        = stride * std::min<std::size_t>(rowsPerChunk, std::size_t(height));
    std::vector<std::uint8_t> buffers[2] = { std::vector<std::uint8_t>(chunkBytes, 0),
        std::vector<std::uint8_t>(overlap ? chunkBytes : 0, 0) };
    // Converts chunk k into the buffer and returns its bytes; row padding
    // stays zero.
    const auto convert = [&](int k, std::uint8_t* buffer) {
        const int top = height - 1 - int(std::size_t(k) * rowsPerChunk);
        const int bottom = std::max(0, top + 1 - int(rowsPerChunk));
        std::uint8_t* row = buffer;
        for (int y = top; y >= bottom; --y, row += stride) {
            const std::uint32_t* src = bitmap.ScanLine(y);
            std::uint8_t* dst = row;
            for (int x = 0; x < width; ++x, dst += 3) {
                const std::uint32_t pixel = src[x];
                dst[0] = std::uint8_t(pixel);
                dst[1] = std::uint8_t(pixel >> 8);
                dst[2] = std::uint8_t(pixel >> 16);
            }
        }
        return std::size_t(row - buffer);
    };
    if (!overlap) {
        for (int k = 0; k < chunks; ++k)
            sink(buffers[0].data(), convert(k, buffers[0].data()));
        return;
    }
    std::size_t ready = convert(0, buffers[0].data());
    for (int k = 0; k < chunks; ++k) {
        std::uint8_t* const current = buffers[k % 2].data();
        std::uint8_t* const next = buffers[(k + 1) % 2].data();
        std::size_t nextBytes = 0;
        {
            // Joined before the sink's exception leaves, and before the
            // buffers go.
            std::jthread converter;
            if (k + 1 < chunks) {
                try {
                    converter = std::jthread([&] { nextBytes = convert(k + 1, next); });
                } catch (const std::system_error&) {
                    nextBytes = convert(k + 1, next);
                }
            }
            sink(current, ready);
        }
        ready = nextBytes;
    }
}

void WriteBmpFile(const Image& bitmap, const std::string& fileName)
{
    WriteFileSafely(fileName, [&bitmap](const ByteSink& sink) { WriteBmp(bitmap, sink); });
}

} // namespace zentriscal
