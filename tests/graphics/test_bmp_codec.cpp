// The BMP reader and writer on files made for each rule: pixel formats and
// their scaling, colour tables, RLE, truncation, hostile sizes, and the
// written file's layout and round trips.

#include "graphics/bmp_codec.h"
#include "graphics/bmp_test_files.h"
#include "graphics/exceptions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zentriscal {
namespace {

using test::BmpBuilder;
using test::Bytes;

// The bytes only have to live until this returns to its caller in tests that pass a temporary,
// since the picture is used afterwards on its own.
std::unique_ptr<Image> Decode(const Bytes& bytes)
{
    return DecodeBmp(bytes.data(), bytes.size());
}

// The message of the failure that decoding gives, or "" when it loads.
std::string DecodeFailure(const Bytes& bytes)
{
    // Only the library's Exception is turned into text. Another kind of exception leaves this
    // function and fails the test that called it.
    try {
        Decode(bytes);
    } catch (const Exception& failure) {
        return failure.Message;
    }
    return "";
}

// Copies one row, with y counted from the top, so that a failed comparison prints the whole row
// instead of a single pixel.
std::vector<std::uint32_t> Row(const Image& bitmap, int y)
{
    std::vector<std::uint32_t> row;
    for (int x = 0; x < bitmap.Width(); ++x)
        row.push_back(bitmap.ScanLine(y)[x]);
    return row;
}

// Colours in the tests are written as 0xRRGGBB, while decoded pixels carry full alpha. Or-ing this
// in makes the two comparable.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// ---------------------------------------------------------------------------
// Pixel formats

struct ChannelCase
{
    const char* what;
    std::uint16_t bitCount;
    // In the order red, green, blue.
    std::vector<std::uint32_t> masks; // empty: BI_RGB
    std::uint32_t pixel; // the stored value
    std::uint32_t expected; // 0xRRGGBB
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const ChannelCase& c, std::ostream* out)
{
    *out << c.what;
}

class BmpChannels : public ::testing::TestWithParam<ChannelCase>
{
};

TEST_P(BmpChannels, ScaleNarrowAndWideChannelsToEightBitsRounded)
{
    const ChannelCase& c = GetParam();
    BmpBuilder file;
    file.bitCount = c.bitCount;
    // 3 is BI_BITFIELDS, where the file itself states the channel masks; 0 leaves the layout to
    // the bit count.
    file.compression = c.masks.empty() ? 0 : 3;
    file.masks = c.masks;
    // Stores the pixel low byte first and fills up to four bytes, the length to which BMP rows are
    // padded. At 16 bits, 0x7FFF becomes FF 7F 00 00.
    for (int i = 0; i < 4; ++i)
        file.pixels.push_back(std::uint8_t(i < c.bitCount / 8 ? c.pixel >> (8 * i) : 0));
    const auto bitmap = Decode(file.Build());
    // The whole value is compared, alpha included. In the rgb32 case the unused top byte 0xAB must
    // therefore not end up as the pixel's alpha.
    EXPECT_EQ(bitmap->ScanLine(0)[0], kOpaque | c.expected);
}

// Each case isolates one scaling rule. In bgr32_masks the red mask picks the lowest byte, so
// 0x00123456 has red 0x56, green 0x34 and blue 0x12. In rgb101010 the blue 1 rounds down to 0,
// since 255 / 1023 is below a half. The name function at the end supplies the test names, so each
// `what` must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, BmpChannels,
    ::testing::Values(
        // 5-5-5: a 31 is 255, a 16 is round(16 * 255 / 31) = 132, a 1 is 8.
        ChannelCase { "rgb555_full", 16, {}, 0x7FFF, 0xFFFFFF },
        ChannelCase { "rgb555_mid", 16, {}, (16 << 10) | 1, 0x840008 },
        // 5-6-5: a 6-bit 32 is round(32 * 255 / 63) = 130.
        ChannelCase { "rgb565", 16, { 0xF800, 0x07E0, 0x001F }, (31 << 11) | (32 << 5), 0xFF8200 },
        // No blue bits: blue is 0.
        ChannelCase { "no_blue", 16, { 0xFF00, 0x00FF, 0 }, 0x1080, 0x108000 },
        ChannelCase { "rgb32", 32, {}, 0xAB123456, 0x123456 },
        ChannelCase { "bgr32_masks", 32, { 0xFF, 0xFF00, 0xFF0000 }, 0x00123456, 0x563412 },
        // 10 bits: 512 is round(512 * 255 / 1023) = 128, 1023 is 255.
        ChannelCase { "rgb101010", 32, { 0x3FF00000, 0x000FFC00, 0x000003FF },
            (512u << 20) | (1023u << 10) | 1, 0x80FF00 },
        // 20 bits, wider than any table: 2^19 is round(2^19 * 255 / (2^20 - 1)) = 128.
        ChannelCase { "wide_red", 32, { 0xFFFFF000, 0x00000F00, 0x000000FF },
            (1u << 31) | 0xF00 | 0x80, 0x80FF80 },
        // A 32-bit channel beside channels without bits.
        ChannelCase { "whole_word", 32, { 0xFFFFFFFF, 0, 0 }, 0xFFFFFFFF, 0xFF0000 }),
    [](const ::testing::TestParamInfo<ChannelCase>& param) { return param.param.what; });

TEST(BmpReader, ReadsEveryPaletteDepthLeftmostPixelInTheHighBits)
{
    const std::vector<std::uint32_t> palette = { 0x000000, 0xFF0000, 0x00FF00, 0x0000FF };
    struct Case
    {
        std::uint16_t bitCount;
        Bytes row;
        std::vector<int> indices;
    };
    // Five pixels make the rows end at awkward places: inside the first byte at 1 bit, just into
    // the second at 2 bits, halfway through the third at 4 bits, and after five bytes of an
    // eight-byte row at 8 bits. At 2 bits, 0b00011011 gives 0, 1, 2, 3 and the top of the next
    // byte gives the last 3.
    const Case cases[] = {
        { 1, { 0b10110000, 0, 0, 0 }, { 1, 0, 1, 1, 0 } },
        { 2, { 0b00011011, 0b11000000, 0, 0 }, { 0, 1, 2, 3, 3 } },
        { 4, { 0x12, 0x30, 0x10, 0 }, { 1, 2, 3, 0, 1 } },
        { 8, { 3, 2, 1, 0, 3, 0, 0, 0 }, { 3, 2, 1, 0, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitCount);
        BmpBuilder file;
        file.width = 5;
        file.bitCount = c.bitCount;
        file.palette = palette;
        // A count of 0 would stand for the full table of the depth, 256 entries at 8 bits, so the
        // shorter table has to be announced.
        file.coloursUsed = 4;
        file.pixels = c.row;
        const auto bitmap = Decode(file.Build());
        std::vector<std::uint32_t> expected;
        for (int i : c.indices)
            expected.push_back(kOpaque | palette[std::size_t(i)]);
        EXPECT_EQ(Row(*bitmap, 0), expected);
    }
}

TEST(BmpReader, IndexBeyondTheColourTableShowsItsFirstEntry)
{
    BmpBuilder file;
    file.width = 4;
    file.bitCount = 8;
    file.palette = { 0x123456, 0xABCDEF };
    file.coloursUsed = 2;
    // With two entries, 2 is the first index outside the table and 255 the largest a byte can
    // hold. The valid 1 and 0 show that the table itself is still used.
    file.pixels = { 1, 2, 0, 255 };
    const auto bitmap = Decode(file.Build());
    EXPECT_EQ(Row(*bitmap, 0),
        (std::vector<std::uint32_t> {
            kOpaque | 0xABCDEF, kOpaque | 0x123456, kOpaque | 0x123456, kOpaque | 0x123456 }));
}

TEST(BmpReader, StoresBottomUpAndTopDownRowsInTheirPlace)
{
    for (int sign : { 1, -1 }) {
        SCOPED_TRACE(sign);
        BmpBuilder file;
        // A negative height marks a file whose rows are stored from the top down.
        file.height = 2 * sign;
        file.pixels = { 0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0 }; // first stored row, then second
        const auto bitmap = Decode(file.Build());
        // The sign must not survive in the picture's height. The check stops the test here,
        // because row 1 is read below.
        ASSERT_EQ(bitmap->Height(), 2);
        const std::uint32_t first = kOpaque | 0x030201;
        const std::uint32_t second = kOpaque | 0x060504;
        // With a positive height the first stored row is the bottom one, so the second stored row
        // appears at the top.
        EXPECT_EQ(bitmap->ScanLine(0)[0], sign > 0 ? second : first);
        EXPECT_EQ(bitmap->ScanLine(1)[0], sign > 0 ? first : second);
    }
}

TEST(BmpReader, ReadsTheCoreHeaderWithThreeByteColours)
{
    // The 12-byte core header has 16-bit width and height fields and colours of three bytes
    // without a filler, unlike the four-byte entries that follow the later headers.
    const Bytes file = {
        'B',
        'M',
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        32,
        0,
        0,
        0, // pixels at 14 + 12 + 2 * 3
        12,
        0,
        0,
        0,
        2,
        0,
        1,
        0,
        1,
        0,
        1,
        0, // 2 x 1, 1 plane, 1 bit
        0x10,
        0x20,
        0x30,
        0x40,
        0x50,
        0x60, // two colours, blue first
        0b01000000,
        0,
        0,
        0,
    };
    // The top two bits of 0b01000000 are the indices 0 and 1. Entry 0 is stored as 10 20 30, blue
    // first, and so reads as 0x302010.
    const auto bitmap = Decode(file);
    EXPECT_EQ(
        Row(*bitmap, 0), (std::vector<std::uint32_t> { kOpaque | 0x302010, kOpaque | 0x605040 }));
}

TEST(BmpReader, ZeroWidthOrHeightGivesAnEmptyPictureOfThatSize)
{
    // Either zero leaves no pixels, yet the other dimension must still be reported as the header
    // gave it.
    for (auto [width, height] : { std::pair { 0, 3 }, std::pair { 4, 0 } }) {
        BmpBuilder file;
        file.width = width;
        file.height = height;
        const auto bitmap = Decode(file.Build());
        EXPECT_EQ(bitmap->Width(), width);
        EXPECT_EQ(bitmap->Height(), height);
    }
}

// ---------------------------------------------------------------------------
// RLE

BmpBuilder RleFile(std::uint16_t bitCount, int width, int height, Bytes data)
{
    BmpBuilder file;
    file.width = width;
    file.height = height;
    file.bitCount = bitCount;
    // 1 is BI_RLE8 and 2 is BI_RLE4; a bit count other than 8 gets the 4-bit form.
    file.compression = bitCount == 8 ? 1 : 2;
    // Entry 0 is deliberately not black. A skipped pixel filled with colour 0 would otherwise look
    // the same as one left black.
    file.palette = { 0x111111, 0x220000, 0x003300, 0x000044 };
    file.coloursUsed = 4;
    file.pixels = std::move(data);
    return file;
}

TEST(BmpReader, DecodesRunsLiteralsMovesAndLeavesSkippedPixelsBlack)
{
    const std::uint32_t c1 = kOpaque | 0x220000, c2 = kOpaque | 0x003300, c3 = kOpaque | 0x000044;
    const std::uint32_t black = kOpaque;
    struct Case
    {
        const char* what;
        std::uint16_t bitCount;
        Bytes data;
    };
    // Bottom row: three of colour 1, end of line. Top row: move one right,
    // literal 2 3 2, end of bitmap.
    const Case cases[] = {
        { "rle8", 8, { 3, 1, 0, 0, 0, 2, 1, 0, 0, 3, 2, 3, 2, 0, 0, 1 } },
        { "rle4", 4, { 3, 0x11, 0, 0, 0, 2, 1, 0, 0, 3, 0x23, 0x20, 0, 1 } },
    };
    // In the RLE8 data, 3 1 is a run, 0 0 ends the line, 0 2 1 0 moves one right and none up, and
    // 0 3 starts a literal of three. That literal needs a filler byte to reach an even length,
    // while the RLE4 one packs its three indices into two bytes and needs none. Rows come bottom
    // first, so the run lands in row 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bitmap = Decode(RleFile(c.bitCount, 4, 2, c.data).Build());
        EXPECT_EQ(Row(*bitmap, 0), (std::vector<std::uint32_t> { black, c2, c3, c2 }));
        EXPECT_EQ(Row(*bitmap, 1), (std::vector<std::uint32_t> { c1, c1, c1, black }));
    }
    // RLE4 runs alternate the two colours of their byte.
    const auto alternating = Decode(RleFile(4, 5, 1, { 5, 0x12, 0, 1 }).Build());
    // The high half of 0x12 comes first, and the odd length 5 ends on it again.
    EXPECT_EQ(Row(*alternating, 0), (std::vector<std::uint32_t> { c1, c2, c1, c2, c1 }));
}

TEST(BmpReader, RefusesRleThatLeavesThePictureOrEndsTooEarly)
{
    struct Case
    {
        const char* what;
        Bytes data;
        const char* message;
    };
    // Two kinds of failure are told apart. Data that leads outside the 4 x 2 picture makes the
    // bitmap invalid, as when a run of 2 and a literal of 3 need five columns. Data that stops
    // while more is needed is a read error, such as a literal of three with only two bytes left.
    const Case cases[] = {
        { "run past the row's end", { 5, 1, 0, 1 }, "Bitmap image is not valid" },
        { "literal past the row's end", { 2, 1, 0, 3, 1, 1, 1, 0, 0, 1 },
            "Bitmap image is not valid" },
        { "move past the row's end", { 0, 2, 5, 0, 0, 1 }, "Bitmap image is not valid" },
        { "move above the top row", { 0, 2, 0, 3, 0, 1 }, "Bitmap image is not valid" },
        { "no end marker", { 4, 1, 0, 0 }, "Stream read error" },
        { "literal cut short", { 0, 3, 1, 1 }, "Stream read error" },
        { "move cut short", { 0, 2, 1 }, "Stream read error" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeFailure(RleFile(8, 4, 2, c.data).Build()), c.message);
    }
    // Without an end marker, data that fills the top row is complete.
    EXPECT_EQ(DecodeFailure(RleFile(8, 4, 2, { 4, 1, 0, 0, 4, 2 }).Build()), "");
}

// ---------------------------------------------------------------------------
// Damaged and hostile files

TEST(BmpReader, EveryCutInsideHeadersColourTableOrPixelsIsAReadError)
{
    BmpBuilder builder;
    builder.width = 3;
    builder.height = 2;
    builder.bitCount = 8;
    builder.palette = { 0x010203, 0x040506 };
    builder.coloursUsed = 2;
    // Two rows of three indices, each with one filler byte, so the file's last byte belongs to no
    // pixel.
    builder.pixels = { 0, 1, 0, 0, 1, 0, 1, 0 };
    const Bytes whole = builder.Build();
    // Stops at two bytes less than the whole file, the longest cut that still loses a pixel. The
    // cut that loses just the final filler byte is expected to load and is checked after the loop.
    for (std::size_t size = 0; size + 1 < whole.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(
            DecodeFailure(Bytes(whole.begin(), whole.begin() + long(size))), "Stream read error");
    }
    // Only the padding of the last row may be missing.
    EXPECT_EQ(DecodeFailure(Bytes(whole.begin(), whole.end() - 1)), "");
    EXPECT_EQ(DecodeFailure(whole), "");
}

TEST(BmpReader, RefusesInvalidHeaders)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(BmpBuilder&);
    };
    const Case cases[] = {
        { "planes 0", [](BmpBuilder& b) { b.planes = 0; } },
        { "3 bits", [](BmpBuilder& b) { b.bitCount = 3; } },
        { "64 bits", [](BmpBuilder& b) { b.bitCount = 64; } },
        { "JPEG", [](BmpBuilder& b) { b.compression = 4; } },
        { "PNG", [](BmpBuilder& b) { b.compression = 5; } },
        { "unknown compression", [](BmpBuilder& b) { b.compression = 99; } },
        { "bit fields at 24 bits",
            [](BmpBuilder& b) {
                b.compression = 3, b.masks = { 0xFF0000, 0xFF00, 0xFF };
            } },
        { "RLE8 at 24 bits", [](BmpBuilder& b) { b.compression = 1; } },
        { "RLE stored top-down",
            [](BmpBuilder& b) {
                // The commas chain several assignments into one statement. The data is a bare
                // end-of-bitmap marker, so the negative height is what is left to refuse.
                b.bitCount = 8, b.compression = 1, b.height = -1, b.palette = { 0 };
                b.pixels = { 0, 1 };
            } },
        { "negative width", [](BmpBuilder& b) { b.width = -1; } },
        { "overlapping masks",
            [](BmpBuilder& b) {
                // 0xFF00 and 0xFFF share bits 8 to 11, so one stored bit would belong to two
                // channels.
                b.bitCount = 32, b.compression = 3, b.masks = { 0xFF00, 0xFFF, 0xFF0000 };
            } },
        { "broken mask",
            [](BmpBuilder& b) {
                // 0xF0F000 has a gap between its two groups of bits, and a channel has to be one
                // unbroken run.
                b.bitCount = 32, b.compression = 3, b.masks = { 0xF0F000, 0xF, 0xF0 };
            } },
        { "16-bit mask beyond 16 bits",
            [](BmpBuilder& b) {
                // 0x1F0000 covers bits 16 to 20, which a 16-bit pixel does not have.
                b.bitCount = 16, b.compression = 3, b.masks = { 0x1F0000, 0x3E0, 0x1F };
            } },
        { "no mask at all",
            [](BmpBuilder& b) {
                // One or two empty masks are accepted, as the channel cases above show; only a
                // picture without a single channel bit is refused.
                b.bitCount = 32, b.compression = 3, b.masks = { 0, 0, 0 };
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BmpBuilder file;
        // Pixel data is set before the change is applied, so that the header and not a lack of
        // data causes the refusal. A change may still replace it.
        file.pixels = { 1, 2, 3, 0, 1, 2, 3, 0 };
        c.change(file);
        EXPECT_EQ(DecodeFailure(file.Build()), "Bitmap image is not valid");
    }

    Bytes file = BmpBuilder().Build();
    // Patches the low byte of a field directly in the built file. The file is built anew for each
    // of the three patches so that each fault is tested alone.
    file[14] = 41; // header size
    EXPECT_EQ(DecodeFailure(file), "Bitmap image is not valid");
    file = BmpBuilder().Build();
    // Offset 20 lies beyond the 14-byte file header but inside the header that follows it.
    file[10] = 20; // pixels inside the headers
    EXPECT_EQ(DecodeFailure(file), "Bitmap image is not valid");
    file = BmpBuilder().Build();
    file[1] = 'A';
    EXPECT_EQ(DecodeFailure(file), "Bitmap image is not valid");
}

TEST(BmpReader, RefusesSizesTheFileCannotHoldBeforeAllocating)
{
    // 100000 x 100000 pixels would take 40 GB; the files hold a few bytes.
    BmpBuilder uncompressed;
    uncompressed.width = 100000;
    uncompressed.height = 100000;
    // These dimensions also exceed the largest bitmap, tested next. Expecting a read error here
    // fixes the order: the file's length is compared with the header before the picture's size
    // limit is applied.
    uncompressed.pixels = Bytes(64, 0);
    EXPECT_EQ(DecodeFailure(uncompressed.Build()), "Stream read error");
    // An end marker may leave pixels unwritten, but two bytes stand for at most 255 pixels and
    // 10,000,000,000 are claimed. The size is refused instead of producing a huge black picture.
    const BmpBuilder rle = RleFile(8, 100000, 100000, { 0, 1 });
    EXPECT_EQ(DecodeFailure(rle.Build()), "Stream read error");
    // A picture of 255 pixels per two bytes of RLE data is within reach.
    EXPECT_EQ(DecodeFailure(RleFile(8, 255, 2, { 255, 1, 0, 0, 255, 2, 0, 1 }).Build()), "");
}

TEST(BmpReader, PictureBeyondTheLargestBitmapIsOutOfResources)
{
    // A 1-bit picture of 16400 x 16400 pixels (more than 2^28) whose file
    // holds every row: a sparse file of 33 MB that takes no disk space.
    test::ScratchFolder folder;
    BmpBuilder header;
    // 16400 * 16400 is 268,960,000, just above 2^28 = 268,435,456.
    header.width = 16400;
    header.height = 16400;
    header.bitCount = 1;
    header.palette = { 0, 0xFFFFFF };
    const std::string name = folder / "huge.bmp";
    test::WriteAll(name, header.Build());
    // 16400 pixels fill 2050 bytes, which round up to 2052 for a row.
    const off_t stride = (16400 + 31) / 32 * 4;
    // Growing the file with truncate adds bytes that read as zero. The full length is needed,
    // because a shorter file would fail earlier with a read error and never reach the limit.
    ASSERT_EQ(::truncate(name.c_str(), off_t(header.Build().size()) + stride * 16400), 0);
    // The type matters as well as the message: a different exception is not caught here and fails
    // the test.
    try {
        ReadBmpFile(name);
        FAIL() << "loaded";
    } catch (const PictureTooLargeError& failure) {
        EXPECT_EQ(failure.Message, "Out of system resources");
    }
}

// ---------------------------------------------------------------------------
// Writing

TEST(BmpWriter, WritesBottomUpBgrRowsPaddedToFourBytes)
{
    test::ScratchFolder folder;
    Image bitmap(2, 2);
    // Each channel of each pixel has its own value, so a swap of channels, pixels or rows shows up
    // in the bytes.
    bitmap.ScanLine(0)[0] = kOpaque | 0x010203;
    bitmap.ScanLine(0)[1] = kOpaque | 0x040506;
    bitmap.ScanLine(1)[0] = kOpaque | 0x0A0B0C;
    bitmap.ScanLine(1)[1] = kOpaque | 0x0D0E0F;
    WriteBmpFile(bitmap, folder / "out.bmp");
    const Bytes file = test::ReadAll(folder / "out.bmp");
    // Two pixels take 6 bytes, padded to 8. The test stops on a wrong size because the checks
    // below read at fixed offsets.
    ASSERT_EQ(file.size(), 54u + 2 * 8);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(test::Get32(file, 2), 70u); // file size
    EXPECT_EQ(test::Get32(file, 10), 54u); // pixel offset
    EXPECT_EQ(test::Get32(file, 14), 40u); // info header
    EXPECT_EQ(test::Get32(file, 18), 2u);
    EXPECT_EQ(test::Get32(file, 22), 2u); // positive: bottom-up
    // Two 16-bit fields read as one number, with the plane count in the low half.
    EXPECT_EQ(test::Get32(file, 26), 1u | (24u << 16)); // planes, bits per pixel
    EXPECT_EQ(test::Get32(file, 30), 0u); // BI_RGB
    EXPECT_EQ(test::Get32(file, 34), 16u); // image size
    // The bottom row comes first, starting with 0x0A0B0C stored as 0C 0B 0A, and each row ends in
    // two zero bytes.
    const Bytes pixels(file.begin() + 54, file.end());
    EXPECT_EQ(pixels,
        (Bytes {
            0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0, 0, 0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0, 0 }));
}

// The parameter is the picture's width and height.
class BmpRoundTrip : public ::testing::TestWithParam<std::pair<int, int>>
{
};

TEST_P(BmpRoundTrip, SavedPictureLoadsBackPixelForPixel)
{
    const auto [width, height] = GetParam();
    test::ScratchFolder folder;
    Image bitmap(width, height);
    test::FillPattern(bitmap);
    const std::string name = folder / "round.bmp";
    WriteBmpFile(bitmap, name);
    // Rounds a row up to a multiple of four: 5 pixels are 15 bytes and take 16.
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    EXPECT_EQ(test::ReadAll(name).size(), 54 + stride * std::size_t(height));
    const auto loaded = ReadBmpFile(name);
    EXPECT_TRUE(test::SamePixels(bitmap, *loaded));
    // Memory and file reading agree.
    const Bytes bytes = test::ReadAll(name);
    EXPECT_TRUE(test::SamePixels(bitmap, *DecodeBmp(bytes.data(), bytes.size())));
}

// Widths 1 to 7 need 1, 2, 3, 0, 1, 2 and 3 filler bytes, which covers each possible padding. At
// width 30000 a row has 90000 bytes, more than 65536, so a single row is spread over several
// buffer fills.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpRoundTrip,
    ::testing::Values(std::pair { 1, 1 }, std::pair { 1, 3 }, std::pair { 2, 3 },
        std::pair { 3, 3 }, std::pair { 4, 3 }, std::pair { 5, 3 }, std::pair { 6, 3 },
        std::pair { 7, 3 }, std::pair { 7, 1 },
        // Rows longer than the reader's 64 KiB buffer.
        std::pair { 30000, 3 },
        // A photograph's size: many rows cross the buffer's end.
        std::pair { 4000, 3000 }),
    [](const ::testing::TestParamInfo<std::pair<int, int>>& param) {
        // Gives test names such as 7x3, with no character that GoogleTest forbids.
        return std::to_string(param.param.first) + "x" + std::to_string(param.param.second);
    });

TEST(BmpWriter, PictureWithoutPixelsIsWrittenAsAnEmptyBitmap)
{
    test::ScratchFolder folder;
    for (auto [width, height] : { std::pair { 0, 0 }, std::pair { 3, 0 }, std::pair { 0, 2 } }) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const std::string name = folder / "empty.bmp";
        WriteBmpFile(Image(width, height), name);
        // Just the 14-byte file header and the 40-byte info header. The dimensions are still
        // written there, which is how 3 x 0 and 0 x 2 come back unchanged.
        EXPECT_EQ(test::ReadAll(name).size(), 54u);
        const auto loaded = ReadBmpFile(name);
        EXPECT_EQ(loaded->Width(), width);
        EXPECT_EQ(loaded->Height(), height);
    }
}

TEST(BmpReader, LoadsTheFilesThatFuzzingFound)
{
    // Each of these once crashed the reader. Each must now load or fail
    // cleanly; the expected outcome is recorded beside it.
    struct Case
    {
        const char* file;
        const char* failure; // nullptr: loads
    };
    const Case cases[] = {
        // A 32-bit channel beside a channel without bits: divided by zero.
        { "fuzz-wide-mask-empty-channel.bmp", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = std::string(ZENTRISCAL_TEST_DATA) + "/bmp/" + c.file;
        try {
            const auto bitmap = ReadBmpFile(name);
            // Reached only when loading succeeded, so a case that names a failure message is wrong
            // here.
            EXPECT_EQ(c.failure, nullptr) << "loaded";
            EXPECT_GT(bitmap->Width(), 0);
        } catch (const Exception& failure) {
            // Must stop the test before the next line, which would otherwise compare a string with
            // a null pointer.
            ASSERT_NE(c.failure, nullptr) << failure.Message;
            EXPECT_EQ(failure.Message, c.failure);
        }
    }
}

// ---------------------------------------------------------------------------
// Large pictures: read in parts on every core and written while the next rows
// are converted. Odd sizes, so that no part starts on a round row and rows
// carry padding.

std::uint32_t LargeColourAt(int x, int y)
{
    // The three channels follow different patterns, so a row or column that is shifted, swapped or
    // repeated changes the colours. At x = 1, y = 2 blue is 13, green 3 and red 11, giving
    // 0x0B030D.
    const std::uint32_t blue = std::uint32_t(x * 7 + y * 3) & 0xFF;
    const std::uint32_t green = std::uint32_t(x ^ y) & 0xFF;
    const std::uint32_t red = std::uint32_t(x + 5 * y) & 0xFF;
    return red << 16 | green << 8 | blue;
}

TEST(BmpCodec, LargePicturesAreReadAndWrittenByteForByte)
{
    // A row has 4503 bytes of colour and one filler byte.
    const int width = 1501;
    const int height = 1003; // 4.5 MB of rows
    // The expected bytes come from a test helper and not from WriteBmpFile, so a mistake made
    // alike in writer and reader cannot cancel out.
    const Bytes expected = test::Bmp24(width, height, LargeColourAt);
    Image bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.ScanLine(y)[x] = kOpaque | LargeColourAt(x, y);

    test::ScratchFolder folder;
    WriteBmpFile(bitmap, folder / "large.bmp");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would try to print megabytes of bytes on a
    // mismatch.
    EXPECT_TRUE(test::ReadAll(folder / "large.bmp") == expected) << "written file differs";

    // From the file and from memory.
    EXPECT_TRUE(test::SamePixels(bitmap, *ReadBmpFile(folder / "large.bmp")));
    EXPECT_TRUE(test::SamePixels(bitmap, *Decode(expected)));
}

TEST(BmpReader, LargePalettedAndTopDownPicturesKeepEveryRowInItsPlace)
{
    struct Case
    {
        std::uint16_t bitCount;
        bool topDown;
    };
    // The three shapes pair the palette path with both row orders and add top-down rows of 32
    // bits, each with more than 4 MB of pixel data.
    for (const Case shape : { Case { 8, false }, Case { 8, true }, Case { 32, true } }) {
        SCOPED_TRACE(std::to_string(shape.bitCount) + (shape.topDown ? " top-down" : ""));
        BmpBuilder file;
        file.width = shape.bitCount == 8 ? 3001 : 1101;
        const int height = shape.bitCount == 8 ? 1401 : 1003;
        file.height = shape.topDown ? -height : height;
        file.bitCount = shape.bitCount;
        if (shape.bitCount == 8) {
            // The product is cut to 24 bits: entry 2 is 0x02060A, and entry 255 overflows to
            // 0x0201FB. As the factor is odd, the 256 entries are all different, so a wrong index
            // gives a wrong colour.
            for (std::uint32_t i = 0; i < 256; ++i)
                file.palette.push_back(i * 0x010305 & 0xFFFFFF);
            file.coloursUsed = 256;
        }
        const int bytes = shape.bitCount / 8;
        // Clearing the two lowest bits after adding 3 rounds up to a multiple of four: 3001
        // becomes 3004.
        const int stride = (file.width * bytes + 3) & ~3;
        // Stored row n is picture row n top-down, height - 1 - n bottom-up.
        std::vector<std::uint32_t> expected(std::size_t(file.width) * std::size_t(height));
        for (int n = 0; n < height; ++n) {
            const int y = shape.topDown ? n : height - 1 - n;
            for (int x = 0; x < file.width; ++x) {
                const std::uint32_t colour = LargeColourAt(x, y);
                if (bytes == 1) {
                    // The low byte of the colour, its blue part, serves as the index; the expected
                    // pixel is then looked up in the palette.
                    const std::uint8_t index = std::uint8_t(colour);
                    file.pixels.push_back(index);
                    expected[std::size_t(y) * std::size_t(file.width) + std::size_t(x)]
                        = kOpaque | file.palette[index];
                } else {
                    // Blue, green, red and a zero fourth byte. The expected pixel is nevertheless
                    // opaque.
                    for (int k = 0; k < 4; ++k)
                        file.pixels.push_back(std::uint8_t(colour >> (8 * k)));
                    expected[std::size_t(y) * std::size_t(file.width) + std::size_t(x)]
                        = kOpaque | colour;
                }
            }
            // Adds three zero bytes per row at 8 bits and none at 32, where rows are already a
            // multiple of four.
            file.pixels.resize(file.pixels.size() + std::size_t(stride - file.width * bytes), 0);
        }
        const auto bitmap = Decode(file.Build());
        // A wrong size ends the test here, since the comparison below walks the expected width and
        // height.
        ASSERT_EQ(bitmap->Width(), file.width);
        ASSERT_EQ(bitmap->Height(), height);
        // Rows are counted and reported once, so a misplaced block gives one number and not
        // thousands of failures.
        int wrongRows = 0;
        for (int y = 0; y < height; ++y)
            wrongRows += !std::equal(bitmap->ScanLine(y), bitmap->ScanLine(y) + file.width,
                expected.begin() + std::ptrdiff_t(y) * file.width);
        EXPECT_EQ(wrongRows, 0);
    }
}

} // namespace
} // namespace zentriscal
