/*
 * Renders a kaleidoscope from a smaller copy of the picture: a reset render state gets the wedge
 * with its apex multiplied by the copy's scale, then goes to the plain sweep or the smooth
 * renderer.
 */
#include "preview_render.h"

#include "bitmap_sweep_host.h"
#include "smooth_render.h"

namespace zentriscal {

namespace {

// The render state of the scaled wedge: the apex scaled as the copy is.
void StartScaled(RenderState& own, const Wedge& wedge, double scaleX, double scaleY)
{
    own = {};
    // The reset above leaves stopFlag at 1, a stop request, so it must be cleared afterwards.
    own.stopFlag = 0;
    own.facetCount = wedge.facetCount;
    own.rotation = wedge.rotation;
    // An apexX of 300 at scaleX 0.25 becomes 75; the product is rounded to float only once, when
    // stored.
    own.centerX = static_cast<float>(static_cast<double>(wedge.apexX) * scaleX);
    own.centerY = static_cast<float>(static_cast<double>(wedge.apexY) * scaleY);
}

} // namespace

void RenderScaledKaleidoscope(RenderState& own, const Wedge& wedge, double scaleX, double scaleY,
    Image& scaledSource, Image& target)
{
    StartScaled(own, wedge, scaleX, scaleY);
    BitmapSweepHost host(scaledSource, target);
    RunKaleidoscopeSweep(own, host);
}

void RenderScaledSmoothKaleidoscope(const Wedge& wedge, double scaleX, double scaleY,
    const Image& scaledSource, Image& target, int threads)
{
    // A local state is enough, since the smooth renderer takes it as const.
    RenderState own;
    StartScaled(own, wedge, scaleX, scaleY);
    RenderSmoothKaleidoscope(own, scaledSource, target, threads);
}

} // namespace zentriscal
