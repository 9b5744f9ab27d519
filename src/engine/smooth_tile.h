#pragma once

#include "graphics/image.h"
#include "render_state.h"
#include "tile_fold.h"

#include <functional>

namespace zentriscal {

// The tile with smooth edges: each pixel the mean of 4 x 4 points spread
// evenly over it (smooth_sampler.h), each point folded into the triangle as
// the exact tile folds a pixel's middle (tile_fold.h, laid out by layout),
// read at its source point bilinearly between the middles of the four
// nearest source pixels, and the points averaged in linear light.
//
// Beyond the picture a point reads the nearest edge pixel, as the exact tile
// clamps to the picture: every pixel is painted, none is blended with black,
// and a pixel is black only where the source holds black round its points.
// A source pixel lands where the exact tile puts it (source pixel X covers
// X to X + 1, its colour at its middle), neither shifted, grown nor shrunk;
// a pixel whose points all fold by one copy of the triangle onto a part of
// the source of one colour is that colour, as the exact tile paints it.
//
// Reads facetCount (6, 8 or 12; any other count is taken as 6), centerX,
// centerY and rotation. The rows of target are shared among `threads`
// threads (the calling thread among them), every pixel worked out on its
// own: the picture is the same for any number of threads and for any split
// into bands. A source with no pixels paints black. progress, when given,
// is called on the calling thread with the share of the rows done.
void RenderSmoothTile(const RenderState& state, double cell, const TileLayout& layout,
    const Image& source, Image& target, int threads,
    const std::function<void(double)>& progress = {});

// Paints only the rows firstRow to endRow - 1 of the same picture (the other
// rows of target stay as they are).
void RenderSmoothTileRows(const RenderState& state, double cell, const TileLayout& layout,
    const Image& source, Image& target, int firstRow, int endRow, int threads);

} // namespace zentriscal
