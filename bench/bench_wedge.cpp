// One update of the wedge outline (DrawWedge: draw the new outline, erase
// the remembered one) on a bare source picture, the blank picture of
// start-up (241 x 97) and a large one (4000 x 3000). The
// outline is updated in place, so its cost must not depend on the picture's
// size.
//
//   bench_wedge --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "engine/render_state.h"
#include "engine/wedge_outline.h"
#include "graphics/image.h"

#include <benchmark/benchmark.h>

using namespace zentriscal;

namespace {

// A white source picture of the given size and the state of a fresh outline.
struct Source
{
    Source(int width, int height)
        : picture(width, height)
    {
        wedge.facetCount = 14;
        wedge.outlineFresh = 1;
    }
    Image picture;
    RenderState wedge;
};

// The pointer moves: each update draws at a new place and erases the last.
void OutlineFollowsThePointer(benchmark::State& state)
{
    Source source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int step = 0;
    for (auto _ : state) {
        source.wedge.pointerX = static_cast<float>(20 + step % 200);
        source.wedge.pointerY = static_cast<float>(10 + (step * 7) % 80);
        ++step;
        DrawWedge(source.wedge, source.picture.canvas);
    }
    benchmark::DoNotOptimize(source.picture.Bits()[0]);
}

// The right button is held: each tick turns the wedge and redraws it.
void OutlineTurns(benchmark::State& state)
{
    Source source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    source.wedge.pointerX = 120;
    source.wedge.pointerY = 48;
    source.wedge.heldButton = 1;
    for (auto _ : state)
        RotateWedge(source.wedge, source.picture.canvas);
    benchmark::DoNotOptimize(source.wedge.rotation);
}

} // namespace

BENCHMARK(OutlineFollowsThePointer)->Args({ 241, 97 })->Args({ 4000, 3000 });
BENCHMARK(OutlineTurns)->Args({ 241, 97 })->Args({ 4000, 3000 });

BENCHMARK_MAIN();
