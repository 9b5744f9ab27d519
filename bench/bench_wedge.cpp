// One update of the wedge outline (DrawWedge: draw the new outline, erase
// the remembered one) in the source picture of a main window, on the blank
// picture of start-up (241 x 97) and on a large one (4000 x 3000). The
// outline is updated in place, so its cost must not depend on the picture's
// size.
//
//   bench_wedge --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "Unit1.h"
#include "application.h"
#include "bitmap.h"
#include "shared_state.h"

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <memory>

using namespace zentriscal;

namespace {

// The main window, created once as the entry point creates it (not shown:
// drawing needs no screen), with a white source picture of the given size.
void PrepareSource(int width, int height)
{
    if (!Form1) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        Application->Initialize();
        Application->SetTitle("Zentriscal");
        Application->CreateForm(Form1);
    }
    Form1->Image1->Picture().SetGraphic(std::make_unique<TBitmap>(width, height));
    pointerX = pointerY = rotation = heldButton = 0;
    outlineFresh = 1;
}

// The pointer moves: each update draws at a new place and erases the last.
void OutlineFollowsThePointer(benchmark::State& state)
{
    PrepareSource(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int step = 0;
    for (auto _ : state) {
        pointerX = static_cast<float>(20 + step % 200);
        pointerY = static_cast<float>(10 + (step * 7) % 80);
        ++step;
        DrawWedge();
    }
    benchmark::DoNotOptimize(Form1->Image1->Picture().Bitmap()->Bits()[0]);
}

// The right button is held: each tick turns the wedge and redraws it.
void OutlineTurns(benchmark::State& state)
{
    PrepareSource(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    pointerX = 120;
    pointerY = 48;
    heldButton = 1;
    for (auto _ : state)
        RotateWedge();
    benchmark::DoNotOptimize(rotation);
}

} // namespace

BENCHMARK(OutlineFollowsThePointer)->Args({ 241, 97 })->Args({ 4000, 3000 });
BENCHMARK(OutlineTurns)->Args({ 241, 97 })->Args({ 4000, 3000 });

BENCHMARK_MAIN();
