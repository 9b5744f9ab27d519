#pragma once

// The fold of a point round the kaleidoscope's centre back into the wedge,
// shared by the seamless fill and the smooth renders. Internal to the engine.

#include "render_state.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace zentriscal {

// atan2 to within 1e-5 radians, at a fraction of the library's cost. The
// fold below needs the direction only to pick the facet copy; a point that
// an error places in the neighbouring copy lies within 1e-5 radians of the
// edge between the two, where the fold mends it.
inline double RoughDirection(double y, double x)
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double larger = std::max(ax, ay);
    const double a = larger > 0 ? std::min(ax, ay) / larger : 0.0;
    const double s = a * a;
    double angle = ((-0.0464964749 * s + 0.15931422) * s - 0.327622764) * s * a + a;
    if (ay > ax)
        angle = std::numbers::pi / 2 - angle;
    if (x < 0)
        angle = std::numbers::pi - angle;
    return y < 0 ? -angle : angle;
}

// Folds a point relative to the kaleidoscope's centre into the wedge: the
// copy whose base edge is nearest the point's direction is turned back onto
// the wedge (copy k's base edge points at 2ka, a the wedge angle), a mirror
// copy is reflected across the base edge, and a point beyond the far edge
// (direction a) is reflected back across it.
//
//            mirror | wedge
//          copy k   |  copy k
//              \    |    /
//               \   |   / 2ka + a
//                \  |  /
//                 \ | /
//                   * centre  ---- base edge of copy k: direction 2ka
class WedgeFold
{
public:
    explicit WedgeFold(int facets)
    {
        const double wedgeAngle = static_cast<float>(kFullTurn / facets);
        const double copyAngle = 2 * wedgeAngle;
        perCopy_ = 1 / copyAngle;
        farCos_ = std::cos(wedgeAngle);
        farSin_ = std::sin(wedgeAngle);
        // Copies from about -pi to pi, with one to spare at each end.
        lowest_ = -static_cast<int>(std::ceil(std::numbers::pi * perCopy_)) - 1;
        for (int k = lowest_; k <= -lowest_; ++k) {
            cos_.push_back(std::cos(k * copyAngle));
            sin_.push_back(std::sin(k * copyAngle));
        }
    }

    // The turn that brings a facet copy back onto the wedge, and which of
    // the fold's copies it is (0 .. Copies() - 1).
    struct Copy
    {
        double c = 1;
        double s = 0;
        int index = 0;
    };

    // The copy whose base edge is nearest the direction of (x, y).
    Copy Nearest(double x, double y) const
    {
        // Rounded half up: the value lies within a few dozen copies of 0,
        // so truncation after adding 64 floors it.
        const int k = static_cast<int>(RoughDirection(y, x) * perCopy_ + 64.5) - 64;
        const int index = std::clamp(k - lowest_, 0, int(cos_.size()) - 1);
        return { cos_[std::size_t(index)], sin_[std::size_t(index)], index };
    }

    // (x, y) relative to the centre into wedge coordinates (r, t), at the
    // same distance from the centre, with 0 <= t <= r tan(a). Neighbouring
    // pixels mostly lie in the same copy, so the copy of the pixel before
    // is tried first (a pixel's result does not depend on it beyond the
    // last bits of rounding on the edge between two copies).
    void Fold(double x, double y, Copy& copy, double& r, double& t) const
    {
        r = x * copy.c + y * copy.s;
        t = std::fabs(y * copy.c - x * copy.s);
        if (r < 0 || t * farCos_ > r * farSin_) {
            copy = Nearest(x, y);
            r = x * copy.c + y * copy.s;
            t = std::fabs(y * copy.c - x * copy.s);
            if (t * farCos_ > r * farSin_) {
                const double along = r * farCos_ + t * farSin_;
                const double reflectedR = 2 * along * farCos_ - r;
                t = std::fabs(2 * along * farSin_ - t);
                r = reflectedR;
            }
        }
    }

    // The copies the fold turns points back from, and the turn of each.
    int Copies() const { return int(cos_.size()); }
    Copy CopyAt(int index) const
    {
        return { cos_[std::size_t(index)], sin_[std::size_t(index)], index };
    }
    // Cosine and sine of the wedge angle: the far edge's direction.
    double FarCos() const { return farCos_; }
    double FarSin() const { return farSin_; }

private:
    double perCopy_ = 0;
    double farCos_ = 1;
    double farSin_ = 0;
    int lowest_ = 0;
    std::vector<double> cos_;
    std::vector<double> sin_;
};

} // namespace zentriscal
