#include "png_row_filter.h"

#include <algorithm>
#include <cstring>

namespace zentriscal {

namespace {

constexpr int kFilterTypes = 5; // None, Sub, Up, Average, Paeth
constexpr std::size_t kPixelBytes = 3;

void ToRgb(const std::uint32_t* row, std::size_t width, std::uint8_t* out)
{
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t p = row[x];
        out[3 * x] = std::uint8_t(p >> 16);
        out[3 * x + 1] = std::uint8_t(p >> 8);
        out[3 * x + 2] = std::uint8_t(p);
    }
}

// The predictor of the Paeth filter, without branches: a (left), b (up) or
// c (up left), whichever is nearest to a + b - c, in that order on ties.
inline int Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int bOrC = pb <= pc ? b : c;
    return pa <= pb && pa <= pc ? a : bOrC;
}

// The sum of the bytes read as signed numbers, by magnitude.
std::uint64_t SignedSum(const std::uint8_t* bytes, std::size_t size)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned v = bytes[i];
        sum += v < 128 ? v : 256 - v;
    }
    return sum;
}

} // namespace

PngRowFilter::PngRowFilter(int width)
    : rowBytes_(1 + std::size_t(width) * kPixelBytes)
    , above_(rowBytes_ - 1)
    , current_(rowBytes_ - 1)
    , candidates_(kFilterTypes * (rowBytes_ - 1))
{ }

void PngRowFilter::Filter(const std::uint32_t* above, const std::uint32_t* row, std::uint8_t* out)
{
    const std::size_t n = rowBytes_ - 1;
    const std::size_t width = n / kPixelBytes;
    if (!above)
        std::fill(above_.begin(), above_.end(), 0);
    else if (above == lastRow_)
        above_.swap(current_);
    else
        ToRgb(above, width, above_.data());
    ToRgb(row, width, current_.data());
    lastRow_ = row;
    const std::uint8_t* x = current_.data();
    const std::uint8_t* b = above_.data();
    std::uint8_t* none = candidates_.data();
    std::uint8_t* sub = none + n;
    std::uint8_t* up = sub + n;
    std::uint8_t* average = up + n;
    std::uint8_t* paeth = average + n;

    std::memcpy(none, x, n);
    const std::size_t first = std::min(n, kPixelBytes); // bytes without a left neighbour
    for (std::size_t i = 0; i < first; ++i) {
        sub[i] = x[i];
        up[i] = std::uint8_t(x[i] - b[i]);
        average[i] = std::uint8_t(x[i] - (b[i] >> 1));
        paeth[i] = std::uint8_t(x[i] - b[i]);
    }
    for (std::size_t i = first; i < n; ++i) {
        const unsigned a = x[i - kPixelBytes];
        const unsigned c = b[i - kPixelBytes];
        sub[i] = std::uint8_t(x[i] - a);
        up[i] = std::uint8_t(x[i] - b[i]);
        average[i] = std::uint8_t(x[i] - ((a + b[i]) >> 1));
        paeth[i] = std::uint8_t(x[i] - Paeth(int(a), int(b[i]), int(c)));
    }

    int best = 0;
    std::uint64_t bestSum = SignedSum(none, n);
    for (int type = 1; type < kFilterTypes; ++type) {
        const std::uint64_t sum = SignedSum(candidates_.data() + type * n, n);
        if (sum < bestSum) {
            bestSum = sum;
            best = type;
        }
    }
    out[0] = std::uint8_t(best);
    std::memcpy(out + 1, candidates_.data() + best * n, n);
}

} // namespace zentriscal
