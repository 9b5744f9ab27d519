#include "bitmap.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace zentriscal;

namespace {

std::set<std::pair<int, int>> CoveredPixels(TBitmap& bitmap, int x0, int y0, int x1, int y1)
{
    bitmap.Canvas.Brush.Color = clWhite;
    bitmap.Canvas.FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
    bitmap.Canvas.Pen.Mode = pmCopy;
    bitmap.Canvas.MoveTo(x0, y0);
    bitmap.Canvas.LineTo(x1, y1);
    std::set<std::pair<int, int>> covered;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Canvas.Pixels[x][y] == clBlack)
                covered.insert({ x, y });
    return covered;
}

} // namespace

TEST(CanvasPixels, ReadsAndWritesInsideAndIgnoresOutside)
{
    TBitmap bitmap(3, 2);
    EXPECT_EQ(bitmap.Canvas.Pixels[0][0], clWhite);
    bitmap.Canvas.Pixels[2][1] = RgbColour(1, 2, 3);
    EXPECT_EQ(bitmap.Canvas.Pixels[2][1], RgbColour(1, 2, 3));
    for (auto [x, y] : std::vector<std::pair<int, int>> { { -1, 0 }, { 3, 0 }, { 0, -1 }, { 0, 2 } }) {
        EXPECT_EQ(bitmap.Canvas.Pixels[x][y], clInvalid) << x << "," << y;
        bitmap.Canvas.Pixels[x][y] = clBlack; // ignored
    }
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.Canvas.Pixels[x][y], (x == 2 && y == 1) ? RgbColour(1, 2, 3) : clWhite);
}

TEST(CanvasPixels, WritingTheInvalidColourPaintsBlack)
{
    TBitmap bitmap(1, 1);
    bitmap.Canvas.Pixels[0][0] = clInvalid;
    EXPECT_EQ(bitmap.Canvas.Pixels[0][0], clBlack);
}

TEST(CanvasFillRect, FillsTheClippedRectangleWithTheBrushColour)
{
    TBitmap bitmap(4, 3);
    bitmap.Canvas.Brush.Color = clBlack;
    bitmap.Canvas.FillRect(Rect(-5, 1, 2, 99));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.Canvas.Pixels[x][y], (y >= 1 && x < 2) ? clBlack : clWhite);
}

TEST(CanvasLines, CoverTheStartPixelAndStopShortOfTheEnd)
{
    TBitmap bitmap(8, 8);
    using Pixels = std::set<std::pair<int, int>>;
    struct Case
    {
        int x0, y0, x1, y1;
        Pixels expected;
    };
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
    TBitmap bitmap(8, 8);
    // A horizontal line from far left to far right covers the whole row.
    const auto row = CoveredPixels(bitmap, -2000000000, 3, 2000000000, 3);
    EXPECT_EQ(row.size(), 8u);
    // A line that passes by the picture covers nothing.
    EXPECT_TRUE(CoveredPixels(bitmap, -100, -50, 100, -40).empty());
    // A steep line entering from above keeps the pixels of the unclipped line.
    const auto clipped = CoveredPixels(bitmap, 2, -30, 6, 10);
    TBitmap large(8, 60);
    auto unclipped = CoveredPixels(large, 2, 0, 6, 40);
    std::set<std::pair<int, int>> shifted;
    for (auto [x, y] : unclipped)
        if (y - 30 >= 0 && y - 30 < 8)
            shifted.insert({ x, y - 30 });
    EXPECT_EQ(clipped, shifted);
}

TEST(CanvasLines, NotXorTwiceRestoresEveryPixelExactly)
{
    TBitmap bitmap(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            bitmap.Canvas.Pixels[x][y] = RgbColour(x * 6, y * 8, (x * y) & 255);
    TBitmap original(bitmap);
    TCanvas& canvas = bitmap.Canvas;
    canvas.Pen.Mode = pmNotXor;
    canvas.MoveTo(3, 2);
    canvas.LineTo(37, 25);
    EXPECT_EQ(canvas.Pixels[3][2], RgbColour(255 - 18, 255 - 16, 255 - 6)); // complemented
    canvas.MoveTo(3, 2);
    canvas.LineTo(37, 25);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(canvas.Pixels[x][y], original.Canvas.Pixels[x][y]) << x << "," << y;
}
