// The seamless fill: every pixel painted, the same picture on any number of
// threads and painted band by band, and the same part of the source in the same place as the sweep
// wherever the sweep paints.

#include "common/colour_reference.h"
#include "common/sweep_fixture.h"
#include "engine/parallel_sweep.h"
#include "engine/seamless_fill.h"

#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// Random colours with no channel at 0: no pixel is black, and a blend of
// such pixels has no channel at 0 either.
Image NoBlackNoise(int width, int height, unsigned seed)
{
    Image bitmap(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto channel = [&] { return std::uint8_t(1 + random() % 255); };
            bitmap.canvas.Pixels[x][y] = RgbColour(channel(), channel(), channel());
        }
    return bitmap;
}

using FillCase = SizedRender;

class SeamlessFill : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(SeamlessFill, PaintsEveryPixelWithAColourOfThePictureTheSameOnAnyNumberOfThreads)
{
    const FillCase& c = GetParam();
    const Image source = NoBlackNoise(c.sourceWidth, c.sourceHeight, 3);
    RenderState state;
    ApplySettings(state, c.wedge);

    Image one(c.targetWidth, c.targetHeight);
    RenderSeamlessFill(state, source, one, 1);
    long black = 0;
    for (int y = 0; y < c.targetHeight; ++y)
        for (int x = 0; x < c.targetWidth; ++x) {
            const std::uint32_t stored = one.ScanLine(y)[x];
            black += (stored & 0xFFFFFF) == 0;
            ASSERT_EQ(stored & Canvas::kOpaque, Canvas::kOpaque) << x << ", " << y;
        }
    EXPECT_EQ(black, 0);

    for (const int threads : { 2, 3, 8 }) {
        Image shared(c.targetWidth, c.targetHeight);
        RenderSeamlessFill(state, source, shared, threads);
        EXPECT_TRUE(std::equal(
            one.Bits(), one.Bits() + std::size_t(c.targetWidth) * c.targetHeight, shared.Bits()))
            << threads << " threads";
    }

    // Band by band, as the window paints it, bottom band first: a band
    // leaves the other rows as they are, and the bands make the same picture.
    Image banded(c.targetWidth, c.targetHeight);
    const std::size_t pixels = std::size_t(c.targetWidth) * c.targetHeight;
    for (int y = 0; y < c.targetHeight; ++y)
        std::fill(banded.ScanLine(y), banded.ScanLine(y) + c.targetWidth, 0x00123456u);
    constexpr int kBand = 7;
    const int lastBand = (c.targetHeight - 1) / kBand * kBand;
    RenderSeamlessFillRows(state, source, banded, lastBand, lastBand + kBand, 3);
    if (lastBand > 0) {
        EXPECT_EQ(banded.ScanLine(lastBand - 1)[0], 0x00123456u) << "a row above the band";
    }
    for (int first = 0; first < lastBand; first += kBand)
        RenderSeamlessFillRows(state, source, banded, first, first + kBand, 3);
    EXPECT_TRUE(std::equal(one.Bits(), one.Bits() + pixels, banded.Bits())) << "in bands";
}

INSTANTIATE_TEST_SUITE_P(ApexesInsideAndOutsideSizesAndFacets, SeamlessFill,
    ::testing::Values(FillCase { 241, 97, 241, 97, { 0, 0, 0, 14 } },
        FillCase { 241, 97, 241, 97, { 100, 50, 0.3f, 14 } },
        FillCase { 320, 200, 640, 90, { 160.5f, 99, 1.3f, 6 } },
        FillCase { 127, 301, 50, 400, { -300, 900, 2.5132737f, 10 } },
        FillCase { 99, 151, 99, 151, { 49, 75, 6.2200522f, 20 } },
        FillCase { 1, 1, 33, 17, { 0, 0, 0, 8 } }, FillCase { 2, 3, 1, 1, { 1, 1, 0.5f, 16 } }));

TEST(SeamlessFillAgainstSweep, ShowsTheSamePartOfTheSourceInTheSamePlace)
{
    // Where the sweep paints a pixel from inside the source, the fill shows
    // the same colour there, smoothed: within a few levels on a smooth
    // picture. Wedges from apexes inside the source at several turns and
    // facet counts, so that a copy turned, mirrored or sampled a pixel amiss
    // shows as a large difference.
    const Image source = SmoothPicture(400, 300);
    for (const WedgeSettings wedge :
        { WedgeSettings { 200, 150, 0, 14 }, WedgeSettings { 120, 100, 0.7f, 6 },
            WedgeSettings { 300, 200, 4.1f, 8 }, WedgeSettings { 50, 250, 5.5f, 20 } }) {
        RenderState state;
        ApplySettings(state, wedge);
        Image swept(400, 300);
        RunKaleidoscopeSweepOnThreads(state, source, swept, 1);
        Image filled(400, 300);
        RenderSeamlessFill(state, source, filled, 1);

        long compared = 0;
        int largest = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const Colour painted = swept.canvas.GetPixel(x, y);
                if (painted == kBlack)
                    continue; // not painted, or painted from outside the source
                ++compared;
                largest = std::max(
                    largest, LargestChannelDifference(painted, filled.canvas.GetPixel(x, y)));
            }
        EXPECT_GT(compared, 400 * 300 / 2) << wedge.facets << " facets";
        EXPECT_LE(largest, 6) << wedge.facets << " facets, turn " << wedge.turn;
    }
}

TEST(SeamlessFillAgainstSweep, ReflectsPositionsOutsideTheSourceBackIntoIt)
{
    // The apex on the source's right edge, the wedge pointing out of it: the
    // fill's pixel d to the right of the centre (its middle d + 0.5 from it)
    // shows the source's column whose middle lies d + 0.5 in from that edge.
    Image source(200, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x)
            source.canvas.Pixels[x][y] = RgbColour(std::uint8_t(x), 100, std::uint8_t(255 - x));
    RenderState state;
    ApplySettings(state, { 200, 25, 0, 14 });
    Image filled(300, 51);
    RenderSeamlessFill(state, source, filled, 1);
    for (const int d : { 10, 40, 90, 140 }) {
        const Colour colour = filled.canvas.GetPixel(150 + d, 25);
        EXPECT_NEAR(RedOf(colour), 199 - d, 1) << d;
        EXPECT_NEAR(BlueOf(colour), 56 + d, 1) << d;
    }
}

} // namespace
