#pragma once

// Builds PNG files byte by byte for tests, apart from any PNG library, so
// that a test can state exactly what a file holds: any header (a size far
// beyond what the data holds included), 8- or 16-bit channels, alpha.
// Link zlib.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zentriscal::test {

using PngBytes = std::vector<std::uint8_t>;

// The PNG colour types.
enum PngColour : std::uint8_t { kPngGrey = 0, kPngRgb = 2, kPngGreyAlpha = 4, kPngRgba = 6 };

struct PngBuilder
{
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint8_t bitDepth = 8;
    std::uint8_t colourType = kPngRgb;
    // The samples of each row, big-endian as the file holds them, without
    // the filter byte (rows are written unfiltered). Rows beyond these are
    // simply missing from the data.
    std::vector<PngBytes> rows;

    PngBytes Build() const
    {
        PngBytes file { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
        PngBytes header;
        Put32(header, width);
        Put32(header, height);
        header.insert(header.end(), { bitDepth, colourType, 0, 0, 0 });
        Chunk(file, "IHDR", header);

        PngBytes raw;
        for (const PngBytes& row : rows) {
            raw.push_back(0); // filter: none
            raw.insert(raw.end(), row.begin(), row.end());
        }
        uLongf size = compressBound(uLong(raw.size()));
        PngBytes compressed(size);
        compress(compressed.data(), &size, raw.data(), uLong(raw.size()));
        compressed.resize(size);
        Chunk(file, "IDAT", compressed);
        Chunk(file, "IEND", {});
        return file;
    }

    static void Put32(PngBytes& out, std::uint32_t v)
    {
        out.insert(out.end(),
            { std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                std::uint8_t(v) });
    }
    static void Put16(PngBytes& out, std::uint32_t v)
    {
        out.insert(out.end(), { std::uint8_t(v >> 8), std::uint8_t(v) });
    }

private:
    static void Chunk(PngBytes& file, const std::string& type, const PngBytes& data)
    {
        Put32(file, std::uint32_t(data.size()));
        const std::size_t start = file.size();
        file.insert(file.end(), type.begin(), type.end());
        file.insert(file.end(), data.begin(), data.end());
        Put32(file, std::uint32_t(crc32(0, file.data() + start, uInt(file.size() - start))));
    }
};

} // namespace zentriscal::test
