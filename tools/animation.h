#pragma once

#include "engine/wedge_animation.h"
#include "render_options.h"

namespace zentriscal::tools {

// The animation the options ask for (wedge_animation.h): --facets, --apex,
// --rotation, --frames, --turns, --apex-to, --fill, --tile, --cell, --period
// and --smooth.
WedgeAnimation AnimationOf(const RenderOptions& options);

// The size of the pictures painted from a source (or a video's frames) of
// this size: the tile's period cell with --period, else --size for the fill
// and the tile, else the source's size.
FramePictureSize PictureSizeOf(const RenderOptions& options, int sourceWidth, int sourceHeight);

// The wedge of frame k (from 0) of the options' animation.
inline FrameWedge WedgeOfFrame(const RenderOptions& options, int k)
{
    return zentriscal::WedgeOfFrame(AnimationOf(options), k);
}

} // namespace zentriscal::tools
