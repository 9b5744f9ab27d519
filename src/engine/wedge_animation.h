#pragma once

#include "frame_io.h"
#include "graphics/image.h"
#include "landing_map.h"
#include "tile_fold.h"

#include <functional>
#include <optional>

namespace zentriscal {

// An animation of the wedge: the kaleidoscope (or the seamless fill, or the
// tile) of one source picture, painted `frames` times while the wedge turns
// `turns` full turns and its apex moves from (apexX, apexY) to (apexToX,
// apexToY). The batch tool's --frames and the window's Export Animation both
// paint it.
struct WedgeAnimation
{
    int facets = 14;
    float apexX = 0;
    float apexY = 0;
    float rotation = 0;
    int frames = 0; // 0: a single picture with the wedge as given
    double turns = 1;
    bool moveApex = false;
    float apexToX = 0;
    float apexToY = 0;
    // The seamless fill instead of the sweep.
    bool fill = false;
    // The tile (tile_fold.h) instead of the sweep, for 6, 8 or 12 facets,
    // with a cell of tileCell source pixels (0: DefaultTileCell of the
    // source); tilePeriod paints its period cell (PeriodCellLayout over the
    // whole picture) instead of the tile centred on the picture.
    bool tile = false;
    int tileCell = 0;
    bool tilePeriod = false;
    // Smooth edges (smooth_render.h) instead of the exact render.
    bool smooth = false;
};

// The wedge of one frame: the apex and the rotation, as the program stores
// them (floats).
struct FrameWedge
{
    float apexX;
    float apexY;
    float rotation;
};

// The wedge of frame k (from 0); frame 0 (and a single picture) has the
// animation's own wedge. With R = rotation, T = turns and N = frames, each
// value worked out in double precision from left to right and rounded once
// to a float:
//   rotation = R + 2 * pi * T * k / N
//   apex     = A + (B - A) * k / (N - 1)   (A = apex, B = apexTo)
// so the last frame's apex is B exactly, and the apex stays at A without
// moveApex or with one frame.
FrameWedge WedgeOfFrame(const WedgeAnimation& animation, int k);

// The render state that paints the animation's kaleidoscope with this wedge.
RenderState StateOfWedge(const WedgeAnimation& animation, const FrameWedge& wedge);

// The tile's cell for a source of this size: the animation's own, or the
// default for the source.
int TileCellOf(const WedgeAnimation& animation, int sourceWidth, int sourceHeight);

// The size of the animation's pictures from a source of this size: the
// tile's period cell (PeriodCellSize) when it is asked for, else width x
// height.
struct FramePictureSize
{
    int width = 0;
    int height = 0;
};
FramePictureSize FramePictureSizeOf(
    const WedgeAnimation& animation, int sourceWidth, int sourceHeight, int width, int height);

// Paints one frame with this wedge into target: the seamless fill or the
// tile when the animation asks for it, else the kaleidoscope, from the landing map when
// one is given (of source's width and target's size), else by the sweep on
// `threads` threads, calling progress with the share of it done. A smooth
// animation paints the smooth fill or kaleidoscope and uses no landing map.
void PaintWedge(const WedgeAnimation& animation, const FrameWedge& wedge, const Image& source,
    Image& target, int threads, const SweepLandingMap* landing,
    const std::function<void(double)>& progress = {});

// The sweep's landing map for the frames of an animation of the
// kaleidoscope painted at width x height from a source sourceWidth wide,
// where one pays: two frames or more of the exact kaleidoscope, and a map
// within a few megabytes.
std::optional<SweepLandingMap> LandingMapFor(
    const WedgeAnimation& animation, int sourceWidth, int width, int height);

// Paints the animation's frames of source one after another at width x
// height (the source's size for the kaleidoscope; any size for the fill and
// the tile; FramePictureSizeOf for the tile's period cell) and
// writes each into sink, on `threads` threads. Before each frame goOn is
// asked with the count written so far; false stops the run there. Returns
// the count of frames written; the sink is left to its owner to finish or
// drop.
int WriteAnimationFrames(const WedgeAnimation& animation, const Image& source, int width,
    int height, FrameSink& sink, int threads, const std::function<bool(int written)>& goOn);

} // namespace zentriscal
