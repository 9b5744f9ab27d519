#pragma once

#include "graphics/image.h"
#include "render_state.h"

namespace zentriscal {

// Paints every pixel of target with the kaleidoscope of source, with no
// black corners and no seams: the wedge's copies laid round target's centre
// as the sweep lays them, but reaching every pixel of any size of target.
//
// For each pixel of target, its middle (x + 0.5, y + 0.5) is taken relative
// to the kaleidoscope's centre (Width / 2, Height / 2, halved as the sweep
// halves them). Its direction is folded into the wedge: the facet copies
// repeat every two wedge angles (wedgeAngle = 6.283184 / facetCount) and
// alternate between the wedge (directions 2ka to 2ka + a from the +X axis)
// and its mirror image (2ka - a to 2ka), so the point becomes a wedge point
// (r, t) with 0 <= t <= r * tan(wedgeAngle) at the same distance from the
// centre:
//
//            mirror | wedge                 a point in a mirror copy is
//          copy k   |  copy k               reflected across the copy's
//              \    |    /                  base edge; every copy is then
//               \   |   / 2ka + a           turned back by 2ka
//                \  |  /
//                 \ | /
//                   * centre  ---- base edge of copy k: direction 2ka
//
// The wedge point is taken to the source as the sweep takes a sample there
// (X = centerX + r cos(rotation) - t sin(rotation), Y = centerY +
// r sin(rotation) + t cos(rotation)), and the source is read there with
// bilinear filtering between the middles of the four nearest pixels. A
// position outside the source is reflected back into it across its edges
// (mirror padding), so every pixel gets a colour of the picture. Each
// channel is a weighted mean of its four neighbours' channels, rounded:
// never below the least of them nor above the greatest.
//
// Where the sweep paints (distance from the centre up to the wedge's
// length), the fill shows the same part of the source in the same place,
// smoothed; beyond, the same pattern goes on outwards.
//
// Reads facetCount, centerX, centerY and rotation. The rows of target are
// shared among `threads` threads (the calling thread among them); every
// pixel is worked out on its own, so the picture is the same for any
// number of threads. A source with no pixels leaves target black.
void RenderSeamlessFill(const RenderState& state, const Image& source, Image& target, int threads);

// Paints only the rows firstRow to endRow - 1 of the same fill (the other
// rows of target stay as they are), so that a window can show it band by
// band as it is painted: the bands together make the whole fill, pixel for
// pixel.
void RenderSeamlessFillRows(const RenderState& state, const Image& source, Image& target,
    int firstRow, int endRow, int threads);

} // namespace zentriscal
