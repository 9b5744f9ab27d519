// The smooth renders: each pixel the mean of 4 x 4 points read bilinearly
// in linear light through the kaleidoscope's (or the fill's) fold, held
// against a plain reference; a flat source gives its colour exactly, a ramp
// gives the ramp where the exact render puts it, a checkerboard keeps the
// exact render's shape and mean with less edge energy; threads and bands
// change nothing.

#include "common/colour_reference.h"
#include "common/sweep_fixture.h"
#include "engine/landing_map.h"
#include "engine/parallel_sweep.h"
#include "engine/preview_render.h"
#include "engine/smooth_render.h"
#include "engine/wedge_animation.h"

#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

enum class Render { Kaleidoscope, Fill };

void PrintTo(Render render, std::ostream* out)
{
    *out << (render == Render::Kaleidoscope ? "kaleidoscope" : "fill");
}

void Paint(
    Render render, const RenderState& state, const Image& source, Image& target, int threads = 1)
{
    if (render == Render::Kaleidoscope)
        RenderSmoothKaleidoscope(state, source, target, threads);
    else
        RenderSmoothFill(state, source, target, threads);
}

// The geometry of a smooth render worked out plainly, for one point of the
// picture (pixel x covers x to x + 1): the facet copy whose base edge lies
// nearest the point's direction from the centre, by atan2; the point in it
// as (r, t), t = |distance across the base edge|; the source position as
// the sweep takes a sample.
struct PlainFold
{
    const RenderState& state;
    int sourceWidth;
    int targetWidth;
    int targetHeight;

    double WedgeAngle() const { return static_cast<float>(kFullTurn / state.facetCount); }

    // (r, t) of the point, and how far it lies from the copy's base edge
    // and far edge.
    struct Folded
    {
        double r;
        double t;
        double fromEdges;
    };
    Folded Fold(double x, double y) const
    {
        const double dx = x - targetWidth / 2;
        const double dy = y - targetHeight / 2;
        const double copy = 2 * WedgeAngle();
        const double turn = std::round(std::atan2(dy, dx) / copy) * copy;
        const double r = dx * std::cos(turn) + dy * std::sin(turn);
        const double t = std::fabs(dy * std::cos(turn) - dx * std::sin(turn));
        const double farEdge = r * std::sin(WedgeAngle()) - t * std::cos(WedgeAngle());
        return { r, t, std::min(t, farEdge) };
    }
    double Reach() const { return sourceWidth / 2 + 0.25; }
    void ToSource(double r, double t, double& sourceX, double& sourceY) const
    {
        const double rotation = state.rotation;
        sourceX = state.centerX + r * std::cos(rotation) - t * std::sin(rotation);
        sourceY = state.centerY + r * std::sin(rotation) + t * std::cos(rotation);
    }
};

// A position reflected back into 0 .. size across the picture's edges.
double Mirrored(double position, int size)
{
    double inside = std::fmod(position, 2.0 * size);
    if (inside < 0)
        inside += 2.0 * size;
    return inside > size ? 2.0 * size - inside : inside;
}

// The smooth render worked out plainly, in double precision: 16 points a
// pixel, each folded, read bilinearly between pixel middles in linear light
// (the kaleidoscope black beyond the wedge's reach and outside the source,
// the fill's source mirrored), averaged, encoded.
Image PlainSmooth(
    Render render, const RenderState& state, const Image& source, int width, int height)
{
    const PlainFold fold { state, source.Width(), width, height };
    Image painted(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double light[3] = { 0, 0, 0 };
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const PlainFold::Folded at = fold.Fold(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
                    double sourceX = 0;
                    double sourceY = 0;
                    fold.ToSource(at.r, at.t, sourceX, sourceY);
                    if (render == Render::Kaleidoscope) {
                        if (at.r > fold.Reach() || sourceX < 0 || sourceY < 0
                            || sourceX >= source.Width() || sourceY >= source.Height())
                            continue;
                    } else {
                        sourceX = Mirrored(sourceX, source.Width());
                        sourceY = Mirrored(sourceY, source.Height());
                    }
                    const double u = sourceX - 0.5;
                    const double v = sourceY - 0.5;
                    const int left = int(std::floor(u));
                    const int upper = int(std::floor(v));
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            const double weight = (dx ? u - left : 1 - (u - left))
                                * (dy ? v - upper : 1 - (v - upper));
                            const Colour colour = source.canvas.GetPixel(
                                std::clamp(left + dx, 0, source.Width() - 1),
                                std::clamp(upper + dy, 0, source.Height() - 1));
                            light[0] += weight * SrgbDecode(RedOf(colour));
                            light[1] += weight * SrgbDecode(GreenOf(colour));
                            light[2] += weight * SrgbDecode(BlueOf(colour));
                        }
                }
            painted.canvas.Pixels[x][y] = RgbColour(std::uint8_t(SrgbEncode(light[0] / 16)),
                std::uint8_t(SrgbEncode(light[1] / 16)), std::uint8_t(SrgbEncode(light[2] / 16)));
        }
    return painted;
}

struct SmoothCase
{
    Render render;
    SizedRender sizes;
};

void PrintTo(const SmoothCase& c, std::ostream* out)
{
    PrintTo(c.render, out);
    *out << ", ";
    PrintTo(c.sizes, out);
}

class SmoothRender : public ::testing::TestWithParam<SmoothCase>
{
protected:
    RenderState StateOf(const SmoothCase& c)
    {
        RenderState state;
        ApplySettings(state, c.sizes.wedge);
        return state;
    }
};

TEST_P(SmoothRender, IsTheMeanOfSixteenPointsReadBilinearlyInLinearLight)
{
    // Random colours, so that a point folded, turned or read amiss, or a
    // mean taken in the codes instead of in linear light, shows.
    const SmoothCase& c = GetParam();
    const Image source = NoisePicture(c.sizes.sourceWidth, c.sizes.sourceHeight, 5);
    const RenderState state = StateOf(c);
    Image painted(c.sizes.targetWidth, c.sizes.targetHeight);
    Paint(c.render, state, source, painted);
    const Image expected
        = PlainSmooth(c.render, state, source, c.sizes.targetWidth, c.sizes.targetHeight);

    // Positions are worked out in 256ths of a pixel: a level at most.
    int largest = 0;
    long black = 0;
    for (int y = 0; y < c.sizes.targetHeight; ++y)
        for (int x = 0; x < c.sizes.targetWidth; ++x) {
            const Colour colour = painted.canvas.GetPixel(x, y);
            largest = std::max(
                largest, LargestChannelDifference(colour, expected.canvas.GetPixel(x, y)));
            black += colour == kBlack;
            ASSERT_EQ(painted.ScanLine(y)[x] & Canvas::kOpaque, Canvas::kOpaque);
        }
    EXPECT_LE(largest, 1);
    EXPECT_LT(black, long(c.sizes.targetWidth) * c.sizes.targetHeight);
}

TEST_P(SmoothRender, FlatSourceGivesItsColourExactlyWhereEveryPointIsPainted)
{
    const SmoothCase& c = GetParam();
    const RenderState state = StateOf(c);
    const PlainFold fold { state, c.sizes.sourceWidth, c.sizes.targetWidth, c.sizes.targetHeight };
    for (const Colour flat :
        { RgbColour(255, 255, 255), RgbColour(1, 128, 254), RgbColour(0, 2, 99) }) {
        Image source(c.sizes.sourceWidth, c.sizes.sourceHeight);
        source.canvas.Brush.Color = flat;
        source.canvas.FillRect(Rect(0, 0, source.Width(), source.Height()));
        Image painted(c.sizes.targetWidth, c.sizes.targetHeight);
        Paint(c.render, state, source, painted);
        long exact = 0;
        for (int y = 0; y < c.sizes.targetHeight; ++y)
            for (int x = 0; x < c.sizes.targetWidth; ++x) {
                // How many of the pixel's points the kaleidoscope paints.
                int inside = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) {
                        const PlainFold::Folded at
                            = fold.Fold(x + (i + 0.5) / 4, y + (j + 0.5) / 4);
                        double sourceX = 0;
                        double sourceY = 0;
                        fold.ToSource(at.r, at.t, sourceX, sourceY);
                        inside += at.r <= fold.Reach() && sourceX >= 0 && sourceY >= 0
                            && sourceX < source.Width() && sourceY < source.Height();
                    }
                const Colour colour = painted.canvas.GetPixel(x, y);
                if (c.render == Render::Fill || inside == 16) {
                    ASSERT_EQ(colour, flat) << x << ", " << y;
                    ++exact;
                } else if (inside == 0) {
                    ASSERT_EQ(colour, kBlack) << x << ", " << y;
                } else {
                    // Blended with black by the share of its points painted.
                    EXPECT_LE(RedOf(colour), RedOf(flat));
                    EXPECT_LE(GreenOf(colour), GreenOf(flat));
                    EXPECT_LE(BlueOf(colour), BlueOf(flat));
                }
            }
        EXPECT_GT(exact, 0);
    }
}

TEST_P(SmoothRender, RampGivesTheRampWhereTheExactRenderPutsIt)
{
    // Red and green grow by a level a pixel across and down the source:
    // the smooth render shows, at each pixel well inside a copy, the level
    // of the source position of the pixel's middle (the value of a source
    // pixel sits at its middle), within rounding.
    const SmoothCase& c = GetParam();
    const RenderState state = StateOf(c);
    Image source(c.sizes.sourceWidth, c.sizes.sourceHeight);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            source.canvas.Pixels[x][y] = RgbColour(
                std::uint8_t(std::min(x + 20, 255)), std::uint8_t(std::min(y + 20, 255)), 60);
    Image painted(c.sizes.targetWidth, c.sizes.targetHeight);
    Paint(c.render, state, source, painted);

    const PlainFold fold { state, c.sizes.sourceWidth, c.sizes.targetWidth, c.sizes.targetHeight };
    long compared = 0;
    for (int y = 0; y < c.sizes.targetHeight; ++y)
        for (int x = 0; x < c.sizes.targetWidth; ++x) {
            const PlainFold::Folded at = fold.Fold(x + 0.5, y + 0.5);
            double sourceX = 0;
            double sourceY = 0;
            fold.ToSource(at.r, at.t, sourceX, sourceY);
            if (c.render == Render::Fill) {
                sourceX = Mirrored(sourceX, source.Width());
                sourceY = Mirrored(sourceY, source.Height());
            } else if (at.r > fold.Reach() - 1) {
                continue;
            }
            // Away from the seams, the source's edges (where the fill's
            // mirror folds the ramp) and the ramp's top.
            if (at.fromEdges < 1 || sourceX < 1 || sourceY < 1 || sourceX > source.Width() - 1
                || sourceY > source.Height() - 1 || sourceX > 230 || sourceY > 230)
                continue;
            ++compared;
            const Colour colour = painted.canvas.GetPixel(x, y);
            ASSERT_NEAR(RedOf(colour), sourceX - 0.5 + 20, 1.0) << x << ", " << y;
            ASSERT_NEAR(GreenOf(colour), sourceY - 0.5 + 20, 1.0) << x << ", " << y;
            ASSERT_EQ(BlueOf(colour), 60);
        }
    EXPECT_GT(compared, long(c.sizes.targetWidth) * c.sizes.targetHeight / 20);
}

TEST_P(SmoothRender, IsTheSameOnAnyNumberOfThreadsAndPaintedBandByBand)
{
    const SmoothCase& c = GetParam();
    const Image source = NoisePicture(c.sizes.sourceWidth, c.sizes.sourceHeight, 8);
    const RenderState state = StateOf(c);
    const std::size_t pixels = std::size_t(c.sizes.targetWidth) * c.sizes.targetHeight;
    Image one(c.sizes.targetWidth, c.sizes.targetHeight);
    Paint(c.render, state, source, one, 1);
    for (const int threads : { 2, 3, 8 }) {
        Image shared(c.sizes.targetWidth, c.sizes.targetHeight);
        Paint(c.render, state, source, shared, threads);
        EXPECT_TRUE(std::equal(one.Bits(), one.Bits() + pixels, shared.Bits()))
            << threads << " threads";
    }

    // Band by band, the last band first: a band leaves the other rows as
    // they are, and the bands make the same picture.
    Image banded(c.sizes.targetWidth, c.sizes.targetHeight);
    for (int y = 0; y < c.sizes.targetHeight; ++y)
        std::fill(banded.ScanLine(y), banded.ScanLine(y) + c.sizes.targetWidth, 0x00123456u);
    const auto paintRows = [&](int first, int end) {
        if (c.render == Render::Kaleidoscope)
            RenderSmoothKaleidoscopeRows(state, source, banded, first, end, 3);
        else
            RenderSmoothFillRows(state, source, banded, first, end, 3);
    };
    constexpr int kBand = 7;
    const int lastBand = (c.sizes.targetHeight - 1) / kBand * kBand;
    paintRows(lastBand, lastBand + kBand);
    if (lastBand > 0) {
        EXPECT_EQ(banded.ScanLine(lastBand - 1)[0], 0x00123456u) << "a row above the band";
    }
    for (int first = 0; first < lastBand; first += kBand)
        paintRows(first, first + kBand);
    EXPECT_TRUE(std::equal(one.Bits(), one.Bits() + pixels, banded.Bits())) << "in bands";
}

INSTANTIATE_TEST_SUITE_P(SizesApexesTurnsAndFacets, SmoothRender,
    ::testing::Values(SmoothCase { Render::Kaleidoscope, { 241, 97, 241, 97, { 100, 50, 0, 14 } } },
        SmoothCase { Render::Kaleidoscope, { 160, 120, 160, 120, { 80, 60, 0.3f, 6 } } },
        SmoothCase { Render::Kaleidoscope, { 99, 151, 99, 151, { 49, 75, 6.2200522f, 20 } } },
        SmoothCase { Render::Kaleidoscope, { 128, 96, 128, 96, { 64, 48, 1.5707964f, 8 } } },
        SmoothCase { Render::Kaleidoscope, { 120, 90, 120, 90, { -6, 30, 0.5f, 10 } } },
        SmoothCase { Render::Kaleidoscope, { 64, 48, 90, 71, { 32.5f, 20, 0.7f, 12 } } },
        SmoothCase { Render::Fill, { 241, 97, 241, 97, { 100, 50, 0, 14 } } },
        SmoothCase { Render::Fill, { 160, 120, 200, 90, { 150.5f, 99, 1.3f, 6 } } },
        SmoothCase { Render::Fill, { 127, 101, 50, 140, { -300, 900, 2.5132737f, 10 } } },
        SmoothCase { Render::Fill, { 99, 151, 99, 151, { 49, 75, 6.2200522f, 20 } } },
        SmoothCase { Render::Fill, { 5, 3, 33, 17, { 2, 1, 0.2f, 16 } } }));

// A checkerboard of dark and light grey squares: no pixel of it is black,
// so the black of a kaleidoscope of it is where nothing is painted.
Image Checkerboard(int width, int height, int square)
{
    Image bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.canvas.Pixels[x][y]
                = (x / square + y / square) % 2 ? RgbColour(240, 240, 240) : RgbColour(16, 16, 16);
    return bitmap;
}

// The mean light of a picture's pixels, in levels of 255.
double MeanLight(const Image& picture)
{
    double sum = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Colour colour = picture.canvas.GetPixel(x, y);
            sum += SrgbDecode(RedOf(colour)) + SrgbDecode(GreenOf(colour))
                + SrgbDecode(BlueOf(colour));
        }
    return 255 * sum / (3.0 * picture.Width() * picture.Height());
}

// The sum of the squared differences of neighbouring pixels' levels (the
// mean of the three channels), across and down.
double EdgeEnergy(const Image& picture)
{
    const auto level = [&](int x, int y) {
        const Colour colour = picture.canvas.GetPixel(x, y);
        return (RedOf(colour) + GreenOf(colour) + BlueOf(colour)) / 3.0;
    };
    double energy = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            if (x + 1 < picture.Width())
                energy += std::pow(level(x + 1, y) - level(x, y), 2);
            if (y + 1 < picture.Height())
                energy += std::pow(level(x, y + 1) - level(x, y), 2);
        }
    return energy;
}

struct CheckerCase
{
    int width;
    int height;
    int square;
    WedgeSettings wedge;
};

void PrintTo(const CheckerCase& c, std::ostream* out)
{
    *out << c.width << "x" << c.height << ", squares of " << c.square << ", apex " << c.wedge.apexX
         << "," << c.wedge.apexY << ", turn " << c.wedge.turn << ", " << c.wedge.facets
         << " facets";
}

class SmoothCheckerboard : public ::testing::TestWithParam<CheckerCase>
{
};

TEST_P(SmoothCheckerboard, KeepsTheExactShapeAndMeanWithLessEdgeEnergy)
{
    const CheckerCase& c = GetParam();
    const Image source = Checkerboard(c.width, c.height, c.square);
    RenderState state;
    ApplySettings(state, c.wedge);
    Image exact(c.width, c.height);
    RunKaleidoscopeSweepOnThreads(state, source, exact, 1);
    Image smooth(c.width, c.height);
    RenderSmoothKaleidoscope(state, source, smooth, 1);

    // Shape: the black that the exact render leaves where it paints nothing
    // (beyond the wedge's reach, outside the source) is the smooth render's
    // black, away from its border: a pixel whose neighbours two pixels
    // round are all black in the exact render is black in the smooth one,
    // and one whose neighbours are all painted is painted.
    long black = 0;
    long painted = 0;
    for (int y = 2; y < c.height - 2; ++y)
        for (int x = 2; x < c.width - 2; ++x) {
            int blackAround = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    blackAround += exact.canvas.GetPixel(x + dx, y + dy) == kBlack;
            const bool smoothBlack = smooth.canvas.GetPixel(x, y) == kBlack;
            if (blackAround == 25) {
                ++black;
                ASSERT_TRUE(smoothBlack) << x << ", " << y;
            } else if (blackAround == 0) {
                ++painted;
                ASSERT_FALSE(smoothBlack) << x << ", " << y;
            }
        }
    EXPECT_GT(black, long(c.width) * c.height / 50);
    EXPECT_GT(painted, long(c.width) * c.height / 4);

    // Mean: in linear light, within 3 levels of 255.
    EXPECT_NEAR(MeanLight(smooth), MeanLight(exact), 3.0);
    // Edge energy: at most 0.8 of the exact render's.
    EXPECT_LE(EdgeEnergy(smooth), 0.8 * EdgeEnergy(exact));
}

INSTANTIATE_TEST_SUITE_P(SquaresApexesTurnsAndFacets, SmoothCheckerboard,
    ::testing::Values(CheckerCase { 240, 160, 16, { 120, 80, 0.3f, 14 } },
        CheckerCase { 241, 181, 12, { 100, 95, 1.1f, 6 } },
        CheckerCase { 200, 200, 20, { 60, 140, 0.8f, 8 } },
        CheckerCase { 320, 200, 9, { 150, 90, 4.4f, 20 } }));

TEST(SmoothPreview, AtScaleOneIsTheFullSmoothRender)
{
    const Image source = NoisePicture(160, 100, 4);
    const Wedge wedge { 70, 40, 0.4f, 10 };
    Image preview(160, 100);
    RenderScaledSmoothKaleidoscope(wedge, 1, 1, source, preview, 2);
    RenderState state;
    ApplySettings(state, { 70, 40, 0.4f, 10 });
    Image full(160, 100);
    RenderSmoothKaleidoscope(state, source, full, 1);
    EXPECT_TRUE(std::equal(full.Bits(), full.Bits() + 160 * 100, preview.Bits()));
}

TEST(SmoothAnimation, FramesAreTheSmoothRendersOfTheirWedgesWithoutALandingMap)
{
    const Image source = NoisePicture(90, 70, 6);
    for (const bool fill : { false, true }) {
        WedgeAnimation animation;
        animation.facets = 8;
        animation.apexX = 40;
        animation.apexY = 30;
        animation.frames = 3;
        animation.fill = fill;
        animation.smooth = true;
        EXPECT_FALSE(LandingMapFor(animation, 90, 90, 70).has_value());
        for (int k = 0; k < animation.frames; ++k) {
            const FrameWedge wedge = WedgeOfFrame(animation, k);
            Image frame(90, 70);
            PaintWedge(animation, wedge, source, frame, 2, nullptr);
            const RenderState state = StateOfWedge(animation, wedge);
            Image expected(90, 70);
            Paint(fill ? Render::Fill : Render::Kaleidoscope, state, source, expected);
            EXPECT_TRUE(std::equal(expected.Bits(), expected.Bits() + 90 * 70, frame.Bits()))
                << (fill ? "fill" : "kaleidoscope") << ", frame " << k;
        }
    }
}

TEST(SmoothRenderOfNothing, ASourceWithoutPixelsPaintsBlack)
{
    const Image empty;
    RenderState state;
    ApplySettings(state, { 0, 0, 0, 14 });
    for (const Render render : { Render::Kaleidoscope, Render::Fill }) {
        Image painted(20, 10);
        Paint(render, state, empty, painted, 2);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(painted.ScanLine(y)[x], Canvas::kOpaque);
    }
}

} // namespace
