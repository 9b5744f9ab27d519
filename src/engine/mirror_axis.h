#pragma once

// A picture repeated mirrored beyond its edges, one side at a time: what
// the seamless fill reads outside its source. Internal to the engine.

#include <algorithm>
#include <cmath>

namespace zentriscal {

// One side of a picture: a position along it, in pixels from its edge
// (pixel i covers i to i + 1), is reflected back across the edges into
// 0 .. size, so that the picture repeats mirrored on every side.
class MirrorAxis
{
public:
    explicit MirrorAxis(int size)
        : size_(size)
        , period_(2.0 * size)
        , perPeriod_(1 / period_)
    { }

    int Size() const { return size_; }

    // The position reflected into 0 .. size; a position inside stays as it is.
    double Inside(double position) const
    {
        double inside = position;
        if (!(inside >= 0 && inside <= size_)) {
            inside -= period_ * std::floor(inside * perPeriod_);
            if (inside > size_)
                inside = period_ - inside;
            inside = std::clamp(inside, 0.0, double(size_));
        }
        return inside;
    }

private:
    int size_;
    double period_;
    double perPeriod_;
};

} // namespace zentriscal
