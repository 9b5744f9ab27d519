// A 1920 x 1080 video frame through the frame pipeline's painting: the
// kaleidoscope gathered from the landing map with the wedge kept (each
// pixel's source pixel kept from the frame before) or turning (each pixel's
// source worked out again), with AVX2 or with AVX-512 where the processor
// has it; the conversion of the painted frame to YUV4MPEG2's planes; and
// both at once, a pair of rows at a time (what a stream's frame costs);
// on 1 and 2 threads of a pool that stays.
//
//   bench_frames --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include "engine/landing_map.h"
#include "engine/render_state.h"
#include "engine/thread_bands.h"
#include "graphics/image.h"
#include "tools/gathered_planes.h"
#include "tools/y4m_writer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace zentriscal;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

Image NoiseFrame()
{
    Image frame(kWidth, kHeight);
    std::mt19937 random(7);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame.ScanLine(y)[x] = Canvas::kOpaque | (random() & 0xFFFFFF);
    return frame;
}

RenderState StartingWedge()
{
    RenderState wedge;
    wedge.facetCount = 14;
    wedge.centerX = 960;
    wedge.centerY = 540;
    wedge.rotation = 0.3f;
    return wedge;
}

// The wedge of the next frame: the same, or turned a little further.
void NextWedge(RenderState& wedge, bool turning, int& frame)
{
    if (turning)
        wedge.rotation = static_cast<float>(0.3 + 0.05 * (++frame % 120));
}

// Arguments: 0 the wedge kept, 1 turning; threads; 1 AVX2, 2 AVX-512.
void BM_WedgeGather(benchmark::State& state)
{
    const bool turning = state.range(0) != 0;
    BandPool pool(int(state.range(1)));
    const Image source = NoiseFrame();
    Image painted;
    painted.SetSizeUnfilled(kWidth, kHeight);
    WedgeGather gather(
        14, kWidth, kWidth, kHeight, state.range(2) == 2 ? RowVectors::Avx512 : RowVectors::Avx2);
    RenderState wedge = StartingWedge();
    gather.Paint(wedge, source, painted, pool); // the kept wedge's positions
    int frame = 0;
    for (auto _ : state) {
        NextWedge(wedge, turning, frame);
        gather.Paint(wedge, source, painted, pool);
        benchmark::DoNotOptimize(painted.ScanLine(0)[0]);
    }
    state.counters["frames/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WedgeGather)
    ->ArgsProduct({ { 0, 1 }, { 1, 2 }, { 1, 2 } })
    ->ArgNames({ "turning", "threads", "avx" })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: 0 the wedge kept, 1 turning; threads.
void BM_PaintIntoPlanes(benchmark::State& state)
{
    const bool turning = state.range(0) != 0;
    BandPool pool(int(state.range(1)));
    const Image source = NoiseFrame();
    std::vector<std::uint8_t> planes(tools::Y4mWriter::PlaneBytes(kWidth, kHeight));
    WedgeGather gather(14, kWidth, kWidth, kHeight);
    RenderState wedge = StartingWedge();
    tools::PaintIntoPlanes(gather, wedge, source, planes.data(), pool);
    int frame = 0;
    for (auto _ : state) {
        NextWedge(wedge, turning, frame);
        tools::PaintIntoPlanes(gather, wedge, source, planes.data(), pool);
        benchmark::DoNotOptimize(planes.data());
    }
    state.counters["frames/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintIntoPlanes)
    ->ArgsProduct({ { 0, 1 }, { 1, 2 } })
    ->ArgNames({ "turning", "threads" })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Y4mConvert(benchmark::State& state)
{
    BandPool pool(int(state.range(0)));
    const Image frame = NoiseFrame();
    std::vector<std::uint8_t> planes(tools::Y4mWriter::PlaneBytes(kWidth, kHeight));
    for (auto _ : state) {
        tools::Y4mWriter::ConvertFrame(frame, planes.data(), pool);
        benchmark::DoNotOptimize(planes.data());
    }
}
BENCHMARK(BM_Y4mConvert)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
