#include "seamless_fill.h"

#include "thread_bands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zentriscal {

namespace {

// Bilinear weights in 128ths; the four weights of a pixel add up to 128^2.
constexpr std::uint32_t kWeightOne = 128;
constexpr int kWeightShift = 14;
constexpr std::uint32_t kWeightTotal = std::uint32_t(1) << kWeightShift;

// atan2 to within 1e-5 radians, at a fraction of the library's cost. The
// fold below needs the direction only to pick the facet copy; a point that
// an error places in the neighbouring copy lies within 1e-5 radians of the
// edge between the two, where the fold mends it.
double RoughDirection(double y, double x)
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    const double larger = std::max(ax, ay);
    const double a = larger > 0 ? std::min(ax, ay) / larger : 0.0;
    const double s = a * a;
    double angle = ((-0.0464964749 * s + 0.15931422) * s - 0.327622764) * s * a + a;
    if (ay > ax)
        angle = std::numbers::pi / 2 - angle;
    if (x < 0)
        angle = std::numbers::pi - angle;
    return y < 0 ? -angle : angle;
}

// Folds a point relative to the kaleidoscope's centre into the wedge: the
// copy whose base edge is nearest the point's direction is turned back onto
// the wedge (copy k's base edge points at 2ka), a mirror copy is reflected
// across the base edge, and a point beyond the far edge (direction a) is
// reflected back across it.
class WedgeFold
{
public:
    explicit WedgeFold(int facets)
    {
        const double wedgeAngle = static_cast<float>(kFullTurn / facets);
        const double copyAngle = 2 * wedgeAngle;
        perCopy_ = 1 / copyAngle;
        farCos_ = std::cos(wedgeAngle);
        farSin_ = std::sin(wedgeAngle);
        // Copies from about -pi to pi, with one to spare at each end.
        lowest_ = -static_cast<int>(std::ceil(std::numbers::pi * perCopy_)) - 1;
        for (int k = lowest_; k <= -lowest_; ++k) {
            cos_.push_back(std::cos(k * copyAngle));
            sin_.push_back(std::sin(k * copyAngle));
        }
    }

    // The turn that brings a facet copy back onto the wedge.
    struct Copy
    {
        double c = 1;
        double s = 0;
    };

    // The copy whose base edge is nearest the direction of (x, y).
    Copy Nearest(double x, double y) const
    {
        // Rounded half up: the value lies within a few dozen copies of 0,
        // so truncation after adding 64 floors it.
        const int k = static_cast<int>(RoughDirection(y, x) * perCopy_ + 64.5) - 64;
        const std::size_t index = std::size_t(std::clamp(k - lowest_, 0, int(cos_.size()) - 1));
        return { cos_[index], sin_[index] };
    }

    // (x, y) relative to the centre into wedge coordinates (r, t), at the
    // same distance from the centre, with 0 <= t <= r tan(a). Neighbouring
    // pixels mostly lie in the same copy, so the copy of the pixel before
    // is tried first (a pixel's result does not depend on it beyond the
    // last bits of rounding on the edge between two copies).
    void Fold(double x, double y, Copy& copy, double& r, double& t) const
    {
        r = x * copy.c + y * copy.s;
        t = std::fabs(y * copy.c - x * copy.s);
        if (r < 0 || t * farCos_ > r * farSin_) {
            copy = Nearest(x, y);
            r = x * copy.c + y * copy.s;
            t = std::fabs(y * copy.c - x * copy.s);
            if (t * farCos_ > r * farSin_) {
                const double along = r * farCos_ + t * farSin_;
                const double reflectedR = 2 * along * farCos_ - r;
                t = std::fabs(2 * along * farSin_ - t);
                r = reflectedR;
            }
        }
    }

private:
    double perCopy_ = 0;
    double farCos_ = 1;
    double farSin_ = 0;
    int lowest_ = 0;
    std::vector<double> cos_;
    std::vector<double> sin_;
};

// One side of the source: a position along it, in pixels from its edge
// (pixel i covers i to i + 1), is reflected back across the edges into
// 0 .. size, so that the picture repeats mirrored on every side.
class SourceAxis
{
public:
    explicit SourceAxis(int size)
        : size_(size)
        , period_(2.0 * size)
        , perPeriod_(1 / period_)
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
        double inside = position;
        if (!(inside >= 0 && inside <= size_)) {
            inside -= period_ * std::floor(inside * perPeriod_);
            if (inside > size_)
                inside = period_ - inside;
            inside = std::clamp(inside, 0.0, double(size_));
        }
        // From -0.5 to size - 0.5: one more is positive, so truncation floors it.
        const double middle = inside - 0.5;
        const int first = static_cast<int>(middle + 1) - 1;
        const double fraction = middle - first;
        // fraction lies in [0, 1): adding a half and truncating rounds to
        // the nearest weight, without a call per pixel.
        const auto weight = static_cast<std::uint32_t>(
            fraction * kWeightOne + 0.5); // NOLINT(bugprone-incorrect-roundings)
        return { std::max(first, 0), std::min(first + 1, size_ - 1), weight };
    }

private:
    int size_;
    double period_;
    double perPeriod_;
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

void RenderSeamlessFill(
    const RenderState& state, const TBitmap& source, TBitmap& target, int threads)
{
    RenderSeamlessFillRows(state, source, target, 0, target.Height(), threads);
}

void RenderSeamlessFillRows(const RenderState& state, const TBitmap& source, TBitmap& target,
    int firstRow, int endRow, int threads)
{
    const int width = target.Width();
    const int height = target.Height();
    firstRow = std::clamp(firstRow, 0, height);
    endRow = std::clamp(endRow, firstRow, height);
    const std::uint32_t black = TCanvas::StoredColour(clBlack);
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
                row[x] = TCanvas::kOpaque
                    | Blend(upper[column.first], upper[column.second], lower[column.first],
                        lower[column.second], column.weight, line.weight);
            }
        }
    });
}

} // namespace zentriscal
