#pragma once

#include "bitmap.h"
#include "render_state.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentriscal {

// Where the sweep's samples end up, worked out once for the frames of an
// animation. For every pixel of the kaleidoscope it holds the sample (r, t)
// whose copy the sweep paints there last, or none. That depends only on the
// facet count, the source's width and the kaleidoscope's size, not on the
// apex, the rotation or the source's pixels; so a frame is painted by
// giving every pixel the source pixel of its sample: pixel for pixel what
// the sweep paints (the same samples, read at the same positions, the last
// write winning), each pixel written once, in order.
class SweepLandingMap
{
public:
    // The memory the map takes.
    static std::size_t Bytes(int targetWidth, int targetHeight);
    // Whether samples of a source this wide can be held (r and t in 16 bits
    // of half pixels each).
    static bool Holds(int facets, int sourceWidth);

    // Runs the sweep's landing for this facet count (from 6 on) without
    // painting. Requires Holds(facets, sourceWidth).
    SweepLandingMap(int facets, int sourceWidth, int targetWidth, int targetHeight);

    // Paints the kaleidoscope of source (of the width the map was made for)
    // with the state's apex and rotation into target (of the map's size),
    // its rows shared among `threads` threads.
    void Paint(const RenderState& state, const TBitmap& source, TBitmap& target, int threads) const;

private:
    int sourceWidth_;
    int width_;
    int height_;
    // (2r << 16) | 2t of the last sample painted at each pixel, row after
    // row; kNone where no sample lands.
    std::vector<std::uint32_t> last_;
};

} // namespace zentriscal
