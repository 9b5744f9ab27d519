#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zentriscal {

// The largest u >= 0 with u * u < limit (limit > 0).
inline std::int64_t LargestBelow(std::int64_t limit)
{
    auto u = static_cast<std::int64_t>(std::sqrt(double(limit)));
    while (u * u >= limit)
        --u;
    while ((u + 1) * (u + 1) < limit)
        ++u;
    return u;
}

// Calls span(y, left, right) for every run of pixels left <= x < right of a
// width x height picture that lies in the rings inner .. outer - 1 about
// (centreX, centreY): the pixels whose squared distance from it, in whole
// pixels, is at least inner^2 and less than outer^2. Row by row from the
// top, and within a row left of the centre first.
template <class Span>
void ForEachRingSpan(
    int width, int height, int centreX, int centreY, int inner, int outer, Span&& span)
{
    if (outer <= inner || outer <= 0)
        return;
    const std::int64_t outerSquared = std::int64_t(outer) * outer;
    const std::int64_t innerSquared = std::int64_t(std::max(inner, 0)) * std::max(inner, 0);
    const int top = std::max(0, centreY - outer);
    const int bottom = std::min(height - 1, centreY + outer);
    for (int y = top; y <= bottom; ++y) {
        const std::int64_t v = std::int64_t(y) - centreY;
        const std::int64_t room = outerSquared - v * v;
        if (room <= 0)
            continue;
        const std::int64_t far = LargestBelow(room);
        const std::int64_t hole = innerSquared - v * v;
        // near: the smallest |u| in the rings on this row.
        const std::int64_t near = hole > 0 ? LargestBelow(hole) + 1 : 0;
        if (near > far)
            continue;
        const auto emit = [&](std::int64_t from, std::int64_t to) {
            const auto left = static_cast<int>(std::max<std::int64_t>(from + centreX, 0));
            const auto right = static_cast<int>(std::min<std::int64_t>(to + centreX + 1, width));
            if (left < right)
                span(y, left, right);
        };
        if (near == 0) {
            emit(-far, far);
        } else {
            emit(-far, -near);
            emit(near, far);
        }
    }
}

} // namespace zentriscal
