#include "animation.h"

#include "render_state.h"

namespace zentriscal::tools {

namespace {

float Between(float from, float to, int k, int last)
{
    return static_cast<float>(double(from) + (double(to) - double(from)) * k / last);
}

} // namespace

FrameWedge WedgeOfFrame(const RenderOptions& options, int k)
{
    FrameWedge wedge { options.apexX, options.apexY, options.rotation };
    if (options.frames <= 0)
        return wedge;
    wedge.rotation = static_cast<float>(
        double(options.rotation) + kTrueFullTurn * options.turns * k / options.frames);
    if (options.moveApex && options.frames > 1) {
        wedge.apexX = Between(options.apexX, options.apexToX, k, options.frames - 1);
        wedge.apexY = Between(options.apexY, options.apexToY, k, options.frames - 1);
    }
    return wedge;
}

} // namespace zentriscal::tools
