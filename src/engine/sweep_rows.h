#pragma once

// The painting of one row of the kaleidoscope sweep, shared by the sweep on
// one thread (kaleidoscope_sweep.cpp) and the sweep whose rows are shared
// among threads (parallel_sweep.cpp). Internal to the engine.

#include "graphics/canvas.h"
#include "kaleidoscope_sweep.h"
#include "pixel_index.h"
#include "render_state.h"

#include <cmath>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zentriscal::sweep_rows {

// What a row takes from around it: the two pictures, the kaleidoscope's
// centre and the wedge's apex and turn. Nothing of it changes during a row.
struct SweepView
{
    Canvas::PixelAccess source;
    Canvas::PixelAccess target;
    int sourceHalfWidth;
    double targetHalfWidth;
    double targetHalfHeight;
    double sinRotation;
    double cosRotation;
    double apexX;
    double apexY;
};

inline SweepView ViewOf(const RenderState& state, Canvas::PixelAccess source, int sourceWidth,
    Canvas::PixelAccess target, int targetWidth, int targetHeight)
{
    return SweepView {
        .source = source,
        .target = target,
        .sourceHalfWidth = sourceWidth / 2,
        .targetHalfWidth = static_cast<double>(targetWidth / 2),
        .targetHalfHeight = static_cast<double>(targetHeight / 2),
        .sinRotation = std::sin(static_cast<double>(state.rotation)),
        .cosRotation = std::cos(static_cast<double>(state.rotation)),
        .apexX = state.centerX,
        .apexY = state.centerY,
    };
}

inline SweepView ViewOf(const RenderState& state, const Canvas& source, int sourceWidth,
    const Canvas& target, int targetWidth, int targetHeight)
{
    return ViewOf(state, source.Access(), sourceWidth, target.Access(), targetWidth, targetHeight);
}

// The wedge's slope and the step turn, from the facet count, as a render
// works them out when it starts.
inline void StartSweep(RenderState& state)
{
    const float wedgeAngle = static_cast<float>(kFullTurn / state.facetCount);
    state.wedgeSlope = static_cast<float>(std::tan(static_cast<double>(wedgeAngle)));
    state.stepCos = static_cast<float>(std::cos(2 * static_cast<double>(wedgeAngle)));
    state.stepSin = static_cast<float>(std::sin(2 * static_cast<double>(wedgeAngle)));
}

// The samples of the row at r that are painted: those with
// t <= r * wedgeSlope (the exact product), and of those only the ones with
// t <= lastT, so that a caller can leave out the far part of a row.
struct RowSamples
{
    double farEdge;
    double lastT = std::numeric_limits<double>::infinity();

    bool Holds(float t) const
    {
        const double td = t;
        return farEdge >= td && lastT >= td;
    }
};

// The source position a sample reads, summed from left to right in double
// precision and truncated to a pixel.
struct SourcePixel
{
    int x;
    int y;
};

inline SourcePixel SamplePosition(const SweepView& view, double r, double t)
{
    const int y = TruncToPixel(view.sinRotation * r + view.cosRotation * t + view.apexY);
    const int x = TruncToPixel(view.cosRotation * r - view.sinRotation * t + view.apexX);
    return { x, y };
}

// The colour a sample takes from the source: the pixel at its position.
inline Colour SampleSourceColour(const SweepView& view, double r, double t)
{
    const SourcePixel at = SamplePosition(view, r, t);
    return view.source.GetPixel(at.x, at.y);
}

// Which landing pixels a row paints: every one, or (for a row shared with
// other threads) only those its filter accepts. A filter sees the pixel's
// indexes before the picture's bounds test.
struct PaintEveryPixel
{
    bool operator()(int, int) const { return true; }
};

// Pixels by their squared distance from the kaleidoscope's centre, in
// whole pixels: the same pixel is always in or out.
struct Zone
{
    Canvas::PixelAccess target { nullptr, 0, 0 };
    int centreX;
    int centreY;
    std::int64_t radiusSquared; // the zone: distance^2 < radiusSquared

    bool Contains(int x, int y) const
    {
        const std::int64_t u = std::int64_t(x) - centreX;
        const std::int64_t v = std::int64_t(y) - centreY;
        return u * u + v * v < radiusSquared;
    }
};
struct OutsideZone
{
    Zone zone;
    bool operator()(int x, int y) const { return zone.target.Inside(x, y) && !zone.Contains(x, y); }
};
struct InsideZone
{
    Zone zone;
    bool operator()(int x, int y) const { return zone.target.Inside(x, y) && zone.Contains(x, y); }
};

// What a row does with its samples: a painter gives each sample's colour
// and paints it where its copies land. The sweep's painter reads the
// source and paints the kaleidoscope; others record where samples land.
template <class PixelFilter = PaintEveryPixel> struct SourceToTarget
{
    SweepView view;
    PixelFilter paints {};

    Colour SampleColour(double r, double t) const { return SampleSourceColour(view, r, t); }
    void Paint(int x, int y, Colour colour) const
    {
        if (paints(x, y))
            view.target.SetPixel(x, y, colour);
    }
};

// One row of the sweep at r, one sample and one facet step after the other:
// its samples by increasing t, each painted facet step by facet step, wedge
// point before mirror point. Returns false when a facet step sees a stop
// request. SweepRow below paints the same pixels faster where it can; this
// one serves facet counts beyond its batches, processors without SSE2, and
// tests that hold the two side by side.
template <class Painter>
bool SweepRowOneByOne(const RenderState& state, const SweepView& view, float r,
    const RowSamples& samples, const Painter& painter)
{
    const double rr = r;
    const double cosStep = state.stepCos;
    const double sinStep = state.stepSin;

    float t = 0;
    while (samples.Holds(t)) {
        const double td = t;
        const Colour sampleColour = painter.SampleColour(rr, td);

        float wedgeX = r;
        float wedgeY = t;
        float mx = r;
        float my = -t;
        float k = 0;
        while (static_cast<double>(state.facetCount) > static_cast<double>(k)) {
            const float turnedX
                = static_cast<float>(double(wedgeX) * cosStep - double(wedgeY) * sinStep);
            const float turnedY
                = static_cast<float>(double(wedgeX) * sinStep + double(wedgeY) * cosStep);
            wedgeX = turnedX;
            wedgeY = turnedY;
            if (state.stopFlag == 1)
                return false;
            painter.Paint(TruncToPixel(view.targetHalfWidth + wedgeX),
                TruncToPixel(view.targetHalfHeight + wedgeY), sampleColour);
            const float mirroredX = static_cast<float>(double(mx) * cosStep - double(my) * sinStep);
            const float mirroredY = static_cast<float>(double(mx) * sinStep + double(my) * cosStep);
            mx = mirroredX;
            my = mirroredY;
            painter.Paint(TruncToPixel(view.targetHalfWidth + mx),
                TruncToPixel(view.targetHalfHeight + my), sampleColour);
            k = static_cast<float>(double(k) + 2.0);
        }
        t = static_cast<float>(td + 0.5);
    }
    return true;
}

#if defined(__SSE2__)
// A coordinate of a sample's wedge point and of its mirror point, side by
// side, in double precision: the two are turned by the same arithmetic,
// so one instruction does both.
struct PointPair
{
    __m128d v; // { wedge, mirror }
};
inline PointPair MakePair(float wedge, float mirror)
{
    return { _mm_set_pd(static_cast<double>(mirror), static_cast<double>(wedge)) };
}
inline PointPair SamePair(double value)
{
    return { _mm_set1_pd(value) };
}
inline PointPair operator*(PointPair a, PointPair b)
{
    return { _mm_mul_pd(a.v, b.v) };
}
inline PointPair operator+(PointPair a, PointPair b)
{
    return { _mm_add_pd(a.v, b.v) };
}
inline PointPair operator-(PointPair a, PointPair b)
{
    return { _mm_sub_pd(a.v, b.v) };
}
// Both values rounded to single precision, as a store into a float rounds.
inline PointPair RoundToFloat(PointPair a)
{
    return { _mm_cvtps_pd(_mm_cvtpd_ps(a.v)) };
}
// Both positions truncated toward zero into pixels[0] (wedge) and
// pixels[1] (mirror). The instruction gives INT_MIN for NaN and for
// values beyond the int range, just as TruncToPixel does.
inline void StorePixels(PointPair a, int (&pixels)[2])
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels), _mm_cvttpd_epi32(a.v));
}

// The faster row. Within a row nothing but the row itself runs (the
// checkpoint comes only between rows), so facetCount and stopFlag keep their
// values through it, and where a sample's copies land depends on nothing the
// painting changes. The row therefore works out the landing pixels of
// kBatch samples at once, their turns interleaved so that the processor
// overlaps them, and then reads and paints those samples one after the
// other, in the order above: every pixel is that of SweepRowOneByOne.
inline constexpr int kBatch = 8;
inline constexpr int kMaxSteps = 16; // facet counts up to 32

// How many facet steps each sample takes with this facet count, counted as
// the painting counts them.
struct FacetSteps
{
    int count = 0;
    bool fit = true; // false: more than kMaxSteps
};

inline FacetSteps CountFacetSteps(std::int32_t facets)
{
    FacetSteps steps;
    float k = 0;
    while (static_cast<double>(facets) > static_cast<double>(k)) {
        if (steps.count == kMaxSteps)
            return FacetSteps { 0, false };
        ++steps.count;
        k = static_cast<float>(double(k) + 2.0);
    }
    return steps;
}

// The landing pixels of one batch: for facet step k and sample j, point 0
// the wedge point, point 1 the mirror point.
struct BatchPixels
{
    alignas(64) int x[kMaxSteps][kBatch][2];
    alignas(64) int y[kMaxSteps][kBatch][2];
};

inline void LandBatch(float r, const float (&t)[kBatch], int steps, double cosStep, double sinStep,
    const SweepView& view, BatchPixels& out)
{
    const PointPair cosPair = SamePair(cosStep);
    const PointPair sinPair = SamePair(sinStep);
    const PointPair halfWidth = SamePair(view.targetHalfWidth);
    const PointPair halfHeight = SamePair(view.targetHalfHeight);
    PointPair x[kBatch];
    PointPair y[kBatch];
    for (int j = 0; j < kBatch; ++j) {
        x[j] = MakePair(r, r);
        y[j] = MakePair(t[j], -t[j]);
    }
    for (int k = 0; k < steps; ++k) {
        for (int j = 0; j < kBatch; ++j) {
            const PointPair turnedX = RoundToFloat(x[j] * cosPair - y[j] * sinPair);
            const PointPair turnedY = RoundToFloat(x[j] * sinPair + y[j] * cosPair);
            x[j] = turnedX;
            y[j] = turnedY;
            StorePixels(halfWidth + turnedX, out.x[k][j]);
            StorePixels(halfHeight + turnedY, out.y[k][j]);
        }
    }
}

#if defined(__x86_64__)
// The same for processors with AVX-512: four samples' wedge and mirror
// points side by side in a register of eight doubles, turned by the same
// products and sums in the same order and rounded alike. The conversions
// are the masked forms with every lane taken (the same instructions).
__attribute__((target("avx2,avx512f"))) inline void LandBatchAvx512(float r,
    const float (&t)[kBatch], int steps, double cosStep, double sinStep, const SweepView& view,
    BatchPixels& out)
{
    const __mmask8 all = 0xFF;
    const __m512d cosAll = _mm512_set1_pd(cosStep);
    const __m512d sinAll = _mm512_set1_pd(sinStep);
    const __m512d halfWidth = _mm512_set1_pd(view.targetHalfWidth);
    const __m512d halfHeight = _mm512_set1_pd(view.targetHalfHeight);
    // Two registers of four samples each, turned side by side: each
    // step's products wait for the step before, so the two chains overlap.
    __m512d x[2];
    __m512d y[2];
    for (int half = 0; half < 2; ++half) {
        const float* four = t + 4 * half;
        x[half] = _mm512_set1_pd(static_cast<double>(r));
        y[half] = _mm512_set_pd(static_cast<double>(-four[3]), static_cast<double>(four[3]),
            static_cast<double>(-four[2]), static_cast<double>(four[2]),
            static_cast<double>(-four[1]), static_cast<double>(four[1]),
            static_cast<double>(-four[0]), static_cast<double>(four[0]));
    }
    for (int k = 0; k < steps; ++k) {
        for (int half = 0; half < 2; ++half) {
            const __m512d turnedX = _mm512_maskz_cvtps_pd(all,
                _mm512_maskz_cvtpd_ps(all,
                    _mm512_sub_pd(_mm512_mul_pd(x[half], cosAll), _mm512_mul_pd(y[half], sinAll))));
            const __m512d turnedY = _mm512_maskz_cvtps_pd(all,
                _mm512_maskz_cvtpd_ps(all,
                    _mm512_add_pd(_mm512_mul_pd(x[half], sinAll), _mm512_mul_pd(y[half], cosAll))));
            x[half] = turnedX;
            y[half] = turnedY;
            _mm256_store_si256(reinterpret_cast<__m256i*>(out.x[k][4 * half]),
                _mm512_maskz_cvttpd_epi32(all, _mm512_add_pd(halfWidth, turnedX)));
            _mm256_store_si256(reinterpret_cast<__m256i*>(out.y[k][4 * half]),
                _mm512_maskz_cvttpd_epi32(all, _mm512_add_pd(halfHeight, turnedY)));
        }
    }
}

// Which landing pixels inside the target a painter paints, for painting by
// places: every one (no zone), or those outside or inside a zone.
struct PlaceRule
{
    const Zone* zone = nullptr;
    bool insideZone = false;
};
inline PlaceRule RuleOf(const PaintEveryPixel& /*every*/)
{
    return {};
}
inline PlaceRule RuleOf(const OutsideZone& outside)
{
    return { &outside.zone, false };
}
inline PlaceRule RuleOf(const InsideZone& inside)
{
    return { &inside.zone, true };
}

// The landing pixels' places in the target's pixels, or kOutside for a
// pixel beyond the target or one the rule leaves out, sixteen at a time.
inline constexpr std::uint32_t kOutside = 0xFFFFFFFF;
__attribute__((target("avx2,avx512f"))) inline void LandingPlacesAvx512(const BatchPixels& land,
    int steps, const Canvas::PixelAccess& target, const PlaceRule& rule,
    std::uint32_t (&places)[kMaxSteps][kBatch][2])
{
    const __m512i width = _mm512_set1_epi32(target.Width());
    const __m512i height = _mm512_set1_epi32(target.Height());
    const __m512i outside = _mm512_set1_epi32(-1);
    const Zone zone = rule.zone ? *rule.zone : Zone {};
    const __m512i centreX = _mm512_set1_epi32(zone.centreX);
    const __m512i centreY = _mm512_set1_epi32(zone.centreY);
    const __m512i radiusSquared = _mm512_set1_epi64(zone.radiusSquared);
    for (int k = 0; k < steps; ++k) {
        const __m512i x = _mm512_load_si512(land.x[k]);
        const __m512i y = _mm512_load_si512(land.y[k]);
        __mmask16 chosen = _mm512_cmplt_epu32_mask(x, width) & _mm512_cmplt_epu32_mask(y, height);
        if (rule.zone) {
            // The squared distance in 64 bits, as Zone::Contains works it
            // out, for the pixels inside the target (whose differences
            // from the centre fit in 32 bits).
            const __m512i u = _mm512_sub_epi32(x, centreX);
            const __m512i v = _mm512_sub_epi32(y, centreY);
            // The masked forms with every lane taken (the same instructions,
            // which GCC 12 does not take for reads of undefined values).
            const __mmask8 all = 0xFF;
            const __m512i lowU
                = _mm512_maskz_cvtepi32_epi64(all, _mm512_maskz_extracti64x4_epi64(all, u, 0));
            const __m512i lowV
                = _mm512_maskz_cvtepi32_epi64(all, _mm512_maskz_extracti64x4_epi64(all, v, 0));
            const __m512i highU
                = _mm512_maskz_cvtepi32_epi64(all, _mm512_maskz_extracti64x4_epi64(all, u, 1));
            const __m512i highV
                = _mm512_maskz_cvtepi32_epi64(all, _mm512_maskz_extracti64x4_epi64(all, v, 1));
            const __m512i low = _mm512_add_epi64(
                _mm512_maskz_mul_epi32(all, lowU, lowU), _mm512_maskz_mul_epi32(all, lowV, lowV));
            const __m512i high = _mm512_add_epi64(_mm512_maskz_mul_epi32(all, highU, highU),
                _mm512_maskz_mul_epi32(all, highV, highV));
            const auto contains = static_cast<__mmask16>(_mm512_cmplt_epi64_mask(low, radiusSquared)
                | (unsigned(_mm512_cmplt_epi64_mask(high, radiusSquared)) << 8));
            chosen
                = static_cast<__mmask16>(rule.insideZone ? chosen & contains : chosen & ~contains);
        }
        const __m512i offset = _mm512_add_epi32(_mm512_mullo_epi32(y, width), x);
        _mm512_store_si512(places[k], _mm512_mask_blend_epi32(chosen, outside, offset));
    }
}

// Whether a painter can paint by places: the sweep's painters of the
// kaleidoscope.
template <class Painter> inline constexpr bool kPaintsByPlaces = false;
template <class Filter> inline constexpr bool kPaintsByPlaces<SourceToTarget<Filter>> = true;

// A batch painted as SweepRow paints it, for a painter of the
// kaleidoscope: the places of the landing pixels it paints worked out
// sixteen at a time, then each sample's colour stored at its places in
// order. The processor must run AVX-512.
template <class Painter>
void PaintBatchByPlaces(const Painter& painter, const BatchPixels& land, double r,
    const float (&t)[kBatch], int count, int steps)
{
    alignas(64) std::uint32_t places[kMaxSteps][kBatch][2];
    LandingPlacesAvx512(land, steps, painter.view.target, RuleOf(painter.paints), places);
    std::uint32_t* pixels = painter.view.target.Pixels();
    for (int j = 0; j < count; ++j) {
        const std::uint32_t stored = Canvas::StoredColour(painter.SampleColour(r, double(t[j])));
        for (int k = 0; k < steps; ++k) {
            if (places[k][j][0] != kOutside)
                pixels[places[k][j][0]] = stored;
            if (places[k][j][1] != kOutside)
                pixels[places[k][j][1]] = stored;
        }
    }
}
#endif

// wide: the landing pixels are worked out by LandBatchAvx512, which the
// processor must run.
template <class Painter>
bool SweepRow(const RenderState& state, const SweepView& view, float r, const RowSamples& samples,
    const Painter& painter, bool wide)
{
    const FacetSteps steps = CountFacetSteps(state.facetCount);
    if (!steps.fit)
        return SweepRowOneByOne(state, view, r, samples, painter);

    const double rr = r;
    const double cosStep = state.stepCos;
    const double sinStep = state.stepSin;

    float t = 0;
    if (!samples.Holds(t))
        return true; // a row without samples
    if (state.stopFlag == 1 && steps.count > 0)
        return false; // the first facet step of the row's first sample sees the stop

    BatchPixels land;
    while (samples.Holds(t)) {
        float batch[kBatch];
        int count = 0;
        while (count < kBatch && samples.Holds(t)) {
            batch[count++] = t;
            t = static_cast<float>(double(t) + 0.5);
        }
        for (int j = count; j < kBatch; ++j)
            batch[j] = batch[0]; // unused lanes: computed, never painted
#if defined(__x86_64__)
        if (wide)
            LandBatchAvx512(r, batch, steps.count, cosStep, sinStep, view, land);
        else
#endif
            LandBatch(r, batch, steps.count, cosStep, sinStep, view, land);

#if defined(__x86_64__)
        if constexpr (kPaintsByPlaces<Painter>) {
            if (wide) {
                PaintBatchByPlaces(painter, land, rr, batch, count, steps.count);
                continue;
            }
        }
#endif
        for (int j = 0; j < count; ++j) {
            const Colour sampleColour = painter.SampleColour(rr, double(batch[j]));
            for (int k = 0; k < steps.count; ++k) {
                painter.Paint(land.x[k][j][0], land.y[k][j][0], sampleColour);
                painter.Paint(land.x[k][j][1], land.y[k][j][1], sampleColour);
            }
        }
    }
    return true;
}
#else
// Without SSE2 every row is painted one sample at a time.
template <class Painter>
bool SweepRow(const RenderState& state, const SweepView& view, float r, const RowSamples& samples,
    const Painter& painter, bool /*wide*/)
{
    return SweepRowOneByOne(state, view, r, samples, painter);
}
#endif

// Whether the processor runs the AVX-512 (and AVX2) code of the engine.
inline bool RunsAvx512()
{
#if defined(__x86_64__)
    static const bool runs = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2");
    return runs;
#else
    return false;
#endif
}

// The row at r painted the chosen way.
template <class Painter>
bool PaintRow(SweepRows rows, const RenderState& state, const SweepView& view, float r,
    const RowSamples& samples, const Painter& painter)
{
    switch (rows) {
    case SweepRows::OneByOne:
        return SweepRowOneByOne(state, view, r, samples, painter);
    case SweepRows::BatchedInPairs:
        return SweepRow(state, view, r, samples, painter, false);
    case SweepRows::Batched:
        break;
    }
    return SweepRow(state, view, r, samples, painter, RunsAvx512());
}

} // namespace zentriscal::sweep_rows
