#include "downscale.h"

#include <algorithm>
#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zentriscal {

namespace {

// First source index of target index t: floor(t * source / target).
int BlockStart(int t, int source, int target)
{
    return static_cast<int>(std::int64_t(t) * source / target);
}

// The target index whose block holds source index s (0 <= s < source):
// the largest t with BlockStart(t) <= s, i.e. ceil((s + 1) * target / source) - 1.
int BlockOf(int s, int source, int target)
{
    const std::int64_t numerator = std::int64_t(s + 1) * target;
    return static_cast<int>((numerator + source - 1) / source) - 1;
}

// Divides sums of a channel by the pixel count, rounding to nearest; by a
// multiplication where that is exact (counts up to 65535, whose sums stay
// below 2^24), since a division per channel and pixel would cost more than
// the additions.
class Divider
{
public:
    void SetDivisor(std::uint64_t count)
    {
        if (count == count_)
            return;
        count_ = count;
        // ceil(2^40 / count): exact for numerators below 2^24.
        reciprocal_ = count <= 0xFFFF ? ((std::uint64_t(1) << 40) + count - 1) / count : 0;
    }
    std::uint32_t Rounded(std::uint64_t sum) const
    {
        const std::uint64_t numerator = sum + count_ / 2;
        if (reciprocal_ != 0)
            return static_cast<std::uint32_t>((numerator * reciprocal_) >> 40);
        return static_cast<std::uint32_t>(numerator / count_);
    }

private:
    std::uint64_t count_ = 0;
    std::uint64_t reciprocal_ = 0;
};

// into[i] += bytes[i] for i below count (a multiple of 4).
void AddBytes(const std::uint8_t* bytes, std::size_t count, std::uint16_t* into)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        auto* low = reinterpret_cast<__m128i*>(into + i);
        auto* high = reinterpret_cast<__m128i*>(into + i + 8);
        _mm_storeu_si128(
            low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(sixteen, zero)));
        _mm_storeu_si128(
            high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(sixteen, zero)));
    }
#endif
    for (; i < count; ++i)
        into[i] = static_cast<std::uint16_t>(into[i] + bytes[i]);
}

} // namespace

PixelRect ShrunkArea(
    const PixelRect& changed, int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    const int left = std::max(changed.Left, 0);
    const int top = std::max(changed.Top, 0);
    const int right = std::min(changed.Right, sourceWidth);
    const int bottom = std::min(changed.Bottom, sourceHeight);
    if (left >= right || top >= bottom || targetWidth <= 0 || targetHeight <= 0)
        return {};
    return Rect(BlockOf(left, sourceWidth, targetWidth), BlockOf(top, sourceHeight, targetHeight),
        BlockOf(right - 1, sourceWidth, targetWidth) + 1,
        BlockOf(bottom - 1, sourceHeight, targetHeight) + 1);
}

void ShrinkByAveraging(const Image& source, Image& target, const PixelRect& area)
{
    const int sw = source.Width();
    const int sh = source.Height();
    const int tw = target.Width();
    const int th = target.Height();
    const int left = std::max(area.Left, 0);
    const int top = std::max(area.Top, 0);
    const int right = std::min(area.Right, tw);
    const int bottom = std::min(area.Bottom, th);
    if (left >= right || top >= bottom || tw > sw || th > sh)
        return;

    // Each target row: the block's source rows summed column by column,
    // byte by byte over the whole span (up to 257 rows in 16 bits, then
    // moved to 64), then each target column's block of those sums.
    const std::size_t columns = static_cast<std::size_t>(right - left);
    std::vector<int> columnStart(columns + 1);
    for (std::size_t c = 0; c <= columns; ++c)
        columnStart[c] = BlockStart(left + static_cast<int>(c), sw, tw);
    const int spanStart = columnStart.front();
    const std::size_t span = static_cast<std::size_t>(columnStart.back() - spanStart) * 4;
    std::vector<std::uint16_t> rowSums(span + 16);
    std::vector<std::uint64_t> sums(span);
    constexpr int kRowsAtOnce = 257; // 257 * 255 = 65535
    Divider mean;
    for (int ty = top; ty < bottom; ++ty) {
        const int y0 = BlockStart(ty, sh, th);
        const int y1 = BlockStart(ty + 1, sh, th);
        const auto rows = static_cast<std::uint64_t>(y1 - y0);
        // The column sums of the block's rows: in rowSums alone for blocks
        // of up to kRowsAtOnce rows (every shrink a window shows), moved to
        // sums chunk by chunk for taller ones.
        const bool tall = y1 - y0 > kRowsAtOnce;
        if (tall)
            std::fill(sums.begin(), sums.end(), 0u);
        for (int chunk = y0; chunk < y1; chunk += kRowsAtOnce) {
            std::fill(rowSums.begin(), rowSums.end(), std::uint16_t(0));
            for (int y = chunk; y < std::min(y1, chunk + kRowsAtOnce); ++y)
                AddBytes(reinterpret_cast<const std::uint8_t*>(source.ScanLine(y) + spanStart),
                    span, rowSums.data());
            if (tall)
                for (std::size_t i = 0; i < span; ++i)
                    sums[i] += rowSums[i];
        }
        const auto finish = [&](const auto* totals) {
            std::uint32_t* out = target.ScanLine(ty);
            for (std::size_t c = 0; c < columns; ++c) {
                // Stored pixels are 0xAARRGGBB: bytes B, G, R, A in memory.
                std::uint64_t blue = 0, green = 0, red = 0;
                for (int x = columnStart[c]; x < columnStart[c + 1]; ++x) {
                    const std::size_t at = static_cast<std::size_t>(x - spanStart) * 4;
                    blue += totals[at];
                    green += totals[at + 1];
                    red += totals[at + 2];
                }
                mean.SetDivisor(
                    rows * static_cast<std::uint64_t>(columnStart[c + 1] - columnStart[c]));
                out[left + static_cast<int>(c)] = Canvas::kOpaque | (mean.Rounded(red) << 16)
                    | (mean.Rounded(green) << 8) | mean.Rounded(blue);
            }
        };
        if (tall)
            finish(sums.data());
        else
            finish(rowSums.data());
    }
}

} // namespace zentriscal
