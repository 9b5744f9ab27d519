#include "smooth_render.h"

#include "smooth_sampler.h"
#include "wedge_fold.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zentriscal {

namespace {

// The wedge's copies round the kaleidoscope's centre, as a geometry of the
// smooth sampler. A point (x, y) from the centre lies in the copy whose
// base edge is nearest its direction; in that copy's own axes it is
// (u, v), u along the base edge, v across it (positive on the wedge's side,
// negative on the mirror copy's). Its wedge point is (r, t) = (u, |v|):
//
//            v
//            ^           far edge (v = u tan a): the next copy's mirror
//            |         /   copy lies beyond it
//            |       /   wedge copy (v >= 0)      |
//            |     /                              |
//     centre *------------------------------------|--> u  base edge: the
//                  \                              |         mirror copy
//                    \   mirror copy (v < 0)      |         lies beyond it
//                      \                          |
//                                         u = reach: the kaleidoscope's
//                                         black beyond it (not the fill's)
//
// Within one half of one copy the map to the source is one turn (with a
// reflection for a mirror copy), so a pixel whose points all lie there,
// kFootprintReach or more from every edge, lands by one turn.
class WedgeGeometry
{
    // Pixels in a run at most (a row is shorter).
    static constexpr double kLongestRun = 1 << 20;

public:
    WedgeGeometry(const RenderState& state, const Image& target, double reach, SourceEdges edges)
        : fold_(state.facetCount)
        , centreX_(target.Width() / 2)
        , centreY_(target.Height() / 2)
        , cosRotation_(std::cos(static_cast<double>(state.rotation)))
        , sinRotation_(std::sin(static_cast<double>(state.rotation)))
        , apexX_(state.centerX)
        , apexY_(state.centerY)
        , reach_(reach)
        , edges_(edges)
    {
        // Turn 2i is copy i's wedge half, 2i + 1 its mirror half: (r, t) =
        // (c x + s y, +-(c y - s x)), then turned by the rotation.
        for (int index = 0; index < fold_.Copies(); ++index) {
            const WedgeFold::Copy copy = fold_.CopyAt(index);
            for (const double side : { 1.0, -1.0 }) {
                const double rx = copy.c;
                const double ry = copy.s;
                const double tx = -side * copy.s;
                const double ty = side * copy.c;
                turns_.push_back(Turn {
                    .xx = rx * cosRotation_ - tx * sinRotation_,
                    .xy = ry * cosRotation_ - ty * sinRotation_,
                    .yx = rx * sinRotation_ + tx * cosRotation_,
                    .yy = ry * sinRotation_ + ty * cosRotation_,
                });
            }
        }
    }

    SourceEdges Edges() const { return edges_; }
    const std::vector<Turn>& Turns() const { return turns_; }

    class Row
    {
    public:
        Row(const WedgeGeometry& geometry, int y)
            : geometry_(geometry)
            , y_(y + 0.5 - geometry.centreY_)
            // Each row starts afresh, so that it is the same on any thread.
            , copy_(geometry.fold_.Nearest(0.5 - geometry.centreX_, y_))
        { }

        PixelPlace Pixel(int x)
        {
            const WedgeFold& fold = geometry_.fold_;
            const double px = x + 0.5 - geometry_.centreX_;
            double u = px * copy_.c + y_ * copy_.s;
            double v = y_ * copy_.c - px * copy_.s;
            // Most pixels lie well inside the copy of the pixel before
            // (which puts them inside the copy at all).
            if (!Inside(u, v)) {
                if (!InCopy(u, v)) {
                    copy_ = fold.Nearest(px, y_);
                    u = px * copy_.c + y_ * copy_.s;
                    v = y_ * copy_.c - px * copy_.s;
                    if (!InCopy(u, v))
                        return { .kind = PixelPlace::Kind::Pieces };
                }
                // Beyond the reach of the nearest copy, beyond every copy's.
                if (u - kFootprintReach > geometry_.reach_)
                    return { .kind = PixelPlace::Kind::Nothing };
                if (!Inside(u, v))
                    return { .kind = PixelPlace::Kind::Pieces };
            }
            double sourceX = 0;
            double sourceY = 0;
            geometry_.ToSource(u, std::fabs(v), sourceX, sourceY);
            return { .kind = PixelPlace::Kind::Turned,
                .turn = 2 * copy_.index + (v < 0 ? 1 : 0),
                .sourceX = sourceX,
                .sourceY = sourceY,
                .run = Run(u, v) };
        }

        bool Point(double x, double y, double& sourceX, double& sourceY)
        {
            double r = 0;
            double t = 0;
            geometry_.fold_.Fold(x - geometry_.centreX_, y - geometry_.centreY_, copy_, r, t);
            if (r > geometry_.reach_)
                return false;
            geometry_.ToSource(r, t, sourceX, sourceY);
            return true;
        }

    private:
        // Whether (u, v) lies in the copy: within a wedge angle of its base edge.
        bool InCopy(double u, double v) const
        {
            return u >= 0
                && std::fabs(v) * geometry_.fold_.FarCos() <= u * geometry_.fold_.FarSin();
        }

        // How many pixels from one at (u, v) that is Inside are Inside too:
        // moving right, u grows by c and v by -s, and each of Inside's
        // distances changes by as much per pixel. A pixel on the border of
        // the run is left to the next call, with a hair to spare.
        int Run(double u, double v) const
        {
            const WedgeFold& fold = geometry_.fold_;
            const double side = v < 0 ? -1.0 : 1.0;
            // Each distance and its change per pixel.
            const double t = side * v;
            const double dt = -side * copy_.s;
            const double far = u * fold.FarSin() - t * fold.FarCos() - kFootprintReach;
            const double dFar = copy_.c * fold.FarSin() - dt * fold.FarCos();
            const double reach = geometry_.reach_ - kFootprintReach - u;
            const double dReach = -copy_.c;
            double steps = kLongestRun;
            const auto limit = [&steps](double distance, double change) {
                if (change < 0)
                    steps = std::min(steps, (distance - 1e-9) / -change);
            };
            limit(t - kFootprintReach, dt);
            limit(far, dFar);
            limit(reach, dReach);
            return steps > 0 ? 1 + static_cast<int>(steps) : 1;
        }

        // Whether every point within kFootprintReach of (u, v) lies in one
        // half of the copy and within the reach: as far as that from the
        // base edge, the far edge and the reach.
        bool Inside(double u, double v) const
        {
            const double t = std::fabs(v);
            return t >= kFootprintReach
                && u * geometry_.fold_.FarSin() - t * geometry_.fold_.FarCos() >= kFootprintReach
                && u + kFootprintReach <= geometry_.reach_;
        }

        const WedgeGeometry& geometry_;
        double y_;
        WedgeFold::Copy copy_;
    };

    Row RowAt(int y) const { return Row(*this, y); }

private:
    // The wedge point (r, t) in the source, as the sweep takes a sample there.
    void ToSource(double r, double t, double& sourceX, double& sourceY) const
    {
        sourceX = cosRotation_ * r - sinRotation_ * t + apexX_;
        sourceY = sinRotation_ * r + cosRotation_ * t + apexY_;
    }

    WedgeFold fold_;
    double centreX_;
    double centreY_;
    double cosRotation_;
    double sinRotation_;
    double apexX_;
    double apexY_;
    double reach_;
    SourceEdges edges_;
    std::vector<Turn> turns_;
};

// The sweep's last row lies at the source's width / 2; its samples stand
// for a quarter pixel either side of it, half the step between rows.
WedgeGeometry KaleidoscopeGeometry(
    const RenderState& state, const Image& source, const Image& target)
{
    return WedgeGeometry(state, target, source.Width() / 2 + 0.25, SourceEdges::Black);
}

WedgeGeometry FillGeometry(const RenderState& state, const Image& target)
{
    return WedgeGeometry(
        state, target, std::numeric_limits<double>::infinity(), SourceEdges::Mirrored);
}

} // namespace

void RenderSmoothKaleidoscope(const RenderState& state, const Image& source, Image& target,
    int threads, const std::function<void(double)>& progress)
{
    RenderSmoothRows(KaleidoscopeGeometry(state, source, target), source, target, 0,
        target.Height(), threads, progress);
}

void RenderSmoothKaleidoscopeRows(const RenderState& state, const Image& source, Image& target,
    int firstRow, int endRow, int threads)
{
    RenderSmoothRows(
        KaleidoscopeGeometry(state, source, target), source, target, firstRow, endRow, threads);
}

void RenderSmoothFill(const RenderState& state, const Image& source, Image& target, int threads,
    const std::function<void(double)>& progress)
{
    RenderSmoothRows(
        FillGeometry(state, target), source, target, 0, target.Height(), threads, progress);
}

void RenderSmoothFillRows(const RenderState& state, const Image& source, Image& target,
    int firstRow, int endRow, int threads)
{
    RenderSmoothRows(FillGeometry(state, target), source, target, firstRow, endRow, threads);
}

} // namespace zentriscal
