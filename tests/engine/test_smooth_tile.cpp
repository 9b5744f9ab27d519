// The smooth tile: each pixel the mean of 4 x 4 points folded into the
// triangle, read bilinearly in linear light, the source's edge pixels drawn
// out beyond it, held against a plain reference that folds by reflecting in
// the triangle's sides; a flat source gives its colour exactly, and where
// the source round every point holds the exact tile's colour the smooth tile
// paints that colour; the group's mirrors and translations, the period cell,
// threads and bands change nothing.

#include "common/colour_reference.h"
#include "common/sweep_fixture.h"
#include "common/tile_symmetries.h"
#include "engine/render_state.h"
#include "engine/smooth_tile.h"
#include "engine/tile_fold.h"
#include "engine/wedge_animation.h"

#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>

namespace zentriscal::test {
namespace {

struct SmoothTileCase
{
    int facets;
    float rotation;
    int cell;
    float apexX;
    float apexY;
    // The period cell (twice its size each way) instead of the centred tile.
    bool period = false;
};

void PrintTo(const SmoothTileCase& c, std::ostream* out)
{
    *out << c.facets << " facets, rotation " << c.rotation << ", cell " << c.cell << ", apex "
         << c.apexX << "," << c.apexY << (c.period ? ", period cell" : "");
}

constexpr int kSourceWidth = 120;
constexpr int kSourceHeight = 90;

RenderState StateOf(const SmoothTileCase& c)
{
    WedgeAnimation animation;
    animation.facets = c.facets;
    return StateOfWedge(animation, FrameWedge { c.apexX, c.apexY, c.rotation });
}

struct Sized
{
    int width;
    int height;
    TileLayout layout;
};

Sized SizeOf(const SmoothTileCase& c)
{
    if (c.period) {
        const TileCellSize cell = PeriodCellSize(c.facets, c.cell);
        return { 2 * cell.width, 2 * cell.height,
            PeriodCellLayout(c.facets, c.cell, cell.width, cell.height) };
    }
    const int width = 3 * c.cell + 7;
    const int height = 2 * c.cell + 5;
    return { width, height, CentredTileLayout(width, height) };
}

// The triangle and its fold worked out plainly: a point outside is
// reflected in a side it lies beyond until it lies inside.
class PlainTile
{
public:
    PlainTile(const SmoothTileCase& c)
        : cosR_(std::cos(double(c.rotation)))
        , sinR_(std::sin(double(c.rotation)))
        , apexX_(c.apexX)
        , apexY_(c.apexY)
    {
        const double angle = 2 * std::numbers::pi / c.facets;
        const double length
            = c.facets == 6 ? c.cell : c.cell / std::cos(std::numbers::pi / (c.facets / 2.0));
        corners_[1] = { double(c.cell), 0 };
        corners_[2] = { length * std::cos(angle), length * std::sin(angle) };
    }

    // The signed distance of p from side k (corner k to corner k + 1),
    // positive on the triangle's side.
    double FromSide(TilePoint p, int k) const
    {
        const TilePoint from = corners_[k];
        const TilePoint to = corners_[(k + 1) % 3];
        const double du = to.u - from.u;
        const double dv = to.v - from.v;
        // The corners run anticlockwise with v down: the inside is on the left.
        return (du * (p.v - from.v) - dv * (p.u - from.u)) / std::hypot(du, dv);
    }

    double Inside(TilePoint p) const
    {
        return std::min({ FromSide(p, 0), FromSide(p, 1), FromSide(p, 2) });
    }

    TilePoint Fold(TilePoint p) const
    {
        for (int reflections = 0; reflections < 100000; ++reflections) {
            int beyond = -1;
            for (int k = 0; k < 3 && beyond < 0; ++k)
                if (FromSide(p, k) < -1e-9) // on a side (within rounding) it stays
                    beyond = k;
            if (beyond < 0)
                return p;
            const TilePoint from = corners_[beyond];
            const TilePoint to = corners_[(beyond + 1) % 3];
            const double du = to.u - from.u;
            const double dv = to.v - from.v;
            const double along = ((p.u - from.u) * du + (p.v - from.v) * dv) / (du * du + dv * dv);
            p = { 2 * (from.u + along * du) - p.u, 2 * (from.v + along * dv) - p.v };
        }
        ADD_FAILURE() << "the fold does not end";
        return p;
    }

    SourcePoint ToSource(TilePoint p) const
    {
        return { apexX_ + p.u * cosR_ - p.v * sinR_, apexY_ + p.u * sinR_ + p.v * cosR_ };
    }

    // The point (x, y) of the picture laid out by layout, folded.
    TilePoint Folded(const TileLayout& layout, double x, double y) const
    {
        return Fold({ (x - layout.originX) * layout.scaleX, (y - layout.originY) * layout.scaleY });
    }

private:
    TilePoint corners_[3] {};
    double cosR_;
    double sinR_;
    double apexX_;
    double apexY_;
};

// The source pixels whose middles lie round a source point (the four a
// bilinear read weighs), the picture's edge pixels drawn out beyond it.
struct Neighbours
{
    int columns[2];
    int rows[2];
    double weightX;
    double weightY;
};

Neighbours NeighboursOf(SourcePoint p, int width, int height)
{
    const double x = std::clamp(p.x, 0.0, double(width)) - 0.5;
    const double y = std::clamp(p.y, 0.0, double(height)) - 0.5;
    const int left = int(std::floor(x));
    const int upper = int(std::floor(y));
    return { { std::clamp(left, 0, width - 1), std::clamp(left + 1, 0, width - 1) },
        { std::clamp(upper, 0, height - 1), std::clamp(upper + 1, 0, height - 1) }, x - left,
        y - upper };
}

// The smooth tile worked out plainly, in double precision.
Image PlainSmoothTile(const SmoothTileCase& c, const Image& source)
{
    const PlainTile tile(c);
    const Sized sized = SizeOf(c);
    Image painted(sized.width, sized.height);
    for (int y = 0; y < sized.height; ++y)
        for (int x = 0; x < sized.width; ++x) {
            double light[3] = { 0, 0, 0 };
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const SourcePoint p = tile.ToSource(
                        tile.Folded(sized.layout, x + (i + 0.5) / 4, y + (j + 0.5) / 4));
                    const Neighbours round = NeighboursOf(p, source.Width(), source.Height());
                    for (int r = 0; r < 2; ++r)
                        for (int k = 0; k < 2; ++k) {
                            const double weight = (k ? round.weightX : 1 - round.weightX)
                                * (r ? round.weightY : 1 - round.weightY);
                            const std::uint32_t pixel
                                = source.ScanLine(round.rows[r])[round.columns[k]];
                            for (int channel = 0; channel < 3; ++channel)
                                light[channel]
                                    += weight * SrgbDecode(int((pixel >> (8 * channel)) & 255));
                        }
                }
            std::uint32_t colour = Canvas::kOpaque;
            for (int channel = 0; channel < 3; ++channel)
                colour |= std::uint32_t(SrgbEncode(light[channel] / 16)) << (8 * channel);
            painted.ScanLine(y)[x] = colour;
        }
    return painted;
}

Image Painted(const SmoothTileCase& c, const Image& source, int threads)
{
    const Sized sized = SizeOf(c);
    Image painted;
    painted.SetSizeUnfilled(sized.width, sized.height);
    RenderSmoothTile(StateOf(c), c.cell, sized.layout, source, painted, threads);
    return painted;
}

// Blocks of 12 x 12 source pixels, each of one random colour.
Image Blocks(int width, int height)
{
    Image bitmap(width, height);
    std::mt19937 random(17);
    std::vector<std::uint32_t> colours(std::size_t((width / 12 + 1) * (height / 12 + 1)));
    for (std::uint32_t& colour : colours)
        colour = Canvas::kOpaque | (random() & 0xFFFFFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.ScanLine(y)[x] = colours[std::size_t((y / 12) * (width / 12 + 1) + x / 12)];
    return bitmap;
}

class SmoothTile : public ::testing::TestWithParam<SmoothTileCase>
{
};

TEST_P(SmoothTile, IsTheMeanOfSixteenFoldedPointsReadBilinearlyInLinearLight)
{
    // Random colours, so that a point folded, turned, read or clamped amiss,
    // or a mean taken in the codes instead of in linear light, shows.
    const SmoothTileCase& c = GetParam();
    const Image source = NoisePicture(kSourceWidth, kSourceHeight, 5);
    const Image painted = Painted(c, source, 2);
    const Image expected = PlainSmoothTile(c, source);
    // Positions are worked out in 256ths of a pixel: a level at most.
    int largest = 0;
    for (int y = 0; y < painted.Height(); ++y)
        for (int x = 0; x < painted.Width(); ++x) {
            largest = std::max(
                largest, LargestChannelDifference(painted.ScanLine(y)[x], expected.ScanLine(y)[x]));
            ASSERT_EQ(painted.ScanLine(y)[x] & Canvas::kOpaque, Canvas::kOpaque);
        }
    EXPECT_LE(largest, 1);
}

TEST_P(SmoothTile, AFlatSourceGivesItsColourExactly)
{
    const SmoothTileCase& c = GetParam();
    for (const std::uint32_t flat : { 0xFFFFFFFFu, 0xFF0180FEu, 0xFF000263u, 0xFF000000u }) {
        Image source(kSourceWidth, kSourceHeight);
        std::fill(source.ScanLine(0),
            source.ScanLine(0) + std::size_t(kSourceWidth) * kSourceHeight, flat);
        const Image painted = Painted(c, source, 2);
        const std::size_t pixels = std::size_t(painted.Width()) * painted.Height();
        EXPECT_EQ(std::count(painted.Bits(), painted.Bits() + pixels, flat), long(pixels))
            << std::hex << flat;
    }
}

// Where the source round every point of a pixel (the four pixels each point
// is read between) holds the colour the exact tile paints there, the smooth
// tile paints that colour exactly: smoothing neither moves the pattern nor
// touches its flat parts.
TEST_P(SmoothTile, KeepsTheExactTilesPixelsWhereTheSourceRoundThemIsFlat)
{
    const SmoothTileCase& c = GetParam();
    const Image source = Blocks(kSourceWidth, kSourceHeight);
    const Sized sized = SizeOf(c);
    const Image painted = Painted(c, source, 2);
    Image exact;
    exact.SetSizeUnfilled(sized.width, sized.height);
    RenderTile(StateOf(c), c.cell, sized.layout, source, exact, 2);

    const PlainTile tile(c);
    const double reach = 0.54 * std::max(sized.layout.scaleX, sized.layout.scaleY);
    long kept = 0;
    long differing = 0;
    long inPieces = 0;
    for (int y = 0; y < sized.height; ++y)
        for (int x = 0; x < sized.width; ++x) {
            const std::uint32_t colour = exact.ScanLine(y)[x];
            bool flat = true;
            for (int point = 0; point < 16 && flat; ++point) {
                const SourcePoint p = tile.ToSource(tile.Folded(
                    sized.layout, x + (point % 4 + 0.5) / 4, y + (point / 4 + 0.5) / 4));
                const Neighbours round = NeighboursOf(p, source.Width(), source.Height());
                for (int r = 0; r < 2; ++r)
                    for (int k = 0; k < 2; ++k)
                        flat = flat && source.ScanLine(round.rows[r])[round.columns[k]] == colour;
            }
            if (!flat) {
                differing += painted.ScanLine(y)[x] != colour;
                continue;
            }
            ++kept;
            inPieces += tile.Inside(tile.Folded(sized.layout, x + 0.5, y + 0.5)) < reach;
            ASSERT_EQ(painted.ScanLine(y)[x], colour) << x << ", " << y;
        }
    const long pixels = long(sized.width) * sized.height;
    EXPECT_GT(kept, pixels / 3);
    // Both pixels well inside one copy of the triangle and pixels across its
    // sides; elsewhere (where the triangle lies in the source, not beyond
    // it, reading its edge pixels drawn out) the smooth tile is another
    // picture.
    EXPECT_GT(inPieces, 0);
    if (kept < pixels) {
        EXPECT_GT(differing, (pixels - kept) / 4);
    }
}

// The symmetries the exact tile has away from its mirror lines hold for the
// smooth tile everywhere, within a level of rounding: a pixel's 4 x 4 points
// map onto its image's.
TEST_P(SmoothTile, IsTheSameUnderTheGroupsMirrorsAndTranslations)
{
    const SmoothTileCase& c = GetParam();
    if (c.period)
        GTEST_SKIP() << "the centred tile's symmetries";
    const Image source = NoisePicture(kSourceWidth, kSourceHeight, 6);
    const int size = 6 * c.cell; // even, square, the apex at a pixel corner
    Image tile;
    tile.SetSizeUnfilled(size, size);
    RenderSmoothTile(StateOf(c), c.cell, CentredTileLayout(size, size), source, tile, 2);
    const auto at = [&](int x, int y) { return tile.ScanLine(y)[x]; };
    const int period = int(TilePeriodOf(c.facets, c.cell).width);

    for (const TileSymmetry& symmetry : TileSymmetries(c.facets)) {
        long differing = 0;
        int largest = 0;
        const long compared = ForEachSymmetricPair(
            symmetry, size, c.cell, [&](int x, int y, int mappedX, int mappedY) {
                const int difference = LargestChannelDifference(at(x, y), at(mappedX, mappedY));
                largest = std::max(largest, difference);
                differing += difference > 1;
            });
        ASSERT_GT(compared, long(size) * size / 4) << symmetry.name;
        if (symmetry.holds)
            EXPECT_LE(largest, 1) << symmetry.name;
        else
            EXPECT_GT(differing, compared / 10) << symmetry.name;
    }
    int largest = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x + period < size; ++x)
            largest = std::max(largest, LargestChannelDifference(at(x, y), at(x + period, y)));
    EXPECT_LE(largest, 1) << "the period along AB, " << period << " pixels";
}

// The period cell laid 2 x 2 is the render of twice its size, within a level
// of rounding: it joins without a seam, smooth edges and all.
TEST_P(SmoothTile, ThePeriodCellLaidTwoByTwoIsTheLargerRender)
{
    const SmoothTileCase& c = GetParam();
    const Image source = NoisePicture(kSourceWidth, kSourceHeight, 7);
    const TileCellSize size = PeriodCellSize(c.facets, c.cell);
    const TileLayout layout = PeriodCellLayout(c.facets, c.cell, size.width, size.height);
    Image cell;
    cell.SetSizeUnfilled(size.width, size.height);
    RenderSmoothTile(StateOf(c), c.cell, layout, source, cell, 1);
    Image larger;
    larger.SetSizeUnfilled(2 * size.width, 2 * size.height);
    RenderSmoothTile(StateOf(c), c.cell, layout, source, larger, 3);
    int largest = 0;
    for (int y = 0; y < larger.Height(); ++y)
        for (int x = 0; x < larger.Width(); ++x)
            largest = std::max(largest,
                LargestChannelDifference(
                    larger.ScanLine(y)[x], cell.ScanLine(y % size.height)[x % size.width]));
    EXPECT_LE(largest, 1);
}

TEST_P(SmoothTile, IsTheSameOnAnyNumberOfThreadsAndPaintedBandByBand)
{
    const SmoothTileCase& c = GetParam();
    const Image source = NoisePicture(kSourceWidth, kSourceHeight, 8);
    const Sized sized = SizeOf(c);
    const std::size_t pixels = std::size_t(sized.width) * sized.height;
    const Image one = Painted(c, source, 1);
    for (const int threads : { 2, 3, 8 }) {
        const Image shared = Painted(c, source, threads);
        EXPECT_TRUE(std::equal(one.Bits(), one.Bits() + pixels, shared.Bits()))
            << threads << " threads";
    }

    // Band by band, the last band first: a band leaves the other rows as
    // they are, and the bands make the same picture.
    constexpr std::uint32_t kMarker = 0x00123456u; // no painted pixel is this
    Image banded(sized.width, sized.height);
    std::fill(banded.ScanLine(0), banded.ScanLine(0) + pixels, kMarker);
    constexpr int kBand = 7;
    const int lastBand = (sized.height - 1) / kBand * kBand;
    RenderSmoothTileRows(
        StateOf(c), c.cell, sized.layout, source, banded, lastBand, lastBand + kBand, 3);
    EXPECT_EQ(banded.ScanLine(lastBand - 1)[0], kMarker) << "a row above the band";
    for (int first = 0; first < lastBand; first += kBand)
        RenderSmoothTileRows(
            StateOf(c), c.cell, sized.layout, source, banded, first, first + kBand, 2);
    EXPECT_TRUE(std::equal(one.Bits(), one.Bits() + pixels, banded.Bits())) << "in bands";
}

INSTANTIATE_TEST_SUITE_P(FacetsRotationsCellsAndApexes, SmoothTile,
    ::testing::Values(SmoothTileCase { 6, 0, 4, 60, 45 }, SmoothTileCase { 6, 0.3f, 23, 60, 45 },
        SmoothTileCase { 6, 4.0f, 30, 110, 10, true }, SmoothTileCase { 8, 0, 5, 60, 45 },
        SmoothTileCase { 8, 0.3f, 23, 30.5f, 80.25f }, SmoothTileCase { 8, 2.5f, 30, 60, 45, true },
        SmoothTileCase { 12, 0, 5, 60, 45 }, SmoothTileCase { 12, 0.3f, 23, 60, 45, true },
        SmoothTileCase { 12, 5.9f, 30, 115, 5 }));

TEST(TileSource, AnEmptySourceLeavesEveryTileBlack)
{
    for (const int facets : { 8, 12 })
        for (const bool smoothEdges : { false, true }) {
            SCOPED_TRACE(std::to_string(facets) + (smoothEdges ? " facets, smooth" : " facets"));
            RenderState state;
            state.facetCount = facets;
            Image tile(9, 5);
            std::fill(tile.ScanLine(0), tile.ScanLine(0) + 9 * 5, 0xFFFFFFFFu);
            if (smoothEdges)
                RenderSmoothTile(state, 4, CentredTileLayout(9, 5), Image(), tile, 2);
            else
                RenderTile(state, 4, CentredTileLayout(9, 5), Image(), tile, 2);
            EXPECT_EQ(
                std::count(tile.Bits(), tile.Bits() + 9 * 5, Canvas::StoredColour(kBlack)), 45);
        }
}

} // namespace
} // namespace zentriscal::test
