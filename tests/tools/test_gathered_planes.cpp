// A video's frames painted straight into a YUV4MPEG2 frame's planes, a pair
// of rows at a time: the same bytes as painting the whole frame and then
// converting it.

#include "common/sweep_fixture.h"
#include "engine/landing_map.h"
#include "engine/thread_bands.h"
#include "tools/gathered_planes.h"
#include "tools/y4m_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zentriscal::test {
namespace {

// Frames one after another, as a video's: the wedge stays (its source
// pixels stored, then kept), then turns and moves (worked out row by row).
// Odd sizes leave a last row alone in its pair and a last column alone in
// its chroma sample.
TEST(GatheredPlanes, AreTheConvertedPaintedFrameWhetherTheWedgeStaysOrMoves)
{
    struct Size
    {
        int width;
        int height;
    };
    const WedgeSettings still { 120.5f, 40, 0.75f, 14 };
    const WedgeSettings turned { 120.5f, 40, 0.9f, 14 };
    const WedgeSettings across { 131, 52, 1.3f, 14 };
    const WedgeSettings wedges[] = { still, still, still, turned, across, still };
    const int sourceWidth = 240;
    for (const Size size : { Size { 101, 133 }, Size { 100, 60 }, Size { 1, 1 } }) {
        for (const int threads : { 1, 3 }) {
            WedgeGather whole(14, sourceWidth, size.width, size.height);
            WedgeGather byPairs(14, sourceWidth, size.width, size.height);
            BandPool pool(threads);
            const std::size_t bytes = tools::Y4mWriter::PlaneBytes(size.width, size.height);
            unsigned seed = 1;
            for (const WedgeSettings& wedge : wedges) {
                const Image source = NoisePicture(sourceWidth, 80, ++seed);
                RenderState state;
                ApplySettings(state, wedge);
                Image painted(size.width, size.height);
                whole.Paint(state, source, painted, pool);
                std::vector<std::uint8_t> expected(bytes);
                tools::Y4mWriter::ConvertFrame(painted, expected.data());
                std::vector<std::uint8_t> planes(bytes, 0x5A);
                tools::PaintIntoPlanes(byPairs, state, source, planes.data(), pool);
                EXPECT_TRUE(planes == expected) << size.width << " x " << size.height << ", "
                                                << threads << " threads, frame " << seed;
            }
        }
    }
}

} // namespace
} // namespace zentriscal::test
