#pragma once

#include "engine/render_state.h"
#include "graphics/image.h"

#include <cstdint>

namespace zentriscal {
class BandPool;
class WedgeGather;
} // namespace zentriscal

namespace zentriscal::tools {

// Paints a frame with the gather and converts it into a YUV4MPEG2 frame's
// planes (Y4mWriter::PlaneBytes of the gather's size) a pair of rows at a
// time, each pair while it is still in the cache: the painted frame never
// goes to memory whole, which costs a good share of painting it and then
// converting it (Y4mWriter::ConvertFrame). The same planes as those; the
// pairs are shared among the pool's threads.
void PaintIntoPlanes(WedgeGather& gather, const RenderState& state, const Image& source,
    std::uint8_t* planes, BandPool& pool);

} // namespace zentriscal::tools
