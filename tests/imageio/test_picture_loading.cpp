// Loading picture files through Qt's image plug-ins: the same pixels as
// ImageMagick decodes from the same file, EXIF orientation, the first frame
// of an animation, transparency over white, sixteen-bit channels, and files
// that are refused: too large, cut short, damaged, not pictures.
//
// The fixtures are made by each test in its own scratch folder, with
// ImageMagick's convert (imageio/picture_test_files.h), or byte by byte
// (common/png_builder.h).

#include "common/failure_message.h"
#include "common/png_builder.h"
#include "graphics/exceptions.h"
#include "graphics/picture.h"
#include "imageio/picture_io.h"
#include "imageio/picture_test_files.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zentriscal {
namespace {

using test::Bytes;
using test::Convert;
using test::LoadFailure;
using test::PngBuilder;
using test::SameWithin;
using test::ScratchFolder;

class SameAsImageMagick : public ::testing::TestWithParam<test::FixtureFile>
{
};

TEST_P(SameAsImageMagick, LoadGivesThePixelsImageMagickDecodes)
{
    ScratchFolder folder;
    std::unique_ptr<Image> expected;
    const std::string file = MakeFixture(GetParam(), folder.Path(), expected);
    ASSERT_NE(expected, nullptr);
    HeldPicture picture;
    ASSERT_EQ(LoadFailure(picture, file), "");
    EXPECT_TRUE(SameWithin(picture.Bitmap(), expected.get(), GetParam().tolerance));
}

INSTANTIATE_TEST_SUITE_P(Formats, SameAsImageMagick, ::testing::ValuesIn(test::FixtureFiles()),
    [](const auto& instance) { return std::string(instance.param.label); });

// The colours of a picture's first row.
std::vector<std::uint32_t> FirstRow(const Image* bitmap)
{
    if (!bitmap)
        return {};
    return std::vector<std::uint32_t>(bitmap->ScanLine(0), bitmap->ScanLine(0) + bitmap->Width());
}

std::vector<std::uint32_t> Opaque(std::vector<std::uint32_t> colours)
{
    for (std::uint32_t& colour : colours)
        colour |= Canvas::kOpaque;
    return colours;
}

// One row of eight-bit RGBA samples.
Bytes Rgba8(const std::vector<std::array<int, 4>>& pixels)
{
    Bytes row;
    for (const auto& p : pixels)
        row.insert(row.end(), p.begin(), p.end());
    return row;
}

// Loads PNG bytes written to a file of folder.
std::unique_ptr<Image> LoadPng(const ScratchFolder& folder, const Bytes& png)
{
    test::WriteAll(folder / "picture.png", png);
    HeldPicture picture;
    const std::string failure = LoadFailure(picture, folder / "picture.png");
    EXPECT_EQ(failure, "");
    return picture.Bitmap() ? std::make_unique<Image>(*picture.Bitmap()) : nullptr;
}

TEST(PictureLoading, TransparentPixelsShowOverWhite)
{
    // c' = (c * a + 255 * (255 - a)) / 255, rounded to nearest:
    //   a = 128: red (200 * 128 + 255 * 127) / 255 = 227.4, green 177.2, blue 127.0
    //   a = 1:   254.8, 254.4, 254.0;  a = 254: 200.2, 100.6, 1.0
    ScratchFolder folder;
    PngBuilder png;
    png.width = 5;
    png.colourType = test::kPngRgba;
    png.rows = { Rgba8({ { 200, 100, 0, 0 }, { 200, 100, 0, 1 }, { 200, 100, 0, 128 },
        { 200, 100, 0, 254 }, { 200, 100, 0, 255 } }) };
    EXPECT_EQ(FirstRow(LoadPng(folder, png.Build()).get()),
        Opaque({ 0xFFFFFF, 0xFFFEFE, 0xE3B17F, 0xC86501, 0xC86400 }));

    // Grey with alpha: (0 * 128 + 255 * 127) / 255 = 127.
    PngBuilder grey;
    grey.width = 2;
    grey.colourType = test::kPngGreyAlpha;
    grey.rows = { { 0, 128, 90, 255 } };
    EXPECT_EQ(FirstRow(LoadPng(folder, grey.Build()).get()), Opaque({ 0x7F7F7F, 0x5A5A5A }));

    // Sixteen bits with alpha, over white and reduced in one step:
    // (c * a + 65535 * (65535 - a)) / 65535^2 * 255 for a = 32768:
    //   red 65535 -> 255, green 0 -> 127.498 -> 127, blue 32768 -> 191.25 -> 191
    PngBuilder deep;
    deep.width = 1;
    deep.bitDepth = 16;
    deep.colourType = test::kPngRgba;
    deep.rows = { {} };
    for (std::uint32_t v : { 65535u, 0u, 32768u, 32768u })
        PngBuilder::Put16(deep.rows[0], v);
    EXPECT_EQ(FirstRow(LoadPng(folder, deep.Build()).get()), Opaque({ 0xFF7FBF }));
}

TEST(PictureLoading, TransparentPixelsOfOtherFormatsShowOverWhite)
{
    ScratchFolder folder;
    // A GIF's transparent colour.
    ASSERT_TRUE(Convert(
        { "-size", "3x1", "xc:none", "-fill", "red", "-draw", "point 1,0", (folder / "clear.gif") },
        folder.Path()));
    HeldPicture picture;
    ASSERT_EQ(LoadFailure(picture, folder / "clear.gif"), "");
    EXPECT_EQ(FirstRow(picture.Bitmap()), Opaque({ 0xFFFFFF, 0xFF0000, 0xFFFFFF }));

    // Half transparent orange in TIFFs of eight and sixteen bits, with the
    // colours stored as they are or multiplied by their alpha: 227, 177,
    // 127 as above, within the rounding of the stored values.
    Image expected(2, 1);
    expected.ScanLine(0)[0] = expected.ScanLine(0)[1] = Canvas::kOpaque | 0xE3B17F;
    for (const char* depth : { "8", "16" })
        for (const char* alpha : { "associated", "unassociated" }) {
            SCOPED_TRACE(std::string(depth) + " bits, " + alpha);
            const std::string file = folder / "half.tiff";
            ASSERT_TRUE(Convert({ "-size", "2x1", "xc:rgba(200,100,0,0.5)", "-depth", depth,
                                    "-define", std::string("tiff:alpha=") + alpha, file },
                folder.Path()));
            ASSERT_EQ(LoadFailure(picture, file), "");
            EXPECT_TRUE(SameWithin(picture.Bitmap(), &expected, 1));
        }
}

TEST(PictureLoading, SixteenBitChannelsAreRoundedAsTheBmpReaderRoundsThem)
{
    // round(v * 255 / 65535), halves up: v / 257 for these values.
    struct Case
    {
        std::uint32_t sixteen;
        std::uint32_t eight;
    };
    const Case cases[] = { { 0, 0 }, { 128, 0 }, { 129, 1 }, { 385, 1 }, { 386, 2 }, { 32767, 127 },
        { 32768, 128 }, { 65406, 254 }, { 65407, 255 }, { 65535, 255 } };
    ScratchFolder folder;
    PngBuilder rgb;
    rgb.width = std::size(cases);
    rgb.bitDepth = 16;
    rgb.colourType = test::kPngRgb;
    PngBuilder grey = rgb;
    grey.colourType = test::kPngGrey;
    rgb.rows = { {} };
    grey.rows = { {} };
    std::vector<std::uint32_t> expectedRgb;
    std::vector<std::uint32_t> expectedGrey;
    for (const Case& c : cases) {
        // Red the value, green its complement, blue zero.
        PngBuilder::Put16(rgb.rows[0], c.sixteen);
        PngBuilder::Put16(rgb.rows[0], 65535 - c.sixteen);
        PngBuilder::Put16(rgb.rows[0], 0);
        PngBuilder::Put16(grey.rows[0], c.sixteen);
        expectedRgb.push_back(c.eight << 16 | (255 - c.eight) << 8);
        expectedGrey.push_back(c.eight * 0x010101);
    }
    EXPECT_EQ(FirstRow(LoadPng(folder, rgb.Build()).get()), Opaque(expectedRgb));
    EXPECT_EQ(FirstRow(LoadPng(folder, grey.Build()).get()), Opaque(expectedGrey));
}

// A PNG whose header claims this size and whose data holds a single row.
Bytes PngClaiming(
    std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth, std::uint8_t colourType)
{
    PngBuilder png;
    png.width = width;
    png.height = height;
    png.bitDepth = bitDepth;
    png.colourType = colourType;
    const int channels = colourType == test::kPngRgb ? 3 : 1;
    png.rows = { Bytes((std::size_t(width) * channels * bitDepth + 7) / 8, 0x55) };
    return png.Build();
}

std::string DecodeFailure(const Bytes& bytes)
{
    return test::FailureOf([&] { DecodePicture(bytes.data(), bytes.size()); });
}

TEST(PictureLoading, AHeaderClaimingMoreThanTwoToThe28PixelsIsRefusedBeforeDecoding)
{
    ScratchFolder folder;
    struct Case
    {
        const char* label;
        Bytes png;
        std::string message;
    };
    const Case cases[] = {
        { "100000 x 100000, a few hundred bytes", PngClaiming(100000, 100000, 8, test::kPngRgb),
            "Picture is too large (100000 x 100000 pixels; the most is 268435456)" },
        { "one pixel too many", PngClaiming(16384, 16385, 1, test::kPngGrey),
            "Picture is too large (16384 x 16385 pixels; the most is 268435456)" },
        // Exactly the most: past the size check, then found cut short.
        { "the most", PngClaiming(16384, 16384, 1, test::kPngGrey),
            "Picture file is damaged or cut short" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_LT(c.png.size(), 4096u);
        EXPECT_EQ(DecodeFailure(c.png), c.message);
        test::WriteAll(folder / "claim.png", c.png);
        HeldPicture picture;
        picture.SetBitmap(std::make_unique<Image>(3, 3));
        const Image* held = picture.Bitmap();
        EXPECT_EQ(LoadFailure(picture, folder / "claim.png"), c.message);
        EXPECT_EQ(picture.Bitmap(), held);
    }
}

// The fixture files of the damage tests, made by convert in folder.
std::vector<std::string> MakeWholeFiles(const ScratchFolder& folder)
{
    const std::vector<std::vector<std::string>> makes = {
        { "rose:", "rose.png" },
        { "rose:", "rose.jpg" },
        { "rose:", "-interlace", "Plane", "progressive.jpg" },
        { "rose:", "rose.gif" },
        { "rose:", "rose.webp" },
        { "rose:", "rose.tiff" },
    };
    std::vector<std::string> files;
    for (std::vector<std::string> make : makes) {
        make.back() = folder / make.back();
        EXPECT_TRUE(Convert(make, folder.Path()));
        files.push_back(make.back());
    }
    return files;
}

TEST(PictureLoading, AFileCutShortIsRefusedAndNeverShownHalfDecoded)
{
    ScratchFolder folder;
    for (const std::string& file : MakeWholeFiles(folder)) {
        SCOPED_TRACE(file);
        HeldPicture whole;
        ASSERT_EQ(LoadFailure(whole, file), "");
        const Bytes bytes = test::ReadAll(file);
        const std::string cut = file + ".cut." + PictureFileExtension(file);

        // Cut in half: the message says so.
        test::WriteAll(cut, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2));
        HeldPicture picture;
        EXPECT_EQ(LoadFailure(picture, cut), "Picture file is damaged or cut short");

        // Cut anywhere: refused, or (cut only after the last pixel) whole.
        for (std::size_t size = 1; size < bytes.size(); size += 1 + bytes.size() / 40) {
            SCOPED_TRACE(size);
            test::WriteAll(cut, Bytes(bytes.begin(), bytes.begin() + size));
            const std::string message = LoadFailure(picture, cut);
            if (message.empty())
                EXPECT_TRUE(SameWithin(picture.Bitmap(), whole.Bitmap(), 0));
            else
                EXPECT_TRUE(message == "Picture file is damaged or cut short"
                    || message == "Picture file is not valid")
                    << message;
        }
        std::filesystem::remove(cut);
    }
}

TEST(PictureLoading, OtherBadFilesGiveTheirMessagesAndLeaveThePictureAsItWas)
{
    ScratchFolder folder;
    PngBuilder builder;
    builder.width = 4;
    builder.height = 2;
    builder.rows = { Bytes(12, 0x10), Bytes(12, 0x20) };
    Bytes damaged = builder.Build();
    damaged[damaged.size() - 20] ^= 0x40; // inside the compressed data: its check sum fails
    test::WriteAll(folder / "damaged.png", damaged);
    test::WriteAll(
        folder / "text.png", Bytes { 'J', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n' });
    test::WriteAll(folder / "empty.jpg", {});
    std::filesystem::create_directory(folder.Path() / "folder.webp");

    const std::string missing = folder / "missing.gif";
    test::ExpectFailedLoadsLeaveThePicture({
        { folder / "damaged.png", "Picture file is damaged or cut short" },
        { folder / "text.png", "Picture file is not valid" },
        { folder / "empty.jpg", "Picture file is not valid" },
        { missing, "Cannot open file " + missing },
        { folder / "folder.webp", "Cannot open file " + (folder / "folder.webp") },
        { folder / "picture.xyz", "Unknown picture file extension (.xyz)" },
    });
}

TEST(PictureLoading, DecodingBytesReadsBmpWithTheProgramsOwnCodecAndTheRestThroughQt)
{
    ScratchFolder folder;
    ASSERT_TRUE(Convert({ "rose:", (folder / "rose.png") }, folder.Path()));
    HeldPicture fromFile;
    ASSERT_EQ(LoadFailure(fromFile, folder / "rose.png"), "");
    const Bytes png = test::ReadAll(folder / "rose.png");
    EXPECT_TRUE(SameWithin(DecodePicture(png.data(), png.size()).get(), fromFile.Bitmap(), 0));

    // The BMP codec's own messages tell that it read these.
    EXPECT_EQ(DecodeFailure(Bytes { 'B', 'M', 1, 2, 3 }), "Stream read error");
    const Bytes bmp = test::Bmp24(3, 2, [](int x, int y) { return std::uint32_t(x * 40 + y); });
    const std::unique_ptr<Image> decoded = DecodePicture(bmp.data(), bmp.size());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->ScanLine(1)[2] & 0xFFFFFF, 81u);
    EXPECT_EQ(DecodeFailure(Bytes {}), "Picture file is not valid");
}

Bytes FromBase64(const char* text)
{
    const QByteArray bytes = QByteArray::fromBase64(text);
    return Bytes(bytes.begin(), bytes.end());
}

// The rose as a JPEG file made by convert.
Bytes RoseJpeg(const ScratchFolder& folder)
{
    EXPECT_TRUE(Convert({ "rose:", folder / "rose.jpg" }, folder.Path()));
    return test::ReadAll(folder / "rose.jpg");
}

TEST(PictureLoading, DamageThatDecodersPaintOverIsRefused)
{
    ScratchFolder folder;
    const Bytes jpeg = RoseJpeg(folder);
    // 200 bytes taken out of the coded data, the end marker kept: libjpeg
    // meets the end early and paints the rest grey.
    Bytes holed(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2));
    holed.insert(holed.end(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2 + 200), jpeg.end());
    // The frame header made to claim 16000 x 16000 pixels: far more than the
    // coded data can hold, one bit at least for each block of pixels.
    Bytes claiming = jpeg;
    for (std::size_t i = 2; i + 9 < claiming.size(); ++i)
        if (claiming[i] == 0xFF && claiming[i + 1] == 0xC0) {
            for (const std::size_t at : { i + 5, i + 7 }) {
                claiming[at] = 16000 >> 8;
                claiming[at + 1] = 16000 & 0xFF;
            }
            break;
        }
    // A GIF of 4 x 4 pixels whose LZW codes (clear, 0, 1, end) make two.
    const Bytes shortGif = { 'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0, // screen
        0, 0, 0, 255, 255, 255, // two colours
        0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, // image 4 x 4 at 0, 0
        2, 2, 0x44, 0x0A, 0, // code size 2; one sub-block of two bytes
        0x3B };
    // Inputs the fuzz target found, GIFs of a few dozen bytes: two from
    // which the GIF plug-in made pictures of 38 and 46 million blank pixels,
    // taking seconds and hundreds of megabytes (an image whose codes make no
    // pixels, an image of no width on a screen of none); two that made the
    // check's own code counting shift too far (undefined behaviour): once
    // the codes had ended, and with a code size of 101 bits.
    const Bytes fuzzEmptyCodes = FromBase64(
        "R0lGODlhAAAAAAoKCiwAAAAAMARPil4DEGMAAAADAAACA4RWAI8ABAADAIAAAAAAAAACA2WEj1YAOw==");
    const Bytes fuzzNoWidth = FromBase64("R0lGODlhAAAAAAoKCiwAAwCAAAB0aWYAAAAAAgOEr1YAOw==");
    const Bytes fuzzCodesEnded
        = FromBase64("R0lGODlhAAAAAAoKCiwAAAAAMAQAAwAAAgOEVgCPAAQAAwCAAAAAAAAAAgOEj1YAOw==");
    const Bytes fuzzCodeSize = FromBase64(
        "R0lGODlhAACfAAoKCiwAAAAAMAQAA2RlZmF1bHQAAAIDhFYAjwBHSUY4OWEA20ZGRkZGRkZGRkZGRkZGRkZGRkZGRk"
        "ZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGRkZGfjAG"
        "WzCEj1YAOw==");

    const struct
    {
        const char* label;
        const Bytes& bytes;
    } cases[] = { { "JPEG with a hole", holed }, { "JPEG claiming more", claiming },
        { "GIF with too few codes", shortGif }, { "fuzz: no pixels coded", fuzzEmptyCodes },
        { "fuzz: codes ended", fuzzCodesEnded }, { "fuzz: no width", fuzzNoWidth },
        { "fuzz: code size", fuzzCodeSize } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DecodeFailure(c.bytes), "Picture file is damaged or cut short");
    }

    // Logging rules that silence the JPEG plug-in do not hide the hole.
    QLoggingCategory::setFilterRules("qt.gui.imageio.jpeg.warning=false");
    EXPECT_EQ(DecodeFailure(holed), "Picture file is damaged or cut short");
    QLoggingCategory::setFilterRules("");
    EXPECT_EQ(DecodeFailure(jpeg), "");
}

} // namespace
} // namespace zentriscal
