/*
 * Copies the parsed options field by field into the engine's WedgeAnimation, and lets the engine
 * work out the picture size from that and a proposed width and height.
 */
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
        .tile = options.tile,
        .tileCell = options.tileCell,
        .tilePeriod = options.tilePeriod,
        .smooth = options.smooth,
    };
}

FramePictureSize PictureSizeOf(const RenderOptions& options, int sourceWidth, int sourceHeight)
{
    // --size counts only with the fill or the tile. A fillWidth of 0 means it was not given, and
    // then both sides come from the source.
    const bool sized = (options.fill || options.tile) && options.fillWidth > 0;
    return FramePictureSizeOf(AnimationOf(options), sourceWidth, sourceHeight,
        sized ? options.fillWidth : sourceWidth, sized ? options.fillHeight : sourceHeight);
}

} // namespace zentriscal::tools
