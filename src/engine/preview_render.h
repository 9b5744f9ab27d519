#pragma once

#include "graphics/image.h"
#include "render_state.h"

#include <cstdint>

namespace zentriscal {

// The wedge a kaleidoscope is rendered from: its apex in picture pixels, the
// direction of its base edge and the facet count.
struct Wedge
{
    float apexX = 0;
    float apexY = 0;
    float rotation = 0;
    std::int32_t facetCount = 14;

    bool operator==(const Wedge&) const = default;
};

// Renders the kaleidoscope of a picture from a smaller copy of it, into a
// target of the copy's size: the same sweep as the full render, with the
// apex scaled as the copy is (apexX * scaleX, apexY * scaleY, scale = copy
// size / picture size), the same rotation and facet count, in the render
// state given (its own: a preview never disturbs the window's render).
// The work depends on the copy's size alone. At scale 1 the result is the
// full render's, pixel for pixel.
void RenderScaledKaleidoscope(RenderState& own, const Wedge& wedge, double scaleX, double scaleY,
    Image& scaledSource, Image& target);

// The same with smooth edges (smooth_render.h), its rows shared among
// `threads` threads. At scale 1 the result is the full smooth render's,
// pixel for pixel.
void RenderScaledSmoothKaleidoscope(const Wedge& wedge, double scaleX, double scaleY,
    const Image& scaledSource, Image& target, int threads);

} // namespace zentriscal
