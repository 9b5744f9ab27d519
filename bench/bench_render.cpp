// The kaleidoscope renderer's speed: the sweep over two bitmaps with no
// window, a plain loop over raw arrays making the same reads and writes in
// the same order with the same arithmetic (what the canvas calls cost beside
// it), the Kaleidoscope command in a main window with the message pump; the
// seamless fill and the tile beside it, and the smooth kaleidoscope and fill
// beside the exact ones.
//
//   bench_render --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include "common/window_system.h"
#include "engine/bitmap_sweep_host.h"
#include "engine/parallel_sweep.h"
#include "engine/pixel_index.h"
#include "engine/seamless_fill.h"
#include "engine/smooth_render.h"
#include "engine/smooth_tile.h"
#include "engine/tile_fold.h"
#include "graphics/exceptions.h"
#include "graphics/image.h"
#include "peak_memory.h"
#include "platform/application.h"
#include "windows/document.h"
#include "windows/load_save_window.h"
#include "windows/main_window.h"
#include "windows/shared_state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <emmintrin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace zentriscal;

namespace {

struct PictureSize
{
    int width;
    int height;
};
constexpr PictureSize kSizes[] = { { 241, 97 }, { 640, 480 }, { 4000, 3000 } };
constexpr int kFacets = 14;

// Random colours, made once per size and kept for the whole run.
const Image& NoiseSource(int sizeIndex)
{
    static std::unique_ptr<Image> pictures[std::size(kSizes)];
    std::unique_ptr<Image>& picture = pictures[sizeIndex];
    if (!picture) {
        const PictureSize size = kSizes[sizeIndex];
        picture = std::make_unique<Image>(size.width, size.height);
        std::mt19937 random(7);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                picture->ScanLine(y)[x] = Canvas::kOpaque | (random() & 0xFFFFFF);
    }
    return *picture;
}

// The apex in the source's middle, the base edge turned a little: samples
// inside and outside the source, writes over the whole kaleidoscope.
void StartRender(RenderState& render, const Image& source)
{
    render.facetCount = kFacets;
    render.centerX = static_cast<float>(source.Width() / 2);
    render.centerY = static_cast<float>(source.Height() / 2);
    render.rotation = 0.3f;
    render.stopFlag = 0;
}

// Samples and pixel writes of one render, counted without painting.
struct SweepCounts
{
    double samples = 0;
    double writes = 0;
};
SweepCounts CountSweep(int sourceWidth)
{
    const float wedgeAngle = static_cast<float>(kFullTurn / kFacets);
    const float slope = static_cast<float>(std::tan(static_cast<double>(wedgeAngle)));
    SweepCounts counts;
    for (float r = 0; sourceWidth / 2 >= r; r += 0.5f)
        for (float t = 0; static_cast<double>(r) * slope >= t; t += 0.5f)
            counts.samples += 1;
    counts.writes = counts.samples * 2 * (kFacets / 2);
    return counts;
}

void SetCounters(benchmark::State& state, int sourceWidth)
{
    const SweepCounts counts = CountSweep(sourceWidth);
    state.counters["samples/s"] = benchmark::Counter(
        counts.samples * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["writes/s"] = benchmark::Counter(
        counts.writes * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The sweep over two bitmaps, through the canvas, as the batch tool runs it.
void BM_SweepNoWindow(benchmark::State& state)
{
    const Image& noise = NoiseSource(static_cast<int>(state.range(0)));
    Image source(noise);
    Image target(source);
    BitmapSweepHost host(source, target);
    host.onCheckpoint = [](int) { benchmark::ClobberMemory(); };
    RenderState render;
    for (auto _ : state) {
        StartRender(render, source);
        RunKaleidoscopeSweep(render, host);
        benchmark::DoNotOptimize(target.Bits());
    }
    SetCounters(state, source.Width());
}

// The source's pixels rendered a second, over every iteration.
void ReportPixelRate(benchmark::State& state)
{
    const Image& source = NoiseSource(static_cast<int>(state.range(0)));
    state.counters["pixels/s"]
        = benchmark::Counter(double(source.Width()) * source.Height() * double(state.iterations()),
            benchmark::Counter::kIsRate);
}

// The tile (or with smooth edges) of this many facets and the default cell
// (a quarter of the shorter side), centred on the target.
auto TileOf(int facets, bool smooth)
{
    return
        [facets, smooth](RenderState& settings, const Image& source, Image& target, int threads) {
            settings.facetCount = facets;
            const double cell = DefaultTileCell(source.Width(), source.Height());
            const TileLayout layout = CentredTileLayout(target.Width(), target.Height());
            if (smooth)
                RenderSmoothTile(settings, cell, layout, source, target, threads);
            else
                RenderTile(settings, cell, layout, source, target, threads);
        };
}

// A render over the whole picture on threads (the second argument), as
// zentriscal-render runs it, into a picture whose memory it fills itself.
template <class Render> void RunOnThreads(benchmark::State& state, const Render& render)
{
    const Image& source = NoiseSource(static_cast<int>(state.range(0)));
    Image target;
    target.SetSizeUnfilled(source.Width(), source.Height());
    RenderState settings;
    for (auto _ : state) {
        StartRender(settings, source);
        render(settings, source, target, static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(target.Bits());
    }
}

// The sweep with its rows shared among threads, the black fill shared out too.
void BM_SweepOnThreads(benchmark::State& state)
{
    RunOnThreads(state, [](RenderState& settings, const Image& source, Image& target, int threads) {
        RunKaleidoscopeSweepOnThreads(settings, source, target, threads);
    });
    SetCounters(state, NoiseSource(static_cast<int>(state.range(0))).Width());
}

// The seamless fill at the source's size.
void BM_SeamlessFill(benchmark::State& state)
{
    RunOnThreads(state, RenderSeamlessFill);
    ReportPixelRate(state);
}

// The tile at the source's size, beside the seamless fill: 6, 8 or 12
// facets (the third argument), the default cell (a quarter of the shorter
// side), the apex and turn of the other renders.
void BM_Tile(benchmark::State& state)
{
    RunOnThreads(state, TileOf(static_cast<int>(state.range(2)), false));
    ReportPixelRate(state);
}

// A smooth render over the whole picture on threads, as zentriscal-render
// --smooth runs it, with the most memory one render adds beside the two
// pictures.
template <class Render> void RunSmooth(benchmark::State& state, const Render& render)
{
    RunOnThreads(state, render);
    ReportPixelRate(state);
    const Image& source = NoiseSource(static_cast<int>(state.range(0)));
    // The pictures are in memory before the render whose peak is taken:
    // what it adds is the render's own.
    Image target;
    target.SetSizeUnfilled(source.Width(), source.Height());
    RenderState settings;
    StartRender(settings, source);
    const int threads = static_cast<int>(state.range(1));
    render(settings, source, target, threads);
    bench::ReportPeakMemory(state, [&] { render(settings, source, target, threads); });
}

// The smooth kaleidoscope (smooth_render.h): each pixel the mean of 4 x 4
// points read bilinearly in linear light; beside BM_SweepOnThreads.
void BM_SmoothKaleidoscope(benchmark::State& state)
{
    RunSmooth(state, [](RenderState& settings, const Image& source, Image& target, int threads) {
        RenderSmoothKaleidoscope(settings, source, target, threads);
    });
}

// The smooth tile (smooth_tile.h) of 6, 8 or 12 facets (the third
// argument) and the default cell; beside BM_Tile.
void BM_SmoothTile(benchmark::State& state)
{
    RunSmooth(state, TileOf(static_cast<int>(state.range(2)), true));
}

// The smooth seamless fill; beside BM_SeamlessFill.
void BM_SmoothFill(benchmark::State& state)
{
    RunSmooth(state, [](RenderState& settings, const Image& source, Image& target, int threads) {
        RenderSmoothFill(settings, source, target, threads);
    });
}

// The source pixel the sample at (r, t) of the wedge takes, opaque black
// outside the source.
std::uint32_t PlainSample(const std::uint32_t* source, int sourceWidth, int sourceHeight,
    double sinTurn, double cosTurn, double r, double t, double apexX, double apexY)
{
    const int sy = TruncToPixel(sinTurn * r + cosTurn * t + apexY);
    const int sx = TruncToPixel(cosTurn * r - sinTurn * t + apexX);
    const bool inside
        = unsigned(sx) < unsigned(sourceWidth) && unsigned(sy) < unsigned(sourceHeight);
    return inside ? source[std::size_t(sy) * std::size_t(sourceWidth) + std::size_t(sx)]
                  : Canvas::kOpaque;
}

// The same reads and writes in the same order, with the arithmetic of the
// one-sample-at-a-time painting (one sample, one facet step after the
// other), on raw arrays: no canvas, no host, no shared variables.
void PlainKaleidoscopeOneByOne(const std::uint32_t* source, int sourceWidth, int sourceHeight,
    std::uint32_t* target, int targetWidth, int targetHeight, double apexX, double apexY,
    float turn, int facets)
{
    const float wedgeAngle = static_cast<float>(kFullTurn / facets);
    const double slope = static_cast<float>(std::tan(static_cast<double>(wedgeAngle)));
    std::fill(target, target + std::size_t(targetWidth) * targetHeight, Canvas::kOpaque);
    const double cosStep = static_cast<float>(std::cos(2 * static_cast<double>(wedgeAngle)));
    const double sinStep = static_cast<float>(std::sin(2 * static_cast<double>(wedgeAngle)));
    const double sinTurn = std::sin(static_cast<double>(turn));
    const double cosTurn = std::cos(static_cast<double>(turn));
    const double halfWidth = targetWidth / 2;
    const double halfHeight = targetHeight / 2;
    const int steps = (facets + 1) / 2;
    auto write = [&](double x, double y, std::uint32_t stored) {
        const int px = TruncToPixel(halfWidth + x);
        const int py = TruncToPixel(halfHeight + y);
        if (unsigned(px) < unsigned(targetWidth) && unsigned(py) < unsigned(targetHeight))
            target[std::size_t(py) * std::size_t(targetWidth) + std::size_t(px)] = stored;
    };
    for (float r = 0; static_cast<double>(sourceWidth / 2) >= static_cast<double>(r);
         r = static_cast<float>(double(r) + 0.5)) {
        const double rr = r;
        const double farEdge = rr * slope;
        for (float t = 0; farEdge >= static_cast<double>(t);
             t = static_cast<float>(double(t) + 0.5)) {
            const std::uint32_t stored = PlainSample(
                source, sourceWidth, sourceHeight, sinTurn, cosTurn, rr, t, apexX, apexY);
            float wx = r, wy = t, mx = r, my = -t;
            for (int k = 0; k < steps; ++k) {
                const float nx = static_cast<float>(double(wx) * cosStep - double(wy) * sinStep);
                const float ny = static_cast<float>(double(wx) * sinStep + double(wy) * cosStep);
                wx = nx;
                wy = ny;
                write(wx, wy, stored);
                const float nmx = static_cast<float>(double(mx) * cosStep - double(my) * sinStep);
                const float nmy = static_cast<float>(double(mx) * sinStep + double(my) * cosStep);
                mx = nmx;
                my = nmy;
                write(mx, my, stored);
            }
        }
    }
}

// The same reads and writes in the same order on raw arrays, with the
// sweep's own arithmetic: landing pixels of four samples at once, wedge and
// mirror point side by side in SSE2, then the samples read and painted one
// after the other. What is left between this and the sweep is the canvas,
// the host and the shared variables.
void PlainKaleidoscope(const std::uint32_t* source, int sourceWidth, int sourceHeight,
    std::uint32_t* target, int targetWidth, int targetHeight, double apexX, double apexY,
    float turn, int facets)
{
    constexpr int kBatch = 4;
    constexpr int kMaxSteps = 16;
    const float wedgeAngle = static_cast<float>(kFullTurn / facets);
    const double slope = static_cast<float>(std::tan(static_cast<double>(wedgeAngle)));
    std::fill(target, target + std::size_t(targetWidth) * targetHeight, Canvas::kOpaque);
    const double cosStep = static_cast<float>(std::cos(2 * static_cast<double>(wedgeAngle)));
    const double sinStep = static_cast<float>(std::sin(2 * static_cast<double>(wedgeAngle)));
    const double sinTurn = std::sin(static_cast<double>(turn));
    const double cosTurn = std::cos(static_cast<double>(turn));
    const int steps = (facets + 1) / 2;
    const __m128d cosPair = _mm_set1_pd(cosStep), sinPair = _mm_set1_pd(sinStep);
    const __m128d halfWidth = _mm_set1_pd(targetWidth / 2);
    const __m128d halfHeight = _mm_set1_pd(targetHeight / 2);
    alignas(16) int xs[kBatch][kMaxSteps][2];
    alignas(16) int ys[kBatch][kMaxSteps][2];
    for (float r = 0; static_cast<double>(sourceWidth / 2) >= static_cast<double>(r);
         r = static_cast<float>(double(r) + 0.5)) {
        const double rr = r;
        const double farEdge = rr * slope;
        float t = 0;
        while (farEdge >= static_cast<double>(t)) {
            float batch[kBatch];
            int samples = 0;
            while (samples < kBatch && farEdge >= static_cast<double>(t)) {
                batch[samples++] = t;
                t = static_cast<float>(double(t) + 0.5);
            }
            for (int j = samples; j < kBatch; ++j)
                batch[j] = batch[0];
            __m128d x[kBatch], y[kBatch];
            for (int j = 0; j < kBatch; ++j) {
                x[j] = _mm_set1_pd(rr);
                y[j] = _mm_set_pd(-double(batch[j]), double(batch[j]));
            }
            for (int k = 0; k < steps; ++k)
                for (int j = 0; j < kBatch; ++j) {
                    const __m128d nx = _mm_cvtps_pd(_mm_cvtpd_ps(
                        _mm_sub_pd(_mm_mul_pd(x[j], cosPair), _mm_mul_pd(y[j], sinPair))));
                    const __m128d ny = _mm_cvtps_pd(_mm_cvtpd_ps(
                        _mm_add_pd(_mm_mul_pd(x[j], sinPair), _mm_mul_pd(y[j], cosPair))));
                    x[j] = nx;
                    y[j] = ny;
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(xs[j][k]),
                        _mm_cvttpd_epi32(_mm_add_pd(halfWidth, nx)));
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(ys[j][k]),
                        _mm_cvttpd_epi32(_mm_add_pd(halfHeight, ny)));
                }
            for (int j = 0; j < samples; ++j) {
                const std::uint32_t stored = PlainSample(source, sourceWidth, sourceHeight, sinTurn,
                    cosTurn, rr, batch[j], apexX, apexY);
                for (int k = 0; k < steps; ++k)
                    for (int p = 0; p < 2; ++p) {
                        const int px = xs[j][k][p], py = ys[j][k][p];
                        if (unsigned(px) < unsigned(targetWidth)
                            && unsigned(py) < unsigned(targetHeight))
                            target[std::size_t(py) * std::size_t(targetWidth) + std::size_t(px)]
                                = stored;
                    }
            }
        }
    }
}

using PlainLoop = void (*)(
    const std::uint32_t*, int, int, std::uint32_t*, int, int, double, double, float, int);

void RunPlainLoop(benchmark::State& state, PlainLoop loop)
{
    const Image& noise = NoiseSource(static_cast<int>(state.range(0)));
    const int width = noise.Width(), height = noise.Height();
    std::vector<std::uint32_t> source(noise.Bits(), noise.Bits() + std::size_t(width) * height);
    std::vector<std::uint32_t> target(source);
    for (auto _ : state) {
        loop(source.data(), width, height, target.data(), width, height,
            static_cast<float>(width / 2), static_cast<float>(height / 2), 0.3f, kFacets);
        benchmark::DoNotOptimize(target.data());
    }
    // The plain loop paints what the sweep paints.
    Image swept(noise), sweptTarget(noise);
    BitmapSweepHost host(swept, sweptTarget);
    RenderState render;
    StartRender(render, swept);
    RunKaleidoscopeSweep(render, host);
    if (!std::equal(target.begin(), target.end(), sweptTarget.Bits()))
        state.SkipWithError("the plain loop and the sweep paint different pictures");
    SetCounters(state, width);
}

void BM_PlainArrayLoop(benchmark::State& state)
{
    RunPlainLoop(state, PlainKaleidoscope);
}
void BM_PlainArrayLoopOneByOne(benchmark::State& state)
{
    RunPlainLoop(state, PlainKaleidoscopeOneByOne);
}

// Timestamps the turns of the window's message loop during a render: an
// event that posts its successor when it is handled is handled once per
// turn. The longest gap counts from the render's start to its first turn and
// from its last turn to its end too: it is the longest the window would
// keep the user (or the window manager's ping) waiting.
class LoopClock : public QObject
{
public:
    using Clock = std::chrono::steady_clock;

    void Begin()
    {
        active_ = true;
        maxGap = Clock::duration::zero();
        turns = 0;
        last_ = Clock::now();
        if (!pending_)
            Post();
    }
    void End()
    {
        maxGap = std::max(maxGap, Clock::now() - last_);
        active_ = false;
    }
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        pending_ = false;
        if (!active_)
            return true;
        const Clock::time_point now = Clock::now();
        maxGap = std::max(maxGap, now - last_);
        last_ = now;
        ++turns;
        Post();
        return true;
    }

    Clock::duration maxGap {};
    long turns = 0;

private:
    void Post()
    {
        pending_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

    Clock::time_point last_ {};
    bool active_ = false;
    bool pending_ = false;
};

// The Kaleidoscope command in the main window, offscreen, from the command
// to the render's end: the workers paint while the message loop turns.
void BM_SweepInWindow(benchmark::State& state)
{
    static bool started = false;
    if (!started) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        StartApplication();
        App().SetTitle("Zentriscal");
        App().OnException = [](const Exception&) { std::abort(); };
        started = true;
    }
    NewDocument();
    Doc().state.mainWindow = new MainWindow;
    Doc().loadSaveWindow = new LoadSaveWindow;
    const Image& noise = NoiseSource(static_cast<int>(state.range(0)));
    Doc().state.mainWindow->sourceImage->Picture().SetBitmap(std::make_unique<Image>(noise));
    Doc().state.mainWindow->newSourceLoaded = true;
    Doc().state.mainWindow->showInFront();
    Doc().state.mainWindow->wedgeTimer->stop();
    test::PumpMessages();

    LoopClock clock;
    double maxGapMs = 0;
    long turns = 0;
    for (auto _ : state) {
        StartRender(Doc().state, noise);
        clock.Begin();
        Doc().state.mainWindow->onKaleidoscopeClicked();
        while (RenderRunning(*Doc().state.mainWindow))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        clock.End();
        maxGapMs
            = std::max(maxGapMs, std::chrono::duration<double, std::milli>(clock.maxGap).count());
        turns = clock.turns;
    }
    SetCounters(state, noise.Width());
    state.counters["max_loop_gap_ms"] = maxGapMs;
    state.counters["loop_turns"] = double(turns);
    Doc().state.mainWindow->hide();
}

} // namespace

namespace {

// Both source sizes on 1 and 2 threads (and, for the tiles, 6, 8 and 12
// facets), in real time: the renders as zentriscal-render runs them.
void OnThreads(benchmark::internal::Benchmark* bench)
{
    bench->ArgsProduct({ { 1, 2 }, { 1, 2 } })->Unit(benchmark::kMillisecond)->UseRealTime();
}
void TilesOnThreads(benchmark::internal::Benchmark* bench)
{
    bench->ArgsProduct({ { 1, 2 }, { 1, 2 }, { 6, 8, 12 } })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

BENCHMARK(BM_SweepNoWindow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepOnThreads)->Apply(OnThreads);
BENCHMARK(BM_SeamlessFill)->Apply(OnThreads);
BENCHMARK(BM_Tile)->Apply(TilesOnThreads);
BENCHMARK(BM_SmoothTile)->Apply(TilesOnThreads);
BENCHMARK(BM_SmoothKaleidoscope)->Apply(OnThreads);
BENCHMARK(BM_SmoothFill)->Apply(OnThreads);
BENCHMARK(BM_PlainArrayLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainArrayLoopOneByOne)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepInWindow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
