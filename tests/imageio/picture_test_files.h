#pragma once

// Helpers of the picture file tests: ImageMagick's convert, run to make
// fixture files and to decode them independently of the program, and
// comparisons of pictures with a per-channel tolerance.

#include "common/tool_run.h"
#include "graphics/bmp_test_files.h"
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace zentriscal::test {

// Runs ImageMagick's convert with these arguments; output and errors go to
// files in folder. Fails the test when convert fails.
inline ::testing::AssertionResult Convert(
    const std::vector<std::string>& arguments, const std::filesystem::path& folder)
{
    const ToolRun run = RunTool(ZENTRISCAL_CONVERT, arguments, folder);
    if (run.exitCode == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "convert failed (" << run.exitCode << "): " << run.err;
}

// The picture that ImageMagick decodes from the file, eight bits a channel,
// after the given extra arguments (such as "-auto-orient"). nullptr, with a
// test failure, when it cannot.
inline std::unique_ptr<Image> MagickDecode(const std::string& fileName,
    const std::filesystem::path& folder, const std::vector<std::string>& extra = {})
{
    const std::string ppm = (folder / "magick-decoded.ppm").string();
    std::vector<std::string> arguments { fileName };
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.insert(arguments.end(), { "-depth", "8", "ppm:" + ppm });
    EXPECT_TRUE(Convert(arguments, folder));
    const Bytes file = ReadAll(ppm);
    std::filesystem::remove(ppm);
    // "P6", width, height, maximum 255, one blank, then RGB triples.
    std::istringstream header(
        std::string(file.begin(), file.begin() + std::min<std::size_t>(64, file.size())));
    std::string magic;
    int width = 0, height = 0, max = 0;
    header >> magic >> width >> height >> max;
    const std::size_t start = std::size_t(header.tellg()) + 1;
    if (magic != "P6" || max != 255 || file.size() != start + std::size_t(width) * height * 3) {
        ADD_FAILURE() << "unexpected PPM from convert for " << fileName;
        return nullptr;
    }
    auto bitmap = std::make_unique<Image>(width, height);
    const std::uint8_t* p = file.data() + start;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 3)
            bitmap->ScanLine(y)[x]
                = 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    return bitmap;
}

// Whether the pictures have the same size and no channel of any pixel
// differs by more than tolerance; the first differing pixel otherwise.
inline ::testing::AssertionResult SameWithin(
    const Image* actual, const Image* expected, int tolerance)
{
    if (!actual || !expected)
        return ::testing::AssertionFailure() << "no picture";
    if (actual->Width() != expected->Width() || actual->Height() != expected->Height())
        return ::testing::AssertionFailure()
            << "size " << actual->Width() << " x " << actual->Height() << ", expected "
            << expected->Width() << " x " << expected->Height();
    for (int y = 0; y < actual->Height(); ++y)
        for (int x = 0; x < actual->Width(); ++x)
            for (int shift : { 16, 8, 0 }) {
                const int a = int(actual->ScanLine(y)[x] >> shift & 0xFF);
                const int e = int(expected->ScanLine(y)[x] >> shift & 0xFF);
                if (std::abs(a - e) > tolerance)
                    return ::testing::AssertionFailure()
                        << "pixel (" << x << ", " << y << ") is " << std::hex
                        << (actual->ScanLine(y)[x] & 0xFFFFFF) << ", expected "
                        << (expected->ScanLine(y)[x] & 0xFFFFFF);
            }
    return ::testing::AssertionSuccess();
}

// An EXIF block (APP1) whose only entry is the orientation, inserted after
// the JPEG's start-of-image marker. (convert's -orient does not write one.)
inline Bytes WithExifOrientation(const Bytes& jpeg, std::uint8_t orientation)
{
    const Bytes app1 = { 0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0, // marker, length, name
        'I', 'I', 42, 0, 8, 0, 0, 0, // little-endian TIFF header, first folder at 8
        1, 0, // one entry:
        0x12, 0x01, 3, 0, 1, 0, 0, 0, orientation, 0, 0, 0, // orientation, SHORT, 1 value
        0, 0, 0, 0 }; // no next folder
    Bytes file(jpeg.begin(), jpeg.begin() + 2);
    file.insert(file.end(), app1.begin(), app1.end());
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    return file;
}

// A picture file that convert makes for a test, mostly from its built-in
// "rose:" picture (70 x 46, a photograph), and how ImageMagick decodes it
// as the program must.
struct FixtureFile
{
    const char* label;
    const char* file;
    std::vector<std::string> make; // convert's arguments before the file name
    int tolerance; // per channel, between the program's and ImageMagick's decoding
    bool exifOrientation6 = false; // an EXIF orientation 6 (turn right) added after
    std::string frame = ""; // which frame ImageMagick decodes: "[0]" for the first
};

// Test names show the file, not the bytes of the case.
inline void PrintTo(const FixtureFile& fixture, std::ostream* out)
{
    *out << fixture.file;
}

// JPEG decoders may round their colour conversion differently: a small
// tolerance (on Debian 12 both use libjpeg-turbo and agree exactly).
// Everything else is exact.
inline std::vector<FixtureFile> FixtureFiles()
{
    return {
        { "Png", "rose.png", { "rose:" }, 0 },
        { "PngSixteenBits", "rose16.png", { "rose:", "-depth", "16" }, 0 },
        { "PngPalette", "rose8.png", { "rose:", "-colors", "50", "-type", "Palette" }, 0 },
        { "PngGrey", "grey.PNG", { "rose:", "-colorspace", "Gray" }, 0 },
        { "JpegTurnedByExif", "portrait.jpg", { "rose:", "-quality", "90" }, 2, true },
        { "JpegProgressive", "rose.jpeg", { "rose:", "-interlace", "Plane" }, 2 },
        { "WebpLossless", "rose.webp", { "rose:", "-define", "webp:lossless=true" }, 0 },
        { "Tiff", "rose.tif", { "rose:" }, 0 },
        { "TiffSixteenBits", "rose16.tiff", { "rose:", "-depth", "16" }, 0 },
        { "Gif", "rose.gif", { "rose:" }, 0 },
        { "GifFirstFrame", "frames.gif",
            { "-size", "9x7", "xc:red", "-size", "9x7", "xc:blue", "-size", "9x7", "xc:lime" }, 0,
            false, "[0]" },
    };
}

// Makes the fixture file in folder and returns its name, with ImageMagick's
// decoding of it in decoded (turned upright, the first frame).
inline std::string MakeFixture(const FixtureFile& fixture, const std::filesystem::path& folder,
    std::unique_ptr<Image>& decoded)
{
    const std::string file = (folder / fixture.file).string();
    std::vector<std::string> make = fixture.make;
    make.push_back(file);
    EXPECT_TRUE(Convert(make, folder));
    if (fixture.exifOrientation6)
        WriteAll(file, WithExifOrientation(ReadAll(file), 6));
    decoded = MagickDecode(file + fixture.frame, folder, { "-auto-orient" });
    return file;
}

} // namespace zentriscal::test
