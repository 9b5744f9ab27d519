#include "y4m_writer.h"

#include "graphics/colour.h"
#include "graphics/vector_clones.h"

#include "engine/thread_bands.h"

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

// A weighted sum over 2^pixelsLog2 pixels as a sample: its mean, rounded,
// plus the offset. Shifts, no division: this runs for every sample.
std::uint8_t Sample(int weightedSum, int pixelsLog2, int offset)
{
    const int shift = 16 + pixelsLog2;
    return std::uint8_t((weightedSum + (offset << shift) + (1 << (shift - 1))) >> shift);
}

// The conversion's loops are made for the processor's widest vectors too:
// the same integer sums, so the same samples.
ZENTRISCAL_VECTOR_CLONES void LumaRow(const std::uint32_t* line, int width, std::uint8_t* out)
{
    for (int x = 0; x < width; ++x)
        out[x] = Sample(Weighted(kLuma, RedOf(line[x]), GreenOf(line[x]), BlueOf(line[x])), 0, 16);
}

void LumaRow(const Image& frame, int y, std::uint8_t* out)
{
    LumaRow(frame.ScanLine(y), frame.Width(), out);
}

// One row of a chroma plane: each sample from the block of up to 2 x 2
// pixels it stands for. Sums of channels first: the weights are linear.
void ChromaRow(const Image& frame, int row, const int (&weights)[3], std::uint8_t* out)
{
    const int width = frame.Width();
    const int top = 2 * row;
    const int rows = std::min(2, frame.Height() - top);
    const std::uint32_t* upper = frame.ScanLine(top);
    const std::uint32_t* lower = frame.ScanLine(top + rows - 1);
    const auto channelSums = [&](int x, int columns, int& red, int& green, int& blue) {
        red = green = blue = 0;
        for (const std::uint32_t* line : { upper, lower }) {
            for (int j = 0; j < columns; ++j) {
                red += RedOf(line[x + j]);
                green += GreenOf(line[x + j]);
                blue += BlueOf(line[x + j]);
            }
        }
    };
    // Both rows are summed; a last row that stands alone is summed twice,
    // which leaves its mean as it is.
    int red = 0, green = 0, blue = 0;
    int x = 0;
    for (; 2 * x + 1 < width; ++x) {
        channelSums(2 * x, 2, red, green, blue);
        out[x] = Sample(Weighted(weights, red, green, blue), 2, 128);
    }
    if (2 * x < width) {
        channelSums(2 * x, 1, red, green, blue);
        out[x] = Sample(Weighted(weights, red, green, blue), 1, 128);
    }
}

// One row of both chroma planes at once, from the frame's rows above and
// below it (the same row twice at an odd height's end): the channels of
// each block are summed once for both (the same sums and samples as
// ChromaRow).
ZENTRISCAL_VECTOR_CLONES void ChromaRows(const std::uint32_t* upper, const std::uint32_t* lower,
    int width, std::uint8_t* blueOut, std::uint8_t* redOut)
{
    const int pairs = width / 2;
    for (int x = 0; x < pairs; ++x) {
        const std::uint32_t a = upper[2 * x], b = upper[2 * x + 1];
        const std::uint32_t c = lower[2 * x], d = lower[2 * x + 1];
        const int red = RedOf(a) + RedOf(b) + RedOf(c) + RedOf(d);
        const int green = GreenOf(a) + GreenOf(b) + GreenOf(c) + GreenOf(d);
        const int blue = BlueOf(a) + BlueOf(b) + BlueOf(c) + BlueOf(d);
        blueOut[x] = Sample(Weighted(kBlueDifference, red, green, blue), 2, 128);
        redOut[x] = Sample(Weighted(kRedDifference, red, green, blue), 2, 128);
    }
    if (width % 2 != 0) {
        const std::uint32_t a = upper[width - 1], c = lower[width - 1];
        const int red = RedOf(a) + RedOf(c);
        const int green = GreenOf(a) + GreenOf(c);
        const int blue = BlueOf(a) + BlueOf(c);
        blueOut[pairs] = Sample(Weighted(kBlueDifference, red, green, blue), 1, 128);
        redOut[pairs] = Sample(Weighted(kRedDifference, red, green, blue), 1, 128);
    }
}

} // namespace

Y4mWriter::Y4mWriter(StreamFile& file, int width, int height, FrameRate rate)
    : file_(file)
    , width_(width)
    , height_(height)
    , chunk_(std::max<std::size_t>(kChunkBytes, std::size_t(width)))
{
    const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height)
        + " F" + std::to_string(rate.numerator) + ":" + std::to_string(rate.denominator)
        + " Ip A1:1 C420jpeg XYSCSS=420JPEG XCOLORRANGE=LIMITED\n";
    file_.Write(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
}

void Y4mWriter::WriteFrameLine()
{
    static constexpr char kFrame[] = "FRAME\n";
    file_.Write(reinterpret_cast<const std::uint8_t*>(kFrame), sizeof kFrame - 1);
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

void Y4mWriter::WriteFrame(const Image& frame, int threads)
{
    WriteFrameLine();
    WritePlane(height_, width_, threads, [&](int y, std::uint8_t* out) { LumaRow(frame, y, out); });
    const int chromaWidth = (width_ + 1) / 2;
    const int chromaHeight = (height_ + 1) / 2;
    WritePlane(chromaHeight, chromaWidth, threads,
        [&](int row, std::uint8_t* out) { ChromaRow(frame, row, kBlueDifference, out); });
    WritePlane(chromaHeight, chromaWidth, threads,
        [&](int row, std::uint8_t* out) { ChromaRow(frame, row, kRedDifference, out); });
}

std::size_t Y4mWriter::PlaneBytes(int width, int height)
{
    const std::size_t chroma = std::size_t((width + 1) / 2) * std::size_t((height + 1) / 2);
    return std::size_t(width) * std::size_t(height) + 2 * chroma;
}

void Y4mWriter::ConvertFrame(const Image& frame, std::uint8_t* planes)
{
    for (int pair = 0; pair < (frame.Height() + 1) / 2; ++pair)
        ConvertPairOf(frame, pair, planes);
}

void Y4mWriter::ConvertFrame(const Image& frame, std::uint8_t* planes, BandPool& pool)
{
    pool.ForEach((frame.Height() + 1) / 2, [&](int first, int end) {
        for (int pair = first; pair < end; ++pair)
            ConvertPairOf(frame, pair, planes);
    });
}

void Y4mWriter::ConvertPairOf(const Image& frame, int pair, std::uint8_t* planes)
{
    const int top = 2 * pair;
    const int bottom = std::min(top + 1, frame.Height() - 1);
    ConvertRowPair(
        frame.ScanLine(top), frame.ScanLine(bottom), frame.Width(), frame.Height(), pair, planes);
}

void Y4mWriter::ConvertRowPair(const std::uint32_t* upper, const std::uint32_t* lower, int width,
    int height, int pair, std::uint8_t* planes)
{
    const std::size_t lumaRow = std::size_t(2 * pair) * std::size_t(width);
    LumaRow(upper, width, planes + lumaRow);
    if (lower != upper)
        LumaRow(lower, width, planes + lumaRow + std::size_t(width));
    const std::size_t chromaWidth = std::size_t((width + 1) / 2);
    const std::size_t chromaPlane = chromaWidth * std::size_t((height + 1) / 2);
    std::uint8_t* blue
        = planes + std::size_t(width) * std::size_t(height) + std::size_t(pair) * chromaWidth;
    ChromaRows(upper, lower, width, blue, blue + chromaPlane);
}

void Y4mWriter::WriteConverted(const std::uint8_t* planes)
{
    WriteFrameLine();
    file_.Write(planes, PlaneBytes(width_, height_));
}

} // namespace zentriscal::tools
