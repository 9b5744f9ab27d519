/*
 * Checks pixel access, rectangle filling and line drawing on the canvas of small images. The line
 * tests draw one segment on a whitened picture, gather the black pixels as a set and compare it
 * with hand-written sets or with ContractPixels, a slow but direct model of the line rule. Other
 * tests read pixels back to check the pen modes and the pen position that LineTo leaves for the
 * next segment. Pen and brush settings stay on an image between calls, so a test that reuses one
 * image depends on what was set before.
 */
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace zentriscal;

namespace {

// Returns the pixels a segment paints. The pen colour is not set here, so the bitmap must still
// have its black default pen; with another colour the set would come out empty. The white fill
// wipes the last segment, which lets callers reuse one bitmap for many cases.
std::set<std::pair<int, int>> CoveredPixels(Image& bitmap, int x0, int y0, int x1, int y1)
{
    bitmap.canvas.Brush.Color = kWhite;
    bitmap.canvas.FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
    bitmap.canvas.Pen.Mode = PenMode::Copy;
    bitmap.canvas.MoveTo(x0, y0);
    bitmap.canvas.LineTo(x1, y1);
    std::set<std::pair<int, int>> covered;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.canvas.Pixels[x][y] == kBlack)
                covered.insert({ x, y });
    return covered;
}

} // namespace

TEST(CanvasPixels, ReadsAndWritesInsideAndIgnoresOutside)
{
    Image bitmap(3, 2);
    EXPECT_EQ(bitmap.canvas.Pixels[0][0], kWhite);
    bitmap.canvas.Pixels[2][1] = RgbColour(1, 2, 3);
    EXPECT_EQ(bitmap.canvas.Pixels[2][1], RgbColour(1, 2, 3));
    for (auto [x, y] :
        std::vector<std::pair<int, int>> { { -1, 0 }, { 3, 0 }, { 0, -1 }, { 0, 2 } }) {
        EXPECT_EQ(bitmap.canvas.Pixels[x][y], kInvalidColour) << x << "," << y;
        bitmap.canvas.Pixels[x][y] = kBlack; // ignored
    }
    // Checking all six pixels also shows that no outside write landed elsewhere, such as (3, 0)
    // running over into (0, 1).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.canvas.Pixels[x][y], (x == 2 && y == 1) ? RgbColour(1, 2, 3) : kWhite);
}

// Reading outside the picture yields kInvalidColour, so a pixel copied from there ends up black.
TEST(CanvasPixels, WritingTheInvalidColourPaintsBlack)
{
    Image bitmap(1, 1);
    bitmap.canvas.Pixels[0][0] = kInvalidColour;
    EXPECT_EQ(bitmap.canvas.Pixels[0][0], kBlack);
}

TEST(CanvasFillRect, FillsTheClippedRectangleWithTheBrushColour)
{
    Image bitmap(4, 3);
    bitmap.canvas.Brush.Color = kBlack;
    // Right and bottom are exclusive: clipped to the 4 x 3 picture this leaves columns 0 and 1 of
    // rows 1 and 2.
    bitmap.canvas.FillRect(Rect(-5, 1, 2, 99));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.canvas.Pixels[x][y], (y >= 1 && x < 2) ? kBlack : kWhite);
}

TEST(CanvasLines, CoverTheStartPixelAndStopShortOfTheEnd)
{
    Image bitmap(8, 8);
    using Pixels = std::set<std::pair<int, int>>;
    struct Case
    {
        int x0, y0, x1, y1;
        Pixels expected;
    };
    // In the first case x takes 5 steps and y spans 2, so the y offsets 0, 0.4, 0.8, 1.2 and 1.6
    // round to 0, 0, 1, 1 and 2.
    const Case cases[] = {
        { 0, 0, 5, 2, Pixels { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 2 } } },
        { 5, 2, 0, 0, Pixels { { 5, 2 }, { 4, 2 }, { 3, 1 }, { 2, 1 }, { 1, 0 } } },
        { 1, 1, 1, 4, Pixels { { 1, 1 }, { 1, 2 }, { 1, 3 } } },
        { 3, 3, 3, 3, Pixels {} },
        { 0, 7, 3, 4, Pixels { { 0, 7 }, { 1, 6 }, { 2, 5 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoveredPixels(bitmap, c.x0, c.y0, c.x1, c.y1), c.expected)
            << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
}

TEST(CanvasLines, AreClippedToThePictureWhateverTheirCoordinates)
{
    Image bitmap(8, 8);
    // A horizontal line from far left to far right covers the whole row.
    const auto row = CoveredPixels(bitmap, -2000000000, 3, 2000000000, 3);
    // The ends are 4000000000 apart, more than a 32-bit int holds.
    EXPECT_EQ(row.size(), 8u);
    // A line that passes by the picture covers nothing.
    EXPECT_TRUE(CoveredPixels(bitmap, -100, -50, 100, -40).empty());
    // A steep line entering from above keeps the pixels of the unclipped line.
    const auto clipped = CoveredPixels(bitmap, 2, -30, 6, 10);
    // The same segment moved down by 30 fits whole in this taller picture, so its rows 30 to 37
    // must match rows 0 to 7 of the clipped one. At row 30 the offset is 30 * 4 / 40 = 3, so the
    // clipped line has to enter at x = 5, not at its start x of 2.
    Image large(8, 60);
    auto unclipped = CoveredPixels(large, 2, 0, 6, 40);
    std::set<std::pair<int, int>> shifted;
    for (auto [x, y] : unclipped)
        if (y - 30 >= 0 && y - 30 < 8)
            shifted.insert({ x, y - 30 });
    EXPECT_EQ(clipped, shifted);
}

TEST(CanvasLines, NotXorTwiceRestoresEveryPixelExactly)
{
    Image bitmap(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            bitmap.canvas.Pixels[x][y] = RgbColour(x * 6, y * 8, (x * y) & 255);
    Image original(bitmap);
    Canvas& canvas = bitmap.canvas;
    canvas.Pen.Mode = PenMode::NotXor;
    canvas.MoveTo(3, 2);
    canvas.LineTo(37, 25);
    EXPECT_EQ(canvas.Pixels[3][2], RgbColour(255 - 18, 255 - 16, 255 - 6)); // complemented
    // LineTo left the pen at (37, 25), so it must go back to cover the same pixels. NOT (pen XOR
    // p) applied twice gives p again.
    canvas.MoveTo(3, 2);
    canvas.LineTo(37, 25);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(canvas.Pixels[x][y], original.canvas.Pixels[x][y]) << x << "," << y;
}

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The pixels a segment covers, from the canvas's line contract read
// directly: along the longer axis (x on a tie) one pixel per step from the
// start, the end left out; across it the offset o from the start that makes
// o / steps nearest the ideal i / steps * span, a tie going towards the end.
// Only pixels inside a width x height picture are listed.
PixelSet ContractPixels(
    int width, int height, long long x0, long long y0, long long x1, long long y1)
{
    PixelSet covered;
    const long long dx = x1 - x0;
    const long long dy = y1 - y0;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const long long steps = std::max(std::llabs(dx), std::llabs(dy));
    const long long span = std::min(std::llabs(dx), std::llabs(dy));
    const long long majorStart = alongX ? x0 : y0;
    const long long minorStart = alongX ? y0 : x0;
    const long long majorSign = (alongX ? dx : dy) > 0 ? 1 : -1;
    const long long minorSign = (alongX ? dy : dx) >= 0 ? 1 : -1;
    const int majorExtent = alongX ? width : height;
    const int minorExtent = alongX ? height : width;
    // Walks the picture's columns or rows instead of the segment's steps, so a segment of billions
    // of steps costs no more than a short one.
    for (int major = 0; major < majorExtent; ++major) {
        const long long i = (major - majorStart) * majorSign;
        // Testing steps for 0 here also guards the division below.
        if (steps == 0 || i < 0 || i >= steps)
            continue;
        // Both factors can reach 4000000000, and their product of 1.6e19 overflows a signed 64-bit
        // integer.
        const __int128 ideal = static_cast<__int128>(i) * span; // offset times steps
        __int128 offset = ideal / steps;
        // Rounds up when the remainder is at least half a step. For (1,2) to (0,0) at i = 1, ideal
        // is 1 and steps is 2: offset goes from 0 to 1 and x becomes 0.
        if (2 * (ideal - offset * steps) >= steps)
            ++offset;
        const __int128 minor = minorStart + minorSign * offset;
        if (minor < 0 || minor >= minorExtent)
            continue;
        covered.insert(alongX ? std::pair { major, static_cast<int>(minor) }
                              : std::pair { static_cast<int>(minor), major });
    }
    return covered;
}

} // namespace

TEST(CanvasLines, RoundHalvesTowardsTheEnd)
{
    Image bitmap(4, 4);
    struct Case
    {
        int x0, y0, x1, y1;
        PixelSet expected;
    };
    // Ties make direction matter: between (0,0) and (1,2) the middle pixel is (1,1) one way and
    // (0,1) the other.
    const Case cases[] = {
        { 0, 0, 1, 2, PixelSet { { 0, 0 }, { 1, 1 } } },
        { 1, 2, 0, 0, PixelSet { { 1, 2 }, { 0, 1 } } },
        { 0, 0, 2, 1, PixelSet { { 0, 0 }, { 1, 1 } } },
        { 2, 1, 0, 0, PixelSet { { 2, 1 }, { 1, 0 } } },
        { 3, 0, 0, 3, PixelSet { { 3, 0 }, { 2, 1 }, { 1, 2 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoveredPixels(bitmap, c.x0, c.y0, c.x1, c.y1), c.expected)
            << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
}

TEST(CanvasLines, CoverExactlyThePixelsOfTheLineContract)
{
    const unsigned seed = 20240611;
    std::mt19937 random(seed);
    Image bitmap(24, 16);
    std::uniform_int_distribution<int> near(-30, 50);
    std::uniform_int_distribution<int> far(-2000000000, 2000000000);
    std::uniform_int_distribution<int> kind(0, 9);
    // One coordinate in ten is drawn from the far range, so about a third of the segments have at
    // least one far coordinate.
    auto coordinate = [&] { return kind(random) == 0 ? far(random) : near(random); };
    for (int n = 0; n < 3000; ++n) {
        const int x0 = coordinate(), y0 = coordinate(), x1 = coordinate(), y1 = coordinate();
        ASSERT_EQ(CoveredPixels(bitmap, x0, y0, x1, y1), ContractPixels(24, 16, x0, y0, x1, y1))
            << "seed " << seed << ", segment " << n << ": " << x0 << "," << y0 << " -> " << x1
            << "," << y1;
    }
}

TEST(CanvasLines, LeaveThePenAtTheEndAndApplyThePenMode)
{
    Image bitmap(5, 5);
    Canvas& canvas = bitmap.canvas;
    // This pixel lies on the second segment, so NotXor is also checked over a colour other than
    // white.
    canvas.Pixels[3][1] = RgbColour(0x12, 0x34, 0x56);
    canvas.Pen.Color = RgbColour(0xF0, 0x0F, 0x00);
    canvas.Pen.Mode = PenMode::NotXor;
    canvas.MoveTo(0, 0);
    canvas.LineTo(3, 0); // (0,0) (1,0) (2,0)
    // Starts where the last line ended. The corner (3,0) must be painted just once, as a second
    // NotXor would turn it white again.
    canvas.LineTo(3, 3); // (3,0) (3,1) (3,2)
    const Colour onWhite = RgbColour(0xF0, 0x0F, 0x00); // NOT (pen XOR white) = pen
    // The complement of an int sets its high bits, hence the masks. Red is 0xF0 ^ 0x12 = 0xE2,
    // complemented to 0x1D.
    const Colour onColour
        = RgbColour(~(0xF0 ^ 0x12) & 0xFF, ~(0x0F ^ 0x34) & 0xFF, ~(0x00 ^ 0x56) & 0xFF);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            Colour expected = kWhite;
            if ((y == 0 && x < 3) || (x == 3 && y < 3))
                expected = (x == 3 && y == 1) ? onColour : onWhite;
            EXPECT_EQ(canvas.Pixels[x][y], expected) << x << "," << y;
        }
    canvas.Pen.Mode = PenMode::Copy;
    canvas.LineTo(3, 4); // from (3,3): covers (3,3) with the pen colour
    EXPECT_EQ(canvas.Pixels[3][3], onWhite);
    EXPECT_EQ(canvas.Pixels[3][4], kWhite);
}
