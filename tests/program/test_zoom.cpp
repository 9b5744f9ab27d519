// The zoom steps, fitting, shown lengths and the mapping from screen
// offsets back to picture pixels.

#include "windows/zoom.h"

#include <gtest/gtest.h>

using namespace zentriscal;

namespace {

TEST(Zoom, InAndOutGoThroughTheStepsAndStopAtTheEnds)
{
    struct Case
    {
        double from, in, out;
    };
    // At 1/16 and 16 the step past the end returns the end itself. From 0.01, below the smallest
    // step, both directions give 1/16.
    const Case cases[] = {
        { 1, 1.5, 2.0 / 3 },
        { 1.5, 2, 1 },
        { 0.23, 1.0 / 4, 1.0 / 6 }, // a fitted zoom between two steps
        { 1.0 / 16, 1.0 / 12, 1.0 / 16 },
        { 16, 16, 12 },
        { 0.01, 1.0 / 16, 1.0 / 16 },
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ZoomInFrom(c.from), c.in) << c.from;
        EXPECT_DOUBLE_EQ(ZoomOutFrom(c.from), c.out) << c.from;
    }
}

TEST(Zoom, FitShrinksALargePictureIntoItsRoomAndNeverEnlarges)
{
    // The tighter side decides: 640/4000 is 0.16 and 600/3000 is 0.2. In the next case it is the
    // height, 480/3000.
    EXPECT_DOUBLE_EQ(FitZoom(4000, 3000, 640, 600), 0.16);
    EXPECT_DOUBLE_EQ(FitZoom(4000, 3000, 1000, 480), 0.16);
    EXPECT_DOUBLE_EQ(FitZoom(241, 97, 1280, 700), 1);
    // A picture or room with a zero side gives no usable ratio, and the answer is 1.
    EXPECT_DOUBLE_EQ(FitZoom(0, 97, 1280, 700), 1);
    EXPECT_DOUBLE_EQ(FitZoom(100, 100, 0, 700), 1);
}

TEST(Zoom, ShrunkLengthsAreEvenAndEnlargedOnesRounded)
{
    struct Case
    {
        int length;
        double zoom;
        int shown;
    };
    // At 0.5, 241 gives 120.5 and goes down to 120; at 1.5 it gives 361.5 and rounds to 362. A
    // shrunk length stops at 2, but a picture of length 1 stays 1.
    const Case cases[] = {
        { 4000, 0.16, 640 },
        { 4000, 640.0 / 4000, 640 }, // no 639.99 for 640
        { 4000, 0.2173, 868 }, // 869.2: down to even
        { 241, 0.5, 120 },
        { 3, 0.1, 2 },
        { 1, 0.5, 1 },
        { 241, 1, 241 },
        { 241, 1.5, 362 },
        { 60, 3, 180 },
        { 0, 2, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownLength(c.length, c.zoom), c.shown) << c.length << " at " << c.zoom;
}

TEST(Zoom, ScreenOffsetsMapToThePicturePixelUnderThem)
{
    struct Case
    {
        int offset, length, shown, pixel;
    };
    // The division rounds down, also below zero: -1 at twice the size is -0.5 and gives -1, so a
    // point before the picture does not land on pixel 0.
    const Case cases[] = {
        { 0, 60, 60, 0 }, { 59, 60, 60, 59 }, { -5, 60, 60, -5 }, // actual size
        { 1, 60, 120, 0 }, { 2, 60, 120, 1 }, { 119, 60, 120, 59 }, // twice
        { 1, 60, 30, 2 }, { 29, 60, 30, 58 }, // half
        { -1, 60, 30, -2 }, { -1, 60, 120, -1 }, // before the picture
        { 320, 4000, 640, 2000 }, { 434, 4000, 868, 2000 }, // the middle of a shrunk picture
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureOffset(c.offset, c.length, c.shown), c.pixel)
            << c.offset << " of " << c.shown << " for " << c.length;
}

TEST(Zoom, PercentagesReadAsPeopleWriteThem)
{
    EXPECT_EQ(ZoomPercent(1), "100%");
    EXPECT_EQ(ZoomPercent(0.16), "16%");
    EXPECT_EQ(ZoomPercent(1.5), "150%");
    // 8.33 keeps one decimal, while whole percentages show none.
    EXPECT_EQ(ZoomPercent(1.0 / 12), "8.3%");
}

} // namespace
