#include "landing_map.h"

#include "sweep_rows.h"
#include "thread_bands.h"

#include <algorithm>
#include <cmath>
#include <utility>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zentriscal {

namespace {

using namespace sweep_rows;

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kLargestHalfSteps = 0xFFFE; // 0xFFFF is kNone's

// A painter that records which sample lands on each pixel instead of
// reading and painting colours: the sample's "colour" is its code.
struct LandingRecorder
{
    std::uint32_t* last;
    int width;
    int height;

    Colour SampleColour(double r, double t) const
    {
        return (std::uint32_t(r * 2) << 16) | std::uint32_t(t * 2);
    }
    void Paint(int x, int y, Colour code) const
    {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(width)
            && static_cast<unsigned>(y) < static_cast<unsigned>(height))
            last[std::size_t(y) * std::size_t(width) + std::size_t(x)] = code;
    }
};

RenderState SweepStart(int facets)
{
    RenderState state;
    state.facetCount = facets;
    state.stopFlag = 0;
    StartSweep(state);
    return state;
}

// Gives every pixel of a row the source pixel its offset names, or black.
void GatherRow(const std::uint32_t* offsets, const Image& source, std::uint32_t* row, int width)
{
    const std::uint32_t* pixels = source.ScanLine(0);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t offset = offsets[x];
        row[x] = offset == SweepLandingMap::kNoPixel ? Canvas::kOpaque
                                                     : pixels[offset] | Canvas::kOpaque;
    }
}

// What turns a pixel's sample into the source pixel it reads: the wedge's
// turn and apex and the source's size, as SamplePosition and the source's
// bounds use them.
struct OffsetRule
{
    double sinRotation;
    double cosRotation;
    double apexX;
    double apexY;
    int sourceWidth;
    int sourceHeight;
};

// The source pixel offsets of `count` pixels from their codes, one pixel
// after the other.
void CodesToOffsetsOneByOne(
    const OffsetRule& rule, const std::uint32_t* codes, int count, std::uint32_t* offsets)
{
    const SweepView view { .source
        = Canvas::PixelAccess(nullptr, rule.sourceWidth, rule.sourceHeight),
        .target = Canvas::PixelAccess(nullptr, 0, 0),
        .sourceHalfWidth = 0,
        .targetHalfWidth = 0,
        .targetHalfHeight = 0,
        .sinRotation = rule.sinRotation,
        .cosRotation = rule.cosRotation,
        .apexX = rule.apexX,
        .apexY = rule.apexY };
    for (int x = 0; x < count; ++x) {
        const std::uint32_t code = codes[x];
        offsets[x] = SweepLandingMap::kNoPixel;
        if (code == kNone)
            continue;
        const double r = static_cast<float>(code >> 16) * 0.5f;
        const double t = static_cast<float>(code & 0xFFFF) * 0.5f;
        const SourcePixel at = SamplePosition(view, r, t);
        if (view.source.Inside(at.x, at.y))
            offsets[x] = std::uint32_t(view.source.Offset(at.x, at.y));
    }
}

// A row painted from its codes: the source pixel offset of each pixel
// into offsets, and its colour into row.
void PaintRowOneByOne(const OffsetRule& rule, const std::uint32_t* codes, int count,
    std::uint32_t* offsets, const Image& source, std::uint32_t* row)
{
    CodesToOffsetsOneByOne(rule, codes, count, offsets);
    GatherRow(offsets, source, row, count);
}

#if defined(__x86_64__)
// The same four pixels at a time in AVX2's registers: the same products and
// sums in double precision in the same order (no fused multiply-add: the
// target names AVX2 alone), truncated by the instruction that gives INT_MIN
// where TruncToPixel does, so every offset is the one above; the pixels are
// then fetched four at a time by the gather instruction, a black pixel
// where there is none. A turning wedge works out every pixel's source again
// for every frame; this takes about half the time of one pixel after the
// other.
//
// The codes hold 2r and 2t; sin * r is worked out as (sin / 2) * 2r, which
// is the same double (halving is exact), one product fewer.
__attribute__((target("avx2"))) __m128i GatherFour(
    const std::uint32_t* pixels, __m128i offsets, __m128i present)
{
    const __m128i gathered = _mm_mask_i32gather_epi32(
        _mm_setzero_si128(), reinterpret_cast<const int*>(pixels), offsets, present, 4);
    return _mm_or_si128(gathered, _mm_set1_epi32(std::int32_t(Canvas::kOpaque)));
}

__attribute__((target("avx2"))) void PaintRowAvx2(const OffsetRule& rule,
    const std::uint32_t* codes, int count, std::uint32_t* offsets, const Image& source,
    std::uint32_t* row)
{
    const std::uint32_t* pixels = source.ScanLine(0);
    const __m256d halfSin = _mm256_set1_pd(rule.sinRotation * 0.5);
    const __m256d halfCos = _mm256_set1_pd(rule.cosRotation * 0.5);
    const __m256d apexX = _mm256_set1_pd(rule.apexX);
    const __m256d apexY = _mm256_set1_pd(rule.apexY);
    const __m128i width = _mm_set1_epi32(rule.sourceWidth);
    const __m128i height = _mm_set1_epi32(rule.sourceHeight);
    const __m128i before = _mm_set1_epi32(-1);
    const __m128i none = _mm_set1_epi32(-1); // kNone and kNoPixel alike
    const __m128i low = _mm_set1_epi32(0xFFFF);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i code = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + x));
        const __m256d twiceR = _mm256_cvtepi32_pd(_mm_srli_epi32(code, 16));
        const __m256d twiceT = _mm256_cvtepi32_pd(_mm_and_si128(code, low));
        const __m256d atY = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(halfSin, twiceR), _mm256_mul_pd(halfCos, twiceT)), apexY);
        const __m256d atX = _mm256_add_pd(
            _mm256_sub_pd(_mm256_mul_pd(halfCos, twiceR), _mm256_mul_pd(halfSin, twiceT)), apexX);
        const __m128i pixelX = _mm256_cvttpd_epi32(atX);
        const __m128i pixelY = _mm256_cvttpd_epi32(atY);
        const __m128i inside = _mm_andnot_si128(_mm_cmpeq_epi32(code, none),
            _mm_and_si128(
                _mm_and_si128(_mm_cmpgt_epi32(pixelX, before), _mm_cmpgt_epi32(width, pixelX)),
                _mm_and_si128(_mm_cmpgt_epi32(pixelY, before), _mm_cmpgt_epi32(height, pixelY))));
        const __m128i offset
            = _mm_and_si128(inside, _mm_add_epi32(_mm_mullo_epi32(pixelY, width), pixelX));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(offsets + x),
            _mm_or_si128(offset, _mm_andnot_si128(inside, none)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), GatherFour(pixels, offset, inside));
    }
    // The upper halves of the registers cleared, so that the SSE code that
    // runs next (the conversion to YUV, zlib) does not wait on them.
    _mm256_zeroupper();
    PaintRowOneByOne(rule, codes + x, count - x, offsets + x, source, row + x);
}

// The same eight pixels at a time, for processors with AVX-512: the
// positions in 512-bit registers of eight doubles (the same products and
// sums, in the same order, truncated alike), the rest as above with eight
// lanes of 32 bits.
__attribute__((target("avx2,avx512f"))) void PaintRowAvx512(const OffsetRule& rule,
    const std::uint32_t* codes, int count, std::uint32_t* offsets, const Image& source,
    std::uint32_t* row)
{
    const std::uint32_t* pixels = source.ScanLine(0);
    const __m512d halfSin = _mm512_set1_pd(rule.sinRotation * 0.5);
    const __m512d halfCos = _mm512_set1_pd(rule.cosRotation * 0.5);
    const __m512d apexX = _mm512_set1_pd(rule.apexX);
    const __m512d apexY = _mm512_set1_pd(rule.apexY);
    const __m256i width = _mm256_set1_epi32(rule.sourceWidth);
    const __m256i height = _mm256_set1_epi32(rule.sourceHeight);
    const __m256i before = _mm256_set1_epi32(-1);
    const __m256i none = _mm256_set1_epi32(-1); // kNone and kNoPixel alike
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i opaque = _mm256_set1_epi32(std::int32_t(Canvas::kOpaque));
    // The conversions are the masked forms with every lane taken: the same
    // instructions, which GCC 12 does not take for reads of undefined values.
    const __mmask8 all = 0xFF;
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i code = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + x));
        const __m512d twiceR = _mm512_maskz_cvtepi32_pd(all, _mm256_srli_epi32(code, 16));
        const __m512d twiceT = _mm512_maskz_cvtepi32_pd(all, _mm256_and_si256(code, low));
        const __m512d atY = _mm512_add_pd(
            _mm512_add_pd(_mm512_mul_pd(halfSin, twiceR), _mm512_mul_pd(halfCos, twiceT)), apexY);
        const __m512d atX = _mm512_add_pd(
            _mm512_sub_pd(_mm512_mul_pd(halfCos, twiceR), _mm512_mul_pd(halfSin, twiceT)), apexX);
        const __m256i pixelX = _mm512_maskz_cvttpd_epi32(all, atX);
        const __m256i pixelY = _mm512_maskz_cvttpd_epi32(all, atY);
        const __m256i inside = _mm256_andnot_si256(_mm256_cmpeq_epi32(code, none),
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(pixelX, before),
                                 _mm256_cmpgt_epi32(width, pixelX)),
                _mm256_and_si256(
                    _mm256_cmpgt_epi32(pixelY, before), _mm256_cmpgt_epi32(height, pixelY))));
        const __m256i offset
            = _mm256_and_si256(inside, _mm256_add_epi32(_mm256_mullo_epi32(pixelY, width), pixelX));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsets + x),
            _mm256_or_si256(offset, _mm256_andnot_si256(inside, none)));
        const __m256i gathered = _mm256_mask_i32gather_epi32(
            _mm256_setzero_si256(), reinterpret_cast<const int*>(pixels), offset, inside, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_or_si256(gathered, opaque));
    }
    _mm256_zeroupper();
    PaintRowAvx2(rule, codes + x, count - x, offsets + x, source, row + x);
}

// A row gathered from offsets worked out before, four pixels at a time.
__attribute__((target("avx2"))) void GatherRowAvx2(
    const std::uint32_t* offsets, const Image& source, std::uint32_t* row, int count)
{
    const std::uint32_t* pixels = source.ScanLine(0);
    const __m128i none = _mm_set1_epi32(-1);
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i offset = _mm_loadu_si128(reinterpret_cast<const __m128i*>(offsets + x));
        const __m128i present = _mm_andnot_si128(_mm_cmpeq_epi32(offset, none), none);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
            GatherFour(pixels, _mm_and_si128(offset, present), present));
    }
    GatherRow(offsets + x, source, row + x, count - x);
}
#endif

using RowPainter = void (*)(
    const OffsetRule&, const std::uint32_t*, int, std::uint32_t*, const Image&, std::uint32_t*);
using RowGatherer = void (*)(const std::uint32_t*, const Image&, std::uint32_t*, int);

bool HasAvx2()
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

// The widest vectors the processor runs, up to `widest`.
RowVectors UsableVectors(RowVectors widest)
{
    if (widest == RowVectors::Avx512 && RunsAvx512())
        return RowVectors::Avx512;
    if (widest != RowVectors::None && HasAvx2())
        return RowVectors::Avx2;
    return RowVectors::None;
}

RowPainter RowPainterFor(RowVectors vectors)
{
#if defined(__x86_64__)
    switch (vectors) {
    case RowVectors::Avx512:
        return &PaintRowAvx512;
    case RowVectors::Avx2:
        return &PaintRowAvx2;
    case RowVectors::None:
        break;
    }
#endif
    return &PaintRowOneByOne;
}

RowGatherer RowGathererFor(RowVectors vectors)
{
#if defined(__x86_64__)
    if (vectors != RowVectors::None)
        return &GatherRowAvx2;
#endif
    return &GatherRow;
}

} // namespace

std::size_t SweepLandingMap::Bytes(int targetWidth, int targetHeight)
{
    return std::size_t(targetWidth) * std::size_t(targetHeight) * sizeof(std::uint32_t);
}

bool SweepLandingMap::Holds(int facets, int sourceWidth)
{
    if (facets < 6)
        return false;
    const RenderState state = SweepStart(facets);
    const double lastR = sourceWidth / 2;
    // The largest t is at most r * wedgeSlope.
    return 2 * lastR <= kLargestHalfSteps && 2 * lastR * state.wedgeSlope <= kLargestHalfSteps;
}

SweepLandingMap::SweepLandingMap(
    int facets, int sourceWidth, int targetWidth, int targetHeight, RowVectors widest)
    : vectors_(UsableVectors(widest))
    , sourceWidth_(sourceWidth)
    , width_(targetWidth)
    , height_(targetHeight)
    , last_(AllocateLarge<std::uint32_t>(std::size_t(targetWidth) * std::size_t(targetHeight)))
{
    std::fill(last_.get(), last_.get() + std::size_t(width_) * std::size_t(height_), kNone);
    const RenderState state = SweepStart(facets);
    const Canvas::PixelAccess nothing(nullptr, 0, 0);
    const SweepView view = {
        .source = nothing,
        .target = nothing,
        .sourceHalfWidth = sourceWidth / 2,
        .targetHalfWidth = static_cast<double>(targetWidth / 2),
        .targetHalfHeight = static_cast<double>(targetHeight / 2),
        .sinRotation = 0,
        .cosRotation = 1,
        .apexX = 0,
        .apexY = 0,
    };
    const LandingRecorder recorder { last_.get(), width_, height_ };
    for (float r = 0; static_cast<double>(view.sourceHalfWidth) >= static_cast<double>(r);
         r = static_cast<float>(static_cast<double>(r) + 0.5)) {
        const RowSamples samples { .farEdge = double(r) * double(state.wedgeSlope) };
        PaintRow(SweepRows::Batched, state, view, r, samples, recorder);
    }
}

void SweepLandingMap::RowOffsets(
    const RenderState& state, int sourceHeight, int y, std::uint32_t* offsets) const
{
    const Canvas::PixelAccess source(nullptr, sourceWidth_, sourceHeight);
    const Canvas::PixelAccess nothing(nullptr, 0, 0);
    const SweepView view = ViewOf(state, source, sourceWidth_, nothing, width_, height_);
    const OffsetRule rule { view.sinRotation, view.cosRotation, view.apexX, view.apexY,
        sourceWidth_, sourceHeight };
    CodesToOffsetsOneByOne(
        rule, last_.get() + std::size_t(y) * std::size_t(width_), width_, offsets);
}

void SweepLandingMap::PaintGatheredRow(const RenderState& state, const Image& source, int y,
    std::uint32_t* offsets, std::uint32_t* row) const
{
    const Canvas::PixelAccess access(nullptr, sourceWidth_, source.Height());
    const Canvas::PixelAccess nothing(nullptr, 0, 0);
    const SweepView view = ViewOf(state, access, sourceWidth_, nothing, width_, height_);
    const OffsetRule rule { view.sinRotation, view.cosRotation, view.apexX, view.apexY,
        sourceWidth_, source.Height() };
    RowPainterFor(vectors_)(
        rule, last_.get() + std::size_t(y) * std::size_t(width_), width_, offsets, source, row);
}

void SweepLandingMap::Paint(
    const RenderState& state, const Image& source, Image& target, int threads) const
{
    ForEachBandOnThreads(height_, threads, [&](int first, int end) {
        std::vector<std::uint32_t> offsets(static_cast<std::size_t>(width_));
        for (int y = first; y < end; ++y)
            PaintGatheredRow(state, source, y, offsets.data(), target.ScanLine(y));
    });
}

WedgeGather::WedgeGather(
    int facets, int sourceWidth, int targetWidth, int targetHeight, RowVectors widest)
    : map_(std::make_shared<const SweepLandingMap>(
        facets, sourceWidth, targetWidth, targetHeight, widest))
{ }

WedgeGather::WedgeGather(std::shared_ptr<const SweepLandingMap> map)
    : map_(std::move(map))
{ }

void WedgeGather::Paint(const RenderState& state, const Image& source, Image& target, int threads)
{
    BandPool pool(threads);
    Paint(state, source, target, pool);
}

void WedgeGather::Prepare(const RenderState& state, const Image& source)
{
    const bool same = painted_ && state.centerX == apexX_ && state.centerY == apexY_
        && state.rotation == rotation_ && source.Height() == sourceHeight_;
    kept_ = same && stored_;
    // The source pixels are kept for the next frame from the first frame on
    // and while the wedge stays; a wedge that moves from frame to frame
    // has them worked out row by row and used at once, not stored.
    const bool store = !kept_ && (!painted_ || same);
    if (store && !offsets_)
        offsets_ = AllocateLarge<std::uint32_t>(
            std::size_t(map_->Width()) * std::size_t(map_->Height()));
    painted_ = true;
    stored_ = kept_ || store;
    apexX_ = state.centerX;
    apexY_ = state.centerY;
    rotation_ = state.rotation;
    sourceHeight_ = source.Height();
}

void WedgeGather::PaintRow(const RenderState& state, const Image& source, int y,
    std::uint32_t* offsets, std::uint32_t* row)
{
    const int width = map_->Width();
    // Stored offsets: each row's are written by the thread that paints it.
    if (stored_)
        offsets = offsets_.get() + std::size_t(y) * std::size_t(width);
    if (kept_)
        RowGathererFor(map_->Vectors())(offsets, source, row, width);
    else
        map_->PaintGatheredRow(state, source, y, offsets, row);
}

void WedgeGather::Paint(
    const RenderState& state, const Image& source, Image& target, BandPool& pool)
{
    Prepare(state, source);
    pool.ForEach(map_->Height(), [&](int first, int end) {
        std::vector<std::uint32_t> offsets(std::size_t(map_->Width()));
        for (int y = first; y < end; ++y)
            PaintRow(state, source, y, offsets.data(), target.ScanLine(y));
    });
}

} // namespace zentriscal
