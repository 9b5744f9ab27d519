#include "smooth_tile.h"

#include "smooth_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace zentriscal {

namespace {

// The tile's fold as a geometry of the smooth sampler: a point (x, y) of
// the picture is q = ((x - originX) scaleX, (y - originY) scaleY) in the
// triangle's frame (so a pixel's middle is where the exact tile samples
// it), folded into the triangle and taken to the source by the wedge's
// apex and turn. Beyond the picture the source's edge pixels are drawn out,
// as the exact tile clamps to them.
template <int Facets> class TileGeometry
{
    // Pixels in a run at most (a row is shorter).
    static constexpr double kLongestRun = 1 << 20;

public:
    TileGeometry(const RenderState& state, double cell, const TileLayout& layout)
        : fold_(cell)
        , frame_(state.centerX, state.centerY, state.rotation)
        , layout_(layout)
        // A pixel's points lie within kFootprintReach of its middle, in the
        // triangle's frame within that much of the larger scale.
        , reach_(kFootprintReach * std::max(layout.scaleX, layout.scaleY))
    {
        // Each piece of the fold is q -> g q + t, g an element of the
        // pattern's point group: the Facets / 2 turns by 2 pi k / (Facets /
        // 2) and the mirrors in the lines through A at pi k / (Facets / 2).
        // Its turn takes a picture offset (dx, dy) to the source: the
        // layout's scaling, then g, then the wedge's turn.
        const double cosR = std::cos(static_cast<double>(state.rotation));
        const double sinR = std::sin(static_cast<double>(state.rotation));
        constexpr int kTurns = Facets / 2;
        for (int k = 0; k < kTurns; ++k) {
            const double angle = 2 * std::numbers::pi * k / kTurns;
            const double c = std::cos(angle);
            const double s = std::sin(angle);
            for (const Element g : { Element { c, -s, s, c }, Element { c, s, s, -c } }) {
                elements_.push_back(g);
                turns_.push_back(Turn {
                    .xx = (cosR * g.uu - sinR * g.vu) * layout.scaleX,
                    .xy = (cosR * g.uv - sinR * g.vv) * layout.scaleY,
                    .yx = (sinR * g.uu + cosR * g.vu) * layout.scaleX,
                    .yy = (sinR * g.uv + cosR * g.vv) * layout.scaleY,
                });
            }
        }
        // The triangle's sides, as distances inwards: AB (v = 0), AC (at
        // 2 pi / Facets from AB) and BC (u = L where the angle at B is
        // right; else its normal at 30 degrees from AB's).
        const double far = 2 * std::numbers::pi / Facets;
        sides_[0] = { 0, 1, 0 };
        sides_[1] = { std::sin(far), -std::cos(far), 0 };
        sides_[2] = Facets == 6
            ? Side { -std::numbers::sqrt3 / 2, -0.5, std::numbers::sqrt3 / 2 * cell }
            : Side { -1, 0, cell };
    }

    SourceEdges Edges() const { return SourceEdges::Clamped; }
    const std::vector<Turn>& Turns() const { return turns_; }

    class Row
    {
    public:
        Row(const TileGeometry& geometry, int y)
            : geometry_(geometry)
            , v_((y + 0.5 - geometry.layout_.originY) * geometry.layout_.scaleY)
        { }

        // A pixel whose middle folds kFootprintReach or more from every side
        // of the triangle has all its points in one copy of the triangle,
        // folded by one piece: Turned, with the pixels right of it that are
        // alike. Any other is taken point by point.
        PixelPlace Pixel(int x) const
        {
            const TileGeometry& geometry = geometry_;
            const double u = (x + 0.5 - geometry.layout_.originX) * geometry.layout_.scaleX;
            const TilePoint folded = geometry.fold_.Fold(u, v_);
            const double least = std::min({ geometry.FromSide(0, folded),
                geometry.FromSide(1, folded), geometry.FromSide(2, folded) });
            if (least < geometry.reach_)
                return { .kind = PixelPlace::Kind::Pieces };
            // Every point within `least` of the middle folds by the same
            // piece: two points half as far tell its linear part.
            const double step = least / 2;
            const TilePoint across = geometry.fold_.Fold(u + step, v_);
            const TilePoint down = geometry.fold_.Fold(u, v_ + step);
            const int turn = geometry.ElementNearest(
                { (across.u - folded.u) / step, (down.u - folded.u) / step,
                    (across.v - folded.v) / step, (down.v - folded.v) / step });
            return { .kind = PixelPlace::Kind::Turned,
                .turn = turn,
                .sourceX = geometry.frame_.X(folded),
                .sourceY = geometry.frame_.Y(folded),
                .run = geometry.Run(folded, turn) };
        }

        bool Point(double x, double y, double& sourceX, double& sourceY) const
        {
            const TileLayout& layout = geometry_.layout_;
            const TilePoint folded = geometry_.fold_.Fold(
                (x - layout.originX) * layout.scaleX, (y - layout.originY) * layout.scaleY);
            sourceX = geometry_.frame_.X(folded);
            sourceY = geometry_.frame_.Y(folded);
            return true;
        }

    private:
        const TileGeometry& geometry_;
        double v_;
    };

    Row RowAt(int y) const { return Row(*this, y); }

private:
    // A linear map of the triangle's frame: (u, v) -> (uu u + uv v, vu u + vv v).
    struct Element
    {
        double uu;
        double uv;
        double vu;
        double vv;
    };

    // A side of the triangle: a point's distance from it, positive inside,
    // is byU u + byV v + at.
    struct Side
    {
        double byU;
        double byV;
        double at;
    };

    double FromSide(int side, TilePoint p) const
    {
        const Side& s = sides_[side];
        return s.byU * p.u + s.byV * p.v + s.at;
    }

    // The element of the point group nearest a linear map found by folding
    // (it is one of them, within rounding).
    int ElementNearest(const Element& found) const
    {
        int nearest = 0;
        double best = -1e300;
        for (std::size_t k = 0; k < elements_.size(); ++k) {
            const Element& g = elements_[k];
            const double alike
                = g.uu * found.uu + g.uv * found.uv + g.vu * found.vu + g.vv * found.vv;
            if (alike > best) {
                best = alike;
                nearest = static_cast<int>(k);
            }
        }
        return nearest;
    }

    // How many pixels from one whose middle folds to `folded` by element
    // `turn` stay kFootprintReach from every side: moving right, the folded
    // point moves by the element's image of (scaleX, 0), and each distance
    // changes by as much per pixel. A pixel on the border of the run is
    // left to the next call, with a hair to spare.
    int Run(TilePoint folded, int turn) const
    {
        const Element& g = elements_[std::size_t(turn)];
        const double du = g.uu * layout_.scaleX;
        const double dv = g.vu * layout_.scaleX;
        double steps = kLongestRun;
        for (int side = 0; side < 3; ++side) {
            const double change = sides_[side].byU * du + sides_[side].byV * dv;
            if (change < 0)
                steps = std::min(steps, (FromSide(side, folded) - reach_ - 1e-9) / -change);
        }
        return steps > 0 ? 1 + static_cast<int>(steps) : 1;
    }

    TileFold<Facets> fold_;
    TileSourceFrame frame_;
    TileLayout layout_;
    double reach_;
    Side sides_[3] {};
    std::vector<Element> elements_;
    std::vector<Turn> turns_;
};

template <class Work>
void VisitTileGeometry(const RenderState& state, double cell, const TileLayout& layout, Work&& work)
{
    if (state.facetCount == 8)
        work(TileGeometry<8>(state, cell, layout));
    else if (state.facetCount == 12)
        work(TileGeometry<12>(state, cell, layout));
    else
        work(TileGeometry<6>(state, cell, layout));
}

} // namespace

void RenderSmoothTile(const RenderState& state, double cell, const TileLayout& layout,
    const Image& source, Image& target, int threads, const std::function<void(double)>& progress)
{
    VisitTileGeometry(state, cell, layout, [&](const auto& geometry) {
        RenderSmoothRows(geometry, source, target, 0, target.Height(), threads, progress);
    });
}

void RenderSmoothTileRows(const RenderState& state, double cell, const TileLayout& layout,
    const Image& source, Image& target, int firstRow, int endRow, int threads)
{
    VisitTileGeometry(state, cell, layout, [&](const auto& geometry) {
        RenderSmoothRows(geometry, source, target, firstRow, endRow, threads);
    });
}

} // namespace zentriscal
