#pragma once

#include <array>
#include <cstdint>

namespace zentriscal {

class BmpSource;

// One colour channel of 16- and 32-bit pixels: its bits in the pixel value.
// A channel of v bits scales to eight bits as round(v * 255 / (2^bits - 1));
// a channel without bits reads as 0.
struct BmpChannel
{
    std::uint32_t mask = 0;
    int shift = 0; // position of the mask's lowest bit
    int bits = 0; // number of bits in the mask
};

// How the pixels of a BMP file are laid out, as its headers describe them.
struct BmpLayout
{
    enum class Coding { Rgb, BitFields, Rle8, Rle4, Rle24 };

    int width = 0;
    int height = 0; // rows, always >= 0
    bool topDown = false; // first stored row is the top row
    int bitCount = 0; // 1, 2, 4, 8, 16, 24 or 32
    Coding coding = Coding::Rgb;
    std::uint64_t pixelOffset = 0; // file offset of the pixel data
    BmpChannel red, green, blue; // 16 and 32 bits per pixel
    // Stored colours (0xFF000000 | 0xRRGGBB) of every index a pixel of up to
    // eight bits can hold; indices beyond the file's colour table show its
    // first entry.
    std::array<std::uint32_t, 256> palette {};
};

// Reads the file header, the bitmap header, the bit masks and the colour
// table from the start of the source, and leaves the source at the pixel
// data. Accepts the OS/2 1.x core header (12 bytes), the OS/2 2.x header (16
// or 64 bytes) and the Windows headers of 40, 52, 56, 108 and 124 bytes.
//
// Throws InvalidPictureError "Bitmap image is not valid" when the file does not
// begin with "BM" or a header is not valid (unknown header size, planes other
// than 1, a negative width, an unsupported bit count or compression, bit masks
// that are not contiguous or overlap, a pixel data offset inside the headers,
// a compressed picture stored top-down), and FileReadError "Stream read error"
// when the file ends inside the headers or the colour table, or before the
// pixel data offset.
BmpLayout ReadBmpLayout(BmpSource& source);

} // namespace zentriscal
