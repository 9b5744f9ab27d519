#pragma once

// The smooth render's sampler: every pixel of the kaleidoscope picture the
// mean of a grid of points spread over it, each point taken to the source
// by a geometry (the kaleidoscope's wedge copies, the fill's mirrored
// edges, ...), read there between the source's pixel middles and averaged
// in linear light. Internal to the engine: the renders of smooth_render.h
// and any further fold are written over it.

#include "graphics/image.h"
#include "mirror_axis.h"
#include "thread_bands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zentriscal {

// The points of a pixel: kSmoothGrid x kSmoothGrid of them, spread evenly,
// point (i, j) at (x + (i + 0.5) / 4, y + (j + 0.5) / 4) in pixel (x, y),
// which covers x to x + 1 and y to y + 1:
//
//       x            x + 1
//    y  +------------+
//       | .  .  .  . |    16 points, an eighth of a pixel in from the
//       | .  .  .  . |    sides and a quarter apart; none lies farther
//       | .  .  .  . |    than kFootprintReach from the middle
//       | .  .  .  . |
//       +------------+
inline constexpr int kSmoothGrid = 4;
inline constexpr int kSmoothPoints = kSmoothGrid * kSmoothGrid;
// (3/8) * sqrt(2), and a little more for the rounding of what is compared
// with it.
inline constexpr double kFootprintReach = 0.5304;

// sRGB codes and linear light: the decoding of every code, and the code
// nearest a linear value (nearest as a code, the sRGB curve's own rounding).
class LinearLight
{
public:
    static const LinearLight& Tables();

    float Decode(std::uint8_t code) const { return decode_[code]; }
    const float* DecodeTable() const { return decode_; }

    // The code whose decoding lies nearest, on the sRGB curve, to linear
    // (0 to 1; beyond them, 0 or 255).
    std::uint8_t Encode(float linear) const
    {
        const float clamped = std::min(std::max(linear, 0.0f), 1.0f);
        const int bin = std::min(static_cast<int>(clamped * float(kBins)), kBins - 1);
        // A bin spans less than one code: its values take its first code or
        // the next one.
        return static_cast<std::uint8_t>(first_[bin] + (clamped >= next_[bin] ? 1 : 0));
    }

#if defined(__SSE2__)
    // The codes of the first three lanes, as Encode gives them, in the low
    // three bytes (lane 0 the lowest).
    std::uint32_t EncodeLanes(__m128 linear) const
    {
        const __m128 clamped = _mm_min_ps(_mm_max_ps(linear, _mm_setzero_ps()), _mm_set1_ps(1.0f));
        const __m128i bins = _mm_cvttps_epi32(
            _mm_min_ps(_mm_mul_ps(clamped, _mm_set1_ps(float(kBins))), _mm_set1_ps(kBins - 1.0f)));
        alignas(16) float values[4];
        alignas(16) std::int32_t at[4];
        _mm_store_ps(values, clamped);
        _mm_store_si128(reinterpret_cast<__m128i*>(at), bins);
        std::uint32_t codes = 0;
        for (int lane = 0; lane < 3; ++lane)
            codes |= std::uint32_t(first_[at[lane]] + (values[lane] >= next_[at[lane]] ? 1 : 0))
                << (8 * lane);
        return codes;
    }
#endif

private:
    LinearLight();

    static constexpr int kBins = 4096;
    float decode_[256];
    // Of kBins equal steps of linear light from 0: the code nearest the
    // step's start, and the linear value from which the next code is
    // nearer (above every value for code 255).
    std::uint8_t first_[kBins];
    float next_[kBins];
};

// What lies beyond the source's edges: black (the kaleidoscope reads no
// colour there), the source mirrored (the fill), or its edge pixels drawn
// out (the tile, which reads the nearest pixel of the picture there).
enum class SourceEdges { Black, Mirrored, Clamped };

// The linear part of a pixel's map to the source: a point (dx, dy) from the
// pixel's middle lands at (xx dx + xy dy, yx dx + yy dy) from where the
// middle lands.
struct Turn
{
    double xx = 1;
    double xy = 0;
    double yx = 0;
    double yy = 1;
};

// Where one pixel of the kaleidoscope picture takes its colour from.
struct PixelPlace
{
    enum class Kind : std::uint8_t {
        // No point within kFootprintReach of the pixel's middle is painted.
        Nothing,
        // Every point within kFootprintReach of the middle is painted, and
        // lands at (sourceX, sourceY) + Turns()[turn] of its offset.
        Turned,
        // Anything else: each point is taken to the source on its own.
        Pieces,
    };
    Kind kind = Kind::Nothing;
    int turn = 0;
    double sourceX = 0;
    double sourceY = 0;
    // Turned: this pixel and the run - 1 pixels right of it land alike,
    // pixel k's middle at (sourceX, sourceY) + k (xx, yx) of the turn. The
    // row asks next for the pixel after the run.
    int run = 1;
};

// A geometry takes points of the kaleidoscope picture (pixel (x, y) covers
// x to x + 1 and y to y + 1) to points of the source (likewise: pixel i
// covers i to i + 1; its colour sits at its middle, i + 0.5). It offers:
//
//   SourceEdges Edges() const;              what lies beyond the source
//   const std::vector<Turn>& Turns() const; the linear parts of its pixels
//   Row RowAt(int y) const;                 a cursor along row y, made
//                                           afresh for every row:
//     PixelPlace Row::Pixel(int x);           pixel x of the row, its
//                                             middle (x + 0.5, y + 0.5),
//                                             and for a Turned pixel how
//                                             many from it land alike
//     bool Row::Point(double x, double y, double& sourceX, double& sourceY);
//                                             any point; false where
//                                             nothing is painted (black)
//
// A Row may remember what it found for the pixel before (the copy a fold
// used), so long as that changes no more than the last bits of rounding:
// every row is then the same whichever thread paints it. Pixel is asked
// once per pixel or run, from left to right; Point only for the points of
// Pieces pixels.

namespace smooth {

// A pixel's points, carried to the source by one turn: as exact offsets,
// and in 256ths of a pixel for the fast path, with the largest of those
// across and down.
struct TurnedPoints
{
    alignas(16) std::int16_t x256[kSmoothPoints];
    alignas(16) std::int16_t y256[kSmoothPoints];
    double x[kSmoothPoints];
    double y[kSmoothPoints];
    int reachX256 = 0;
    int reachY256 = 0;
};

// A value from 0 up rounded to the nearest whole number, halves up:
// truncation of a positive value floors it, without a call per point.
inline int RoundUp(double value)
{
    return static_cast<int>(value + 0.5); // NOLINT(bugprone-incorrect-roundings)
}

// How far the points of column (or row) `step` of the grid lie from the
// pixel's middle: -3/8, -1/8, 1/8 or 3/8.
inline double PointOffset(int step)
{
    return (step + 0.5) / kSmoothGrid - 0.5;
}

// Where a pixel's points lie in a block of source pixels, in 256ths of a
// pixel past the middle of its first column and row.
struct BlockPoints
{
    alignas(16) std::int16_t x256[kSmoothPoints];
    alignas(16) std::int16_t y256[kSmoothPoints];
};

// A pixel's points in the source, one by one, and which of them are painted.
struct SourcePoints
{
    double x[kSmoothPoints];
    double y[kSmoothPoints];
    bool painted[kSmoothPoints];
};

inline std::vector<TurnedPoints> CarryPoints(const std::vector<Turn>& turns)
{
    std::vector<TurnedPoints> carried(turns.size());
    for (std::size_t k = 0; k < turns.size(); ++k) {
        const Turn& turn = turns[k];
        TurnedPoints& points = carried[k];
        for (int j = 0; j < kSmoothGrid; ++j)
            for (int i = 0; i < kSmoothGrid; ++i) {
                const int point = j * kSmoothGrid + i;
                const double dx = PointOffset(i);
                const double dy = PointOffset(j);
                points.x[point] = turn.xx * dx + turn.xy * dy;
                points.y[point] = turn.yx * dx + turn.yy * dy;
                points.x256[point] = static_cast<std::int16_t>(std::lround(points.x[point] * 256));
                points.y256[point] = static_cast<std::int16_t>(std::lround(points.y[point] * 256));
                points.reachX256 = std::max(points.reachX256, std::abs(int(points.x256[point])));
                points.reachY256 = std::max(points.reachY256, std::abs(int(points.y256[point])));
            }
    }
    return carried;
}

// The weights of the fast path: every point's bilinear weights in 256ths
// each way, summed over the pixel's 16 points, for a block of source
// pixels. They add up to exactly 16 * 256 * 256.
inline constexpr float kWeightScale = 1.0f / float(kSmoothPoints * 256 * 256);

#if defined(__SSE2__)
// The bilinear weights of 8 points for each of Size source pixel columns
// (or rows) whose middles lie 256ths apart, the points lying from the first
// middle to short of the last: each weight is 256 less the point's distance
// from the middle, at least 0. For a point at p, column 0 takes 256 - p
// (at least 0), the last column p - 256 (Size - 2) (at least 0) and a
// middle column the rest: the lesser of the distances to its neighbours'
// middles, at least 0.
template <int Size> void Tents(__m128i positions, __m128i (&weights)[Size])
{
    const auto at = [](int value) { return _mm_set1_epi16(static_cast<std::int16_t>(value)); };
    weights[0] = _mm_subs_epu16(at(256), positions);
    weights[Size - 1] = _mm_subs_epu16(positions, at(256 * (Size - 2)));
    for (int k = 1; k < Size - 1; ++k)
        weights[k] = _mm_min_epi16(_mm_subs_epu16(positions, at(256 * (k - 1))),
            _mm_subs_epu16(at(256 * (k + 1)), positions));
}

// The sums of the four lanes of a, b, c and d, in that order.
inline __m128i SumLanes(__m128i a, __m128i b, __m128i c, __m128i d)
{
    // a0+a2 b0+b2 a1+a3 b1+b3, and the same of c and d.
    const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
    const __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
    return _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
}

// The four lanes of a, b and c each added, (v0 + v2) + (v1 + v3), into
// the first three lanes.
inline __m128 SumEachLanes(__m128 a, __m128 b, __m128 c)
{
    // a0+a2 b0+b2 a1+a3 b1+b3, and c0+c2 0 c1+c3 0.
    const __m128 ab = _mm_add_ps(_mm_unpacklo_ps(a, b), _mm_unpackhi_ps(a, b));
    const __m128 zero = _mm_setzero_ps();
    const __m128 c0 = _mm_add_ps(_mm_unpacklo_ps(c, zero), _mm_unpackhi_ps(c, zero));
    return _mm_add_ps(_mm_movelh_ps(ab, c0), _mm_movehl_ps(c0, ab));
}
#endif

} // namespace smooth

// Paints rows with the points of each pixel taken to the source by a
// geometry. A pixel whose points all land by one turn well inside the
// source is worked out in one go: the points' positions in 256ths of a
// pixel, their bilinear weights summed over the block of 3 x 3 (or, when
// the points straddle more, 4 x 4) source pixels round them, in vector
// registers, then one weighted sum of those pixels' linear light per
// channel. Every other pixel takes its points one by one.
template <class Geometry> class SmoothSampler
{
public:
    SmoothSampler(const Geometry& geometry, const Image& source)
        : geometry_(geometry)
        , source_(source)
        , width_(source.Width())
        , height_(source.Height())
        , blockEndX_(source.Width() - 3.0)
        , blockEndY_(source.Height() - 3.0)
        , across_(source.Width())
        , down_(source.Height())
        , light_(LinearLight::Tables())
        , carried_(smooth::CarryPoints(geometry.Turns()))
    { }

    void PaintRow(int y, std::uint32_t* out, int width) const
    {
        typename Geometry::Row row = geometry_.RowAt(y);
        for (int x = 0; x < width; ++x) {
            PixelPlace place = row.Pixel(x);
            switch (place.kind) {
            case PixelPlace::Kind::Nothing:
                out[x] = Canvas::kOpaque;
                break;
            case PixelPlace::Kind::Turned: {
                const Turn& turn = geometry_.Turns()[std::size_t(place.turn)];
                const double startX = place.sourceX;
                const double startY = place.sourceY;
                const int end = std::min(x + place.run, width);
                for (int k = 0; x < end; ++x, ++k) {
                    place.sourceX = startX + k * turn.xx;
                    place.sourceY = startY + k * turn.yx;
                    out[x] = TurnedPixel(place);
                }
                --x;
                break;
            }
            case PixelPlace::Kind::Pieces:
                out[x] = PiecesPixel(row, x, y);
                break;
            }
        }
    }

private:
    std::uint32_t TurnedPixel(const PixelPlace& place) const
    {
        const smooth::TurnedPoints& points = carried_[std::size_t(place.turn)];
        // The block from (baseX, baseY) starts left of and above every
        // point's left and upper neighbour, with room for rounding: the
        // points lie 1 to 2 * reach + 257 256ths past its first middles.
        const double fromX = place.sourceX - 0.5 - (points.reachX256 + 1) / 256.0;
        const double fromY = place.sourceY - 0.5 - (points.reachY256 + 1) / 256.0;
        if (fromX >= 0 && fromY >= 0 && fromX < blockEndX_ && fromY < blockEndY_) {
            const int baseX = static_cast<int>(fromX);
            const int baseY = static_cast<int>(fromY);
            const int middleX = smooth::RoundUp((place.sourceX - 0.5 - baseX) * 256);
            const int middleY = smooth::RoundUp((place.sourceY - 0.5 - baseY) * 256);
            // Points short of the third middle need no fourth column or row.
            if (middleX + points.reachX256 < 512 && middleY + points.reachY256 < 512)
                return BlockPixel<3>(points.x256, points.y256, middleX, middleY, baseX, baseY);
            return BlockPixel<4>(points.x256, points.y256, middleX, middleY, baseX, baseY);
        }
        if (geometry_.Edges() == SourceEdges::Black
            && (place.sourceX + kFootprintReach <= 0 || place.sourceY + kFootprintReach <= 0
                || place.sourceX - kFootprintReach >= width_
                || place.sourceY - kFootprintReach >= height_))
            return Canvas::kOpaque;
        smooth::SourcePoints at;
        for (int point = 0; point < kSmoothPoints; ++point) {
            at.x[point] = place.sourceX + points.x[point];
            at.y[point] = place.sourceY + points.y[point];
            at.painted[point] = true;
        }
        return PointsPixel(at);
    }

    // A pixel whose points the geometry takes to the source one by one.
    std::uint32_t PiecesPixel(typename Geometry::Row& row, int x, int y) const
    {
        smooth::SourcePoints at;
        for (int j = 0; j < kSmoothGrid; ++j)
            for (int i = 0; i < kSmoothGrid; ++i) {
                const int point = j * kSmoothGrid + i;
                at.painted[point] = row.Point(x + 0.5 + smooth::PointOffset(i),
                    y + 0.5 + smooth::PointOffset(j), at.x[point], at.y[point]);
            }
        return PointsPixel(at);
    }

    // The pixel of these points: still worked out in one go, the points
    // that paint nothing left out, when those that do lie close together
    // well inside the source (a seam of the fold or the wedge's reach
    // crosses the pixel, or the source's edge lies just beyond them); else
    // point by point.
    std::uint32_t PointsPixel(smooth::SourcePoints& at) const
    {
        double fromX = width_;
        double fromY = height_;
        double toX = 0;
        double toY = 0;
        bool any = false;
        for (int point = 0; point < kSmoothPoints; ++point) {
            if (!at.painted[point])
                continue;
            if (geometry_.Edges() == SourceEdges::Black) {
                at.painted[point] = at.x[point] >= 0 && at.x[point] < width_ && at.y[point] >= 0
                    && at.y[point] < height_;
                if (!at.painted[point])
                    continue;
            } else if (geometry_.Edges() == SourceEdges::Mirrored) {
                at.x[point] = across_.Inside(at.x[point]);
                at.y[point] = down_.Inside(at.y[point]);
            } else {
                // Within the edge pixels' outer halves a point reads the
                // edge pixel alone, as it does from anywhere beyond them.
                at.x[point] = std::clamp(at.x[point], 0.0, double(width_));
                at.y[point] = std::clamp(at.y[point], 0.0, double(height_));
            }
            any = true;
            fromX = std::min(fromX, at.x[point] - 0.5);
            fromY = std::min(fromY, at.y[point] - 0.5);
            toX = std::max(toX, at.x[point] - 0.5);
            toY = std::max(toY, at.y[point] - 0.5);
        }
        if (!any)
            return Canvas::kOpaque;
        if (fromX >= 0 && fromY >= 0 && fromX < blockEndX_ && fromY < blockEndY_) {
            const int baseX = static_cast<int>(fromX);
            const int baseY = static_cast<int>(fromY);
            if (toX - baseX < 2.99 && toY - baseY < 2.99) {
                // Positions from 0 to short of the last middle; the points
                // that paint nothing weigh nothing.
                smooth::BlockPoints block;
                alignas(16) std::int16_t mask[kSmoothPoints];
                for (int point = 0; point < kSmoothPoints; ++point) {
                    const bool painted = at.painted[point];
                    block.x256[point] = painted ? static_cast<std::int16_t>(
                                            smooth::RoundUp((at.x[point] - 0.5 - baseX) * 256))
                                                : std::int16_t(0);
                    block.y256[point] = painted ? static_cast<std::int16_t>(
                                            smooth::RoundUp((at.y[point] - 0.5 - baseY) * 256))
                                                : std::int16_t(0);
                    mask[point] = painted ? std::int16_t(-1) : std::int16_t(0);
                }
                if (toX - baseX < 1.99 && toY - baseY < 1.99)
                    return BlockPixel<3>(block.x256, block.y256, 0, 0, baseX, baseY, mask);
                return BlockPixel<4>(block.x256, block.y256, 0, 0, baseX, baseY, mask);
            }
        }
        float sum[3] = { 0, 0, 0 };
        for (int point = 0; point < kSmoothPoints; ++point)
            if (at.painted[point])
                AddPoint(at.x[point], at.y[point], sum);
        return Finish(sum);
    }

    // Adds the light of one point at (sourceX, sourceY), inside the source
    // (0 to the size, the size itself included), read bilinearly between
    // the middles of the four pixels round it (a pixel index beyond the
    // picture taken as its edge pixel), weighted 256 * 256.
    void AddPoint(double sourceX, double sourceY, float (&sum)[3]) const
    {
        // From -0.5 to the size less 0.5, in 256ths, rounded.
        const int atX = static_cast<int>(std::floor((sourceX - 0.5) * 256 + 0.5));
        const int atY = static_cast<int>(std::floor((sourceY - 0.5) * 256 + 0.5));
        const int leftX = atX >> 8;
        const int upperY = atY >> 8;
        const int weightX = atX & 255;
        const int weightY = atY & 255;
        const int columns[2]
            = { std::clamp(leftX, 0, width_ - 1), std::clamp(leftX + 1, 0, width_ - 1) };
        const int rows[2]
            = { std::clamp(upperY, 0, height_ - 1), std::clamp(upperY + 1, 0, height_ - 1) };
        const int across[2] = { 256 - weightX, weightX };
        const int down[2] = { 256 - weightY, weightY };
        for (int r = 0; r < 2; ++r) {
            const std::uint32_t* line = source_.ScanLine(rows[r]);
            for (int c = 0; c < 2; ++c) {
                const float weight = float(across[c] * down[r]);
                const std::uint32_t pixel = line[columns[c]];
                for (int channel = 0; channel < 3; ++channel)
                    sum[channel] += weight
                        * light_.Decode(static_cast<std::uint8_t>(pixel >> (8 * channel)));
            }
        }
    }

    std::uint32_t Finish(const float (&sum)[3]) const
    {
        std::uint32_t colour = Canvas::kOpaque;
        for (int channel = 0; channel < 3; ++channel)
            colour |= std::uint32_t(light_.Encode(sum[channel] * smooth::kWeightScale))
                << (8 * channel);
        return colour;
    }

    // The fast path: the Size x Size source pixels from (baseX, baseY),
    // inside the picture, weighted by the points at (x256 + shiftX, y256 +
    // shiftY) 256ths of a pixel past the middle of column baseX and row
    // baseY, each short of the last middle: every point's four neighbours
    // lie in the block. With a mask, the points whose mask is 0 (not -1)
    // weigh nothing.
    template <int Size>
    [[gnu::always_inline]] std::uint32_t BlockPixel(const std::int16_t* x256,
        const std::int16_t* y256, int shiftX, int shiftY, int baseX, int baseY,
        const std::int16_t* mask = nullptr) const
    {
        static_assert(Size == 3 || Size == 4);
        const float* decode = light_.DecodeTable();
        const std::uint8_t* rows[Size];
        for (int r = 0; r < Size; ++r)
            rows[r] = reinterpret_cast<const std::uint8_t*>(source_.ScanLine(baseY + r) + baseX);
#if defined(__SSE2__)
        using namespace smooth;
        const auto load = [](const std::int16_t* lanes, int shift) {
            return _mm_add_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes)),
                _mm_set1_epi16(static_cast<std::int16_t>(shift)));
        };
        __m128i columns0[Size];
        __m128i columns1[Size];
        __m128i rows0[Size];
        __m128i rows1[Size];
        Tents<Size>(load(x256, shiftX), columns0);
        Tents<Size>(load(x256 + 8, shiftX), columns1);
        Tents<Size>(load(y256, shiftY), rows0);
        Tents<Size>(load(y256 + 8, shiftY), rows1);
        if (mask) {
            const __m128i mask0 = load(mask, 0);
            const __m128i mask1 = load(mask + 8, 0);
            for (int r = 0; r < Size; ++r) {
                rows0[r] = _mm_and_si128(rows0[r], mask0);
                rows1[r] = _mm_and_si128(rows1[r], mask1);
            }
        }
        __m128 sums[3] = { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
#pragma GCC unroll 4
        for (int r = 0; r < Size; ++r) {
            __m128i cells[4] = { _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                _mm_setzero_si128() };
#pragma GCC unroll 4
            for (int c = 0; c < Size; ++c)
                cells[c] = _mm_add_epi32(
                    _mm_madd_epi16(rows0[r], columns0[c]), _mm_madd_epi16(rows1[r], columns1[c]));
            const __m128 weights
                = _mm_cvtepi32_ps(SumLanes(cells[0], cells[1], cells[2], cells[3]));
#pragma GCC unroll 3
            for (int channel = 0; channel < 3; ++channel) {
                const std::uint8_t* p = rows[r] + channel;
                const __m128 linear = _mm_setr_ps(
                    decode[p[0]], decode[p[4]], decode[p[8]], Size == 4 ? decode[p[12]] : 0.0f);
                sums[channel] = _mm_add_ps(sums[channel], _mm_mul_ps(weights, linear));
            }
        }
        return Canvas::kOpaque
            | light_.EncodeLanes(
                _mm_mul_ps(SumEachLanes(sums[0], sums[1], sums[2]), _mm_set1_ps(kWeightScale)));
#else
        int grid[Size][4] = {};
        for (int point = 0; point < kSmoothPoints; ++point) {
            if (mask && mask[point] == 0)
                continue;
            const int x = x256[point] + shiftX;
            const int y = y256[point] + shiftY;
            for (int r = 0; r < Size; ++r)
                for (int c = 0; c < Size; ++c)
                    grid[r][c] += std::max(0, 256 - std::abs(y - 256 * r))
                        * std::max(0, 256 - std::abs(x - 256 * c));
        }
        float channels[3];
        for (int channel = 0; channel < 3; ++channel) {
            float lanes[4] = { 0, 0, 0, 0 };
            for (int r = 0; r < Size; ++r)
                for (int c = 0; c < 4; ++c)
                    lanes[c]
                        += float(grid[r][c]) * (c < Size ? decode[rows[r][4 * c + channel]] : 0.0f);
            channels[channel] = (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
        }
        return Finish(channels);
#endif
    }

    const Geometry& geometry_;
    const Image& source_;
    int width_;
    int height_;
    // A block of 4 x 4 pixels from (baseX, baseY) lies inside the source
    // for baseX + 3 < width, that is for positions short of these.
    double blockEndX_;
    double blockEndY_;
    MirrorAxis across_;
    MirrorAxis down_;
    const LinearLight& light_;
    std::vector<smooth::TurnedPoints> carried_;
};

// Paints the rows firstRow to endRow - 1 of target by the geometry, from
// source, the rows handed out a few at a time to `threads` threads (the
// calling thread among them): every pixel is worked out on its own, so the
// picture is the same for any number of threads and for any split into
// bands. A source without pixels paints the rows black. progress, when
// given, is called on the calling thread with the share of the rows done.
template <class Geometry>
void RenderSmoothRows(const Geometry& geometry, const Image& source, Image& target, int firstRow,
    int endRow, int threads, const std::function<void(double)>& progress = {})
{
    const int width = target.Width();
    firstRow = std::clamp(firstRow, 0, target.Height());
    endRow = std::clamp(endRow, firstRow, target.Height());
    if (source.Width() == 0 || source.Height() == 0) {
        for (int y = firstRow; y < endRow; ++y)
            std::fill(target.ScanLine(y), target.ScanLine(y) + width, Canvas::kOpaque);
        return;
    }

    const SmoothSampler<Geometry> sampler(geometry, source);
    constexpr int kRowsAtATime = 8;
    const int rows = endRow - firstRow;
    std::atomic<int> next { firstRow };
    const auto work = [&](int worker) {
        for (;;) {
            const int first = next.fetch_add(kRowsAtATime, std::memory_order_relaxed);
            if (first >= endRow)
                return;
            const int end = std::min(first + kRowsAtATime, endRow);
            for (int y = first; y < end; ++y)
                sampler.PaintRow(y, target.ScanLine(y), width);
            if (worker == 0 && progress)
                progress(double(end - firstRow) / double(rows));
        }
    };
    threads = std::clamp(threads, 1, std::max(1, (rows + kRowsAtATime - 1) / kRowsAtATime));
    std::vector<std::jthread> helpers = StartBandThreads(threads, work);
    work(0);
    helpers.clear(); // joins
    if (progress)
        progress(1.0);
}

} // namespace zentriscal
