#pragma once

#include "graphics/image.h"
#include "render_state.h"

#include <cstdint>
#include <numbers>

namespace zentriscal {

// The tile: a kaleidoscope of three mirrors that fills the plane. Its
// triangle lies in the source picture, with its corner A at the wedge's apex
// and its side AB along the wedge's base edge:
//
//   A = (centerX, centerY)
//   B = A + L (cos R, sin R)                R = rotation, L = the cell
//   C on the ray from A at angle R + 2 pi / facets (the wedge's far edge):
//
//    6 facets, |AC| = L           8 facets, |AC| = L / cos(pi/4)
//    angles pi/3, pi/3, pi/3      angles pi/4 at A, pi/2 at B, pi/4 at C
//
//     A ________ B  --> u           A ________ B  --> u
//       \      /                      `.      |
//        \    /                         `.    |
//         \  /                            `.  |
//          \/                               `.|
//          C                                  C
//     |                              |
//     v (towards C; down on screen at rotation 0)
//
//   12 facets, |AC| = L / cos(pi/6): angles pi/6 at A, pi/2 at B, pi/3 at C,
//   C = A + L (1, tan(pi/6)) in the triangle's frame.
//
// Coordinates in the triangle's own frame are (u, v): u along AB, v towards
// C, in source pixels from A. A source point is
//   p = A + u (cos R, sin R) + v (-sin R, cos R).
//
// The pattern reflects the triangle in its three sides again and again; it
// repeats over a rectangle of the triangle's frame, its period, with A at a
// corner:
//   6 facets: 3L x sqrt(3) L;  8 facets: 2L x 2L;  12 facets: 2L x 2 sqrt(3) L.
// Folding a point takes it back into the triangle: it is first brought into
// the period centred on A (exact and cheap), then into the cell of the
// pattern's lattice round A (the six triangles round A for 6 facets, the
// square of eight for 8, the hexagon of twelve for 12), then reflected in
// the mirror lines through A until it lies in the triangle. Every point of
// the plane has exactly one folded point; points on a mirror line fold to
// the same point from either side.
//
// A rendered pixel (x, y) of the picture is sampled at its middle, taken in
// the triangle's frame by a layout: q = ((x + 0.5 - originX) * scaleX,
// (y + 0.5 - originY) * scaleY). The folded point's source point p is read at
// pixel (floor(p.x), floor(p.y)), clamped to the picture: the triangle copies
// the source unchanged, every pixel is painted, and a pixel is black only
// where the source holds black.

// Facet counts whose wedge tiles the plane: 6, 8 and 12.
inline constexpr bool IsTileFacetCount(int facets)
{
    return facets == 6 || facets == 8 || facets == 12;
}

// The smallest cell a tile takes, in source pixels.
inline constexpr int kSmallestTileCell = 4;

// The cell of a tile from a source of this size when none is asked for: a
// quarter of the shorter side, rounded down, and at least kSmallestTileCell.
int DefaultTileCell(int sourceWidth, int sourceHeight);

// A point in the triangle's frame.
struct TilePoint
{
    double u = 0;
    double v = 0;
};

// A point of the source picture, in pixels from its top left corner.
struct SourcePoint
{
    double x = 0;
    double y = 0;
};

// The triangle's corners in source pixels, for a tile facet count.
struct TileTriangle
{
    SourcePoint a;
    SourcePoint b;
    SourcePoint c;
};
TileTriangle TileTriangleOf(int facets, float apexX, float apexY, float rotation, double cell);

// The pattern's period in the triangle's frame (exact, not rounded).
struct TilePeriod
{
    double width = 0;
    double height = 0;
};
TilePeriod TilePeriodOf(int facets, double cell);

namespace tile_detail {

// floor(value) as a whole number, for values well within 64 bits: a
// truncation and a comparison, with no call.
inline double Floor(double value)
{
    const auto truncated = static_cast<double>(static_cast<std::int64_t>(value));
    return truncated > value ? truncated - 1 : truncated;
}

// value less the multiple of period nearest it: within half a period of 0.
inline double Centred(double value, double period, double perPeriod)
{
    return value - period * Floor(value * perPeriod + 0.5);
}

inline constexpr double kSqrt3 = std::numbers::sqrt3;

} // namespace tile_detail

// The fold of a tile of Facets (6, 8 or 12) facets and a cell of L source
// pixels: Fold takes any point of the triangle's frame into the triangle.
// Reduce (by the period) and FoldReduced (the rest) are the same fold in two
// steps, so that a row of pixels reduces its v once:
//   Fold(u, v) == FoldReduced(ReduceU(u), ReduceV(v)).
// Inline, allocation-free and branch-light, for every pixel of a render.
template <int Facets> class TileFold
{
    static_assert(IsTileFacetCount(Facets));

public:
    explicit TileFold(double cell)
        : cell_(cell)
        , period_(TilePeriodOf(Facets, cell))
        , perWidth_(1 / period_.width)
        , perHeight_(1 / period_.height)
    { }

    double Cell() const { return cell_; }
    TilePeriod Period() const { return period_; }

    double ReduceU(double u) const { return tile_detail::Centred(u, period_.width, perWidth_); }
    double ReduceV(double v) const { return tile_detail::Centred(v, period_.height, perHeight_); }

    TilePoint Fold(double u, double v) const { return FoldReduced(ReduceU(u), ReduceV(v)); }

    // A point of the period centred on A (|u| <= width / 2, |v| <= height / 2).
    TilePoint FoldReduced(double u, double v) const
    {
        using tile_detail::kSqrt3;
        const double l = cell_;
        if constexpr (Facets == 8) {
            // The square of side 2L round A, then its eight triangles.
            u = u < 0 ? -u : u;
            v = v < 0 ? -v : v;
            return v > u ? TilePoint { v, u } : TilePoint { u, v };
        } else if constexpr (Facets == 12) {
            // The hexagon round A: its neighbours are (+-2L, 0) (kept off by
            // the period) and (+-L, +-sqrt(3) L).
            u = u < 0 ? -u : u;
            v = v < 0 ? -v : v;
            if (u + kSqrt3 * v > 2 * l) {
                u = l - u;
                v = kSqrt3 * l - v;
            }
            // Mirrors through A at pi/3, then pi/6.
            Reflect(u, v, -kSqrt3 / 2, 0.5);
            Reflect(u, v, -0.5, kSqrt3 / 2);
            return { u, v };
        } else {
            // The six triangles round A: its neighbours are (0, +-sqrt(3) L)
            // (kept off by the period) and (+-3L/2, +-sqrt(3) L / 2).
            v = v < 0 ? -v : v;
            if (kSqrt3 * u + v > kSqrt3 * l) {
                u -= 1.5 * l;
                v = kSqrt3 / 2 * l - v;
            } else if (v - kSqrt3 * u > kSqrt3 * l) {
                u += 1.5 * l;
                v = kSqrt3 / 2 * l - v;
            }
            // The mirror through A at pi/3, then the one along AB.
            Reflect(u, v, -kSqrt3 / 2, 0.5);
            v = v < 0 ? -v : v;
            return { u, v };
        }
    }

private:
    // Reflects (u, v) in the line through A with unit normal (nu, nv) when
    // it lies on the normal's side of it.
    static void Reflect(double& u, double& v, double nu, double nv)
    {
        const double distance = u * nu + v * nv;
        if (distance > 0) {
            u -= 2 * distance * nu;
            v -= 2 * distance * nv;
        }
    }

    double cell_;
    TilePeriod period_;
    double perWidth_;
    double perHeight_;
};

// Calls work(fold) with the TileFold of `facets` (6, 8 or 12; any other
// count is taken as 6), so that the per-pixel code is compiled once for each
// and picks none at run time:
//   VisitTileFold(facets, cell, [&](const auto& fold) { ... fold.Fold(u, v) ... });
template <class Work> decltype(auto) VisitTileFold(int facets, double cell, Work&& work)
{
    if (facets == 8)
        return work(TileFold<8>(cell));
    if (facets == 12)
        return work(TileFold<12>(cell));
    return work(TileFold<6>(cell));
}

// Takes points of the triangle's frame to the source: the apex and the turn
// of the wedge.
class TileSourceFrame
{
public:
    TileSourceFrame(float apexX, float apexY, float rotation);

    double X(TilePoint p) const { return apexX_ + p.u * cos_ - p.v * sin_; }
    double Y(TilePoint p) const { return apexY_ + p.u * sin_ + p.v * cos_; }
    SourcePoint At(TilePoint p) const { return { X(p), Y(p) }; }

private:
    double apexX_;
    double apexY_;
    double cos_;
    double sin_;
};

// Where the picture's pixels lie in the triangle's frame: the middle of pixel
// (x, y) is q = ((x + 0.5 - originX) * scaleX, (y + 0.5 - originY) * scaleY).
struct TileLayout
{
    double originX = 0;
    double originY = 0;
    double scaleX = 1;
    double scaleY = 1;
};

// The tile of a width x height picture: A at (width / 2, height / 2), halved
// exactly, AB along +x, a pixel a source pixel.
TileLayout CentredTileLayout(int width, int height);

// The period cell: the smallest rectangle that repeats, starting at A, in
// whole pixels. The 8-facet cell is exact (2L x 2L); a side of the exact
// period that is not a whole number of pixels (sqrt(3) L for 6 facets,
// 2 sqrt(3) L for 12) is rounded to the nearest, at least 1.
struct TileCellSize
{
    int width = 0;
    int height = 0;
};
TileCellSize PeriodCellSize(int facets, double cell);

// The layout that lays one period exactly over width x height pixels from A
// at the top left corner, the pattern scaled to fill it on each axis
// (period / size): tiled side by side, such pictures join without a seam.
// At width x height = PeriodCellSize it is the period cell; at a multiple of
// it, the same pattern over several periods.
TileLayout PeriodCellLayout(int facets, double cell, int width, int height);

// Paints target with the tile of source for the wedge of state (facetCount
// 6, 8 or 12, centerX, centerY, rotation) and a cell of `cell` source
// pixels, laid out by layout. The rows of target are shared among `threads`
// threads (the calling thread among them); every pixel is worked out on its
// own, so the picture is the same for any number of threads. A source with
// no pixels leaves target black.
void RenderTile(const RenderState& state, double cell, const TileLayout& layout,
    const Image& source, Image& target, int threads);

// Paints only the rows firstRow to endRow - 1 of the same tile (the other
// rows of target stay as they are), so that a window can paint it band by
// band: the bands together make the whole tile, pixel for pixel.
void RenderTileRows(const RenderState& state, double cell, const TileLayout& layout,
    const Image& source, Image& target, int firstRow, int endRow, int threads);

} // namespace zentriscal
