/*
 * Clears the target to black, then paints the wedge row by row from the apex outwards. Rows reach
 * the pictures through a SweepView, rebuilt after each checkpoint because the host may have
 * replaced a picture there.
 */
#include "kaleidoscope_sweep.h"

#include "render_state.h"
#include "sweep_rows.h"

#include <cmath>

namespace zentriscal {

namespace {

using namespace sweep_rows;

// What the sweep takes from its host between two checkpoints: nothing of it
// can change until the next one.
SweepView Look(const RenderState& state, SweepHost& host)
{
    Canvas& target = host.TargetCanvas();
    Canvas& source = host.SourceCanvas();
    return ViewOf(
        state, source, host.SourceWidth(), target, host.TargetWidth(), host.TargetHeight());
}

} // namespace

void RunKaleidoscopeSweep(RenderState& state, SweepHost& host, SweepRows rows)
{
    StartSweep(state);

    Canvas& target = host.TargetCanvas();
    target.Brush.Color = kBlack;
    target.FillRect(Rect(0, 0, host.TargetWidth(), host.TargetHeight()));

    int rowCounter = 0;
    state.sweepR = 0;

    SweepView view = Look(state, host);
    // The bound is inclusive: a half width of 120 gives 241 rows, r = 0 to 120.
    while (static_cast<double>(view.sourceHalfWidth) >= static_cast<double>(state.sweepR)) {
        ++rowCounter;
        if (rowCounter % 15 == 0) {
            host.Checkpoint();
            rowCounter = 0;
            view = Look(state, host);
        }
        // Read only after the checkpoint, which may change sweepR; untouched, the 15th row has r =
        // 7.
        const float r = state.sweepR;
        const RowSamples samples { .farEdge = double(r) * double(state.wedgeSlope) };
        // A false result ends the sweep early, with the rows already painted left in place.
        if (!PaintRow(rows, state, view, r, samples, SourceToTarget<> { view }))
            return;
        state.sweepR = static_cast<float>(static_cast<double>(state.sweepR) + 0.5);
    }
}

} // namespace zentriscal
