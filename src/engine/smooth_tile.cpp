#include "smooth_tile.h"

#include "smooth_sampler.h"

#include <cmath>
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
public:
    TileGeometry(const RenderState& state, double cell, const TileLayout& layout)
        : fold_(cell)
        , frame_(state.centerX, state.centerY, state.rotation)
        , layout_(layout)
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
    }

    SourceEdges Edges() const { return SourceEdges::Clamped; }
    const std::vector<Turn>& Turns() const { return turns_; }

    class Row
    {
    public:
        Row(const TileGeometry& geometry, int y)
            : geometry_(geometry)
        {
            (void)y;
        }

        PixelPlace Pixel(int /*x*/) { return { .kind = PixelPlace::Kind::Pieces }; }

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

    TileFold<Facets> fold_;
    TileSourceFrame frame_;
    TileLayout layout_;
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
