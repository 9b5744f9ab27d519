// Picture files: refusing a PNG whose header claims 100,000 x 100,000
// pixels in a few hundred bytes (what it costs in memory: the picture is
// refused from its header, so next to nothing); loading and saving a
// 4000 x 3000 picture as PNG and JPEG, beside the BMP figures of bench_bmp;
// loading it beside the libraries' own fastest reading of the same files
// (libjpeg-turbo and libpng straight into memory of four bytes a pixel);
// and encoding a 4000 x 3000 photograph in every format written, PNG and
// WebP on 1 and 2 threads, into a sink that only counts the bytes.
//
// Each run also reports the most memory the operation added to the process
// (peak_extra_MB) and, for the refusal, the process's own peak resident
// memory (process_peak_MB: the whole process with Qt and its image plug-ins
// loaded, when the refusal runs alone, --benchmark_filter=Oversized).

#include "common/png_builder.h"
#include "graphics/exceptions.h"
#include "graphics/picture.h"
#include "imageio/picture_io.h"
#include "peak_memory.h"
#include "scratch_folder.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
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
namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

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
    const Image& Picture() const { return picture_; }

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
            HeldPicture file;
            file.SetBitmap(std::make_unique<Image>(picture_));
            file.SaveToFile(Path(name));
        }
    }

    ScratchFolder folder_;
    Image picture_ { kWidth, kHeight };
};

void RefuseOversized()
{
    HeldPicture picture;
    try {
        picture.LoadFromFile(OversizedPng());
    } catch (const PictureTooLargeError&) {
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
        HeldPicture picture;
        picture.LoadFromFile(file);
        benchmark::DoNotOptimize(picture.Bitmap());
    };
    for (auto _ : state)
        load();
    ReportPeakMemory(state, load);
}
BENCHMARK_CAPTURE(BM_Load, Png, "picture.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Load, Jpeg, "picture.jpg")->Unit(benchmark::kMillisecond)->UseRealTime();

// libjpeg-turbo's own decoding of the file straight into a bitmap's memory
// (BGRX is its layout), with the library's default settings and without Qt:
// the least a JPEG load can cost.
void DecodeJpegAlone(const std::string& file, Image& bitmap)
{
    std::FILE* input = std::fopen(file.c_str(), "rb");
    if (!input)
        std::abort();
    jpeg_decompress_struct decoder {};
    jpeg_error_mgr errors {};
    decoder.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decoder);
    jpeg_stdio_src(&decoder, input);
    jpeg_read_header(&decoder, TRUE);
    decoder.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&decoder);
    bitmap.SetSizeUnfilled(int(decoder.output_width), int(decoder.output_height));
    while (decoder.output_scanline < decoder.output_height) {
        auto* row = reinterpret_cast<JSAMPROW>(bitmap.ScanLine(int(decoder.output_scanline)));
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    std::fclose(input);
}

// libpng's own decoding of an 8-bit RGB file straight into a bitmap's
// memory (its rows given to libpng, BGR with a filler byte), without Qt.
void DecodePngAlone(const std::string& file, Image& bitmap)
{
    std::FILE* input = std::fopen(file.c_str(), "rb");
    if (!input)
        std::abort();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        std::abort();
    png_init_io(png, input);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8)
        std::abort();
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    bitmap.SetSizeUnfilled(width, height);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[std::size_t(y)] = reinterpret_cast<png_bytep>(bitmap.ScanLine(y));
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(input);
}

void BM_DecodeByTheLibraryAlone(benchmark::State& state, const char* name)
{
    const std::string file = Fixture::Get().Path(name);
    const bool jpeg = std::string(name).ends_with(".jpg");
    const auto decode = [&] {
        Image bitmap;
        if (jpeg)
            DecodeJpegAlone(file, bitmap);
        else
            DecodePngAlone(file, bitmap);
        benchmark::DoNotOptimize(bitmap.Bits());
    };
    for (auto _ : state)
        decode();
    ReportPeakMemory(state, decode);
}
BENCHMARK_CAPTURE(BM_DecodeByTheLibraryAlone, Png, "picture.png")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_DecodeByTheLibraryAlone, Jpeg, "picture.jpg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Save(benchmark::State& state, const char* name)
{
    HeldPicture picture;
    picture.SetBitmap(std::make_unique<Image>(Fixture::Get().Picture()));
    const std::string file = Fixture::Get().Path(name);
    for (auto _ : state)
        picture.SaveToFile(file);
    ReportPeakMemory(state, [&] { picture.SaveToFile(file); });
}
BENCHMARK_CAPTURE(BM_Save, Png, "copy.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, Jpeg, "copy.jpg")->Unit(benchmark::kMillisecond)->UseRealTime();

// A 4000 x 3000 photograph, the same every run: shading at a few scales
// with a little grain, as a camera's picture has.
const Image& Photograph()
{
    static const Image photograph = [] {
        Image bitmap(kWidth, kHeight);
        std::uint32_t grain = 1;
        for (int y = 0; y < kHeight; ++y) {
            std::uint32_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                grain = grain * 1664525u + 1013904223u;
                const double shade = 60 * std::sin(x / 97.0) * std::cos(y / 61.0)
                    + 30 * std::sin((x + y) / 23.0) + 20 * std::sin(x * y / 90000.0);
                const int noise = int(grain >> 29) - 4;
                const auto channel = [&](double base) {
                    return std::uint32_t(std::clamp(int(base + shade) + noise, 0, 255));
                };
                row[x] = 0xFF000000u | channel(128) << 16 | channel(100) << 8 | channel(150);
            }
        }
        return bitmap;
    }();
    return photograph;
}

// Encoding the photograph on state.range(0) threads into a sink that only
// counts: the encoder's own time (CPU: of the whole process, every thread),
// its file's size (file_MB) and the most memory it adds (peak_extra_MB;
// memory that earlier runs left with the allocator does not show again).
void BM_Encode(benchmark::State& state, const char* extension, bool lossless)
{
    const EncodeOptions options { .webpLossless = lossless, .threads = int(state.range(0)) };
    std::size_t bytes = 0;
    const auto encode = [&] {
        bytes = 0;
        EncodePicture(
            Photograph(), extension, [&](const std::uint8_t*, std::size_t size) { bytes += size; },
            options);
    };
    encode(); // the photograph made outside the timing
    for (auto _ : state)
        encode();
    state.counters["file_MB"] = double(bytes) / 1e6;
    ReportPeakMemory(state, encode);
}
BENCHMARK_CAPTURE(BM_Encode, Bmp, "bmp", false)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Encode, Jpeg, "jpg", false)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Encode, Png, "png", false)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Encode, WebpLossy, "webp", false)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_Encode, WebpLossless, "webp", true)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    // The picture formats beyond BMP, as the program registers them at start.
    zentriscal::RegisterQtPictureFormats();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
