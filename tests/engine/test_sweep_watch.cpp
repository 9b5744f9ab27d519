// A sweep shared among threads, watched from outside: the rings it calls
// finished keep their pixels to the end, a stop ends it early, and the
// rings' spans cover exactly their pixels.

#include "common/sweep_fixture.h"
#include "engine/parallel_sweep.h"
#include "engine/ring_spans.h"
#include "engine/sweep_watch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// The pixels of one ring as they were when the ring was first called
// finished, by (x, y).
using RingPixels = std::map<std::pair<int, int>, std::uint32_t>;

int RingsOf(const Image& picture)
{
    return static_cast<int>(
               std::ceil(std::hypot(picture.Width() / 2 + 1, picture.Height() / 2 + 1)))
        + 2;
}

RingPixels PixelsOfRing(const Image& picture, int ring)
{
    RingPixels pixels;
    ForEachRingSpan(picture.Width(), picture.Height(), picture.Width() / 2, picture.Height() / 2,
        ring, ring + 1, [&](int y, int left, int right) {
            for (int x = left; x < right; ++x)
                pixels[{ x, y }] = picture.ScanLine(y)[x];
        });
    return pixels;
}

struct WatchCase
{
    int facets;
    int threads;
};

class FinishedRings : public ::testing::TestWithParam<WatchCase>
{
};

// At every report of progress (on the painting thread, between rows) the
// rings called finished are copied; at the end each copy must still match
// the picture. Other threads paint on meanwhile, so with more than one
// thread the check also takes in rings finished by their zones' painting.
TEST_P(FinishedRings, KeepTheirPixelsToTheEnd)
{
    const WatchCase c = GetParam();
    const Image source = NoisePicture(301, 203, 7);
    Image painted = NoisePicture(301, 203, 8);
    RenderState state;
    ApplySettings(state, { 150.5f, 101, 0.7f, c.facets });
    SweepWatch watch;
    const int rings = RingsOf(painted);
    std::map<int, RingPixels> seen;
    int finishedBeforeTheEnd = 0;
    RunKaleidoscopeSweepOnThreads(
        state, source, painted, c.threads, SweepRows::Batched,
        [&](double) {
            const std::vector<bool> finished = watch.FinishedRings(rings);
            for (int d = 0; d < rings; ++d)
                if (finished[std::size_t(d)] && !seen.contains(d)) {
                    seen[d] = PixelsOfRing(painted, d);
                    ++finishedBeforeTheEnd;
                }
        },
        &watch);

    EXPECT_TRUE(watch.Ended());
    const std::vector<bool> atTheEnd = watch.FinishedRings(rings);
    EXPECT_EQ(std::count(atTheEnd.begin(), atTheEnd.end(), true), rings);
    EXPECT_EQ(watch.Fraction(), 1.0);
    // The inner rings show before the last row is painted.
    EXPECT_GT(finishedBeforeTheEnd, 10);
    for (const auto& [ring, pixels] : seen)
        EXPECT_EQ(pixels, PixelsOfRing(painted, ring)) << "ring " << ring;
}

INSTANTIATE_TEST_SUITE_P(FacetsAndThreads, FinishedRings,
    ::testing::Values(WatchCase { 14, 1 }, WatchCase { 6, 2 }, WatchCase { 14, 2 },
        WatchCase { 20, 3 }, WatchCase { 8, 4 }),
    [](const ::testing::TestParamInfo<WatchCase>& param) {
        return std::to_string(param.param.facets) + "Facets" + std::to_string(param.param.threads)
            + "Threads";
    });

TEST(SweepWatch, NothingIsFinishedBeforeTheSweepBegins)
{
    const SweepWatch watch;
    const std::vector<bool> finished = watch.FinishedRings(50);
    EXPECT_EQ(std::count(finished.begin(), finished.end(), true), 0);
    EXPECT_EQ(watch.Fraction(), 0.0);
    EXPECT_FALSE(watch.Ended());
}

TEST(SweepWatch, StopEndsTheSweepAfterTheRowUnderWay)
{
    const Image source = NoisePicture(400, 300, 3);
    RenderState full;
    ApplySettings(full, { 200, 150, 0.2f, 14 });
    Image complete(400, 300);
    RunKaleidoscopeSweepOnThreads(full, source, complete, 1);

    for (const int threads : { 1, 2 }) {
        Image stopped(400, 300);
        RenderState state;
        ApplySettings(state, { 200, 150, 0.2f, 14 });
        SweepWatch watch;
        double fractionAtStop = -1;
        RunKaleidoscopeSweepOnThreads(
            state, source, stopped, threads, SweepRows::Batched,
            [&](double fraction) {
                if (fractionAtStop < 0) {
                    fractionAtStop = fraction;
                    watch.RequestStop();
                }
            },
            &watch);
        EXPECT_TRUE(watch.Ended());
        EXPECT_TRUE(watch.StopRequested());
        EXPECT_LT(watch.Fraction(), 1.0) << threads << " threads";
        // The centre was painted before the stop; the far corners of the
        // wedge's reach were not.
        EXPECT_EQ(stopped.ScanLine(150)[200], complete.ScanLine(150)[200]);
        int differing = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                differing += stopped.ScanLine(y)[x] != complete.ScanLine(y)[x];
        EXPECT_GT(differing, 400 * 300 / 4) << threads << " threads";
    }
}

TEST(SweepWatch, StopAskedBeforeTheStartLeavesTheKaleidoscopeBlack)
{
    const Image source = NoisePicture(60, 40, 3);
    Image painted = NoisePicture(60, 40, 4);
    RenderState state;
    ApplySettings(state, {});
    SweepWatch watch;
    watch.RequestStop();
    RunKaleidoscopeSweepOnThreads(state, source, painted, 2, SweepRows::Batched, {}, &watch);
    EXPECT_TRUE(watch.Ended());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(painted.canvas.Pixels[x][y], kBlack);
}

struct SpanCase
{
    int width, height, centreX, centreY, inner, outer;
};

class RingSpans : public ::testing::TestWithParam<SpanCase>
{
};

// Every pixel of the picture whose squared distance from the centre lies in
// [inner^2, outer^2) is in exactly one span, and no other pixel is.
TEST_P(RingSpans, CoverExactlyTheRingsPixelsOnce)
{
    const SpanCase c = GetParam();
    std::vector<int> covered(std::size_t(c.width) * std::size_t(c.height), 0);
    int lastY = -1;
    ForEachRingSpan(
        c.width, c.height, c.centreX, c.centreY, c.inner, c.outer, [&](int y, int left, int right) {
            ASSERT_GE(y, lastY);
            lastY = y;
            ASSERT_GE(left, 0);
            ASSERT_LE(right, c.width);
            ASSERT_LT(left, right);
            for (int x = left; x < right; ++x)
                ++covered[std::size_t(y) * std::size_t(c.width) + std::size_t(x)];
        });
    const std::int64_t innerSquared = std::int64_t(c.inner) * c.inner;
    const std::int64_t outerSquared = std::int64_t(c.outer) * c.outer;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const std::int64_t u = x - c.centreX;
            const std::int64_t v = y - c.centreY;
            const std::int64_t s = u * u + v * v;
            const int expected = s >= innerSquared && s < outerSquared ? 1 : 0;
            ASSERT_EQ(covered[std::size_t(y) * std::size_t(c.width) + std::size_t(x)], expected)
                << "pixel " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Rings, RingSpans,
    ::testing::Values(SpanCase { 41, 31, 20, 15, 0, 1 }, SpanCase { 41, 31, 20, 15, 0, 9 },
        SpanCase { 41, 31, 20, 15, 5, 6 }, SpanCase { 41, 31, 20, 15, 7, 40 },
        SpanCase { 40, 30, 20, 15, 14, 16 }, SpanCase { 30, 20, -5, 25, 10, 30 },
        SpanCase { 30, 20, 15, 10, 3, 3 }, SpanCase { 1, 1, 0, 0, 0, 2 }));

} // namespace
