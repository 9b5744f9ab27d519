// The wedge outline drawn into the source picture: where it lies, how it
// turns, and that the picture always holds exactly the current outline.

#include "test_wedge_selector_fixture.h"
#include "windows/document.h"

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

using WedgeOutline = WedgeSelectorFixture;

// Two edges from the apex pixel to the given end pixels, on white.
Pixels WhiteWithEdges(
    int width, int height, int apexX, int apexY, int leadX, int leadY, int baseX, int baseY)
{
    // The order is apex, lead end, base end. Whole numbers serve here because OutlineMask
    // truncates the positions to pixels anyway.
    const Outline pixels { float(apexX), float(apexY), float(leadX), float(leadY), float(baseX),
        float(baseY) };
    return WithOutline(WhitePixels(width, height), pixels);
}

TEST_F(WedgeOutline, TheFirstTickDrawsItAtTheTopLeftCornerIntoABlankPicture)
{
    Start();
    // Start notes whether the timer was running just before it stops it, so this checks the
    // program's own start of the clock.
    EXPECT_TRUE(timerWasOn);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), nullptr);

    Tick();

    ASSERT_TRUE(failures.empty()) << failures.front();
    // At rotation 0 with 14 facets the lead edge points 6.283184 / 14 = 0.4488 radians down from
    // the right: 40 times its cosine is 36.04 and 40 times its sine is 17.36, which truncate to 36
    // and 17.
    EXPECT_EQ(TruncToPixel(Doc().state.prevLeadX), 36);
    EXPECT_EQ(TruncToPixel(Doc().state.prevLeadY), 17);
    EXPECT_GT(Doc().state.prevLeadX, 36.0f);
    EXPECT_GT(Doc().state.prevLeadY, 17.0f);
    EXPECT_EQ(Doc().state.prevBaseX, 40.0f);
    EXPECT_EQ(Doc().state.prevBaseY, 0.0f);
    EXPECT_EQ(Doc().state.prevApexX, 0.0f);
    EXPECT_EQ(Doc().state.prevApexY, 0.0f);
    EXPECT_EQ(Doc().state.outlineAngle, WedgeAngle(14));
    EXPECT_EQ(Doc().state.outlineFresh, 0);
    // White with exactly the two edges complemented; the apex pixel and its
    // right neighbour, covered by both edges, stay white.
    EXPECT_TRUE(SamePixels(Source(), WhiteWithEdges(241, 97, 0, 0, 36, 17, 40, 0)));
    struct Sample
    {
        int x, y;
        Colour colour;
    };
    // At x = 1 the lead edge is still in row 0, so both edges cover that pixel and cancel out; at
    // x = 2 it has dropped to row 1 and they part. A line leaves out its end pixel, so (40,0) and
    // (36,17) stay white.
    const Sample samples[]
        = { { 0, 0, kWhite }, { 1, 0, kWhite }, { 2, 0, kBlack }, { 2, 1, kBlack },
              { 39, 0, kBlack }, { 40, 0, kWhite }, { 35, 17, kBlack }, { 36, 17, kWhite } };
    for (const Sample& s : samples)
        EXPECT_EQ(Source()->canvas.GetPixel(s.x, s.y), s.colour) << s.x << "," << s.y;
    EXPECT_EQ(Source()->canvas.Pen.Mode, PenMode::Copy);
}

TEST_F(WedgeOutline, AQuarterTurnAtTheCentrePointsTheBaseEdgeStraightDown)
{
    Start();
    Move(100, 50);
    Press(Qt::RightButton, 100, 50);
    // 25 steps of 0.06283184 make 1.570796, a quarter turn; y grows downwards, so the base edge
    // swings from right to down.
    Ticks(25);
    Release(Qt::RightButton, 100, 50);

    EXPECT_EQ(Doc().state.pointerX, 100.0f);
    EXPECT_EQ(Doc().state.pointerY, 50.0f);
    EXPECT_EQ(TruncToPixel(Doc().state.prevBaseX), 100);
    EXPECT_EQ(TruncToPixel(Doc().state.prevBaseY), 90);
    // The lead edge is now at 1.5708 + 0.4488 = 2.0196 radians: 100 - 17.36 = 82.64 and 50 + 36.04
    // = 86.04.
    EXPECT_EQ(TruncToPixel(Doc().state.prevLeadX), 82);
    EXPECT_EQ(TruncToPixel(Doc().state.prevLeadY), 86);
    EXPECT_TRUE(SamePixels(Source(), WhiteWithEdges(241, 97, 100, 50, 82, 86, 100, 90)));
    EXPECT_TRUE(failures.empty());
}

TEST_F(WedgeOutline, EachTurningTickAddsAHundredthOfTheFullTurnAndAHundredComeBackToZero)
{
    Start();
    Move(60, 40);
    // The button stays down for the whole test; TearDown releases whatever is in held.
    Press(Qt::RightButton, 60, 40);
    EXPECT_EQ(Doc().state.heldButton, 1.0f);
    float expected = 0;
    // 350 ticks pass the wrap three times and end halfway round a fourth turn.
    for (int tick = 1; tick <= 350; ++tick) {
        Tick();
        // Rounded to a float at every step, since the comparison is exact and tick times the step
        // could differ in the last bits.
        expected = static_cast<float>(
            static_cast<long double>(expected) + static_cast<long double>(0.06283184));
        // 99 steps give about 6.2204 and 100 give 6.2832, so the limit falls between them with
        // room for accumulated rounding.
        if (static_cast<long double>(expected) > 6.2828L)
            expected = 0;
        ASSERT_EQ(Doc().state.rotation, expected) << "tick " << tick;
        ASSERT_LE(Doc().state.rotation, 6.2828f) << "tick " << tick;
        if (tick == 1) {
            EXPECT_EQ(Doc().state.rotation, 0.06283184f);
        }
        if (tick % 100 == 0) {
            EXPECT_EQ(Doc().state.rotation, 0.0f) << "tick " << tick;
        } else {
            EXPECT_GT(Doc().state.rotation, 0.0f) << "tick " << tick;
        }
    }
    // The picture holds the outline of the last rotation alone.
    EXPECT_TRUE(SamePixels(
        Source(), WithOutline(WhitePixels(241, 97), OutlineAt(60, 40, Doc().state.rotation, 14))));
}

TEST_F(WedgeOutline, TicksWhileNothingMovesLeaveThePictureUnchanged)
{
    Doc().state.mainWindow->sourceImage->Picture().SetBitmap(PatternBitmap(241, 97, 3));
    // Copied before Start, while no outline has been drawn into the pattern.
    const Pixels original = PixelsOf(*Source());
    Start();
    Move(120, 30);
    // No tick is raised after the move, so the move itself must have brought the outline here.
    const Pixels drawn = SourcePixels();
    EXPECT_TRUE(SamePixels(Source(), WithOutline(original, OutlineAt(120, 30, 0, 14))));
    // Complementing twice restores a pixel, so a tick that drew without erasing, or erased without
    // redrawing, would show at once.
    for (int tick = 0; tick < 5; ++tick) {
        Tick();
        ASSERT_TRUE(SamePixels(Source(), drawn)) << "tick " << tick;
    }
    EXPECT_EQ(Source()->canvas.Pen.Mode, PenMode::Copy);
}

TEST_F(WedgeOutline, ANewFacetCountRedrawsTheOutlineAndErasesTheOldOneExactly)
{
    // Neighbouring counts differ, and the first differs from the starting 14, so each pass changes
    // the wedge angle.
    const int counts[] = { 20, 6, 12, 8, 18, 10, 16, 14 };
    Doc().state.mainWindow->sourceImage->Picture().SetBitmap(PatternBitmap(241, 97, 11));
    const Pixels original = PixelsOf(*Source());
    Start();
    Move(37, 61);
    Press(Qt::RightButton, 37, 61);
    Ticks(7);
    // The ticks in the loop come after the release and must not turn the wedge further, so this
    // one value holds for every count.
    const float turn = Doc().state.rotation;
    Release(Qt::RightButton, 37, 61);
    for (const int facets : counts) {
        Choose(Doc().state.mainWindow->facetAction(facets));
        EXPECT_EQ(Doc().state.facetCount, facets);
        Tick();
        EXPECT_EQ(Doc().state.outlineAngle, WedgeAngle(facets)) << facets;
        // Compared with the untouched pattern, so remains of any earlier outline would show.
        EXPECT_TRUE(SamePixels(Source(), WithOutline(original, OutlineAt(37, 61, turn, facets))))
            << facets << " facets";
    }
    EXPECT_TRUE(failures.empty());
}

} // namespace
