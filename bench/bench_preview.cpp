// The live preview: one update of the kaleidoscope beside the source, for a
// 4000 x 3000 source shown at 640 x 480, as a pointer move makes it
// (target: at most 8 ms, whatever the source's size), beside the fitting of
// the source that a load or a resize makes once, and the whole pointer move
// in the main window (offscreen): the outline, the preview and the status;
// and the same update with smooth edges, on one thread and on two.
//
//   bench_preview --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include "common/window_system.h"
#include "engine/preview_render.h"
#include "graphics/downscale.h"
#include "graphics/image.h"
#include "platform/application.h"
#include "platform/dispatch.h"
#include "windows/document.h"
#include "windows/live_preview.h"
#include "windows/load_save_window.h"
#include "windows/main_view.h"
#include "windows/main_window.h"

#include <QAction>

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

using namespace zentriscal;

namespace {

const Image& LargeSource()
{
    static const Image source = [] {
        Image picture(4000, 3000);
        std::mt19937 random(3);
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x)
                picture.ScanLine(y)[x] = Canvas::kOpaque | (random() & 0xFFFFFF);
        return picture;
    }();
    return source;
}

// Fitting the source to the preview's size (done when a picture is loaded
// or the window resized, not per update).
void BM_FitSource(benchmark::State& state)
{
    Image fitted(640, 480);
    for (auto _ : state)
        ShrinkByAveraging(LargeSource(), fitted, Rect(0, 0, 640, 480));
    benchmark::DoNotOptimize(fitted.Bits()[0]);
}

// One preview update: the pointer moved, the kaleidoscope of the fitted
// source is rendered anew at 640 x 480 in the preview's own state.
void BM_PreviewUpdate(benchmark::State& state)
{
    Image fitted(640, 480);
    ShrinkByAveraging(LargeSource(), fitted, Rect(0, 0, 640, 480));
    Image preview(640, 480);
    RenderState own;
    int step = 0;
    for (auto _ : state) {
        const Wedge wedge { static_cast<float>(1800 + step % 400),
            static_cast<float>(1300 + (step * 7) % 400), 0.3f, static_cast<int>(state.range(0)) };
        ++step;
        RenderScaledKaleidoscope(own, wedge, 0.16, 0.16, fitted, preview);
    }
    benchmark::DoNotOptimize(preview.Bits()[0]);
}

// One preview update with smooth edges (smooth_render.h): the same wedges
// and fitted source, its rows on the threads given (the second argument).
void BM_SmoothPreviewUpdate(benchmark::State& state)
{
    Image fitted(640, 480);
    ShrinkByAveraging(LargeSource(), fitted, Rect(0, 0, 640, 480));
    Image preview(640, 480);
    int step = 0;
    for (auto _ : state) {
        const Wedge wedge { static_cast<float>(1800 + step % 400),
            static_cast<float>(1300 + (step * 7) % 400), 0.3f, static_cast<int>(state.range(0)) };
        ++step;
        RenderScaledSmoothKaleidoscope(
            wedge, 0.16, 0.16, fitted, preview, static_cast<int>(state.range(1)));
    }
    benchmark::DoNotOptimize(preview.Bits()[0]);
}

// A pointer move over the source in the main window with Live on: the
// handler draws the outline, the refresh sets the status bar's texts and
// has a worker paint the preview, which the window then shows. The preview's size is the window's
// half (reported).
void BM_PointerMoveInLiveWindow(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    StartApplication();
    App().SetTitle("Zentriscal");
    App().OnException = [](const Exception&) { std::abort(); };
    NewDocument();
    Doc().state.mainWindow = new MainWindow;
    Doc().loadSaveWindow = new LoadSaveWindow;
    Doc().state.mainWindow->sourceImage->Picture().SetBitmap(
        std::make_unique<Image>(LargeSource()));
    Doc().state.mainWindow->newSourceLoaded = true;
    Doc().state.mainWindow->showInFront();
    Doc().state.mainWindow->wedgeTimer->stop();
    Doc().state.mainWindow->liveAction->trigger();
    test::PumpMessages();
    int step = 0;
    for (auto _ : state) {
        // As the picture control raises a move: through the dispatch point,
        // which refreshes the window afterwards.
        const int x = 1800 + step % 400;
        const int y = 1300 + (step * 7) % 400;
        ++step;
        Dispatch([&] { Doc().state.mainWindow->onSourceMouseMove(x, y); });
        // The preview is painted on a worker; the move is done when it shows.
        while (LivePreviewPainting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["preview_width"] = Doc().state.mainWindow->previewImage->Width();
    state.counters["preview_height"] = Doc().state.mainWindow->previewImage->Height();
    Doc().state.mainWindow->hide();
}

} // namespace

BENCHMARK(BM_FitSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewUpdate)->Arg(6)->Arg(14)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothPreviewUpdate)
    ->ArgsProduct({ { 6, 14, 20 }, { 1, 2 } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PointerMoveInLiveWindow)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
