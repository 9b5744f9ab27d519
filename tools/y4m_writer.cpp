#include "y4m_writer.h"

#include "thread_bands.h"

#include <algorithm>
#include <string>

namespace zentriscal::tools {

namespace {

// Rows are converted and written in chunks of about this size.
constexpr std::size_t kChunkBytes = std::size_t(1) << 20;

// BT.601 in the limited range, in 16-bit fixed point: Y = 16 + (65.481 R +
// 128.553 G + 24.966 B) / 255, Cb = 128 + (-37.797 R - 74.203 G + 112 B) / 255,
// Cr = 128 + (112 R - 93.786 G - 18.214 B) / 255. The chroma weights add up
// to 0, so a grey has Cb = Cr = 128.
constexpr int kLuma[3] = { 16829, 33039, 6416 };
constexpr int kBlueDifference[3] = { -9714, -19070, 28784 };
constexpr int kRedDifference[3] = { 28784, -24103, -4681 };

int Weighted(const int (&weights)[3], int red, int green, int blue)
{
    return weights[0] * red + weights[1] * green + weights[2] * blue;
}

std::uint8_t Sample(long long weightedSum, long long pixels, int offset)
{
    const long long unit = 65536 * pixels;
    return std::uint8_t((weightedSum + offset * unit + unit / 2) / unit);
}

int Red(std::uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF);
}
int Green(std::uint32_t pixel)
{
    return int((pixel >> 8) & 0xFF);
}
int Blue(std::uint32_t pixel)
{
    return int(pixel & 0xFF);
}

// One row of a chroma plane: each sample from the block of up to 2 x 2
// pixels it stands for.
void ChromaRow(const TBitmap& frame, int row, const int (&weights)[3], std::uint8_t* out)
{
    const int width = frame.Width();
    const int top = 2 * row;
    const int rows = std::min(2, frame.Height() - top);
    const std::uint32_t* lines[2] = { frame.ScanLine(top), frame.ScanLine(top + rows - 1) };
    for (int x = 0; 2 * x < width; ++x) {
        const int columns = std::min(2, width - 2 * x);
        long long sum = 0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                const std::uint32_t pixel = lines[i][2 * x + j];
                sum += Weighted(weights, Red(pixel), Green(pixel), Blue(pixel));
            }
        out[x] = Sample(sum, rows * columns, 128);
    }
}

} // namespace

StudioYCbCr ToStudioYCbCr(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    const int r = int(red), g = int(green), b = int(blue);
    return { Sample(Weighted(kLuma, r, g, b), 1, 16),
        Sample(Weighted(kBlueDifference, r, g, b), 1, 128),
        Sample(Weighted(kRedDifference, r, g, b), 1, 128) };
}

Y4mWriter::Y4mWriter(StreamFile& file, int width, int height, int framesPerSecond)
    : file_(file)
    , width_(width)
    , height_(height)
    , chunk_(std::max<std::size_t>(kChunkBytes, std::size_t(width)))
{
    const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height)
        + " F" + std::to_string(framesPerSecond)
        + ":1 Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n";
    file_.Write(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
}

template <class ConvertRow>
void Y4mWriter::WritePlane(int rows, int rowBytes, int threads, const ConvertRow& convert)
{
    const int chunkRows = int(chunk_.size() / std::size_t(rowBytes));
    for (int first = 0; first < rows; first += chunkRows) {
        const int count = std::min(chunkRows, rows - first);
        ForEachBandOnThreads(count, threads, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                convert(first + i, chunk_.data() + std::size_t(i) * std::size_t(rowBytes));
        });
        file_.Write(chunk_.data(), std::size_t(count) * std::size_t(rowBytes));
    }
}

void Y4mWriter::WriteFrame(const TBitmap& frame, int threads)
{
    static constexpr char kFrame[] = "FRAME\n";
    file_.Write(reinterpret_cast<const std::uint8_t*>(kFrame), sizeof kFrame - 1);
    WritePlane(height_, width_, threads, [&](int y, std::uint8_t* out) {
        const std::uint32_t* line = frame.ScanLine(y);
        for (int x = 0; x < width_; ++x)
            out[x] = Sample(Weighted(kLuma, Red(line[x]), Green(line[x]), Blue(line[x])), 1, 16);
    });
    const int chromaWidth = (width_ + 1) / 2;
    const int chromaHeight = (height_ + 1) / 2;
    WritePlane(chromaHeight, chromaWidth, threads,
        [&](int row, std::uint8_t* out) { ChromaRow(frame, row, kBlueDifference, out); });
    WritePlane(chromaHeight, chromaWidth, threads,
        [&](int row, std::uint8_t* out) { ChromaRow(frame, row, kRedDifference, out); });
}

} // namespace zentriscal::tools
