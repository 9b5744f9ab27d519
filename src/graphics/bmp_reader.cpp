// Reading BMP files: the pixel data, after bmp_layout.cpp has read the headers.
//
// Choices for files that the format leaves open:
// - Pixels that RLE data leaves undefined (skipped by a delta, an early end
//   of line or an early end of the bitmap) are black.
// - A palette index beyond the file's colour table shows the table's first
//   entry.
// - The file must hold the pixel data that its header announces, checked
//   before the picture is allocated: for uncompressed data every row (the
//   last one may lack its padding), for RLE data at least one byte for every
//   127.5 pixels (the most that a two-byte run can produce is 255 pixels).
//   A file that falls short fails with FileReadError "Stream read error", the
//   same failure as a file cut short in its pixels.
// - RLE data that runs off the end of a row or above the top row fails with
//   InvalidPictureError "Bitmap image is not valid". RLE data that ends without an
//   end-of-bitmap marker before every row has been reached fails with
//   "Stream read error".
// - A picture beyond Image::kMaxPixels, or one that memory cannot hold,
//   fails with PictureTooLargeError "Out of system resources".
// - A width or height of 0 gives an empty bitmap of that size.

#include "bmp_codec.h"

#include "bmp_layout.h"
#include "bmp_source.h"
#include "exceptions.h"
#include "readable_file.h"
#include "vector_clones.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace zentriscal {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;
constexpr std::uint32_t kUndefined = kOpaque; // black

// Pixels of at least this many bytes are read in parts, one a core (at most
// kMaxParts): less is read before a thread would have started.
constexpr std::size_t kPartsFrom = 4 << 20;
constexpr int kMaxParts = 8;

int PartsFor(std::size_t bytes, int rows)
{
    if (bytes < kPartsFrom)
        return 1;
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, std::min(kMaxParts, rows));
}

[[noreturn]] void NotValid()
{
    throw InvalidPictureError(kBitmapNotValid);
}
[[noreturn]] void CutShort()
{
    throw FileReadError("Stream read error");
}

std::uint32_t Load16(const std::uint8_t* p)
{
    return std::uint32_t(p[0] | (p[1] << 8));
}
std::uint32_t Load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

// A row of 24-bit pixels (blue, green, red) as opaque 32-bit ones: four
// pixels at a time by one byte shuffle where sixteen bytes can be read
// within the row (the last row may lack its padding), the rest one at a
// time.
ZENTRISCAL_VECTOR_CLONES void ExpandRow(const std::uint8_t* src, int width, std::uint32_t* dst)
{
    int x = 0;
    // The shuffle makes the pixels' bytes in memory order: little-endian.
    for (; std::endian::native == std::endian::little && x + 6 <= width; x += 4, src += 12) {
        Bytes16 bytes;
        std::memcpy(&bytes, src, sizeof bytes);
        Bytes16 four = __builtin_shufflevector(
            bytes, bytes, 0, 1, 2, 12, 3, 4, 5, 12, 6, 7, 8, 12, 9, 10, 11, 12);
        four |= Bytes16 { 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF };
        std::memcpy(dst + x, &four, sizeof four);
    }
    for (; x < width; ++x, src += 3)
        dst[x] = kOpaque | (std::uint32_t(src[2]) << 16) | (std::uint32_t(src[1]) << 8) | src[0];
}

// A channel's eight-bit values for every value of its bits (up to 16 bits),
// or the arithmetic for wider channels.
class ChannelScale
{
public:
    explicit ChannelScale(const BmpChannel& channel)
        : channel_(channel)
    {
        if (channel.bits <= 16) {
            const std::uint32_t max = (std::uint32_t(1) << channel.bits) - 1;
            table_.resize(std::size_t(max) + 1);
            for (std::uint32_t v = 0; v <= max; ++v)
                table_[v] = std::uint8_t(max == 0 ? 0 : Scale(v, max));
        }
    }

    bool Narrow() const { return channel_.bits <= 16; }

    std::uint32_t FromTable(std::uint32_t pixel) const
    {
        return table_[(pixel & channel_.mask) >> channel_.shift];
    }

    std::uint32_t Computed(std::uint32_t pixel) const
    {
        if (channel_.bits == 0)
            return 0;
        const std::uint64_t max = (std::uint64_t(1) << channel_.bits) - 1;
        return Scale((pixel & channel_.mask) >> channel_.shift, max);
    }

private:
    // round(v * 255 / max), halves rounded up.
    static std::uint32_t Scale(std::uint64_t v, std::uint64_t max)
    {
        return std::uint32_t((v * 510 + max) / (2 * max));
    }

    BmpChannel channel_;
    std::vector<std::uint8_t> table_;
};

class PixelDecoder
{
public:
    PixelDecoder(BmpSource& source, const BmpLayout& layout, Image& bitmap)
        : source_(source)
        , layout_(layout)
        , bitmap_(bitmap)
        , width_(layout.width)
        , height_(layout.height)
    { }

    void Uncompressed();
    void Rle();

private:
    using Row = std::uint32_t*;

    // The bytes of a row with its padding, for 24 bits, 32 bits or a palette.
    std::size_t PlainStride() const;
    // Rows first .. end - 1 of the file (24 bits, plain 32 bits or a
    // palette), read from source, which stands at row first.
    void PlainRows(BmpSource& source, int first, int end) const;

    void PalettedRow(const std::uint8_t* src, Row dst) const;
    void MaskedRows();
    // Row y of the picture for the n-th row of the file.
    Row FileRow(int n) const { return bitmap_.ScanLine(layout_.topDown ? n : height_ - 1 - n); }

    // Reads the next byte of RLE data; the data must not end here.
    int Byte()
    {
        const int c = source_.Next();
        if (c < 0)
            CutShort();
        return c;
    }

    BmpSource& source_;
    const BmpLayout& layout_;
    Image& bitmap_;
    const int width_;
    const int height_;
};

void PixelDecoder::PalettedRow(const std::uint8_t* src, Row dst) const
{
    const std::uint32_t* palette = layout_.palette.data();
    const int bits = layout_.bitCount;
    if (bits == 8) {
        for (int x = 0; x < width_; ++x)
            dst[x] = palette[src[x]];
        return;
    }
    if (bits == 4) {
        int x = 0;
        for (; x + 1 < width_; x += 2) {
            const std::uint8_t b = *src++;
            dst[x] = palette[b >> 4];
            dst[x + 1] = palette[b & 15];
        }
        if (x < width_)
            dst[x] = palette[*src >> 4];
        return;
    }
    // 1 or 2 bits: the leftmost pixel in the highest bits of each byte.
    const int perByte = 8 / bits;
    const unsigned valueMask = (1u << bits) - 1;
    int x = 0;
    while (x < width_) {
        const unsigned b = *src++;
        const int n = std::min(perByte, width_ - x);
        for (int k = 0; k < n; ++k)
            dst[x + k] = palette[(b >> (8 - bits * (k + 1))) & valueMask];
        x += n;
    }
}

template <int Bytes, bool Narrow>
void MaskedRow(const std::uint8_t* src, std::uint32_t* dst, int width, const ChannelScale& red,
    const ChannelScale& green, const ChannelScale& blue)
{
    for (int x = 0; x < width; ++x, src += Bytes) {
        const std::uint32_t v = Bytes == 2 ? Load16(src) : Load32(src);
        if constexpr (Narrow)
            dst[x] = kOpaque | (red.FromTable(v) << 16) | (green.FromTable(v) << 8)
                | blue.FromTable(v);
        else
            dst[x]
                = kOpaque | (red.Computed(v) << 16) | (green.Computed(v) << 8) | blue.Computed(v);
    }
}

void PixelDecoder::MaskedRows()
{
    const int bytes = layout_.bitCount / 8;
    const std::size_t rowBytes = std::size_t(width_) * std::size_t(bytes);
    const std::size_t stride = (rowBytes + 3) & ~std::size_t(3);
    const ChannelScale red(layout_.red), green(layout_.green), blue(layout_.blue);
    const bool narrow = red.Narrow() && green.Narrow() && blue.Narrow();
    for (int n = 0; n < height_; ++n) {
        const std::uint8_t* src = source_.Take(n + 1 < height_ ? stride : rowBytes);
        if (!src)
            CutShort();
        const Row dst = FileRow(n);
        if (bytes == 2)
            MaskedRow<2, true>(src, dst, width_, red, green, blue);
        else if (narrow)
            MaskedRow<4, true>(src, dst, width_, red, green, blue);
        else
            MaskedRow<4, false>(src, dst, width_, red, green, blue);
    }
}

void PixelDecoder::Uncompressed()
{
    const int bits = layout_.bitCount;
    const bool plain32 = bits == 32 && layout_.red.mask == 0xFF0000 && layout_.green.mask == 0xFF00
        && layout_.blue.mask == 0xFF;
    if ((bits == 16 || bits == 32) && !plain32) {
        MaskedRows();
        return;
    }
    const std::size_t stride = PlainStride();
    // A large picture is read and converted in parts on every core, each
    // part from its own place in the file (the size was checked before).
    const int parts = PartsFor(stride * std::size_t(height_), height_);
    const auto partStart = [&](int part) { return int(std::int64_t(height_) * part / parts); };
    const std::uint64_t start = source_.Position();
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
    std::vector<std::jthread> helpers;
    int helped = 1;
    try {
        for (; helped < parts; ++helped) {
            helpers.emplace_back([&, part = helped] {
                try {
                    BmpSource own = source_.At(start + std::uint64_t(partStart(part)) * stride);
                    PlainRows(own, partStart(part), partStart(part + 1));
                } catch (...) {
                    failures[std::size_t(part)] = std::current_exception();
                }
            });
        }
    } catch (const std::system_error&) {
        // No more threads: the rest is read here.
    }
    PlainRows(source_, 0, partStart(1));
    if (helped < parts) {
        BmpSource rest = source_.At(start + std::uint64_t(partStart(helped)) * stride);
        PlainRows(rest, partStart(helped), height_);
    }
    helpers.clear(); // joins them
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

std::size_t PixelDecoder::PlainStride() const
{
    const std::size_t rowBytes = (std::size_t(width_) * std::size_t(layout_.bitCount) + 7) / 8;
    return (rowBytes + 3) & ~std::size_t(3);
}

void PixelDecoder::PlainRows(BmpSource& source, int first, int end) const
{
    const int bits = layout_.bitCount;
    const std::size_t rowBytes = (std::size_t(width_) * std::size_t(bits) + 7) / 8;
    const std::size_t stride = PlainStride();
    for (int n = first; n < end; ++n) {
        // The last row may lack its padding.
        const std::uint8_t* src = source.Take(n + 1 < height_ ? stride : rowBytes);
        if (!src)
            CutShort();
        const Row dst = FileRow(n);
        if (bits == 24) {
            ExpandRow(src, width_, dst);
        } else if (bits == 32) {
            for (int x = 0; x < width_; ++x, src += 4)
                dst[x] = kOpaque | (Load32(src) & 0xFFFFFF);
        } else {
            PalettedRow(src, dst);
        }
    }
}

// RLE8, RLE4 and RLE24, bottom-up. Each step is a pair of bytes: a run of
// `count` pixels of one value, or an escape (0) followed by end of line (0),
// end of bitmap (1), a move right and up (2, dx, dy) or `count` literal
// pixels (3..255) padded to an even number of bytes.
void PixelDecoder::Rle()
{
    using Coding = BmpLayout::Coding;
    const Coding coding = layout_.coding;
    const std::uint32_t* palette = layout_.palette.data();
    std::fill(bitmap_.ScanLine(0), bitmap_.ScanLine(0) + std::size_t(width_) * std::size_t(height_),
        kUndefined);

    int x = 0;
    int row = 0; // counted from the bottom
    while (row < height_) {
        const int first = source_.Next();
        if (first < 0) {
            // Data without an end marker is complete only once the top row
            // is full.
            if (row == height_ - 1 && x == width_)
                return;
            CutShort();
        }
        const int second = Byte();
        if (first > 0) {
            const int count = first;
            if (count > width_ - x)
                NotValid();
            Row dst = bitmap_.ScanLine(height_ - 1 - row) + x;
            if (coding == Coding::Rle8) {
                std::fill(dst, dst + count, palette[second]);
            } else if (coding == Coding::Rle4) {
                const std::uint32_t pair[2] = { palette[second >> 4], palette[second & 15] };
                for (int k = 0; k < count; ++k)
                    dst[k] = pair[k & 1];
            } else {
                const int green = Byte();
                const int red = Byte();
                std::fill(dst, dst + count,
                    kOpaque | (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8)
                        | std::uint32_t(second));
            }
            x += count;
            continue;
        }
        switch (second) {
        case 0: // end of line
            x = 0;
            ++row;
            break;
        case 1: // end of bitmap
            return;
        case 2: { // move
            const int dx = Byte();
            const int dy = Byte();
            if (dx > width_ - x || dy > height_ - row)
                NotValid();
            x += dx;
            row += dy;
            break;
        }
        default: { // literal pixels
            const int count = second;
            if (count > width_ - x)
                NotValid();
            std::size_t bytes = std::size_t(count);
            if (coding == Coding::Rle4)
                bytes = (bytes + 1) / 2;
            else if (coding == Coding::Rle24)
                bytes *= 3;
            const std::uint8_t* src = source_.Take(bytes);
            if (!src)
                CutShort();
            Row dst = bitmap_.ScanLine(height_ - 1 - row) + x;
            if (coding == Coding::Rle8) {
                for (int k = 0; k < count; ++k)
                    dst[k] = palette[src[k]];
            } else if (coding == Coding::Rle4) {
                for (int k = 0; k < count; ++k)
                    dst[k] = palette[(k & 1) ? (src[k / 2] & 15) : (src[k / 2] >> 4)];
            } else {
                for (int k = 0; k < count; ++k, src += 3)
                    dst[k] = kOpaque | (std::uint32_t(src[2]) << 16) | (std::uint32_t(src[1]) << 8)
                        | src[0];
            }
            x += count;
            if (bytes & 1)
                source_.Next(); // padding; its absence at the very end is harmless
            break;
        }
        }
    }
}

std::unique_ptr<Image> Decode(BmpSource& source)
{
    const BmpLayout layout = ReadBmpLayout(source);
    const std::uint64_t width = std::uint64_t(layout.width);
    const std::uint64_t height = std::uint64_t(layout.height);
    const std::uint64_t pixels = width * height;
    const bool rle = layout.coding == BmpLayout::Coding::Rle8
        || layout.coding == BmpLayout::Coding::Rle4 || layout.coding == BmpLayout::Coding::Rle24;

    if (pixels > 0) {
        const std::uint64_t available = source.Remaining();
        if (rle) {
            if (pixels > (available / 2 + 1) * 255)
                CutShort();
        } else {
            const std::uint64_t rowBytes = (width * std::uint64_t(layout.bitCount) + 7) / 8;
            const std::uint64_t stride = (rowBytes + 3) & ~std::uint64_t(3);
            if (stride * (height - 1) + rowBytes > available)
                CutShort();
        }
    }

    auto bitmap = std::make_unique<Image>();
    try {
        // Uncompressed data gives every pixel (RLE fills its own first):
        // the picture's memory is not filled white only to be painted over.
        bitmap->SetSizeUnfilled(layout.width, layout.height);
    } catch (const std::bad_alloc&) {
        throw PictureTooLargeError("Out of system resources");
    }
    if (pixels == 0)
        return bitmap;

    PixelDecoder decoder(source, layout, *bitmap);
    if (rle)
        decoder.Rle();
    else
        decoder.Uncompressed();
    return bitmap;
}

} // namespace

std::unique_ptr<Image> DecodeBmp(const std::uint8_t* data, std::size_t size)
{
    BmpSource source(data, size);
    return Decode(source);
}

std::unique_ptr<Image> ReadBmpFile(const std::string& fileName)
{
    return ReadBmpFile(ReadableFile(fileName));
}

std::unique_ptr<Image> ReadBmpFile(const ReadableFile& file)
{
    BmpSource source(file.Descriptor(), file.Size());
    return Decode(source);
}

} // namespace zentriscal
