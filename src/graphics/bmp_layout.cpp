/*
 * Reads everything in a BMP that comes before its pixels and turns it into a layout: size,
 * direction, coding, channel masks and colour table. The source is consumed strictly in file
 * order, from file header to info header, masks and table, and is left at the first pixel byte.
 * Contradictory or unsupported values end in InvalidPictureError, and a source that runs out ends
 * in FileReadError, so a returned layout has passed all the checks here.
 */
#include "bmp_layout.h"

#include "bmp_source.h"
#include "exceptions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace zentriscal {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Compression values of the Windows headers.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiAlphaBitFields = 6;
// In the 64-byte OS/2 2.x header, value 3 is Huffman 1D (not supported) and
// value 4 is 24-bit RLE.
constexpr std::uint32_t kOs2Rle24 = 4;

[[noreturn]] void NotValid()
{
    throw InvalidPictureError(kBitmapNotValid);
}
[[noreturn]] void CutShort()
{
    throw FileReadError("Stream read error");
}

// The file's numbers are little-endian; putting them together byte by byte works on any host and
// at any alignment.
std::uint16_t U16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}
std::int32_t I32(const std::uint8_t* p)
{
    return std::int32_t(U32(p));
}

const std::uint8_t* TakeOrCutShort(BmpSource& source, std::size_t n)
{
    const std::uint8_t* p = source.Take(n);
    if (!p)
        CutShort();
    return p;
}

// Besides choosing the formats, this bounds the size to 12 to 124, which the header buffer and the
// subtraction of 4 in ReadBmpLayout rely on.
bool KnownHeaderSize(std::uint32_t size)
{
    switch (size) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        return true;
    default:
        return false;
    }
}

// Splits a mask into shift and width: 0x03E0 gives shift 5 and 5 bits. A mask with a gap, such as
// 0x0500, has two bits set but a lowest run of one, and is rejected. A zero mask leaves the shift
// and width at their defaults.
BmpChannel Channel(std::uint32_t mask)
{
    BmpChannel channel;
    channel.mask = mask;
    if (mask != 0) {
        channel.shift = std::countr_zero(mask);
        channel.bits = std::popcount(mask);
        // Contiguous: the bits above the lowest set bit form one run.
        if (std::countr_one(mask >> channel.shift) != channel.bits)
            NotValid();
    }
    return channel;
}

void SetMasks(BmpLayout& layout, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    if (layout.bitCount == 16 && ((red | green | blue) >> 16) != 0)
        NotValid();
    // No bit may belong to two channels. One or two channels may be missing, but not all three.
    if ((red & green) || (red & blue) || (green & blue) || (red | green | blue) == 0)
        NotValid();
    layout.red = Channel(red);
    layout.green = Channel(green);
    layout.blue = Channel(blue);
}

} // namespace

BmpLayout ReadBmpLayout(BmpSource& source)
{
    const std::uint8_t* fileHeader = TakeOrCutShort(source, 14);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        NotValid();
    const std::uint64_t pixelOffset = U32(fileHeader + 10);

    const std::uint32_t headerSize = U32(TakeOrCutShort(source, 4));
    if (!KnownHeaderSize(headerSize))
        NotValid();
    // Zeroed at the full 124 bytes, so fields that a shorter header lacks read as 0. The copy
    // starts at 4, behind the size already read, which keeps the offsets below equal to those in
    // the file.
    std::uint8_t header[124] = {};
    std::memcpy(header + 4, TakeOrCutShort(source, headerSize - 4), headerSize - 4);

    const bool core = headerSize == 12;
    const bool os2 = headerSize == 16 || headerSize == 64;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t coloursUsed = 0;
    BmpLayout layout;
    // The 12-byte header has unsigned 16-bit sides and no compression field, so such a picture is
    // always uncompressed and bottom-up.
    if (core) {
        width = U16(header + 4);
        height = U16(header + 6);
        planes = U16(header + 8);
        layout.bitCount = U16(header + 10);
    } else {
        width = I32(header + 4);
        height = I32(header + 8);
        planes = U16(header + 12);
        layout.bitCount = U16(header + 14);
        compression = U32(header + 16); // zero in a 16-byte header
        coloursUsed = U32(header + 32);
    }

    // The smallest 32-bit height is refused because its negation does not fit an int. A width or
    // height of 0 passes.
    if (planes != 1 || width < 0 || height == std::numeric_limits<std::int32_t>::min())
        NotValid();
    layout.width = int(width);
    // A negative height marks rows stored from the top: -480 becomes topDown with height 480.
    layout.topDown = height < 0;
    layout.height = int(height < 0 ? -height : height);

    using Coding = BmpLayout::Coding;
    // Values 3 and 4 mean different things in OS/2 headers and Windows ones, so the header kind is
    // checked before they are accepted.
    switch (compression) {
    case kBiRgb:
        layout.coding = Coding::Rgb;
        break;
    case kBiRle8:
        layout.coding = Coding::Rle8;
        break;
    case kBiRle4:
        layout.coding = Coding::Rle4;
        break;
    case kBiBitFields:
    case kBiAlphaBitFields:
        if (os2)
            NotValid(); // Huffman 1D
        layout.coding = Coding::BitFields;
        break;
    case kOs2Rle24:
        if (!os2)
            NotValid(); // JPEG
        layout.coding = Coding::Rle24;
        break;
    default:
        NotValid();
    }

    // The coding and the bit count are separate fields and may disagree; RLE8 with 4 bits, say, is
    // refused here.
    const int bits = layout.bitCount;
    bool bitCountFits = false;
    switch (layout.coding) {
    case Coding::Rgb:
        bitCountFits = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24
            || bits == 32;
        break;
    case Coding::BitFields:
        bitCountFits = bits == 16 || bits == 32;
        break;
    case Coding::Rle8:
        bitCountFits = bits == 8;
        break;
    case Coding::Rle4:
        bitCountFits = bits == 4;
        break;
    case Coding::Rle24:
        bitCountFits = bits == 24;
        break;
    }
    if (!bitCountFits)
        NotValid();
    // Compressed pictures are stored bottom-up only.
    if (layout.topDown && layout.coding != Coding::Rgb && layout.coding != Coding::BitFields)
        NotValid();

    if (layout.coding == Coding::BitFields) {
        const std::uint8_t* masks = header + 40;
        // A 40-byte header ends where the masks begin, so they are taken from the bytes that
        // follow it; longer headers already contain them. The fourth mask of the alpha form is
        // consumed but not used, so that the position after it is right for the checks below.
        if (headerSize == 40)
            masks = TakeOrCutShort(source, compression == kBiAlphaBitFields ? 16 : 12);
        SetMasks(layout, U32(masks), U32(masks + 4), U32(masks + 8));
    } else if (bits == 16) {
        // Without masks in the file, 16-bit pixels are 5-5-5 with the top bit unused, and 32-bit
        // pixels have 8 bits a channel with the top byte unused.
        SetMasks(layout, 0x7C00, 0x03E0, 0x001F);
    } else if (bits == 32) {
        SetMasks(layout, 0xFF0000, 0x00FF00, 0x0000FF);
    }

    const std::uint64_t paletteStart = source.Position();
    // Pixel data cannot begin inside the headers. This also keeps the unsigned subtraction for the
    // colour table from wrapping.
    if (pixelOffset < paletteStart)
        NotValid();
    if (bits <= 8) {
        // The colour table holds as many entries as the header says (all
        // that the bit count can index when it says nothing), but never more
        // than the bit count can index or than fit before the pixel data.
        const std::size_t entrySize = core ? 3 : 4;
        const std::uint64_t indexable = std::uint64_t(1) << bits;
        const std::uint64_t declared = (core || coloursUsed == 0) ? indexable : coloursUsed;
        const std::uint64_t fitting = (pixelOffset - paletteStart) / entrySize;
        // With 8 bits, no declared count, a table starting at 54 and pixels at 118, 256 entries
        // are indexable but only 64 / 4 = 16 fit, so 16 are read.
        const std::size_t count = std::size_t(std::min({ declared, indexable, fitting }));
        if (count == 0)
            NotValid();
        const std::uint8_t* table = TakeOrCutShort(source, count * entrySize);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* entry = table + i * entrySize;
            // Entries are stored blue, green, red. The fourth byte, where there is one, is ignored
            // and the colour made opaque.
            layout.palette[i] = kOpaque | (std::uint32_t(entry[2]) << 16)
                | (std::uint32_t(entry[1]) << 8) | entry[0];
        }
        // An index past the end of a short table thus shows the first colour.
        std::fill(layout.palette.begin() + std::ptrdiff_t(count), layout.palette.end(),
            layout.palette[0]);
    }

    // The header's offset decides where the pixels start, so any gap after the table is skipped.
    if (!source.SkipTo(pixelOffset))
        CutShort();
    layout.pixelOffset = pixelOffset;
    return layout;
}

} // namespace zentriscal
