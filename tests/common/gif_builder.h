#pragma once

// Builds GIF files byte by byte for tests, apart from any GIF library, so
// that a test can state exactly what a file declares (the screen, each
// image's rectangle) and exactly how many pixels each image's data yields.
// Every image is of the first colour (black) of a two-colour table.

#include "common/bmp_builder.h"

#include <cstdint>
#include <vector>

namespace zentriscal::test {

struct GifImage
{
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::uint32_t pixels = 1; // what the data yields; at most about 8 million
};

struct GifBuilder
{
    std::uint16_t width = 1; // the logical screen
    std::uint16_t height = 1;
    std::vector<GifImage> images;

    Bytes Build() const
    {
        Bytes b { 'G', 'I', 'F', '8', '9', 'a' };
        Put16(b, width);
        Put16(b, height);
        b.insert(b.end(), { 0x80, 0, 0, 0, 0, 0, 255, 255, 255 }); // black, white
        for (const GifImage& image : images) {
            // A graphic control extension: a tenth of a second a frame.
            b.insert(b.end(), { 0x21, 0xF9, 4, 0, 10, 0, 0, 0 });
            b.push_back(0x2C);
            for (const std::uint16_t v : { image.left, image.top, image.width, image.height })
                Put16(b, v);
            b.push_back(0); // no colour table of its own, not interlaced
            b.push_back(kMinCodeSize);
            const Bytes data = Codes(image.pixels);
            for (std::size_t at = 0; at < data.size(); at += 255) {
                const std::size_t size = std::min<std::size_t>(255, data.size() - at);
                b.push_back(std::uint8_t(size));
                b.insert(b.end(), data.begin() + std::ptrdiff_t(at),
                    data.begin() + std::ptrdiff_t(at + size));
            }
            b.push_back(0);
        }
        b.push_back(0x3B);
        return b;
    }

private:
    static constexpr int kMinCodeSize = 2;
    static constexpr int kClear = 1 << kMinCodeSize;
    static constexpr int kEnd = kClear + 1;

    static void Put16(Bytes& out, std::uint16_t v)
    {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    }

    // LZW codes that yield exactly this many black pixels: colour 0, then
    // each new table entry at once (one pixel longer than the last), then an
    // entry of the length still missing. Code sizes follow the decoder's:
    // one bit more once the next entry reaches the next power of two.
    static Bytes Codes(std::uint32_t pixels)
    {
        Bytes out;
        std::uint32_t bits = 0;
        int bitCount = 0;
        int codeSize = kMinCodeSize + 1;
        int next = kEnd + 1;
        bool first = true;
        auto put = [&](int code) {
            bits |= std::uint32_t(code) << bitCount;
            bitCount += codeSize;
            for (; bitCount >= 8; bitCount -= 8, bits >>= 8)
                out.push_back(std::uint8_t(bits));
            if (!first && code != kClear && next < 4096 && ++next == 1 << codeSize && codeSize < 12)
                ++codeSize;
            first = code == kClear;
        };
        put(kClear);
        // Entry kEnd + 1 + k holds k + 2 pixels.
        std::uint32_t length = 0; // of the code put last
        while (pixels > length) {
            length = length == 0 ? 1 : length + 1;
            put(length == 1 ? 0 : kEnd + 1 + int(length) - 2);
            pixels -= length;
        }
        if (pixels > 0)
            put(pixels == 1 ? 0 : kEnd + 1 + int(pixels) - 2);
        put(kEnd);
        if (bitCount > 0)
            out.push_back(std::uint8_t(bits));
        return out;
    }
};

} // namespace zentriscal::test
