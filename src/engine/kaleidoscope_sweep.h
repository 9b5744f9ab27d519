#pragma once

#include "graphics/canvas.h"
#include "render_state.h"

namespace zentriscal {

// What the kaleidoscope sweep needs from around it: the source picture, the
// kaleidoscope picture and a checkpoint between rows. The sweep asks for the
// pictures again after every checkpoint, since the host may replace one
// there; between two checkpoints nothing else can change them, so it asks
// nothing per pixel.
class SweepHost
{
public:
    virtual ~SweepHost() = default;
    // The source picture's canvas, and the width whose half the wedge's
    // samples reach along r.
    virtual Canvas& SourceCanvas() = 0;
    virtual int SourceWidth() = 0;
    // The kaleidoscope picture's canvas, and the size round whose middle
    // the samples are painted.
    virtual Canvas& TargetCanvas() = 0;
    virtual int TargetWidth() = 0;
    virtual int TargetHeight() = 0;
    // Runs before every 15th row: the host may look at the state and the
    // pictures, or change them (a test stops the sweep there).
    virtual void Checkpoint() = 0;
};

// Paints the kaleidoscope: clears the kaleidoscope picture to black, then
// reads every sample of the wedge from the source picture and paints it,
// turned and mirrored, facetCount / 2 times round the kaleidoscope's centre.
//
// The wedge, from the apex (centerX, centerY) with its base edge in the
// direction rotation, in wedge coordinates r along the base edge and t across
// it (towards rotation + 90 degrees):
//
//          apex  r --->                 base edge
//            *---------------------------+   t = 0
//              \  .  .  .  .  .  .  .  . |
//                 \  .  .  .  .  .  .  . |   samples every 0.5 in r and t,
//                    \ .  .  .  .  .  .  |   0 <= t <= r * tan(wedge angle)
//           far edge    \  .  .  .  .  . |
//                          \  .  .  .  . |   r up to the source width / 2
//                  t           \  .  .  .|
//                                 \ .  . |
//
// Facet step k = 1 .. N/2 paints the sample turned by 2k wedge angles about
// the kaleidoscope's centre, then its mirror image (r, -t) turned likewise.
// Both points are turned step by step in single precision, so the last copy
// lies close to, not always on, the unturned sample.
//
// Works in the state's sweep values (sweepR, wedgeSlope, stepCos, stepSin),
// reads its facetCount, centerX, centerY, rotation and stopFlag, and calls
// the host's checkpoint before every 15th row. Returns when the sweep is
// done or a facet step sees stopFlag at 1. Failures (a picture that is no
// bitmap) leave it as they come.
//
// Rows are painted a few samples at a time where the processor allows it,
// with its widest vectors; BatchedInPairs works out the landing pixels two
// points at a time whatever the processor runs, and OneByOne paints each
// sample on its own (the same pixels, for tests that hold them side by side).
enum class SweepRows {
    Batched,
    BatchedInPairs,
    OneByOne,
};
void RunKaleidoscopeSweep(RenderState& state, SweepHost& host, SweepRows rows = SweepRows::Batched);

} // namespace zentriscal
