// The PNG and WebP writers: the row filter's choice against the rule it
// follows, written pictures of every shape read back by libpng, Pillow and
// ImageMagick as the same pixels (WebP lossy: close to them), the same PNG
// bytes on any number of threads, and saves that fail half way (a sink that
// gives up, a full disk) leaving the old file and saying so.

#include "common/failure_message.h"
#include "common/paeth_predictor.h"
#include "common/tiny_file_system.h"
#include "graphics/exceptions.h"
#include "graphics/picture.h"
#include "imageio/picture_io.h"
#include "imageio/picture_test_files.h"
#include "imageio/png_row_filter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zentriscal {
namespace {

using test::Bytes;
using test::LoadFailure;
using test::PaethPredictor;
using test::SameWithin;
using test::SaveFailure;
using test::ScratchFolder;

// ---------------------------------------------------------------------------
// The row filter, against the rule written out byte by byte.

// The filtered row that the rule gives: each type tried, the least sum of
// magnitudes (bytes read as signed) wins, the earliest on a tie.
Bytes FilteredByTheRule(const Bytes& row, const Bytes& above)
{
    const std::size_t n = row.size();
    Bytes best;
    long bestSum = -1;
    for (int type = 0; type < 5; ++type) {
        Bytes filtered { std::uint8_t(type) };
        long sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const int x = row[i];
            const int a = i >= 3 ? row[i - 3] : 0;
            const int b = above[i];
            const int c = i >= 3 ? above[i - 3] : 0;
            const int predicted[5] = { 0, a, b, (a + b) / 2, PaethPredictor(a, b, c) };
            const auto value = std::uint8_t(x - predicted[type]);
            filtered.push_back(value);
            sum += value < 128 ? value : 256 - value;
        }
        if (bestSum < 0 || sum < bestSum) {
            bestSum = sum;
            best = filtered;
        }
    }
    return best;
}

Bytes RgbOf(const std::vector<std::uint32_t>& pixels)
{
    Bytes rgb;
    for (const std::uint32_t p : pixels)
        rgb.insert(rgb.end(), { std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p) });
    return rgb;
}

TEST(PngRowFilter, ChoosesAndAppliesTheFilterThatTheRuleChooses)
{
    std::mt19937 random(11);
    int chosen[5] = {};
    // Widths around the 16-byte steps of the filter, rows of every kind:
    // noise, smooth ramps (Sub, Up, Average, Paeth win on different ones),
    // and rows equal to the one above. Alpha bytes vary and must not count.
    for (int width = 1; width <= 40; ++width)
        for (int kind = 0; kind < 6; ++kind) {
            const auto pixels = static_cast<std::size_t>(width);
            std::vector<std::uint32_t> above(pixels), row(pixels);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t noise = random();
                const auto ramp = std::uint32_t(x * 9 + kind * 31);
                above[std::size_t(x)] = kind == 0 ? noise : (ramp & 0xFF) * 0x010101u;
                switch (kind) {
                case 0:
                    row[std::size_t(x)] = random();
                    break;
                case 1:
                    row[std::size_t(x)] = (ramp & 0xFF) * 0x010101u;
                    break;
                case 2:
                    row[std::size_t(x)] = above[std::size_t(x)] ^ 0xFF000000u;
                    break;
                case 3:
                    row[std::size_t(x)] = ((ramp + 40) & 0xFF) * 0x010203u;
                    break;
                case 4:
                    row[std::size_t(x)] = above[std::size_t(x)] + (noise & 0x030303u);
                    break;
                default:
                    row[std::size_t(x)] = (x % 2 ? 0xFFFFFFu : 0) ^ (above[std::size_t(x)] >> 1);
                }
            }
            SCOPED_TRACE("width " + std::to_string(width) + ", kind " + std::to_string(kind));
            PngRowFilter filter(width);
            ASSERT_EQ(filter.RowBytes(), 1 + 3 * std::size_t(width));
            Bytes out(filter.RowBytes());
            filter.Filter(above.data(), row.data(), out.data());
            const Bytes expected = FilteredByTheRule(RgbOf(row), RgbOf(above));
            ASSERT_EQ(out, expected);
            ++chosen[expected[0]];
            // The picture's first row: nothing above it.
            filter.Filter(nullptr, row.data(), out.data());
            ASSERT_EQ(out, FilteredByTheRule(RgbOf(row), Bytes(3 * std::size_t(width), 0)));
        }
    for (int type = 0; type < 5; ++type)
        EXPECT_GT(chosen[type], 0) << "filter type " << type << " never chosen";
}

// ---------------------------------------------------------------------------
// Written pictures read back by three decoders.

// Pictures of every kind and shape the writers meet.
struct Shape
{
    const char* name;
    int width;
    int height;
    std::uint32_t (*pixel)(int x, int y, std::mt19937& random);
    // The least PSNR (dB) of lossy WebP against the picture: quality 92
    // keeps photographs close; its halved colour resolution blurs the edges
    // of saturated flat colours, and noise is all edges. (Pictures with red
    // and blue swapped, or a row out of place, fall far below these.)
    double lossyPsnr;
};

std::uint32_t Photo(int x, int y, std::mt19937& random)
{
    // Smooth shading with a little grain, as in a photograph.
    const double shade = 128 + 100 * std::sin(x / 37.0) * std::cos(y / 23.0);
    const int grain = int(random() % 7) - 3;
    const int r = std::clamp(int(shade) + grain, 0, 255);
    const int g = std::clamp(int(shade * 0.7 + x % 50) + grain, 0, 255);
    const int b = std::clamp(255 - int(shade) + grain, 0, 255);
    return std::uint32_t(r << 16 | g << 8 | b);
}

std::uint32_t FlatColours(int x, int y, std::mt19937&)
{
    static const std::uint32_t colours[] = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x202020 };
    return colours[(x / 50 + y / 30) % 5];
}

std::uint32_t Noise(int, int, std::mt19937& random)
{
    return random() & 0xFFFFFF;
}

const Shape kShapes[] = {
    // 1000 x 800 is three strips of the PNG writer.
    { "Photo", 1000, 800, &Photo, 34 },
    { "FlatColours", 640, 480, &FlatColours, 24 },
    // Three strips of palette indexes.
    { "FlatColoursInStrips", 3000, 1000, &FlatColours, 24 },
    { "Noise", 300, 200, &Noise, 11 },
    { "OnePixel", 1, 1, &Noise, 14 },
    { "OneColumn", 1, 10000, &Photo, 30 },
    { "OneRow", 10000, 1, &Photo, 30 },
};

Image PictureOf(const Shape& shape)
{
    Image bitmap(shape.width, shape.height);
    std::mt19937 random(5);
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
            // Alpha bytes of both kinds: the writers take the colour only.
            bitmap.ScanLine(y)[x] = ((x + y) % 3 ? Canvas::kOpaque : 0) | shape.pixel(x, y, random);
    return bitmap;
}

// The same picture with every pixel opaque, as decoders give it back.
Image Opaque(const Image& bitmap)
{
    Image opaque(bitmap);
    for (int y = 0; y < opaque.Height(); ++y)
        for (int x = 0; x < opaque.Width(); ++x)
            opaque.ScanLine(y)[x] |= Canvas::kOpaque;
    return opaque;
}

std::unique_ptr<Image> BitmapOfRgb(int width, int height, const std::uint8_t* rgb)
{
    auto bitmap = std::make_unique<Image>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, rgb += 3)
            bitmap->ScanLine(y)[x] = Canvas::kOpaque | std::uint32_t(rgb[0]) << 16
                | std::uint32_t(rgb[1]) << 8 | rgb[2];
    return bitmap;
}

// libpng's own reading of a PNG file, as 8-bit RGB.
std::unique_ptr<Image> LibpngDecode(const std::string& file)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        ADD_FAILURE() << "libpng: " << image.message;
        return nullptr;
    }
    image.format = PNG_FORMAT_RGB;
    Bytes rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "libpng: " << image.message;
        return nullptr;
    }
    return BitmapOfRgb(int(image.width), int(image.height), rgb.data());
}

// Pillow's reading of a picture file, as 8-bit RGB.
std::unique_ptr<Image> PillowDecode(const std::string& file, const std::filesystem::path& folder)
{
    const std::string raw = (folder / "pillow.rgb").string();
    const test::ToolRun run = test::RunTool(ZENTRISCAL_PYTHON,
        { "-c",
            "import sys\nfrom PIL import Image\nimage = Image.open(sys.argv[1])\n"
            "image.load()\nrgb = image.convert('RGB')\n"
            "open(sys.argv[2], 'wb').write(rgb.tobytes())\n"
            "print(rgb.size[0], rgb.size[1], image.mode)",
            file, raw },
        folder);
    if (run.exitCode != 0) {
        ADD_FAILURE() << "Pillow failed: " << run.err;
        return nullptr;
    }
    int width = 0, height = 0;
    std::istringstream(run.out) >> width >> height;
    const Bytes rgb = test::ReadAll(raw);
    if (rgb.size() != std::size_t(width) * std::size_t(height) * 3) {
        ADD_FAILURE() << "Pillow gave " << rgb.size() << " bytes for " << run.out;
        return nullptr;
    }
    return BitmapOfRgb(width, height, rgb.data());
}

// Peak signal-to-noise ratio of a against b, in dB (infinite when equal).
double Psnr(const Image& a, const Image& b)
{
    double squares = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (const int shift : { 16, 8, 0 }) {
                const int d
                    = int(a.ScanLine(y)[x] >> shift & 0xFF) - int(b.ScanLine(y)[x] >> shift & 0xFF);
                squares += double(d * d);
            }
    const double mean = squares / (3.0 * a.Width() * a.Height());
    return mean == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mean);
}

Bytes Encoded(const Image& bitmap, const std::string& extension, const EncodeOptions& options)
{
    Bytes bytes;
    EncodePicture(
        bitmap, extension,
        [&](const std::uint8_t* data, std::size_t size) {
            bytes.insert(bytes.end(), data, data + size);
        },
        options);
    return bytes;
}

void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.name;
}

class WrittenPicture : public ::testing::TestWithParam<Shape>
{
};

TEST_P(WrittenPicture, PngIsReadBackExactlyByLibpngPillowAndImageMagickOnAnyNumberOfThreads)
{
    const Shape& shape = GetParam();
    ScratchFolder folder;
    const Image picture = PictureOf(shape);
    const Image expected = Opaque(picture);
    const Bytes png = Encoded(picture, "png", EncodeOptions { .threads = 1 });
    // IHDR's bit depth and colour type: 8-bit indexes into a palette for a
    // picture of at most 256 colours, else 8-bit RGB.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            colours.insert(picture.ScanLine(y)[x] & 0xFFFFFF);
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], colours.size() <= 256 ? 3 : 2) << colours.size() << " colours";
    for (const int threads : { 2, 3, 0 })
        EXPECT_EQ(Encoded(picture, "png", EncodeOptions { .threads = threads }), png)
            << threads << " threads";

    const std::string file = folder / "out.png";
    test::WriteAll(file, png);
    EXPECT_TRUE(SameWithin(LibpngDecode(file).get(), &expected, 0)) << "libpng";
    EXPECT_TRUE(SameWithin(PillowDecode(file, folder.Path()).get(), &expected, 0)) << "Pillow";
    EXPECT_TRUE(SameWithin(test::MagickDecode(file, folder.Path()).get(), &expected, 0))
        << "ImageMagick";
    HeldPicture loaded;
    ASSERT_EQ(LoadFailure(loaded, file), "");
    EXPECT_TRUE(SameWithin(loaded.Bitmap(), &expected, 0)) << "the program";
}

TEST_P(WrittenPicture, WebpIsReadBackByPillowAndImageMagickExactlyWhenLosslessAndCloseWhenLossy)
{
    const Shape& shape = GetParam();
    ScratchFolder folder;
    const Image picture = PictureOf(shape);
    const Image expected = Opaque(picture);
    for (const bool lossless : { true, false }) {
        SCOPED_TRACE(lossless ? "lossless" : "lossy");
        const std::string file = folder / (lossless ? "lossless.webp" : "lossy.webp");
        EncodePictureFile(picture, file, EncodeOptions { .webpLossless = lossless });
        const std::unique_ptr<Image> pillow = PillowDecode(file, folder.Path());
        const std::unique_ptr<Image> magick = test::MagickDecode(file, folder.Path());
        HeldPicture loaded;
        ASSERT_EQ(LoadFailure(loaded, file), "");
        ASSERT_TRUE(pillow && magick);
        if (lossless) {
            EXPECT_TRUE(SameWithin(pillow.get(), &expected, 0)) << "Pillow";
            EXPECT_TRUE(SameWithin(magick.get(), &expected, 0)) << "ImageMagick";
            EXPECT_TRUE(SameWithin(loaded.Bitmap(), &expected, 0)) << "the program";
        } else {
            // All three decode with libwebp: the same pixels, close to the
            // picture by quality 92's measure.
            EXPECT_TRUE(SameWithin(pillow.get(), magick.get(), 0));
            EXPECT_TRUE(SameWithin(loaded.Bitmap(), magick.get(), 0));
            ASSERT_TRUE(SameWithin(magick.get(), &expected, 255)); // the same size
            EXPECT_GE(Psnr(*magick, expected), shape.lossyPsnr);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WrittenPicture, ::testing::ValuesIn(kShapes),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(PngWriter, APictureWithTransparencyIsWrittenOpaqueOverWhite)
{
    ScratchFolder folder;
    // Half transparent red over a fully transparent background, and an
    // opaque blue square: the loaded picture shows them over white.
    ASSERT_TRUE(test::Convert(
        { "-size", "40x30", "xc:none", "-fill", "rgba(255,0,0,0.5)", "-draw", "rectangle 0,0 19,29",
            "-fill", "blue", "-draw", "rectangle 25,5 34,14", "PNG32:" + (folder / "alpha.png") },
        folder.Path()));
    HeldPicture loaded;
    ASSERT_EQ(LoadFailure(loaded, folder / "alpha.png"), "");
    ASSERT_EQ(SaveFailure(loaded, folder / "out.png"), "");
    const Bytes png = test::ReadAll(folder / "out.png");
    // Four colours: a palette, opaque (no transparency chunk).
    EXPECT_EQ(png[25], 3) << "colour type";
    EXPECT_EQ(
        std::search(png.begin(), png.end(), std::begin("tRNS"), std::end("tRNS") - 1), png.end());
    const std::unique_ptr<Image> back = LibpngDecode(folder / "out.png");
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameWithin(back.get(), loaded.Bitmap(), 0));
    const std::uint32_t halfRed = back->ScanLine(0)[0] & 0xFFFFFF;
    EXPECT_TRUE(halfRed == 0xFF7F7Fu || halfRed == 0xFF8080u) << std::hex << halfRed;
    EXPECT_EQ(back->ScanLine(29)[39] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(back->ScanLine(10)[30] & 0xFFFFFF, 0x0000FFu);
    EXPECT_TRUE(SameWithin(PillowDecode(folder / "out.png", folder.Path()).get(), back.get(), 0));
}

// ---------------------------------------------------------------------------
// Saves that fail half way.

TEST(PngWriter, ASinkThatGivesUpAnywhereStopsTheWritingWithItsException)
{
    Image picture(1000, 800);
    std::mt19937 random(9);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1000; ++x)
            picture.ScanLine(y)[x] = random();
    const std::size_t whole = Encoded(picture, "png", EncodeOptions { .threads = 1 }).size();
    // After the header, inside the strips, at the last chunk.
    for (const std::size_t limit : { std::size_t(10), whole / 3, whole - 10 })
        for (const int threads : { 1, 2, 4 }) {
            SCOPED_TRACE(std::to_string(limit) + " bytes, " + std::to_string(threads) + " threads");
            std::size_t taken = 0;
            const auto sink = [&](const std::uint8_t*, std::size_t size) {
                if (taken + size > limit)
                    throw FileWriteError("Stream write error");
                taken += size;
            };
            EXPECT_THROW(EncodePicture(picture, "png", sink, EncodeOptions { .threads = threads }),
                FileWriteError);
        }
}

TEST(PngWriter, ASaveOntoAFullDiskOnEveryThreadKeepsTheOldFileAndSaysSo)
{
    ScratchFolder folder;
    test::TinyFileSystem disk(folder.Path() / "disk");
    if (!disk.Mounted())
        GTEST_SKIP() << "Cannot mount a small tmpfs (" << disk.Reason()
                     << "); the full-disk case needs that permission";
    // Noise of three strips: the disk fills while strips are still made.
    Image noise(1000, 800);
    std::mt19937 random(4);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1000; ++x)
            noise.ScanLine(y)[x] = random();
    for (const char* name : { "old.png", "old.webp" })
        for (const int threads : { 1, 2 }) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(threads) + " threads");
            const std::string file = folder / ("disk/" + std::string(name));
            test::WriteAll(file, Bytes(50, 'o'));
            const std::string failure = test::FailureOf([&] {
                EncodePictureFile(
                    noise, file, EncodeOptions { .webpLossless = true, .threads = threads });
            });
            EXPECT_EQ(failure, "Stream write error");
            EXPECT_EQ(test::ReadAll(file), Bytes(50, 'o'));
            std::filesystem::remove(file);
            EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "disk"))
                << "a temporary file was left behind";
        }
}

} // namespace
} // namespace zentriscal
