// BMP load and save of a 4000 x 3000 picture (24 bits, 36 MB), beside a
// plain copy of the same file with fread/fwrite as the yardstick: once as
// it is, and once flushed to the disk with fsync as the save is.
//
// Each load and save also reports the most memory it held beyond what was
// there before (peak_extra_MB): the picture itself for a load (48 MB of
// 32-bit pixels), next to nothing for a save.

#include "graphics/bmp_codec.h"
#include "peak_memory.h"
#include "scratch_folder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zentriscal;
using namespace zentriscal::bench;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A scratch folder holding the picture file, made once.
class Fixture
{
public:
    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    std::string Source() const { return folder_.Path("picture.bmp"); }
    std::string Target() const { return folder_.Path("copy.bmp"); }
    const Image& Picture() const { return *picture_; }

private:
    Fixture()
    {
        picture_ = std::make_unique<Image>(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            std::uint32_t* row = picture_->ScanLine(y);
            for (int x = 0; x < kWidth; ++x)
                row[x] = 0xFF000000u | (std::uint32_t(x * 7 + y) & 0xFF) << 16
                    | (std::uint32_t(x ^ y) & 0xFF) << 8 | (std::uint32_t(x + y * 3) & 0xFF);
        }
        WriteBmpFile(*picture_, Source());
    }
    ScratchFolder folder_;
    std::unique_ptr<Image> picture_;
};

void CopyFile(bool synced)
{
    const Fixture& f = Fixture::Get();
    std::FILE* in = std::fopen(f.Source().c_str(), "rb");
    std::FILE* out = std::fopen(f.Target().c_str(), "wb");
    if (!in || !out)
        std::abort();
    std::vector<char> buffer(64 * 1024);
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
        if (std::fwrite(buffer.data(), 1, n, out) != n)
            std::abort();
    std::fflush(out);
    if (synced)
        ::fsync(fileno(out));
    std::fclose(out);
    std::fclose(in);
}

void BM_CopyFile(benchmark::State& state)
{
    for (auto _ : state)
        CopyFile(false);
    state.SetBytesProcessed(std::int64_t(state.iterations())
        * std::int64_t(std::filesystem::file_size(Fixture::Get().Source())));
}
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFileSynced(benchmark::State& state)
{
    for (auto _ : state)
        CopyFile(true);
    state.SetBytesProcessed(std::int64_t(state.iterations())
        * std::int64_t(std::filesystem::file_size(Fixture::Get().Source())));
}
BENCHMARK(BM_CopyFileSynced)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadBmp(benchmark::State& state)
{
    const std::string source = Fixture::Get().Source();
    for (auto _ : state) {
        auto bitmap = ReadBmpFile(source);
        benchmark::DoNotOptimize(bitmap->ScanLine(0));
    }
    state.SetBytesProcessed(
        std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(source)));
    ReportPeakMemory(state, [&] { benchmark::DoNotOptimize(ReadBmpFile(source)); });
}
BENCHMARK(BM_LoadBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveBmp(benchmark::State& state)
{
    const Fixture& f = Fixture::Get();
    for (auto _ : state)
        WriteBmpFile(f.Picture(), f.Target());
    state.SetBytesProcessed(
        std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(f.Source())));
    ReportPeakMemory(state, [&] { WriteBmpFile(f.Picture(), f.Target()); });
}
BENCHMARK(BM_SaveBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
