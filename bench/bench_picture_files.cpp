// Picture files through Qt's image plug-ins: refusing a PNG whose header
// claims 100,000 x 100,000 pixels in a few hundred bytes (what it costs in
// memory: the picture is refused from its header, so next to nothing), and
// loading and saving a 4000 x 3000 picture as PNG and JPEG, beside the BMP
// figures of bench_bmp.
//
// Each run also reports the most memory the operation added to the process
// (peak_extra_MB) and, for the refusal, the process's own peak resident
// memory (process_peak_MB: the whole process with Qt and its image plug-ins
// loaded, when the refusal runs alone, --benchmark_filter=Oversized).

#include "common/png_builder.h"
#include "exceptions.h"
#include "peak_memory.h"
#include "picture.h"
#include "picture_io.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace zentriscal;
using namespace zentriscal::bench;
namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A scratch folder, removed at the end.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        RegisterQtPictureFormats();
        std::string pattern = (fs::temp_directory_path() / "zentriscal-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

private:
    fs::path folder_;
};

// The header of a 100,000 x 100,000 RGB picture and one row of data, in a
// file of a few hundred bytes.
const std::string& OversizedPng()
{
    static const ScratchFolder folder;
    static const std::string name = [] {
        test::PngBuilder claim;
        claim.width = 100000;
        claim.height = 100000;
        claim.rows = { test::PngBytes(300000, 0x55) };
        const test::PngBytes bytes = claim.Build();
        std::ofstream(folder.Path("claim.png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return folder.Path("claim.png");
    }();
    return name;
}

// The 4000 x 3000 picture, and its PNG and JPEG files, made once.
class Fixture
{
public:
    static Fixture& Get()
    {
        static Fixture fixture;
        return fixture;
    }

    std::string Path(const std::string& name) const { return folder_.Path(name); }
    const TBitmap& Picture() const { return picture_; }

private:
    Fixture()
    {
        for (int y = 0; y < kHeight; ++y) {
            std::uint32_t* row = picture_.ScanLine(y);
            for (int x = 0; x < kWidth; ++x)
                row[x] = 0xFF000000u | (std::uint32_t(x * 7 + y) & 0xFF) << 16
                    | (std::uint32_t(x ^ y) & 0xFF) << 8 | (std::uint32_t(x + y * 3) & 0xFF);
        }
        for (const char* name : { "picture.png", "picture.jpg" }) {
            TPicture file;
            file.SetGraphic(picture_.Clone());
            file.SaveToFile(Path(name));
        }
    }

    ScratchFolder folder_;
    TBitmap picture_ { kWidth, kHeight };
};

void RefuseOversized()
{
    TPicture picture;
    try {
        picture.LoadFromFile(OversizedPng());
    } catch (const EOutOfResources&) {
        return;
    }
    std::abort(); // loaded, or refused for another reason
}

void BM_RefuseOversizedPng(benchmark::State& state)
{
    for (auto _ : state)
        RefuseOversized();
    state.counters["file_bytes"] = double(fs::file_size(OversizedPng()));
    ReportPeakMemory(state, RefuseOversized);
    state.counters["process_peak_MB"] = double(StatusField("VmHWM:")) / 1024.0;
}
BENCHMARK(BM_RefuseOversizedPng)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state, const char* name)
{
    const std::string file = Fixture::Get().Path(name);
    const auto load = [&] {
        TPicture picture;
        picture.LoadFromFile(file);
        benchmark::DoNotOptimize(picture.Bitmap());
    };
    for (auto _ : state)
        load();
    ReportPeakMemory(state, load);
}
BENCHMARK_CAPTURE(BM_Load, Png, "picture.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, Jpeg, "picture.jpg")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Save(benchmark::State& state, const char* name)
{
    TPicture picture;
    picture.SetGraphic(Fixture::Get().Picture().Clone());
    const std::string file = Fixture::Get().Path(name);
    for (auto _ : state)
        picture.SaveToFile(file);
    ReportPeakMemory(state, [&] { picture.SaveToFile(file); });
}
BENCHMARK_CAPTURE(BM_Save, Png, "copy.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, Jpeg, "copy.jpg")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
