/*
 * Paints the frames of a wedge animation and hands each to a sink. For each frame number a wedge
 * (apex and rotation) is worked out, turned into a render state, and given to one renderer: fill,
 * tile or kaleidoscope, smooth or exact. For the exact kaleidoscope a landing map may be built
 * once before the loop and shared by the frames, since only the wedge changes between them. One
 * image is reused for the whole run, so the sink gets each frame before the next is painted over
 * it.
 */
#include "wedge_animation.h"

#include "parallel_sweep.h"
#include "render_state.h"
#include "seamless_fill.h"
#include "smooth_render.h"
#include "smooth_tile.h"
#include "tile_fold.h"

#include <cstddef>
#include <utility>

namespace zentriscal {

namespace {

// Linear step k of last, in double until the final rounding: from 10 to 20 with last 4, step 1
// gives 12.5. last must not be 0.
float Between(float from, float to, int k, int last)
{
    return static_cast<float>(double(from) + (double(to) - double(from)) * k / last);
}

// An animation's frames of the kaleidoscope are painted from the sweep's
// landing map, worked out once, where it takes no more than this.
constexpr std::size_t kLandingMapBudget = std::size_t(12) << 20;

} // namespace

FrameWedge WedgeOfFrame(const WedgeAnimation& animation, int k)
{
    FrameWedge wedge { animation.apexX, animation.apexY, animation.rotation };
    if (animation.frames <= 0)
        return wedge;
    // Divided by the frame count, not by one less: with 1 turn and 4 frames the wedge stands at 0,
    // 1/4, 1/2 and 3/4 of the turn. The full turn itself is left out, so a loop of whole turns
    // does not show its first picture twice.
    wedge.rotation = static_cast<float>(
        double(animation.rotation) + kTrueFullTurn * animation.turns * k / animation.frames);
    // The apex does reach its end on the last frame, hence frames - 1 as the divisor; the test for
    // more than one frame keeps that from being 0.
    if (animation.moveApex && animation.frames > 1) {
        wedge.apexX = Between(animation.apexX, animation.apexToX, k, animation.frames - 1);
        wedge.apexY = Between(animation.apexY, animation.apexToY, k, animation.frames - 1);
    }
    return wedge;
}

RenderState StateOfWedge(const WedgeAnimation& animation, const FrameWedge& wedge)
{
    RenderState state;
    state.facetCount = animation.facets;
    state.centerX = wedge.apexX;
    state.centerY = wedge.apexY;
    state.rotation = wedge.rotation;
    state.stopFlag = 0;
    return state;
}

int TileCellOf(const WedgeAnimation& animation, int sourceWidth, int sourceHeight)
{
    return animation.tileCell > 0 ? animation.tileCell : DefaultTileCell(sourceWidth, sourceHeight);
}

FramePictureSize FramePictureSizeOf(
    const WedgeAnimation& animation, int sourceWidth, int sourceHeight, int width, int height)
{
    // The period cell's size follows from the facets and the source alone, so the width and height
    // asked for are ignored here.
    if (animation.tile && animation.tilePeriod) {
        const TileCellSize cell
            = PeriodCellSize(animation.facets, TileCellOf(animation, sourceWidth, sourceHeight));
        return { cell.width, cell.height };
    }
    return { width, height };
}

void PaintWedge(const WedgeAnimation& animation, const FrameWedge& wedge, const Image& source,
    Image& target, int threads, const SweepLandingMap* landing,
    const std::function<void(double)>& progress)
{
    RenderState state = StateOfWedge(animation, wedge);
    // The order of the tests settles which flag wins: fill comes before tile, and both before the
    // kaleidoscope. The exact fill and the exact tile take no progress callback, so the caller
    // hears nothing from them.
    if (animation.fill) {
        if (animation.smooth)
            RenderSmoothFill(state, source, target, threads, progress);
        else
            RenderSeamlessFill(state, source, target, threads);
        return;
    }
    if (animation.tile) {
        const int cell = TileCellOf(animation, source.Width(), source.Height());
        const TileLayout layout = animation.tilePeriod
            ? PeriodCellLayout(animation.facets, cell, target.Width(), target.Height())
            : CentredTileLayout(target.Width(), target.Height());
        if (animation.smooth)
            RenderSmoothTile(state, cell, layout, source, target, threads, progress);
        else
            RenderTile(state, cell, layout, source, target, threads);
        return;
    }
    if (animation.smooth) {
        RenderSmoothKaleidoscope(state, source, target, threads, progress);
        return;
    }
    // Reached only by the exact kaleidoscope, so a map passed along with any other kind of
    // animation is ignored. Painting from the map reports no progress either.
    if (landing) {
        landing->Paint(state, source, target, threads);
        return;
    }
    RunKaleidoscopeSweepOnThreads(state, source, target, threads, SweepRows::Batched, progress);
}

std::optional<SweepLandingMap> LandingMapFor(
    const WedgeAnimation& animation, int sourceWidth, int width, int height)
{
    // A map serves every frame because it depends on the facets and the sizes, not on the wedge; a
    // single frame would have nothing to reuse. Above 12 MiB the frames fall back to the sweep.
    if (animation.fill || animation.tile || animation.smooth || animation.frames < 2
        || !SweepLandingMap::Holds(animation.facets, sourceWidth)
        || SweepLandingMap::Bytes(width, height) > kLandingMapBudget)
        return std::nullopt;
    // Built in place inside the optional, so no finished map has to be copied or moved into it.
    return std::optional<SweepLandingMap>(
        std::in_place, animation.facets, sourceWidth, width, height);
}

int WriteAnimationFrames(const WedgeAnimation& animation, const Image& source, int width,
    int height, FrameSink& sink, int threads, const std::function<bool(int written)>& goOn)
{
    const std::optional<SweepLandingMap> landing
        = LandingMapFor(animation, source.Width(), width, height);
    // Every pixel of a frame is painted (the sweep paints its black first).
    Image frame;
    frame.SetSizeUnfilled(width, height);
    // A frame count of 0 or less still paints one picture, with the wedge as given.
    const int frames = animation.frames > 0 ? animation.frames : 1;
    for (int k = 0; k < frames; ++k) {
        // Asked before the painting, so k is both the frame about to start and the count already
        // written. An empty goOn lets the run go to its end.
        if (goOn && !goOn(k))
            return k;
        PaintWedge(animation, WedgeOfFrame(animation, k), source, frame, threads,
            landing ? &*landing : nullptr);
        sink.Write(frame);
    }
    return frames;
}

} // namespace zentriscal
