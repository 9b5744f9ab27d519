#include "animation.h"

namespace zentriscal::tools {

WedgeAnimation AnimationOf(const RenderOptions& options)
{
    return WedgeAnimation {
        .facets = options.facets,
        .apexX = options.apexX,
        .apexY = options.apexY,
        .rotation = options.rotation,
        .frames = options.frames,
        .turns = options.turns,
        .moveApex = options.moveApex,
        .apexToX = options.apexToX,
        .apexToY = options.apexToY,
        .fill = options.fill,
        .smooth = options.smooth,
    };
}

} // namespace zentriscal::tools
