#pragma once

#include "graphics/image.h"
#include "render_state.h"

#include <functional>

namespace zentriscal {

// The smooth renders: the kaleidoscope and the seamless fill with smooth
// edges. Each pixel is the mean of 4 x 4 points spread evenly over it
// (smooth_sampler.h); each point is taken to the source by the same
// geometry as the exact render, read there bilinearly between the middles
// of the four nearest source pixels, and the points are averaged in linear
// light (the sRGB codes decoded, averaged, encoded again), so that a seam
// between bright and dark does not turn dark.
//
// Positions: pixel x covers x to x + 1, and so does source pixel X, whose
// colour sits at its middle X + 0.5. The sweep reads source pixel
// trunc(X) for a sample at source position X and paints it on pixel
// trunc(c + x) for a sample at c + x (c the kaleidoscope's centre); the
// smooth render takes the point c + x of the kaleidoscope to the source
// position X of the same sample, so a source pixel lands where the sweep
// puts it, neither shifted nor grown nor shrunk.
//
// Reads facetCount, centerX, centerY and rotation; the rows of target are
// shared among `threads` threads (the calling thread among them), every
// pixel worked out on its own: the picture is the same for any number of
// threads and for any split into bands. A source with no pixels paints
// black. progress, when given, is called on the calling thread with the
// share of the rows done.

// The kaleidoscope: the point is folded into the wedge as the facet copies
// lie round target's centre (Width / 2, Height / 2, halved as the sweep
// halves them: copy k's base edge points at 2ka, a = 6.283184 / facetCount,
// its mirror copy reflected across it), and taken to the source as the
// sweep takes a sample (X = centerX + r cos(rotation) - t sin(rotation),
// Y = centerY + r sin(rotation) + t cos(rotation)). Nothing is painted
// where the sweep paints nothing: beyond the wedge's reach (r beyond the
// source's width / 2 and a quarter pixel more, half the step between the
// sweep's rows) and outside the source. Pixels that such places cover in
// part are blended with black by the share of their points there.
void RenderSmoothKaleidoscope(const RenderState& state, const Image& source, Image& target,
    int threads, const std::function<void(double)>& progress = {});
void RenderSmoothKaleidoscopeRows(const RenderState& state, const Image& source, Image& target,
    int firstRow, int endRow, int threads);

// The seamless fill (seamless_fill.h): the same fold with no reach, every
// point painted, positions beyond the source reflected back into it.
void RenderSmoothFill(const RenderState& state, const Image& source, Image& target, int threads,
    const std::function<void(double)>& progress = {});
void RenderSmoothFillRows(const RenderState& state, const Image& source, Image& target,
    int firstRow, int endRow, int threads);

} // namespace zentriscal
