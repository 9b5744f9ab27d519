// Shrinking a picture by averaging blocks of pixels, and which shrunk pixels
// a change of the picture touches.

#include "graphics/downscale.h"
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

using namespace zentriscal;

namespace {

Image RandomPicture(int width, int height, unsigned seed)
{
    Image picture(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.canvas.Pixels[x][y] = random() & 0xFFFFFF;
    return picture;
}

// The mean of the source block of target pixel (tx, ty), worked out in
// double precision straight from the rule in downscale.h.
Colour BlockMean(const Image& source, int tw, int th, int tx, int ty)
{
    const auto start = [](long t, long from, long to) { return t * from / to; };
    const long x0 = start(tx, source.Width(), tw), x1 = start(tx + 1, source.Width(), tw);
    const long y0 = start(ty, source.Height(), th), y1 = start(ty + 1, source.Height(), th);
    double r = 0, g = 0, b = 0;
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) {
            const Colour c = source.canvas.GetPixel(static_cast<int>(x), static_cast<int>(y));
            r += RedOf(c);
            g += GreenOf(c);
            b += BlueOf(c);
        }
    const double n = static_cast<double>((x1 - x0) * (y1 - y0));
    const auto round = [n](double sum) { return static_cast<std::uint8_t>(sum / n + 0.5); };
    return RgbColour(round(r), round(g), round(b));
}

TEST(ShrinkByAveraging, EachPixelIsTheRoundedMeanOfItsBlock)
{
    struct Case
    {
        int sw, sh, tw, th;
    };
    // Even and uneven blocks, a column and a row, the same size (a copy),
    // and blocks of more than 257 rows and 65535 pixels.
    const Case cases[] = { { 5, 3, 2, 2 }, { 640, 480, 214, 160 }, { 4000, 3, 7, 1 },
        { 3, 4000, 1, 9 }, { 17, 13, 17, 13 }, { 300, 300, 1, 1 }, { 2, 700, 1, 2 } };
    for (const Case& c : cases) {
        const Image source = RandomPicture(c.sw, c.sh, static_cast<unsigned>(c.sw * 31 + c.th));
        Image target(c.tw, c.th);
        ShrinkByAveraging(source, target, Rect(0, 0, c.tw, c.th));
        for (int y = 0; y < c.th; ++y)
            for (int x = 0; x < c.tw; ++x)
                ASSERT_EQ(target.canvas.GetPixel(x, y), BlockMean(source, c.tw, c.th, x, y))
                    << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " at " << x << ","
                    << y;
    }
}

TEST(ShrinkByAveraging, OnlyTheAreaIsWorkedOutAndAWrongSizeDoesNothing)
{
    const Image source = RandomPicture(90, 60, 5);
    Image target(30, 20); // white
    ShrinkByAveraging(source, target, Rect(10, 5, 40, 8)); // clipped at 30
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 10 && y >= 5 && y < 8;
            EXPECT_EQ(
                target.canvas.GetPixel(x, y), inside ? BlockMean(source, 30, 20, x, y) : kWhite)
                << x << "," << y;
        }
    Image larger(91, 60);
    ShrinkByAveraging(source, larger, Rect(0, 0, 91, 60));
    EXPECT_EQ(larger.canvas.GetPixel(0, 0), kWhite);
}

TEST(ShrunkArea, CoversEveryTargetPixelWhoseBlockHoldsAChangedPixel)
{
    struct Case
    {
        PixelRect changed;
        int sw, sh, tw, th;
        PixelRect expected;
    };
    const Case cases[] = {
        // Blocks of 3 x 2: pixel (4, 1) lies in block (1, 0).
        { Rect(4, 1, 5, 2), 30, 20, 10, 10, Rect(1, 0, 2, 1) },
        { Rect(2, 1, 4, 3), 30, 20, 10, 10, Rect(0, 0, 2, 2) },
        // Clipped to the source, and nothing outside it.
        { Rect(-5, -5, 100, 100), 30, 20, 10, 10, Rect(0, 0, 10, 10) },
        { Rect(30, 0, 40, 5), 30, 20, 10, 10, PixelRect {} },
        // Uneven blocks of 5 pixels into 2: columns 0-1 and 2-4.
        { Rect(2, 0, 3, 1), 5, 1, 2, 1, Rect(1, 0, 2, 1) },
        { Rect(1, 0, 2, 1), 5, 1, 2, 1, Rect(0, 0, 1, 1) },
    };
    for (const Case& c : cases) {
        const PixelRect area = ShrunkArea(c.changed, c.sw, c.sh, c.tw, c.th);
        EXPECT_EQ(area.Left, c.expected.Left);
        EXPECT_EQ(area.Top, c.expected.Top);
        EXPECT_EQ(area.Right, c.expected.Right);
        EXPECT_EQ(area.Bottom, c.expected.Bottom);
    }
}

} // namespace
