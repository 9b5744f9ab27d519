// The tile: its triangle copies the source pixel for pixel, the pattern is
// the same under the group's mirrors and translations, its period cell
// repeats, and the picture is the same on any number of threads and painted
// band by band.

#include "common/tile_symmetries.h"
#include "engine/render_state.h"
#include "engine/tile_fold.h"
#include "engine/wedge_animation.h"

#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace zentriscal::test {
namespace {

// Every pixel of its own colour: the colour tells which source pixel a
// rendered pixel was read from.
Image NumberedPicture(int width, int height)
{
    Image bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.ScanLine(y)[x] = Canvas::kOpaque | std::uint32_t(y * width + x + 1);
    return bitmap;
}

bool SamePixels(const Image& a, const Image& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    return std::equal(a.Bits(), a.Bits() + std::size_t(a.Width()) * a.Height(), b.Bits());
}

struct TileCase
{
    int facets;
    float rotation;
    int cell;
    float apexX = 100;
    float apexY = 80;
};

void PrintTo(const TileCase& c, std::ostream* out)
{
    *out << c.facets << " facets, rotation " << c.rotation << ", cell " << c.cell << ", apex "
         << c.apexX << "," << c.apexY;
}

RenderState StateOf(const TileCase& c)
{
    WedgeAnimation animation;
    animation.facets = c.facets;
    return StateOfWedge(animation, FrameWedge { c.apexX, c.apexY, c.rotation });
}

// The triangle's third corner C in its own frame, as the tile defines it: on
// the ray at 2 pi / facets, |AC| = L (6 facets), L / cos(pi/4) (8) or
// L / cos(pi/6) (12).
TilePoint CornerC(int facets, double cell)
{
    const double angle = 2 * std::numbers::pi / facets;
    const double length = facets == 6 ? cell : cell / std::cos(std::numbers::pi / (facets / 2.0));
    return { length * std::cos(angle), length * std::sin(angle) };
}

// How far inside the triangle A B C a point lies: the least of its
// distances to the three sides, negative outside.
double Inside(TilePoint p, int facets, double cell)
{
    const TilePoint corners[] = { { 0, 0 }, { cell, 0 }, CornerC(facets, cell) };
    double least = 1e300;
    for (int i = 0; i < 3; ++i) {
        const TilePoint from = corners[i];
        const TilePoint to = corners[(i + 1) % 3];
        const TilePoint other = corners[(i + 2) % 3];
        const double du = to.u - from.u;
        const double dv = to.v - from.v;
        const double length = std::hypot(du, dv);
        const auto side = [&](TilePoint q) { return (du * (q.v - from.v) - dv * (q.u - from.u)); };
        const double distance = side(p) / length;
        least = std::min(least, side(other) > 0 ? distance : -distance);
    }
    return least;
}

// p reflected in the line through a and b.
TilePoint Reflected(TilePoint p, TilePoint a, TilePoint b)
{
    const double du = b.u - a.u;
    const double dv = b.v - a.v;
    const double along = ((p.u - a.u) * du + (p.v - a.v) * dv) / (du * du + dv * dv);
    const TilePoint foot { a.u + along * du, a.v + along * dv };
    return { 2 * foot.u - p.u, 2 * foot.v - p.v };
}

TilePoint Folded(int facets, double cell, TilePoint p)
{
    return VisitTileFold(facets, cell, [&](const auto& fold) { return fold.Fold(p.u, p.v); });
}

class TileFolding : public ::testing::TestWithParam<TileCase>
{
};

// The fold puts every point into the triangle, keeps a point of the
// triangle where it is, and gives a point and its mirror image in any side
// of the triangle the same folded point: the three properties that make it
// the fold of the group the three mirrors generate.
TEST_P(TileFolding, FoldsEveryPointIntoTheTriangleAlikeForItsMirrorImages)
{
    const TileCase& c = GetParam();
    const TilePoint corners[] = { { 0, 0 }, { double(c.cell), 0 }, CornerC(c.facets, c.cell) };
    std::mt19937 random(unsigned(c.facets * 1000 + c.cell));
    std::uniform_real_distribution<double> near(-10.0 * c.cell, 10.0 * c.cell);
    std::uniform_real_distribution<double> far(-1e6, 1e6);
    const double tolerance = 1e-9 * c.cell;
    for (int i = 0; i < 4000; ++i) {
        const TilePoint p = i % 4 == 3 ? TilePoint { far(random), far(random) }
                                       : TilePoint { near(random), near(random) };
        const TilePoint folded = Folded(c.facets, c.cell, p);
        ASSERT_GE(Inside(folded, c.facets, c.cell), -1e-9 * std::max(1.0, std::fabs(p.u)))
            << p.u << ", " << p.v;
        for (int side = 0; side < 3; ++side) {
            const TilePoint image
                = Folded(c.facets, c.cell, Reflected(p, corners[side], corners[(side + 1) % 3]));
            const double scale = std::max(1.0, std::hypot(p.u, p.v) / c.cell);
            ASSERT_NEAR(image.u, folded.u, tolerance * scale)
                << p.u << ", " << p.v << " side " << side;
            ASSERT_NEAR(image.v, folded.v, tolerance * scale)
                << p.u << ", " << p.v << " side " << side;
        }
    }
    // Inside, the fold changes nothing; the period takes a point onto itself.
    const TilePeriod period = TilePeriodOf(c.facets, c.cell);
    for (const double a : { 0.1, 0.3, 0.5 })
        for (const double b : { 0.1, 0.3 }) {
            const TilePoint p { a * corners[1].u + b * corners[2].u, b * corners[2].v };
            ASSERT_GT(Inside(p, c.facets, c.cell), 0);
            const TilePoint folded = Folded(c.facets, c.cell, p);
            EXPECT_NEAR(folded.u, p.u, tolerance);
            EXPECT_NEAR(folded.v, p.v, tolerance);
            const TilePoint moved
                = Folded(c.facets, c.cell, { p.u + 3 * period.width, p.v - period.height });
            EXPECT_NEAR(moved.u, p.u, tolerance);
            EXPECT_NEAR(moved.v, p.v, tolerance);
        }
}

INSTANTIATE_TEST_SUITE_P(FacetsAndCells, TileFolding,
    ::testing::Values(TileCase { 6, 0, 4 }, TileCase { 6, 0, 37 }, TileCase { 8, 0, 4 },
        TileCase { 8, 0, 50 }, TileCase { 12, 0, 5 }, TileCase { 12, 0, 64 }));

class TileRender : public ::testing::TestWithParam<TileCase>
{
protected:
    static constexpr int kSourceWidth = 220;
    static constexpr int kSourceHeight = 170;
};

// Inside the triangle every pixel is the source pixel at
// A + u (cos R, sin R) + v (-sin R, cos R), the same picture as the source
// turned; the rest of the picture is painted from the source too.
TEST_P(TileRender, TheTriangleCopiesTheSourcePixelForPixel)
{
    const TileCase& c = GetParam();
    const Image source = NumberedPicture(kSourceWidth, kSourceHeight);
    const int width = 4 * c.cell + 7; // odd: A in the middle of a column
    const int height = 4 * c.cell + 2;
    Image tile;
    tile.SetSizeUnfilled(width, height);
    RenderTile(StateOf(c), c.cell, CentredTileLayout(width, height), source, tile, 2);

    const double cosR = std::cos(double(c.rotation));
    const double sinR = std::sin(double(c.rotation));
    int inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t painted = tile.ScanLine(y)[x] & 0xFFFFFF;
            ASSERT_GE(painted, 1u);
            ASSERT_LE(painted, std::uint32_t(kSourceWidth * kSourceHeight)) << x << ", " << y;
            const TilePoint q { x + 0.5 - width / 2.0, y + 0.5 - height / 2.0 };
            if (Inside(q, c.facets, c.cell) < 1e-6)
                continue;
            ++inside;
            const double sourceX = c.apexX + q.u * cosR - q.v * sinR;
            const double sourceY = c.apexY + q.u * sinR + q.v * cosR;
            const int column = std::clamp(int(std::floor(sourceX)), 0, kSourceWidth - 1);
            const int row = std::clamp(int(std::floor(sourceY)), 0, kSourceHeight - 1);
            ASSERT_EQ(painted, std::uint32_t(row * kSourceWidth + column + 1)) << x << ", " << y;
        }
    // About the triangle's area in pixels: at least that less its perimeter.
    const TilePoint corner = CornerC(c.facets, c.cell);
    const double area = c.cell * corner.v / 2;
    const double perimeter
        = c.cell + std::hypot(corner.u, corner.v) + std::hypot(corner.u - c.cell, corner.v);
    EXPECT_GE(inside, std::max(1.0, area - perimeter));
}

// Where a mirror or a translation of the group takes pixel middles onto
// pixel middles, the picture is the same on both sides: the mirror along AB
// (v to -v) and the period along AB for every facet count; for 8 facets the
// period across, the mirror through B (u to 2L - u) and the diagonal
// mirror through A (u and v swapped); for 12 the mirrors u to -u and u to
// 2L - u. The 6-facet pattern is not the same mirrored in u to -u (its
// mirrors through A lie at 0, 60 and 120 degrees).
TEST_P(TileRender, ThePictureIsTheSameUnderTheGroupsMirrorsAndTranslations)
{
    const TileCase& c = GetParam();
    const Image source = NumberedPicture(kSourceWidth, kSourceHeight);
    const int size = 6 * c.cell; // even, square, the apex at a pixel corner
    Image tile;
    tile.SetSizeUnfilled(size, size);
    RenderTile(StateOf(c), c.cell, CentredTileLayout(size, size), source, tile, 1);
    const auto at = [&](int x, int y) { return tile.ScanLine(y)[x]; };
    const int period = int(TilePeriodOf(c.facets, c.cell).width);

    for (const TileSymmetry& symmetry : TileSymmetries(c.facets)) {
        long differing = 0;
        const long compared = ForEachSymmetricPair(
            symmetry, size, c.cell, [&](int x, int y, int mappedX, int mappedY) {
                differing += at(x, y) != at(mappedX, mappedY);
            });
        ASSERT_GT(compared, long(size) * size / 4) << symmetry.name;
        if (symmetry.holds)
            EXPECT_EQ(differing, 0) << symmetry.name;
        else
            EXPECT_GT(differing, compared / 10) << symmetry.name;
    }
    long differing = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x + period < size; ++x)
            differing += at(x, y) != at(x + period, y);
    EXPECT_EQ(differing, 0) << "the period along AB, " << period << " pixels";
}

// The period cell laid 2 x 2 is the same pattern over two periods each way:
// it joins without a seam. For 8 facets the cell is exact (2L x 2L, a pixel a
// source pixel), so the four cells are the centred tile 4L x 4L. For 6 and
// 12 facets the height is rounded and the pattern scaled to it, so the cells
// are the render of that scaled pattern at twice the size; its width is
// exact, the height within half a pixel of the period.
TEST_P(TileRender, ThePeriodCellLaidTwoByTwoIsTheLargerRender)
{
    const TileCase& c = GetParam();
    const Image source = NumberedPicture(kSourceWidth, kSourceHeight);
    const RenderState state = StateOf(c);
    const TilePeriod period = TilePeriodOf(c.facets, c.cell);
    const TileCellSize size = PeriodCellSize(c.facets, c.cell);
    EXPECT_EQ(size.width, period.width);
    EXPECT_LE(std::fabs(size.height - period.height), 0.5);

    Image cell;
    cell.SetSizeUnfilled(size.width, size.height);
    RenderTile(state, c.cell, PeriodCellLayout(c.facets, c.cell, size.width, size.height), source,
        cell, 1);
    Image laid(2 * size.width, 2 * size.height);
    for (int y = 0; y < laid.Height(); ++y)
        for (int x = 0; x < laid.Width(); ++x)
            laid.ScanLine(y)[x] = cell.ScanLine(y % size.height)[x % size.width];

    Image larger;
    larger.SetSizeUnfilled(laid.Width(), laid.Height());
    RenderTile(state, c.cell, PeriodCellLayout(c.facets, c.cell, size.width, size.height), source,
        larger, 3);
    EXPECT_TRUE(SamePixels(laid, larger));
    if (c.facets == 8) {
        RenderTile(
            state, c.cell, CentredTileLayout(laid.Width(), laid.Height()), source, larger, 3);
        EXPECT_TRUE(SamePixels(laid, larger)) << "the centred tile";
    }
}

// The same picture on any number of threads, and band by band as a window
// paints it (a band leaves the other rows as they were); every pixel painted.
TEST_P(TileRender, IsTheSameOnAnyNumberOfThreadsAndBandByBand)
{
    const TileCase& c = GetParam();
    const Image source = NumberedPicture(kSourceWidth, kSourceHeight);
    const RenderState state = StateOf(c);
    const int width = 3 * c.cell + 7;
    const int height = 2 * c.cell + 5;
    const TileLayout layout = CentredTileLayout(width, height);
    constexpr std::uint32_t kMarker = 0x00123456u; // no source pixel is this
    const auto marked = [&] {
        Image bitmap(width, height);
        for (int y = 0; y < height; ++y)
            std::fill(bitmap.ScanLine(y), bitmap.ScanLine(y) + width, kMarker);
        return bitmap;
    };
    Image one = marked();
    RenderTile(state, c.cell, layout, source, one, 1);
    EXPECT_EQ(std::count(one.Bits(), one.Bits() + std::size_t(width) * height, kMarker), 0);
    for (const int threads : { 2, 3, 8 }) {
        Image shared = marked();
        RenderTile(state, c.cell, layout, source, shared, threads);
        EXPECT_TRUE(SamePixels(one, shared)) << threads << " threads";
    }

    Image banded = marked();
    constexpr int kBand = 7;
    const int lastBand = (height - 1) / kBand * kBand;
    RenderTileRows(state, c.cell, layout, source, banded, lastBand, lastBand + kBand, 3);
    EXPECT_EQ(banded.ScanLine(lastBand - 1)[0], kMarker) << "a row above the band";
    for (int first = 0; first < lastBand; first += kBand)
        RenderTileRows(state, c.cell, layout, source, banded, first, first + kBand, 2);
    EXPECT_TRUE(SamePixels(one, banded)) << "in bands";
}

INSTANTIATE_TEST_SUITE_P(FacetsRotationsAndCells, TileRender,
    ::testing::Values(TileCase { 6, 0, 4 }, TileCase { 6, 0.3f, 23 }, TileCase { 6, 4.0f, 40 },
        TileCase { 8, 0, 4 }, TileCase { 8, 0.3f, 23 }, TileCase { 8, 2.5f, 40, 30.5f, 150.25f },
        TileCase { 12, 0, 5 }, TileCase { 12, 0.3f, 23 }, TileCase { 12, 5.9f, 40, 210, 10 }));

TEST(TileGeometry, TheTriangleAndTheDefaultCellAreAsDefined)
{
    // 8 facets, rotation 0: A, B = A + (L, 0), C = A + (L, L).
    TileTriangle triangle = TileTriangleOf(8, 10, 20, 0, 30);
    EXPECT_DOUBLE_EQ(triangle.b.x, 40);
    EXPECT_DOUBLE_EQ(triangle.b.y, 20);
    EXPECT_DOUBLE_EQ(triangle.c.x, 40);
    EXPECT_DOUBLE_EQ(triangle.c.y, 50);
    // 6 facets turned by pi/2 (y down): B straight below A, C at 150 degrees.
    triangle = TileTriangleOf(6, 0, 0, float(std::numbers::pi / 2), 10);
    EXPECT_NEAR(triangle.b.x, 0, 1e-6);
    EXPECT_NEAR(triangle.b.y, 10, 1e-6);
    EXPECT_NEAR(triangle.c.x, -10 * std::sqrt(3.0) / 2, 1e-6);
    EXPECT_NEAR(triangle.c.y, 5, 1e-6);
    // 12 facets: |AC| = L / cos(pi/6), the angle at B right.
    triangle = TileTriangleOf(12, 0, 0, 0, 12);
    EXPECT_NEAR(std::hypot(triangle.c.x, triangle.c.y), 12 / std::cos(std::numbers::pi / 6), 1e-9);
    EXPECT_NEAR(triangle.c.x, triangle.b.x, 1e-9);

    EXPECT_EQ(DefaultTileCell(640, 480), 120);
    EXPECT_EQ(DefaultTileCell(301, 999), 75);
    EXPECT_EQ(DefaultTileCell(15, 200), 4);
    EXPECT_EQ(PeriodCellSize(6, 64).width, 192);
    EXPECT_EQ(PeriodCellSize(6, 64).height, 111); // 110.85
    EXPECT_EQ(PeriodCellSize(8, 64).height, 128);
    EXPECT_EQ(PeriodCellSize(12, 64).height, 222); // 221.70
    EXPECT_TRUE(IsTileFacetCount(12));
    EXPECT_FALSE(IsTileFacetCount(10));
}

} // namespace
} // namespace zentriscal::test
