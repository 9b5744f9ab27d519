// Files that declare a picture far larger than their data could fill are
// refused as damaged, by name, before the decoder allocates the picture: a
// GIF whose canvas (the screen, grown to hold every image) passes a million
// pixels and sixteen times what all its images' data yields, and PNG, JPEG,
// BMP (under any name) and WebP headers claiming 16000 pixels a side over a
// few bytes.
// Ordinary GIFs whose images do not cover the screen still open.

#include "common/failure_message.h"
#include "common/gif_builder.h"
#include "common/png_builder.h"
#include "graphics/picture_files.h"
#include "imageio/picture_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zentriscal {
namespace {

using test::Bytes;
using test::GifBuilder;
using test::GifImage;
using test::ScratchFolder;

// A screen of w x h with one image, its data yielding each of its pixels.
Bytes GifOfOneImage(std::uint16_t w, std::uint16_t h, GifImage image)
{
    image.pixels = std::uint32_t(image.width) * image.height;
    GifBuilder gif;
    gif.width = w;
    gif.height = h;
    gif.images = { image };
    return gif.Build();
}

// The file made by convert with these arguments, then with the 16-bit
// width and height found 'at' bytes after the first occurrence of marker
// set to value (big- or little-endian, as the format keeps them).
Bytes ConvertedClaiming(const ScratchFolder& folder, std::vector<std::string> make,
    const Bytes& marker, std::size_t at, std::uint16_t value, bool littleEndian)
{
    const std::string file = folder / make.back();
    make.back() = file;
    EXPECT_TRUE(test::Convert(make, folder.Path()));
    Bytes bytes = test::ReadAll(file);
    const auto found = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    const std::size_t start = std::size_t(found - bytes.begin()) + at;
    if (found == bytes.end() || start + 4 > bytes.size()) {
        ADD_FAILURE() << "no marker in " << file;
        return bytes;
    }
    for (const std::size_t field : { start, start + 2 }) {
        bytes[field + (littleEndian ? 0 : 1)] = std::uint8_t(value);
        bytes[field + (littleEndian ? 1 : 0)] = std::uint8_t(value >> 8);
    }
    return bytes;
}

TEST(DeclaredSize, FilesDeclaringFarMoreThanTheirDataHoldAreRefusedByName)
{
    ScratchFolder folder;
    // The screen of 65,280 x 4,099 pixels over one pixel of data (codes
    // clear, 0, end): the decoder made a canvas of a gigabyte first.
    const Bytes gifBomb = { 'G', 'I', 'F', '8', '9', 'a', 0x00, 0xFF, 0x03, 0x10, 0x80, 0, 0, 0, 0,
        0, 255, 255, 255, // two colours
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, // image 1 x 1 at 0, 0
        2, 2, 0x44, 0x01, 0, // code size 2; one sub-block of two bytes
        0x3B };
    EXPECT_EQ(gifBomb.size(), 35u);

    // A later frame declaring the large rectangle: every image counts.
    GifBuilder laterFrame;
    laterFrame.width = 4;
    laterFrame.height = 4;
    laterFrame.images = { { 0, 0, 4, 4, 16 }, { 0, 0, 65280, 4099, 1 } };

    test::PngBuilder png;
    png.width = 16384;
    png.height = 16383;
    png.rows = { Bytes(16384 * 3, 0x55) };

    test::BmpBuilder bmp; // no pixel data at all
    bmp.width = 16384;
    bmp.height = 16383;
    test::BmpBuilder bmpRle = bmp; // 8-bit RLE: the end of the bitmap at once
    bmpRle.bitCount = 8;
    bmpRle.compression = 1;
    bmpRle.palette = std::vector<std::uint32_t>(256, 0x808080);
    bmpRle.pixels = { 0, 1 };

    // The same with a segment whose length is 0 ahead of the frame header:
    // the decoder reads on past it, and so must the check.
    const Bytes jpeg = ConvertedClaiming(
        folder, { "-size", "16x16", "xc:gray", "small.jpg" }, { 0xFF, 0xC0 }, 5, 16000, false);
    Bytes jpegZeroLength = jpeg;
    const std::uint8_t app0Marker[] = { 0xFF, 0xE0 };
    const auto app0 = std::search(
        jpegZeroLength.begin(), jpegZeroLength.end(), std::begin(app0Marker), std::end(app0Marker));
    EXPECT_NE(app0, jpegZeroLength.end());
    if (app0 != jpegZeroLength.end())
        app0[2] = app0[3] = 0;

    const struct
    {
        const char* file;
        Bytes bytes;
    } cases[] = {
        { "bomb.gif", gifBomb },
        // Qt's decoder makes a canvas of the first image's far corner when
        // the screen is small.
        { "far-corner.gif", GifOfOneImage(1, 1, { 65279, 4098, 1, 1 }) },
        { "screen-and-corner.gif", GifOfOneImage(65280, 4099, { 65279, 4098, 1, 1 }) },
        { "later-frame.gif", laterFrame.Build() },
        // One row past a million pixels, one pixel of data.
        { "past-the-floor.gif", GifOfOneImage(1024, 1025, { 0, 0, 1, 1 }) },
        // One row more than sixteen times the data's 131,072 pixels.
        { "past-sixteen-times.gif", GifOfOneImage(2048, 1025, { 0, 0, 512, 256 }) },
        { "claiming.png", png.Build() },
        { "claiming.bmp", bmp.Build() },
        { "claiming-rle.bmp", bmpRle.Build() },
        // BMP content under another name: the program's own codec still
        // reads it (Qt's plug-in made the claimed picture first).
        { "claiming-rle-bmp.png", bmpRle.Build() },
        // A frame header (FF C0: length, precision, height, width) of a
        // 16 x 16 JPEG made to claim 16000 x 16000.
        { "claiming.jpg", jpeg },
        { "claiming-after-a-zero-length-segment.jpg", jpegZeroLength },
        // WebP's lossy frame: the start code 9D 01 2A, then width and height.
        { "claiming-lossy.webp",
            ConvertedClaiming(folder, { "rose:", "-quality", "80", "lossy.webp" },
                Bytes { 0x9D, 0x01, 0x2A }, 3, 16383, true) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_LT(c.bytes.size(), 4096u);
        const std::string file = folder / c.file;
        test::WriteAll(file, c.bytes);
        EXPECT_EQ(test::FailureOf([&] { ReadPictureFile(file); }),
            "Cannot open file " + file + ": it is damaged or cut short");
        EXPECT_EQ(test::ReadAll(file), c.bytes);
    }
}

TEST(DeclaredSize, GifsWhoseImagesLeaveMuchOfTheScreenEmptyStillOpen)
{
    ScratchFolder folder;
    // Thirty small frames after a whole first one.
    GifBuilder animation;
    animation.width = 1100;
    animation.height = 1000;
    animation.images = { { 0, 0, 1100, 1000, 1100 * 1000 } };
    for (std::uint16_t i = 0; i < 30; ++i)
        animation.images.push_back({ std::uint16_t(i * 30), std::uint16_t(i * 20), 4, 4, 16 });

    const struct
    {
        const char* file;
        Bytes bytes;
        int width;
        int height;
    } cases[] = {
        { "animation.gif", animation.Build(), 1100, 1000 },
        { "first-frame-inset.gif", GifOfOneImage(1100, 1000, { 50, 50, 1000, 900 }), 1100, 1000 },
        // The edges of the bound: a million pixels over one pixel of data,
        // and sixteen times the data's pixels exactly.
        { "at-the-floor.gif", GifOfOneImage(1024, 1024, { 0, 0, 1, 1 }), 1024, 1024 },
        { "sixteen-times.gif", GifOfOneImage(2048, 1024, { 0, 0, 512, 256 }), 2048, 1024 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = folder / c.file;
        test::WriteAll(file, c.bytes);
        std::unique_ptr<Image> bitmap;
        EXPECT_EQ(test::FailureOf([&] { bitmap = ReadPictureFile(file); }), "");
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), c.width);
        EXPECT_EQ(bitmap->Height(), c.height);
    }

    // An animation made by ImageMagick, whose later frames it optimizes to
    // the small rectangles that change: the first frame as ImageMagick
    // decodes it.
    const std::string made = folder / "optimized.gif";
    ASSERT_TRUE(
        test::Convert({ "-size", "1100x1000", "gradient:red-blue", "(", "+clone", "-fill", "white",
                          "-draw", "rectangle 10,10 20,20", ")", "(", "+clone", "-draw",
                          "rectangle 600,500 610,530", ")", "-layers", "Optimize", made },
            folder.Path()));
    std::unique_ptr<Image> bitmap;
    EXPECT_EQ(test::FailureOf([&] { bitmap = ReadPictureFile(made); }), "");
    EXPECT_TRUE(
        test::SameWithin(bitmap.get(), test::MagickDecode(made + "[0]", folder.Path()).get(), 0));
}

} // namespace
} // namespace zentriscal
