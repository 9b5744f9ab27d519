#pragma once

// Builds BMP files byte by byte for tests, apart from the program's own
// codec, so that a fault in the codec cannot hide itself.

#include <cstdint>
#include <vector>

namespace zentriscal::test {

using Bytes = std::vector<std::uint8_t>;

// A BMP file with a 40-byte info header (bit masks, when given, follow it),
// a colour table of 4-byte entries and the given pixel bytes.
struct BmpBuilder
{
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> masks; // red, green, blue
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    Bytes pixels;

    Bytes Build() const
    {
        Bytes b;
        auto put16 = [&](std::uint32_t v) {
            b.push_back(std::uint8_t(v));
            b.push_back(std::uint8_t(v >> 8));
        };
        auto put32 = [&](std::uint32_t v) {
            put16(v);
            put16(v >> 16);
        };
        const std::uint32_t offset = std::uint32_t(14 + 40 + 4 * masks.size() + 4 * palette.size());
        b.push_back('B');
        b.push_back('M');
        put32(offset + std::uint32_t(pixels.size()));
        put32(0);
        put32(offset);
        put32(40);
        put32(std::uint32_t(width));
        put32(std::uint32_t(height));
        put16(planes);
        put16(bitCount);
        put32(compression);
        put32(std::uint32_t(pixels.size()));
        put32(2835);
        put32(2835);
        put32(coloursUsed);
        put32(0);
        for (auto m : masks)
            put32(m);
        for (auto c : palette)
            put32(c);
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
};

// A 24-bit bottom-up BMP whose pixel (x, y) has the colour colourAt(x, y),
// 0x00RRGGBB, with each row padded to four bytes.
template <class ColourAt> Bytes Bmp24(int width, int height, ColourAt colourAt)
{
    BmpBuilder builder;
    builder.width = width;
    builder.height = height;
    const int stride = (width * 3 + 3) & ~3;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colourAt(x, y);
            builder.pixels.push_back(std::uint8_t(c));
            builder.pixels.push_back(std::uint8_t(c >> 8));
            builder.pixels.push_back(std::uint8_t(c >> 16));
        }
        builder.pixels.resize(builder.pixels.size() + std::size_t(stride - width * 3), 0);
    }
    return builder.Build();
}

} // namespace zentriscal::test
