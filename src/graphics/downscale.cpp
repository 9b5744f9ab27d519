#include "downscale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

} // namespace

TRect ShrunkArea(
    const TRect& changed, int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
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

void ShrinkByAveraging(const TBitmap& source, TBitmap& target, const TRect& area)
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

    // The source column where each target column's block starts, and the
    // sums of the channels of one target row's blocks.
    const std::size_t columns = static_cast<std::size_t>(right - left);
    std::vector<int> columnStart(columns + 1);
    for (std::size_t c = 0; c <= columns; ++c)
        columnStart[c] = BlockStart(left + static_cast<int>(c), sw, tw);
    std::vector<std::uint64_t> sums(columns * 3);
    for (int ty = top; ty < bottom; ++ty) {
        const int y0 = BlockStart(ty, sh, th);
        const int y1 = BlockStart(ty + 1, sh, th);
        std::fill(sums.begin(), sums.end(), 0u);
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* row = source.ScanLine(y);
            for (std::size_t c = 0; c < columns; ++c) {
                std::uint64_t r = 0, g = 0, b = 0;
                for (int x = columnStart[c]; x < columnStart[c + 1]; ++x) {
                    const std::uint32_t pixel = row[x];
                    r += (pixel >> 16) & 0xFF;
                    g += (pixel >> 8) & 0xFF;
                    b += pixel & 0xFF;
                }
                sums[c * 3] += r;
                sums[c * 3 + 1] += g;
                sums[c * 3 + 2] += b;
            }
        }
        std::uint32_t* out = target.ScanLine(ty);
        const std::uint64_t rows = static_cast<std::uint64_t>(y1 - y0);
        for (std::size_t c = 0; c < columns; ++c) {
            const std::uint64_t count
                = rows * static_cast<std::uint64_t>(columnStart[c + 1] - columnStart[c]);
            const std::uint64_t half = count / 2;
            const auto channel = [&](std::size_t k) {
                return static_cast<std::uint32_t>((sums[c * 3 + k] + half) / count);
            };
            out[left + static_cast<int>(c)]
                = TCanvas::kOpaque | (channel(0) << 16) | (channel(1) << 8) | channel(2);
        }
    }
}

} // namespace zentriscal
