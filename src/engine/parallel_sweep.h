#pragma once

#include "graphics/image.h"
#include "kaleidoscope_sweep.h"
#include "render_state.h"
#include "sweep_watch.h"

#include <functional>

namespace zentriscal {

// Paints the kaleidoscope of source into target exactly as
// RunKaleidoscopeSweep paints it (the same pixels, later writes winning
// where two land on one pixel), with the rows shared among `threads`
// threads (the calling thread among them). There is no checkpoint, so
// nothing can change the state or the pictures while it runs; a stop
// request at the start (stopFlag 1) leaves the kaleidoscope black. Sets the
// state's wedgeSlope, stepCos, stepSin and sweepR as the sweep leaves them.
//
// How the rows are shared. The row at r paints its samples at radii
// between r and r / cos(wedge angle) round the kaleidoscope's centre, give
// or take the pixel truncation and the rounding of the turns. The rows are
// split into as many ranges of consecutive rows as there are threads,
// innermost first:
//
//        range 0        range 1        range 2
//     |-------------|--------------|-------------|--->  r
//              zone of 1 |~~~~~~~~~|
//                         zone of 2 |~~~~~~~~~~~~~~|
//
// The zone of range j is every pixel nearer the centre than any write of
// the ranges before it can land (a bound with room for the truncation and
// the rounding; pixels by their integer distance from the centre). Thread j
// first paints range j's rows leaving out the pixels in its zone, at the
// same time as the other threads; pixels outside the zone are never written
// by an earlier range. The pixels in the zone are painted afterwards, in
// the sweep's order: once thread j - 1 has painted its own range outside
// its zone, and range j - 1's zone is painted (and so, in turn, every range
// before it), thread j - 1 paints range j's rows again, now only the pixels
// in range j's zone. So on every pixel the writes of earlier rows come
// before those of later rows, as in one sweep, and no two threads ever
// write one pixel at the same time. The zone painting only takes the
// samples of range j that can reach its zone, near its inner edge; the
// ranges are split so that each thread's share, its range and the next
// range's zone, is about the same work.
//
// The target's black fill is shared out in bands of rows first, so that
// each thread takes its share of the first touches of the memory.
//
// progress, when given, is called on the calling thread every few rows
// with the share of the sweep's samples painted so far (0 to 1).
//
// watch, when given, lets another thread stop the sweep and see which of
// the kaleidoscope's pixels are finished while it runs (sweep_watch.h). A
// stop ends each range after the row under way, leaving what was painted.
void RunKaleidoscopeSweepOnThreads(RenderState& state, const Image& source, Image& target,
    int threads, SweepRows rows = SweepRows::Batched,
    const std::function<void(double fraction)>& progress = {}, SweepWatch* watch = nullptr);

} // namespace zentriscal
