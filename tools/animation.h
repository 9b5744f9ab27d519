#pragma once

#include "engine/wedge_animation.h"
#include "render_options.h"

namespace zentriscal::tools {

// The animation the options ask for (wedge_animation.h): --facets, --apex,
// --rotation, --frames, --turns, --apex-to, --fill and --smooth.
WedgeAnimation AnimationOf(const RenderOptions& options);

// The wedge of frame k (from 0) of the options' animation.
inline FrameWedge WedgeOfFrame(const RenderOptions& options, int k)
{
    return zentriscal::WedgeOfFrame(AnimationOf(options), k);
}

} // namespace zentriscal::tools
