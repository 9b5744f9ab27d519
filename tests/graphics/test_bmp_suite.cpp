// The BMP reader against the BMP Suite: every valid file (g/) decodes to its
// expected picture exactly; every odd (q/) and damaged (b/) file goes the way
// recorded in the table below, and none of them crashes.

#include "graphics/bmp_codec.h"
#include "graphics/exceptions.h"
#include "graphics/png_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace zentriscal {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite = fs::path(ZENTRISCAL_TEST_DATA) / "bmpsuite";

constexpr const char* kNotValid = "Bitmap image is not valid";
constexpr const char* kReadError = "Stream read error";

// How a loaded file compares with its reference picture.
enum class Match {
    None, // only the size is checked
    Exact, // every pixel equals the reference
    UndefinedBlack, // every pixel equals the reference or is black (pixels
                    // that RLE data leaves undefined), and some are black
};

struct SuiteFile
{
    const char* name; // folder/file
    const char* failure; // the expected message, or nullptr when it loads
    const char* reference = nullptr; // expected/<reference>.png
    Match match = Match::None;
};

// Our choice for every file of q/ and b/.
const SuiteFile kOddAndDamaged[] = {
    // q/: odd or rare, but meant as pictures.
    { "q/pal1huffmsb.bmp", kNotValid }, // OS/2 Huffman 1D: not supported
    { "q/pal1p1.bmp", nullptr }, // a one-entry palette
    { "q/pal2.bmp", nullptr }, // 2 bits per pixel
    { "q/pal2color.bmp", nullptr }, { "q/pal4rlecut.bmp", nullptr, "pal4", Match::UndefinedBlack },
    { "q/pal4rletrns.bmp", nullptr, "pal4", Match::UndefinedBlack },
    { "q/pal8offs.bmp", nullptr, "pal8", Match::Exact }, // a gap before the pixels
    { "q/pal8os2-hs.bmp", nullptr, "pal8", Match::Exact },
    { "q/pal8os2-sz.bmp", nullptr, "pal8", Match::Exact },
    { "q/pal8os2sp.bmp", nullptr, "pal8", Match::Exact }, // colour table short of 256
    { "q/pal8os2v2-16.bmp", nullptr, "pal8", Match::Exact },
    { "q/pal8os2v2-40sz.bmp", nullptr, "pal8", Match::Exact },
    { "q/pal8os2v2-sz.bmp", nullptr, "pal8", Match::Exact },
    { "q/pal8os2v2.bmp", nullptr, "pal8", Match::Exact },
    { "q/pal8oversizepal.bmp", nullptr, "pal8", Match::Exact }, // 300 colours declared
    { "q/pal8rlecut.bmp", nullptr, "pal8", Match::UndefinedBlack },
    { "q/pal8rletrns.bmp", nullptr, "pal8", Match::UndefinedBlack }, { "q/rgb16-231.bmp", nullptr },
    { "q/rgb16-3103.bmp", nullptr }, { "q/rgb16faketrns.bmp", nullptr, "rgb16", Match::Exact },
    { "q/rgb24jpeg.bmp", kNotValid }, // embedded JPEG: not supported
    { "q/rgb24largepal.bmp", nullptr, "rgb24", Match::Exact },
    { "q/rgb24lprof.bmp", nullptr, "rgb24", Match::Exact }, // colour profile ignored
    { "q/rgb24png.bmp", kNotValid }, // embedded PNG: not supported
    { "q/rgb24rle24.bmp", nullptr, "pal8", Match::Exact }, // OS/2 24-bit RLE
    { "q/rgb32-111110.bmp", nullptr }, { "q/rgb32-7187.bmp", nullptr },
    { "q/rgb32-xbgr.bmp", nullptr, "rgb24", Match::Exact },
    { "q/rgb32fakealpha.bmp", nullptr, "rgb24", Match::Exact },
    { "q/rgb32h52.bmp", nullptr, "rgb24", Match::Exact },
    { "q/rgba16-1924.bmp", nullptr }, // alpha ignored in all rgba files
    { "q/rgba16-4444.bmp", nullptr }, { "q/rgba16-5551.bmp", nullptr, "rgb16", Match::Exact },
    { "q/rgba32-1.bmp", nullptr }, { "q/rgba32-1010102.bmp", nullptr },
    { "q/rgba32-2.bmp", nullptr }, { "q/rgba32-61754.bmp", nullptr },
    { "q/rgba32-81284.bmp", nullptr }, { "q/rgba32abf.bmp", nullptr },
    { "q/rgba32h56.bmp", nullptr },
    { "q/rgba64.bmp", kNotValid }, // 64 bits per pixel: not supported

    // b/: damaged. Loaded where the data shows the picture without guessing.
    { "b/badbitcount.bmp", kNotValid },
    { "b/badbitssize.bmp", nullptr, "pal1", Match::Exact }, // image size field ignored
    { "b/baddens1.bmp", nullptr, "pal1", Match::Exact }, // resolution ignored
    { "b/baddens2.bmp", nullptr, "pal1", Match::Exact },
    { "b/badfilesize.bmp", nullptr, "pal1", Match::Exact }, // file size field ignored
    { "b/badheadersize.bmp", kNotValid },
    // The colour table stops at the pixel data, whatever its count says.
    { "b/badpalettesize.bmp", nullptr, "pal8", Match::Exact }, { "b/badplanes.bmp", kNotValid },
    { "b/badrle.bmp", kNotValid }, // RLE outside the picture
    { "b/badrle4.bmp", kNotValid }, { "b/badrle4bis.bmp", kNotValid },
    { "b/badrle4ter.bmp", kNotValid }, { "b/badrlebis.bmp", kNotValid },
    { "b/badrleter.bmp", kNotValid }, { "b/badwidth.bmp", kNotValid }, // negative width
    { "b/pal8badindex.bmp", nullptr }, // indices beyond the table show entry 0
    { "b/reallybig.bmp", kReadError }, // far more pixels than the file holds
    { "b/rgb16-880.bmp", nullptr }, // no blue bits: blue is 0
    { "b/rletopdown.bmp", kNotValid }, // RLE stored top-down
    { "b/shortfile.bmp", kReadError }, // cut short in its pixels
};

bool SuitePresent()
{
    std::error_code error;
    return fs::is_directory(kSuite / "g", error);
}

// The suite is part of the test data: without it every test fails, so that
// conformance is never left unchecked by accident.
class BmpSuite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SuitePresent()) << "The BMP Suite is missing from " << kSuite;
    }
};

std::vector<std::string> FilesIn(const char* folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kSuite / folder))
        names.push_back(std::string(folder) + "/" + entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

test::PngPicture Reference(const std::string& stem)
{
    test::PngPicture picture;
    std::string error;
    EXPECT_TRUE(test::ReadPng((kSuite / "expected" / (stem + ".png")).string(), picture, error))
        << error;
    return picture;
}

// Compares red, green and blue of every pixel; reports the first mismatch.
void ExpectPixels(const Image& bitmap, const test::PngPicture& reference, Match match)
{
    ASSERT_EQ(bitmap.Width(), reference.width);
    ASSERT_EQ(bitmap.Height(), reference.height);
    std::size_t black = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const std::uint32_t got = bitmap.ScanLine(y)[x] & 0xFFFFFF;
            const std::uint32_t want
                = reference.pixels[std::size_t(y) * std::size_t(reference.width) + std::size_t(x)];
            if (got == want)
                continue;
            if (match == Match::UndefinedBlack && got == 0) {
                ++black;
                continue;
            }
            FAIL() << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected "
                   << want;
        }
    }
    if (match == Match::UndefinedBlack) {
        EXPECT_GT(black, 0u) << "no pixel was left undefined";
    }
}

TEST_F(BmpSuite, EveryValidFileDecodesToItsExpectedPicture)
{
    const auto files = FilesIn("g");
    ASSERT_FALSE(files.empty());
    for (const auto& name : files) {
        SCOPED_TRACE(name);
        std::unique_ptr<Image> bitmap;
        try {
            bitmap = ReadBmpFile((kSuite / name).string());
        } catch (const Exception& failure) {
            ADD_FAILURE() << "failed with \"" << failure.Message << "\"";
            continue;
        }
        ExpectPixels(*bitmap, Reference(fs::path(name).stem().string()), Match::Exact);
    }
}

TEST_F(BmpSuite, TableCoversEveryOddAndDamagedFile)
{
    std::set<std::string> recorded;
    for (const auto& entry : kOddAndDamaged)
        EXPECT_TRUE(recorded.insert(entry.name).second) << entry.name << " is recorded twice";
    std::set<std::string> present;
    for (const char* folder : { "q", "b" }) {
        for (const auto& name : FilesIn(folder)) {
            present.insert(name);
            EXPECT_TRUE(recorded.count(name)) << name << " is missing from the table";
        }
    }
    for (const auto& name : recorded)
        EXPECT_TRUE(present.count(name)) << name << " is in the table but not in the suite";
}

TEST_F(BmpSuite, OddAndDamagedFilesLoadOrFailAsRecorded)
{
    for (const auto& entry : kOddAndDamaged) {
        SCOPED_TRACE(entry.name);
        const fs::path path = kSuite / entry.name;
        if (!fs::exists(path))
            continue; // reported by the coverage test
        std::unique_ptr<Image> bitmap;
        try {
            bitmap = ReadBmpFile(path.string());
        } catch (const Exception& failure) {
            EXPECT_TRUE(entry.failure) << "failed with \"" << failure.Message << "\"";
            if (entry.failure) {
                EXPECT_EQ(failure.Message, entry.failure);
            }
            continue;
        }
        if (entry.failure) {
            ADD_FAILURE() << "loaded, expected \"" << entry.failure << "\"";
            continue;
        }
        // Every file of the suite is 127 x 64 pixels.
        EXPECT_EQ(bitmap->Width(), 127);
        EXPECT_EQ(bitmap->Height(), 64);
        if (entry.reference)
            ExpectPixels(*bitmap, Reference(entry.reference), entry.match);
    }
}

} // namespace
} // namespace zentriscal
