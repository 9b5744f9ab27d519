#include "preview_render.h"

#include "bitmap_sweep_host.h"

namespace zentriscal {

void RenderScaledKaleidoscope(RenderState& own, const Wedge& wedge, double scaleX, double scaleY,
    TBitmap& scaledSource, TBitmap& target)
{
    own = {};
    own.stopFlag = 0;
    own.facetCount = wedge.facetCount;
    own.rotation = wedge.rotation;
    own.centerX = static_cast<float>(static_cast<double>(wedge.apexX) * scaleX);
    own.centerY = static_cast<float>(static_cast<double>(wedge.apexY) * scaleY);
    BitmapSweepHost host(scaledSource, target);
    RunKaleidoscopeSweep(own, host);
}

} // namespace zentriscal
