#include "seamless_fill.h"

#include "mirror_axis.h"
#include "thread_bands.h"
#include "wedge_fold.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zentriscal {

namespace {

// Bilinear weights in 128ths; the four weights of a pixel add up to 128^2.
constexpr std::uint32_t kWeightOne = 128;
constexpr int kWeightShift = 14;
constexpr std::uint32_t kWeightTotal = std::uint32_t(1) << kWeightShift;

// One side of the source, mirrored beyond its edges (MirrorAxis).
class SourceAxis
{
public:
    explicit SourceAxis(int size)
        : mirror_(size)
    { }

    // The two pixels whose middles lie either side of a position and the
    // weight of the second, in 128ths; a pixel index beyond the picture is
    // its edge pixel (whose mirror image lies there).
    struct Neighbours
    {
        int first;
        int second;
        std::uint32_t weight;
    };

    Neighbours At(double position) const
    {
        const double inside = mirror_.Inside(position);
        // From -0.5 to size - 0.5: one more is positive, so truncation floors it.
        const double middle = inside - 0.5;
        const int first = static_cast<int>(middle + 1) - 1;
        const double fraction = middle - first;
        // fraction lies in [0, 1): adding a half and truncating rounds to
        // the nearest weight, without a call per pixel.
        const auto weight = static_cast<std::uint32_t>(
            fraction * kWeightOne + 0.5); // NOLINT(bugprone-incorrect-roundings)
        return { std::max(first, 0), std::min(first + 1, mirror_.Size() - 1), weight };
    }

private:
    MirrorAxis mirror_;
};

// The weighted mean of four pixels, rounded, channel by channel, with the
// weights of the right column and of the lower row in 128ths: each product
// of two weights fits in 16 bits, so the processor can take four pixels'
// channels at once (SSE2), and the plain code below gives the same numbers.
#if defined(__SSE2__)
std::uint32_t Blend(std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
    std::uint32_t bottomRight, std::uint32_t weightX, std::uint32_t weightY)
{
    const int left = int(kWeightOne - weightX);
    const int right = int(weightX);
    const int upper = int(kWeightOne - weightY);
    const int lower = int(weightY);
    const __m128i zero = _mm_setzero_si128();
    // Channels of the left and right pixel side by side: B B G G R R A A.
    const __m128i top = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(topLeft)), _mm_cvtsi32_si128(int(topRight))), zero);
    const __m128i bottom = _mm_unpacklo_epi8(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bottomLeft)), _mm_cvtsi32_si128(int(bottomRight))),
        zero);
    const __m128i topWeights = _mm_set1_epi32((right * upper) << 16 | (left * upper));
    const __m128i bottomWeights = _mm_set1_epi32((right * lower) << 16 | (left * lower));
    const __m128i sums
        = _mm_add_epi32(_mm_madd_epi16(top, topWeights), _mm_madd_epi16(bottom, bottomWeights));
    const __m128i channels
        = _mm_srli_epi32(_mm_add_epi32(sums, _mm_set1_epi32(kWeightTotal / 2)), kWeightShift);
    const __m128i packed = _mm_packs_epi32(channels, zero);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(packed, zero))) & 0xFFFFFF;
}
#else
std::uint32_t Blend(std::uint32_t topLeft, std::uint32_t topRight, std::uint32_t bottomLeft,
    std::uint32_t bottomRight, std::uint32_t weightX, std::uint32_t weightY)
{
    const std::uint32_t w00 = (kWeightOne - weightX) * (kWeightOne - weightY);
    const std::uint32_t w10 = weightX * (kWeightOne - weightY);
    const std::uint32_t w01 = (kWeightOne - weightX) * weightY;
    const std::uint32_t w11 = weightX * weightY;
    std::uint32_t colour = 0;
    for (const int shift : { 0, 8, 16 }) {
        const auto channel = [shift](std::uint32_t pixel) { return (pixel >> shift) & 0xFF; };
        const std::uint32_t sum = channel(topLeft) * w00 + channel(topRight) * w10
            + channel(bottomLeft) * w01 + channel(bottomRight) * w11;
        colour |= ((sum + kWeightTotal / 2) >> kWeightShift) << shift;
    }
    return colour;
}
#endif

} // namespace

void RenderSeamlessFill(const RenderState& state, const Image& source, Image& target, int threads)
{
    RenderSeamlessFillRows(state, source, target, 0, target.Height(), threads);
}

void RenderSeamlessFillRows(const RenderState& state, const Image& source, Image& target,
    int firstRow, int endRow, int threads)
{
    const int width = target.Width();
    const int height = target.Height();
    firstRow = std::clamp(firstRow, 0, height);
    endRow = std::clamp(endRow, firstRow, height);
    const std::uint32_t black = Canvas::StoredColour(kBlack);
    if (source.Width() == 0 || source.Height() == 0) {
        for (int y = firstRow; y < endRow; ++y)
            std::fill(target.ScanLine(y), target.ScanLine(y) + width, black);
        return;
    }

    const WedgeFold fold(state.facetCount);
    const double centreX = width / 2;
    const double centreY = height / 2;
    const double cosRotation = std::cos(static_cast<double>(state.rotation));
    const double sinRotation = std::sin(static_cast<double>(state.rotation));
    const double apexX = state.centerX;
    const double apexY = state.centerY;
    const SourceAxis across(source.Width());
    const SourceAxis down(source.Height());

    ForEachBandOnThreads(endRow - firstRow, threads, [&](int bandStart, int bandEnd) {
        for (int y = firstRow + bandStart; y < firstRow + bandEnd; ++y) {
            std::uint32_t* row = target.ScanLine(y);
            const double dy = y + 0.5 - centreY;
            // Each row starts afresh, so that it is the same on any thread.
            WedgeFold::Copy copy = fold.Nearest(0.5 - centreX, dy);
            for (int x = 0; x < width; ++x) {
                double r = 0;
                double t = 0;
                fold.Fold(x + 0.5 - centreX, dy, copy, r, t);
                const double sourceX = apexX + r * cosRotation - t * sinRotation;
                const double sourceY = apexY + r * sinRotation + t * cosRotation;
                const SourceAxis::Neighbours column = across.At(sourceX);
                const SourceAxis::Neighbours line = down.At(sourceY);
                const std::uint32_t* upper = source.ScanLine(line.first);
                const std::uint32_t* lower = source.ScanLine(line.second);
                row[x] = Canvas::kOpaque
                    | Blend(upper[column.first], upper[column.second], lower[column.first],
                        lower[column.second], column.weight, line.weight);
            }
        }
    });
}

} // namespace zentriscal
