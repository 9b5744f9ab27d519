#include "common/picture_comparison.h"
#include "common/reference_kaleidoscope.h"
#include "common/sweep_fixture.h"
#include "engine/landing_map.h"
#include "engine/parallel_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

class KaleidoscopeSweep : public ::testing::Test
{
protected:
    RenderState state;
};

} // namespace

TEST_F(KaleidoscopeSweep, WorkedExampleSampleLandsOnTheFourteenListedPixels)
{
    // Source and kaleidoscope 241 x 97, apex (100, 50), rotation 0, 14 facets.
    Image source = NoisePicture(241, 97, 1);
    ReferencePicture target { 241, 97, std::vector<std::uint32_t>(241 * 97) };
    ReferenceRender render;
    render.apexX = 100;
    render.apexY = 50;
    render.recordR = 10;
    render.recordT = 2;
    ReferenceKaleidoscope(ReferenceOf(source), target, render);
    const std::vector<std::pair<long long, long long>> listed = { { 124, 57 }, { 127, 54 },
        { 115, 57 }, { 119, 58 }, { 110, 50 }, { 111, 54 }, { 111, 41 }, { 110, 45 }, { 119, 37 },
        { 115, 38 }, { 127, 41 }, { 124, 38 }, { 130, 49 }, { 129, 45 } };
    ASSERT_EQ(render.recorded.size(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(render.recorded[i].x, listed[i].first) << "write " << i;
        EXPECT_EQ(render.recorded[i].y, listed[i].second) << "write " << i;
    }

    // The program's sweep paints the same picture, so its writes land there too.
    Image painted(241, 97);
    BitmapSweepHost host(source, painted);
    ApplySettings(state, { 100, 50, 0, 14 });
    RunKaleidoscopeSweep(state, host);
    EXPECT_TRUE(SamePicture(&painted, target));
}

TEST_F(KaleidoscopeSweep, SampleReadsTheTruncatedSourcePosition)
{
    // With rotation 0.5 and apex (60, 40), the sample (20, 3.5) lies at about
    // (75.9, 52.7) and reads pixel (75, 52): a source whose only non-black
    // pixel is that one paints its colour where the sample's first copy goes.
    Image source(200, 120);
    source.canvas.Brush.Color = kBlack;
    source.canvas.FillRect(Rect(0, 0, 200, 120));
    source.canvas.Pixels[75][52] = RgbColour(255, 0, 0);
    ReferencePicture expected { 200, 120, std::vector<std::uint32_t>(200 * 120) };
    ReferenceRender render;
    render.apexX = 60;
    render.apexY = 40;
    render.turn = 0.5f;
    ReferenceKaleidoscope(ReferenceOf(source), expected, render);
    long red = 0;
    for (std::uint32_t colour : expected.rgb)
        red += colour == RgbColour(255, 0, 0);
    EXPECT_GT(red, 0);

    Image painted(200, 120);
    BitmapSweepHost host(source, painted);
    ApplySettings(state, { 60, 40, 0.5f, 14 });
    RunKaleidoscopeSweep(state, host);
    EXPECT_TRUE(SamePicture(&painted, expected));
}

using SweepCase = SizedRender;

// Every case is painted each way a row can be painted: a few samples at a
// time with the processor's widest vectors and with pairs of doubles, and
// one sample after the other.
class SweepMatchesReference : public ::testing::TestWithParam<std::tuple<SweepCase, SweepRows>>
{
protected:
    RenderState state;
};

// What the reference paints for a case.
ReferencePicture ReferencePainting(const Image& source, const SweepCase& c)
{
    ReferencePicture expected { c.targetWidth, c.targetHeight,
        std::vector<std::uint32_t>(std::size_t(c.targetWidth) * c.targetHeight) };
    ReferenceRender render;
    render.apexX = c.wedge.apexX;
    render.apexY = c.wedge.apexY;
    render.turn = c.wedge.turn;
    render.facets = c.wedge.facets;
    ReferenceKaleidoscope(ReferenceOf(source), expected, render);
    return expected;
}

TEST_P(SweepMatchesReference, PixelForPixel)
{
    const auto& [c, rows] = GetParam();
    Image source = NoisePicture(c.sourceWidth, c.sourceHeight, 7u + c.wedge.facets);
    Image painted = NoisePicture(c.targetWidth, c.targetHeight, 99);
    const ReferencePicture expected = ReferencePainting(source, c);

    BitmapSweepHost host(source, painted);
    ApplySettings(state, c.wedge);
    RunKaleidoscopeSweep(state, host, rows);
    EXPECT_TRUE(SamePicture(&painted, expected));
    EXPECT_EQ(state.stopFlag, 0);
    EXPECT_EQ(state.sweepR, static_cast<float>(c.sourceWidth / 2) + 0.5f);
}

const SweepCase kSweepCases[] = {
    { 241, 97, 241, 97, { 0, 0, 0, 14 } },
    { 241, 97, 241, 97, { 100, 50, 0, 14 } },
    { 320, 200, 320, 200, { 160.5f, 99, 1.3f, 6 } },
    { 320, 200, 320, 200, { 10, 190, 4.0212374f, 8 } },
    { 127, 301, 127, 301, { 63, 150, 2.5132737f, 10 } },
    { 200, 200, 200, 200, { -30, 240, 5.9690247f, 12 } },
    { 333, 111, 333, 111, { 166, 55, 0.06283184f, 16 } },
    { 256, 256, 256, 256, { 128, 128, 3.1415927f, 18 } },
    { 99, 151, 99, 151, { 49, 75, 6.2200522f, 20 } },
    { 1, 1, 1, 1, { 0, 0, 0, 14 } },
    { 240, 80, 101, 333, { 120, 40, 0.75f, 14 } },
};

std::string SweepCaseName(const ::testing::TestParamInfo<std::tuple<SweepCase, SweepRows>>& c)
{
    const SweepRows rows = std::get<1>(c.param);
    return std::to_string(c.index / 3)
        + (rows == SweepRows::Batched               ? "_Batched"
                : rows == SweepRows::BatchedInPairs ? "_BatchedInPairs"
                                                    : "_OneByOne");
}

INSTANTIATE_TEST_SUITE_P(SourcesApexesTurnsAndFacets, SweepMatchesReference,
    ::testing::Combine(::testing::ValuesIn(kSweepCases),
        ::testing::Values(SweepRows::Batched, SweepRows::BatchedInPairs, SweepRows::OneByOne)),
    SweepCaseName);

// The same table with the rows shared among threads: every pixel is the
// reference's, whatever the number of threads, each way of painting a row.
class SweepOnThreadsMatchesReference
    : public ::testing::TestWithParam<std::tuple<SweepCase, SweepRows>>
{
};

TEST_P(SweepOnThreadsMatchesReference, PixelForPixelAtOneTwoThreeAndEightThreads)
{
    const auto& [c, rows] = GetParam();
    const Image source = NoisePicture(c.sourceWidth, c.sourceHeight, 7u + c.wedge.facets);
    const ReferencePicture expected = ReferencePainting(source, c);

    for (const int threads : { 1, 2, 3, 8 }) {
        Image painted = NoisePicture(c.targetWidth, c.targetHeight, 99);
        RenderState state;
        ApplySettings(state, c.wedge);
        RunKaleidoscopeSweepOnThreads(state, source, painted, threads, rows);
        EXPECT_TRUE(SamePicture(&painted, expected)) << threads << " threads";
        EXPECT_EQ(state.sweepR, static_cast<float>(c.sourceWidth / 2) + 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(SourcesApexesTurnsAndFacets, SweepOnThreadsMatchesReference,
    ::testing::Combine(::testing::ValuesIn(kSweepCases),
        ::testing::Values(SweepRows::Batched, SweepRows::BatchedInPairs, SweepRows::OneByOne)),
    SweepCaseName);

// The vector widths a landing map can paint with, each named for the
// failure messages: every one the processor runs paints the same pixels.
constexpr std::pair<RowVectors, const char*> kRowVectors[] = { { RowVectors::None, "no vectors" },
    { RowVectors::Avx2, "AVX2" }, { RowVectors::Avx512, "AVX-512" } };

// The landing map worked out once paints, for any apex and rotation, what
// the sweep paints.
TEST(SweepLandingMap, PaintsWhatTheSweepPaintsForEveryWedgeOfTheTable)
{
    for (const SweepCase& c : kSweepCases) {
        const Image source = NoisePicture(c.sourceWidth, c.sourceHeight, 7u + c.wedge.facets);
        ASSERT_TRUE(SweepLandingMap::Holds(c.wedge.facets, c.sourceWidth));
        const ReferencePicture expected = ReferencePainting(source, c);
        for (const auto& [vectors, vectorsName] : kRowVectors) {
            const SweepLandingMap map(
                c.wedge.facets, c.sourceWidth, c.targetWidth, c.targetHeight, vectors);
            for (const int threads : { 1, 3 }) {
                Image painted = NoisePicture(c.targetWidth, c.targetHeight, 99);
                RenderState state;
                ApplySettings(state, c.wedge);
                map.Paint(state, source, painted, threads);
                EXPECT_TRUE(SamePicture(&painted, expected))
                    << c.sourceWidth << " x " << c.sourceHeight << ", " << c.wedge.facets
                    << " facets, " << threads << " threads, " << vectorsName;
            }
        }
    }
}

// Frames of a video painted one after another: each frame has pixels of its
// own, and the wedge or the source's height changes now and then; every
// frame is what the landing map paints, whatever was kept from the frame
// before.
TEST(WedgeGather, PaintsEachFrameAsTheLandingMapWhenTheWedgeMovesOrStays)
{
    struct Frame
    {
        WedgeSettings wedge;
        int sourceHeight;
    };
    const WedgeSettings still { 120.5f, 40, 0.75f, 14 };
    const WedgeSettings turned { 120.5f, 40, 0.9f, 14 };
    const WedgeSettings across { 131, 40, 0.9f, 14 };
    const WedgeSettings down { 131, 62, 0.9f, 14 };
    const Frame frames[] = { { still, 80 }, { still, 80 }, { turned, 80 }, { turned, 80 },
        { across, 80 }, { down, 80 }, { down, 150 }, { down, 80 }, { still, 80 } };
    const int width = 240;
    const SweepLandingMap map(14, width, 101, 133, RowVectors::None);
    for (const auto& [vectors, vectorsName] : kRowVectors) {
        WedgeGather gather(14, width, 101, 133, vectors);
        unsigned seed = 1;
        for (const int threads : { 1, 3 }) {
            for (const Frame& frame : frames) {
                const Image source = NoisePicture(width, frame.sourceHeight, ++seed);
                RenderState state;
                ApplySettings(state, frame.wedge);
                Image expected = NoisePicture(101, 133, 99);
                map.Paint(state, source, expected, 1);
                Image painted = NoisePicture(101, 133, 98);
                gather.Paint(state, source, painted, threads);
                EXPECT_TRUE(SamePicture(&painted, ReferenceOf(expected)))
                    << "frame " << seed << ", " << threads << " threads, " << vectorsName;
            }
        }
    }
}

TEST(SweepOnThreads, LargePictureAtEveryFacetCountMatchesTheSweepOnOneThread)
{
    // Wide rings of overlap (6 facets: a row lands between r and 2r) shared
    // among many threads, on a picture large enough for the turns' rounding
    // to move copies across pixel borders.
    Image source = NoisePicture(1201, 733, 5);
    for (const int facets : { 6, 8, 14, 20 }) {
        const WedgeSettings wedge { 580.25f, 377, 0.9f, facets };
        Image alone(1201, 733);
        BitmapSweepHost host(source, alone);
        RenderState one;
        ApplySettings(one, wedge);
        RunKaleidoscopeSweep(one, host);
        for (const int threads : { 2, 5, 8 }) {
            Image shared(1201, 733);
            RenderState state;
            ApplySettings(state, wedge);
            RunKaleidoscopeSweepOnThreads(state, source, shared, threads);
            EXPECT_TRUE(std::equal(alone.Bits(), alone.Bits() + 1201 * 733, shared.Bits()))
                << facets << " facets, " << threads << " threads";
        }
    }
}

TEST(SweepOnThreads, StopRequestedAtTheStartLeavesTheKaleidoscopeBlack)
{
    const Image source = NoisePicture(80, 60, 5);
    Image painted = NoisePicture(80, 60, 6);
    RenderState state;
    ApplySettings(state, {});
    state.stopFlag = 1;
    RunKaleidoscopeSweepOnThreads(state, source, painted, 2);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(painted.canvas.Pixels[x][y], kBlack);
}

TEST(SweepOnThreads, ProgressRisesToOneOnTheCallingThread)
{
    const Image source = NoisePicture(400, 300, 5);
    Image painted(400, 300);
    RenderState state;
    ApplySettings(state, {});
    std::vector<double> seen;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    RunKaleidoscopeSweepOnThreads(state, source, painted, 2, SweepRows::Batched, [&](double f) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        seen.push_back(f);
    });
    EXPECT_FALSE(elsewhere);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0.0);
    EXPECT_EQ(seen.back(), 1.0);
}

TEST_F(KaleidoscopeSweep, CountsRowsAndPumpsBeforeEveryFifteenthRow)
{
    struct Case
    {
        int width;
        int pumps;
    };
    // 241 wide: 241 rows (r = 0 to 120), pumps before rows 15, 30, ... 240.
    // A width W gives 2 * (W / 2) + 1 rows.
    for (const Case c : { Case { 241, 16 }, Case { 240, 16 }, Case { 28, 1 }, Case { 14, 1 },
             Case { 13, 0 }, Case { 1, 0 } }) {
        state = {};
        Image source(c.width, 10), painted(c.width, 10);
        BitmapSweepHost host(source, painted);
        std::vector<float> rowAtPump;
        host.onCheckpoint = [&](int) { rowAtPump.push_back(state.sweepR); };
        ApplySettings(state, {});
        RunKaleidoscopeSweep(state, host);
        EXPECT_EQ(host.checkpoints, c.pumps) << "width " << c.width;
        for (std::size_t i = 0; i < rowAtPump.size(); ++i)
            EXPECT_EQ(rowAtPump[i], 0.5f * (15 * (i + 1) - 1)) << "pump " << i;
        // The last row is at r = width / 2 (integer halving).
        EXPECT_EQ(state.sweepR, static_cast<float>(c.width / 2) + 0.5f);
    }
}

TEST_F(KaleidoscopeSweep, StepAnglesAtFourteenAndEightFacets)
{
    Image source(2, 2), painted(2, 2);
    BitmapSweepHost host(source, painted);
    ApplySettings(state, { 0, 0, 0, 14 });
    RunKaleidoscopeSweep(state, host);
    EXPECT_NEAR(state.wedgeSlope, 0.4816, 1e-4);
    EXPECT_NEAR(state.stepCos, 0.6235, 1e-4);
    EXPECT_NEAR(state.stepSin, 0.7818, 1e-4);

    ApplySettings(state, { 0, 0, 0, 8 });
    RunKaleidoscopeSweep(state, host);
    // 6.283184 falls a little short of a full turn: a tiny positive cosine.
    EXPECT_GT(state.stepCos, 0.0f);
    EXPECT_NEAR(state.stepCos, 3e-7, 1e-7);
    EXPECT_EQ(state.stepSin, 1.0f);
}

TEST_F(KaleidoscopeSweep, ApexRowWritesOnlyTheCentrePixel)
{
    // A source one pixel wide has the single row r = 0: one sample, the apex.
    Image source(1, 1);
    source.canvas.Pixels[0][0] = RgbColour(1, 2, 3);
    Image painted(9, 7);
    BitmapSweepHost host(source, painted);
    ApplySettings(state, {});
    RunKaleidoscopeSweep(state, host);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(
                painted.canvas.Pixels[x][y], (x == 4 && y == 3) ? RgbColour(1, 2, 3) : kBlack);
}

// Whether every pixel of the picture is black, and the first that is not.
static ::testing::AssertionResult AllBlack(const Image& picture)
{
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.canvas.Pixels[x][y] != kBlack)
                return ::testing::AssertionFailure()
                    << "pixel " << x << ", " << y << " is not black";
    return ::testing::AssertionSuccess();
}

TEST_F(KaleidoscopeSweep, SamplesOutsideTheSourcePaintBlack)
{
    Image source(50, 50); // white
    Image painted(50, 50);
    BitmapSweepHost host(source, painted);
    ApplySettings(state, { -1000, -1000, 0, 14 });
    RunKaleidoscopeSweep(state, host);
    EXPECT_TRUE(AllBlack(painted));
}

TEST_F(KaleidoscopeSweep, StopSeenAtTheNextFacetStepEndsTheSweep)
{
    Image source = NoisePicture(241, 97, 3);
    for (const int stopAtPump : { 1, 5, 16 }) {
        state = {};
        ReferencePicture expected { 241, 97, std::vector<std::uint32_t>(241 * 97) };
        ReferenceRender render;
        render.onPump
            = [&](int pump, ReferenceRender& r) { r.stop = r.stop || pump == stopAtPump; };
        ReferenceKaleidoscope(ReferenceOf(source), expected, render);

        Image painted = NoisePicture(241, 97, 4);
        BitmapSweepHost host(source, painted);
        host.onCheckpoint = [&](int pump) {
            if (pump == stopAtPump)
                state.stopFlag = 1;
        };
        ApplySettings(state, {});
        RunKaleidoscopeSweep(state, host);
        EXPECT_EQ(host.checkpoints, stopAtPump);
        EXPECT_TRUE(SamePicture(&painted, expected)) << "stop at pump " << stopAtPump;
        EXPECT_EQ(state.stopFlag, 1);
    }
}

TEST_F(KaleidoscopeSweep, StopBeforeTheFirstFacetStepLeavesTheKaleidoscopeBlack)
{
    Image source = NoisePicture(40, 40, 5);
    Image painted = NoisePicture(40, 40, 6);
    BitmapSweepHost host(source, painted);
    ApplySettings(state, {});
    state.stopFlag = 1;
    RunKaleidoscopeSweep(state, host);
    EXPECT_TRUE(AllBlack(painted));
}

TEST_F(KaleidoscopeSweep, FacetCountChangedDuringTheSweepKeepsTheStartAngle)
{
    Image source = NoisePicture(241, 97, 8);
    ReferencePicture expected { 241, 97, std::vector<std::uint32_t>(241 * 97) };
    ReferenceRender render;
    render.onPump = [](int pump, ReferenceRender& r) {
        if (pump == 3)
            r.facets = 6; // fewer steps, same step angle
    };
    ReferenceKaleidoscope(ReferenceOf(source), expected, render);

    Image painted(241, 97);
    BitmapSweepHost host(source, painted);
    host.onCheckpoint = [this](int pump) {
        if (pump == 3)
            state.facetCount = 6;
    };
    ApplySettings(state, {});
    RunKaleidoscopeSweep(state, host);
    EXPECT_TRUE(SamePicture(&painted, expected));
}

TEST_F(KaleidoscopeSweep, SecondSweepInsideThePumpLeavesTheFirstOneRowPastIt)
{
    // A complete second sweep run inside the first one's pump leaves sweepR
    // 0.5 past its last row; the first then paints that one row and ends.
    Image source = NoisePicture(61, 40, 10);
    ReferencePicture alone { 61, 40, std::vector<std::uint32_t>(61 * 40) };
    ReferenceRender render;
    ReferenceKaleidoscope(ReferenceOf(source), alone, render);

    Image painted(61, 40);
    BitmapSweepHost host(source, painted);
    bool nested = false;
    host.onCheckpoint = [&](int) {
        if (nested)
            return;
        nested = true;
        state.stopFlag = 0;
        RunKaleidoscopeSweep(state, host);
    };
    ApplySettings(state, {});
    RunKaleidoscopeSweep(state, host);
    EXPECT_EQ(state.sweepR, 31.0f); // the extra row at r = 30.5, then 0.5 past it
    // The extra row's samples lie beyond every row of the full sweep; all
    // other pixels are the second sweep's.
    long differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 61; ++x)
            differing += (painted.canvas.Pixels[x][y] != alone.rgb[std::size_t(y) * 61 + x]);
    EXPECT_GT(differing, 0);
    EXPECT_LT(differing, 61 * 2 * 7 * 2);
}

TEST(TwoRenderStates, RendersTakingTurnsRowByRowPaintWhatEachPaintsAlone)
{
    // Two renders on two threads, each with its own state and pictures, hand
    // the turn to each other at every pump: their rows interleave, and each
    // must paint exactly what it paints alone.
    struct Render
    {
        Image source;
        WedgeSettings wedge;
        std::unique_ptr<Image> alone;
        std::unique_ptr<Image> together;
    };
    Render renders[2] = {
        { NoisePicture(241, 97, 21), { 100, 50, 0.4f, 14 }, nullptr, nullptr },
        { NoisePicture(199, 150, 22), { 20, 140, 5.1f, 8 }, nullptr, nullptr },
    };
    for (Render& r : renders) {
        r.alone = std::make_unique<Image>(r.source.Width(), r.source.Height());
        r.together = std::make_unique<Image>(r.source.Width(), r.source.Height());
        RenderState state;
        BitmapSweepHost host(r.source, *r.alone);
        ApplySettings(state, r.wedge);
        RunKaleidoscopeSweep(state, host);
    }

    std::mutex mutex;
    std::condition_variable turnChanged;
    int turn = 0;
    int done = 0;
    const auto takeTurns = [&](int me) {
        RenderState state;
        BitmapSweepHost host(renders[me].source, *renders[me].together);
        host.onCheckpoint = [&, me](int) {
            std::unique_lock lock(mutex);
            turn = 1 - me;
            turnChanged.notify_all();
            turnChanged.wait(lock, [&] { return turn == me || done > 0; });
        };
        {
            std::unique_lock lock(mutex);
            turnChanged.wait(lock, [&] { return turn == me; });
        }
        ApplySettings(state, renders[me].wedge);
        RunKaleidoscopeSweep(state, host);
        std::lock_guard lock(mutex);
        ++done;
        turn = 1 - me;
        turnChanged.notify_all();
    };
    std::thread first(takeTurns, 0);
    std::thread second(takeTurns, 1);
    first.join();
    second.join();

    for (const Render& r : renders) {
        const std::size_t pixels = std::size_t(r.alone->Width()) * r.alone->Height();
        EXPECT_TRUE(std::equal(r.alone->Bits(), r.alone->Bits() + pixels, r.together->Bits()));
    }
}
