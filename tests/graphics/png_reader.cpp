/*
 * Turns a PNG held in memory into plain colour values for tests to compare. ReadPng walks the
 * chunks once, gathering the size, the palette and the compressed data, then inflates that data in
 * one go and rebuilds the rows from top to bottom. The order matters, because a row's filter may
 * refer to the finished row above it. The picture is filled along the way, so after a failure it
 * can already hold a new size or some of the rows.
 */
#include "png_reader.h"

#include "common/file_contents.h"
#include "common/paeth_predictor.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <zlib.h>

namespace zentriscal::test {

namespace {

// PNG stores its numbers with the highest byte first; 0, 0, 1, 2 gives 258. The caller must have
// four readable bytes at p.
std::uint32_t BigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | p[3];
}

} // namespace

bool ReadPng(const std::string& fileName, PngPicture& picture, std::string& error)
{
    const std::string bytes = zentriscal::test::FileContents(fileName);
    // Copied to unsigned bytes because char may be signed, and a byte of 0x80 or more would then
    // spread its sign bit through the shifts.
    const std::vector<unsigned char> file(bytes.begin(), bytes.end());
    static const unsigned char kSignature[8] = { 137, 'P', 'N', 'G', 13, 10, 26, 10 };
    if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin())) {
        error = "not a PNG file: " + fileName;
        return false;
    }

    // Stays -1 when no usable IHDR is found, which the switch below turns into an error.
    int colourType = -1;
    std::vector<unsigned char> compressed;
    std::vector<std::uint32_t> palette;
    // A chunk has 12 bytes around its data: length, type and checksum, four each. The loop
    // condition keeps the subtraction in the length check from wrapping below zero.
    for (std::size_t pos = 8; pos + 12 <= file.size();) {
        const std::uint32_t length = BigEndian32(&file[pos]);
        if (length > file.size() - pos - 12) {
            error = "chunk runs past the end of " + fileName;
            return false;
        }
        const std::string type(file.begin() + long(pos) + 4, file.begin() + long(pos) + 8);
        const unsigned char* data = &file[pos + 8];
        if (type == "IHDR" && length >= 13) {
            picture.width = int(BigEndian32(data));
            picture.height = int(BigEndian32(data + 4));
            colourType = data[9];
            if (data[8] != 8 || data[12] != 0) {
                error = "only 8-bit non-interlaced PNG is read: " + fileName;
                return false;
            }
        } else if (type == "PLTE") {
            // Bytes left over after the last whole triple are ignored.
            for (std::uint32_t i = 0; i + 3 <= length; i += 3)
                palette.push_back(
                    (std::uint32_t(data[i]) << 16) | (data[i + 1] << 8) | data[i + 2]);
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks at arbitrary points, so the
            // parts are joined before inflating.
            compressed.insert(compressed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + length;
    }

    int channels = 0;
    switch (colourType) {
    case 0:
    case 3:
        channels = 1;
        break;
    case 4:
        channels = 2;
        break;
    case 2:
        channels = 3;
        break;
    case 6:
        channels = 4;
        break;
    default:
        error = "unsupported PNG colour type in " + fileName;
        return false;
    }
    const std::size_t stride = std::size_t(picture.width) * std::size_t(channels);
    // Each row has one extra byte in front for its filter; 5 RGB pixels take 1 + 15 bytes.
    std::vector<unsigned char> raw((stride + 1) * std::size_t(picture.height));
    // Goes in as the room available and comes back as the bytes produced, so data that inflates to
    // too little is also caught.
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, compressed.data(), uLong(compressed.size())) != Z_OK
        || rawSize != raw.size()) {
        error = "damaged image data in " + fileName;
        return false;
    }

    // Undo the row filters in place; `prior` is the previous unfiltered row.
    std::vector<unsigned char> prior(stride, 0);
    picture.pixels.resize(std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        unsigned char* row = &raw[std::size_t(y) * (stride + 1)];
        const int filter = row[0];
        unsigned char* cur = row + 1;
        for (std::size_t i = 0; i < stride; ++i) {
            // The left neighbour is one pixel back, not one byte: in RGB, byte 3 refers to byte 0.
            // Neighbours outside the picture count as 0.
            const int a = i >= std::size_t(channels) ? cur[i - channels] : 0;
            const int b = prior[i];
            const int c = i >= std::size_t(channels) ? prior[i - channels] : 0;
            int predictor = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4:
                predictor = zentriscal::test::PaethPredictor(a, b, c);
                break;
            default:
                error = "unknown row filter in " + fileName;
                return false;
            }
            // The sum wraps modulo 256, as the filters require: 200 + 100 becomes 44.
            cur[i] = static_cast<unsigned char>(cur[i] + predictor);
        }
        std::copy(cur, cur + stride, prior.begin());
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = cur + std::size_t(x) * std::size_t(channels);
            std::uint32_t colour = 0;
            if (colourType == 3)
                colour = p[0] < palette.size() ? palette[p[0]] : 0;
            else if (channels <= 2)
                colour = (std::uint32_t(p[0]) << 16) | (p[0] << 8) | p[0];
            else
                colour = (std::uint32_t(p[0]) << 16) | (p[1] << 8) | p[2];
            picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] = colour;
        }
    }
    return true;
}

} // namespace zentriscal::test
