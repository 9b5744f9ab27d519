/*
 * Paints a frame two rows at a time and converts each pair straight into the planes. The gather is
 * prepared once, before the bands share it, and each band has its own row buffers.
 */
#include "gathered_planes.h"

#include "engine/landing_map.h"
#include "engine/thread_bands.h"
#include "y4m_writer.h"

#include <cstddef>
#include <vector>

namespace zentriscal::tools {

void PaintIntoPlanes(WedgeGather& gather, const RenderState& state, const Image& source,
    std::uint8_t* planes, BandPool& pool)
{
    gather.Prepare(state, source);
    const int width = gather.Width();
    const int height = gather.Height();
    pool.ForEach((height + 1) / 2, [&](int first, int end) {
        // Two painted rows, and the source pixels of one.
        std::vector<std::uint32_t> rows(3 * std::size_t(width));
        std::uint32_t* const upper = rows.data();
        std::uint32_t* const lower = upper + width;
        std::uint32_t* const offsets = lower + width;
        for (int pair = first; pair < end; ++pair) {
            gather.PaintRow(state, source, 2 * pair, offsets, upper);
            const bool two = 2 * pair + 1 < height;
            if (two)
                gather.PaintRow(state, source, 2 * pair + 1, offsets, lower);
            // With an odd height the last row is its own partner: height 5 makes 3 pairs, and pair
            // 2 passes row 4 as both rows.
            Y4mWriter::ConvertRowPair(upper, two ? lower : upper, width, height, pair, planes);
        }
    });
}

} // namespace zentriscal::tools
